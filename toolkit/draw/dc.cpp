// The Win32 drawing context.
#include "toolkit/draw/dc.h"

#include <math.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/dc_source.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/region.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/type_tree.h"

namespace {


// The extents of the mapping are at most this large, so that the ratio of
// viewport to window extent carries a float scale without loss.
constexpr double kMaxExtent = 1 << 27;

// The shared memory context that takes the bitmap of a blit; a registered
// root once made.
struct BlitContext {
  nyMemoryDC* dc;
};
BlitContext blit_context;

// Makes the context at the first blit. The root is registered first, so a collection during the
// creation or later finds the context through the struct.
nyMemoryDC* get_blit_context() {
  if (!blit_context.dc) {
    GC_add_root(blit_context);
    blit_context.dc = new nyMemoryDC(1);
  }
  return blit_context.dc;
}

// Stock objects need no deleting, which makes them fit to stand in whenever a real pen or brush
// has to leave a context.
HPEN null_pen() { return (HPEN)GetStockObject(NULL_PEN); }
HBRUSH null_brush() { return (HBRUSH)GetStockObject(NULL_BRUSH); }

// Whether the platform is of the NT family; asked once.
bool platform_is_nt() {
  // -1 means not asked yet, 0 not NT and 1 NT.
  static int nt = -1;
  if (nt < 0) {
    OSVERSIONINFOA info;
    // GetVersionExA fails unless the size is set before the call.
    info.dwOSVersionInfoSize = sizeof info;
    nt = GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }
  return nt == 1;
}

// Viewport and window extents whose ratio is the scale: the window extent
// is the smallest power of two that makes the viewport extent, the scale
// times it, a whole number (a float scale has at most 24 significant bits),
// or as large as both may be. Scale 1 maps 1 to 1.
void exact_extents(double scale, int* viewport, int* window) {
  double a = fabs(scale);
  // Zero, infinite and not-a-number scales are treated as 1, so the extents stay usable.
  if (!(a > 0) || !isfinite(a)) a = 1;
  // For scale 0.75 the products are 0.75, 1.5 and 3 at w 1, 2 and 4, so the result is viewport 3
  // over window 4.
  double w = 1;
  while (a * w != floor(a * w) && w * 2 <= kMaxExtent && a * w * 2 <= kMaxExtent) w *= 2;
  // The product is already whole unless the loop stopped at the limit; then it is rounded and kept
  // at 1 or more, as an extent of 0 would give no mapping.
  double v = floor(a * w + 0.5);
  if (v < 1) v = 1;
  // The upper bound is 2 to the power 30, which still fits an int. A negative scale puts its sign
  // on the viewport extent alone, which mirrors the axis.
  if (v > kMaxExtent * 8) v = kMaxExtent * 8;
  *viewport = (int)(scale < 0 ? -v : v);
  *window = (int)w;
}

int sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Columns (or rows) of tiles of size n that cover [x, x + w).
void tile_span(int x, int w, int n, int* first, int* last) {
  *first = (int)floor((double)x / n);
  *last = (int)floor((n + x + w - 0.00001) / n);
}

}  // namespace

nyDC::nyDC() {
  // The colours are copied, so changing this context's background or text colours leaves the stock
  // ones alone.
  background->CopyFrom(nyStock.white);
  text_background->CopyFrom(nyStock.white);
  text_foreground->CopyFrom(nyStock.black);
  font = nyStock.normal_font;
  screen_font = 1;
}

nyDC::~nyDC() {
  // Gives back the lock that SetPen took; the brush's lock from SetBrush goes the same way.
  if (pen) pen->lock_count--;
  if (brush) brush->lock_count--;
  pen = nullptr;
  brush = nullptr;
  output_file = nullptr;
  // Reaches DeleteDC just for a context that is still held here. Derived classes whose context is
  // not theirs to delete clear native in their own destructors, which run earlier.
  if (native) {
    SelectInitialObjects(native);
    DeleteDC(native);
    native = nullptr;
  }
}

// Clears the records of what is selected without touching the platform context, so the next use of
// a pen, brush or font selects it again. Leaving the users lists keeps a pen or brush from calling
// on a context that no longer holds it.
void nyDC::ForgetSelections() {
  if (selected_pen_) selected_pen_->users.Remove(this);
  if (selected_brush_) selected_brush_->users.Remove(this);
  selected_pen_ = nullptr;
  selected_brush_ = nullptr;
  selected_pen_handle_ = nullptr;
  selected_brush_handle_ = nullptr;
  selected_font_ = nullptr;
  text_colour_ = CLR_INVALID;
  // 0 is neither TRANSPARENT nor OPAQUE, so the next DrawText sets the mode.
  background_mode_ = 0;
}

// Puts back the objects the context had before this class first replaced them. A null old_ field
// means that kind was not replaced.
void nyDC::SelectInitialObjects(HDC dc) {
  ForgetSelections();
  if (old_bitmap) SelectObject(dc, old_bitmap);
  if (old_pen) SelectObject(dc, old_pen);
  if (old_brush) SelectObject(dc, old_brush);
  if (old_font) SelectObject(dc, old_font);
  if (old_palette) SelectPalette(dc, old_palette, TRUE);
  old_bitmap = nullptr;
  old_pen = nullptr;
  old_brush = nullptr;
  old_font = nullptr;
  old_palette = nullptr;
  // The next Acquire then saves the originals afresh.
  replaced_pen_ = false;
}

