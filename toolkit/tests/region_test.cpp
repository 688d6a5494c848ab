/* Regions: shapes and their combinations, bounding boxes, clipping that
   limits drawing in a memory context, and the PostScript path texts. */
#include <math.h>

#include <string>
#include <vector>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/region.h"
#include "toolkit/draw/region_path.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/postscript_fixture.h"

class RegionTest : public DrawTest {};
class RegionPostScriptTest : public PostScriptTest {};

namespace {

struct Box {
  float x, y, w, h;
};
Box BoxOf(nyRegion *r) {
  Box b;
  r->GetBoundingBox(&b.x, &b.y, &b.w, &b.h);
  return b;
}
#define EXPECT_BOX(x_, y_, w_, h_, region) \
  do {                                     \
    Box b_ = BoxOf(region);                \
    EXPECT_EQ(x_, b_.x);                   \
    EXPECT_EQ(y_, b_.y);                   \
    EXPECT_EQ(w_, b_.w);                   \
    EXPECT_EQ(h_, b_.h);                   \
  } while (0)

bool Contains(nyRegion *r, int x, int y) { return r->native && PtInRegion(r->native, x, y); }

nyRegion *Rectangle(nyDCBase *dc, float x, float y, float w, float h) {
  nyRegion *r = new nyRegion(dc);
  r->SetRectangle(x, y, w, h);
  return r;
}

void SetPoints(nyPoint *points, std::initializer_list<float> xy) {
  int i = 0;
  for (const float *v = xy.begin(); v != xy.end(); v += 2, i++) points[i].x = v[0], points[i].y = v[1];
}

const double kPi = 3.14159265358979323846;

std::string Clauses(nyRegion *r) {
  std::string out;
  nyForEachClause(
      r->path->Lift(), [](nyPSPath *clause, void *data) { *(std::string *)data += "[" + clause->GetPath() + "]"; },
      &out);
  return out;
}

}  // namespace

TEST_F(RegionTest, RegionsCombineAndReportTheirBox) {
  nyRegion *a = Rectangle(dc(), 0, 0, 20, 10);
  EXPECT_BOX(0, 0, 20, 10, a);
  a->Union(Rectangle(dc(), 30, 5, 10, 20));
  EXPECT_BOX(0, 0, 40, 25, a);
  a->Subtract(Rectangle(dc(), 0, 0, 20, 10));
  EXPECT_BOX(30, 5, 10, 20, a);

  nyRegion *disjoint = Rectangle(dc(), 0, 0, 10, 10);
  disjoint->Intersect(Rectangle(dc(), 20, 20, 10, 10));
  EXPECT_TRUE(disjoint->IsEmpty());
  EXPECT_EQ(nullptr, disjoint->native);
  EXPECT_BOX(0, 0, 0, 0, disjoint);
  /* Emptiness spreads through intersection and stays through subtraction. */
  nyRegion *b = Rectangle(dc(), 0, 0, 10, 10);
  b->Intersect(disjoint);
  EXPECT_TRUE(b->IsEmpty());
  disjoint->Subtract(Rectangle(dc(), 0, 0, 5, 5));
  EXPECT_TRUE(disjoint->IsEmpty());

  /* A region of another context is ignored. */
  nyMemoryDC *other = new nyMemoryDC();
  nyRegion *c = Rectangle(dc(), 0, 0, 10, 10);
  c->Union(Rectangle(other, 50, 50, 10, 10));
  c->Intersect(Rectangle(other, 50, 50, 10, 10));
  c->Subtract(Rectangle(other, 0, 0, 10, 10));
  EXPECT_BOX(0, 0, 10, 10, c);
  nyRegion *copy = new nyRegion(dc(), c);
  EXPECT_BOX(0, 0, 10, 10, copy);
  delete other;
}

