/* Symbol sets to native values and back. */
#include "bindings/symbol_sets.h"

#include "bindings/conversions.h"

namespace {

// Translates between Scheme symbols and native numbers by pointer comparison, which works because
// interning gives one object per name. Each public function therefore interns the set before it
// searches. A single set takes one symbol, while a list set walks the pairs and insists on a
// proper end.
void intern_set(BindSymbolSet *set) {
  if (set->cells[0]) return;
  for (int i = 0; i < set->count; i++) {
    // The cell becomes a root before it holds the symbol, so a collection can't miss it.
    GC_add_root(set->cells[i]);
    set->cells[i] = scheme_intern_symbol(set->symbols[i].name);
  }
}

/* The index of the symbol in the set, or -1. */
int find(BindSymbolSet *set, Scheme_Object *v) {
  for (int i = 0; i < set->count; i++)
    if (set->cells[i] == v) return i;
  return -1;
}

long refuse(BindSymbolSet *set, Scheme_Object *v, const char *where) {
  if (where) bind_raise_type(where, set->expected, v);
  return 0;
}

}  // namespace

bool bind_symbol_set_has(BindSymbolSet *set, Scheme_Object *v) {
  intern_set(set);
  if (!set->is_list) return find(set, v) >= 0;
  for (; SCHEME_PAIRP(v); v = SCHEME_CDR(v))
    if (find(set, SCHEME_CAR(v)) < 0) return false;
  return SCHEME_NULLP(v);
}

long bind_to_symbol_set(BindSymbolSet *set, Scheme_Object *v, const char *where) {
  intern_set(set);
  if (!set->is_list) {
    int i = find(set, v);
    return i < 0 ? refuse(set, v, where) : set->symbols[i].value;
  }
  long bits = 0;
  Scheme_Object *l = v;
  for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    int i = find(set, SCHEME_CAR(l));
    if (i < 0) return refuse(set, v, where);
    bits |= set->symbols[i].value;
  }
  // An improper tail such as (wide . tall) is refused here, even though bits already holds the
  // value of wide.
  return SCHEME_NULLP(l) ? bits : refuse(set, v, where);
}

Scheme_Object *bind_from_symbol_set(BindSymbolSet *set, long value) {
  intern_set(set);
  for (int i = 0; i < set->count; i++)
    if (set->symbols[i].value == value) return set->cells[i];
  return scheme_false;
}