// Gives the context's own native context or borrows the source's. Pairs may nest, as when
// GetCharHeight calls SetFont: the depth counts them and the outermost Release returns the
// context. A null result takes no use, so callers leave without a Release.
HDC nyDC::Acquire() {
  HDC dc = native;
  nyDCSource* source = dc ? nullptr : Source();
  if (source) {
    if (!borrowed_) borrowed_ = source->BorrowDC();
    if (borrowed_) borrow_depth_++;
    dc = borrowed_;
  }
  if (!dc) return nullptr;
  // The original pen and brush are saved once, before any of ours goes in. Release does not clear
  // the flag, so borrowing again does not take the null pen for the original.
  if (!replaced_pen_) {
    old_pen = (HPEN)SelectObject(dc, null_pen());
    old_brush = (HBRUSH)SelectObject(dc, null_brush());
    selected_pen_handle_ = null_pen();
    selected_brush_handle_ = null_brush();
    replaced_pen_ = true;
  }
  return dc;
}

// Does nothing for a context with its own native context, since borrowed_ is then null.
void nyDC::Release() {
  if (borrowed_ && --borrow_depth_ == 0) {
    // A borrowed context goes back with the null pen and brush selected.
    SelectObject(borrowed_, null_pen());
    SelectObject(borrowed_, null_brush());
    ForgetSelections();
    // ForgetSelections has just cleared these handles; they are set to what is really selected, so
    // select_cached compares against the truth.
    selected_pen_handle_ = null_pen();
    selected_brush_handle_ = null_brush();
    // The source is looked up again because the link is weak and the window may have gone since
    // Acquire. Then there is nothing to return to.
    if (nyDCSource* source = Source()) source->ReturnDC();
    borrowed_ = nullptr;
  }
}

// The weak link holds the window object's start (what the collector
// knows); the source part lies at a fixed offset from it.
nyDCSource* nyDC::Source() const {
  char* object = static_cast<char*>(canvas.Get());
  return object ? reinterpret_cast<nyDCSource*>(object + source_offset) : nullptr;
}

void nyDC::SetSource(nyDCSource* source) {
  // dynamic_cast to void* gives the start of the complete object. If the source part begins 16
  // bytes in, the offset is 16, and Source() adds it back.
  void* object = source ? dynamic_cast<void*>(source) : nullptr;
  canvas.Set(object);
  source_offset = object ? (int)(reinterpret_cast<char*>(source) - static_cast<char*>(object)) : 0;
}

POINT nyDC::Native(float x, float y) {
  int nx, ny;
  // A source that maps points itself decides the result, from coordinates cut to whole numbers.
  if (nyDCSource* source = Source(); source && source->ToDevice((int)x, (int)y, &nx, &ny))
    return {nx, ny};
  // Still logical units: the platform's own mapping applies the scale and origins. Floor sends
  // -0.5 to -1, where a cast would give 0 and make the unit at zero twice as wide.
  return {(LONG)floorf(x), (LONG)floorf(y)};
}

void nyDC::SetLogicalFunction(HDC dc, int style) {
  // R2_NOTXORPEN gives the same pixels back when a shape is drawn twice, so xor styles can erase
  // what they drew.
  int function = nyIsXorStyle(style) ? R2_NOTXORPEN : R2_COPYPEN;
  if (function == logical_function) return;
  SetROP2(dc, function);
  logical_function = function;
}

// False means there is nothing to outline. With outline set, the null brush goes in too, so that
// calls such as Rectangle and Polygon leave the interior alone.
bool nyDC::BeginPen(HDC dc, bool outline) {
  if (!pen || pen->style == nyTRANSPARENT) return false;
  UsePen(dc, pen);
  if (outline) UseBrush(dc, nullptr);
  SetLogicalFunction(dc, pen->style);
  return true;
}

// The counterpart for fills: the null pen keeps the shape call from drawing an edge.
bool nyDC::BeginBrush(HDC dc) {
  if (!brush || brush->style == nyTRANSPARENT) return false;
  UseBrush(dc, brush);
  UsePen(dc, nullptr);
  SetLogicalFunction(dc, brush->style);
  return true;
}

namespace {

// Selects the native pen or brush h of the object unless it is selected
// already, and keeps the object's list of users true.
template <typename Object, typename Handle>
void select_cached(nyDC* owner, HDC dc, Object* object, Handle h, Object** selected,
                   Handle* selected_handle) {
  // Both must match. The same brush can have a new handle after a rebuild, and two different
  // objects can share the stock null handle.
  if (h == *selected_handle && object == *selected) return;
  SelectObject(dc, h);
  *selected_handle = h;
  // Same object, new handle: its users list already names this context.
  if (object == *selected) return;
  if (*selected) (*selected)->users.Remove(owner);
  if (object) object->users.Add(owner);
  *selected = object;
}

}  // namespace

void nyDC::UsePen(HDC dc, nyPen* p) {
  select_cached(this, dc, p, p ? p->SelectablePen() : null_pen(), &selected_pen_,
                &selected_pen_handle_);
}

void nyDC::UseBrush(HDC dc, nyBrush* b) {
  select_cached(this, dc, b, b ? b->SelectableBrush() : null_brush(), &selected_brush_,
                &selected_brush_handle_);
}

