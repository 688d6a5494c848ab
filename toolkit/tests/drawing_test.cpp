/* Drawing into a memory context, checked pixel by pixel: lines, fills and
   outlines, rounded corners, fill rules, arcs, stipples, blits, mapping
   and scaling. */
#include <math.h>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/draw_fixture.h"

namespace {

const double kPi = 3.14159265358979323846;

nyPen *pen_of(unsigned char r, unsigned char g, unsigned char b, float width = 0, int style = nySOLID) {
  nyColour *c = new nyColour(r, g, b);
  return new nyPen(c, width, style);
}

nyBrush *brush_of(unsigned char r, unsigned char g, unsigned char b, int style = nySOLID) {
  nyColour *c = new nyColour(r, g, b);
  return new nyBrush(c, style);
}

}  // namespace

TEST_F(DrawTest, ThinLinesAreOnePixelWideAndKeepTheirLastPoint) {
  dc()->SetPen(nyStock.black_pen);
  dc()->DrawLine(10.0f, 10.0f, 20.0f, 10.0f);
  EXPECT_EQ(11, Count(kBlack, 0, 10, 64, 11));
  EXPECT_EQ(kBlack, Pixel(20, 10));
  EXPECT_EQ(kWhite, Pixel(21, 10));
  EXPECT_EQ(0, Count(kBlack, 0, 9, 64, 10) + Count(kBlack, 0, 11, 64, 12));

  dc()->DrawLine(5.0f, 30.0f, 5.0f, 30.0f); /* a point */
  EXPECT_EQ(1, Count(kBlack, 0, 25, 64, 35));
  EXPECT_EQ(kBlack, Pixel(5, 30));

  dc()->DrawLine(30.0f, 40.0f, 35.0f, 45.0f); /* exact diagonal */
  EXPECT_EQ(kBlack, Pixel(35, 45));
  EXPECT_EQ(6, Count(kBlack, 28, 38, 40, 50));

  dc()->DrawLine(50.0f, 20.0f, 50.0f, 15.0f); /* upwards */
  EXPECT_EQ(kBlack, Pixel(50, 15));
  EXPECT_EQ(kWhite, Pixel(50, 14));
}

TEST_F(DrawTest, CrossHairsPixelsAndFloodFills) {
  dc()->SetPen(nyStock.black_pen);
  dc()->DrawCrossHair(20, 30);
  EXPECT_EQ(64, Count(kBlack, 0, 30, 64, 31));
  EXPECT_EQ(64, Count(kBlack, 20, 0, 21, 64));
  EXPECT_FLOAT_EQ(-1980, dc()->MinX());
  EXPECT_FLOAT_EQ(2030, dc()->MaxY());

  nyColour *read = new nyColour();
  EXPECT_EQ(1, dc()->GetPixel(20, 5, read));
  EXPECT_TRUE(read->Ok());
  EXPECT_EQ(0UL, read->value);
  dc()->GetPixel(5, 5, read);
  EXPECT_EQ(0xFFFFFFUL, read->value);

  /* Filling up to the black border fills one quarter of the bitmap. */
  dc()->SetBrush(brush_of(0, 0, 200));
  dc()->FloodFill(5, 5, nyStock.black, 0);
  EXPECT_EQ(20 * 30, Count(rgb(0, 0, 200), 0, 0, 64, 64));
}

TEST_F(DrawTest, FillsCoverTheOutlineAndTransparentObjectsDrawNothing) {
  struct Case {
    const char *what;
    bool pen, brush;
    unsigned edge, inside, last, beyond; /* at (10,15) (15,15) (19,15) (20,15) */
  };
  const unsigned red = rgb(200, 0, 0);
  const Case cases[] = {
      {"pen and brush", true, true, kBlack, red, kBlack, kWhite},
      {"brush alone", false, true, red, red, red, kWhite},
      {"pen alone", true, false, kBlack, kWhite, kBlack, kWhite},
      {"neither", false, false, kWhite, kWhite, kWhite, kWhite},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fill(kWhite);
    dc()->SetPen(c.pen ? nyStock.black_pen : nyStock.transparent_pen);
    dc()->SetBrush(c.brush ? brush_of(200, 0, 0) : nyStock.transparent_brush);
    dc()->DrawRectangle(10, 10, 10, 10);
    EXPECT_EQ(c.edge, Pixel(10, 15));
    EXPECT_EQ(c.inside, Pixel(15, 15));
    EXPECT_EQ(c.last, Pixel(19, 15));
    EXPECT_EQ(c.last, Pixel(15, 19));
    EXPECT_EQ(c.beyond, Pixel(20, 15));
    EXPECT_EQ(c.beyond, Pixel(15, 20));
  }
}

