/* Drawing tests: a memory context over a 32-bit DIB section, so that what
   the toolkit draws can be read back pixel by pixel. */
#ifndef TOOLKIT_TESTS_DRAW_FIXTURE_H
#define TOOLKIT_TESTS_DRAW_FIXTURE_H

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/tests/toolkit_fixture.h"

/* 0xRRGGBB, as DrawTest::Pixel reports them. */
constexpr unsigned kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr unsigned rgb(unsigned r, unsigned g, unsigned b) { return r << 16 | g << 8 | b; }

/* A bitmap over a fresh 32-bit top-down DIB section, filled white. */
nyBitmap *MakeDibBitmap(int width, int height, unsigned **bits);

class DrawTest : public ToolkitTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /* Replaces the target with a new one of that size. */
  void Resize(int width, int height);
  unsigned Pixel(int x, int y);
  /* Pixels of the colour inside [x0, x1) x [y0, y1). */
  int Count(unsigned colour, int x0, int y0, int x1, int y1);
  void Fill(unsigned colour);

  /* Collected objects the test holds; a registered root range. */
  struct Roots {
    nyBitmap *bitmap;
    nyMemoryDC *dc;
  } roots{};
  nyMemoryDC *dc() { return roots.dc; }
  unsigned *bits = nullptr;
  int width = 0, height = 0;
};

#endif
