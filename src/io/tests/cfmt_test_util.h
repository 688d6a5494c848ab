/* Shared helpers of the compiled-code format tests: compiling, writing and
   reading back compiled code, and running native code under an escape
   point that captures the message of the exception raised. */
#ifndef IO_TESTS_CFMT_TEST_UTIL_H
#define IO_TESTS_CFMT_TEST_UTIL_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scheme.h"

namespace cfmt_test {

/* Only registered roots count, as in the shipped programs. */
inline int statics_only = (GC_registered_statics_only = 1);

inline Scheme_Env *env() {
  static Scheme_Env *e = nullptr;
  if (!e) {
    e = scheme_basic_env();
    REGISTER_SO(e);
  }
  return e;
}

inline Scheme_Object *&slot(int i) {
  static Scheme_Object *slots[8];
  static bool registered = false;
  if (!registered) {
    scheme_register_static(slots, sizeof(slots));
    registered = true;
  }
  return slots[i];
}

struct Outcome {
  bool raised = false;
  int exnid = -1;
  std::string message;
};

inline Scheme_Object *record_exn(int, Scheme_Object **argv) {
  slot(7) = argv[0];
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

/* Runs f() with an exception handler that records the raised value and
   escapes; the outcome tells what was raised. */
template <class F>
Outcome run(F f) {
  env();
  Outcome o;
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  static Scheme_Object *handler = nullptr;
  if (!handler) {
    REGISTER_SO(handler);
    handler = scheme_make_primitive_with_arity(record_exn, "record-exn", 1, 1);
  }
  Scheme_Object *old = scheme_get_param(p->config, MZCONFIG_EXN_HANDLER);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, handler);
  slot(7) = nullptr;
  if (scheme_setjmp(&p->error_buf)) {
    p = scheme_current_thread;
    scheme_jmpbuf_copy(&p->error_buf, &saved);
    scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, old);
    o.raised = true;
    Scheme_Object *e = slot(7);
    if (e && scheme_is_exn(e)) {
      o.exnid = exn_index_of(e);
      Scheme_Object *m = SCHEME_EXN_MESSAGE(e);
      if (SCHEME_STRINGP(m)) o.message.assign(SCHEME_STR_VAL(m), SCHEME_STRLEN_VAL(m));
    }
    return o;
  }
  f();
  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, old);
  return o;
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

inline std::string written(Scheme_Object *v) {
  long len;
  char *s = scheme_write_to_string(v, &len);
  return std::string(s, len);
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

}  // namespace cfmt_test

#endif