void nyDC::UseFont(HDC dc, nyFont* f) {
  HFONT h = f->GetInternalFont(dc, screen_font);
  if (h == selected_font_) return;
  HFONT previous = (HFONT)SelectObject(dc, h);
  // Saved the first time only; later calls would save one of our own fonts as the original.
  if (!old_font) old_font = previous;
  selected_font_ = h;
  TEXTMETRICA tm;
  // Measured once per font change, so DrawText need not ask for each string.
  text_height_ = GetTextMetricsA(dc, &tm) ? (float)tm.tmHeight : 0;
}

// Takes the native pen out of whichever context is in hand, leaving the pen setting itself, so the
// next BeginPen selects that pen again. Unlike ForgetSelections it does not touch the pen's users
// list.
void nyDC::DropNativePen() {
  if (HDC dc = native ? native : borrowed_) SelectObject(dc, null_pen());
  selected_pen_ = nullptr;
  selected_pen_handle_ = null_pen();
}

void nyDC::DropNativeBrush() {
  if (HDC dc = native ? native : borrowed_) SelectObject(dc, null_brush());
  selected_brush_ = nullptr;
  selected_brush_handle_ = null_brush();
}

// Decides between two ways of filling: true sends a shape through a path and StippleFill, false
// through BeginBrush.
bool nyDC::StippleFills() {
  return brush && brush->style != nyTRANSPARENT && brush->HasOkStipple();
}

// Turns the path recorded since BeginPath into a region in device units, whatever the mapping. The
// caller owns it and hands it to StippleFill, which deletes it.
HRGN nyDC::PathRegion(HDC dc) {
  EndPath(dc);
  return PathToRegion(dc);
}

float nyDC::Scale(bool vertical) const {
  return vertical ? system_scale_y * user_scale_y * logical_scale_y
                  : system_scale_x * user_scale_x * logical_scale_x;
}

// ---------------------------------------------------------------- mapping

void nyDC::ApplyMapping() {
  HDC dc = Acquire();
  if (!dc) return;
  // The extents set below count only in this mode; MM_TEXT, which Clear leaves behind, ignores
  // them.
  if (::GetMapMode(dc) != MM_ANISOTROPIC) ::SetMapMode(dc, MM_ANISOTROPIC);
  int vx, wx, vy, wy;
  exact_extents(Scale(false), &vx, &wx);
  exact_extents(Scale(true), &vy, &wy);
  SetWindowExtEx(dc, wx, wy, nullptr);
  SetViewportExtEx(dc, vx, vy, nullptr);
  SetViewportOrgEx(dc, (int)device_origin_x, (int)device_origin_y, nullptr);
  SetWindowOrgEx(dc, (int)logical_origin_x, (int)logical_origin_y, nullptr);
  Release();
}

void nyDC::SetMapMode(int mode) {
  // Kept even when there is no context, so a later call that passes map_mode applies it.
  map_mode = mode;
  HDC dc = Acquire();
  if (!dc) return;
  // Pixels per millimetre, from pixels per inch: 96 gives about 3.78.
  double ppx = GetDeviceCaps(dc, LOGPIXELSX) * 0.0393700787;
  double ppy = GetDeviceCaps(dc, LOGPIXELSY) * 0.0393700787;
  Release();
  // For a device that reports no resolution, 300 dots per inch is assumed.
  if (ppx == 0 || ppy == 0) ppx = ppy = 11.811024;
  double factor;
  switch (mode) {
    case 2: factor = 0.1; break;                   // tenths of a millimetre
    case 6: factor = 0.017638888906880555; break;  // twips
    case 7: factor = 0.35277777813761113; break;   // points
    case 8: factor = 1; break;                     // millimetres
    default: factor = 0; break;                    // device units
  }
  // The factor is millimetres per unit. Mode 7 at 96 dots per inch gives 3.7795 * 0.35278, about
  // 1.333 pixels per point. Factor 0 stands for device units and gives scale 1.
  logical_scale_x = factor ? (float)(ppx * factor) : 1;
  logical_scale_y = factor ? (float)(ppy * factor) : 1;
  ApplyMapping();
}

void nyDC::SetLogicalOrigin(float x, float y) {
  nyDCBase::SetLogicalOrigin(x, y);
  if (HDC dc = Acquire()) {
    SetWindowOrgEx(dc, (int)x, (int)y, nullptr);
    Release();
  }
}

void nyDC::SetOrigin(float x, float y) {
  nyDCBase::SetOrigin(x, y);
  if (HDC dc = Acquire()) {
    SetViewportOrgEx(dc, (int)x, (int)y, nullptr);
    Release();
  }
}

void nyDC::SetScale(float x, float y) {
  user_scale_x = x;
  user_scale_y = y;
  // Works out the logical scale again and sends the product of all three scales to the platform.
  SetMapMode(map_mode);
}

void nyDC::SetSystemScale(float x, float y) {
  system_scale_x = x;
  system_scale_y = y;
  SetMapMode(map_mode);
}

