// Regions: native regions in device units and, in a PostScript context,
// the path tree that the context clips with.
#include "toolkit/draw/region.h"

#include <math.h>
#include <stdio.h>

#include <string>

#include "gc.h"
#include "toolkit/draw/dc_base.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/region_path.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"

namespace {

// The type number of the PostScript drawing context.

void AddPoint(std::string &text, float x, float y, const char *op) {
  char buffer[96];
  snprintf(buffer, sizeof buffer, "%f %f %s\n", x, y, op);
  text += buffer;
}

// The native regions made here pass through this, because SetNative gives them up through
// delete_gdi_object.
HRGN Registered(HRGN region) {
  if (region) register_gdi_object(region);
  return region;
}

// Rounds down below zero too: -0.5 gives -1, where the cast alone gives 0. This matters because
// DeviceY negates PostScript values.
int Floor(float v) { return (int)floorf(v); }

}  // namespace

nyRegion::nyRegion(nyDCBase *dc_, nyRegion *copy_of)
    : dc(dc_), is_postscript(dc_ && nyIsKindOf(dc_->type_number, nyTYPE_POSTSCRIPT_DC)) {
  // Union into the empty region copies the native region and shares the path. A copy_of that
  // belongs to another context leaves this one empty.
  if (copy_of) Union(copy_of);
}

nyRegion::~nyRegion() { SetNative(nullptr); }

void nyRegion::SetNative(HRGN region) {
  if (native) delete_gdi_object(native);
  native = region;
  // Without a native region there is no path either. A caller that passes a region sets the
  // matching path itself afterwards.
  if (!native) path = nullptr;
}

void nyRegion::Clear() { SetNative(nullptr); }

float nyRegion::DeviceX(float x) { return dc->LogicalToDeviceXFloat(x); }
float nyRegion::DeviceY(float y) {
  float v = dc->LogicalToDeviceYFloat(y);
  // PostScript y grows upwards and native regions count downwards, so y is kept negated: 700 is
  // held as -700, and the path text negates it again to write 700.
  return is_postscript ? -v : v;
}

void nyRegion::SetRectangle(float x, float y, float w, float h) {
  Clear();
  float x1 = DeviceX(x), y1 = DeviceY(y), x2 = DeviceX(x + w), y2 = DeviceY(y + h);
  SetNative(Registered(CreateRectRgn(Floor(x1), Floor(y1), Floor(x2), Floor(y2))));
  if (is_postscript) {
    std::string text;
    AddPoint(text, x1, -y1, "moveto");
    AddPoint(text, x2, -y1, "lineto");
    AddPoint(text, x2, -y2, "lineto");
    AddPoint(text, x1, -y2, "lineto");
    text += "closepath\n";
    path = new nyPSPathLeaf("rect", text);
  }
}

void nyRegion::SetEllipse(float x, float y, float w, float h) {
  Clear();
  float x1 = DeviceX(x), y1 = DeviceY(y), x2 = DeviceX(x + w), y2 = DeviceY(y + h);
  SetNative(Registered(CreateEllipticRgn(Floor(x1), Floor(y1), Floor(x2), Floor(y2))));
  if (is_postscript) {
    float cx = (x1 + x2) / 2, cy = -(y1 + y2) / 2;
    char buffer[160];
    std::string text;
    AddPoint(text, cx, cy, "moveto");
    // PostScript itself has arc but no ellipse operator, so the output must define one taking
    // centre, both radii and the two angles.
    snprintf(buffer, sizeof buffer, "%f %f %f %f 0 360 ellipse\n", cx, cy, fabsf(x2 - x1) / 2, fabsf(y2 - y1) / 2);
    text += buffer;
    text += "closepath\n";
    path = new nyPSPathLeaf("ellipse", text);
  }
}

void nyRegion::SetRoundedRectangle(float x, float y, float w, float h, float radius) {
  Clear();
  // A negative radius is a fraction of the shorter side: -0.25 on 100 x 40 gives 10.
  if (radius < 0) radius = -radius * (w < h ? w : h);
  if (!is_postscript) {
    // The corner ellipse is twice the radius across, as drawn rounded
    // rectangles and PostScript regions have it.
    float x1 = DeviceX(x), y1 = DeviceY(y), x2 = DeviceX(x + w), y2 = DeviceY(y + h);
    SetNative(Registered(CreateRoundRectRgn(Floor(x1), Floor(y1), Floor(x2), Floor(y2),
                                            Floor(dc->LogicalToDeviceXRelFloat(2 * radius)),
                                            Floor(dc->LogicalToDeviceYRelFloat(2 * radius)))));
    return;
  }
  // PostScript: four corner ellipses and two bands, united.
  float d = 2 * radius;
  // For 100 x 40 at 0, 0 with radius 10, d is 20: the corner boxes start at 0 or 80 across and 0
  // or 20 down, and the bands are 100 x 20 and 80 x 40.
  const float corners[4][2] = {{x, y}, {x + w - d, y}, {x + w - d, y + h - d}, {x, y + h - d}};
  for (const auto &c : corners) {
    nyRegion *piece = new nyRegion(dc);
    piece->SetEllipse(c[0], c[1], d, d);
    Union(piece);
  }
  nyRegion *band = new nyRegion(dc);
  band->SetRectangle(x, y + radius, w, h - d);
  Union(band);
  // The band can be reused: Union has combined its native region already, and SetRectangle makes a
  // new path leaf instead of changing the one now in the tree.
  band->SetRectangle(x + radius, y, w - d, h);
  Union(band);
}

