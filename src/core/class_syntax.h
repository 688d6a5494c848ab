/* The class* form with names: its checks, its compilation into a class
   template run by the "dc" node, and its expansion. */
#ifndef CORE_CLASS_SYNTAX_H
#define CORE_CLASS_SYNTAX_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_class_syntax(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
