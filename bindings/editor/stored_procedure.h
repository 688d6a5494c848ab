/* One application of a procedure that the editor engine stores and calls
   back (keymap functions, clickbacks, word breaks, undo steps), under the
   escape rules of an unguarded override: an escape goes to the binding
   primitive that drove the engine, or ends here when none did. */
#ifndef BINDINGS_EDITOR_STORED_PROCEDURE_H
#define BINDINGS_EDITOR_STORED_PROCEDURE_H

#include "bindings/overrides.h"

namespace binding {

struct StoredCall {
  Scheme_Object *proc;
  int argc;
  Scheme_Object *argv[4];
  bool multi; /* multiple values allowed */
  Scheme_Object *result;
};

/* The procedure's result, or #f after an escape. */
inline Scheme_Object *apply_stored(StoredCall &call) {
  auto body = [](void *data) {
    StoredCall *c = (StoredCall *)data;
    c->result = c->multi ? scheme_apply_multi(c->proc, c->argc, c->argv) : scheme_apply(c->proc, c->argc, c->argv);
  };
  call.result = scheme_false;
  if (!bind_run_override(body, &call, false)) return scheme_false;
  return call.result;
}

}  // namespace binding

#endif
