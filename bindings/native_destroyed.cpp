/* The object root's notice that a wrapped native object dies. Alone in its
   file: the toolkit's own tests link a stand-in of it. */
#include "bindings/wrapper.h"

void bind_native_destroyed(Scheme_Class_Object *w) {
  w->primflag = WRAPPER_INVALIDATED;
  w->primdata = nullptr;
}