TEST_F(DrawTest, EllipsesFillInsideTheirBox) {
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(brush_of(0, 0, 200));
  dc()->DrawEllipse(10, 10, 40, 20);
  EXPECT_EQ(rgb(0, 0, 200), Pixel(30, 20));
  EXPECT_EQ(kWhite, Pixel(11, 11));
  EXPECT_EQ(0, Count(rgb(0, 0, 200), 0, 0, 64, 10) + Count(rgb(0, 0, 200), 0, 31, 64, 64));
}

TEST_F(DrawTest, RoundedCornersHaveTheFullRadius) {
  const unsigned blue = rgb(0, 0, 200);
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(brush_of(0, 0, 200));
  dc()->DrawRoundedRectangle(0, 0, 40, 40, 10);
  /* A corner of radius 10 is centred on (10, 10): (2, 2) lies outside it;
     one of radius 5 would cover it. */
  EXPECT_EQ(kWhite, Pixel(2, 2));
  EXPECT_EQ(blue, Pixel(5, 5));
  EXPECT_EQ(blue, Pixel(20, 0));
  EXPECT_EQ(blue, Pixel(0, 20));

  /* A negative radius is that fraction of the smaller side: 0.25 * 20. */
  Fill(kWhite);
  dc()->DrawRoundedRectangle(0, 0, 40, 20, -0.25f);
  EXPECT_EQ(kWhite, Pixel(0, 0));
  EXPECT_EQ(kWhite, Pixel(1, 1)); /* outside a circle of radius 5 about (5, 5) */
  EXPECT_EQ(blue, Pixel(3, 3));
  EXPECT_EQ(blue, Pixel(5, 0));
}

TEST_F(DrawTest, PolygonFillRules) {
  /* A five-pointed star drawn in one stroke: its centre is inside by the
     winding rule and outside by the odd-even rule. */
  nyPoint *star = nyNewPointArray(5);
  for (int i = 0; i < 5; i++) {
    double a = -kPi / 2 + i * 4 * kPi / 5;
    star[i].x = (float)(32 + 28 * cos(a));
    star[i].y = (float)(32 + 28 * sin(a));
  }
  const unsigned green = rgb(0, 150, 0);
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(brush_of(0, 150, 0));
  dc()->DrawPolygon(5, star, 0, 0, 0);
  EXPECT_EQ(green, Pixel(32, 32));
  EXPECT_EQ(green, Pixel(32, 10)); /* a point of the star */
  Fill(kWhite);
  dc()->DrawPolygon(5, star, 0, 0, 1);
  EXPECT_EQ(kWhite, Pixel(32, 32));
  EXPECT_EQ(green, Pixel(32, 10));

  /* The offset moves every point. */
  Fill(kWhite);
  nyPoint *square = nyNewPointArray(4);
  square[1].x = 10, square[2].x = 10, square[2].y = 10, square[3].y = 10;
  dc()->DrawPolygon(4, square, 40.0f, 40.0f, 0);
  EXPECT_EQ(green, Pixel(44, 44));
  EXPECT_EQ(kWhite, Pixel(4, 4));
}

TEST_F(DrawTest, ArcsFillTheirSliceAndOutlineTheCurve) {
  Resize(100, 100);
  const unsigned red = rgb(200, 0, 0);
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(brush_of(200, 0, 0));
  dc()->DrawArc(0, 0, 100, 100, 0, (float)(kPi / 2)); /* the top right quarter */
  EXPECT_EQ(red, Pixel(70, 30));
  EXPECT_EQ(kWhite, Pixel(30, 30));
  EXPECT_EQ(kWhite, Pixel(70, 70));
  EXPECT_EQ(kWhite, Pixel(30, 70));
  EXPECT_EQ(kWhite, Pixel(95, 5)); /* beyond the curve */

  Fill(kWhite);
  dc()->SetPen(nyStock.black_pen);
  dc()->SetBrush(nyStock.transparent_brush);
  dc()->DrawArc(0, 0, 100, 100, (float)kPi, (float)(3 * kPi / 2)); /* bottom left, no fill */
  EXPECT_GT(Count(kBlack, 0, 50, 50, 100), 50);
  EXPECT_EQ(0, Count(kBlack, 50, 0, 100, 50));
  EXPECT_EQ(kWhite, Pixel(30, 70));
}

