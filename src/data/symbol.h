/* Symbols: the weak symbol table (symbols no longer referenced are collected),
   case folding, uninterned symbols, the text under which a symbol is written
   so that it reads back as itself, and gensym. */
#ifndef DATA_SYMBOL_H
#define DATA_SYMBOL_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int scheme_case_sensitive;

/* Makes the symbol table; the first initialisation of start-up. */
void scheme_init_symbol_table(void);

void scheme_init_symbol(Scheme_Env *env);

Scheme_Object *scheme_intern_symbol(const char *name);

Scheme_Object *scheme_intern_exact_symbol(const char *name, int len);

Scheme_Object *scheme_make_uninterned_symbol(const char *name);

Scheme_Object *scheme_make_counted_uninterned_symbol(const char *name, int len);

const char *scheme_symbol_text_for_output(Scheme_Object *sym, long *len, int flags);

const char *scheme_symbol_name(Scheme_Object *sym);

char *scheme_copy_symbol_name(Scheme_Object *sym);

extern long scheme_longest_symbol_length;

#ifdef __cplusplus
}
#endif

#endif