// With scale 2, device origin 10 and logical origin 0, device 30 becomes logical 10, and
// LogicalToDeviceX takes 10 back to 30.
float nyDC::DeviceToLogicalX(int x) { return (x - device_origin_x) / Scale(false) + logical_origin_x; }
float nyDC::DeviceToLogicalY(int y) { return (y - device_origin_y) / Scale(true) + logical_origin_y; }
// The Rel forms convert distances, so the origins play no part.
float nyDC::DeviceToLogicalXRel(int x) { return x / Scale(false); }
float nyDC::DeviceToLogicalYRel(int y) { return y / Scale(true); }
int nyDC::LogicalToDeviceX(float x) {
  return (int)floorf((x - logical_origin_x) * Scale(false) + device_origin_x);
}
int nyDC::LogicalToDeviceY(float y) {
  return (int)floorf((y - logical_origin_y) * Scale(true) + device_origin_y);
}
int nyDC::LogicalToDeviceXRel(float x) { return (int)floorf(x * Scale(false)); }
int nyDC::LogicalToDeviceYRel(float y) { return (int)floorf(y * Scale(true)); }
float nyDC::LogicalToDeviceXFloat(float x) { return (float)LogicalToDeviceX(x); }
float nyDC::LogicalToDeviceYFloat(float y) { return (float)LogicalToDeviceY(y); }
float nyDC::LogicalToDeviceXRelFloat(float x) { return (float)LogicalToDeviceXRel(x); }
float nyDC::LogicalToDeviceYRelFloat(float y) { return (float)LogicalToDeviceYRel(y); }

void nyDC::GetSize(float* w, float* h) {
  *w = *h = 0;
  if (HDC dc = Acquire()) {
    *w = GetDeviceCaps(dc, HORZRES) / Scale(false);
    *h = GetDeviceCaps(dc, VERTRES) / Scale(true);
    Release();
  }
}

void nyDC::GetSizeMM(float* w, float* h) {
  *w = *h = 0;
  if (HDC dc = Acquire()) {
    *w = (float)GetDeviceCaps(dc, HORZSIZE);
    *h = (float)GetDeviceCaps(dc, VERTSIZE);
    Release();
  }
}

// ---------------------------------------------------------------- drawing

void nyDC::FloodFill(float x, float y, nyColour* colour, int style) {
  // Setting the same brush again rebuilds its native brush if its settings have changed since it
  // was set.
  SetBrush(brush);
  HDC dc = Acquire();
  if (!dc) return;
  if (BeginBrush(dc)) {
    POINT p = Native(x, y);
    // Style 1 fills the connected area that has the given colour; other styles fill outwards until
    // they meet it. A null colour counts as black.
    ExtFloodFill(dc, p.x, p.y, colour ? colour->value : 0,
                 style == 1 ? FLOODFILLSURFACE : FLOODFILLBORDER);
  }
  CalcBoundingBox(x, y);
  Release();
}

int nyDC::GetPixel(float x, float y, nyColour* colour_out) {
  HDC dc = Acquire();
  if (!dc) return 0;
  POINT p = Native(x, y);
  COLORREF c = ::GetPixel(dc, p.x, p.y);
  Release();
  if (colour_out) colour_out->Set(GetRValue(c), GetGValue(c), GetBValue(c));
  return 1;
}

void nyDC::DrawLine(float x1, float y1, float x2, float y2) {
  HDC dc = Acquire();
  if (!dc) return;
  if (BeginPen(dc)) {
    POINT a = Native(x1, y1), b = Native(x2, y2);
    int w = pen->GetWidth();
    if (w == 0 || (w == 1 && pen->cap != nyCAP_BUTT && !platform_is_nt())) {
      // The platform leaves out a line's last point; draw it too.
      int dx = b.x - a.x, dy = b.y - a.y;
      // A line from (0, 0) to (5, 2) is sent as (6, 2), and an exact diagonal to (3, 3) as (4, 4).
      // Equal end points become a line one unit long, as otherwise nothing would show.
      if (!dx && !dy) {
        b.x++;
      } else if (abs(dx) > abs(dy)) {
        b.x += sign(dx);
      } else {
        b.y += sign(dy);
        if (abs(dx) == abs(dy)) b.x += sign(dx);
      }
    }
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
  }
  CalcBoundingBox(x1, y1);
  CalcBoundingBox(x2, y2);
  Release();
}

void nyDC::DrawLine(int x1, int y1, int x2, int y2) {
  DrawLine((float)x1, (float)y1, (float)x2, (float)y2);
}

void nyDC::DrawCrossHair(float x, float y) {
  HDC dc = Acquire();
  if (!dc) return;
  if (BeginPen(dc)) {
    POINT p = Native(x, y);
    MoveToEx(dc, p.x - 2000, p.y, nullptr);
    LineTo(dc, p.x + 2000, p.y);
    MoveToEx(dc, p.x, p.y - 2000, nullptr);
    LineTo(dc, p.x, p.y + 2000);
  }
  // The box grows by the full 2000 units each way, even when the pen is transparent.
  CalcBoundingBox(x - 2000, y - 2000);
  CalcBoundingBox(x + 2000, y + 2000);
  Release();
}

