// The gauge window class "kTkGauge": messages, painting and registration.
#include "toolkit/windows/gauge_window.h"

#include "toolkit/windows/gauge_window_internal.h"

#include <utility>

namespace {

const char kGaugeClass[] = "kTkGauge";

// State shared by the whole window class, filled in by kTkGaugeInit. A new gauge copies the two
// colours at WM_CREATE, while three_d is read again at each paint.
struct GaugeClass {
  bool registered = false;
  bool three_d = false;
  COLORREF fill = 0, background = 0;
} gauge_class;

// The block must come from the process heap because WM_DESTROY gives it back with HeapFree; a
// replacement allocator has to use the same heap.
void *heap_allocate(std::size_t size) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size); }

// Null before WM_CREATE has stored the data and after WM_DESTROY has cleared the slot, which is
// why gauge_proc tests it before use.
GaugeData *data_of(HWND h) { return (GaugeData *)GetWindowLongPtrA(h, 0); }

// A message value as a 16-bit quantity: negative ones become 0, larger ones 0xFFFF.
unsigned short clamp16(long long v) { return v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : (unsigned short)v; }

// UpdateWindow sends a due WM_PAINT directly instead of leaving it in the queue, so painting
// happens before the message that changed the gauge returns.
void redraw(HWND h, const RECT *r, BOOL erase) {
  InvalidateRect(h, r, erase);
  UpdateWindow(h);
}

void redraw_inner(HWND h, const GaugeData *g) {
  RECT r;
  GetClientRect(h, &r);
  const bool three_d = gauge_class.three_d && (GetWindowLongA(h, GWL_STYLE) & 0x8000);
  // With bezel 2 and face 2 this is 8, an inset of 9, while paint starts the bar at 12, so the bar
  // is covered with a little to spare. Without 3D both insets are 2.
  const int b = three_d ? 2 * g->bezel + g->face + 2 : 1;
  InflateRect(&r, -(b + 1), -(b + 1));
  redraw(h, &r, FALSE);
}

// Four trapezoids of width w along the edges of r: top and left in one
// brush, bottom and right in the other.
void bevel(HDC dc, const RECT &r, int w, bool raised) {
  HBRUSH light = (HBRUSH)GetStockObject(WHITE_BRUSH), dark = (HBRUSH)GetStockObject(GRAY_BRUSH);
  if (!raised) std::swap(light, dark);
  // The null pen leaves the trapezoids without outlines, so just the brush colour shows.
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  HGDIOBJ old_brush = SelectObject(dc, light);
  // The slanted ends meet the dark pair in the corners. For a rectangle of 100 by 20 at the origin
  // and w 2 the points are (0,0), (100,0), (98,2) and (2,2).
  const POINT top[] = {{r.left, r.top}, {r.right, r.top}, {r.right - w, r.top + w}, {r.left + w, r.top + w}};
  const POINT left[] = {{r.left, r.top}, {r.left + w, r.top + w}, {r.left + w, r.bottom - w}, {r.left, r.bottom}};
  Polygon(dc, top, 4);
  Polygon(dc, left, 4);
  SelectObject(dc, dark);
  const POINT bottom[] = {{r.left, r.bottom},
                          {r.left + w, r.bottom - w},
                          {r.right - w, r.bottom - w},
                          {r.right, r.bottom}};
  const POINT right[] = {{r.right, r.top}, {r.right, r.bottom}, {r.right - w, r.bottom - w}, {r.right - w, r.top + w}};
  Polygon(dc, bottom, 4);
  Polygon(dc, right, 4);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

void fill_band(HDC dc, const RECT &r, int w) {
  // The background colour stays changed on return; paint sets its own again before it draws the
  // bar.
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  const RECT bands[] = {{r.left, r.top, r.right, r.top + w},
                        {r.right - w, r.top, r.right, r.bottom},
                        {r.left, r.top, r.left + w, r.bottom},
                        {r.left, r.bottom - w, r.right, r.bottom}};
  for (const RECT &band : bands) ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &band, "", 0, nullptr);
}

void paint(HWND h, HDC dc, const GaugeData *g) {
  SetTextColor(dc, g->fill);
  COLORREF old_background = SetBkColor(dc, g->background);
  RECT r;
  GetClientRect(h, &r);
  FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  InflateRect(&r, -2, -2);
  // The 3D look needs both the class flag and the style bit; redraw_inner makes the same test, so
  // the two have to change together.
  if (gauge_class.three_d && (GetWindowLongA(h, GWL_STYLE) & 0x8000)) {
    bevel(dc, r, g->bezel, true);
    // Each ring is followed by a gap of one pixel. With bezel 2 and face 2 the insets run 2, 5, 8,
    // 11 and 12, so a client area of 100 by 30 leaves a bar of 76 by 6.
    InflateRect(&r, -(g->bezel + 1), -(g->bezel + 1));
    fill_band(dc, r, g->face);
    InflateRect(&r, -(g->face + 1), -(g->face + 1));
    bevel(dc, r, g->bezel, false);
    InflateRect(&r, -(g->bezel + 1), -(g->bezel + 1));
    FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    InflateRect(&r, -1, -1);
  }
  // A range of 0 is stored as it is, so it is replaced here to keep the division below valid.
  const unsigned range = g->range ? g->range : 1;
  // The setters do not compare position with range, so a position beyond the end is cut here and
  // paints a full bar.
  const unsigned p = g->position < range ? g->position : range;
  // Sixteen bits per factor keep the products below within 32 unsigned bits: 65535 * 65535 is
  // 4294836225.
  const unsigned width = (unsigned short)(r.right - r.left), height = (unsigned short)(r.bottom - r.top);
  RECT filled = r, empty = r;
  if (g->orientation < 2) {
    // Rounds down: a width of 76 at position 25 of 100 fills 19 pixels, and position 1 fills none.
    // Both rectangles take the same edge, so they neither overlap nor leave a gap.
    const int share = (unsigned short)(width * p / range);
    if (g->orientation == 0)
      filled.right = empty.left = r.left + share;
    else
      filled.left = empty.right = r.right - share;
  } else {
    const int share = (unsigned short)(height * p / range);
    if (g->orientation == 2)
      filled.top = empty.bottom = r.bottom - share;
    else
      filled.bottom = empty.top = r.top + share;
  }
  HGDIOBJ old_font = SelectObject(dc, g->font);
  // Two opaque empty texts paint the background and the fill.
  SetTextColor(dc, g->fill);
  SetBkColor(dc, g->background);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &empty, "", 0, nullptr);
  SetTextColor(dc, g->background);
  SetBkColor(dc, g->fill);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE | ETO_CLIPPED, &filled, "", 0, nullptr);
  SetBkColor(dc, old_background);
  SelectObject(dc, old_font);
}

