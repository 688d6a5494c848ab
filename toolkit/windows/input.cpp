// Mouse and key messages into toolkit events: buttons, motion, enter and
// leave tracking, pre-handlers, key translation and the cursor.
#include "toolkit/windows/input.h"

#include "toolkit/runtime_services.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/window_internal.h"

namespace {

// Scan codes of the last presses of the keypad keys that also send a
// character: the digits 0 to 9, then * + - . /.
enum { kPadKeys = 15 };
// The slots start at -1, which no scan code equals, because OnChar masks scan codes to 0..255. A
// slot keeps its value until the same keypad key is pressed again.
int pad_scan_codes[kPadKeys] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Key-down side of the pairing: the index has to agree with PadIndexOfCharacter, as OnChar stores
// a scan code under one and looks it up under the other.
int PadIndexOfCode(int code) {
  if (code >= nyKEY_NUMPAD0 && code <= nyKEY_NUMPAD0 + 9) return code - nyKEY_NUMPAD0;
  switch (code) {
    case nyKEY_MULTIPLY: return 10;
    case nyKEY_ADD: return 11;
    case nyKEY_SUBTRACT: return 12;
    case nyKEY_DECIMAL: return 13;
    case nyKEY_DIVIDE: return 14;
    default: return -1;
  }
}

int PadIndexOfCharacter(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  switch (c) {
    case '*': return 10;
    case '+': return 11;
    case '-': return 12;
    case '.': return 13;
    case '/': return 14;
    default: return -1;
  }
}

// A destroyed window is recognised by type number -1. Handlers can destroy windows, so this is
// asked again after each step that may have run one.
int Alive(nyWindow *w) { return w && w->type_number != -1; }

// The window and its eventspace change together, because a later leave event is queued to the
// eventspace stored here.
void SetEntered(nyWindow *w, Eventspace *e) {
  nyTracking.last_entered = w;
  nyTracking.last_entered_eventspace = e;
}

// Outermost first, from the window's frame or dialog box down to the
// window itself; the first non-zero answer consumes the event.
int OfferMouse(nyWindow *w, nyWindow *target, nyMouseEvent *event) {
  // The parent is read before the recursion, and the window's own state is checked after it, since
  // an ancestor's pre-handler may destroy the window. For a button in a panel in a frame the order
  // is frame, panel, button.
  nyWindow *up = (nyWindow *)w->GetParent();
  if (!nyIsTopLevelWindow(w) && up && OfferMouse(up, target, event)) return 1;
  return Alive(w) && w->PreOnEvent(target, event);
}

int OfferKey(nyWindow *w, nyWindow *target, nyKeyEvent *event) {
  nyWindow *up = (nyWindow *)w->GetParent();
  if (!nyIsTopLevelWindow(w) && up && OfferKey(up, target, event)) return 1;
  return Alive(w) && w->PreOnChar(target, event);
}

// A disabled window still has its event offered to the pre-handlers, its own included; just
// OnEvent is withheld.
void DeliverMouse(nyWindow *w, nyMouseEvent *event) {
  if (OfferMouse(w, w, event)) return;
  if (Alive(w) && !w->IsDisabled()) w->OnEvent(event);
}

void FillButtons(nyMouseEvent *event, UINT flags) {
  event->shift_down = flags & MK_SHIFT;
  event->control_down = flags & MK_CONTROL;
  event->left_down = flags & MK_LBUTTON;
  event->middle_down = flags & MK_MBUTTON;
  event->right_down = flags & MK_RBUTTON;
}

// Frames and dialog boxes have no mouse parent.
nyWindow *MouseParent(nyWindow *w) { return nyIsTopLevelWindow(w) ? nullptr : (nyWindow *)w->GetParent(); }

// The climb stops at the frame or dialog box, so windows under different top-level windows have no
// common ancestor.
int IsMouseAncestorOrSelf(nyWindow *a, nyWindow *w) {
  for (; w; w = MouseParent(w))
    if (w == a) return 1;
  return 0;
}

void ScreenToClientOf(nyWindow *w, POINT screen, int *x, int *y) {
  POINT p = screen;
  // Without a native window the screen point is passed on unchanged.
  if (HWND h = w->GetHWND()) ::ScreenToClient(h, &p);
  *x = p.x;
  *y = p.y;
}

// Enters every window from below `stop` down to w, outermost first.
void EnterDown(nyWindow *w, nyWindow *stop, POINT screen, UINT flags) {
  if (!w || w == stop) return;
  // The parents are entered first, and their handlers may destroy w, hence the check that follows.
  EnterDown(MouseParent(w), stop, screen, flags);
  if (!Alive(w)) return;
  int x, y;
  ScreenToClientOf(w, screen, &x, &y);
  nySendEnterEvent(w, x, y, flags);
}

void SendCrossing(nyWindow *w, int kind, int x, int y, UINT flags) {
  if (!Alive(w)) return;
  // x and y are client coordinates. A window with a native wrapper has them mapped to logical
  // ones, as for its other mouse events; one without gets them as they are.
  nyMouseEvent *event = new nyMouseEvent(kind);
  if (nyNativeWindow *n = w->native_window)
    n->EventPosition(x, y, &event->x, &event->y);
  else
    event->x = (float)x, event->y = (float)y;
  FillButtons(event, flags);
  event->SetTimeStamp(last_message_time);
  DeliverMouse(w, event);
}

// Enter and leave events for a motion in w at a client point.
void TrackCrossing(nyWindow *w, int x, int y, UINT flags) {
  Eventspace *now = get_current_eventspace();
  // The point is kept in screen coordinates because each window left or entered needs it in its
  // own client coordinates.
  POINT screen = {x, y};
  if (HWND h = w->GetHWND()) ::ClientToScreen(h, &screen);
  nyWindow *last = (nyWindow *)nyTracking.last_entered;
  Eventspace *last_space = nyTracking.last_entered_eventspace;
  // Cleared before a handler runs, so that nested tracking does not send the same leave events
  // again.
  SetEntered(nullptr, nullptr);

  // Finds the nearest ancestor of the old window that also holds w; it gets neither event. Moving
  // from a button in panel A to panel B of the same frame, the frame is common: the button and A
  // are left, then B is entered. If last is w itself, nothing is sent.
  nyWindow *common = last;
  while (common && !IsMouseAncestorOrSelf(common, w)) common = MouseParent(common);
  for (nyWindow *l = last; l && l != common; l = MouseParent(l)) {
    int lx, ly;
    ScreenToClientOf(l, screen, &lx, &ly);
    // Handlers run directly just for the current eventspace; a window that was entered in another
    // one gets its leave event through that eventspace's queue.
    if (last_space == now)
      nySendLeaveEvent(l, lx, ly, flags);
    else
      queue_leave_event(last_space, l, lx, ly, flags);
  }
  EnterDown(w, common, screen, flags);
  // If a handler caused nested tracking that recorded a window, that newer record stands.
  if (!nyTracking.last_entered && Alive(w)) SetEntered(w, now);
}

// Climbs from a native child without a wrapper, such as a part of a control, to the nearest window
// that has one. GetParent gives the owner of a popup, so an owned popup leads to its owner.
nyNativeWindow *WrapperAbove(HWND h) {
  for (; h; h = ::GetParent(h))
    if (nyNativeWindow *n = nyFindNativeWindow(h)) return n;
  return nullptr;
}

nyNativeWindow *WrapperUnderMouse() {
  // While the mouse is captured, the capturing window counts and not the one under the pointer.
  if (HWND captured = ::GetCapture()) return WrapperAbove(captured);
  POINT p;
  if (!::GetCursorPos(&p)) return nullptr;
  return WrapperAbove(::WindowFromPoint(p));
}

}  // namespace

