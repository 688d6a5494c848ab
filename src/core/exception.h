/* Exceptions: the fixed hierarchy and the raise core.

   Exceptions are structure instances of 30 fixed types rooted at `exn`;
   slot 0 is the message (an immutable string), slot 1 the continuation
   marks, then the fields of each generation from the root down.

   Error display states of a thread (error_display_state): 0 normal, 1 an
   error text is being displayed, 2 the error escape handler runs, 5 errors
   escape at once without being shown. exception_handler_state is 1 exactly
   while the current exception handler runs. */
#ifndef CORE_EXCEPTION_H
#define CORE_EXCEPTION_H

#include "scheme_value.h"
#include "core/structure.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MZEXN_COUNT 30
#define MZEXN_MAXARGS 5

typedef struct Scheme_Exn_Info {
  int args;              /* total field count */
  Scheme_Object *type;   /* the structure type */
  Scheme_Object **names; /* type, constructor, predicate, one accessor per new field */
  int count;
  Scheme_Object **values;
} Scheme_Exn_Info;

extern Scheme_Exn_Info *scheme_exn_table;

#define SCHEME_EXN_MESSAGE(e) scheme_struct_ref(e, 0)
int scheme_is_exn(Scheme_Object *v); /* an instance of exn or a subtype */

/* Raise a value as it is; raise with the current continuation marks put in
   the exception's marks field first. Neither returns. */
void scheme_raise(Scheme_Object *v) __attribute__((noreturn));
void scheme_raise_with_marks(Scheme_Object *exn) __attribute__((noreturn));
/* Make an exception instance: message string, then the extra fields. */
Scheme_Object *scheme_make_exn(int exnid, Scheme_Object *message, Scheme_Object **extra);

/* Show an error text through error-display-handler, run error-escape-handler,
   and jump to the escape point that was current. */
void scheme_display_error_and_escape(const char *text, long len) __attribute__((noreturn));

void scheme_init_exception_handler(Scheme_Config *c);

void scheme_init_exn(Scheme_Env *env);

/* Raise an exception: index, one value per field after message and marks,
   then a format and its arguments (formatted by scheme_vsprintf). */
void scheme_raise_exn(int exnid, ...) __attribute__((noreturn));

#ifdef __cplusplus
}
#endif

#endif
