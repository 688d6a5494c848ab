// Pens and their native pens.
#include "toolkit/draw/pen.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/colour.h"
#include "toolkit/runtime_services.h"

namespace {


// Stores pen settings and turns them into a native GDI pen. The setters change just the portable
// fields; ChangePen compares these with the cached values and rebuilds the native pen when one
// differs. Before an old native pen is deleted, the contexts in users must release it. The stipple
// helper here also keeps the use marks of bitmaps shared between pens and brushes.
int pen_style_code(int style) {
  switch (style) {
    case nyDOT:
    case nyUSER_DASH:
    case nyXOR_DOT: return PS_DOT;
    case nyDOT_DASH:
    case nyXOR_DOT_DASH: return PS_DASHDOT;
    case nyLONG_DASH:
    case nySHORT_DASH:
    case nyXOR_LONG_DASH:
    case nyXOR_SHORT_DASH: return PS_DASH;
    case nyTRANSPARENT: return PS_NULL;
    default: return PS_SOLID;
  }
}

// The copy holds no pointers, so it is allocated as memory the collector need not scan.
int *copy_dashes(int count, const int *lengths) {
  if (count <= 0 || !lengths) return nullptr;
  int *copy = static_cast<int *>(GC_alloc_ptrfree(count * sizeof(int)));
  memcpy(copy, lengths, count * sizeof(int));
  return copy;
}

nyColour *owned_colour() {
  nyColour *c = new nyColour(0, 0, 0);
  c->lock_count = 1;
  return c;
}

}  // namespace

bool nyIsXorStyle(int style) { return style == nyXOR || (style >= nyXOR_DOT && style <= nyXOR_DOT_DASH); }

int nyHatchKind(int style) {
  // The table follows the order of the hatch styles in the enum: nyCROSS_HATCH is 114, and 114 -
  // 111 = 3 picks HS_CROSS.
  static const int kinds[] = {HS_BDIAGONAL, HS_DIAGCROSS, HS_FDIAGONAL, HS_CROSS, HS_HORIZONTAL, HS_VERTICAL};
  return style >= nyBDIAGONAL_HATCH && style <= nyVERTICAL_HATCH ? kinds[style - nyBDIAGONAL_HATCH] : -1;
}

bool nyReplaceStipple(nyBitmap **slot, nyBitmap *bitmap) {
  if (bitmap && bitmap->use_mark < 0) return false;
  // Positive marks count stipple uses. Raising the new one before lowering the old keeps the count
  // right when the same bitmap is set again: 1, 2, 1.
  if (bitmap) bitmap->use_mark++;
  if (*slot && (*slot)->use_mark > 0) (*slot)->use_mark--;
  *slot = bitmap;
  return true;
}

nyPenBase::nyPenBase() : colour(owned_colour()) { type_number = nyTYPE_PEN; }

int nyPenBase::GetDashes(int **out) const {
  if (out) *out = dashes;
  return dash_count;
}

void nyPenBase::SetDashes(int count, const int *lengths) {
  dashes = copy_dashes(count, lengths);
  // The count follows the copy, so a null array or a count below 1 leaves no dashes and a count of
  // 0.
  dash_count = dashes ? count : 0;
}

void nyPenBase::SetColour(const nyColour *c) {
  if (c) colour->CopyFrom(c);
}
void nyPenBase::SetColour(const char *name) { colour->Set(name); }
void nyPenBase::SetColour(unsigned char r, unsigned char g, unsigned char b) { colour->Set(r, g, b); }
void nyPenBase::SetStipple(nyBitmap *bitmap) { nyReplaceStipple(&stipple, bitmap); }

nyPen::nyPen() {}

nyPen::nyPen(const nyColour *c, float w, int s) {
  SetColour(c);
  width = w;
  style = (short)s;
  ChangePen();
}

nyPen::nyPen(const char *name, float w, int s) {
  colour->Set(name);
  width = w;
  style = (short)s;
  ChangePen();
}