TEST_F(DrawTest, StipplesTileFromTheDeviceOrigin) {
  /* A 4 by 4 stipple with its top left pixel black. */
  const char bits[4] = {0x01, 0x00, 0x00, 0x00};
  nyBitmap *stipple = new nyBitmap(bits, 4, 4);
  ASSERT_TRUE(stipple->Ok());
  nyBrush *brush = brush_of(200, 0, 0);
  brush->SetStipple(stipple);
  EXPECT_EQ(1, stipple->use_mark);
  const unsigned red = rgb(200, 0, 0), grey = rgb(90, 90, 90);
  Fill(grey);
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(brush);
  dc()->DrawRectangle(1, 1, 14, 14);
  /* Black stipple pixels take the brush colour; white ones leave the
     destination as it was. Tiles start at multiples of 4, not at 1. */
  EXPECT_EQ(red, Pixel(4, 4));
  EXPECT_EQ(red, Pixel(12, 8));
  EXPECT_EQ(grey, Pixel(5, 4));
  EXPECT_EQ(grey, Pixel(1, 1));
  EXPECT_EQ(9, Count(red, 0, 0, 64, 64)); /* (4|8|12, 4|8|12) */
  EXPECT_EQ(grey, Pixel(0, 0));           /* outside the shape */
  EXPECT_EQ(grey, Pixel(16, 16));

  /* Shapes other than rectangles are tiled through their own outline. */
  Fill(grey);
  dc()->DrawEllipse(0, 0, 64, 64);
  EXPECT_EQ(red, Pixel(32, 32));
  EXPECT_EQ(grey, Pixel(4, 4)); /* a tile corner outside the circle */
}

TEST_F(DrawTest, BlitsOfMonochromeAndColourBitmaps) {
  /* 8 by 1: black, white, black, white... */
  const char bits[1] = {0x55};
  nyBitmap *mono = new nyBitmap(bits, 8, 1);
  ASSERT_EQ(1, mono->depth);
  const unsigned green = rgb(0, 200, 0), red = rgb(248, 20, 64);
  struct Case {
    const char *what;
    int style;
    nyColour *colour;
    unsigned on_black, on_white;
  };
  const Case cases[] = {
      {"solid: black pixels take the colour, white ones keep the destination", nySOLID, nyStock.red, red, green},
      {"xor: equal to the source gives white", nyXOR, nullptr, rgb(255, 55, 255), green},
      {"opaque: black takes the colour, white the background", nyOPAQUE, nyStock.red, red, kWhite},
      {"opaque without a colour: black", nyOPAQUE, nullptr, kBlack, kWhite},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fill(green);
    dc()->SetBackground(nyStock.white);
    EXPECT_TRUE(dc()->Blit(10, 10, 8, 1, mono, 0, 0, c.style, c.colour));
    EXPECT_EQ(c.on_black, Pixel(10, 10));
    EXPECT_EQ(c.on_white, Pixel(11, 10));
    EXPECT_EQ(c.on_black, Pixel(16, 10));
    EXPECT_EQ(green, Pixel(18, 10));
  }

  /* A colour bitmap is copied as it is, from the source point on. */
  unsigned *source_bits;
  nyBitmap *colour = MakeDibBitmap(4, 4, &source_bits);
  source_bits[5] = rgb(1, 2, 3);
  Fill(green);
  EXPECT_TRUE(dc()->Blit(20, 20, 3, 3, colour, 1, 1, nySOLID, nyStock.red));
  EXPECT_EQ(rgb(1, 2, 3), Pixel(20, 20));
  EXPECT_EQ(kWhite, Pixel(21, 21));
  EXPECT_EQ(green, Pixel(23, 20));
  delete colour;

  /* A bitmap selected into another memory context is lent for the blit
     and selected back afterwards. */
  nyBitmap *held = MakeDibBitmap(2, 2, &source_bits);
  nyMemoryDC *holder = new nyMemoryDC();
  holder->SetBitmap(held);
  source_bits[0] = rgb(9, 9, 9);
  EXPECT_TRUE(dc()->Blit(0, 0, 1, 1, held, 0, 0, nySOLID, nullptr));
  EXPECT_EQ(rgb(9, 9, 9), Pixel(0, 0));
  EXPECT_EQ(held, holder->GetBitmap());
  EXPECT_EQ(holder, held->GetSelectedIn());
  delete holder;
  delete held;
}

