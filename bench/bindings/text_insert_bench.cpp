/* 1 MB inserted into a text% from Scheme in pieces of 10 characters
   (send t insert piece), against the same inserts on the native text
   editor in C++, in one run. Runs 15 interleaved rounds of the two
   (after one not counted), then 15 rounds of the other rows below, each
   round with a run of both inserts of its own for their figures; a
   round's ratio is of the means of two inserting runs of each, in the
   order Scheme, native, native, Scheme, and each figure is printed as its
   median over the rounds with the middle half and the extremes.
   The rows: the two inserts and their ratio; the same Scheme loop
   without the inserts; the same loop inserting through a bare primitive
   into the text%'s editor (no send, no binding: what the ratio can come
   down to), and what send and the binding add per call over it; the
   inserts by send's primitive named as a global, (send/proc t 'insert
   piece), which the evaluator applies in place as it does the bare
   primitive, where the operator of send's expansion is a constant; the
   inserts into a Scheme subclass that overrides nothing, as the class
   library's text% is; last, the inserts into a text% by send's primitive
   called from C++ as the evaluator calls it (send and the binding
   without the evaluator: what the Scheme inserts take over it is the
   evaluator's). With the arguments "profile fill" it runs only the
   inserts from Scheme, 40 times, for a sampling profiler or a counter
   ("profile native", "profile idle", "profile bare", "profile
   global-send", "profile fill-plain" and "profile send-from-c" the
   others); with "least", the least of 25 rounds of the rows that split
   the Scheme inserts' time. The text of each inserting loop is checked to
   hold 1 MB. */
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bench/editor/bench_clock.h"
#include "bindings/class_making.h"
#include "bindings/classes.h"
#include "bindings/wrapper.h"
#include "editor/media_edit.h"
#include "scheme.h"
#include "toolkit/draw/stock.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

/* each a run of every row; the median is the middle one */
const int rounds = 15;
const int pieces = 100000; /* of 10 characters: 1 MB */
const char piece[] = "abcdefghi ";

const char *const loop =
    "(define (fill n) (let ((t (make-object text%)) (piece \"abcdefghi \"))"
    "  (send t set-max-undo-history 0)"
    "  (let loop ((i 0)) (if (< i n) (begin (send t insert piece) (loop (+ i 1)))))"
    "  (send t last-position)))"
    "(define plain-text% (class*/names (this super-init) text% () args (sequence (apply super-init args))))"
    "(define (fill-plain n) (let ((t (make-object plain-text%)) (piece \"abcdefghi \"))"
    "  (send t set-max-undo-history 0)"
    "  (let loop ((i 0)) (if (< i n) (begin (send t insert piece) (loop (+ i 1)))))"
    "  (send t last-position)))"
    "(define (bare n) (let ((t (make-object text%)) (piece \"abcdefghi \"))"
    "  (send t set-max-undo-history 0)"
    "  (let loop ((i 0)) (if (< i n) (begin (bare-insert t piece) (loop (+ i 1)))))"
    "  (send t last-position)))"
    "(define (global-send n) (let ((t (make-object text%)) (piece \"abcdefghi \"))"
    "  (send t set-max-undo-history 0)"
    "  (let loop ((i 0)) (if (< i n) (begin (send/proc t 'insert piece) (loop (+ i 1)))))"
    "  (send t last-position)))"
    "(define (idle n) (let ((t (make-object text%)) (piece \"abcdefghi \"))"
    "  (send t set-max-undo-history 0)"
    "  (let loop ((i 0)) (if (< i n) (begin (eq? t piece) (loop (+ i 1)))))"
    "  (send t last-position)))";

/* (bare-insert t piece): the text%'s editor inserts the string, with no
   check and no native call record; applied as send is. */
Scheme_Object *bare_insert(int, Scheme_Object **argv) {
  nyMediaEdit *e = (nyMediaEdit *)bind_native_of(argv[0]);
  e->Insert((int)SCHEME_STRLEN_VAL(argv[1]), SCHEME_STR_VAL(argv[1]));
  return scheme_void;
}

