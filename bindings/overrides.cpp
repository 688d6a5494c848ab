/* Override lookup, Scheme code under override sites, and the native calls
   of method primitives that take an override's escape back to Scheme. */
#include "bindings/overrides.h"

#include "bindings/wrapper.h"

BindNativeCall *bind_native_call_head;
Scheme_Thread *bind_native_call_owner;

namespace {

bool same_point(const Scheme_Jmp_Buf *a, const Scheme_Jmp_Buf *b) {
  for (int i = 0; i < 8; i++)
    if (a->w[i] != b->w[i]) return false;
  return true;
}

/* The native call that an escape from here would reach first: the
   innermost one, when no escape point was set since it began. */
BindNativeCall *escape_target() {
  Scheme_Thread *p = scheme_current_thread;
  BindNativeCall *call = bind_native_call_head;
  if (!call || bind_native_call_owner != p || !same_point(&call->mine, &p->error_buf)) return nullptr;
  return call;
}

void hold_escape(BindNativeCall *call) {
  Scheme_Thread *p = scheme_current_thread;
  call->pending = true;
  call->pending_target = p->cjs_jumping_to;
  call->pending_value = p->cjs_val;
  call->pending_count = p->cjs_num_vals;
  call->pending_kill = p->cjs_is_kill;
}

}  // namespace

Scheme_Object *bind_find_override(Scheme_Class_Object *wrapper, Scheme_Object *declaring_class,
                                  const char *method, Scheme_Object **cache) {
  if (!wrapper) return nullptr;
  if (!*cache) {
    scheme_register_extension_global(cache, sizeof(Scheme_Object *));
    *cache = scheme_make_generic_data(declaring_class, scheme_intern_symbol(method));
    if (!*cache) return nullptr;
  }
  return scheme_apply_generic_data(*cache, (Scheme_Object *)wrapper, 0);
}

bool bind_run_override(void (*body)(void *data), void *data, bool guarded) {
  Scheme_Thread *p = scheme_current_thread;
  BindNativeCall *volatile target = guarded ? nullptr : escape_target();
  BindNativeCall *volatile saved_head = bind_native_call_head;
  Scheme_Thread *volatile saved_owner = bind_native_call_owner;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&p->error_buf)) {
    p = scheme_current_thread;
    scheme_jmpbuf_copy(&p->error_buf, &saved);
    bind_native_call_head = saved_head;
    bind_native_call_owner = saved_owner;
    if (target) hold_escape(target);
    return false;
  }
  body(data);
  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  bind_native_call_head = saved_head;
  bind_native_call_owner = saved_owner;
  return true;
}

namespace {

struct CallbackWork {
  Scheme_Object *argv[3];
};

void apply_callback(void *data) {
  CallbackWork *w = (CallbackWork *)data;
  scheme_apply_multi(w->argv[0], 2, w->argv + 1);
}

}  // namespace

void bind_run_callback(Scheme_Object *proc, Scheme_Class_Object *wrapper, Scheme_Object *event) {
  if (!proc || !wrapper) return;
  CallbackWork work = {{proc, (Scheme_Object *)wrapper, event}};
  bind_run_override(apply_callback, &work, true);
}

bool bind_escape_pending() {
  BindNativeCall *call = bind_native_call_head;
  return call && bind_native_call_owner == scheme_current_thread && call->pending;
}

void bind_raise_pending_escape(BindNativeCall *call) {
  Scheme_Thread *p = scheme_current_thread;
  p->cjs_jumping_to = call->pending_target;
  p->cjs_val = call->pending_value;
  p->cjs_num_vals = (short)call->pending_count;
  p->cjs_is_kill = (short)call->pending_kill;
  scheme_longjmp_to_error_buf();
}

void bind_escape_native_call(BindNativeCall *call) {
  bind_pop_native_call(call);
  scheme_longjmp_to_error_buf();
}
