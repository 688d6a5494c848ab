/* Builders of the start-up expressions that command-line switches queue as
   text, the test that tells a negative number from a switch, and the
   setting of the library collection paths. The texts live for the whole
   process (the queue of start-up entries keeps them). */
#ifndef RUNTIME_STARTUP_EXPRS_H
#define RUNTIME_STARTUP_EXPRS_H

#include "scheme.h"

/* Digits, optionally a point and more digits; the empty text counts. */
bool is_number_argument(const char *text);
/* (load/cd "file") */
char *make_load_cd_expr(const char *file);
/* (require-library "file" "collection") */
char *make_require_library_expr(const char *file, const char *collection);
/* Reads bytes start..end of the running executable and evaluates every
   datum there, compiled code accepted; a first "#!" line is skipped. */
char *make_embedded_code_loader_expr(const char *start, const char *end);
/* Sets current-library-collection-paths from VKLCOLLECTS, VKLHOME, the
   "collects" directory beside the executable or c:\vkl\collects; errors
   are swallowed. */
void set_collection_paths(Scheme_Env *env);

#endif
