/* The object root's notice that a wrapped native object dies; the runtime
   installs it in the toolkit's table of services. */
#include "bindings/wrapper.h"

void bind_wrapper_native_destroyed(Scheme_Class_Object *w) {
  w->primflag = WRAPPER_INVALIDATED;
  w->primdata = nullptr;
}
