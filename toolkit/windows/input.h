// Mouse and keyboard input: enter and leave tracking across windows and
// eventspaces, the key map, the cursor of the window under the mouse.
#ifndef TOOLKIT_WINDOWS_INPUT_H
#define TOOLKIT_WINDOWS_INPUT_H

#include <windows.h>

class nyKeyEvent;
class nyMouseEvent;
class nyWindow;
class nyWindowBase;

// Toolkit key codes above the character range.
enum {
  nyKEY_CANCEL = 303,
  nyKEY_CLEAR = 305,
  nyKEY_SHIFT = 306,
  nyKEY_CONTROL = 307,
  nyKEY_MENU = 308,
  nyKEY_PAUSE = 309,
  nyKEY_PRIOR = 311,
  nyKEY_NEXT = 312,
  nyKEY_END = 313,
  nyKEY_HOME = 314,
  nyKEY_LEFT = 315,
  nyKEY_UP = 316,
  nyKEY_RIGHT = 317,
  nyKEY_DOWN = 318,
  nyKEY_SELECT = 319,
  nyKEY_PRINT = 320,
  nyKEY_EXECUTE = 321,
  nyKEY_INSERT = 323,
  nyKEY_HELP = 324,
  nyKEY_NUMPAD0 = 325,  // .. nyKEY_NUMPAD0 + 9
  nyKEY_MULTIPLY = 335,
  nyKEY_ADD = 336,
  nyKEY_SUBTRACT = 338,
  nyKEY_DECIMAL = 339,
  nyKEY_DIVIDE = 340,
  nyKEY_F1 = 341,  // .. nyKEY_F1 + 23 (F24)
  nyKEY_NUMLOCK = 365,
  nyKEY_SCROLL = 366,
};

// The toolkit key code of a Win32 virtual key, or 0 (not delivered).
int nyMapVirtualKey(int virtual_key);

// The character a WM_SYSCHAR brings for the Alt key alone: never delivered.
const WPARAM kAltCharacter = VK_MENU;
// The bit of a key message's lParam set while Alt is down (the meta key).
const LPARAM kAltDownBit = 1 << 29;

// A key event of the code with the keyboard's modifiers (control also when
// forced) and the last message's time stamp; *cursor receives the cursor's
// offset from the native window's top-left corner (from the screen's
// without a window).
nyKeyEvent *nyMakeKeyEvent(int code, int force_control, LPARAM lparam, HWND window, POINT *cursor);

// The frame or dialog box of the toolkit window under a screen point.
nyWindow *nyFindTopLevelWindowAt(int x, int y);

// Shows the cursor of the window under the mouse.
void nyUpdateCursor();

// Queues the due leave events once the mouse has left every toolkit
// window; 1 when it did.
int nyCheckPendingLeave();

// Enter and leave events at a client point, delivered at once.
void nySendEnterEvent(nyWindow *window, int x, int y, UINT flags);
void nySendLeaveEvent(nyWindowBase *window, int x, int y, int flags);

// A destroyed window is no longer the one the mouse entered last.
void nyForgetEnteredWindow(nyWindow *window);

// Offers an event to the pre-handlers from the window's frame or dialog
// box down to the window itself; non-zero when one consumed it.
int nyOfferMouse(nyWindow *window, nyMouseEvent *event);
int nyOfferKey(nyWindow *window, nyKeyEvent *event);
// Enter and leave events for a motion in the window at a client point.
void nyTrackCrossing(nyWindow *window, int x, int y, UINT flags);

#endif
