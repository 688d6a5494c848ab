// nyFrame: creation by kind, geometry, showing, iconising and maximising,
// menu bars, icons and status lines; the frame and MDI wrappers.
#include "toolkit/windows/frame.h"

#include <ctype.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/system.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/menu.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window_helpers.h"
#include "toolkit/windows/window_procs.h"

namespace {

// Runs top-level frames of three kinds: plain, MDI parent and MDI child. A nyFrame holds the
// toolkit's state and acts on its window through a native wrapper; messages travel the other way,
// from the wrapper back to the frame. In an MDI family the parent's window shows one menu at a
// time, and use_frame_menu with active_child decides whether commands and menu help go to the
// parent or to the active child. Whenever that choice changes, InstallMenu must follow, so that
// the menu on show and the receiver agree.
const long kPlain = 64, kMDIParent = 128, kMDIChild = 256;
// Positions of frames dragged far off screen are reported no lower.
const int kLowestPosition = -10000;
// The window-menu commands of the MDI resource menu, and the first id of
// the MDI children's entries in it.
const int kTile = 4001, kCascade = 4002, kArrange = 4003, kNext = 4004;
const int kFirstMDIChildId = 4100;
// A status pane is this much taller than its text line.
const double kPaneLineFactor = 1.3333333333333333;
const int kPanePadding = 6;
// Status text starts here.
const int kPaneTextX = 7;

// Shared by MDI frames that have no menu of their own; made once.
HMENU empty_menu;

// One handle is shared by several frames, so it must be taken off a window before that window is
// destroyed; nyNativeMDIParentWindow::DestroyNativeWindow does this.
HMENU EmptyMenu() {
  if (!empty_menu) empty_menu = ::CreateMenu();
  return empty_menu;
}

nyFrame *FrameOf(nyNativeWindow *w) { return (nyFrame *)w->window; }

int Clamp(int v) { return v < kLowestPosition ? kLowestPosition : v; }

}  // namespace

