/* A bitmap as the label of a control: a bitmap% object that loaded and is
   not selected into a memory context. */
#ifndef BINDINGS_BITMAP_LABEL_H
#define BINDINGS_BITMAP_LABEL_H

#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/bitmap.h"

namespace binding {

/* Raises, named by the general text, "bad bitmap: " for a bitmap that did
   not load, then "bitmap is currently installed into a bitmap-dc%: ". */
inline void check_bitmap_label(nyBitmap *b, Scheme_Object *v, const char *general) {
  if (!b->Ok()) scheme_raise_arg_mismatch(general, "bad bitmap: ", v);
  if (b->GetSelectedIn()) scheme_raise_arg_mismatch(general, "bitmap is currently installed into a bitmap-dc%: ", v);
}

/* The bitmap unwrapped with the case's where text, checked under the
   constructor's or method's general text. */
template <Text General>
struct BitmapLabel {
  using native = nyBitmap *;
  static native in(Scheme_Object *v, const char *where) {
    nyBitmap *b = bind_bitmap_unwrap(v, where, false);
    check_bitmap_label(b, v, General.s);
    return b;
  }
  static bool is(Scheme_Object *v) { return bind_bitmap_type_check(v, nullptr, false); }
};

}  // namespace binding

#endif
