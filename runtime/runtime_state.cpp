/* The runtime's state record and its one root registration. */
#include "runtime/runtime_state.h"

#include "toolkit/windows/application.h"

namespace {

RuntimeState state;

bool register_state() {
  GC_add_root(state);
  GC_add_root(nyTheApp);
  return true;
}

}  // namespace

RuntimeState &runtime_state(void) {
  static const bool registered = register_state();
  (void)registered;
  return state;
}
