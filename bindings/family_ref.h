/* A family of another file, reached through its named functions
   (bindings/classes.h), for use as Obj<FamilyRef<...>> in declarations. */
#ifndef BINDINGS_FAMILY_REF_H
#define BINDINGS_FAMILY_REF_H

#include "bindings/classes.h"

namespace binding {

template <class Native, auto Wrap, auto Unwrap, auto Check>
struct FamilyRef {
  using native = Native;
  static Native *unwrap(Scheme_Object *v, const char *where, bool or_false) { return Unwrap(v, where, or_false); }
  static bool type_check(Scheme_Object *v, const char *where, bool or_false) { return Check(v, where, or_false); }
  static Scheme_Object *wrap(nyObject *n) { return Wrap(n); }
};

#define BIND_FAMILY_REF(stem, Native) \
  binding::FamilyRef<Native, bind_##stem##_wrap, bind_##stem##_unwrap, bind_##stem##_type_check>

}  // namespace binding

#endif
