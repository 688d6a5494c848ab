// Loads one large picture again and again, dropping each bitmap, as a
// program that shows many pictures does; prints how many loads failed,
// how many collections ran and the process's peak memory. The native
// bitmaps live outside the collector's heap: the peak stays near a few
// pictures however many are loaded.
// Usage: image_memory_bench [loads [side]]
#include <windows.h>

#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

bool __attribute__((noinline)) load_and_drop(const char* path) {
  nyBitmap* b = new nyBitmap(path, nyBITMAP_TYPE_BMP);
  return b->Ok();
}

double peak_mb() {
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PeakPagefileUsage / 1048576.0;
}

}  // namespace

int main(int argc, char** argv) {
  GC_registered_statics_only = 1;
  stand_in::install();
  GC_init();
  int loads = argc > 1 ? atoi(argv[1]) : 100;
  int side = argc > 2 ? atoi(argv[2]) : 2048;
  char path[MAX_PATH], folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  snprintf(path, sizeof path, "%simage_memory_bench.bmp", folder);
  {
    nyBitmap* picture = new nyBitmap();
    unsigned* bits;
    if (!picture->CreateDIB(side, side, &bits) || !picture->SaveFile(path, nyBITMAP_TYPE_BMP, nullptr)) {
      fprintf(stderr, "cannot write %s\n", path);
      return 1;
    }
    delete picture;
  }
  GC_word collections = GC_get_gc_no();
  int failed = 0;
  LARGE_INTEGER start, end, frequency;
  QueryPerformanceCounter(&start);
  for (int i = 0; i < loads; i++) failed += !load_and_drop(path);
  QueryPerformanceCounter(&end);
  QueryPerformanceFrequency(&frequency);
  printf("loads %d of %dx%d (%.0f MB each at the screen's depth): failed %d, collections %lu, "
         "peak %.0f MB, ms per load %.2f\n",
         loads, side, side, side * (double)side * nyDisplayDepth() / 8 / 1048576, failed,
         (unsigned long)(GC_get_gc_no() - collections), peak_mb(),
         1000.0 * (end.QuadPart - start.QuadPart) / frequency.QuadPart / loads);
  DeleteFileA(path);
  return 0;
}
