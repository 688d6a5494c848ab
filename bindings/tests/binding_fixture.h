/* What the binding tests share: one environment with the binding classes
   and the test-only thing% classes installed, and the evaluation of texts
   into what write prints or the error's message. */
#ifndef BINDINGS_TESTS_BINDING_FIXTURE_H
#define BINDINGS_TESTS_BINDING_FIXTURE_H

#include <string>

#include "bindings/install_table.h"
#include "tests/support.h"

class nyWindowBase;

namespace binding_test {

/* The environment, with every class of the install table defined. */
Scheme_Env *env();
InstallTable *table();
/* What write prints of the text's last value, or "<error: message>". */
std::string eval(const char *text);

/* A row of a table of texts and what they give. */
struct TextCase {
  const char *text;
  const char *expected;
};

/* Each case's text gives what it expects. */
void expect_cases(const TextCase *cases, size_t count);
template <size_t N>
void expect_cases(const TextCase (&cases)[N]) {
  expect_cases(cases, N);
}

/* The clipboard opens for the application's top window: a frame while
   this lives. */
struct ClipboardWindow {
  ClipboardWindow();
  ~ClipboardWindow();
  nyWindowBase *previous;
};

}  // namespace binding_test

#endif
