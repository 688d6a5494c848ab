// The portable drawing context: accessors, the bounding box, the list
// forms of lines and polygons, and splines.
#include "toolkit/draw/dc_base.h"

#include <math.h>

#include <vector>

#include "toolkit/draw/colour.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/point.h"

namespace {


// Pieces of a spline are halved until each end is this close (in logical
// units) to the piece's middle.
constexpr float kSplineFlatness = 5;
// Bound on the pieces examined for one cubic piece.
constexpr int kMaxSplineSteps = 10000;

struct Piece {
  float x1, y1, x2, y2, x3, y3, x4, y4;
};

float mid(float a, float b) { return (a + b) / 2; }

// Midpoint subdivision of one cubic piece into the polyline. Each step
// pops one piece and pushes at most two, so the stack never holds more
// than kMaxSplineSteps + 1 pieces; it grows as needed and nothing is lost.
void subdivide(const Piece &first, std::vector<float> &out, std::vector<Piece> &stack) {
  stack.clear();
  stack.push_back(first);
  for (int steps = 0; steps < kMaxSplineSteps && !stack.empty(); steps++) {
    Piece p = stack.back();
    stack.pop_back();
    float qx = mid(p.x2, p.x3), qy = mid(p.y2, p.y3);
    if (fabsf(p.x1 - qx) < kSplineFlatness && fabsf(p.y1 - qy) < kSplineFlatness &&
        fabsf(qx - p.x4) < kSplineFlatness && fabsf(qy - p.y4) < kSplineFlatness) {
      out.insert(out.end(), {p.x1, p.y1, qx, qy});
      continue;
    }
    stack.push_back({qx, qy, mid(p.x3, qx), mid(p.y3, qy), mid(p.x3, p.x4), mid(p.y3, p.y4), p.x4, p.y4});
    stack.push_back({p.x1, p.y1, mid(p.x1, p.x2), mid(p.y1, p.y2), mid(qx, p.x2), mid(qy, p.y2), qx, qy});
  }
}

// The n points of a list, in order, in a fresh array.
nyPoint *points_of(nyList *list, int *n) {
  *n = list ? list->Number() : 0;
  nyPoint *points = nyNewPointArray(*n);
  int i = 0;
  for (nyNode *node = list ? list->First() : nullptr; node && i < *n; node = node->Next(), i++) {
    nyPoint *p = static_cast<nyPoint *>(node->Data());
    points[i].x = p->x;
    points[i].y = p->y;
  }
  return points;
}

}  // namespace

nyDCBase::nyDCBase() : background(new nyColour()), text_foreground(new nyColour()), text_background(new nyColour()) {
  type_number = nyTYPE_DC;
}

nyDCBase::~nyDCBase() {}

void nyDCBase::SetFlagB(int flag) { flag_b = flag; }
void nyDCBase::BeginDrawing() {}
void nyDCBase::EndDrawing() {}
void nyDCBase::DrawPoint(nyPoint *point) { DrawPoint(point->x, point->y); }

void nyDCBase::DrawLines(nyList *list, float dx, float dy) {
  int n;
  nyPoint *points = points_of(list, &n);
  DrawLines(n, points, dx, dy);
}

void nyDCBase::DrawPolygon(nyList *list, float dx, float dy, int fill) {
  int n;
  nyPoint *points = points_of(list, &n);
  DrawPolygon(n, points, dx, dy, fill);
}

void nyDCBase::DrawSpline(int n, nyPoint *points) {
  nyList *list = new nyList();
  for (int i = 0; i < n; i++) list->Append(&points[i]);
  DrawSpline(list);
  delete list;
}

void nyDCBase::DrawSpline(float x1, float y1, float x2, float y2, float x3, float y3) {
  nyPoint *points = nyNewPointArray(3);
  points[0].x = x1, points[0].y = y1;
  points[1].x = x2, points[1].y = y2;
  points[2].x = x3, points[2].y = y3;
  DrawSpline(3, points);
}

