/* 10^5 draw-line calls on a bitmap-dc% from a Scheme loop, against the
   same lines drawn by C++ on the same memory context through the toolkit,
   in one run. Prints the median of 7 rounds of each and their ratio. */
#include <windows.h>

#include <cstdio>

#include "bench/bindings/gui_bench.h"
#include "bench/editor/bench_clock.h"
#include "bindings/classes.h"
#include "toolkit/draw/memory_dc.h"

namespace {

const int rounds = 7;
const int lines = 100000;

const char *const program =
    "(define bm (make-object bitmap% 200 200))"
    "(define dc (make-object bitmap-dc%))"
    "(send dc set-bitmap bm)"
    "(send dc set-pen (send the-pen-list find-or-create-pen \"black\" 1 'solid))"
    "(define (draw n) (let loop ((i 0)) (if (< i n) (begin"
    "  (send dc draw-line (modulo i 200) 0 199 (modulo i 200)) (loop (+ i 1))))))";

}  // namespace

int main() {
  Scheme_Env *env = start_gui_bench();
  scheme_eval_string_all(program, env, 1);
  nyMemoryDC *dc = bind_bitmap_dc_unwrap(scheme_eval_string("dc", env), "bench", false);
  char text[64];
  snprintf(text, sizeof text, "(draw %d)", lines);
  double scheme[rounds], native[rounds];
  /* The two kinds alternate, so that a change of the machine's load
     meets both. */
  for (int r = 0; r < rounds; r++) {
    double start = now_us();
    scheme_eval_string(text, env);
    scheme[r] = (now_us() - start) / 1000;
    start = now_us();
    for (int i = 0; i < lines; i++) dc->DrawLine((float)(i % 200), 0.0f, 199.0f, (float)(i % 200));
    native[r] = (now_us() - start) / 1000;
  }
  double s = median(scheme, rounds), n = median(native, rounds);
  std::printf("%d draw-line calls, median of %d rounds\n", lines, rounds);
  std::printf("Scheme send %8.1f ms   C++ %8.1f ms   ratio %.2f (goal: at most 2)\n", s, n, s / n);
  return 0;
}
