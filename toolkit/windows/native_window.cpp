// nyNativeWindow: creation and destruction of native windows, the shared
// window DC, colours, focus, activation and dropped files; and the
// painting, scrolling and command routing of nyNativeSubWindow.
#include "toolkit/windows/native_window.h"

#include <shellapi.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#include "gc/gc.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/system.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/owner_drawn.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/window_internal.h"
#include "toolkit/windows/window_procs.h"

// Dropped file names are cut to this many characters.
static const int kMaxDroppedName = 1000;

// Looks the handle up in the table that Create fills. DestroyNativeWindow leaves the entry in
// place and the destructor removes it, so a wrapper found here may already have a null hwnd. A
// null handle, or a table that does not exist yet, gives null.
nyNativeWindow *nyFindNativeWindow(HWND hwnd) {
  if (!hwnd || !nyWindowHandleTable) return nullptr;
  return (nyNativeWindow *)nyWindowHandleTable->Get((unsigned long)hwnd);
}

// Leaves the wrapper without a native window: hwnd stays null until Create runs. With auto_scroll
// on but zero pixels per unit, the coordinate conversions change nothing until scrolling is set
// up.
nyNativeWindow::nyNativeWindow() {
  last_message = 0;
  last_wparam = 0;
  last_lparam = 0;
  auto_scroll = 1;
  pixels_per_unit_x = pixels_per_unit_y = 0;
  units_x = units_y = 0;
  page_units_x = page_units_y = 0;
  position_x = position_y = 0;
  last_mouse_x = last_mouse_y = -1;
  last_mouse_kind = -1;
  hwnd = nullptr;
  menu_handle = nullptr;
  logical_coordinates = 0;
  from_template = 0;
  own_colours = 0;
  paint_dc = nullptr;
  background_brush = nullptr;
  background_colour = ::GetSysColor(COLOR_BTNFACE);
  transparent_background = 0;
  brush_owned = 0;
  brush_extra = 0;
  window = nullptr;
  shared_dc = nullptr;
  dc_use_count = 0;
  HBRUSH face = ::CreateSolidBrush(background_colour);
  register_gdi_object(face);
  // Passed as owned, so the brush is deleted when another replaces it or the wrapper dies.
  // background_brush must already be null here, because SetBackgroundBrush looks at the old value.
  SetBackgroundBrush(face, 1);
}

// Does not destroy the native window; that is DestroyNativeWindow's work. The table entry is
// removed by value, since hwnd may be null by now.
nyNativeWindow::~nyNativeWindow() {
  if (nyWindowHandleTable) nyWindowHandleTable->DeleteValue(this);
  if (background_brush && brush_owned) delete_gdi_object(background_brush);
  background_brush = nullptr;
  if (window) {
    nyWindow *top = window->GetTopLevel();
    // The top-level window would otherwise keep a pointer to a window that has lost its wrapper
    // and hand it the focus at the next activation.
    if (top && top->focus_child == window) top->focus_child = nullptr;
  }
  window = nullptr;
}

// Deletes the old brush only if it was owned and is a different one. Passing the current brush
// again therefore just changes its ownership and extra value.
void nyNativeWindow::SetBackgroundBrush(HBRUSH brush, int owned, long extra) {
  if (background_brush && brush_owned && background_brush != brush) delete_gdi_object(background_brush);
  background_brush = brush;
  brush_owned = owned;
  brush_extra = extra;
}

