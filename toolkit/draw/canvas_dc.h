// Contexts that draw on a window: the canvas context, which keeps its
// window's native context for its whole life, and the screen context on
// the desktop.
#ifndef TOOLKIT_DRAW_CANVAS_DC_H
#define TOOLKIT_DRAW_CANVAS_DC_H

#include "toolkit/draw/dc.h"

class nyCanvasDC : public nyDC {
 public:
  // Without a window: the base of the memory and screen contexts.
  nyCanvasDC();
  // On a canvas window (a window whose class keeps its own native context).
  explicit nyCanvasDC(HWND window);
  ~nyCanvasDC() override;

  void GetSize(float* w, float* h) override;
  void TryColor(nyColour* colour, nyColour* colour_out) override;
  // The canvas's scroll position in pixels; drawn points move by it.
  void SetScrollPixels(int x, int y);
};

class nyScreenDC : public nyCanvasDC {
 public:
  nyScreenDC();
  ~nyScreenDC() override;
};

#endif
