// nyCanvas: creation, scroll bars and virtual areas, scrolling to a
// fraction, keyboard scrolling; and its native window.
#include "toolkit/windows/canvas.h"

#include <math.h>

#include "toolkit/draw/canvas_dc.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window_helpers.h"

// Builds canvases as native child windows and keeps their scroll state. The pixels per unit,
// units, page and position live in the native window: SetScrollbars works them out, and the view,
// size, pointer and keyboard methods read them back. A canvas has two scrolling modes: in
// automatic mode the toolkit moves the view and units become single pixels, otherwise the caller's
// units are kept. The drawing context needs the native handle, so it is made after the wrapper,
// and methods that use it allow for its absence.
nyCanvasBase::nyCanvasBase() {
  type_number = nyTYPE_CANVAS;
  dc = nullptr;
  pixels_per_unit_x = pixels_per_unit_y = 0;
}

nyCanvas::nyCanvas() {}

// Without a parent that has a native window, only the name, kind and style are set; no window is
// made and dc stays null.
nyCanvas::nyCanvas(nyWindow *parent, int x, int y, int width, int height, long a_style, const char *a_name) {
  SetName(a_name);
  window_kind = nyWINDOW_KIND_WRAPPED;
  style = a_style;
  if (!parent || !parent->GetNativeWindow()) return;
  nyPanel *panel = nyIsKindOf(parent->type_number, nyTYPE_PANEL) ? (nyPanel *)parent : nullptr;
  // The panel accounts for its last item first, so an automatically
  // placed canvas goes after it.
  if (panel) panel->AddChild(this);
  if (panel) panel->GetValidPosition(&x, &y);
  DWORD native_style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  if (style & nyCANVAS_HSCROLL) native_style |= WS_HSCROLL;
  if (style & nyCANVAS_VSCROLL) native_style |= WS_VSCROLL;
  if (style & nyCANVAS_BORDER) native_style |= WS_BORDER;
  nyNativeCanvasWindow *wrapper =
      new nyNativeCanvasWindow(parent->GetNativeWindow(), this, x, y, width, height, native_style);
  wrapper->SetBackgroundBrush((HBRUSH)::GetStockObject(WHITE_BRUSH), 0);
  wrapper->background_colour = RGB(255, 255, 255);
  // A panel has already taken the canvas in above, so adding it here as well would enter it twice.
  if (!panel) parent->AddChild(this);
  SetParent(parent);
  pixels_per_unit_x = pixels_per_unit_y = 0;
  // With 0 units both directions come out switched off, but SIF_DISABLENOSCROLL keeps the bars
  // visible in a disabled state.
  if (style & (nyCANVAS_HSCROLL | nyCANVAS_VSCROLL))
    SetScrollbars((style & nyCANVAS_HSCROLL) != 0, (style & nyCANVAS_VSCROLL) != 0, 0, 0, 1, 1, 0, 0, 0);
  MakeDC();
  if (panel) panel->SetLastItem(this);
}

void nyCanvas::MakeDC() {
  if (native_window && native_window->hwnd) dc = new nyCanvasDC(this);
}

// ForgetDC needs a device context, so one is borrowed from the window and released again. When the
// handle is already gone, only the dc object is deleted.
nyCanvas::~nyCanvas() {
  if (dc) {
    if (native_window && native_window->hwnd) {
      HDC fresh = ::GetDC(native_window->hwnd);
      ForgetDC(fresh);
      ::ReleaseDC(native_window->hwnd, fresh);
    }
    delete dc;
  }
  dc = nullptr;
}

void nyCanvas::SetSize(int x, int y, int width, int height, int) {
  HWND h = GetHWND();
  if (!h) return;
  // Fills in the geometry that the caller left open, so the values passed on to MoveWindow and
  // OnSize are final.
  nyKeepCurrentGeometry(this, &x, &y, &width, &height);
  ::MoveWindow(h, x, y, width, height, TRUE);
  OnSize(width, height);
}

void nyCanvas::SetColourMap(nyColourMap *map) {
  if (dc) dc->SetColourMap(map);
}

int nyCanvas::GetCharWidth() { return dc ? (int)dc->GetCharWidth() : 0; }
int nyCanvas::GetCharHeight() { return dc ? (int)dc->GetCharHeight() : 0; }

void nyCanvas::GetTextExtent(const char *text, float *width, float *height, float *descent, float *leading,
                             nyFont *the_font, int flag) {
  if (dc)
    dc->GetTextExtent(text, width, height, descent, leading, the_font, flag, 0);
  else
    nyWindow::GetTextExtent(text, width, height, descent, leading, the_font, flag);
}

nyWindow *nyCanvas::FindFocusTarget() {
  if (nyIsKindOf(type_number, nyTYPE_PANEL)) return nyWindow::FindFocusTarget();
  return shown ? this : nullptr;
}