// A negative position or size asks for a default: the parent's client origin and size, or
// CW_USEDEFAULT and 5 by 5 without a parent. With a parent client area of 300 by 200, x -1, y 10,
// width -1 and height 50 give a window at 0, 10 of 300 by 50.
void nyNativeWindow::Create(nyNativeWindow *parent, const char *class_name, nyWindow *for_window, const char *title,
                            int x, int y, int width, int height, DWORD native_style, const char *template_name,
                            DWORD extended_style) {
  // Makes the field weak: the collector clears it when the nyWindow goes, which is why the
  // handlers test window before using it.
  GC_general_register_disappearing_link((void **)&window, nullptr);
  window = for_window;
  if (for_window) for_window->native_window = this;
  from_template = template_name != nullptr;
  // With this flag OnCtlColor uses the wrapper's own background colour, and OnSysColorChange
  // leaves the background alone.
  own_colours = for_window && (for_window->style & 0x4000000) != 0;

  HWND parent_hwnd = parent ? parent->hwnd : nullptr;
  int dx = CW_USEDEFAULT, dy = CW_USEDEFAULT, dw = 5, dh = 5;
  if (parent_hwnd) {
    RECT r;
    ::GetClientRect(parent_hwnd, &r);
    dx = dy = 0;
    dw = r.right;
    dh = r.bottom;
  }
  if (x >= 0) dx = x;
  if (y >= 0) dy = y;
  if (width >= 0) dw = width;
  if (height >= 0) dh = height;

  // Windows sends messages to a new window before the creating call returns, when neither hwnd nor
  // the table entry is set. This field names the wrapper during that time and is cleared again
  // below.
  nyTracking.being_created = this;
  HINSTANCE instance = nyInstance;
  if (template_name) {
    HWND made = ::CreateDialogParamA(instance, template_name, parent_hwnd, nyDialogProc, 0);
    if (made) {
      // Set before MoveWindow, whose size message arrives at once: nyNativeSubWindow::OnSize
      // ignores calls while hwnd is null.
      hwnd = made;
      ::MoveWindow(made, dx, dy, dw, dh, FALSE);
      if (!parent && nyTheApp && nyTheApp->GetTopWindow())
        ::SendMessage(made, WM_SETICON, ICON_BIG, (LPARAM)nyFrameIcon);
    } else {
      ::MessageBoxA(nullptr,
                    "Can't find dummy dialog template!\n"
                    "Check resource include path for finding ny.rc.",
                    "Nyvel Error", MB_OK | MB_ICONWARNING);
    }
  } else {
    HWND made = ::CreateWindowExA(extended_style, class_name, title, native_style, dx, dy, dw, dh, parent_hwnd, nullptr,
                                  instance, nullptr);
    if (!made) {
      char message[300];
      snprintf(message, sizeof message, "Can't create window of class %s (%u)!", class_name,
               (unsigned)::GetLastError());
      nyFatalError(message, "Fatal Nyvel Error");
    }
    hwnd = made;
  }
  nyTracking.being_created = nullptr;
  // After a missing dialog template there is no handle, and nothing may be entered in the table.
  if (hwnd) {
    nyWindowHandleTable->Put((unsigned long)hwnd, this);
    // In a dialog window offset 0 holds the result of the dialog procedure, so a window made from
    // a template must not have the pointer written there.
    if (!from_template) ::SetWindowLongPtrA(hwnd, 0, (LONG_PTR)this);
  }
}

// Outside painting the DC is shared and counted: two nested calls make one GetDC, and the second
// ReleaseHDC gives it back. During painting neither function touches the count, so a pair of calls
// must not straddle the start or end of OnPaint.
HDC nyNativeWindow::GetHDC() {
  if (paint_dc) return paint_dc;
  if (!hwnd) return nullptr;
  if (dc_use_count++ == 0) shared_dc = ::GetDC(hwnd);
  return shared_dc;
}

void nyNativeWindow::ReleaseHDC() {
  if (paint_dc || dc_use_count <= 0) return;
  if (--dc_use_count == 0) {
    if (hwnd && shared_dc) ::ReleaseDC(hwnd, shared_dc);
    shared_dc = nullptr;
  }
}

// Subtracts the scrolled distance when the toolkit does the scrolling. At position_x 3 with 10
// pixels per unit, logical 50 becomes device 20, and DeviceToLogical turns 20 back into 50.
void nyNativeWindow::LogicalToDevice(int x, int y, int *out_x, int *out_y) {
  if (auto_scroll) {
    x -= position_x * pixels_per_unit_x;
    y -= position_y * pixels_per_unit_y;
  }
  *out_x = x;
  *out_y = y;
}

