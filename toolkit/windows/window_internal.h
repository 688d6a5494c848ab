// Private parts of the window layer: scroll-bar helpers and the few
// drawing-object accessors it needs.
#ifndef TOOLKIT_WINDOWS_WINDOW_INTERNAL_H
#define TOOLKIT_WINDOWS_WINDOW_INTERNAL_H

#include <windows.h>

class nyCursor;
class nyFont;
class nyWindow;

// The 32-bit thumb position of a bar during a drag.
int nyThumbTrackPosition(HWND hwnd, int bar);

// A scroll notification of a control: goes to its slider when the control
// is in the scroll-control table.
void nyControlScroll(HWND control, int code, int position);

// Drawing objects.
HFONT nyNativeFontHandle(nyFont *font, HDC dc);
int nyCursorIsValid(nyCursor *cursor);
HCURSOR nyNativeCursorHandle(nyCursor *cursor);
HCURSOR nyStandardArrowCursor();
HCURSOR nyBusyCursor();

#endif
