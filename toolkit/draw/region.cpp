// Regions as native regions in device units.
#include "toolkit/draw/region.h"

#include "toolkit/draw/dc_base.h"

nyRegion::nyRegion(nyDCBase* dc_, nyRegion* copy_of) : dc(dc_) {
  if (copy_of) Union(copy_of);
}

nyRegion::~nyRegion() { SetNative(nullptr); }

void nyRegion::SetNative(HRGN region) {
  if (native) DeleteObject(native);
  native = region;
}

void nyRegion::SetRectangle(float x, float y, float w, float h) {
  SetNative(nullptr);
  int x1 = (int)dc->LogicalToDeviceXFloat(x), y1 = (int)dc->LogicalToDeviceYFloat(y);
  int x2 = (int)dc->LogicalToDeviceXFloat(x + w), y2 = (int)dc->LogicalToDeviceYFloat(y + h);
  SetNative(CreateRectRgn(x1, y1, x2, y2));
}

void nyRegion::Combine(nyRegion* other, int mode) {
  if (CombineRgn(native, native, other->native, mode) == NULLREGION) SetNative(nullptr);
}

void nyRegion::Union(nyRegion* other) {
  if (!other || other->dc != dc || !other->native) return;
  if (!native) {
    SetNative(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(native, other->native, nullptr, RGN_COPY);
    return;
  }
  Combine(other, RGN_OR);
}

void nyRegion::Intersect(nyRegion* other) {
  if (!other || other->dc != dc) return;
  if (!other->native) {
    SetNative(nullptr);
    return;
  }
  if (native) Combine(other, RGN_AND);
}

void nyRegion::Subtract(nyRegion* other) {
  if (!other || other->dc != dc || !other->native || !native) return;
  Combine(other, RGN_DIFF);
}

int nyRegion::IsEmpty() {
  RECT box;
  return !native || GetRgnBox(native, &box) == NULLREGION;
}

void nyRegion::GetBoundingBox(float* x, float* y, float* w, float* h) {
  RECT box;
  if (IsEmpty()) {
    *x = *y = *w = *h = 0;
    return;
  }
  GetRgnBox(native, &box);
  *x = dc->DeviceToLogicalX(box.left);
  *y = dc->DeviceToLogicalY(box.top);
  *w = dc->DeviceToLogicalXRel(box.right - box.left);
  *h = dc->DeviceToLogicalYRel(box.bottom - box.top);
}
