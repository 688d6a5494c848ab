/* Override lookup, Scheme code under override sites, and the native calls
   of method primitives that take an override's escape back to Scheme. */
#include "bindings/overrides.h"

#include "bindings/wrapper.h"

namespace {

/* The innermost native call of a method primitive and the Scheme thread
   it belongs to. Scheme threads switch only inside Scheme code, and every
   override puts both back when its Scheme code has ended, so the head is
   the running thread's whenever the owner is. */
BindNativeCall *head;
Scheme_Thread *owner;

bool same_point(const Scheme_Jmp_Buf *a, const Scheme_Jmp_Buf *b) {
  for (int i = 0; i < 8; i++)
    if (a->w[i] != b->w[i]) return false;
  return true;
}

/* The native call that an escape from here would reach first: the
   innermost one, when no escape point was set since it began. */
BindNativeCall *escape_target() {
  Scheme_Thread *p = scheme_current_thread;
  if (!head || owner != p || !same_point(&head->mine, &p->error_buf)) return nullptr;
  return head;
}

void hold_escape(BindNativeCall *call) {
  Scheme_Thread *p = scheme_current_thread;
  call->pending = true;
  call->pending_target = p->cjs_jumping_to;
  call->pending_value = p->cjs_val;
  call->pending_count = p->cjs_num_vals;
  call->pending_kill = p->cjs_is_kill;
}

void pop(BindNativeCall *call) {
  head = call->prev;
  owner = call->prev_owner;
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &call->saved);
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
  BindNativeCall *volatile saved_head = head;
  Scheme_Thread *volatile saved_owner = owner;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&p->error_buf)) {
    p = scheme_current_thread;
    scheme_jmpbuf_copy(&p->error_buf, &saved);
    head = saved_head;
    owner = saved_owner;
    if (target) hold_escape(target);
    return false;
  }
  body(data);
  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  head = saved_head;
  owner = saved_owner;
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

bool bind_escape_pending() { return head && owner == scheme_current_thread && head->pending; }

void bind_enter_native_call(BindNativeCall *call) {
  call->prev = head;
  call->prev_owner = owner;
  call->pending = false;
  scheme_jmpbuf_copy(&call->saved, &scheme_current_thread->error_buf);
  head = call;
  owner = scheme_current_thread;
}

void bind_leave_native_call(BindNativeCall *call) {
  pop(call);
  if (!call->pending) return;
  Scheme_Thread *p = scheme_current_thread;
  p->cjs_jumping_to = call->pending_target;
  p->cjs_val = call->pending_value;
  p->cjs_num_vals = (short)call->pending_count;
  p->cjs_is_kill = (short)call->pending_kill;
  scheme_longjmp_to_error_buf();
}

void bind_escape_native_call(BindNativeCall *call) {
  pop(call);
  scheme_longjmp_to_error_buf();
}
