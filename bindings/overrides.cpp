/* Override lookup, Scheme code under override sites, and the native calls
   of method primitives that take an override's escape back to Scheme. */
#include "bindings/overrides.h"

#include "bindings/wrapper.h"

int bind_native_call_slot = -1;

namespace {

bool is_point_of(const BindNativeCall *call, const Scheme_Jmp_Buf *b) {
  return call->mine[0] == b->w[0] && call->mine[1] == b->w[4] && call->mine[2] == b->w[5];
}

/* The native call that an escape from here would reach first: the
   innermost one, when no escape point was set since it began. */
BindNativeCall *escape_target() {
  BindNativeCall *call = bind_native_call_head();
  if (!call || !is_point_of(call, &scheme_current_thread->error_buf)) return nullptr;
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

/* An error reaches an escape point with no target, after the exception
   handler reported it; a nested thread's exception targets the thread. */
bool escape_is_error() {
  Scheme_Thread *p = scheme_current_thread;
  return !p->cjs_jumping_to || (p->cjs_jumping_to == (Scheme_Object *)p && !p->cjs_is_kill);
}

/* A nested thread's exception: its handler jumps to the innermost escape
   point without reporting it. */
bool escape_is_nested_exception() {
  Scheme_Thread *p = scheme_current_thread;
  return p->cjs_jumping_to == (Scheme_Object *)p && !p->cjs_is_kill;
}

void apply_initial_handler(void *exn) {
  Scheme_Object *h = scheme_get_param(scheme_current_thread->config, MZCONFIG_INIT_EXN_HANDLER);
  Scheme_Object *argv[1] = {(Scheme_Object *)exn};
  if (h) scheme_apply_multi(h, 1, argv);
}

/* Absorbing a nested thread's exception: reported by the thread's initial
   exception handler, as the exception handler reports an error (breaks
   wait meanwhile). */
void report_nested_exception() {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *exn = p->cjs_val;
  scheme_clear_escape();
  p->suspend_break++;
  scheme_run_guarded(apply_initial_handler, exn);
  p = scheme_current_thread;
  p->suspend_break--;
  scheme_clear_escape();
}

void raise_boundary_error(void *continuation) {
  scheme_raise_exn(MZEXN_APPLICATION_CONTINUATION, (Scheme_Object *)continuation,
                   "continuation application: attempted to cross an escape continuation boundary");
}

/* An escape that is not an error and has no native call to go to: a kill
   is noted again for the thread's next step, a jump reported. */
void settle_escape() {
  Scheme_Thread *p = scheme_current_thread;
  if (p->cjs_is_kill) {
    p->running |= MZTHREAD_KILLED;
    scheme_fuel_counter = 0;
    scheme_clear_escape();
    return;
  }
  Scheme_Object *continuation = p->cjs_jumping_to;
  scheme_clear_escape();
  scheme_run_guarded(raise_boundary_error, continuation);
  scheme_clear_escape();
}

}  // namespace

namespace {

/* The generic of the method for the declaring class, made on first use. */
Scheme_Object *override_generic(Scheme_Object *declaring_class, const char *method, Scheme_Object **cache) {
  if (!*cache) {
    GC_add_root(*cache);
    *cache = scheme_make_generic_data(declaring_class, scheme_intern_symbol(method));
  }
  return *cache;
}

}  // namespace

Scheme_Object *bind_find_override(Scheme_Class_Object *wrapper, Scheme_Object *declaring_class, const char *method,
                                  Scheme_Object **cache) {
  if (!wrapper) return nullptr;
  Scheme_Object *generic = override_generic(declaring_class, method, cache);
  return generic ? scheme_apply_generic_data(generic, (Scheme_Object *)wrapper, 0) : nullptr;
}

bool bind_has_override(Scheme_Class_Object *wrapper, Scheme_Object *declaring_class, const char *method,
                       Scheme_Object **cache) {
  if (!wrapper) return false;
  Scheme_Object *generic = override_generic(declaring_class, method, cache);
  return generic && scheme_generic_data_overridden(generic, (Scheme_Object *)wrapper);
}

bool bind_run_override(void (*body)(void *data), void *data, bool guarded) {
  Scheme_Thread *p = scheme_current_thread;
  BindNativeCall *volatile target = escape_target();
  BindNativeCall *volatile saved_head = bind_native_call_head();
  volatile short saved_suspend = p->suspend_break;
  volatile short saved_absorbing = p->absorbing_break;
  /* breaks wait wherever an error would be absorbed (errors still come
     through: they end the call) */
  bool absorbing = guarded || !target;
  if (absorbing) p->suspend_break = p->absorbing_break = saved_suspend + 1;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&p->error_buf)) {
    p = scheme_current_thread;
    scheme_jmpbuf_copy(&p->error_buf, &saved);
    bind_set_native_call_head(saved_head);
    p->suspend_break = saved_suspend;
    p->absorbing_break = saved_absorbing;
    if (!absorbing || (target && !escape_is_error()))
      hold_escape(target);
    else if (escape_is_nested_exception())
      report_nested_exception();
    else if (!escape_is_error())
      settle_escape();
    return false;
  }
  body(data);
  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  bind_set_native_call_head(saved_head);
  p->suspend_break = saved_suspend;
  p->absorbing_break = saved_absorbing;
  return true;
}

namespace {

struct CallbackWork {
  Scheme_Object *argv[3];
  Scheme_Object *(*event)(void *data);
  void *data;
};

void apply_callback(void *data) {
  CallbackWork *w = (CallbackWork *)data;
  w->argv[2] = w->event(w->data);
  scheme_apply_multi(w->argv[0], 2, w->argv + 1);
}

}  // namespace

void bind_run_callback(Scheme_Object *proc, Scheme_Class_Object *wrapper, Scheme_Object *(*event)(void *data),
                       void *data) {
  if (!proc || !wrapper) return;
  CallbackWork work = {{proc, (Scheme_Object *)wrapper, nullptr}, event, data};
  bind_run_override(apply_callback, &work, true);
}

bool bind_escape_pending() {
  BindNativeCall *call = bind_native_call_head();
  return call && call->pending;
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