Scheme_Env *make_env() {
  GC_registered_statics_only = 1;
  static RuntimeServices services = stand_in::services();
  services.bind_native_destroyed = bind_wrapper_native_destroyed;
  install_runtime_services(&services);
  Scheme_Env *env = scheme_basic_env();
  GC_add_root(env);
  InstallTable *table = make_install_table();
  bind_init(env);
  nyInitFontNameDirectory();
  nyInitColourDatabase();
  nyInitStockObjects();
  bind_object_setup(table);
  bind_editor_setup(table);
  bind_text_setup(table);
  for (int i = 0; i < table->count; i++) scheme_add_global(table->names[i], table->values[i], env);
  const Scheme_Primitive_Def bare[] = {{"bare-insert", bare_insert, 2, 2, SCHEME_PRIM_DIRECT}};
  scheme_add_primitives(bare, env);
  scheme_eval_string_all(loop, env, 1);
  return env;
}

double scheme_ms(Scheme_Env *env, const char *procedure) {
  char text[64];
  snprintf(text, sizeof text, "(%s %d)", procedure, pieces);
  double start = now_us();
  Scheme_Object *held = scheme_eval_string(text, env);
  double ms = (now_us() - start) / 1000;
  long expected = strcmp(procedure, "idle") ? pieces * 10 : 0;
  if (!SCHEME_INTP(held) || SCHEME_INT_VAL(held) != expected)
    std::printf("%s: the text holds %ld characters\n", procedure, SCHEME_INTP(held) ? SCHEME_INT_VAL(held) : -1L);
  return ms;
}

/* (send/proc t 'insert piece) as the evaluator applies it, from C++. */
double send_from_cpp_ms(Scheme_Env *env) {
  Scheme_Object *argv[3] = {scheme_eval_string("(let ((t (make-object text%))) (send t set-max-undo-history 0) t)",
                                               env),
                            scheme_intern_symbol("insert"), scheme_make_sized_string((char *)piece, 10, 1)};
  Scheme_Prim send = ((Scheme_Primitive_Proc *)scheme_eval_string("send/proc", env))->prim_val;
  double start = now_us();
  for (int i = 0; i < pieces; i++) send(3, argv);
  double ms = (now_us() - start) / 1000;
  int held = ((nyMediaEdit *)bind_native_of(argv[0]))->LastPosition();
  if (held != pieces * 10) std::printf("send from C++: the text holds %d characters\n", held);
  return ms;
}

double native_ms() {
  double start = now_us();
  nyMediaEdit *t = new nyMediaEdit();
  t->SetMaxUndoHistory(0);
  for (int i = 0; i < pieces; i++) t->Insert(10, piece);
  double ms = (now_us() - start) / 1000;
  if (t->LastPosition() != pieces * 10) std::printf("native editor holds %d characters\n", t->LastPosition());
  return ms;
}

/* What one round measured, in ms; the ratio's two rows side by side. */
struct Round {
  double sent, native, idle, bare, global, plain, from_c;
  double sent_near, native_near; /* run among the other rows, for their figures */
};

/* The two sides of the ratio, in rounds of their own before the other
   rows (which leave the collector other work): each round runs the
   inserts from Scheme and the native ones twice, in the order Scheme,
   native, native, Scheme, so that a collection that falls in every other
   run and a change of load touch both sides alike. */
void run_ratio_round(Scheme_Env *env, Round &x) {
  x.sent = scheme_ms(env, "fill");
  x.native = native_ms();
  x.native = (x.native + native_ms()) / 2;
  x.sent = (x.sent + scheme_ms(env, "fill")) / 2;
}

/* The other rows, once each, and both inserts once more beside them. */
void run_other_round(Scheme_Env *env, Round &x) {
  x.native_near = native_ms();
  x.sent_near = scheme_ms(env, "fill");
  x.plain = scheme_ms(env, "fill-plain");
  x.idle = scheme_ms(env, "idle");
  x.bare = scheme_ms(env, "bare");
  x.global = scheme_ms(env, "global-send");
  x.from_c = send_from_cpp_ms(env);
}

/* The median, quartiles and extremes of a figure over the rounds. */
struct Spread {
  double least, low, median, high, most;
};

typedef double (*Figure)(const Round &);

Spread spread(const Round (&rs)[rounds], Figure figure) {
  double v[rounds];
  for (int r = 0; r < rounds; r++) v[r] = figure(rs[r]);
  std::sort(v, v + rounds);
  return {v[0], v[rounds / 4], v[rounds / 2], v[rounds - 1 - rounds / 4], v[rounds - 1]};
}