TEST_F(DrawTest, ScalesMapExactly) {
  const unsigned blue = rgb(0, 0, 200);
  /* A 2 by 2 square at (x, 0). With the extent 1000 / scale truncated,
     1.5 would start it at 1501 and 0.7 at 6302, and scales above 1000
     would draw nothing. */
  struct Case {
    float scale, x;
  };
  const Case cases[] = {{3, 10}, {1.5f, 1000}, {0.5f, 40}, {2000, 0}, {0.7f, 9000}};
  Resize(6400, 2);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scale);
    int first = (int)floorf(c.scale * c.x);
    int last = (int)floorf(c.scale * (c.x + 2)) - 1; /* of the outline */
    int beyond = (int)floorf(c.scale * (c.x + 3));
    Fill(kWhite);
    dc()->SetScale(c.scale, 1);
    dc()->SetPen(nyStock.transparent_pen);
    dc()->SetBrush(brush_of(0, 0, 200));
    dc()->DrawRectangle(c.x, 0, 2, 2);
    EXPECT_EQ(first, dc()->LogicalToDeviceX(c.x));
    EXPECT_EQ(blue, Pixel(first, 0));
    EXPECT_EQ(blue, Pixel(last, 0));
    if (first > 0) EXPECT_EQ(kWhite, Pixel(first - 1, 0));
    if (beyond < width) EXPECT_EQ(kWhite, Pixel(beyond, 0));
  }
}

TEST_F(DrawTest, MapModesOriginsAndConversions) {
  Resize(200, 200);
  dc()->SetPen(nyStock.black_pen);
  dc()->SetOrigin(50, 60);
  dc()->DrawPoint(1.0f, 2.0f);
  EXPECT_EQ(kBlack, Pixel(51, 62));
  dc()->SetLogicalOrigin(10, 10);
  EXPECT_EQ(41, dc()->LogicalToDeviceX(1));
  EXPECT_FLOAT_EQ(1, dc()->DeviceToLogicalX(41));
  dc()->DrawPoint(12.0f, 12.0f);
  EXPECT_EQ(kBlack, Pixel(52, 62));
  dc()->SetOrigin(0, 0);
  dc()->SetLogicalOrigin(0, 0);

  /* Millimetres: the scale comes from the screen's pixels per inch. */
  dc()->SetMapMode(8);
  HDC screen = GetDC(nullptr);
  float ppmm = GetDeviceCaps(screen, LOGPIXELSX) * 0.0393700787f;
  ReleaseDC(nullptr, screen);
  EXPECT_FLOAT_EQ(ppmm, dc()->logical_scale_x);
  EXPECT_EQ((int)floorf(10 * ppmm), dc()->LogicalToDeviceX(10));
  EXPECT_EQ((int)floorf(4 * ppmm), dc()->LogicalToDeviceXRel(4));
  EXPECT_NEAR(10, dc()->DeviceToLogicalX(dc()->LogicalToDeviceX(10)), 1 / ppmm);
  Fill(kWhite);
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(brush_of(0, 0, 200));
  dc()->DrawRectangle(10, 10, 5, 5);
  int x = dc()->LogicalToDeviceX(12);
  EXPECT_EQ(rgb(0, 0, 200), Pixel(x, x));
  EXPECT_EQ(kWhite, Pixel(dc()->LogicalToDeviceX(9), x));
  dc()->SetMapMode(1);
  EXPECT_FLOAT_EQ(1, dc()->logical_scale_x);
}

TEST_F(DrawTest, BoundingBoxes) {
  dc()->SetPen(nyStock.black_pen);
  dc()->DrawRectangle(10, 20, 30, 5);
  EXPECT_FLOAT_EQ(0, dc()->MinX()); /* the box starts at 0, 0 */
  EXPECT_FLOAT_EQ(40, dc()->MaxX());
  EXPECT_FLOAT_EQ(25, dc()->MaxY());
  dc()->DrawLine(-5.0f, 3.0f, 2.0f, 70.0f);
  EXPECT_FLOAT_EQ(-5, dc()->MinX());
  EXPECT_FLOAT_EQ(70, dc()->MaxY());

  /* Lines without a pen draw nothing and leave the box. */
  dc()->SetPen(nyStock.transparent_pen);
  nyPoint *distant = nyNewPointArray(2);
  distant[1].x = 500;
  dc()->DrawLines(2, distant, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(40, dc()->MaxX());

  /* NaN fails the test for "greater or equal": it becomes the minimum. */
  dc()->CalcBoundingBox(NAN, 1);
  EXPECT_TRUE(isnan(dc()->MinX()));
  EXPECT_FLOAT_EQ(40, dc()->MaxX());
}
