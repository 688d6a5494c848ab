/* Plain definitions of the window layer's procedures while no toolkit
   window class serves messages yet: every message goes to the platform's
   default procedures and no native window has a wrapper. */
#include "toolkit/windows/window_procs.h"

#include "toolkit/draw/int_map.h"
#include "toolkit/windows/startup.h"

LRESULT CALLBACK nyWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

INT_PTR CALLBACK nyDialogProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

nyNativeWindow *nyFindNativeWindow(HWND hwnd)
{
  return nyWindowHandleTable ? (nyNativeWindow *)nyWindowHandleTable->Get((unsigned long)hwnd)
                             : nullptr;
}

nyWindowBase *nyWindowOfNative(nyNativeWindow *) { return nullptr; }

nyNativeWindow *nyNativeWindowOf(nyWindowBase *) { return nullptr; }

int nyNativeProcessMessage(nyNativeWindow *, MSG *) { return 0; }

int nyWindowKeyHook(nyWindowBase *, nyKeyEvent *) { return 0; }

void nySendLeaveEvent(nyWindowBase *, int, int, int) {}

void nyUpdateCursor() { SetCursor(LoadCursor(nullptr, IDC_ARROW)); }