DWORD nyFrameNativeStyle(long kind, long style) {
  DWORD s = 0;
  if (kind == kPlain) {
    // For a plain frame nyFRAME_NO_RESIZE_BORDER alone drops the border and the size boxes, and
    // nyFRAME_NO_THICK_FRAME then has no effect. In the MDI branch below the two bits act
    // separately.
    if (style & nyFRAME_NO_RESIZE_BORDER) {
      s = WS_POPUP;
    } else {
      s = WS_POPUP | WS_BORDER;
      if (!(style & nyFRAME_NO_THICK_FRAME)) s |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
  } else {
    s = kind == kMDIChild ? WS_CHILD : WS_OVERLAPPED;
    if (!(style & nyFRAME_NO_RESIZE_BORDER)) s |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    if (!(style & nyFRAME_NO_THICK_FRAME)) s |= WS_THICKFRAME;
    if (kind == kMDIParent) s |= WS_CLIPCHILDREN;
  }
  if (!(style & nyFRAME_NO_SYSTEM_MENU)) s |= WS_SYSMENU;
  if (!(style & nyFRAME_NO_CAPTION)) s |= WS_CAPTION;
  if (style & nyFRAME_ICONIZE) s |= WS_MINIMIZE;
  if (style & nyFRAME_MAXIMIZE) s |= WS_MAXIMIZE;
  return s;
}

nyFrameBase::nyFrameBase() {
  type_number = nyTYPE_FRAME;
  eventspace = nullptr;
  menu_bar = nullptr;
  has_status_line = 0;
  frame_kind = kPlain;
  status_count = 0;
  for (int i = 0; i < kMaxStatusPanes; i++) status_panes[i] = nullptr;
  maximize_on_show = 0;
  decoration_width = decoration_height = 0;
}

nyFrame::nyFrame(nyFrame *a_parent, const char *title, int x, int y, int width, int height, long a_style,
                 const char *a_name) {
  style = a_style;
  shown = 0;
  eventspace = get_current_eventspace();
  if (nyChildList *list = get_top_level_window_list(this)) {
    list->Append(this);
    list->Show(this, 0);
  }
  SetName(a_name);
  if (a_parent && a_parent->type_number == -1) a_parent = nullptr;  // destroyed already
  frame_kind = a_style & (kPlain | kMDIParent | kMDIChild);
  // A style that sets two kind bits, such as 64 and 128, gives 192, which matches no kind and
  // becomes plain.
  if (frame_kind != kMDIParent && frame_kind != kMDIChild) frame_kind = kPlain;
  // An MDI child needs an MDI parent; without one it is a plain frame.
  nyNativeWindow *parent_wrapper = a_parent ? a_parent->native_window : nullptr;
  if (frame_kind == kMDIChild &&
      (!a_parent || a_parent->frame_kind != kMDIParent || !parent_wrapper || !parent_wrapper->hwnd))
    frame_kind = kPlain;
  if (a_parent) {
    a_parent->AddChild(this);
    SetParent(a_parent);
  }
  DWORD native_style = nyFrameNativeStyle(frame_kind, a_style);
  if (frame_kind == kMDIParent) {
    window_kind = nyWINDOW_KIND_WRAPPED;
    new nyNativeMDIParentWindow(this, title, x, y, width, height, native_style);
  } else if (frame_kind == kMDIChild) {
    window_kind = nyWINDOW_KIND_MDI_CHILD;
    // The cast relies on the test above: the kind is still kMDIChild only if the parent is an MDI
    // parent with a live window.
    new nyNativeMDIChildWindow((nyNativeMDIParentWindow *)parent_wrapper, this, title, x, y, width, height,
                               native_style);
  } else {
    window_kind = nyWINDOW_KIND_WRAPPED;
    DWORD extended = (a_style & nyFRAME_STAY_ON_TOP) ? WS_EX_TOPMOST : 0;
    new nyNativeFrameWindow(parent_wrapper, this, title, x, y, width, height, native_style, extended);
  }
  cursor = nyStock.standard_cursor;
  on_top_level_window_created(this);
  if (HWND h = GetHWND()) {
    RECT wr, cr;
    ::GetWindowRect(h, &wr);
    ::GetClientRect(h, &cr);
    // The part of the window outside the client area: an outer width of 400 with a client width of
    // 384 gives 16. GetClientSize subtracts it while the frame is minimised, when the client area
    // cannot be measured.
    decoration_width = (short)((wr.right - wr.left) - cr.right);
    decoration_height = (short)((wr.bottom - wr.top) - cr.bottom);
  }
}

nyFrame::~nyFrame() {
  if (menu_bar) delete menu_bar;
  menu_bar = nullptr;
  for (int i = 0; i < kMaxStatusPanes; i++) {
    if (!status_panes[i]) continue;
    status_panes[i]->DestroyNativeWindow();
    delete status_panes[i];
    status_panes[i] = nullptr;
  }
  has_status_line = 0;
  status_count = 0;
  // Destroying the application's top window also posts the quit message, which ends the message
  // loop; other frames go without it.
  if (nyTheApp && nyTheApp->GetTopWindow() == this) {
    nyTheApp->SetTopWindow(nullptr);
    ::PostQuitMessage(0);
  }
  on_top_level_window_destroyed(eventspace, this);
  if (nyChildList *list = get_top_level_window_list(this)) list->Remove(this);
}

HWND nyFrame::MenuWindow() {
  // An MDI child has no menu strip of its own: its menu appears in the parent's window.
  if (frame_kind == kMDIChild) {
    nyWindow *p = (nyWindow *)GetParent();
    return p ? p->GetHWND() : nullptr;
  }
  return GetHWND();
}

void nyFrame::RedrawMenuBar() {
  if (HWND h = MenuWindow()) ::DrawMenuBar(h);
}

// While a menu is tracked the first pane shows the help of the item under
// the mouse; when the menu closes (id -1) the frame's own text comes back.
void nyFrame::OnMenuSelect(long id) {
  if (!has_status_line || status_count < 1 || !status_panes[0]) return;
  nyNativeStatusWindow *p = status_panes[0];
  if (id == -1) {
    p->text = p->own_text;
  } else {
    char *help = menu_bar ? menu_bar->GetHelpString(id) : nullptr;
    // An item without help blanks the pane for the moment; own_text is left untouched, which is
    // what makes the return to it possible.
    p->text = nyCopyString(help ? help : "");
  }
  p->DrawText();
}

// A frame with exactly one canvas-like child gives it the client area.
void nyFrame::OnSize(int, int) {
  if (frame_kind == kMDIParent) return;
  nyWindow *only = nullptr;
  int canvases = 0;
  for (nyChildNode *node = children->NextNode(nullptr); node; node = node->Next()) {
    nyWindow *child = (nyWindow *)node->Data();
    if (nyIsKindOf(child->type_number, nyTYPE_CANVAS)) {
      only = child;
      canvases++;
    }
  }
  if (canvases != 1) return;
  int width, height;
  GetClientSize(&width, &height);
  // GetClientSize has already left out the status line, so the canvas ends above the panes. With
  // no canvas, or with two or more, the children stay where they are.
  only->SetSize(0, 0, width, height, 3);
}

void nyFrame::GetSize(int *width, int *height) {
  *width = *height = 0;
  HWND h = GetHWND();
  if (!h) return;
  RECT r;
  // The window rectangle of a minimised frame is that of its icon, so the size it will return to
  // is reported instead.
  if (::IsIconic(h)) {
    WINDOWPLACEMENT placement;
    placement.length = sizeof placement;
    ::GetWindowPlacement(h, &placement);
    r = placement.rcNormalPosition;
  } else {
    ::GetWindowRect(h, &r);
  }
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

void nyFrame::GetPosition(int *x, int *y) {
  *x = *y = 0;
  HWND h = GetHWND();
  if (!h) return;
  RECT r;
  ::GetWindowRect(h, &r);
  POINT p = {r.left, r.top};
  // An MDI child's position is relative to the MDI client, the coordinates MoveWindow takes for a
  // child window, so the result can go back into SetSize.
  if (frame_kind == kMDIChild) ::ScreenToClient(::GetParent(h), &p);
  *x = Clamp(p.x);
  *y = Clamp(p.y);
}

int nyFrame::StatusHeight() {
  // CreateStatusLine gives all panes one height, so the first stands for the line.
  return has_status_line && status_count > 0 && status_panes[0] ? status_panes[0]->height : 0;
}

void nyFrame::GetClientSize(int *width, int *height) {
  *width = *height = 0;
  HWND h = GetHWND();
  if (!h) return;
  // A minimised frame of normal size 400 by 300 with decorations of 16 and 39 gives 384 by 261,
  // and a status line of 27 then leaves 384 by 234.
  if (::IsIconic(h)) {
    GetSize(width, height);
    *width -= decoration_width;
    *height -= decoration_height;
  } else {
    RECT r;
    ::GetClientRect(h, &r);
    *width = r.right;
    *height = r.bottom;
  }
  *height -= StatusHeight();
}

void nyFrame::SetSize(int x, int y, int width, int height, int) {
  HWND h = GetHWND();
  if (!h) return;
  // Restored first, so that the geometry step and the move below concern the normal window and not
  // its icon.
  if (::IsIconic(h)) ::ShowWindow(h, SW_RESTORE);
  nyKeepCurrentGeometry(this, &x, &y, &width, &height);
  ::MoveWindow(h, x, y, width, height, TRUE);
  OnSize(width, height);
}

void nyFrame::SetClientSize(int width, int height) {
  HWND h = GetHWND();
  if (!h) return;
  RECT wr;
  int w, ht;
  // Adds back what GetClientSize takes off: asking for a height of 234 with a status line of 27
  // makes the native client area 261 high.
  nyWindowSizeForClient(h, width, height + StatusHeight(), &w, &ht, &wr);
  POINT p = {wr.left, wr.top};
  if (frame_kind == kMDIChild) ::ScreenToClient(::GetParent(h), &p);
  ::MoveWindow(h, p.x, p.y, w, ht, TRUE);
  OnSize(w, ht);
}

int nyFrame::Show(int show) {
  show = show ? 1 : 0;
  HWND h = GetHWND();
  int changes = shown != show;
  shown = show;
  int command = SW_HIDE;
  if (show) {
    // A frame hidden while maximised comes back maximised; the mark is used once and cleared.
    command = maximize_on_show ? SW_SHOWMAXIMIZED : SW_RESTORE;
    maximize_on_show = 0;
  } else if (changes && h) {
    // Taken only on a real change from shown to hidden, so Show(0) on a hidden frame keeps what
    // Maximize recorded.
    maximize_on_show = ::IsZoomed(h) ? 1 : 0;
  }
  if (nyChildList *list = get_top_level_window_list(this)) list->Show(this, show);
  nyWindow *p = (nyWindow *)GetParent();
  if (p && p->children) p->children->Show(this, show);
  if (!show && p && p->GetHWND()) ::BringWindowToTop(p->GetHWND());
  if (changes && h) {
    ::ShowWindow(h, command);
    if (show) ::BringWindowToTop(h);
  }
  if (!show && frame_kind == kMDIChild && p && p->native_window) {
    nyNativeMDIParentWindow *mdi = (nyNativeMDIParentWindow *)p->native_window;
    // The hidden child's menu would otherwise remain in the parent's window; the parent's own menu
    // replaces it and takes the commands.
    if (mdi->active_child == native_window) {
      mdi->use_frame_menu = 1;
      mdi->InstallMenu(mdi->FrameMenu());
    }
  }
  return 1;
}

void nyFrame::SetTitle(const char *title) { nyWriteWindowText(GetHWND(), title); }
char *nyFrame::GetTitle() { return nyReadWindowText(GetHWND()); }

// Sets the client area to the furthest right and bottom edges of the canvas children: 200 by 100
// at (0, 0) and 150 by 80 at (0, 100) give 200 by 180. Other children do not count; without a
// canvas the client area asked for is 0 by 0.
void nyFrame::Fit() {
  int right = 0, bottom = 0;
  for (nyChildNode *node = children->NextNode(nullptr); node; node = node->Next()) {
    nyWindow *child = (nyWindow *)node->Data();
    if (!nyIsKindOf(child->type_number, nyTYPE_CANVAS)) continue;
    int x, y, w, h;
    child->GetPosition(&x, &y);
    child->GetSize(&w, &h);
    if (x + w > right) right = x + w;
    if (y + h > bottom) bottom = y + h;
  }
  SetClientSize(right, bottom);
}

void nyFrame::Centre(int direction) {
  RECT area = nyWorkArea();
  int x, y, w, h;
  GetPosition(&x, &y);
  GetSize(&w, &h);
  // Bit 1 centres across and bit 2 down; a coordinate without its bit stays. In a work area from 0
  // to 1920 a width of 400 gives x = 760.
  if (direction & 1) x = area.left + (area.right - area.left - w) / 2;
  if (direction & 2) y = area.top + (area.bottom - area.top - h) / 2;
  SetSize(x, y, w, h, 3);
}

void nyFrame::OnGrayChange(int grayed) {
  for (nyChildNode *node = children->NextNode(nullptr); node; node = node->Next())
    ((nyWindow *)node->Data())->InternalEnable(!grayed, 1);
}

// Null is the answer for success as well as for a null bar or a frame without a window; a frame is
// answered only when the bar already belongs to one, and nothing is changed then.
nyFrame *nyFrame::SetMenuBar(nyMenuBar *bar) {
  if (!bar) return nullptr;
  if (bar->frame) return bar->frame;
  nyNativeWindow *wrapper = native_window;
  if (!wrapper || !wrapper->hwnd) return nullptr;
  HMENU native = ::CreateMenu();
  for (int i = 0; i < bar->count; i++) {
    nyMenu *m = bar->menus[i];
    // Each menu's handle moves from control_handle to bar_handle as it enters the bar, and a menu
    // without a handle is passed over.
    HMENU handle = (HMENU)m->control_handle;
    if (!handle) continue;
    m->bar_handle = handle;
    m->control_handle = nullptr;
    ::AppendMenuA(native, MF_POPUP | MF_STRING, (UINT_PTR)handle, bar->titles[i] ? bar->titles[i] : "");
  }
  bar->control_handle = (HWND)native;
  // The frame owns its bar and deletes the one it replaces. That cannot be the bar being set,
  // which has no frame yet.
  if (menu_bar) delete menu_bar;
  // Kept even when the menu is not shown at once: FrameMenu or OnMDIActivate finds it here when
  // the parent's or this child's turn comes.
  wrapper->menu_handle = native;
  if (frame_kind == kMDIParent) {
    nyNativeMDIParentWindow *mdi = (nyNativeMDIParentWindow *)wrapper;
    if (mdi->use_frame_menu) mdi->InstallMenu(native);
  } else if (frame_kind == kMDIChild) {
    nyNativeMDIChildWindow *child = (nyNativeMDIChildWindow *)wrapper;
    nyNativeMDIParentWindow *mdi = child->Parent();
    if (child->active && mdi) {
      mdi->use_frame_menu = 0;
      mdi->InstallMenu(native);
    }
  } else {
    ::SetMenu(wrapper->hwnd, native);
  }
  menu_bar = bar;
  bar->frame = this;
  return nullptr;
}

void nyFrame::DetachMenuBar(nyMenuBar *bar) {
  if (!bar || menu_bar != bar) return;
  nyNativeWindow *wrapper = native_window;
  HMENU native = (HMENU)bar->control_handle;
  menu_bar = nullptr;
  bar->frame = nullptr;
  if (!wrapper) return;
  if (wrapper->menu_handle == native) wrapper->menu_handle = nullptr;
  if (!wrapper->hwnd) return;
  if (frame_kind == kMDIParent) {
    nyNativeMDIParentWindow *mdi = (nyNativeMDIParentWindow *)wrapper;
    if (::GetMenu(mdi->hwnd) == native) mdi->InstallMenu(EmptyMenu());
    // Takes the shared window popup out of the bar, so that destroying the bar does not destroy
    // the popup with it.
    mdi->DetachWindowMenu(native);
  } else if (frame_kind == kMDIChild) {
    nyNativeMDIParentWindow *mdi = ((nyNativeMDIChildWindow *)wrapper)->Parent();
    if (mdi && mdi->hwnd && ::GetMenu(mdi->hwnd) == native) {
      mdi->use_frame_menu = 1;
      mdi->InstallMenu(mdi->FrameMenu());
    }
    if (mdi) mdi->DetachWindowMenu(native);
  } else if (::GetMenu(wrapper->hwnd) == native) {
    ::SetMenu(wrapper->hwnd, nullptr);
  }
}

void nyFrame::SetIcon(nyBitmap *bitmap, nyBitmap *mask, int kind) {
  nyNativeFrameWindow *w = (nyNativeFrameWindow *)native_window;
  if (!w || !w->hwnd) return;
  // Kind 0 sets both icons, 1 the small one and 2 the large one.
  int small = kind == 0 || kind == 1, large = kind == 0 || kind == 2;
  if (small && w->small_icon) ::DestroyIcon(w->small_icon);
  if (large && w->large_icon && w->large_icon != w->small_icon) ::DestroyIcon(w->large_icon);
  if (small) w->small_icon = nullptr;
  if (large) w->large_icon = nullptr;
  HICON icon = nullptr;
  // Without a usable bitmap the icon stays null, and the messages at the end take the window's
  // icon away.
  if (bitmap && bitmap->Ok() && bitmap->native) {
    HBITMAP mask_bitmap = mask && mask->Ok() && mask->native ? mask->native : nullptr;
    HBITMAP made_mask = nullptr;
    if (!mask_bitmap) {
      // All zero: every pixel of the picture shows.
      made_mask = ::CreateBitmap(bitmap->GetWidth(), bitmap->GetHeight(), 1, 1, nullptr);
      if (made_mask) {
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, made_mask);
        ::PatBlt(dc, 0, 0, bitmap->GetWidth(), bitmap->GetHeight(), BLACKNESS);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
      }
      mask_bitmap = made_mask;
    }
    if (mask_bitmap) {
      ICONINFO info = {TRUE, 0, 0, mask_bitmap, bitmap->native};
      icon = ::CreateIconIndirect(&info);
    }
    // CreateIconIndirect copies both bitmaps, so the temporary mask can go and the caller's
    // bitmaps remain the caller's.
    if (made_mask) ::DeleteObject(made_mask);
  }
  // One icon serves both kinds when both are asked for.
  if (small) w->small_icon = icon;
  if (large) w->large_icon = icon;
  if (large) ::SendMessageA(w->hwnd, WM_SETICON, ICON_BIG, (LPARAM)icon);
  if (small) ::SendMessageA(w->hwnd, WM_SETICON, ICON_SMALL, (LPARAM)icon);
}

// Restores only a minimised frame, since SW_RESTORE would also undo a maximised one. A hidden
// frame is left alone, as ShowWindow would make it visible.
void nyFrame::Iconize(int flag) {
  HWND h = GetHWND();
  if (!h || !shown) return;
  if (flag)
    ::ShowWindow(h, SW_MINIMIZE);
  else if (::IsIconic(h))
    ::ShowWindow(h, SW_RESTORE);
}

int nyFrame::IsIconized() {
  HWND h = GetHWND();
  return h && ::IsIconic(h) ? 1 : 0;
}

void nyFrame::Maximize(int flag) {
  HWND h = GetHWND();
  if (!h || ::IsIconic(h)) return;
  // ShowWindow would reveal a hidden frame, so the wish is kept for the next Show.
  if (shown)
    ::ShowWindow(h, flag ? SW_MAXIMIZE : SW_RESTORE);
  else
    maximize_on_show = flag ? 1 : 0;
}

void nyFrame::LoadAccelerators(const char *table) {
  if (nyNativeFrameWindow *w = (nyNativeFrameWindow *)native_window)
    w->accelerators = ::LoadAcceleratorsA(nyInstance, table);
}

void nyFrame::SystemMenu() { nyOpenSystemMenu(native_window); }

void nyFrame::CreateStatusLine(int count, const char *) {
  nyNativeWindow *w = native_window;
  if (has_status_line || !w || !w->hwnd) return;
  if (count < 0) count = 0;
  if (count > kMaxStatusPanes) count = kMaxStatusPanes;
  has_status_line = 1;
  status_count = count;
  HDC dc = ::GetDC(w->hwnd);
  HGDIOBJ old = nyDefaultControlFont ? ::SelectObject(dc, nyDefaultControlFont) : nullptr;
  TEXTMETRIC tm;
  ::GetTextMetrics(dc, &tm);
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(w->hwnd, dc);
  // A text line of 16 pixels with no external leading gives 16 * 1.333 + 6 = 27.33, cut to 27.
  int height = (int)((tm.tmHeight + tm.tmExternalLeading) * kPaneLineFactor + kPanePadding);
  for (int i = 0; i < count; i++) status_panes[i] = new nyNativeStatusWindow(w, height);
  LayOutStatusLine();
}

void nyFrame::LayOutStatusLine() {
  HWND h = GetHWND();
  if (!has_status_line || status_count <= 0 || !h) return;
  RECT r;
  ::GetClientRect(h, &r);
  // Whole-number division: 500 pixels and 3 panes give widths of 166, and 2 pixels at the right
  // stay uncovered.
  int width = r.right / status_count;
  for (int i = 0; i < status_count; i++) {
    nyNativeStatusWindow *pane = status_panes[i];
    if (pane && pane->hwnd) ::MoveWindow(pane->hwnd, i * width, r.bottom - pane->height, width, pane->height, TRUE);
  }
}

void nyFrame::SetStatusText(const char *text, int pane) {
  if (!has_status_line || pane < 0 || pane >= status_count || !status_panes[pane]) return;
  nyNativeStatusWindow *p = status_panes[pane];
  // Both fields take the text, so it shows now, even over menu help, and comes back after later
  // help.
  p->text = p->own_text = text ? nyCopyString(text) : nullptr;
  p->DrawText();
}

// ------------------------------------------------------------ wrappers

nyNativeFrameWindow::nyNativeFrameWindow() {
  iconic = 0;
  small_icon = large_icon = nullptr;
  default_icon = nyFrameIcon;
  accelerators = nullptr;
}

nyNativeFrameWindow::nyNativeFrameWindow(nyNativeWindow *parent, nyFrame *frame, const char *title, int x, int y,
                                         int width, int height, DWORD style, DWORD extended_style)
    : nyNativeFrameWindow() {
  Create(parent, kFrameClass, frame, title, x, y, width, height, style, nullptr, extended_style);
  // Posted, not sent, so that the first layout runs after construction is complete. The numbers do
  // not matter to this class's OnSize, which measures the client area itself.
  if (hwnd && width >= 0 && height >= 0) ::PostMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

nyNativeFrameWindow::~nyNativeFrameWindow() {
  if (small_icon) ::DestroyIcon(small_icon);
  if (large_icon && large_icon != small_icon) ::DestroyIcon(large_icon);
  small_icon = large_icon = nullptr;
}

void nyNativeFrameWindow::OnSize(int, int, WPARAM size_type) {
  iconic = size_type == SIZE_MINIMIZED || (hwnd && ::IsIconic(hwnd));
  if (iconic || !window) return;
  nyFrame *frame = FrameOf(this);
  frame->LayOutStatusLine();
  int width, height;
  frame->GetClientSize(&width, &height);
  frame->OnSize(width, height);
}

int nyNativeFrameWindow::OnPaint() {
  RECT r;
  if (!hwnd || !::GetUpdateRect(hwnd, &r, FALSE)) return 0;
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  if (iconic) {
    ::DefWindowProcA(hwnd, WM_ICONERASEBKGND, (WPARAM)dc, 0);
    RECT client;
    ::GetClientRect(hwnd, &client);
    HICON icon = small_icon ? small_icon : default_icon;
    if (icon) ::DrawIconEx(dc, (client.right - 32) / 2, (client.bottom - 32) / 2, icon, 32, 32, 0, nullptr, DI_NORMAL);
  } else if (window) {
    // Set only for the length of the call: the device context is no longer valid after EndPaint.
    paint_dc = dc;
    window->OnPaint();
    paint_dc = nullptr;
  }
  ::EndPaint(hwnd, &ps);
  return 1;
}

HICON nyNativeFrameWindow::OnQueryDragIcon() { return small_icon ? small_icon : default_icon; }

int nyNativeFrameWindow::OnClose() {
  if (!window || !hwnd) return 0;
  nyWindowBase *modal = get_modal_window(window);
  if (modal && modal != window) return 0;
  return window->OnClose();
}

int nyNativeFrameWindow::OnCommand(WORD, WORD code, HWND) {
  // The id is read from last_wparam, which is why an MDI parent copies its own into the child
  // before passing a command on.
  int id = (int)LOWORD(last_wparam);
  int answer;
  if (nyDeliverPendingCommand(code, id, &answer)) return answer;
  // 0 is a menu choice and 1 an accelerator; other codes are control notifications.
  if (code != 0 && code != 1) return 0;
  nyFrame *frame = window ? FrameOf(this) : nullptr;
  nyMenuBar *bar = frame ? frame->menu_bar : nullptr;
  nyMenu *holder;
  nyMenuEntry *entry = bar ? bar->FindCommand(id, &holder) : nullptr;
  if (!entry) return 0;
  // Toggled before the command goes out, so the handler already sees the new state.
  if (entry->checkable) holder->Check(entry->id, !holder->IsChecked(entry->id));
  frame->Command(entry->id);
  return 1;
}

void nyNativeFrameWindow::OnMenuSelect(WORD item, WORD flags, HMENU menu) {
  if (!window) return;
  nyFrame *frame = FrameOf(this);
  // Windows signals a closed menu with flags 0xFFFF and a null menu; as a short that is -1, and
  // the frame gets id -1 and restores its text.
  if ((short)flags == -1) {
    frame->OnMenuSelect(menu ? item : -1);
    return;
  }
  if (flags & MF_SEPARATOR) return;
  // The frame speaks of the caller's ids.
  nyMenu *holder;
  nyMenuEntry *entry = frame->menu_bar ? frame->menu_bar->FindCommand(item, &holder) : nullptr;
  frame->OnMenuSelect(entry ? entry->id : item);
}

void nyNativeFrameWindow::OnInitMenu() {
  if (window) FrameOf(this)->OnMenuClick();
}

int nyNativeFrameWindow::ProcessMessage(MSG *message) {
  return accelerators && hwnd && ::TranslateAcceleratorA(hwnd, accelerators, message);
}

nyNativeMDIParentWindow::nyNativeMDIParentWindow(nyFrame *frame, const char *title, int x, int y, int width, int height,
                                                 DWORD style) {
  client = nullptr;
  active_child = nullptr;
  use_frame_menu = 1;
  // Loaded before Create, because OnCreate, which runs during it, takes the popup from this menu.
  window_menu = ::LoadMenuA(nyInstance, "nyDefaultMenu");
  GC_general_register_disappearing_link((void **)&active_child, nullptr);
  Create(nullptr, kMDIFrameClass, frame, title, x, y, width, height, style, nullptr, 0);
  if (hwnd && width >= 0 && height >= 0) ::PostMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

nyNativeMDIParentWindow::~nyNativeMDIParentWindow() {
  if (window_menu) ::DestroyMenu(window_menu);
  window_menu = nullptr;
}

void nyNativeMDIParentWindow::OnCreate(CREATESTRUCT *) {
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = window_menu ? ::GetSubMenu(window_menu, 0) : nullptr;
  ccs.idFirstChild = kFirstMDIChildId;
  client = ::CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, hwnd,
                             nullptr, nyInstance, &ccs);
}

void nyNativeMDIParentWindow::OnSize(int width, int height, WPARAM size_type) {
  nyFrame *frame = window ? FrameOf(this) : nullptr;
  // A status line needs room below the client, so the client is placed by hand; otherwise
  // DefFrameProcA fits it to the whole frame.
  if (client && frame && frame->has_status_line) {
    RECT r;
    ::GetClientRect(hwnd, &r);
    ::MoveWindow(client, 0, 0, r.right, r.bottom - frame->StatusHeight(), TRUE);
  } else if (client && hwnd) {
    ::DefFrameProcA(hwnd, client, WM_SIZE, size_type, last_lparam);
  }
  nyNativeFrameWindow::OnSize(width, height, size_type);
}

LRESULT nyNativeMDIParentWindow::DefaultWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefFrameProcA(hwnd, client, message, wparam, lparam);
}

HMENU nyNativeMDIParentWindow::FrameMenu() { return menu_handle ? menu_handle : EmptyMenu(); }

void nyNativeMDIParentWindow::DetachWindowMenu(HMENU menu) {
  HMENU popup = window_menu ? ::GetSubMenu(window_menu, 0) : nullptr;
  if (!menu || !popup) return;
  // Backwards, so that a removal does not shift the entries still to be checked. RemoveMenu,
  // unlike DeleteMenu, leaves the popup alive for the next bar.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; i--)
    if (::GetSubMenu(menu, i) == popup) ::RemoveMenu(menu, i, MF_BYPOSITION);
}

// Shows a menu in the parent's window with the window popup as its last entry. The popup is one
// handle used by every bar in turn, so it is taken out of the bar on show, and out of the new one
// in case it is there already, before it is appended; it thus appears once.
void nyNativeMDIParentWindow::InstallMenu(HMENU menu) {
  if (!client || !menu) return;
  HMENU popup = window_menu ? ::GetSubMenu(window_menu, 0) : nullptr;
  HMENU shown_now = hwnd ? ::GetMenu(hwnd) : nullptr;
  if (shown_now && shown_now != menu) DetachWindowMenu(shown_now);
  ::SendMessageA(client, WM_MDISETMENU, (WPARAM)menu, (LPARAM)popup);
  DetachWindowMenu(menu);
  if (popup) ::AppendMenuA(menu, MF_POPUP | MF_STRING, (UINT_PTR)popup, "&Window");
  ::DrawMenuBar(hwnd);
}

int nyNativeMDIParentWindow::OnCommand(WORD id, WORD code, HWND control) {
  int full = (int)LOWORD(last_wparam);
  switch (full) {
    case kTile: ::SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0); return 1;
    case kCascade: ::SendMessageA(client, WM_MDICASCADE, 0, 0); return 1;
    case kArrange: ::SendMessageA(client, WM_MDIICONARRANGE, 0, 0); return 1;
    case kNext: ::SendMessageA(client, WM_MDINEXT, 0, 0); return 1;
  }
  if (use_frame_menu || !active_child) return nyNativeFrameWindow::OnCommand(id, code, control);
  nyNativeMDIChildWindow *child = active_child;
  // The child's OnCommand reads the id from its own last_wparam, but the message came to the
  // parent.
  child->last_wparam = last_wparam;
  return child->OnCommand(id, code, control);
}