void nySendEnterEvent(nyWindow *window, int x, int y, UINT flags) { SendCrossing(window, nyEVENT_ENTER, x, y, flags); }

void nySendLeaveEvent(nyWindowBase *window, int x, int y, int flags) {
  SendCrossing((nyWindow *)window, nyEVENT_LEAVE, x, y, flags);
}

void nyForgetEnteredWindow(nyWindow *window) {
  if (nyTracking.last_entered == window) SetEntered(nullptr, nullptr);
}

int nyCheckPendingLeave() {
  nyWindow *last = (nyWindow *)nyTracking.last_entered;
  if (!last) return 0;
  // A capture by a toolkit window holds the leave back, since that window still receives the mouse
  // wherever it is.
  if (::GetCapture() && WrapperAbove(::GetCapture())) return 0;
  POINT p;
  if (::GetCursorPos(&p)) {
    nyNativeWindow *n = WrapperAbove(::WindowFromPoint(p));
    if (n && n->hwnd) {
      POINT c = p;
      RECT r;
      ::ScreenToClient(n->hwnd, &c);
      ::GetClientRect(n->hwnd, &r);
      // The point must lie in the client area: over a title bar or border the mouse counts as
      // having left.
      if (::PtInRect(&r, c)) return 0;
    }
  }
  Eventspace *space = nyTracking.last_entered_eventspace;
  SetEntered(nullptr, nullptr);
  // Innermost first up to the frame or dialog box, at (-10, -10), a point outside the client area.
  // The events are queued and not delivered here.
  for (nyWindow *w = last; w; w = MouseParent(w)) queue_leave_event(space, w, -10, -10, 0);
  return 1;
}

