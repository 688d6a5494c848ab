/* The text editor's model at three document sizes: building a document of
   lines of 50 characters by insertion, single-character inserts and
   deletes at random positions, and position-to-line for every line. Prints
   the time per operation for each size side by side, with the growth from
   the smallest size next to the growth of the logarithm. */
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "gc.h"
#include "toolkit/windows/startup.h"

namespace {

double now_us()
{
  static LARGE_INTEGER freq;
  if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart * 1e6 / freq.QuadPart;
}

struct Figures {
  int size;
  double build_per_line, edit_per_op, query_per_line;
  unsigned long collections;
  unsigned long heap;
};

Figures run(int size, int edits)
{
  const int line_length = 50;  // 49 characters and a newline
  int lines = size / line_length;
  char line[line_length + 1];
  for (int i = 0; i < line_length - 1; i++) line[i] = 'a' + i % 26;
  line[line_length - 1] = '\n';
  line[line_length] = 0;

  nyMediaEdit *e = new nyMediaEdit();
  double t0 = now_us();
  for (int i = 0; i < lines; i++) e->Insert(line_length, line, e->LastPosition(), -1, false);
  double t1 = now_us();

  std::mt19937 rng(42);
  GC_word gcs = GC_get_gc_no();
  for (int i = 0; i < edits; i++) {
    int p = rng() % (e->LastPosition() + 1);
    if (i % 2 == 0)
      e->Insert(1, "x", p, -1, false);
    else
      e->Delete(p > 0 ? p - 1 : 0, p > 0 ? p : 1, false);
  }
  double t2 = now_us();
  gcs = GC_get_gc_no() - gcs;

  long sum = 0;
  for (int l = 0; l < e->LineCount(); l++) sum += e->PositionLine(e->LineStartPosition(l));
  double t3 = now_us();
  if (sum < 0) printf("impossible\n");
  return {size, (t1 - t0) / lines, (t2 - t1) / edits, (t3 - t2) / e->LineCount(), gcs,
          (unsigned long)GC_get_heap_size()};
}

}  // namespace

int main()
{
  GC_registered_statics_only = 1;
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  nyEditorLibraryInit();

  const int sizes[] = {10000, 100000, 1000000};
  Figures f[3];
  for (int i = 0; i < 3; i++) f[i] = run(sizes[i], 10000);

  printf("text editor model: microseconds per operation (lines of 50 characters)\n");
  printf("%-34s %12s %12s %12s\n", "document size (characters)", "10^4", "10^5", "10^6");
  printf("%-34s %12.3f %12.3f %12.3f\n", "build: insert one line at the end", f[0].build_per_line,
         f[1].build_per_line, f[2].build_per_line);
  printf("%-34s %12.3f %12.3f %12.3f\n", "10,000 random 1-char edits", f[0].edit_per_op, f[1].edit_per_op,
         f[2].edit_per_op);
  printf("%-34s %12.3f %12.3f %12.3f\n", "position-to-line, every line", f[0].query_per_line,
         f[1].query_per_line, f[2].query_per_line);
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth of log2(size) from 10^4", 1.0, log2(1e5) / log2(1e4),
         log2(1e6) / log2(1e4));
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth if it were linear", 1.0, 10.0, 100.0);
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth of the edit time", 1.0, f[1].edit_per_op / f[0].edit_per_op,
         f[2].edit_per_op / f[0].edit_per_op);
  printf("%-34s %12.2f %12.2f %12.2f\n", "growth of the query time", 1.0,
         f[1].query_per_line / f[0].query_per_line, f[2].query_per_line / f[0].query_per_line);
  printf("%-34s %12lu %12lu %12lu\n", "collections during the edits", f[0].collections, f[1].collections,
         f[2].collections);
  printf("%-34s %12lu %12lu %12lu\n", "heap after the edits (bytes)", f[0].heap, f[1].heap, f[2].heap);
  return 0;
}