void nyDC::DrawArc(float x, float y, float w, float h, float start, float end) {
  HDC dc = Acquire();
  if (!dc) return;
  POINT a = Native(x, y), b = Native(x + w, y + h);
  int rx = (b.x - a.x) / 2, ry = (b.y - a.y) / 2;
  int cx = a.x + rx, cy = a.y + ry;
  // Angles are in radians from three o'clock, counter-clockwise; the sine is subtracted because y
  // grows downwards. In a 100 by 100 box at the origin, start 0 gives the point (100, 50).
  int xs = (int)floor(cx + rx * cos(start)), ys = (int)floor(cy - ry * sin(start));
  int xe = (int)floor(cx + rx * cos(end)), ye = (int)floor(cy - ry * sin(end));
  if (StippleFills()) {
    BeginPath(dc);
    // The fill is a pie closed through the centre, while the pen below follows just the curve. The
    // fill comes first so that the outline lies on top.
    Pie(dc, a.x, a.y, b.x, b.y, xs, ys, xe, ye);
    if (HRGN shape = PathRegion(dc)) StippleFill(shape);
  } else if (BeginBrush(dc)) {
    Pie(dc, a.x, a.y, b.x, b.y, xs, ys, xe, ye);
  }
  if (BeginPen(dc)) {
    Arc(dc, a.x, a.y, b.x, b.y, xs, ys, xe, ye);
  }
  CalcBoundingBox(x, y);
  CalcBoundingBox(x + w, y + h);
  Release();
}

void nyDC::DrawPoint(float x, float y) {
  HDC dc = Acquire();
  if (!dc) return;
  if (pen) {
    POINT p = Native(x, y);
    // SetPixelV does not use the selected pen, so the colour is passed directly and the pen's
    // width and style do not count.
    SetPixelV(dc, p.x, p.y, pen->colour->value);
    CalcBoundingBox(x, y);
  }
  Release();
}

void nyDC::DrawLines(int n, nyIntPoint* points, int dx, int dy) {
  if (n <= 0 || !pen || pen->style == nyTRANSPARENT) return;
  HDC dc = Acquire();
  if (!dc) return;
  POINT offset = Native((float)dx, (float)dy);
  // Scratch memory without pointers, left to the collector, so no path has to free it.
  POINT* native_points = static_cast<POINT*>(GC_alloc_ptrfree(n * sizeof(POINT)));
  for (int i = 0; i < n; i++) {
    native_points[i] = {offset.x + points[i].x, offset.y + points[i].y};
    CalcBoundingBox((float)(dx + points[i].x), (float)(dy + points[i].y));
  }
  BeginPen(dc);
  Polyline(dc, native_points, n);
  Release();
}

void nyDC::DrawLines(int n, nyPoint* points, float dx, float dy) {
  if (n <= 0 || !pen || pen->style == nyTRANSPARENT) return;
  HDC dc = Acquire();
  if (!dc) return;
  POINT offset = Native(dx, dy);
  POINT* native_points = static_cast<POINT*>(GC_alloc_ptrfree(n * sizeof(POINT)));
  for (int i = 0; i < n; i++) {
    // Offset and point are floored separately: offset 0.5 and point 0.5 give 0 and not 1. The
    // bounding box uses the unrounded sum.
    native_points[i] = {offset.x + (LONG)floorf(points[i].x), offset.y + (LONG)floorf(points[i].y)};
    CalcBoundingBox(dx + points[i].x, dy + points[i].y);
  }
  BeginPen(dc);
  Polyline(dc, native_points, n);
  Release();
}

void nyDC::DrawPolygon(int n, nyPoint* points, float dx, float dy, int fill) {
  if (n <= 0) return;
  HDC dc = Acquire();
  if (!dc) return;
  POINT offset = Native(dx, dy);
  POINT* native_points = static_cast<POINT*>(GC_alloc_ptrfree(n * sizeof(POINT)));
  for (int i = 0; i < n; i++) {
    native_points[i] = {offset.x + (LONG)floorf(points[i].x), offset.y + (LONG)floorf(points[i].y)};
    CalcBoundingBox(dx + points[i].x, dy + points[i].y);
  }
  // Set before the path is made, since the fill mode also decides which parts of a self-crossing
  // polygon belong to the region. The previous mode goes back at the end.
  int previous = SetPolyFillMode(dc, fill == 1 ? ALTERNATE : WINDING);
  if (StippleFills()) {
    BeginPath(dc);
    Polygon(dc, native_points, n);
    if (HRGN shape = PathRegion(dc)) StippleFill(shape);
  } else if (BeginBrush(dc)) {
    Polygon(dc, native_points, n);
  }
  if (BeginPen(dc, true)) {
    Polygon(dc, native_points, n);
  }
  SetPolyFillMode(dc, previous);
  Release();
}

namespace {

// The corner size matters for the rounded rectangle alone.
void draw_shape(HDC dc, int shape, int x1, int y1, int x2, int y2, int corner) {
  switch (shape) {
    case nyDC::kRectangle: Rectangle(dc, x1, y1, x2, y2); break;
    case nyDC::kRoundedRectangle: RoundRect(dc, x1, y1, x2, y2, corner, corner); break;
    case nyDC::kEllipse: Ellipse(dc, x1, y1, x2, y2); break;
  }
}

}  // namespace