void nyNativeWindow::DeviceToLogical(float x, float y, float *out_x, float *out_y) {
  if (auto_scroll) {
    x += position_x * pixels_per_unit_x;
    y += position_y * pixels_per_unit_y;
  }
  *out_x = x;
  *out_y = y;
}

// Defaults for wrappers that do not care about a message. nyNativeSubWindow replaces those for
// painting, size, scrolling and commands.
void nyNativeWindow::OnCreate(CREATESTRUCT *) {}
int nyNativeWindow::OnPaint() { return 1; }
HICON nyNativeWindow::OnQueryDragIcon() { return nullptr; }
void nyNativeWindow::OnSize(int, int, WPARAM) {}
void nyNativeWindow::OnHScroll(WORD, WORD, HWND) {}
void nyNativeWindow::OnVScroll(WORD, WORD, HWND) {}
int nyNativeWindow::OnCommand(WORD, WORD, HWND) { return 0; }
int nyNativeWindow::OnEraseBackground(HDC) { return 0; }
void nyNativeWindow::OnMenuSelect(WORD, WORD, HMENU) {}
void nyNativeWindow::OnInitMenu() {}
int nyNativeWindow::OnClose() { return 0; }
int nyNativeWindow::OnDestroy() { return 1; }
int nyNativeWindow::OnMDIActivate(int, HWND, HWND) { return 1; }
int nyNativeWindow::ProcessMessage(MSG *) { return 0; }

void nyNativeWindow::OnMouseEnter(int x, int y, UINT flags) {
  if (window) nySendEnterEvent(window, x, y, flags);
}

void nyNativeWindow::OnMouseLeave(int x, int y, UINT flags) {
  if (window) nySendLeaveEvent(window, x, y, flags);
}

LRESULT nyNativeWindow::DefaultWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  return ::DefWindowProcA(hwnd, message, wparam, lparam);
}

// The item among a window's descendants (panels searched, canvases
// skipped) for which match(item, key) holds.
static nyWindow *FindItem(nyWindow *within, int (*match)(nyWindow *, void *), void *key) {
  if (!within->children) return nullptr;
  for (nyChildNode *node = within->children->NextNode(nullptr); node; node = node->Next()) {
    nyWindow *child = (nyWindow *)node->Data();
    // A panel is searched but not matched itself. The search goes depth first in child order, so
    // of two items that match, the earlier one is returned.
    if (nyIsKindOf(child->type_number, nyTYPE_PANEL)) {
      if (nyWindow *found = FindItem(child, match, key)) return found;
    } else if (nyIsKindOf(child->type_number, nyTYPE_ITEM) && match(child, key)) {
      return child;
    }
  }
  return nullptr;
}

static int HasControlHandle(nyWindow *item, void *control) { return item->control_handle == control; }
// The integer id travels inside the pointer-sized key and is converted back here; it is not an
// address.
static int HasCommandId(nyWindow *item, void *id) { return item->MatchesCommandId((int)(INT_PTR)id); }

// Kinds other than 3 and 6 get null. The brush returned is the wrapper's own background_brush, so
// the caller must not delete it.
HBRUSH nyNativeWindow::OnCtlColor(HDC dc, HWND control, int kind, UINT, WPARAM, LPARAM) {
  if ((kind != 3 && kind != 6) || !background_brush) return nullptr;
  if (!own_colours) {
    ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
    return background_brush;
  }
  if (window) {
    nyWindow *item = FindItem(window, HasControlHandle, control);
    if (transparent_background) {
      ::SetBkMode(dc, TRANSPARENT);
    } else {
      ::SetBkMode(dc, OPAQUE);
      // Kind 3 controls get the button face behind their text, except items of type 14, 18 or 19.
      // Those, kind 6 controls and controls with no matching item get background_colour.
      int plain_button =
          item && kind == 3 && item->type_number != 14 && item->type_number != 18 && item->type_number != 19;
      ::SetBkColor(dc, plain_button ? ::GetSysColor(COLOR_BTNFACE) : background_colour);
    }
  }
  return background_brush;
}

LRESULT nyNativeWindow::OnSysColorChange(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
  if (own_colours) return ::DefWindowProcA(h, message, wparam, lparam);
  nyRefreshBackgroundBrushes(h);
  return 0;
}