void nyNativeMDIParentWindow::OnMenuSelect(WORD item, WORD flags, HMENU menu) {
  if (use_frame_menu || !active_child)
    nyNativeFrameWindow::OnMenuSelect(item, flags, menu);
  else
    active_child->OnMenuSelect(item, flags, menu);
}

void nyNativeMDIParentWindow::OnInitMenu() {
  if (use_frame_menu || !active_child)
    nyNativeFrameWindow::OnInitMenu();
  else
    active_child->OnInitMenu();
}

int nyNativeMDIParentWindow::ProcessMessage(MSG *message) {
  nyNativeMDIChildWindow *child = active_child;
  // Gives the MDI shortcuts, such as Ctrl+F6, precedence over the child's own accelerators.
  if (client && ::TranslateMDISysAccel(client, message)) return 1;
  return child && child->hwnd ? child->ProcessMessage(message) : 0;
}

void nyNativeMDIParentWindow::DestroyNativeWindow() {
  // Destroying a window destroys its menu and the submenus in it. The popup still belongs to
  // window_menu, and the empty menu is shared between MDI frames, so both are taken off first.
  if (hwnd) DetachWindowMenu(::GetMenu(hwnd));
  if (hwnd && ::GetMenu(hwnd) == empty_menu) ::SetMenu(hwnd, nullptr);
  nyNativeWindow::DestroyNativeWindow();
  client = nullptr;
}

