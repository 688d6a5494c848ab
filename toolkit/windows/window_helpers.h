// Small helpers the frame, canvas, panel, dialog and item classes share:
// geometry where -1 keeps the current value, native window texts, the
// screen's work area and the system-menu key.
#ifndef TOOLKIT_WINDOWS_WINDOW_HELPERS_H
#define TOOLKIT_WINDOWS_WINDOW_HELPERS_H

#include <windows.h>

class nyNativeWindow;
class nyWindowBase;

// Replaces each -1 by the window's current position or size.
void nyKeepCurrentGeometry(nyWindowBase *window, int *x, int *y, int *width, int *height);
// The window size that gives the client size, with the window rectangle
// as it is now.
void nyWindowSizeForClient(HWND hwnd, int width, int height, int *out_width, int *out_height, RECT *window_rect);
// The window's text, at most 1000 characters, in the scratch buffer
// ("" without a window).
char *nyReadWindowText(HWND hwnd);
void nyWriteWindowText(HWND hwnd, const char *text);
// The work area of the screen; the whole screen when none is reported.
RECT nyWorkArea();
// Opens the window's system menu as Alt and Space would.
void nyOpenSystemMenu(nyNativeWindow *wrapper);

#endif