nyWindow *nyFindTopLevelWindowAt(int x, int y) {
  POINT p = {x, y};
  nyNativeWindow *n = WrapperAbove(::WindowFromPoint(p));
  return n && n->window ? n->window->GetTopLevel() : nullptr;
}

void nyUpdateCursor() {
  // While a command target is pending the cursor is left as it is.
  if (nyTracking.pending_command_target) return;
  nyNativeWindow *n = WrapperUnderMouse();
  // Away from our windows the arrow stands in, so that no busy cursor
  // stays behind.
  if (!n || !n->window) {
    ::SetCursor(nyStandardArrowCursor());
    return;
  }
  // The nearest window with a cursor of its own wins, so a child without one shows its parent's.
  for (nyWindowBase *w = n->window; w; w = w->GetParent()) {
    if (w->cursor) {
      ::SetCursor(nyNativeCursorHandle(w->cursor));
      return;
    }
  }
  ::SetCursor(nyStandardArrowCursor());
}

nyCursor *nyWindow::SetCursor(nyCursor *new_cursor) {
  nyCursor *previous = cursor;
  // A cursor that is not valid is ignored and the old one kept; null removes the window's own
  // cursor, so that an ancestor's shows. The old cursor is returned either way.
  if (!new_cursor || nyCursorIsValid(new_cursor)) cursor = new_cursor;
  // While busy the shown cursor is left alone; the new one appears with a later update.
  if (!nyIsBusy()) nyUpdateCursor();
  return previous;
}

// Letters and main-row digits give 0 and reach the toolkit through their character message
// instead. Examples: VK_NUMPAD7 becomes 332 and VK_F5 becomes 345.
int nyMapVirtualKey(int key) {
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return nyKEY_NUMPAD0 + key - VK_NUMPAD0;
  if (key >= VK_F1 && key <= VK_F24) return nyKEY_F1 + key - VK_F1;
  switch (key) {
    case VK_CANCEL: return nyKEY_CANCEL;
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_CLEAR: return nyKEY_CLEAR;
    case VK_RETURN: return 13;
    case VK_SHIFT: return nyKEY_SHIFT;
    case VK_CONTROL: return nyKEY_CONTROL;
    case VK_MENU: return nyKEY_MENU;
    case VK_PAUSE: return nyKEY_PAUSE;
    case VK_ESCAPE: return 27;
    case VK_SPACE: return 32;
    case VK_PRIOR: return nyKEY_PRIOR;
    case VK_NEXT: return nyKEY_NEXT;
    case VK_END: return nyKEY_END;
    case VK_HOME: return nyKEY_HOME;
    case VK_LEFT: return nyKEY_LEFT;
    case VK_UP: return nyKEY_UP;
    case VK_RIGHT: return nyKEY_RIGHT;
    case VK_DOWN: return nyKEY_DOWN;
    case VK_SELECT: return nyKEY_SELECT;
    case VK_PRINT: return nyKEY_PRINT;
    case VK_EXECUTE: return nyKEY_EXECUTE;
    case VK_INSERT: return nyKEY_INSERT;
    case VK_DELETE: return 127;
    case VK_HELP: return nyKEY_HELP;
    case VK_MULTIPLY: return nyKEY_MULTIPLY;
    case VK_ADD: return nyKEY_ADD;
    case VK_SUBTRACT: return nyKEY_SUBTRACT;
    case VK_DECIMAL: return nyKEY_DECIMAL;
    case VK_DIVIDE: return nyKEY_DIVIDE;
    case VK_NUMLOCK: return nyKEY_NUMLOCK;
    case VK_SCROLL: return nyKEY_SCROLL;
    default: return 0;
  }
}