nyNativeMDIChildWindow::nyNativeMDIChildWindow(nyNativeMDIParentWindow *parent, nyFrame *frame, const char *title,
                                               int x, int y, int width, int height, DWORD style) {
  active = 0;
  being_destroyed = 0;
  GC_general_register_disappearing_link((void **)&window, nullptr);
  window = frame;
  frame->native_window = this;
  // The new child becomes active on creation, though it is hidden at once; the child that was
  // active is raised again at the end.
  HWND previous = (HWND)::SendMessageA(parent->client, WM_MDIGETACTIVE, 0, 0);
  MDICREATESTRUCTA mcs;
  mcs.szClass = kMDIChildFrameClass;
  mcs.szTitle = title ? title : "";
  mcs.hOwner = nyInstance;
  mcs.x = x < 0 ? CW_USEDEFAULT : x;
  mcs.y = y < 0 ? CW_USEDEFAULT : y;
  mcs.cx = width < 0 ? 1 : width;
  mcs.cy = height < 0 ? 1 : height;
  mcs.style = style & ~WS_CHILD;
  mcs.lParam = 0;
  ::SendMessageA(parent->client, WM_SETREDRAW, FALSE, 0);
  // Messages reach the new window before WM_MDICREATE returns its handle; this pointer names the
  // wrapper for that time.
  nyTracking.being_created = this;
  HWND made = (HWND)::SendMessageA(parent->client, WM_MDICREATE, 0, (LPARAM)&mcs);
  nyTracking.being_created = nullptr;
  if (made) {
    hwnd = made;
    nyWindowHandleTable->Put((unsigned long)made, this);
    ::SetWindowLongPtrA(made, 0, (LONG_PTR)this);
    ::ShowWindow(made, SW_HIDE);
  }
  ::SendMessageA(parent->client, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(parent->client, nullptr, TRUE);
  if (previous && ::IsWindow(previous)) {
    ::InvalidateRect(previous, nullptr, TRUE);
    ::BringWindowToTop(previous);
  }
}

nyNativeMDIParentWindow *nyNativeMDIChildWindow::Parent() {
  nyWindow *frame = window;
  nyWindow *p = frame ? (nyWindow *)frame->GetParent() : nullptr;
  return p ? (nyNativeMDIParentWindow *)p->native_window : nullptr;
}

void nyNativeMDIChildWindow::OnSize(int width, int height, WPARAM size_type) {
  if (being_destroyed) return;
  // DefMDIChildProcA must see WM_SIZE to keep the maximised state in order. The message test keeps
  // out calls made for other messages, whose parameters would be wrong here.
  if (hwnd && last_message == WM_SIZE) ::DefMDIChildProcA(hwnd, WM_SIZE, last_wparam, last_lparam);
  nyNativeFrameWindow::OnSize(width, height, size_type);
}

LRESULT nyNativeMDIChildWindow::DefaultWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  return hwnd ? ::DefMDIChildProcA(hwnd, message, wparam, lparam) : 0;
}