HBRUSH nyRefreshBackgroundBrushes(HWND hwnd) {
  // The owner-drawn controls are children, which the change is not sent to.
  quibRebuildColours();
  char name[64];
  // Only the four classes named below are changed. A class value applies to all windows of the
  // class, so a foreign class must be left alone and gives null.
  if (!hwnd || !::GetClassNameA(hwnd, name, sizeof name)) return nullptr;
  int color;
  if (!strcmp(name, "nyCanvasClass") || !strcmp(name, "nyMDIChildFrameClass"))
    color = COLOR_WINDOW;
  else if (!strcmp(name, "nyFrameClass") || !strcmp(name, "nyMDIFrameClass"))
    color = COLOR_APPWORKSPACE;
  else
    return nullptr;
  ::SetClassLongPtrA(hwnd, GCLP_HBRBACKGROUND, 0);
  return ::GetSysColorBrush(color);
}

int nyNativeWindow::OnSetFocus(HWND) {
  if (!window) return 0;
  // Remembered so that OnActivate can return the focus to this window when the top-level window
  // becomes active again. OnKillFocus leaves it set for the same reason.
  if (nyWindow *top = window->GetTopLevel()) top->focus_child = window;
  window->OnSetFocus();
  return 1;
}

int nyNativeWindow::OnKillFocus(HWND) {
  if (!window) return 0;
  window->OnKillFocus();
  return 1;
}

// Every name is copied before the drop is finished, so the handlers may
// take their time (and destroy the window).
void nyNativeWindow::OnDropFiles(WPARAM wparam) {
  HDROP drop = (HDROP)wparam;
  // Only a block that can hold a drop header is read.
  if (!drop || ::GlobalSize((HGLOBAL)drop) < sizeof(DROPFILES)) return;
  POINT point;
  ::DragQueryPoint(drop, &point);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  // At least one slot is requested, so an empty drop does not ask for zero bytes. The array
  // belongs to the collector and needs no free.
  char **names = (char **)GC_alloc(sizeof(char *) * (count ? count : 1));
  char *scratch = nyScratchBuffer();
  for (UINT i = 0; i < count; i++) {
    UINT length = ::DragQueryFileA(drop, i, scratch, kMaxDroppedName + 1);
    // The index is held to 1000 whatever length is reported, so the terminator stays within the
    // 1001 bytes offered to the query. A name of 1200 characters keeps at most its first 1000.
    scratch[length > (UINT)kMaxDroppedName ? kMaxDroppedName : length] = 0;
    names[i] = nyCopyString(scratch);
  }
  ::DragFinish(drop);
  // window is tested in each round, because a handler may destroy it between two files.
  for (UINT i = 0; i < count && window; i++) window->OnDropFile(names[i]);
}

// Returns 0 once the window has been told, and 1 when there is no window or it was activated while
// minimised; in that last case no focus is given either.
int nyNativeWindow::OnActivate(int state, int minimised, HWND) {
  nyWindow *w = window;
  if (!w) return 1;
  int active = state == WA_ACTIVE || state == WA_CLICKACTIVE;
  if (active) {
    if (minimised) return 1;
    if (!w->focus_child) w->focus_child = w->FindFocusTarget();
    if (nyWindow *child = w->focus_child) {
      // Cleared first, then recorded again by OnSetFocus when the focus really arrives.
      w->focus_child = nullptr;
      child->SetFocus();
    }
  }
  w->OnActivate(active);
  return 0;
}

