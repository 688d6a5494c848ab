/* Shared fixture of the io tests: one basic environment, and a guard that
   runs native code under an escape point and captures the error text. */
#ifndef IO_TESTS_PORT_TEST_UTIL_H
#define IO_TESTS_PORT_TEST_UTIL_H

#include <string>

#include "scheme.h"

namespace io_test {

inline Scheme_Env *env() {
  static Scheme_Env *e = nullptr;
  if (!e) {
    e = scheme_basic_env();
    REGISTER_SO(e);
  }
  return e;
}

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

inline std::string written(Scheme_Object *v) {
  long len;
  char *s = scheme_write_to_string(v, &len);
  return std::string(s, len);
}

}  // namespace io_test

#endif
