/* A family declared in another file, reached through its named functions:
   usable as Obj<...> in a row. */
#ifndef BINDINGS_FAMILY_REFS_H
#define BINDINGS_FAMILY_REFS_H

#include "bindings/classes.h"

namespace binding {

template <class N, N *(*Unwrap)(Scheme_Object *, const char *, bool), Scheme_Object *(*Wrap)(nyObject *),
          bool (*Check)(Scheme_Object *, const char *, bool)>
struct FamilyRef {
  using native = N;
  static N *unwrap(Scheme_Object *v, const char *where, bool or_false) { return Unwrap(v, where, or_false); }
  static Scheme_Object *wrap(nyObject *n) { return Wrap(n); }
  static bool type_check(Scheme_Object *v, const char *where, bool or_false) { return Check(v, where, or_false); }
};

}  // namespace binding

#define BIND_FAMILY_REF(stem, Native) \
  binding::FamilyRef<Native, bind_##stem##_unwrap, bind_##stem##_wrap, bind_##stem##_type_check>

#endif