nyPen::~nyPen() {
  // GDI does not delete a pen that is still selected, so the contexts drop it first.
  users.ReleasePen();
  if (native_) delete_gdi_object(native_);
  native_ = nullptr;
  nyReplaceStipple(&stipple, nullptr);
}

// Without a native pen nothing matches, so a failed creation is tried again on the next call. The
// dash arrays may be null when the count is 0, hence the test before memcmp.
bool nyPen::MatchesCache() const {
  return native_ && cached_width_ == width && cached_join_ == join && cached_cap_ == cap && cached_style_ == style &&
         cached_stipple_ == stipple && cached_value_ == colour->value && cached_dash_count_ == dash_count &&
         (dash_count == 0 || !memcmp(cached_dashes_, dashes, dash_count * sizeof(int)));
}

void nyPen::ChangePen() {
  // A transparent pen keeps its old native pen and cache, ready for reuse if the former style
  // returns; SelectablePen hides it meanwhile.
  if (style == nyTRANSPARENT || MatchesCache()) return;
  cached_width_ = width;
  cached_join_ = join;
  cached_cap_ = cap;
  cached_style_ = style;
  cached_stipple_ = stipple;
  cached_value_ = colour->value;
  cached_dash_count_ = dash_count;
  cached_dashes_ = copy_dashes(dash_count, dashes);
  users.ReleasePen();
  if (native_) delete_gdi_object(native_);

  int code = pen_style_code(style);
  bool ok_stipple = stipple && stipple->Ok();
  int w = (int)width;
  // The plain call serves only round joins with butt caps. A pen with the default round cap
  // therefore takes the extended route below.
  if (join == nyJOIN_ROUND && cap == nyCAP_BUTT && style != nyUSER_DASH && !ok_stipple &&
      (w != 0 || style == nySOLID)) {
    native_ = CreatePen(code, w, colour->value);
  } else {
    DWORD pen_style = code;
    // Round joins and round caps are the zero flags of GDI, so the tests below add nothing for
    // them.
    pen_style |= w != 0 ? PS_GEOMETRIC : PS_COSMETIC;
    if (join == nyJOIN_BEVEL)
      pen_style |= PS_JOIN_BEVEL;
    else if (join == nyJOIN_MITER)
      pen_style |= PS_JOIN_MITER;
    if (cap == nyCAP_PROJECTING)
      pen_style |= PS_ENDCAP_SQUARE;
    else if (cap == nyCAP_BUTT)
      pen_style |= PS_ENDCAP_FLAT;
    LOGBRUSH brush;
    if (w == 0) {
      brush = {BS_SOLID, colour->value, 0};  // cosmetic pens take no pattern
    } else if (ok_stipple) {
      brush = {BS_PATTERN, 0, (ULONG_PTR)stipple->native};
    } else if (nyHatchKind(style) >= 0) {
      brush = {BS_HATCHED, colour->value, (ULONG_PTR)nyHatchKind(style)};
    } else {
      brush = {BS_SOLID, colour->value, 0};
    }
    DWORD user[16];
    DWORD user_count = 0;
    if (style == nyUSER_DASH && dash_count > 0) {
      // The user style replaces the dash code chosen earlier. GDI accepts at most 16 lengths, and
      // each is multiplied by the width: dashes 2 and 4 at width 3 become 6 and 12.
      pen_style = (pen_style & ~PS_STYLE_MASK) | PS_USERSTYLE;
      user_count = dash_count > 16 ? 16 : dash_count;
      for (DWORD i = 0; i < user_count; i++) user[i] = dashes[i] * (w ? w : 1);
    }
    // A cosmetic pen must be given width 1, so width 0 is passed as 1.
    native_ = ExtCreatePen(pen_style, w ? w : 1, &brush, user_count, user_count ? user : nullptr);
  }
  if (native_) register_gdi_object(native_);
}

HPEN nyPen::SelectablePen() const {
  return native_ && style != nyTRANSPARENT ? native_ : (HPEN)GetStockObject(NULL_PEN);
}
