/* The support layer of the interpreter's C++ tests: one basic environment
   per process, access to globals, running native code under an escape point
   that reports what was raised, evaluating texts, compiled-code and number
   helpers. Scheme values stay in locals or registered slots (the stack is
   scanned, the C heap is not). */
#ifndef TESTS_SUPPORT_H
#define TESTS_SUPPORT_H

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <windows.h>

#include <functional>
#include <string>

#include "scheme.h"

namespace test_support {

/* Only registered roots count, as in the shipped programs; set before the
   first allocation. */
inline int statics_only = (GC_registered_statics_only = 1);

inline Scheme_Env *env() {
  static Scheme_Env *e = nullptr;
  if (!e) {
    e = scheme_basic_env();
    REGISTER_SO(e);
  }
  return e;
}

inline Scheme_Object *global(const char *name) { return scheme_lookup_global(scheme_intern_symbol(name), env()); }

inline Scheme_Object *sym(const char *name) { return scheme_intern_exact_symbol(name, (int)strlen(name)); }

inline Scheme_Object *str(const char *s) { return scheme_make_string(s); }

inline std::string written(Scheme_Object *v) {
  long len;
  char *s = scheme_write_to_string(v, &len);
  return std::string(s, len);
}

/* What an escape left behind. */
struct Raised {
  bool raised = false;
  int exnid = -1;
  std::string message;
  Scheme_Object *exn = nullptr;
  Scheme_Object *field(int i) const { return scheme_struct_ref(exn, i); }
};

inline Scheme_Object *&recorded() {
  static Scheme_Object *r = nullptr;
  static bool registered = false;
  if (!registered) {
    REGISTER_SO(r);
    registered = true;
  }
  return r;
}

/* The exception handler of the tests: keeps the raised value and escapes. */
inline Scheme_Object *record_and_escape(int argc, Scheme_Object **argv) {
  recorded() = argv[0];
  scheme_longjmp(&scheme_current_thread->error_buf, 1);
}

inline int exn_index_of(Scheme_Object *e) {
  int best = -1, depth = -1;
  for (int i = 0; i < MZEXN_COUNT; i++) {
    Scheme_Object *t = scheme_exn_table[i].type;
    if (t && scheme_is_struct_instance(t, e) && ((Scheme_Struct_Type *)t)->depth > depth) {
      best = i;
      depth = ((Scheme_Struct_Type *)t)->depth;
    }
  }
  return best;
}

/* Runs f with an escape point of its own; reports the exception raised. */
template <class F>
Raised catch_error(F f) {
  env();
  Scheme_Thread *p = scheme_current_thread;
  static Scheme_Object *handler = nullptr;
  if (!handler) {
    REGISTER_SO(handler);
    handler = scheme_make_primitive_with_arity(record_and_escape, "record-and-escape", 1, 1);
  }
  Scheme_Object *old_handler = scheme_get_param(p->config, MZCONFIG_EXN_HANDLER);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, handler);
  static Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  recorded() = nullptr;
  Raised r;
  if (scheme_setjmp(&p->error_buf)) {
    p = scheme_current_thread;
    scheme_jmpbuf_copy(&p->error_buf, &saved);
    scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, old_handler);
    r.raised = true;
    r.exn = recorded();
    if (r.exn && scheme_is_exn(r.exn)) {
      r.exnid = exn_index_of(r.exn);
      Scheme_Object *m = SCHEME_EXN_MESSAGE(r.exn);
      if (SCHEME_STRINGP(m)) r.message.assign(SCHEME_STR_VAL(m), SCHEME_STRLEN_VAL(m));
    }
    return r;
  }
  f();
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, old_handler);
  return r;
}

/* Sets error-print-width for one scope. */
struct PrintWidth {
  Scheme_Object *old;
  explicit PrintWidth(long w) {
    env();
    old = scheme_get_param(scheme_current_thread->config, MZCONFIG_ERROR_PRINT_WIDTH);
    scheme_set_param(scheme_current_thread->config, MZCONFIG_ERROR_PRINT_WIDTH, scheme_make_integer(w));
  }
  ~PrintWidth() { scheme_set_param(scheme_current_thread->config, MZCONFIG_ERROR_PRINT_WIDTH, old); }
};

