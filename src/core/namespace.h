/* make-namespace with its option symbols (and options added by other parts of
   the system), namespace? and the current-namespace parameter. */
#ifndef CORE_NAMESPACE_H
#define CORE_NAMESPACE_H

#include "scheme_value.h"
#include "core/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_add_namespace_option(Scheme_Object *symbol, Scheme_Namespace_Populate f);

Scheme_Object *scheme_make_namespace(int argc, Scheme_Object **argv);

void scheme_init_namespace_prims(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