// The brush fills the shape one unit larger than the pen's outline, so the
// fill covers the outline's last row and column.
void nyDC::DrawBox(int shape, float x, float y, float w, float h, int corner) {
  HDC dc = Acquire();
  if (!dc) return;
  POINT a = Native(x, y), b = Native(x + w, y + h);
  // One platform call has one drawing mode for edge and interior, so an xor brush must take the
  // two-step way below. So must a stipple, which no native call here tiles.
  if (shape == kRectangle && pen && pen->style == nySOLID && brush &&
      brush->style != nyTRANSPARENT && !nyIsXorStyle(brush->style) && !StippleFills()) {
    // A solid outline over a plain fill: one call gives the same pixels,
    // since the fill would reach no further than the outline.
    UsePen(dc, pen);
    UseBrush(dc, brush);
    SetLogicalFunction(dc, nySOLID);
    Rectangle(dc, a.x, a.y, b.x, b.y);
    CalcBoundingBox(x, y);
    CalcBoundingBox(x + w, y + h);
    Release();
    return;
  }
  if (StippleFills()) {
    BeginPath(dc);
    draw_shape(dc, shape, a.x, a.y, b.x + 1, b.y + 1, corner);
    if (HRGN region = PathRegion(dc)) StippleFill(region);
  } else if (BeginBrush(dc)) {
    // With the null pen the platform leaves off one more row and column, which the added unit
    // makes up for.
    draw_shape(dc, shape, a.x, a.y, b.x + 1, b.y + 1, corner);
  }
  if (BeginPen(dc, true)) {
    draw_shape(dc, shape, a.x, a.y, b.x, b.y, corner);
  }
  CalcBoundingBox(x, y);
  CalcBoundingBox(x + w, y + h);
  Release();
}

void nyDC::DrawRectangle(float x, float y, float w, float h) { DrawBox(kRectangle, x, y, w, h, 0); }

void nyDC::DrawRoundedRectangle(float x, float y, float w, float h, float radius) {
  // A negative radius is a share of the shorter side: -0.25 on a 40 by 20 box gives 5, and so a
  // corner ellipse 10 across.
  if (radius < 0) radius = -radius * (w < h ? w : h);
  // The corner ellipse is twice the radius across, as in PostScript output.
  DrawBox(kRoundedRectangle, x, y, w, h, (int)floorf(2 * radius));
}

void nyDC::DrawEllipse(float x, float y, float w, float h) { DrawBox(kEllipse, x, y, w, h, 0); }

// Fills the region with copies of the brush's stipple. It takes ownership of the region and
// deletes it on every way out; the brush must have a usable stipple, as StippleFills checks.
void nyDC::StippleFill(HRGN shape) {
  HDC dc = Acquire();
  nyBitmap* stipple = brush->stipple;
  // Selecting the shape below replaces the context's clip, so the clip is worked into the shape
  // first.
  if (clipping && clipping->native) CombineRgn(shape, shape, clipping->native, RGN_AND);
  RECT box;
  if (!dc || GetRgnBox(shape, &box) == NULLREGION) {
    DeleteObject(shape);
    if (dc) Release();
    return;
  }
  int bw = stipple->width, bh = stipple->height;
  int j0, j1, i0, i1;
  // Tiles are counted from device 0, not from the shape, so patterns in neighbouring shapes line
  // up. A box from 10 to 35 with tiles of 8 gives first 1 and last 5; last is left out, and tiles
  // 1 to 4 cover 8 to 40.
  tile_span(box.left, box.right - box.left, bw, &j0, &j1);
  tile_span(box.top, box.bottom - box.top, bh, &i0, &i1);
  // Tiles are drawn whole, and this clip cuts them to the shape.
  SelectClipRgn(dc, shape);
  for (int j = j0; j < j1; j++)
    for (int i = i0; i < i1; i++)
      Blit(DeviceToLogicalX(j * bw), DeviceToLogicalY(i * bh), DeviceToLogicalXRel(bw),
           DeviceToLogicalYRel(bh), stipple, 0, 0, brush->style, brush->colour);
  // Brings back the context's own clip before the shape goes.
  ApplyClip();
  DeleteObject(shape);
  Release();
}

// The text is drawn at the current position, which the platform then moves
// to its end: that gives the width for the bounding box without measuring
// the text again.
void nyDC::DrawText(const char* text, float x, float y, int, int offset) {
  if (!text) return;
  HDC dc = Acquire();
  if (!dc) return;
  int length = (int)strlen(text);
  // An offset outside the text selects its end, so an empty string is drawn.
  if (offset < 0 || offset > length) offset = length;
  const char* s = text + offset;
  length -= offset;
  if (font) UseFont(dc, font);
  float height = text_height_;
  // text_height_ belongs to the last font selected through UseFont; without one, the height is
  // asked for here.
  if (!font || !selected_font_) {
    TEXTMETRICA tm;
    height = GetTextMetricsA(dc, &tm) ? (float)tm.tmHeight : 0;
  }
  // A text colour that is not ok leaves the context's present colour in use.
  if (text_foreground->ok && text_foreground->value != text_colour_) {
    SetTextColor(dc, text_foreground->value);
    text_colour_ = text_foreground->value;
  }
  int mode = text_mode == nyTEXT_TRANSPARENT ? TRANSPARENT : OPAQUE;
  if (mode != background_mode_) {
    SetBkMode(dc, mode);
    background_mode_ = mode;
  }
  // The text background shows only in opaque mode.
  bool paint_background = mode == OPAQUE && text_background->ok;
  COLORREF previous_background = 0;
  if (paint_background) previous_background = SetBkColor(dc, text_background->value);
  SetLogicalFunction(dc, nySOLID);
  // The alignment goes back afterwards: a window's own context is shared
  // with its painting code.
  UINT align = SetTextAlign(dc, TA_UPDATECP | TA_LEFT | TA_TOP);
  POINT p = Native(x, y), end;
  MoveToEx(dc, p.x, p.y, nullptr);
  // TA_UPDATECP makes the platform ignore the two zeros and start at the point set by MoveToEx.
  TextOutA(dc, 0, 0, s, length);
  GetCurrentPositionEx(dc, &end);
  SetTextAlign(dc, align);
  if (paint_background) SetBkColor(dc, previous_background);
  CalcBoundingBox(x, y);
  CalcBoundingBox(x + (float)(end.x - p.x), y + height);
  Release();
}

