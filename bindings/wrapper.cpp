/* Wrapper lifecycle: the receiver check, linking, invalidation and
   custodian shutdown. */
#include "bindings/wrapper.h"

// Keeps a Scheme wrapper and its native object pointing at each other, and records in the
// wrapper's state how that link ended. Linking sets both pointers; the death of the native object
// or a custodian shutdown clears the wrapper's pointer and makes the state negative. The error
// raised here picks its wording from that state.
void bind_raise_unusable_object(Scheme_Object *v) {
  Scheme_Class_Object *w = bind_wrapper(v);
  const char *name = scheme_get_class_name((Scheme_Object *)w->sclass, nullptr);
  if (!name) name = "unknown";
  if (w->primflag == WRAPPER_INVALIDATED)
    scheme_raise_error("attempt to use an %sobject%s (class %s)", "invalidated ", "", name);
  if (w->primflag == WRAPPER_SHUT_DOWN)
    scheme_raise_error("attempt to use an %sobject%s (class %s)", "", " shutdown by custodian", name);
  scheme_raise_error("attempt to use an uninitialized object (class %s)", name);
}

void bind_register_weak_native(Scheme_Class_Object *, void **field) {
  GC_general_register_disappearing_link(field, nullptr);
}

void bind_link(Scheme_Object *v, nyObject *native, short state, bool weak) {
  Scheme_Class_Object *w = bind_wrapper(v);
  w->primdata = native;
  w->primflag = state;
  native->wrapper = w;
  if (weak) bind_register_weak_native(w, &w->primdata);
}

void bind_peer_destroyed(nyObject *, Scheme_Class_Object *w) {
  // A negative state is final, so a wrapper already shut down keeps its -2.
  if (!w || w->primflag < 0) return;
  w->primflag = WRAPPER_INVALIDATED;
  w->primdata = nullptr;
}

void bind_shut_down_wrapper(nyObject *native) {
  Scheme_Class_Object *w = native->wrapper;
  if (!w) return;
  bind_peer_destroyed(native, w);
  // Must follow the call above, which would leave -1.
  w->primflag = WRAPPER_SHUT_DOWN;
  // With the back pointer gone, the native object's later destruction no longer reaches this
  // wrapper.
  native->wrapper = nullptr;
}
