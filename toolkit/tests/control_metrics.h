// Font metrics of controls as the platform reports them, for deriving the
// sizes that the controls' layouts promise.
#ifndef TOOLKIT_TESTS_CONTROL_METRICS_H
#define TOOLKIT_TESTS_CONTROL_METRICS_H

#include <windows.h>

#include "toolkit/draw/font.h"
#include "toolkit/windows/toolkit_init.h"

// Height plus external leading of the font (the toolkit's control font
// when null) in the window's context.
inline int FontCharHeight(HWND h, nyFont *font) {
  HDC dc = GetDC(h);
  HGDIOBJ old = SelectObject(dc, font ? font->GetInternalFont(dc, 1) : nyDefaultControlFont);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight + tm.tmExternalLeading;
}

#endif