void nyDC::Clear() {
  HDC dc = Acquire();
  if (!dc) return;
  RECT area = {0, 0, 0, 0};
  // The area is in pixels, from the window or from the selected bitmap. With neither it stays
  // empty and nothing is filled.
  if (nyDCSource* source = Source()) source->GetDCArea(&area);
  else if (selected_bitmap) area = {0, 0, selected_bitmap->width, selected_bitmap->height};
  ::SetMapMode(dc, MM_TEXT);
  // With MM_TEXT and both origins at 0, logical units are pixels and the area is taken as it is.
  // SetMapMode at the end brings the real mapping back.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  HBRUSH fill = CreateSolidBrush(GetBkColor(dc));
  FillRect(dc, &area, fill);
  DeleteObject(fill);
  Release();
  SetMapMode(map_mode);
}

// ---------------------------------------------------------------- documents

int nyDC::StartDoc(const char* message) {
  // For a context that is not a printer there is no document to start, and that counts as success.
  if (!nyIsKindOf(type_number, nyTYPE_PRINTER_DC)) return 1;
  HDC dc = Acquire();
  if (!dc) return 0;
  DOCINFOA info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.lpszDocName = message;
  info.lpszOutput = output_file;
  int result = ::StartDocA(dc, &info);
  Release();
  return result != -1;
}

void nyDC::EndDoc() {
  if (!nyIsKindOf(type_number, nyTYPE_PRINTER_DC)) return;
  if (HDC dc = Acquire()) {
    ::EndDoc(dc);
    Release();
  }
}

void nyDC::StartPage() {
  if (!nyIsKindOf(type_number, nyTYPE_PRINTER_DC)) return;
  if (HDC dc = Acquire()) {
    ::StartPage(dc);
    Release();
    // The platform may reset a printer context's mapping when a page starts, so it is applied
    // again.
    SetMapMode(map_mode);
  }
}

void nyDC::EndPage() {
  if (!nyIsKindOf(type_number, nyTYPE_PRINTER_DC)) return;
  if (HDC dc = Acquire()) {
    ::EndPage(dc);
    Release();
  }
}

// ---------------------------------------------------------------- settings

void nyDC::SetFont(nyFont* f) {
  // Recorded even without a context; DrawText selects it when it next runs.
  font = f;
  HDC dc = Acquire();
  if (!dc) return;
  if (f) {
    UseFont(dc, f);
  } else if (old_font) {
    SelectObject(dc, old_font);
    // Cleared so that a later UseFont selects its font again, even if it is the same one as
    // before.
    selected_font_ = nullptr;
  }
  Release();
}

void nyDC::SetPen(nyPen* p) {
  if (pen) pen->lock_count--;
  pen = p;
  if (p) {
    p->lock_count++;
    p->ChangePen();
  }
}

void nyDC::SetBrush(nyBrush* b) {
  // The new brush is locked before the old one is unlocked, so setting the same brush again, as
  // FloodFill does, does not let its count fall to 0 in between.
  if (b) b->lock_count++;
  if (brush) brush->lock_count--;
  brush = b;
  if (b) b->ChangeBrush();
}

void nyDC::SetBackground(nyColour* colour) {
  if (!colour) return;
  // A copy, so the caller may change or drop its colour afterwards.
  background->CopyFrom(colour);
  HDC dc = Acquire();
  if (!dc) return;
  // The context handle is part of the test, as a borrowed context need not be the same one each
  // time.
  if (dc != background_cache_dc || background->value != background_cache_value) {
    SetBkColor(dc, background->value);
    background_cache_dc = dc;
    background_cache_value = background->value;
  }
  Release();
}

void nyDC::SetTextMode(int mode) { text_mode = mode; }

void nyDC::ApplyClip() {
  HDC dc = Acquire();
  if (!dc) return;
  if (clipping && clipping->native) {
    SelectClipRgn(dc, clipping->native);
  } else if (clipping) {
    // A clipping region without a native region is empty, so nothing may be drawn: the clip
    // becomes an empty rectangle. SelectClipRgn works on a copy, so the handle can be deleted at
    // once.
    HRGN none = CreateRectRgn(0, 0, 0, 0);
    SelectClipRgn(dc, none);
    DeleteObject(none);
  } else {
    // Without a clipping region the clip is a square of 32000 device units from the origin.
    HRGN all = CreateRectRgn(0, 0, 32000, 32000);
    SelectClipRgn(dc, all);
    DeleteObject(all);
  }
  Release();
}

void nyDC::SetClippingRect(float x, float y, float w, float h) {
  if (clipping) delete clipping;
  // The region belongs to this context, which deletes it when another replaces it.
  clipping = new nyRegion(this);
  clipping->SetRectangle(x, y, w, h);
  ApplyClip();
}