namespace {

// One direction of SetScrollbars on the native window and its bar.
void ShapeDirection(nyNativeWindow *w, int horizontal, long ppu, int units, int page, int position, int automatic,
                    int client) {
  // The references let one body serve both axes; writing through them changes the native window
  // directly.
  long &w_ppu = horizontal ? w->pixels_per_unit_x : w->pixels_per_unit_y;
  long &w_units = horizontal ? w->units_x : w->units_y;
  long &w_page = horizontal ? w->page_units_x : w->page_units_y;
  long &w_position = horizontal ? w->position_x : w->position_y;
  SCROLLINFO si;
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // A direction that is off gets a page of 0, which the keyboard code later reads as not
  // scrollable.
  if (ppu <= 0) {
    w_ppu = w_units = -1;
    w_page = 0;
    w_position = 0;
    si.nMax = 0;
    si.nPage = 1;
    si.nPos = 0;
  } else {
    long range;
    // Automatic mode counts in pixels: 50 units of 10 in a client of 150 become 500 units of 1,
    // with a page of 150 and a range of 500 - 150 = 350.
    if (automatic) {
      w_ppu = 1;
      w_units = (long)units * ppu;
      w_page = w_units > client ? client : 1;
      range = w_units - client > 0 ? w_units - client : 0;
    } else {
      w_ppu = ppu;
      w_units = units;
      w_page = page > 0 ? page : 1;
      range = units;
    }
    if (position > range) position = range;
    w_position = position;
    si.nPos = position;
    si.nPage = w_page;
    // Windows stops a bar at nMax - nPage + 1, so the page is added to the range: 150 + 350 - 1 =
    // 499 lets the position reach 350.
    si.nMax = w_page + range - 1 > 0 ? w_page + range - 1 : 0;
  }
  int bar = horizontal ? SB_HORZ : SB_VERT;
  long want = horizontal ? nyCANVAS_HSCROLL : nyCANVAS_VSCROLL;
  if (w->window && (w->window->style & want)) ::SetScrollInfo(w->hwnd, bar, &si, TRUE);
}

}  // namespace

void nyCanvas::SetScrollbars(int ppu_x, int ppu_y, int units_x, int units_y, int page_x, int page_y, int position_x,
                             int position_y, int automatic) {
  ShapeScrollbars(ppu_x, ppu_y, units_x, units_y, page_x, page_y, position_x, position_y, automatic, true);
}

// Runs the stored values through the same computation, for example against a new client size,
// without repainting. In automatic mode this is repeatable: the stored unit is 1 pixel, so 500
// units stay 500.
void nyCanvas::ReapplyScrollbars() {
  nyNativeWindow *w = native_window;
  if (!w) return;
  ShapeScrollbars(w->pixels_per_unit_x, w->pixels_per_unit_y, w->units_x, w->units_y, w->page_units_x, w->page_units_y,
                  w->position_x, w->position_y, w->auto_scroll, false);
}

void nyCanvas::ShapeScrollbars(int ppu_x, int ppu_y, int units_x, int units_y, int page_x, int page_y, int position_x,
                               int position_y, int automatic, bool refresh) {
  if (!(style & nyCANVAS_HSCROLL)) ppu_x = -1;
  if (!(style & nyCANVAS_VSCROLL)) ppu_y = -1;
  if (units_x < 0) units_x = 0;
  if (units_y < 0) units_y = 0;
  position_x = position_x < 0 ? 0 : position_x > units_x ? units_x : position_x;
  position_y = position_y < 0 ? 0 : position_y > units_y ? units_y : position_y;
  // An axis needs both a unit size and some units; otherwise it is marked off with -1, whatever
  // the caller passed.
  pixels_per_unit_x = ppu_x > 0 && units_x > 0 ? ppu_x : -1;
  pixels_per_unit_y = ppu_y > 0 && units_y > 0 ? ppu_y : -1;
  nyNativeWindow *w = native_window;
  HWND h = GetHWND();
  if (!w || !h) return;
  w->auto_scroll = automatic ? 1 : 0;
  RECT r;
  ::GetClientRect(h, &r);
  // An empty client area counts as 1 pixel, so the page derived from it is never 0.
  int client_w = r.right ? r.right : 1, client_h = r.bottom ? r.bottom : 1;
  ShapeDirection(w, 1, pixels_per_unit_x, units_x, page_x, position_x, automatic, client_w);
  ShapeDirection(w, 0, pixels_per_unit_y, units_y, page_y, position_y, automatic, client_h);
  if (!refresh) return;
  ::InvalidateRect(h, nullptr, TRUE);
  ::UpdateWindow(h);
}

// A negative coordinate leaves its axis alone. The negated direction is the form that SetScrollPos
// accepts while automatic scrolling is on.
void nyCanvas::Scroll(int x, int y) {
  if (x >= 0) SetScrollPos(-nyHORIZONTAL, x);
  if (y >= 0) SetScrollPos(-nyVERTICAL, y);
}

void nyCanvas::ViewStart(int *x, int *y) {
  nyNativeWindow *w = native_window;
  *x = *y = 0;
  if (w && w->auto_scroll) {
    *x = w->position_x;
    *y = w->position_y;
  }
}

