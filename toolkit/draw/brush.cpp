// Brushes and their native brushes.
#include "toolkit/draw/brush.h"

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/colour.h"
#include "toolkit/runtime_services.h"

namespace {}  // namespace

nyBrushBase::nyBrushBase() : colour(new nyColour(0, 0, 0)) {
  type_number = nyTYPE_BRUSH;
  // The brush counts as a holder of its colour, so the class bindings refuse to change it
  // directly; a new colour comes in through SetColour.
  colour->lock_count = 1;
}

void nyBrushBase::SetColour(const nyColour *c) {
  if (c) colour->CopyFrom(c);
}
void nyBrushBase::SetColour(const char *name) { colour->Set(name); }
void nyBrushBase::SetColour(unsigned char r, unsigned char g, unsigned char b) { colour->Set(r, g, b); }
void nyBrushBase::SetStipple(nyBitmap *bitmap) { nyReplaceStipple(&stipple, bitmap); }
bool nyBrushBase::HasOkStipple() const { return stipple && stipple->Ok(); }

nyBrush::nyBrush() {}

nyBrush::nyBrush(const nyColour *c, int s) {
  SetColour(c);
  style = (short)s;
  // The native brush is made at once here.
  ChangeBrush();
}

nyBrush::nyBrush(const char *name, int s) {
  colour->Set(name);
  style = (short)s;
}

nyBrush::~nyBrush() {
  // Contexts must let go of the native brush before it is deleted, because GDI does not delete a
  // brush that is still selected.
  users.ReleaseBrush();
  if (native_) delete_gdi_object(native_);
  native_ = nullptr;
  nyReplaceStipple(&stipple, nullptr);
}

void nyBrush::ChangeBrush() {
  // This return leaves the cache alone, so going back from transparent to the former settings
  // reuses the brush already made.
  if (style == nyTRANSPARENT) return;
  // If an earlier creation failed, native_ is null and the next call tries again.
  if (native_ && cached_style_ == style && cached_stipple_ == stipple && cached_value_ == colour->value) return;
  cached_style_ = style;
  cached_stipple_ = stipple;
  cached_value_ = colour->value;
  users.ReleaseBrush();
  if (native_) delete_gdi_object(native_);
  // A usable stipple wins over a hatch style, and a solid brush is what remains.
  if (HasOkStipple())
    native_ = CreatePatternBrush(stipple->native);
  else if (nyHatchKind(style) >= 0)
    native_ = CreateHatchBrush(nyHatchKind(style), colour->value);
  else
    native_ = CreateSolidBrush(colour->value);
  if (native_) register_gdi_object(native_);
}

HBRUSH nyBrush::SelectableBrush() const {
  // The stock null brush stands in, so callers have a handle they can select.
  return native_ && style != nyTRANSPARENT ? native_ : (HBRUSH)GetStockObject(NULL_BRUSH);
}