int nyNativeMDIChildWindow::OnMDIActivate(int activating, HWND activated, HWND deactivated) {
  nyNativeMDIParentWindow *mdi = Parent();
  HMENU menu = nullptr;
  if (activating) {
    active = 1;
    if (mdi) mdi->active_child = this;
    menu = menu_handle;
  } else {
    active = 0;
    if (mdi && mdi->active_child == this) mdi->active_child = nullptr;
  }
  if (mdi) {
    // A child without a menu gets the parent's. On deactivation the menu stays null too, so the
    // parent's menu appears until another child is activated.
    mdi->use_frame_menu = menu ? 0 : 1;
    mdi->InstallMenu(menu ? menu : mdi->FrameMenu());
  }
  OnActivate(activating ? WA_ACTIVE : WA_INACTIVE, 0, activating ? deactivated : activated);
  return 0;
}

bool nyOpenMDIWindowMenu(nyWindow *window, WORD character, LPARAM lparam) {
  nyWindow *top = window ? window->GetTopLevel() : nullptr;
  if (!top || top->type_number != nyTYPE_FRAME) return false;
  nyFrame *frame = (nyFrame *)top;
  if (frame->frame_kind == kMDIChild) frame = (nyFrame *)frame->GetParent();
  if (!frame || frame->frame_kind != kMDIParent || !frame->native_window) return false;
  nyNativeMDIParentWindow *mdi = (nyNativeMDIParentWindow *)frame->native_window;
  char title[64] = "";
  if (!mdi->hwnd || !mdi->window_menu || !::GetMenuStringA(mdi->window_menu, 0, title, sizeof title, MF_BYPOSITION))
    return false;
  const char *mark = strchr(title, '&');
  // Compares the letter after '&', ignoring case: "&Window" answers to w and W. A title without
  // '&', or with it at the end, has no such letter.
  if (!mark || !mark[1] || tolower((unsigned char)mark[1]) != tolower(character)) return false;
  mdi->DefaultWindowProc(WM_SYSCHAR, character, lparam);
  return true;
}

