/* Wrapper records: the link between a Scheme instance of a binding class
   and the toolkit or editor object it stands for.

   A wrapper is the interpreter's object record (type 51). Its two binding
   words hold the native object (`primdata`), the state (`primflag`) and the
   initialised flag (`inited`).

   Invariants:
   - While the state is 0 or 1, the wrapper's native pointer and the native
     object's back pointer (`nyObject::wrapper`) name each other.
   - A negative state never changes back; the native pointer is then null.
     A wrapper at -2 stays at -2 when its native object dies later.
   - State 1 means the native object is the class's peer (made by the
     class's constructor); state 0 means native code made it. */
#ifndef BINDINGS_WRAPPER_H
#define BINDINGS_WRAPPER_H

#include "scheme.h"
#include "toolkit/draw/object.h"

enum { WRAPPER_SCHEME_MADE = 1, WRAPPER_NATIVE_MADE = 0, WRAPPER_INVALIDATED = -1, WRAPPER_SHUT_DOWN = -2 };

inline Scheme_Class_Object *bind_wrapper(Scheme_Object *v) { return (Scheme_Class_Object *)v; }
inline nyObject *bind_native_of(Scheme_Object *v) { return (nyObject *)bind_wrapper(v)->primdata; }
inline short bind_state_of(Scheme_Object *v) { return bind_wrapper(v)->primflag; }

/* The receiver and unwrap check: raises "attempt to use an invalidated
   object (class C)", "attempt to use an object shutdown by custodian
   (class C)" or "attempt to use an uninitialized object (class C)". */
void bind_raise_unusable_object(Scheme_Object *wrapper) __attribute__((noreturn));
inline void bind_check_object(Scheme_Object *wrapper) {
  Scheme_Class_Object *w = bind_wrapper(wrapper);
  if (w->primflag < 0 || !w->inited) bind_raise_unusable_object(wrapper);
}

/* Links wrapper and native both ways with the given state; with weak, the
   wrapper's native field becomes a disappearing link. */
void bind_link(Scheme_Object *wrapper, nyObject *native, short state, bool weak);

/* Registers the wrapper's native field as a disappearing link whose target
   is the field's own content. */
void bind_register_weak_native(Scheme_Class_Object *wrapper, void **field);

/* First thing of every peer's destructor: unless the wrapper is null or
   already negative, it becomes invalidated (-1) with a null native. */
void bind_peer_destroyed(nyObject *native, Scheme_Class_Object *wrapper);

/* Called by the object root's destructor while a wrapper is linked:
   invalidated, whatever the state was. The runtime installs it as the
   toolkit's bind_native_destroyed service. */
void bind_wrapper_native_destroyed(Scheme_Class_Object *wrapper);

/* Custodian shutdown of a window's wrapper: the peer-destroyed step, then
   state -2 and the native's back pointer cleared. */
void bind_shut_down_wrapper(nyObject *native);

#endif