/* Overwrites dead stack below the caller, so that stale copies of pointers
   do not keep objects alive in collection tests. */
__attribute__((noinline)) inline void scrub_stack() {
  volatile char junk[16384];
  for (unsigned i = 0; i < sizeof(junk); i++) junk[i] = 0;
}

inline void collect() {
  scrub_stack();
  scheme_collect_garbage();
}

/* ------------------------------------------------------- evaluating text */

inline std::string last_error;

inline Scheme_Object *record_error(int, Scheme_Object **argv) {
  Scheme_Object *e = argv[0];
  last_error = scheme_is_exn(e) ? SCHEME_STR_VAL(SCHEME_EXN_MESSAGE(e)) : "non-exception raised";
  scheme_longjmp(&scheme_current_thread->error_buf, 1);
}

/* Evaluates every expression of the text; null when an error escaped. */
inline Scheme_Object *run(const char *text) {
  env();
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  Scheme_Object *old_handler = scheme_get_param(p->config, MZCONFIG_EXN_HANDLER);
  static Scheme_Object *handler;
  if (!handler) {
    REGISTER_SO(handler);
    handler = scheme_make_primitive_with_arity(record_error, "record-error", 1, 1);
  }
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, handler);
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  Scheme_Object *volatile v = nullptr;
  last_error.clear();
  if (!scheme_setjmp(&p->error_buf)) v = scheme_eval_string_all(text, env(), 1);
  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, old_handler);
  return v;
}

/* What write prints for the text's last value, or the error. */
inline std::string eval_text(const char *text) {
  Scheme_Object *v = run(text);
  if (!v) return "<error: " + last_error + ">";
  long len;
  char *s = scheme_write_to_string(v, &len);
  return std::string(s, len);
}

/* User plus kernel time of this process, in milliseconds. */
inline double process_cpu_ms() {
  FILETIME c, e, k, u;
  GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
  ULARGE_INTEGER kk, uu;
  kk.LowPart = k.dwLowDateTime;
  kk.HighPart = k.dwHighDateTime;
  uu.LowPart = u.dwLowDateTime;
  uu.HighPart = u.dwHighDateTime;
  return (double)(kk.QuadPart + uu.QuadPart) / 10000.0;
}

/* ------------------------------------------------------ compiled code */

inline Scheme_Object *&slot(int i) {
  static Scheme_Object *slots[8];
  static bool registered = false;
  if (!registered) {
    scheme_register_static(slots, sizeof(slots));
    registered = true;
  }
  return slots[i];
}

/* Runs f() as Scheme code runs: inside the top-level runner, where deep
   recursion continues on a fresh native stack. */
inline std::function<void()> *&pending() {
  static std::function<void()> *f = nullptr;
  return f;
}

inline Scheme_Object *run_pending() {
  std::function<void()> *f = pending();
  pending() = nullptr;
  (*f)();
  return scheme_void;
}

template <class F>
void as_scheme_code(F f) {
  std::function<void()> fn = f;
  pending() = &fn;
  scheme_top_level_run(run_pending, 0);
}

inline Scheme_Object *read_text(const std::string &text) {
  return scheme_read(scheme_make_sized_string_input_port(text.data(), (long)text.size()));
}

inline Scheme_Object *compile_text(const std::string &text) { return scheme_compile(read_text(text), env(), 1); }

/* The bytes `write` gives for a compiled expression. */
inline std::string compiled_bytes(Scheme_Object *code) {
  long len;
  char *s = scheme_write_compiled(code, &len);
  return std::string(s, len);
}

/* Reads one datum with compiled code accepted. */
inline Scheme_Object *read_compiled_text(const std::string &bytes) {
  Scheme_Object *port = scheme_make_sized_string_input_port(bytes.data(), (long)bytes.size());
  return scheme_internal_read(port, 1, scheme_current_config());
}

inline std::string bytes(std::initializer_list<int> l) {
  std::string s;
  for (int b : l) s += (char)(unsigned char)b;
  return s;
}

/* -------------------------------------------------- error display capture */

inline Scheme_Object *&captured() {
  static Scheme_Object *msg = nullptr;
  static bool registered = false;
  if (!registered) {
    REGISTER_SO(msg);
    registered = true;
  }
  return msg;
}

