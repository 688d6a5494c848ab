// Reads the same picture as GIF, BMP and JPEG through the toolkit's image
// readers and prints the milliseconds per read of each.
// Usage: image_bench picture.gif picture.bmp picture.jpg [rounds]
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

struct Roots {
  nyBitmap* bitmap;
} roots;

double now_ms() {
  LARGE_INTEGER t, f;
  QueryPerformanceCounter(&t);
  QueryPerformanceFrequency(&f);
  return 1000.0 * (double)t.QuadPart / (double)f.QuadPart;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: image_bench picture.gif picture.bmp picture.jpg [rounds]\n");
    return 2;
  }
  GC_registered_statics_only = 1;
  stand_in::install();
  GC_init();
  GC_add_root(roots);
  roots.bitmap = new nyBitmap();
  int rounds = argc > 4 ? atoi(argv[4]) : 5;
  const char* names[3] = {"gif", "bmp", "jpeg"};
  const long types[3] = {nyBITMAP_TYPE_GIF, nyBITMAP_TYPE_BMP, nyBITMAP_TYPE_JPEG};
  for (int i = 0; i < 3; i++) {
    if (!roots.bitmap->LoadFile(argv[1 + i], types[i])) {
      fprintf(stderr, "cannot read %s\n", argv[1 + i]);
      return 1;
    }
    double best = 1e30;
    for (int r = 0; r < rounds; r++) {
      double start = now_ms();
      roots.bitmap->LoadFile(argv[1 + i], types[i]);
      double took = now_ms() - start;
      if (took < best) best = took;
    }
    printf("%s %dx%d toolkit_ms %.2f\n", names[i], roots.bitmap->width, roots.bitmap->height,
           best);
  }
  return 0;
}
