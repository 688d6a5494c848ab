/* Shared set-up for the C++ tests of values, errors, procedures, symbols,
   tables and lists: one basic environment per process, access to globals,
   and capture of raised exceptions. */
#ifndef FOUND_SUPPORT_H
#define FOUND_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "scheme.h"

namespace found {

/* Only registered roots count, as in the shipped programs; set before the
   first allocation. */
inline int statics_only = (GC_registered_statics_only = 1);

inline Scheme_Env *env() {
  static Scheme_Env *e = nullptr;
  if (!e) e = scheme_basic_env();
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

}  // namespace found

#endif
