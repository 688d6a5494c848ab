/* One scene of lines, rectangles and short texts drawn into a memory
   context over a 512 by 512 DIB section: once through the toolkit's
   drawing context, once through plain GDI calls with the same pen, brush
   and font, in one run. Prints both times and their ratio; the goal is a
   toolkit time within 1.3 times plain GDI.

   Usage: draw_bench [count [rounds]]; count items of each kind (100000),
   best of rounds (5). */
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

constexpr int kSize = 512;
const char *const kWords[] = {"abc", "Tolvin", "x = 42", "ok"};

double now_ms()
{
  static LARGE_INTEGER freq;
  if (freq.QuadPart == 0) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart * 1000.0 / freq.QuadPart;
}

/* The scene: a fixed pseudo-random sequence of coordinates. */
struct Scene {
  unsigned seed = 12345;
  int next()
  {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % kSize;
  }
};

struct Objects {
  nyBitmap *bitmap;
  nyMemoryDC *dc;
  nyPen *pen;
  nyBrush *brush;
  nyFont *font;
  nyBitmap *gdi_bitmap; /* behind the plain GDI context */
};
Objects objects; /* a registered root */

/* Which items a run draws. */
enum { kLines = 1, kRectangles = 2, kTexts = 4, kAll = 7 };

double toolkit_run(int count, int kinds)
{
  nyMemoryDC *dc = objects.dc;
  Scene s;
  double start = now_ms();
  for (int i = 0; i < count; i++) {
    int x1 = s.next(), y1 = s.next(), x2 = s.next(), y2 = s.next();
    if (kinds & kLines) dc->DrawLine((float)x1, (float)y1, (float)x2, (float)y2);
    int x = s.next(), y = s.next(), w = s.next() / 8, h = s.next() / 8;
    if (kinds & kRectangles) dc->DrawRectangle((float)x, (float)y, (float)w, (float)h);
    int tx = s.next(), ty = s.next();
    if (kinds & kTexts) dc->DrawText(kWords[i & 3], (float)tx, (float)ty, 0, 0);
  }
  GdiFlush();
  return now_ms() - start;
}

double gdi_run(HDC dc, int count, int kinds)
{
  Scene s;
  double start = now_ms();
  for (int i = 0; i < count; i++) {
    int x1 = s.next(), y1 = s.next(), x2 = s.next(), y2 = s.next();
    if (kinds & kLines) {
      MoveToEx(dc, x1, y1, nullptr);
      LineTo(dc, x2, y2);
    }
    int x = s.next(), y = s.next(), w = s.next() / 8, h = s.next() / 8;
    if (kinds & kRectangles) Rectangle(dc, x, y, x + w, y + h);
    int tx = s.next(), ty = s.next();
    const char *text = kWords[i & 3];
    if (kinds & kTexts) TextOutA(dc, tx, ty, text, (int)strlen(text));
  }
  GdiFlush();
  return now_ms() - start;
}

/* Best times of both sides over the rounds, and the line that says so. */
double compare(const char *what, HDC gdi, int count, int kinds, int rounds)
{
  double best_toolkit = 1e30, best_gdi = 1e30;
  for (int r = 0; r < rounds; r++) {
    double g = gdi_run(gdi, count, kinds);
    double t = toolkit_run(count, kinds);
    if (g < best_gdi) best_gdi = g;
    if (t < best_toolkit) best_toolkit = t;
  }
  printf("%-12s plain GDI %9.1f ms   toolkit %9.1f ms   ratio %6.3f\n", what, best_gdi, best_toolkit,
         best_toolkit / best_gdi);
  return best_toolkit / best_gdi;
}

} // namespace

int main(int argc, char **argv)
{
  GC_registered_statics_only = 1;
  GC_add_root(objects);
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  int count = argc > 1 ? atoi(argv[1]) : 100000;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;

  unsigned *bits = nullptr;
  objects.bitmap = new nyBitmap();
  objects.bitmap->CreateDIB(kSize, kSize, &bits);
  objects.dc = new nyMemoryDC();
  objects.dc->SetBitmap(objects.bitmap);
  objects.pen = nyStock.pen_list->FindOrCreatePen("NAVY", 0, nySOLID);
  objects.brush = nyStock.brush_list->FindOrCreateBrush("GOLD", nySOLID);
  objects.font = nyStock.font_list->FindOrCreateFont(10, nySWISS, nyNORMAL, nyNORMAL, 0);
  objects.dc->SetPen(objects.pen);
  objects.dc->SetBrush(objects.brush);
  objects.dc->SetFont(objects.font);

  /* Plain GDI: the same kind of context with the same native objects. */
  unsigned *gdi_bits = nullptr;
  HDC gdi = CreateCompatibleDC(nullptr);
  objects.gdi_bitmap = new nyBitmap();
  objects.gdi_bitmap->CreateDIB(kSize, kSize, &gdi_bits);
  SelectObject(gdi, objects.gdi_bitmap->native);
  SelectObject(gdi, objects.pen->GetNativePen());
  SelectObject(gdi, objects.brush->GetNativeBrush());
  SelectObject(gdi, objects.font->GetInternalFont(gdi, 1));
  SetBkMode(gdi, TRANSPARENT);

  printf("scene: %d each of lines, rectangles and short texts; best of %d rounds\n", count, rounds);
  compare("lines", gdi, count, kLines, rounds);
  compare("rectangles", gdi, count, kRectangles, rounds);
  compare("texts", gdi, count, kTexts, rounds);
  double ratio = compare("whole scene", gdi, count, kAll, rounds);
  printf("whole scene ratio %.3f: %s (goal: at most 1.3)\n", ratio, ratio <= 1.3 ? "within" : "OUTSIDE");
  DeleteDC(gdi);
  return 0;
}