TEST_F(RegionTest, RegionShapes) {
  nyPoint *one = nyNewPointArray(1);
  one[0].x = one[0].y = 5;
  nyRegion *r = new nyRegion(dc());
  r->SetPolygon(1, one, 0, 0, 0);
  EXPECT_TRUE(r->IsEmpty());

  nyPoint *triangle = nyNewPointArray(3);
  SetPoints(triangle, {0, 0, 20, 0, 0, 20});
  r->SetPolygon(3, triangle, 10, 10, 0);
  EXPECT_TRUE(Contains(r, 12, 12));
  EXPECT_FALSE(Contains(r, 28, 28));
  EXPECT_BOX(10, 10, 20, 20, r);

  /* Start 0 to a quarter turn: the top right quarter of the ellipse. */
  r->SetArc(0, 0, 100, 100, 0, (float)(kPi / 2));
  EXPECT_TRUE(Contains(r, 80, 20));
  EXPECT_TRUE(Contains(r, 52, 48));
  EXPECT_TRUE(Contains(r, 98, 48)); /* by the right edge */
  EXPECT_TRUE(Contains(r, 52, 2));  /* by the top */
  EXPECT_FALSE(Contains(r, 20, 20));
  EXPECT_FALSE(Contains(r, 80, 80));
  EXPECT_FALSE(Contains(r, 97, 3)); /* outside the ellipse */
  /* Past a half turn, through 2 pi: everything but the first quarter. */
  r->SetArc(0, 0, 100, 100, (float)(kPi / 2), 0);
  EXPECT_FALSE(Contains(r, 80, 20));
  EXPECT_TRUE(Contains(r, 20, 20));
  EXPECT_TRUE(Contains(r, 80, 80));
  EXPECT_TRUE(Contains(r, 20, 80));
  /* Just past an eighth of a turn up to the top: a thin slice, still whole. */
  r->SetArc(0, 0, 100, 100, (float)(kPi / 4 + 0.01), (float)(kPi / 2));
  EXPECT_TRUE(Contains(r, 60, 3));
  EXPECT_FALSE(Contains(r, 90, 10));
  r->SetArc(0, 0, 100, 100, 1, 1); /* the whole ellipse */
  EXPECT_TRUE(Contains(r, 20, 50));
  EXPECT_TRUE(Contains(r, 80, 50));

  r->SetEllipse(0, 0, 40, 20);
  EXPECT_TRUE(Contains(r, 20, 10));
  EXPECT_FALSE(Contains(r, 1, 1));
  EXPECT_BOX(0, 0, 39, 19, r); /* native ellipses leave out the right and bottom edge */

  /* Radius -0.1 of 100 x 50: 5; the corner is cut, the edges are whole. */
  r->SetRoundedRectangle(0, 0, 100, 50, -0.1f);
  EXPECT_FALSE(Contains(r, 0, 0));
  EXPECT_TRUE(Contains(r, 3, 3));
  EXPECT_TRUE(Contains(r, 0, 25));
  EXPECT_BOX(0, 0, 99, 49, r);
}

/* A rounded-rectangle region is cut at its corners as a drawn rounded
   rectangle is, with corners of the full radius: row by row, the first
   pixel inside is the first pixel the drawing fills. */
TEST_F(RegionTest, RoundedRectangleRegionsHaveTheCornersOfDrawnOnes) {
  Resize(120, 80);
  const struct {
    float x, y, w, h, radius;
  } cases[] = {{10, 10, 80, 40, 10}, {5, 8, 100, 60, 20}, {10, 10, 100, 50, -0.1f}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.radius);
    Fill(kWhite);
    dc()->SetPen(nyStock.transparent_pen);
    dc()->SetBrush(nyStock.black_brush);
    dc()->DrawRoundedRectangle(c.x, c.y, c.w, c.h, c.radius);
    nyRegion *region = new nyRegion(dc());
    region->SetRoundedRectangle(c.x, c.y, c.w, c.h, c.radius);
    for (int y = (int)c.y; y < (int)(c.y + c.h / 2); y++) {
      int drawn = 0, inside = 0;
      while (drawn < width && Pixel(drawn, y) != kBlack) drawn++;
      while (inside < width && !Contains(region, inside, y)) inside++;
      EXPECT_EQ(drawn, inside) << "row " << y;
    }
  }
}

/* A polygon region of any number of points. */
TEST_F(RegionTest, PolygonRegionsOfHalfAMillionPoints) {
  const int n = 500000;
  nyPoint *points = nyNewPointArray(n);
  for (int i = 0; i < n; i++) {
    double a = 2 * kPi * i / n;
    points[i].x = (float)(50 + 40 * cos(a));
    points[i].y = (float)(50 + 40 * sin(a));
  }
  nyRegion *r = new nyRegion(dc());
  r->SetPolygon(n, points, 0, 0, 0);
  EXPECT_TRUE(Contains(r, 50, 50));
  EXPECT_FALSE(Contains(r, 5, 5));
  Box b = BoxOf(r);
  EXPECT_NEAR(10, b.x, 1);
  EXPECT_NEAR(80, b.w, 1);
}