const double ns_a_call = 1e6 / pieces; /* ms a run to ns an insert */

/* The printed figures, each from one round. */
const struct {
  const char *what, *unit;
  Figure figure;
} figures[] = {
    {"text% insert from Scheme / native", "x", [](const Round &x) { return x.sent / x.native; }},
    {"text% insert from Scheme", "ms", [](const Round &x) { return x.sent; }},
    {"native", "ms", [](const Round &x) { return x.native; }},
    {"the Scheme loop alone", "ms", [](const Round &x) { return x.idle; }},
    {"(loop + native) / native", "x", [](const Round &x) { return (x.idle + x.native_near) / x.native_near; }},
    {"through a bare primitive / native", "x", [](const Round &x) { return x.bare / x.native_near; }},
    {"send and binding over the bare primitive", "ns a call",
     [](const Round &x) { return (x.sent_near - x.bare) * ns_a_call; }},
    {"send/proc as a global / native", "x", [](const Round &x) { return x.global / x.native_near; }},
    {"a Scheme subclass without overrides / native", "x", [](const Round &x) { return x.plain / x.native_near; }},
    {"send's primitive from C++ / native", "x", [](const Round &x) { return x.from_c / x.native_near; }},
    {"send and binding from C++ over native", "ns a call",
     [](const Round &x) { return (x.from_c - x.native_near) * ns_a_call; }},
    {"the evaluator's part", "ns a call", [](const Round &x) { return (x.sent_near - x.from_c) * ns_a_call; }},
};

void print_figures(const Round (&rs)[rounds]) {
  for (const auto &f : figures) {
    Spread s = spread(rs, f.figure);
    std::printf("%-44s %7.2f %-9s (middle half %.2f to %.2f, all %.2f to %.2f)\n", f.what, s.median, f.unit, s.low,
                s.high, s.least, s.most);
    if (f.figure == figures[0].figure)
      std::printf("goal: at most 1.5x; the median ratio %s it\n", s.median <= 1.5 ? "meets" : "misses");
  }
}

/* "least": the least of 25 rounds of the rows that split the Scheme
   inserts' time, steadier than a median on a loaded machine: each row's
   share in ns an insert. */
void print_least_rounds(Scheme_Env *env) {
  const int many = 25;
  double s = 1e9, n = 1e9, l = 1e9, b = 1e9, c = 1e9;
  for (int r = 0; r < many; r++) {
    s = std::min(s, scheme_ms(env, "fill"));
    n = std::min(n, native_ms());
    l = std::min(l, scheme_ms(env, "idle"));
    b = std::min(b, scheme_ms(env, "bare"));
    c = std::min(c, send_from_cpp_ms(env));
  }
  const double ns = 1e6 / pieces;
  std::printf("least of %d rounds: from Scheme %.1f ms, native %.1f ms, ratio %.2f\n", many, s, n, s / n);
  std::printf(
      "ns an insert: native %.0f, send and binding from C++ %.0f, the Scheme loop %.0f, the evaluator's "
      "application of a primitive %.0f\n",
      n * ns, (c - n) * ns, l * ns, (b - n - l) * ns);
}

}  // namespace

int main(int argc, char **argv) {
  Scheme_Env *env = make_env();
  if (argc > 1 && !strcmp(argv[1], "least")) {
    print_least_rounds(env);
    return 0;
  }
  /* "profile X": only X, 40 times, for a sampling profiler or a counter */
  if (argc > 2 && !strcmp(argv[1], "profile")) {
    for (int r = 0; r < 40; r++) {
      if (!strcmp(argv[2], "native"))
        native_ms();
      else if (!strcmp(argv[2], "send-from-c"))
        send_from_cpp_ms(env);
      else
        scheme_ms(env, argv[2]);
    }
    return 0;
  }
  Round rs[rounds];
  run_ratio_round(env, rs[0]); /* not counted: the first fills grow the heap */
  for (int r = 0; r < rounds; r++) run_ratio_round(env, rs[r]);
  for (int r = 0; r < rounds; r++) run_other_round(env, rs[r]);
  std::printf("%d inserts of 10 characters; %d interleaved rounds after one not counted\n", pieces, rounds);
  std::printf("each figure: its median over the rounds, then the middle half and all of them\n");
  print_figures(rs);
  return 0;
}
