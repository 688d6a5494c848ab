// nyWindow: geometry, enabling, focus, capture, text metrics and scroll
// bars of windows with a native handle.
#include "toolkit/windows/window.h"

#include <string.h>

#include "toolkit/draw/child_list.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/menu.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/window_internal.h"

namespace {

// Positions of windows dragged far off screen are reported no lower.
const int kLowestPosition = -10000;

}  // namespace

// The kind test walks the type tree, so types derived from frames and dialog boxes count too. A
// null window answers 0, which lets callers pass a parent unchecked.
int nyIsTopLevelWindow(nyWindowBase *window) {
  return window &&
         (nyIsKindOf(window->type_number, nyTYPE_FRAME) || nyIsKindOf(window->type_number, nyTYPE_DIALOG_BOX));
}

// The kind starts as nyWINDOW_KIND_NONE and control_handle as null, so GetHWND answers null until
// a native window is attached. The initial state counts as enabled, with no inherited gray.
nyWindow::nyWindow() {
  control_handle = nullptr;
  window_kind = nyWINDOW_KIND_NONE;
  control_id = 0;
  dc_handle = nullptr;
  enabled = 1;
  gray_depth = 0;
  update_rect[0] = update_rect[1] = update_rect[2] = update_rect[3] = 0;
  focus_child = nullptr;
  modal = 0;
}

// Order matters here: the modal state is undone, the window leaves its parent's list and its
// children are deleted while its own native window still exists. Virtual calls made from here
// reach nyWindow's versions, since the derived part is already gone.
nyWindow::~nyWindow() {
  nyForgetEnteredWindow(this);
  // Without this, the other top-level windows would keep the counted disable that MakeModal(1)
  // gave them.
  if (modal) MakeModal(0);
  if (parent) parent->RemoveChild(this);
  DestroyChildren();
  nyNativeWindow *wrapper = native_window;
  switch (window_kind) {
    case nyWINDOW_KIND_WRAPPED:
    case nyWINDOW_KIND_MDI_CHILD:
      if (wrapper) {
        if (window_kind == nyWINDOW_KIND_WRAPPED && wrapper->hwnd) {
          HDC dc = ::GetDC(wrapper->hwnd);
          ForgetDC(dc);
          ::ReleaseDC(wrapper->hwnd, dc);
        }
        wrapper->DestroyNativeWindow();
        delete wrapper;
      }
      break;
    case nyWINDOW_KIND_CONTROL:
      if (control_handle) ::DestroyWindow(control_handle);
      control_handle = nullptr;
      break;
  }
  // From here on GetHWND finds no wrapper, and a late RemoveChild on this window finds no list and
  // does nothing.
  native_window = nullptr;
  captured = 0;
  children = nullptr;
}

// The kind decides which field holds the handle. Null is a normal answer, before creation or for a
// window without a native one, so callers test it.
HWND nyWindow::GetHWND() {
  if (window_kind == nyWINDOW_KIND_WRAPPED || window_kind == nyWINDOW_KIND_MDI_CHILD)
    return native_window ? native_window->hwnd : nullptr;
  return control_handle;
}

HDC nyWindow::BorrowDC() {
  nyNativeWindow *native = GetNativeWindow();
  return native ? native->GetHDC() : nullptr;
}

void nyWindow::ReturnDC() {
  if (nyNativeWindow *native = GetNativeWindow()) native->ReleaseHDC();
}

// On false the two outputs have not been written.
bool nyWindow::ToDevice(int x, int y, int *device_x, int *device_y) {
  nyNativeWindow *native = GetNativeWindow();
  if (native) native->LogicalToDevice(x, y, device_x, device_y);
  return native != nullptr;
}

void nyWindow::GetDCSize(int *width, int *height) { GetClientSize(width, height); }
void nyWindow::GetDCArea(RECT *area) { GetClientRect(GetHWND(), area); }

void nyWindow::SetDCBackground(HBRUSH brush, COLORREF colour) {
  nyNativeWindow *native = GetNativeWindow();
  if (!native) return;
  if (brush) native->SetBackgroundBrush(brush, 0);
  native->background_colour = colour;
}