// May be called twice: the second call finds hwnd null and returns. The table entry stays until
// the destructor.
void nyNativeWindow::DestroyNativeWindow() {
  HWND h = hwnd;
  if (!h) return;
  if (menu_handle) {
    char text[101];
    int n = ::GetMenuItemCount(menu_handle);
    for (int i = 0; i < n; i++) {
      // RemoveMenu detaches the popup without destroying it, so it does not go down with the menu
      // bar. The loop stops after one removal, as the later positions have shifted.
      if (::GetMenuStringA(menu_handle, i, text, sizeof text, MF_BYPOSITION) && !strcmp(text, "&Window")) {
        ::RemoveMenu(menu_handle, i, MF_BYPOSITION);
        break;
      }
    }
  }
  if (shared_dc) ::ReleaseDC(h, shared_dc);  // uses left open go with the window
  shared_dc = nullptr;
  dc_use_count = 0;
  if (!from_template) ::SetWindowLongPtrA(h, 0, 0);
  // Cleared before DestroyWindow, which sends messages while it runs; handlers that see a null
  // hwnd do nothing, and a nested call returns at once.
  hwnd = nullptr;
  ::DestroyWindow(h);
}

// Painting: the window's OnPaint draws into paint_dc, which GetHDC hands out.
int nyNativeSubWindow::OnPaint() {
  // Kept in a local because the window's OnPaint may destroy the native window and so clear hwnd,
  // while EndPaint still needs the handle.
  HWND h = hwnd;
  RECT r;
  if (!h || !::GetUpdateRect(h, &r, FALSE)) return 0;
  PAINTSTRUCT ps;
  paint_dc = ::BeginPaint(h, &ps);
  nyWindow *w = window;
  // Read before OnPaint is called, since w may be gone after it.
  int panel = w && nyIsKindOf(w->type_number, nyTYPE_PANEL);
  if (w) {
    w->update_rect[0] = ps.rcPaint.left;
    w->update_rect[1] = ps.rcPaint.top;
    w->update_rect[2] = ps.rcPaint.right;
    w->update_rect[3] = ps.rcPaint.bottom;
    w->OnPaint();
  }
  // The DC ends with EndPaint, so GetHDC must stop handing it out first.
  paint_dc = nullptr;
  ::EndPaint(h, &ps);
  return panel ? 0 : 1;
}

void nyNativeSubWindow::OnSize(int, int, WPARAM) {
  if (!hwnd || !window) return;
  // The page and the reach of automatic scrolling follow the client size.
  if (auto_scroll && (units_x > 0 || units_y > 0))
    if (nyCanvas *canvas = dynamic_cast<nyCanvas *>(window)) canvas->ReapplyScrollbars();
  // The size is not passed on; a handler that needs it has to ask the window.
  window->OnSize(0, 0);
}

// Windows gives a control handle when a scroll bar control sent the message, and null for the
// window's own bar.
void nyNativeSubWindow::OnHScroll(WORD code, WORD position, HWND control) {
  if (control)
    nyControlScroll(control, code, position);
  else
    Scroll(nyHORIZONTAL, code, position);
}

void nyNativeSubWindow::OnVScroll(WORD code, WORD position, HWND control) {
  if (control)
    nyControlScroll(control, code, position);
  else
    Scroll(nyVERTICAL, code, position);
}

