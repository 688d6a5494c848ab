// What the window layer asks of drawing objects (fonts, cursors) and of
// scroll bars.
#include "toolkit/windows/window_internal.h"

#include "toolkit/draw/int_map.h"
#include "toolkit/windows/startup.h"
#include "toolkit/windows/window.h"

int nyThumbTrackPosition(HWND hwnd, int bar)
{
  SCROLLINFO si;
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  if (!::GetScrollInfo(hwnd, bar, &si)) return 0;
  return si.nTrackPos;
}

void nyControlScroll(HWND control, int code, int position)
{
  if (!nyScrollControlTable) return;
  nyWindow *slider = (nyWindow *)nyScrollControlTable->Get((unsigned long)control);
  if (!slider) return;
  if (code == SB_THUMBTRACK) position = nyThumbTrackPosition(control, SB_CTL);
  slider->OnControlScroll(code, position);
}

// Fonts and cursors are drawing objects with native handles of their own;
// until a window is given one it uses the platform's.
HFONT nyNativeFontHandle(nyFont *, HDC) { return nullptr; }
int nyCursorIsValid(nyCursor *) { return 0; }
HCURSOR nyNativeCursorHandle(nyCursor *) { return ::LoadCursorA(nullptr, IDC_ARROW); }
HCURSOR nyStandardArrowCursor() { return ::LoadCursorA(nullptr, IDC_ARROW); }
HCURSOR nyBusyCursor() { return ::LoadCursorA(nullptr, IDC_WAIT); }
