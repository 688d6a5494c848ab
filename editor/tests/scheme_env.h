/* The interpreter for tests that call Scheme: one environment for the
   program, made on first use (the interpreter keeps it reachable), with
   the primitive (run-native) that runs a native body. */
#ifndef EDITOR_TESTS_SCHEME_ENV_H
#define EDITOR_TESTS_SCHEME_ENV_H

#include <functional>
#include <string>

#include "scheme.h"

Scheme_Env *editor_test_env();
Scheme_Object *editor_test_eval(const char *text);
/* Runs body under a Scheme exn:misc handler: the error's message, or ""
   when nothing was raised. */
std::string scheme_error_of(std::function<void()> body);
/* The body that (run-native) runs from now on. */
void set_native_body(std::function<void()> body);

#endif