LRESULT CALLBACK gauge_proc(HWND h, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_CREATE) {
    // The gauge starts at position 0 of 100, left to right, with bezel and face 2. Messages that
    // arrive before this one find no data and get the default handling.
    auto *g = (GaugeData *)kTkGaugeAllocate(sizeof(GaugeData));
    if (!g) return -1;
    *g = GaugeData{100, 0, 0, 2, 2, 0, (HFONT)GetStockObject(SYSTEM_FONT), gauge_class.fill, gauge_class.background};
    SetWindowLongPtrA(h, 0, (LONG_PTR)g);
    return 0;
  }
  GaugeData *g = data_of(h);
  if (!g) return DefWindowProcA(h, message, wp, lp);
  switch (message) {
    case WM_DESTROY:
      // The slot is cleared before the block is freed, so later messages such as WM_NCDESTROY take
      // the default path instead of reading freed memory.
      SetWindowLongPtrA(h, 0, 0);
      HeapFree(GetProcessHeap(), 0, g);
      return 0;
    case GAUGE_SET_RANGE:
      g->range = clamp16((int)wp);
      redraw_inner(h, g);
      return 0;
    case GAUGE_GET_RANGE: return g->range;
    case GAUGE_SET_POSITION:
      g->position = clamp16((int)wp);
      redraw_inner(h, g);
      return 0;
    case GAUGE_GET_POSITION: return g->position;
    case GAUGE_SET_ORIENTATION:
      // wp is unsigned, so a negative value also counts as above 3 and becomes 0.
      g->orientation = wp > 3 ? 0 : (unsigned short)wp;
      redraw_inner(h, g);
      return 0;
    case GAUGE_GET_ORIENTATION: return g->orientation;
    // The colour setters do not repaint; the new colour shows at the next paint.
    case GAUGE_SET_FILL_COLOUR: g->fill = (COLORREF)lp; return 0;
    case GAUGE_GET_BACKGROUND_COLOUR: return g->background;
    case GAUGE_SET_BACKGROUND_COLOUR: g->background = (COLORREF)lp; return 0;
    case GAUGE_GET_FILL_COLOUR: return g->fill;
    case GAUGE_SET_BEZEL_WIDTH:
      g->bezel = clamp16((int)wp);
      // The bezel moves everything inside it, so the whole client area is redrawn and not just the
      // bar.
      redraw(h, nullptr, FALSE);
      return 0;
    case GAUGE_GET_BEZEL_WIDTH: return g->bezel;
    case GAUGE_SET_BEZEL_FACE:
      g->face = clamp16((int)wp);
      redraw(h, nullptr, FALSE);
      return 0;
    case GAUGE_GET_BEZEL_FACE: return g->face;
    case GAUGE_DELTA_POSITION:
      // The sum is formed in 64 bits, since 65535 plus a large int step would overflow an int.
      // Position 10 with step -30 ends at 0.
      g->position = clamp16((long long)g->position + (int)wp);
      redraw_inner(h, g);
      return 0;
    case WM_SETFONT:
      g->font = wp ? (HFONT)wp : (HFONT)GetStockObject(SYSTEM_FONT);
      if (lp) redraw(h, nullptr, TRUE);
      return 0;
    // The system font is reported as 0, matching WM_SETFONT, where 0 selects it.
    case WM_GETFONT: return g->font == (HFONT)GetStockObject(SYSTEM_FONT) ? 0 : (LRESULT)g->font;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      paint(h, dc, g);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: paint(h, (HDC)wp, g); return 0;
    default: return DefWindowProcA(h, message, wp, lp);
  }
}

}  // namespace

void *(*kTkGaugeAllocate)(std::size_t size) = heap_allocate;

int kTkGaugeInit(HINSTANCE instance) {
  if (gauge_class.registered) return 1;
  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = gauge_proc;
  wc.cbWndExtra = 4;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszClassName = kGaugeClass;
  if (!RegisterClassA(&wc)) return 0;
  HDC ic = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
  if (!ic) {
    // The class is taken back so that a later call can register it again; registered is still
    // false at this point.
    UnregisterClassA(kGaugeClass, instance);
    return 0;
  }
  const bool mono = GetDeviceCaps(ic, BITSPIXEL) == 1 && GetDeviceCaps(ic, PLANES) == 1;
  gauge_class.fill = mono ? RGB(255, 255, 255) : GetSysColor(COLOR_HIGHLIGHT);
  gauge_class.background = mono ? RGB(0, 0, 0) : RGB(255, 255, 255);
  gauge_class.three_d = GetDeviceCaps(ic, NUMCOLORS) > 7;
  DeleteDC(ic);
  gauge_class.registered = true;
  return 1;
}
