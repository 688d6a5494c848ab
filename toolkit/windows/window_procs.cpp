// The toolkit window procedure and the dialog procedure: they find the
// wrapper of a native window and hand each message to its handler.
#include "toolkit/windows/window_procs.h"

#include "toolkit/windows/input.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window.h"

namespace {

// Mouse coordinates are signed: points left of or above the window are
// negative (during a capture).
int MouseX(LPARAM lparam) { return (short)LOWORD(lparam); }
// LOWORD and HIWORD are unsigned, so the cast restores the sign: 0xFFFB becomes -5 rather than
// 65531.
int MouseY(LPARAM lparam) { return (short)HIWORD(lparam); }

// The wrapper being created serves only the window it is creating.
nyNativeWindow *TakeBeingCreated(HWND hwnd) {
  // Windows sends messages to a new window before the create call returns its handle. The first
  // one stores the handle in the wrapper; later ones pass because the handle matches, and a
  // message for another window gets null.
  nyNativeWindow *created = nyTracking.being_created;
  if (!created || (created->hwnd && created->hwnd != hwnd)) return nullptr;
  created->hwnd = hwnd;
  return created;
}

// Keys whose press is not delivered: shift, control and Alt always; the
// keys that arrive again as characters (WM_CHAR) are left to it.
int KeyLeftToCharacter(WPARAM key) {
  // Keys not listed, such as arrows and function keys, reach OnChar as key codes with a last
  // argument of 0. A letter key is not listed either, so it arrives once as a key code with 0 and
  // again from WM_CHAR with 1.
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_SPACE: return 1;
    default: return 0;
  }
}