int nyNativeMDIChildWindow::OnSetFocus(HWND previous) {
  nyWindow *frame = window;
  if (!frame || being_destroyed) return 0;
  nyWindow *target = frame->focus_child && frame->focus_child != frame ? frame->focus_child : frame->FindFocusTarget();
  if (!target || target == frame) return nyNativeFrameWindow::OnSetFocus(previous);
  frame->focus_child = nullptr;
  target->SetFocus();
  return 1;
}

void nyNativeMDIChildWindow::DestroyNativeWindow() {
  HWND h = hwnd;
  nyNativeMDIParentWindow *mdi = Parent();
  if (!h) return;
  if (mdi && menu_handle) mdi->DetachWindowMenu(menu_handle);
  if (mdi && mdi->active_child == this) mdi->active_child = nullptr;
  // Set before the window goes, because destroying it can send messages on which OnSize and
  // OnSetFocus must do nothing.
  being_destroyed = 1;
  ::SetWindowLongPtrA(h, 0, 0);
  hwnd = nullptr;
  // WM_MDIDESTROY lets the MDI client close the child and activate another; DestroyWindow serves
  // only when there is no client to ask.
  if (mdi && mdi->client)
    ::SendMessageA(mdi->client, WM_MDIDESTROY, (WPARAM)h, 0);
  else
    ::DestroyWindow(h);
}

