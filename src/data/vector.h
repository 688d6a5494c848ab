/* Vectors: the record, the shared empty vector, list conversions and the
   vector primitives. */
#ifndef DATA_VECTOR_H
#define DATA_VECTOR_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_vector(Scheme_Env *env);

Scheme_Object *scheme_make_vector(int n, Scheme_Object *fill);

Scheme_Object *scheme_vector_to_list(Scheme_Object *vec);

Scheme_Object *scheme_list_to_vector(Scheme_Object *list);

#ifdef __cplusplus
}
#endif

#endif
