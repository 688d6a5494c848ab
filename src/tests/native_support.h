/* Shared set-up of the C++ tests that drive the interpreter from native
   code: one basic environment per process, evaluation of a text with the
   raised message captured, and the process's CPU time. */
#ifndef TESTS_NATIVE_SUPPORT_H
#define TESTS_NATIVE_SUPPORT_H

#include <windows.h>

#include <string>

#include "scheme.h"

namespace native_support {

/* Only registered roots count, as in lumex; set before the first allocation. */
inline int statics_only = (GC_registered_statics_only = 1);

inline Scheme_Env *env() {
  static Scheme_Env *the_env;
  if (!the_env) {
    the_env = scheme_basic_env();
    REGISTER_SO(the_env);
  }
  return the_env;
}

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

}  // namespace native_support

#endif
