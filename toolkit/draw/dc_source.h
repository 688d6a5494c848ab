// What a drawing context on a window needs of the window: its device
// context, the mapping of its scroll position, its client area and its
// background. The window classes provide it; drawing knows no window.
#ifndef TOOLKIT_DRAW_DC_SOURCE_H
#define TOOLKIT_DRAW_DC_SOURCE_H

#include <windows.h>

class nyDCSource {
 public:
  // The window's device context, or null while it has no native window.
  // Every context borrowed is given back once.
  virtual HDC BorrowDC() = 0;
  virtual void ReturnDC() = 0;
  // Logical canvas coordinates to device ones; false (nothing written)
  // while there is no native window.
  virtual bool ToDevice(int x, int y, int *device_x, int *device_y) = 0;
  // The client area: its size as the window reports it, and its native
  // rectangle (empty while there is no native window).
  virtual void GetDCSize(int *width, int *height) = 0;
  virtual void GetDCArea(RECT *area) = 0;
  // The window's background becomes the brush (not owned) and colour.
  virtual void SetDCBackground(HBRUSH brush, COLORREF colour) = 0;

 protected:
  ~nyDCSource() = default;
};

#endif
