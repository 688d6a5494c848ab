// Memory contexts and the selection of bitmaps into them.
#include "toolkit/draw/memory_dc.h"

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/dc_source.h"

namespace {}  // namespace

// Wraps a native memory context and tracks the one bitmap selected into it. SetBitmap does the
// central work: it releases the previous bitmap, selects the new one and remembers the native
// bitmap and palette that were there at first. Those originals go back when the selection is
// emptied, which the destructor also does.
nyMemoryDC::nyMemoryDC(int shared_) {
  type_number = nyTYPE_MEMORY_DC;
  shared = shared_;
  native = nyMakeNative([] { return CreateCompatibleDC(nullptr); });
  ok = native != nullptr;
  SetBrush(nyStock.white_brush);
  SetPen(nyStock.black_pen);
}

nyMemoryDC::nyMemoryDC(nyDC *other) {
  type_number = nyTYPE_MEMORY_DC;
  HDC base = other ? other->GetHDC() : nullptr;
  HDC borrowed = nullptr;
  nyDCSource *source = other && !base ? other->Source() : nullptr;
  // A context without a native handle may lend one through its source; it is needed just for the
  // creation call and handed back right after.
  if (source) base = borrowed = source->BorrowDC();
  native = nyMakeNative([&] { return CreateCompatibleDC(base); });
  if (borrowed) source->ReturnDC();
  ok = native != nullptr;
  SetBrush(nyStock.white_brush);
  SetPen(nyStock.black_pen);
}

nyMemoryDC::~nyMemoryDC() { SetBitmap(nullptr); }

void nyMemoryDC::SetBitmap(nyBitmap *bitmap) {
  if (bitmap == selected_bitmap) return;
  // A refused bitmap leaves the present selection alone. A nonzero use mark means the bitmap is a
  // stipple or is selected in a memory context.
  if (bitmap && (!bitmap->Ok() || (!shared && bitmap->use_mark != 0))) return;
  HDC dc = native;
  nyBitmap *previous = selected_bitmap;
  if (!shared && previous) previous->SetSelectedIn(nullptr);
  selected_bitmap = nullptr;
  if (!dc) return;
  if (!bitmap) {
    if (old_bitmap) SelectObject(dc, old_bitmap);
    if (old_palette) {
      SelectPalette(dc, old_palette, TRUE);
      old_palette = nullptr;
    }
    return;
  }
  if (!shared) bitmap->SetSelectedIn(this);
  HGDIOBJ before = SelectObject(dc, bitmap->native);
  if (!before) {
    // The mark was set before selecting, so a failed selection takes it back and leaves no bitmap
    // recorded.
    if (!shared) bitmap->SetSelectedIn(nullptr);
    if (old_bitmap) SelectObject(dc, old_bitmap);
    return;
  }
  // Only the first replaced bitmap is kept: after selecting A and then B, this is still the one
  // from before A.
  if (!old_bitmap) old_bitmap = (HBITMAP)before;
  selected_bitmap = bitmap;
  if (bitmap->colour_map && bitmap->colour_map->palette) {
    HPALETTE previous_palette = SelectPalette(dc, bitmap->colour_map->palette, TRUE);
    if (!old_palette) old_palette = previous_palette;
    RealizePalette(dc);
  } else if (old_palette) {
    SelectPalette(dc, old_palette, TRUE);
    RealizePalette(dc);
    old_palette = nullptr;
  }
}

nyBitmap *nyMemoryDC::GetBitmap() { return selected_bitmap; }

void nyMemoryDC::GetSize(float *w, float *h) {
  *w = selected_bitmap ? (float)selected_bitmap->width : 0;
  *h = selected_bitmap ? (float)selected_bitmap->height : 0;
}