// The search starts with the window itself, so a frame or dialog box answers itself. Null means
// that no ancestor is top-level.
nyWindow *nyWindow::GetTopLevel() {
  for (nyWindowBase *w = this; w; w = w->GetParent())
    if (nyIsTopLevelWindow(w)) return (nyWindow *)w;
  return nullptr;
}

void nyWindow::OnScroll(nyScrollEvent *) {}

// A dialog box gives its only canvas-like child the whole client area.
void nyWindow::OnSize(int, int) {
  if (window_kind != nyWINDOW_KIND_WRAPPED || !nyIsKindOf(type_number, nyTYPE_DIALOG_BOX)) return;
  nyChildNode *first = children ? children->NextNode(nullptr) : nullptr;
  // A second entry in the list means the children are laid out by other means, so only a lone
  // child is stretched.
  if (!first || first->Next()) return;
  nyWindow *child = (nyWindow *)first->Data();
  if (!nyIsKindOf(child->type_number, nyTYPE_CANVAS)) return;
  int width, height;
  GetClientSize(&width, &height);
  child->SetSize(0, 0, width, height, 3);
}

void nyWindow::GetSize(int *width, int *height) {
  RECT r = {0, 0, 0, 0};
  if (HWND h = GetHWND()) ::GetWindowRect(h, &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

// The answer is in the client coordinates of the parent when that has a handle, otherwise in
// screen coordinates. Without a handle of its own the window reports 0, 0.
void nyWindow::GetPosition(int *x, int *y) {
  RECT r = {0, 0, 0, 0};
  HWND h = GetHWND();
  if (h) {
    ::GetWindowRect(h, &r);
    nyWindow *p = (nyWindow *)GetParent();
    HWND ph = p ? p->GetHWND() : nullptr;
    if (ph) {
      POINT pt = {r.left, r.top};
      ::ScreenToClient(ph, &pt);
      r.left = pt.x;
      r.top = pt.y;
    }
  }
  *x = r.left < kLowestPosition ? kLowestPosition : r.left;
  *y = r.top < kLowestPosition ? kLowestPosition : r.top;
}

void nyWindow::GetClientSize(int *width, int *height) {
  RECT r = {0, 0, 0, 0};
  if (HWND h = GetHWND()) ::GetClientRect(h, &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

// An argument of -1 keeps the current value, so -1 cannot be asked for as a coordinate. For
// example, (-1, -1, 300, 200) resizes in place. The flags are ignored at this level.
void nyWindow::SetSize(int x, int y, int width, int height, int) {
  HWND h = GetHWND();
  if (!h) return;
  int cx, cy, cw, ch;
  GetPosition(&cx, &cy);
  GetSize(&cw, &ch);
  if (x == -1) x = cx;
  if (y == -1) y = cy;
  if (width == -1) width = cw;
  if (height == -1) height = ch;
  ::MoveWindow(h, x, y, width, height, TRUE);
  if (native_window) native_window->OnSize(width, height, 0);
}

void nyWindow::SetClientSize(int width, int height) {
  HWND h = GetHWND();
  if (!h) return;
  RECT wr, cr;
  ::GetWindowRect(h, &wr);
  ::GetClientRect(h, &cr);
  // The client rectangle starts at 0, so cr.right is the client width and the rest of the sum is
  // the border. With a window 200 wide and a client area 184 wide, asking for 300 gives 300 + 200
  // - 184 = 316.
  int new_width = width + (wr.right - wr.left) - cr.right;
  int new_height = height + (wr.bottom - wr.top) - cr.bottom;
  POINT pt = {wr.left, wr.top};
  nyWindow *p = (nyWindow *)GetParent();
  if (p && p->GetHWND()) ::ScreenToClient(p->GetHWND(), &pt);
  ::MoveWindow(h, pt.x, pt.y, new_width, new_height, TRUE);
  OnSize(new_width, new_height);
}

void nyWindow::ClientToScreen(int *x, int *y) {
  POINT pt = {*x, *y};
  if (HWND h = GetHWND()) ::ClientToScreen(h, &pt);
  *x = pt.x;
  *y = pt.y;
}

void nyWindow::ScreenToClient(int *x, int *y) {
  POINT pt = {*x, *y};
  if (HWND h = GetHWND()) ::ScreenToClient(h, &pt);
  *x = pt.x;
  *y = pt.y;
}

// Records what the program asked for. While internal disables are in force the native window is
// left alone, and InternalEnable applies the recorded state when the count returns to 0.
void nyWindow::Enable(int enable) {
  enable = enable ? 1 : 0;
  if (enabled == enable) return;
  enabled = enable;
  HWND h = GetHWND();
  if (disable_depth == 0 && h) ::EnableWindow(h, enable);
  // With gray_depth above 0 the window is already gray because of an ancestor, so its look does
  // not change.
  if (gray_depth == 0) OnGrayChange(!enable);
  if (!enable) {
    nyWindow *top = GetTopLevel();
    // A disabled window must not stay the pending focus target. While the top-level window is
    // inactive, its SetFocus stores itself in focus_child in place of this one.
    if (top && top != this && top->focus_child == this) top->SetFocus();
  }
}

// Calls nest, and the native window changes only when the count leaves or reaches 0. Two disables
// give depth 2; the first enable leaves 1 and changes nothing, the second reaches 0 and enables
// the window if the program wants it enabled. With counted set, gray_depth moves in the same way.
void nyWindow::InternalEnable(int enable, int counted) {
  int was_free = disable_depth == 0;
  if (enable) {
    // The count stops at 0, so an enable without a matching disable cannot make it negative.
    if (disable_depth > 0) disable_depth--;
  } else {
    disable_depth++;
  }
  int is_free = disable_depth == 0;
  HWND h = GetHWND();
  if (was_free != is_free && enabled && h) ::EnableWindow(h, is_free);
  if (!counted) return;
  int was_gray = gray_depth != 0;
  if (enable) {
    if (gray_depth > 0) gray_depth--;
  } else {
    gray_depth++;
  }
  int is_gray = gray_depth != 0;
  if (was_gray != is_gray && enabled) OnGrayChange(is_gray);
}

// Modal mode disables every other top-level window of the eventspace with
// a counted internal disable, so that ending it restores each window's own
// state (a window disabled by the program or by an outer modal run stays
// disabled).
void nyWindow::MakeModal(int flag) {
  flag = flag ? 1 : 0;
  // Repeating the current state returns early. Otherwise a second MakeModal(1) would add a disable
  // to each window that a single MakeModal(0) does not take back.
  if (!nyIsTopLevelWindow(this) || modal == flag) return;
  modal = flag;
  nyChildList *list = get_top_level_window_list(this);
  if (!list) return;
  for (nyChildNode *node = list->NextNode(nullptr); node; node = node->Next()) {
    nyWindow *other = (nyWindow *)node->Data();
    if (other && other != this && other->type_number != -1) other->InternalEnable(!flag, 1);
  }
}

// Focus is moved at once only when the top-level window is active or there is none. Otherwise the
// wish is kept in focus_child, so that asking for the focus does not activate a window in the
// background.
void nyWindow::SetFocus() {
  HWND h = GetHWND();
  nyWindow *top = GetTopLevel();
  if (top) {
    HWND top_hwnd = top->GetHWND();
    int active;
    // An MDI child is never the active window of the thread itself. It counts as active when its
    // frame is active and the MDI client names it as the current child.
    if (top->window_kind == nyWINDOW_KIND_MDI_CHILD) {
      nyWindow *frame = (nyWindow *)top->GetParent();
      HWND frame_hwnd = frame ? frame->GetHWND() : nullptr;
      HWND client = top_hwnd ? ::GetParent(top_hwnd) : nullptr;
      active = frame_hwnd && ::GetActiveWindow() == frame_hwnd && client &&
               (HWND)::SendMessage(client, WM_MDIGETACTIVE, 0, 0) == top_hwnd;
    } else {
      active = top_hwnd && ::GetActiveWindow() == top_hwnd;
    }
    if (!active) {
      top->focus_child = this;
      return;
    }
  }
  if (h) ::SetFocus(h);
}

void nyWindow::CaptureMouse() {
  HWND h = GetHWND();
  if (!h || captured) return;
  ::SetCapture(h);
  // The flag pairs capture with release: a repeated CaptureMouse does nothing, and ReleaseMouse
  // does not release a capture this window did not take.
  captured = 1;
}

void nyWindow::ReleaseMouse() {
  if (!captured) return;
  captured = 0;
  ::ReleaseCapture();
}

void nyWindow::DragAcceptFiles(int accept) {
  if (HWND h = GetHWND()) ::DragAcceptFiles(h, accept ? TRUE : FALSE);
}

int nyWindow::Show(int show) {
  show = show ? 1 : 0;
  SetShown(show);
  // Both lists are told because the way they hold an entry depends on whether it is shown; a
  // top-level window is also in its eventspace's list.
  if (parent && parent->children) parent->children->Show(this, show);
  if (nyIsTopLevelWindow(this))
    if (nyChildList *list = get_top_level_window_list(this)) list->Show(this, show);
  if (HWND h = GetHWND()) {
    ::ShowWindow(h, show ? SW_SHOW : SW_HIDE);
    if (show) ::BringWindowToTop(h);
  }
  return 1;
}

void nyWindow::SetColourMap(nyColourMap *) {}

int nyWindow::GetCharWidth() {
  int width = 0, height = 0;
  nyGetCharSize(GetHWND(), &width, &height, nullptr);
  return width;
}

int nyWindow::GetCharHeight() {
  HWND h = GetHWND();
  if (!h) return 0;
  HDC dc = ::GetDC(h);
  TEXTMETRIC tm;
  ::GetTextMetrics(dc, &tm);
  ::ReleaseDC(h, dc);
  return tm.tmHeight;
}

void nyWindow::GetTextExtent(const char *text, float *width, float *height, float *descent, float *leading,
                             nyFont *the_font, int) {
  HWND h = GetHWND();
  *width = *height = 0;
  if (!h) return;
  // The font is chosen in order: the argument, the window's own font, then the one the native
  // control reports through WM_GETFONT.
  if (!the_font) the_font = font;
  HDC dc = ::GetDC(h);
  HFONT selected = the_font ? nyNativeFontHandle(the_font, dc) : nullptr;
  HGDIOBJ previous = nullptr;
  if (selected) {
    previous = ::SelectObject(dc, selected);
  } else if (HFONT own = (HFONT)::SendMessage(h, WM_GETFONT, 0, 0)) {
    ::SelectObject(dc, own);
  }
  // Empty or null text is measured as one space, which yields a usable line height, while the
  // width is still reported as 0.
  int empty = !text || !*text;
  SIZE size;
  ::GetTextExtentPoint32A(dc, empty ? " " : text, empty ? 1 : (int)strlen(text), &size);
  TEXTMETRIC tm;
  ::GetTextMetrics(dc, &tm);
  *width = empty ? 0 : (float)size.cx;
  *height = (float)size.cy;
  if (descent) *descent = (float)tm.tmDescent;
  if (leading) *leading = (float)tm.tmExternalLeading;
  if (previous) ::SelectObject(dc, previous);
  ::ReleaseDC(h, dc);
}

void nyWindow::SetTitle(const char *) {}
void nyWindow::Fit() {}
void nyWindow::Centre(int) {}

int nyWindow::PopupMenu(nyMenu *menu, float x, float y) { return nyTrackPopupMenu(this, menu, x, y); }

namespace {

// Scroll bars. While the toolkit scrolls the window itself (auto_scroll)
// programs may not move them, except through a negative orientation.
int BarOf(int orientation) { return orientation == 1 ? SB_HORZ : SB_VERT; }

}  // namespace

// A negative orientation is how a caller gets past the auto_scroll refusal: -1 moves the
// horizontal bar even then, while 1 answers 0.
int nyWindow::SetScrollPos(int orientation, int position) {
  nyNativeWindow *w = native_window;
  HWND h = GetHWND();
  if (!w || !h) return 0;
  if (orientation < 0) {
    orientation = -orientation;
  } else if (w->auto_scroll) {
    return 0;
  }
  int bar = BarOf(orientation);
  ::SetScrollPos(h, bar, position, TRUE);
  // Windows limits the position to the bar's range, so the value is read back and that one is
  // stored and answered.
  int now = ::GetScrollPos(h, bar);
  if (bar == SB_HORZ)
    w->position_x = now;
  else
    w->position_y = now;
  return now;
}

namespace {

// Stores a direction's unit count and page (-1 keeps one) and sets the
// native bar to 0 .. range + page - 1; refused (answering the flag) while
// the toolkit scrolls the window itself.
int SetScrollShape(nyWindow *window, int orientation, int range, int page) {
  nyNativeWindow *w = window->native_window;
  HWND h = window->GetHWND();
  if (!w || !h) return 0;
  if (w->auto_scroll) return w->auto_scroll;
  int horizontal = orientation == 1;
  long &units = horizontal ? w->units_x : w->units_y;
  long &page_units = horizontal ? w->page_units_x : w->page_units_y;
  if (range >= 0) units = range;
  // A page is limited to units + 1, the number of positions from 0 to units. With 10 units, a page
  // of 20 becomes 11.
  if (page >= 0) page_units = page > units + 1 ? units + 1 : page;
  SCROLLINFO si;
  si.cbSize = sizeof si;
  si.fMask = SIF_PAGE | SIF_RANGE | SIF_DISABLENOSCROLL;
  si.nMin = 0;
  // Windows lets the thumb go no further than nMax - nPage + 1. With 10 units and a page of 4,
  // nMax is 13 and the last position is 13 - 4 + 1 = 10, the range asked for.
  si.nMax = units + page_units - 1;
  si.nPage = page_units;
  ::SetScrollInfo(h, BarOf(orientation), &si, TRUE);
  return 0;
}

}  // namespace

int nyWindow::SetScrollRange(int orientation, int range) {
  return SetScrollShape(this, orientation, range < 0 ? 0 : range, -1);
}

int nyWindow::SetScrollPage(int orientation, int page) {
  return SetScrollShape(this, orientation, -1, page < 0 ? 0 : page);
}

int nyWindow::GetScrollPos(int orientation) {
  HWND h = GetHWND();
  if (!native_window || !h || native_window->auto_scroll) return 0;
  return ::GetScrollPos(h, BarOf(orientation));
}

// Answers the stored unit count, not the native maximum, which also includes the page: 10 units
// with a page of 4 answer 10, though the bar holds 13.
int nyWindow::GetScrollRange(int orientation) {
  nyNativeWindow *w = native_window;
  if (!w || w->auto_scroll) return 0;
  long units = orientation == 1 ? w->units_x : w->units_y;
  return units < 0 ? 0 : units;
}

// A direction whose pixels per unit are not positive has no page and answers 0.
int nyWindow::GetScrollPage(int orientation) {
  nyNativeWindow *w = native_window;
  if (!w || w->auto_scroll) return 0;
  if (orientation == 1) return w->pixels_per_unit_x > 0 ? w->page_units_x : 0;
  return w->pixels_per_unit_y > 0 ? w->page_units_y : 0;
}

int nyWindow::OnNativeCommand(int, int) { return 0; }
void nyWindow::ForgetDC(HDC) { dc_handle = nullptr; }
void nyWindow::OnGrayChange(int) {}
int nyWindow::PreOnEvent(nyWindow *, nyMouseEvent *) { return 0; }
int nyWindow::PreOnChar(nyWindow *, nyKeyEvent *) { return 0; }

// Searches depth first in list order. This version never offers the window itself, so a target
// comes only from an override, and a hidden window cuts off its whole subtree.
nyWindow *nyWindow::FindFocusTarget() {
  if (!shown || !children) return nullptr;
  for (nyChildNode *node = children->NextNode(nullptr); node; node = node->Next())
    if (nyWindow *found = ((nyWindow *)node->Data())->FindFocusTarget()) return found;
  return nullptr;
}

// Only the low 16 bits of the id are compared: 0x10005 matches a control_id of 5, while a
// control_id outside 0 to 0xffff never matches.
int nyWindow::MatchesCommandId(int id) { return control_id == (id & 0xffff); }
void nyWindow::OnControlScroll(int, int) {}

// Marks the whole client area for erasing and repainting; the painting itself comes with a later
// paint message.
void nyWindow::Refresh() {
  if (HWND h = GetHWND()) ::InvalidateRect(h, nullptr, TRUE);
}
