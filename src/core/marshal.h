/* Marshal forms of code nodes: what the compiled-code writer writes for
   syntax nodes (by their registered tags) and for the application,
   sequence, branch, let, letrec, case-lambda, with-continuation-mark and
   top-level records, and how the reader rebuilds them. The tag registry
   itself is scheme_register_syntax and its two lookups (eval.h). */
#ifndef CORE_MARSHAL_H
#define CORE_MARSHAL_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Installs the type readers and writers of the node kinds 3, 4, 5, 6, 8, 9,
   10, 11, 12, 74, 83 and 84 where no unit has installed its own. Safe to
   call more than once; the compiled-code reader and writer call it. */
void scheme_install_compiled_forms(void);

#ifdef __cplusplus
}
#endif

#endif
