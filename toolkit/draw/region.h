// Regions of a drawing context, kept as native regions in device units.
// Rectangles and their unions, intersections and differences; clipping
// uses them.
#ifndef TOOLKIT_DRAW_REGION_H
#define TOOLKIT_DRAW_REGION_H

#include <windows.h>

#include "toolkit/draw/object.h"

class nyDCBase;

// Invariant: native is null for the empty region; regions of different
// contexts are never combined.
class nyRegion : public nyObject {
 public:
  HRGN native = nullptr;
  nyDCBase* dc;

  explicit nyRegion(nyDCBase* dc, nyRegion* copy_of = nullptr);
  ~nyRegion() override;

  void SetRectangle(float x, float y, float w, float h);
  void Union(nyRegion* other);
  void Intersect(nyRegion* other);
  void Subtract(nyRegion* other);
  int IsEmpty();
  void GetBoundingBox(float* x, float* y, float* w, float* h);
  nyDCBase* GetDC() { return dc; }
  // Takes a native region in device units as this region's shape.
  void SetNative(HRGN region);

 private:
  void Combine(nyRegion* other, int mode);
};

#endif
