/* Symbol sets: symbols standing for native values, one symbol at a time
   ("direction symbol") or a list of them whose bits are ORed ("panelStyle
   symbol list"). Each set's symbols are interned on first use into cells
   that are registered roots. */
#ifndef BINDINGS_SYMBOL_SETS_H
#define BINDINGS_SYMBOL_SETS_H

#include "scheme.h"

struct BindSymbol {
  const char *name;
  long value;
};

struct BindSymbolSet {
  const char *expected; /* "direction symbol", "panelStyle symbol list" */
  bool is_list;
  int count;
  const BindSymbol *symbols; /* declaration order */
  Scheme_Object **cells;     /* count cells, null until first use */
};

/* A single symbol's value, or the OR of a proper list's; a null where text
   answers 0 for anything else. */
long bind_to_symbol_set(BindSymbolSet *set, Scheme_Object *v, const char *where);
/* The silent test: a symbol of the set (a proper list of them for a list
   set). */
bool bind_symbol_set_has(BindSymbolSet *set, Scheme_Object *v);
/* The symbol of the first entry whose value equals it (#f for none). */
Scheme_Object *bind_from_symbol_set(BindSymbolSet *set, long value);

/* Defines the set stem_set and bind_to_<stem> and bind_from_<stem> over it:
   BIND_SYMBOL_SET(direction, "direction symbol", false,
                   {"horizontal", 1}, {"vertical", 2}) */
#define BIND_SYMBOL_SET(stem, expected, is_list, ...)                                                                \
  static const BindSymbol stem##_symbols[] = {__VA_ARGS__};                                                          \
  static Scheme_Object *stem##_cells[sizeof(stem##_symbols) / sizeof(BindSymbol)];                                   \
  BindSymbolSet stem##_set = {expected, is_list, (int)(sizeof(stem##_symbols) / sizeof(BindSymbol)), stem##_symbols, \
                              stem##_cells};                                                                         \
  long bind_to_##stem(Scheme_Object *v, const char *where) { return bind_to_symbol_set(&stem##_set, v, where); }     \
  Scheme_Object *bind_from_##stem(long value) { return bind_from_symbol_set(&stem##_set, value); }

#endif
