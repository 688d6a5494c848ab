/* The tests' interpreter environment and its (run-native) primitive. */
#include "editor/tests/scheme_env.h"

namespace {

// Keeps one environment, made on first use, in which the run-native primitive calls whichever body
// was stored last.
std::function<void()> native_body;

Scheme_Object *run_native(int, Scheme_Object **) {
  native_body();
  return scheme_false;
}

}  // namespace

Scheme_Env *editor_test_env() {
  static Scheme_Env *env = nullptr;
  if (!env) {
    env = scheme_basic_env();
    scheme_add_global("run-native", scheme_make_primitive_with_arity(run_native, "run-native", 0, 0), env);
  }
  return env;
}

Scheme_Object *editor_test_eval(const char *text) { return scheme_eval_string(text, editor_test_env()); }

std::string scheme_error_of(std::function<void()> body) {
  // Stored before the evaluation, because run-native looks the body up only when called; it stays
  // in place afterwards.
  native_body = body;
  return SCHEME_STR_VAL(editor_test_eval("(with-handlers ((exn:misc? exn-message)) (run-native) \"\")"));
}

void set_native_body(std::function<void()> body) { native_body = body; }
