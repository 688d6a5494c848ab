// The memory context: drawing into a bitmap.
#ifndef TOOLKIT_DRAW_MEMORY_DC_H
#define TOOLKIT_DRAW_MEMORY_DC_H

#include "toolkit/draw/canvas_dc.h"

class nyBitmap;

// Holds at most one bitmap; a bitmap is in at most one memory context
// unless that context is shared (the blit context, which neither marks
// the bitmap nor refuses one selected elsewhere).
class nyMemoryDC : public nyCanvasDC {
 public:
  explicit nyMemoryDC(int shared = 0);
  // Compatible with another context's native context.
  explicit nyMemoryDC(nyDC *compatible_with);
  ~nyMemoryDC() override;

  virtual void SetBitmap(nyBitmap *bitmap);
  virtual nyBitmap *GetBitmap();
  void GetSize(float *w, float *h) override;
};

#endif