// The caller gets a new region of its own, or null when there is no clip.
nyRegion* nyDC::GetClippingRegion() { return clipping ? new nyRegion(this, clipping) : nullptr; }

void nyDC::SetClippingRegion(nyRegion* region) {
  // A region is tied to the context it was made for, and one from another context is ignored.
  if (region && region->GetDC() != this) return;
  if (clipping) delete clipping;
  clipping = region ? new nyRegion(this, region) : nullptr;
  ApplyClip();
}

void nyDC::SetColourMap(nyColourMap* map) {
  HDC dc = Acquire();
  if (!dc) return;
  if (map && map->palette) {
    HPALETTE previous = SelectPalette(dc, map->palette, TRUE);
    // Saved the first time only, so a second map does not take the place of the original palette.
    if (!old_palette) old_palette = previous;
    RealizePalette(dc);
  } else if (old_palette) {
    SelectPalette(dc, old_palette, TRUE);
    RealizePalette(dc);
  }
  Release();
}

// ---------------------------------------------------------------- text measures

float nyDC::GetCharHeight() {
  HDC dc = Acquire();
  if (!dc) return 10;
  // The platform measures whatever font is selected, so ours has to go in first.
  if (font) SetFont(font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  Release();
  return (float)tm.tmHeight;
}

float nyDC::GetCharWidth() {
  HDC dc = Acquire();
  if (!dc) return 5;
  if (font) SetFont(font);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  Release();
  return (float)tm.tmAveCharWidth;
}

void nyDC::GetTextExtent(const char* text, float* w, float* h, float* descent, float* space,
                         nyFont* with_font, int, int offset) {
  HDC dc = Acquire();
  if (!dc) {
    *w = 5;
    *h = 10;
    if (descent) *descent = 0;
    if (space) *space = 0;
    return;
  }
  nyFont* previous = font;
  if (with_font) SetFont(with_font);
  else if (font) SetFont(font);
  if (!text) text = "";
  int length = (int)strlen(text);
  if (offset < 0 || offset > length) offset = length;
  const char* s = text + offset;
  length -= offset;
  SIZE size = {0, 0};
  // Empty text is measured as one blank, which gives a proper height; the width is then set to 0.
  GetTextExtentPoint32A(dc, length ? s : " ", length ? length : 1, &size);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  *w = length ? (float)size.cx : 0;
  *h = (float)size.cy;
  if (descent) *descent = (float)tm.tmDescent;
  if (space) *space = (float)tm.tmInternalLeading;
  // Puts back the font that was replaced for this measurement.
  if (with_font && previous) SetFont(previous);
  Release();
}

int nyDC::CheckOk() {
  // Tries a real Acquire. A failure clears ok, and a later success does not set it again.
  if (Acquire()) Release();
  else ok = 0;
  return ok;
}

int nyDC::IsCapable() { return 1; }

// ---------------------------------------------------------------- blits

int nyDC::Blit(float x, float y, float w, float h, nyBitmap* bitmap, float source_x,
               float source_y, int style, nyColour* colour) {
  if (!bitmap || !bitmap->Ok()) return 0;
  HDC dc = Acquire();
  if (!dc) return 0;
  nyMemoryDC* source = get_blit_context();
  // GDI allows a bitmap in one memory context at a time, so the context that holds it gives it up
  // for the blit and gets it back below.
  nyMemoryDC* holder = bitmap->GetSelectedIn();
  if (holder) holder->SetBitmap(nullptr);
  source->SetBitmap(bitmap);
  int result = 0;
  if (HDC src = source->GetHDC()) {
    POINT d = Native(x, y);
    int sx = (int)floorf(source_x), sy = (int)floorf(source_y);
    int wi = (int)w, hi = (int)h;
    DWORD rop = SRCCOPY;
    text_colour_ = CLR_INVALID;  // the blit sets its own
    // For a one-bit bitmap the platform paints the 0 bits in the text colour. It must be black for
    // the first pass below, where black source pixels turn the destination white.
    SetTextColor(dc, nyStock.black->value);
    if (bitmap->depth == 1) {
      if (style == nySOLID) {
        // White where the bitmap is black, the destination elsewhere; then
        // the colour goes where the white was made.
        BitBlt(dc, d.x, d.y, wi, hi, src, sx, sy, MERGEPAINT);
        rop = SRCAND;
      } else if (style == nyXOR) {
        rop = 0x00990066;  // destination equal to source gives white
      }
      // Set after the first pass, which needed black. The second pass then ANDs this colour into
      // the white pixels, which leaves the colour itself.
      SetTextColor(dc, colour ? colour->value : nyStock.black->value);
    }
    result = BitBlt(dc, d.x, d.y, wi, hi, src, sx, sy, rop);
  }
  // The shared context lets go of the bitmap, which frees it for its former holder.
  source->SetBitmap(nullptr);
  if (holder) holder->SetBitmap(bitmap);
  Release();
  return result;
}

int nyDC::BlitOpaque(float x, float y, float w, float h, nyBitmap* bitmap, float source_x,
                     float source_y) {
  // Succeeds once an earlier Blit has made the shared context; before that it reports 0.
  if (!blit_context.dc) return 0;
  // nyOPAQUE is neither of the styles Blit treats specially, so a one-bit bitmap is copied with
  // both its colours, the 0 bits in black.
  return Blit(x, y, w, h, bitmap, source_x, source_y, nyOPAQUE, nullptr);
}
