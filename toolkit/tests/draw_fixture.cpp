/* The drawing tests' memory context over a DIB section. */
#include "toolkit/tests/draw_fixture.h"

#include "gc.h"

// Gives drawing tests a white bitmap selected into a memory context, with a pointer to its pixels.
// SetUp registers the roots before Resize stores collected objects in them, and Resize replaces
// bitmap, context and pixel pointer together.
nyBitmap *MakeDibBitmap(int width, int height, unsigned **bits)
{
  nyBitmap *bitmap = new nyBitmap();
  bitmap->CreateDIB(width, height, bits);
  for (int i = 0; i < width * height; i++) (*bits)[i] = kWhite;
  return bitmap;
}

void DrawTest::SetUp()
{
  ToolkitTest::SetUp();
  GC_add_root(roots);
  Resize(64, 64);
}

void DrawTest::TearDown()
{
  if (roots.dc) delete roots.dc;
  if (roots.bitmap) delete roots.bitmap;
  roots = {};
  GC_remove_root(roots);
  ToolkitTest::TearDown();
}

void DrawTest::Resize(int w, int h)
{
  // The context goes before the bitmap it has selected.
  if (roots.dc) delete roots.dc;
  if (roots.bitmap) delete roots.bitmap;
  roots.bitmap = MakeDibBitmap(w, h, &bits);
  roots.dc = new nyMemoryDC();
  roots.dc->SetBitmap(roots.bitmap);
  width = w;
  height = h;
}

unsigned DrawTest::Pixel(int x, int y)
{
  // GDI may batch drawing calls, so they are flushed before the memory is read directly.
  GdiFlush();
  // At width 64, Pixel(5, 2) reads bits[133]; the mask drops the unused top byte.
  return bits[y * width + x] & 0xFFFFFF;
}

int DrawTest::Count(unsigned colour, int x0, int y0, int x1, int y1)
{
  GdiFlush();
  int n = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++) n += (bits[y * width + x] & 0xFFFFFF) == colour;
  return n;
}

void DrawTest::Fill(unsigned colour)
{
  GdiFlush();
  for (int i = 0; i < width * height; i++) bits[i] = colour;
}
