/* The window procedures that the toolkit's window classes name, and the
   few operations of the window layer that start-up, the application and
   the busy cursor call. */
#ifndef TOOLKIT_WINDOWS_WINDOW_PROCS_H
#define TOOLKIT_WINDOWS_WINDOW_PROCS_H

#include <windows.h>

class nyKeyEvent;
class nyNativeWindow;
class nyWindowBase;

/* The toolkit window procedure of every toolkit window class. */
LRESULT CALLBACK nyWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/* The dialog procedure of windows made from dialog templates. */
INT_PTR CALLBACK nyDialogProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

/* The wrapper registered for the handle in the window-handle table. */
nyNativeWindow *nyFindNativeWindow(HWND hwnd);
/* The window that a wrapper serves, or null. */
nyWindowBase *nyWindowOfNative(nyNativeWindow *wrapper);
/* The wrapper of a window's native window, or null. */
nyNativeWindow *nyNativeWindowOf(nyWindowBase *window);
/* The wrapper's pre-translation of a message; non-zero when consumed. */
int nyNativeProcessMessage(nyNativeWindow *wrapper, MSG *message);
/* The window's OnKeyHook. */
int nyWindowKeyHook(nyWindowBase *window, nyKeyEvent *event);

/* Delivers a mouse-leave event at (x, y) with the modifier flags. */
void nySendLeaveEvent(nyWindowBase *window, int x, int y, int flags);
/* Shows the cursor of the window under the mouse (its own or its nearest
   ancestor's, else the arrow). */
void nyUpdateCursor();

#endif