TEST_F(RegionTest, AClippingRegionLimitsDrawing) {
  nyRegion *frame = Rectangle(dc(), 8, 8, 48, 48);
  frame->Subtract(Rectangle(dc(), 16, 16, 32, 32));
  dc()->SetClippingRegion(frame);
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(nyStock.black_brush);
  dc()->DrawRectangle(0, 0, 64, 64);
  EXPECT_EQ(48 * 48 - 32 * 32, Count(kBlack, 0, 0, 64, 64));
  EXPECT_EQ(48 * 48 - 32 * 32, Count(kBlack, 8, 8, 56, 56));
  EXPECT_EQ(kWhite, Pixel(32, 32));

  Fill(kWhite);
  nyRegion *ellipse = new nyRegion(dc());
  ellipse->SetEllipse(0, 0, 64, 32);
  dc()->SetClippingRegion(ellipse);
  dc()->DrawRectangle(0, 0, 64, 64);
  int inside = Count(kBlack, 0, 0, 64, 32);
  EXPECT_GT(inside, 0.9 * kPi * 32 * 16);
  EXPECT_LT(inside, 1.02 * kPi * 32 * 16);
  EXPECT_EQ(0, Count(kBlack, 0, 32, 64, 64));
  EXPECT_EQ(kWhite, Pixel(1, 1));
}

TEST_F(RegionPostScriptTest, RegionsOfAPostScriptContextKeepPathTexts) {
  nyPostScriptDC *dc = Open();
  nyRegion *r = Rectangle(dc, 10, 20, 30, 40);
  EXPECT_BOX(10, 20, 30, 40, r);
  EXPECT_EQ(
      "10.000000 740.000000 moveto\n40.000000 740.000000 lineto\n40.000000 700.000000 lineto\n"
      "10.000000 700.000000 lineto\nclosepath\n",
      r->path->GetPath());

  nyRegion *e = new nyRegion(dc);
  e->SetEllipse(0, 0, 20, 10);
  EXPECT_EQ(
      "10.000000 755.000000 moveto\n10.000000 755.000000 10.000000 5.000000 0 360 ellipse\n"
      "closepath\n",
      e->path->GetPath());

  nyPoint *points = nyNewPointArray(3);
  SetPoints(points, {0, 0, 4, 0, 0, 4});
  nyRegion *p = new nyRegion(dc);
  p->SetPolygon(3, points, 1, 1, 1);
  EXPECT_EQ(
      "1.000000 759.000000 moveto\n5.000000 759.000000 lineto\n1.000000 755.000000 lineto\n"
      "closepath\n",
      p->path->GetPath());

  /* A union of intersections becomes an intersection of unions. */
  nyRegion *a = Rectangle(dc, 0, 0, 10, 10), *b = Rectangle(dc, 5, 5, 10, 10);
  nyRegion *c = Rectangle(dc, 40, 0, 10, 10);
  std::string A = a->path->GetPath(), B = b->path->GetPath(), C = c->path->GetPath();
  a->Intersect(b);
  EXPECT_EQ(A + "clip\nnewpath\n" + B, a->path->GetPath());
  a->Union(c);
  EXPECT_EQ("[" + A + C + "][" + B + C + "]", Clauses(a));
  /* A difference: this and this minus that. */
  nyRegion *d = Rectangle(dc, 0, 0, 50, 50);
  std::string D = d->path->GetPath();
  d->Subtract(c);
  EXPECT_EQ("[" + D + "][" + D + "reversepath\n" + C + "reversepath\n]", Clauses(d));

  /* Less an intersection: the union of the differences. */
  nyRegion *whole = Rectangle(dc, 0, 0, 50, 50);
  nyRegion *both = Rectangle(dc, 0, 0, 10, 10);
  both->Intersect(Rectangle(dc, 5, 5, 10, 10));
  whole->Subtract(both);
  auto less = [](const std::string &x, const std::string &y) { return x + "reversepath\n" + y + "reversepath\n"; };
  EXPECT_EQ("[" + D + "][" + less(D, A) + less(D, B) + "]", Clauses(whole));

  /* The rounded rectangle's path: four corner ellipses and two bands. */
  nyRegion *rounded = new nyRegion(dc);
  rounded->SetRoundedRectangle(0, 0, 100, 50, -0.1f);
  EXPECT_EQ(4, [&] {
    std::string text = rounded->path->GetPath();
    int n = 0;
    for (size_t at = text.find("5.000000 5.000000 0 360 ellipse"); at != std::string::npos;
         at = text.find("5.000000 5.000000 0 360 ellipse", at + 1))
      n++;
    return n;
  }());
  EXPECT_BOX(0, 0, 100, 50, rounded);
  dc->EndDoc();
}