inline Scheme_Object *capture_display(int, Scheme_Object **argv) {
  captured() = argv[0];
  return scheme_void;
}

/* Runs f(data); returns true and sets *message when an error escaped. */
inline bool raises(void (*f)(void *), void *data, std::string *message) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  Scheme_Object *old = scheme_get_param(p->config, MZCONFIG_ERROR_DISPLAY_HANDLER);
  static Scheme_Object *capture = nullptr;
  if (!capture) {
    REGISTER_SO(capture);
    capture = scheme_make_primitive_with_arity(capture_display, "capture-display", 1, 1);
  }
  scheme_set_param(p->config, MZCONFIG_ERROR_DISPLAY_HANDLER, capture);
  captured() = nullptr;
  volatile bool raised = false;
  if (scheme_setjmp(&p->error_buf))
    raised = true;
  else
    f(data);
  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  scheme_set_param(p->config, MZCONFIG_ERROR_DISPLAY_HANDLER, old);
  if (raised && message) {
    Scheme_Object *m = captured();
    *message = (m && SCHEME_STRINGP(m)) ? std::string(SCHEME_STR_VAL(m), SCHEME_STRLEN_VAL(m)) : std::string("?");
  }
  return raised;
}

/* --------------------------------------------------------------- numbers */

/* Makes the basic environment before the first test. */
class BasicEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { env(); }
};

/* The number a text reads as (radix 10, decimals inexact), or #f. */
inline Scheme_Object *num(const char *s, int radix = 10) {
  return scheme_read_number(s, -1, 0, 0, 1, radix, 0, NULL, NULL, 0);
}

/* The exact value of a text, as "#e" would read it. */
inline Scheme_Object *exact_num(const char *s, int radix = 10) {
  return scheme_read_number(s, -1, 0, 1, 1, radix, 0, NULL, NULL, 0);
}

inline std::string text(Scheme_Object *o, int radix = 10) { return scheme_number_to_string(radix, o); }

inline Scheme_Object *prim(const char *name) {
  Scheme_Object *p = scheme_lookup_global(scheme_intern_symbol(name), env());
  EXPECT_TRUE(p && SCHEME_PRIMP(p)) << name;
  return p;
}

inline Scheme_Object *call(const char *name, Scheme_Object *a) {
  Scheme_Object *args[1] = {a};
  return ((Scheme_Primitive_Proc *)prim(name))->prim_val(1, args);
}

inline Scheme_Object *call(const char *name, Scheme_Object *a, Scheme_Object *b) {
  Scheme_Object *args[2] = {a, b};
  return ((Scheme_Primitive_Proc *)prim(name))->prim_val(2, args);
}

inline Scheme_Object *to_exact(Scheme_Object *o) { return scheme_inexact_to_exact(1, &o); }
inline Scheme_Object *dbl(double d) { return scheme_make_double(d); }

/* The double nearest to the exact real x, ties to even, decided in exact
   arithmetic against d's neighbours. */
inline ::testing::AssertionResult nearest_double(Scheme_Object *x, double d) {
  if (!isfinite(d)) return ::testing::AssertionFailure() << "not finite: " << d;
  double lo = nextafter(d, -INFINITY), hi = nextafter(d, INFINITY);
  Scheme_Object *dx = to_exact(dbl(d));
  Scheme_Object *err = scheme_bin_minus(x, dx);
  Scheme_Object *abs_err = call("abs", err);
  for (double n : {lo, hi}) {
    if (!isfinite(n)) continue;
    Scheme_Object *other = call("abs", scheme_bin_minus(x, to_exact(dbl(n))));
    if (scheme_bin_lt(other, abs_err))
      return ::testing::AssertionFailure()
             << text(x) << " is nearer to " << text(dbl(n)) << " than to " << text(dbl(d));
    if (scheme_bin_eq(other, abs_err)) {
      uint64_t bits;
      memcpy(&bits, &d, 8);
      if (bits & 1) return ::testing::AssertionFailure() << text(x) << ": tie not to even, got " << text(dbl(d));
    }
  }
  return ::testing::AssertionSuccess();
}

inline bool same_bits(double a, double b) { return !memcmp(&a, &b, sizeof(double)); }

}  // namespace test_support

#endif