nyNativeStatusWindow::nyNativeStatusWindow(nyNativeWindow *frame, int pane_height) {
  text = own_text = nullptr;
  height = pane_height;
  brush = ::GetSysColorBrush(COLOR_BTNFACE);
  Create(frame, kPanelClass, nullptr, nullptr, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE, nullptr, 0);
}

void nyNativeStatusWindow::Draw(HDC dc) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  HGDIOBJ old_font = nyDefaultControlFont ? ::SelectObject(dc, nyDefaultControlFont) : nullptr;
  TEXTMETRIC tm;
  ::GetTextMetrics(dc, &tm);
  ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
  ::SetBkMode(dc, TRANSPARENT);
  // A pane 27 high with a text line of 16 gives y = 5, and the clip begins at 4. It stops 4 pixels
  // short of the right side, inside the sunken edge.
  int y = (r.bottom - tm.tmExternalLeading - tm.tmHeight) / 2;
  RECT clip = {kPaneTextX - 1, y - 1, r.right - 4, r.bottom};
  if (text) ::ExtTextOutA(dc, kPaneTextX, y, ETO_CLIPPED, &clip, text, (UINT)strlen(text), nullptr);
  if (old_font) ::SelectObject(dc, old_font);
}

int nyNativeStatusWindow::OnPaint() {
  RECT update;
  if (!hwnd || !::GetUpdateRect(hwnd, &update, FALSE)) return 0;
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::FillRect(dc, &r, brush);
  // A sunken edge 3 pixels in.
  HPEN light = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  register_gdi_object(light);
  register_gdi_object(dark);
  HGDIOBJ old = ::SelectObject(dc, light);
  ::MoveToEx(dc, r.right - 3, 3, nullptr);
  ::LineTo(dc, r.right - 3, r.bottom - 3);
  ::LineTo(dc, 3, r.bottom - 3);
  ::SelectObject(dc, dark);
  ::LineTo(dc, 3, 3);
  ::LineTo(dc, r.right - 3, 3);
  ::SelectObject(dc, old);
  delete_gdi_object(light);
  delete_gdi_object(dark);
  Draw(dc);
  ::EndPaint(hwnd, &ps);
  return 0;
}

void nyNativeStatusWindow::DrawText() {
  if (!hwnd) return;
  // Draws at once rather than waiting for a paint message, and clears only the area 4 pixels in,
  // so the edge OnPaint drew at 3 pixels stays.
  HDC dc = ::GetDC(hwnd);
  RECT r;
  ::GetClientRect(hwnd, &r);
  ::InflateRect(&r, -4, -4);
  ::FillRect(dc, &r, brush);
  Draw(dc);
  ::ReleaseDC(hwnd, dc);
}
