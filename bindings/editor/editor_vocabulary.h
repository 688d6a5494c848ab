/* Argument types the editor families share beyond the vocabulary of
   family.h: a string given whole (characters and length, for texts that
   may hold NULs), and an object of a family declared in another file,
   reached through that family's functions. */
#ifndef BINDINGS_EDITOR_EDITOR_VOCABULARY_H
#define BINDINGS_EDITOR_EDITOR_VOCABULARY_H

#include "bindings/conversions.h"
#include "toolkit/draw/object.h"

namespace binding {

struct WholeStr {
  using native = Scheme_Object *;
  static native in(Scheme_Object *v, const char *w) {
    bind_is_string(v, w);
    return v;
  }
  static bool is(Scheme_Object *v) { return bind_is_string(v, nullptr); }
};

template <class Native, auto Unwrap, auto Check, auto Wrap, bool OrFalse = false>
struct Foreign {
  using native = Native *;
  static native in(Scheme_Object *v, const char *w) { return Unwrap(v, w, OrFalse); }
  static bool is(Scheme_Object *v) { return Check(v, nullptr, OrFalse); }
  static Scheme_Object *out(native n) { return Wrap((nyObject *)n); }
};

}  // namespace binding

#endif
