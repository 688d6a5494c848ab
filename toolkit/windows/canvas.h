// Canvases: child windows for drawing, with their own drawing context,
// optional scroll bars, scrolling by pixels (automatic) or in user units,
// and default keyboard scrolling. Panels and dialog boxes derive from them.
#ifndef TOOLKIT_WINDOWS_CANVAS_H
#define TOOLKIT_WINDOWS_CANVAS_H

#include "toolkit/windows/native_window.h"
#include "toolkit/windows/window.h"

class nyCanvasDC;

// Canvas style bits.
enum {
  nyCANVAS_VSCROLL = 0x1,
  nyCANVAS_HSCROLL = 0x2,
  nyCANVAS_BORDER = 0x40,
};

// Invariants: `dc` lives as long as the native window and draws on it.
// `pixels_per_unit_x/y` is -1 while scrolling is off in that direction
// (no bar, no units or a zero value), else the value SetScrollbars was
// given; the scroll state proper lives in the native window.
class nyCanvasBase : public nyWindow {
 public:
  nyCanvasBase();

  nyCanvasDC *dc;
  long pixels_per_unit_x, pixels_per_unit_y;
};

class nyCanvas : public nyCanvasBase {
 public:
  // Without a parent nothing native is made.
  nyCanvas(nyWindow *parent, int x, int y, int width, int height, long style, const char *name);
  ~nyCanvas() override;

  void OnChar(nyKeyEvent *event) override;
  using nyWindow::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void SetColourMap(nyColourMap *map) override;
  int GetCharWidth() override;
  int GetCharHeight() override;
  void GetTextExtent(const char *text, float *width, float *height, float *descent, float *leading, nyFont *font,
                     int flag) override;
  nyWindow *FindFocusTarget() override;

  virtual void AllowDoubleClick(int flag) { allow_double_click = flag; }
  virtual void SetScrollbars(int ppu_x, int ppu_y, int units_x, int units_y, int page_x, int page_y, int position_x,
                             int position_y, int automatic);
  virtual void Scroll(int x, int y);
  virtual void ViewStart(int *x, int *y);
  virtual void GetScrollUnitsPerPage(int *x, int *y);
  virtual void Clear();
  virtual void GetVirtualSize(int *width, int *height);
  virtual nyCanvasDC *GetDC() { return dc; }
  virtual void WarpPointer(int x, int y);

  void ScrollToFraction(float fx, float fy);
  // After a resize: the scroll bars again from the native window's state
  // (its pixels per unit, units, pages and positions), so that the page
  // and the reach of automatic scrolling follow the client size; no
  // refresh.
  void ReapplyScrollbars();

 protected:
  // For panels and dialog boxes, which make their own native windows.
  nyCanvas();
  // The drawing context, once the native window exists.
  void MakeDC();

 private:
  void ShapeScrollbars(int ppu_x, int ppu_y, int units_x, int units_y, int page_x, int page_y, int position_x,
                       int position_y, int automatic, bool refresh);
};

// The native window of a canvas: logical mouse coordinates through the
// drawing context, background erased with its brush.
class nyNativeCanvasWindow : public nyNativeSubWindow {
 public:
  nyNativeCanvasWindow(nyNativeWindow *parent, nyWindow *canvas, int x, int y, int width, int height, DWORD style);
  void DeviceToLogical(float x, float y, float *out_x, float *out_y) override;
  int OnEraseBackground(HDC dc) override;
};

// Fills the client area with the wrapper's background brush in the plain
// text mapping mode; 0 without a brush. Panels and dialog boxes erase so.
int nyFillBackground(nyNativeWindow *wrapper, HDC dc);

#endif
