/* Where the memory of deep non-tail recursion goes: runs the recursions of
   deep.scm in the embedded runtime and prints, at the deepest frame and
   after the return, the collector's heap, the bytes in use and those still
   live after a collection, next to the process's resident and committed
   memory. */
#include "scheme.h"

#include <stdio.h>
#include <windows.h>
#include <psapi.h>

static double mb(size_t bytes) { return (double)bytes / (1024.0 * 1024.0); }

static void snapshot(const char *where) {
  size_t in_use = GC_in_use_bytes();
  GC_collect_now();
  PROCESS_MEMORY_COUNTERS pmc;
  pmc.cb = sizeof pmc;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  printf("%-20s heap %6.1f  in use %6.1f  live %6.1f  resident %6.1f  committed %6.1f  peak resident %6.1f MB\n",
         where, mb(GC_get_heap_size()), mb(in_use), mb(GC_in_use_bytes()), mb(pmc.WorkingSetSize),
         mb(pmc.PagefileUsage), mb(pmc.PeakWorkingSetSize));
  fflush(stdout);
}

static const char *probe_name;
static int probe_count;

/* Called at the deepest frame of each recursion. */
static Scheme_Object *probe(int argc, Scheme_Object **argv) {
  char where[32];
  snprintf(where, sizeof where, "%s %d deepest", probe_name, ++probe_count);
  snapshot(where);
  return scheme_make_integer(0);
}

/* Three recursions through deep.scm's `repeat`, which keeps the previous
   result while the next one runs. */
static void run(Scheme_Env *env, const char *name, const char *expr) {
  probe_name = name;
  probe_count = 0;
  scheme_eval_string(expr, env);
  char where[32];
  snprintf(where, sizeof where, "%s returned", name);
  snapshot(where);
}

int main(void) {
  GC_registered_statics_only = 1; /* before the first allocation, as in lumex */
  Scheme_Env *env = scheme_basic_env();
  scheme_add_global("probe", scheme_make_primitive_with_arity(probe, "probe", 0, 0), env);
  scheme_eval_string("(define (count-up n) (if (= n 0) (probe) (+ 1 (count-up (- n 1)))))", env);
  scheme_eval_string("(define (build n) (if (= n 0) (begin (probe) '()) (cons n (build (- n 1)))))", env);
  scheme_eval_string("(define (repeat k thunk)"
                     "  (let loop ((i 1) (r (thunk))) (if (= i k) r (loop (+ i 1) (thunk)))))",
                     env);
  snapshot("started");
  run(env, "count-up", "(repeat 3 (lambda () (count-up 1000000)))");
  run(env, "build", "(length (repeat 3 (lambda () (build 1000000))))");
  snapshot("end");
  return 0;
}
