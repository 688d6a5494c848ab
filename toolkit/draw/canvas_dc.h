// Contexts that draw on a window: the canvas context, which keeps its
// window's native context for its whole life, and the screen context on
// the desktop.
#ifndef TOOLKIT_DRAW_CANVAS_DC_H
#define TOOLKIT_DRAW_CANVAS_DC_H

#include "toolkit/draw/dc.h"

class nyBrush;

class nyCanvasDC : public nyDC {
 public:
  // Without a window: the base of the memory and screen contexts.
  nyCanvasDC();
  // On a canvas window, held weakly; takes one use of the window's native
  // context (GetHDC) until it is destroyed.
  explicit nyCanvasDC(nyDCSource *canvas);
  ~nyCanvasDC() override;

  void SetBackground(nyColour *colour) override;
  void GetSize(float *w, float *h) override;
  void TryColor(nyColour *colour, nyColour *colour_out) override;

 private:
  // The solid brush the canvas window paints its background with; held
  // here so that it lives as long as the window uses it.
  nyBrush *window_background_ = nullptr;
  bool on_window_ = false;
};

class nyScreenDC : public nyCanvasDC {
 public:
  nyScreenDC();
  ~nyScreenDC() override;
};

#endif