// The quadratic spline whose control polygon is the point list, cut into
// cubic pieces, drawn as one polyline.
void nyDCBase::DrawSpline(nyList *list) {
  if (!list || list->Number() < 2) return;
  nyNode *node = list->First();
  nyPoint *p1 = static_cast<nyPoint *>(node->Data());
  node = node->Next();
  nyPoint *p2 = static_cast<nyPoint *>(node->Data());
  float x2 = p2->x, y2 = p2->y;
  std::vector<float> out = {p1->x, p1->y};
  std::vector<Piece> stack;
  float sx = mid(p1->x, x2), sy = mid(p1->y, y2);
  float tx = mid(x2, sx), ty = mid(y2, sy);
  for (node = node->Next(); node; node = node->Next()) {
    nyPoint *p3 = static_cast<nyPoint *>(node->Data());
    float mx = mid(x2, p3->x), my = mid(y2, p3->y);
    subdivide({sx, sy, tx, ty, mid(x2, mx), mid(y2, my), mx, my}, out, stack);
    sx = mx, sy = my;
    tx = mid(p3->x, mx), ty = mid(p3->y, my);
    x2 = p3->x, y2 = p3->y;
  }
  out.insert(out.end(), {sx, sy, x2, y2});
  int n = (int)out.size() / 2;
  nyPoint *points = nyNewPointArray(n);
  for (int i = 0; i < n; i++) points[i].x = out[2 * i], points[i].y = out[2 * i + 1];
  DrawLines(n, points, 0.0f, 0.0f);
}

void nyDCBase::SetTextForeground(nyColour *colour) {
  if (colour) text_foreground->CopyFrom(colour);
}
void nyDCBase::SetTextBackground(nyColour *colour) {
  if (colour) text_background->CopyFrom(colour);
}
void nyDCBase::SetTextMode(int mode) { text_mode = mode; }
void nyDCBase::SetColourMap(nyColourMap *) {}
int nyDCBase::IsOk() { return ok; }
int nyDCBase::GetMapMode() { return map_mode; }
nyColour *nyDCBase::GetBackground() { return new nyColour(*background); }
nyBrush *nyDCBase::GetBrush() { return brush; }
nyFont *nyDCBase::GetFont() { return font; }
nyPen *nyDCBase::GetPen() { return pen; }
nyColour *nyDCBase::GetTextBackground() { return text_background; }
nyColour *nyDCBase::GetTextForeground() { return text_foreground; }
void nyDCBase::SetLogicalOrigin(float x, float y) { logical_origin_x = x, logical_origin_y = y; }
void nyDCBase::SetOrigin(float x, float y) { device_origin_x = x, device_origin_y = y; }
void nyDCBase::SetLogicalScale(float x, float y) { logical_scale_x = x, logical_scale_y = y; }

void nyDCBase::GetSize(float *w, float *h) {
  if (min_x == 1000 && min_y == 1000 && max_x == -1000 && max_y == -1000) {
    *w = *h = 0;
    return;
  }
  *w = max_x - min_x;
  *h = max_y - min_y;
}

void nyDCBase::GetSizeMM(float *w, float *h) { *w = *h = 0; }

void nyDCBase::CalcBoundingBox(float x, float y) {
  if (!(x >= min_x)) min_x = x;
  if (!(y >= min_y)) min_y = y;
  if (x > max_x) max_x = x;
  if (y > max_y) max_y = y;
}

float nyDCBase::MinX() { return min_x; }
float nyDCBase::MaxX() { return max_x; }
float nyDCBase::MinY() { return min_y; }
float nyDCBase::MaxY() { return max_y; }
void nyDCBase::SetFlagA(int flag) { flag_a = flag; }
int nyDCBase::GetFlagA() { return flag_a; }
void nyDCBase::TryColor(nyColour *, nyColour *) {}