void nyNativeWindow::EventPosition(int x, int y, float *out_x, float *out_y) {
  DeviceToLogical((float)x, (float)y, out_x, out_y);
}

// button is 1 left, 2 middle, 3 right, an index into the tables; action is 0 press, 1 release, 2
// double click.
void nyNativeWindow::OnButton(int button, int action, int x, int y, UINT flags) {
  static const int kPress[] = {0, nyEVENT_LEFT_DOWN, nyEVENT_MIDDLE_DOWN, nyEVENT_RIGHT_DOWN};
  static const int kRelease[] = {0, nyEVENT_LEFT_UP, nyEVENT_MIDDLE_UP, nyEVENT_RIGHT_UP};
  static const int kDouble[] = {0, nyEVENT_LEFT_DCLICK, nyEVENT_MIDDLE_DCLICK, nyEVENT_RIGHT_DCLICK};
  nyWindow *w = window;
  int kind = action == 1 ? kRelease[button] : kPress[button];
  // A window that does not allow double clicks gets the second click as another press.
  if (action == 2 && w && w->allow_double_click) kind = kDouble[button];
  nyMouseEvent *event = new nyMouseEvent(kind);
  EventPosition(x, y, &event->x, &event->y);
  FillButtons(event, flags);
  event->SetTimeStamp(last_message_time);
  if (logical_coordinates && w) {
    // Capturing on the press keeps motion and the release coming to this window when the mouse is
    // dragged outside it.
    if (kind == kPress[button])
      w->CaptureMouse();
    else if (kind == kRelease[button])
      w->ReleaseMouse();
  }
  last_mouse_x = event->x;
  last_mouse_y = event->y;
  // A double click is stored as a press, so OnMouseMove treats the motion after it in the same
  // way. The state is saved before delivery because the handler may destroy the window.
  last_mouse_kind = action == 1 ? kind : kPress[button];
  if (w) DeliverMouse(w, event);
}

void nyNativeWindow::OnLButtonDown(int x, int y, UINT f) { OnButton(1, 0, x, y, f); }
void nyNativeWindow::OnLButtonUp(int x, int y, UINT f) { OnButton(1, 1, x, y, f); }
void nyNativeWindow::OnLButtonDClick(int x, int y, UINT f) { OnButton(1, 2, x, y, f); }
void nyNativeWindow::OnMButtonDown(int x, int y, UINT f) { OnButton(2, 0, x, y, f); }
void nyNativeWindow::OnMButtonUp(int x, int y, UINT f) { OnButton(2, 1, x, y, f); }
void nyNativeWindow::OnMButtonDClick(int x, int y, UINT f) { OnButton(2, 2, x, y, f); }
void nyNativeWindow::OnRButtonDown(int x, int y, UINT f) { OnButton(3, 0, x, y, f); }
void nyNativeWindow::OnRButtonUp(int x, int y, UINT f) { OnButton(3, 1, x, y, f); }
void nyNativeWindow::OnRButtonDClick(int x, int y, UINT f) { OnButton(3, 2, x, y, f); }