void nyCanvas::GetScrollUnitsPerPage(int *x, int *y) {
  nyNativeWindow *w = native_window;
  *x = w ? w->page_units_x : 0;
  *y = w ? w->page_units_y : 0;
}

void nyCanvas::Clear() {
  if (dc) dc->Clear();
}

void nyCanvas::GetVirtualSize(int *width, int *height) {
  GetClientSize(width, height);
  nyNativeWindow *w = native_window;
  if (!w || !w->auto_scroll) return;
  // Units of 0 or -1 mean the axis does not scroll, and the client size from above stands.
  if (w->units_x > 0) *width = w->units_x * w->pixels_per_unit_x;
  if (w->units_y > 0) *height = w->units_y * w->pixels_per_unit_y;
}

void nyCanvas::WarpPointer(int x, int y) {
  HWND h = GetHWND();
  nyNativeWindow *w = native_window;
  if (!h || !w) return;
  RECT r;
  ::GetWindowRect(h, &r);
  // The target is given in the scrolled area, so the offset is taken off: at position 3 with units
  // of 10 pixels, x 50 lands 20 from the window's left edge.
  long dx = w->position_x * (w->pixels_per_unit_x > 0 ? w->pixels_per_unit_x : 0);
  long dy = w->position_y * (w->pixels_per_unit_y > 0 ? w->pixels_per_unit_y : 0);
  ::SetCursorPos(r.left + x - dx, r.top + y - dy);
}

void nyCanvas::ScrollToFraction(float fx, float fy) {
  nyNativeWindow *w = native_window;
  if (!w || !w->auto_scroll) return;
  int vw, vh, cw, ch;
  GetVirtualSize(&vw, &vh);
  GetClientSize(&cw, &ch);
  int x = -1, y = -1;
  // The fraction applies to the hidden part only: with 500 virtual and 150 visible pixels, 0.5
  // gives floor(0.5 * 350) = 175. A negative fraction leaves -1, which Scroll skips.
  if (fx >= 0) x = (int)floor(fx * (vw - cw > 0 ? vw - cw : 0));
  if (fy >= 0) y = (int)floor(fy * (vh - ch > 0 ? vh - ch : 0));
  Scroll(x, y);
  if (x >= 0 || y >= 0) Refresh();
}

// Default keyboard scrolling by units and pages.
void nyCanvas::OnChar(nyKeyEvent *event) {
  int x, y, px, py;
  ViewStart(&x, &y);
  // A direction that is off has a page of 0, so the px and py tests below also keep the page and
  // arrow keys from moving it.
  GetScrollUnitsPerPage(&px, &py);
  switch (event->key_code) {
    case nyKEY_PRIOR:
      if (py > 0 && y >= py) Scroll(x, y - py);
      break;
    case nyKEY_NEXT:
      if (py > 0) Scroll(x, y + py);
      break;
    case nyKEY_HOME: Scroll(0, 0); break;
    case nyKEY_LEFT:
      if (px > 0 && x > 0) Scroll(x - 1, y);
      break;
    case nyKEY_UP:
      if (py > 0 && y > 0) Scroll(x, y - 1);
      break;
    case nyKEY_RIGHT:
      if (px > 0) Scroll(x + 1, y);
      break;
    case nyKEY_DOWN:
      if (py > 0) Scroll(x, y + 1);
      break;
    default: break;
  }
}

nyNativeCanvasWindow::nyNativeCanvasWindow(nyNativeWindow *parent, nyWindow *canvas, int x, int y, int width,
                                           int height, DWORD style) {
  logical_coordinates = 1;
  Create(parent, kCanvasClass, canvas, nullptr, x, y, width, height, style, nullptr, 0);
}

// The context's mapping is applied first, on whole pixels, and the base class then does its own
// conversion on the result.
void nyNativeCanvasWindow::DeviceToLogical(float x, float y, float *out_x, float *out_y) {
  nyCanvasDC *dc = window ? ((nyCanvas *)window)->dc : nullptr;
  if (dc) {
    x = dc->DeviceToLogicalX((int)x);
    y = dc->DeviceToLogicalY((int)y);
  }
  nyNativeWindow::DeviceToLogical(x, y, out_x, out_y);
}

// Returns 0 when there is no brush or window, so the caller learns that nothing was painted.
int nyFillBackground(nyNativeWindow *wrapper, HDC dc) {
  if (!wrapper->background_brush || !wrapper->hwnd) return 0;
  // The client rectangle is in pixels, so mapping and origins are reset for the fill; a scrolled
  // or scaled context would paint the wrong area. The saved state then brings the caller's
  // settings back.
  int saved = ::SaveDC(dc);
  ::SetMapMode(dc, MM_TEXT);
  ::SetViewportOrgEx(dc, 0, 0, nullptr);
  ::SetWindowOrgEx(dc, 0, 0, nullptr);
  RECT r;
  ::GetClientRect(wrapper->hwnd, &r);
  ::FillRect(dc, &r, wrapper->background_brush);
  ::RestoreDC(dc, saved);
  return 1;
}

int nyNativeCanvasWindow::OnEraseBackground(HDC dc) { return nyFillBackground(this, dc); }
