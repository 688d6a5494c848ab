// Regions of a drawing context: rectangles, rounded rectangles, ellipses,
// polygons and pie slices combined by union, intersection and difference.
// Every region keeps a native region in device units; a region of a
// PostScript context also keeps a tree of PostScript path pieces.
#ifndef TOOLKIT_DRAW_REGION_H
#define TOOLKIT_DRAW_REGION_H

#include <windows.h>

#include "toolkit/draw/object.h"

class nyDCBase;
class nyPSPath;
class nyPoint;

// Invariants: native is null for the empty region, and then path is null
// too; regions of different contexts are never combined. In a PostScript
// context the native region has every device y negated (PostScript device
// y grows upward).
class nyRegion : public nyObject {
 public:
  HRGN native = nullptr;
  nyDCBase *dc;
  nyPSPath *path = nullptr;
  int is_postscript;

  explicit nyRegion(nyDCBase *dc, nyRegion *copy_of = nullptr);
  ~nyRegion() override;

  void SetRectangle(float x, float y, float w, float h);
  void SetRoundedRectangle(float x, float y, float w, float h, float radius);
  void SetEllipse(float x, float y, float w, float h);
  void SetPolygon(int n, nyPoint *points, float dx, float dy, int fill);
  // Angles in radians, counter-clockwise; equal angles give the whole ellipse.
  void SetArc(float x, float y, float w, float h, float start, float end);

  void Union(nyRegion *other);
  void Intersect(nyRegion *other);
  void Subtract(nyRegion *other);
  int IsEmpty();
  void GetBoundingBox(float *x, float *y, float *w, float *h);
  nyDCBase *GetDC() { return dc; }
  // Takes a native region in device units as this region's shape.
  void SetNative(HRGN region);

 private:
  void Clear();
  // Device point of a logical one, y negated in a PostScript context.
  float DeviceX(float x);
  float DeviceY(float y);
};

#endif