void nyNativeWindow::OnMouseMove(int x, int y, UINT flags) {
  if (nyIsBusy())
    ::SetCursor(nyBusyCursor());
  else
    nyUpdateCursor();
  nyWindow *w = window;
  if (w) TrackCrossing(w, x, y, flags);
  if (window != w) return;  // destroyed by an enter or leave handler
  nyMouseEvent *event = new nyMouseEvent(nyEVENT_MOTION);
  EventPosition(x, y, &event->x, &event->y);
  FillButtons(event, flags);
  event->SetTimeStamp(last_message_time);
  int after_press = last_mouse_kind == nyEVENT_LEFT_DOWN || last_mouse_kind == nyEVENT_MIDDLE_DOWN ||
                    last_mouse_kind == nyEVENT_RIGHT_DOWN;
  // A motion that follows a press without a change of place is dropped. The kind is then set to
  // motion, so this happens at most once per press.
  if (after_press && event->x == last_mouse_x && event->y == last_mouse_y) {
    last_mouse_kind = nyEVENT_MOTION;
    return;
  }
  last_mouse_x = event->x;
  last_mouse_y = event->y;
  last_mouse_kind = nyEVENT_MOTION;
  if (w) DeliverMouse(w, event);
}

void nyNativeWindow::OnChar(WORD key, LPARAM lparam, int is_character) {
  int code = key;
  int force_control = 0;
  int scan = (lparam >> 16) & 0xff;
  if (is_character) {
    // Codes from 256 on are toolkit key codes, never characters.
    if (code > 255) return;
    // Control with a letter arrives as 1 to 26 and is turned back into the letter: 3 becomes 99,
    // 'c', with control set. Backspace, Tab and Return share that range and stay as they are.
    if (code >= 1 && code <= 26 && code != 8 && code != 9 && code != 13) {
      code += 96;
      force_control = 1;
    }
    int pad = PadIndexOfCharacter(code);
    // The key-down has already reported this keypad key. Keypad 5 sends its key code and then the
    // character '5' with the same scan code, which is dropped; the main-row 5 has another scan
    // code and passes.
    if (pad >= 0 && pad_scan_codes[pad] == scan) return;
  } else {
    code = nyMapVirtualKey(key);
    // An unmapped key is not reported here; if it makes a character, that message brings it.
    if (!code) return;
    int pad = PadIndexOfCode(code);
    if (pad >= 0) pad_scan_codes[pad] = scan;
  }
  nyWindow *w = window;
  if (!w) return;
  POINT at;
  nyKeyEvent *event = nyMakeKeyEvent(code, force_control, lparam, hwnd, &at);
  EventPosition(at.x, at.y, &event->x, &event->y);
  if (OfferKey(w, w, event)) return;
  // Comes after the pre-handlers, so they can take an Alt character before it opens the MDI window
  // menu, and before OnChar, which does not see it once the menu has opened.
  if (is_character && (lparam & kAltDownBit) && Alive(w) && nyOpenMDIWindowMenu(w, key, lparam)) return;
  if (Alive(w) && !w->IsDisabled()) w->OnChar(event);
}

nyKeyEvent *nyMakeKeyEvent(int code, int force_control, LPARAM lparam, HWND window, POINT *cursor) {
  nyKeyEvent *event = new nyKeyEvent(nyEVENT_CHAR);
  event->key_code = code;
  // GetKeyState is negative while the key is down; its answer belongs to the message being
  // handled, not to the keyboard at this instant.
  event->shift_down = ::GetKeyState(VK_SHIFT) < 0;
  event->control_down = force_control || ::GetKeyState(VK_CONTROL) < 0;
  event->meta_down = (lparam & kAltDownBit) != 0;
  event->SetTimeStamp(last_message_time);
  POINT p = {0, 0};
  RECT r = {0, 0, 0, 0};
  ::GetCursorPos(&p);
  // The window rectangle includes the border, so the offset is not a client position. With the
  // cursor at (130, 75) and the window at (100, 50) it is (30, 25).
  if (window) ::GetWindowRect(window, &r);
  cursor->x = p.x - r.left;
  cursor->y = p.y - r.top;
  return event;
}

int nyOfferMouse(nyWindow *window, nyMouseEvent *event) { return OfferMouse(window, window, event); }
int nyOfferKey(nyWindow *window, nyKeyEvent *event) { return OfferKey(window, window, event); }
void nyTrackCrossing(nyWindow *window, int x, int y, UINT flags) { TrackCrossing(window, x, y, flags); }
