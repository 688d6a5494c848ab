/* bitmap%: an image in memory, made blank, from a data string or from a
   file, with the bitmap file type sets. A direct subclass of object%. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/bitmap.h"

// Exposes nyBitmap to Scheme as bitmap%. The constructor cases make a peer from dimensions, from
// bits in a string or from a file, and the methods forward to the native object. Reading or
// writing a file is followed by scheme_thread_block(0), which gives other Scheme threads a turn. A
// file that cannot be read raises nothing here: the bitmap is still returned, and ok? tells
// whether it is usable.
BIND_SYMBOL_SET(bitmap_type, "bitmapType symbol", false, {"bmp", 2}, {"gif", 4096}, {"xbm", 128}, {"xpm", 512},
                {"pict", 101}, {"jpeg", 16384}, {"unknown", 0})
BIND_SYMBOL_SET(save_bitmap_type, "saveBitmapType symbol", false, {"bmp", 2}, {"xbm", 128}, {"xpm", 512},
                {"pict", 101})

namespace {

using binding::Bool;
using binding::Int;
using binding::Leads;
using binding::Path;
using binding::Real;
using binding::Str;
using Dimension = binding::IntIn<1, 10000>;
using BitmapType = binding::Opt<binding::Sym<bitmap_type_set>, 0>;
using SaveType = binding::Sym<save_bitmap_type_set>;
using nyBitmapPeer = binding::Peer<nyBitmap>;

nyBitmap *new_blank(long w, long h, int monochrome) { return new nyBitmapPeer((int)w, (int)h, monochrome); }

nyBitmap *new_from_data(Scheme_Object *data, long w, long h) {
  // Each row takes whole bytes, one bit per pixel: width 10 and height 3 need 3 * ((10 + 7) / 8) =
  // 6 characters. The check comes before construction because the native constructor gets only a
  // pointer, without the string's length. A longer string is accepted.
  if (SCHEME_STRLEN_VAL(data) < h * ((w + 7) / 8))
    scheme_raise_arg_mismatch("initialization in bitmap%", "string too short: ", data);
  return new nyBitmapPeer(SCHEME_STR_VAL(data), (int)w, (int)h);
}

nyBitmap *new_from_file(char *path, long type) {
  nyBitmap *b = new nyBitmapPeer(path, type);
  if (b->Ok()) scheme_thread_block(0);
  return b;
}

// The result is saved before the thread switch and returned after it. Unlike load_file, this
// yields after a failed save too.
int save_file(nyBitmap *b, char *path, long type) {
  int saved = b->SaveFile(path, (int)type, nullptr);
  scheme_thread_block(0);
  return saved;
}

int load_file(nyBitmap *b, char *path, long type) {
  // A failed load returns at once, without giving up the thread's turn.
  if (!b->LoadFile(path, type)) return 0;
  scheme_thread_block(0);
  return 1;
}

// clang-format off
struct bitmap_family : binding::Family<bitmap_family, nyBitmap> {
  static constexpr const char *name = "bitmap%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  static constexpr int method_count = 7;
  using constructor = binding::Constructor<
      binding::CaseWhen<"width/height", Leads<Real>, Dimension, Dimension, binding::Opt<Bool, 0>>::make<new_blank>,
      binding::CaseWhen<"datastring", Leads<Str, Real>, binding::Any, Dimension, Dimension>::make<new_from_data>,
      binding::Case<"pathname", 0, Path, BitmapType>::make<new_from_file>>;
  using methods = binding::Methods<
      binding::Method<"save-file", Bool(Path, SaveType), save_file>,
      binding::Method<"load-file", Bool(Path, BitmapType), load_file>,
      binding::Method<"is-color?", Bool(), [](nyBitmap *b) { return (int)(b->GetDepth() != 1); }>,
      binding::Method<"ok?", Bool(), [](nyBitmap *b) { return b->Ok(); }>,
      binding::Method<"get-width", Int(), [](nyBitmap *b) { return (long)b->GetWidth(); }>,
      binding::Method<"get-height", Int(), [](nyBitmap *b) { return (long)b->GetHeight(); }>,
      binding::Method<"get-depth", Int(), [](nyBitmap *b) { return (long)b->GetDepth(); }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(bitmap, bitmap_family)
