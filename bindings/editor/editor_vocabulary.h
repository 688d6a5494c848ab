/* An argument type the editor families share beyond the vocabulary of
   family.h: a string given whole (characters and length, for texts that
   may hold NULs). */
#ifndef BINDINGS_EDITOR_EDITOR_VOCABULARY_H
#define BINDINGS_EDITOR_EDITOR_VOCABULARY_H

#include "bindings/conversions.h"

namespace binding {

struct WholeStr {
  using native = Scheme_Object *;
  static native in(Scheme_Object *v, const char *w) {
    bind_is_string(v, w);
    return v;
  }
  static bool is(Scheme_Object *v) { return bind_is_string(v, nullptr); }
};

}  // namespace binding

#endif