void nyRegion::SetPolygon(int n, nyPoint *points, float dx, float dy, int fill) {
  Clear();
  if (n < 2 || !points) return;
  // Collected memory: a point list of any length fits, unlike the stack.
  POINT *native_points = static_cast<POINT *>(GC_alloc_ptrfree(n * sizeof(POINT)));
  if (!native_points) return;
  for (int i = 0; i < n; i++) {
    native_points[i].x = dc->LogicalToDeviceX(dx + points[i].x);
    int py = dc->LogicalToDeviceY(dy + points[i].y);
    native_points[i].y = is_postscript ? -py : py;
  }
  // A fill of 1 is the odd-even rule; other values take the winding rule.
  SetNative(Registered(CreatePolygonRgn(native_points, n, fill == 1 ? ALTERNATE : WINDING)));
  if (is_postscript) {
    std::string text;
    // The path keeps fractions of a device unit, while the native points above are whole numbers.
    for (int i = 0; i < n; i++)
      AddPoint(text, DeviceX(dx + points[i].x), -DeviceY(dy + points[i].y), i ? "lineto" : "moveto");
    text += "closepath\n";
    path = new nyPSPathLeaf("poly", text);
  }
}

// The slice is the ellipse cut by a polygon from the centre out along
// both angles. The polygon's outer points lie on twice the radii, every
// eighth of a turn between the angles, so that no edge cuts into the
// ellipse inside the slice.
void nyRegion::SetArc(float x, float y, float w, float h, float start, float end) {
  SetEllipse(x, y, w, h);
  // Equal angles leave the whole ellipse, not an empty slice.
  if (start == end || IsEmpty()) return;
  const double pi = 2 * asin(1.0), two_pi = 2 * pi, step = pi / 4;
  double a = fmod(start, two_pi), b = fmod(end, two_pi);
  if (a < 0) a += two_pi;
  if (b < 0) b += two_pi;
  // Now a lies within one turn from 0 and b follows it by at most one turn. A start of 3 pi/2 and
  // an end of pi/2 give b = 5 pi/2, a slice of half a turn.
  if (b <= a) b += two_pi;
  float cx = x + w / 2, cy = y + h / 2, rx = w, ry = h;
  // Room to spare: the three fixed points and at most eight steps of an eighth of a turn make 11.
  nyPoint *points = (nyPoint *)alloca(20 * sizeof(nyPoint));
  int n = 0;
  auto add = [&](double angle, float scale) {
    points[n].x = cx + scale * rx / 2 * (float)cos(angle);
    points[n].y = cy - scale * ry / 2 * (float)sin(angle);
    n++;
  };
  // The outline runs from the outer point at b to the centre, out to a, then around from a towards
  // b, where the polygon closes itself.
  add(b, 2);
  points[n].x = cx;
  points[n].y = cy;
  n++;
  add(a, 2);
  // Starts at the first multiple of pi/4 above a. An edge between points an eighth of a turn apart
  // comes no nearer to the centre than 2 * cos(pi/8) = 1.85 radii, so it stays outside the
  // ellipse.
  for (double t = (floor(a / step) + 1) * step; t < b && n < 20; t += step) add(t, 2);
  nyRegion *slice = new nyRegion(dc);
  slice->SetPolygon(n, points, 0, 0, 1);
  Intersect(slice);
}

void nyRegion::Union(nyRegion *other) {
  // Regions combine only within one context, as their device units and paths belong to it. An
  // empty other adds nothing.
  if (!other || other->dc != dc || !other->native) return;
  if (!native) {
    // CombineRgn needs an existing region as its target, so an empty one is made to receive the
    // copy.
    HRGN copy = Registered(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(copy, other->native, nullptr, RGN_COPY);
    SetNative(copy);
    path = other->path;
    return;
  }
  CombineRgn(native, native, other->native, RGN_OR);
  if (is_postscript) path = path ? new nyPSPathUnion(path, other->path) : other->path;
}

void nyRegion::Intersect(nyRegion *other) {
  if (!other || other->dc != dc) return;
  // An empty other empties this region, whereas a null other or one from another context changes
  // nothing.
  if (!other->native) {
    Clear();
    return;
  }
  if (!native) return;
  // An empty result is dropped at once, which also drops the path; the next Union then starts from
  // a plain copy.
  if (CombineRgn(native, native, other->native, RGN_AND) == NULLREGION) {
    Clear();
    return;
  }
  if (is_postscript) path = new nyPSPathIntersection(path, other->path);
}

void nyRegion::Subtract(nyRegion *other) {
  if (!other || other->dc != dc || !other->native || !native) return;
  if (CombineRgn(native, native, other->native, RGN_DIFF) == NULLREGION) {
    Clear();
    return;
  }
  // The old path enters the new tree twice, as a shared node and not as a copy.
  if (is_postscript) path = new nyPSPathIntersection(path, new nyPSPathDifference(path, other->path));
}

int nyRegion::IsEmpty() {
  RECT box;
  // A native region can exist and still cover nothing, such as a rectangle of zero width, so its
  // box is checked too.
  return !native || GetRgnBox(native, &box) == NULLREGION;
}

void nyRegion::GetBoundingBox(float *x, float *y, float *w, float *h) {
  RECT box;
  if (IsEmpty()) {
    *x = *y = *w = *h = 0;
    return;
  }
  // The box is in whole device units, so the result can differ from the floats a shape was set
  // with. For PostScript the sign is turned back first: a top of -700 is converted as 700.
  GetRgnBox(native, &box);
  *x = dc->DeviceToLogicalX(box.left);
  *y = dc->DeviceToLogicalY(is_postscript ? -box.top : box.top);
  *w = dc->DeviceToLogicalXRel(box.right - box.left);
  *h = dc->DeviceToLogicalYRel(box.bottom - box.top);
}