// Turns the code into a change in scroll units, clamps it and moves the bar. With 10 pixels per
// unit, 50 units and a client extent of 205, 295 pixels are hidden and most is 30; a page of 20
// down from 28 then moves by 2.
void nyNativeSubWindow::Scroll(int direction, int code, int) {
  if (!hwnd) return;
  int kind;
  switch (code) {
    case SB_LINEUP: kind = nyEVENT_SCROLL_LINEUP; break;
    case SB_LINEDOWN: kind = nyEVENT_SCROLL_LINEDOWN; break;
    case SB_PAGEUP: kind = nyEVENT_SCROLL_PAGEUP; break;
    case SB_PAGEDOWN: kind = nyEVENT_SCROLL_PAGEDOWN; break;
    case SB_THUMBTRACK: kind = nyEVENT_SCROLL_THUMBTRACK; break;
    case SB_TOP: kind = nyEVENT_SCROLL_TOP; break;
    case SB_BOTTOM: kind = nyEVENT_SCROLL_BOTTOM; break;
    default: return;
  }
  int horizontal = direction == nyHORIZONTAL;
  int bar = horizontal ? SB_HORZ : SB_VERT;
  // The message carries only 16 bits of the thumb; the bar has all 32.
  int thumb = kind == nyEVENT_SCROLL_THUMBTRACK ? nyThumbTrackPosition(hwnd, bar) : 0;
  long p = horizontal ? position_x : position_y;
  long units = horizontal ? units_x : units_y;
  long page = horizontal ? page_units_x : page_units_y;
  long change = 0;
  switch (kind) {
    case nyEVENT_SCROLL_TOP: change = -p; break;
    case nyEVENT_SCROLL_BOTTOM: change = units - p; break;
    case nyEVENT_SCROLL_LINEUP: change = -1; break;
    case nyEVENT_SCROLL_LINEDOWN: change = 1; break;
    case nyEVENT_SCROLL_PAGEUP: change = -page; break;
    case nyEVENT_SCROLL_PAGEDOWN: change = page; break;
    case nyEVENT_SCROLL_THUMBTRACK: change = thumb - p; break;
  }
  long lowest = -p, highest;
  if (auto_scroll) {
    long ppu = horizontal ? pixels_per_unit_x : pixels_per_unit_y;
    RECT r;
    ::GetClientRect(hwnd, &r);
    long extent = horizontal ? r.right : r.bottom;
    long most = 0;
    if (ppu > 0) {
      long over = ppu * units - extent;
      // Rounded up, so that the last partly hidden unit can be reached.
      most = over > 0 ? (over + ppu - 1) / ppu : 0;
    }
    highest = most - p;
  } else {
    highest = units - p;
  }
  // highest is negative when the position lies beyond the reach, for instance after the client
  // area has grown. With most 5 and p 8, even a line down moves back by 3. The lower limit comes
  // last so that the position does not fall below 0.
  if (change > highest) change = highest;
  if (change < lowest) change = lowest;
  if (change == 0) return;
  ::SetScrollPos(hwnd, bar, p + change, TRUE);
  // Read back because the bar clamps the value to its own range, and the stored position must
  // agree with it.
  long now = ::GetScrollPos(hwnd, bar);
  if (horizontal)
    position_x = now;
  else
    position_y = now;
  // Without automatic scrolling the window is told the new position and draws accordingly.
  // Otherwise the whole client area is repainted, and LogicalToDevice applies the new position.
  if (!auto_scroll) {
    if (!window) return;
    nyScrollEvent *event = new nyScrollEvent();
    event->direction = direction;
    event->position = now;
    event->scroll_type = kind;
    event->SetTimeStamp(last_message_time);
    window->OnScroll(event);
  } else {
    ::InvalidateRect(hwnd, nullptr, FALSE);
  }
}

int nyNativeSubWindow::OnCommand(WORD, WORD code, HWND) {
  // Taken from last_wparam and not from the WORD argument, so last_wparam must hold the current
  // message's value when this is called.
  int id = (int)last_wparam;
  // A pending popup menu takes only its own commands.
  nyWindow *target = (nyWindow *)nyTracking.pending_command_target;
  if (target && target->MatchesCommandId(id)) {
    // Cleared before the command runs, so that a popup started by the handler is not forgotten
    // afterwards. A command that is not the target's leaves it pending.
    nyTracking.pending_command_target = nullptr;
    return target->OnNativeCommand(code, id);
  }
  if (!window) return 0;
  nyWindow *item = FindItem(window, HasCommandId, (void *)(INT_PTR)id);
  return item ? item->OnNativeCommand(code, id) : 0;
}

// A null hwnd gives 0 by 0. If the font yields no native handle, the DC's default font is
// measured.
void nyGetCharSize(HWND hwnd, int *width, int *height, nyFont *font) {
  *width = *height = 0;
  if (!hwnd) return;
  HDC dc = ::GetDC(hwnd);
  HGDIOBJ previous = nullptr;
  if (font)
    if (HFONT f = nyNativeFontHandle(font, dc)) previous = ::SelectObject(dc, f);
  TEXTMETRIC tm;
  ::GetTextMetrics(dc, &tm);
  *width = tm.tmAveCharWidth;
  *height = tm.tmHeight + tm.tmExternalLeading;
  if (previous) ::SelectObject(dc, previous);
  ::ReleaseDC(hwnd, dc);
}
