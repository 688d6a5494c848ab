/* The window procedures that the toolkit's window classes name, and the
   few operations of the window layer that the application calls. */
#ifndef TOOLKIT_WINDOWS_WINDOW_PROCS_H
#define TOOLKIT_WINDOWS_WINDOW_PROCS_H

#include <windows.h>

#include "core/thread.h"

class nyKeyEvent;
class nyNativeWindow;
class nyWindowBase;

/* Held for the whole of a procedure that the OS calls: the OS's frames of
   its callbacks are left in the order they were entered, whichever Scheme
   thread entered each (see scheme_enter_os_callback). */
class nyOsCallback {
 public:
  nyOsCallback() : mark(scheme_enter_os_callback()) {}
  ~nyOsCallback() { scheme_leave_os_callback(mark); }
  nyOsCallback(const nyOsCallback &) = delete;
  nyOsCallback &operator=(const nyOsCallback &) = delete;

 private:
  int mark;
};

/* The toolkit window procedure of every toolkit window class. */
LRESULT CALLBACK nyWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/* The dialog procedure of windows made from dialog templates. */
INT_PTR CALLBACK nyDialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

/* The window that a wrapper serves, or null. */
nyWindowBase *nyWindowOfNative(nyNativeWindow *wrapper);
/* The wrapper of a window's native window, or null. */
nyNativeWindow *nyNativeWindowOf(nyWindowBase *window);
/* The wrapper's pre-translation of a message; non-zero when consumed. */
int nyNativeProcessMessage(nyNativeWindow *wrapper, MSG *message);
/* The window's OnKeyHook. */
int nyWindowKeyHook(nyWindowBase *window, nyKeyEvent *event);

#endif
