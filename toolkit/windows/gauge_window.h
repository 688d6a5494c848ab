// The gauge window class "kTkGauge": a progress bar that keeps its range,
// position, orientation, bezel and colours in the window and paints the
// filled share.
#ifndef TOOLKIT_WINDOWS_GAUGE_WINDOW_H
#define TOOLKIT_WINDOWS_GAUGE_WINDOW_H

#include <windows.h>

// Messages of the gauge; values are signed words clamped to 0..0xFFFF.
enum {
  GAUGE_SET_RANGE = WM_USER + 0,
  GAUGE_GET_RANGE = WM_USER + 1,
  GAUGE_SET_POSITION = WM_USER + 2,
  GAUGE_GET_POSITION = WM_USER + 3,
  GAUGE_SET_ORIENTATION = WM_USER + 4,  // 0 left to right, 1 right to left, 2 bottom up, 3 top down
  GAUGE_GET_ORIENTATION = WM_USER + 5,
  GAUGE_SET_FILL_COLOUR = WM_USER + 6,  // lParam
  GAUGE_GET_BACKGROUND_COLOUR = WM_USER + 7,
  GAUGE_SET_BACKGROUND_COLOUR = WM_USER + 8,  // lParam
  GAUGE_GET_FILL_COLOUR = WM_USER + 9,
  GAUGE_SET_BEZEL_WIDTH = WM_USER + 10,
  GAUGE_GET_BEZEL_WIDTH = WM_USER + 11,
  GAUGE_SET_BEZEL_FACE = WM_USER + 12,
  GAUGE_GET_BEZEL_FACE = WM_USER + 13,
  GAUGE_DELTA_POSITION = WM_USER + 14,  // wParam: a signed step
};

// Registers "kTkGauge" once; 0 when the class or the display's information
// context cannot be made.
int kTkGaugeInit(HINSTANCE instance);

#endif