// Messages both procedures handle alike; *handled is cleared for others.
LRESULT DispatchCommon(nyNativeWindow *w, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, int *handled) {
  *handled = 1;
  switch (message) {
    case WM_MOVE:
    // Moves and resizes share one handler. The zeros mean that it gets no dimensions from the
    // message.
    case WM_SIZE: w->OnSize(0, 0, wparam); return 0;
    case WM_ACTIVATE: w->OnActivate(LOWORD(wparam), HIWORD(wparam), (HWND)lparam); return 0;
    case WM_CLOSE:
      // An accepted close only hides the window. The default procedure, which would destroy it, is
      // not reached, and the 1 also tells the dialog manager that the message is done.
      if (w->OnClose() && w->window) w->window->Show(0);
      return 1;
    case WM_KEYDOWN:
      if (!KeyLeftToCharacter(wparam)) w->OnChar((WORD)wparam, lparam, 0);
      return 0;
    case WM_KEYUP: return 0;
    case WM_CHAR: w->OnChar((WORD)wparam, lparam, 1); return 0;
    // The message carries just 16 bits of thumb position; nyThumbTrackPosition exists for the full
    // 32-bit value during a drag.
    case WM_HSCROLL: w->OnHScroll(LOWORD(wparam), HIWORD(wparam), (HWND)lparam); return 0;
    case WM_VSCROLL: w->OnVScroll(LOWORD(wparam), HIWORD(wparam), (HWND)lparam); return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // These message numbers are consecutive, so the subtraction gives a control type from 0 for
      // a message box to 6 for a static control. The brush must be returned as the result, because
      // Windows paints the control's background with it.
      return (LRESULT)w->OnCtlColor((HDC)wparam, (HWND)lparam, message - WM_CTLCOLORMSGBOX, message, wparam, lparam);
    case WM_MOUSEMOVE: w->OnMouseMove(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_LBUTTONDOWN: w->OnLButtonDown(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_LBUTTONUP: w->OnLButtonUp(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_LBUTTONDBLCLK: w->OnLButtonDClick(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_MBUTTONDOWN: w->OnMButtonDown(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_MBUTTONUP: w->OnMButtonUp(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_MBUTTONDBLCLK: w->OnMButtonDClick(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_RBUTTONDOWN: w->OnRButtonDown(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_RBUTTONUP: w->OnRButtonUp(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_RBUTTONDBLCLK: w->OnRButtonDClick(MouseX(lparam), MouseY(lparam), wparam); return 0;
    case WM_DROPFILES: w->OnDropFiles(wparam); return 0;
    default: *handled = 0; return 0;
  }
  (void)hwnd;
}

// While its native window is being destroyed a wrapper answers with the
// default procedure only, on the handle it has let go of.
LRESULT DefaultDuringDestruction(nyNativeWindow *w, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The handle is put back just for this call and cleared again, so that the next message for the
  // dying window also takes this path.
  w->hwnd = hwnd;
  LRESULT result = w->DefaultWindowProc(message, wparam, lparam);
  w->hwnd = nullptr;
  return result;
}

}  // namespace

namespace {

LRESULT WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The wrapper is looked up in the window's own extra bytes first, then as the one being created,
  // and last in the handle table.
  nyNativeWindow *w = (nyNativeWindow *)::GetWindowLongPtrA(hwnd, 0);
  if (!w) w = TakeBeingCreated(hwnd);
  if (!w) w = nyFindNativeWindow(hwnd);
  // A native window of ours with no wrapper (yet, or any more) still
  // needs the default processing: without it creation would fail.
  if (!w) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  // Recorded before any handler runs, so they describe the message in progress; a nested message
  // to the same window overwrites them.
  w->last_message = message;
  w->last_wparam = wparam;
  w->last_lparam = lparam;
  if (!w->hwnd) return DefaultDuringDestruction(w, hwnd, message, wparam, lparam);

  int handled;
  LRESULT result = DispatchCommon(w, hwnd, message, wparam, lparam, &handled);
  if (handled) return result;
  switch (message) {
    case WM_SETFONT: return 0;
    case WM_INITDIALOG: return 1;
    case WM_CREATE: w->OnCreate((CREATESTRUCT *)lparam); return 0;
    case WM_DESTROY:
      // Here and in the cases below, a non-zero answer from the handler ends the message, while
      // zero breaks out to the default processing after the switch.
      if (w->OnDestroy()) return 0;
      break;
    case WM_SETFOCUS:
      if (w->OnSetFocus((HWND)wparam)) return 0;
      break;
    case WM_KILLFOCUS:
      if (w->OnKillFocus((HWND)lparam)) return 0;
      break;
    case WM_PAINT:
      if (w->OnPaint()) return 0;
      break;
    case WM_QUERYENDSESSION:
      // Returning 0 refuses the end of the session, which also happens when the wrapper has no
      // window.
      if (w->OnClose() && w->window) {
        w->window->Show(0);
        return 1;
      }
      return 0;
    case WM_ERASEBKGND:
      // A minimized window is reported as erased without asking the handler.
      if (::IsIconic(hwnd) || w->OnEraseBackground((HDC)wparam)) return 1;
      break;
    case WM_SYSCOLORCHANGE: return w->OnSysColorChange(hwnd, message, wparam, lparam);
    case WM_QUERYDRAGICON:
      if (HICON icon = w->OnQueryDragIcon()) return (LRESULT)icon;
      break;
    case WM_SYSKEYDOWN:
      // Alt alone and Alt+F4 go on to the default procedure, which activates the menu bar or
      // closes the window. Other system keys stop here, including F10, which Windows also sends as
      // a system key.
      if (wparam == VK_MENU || wparam == VK_F4) break;
      if (!KeyLeftToCharacter(wparam)) w->OnChar((WORD)wparam, lparam, 0);
      return 0;
    case WM_SYSCHAR:
      // Characters typed with Alt go to OnChar and end there, so the default procedure does not
      // look them up as menu mnemonics.
      if (wparam == kAltCharacter) break;
      w->OnChar((WORD)wparam, lparam, 1);
      return 0;
    case WM_COMMAND:
      if (w->OnCommand(LOWORD(wparam), HIWORD(wparam), (HWND)lparam)) return 0;
      break;
    case WM_INITMENU: w->OnInitMenu(); return 0;
    case WM_MENUSELECT: w->OnMenuSelect(LOWORD(wparam), HIWORD(wparam), (HMENU)lparam); return 0;
    // Windows passes the child being activated in lparam and the one being deactivated in wparam,
    // so the first argument is true when this window is the one gaining activation.
    case WM_MDIACTIVATE: return w->OnMDIActivate((HWND)lparam == hwnd, (HWND)lparam, (HWND)wparam);
  }
  // Checked a second time because a handler above may have cleared the handle.
  if (!w->hwnd) return DefaultDuringDestruction(w, hwnd, message, wparam, lparam);
  return w->DefaultWindowProc(message, wparam, lparam);
}

// Dialogs: an answer of 0 lets the dialog manager do its default processing.
INT_PTR DialogProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The extra bytes at offset 0 are not read here as they are in WindowProcedure: in a dialog they
  // hold the dialog manager's message result.
  nyNativeWindow *w = nyFindNativeWindow(hwnd);
  if (!w) w = TakeBeingCreated(hwnd);
  if (!w) return 0;
  w->last_message = message;
  w->last_wparam = wparam;
  w->last_lparam = lparam;
  if (!w->hwnd) return 0;

  int handled;
  LRESULT result = DispatchCommon(w, hwnd, message, wparam, lparam, &handled);
  // For a message handled with result 0, such as a mouse click, the dialog manager still does its
  // own processing afterwards.
  if (handled) return result;
  switch (message) {
    case WM_CREATE: w->OnCreate((CREATESTRUCT *)lparam); return 0;
    case WM_SETFOCUS: return w->OnSetFocus((HWND)wparam);
    case WM_KILLFOCUS: return w->OnKillFocus((HWND)lparam);
    case WM_PAINT:
      if (w->OnPaint()) return 0;
      // The handler may have let go of the handle, in which case the default call is skipped.
      return w->hwnd ? w->DefaultWindowProc(message, wparam, lparam) : 0;
    case WM_COMMAND:
      if (w->OnCommand(LOWORD(wparam), HIWORD(wparam), (HWND)lparam)) return 0;
      return w->hwnd ? w->DefaultWindowProc(message, wparam, lparam) : 0;
    case WM_ERASEBKGND: return w->OnEraseBackground((HDC)wparam);
    case WM_SYSCOLORCHANGE:
      // A wrapper with this flag set keeps its present brush; the others take the refreshed one,
      // if there is one.
      if (w->own_colours) return ::DefWindowProcA(hwnd, message, wparam, lparam);
      if (HBRUSH brush = nyRefreshBackgroundBrushes(hwnd)) w->SetBackgroundBrush(brush, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // F4 is not singled out as in WindowProcedure: it goes to OnChar, and the 0 returned still
      // leaves Alt+F4 to the dialog manager.
      if (wparam == VK_MENU) return 0;
      if (!KeyLeftToCharacter(wparam)) w->OnChar((WORD)wparam, lparam, 0);
      return 0;
    case WM_SYSCHAR:
      if (wparam == kAltCharacter) return 0;
      w->OnChar((WORD)wparam, lparam, 1);
      return 0;
  }
  return 0;
}

}  // namespace

LRESULT CALLBACK nyWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The result is computed before this object's destructor runs, so the mark covers the whole
  // message, including messages nested inside it.
  nyOsCallback callback;
  return WindowProcedure(hwnd, message, wparam, lparam);
}

INT_PTR CALLBACK nyDialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  nyOsCallback callback;
  return DialogProcedure(hwnd, message, wparam, lparam);
}

nyWindowBase *nyWindowOfNative(nyNativeWindow *wrapper) { return wrapper ? wrapper->window : nullptr; }

nyNativeWindow *nyNativeWindowOf(nyWindowBase *window) { return window ? window->native_window : nullptr; }

// Without a wrapper the message counts as not consumed.
int nyNativeProcessMessage(nyNativeWindow *wrapper, MSG *message) {
  return wrapper ? wrapper->ProcessMessage(message) : 0;
}

int nyWindowKeyHook(nyWindowBase *window, nyKeyEvent *event) { return window ? window->OnKeyHook(event) : 0; }
