/* Override lookup and the escape rules around Scheme code that native
   code calls.

   An override site is a peer's override of a native virtual operation.
   Scheme code runs there under an escape point of the override's own, so
   an escape never crosses a native frame, let alone one of the OS:
   - a guarded override (event handlers) absorbs the escape after the
     exception handler has reported it and answers its escape default;
   - an unguarded override reached while a binding method primitive's
     native call is the thread's innermost escape point (the native
     operation that Scheme called, even through a window procedure that it
     sent a message to) hands the escape to that primitive: the override
     answers its escape default, the native operation returns normally
     (releasing what it holds), and the primitive re-raises the escape to
     its own Scheme caller. Later overrides reached before that return
     take the native default;
   - an unguarded override reached otherwise (from a window procedure, a
     timer or another OS callback under the runtime's dispatch) absorbs
     the escape as a guarded one.

   Only errors are absorbed, after the exception handler reported them.
   Any other escape out of an override (a jump to an escape continuation,
   the kill of a nested thread) is handed to the native call as above when
   there is one; otherwise a kill is noted again, so that it ends the
   thread at its next step outside the native frame, and a jump is reported
   as the escape continuation boundary error it meets. Where an error would
   be absorbed, breaks wait while the override's Scheme code runs and come
   once it returned.

   Binding method primitives run native operations inside a BindNativeCall:
   an escape point of their own, on the chain of the running Scheme thread. */
#ifndef BINDINGS_OVERRIDES_H
#define BINDINGS_OVERRIDES_H

#include <type_traits>

#include "scheme.h"

/* The Scheme procedure overriding the method in the wrapper's class, or
   null: null at once for no wrapper; null when the slot still holds the
   class's own primitive. The cache cell (initially null) keeps the
   generic for the declaring class; it is registered as a root when it is
   first filled. */
Scheme_Object *bind_find_override(Scheme_Class_Object *wrapper, Scheme_Object *declaring_class, const char *method,
                                  Scheme_Object **cache);

/* True when the wrapper's class overrides the method in Scheme, whether
   or not the override has its value yet: a class's answer, which never
   changes. The cache as for bind_find_override. */
bool bind_has_override(Scheme_Class_Object *wrapper, Scheme_Object *declaring_class, const char *method,
                       Scheme_Object **cache);

/* Runs an override's Scheme work, body(data): applying the procedure and
   converting its result. True when it returned; false when an escape
   ended it (see above). */
bool bind_run_override(void (*body)(void *data), void *data, bool guarded);

/* The native callback of a control or a menu: under an escape point (as a
   guarded override) wraps the event, event(data), and applies proc to the
   object's wrapper and it, dropping the result; an escape while wrapping is
   caught there too. Nothing without a wrapper or a proc. */
void bind_run_callback(Scheme_Object *proc, Scheme_Class_Object *wrapper, Scheme_Object *(*event)(void *data),
                       void *data);

/* True while a native call of this thread holds an escape for its caller:
   overrides then take the native default without calling Scheme. */
bool bind_escape_pending();

/* One native call of a method primitive (a stack record). */
struct BindNativeCall {
  BindNativeCall *prev;
  Scheme_Jmp_Buf saved; /* the caller's escape point */
  /* this call's own, as far as telling it from any other point: its frame
     pointer, stack pointer and resume address (words 0, 4 and 5) */
  intptr_t mine[3];
  bool pending;         /* an override's escape to re-raise */
  Scheme_Object *pending_target;
  Scheme_Object *pending_value;
  int pending_count;
  int pending_kill;
};

/* Each Scheme thread has a chain of its own, innermost call first, in its
   thread-local slot bind_native_call_slot (taken by bind_init): Scheme
   threads may switch inside a native call, and the calls of two threads
   need not end in the reverse order of their beginnings. A nested thread
   starts on its nester's chain, which is the innermost there while it
   runs. */
extern int bind_native_call_slot;

/* (unsigned: no slot before bind_init; a thread without locals has an
   empty chain, so clearing it allocates nothing) */
inline BindNativeCall *bind_native_call_head() {
  Scheme_Thread *p = scheme_current_thread;
  unsigned slot = (unsigned)bind_native_call_slot;
  return slot < (unsigned)p->user_tls_size ? (BindNativeCall *)p->user_tls[slot] : nullptr;
}

inline void bind_set_native_call_head(BindNativeCall *call) {
  Scheme_Thread *p = scheme_current_thread;
  unsigned slot = (unsigned)bind_native_call_slot;
  if (slot < (unsigned)p->user_tls_size)
    p->user_tls[slot] = call;
  else if (call && bind_native_call_slot >= 0)
    scheme_set_thread_local(bind_native_call_slot, call);
}

inline void bind_enter_native_call(BindNativeCall *call) {
  call->prev = bind_native_call_head();
  call->pending = false;
  scheme_jmpbuf_copy(&call->saved, &scheme_current_thread->error_buf);
  bind_set_native_call_head(call);
}

inline void bind_pop_native_call(BindNativeCall *call) {
  bind_set_native_call_head(call->prev);
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &call->saved);
}

/* Re-raises the escape that an override handed to the call. */
void bind_raise_pending_escape(BindNativeCall *call) __attribute__((noreturn));

/* Pops the call; re-raises a pending escape. */
inline void bind_leave_native_call(BindNativeCall *call) {
  bind_pop_native_call(call);
  if (call->pending) bind_raise_pending_escape(call);
}

/* Pops the call after an escape out of it and jumps on. */
void bind_escape_native_call(BindNativeCall *call) __attribute__((noreturn));

/* Runs f() as a native call of a method primitive and answers its result. */
template <class F>
inline auto bind_call_native(F &&f) -> decltype(f()) {
  BindNativeCall call;
  bind_enter_native_call(&call);
  if (scheme_setjmp(&scheme_current_thread->error_buf)) bind_escape_native_call(&call);
  const intptr_t *set = scheme_current_thread->error_buf.w;
  call.mine[0] = set[0], call.mine[1] = set[4], call.mine[2] = set[5];
  if constexpr (std::is_void_v<decltype(f())>) {
    f();
    bind_leave_native_call(&call);
  } else {
    auto r = f();
    bind_leave_native_call(&call);
    return r;
  }
}

#endif
