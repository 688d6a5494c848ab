/* Signed units: the keywords whose transformers come from the signed-unit
   library (loaded on first use), and `verify-signature-match`. */
#ifndef CORE_SIGNED_UNIT_H
#define CORE_SIGNED_UNIT_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Signed units (the unitsig keywords and verify-signature-match). */
void scheme_init_unitsig(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
