/* Registration of primitive tables (see primitive_table.h). */
#include "scheme_value.h"
#include "core/primitive_table.h"
#include "core/environment.h"
#include "core/parameter.h"
#include "core/procedure.h"
#include "data/symbol.h"

extern "C" {

// Turns table rows into primitives, or parameter procedures, and binds each one in an environment
// as a global constant. The value of each row is carried to the next, which is how an alias row
// binds the same object again; an alias must therefore follow a row that has a value.
Scheme_Object *scheme_make_table_primitive(const Scheme_Primitive_Def *d, Scheme_Object *previous) {
  const char *pname = d->procedure_name ? d->procedure_name : d->name;
  if (d->flags & SCHEME_PRIM_ALIAS) return previous;
  if (d->flags & SCHEME_PRIM_PARAMETER) return scheme_register_parameter(d->f, pname, d->slot);
  int minr = 1, maxr = 1;
  if (d->flags & SCHEME_PRIM_MULTI_RESULT) minr = 0, maxr = -1;
  if (d->flags & SCHEME_PRIM_RESULTS) minr = maxr = d->results;
  Scheme_Object *prim =
      scheme_make_primitive_full(d->f, 1, pname, d->mina, d->maxa, d->flags & SCHEME_PRIM_FOLDING, minr, maxr);
  // Bits 8 to 12 hold the operation number: flags 0x501 give 5, which is shifted to its place in
  // keyex.
  prim->keyex |= ((d->flags >> 8) & 31) << SCHEME_PRIM_FIXNUM_OP_SHIFT;
  if (d->flags & SCHEME_PRIM_DIRECT) prim->keyex |= SCHEME_PRIM_IS_DIRECT;
  return prim;
}

void scheme_add_primitive_table(const Scheme_Primitive_Def *defs, int count, Scheme_Env *env) {
  Scheme_Object *prim = nullptr;
  for (int i = 0; i < count; i++) {
    prim = scheme_make_table_primitive(&defs[i], prim);
    scheme_add_global_constant(defs[i].name, prim, env);
  }
}

Scheme_Object *scheme_builtin_primitive(const char *name, Scheme_Env *env) {
  return scheme_lookup_global(scheme_intern_symbol(name), env);
}

}  // extern "C"
