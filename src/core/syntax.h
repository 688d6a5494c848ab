/* Core syntactic forms: each has a compiler (producing compile-time code for
   the linker) and an expander (producing source with `#%` keywords). Also the
   registry of syntax-node executors by tag, and the let-family linker. */
#ifndef CORE_SYNTAX_H
#define CORE_SYNTAX_H

#include "scheme_value.h"
#include "core/eval.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_syntax(Scheme_Env *env);

Scheme_Object *scheme_make_syntax(Scheme_Syntax_Compiler c, Scheme_Syntax_Expander e);

Scheme_Object *scheme_make_macro(short type, Scheme_Object *val);

void scheme_register_syntax(const char *tag, Scheme_Syntax_Executer f, int offset);

Scheme_Object *scheme_find_syntax_name(Scheme_Syntax_Executer f, int *offset);

Scheme_Syntax_Executer scheme_find_syntax_executor(Scheme_Object *tag);

void scheme_set_global_bucket(const char *who, Scheme_Bucket *b, Scheme_Object *val, int set_undef);

void scheme_init_cond_override(Scheme_Env *env);

extern Scheme_Object *scheme_compiled_void_code; /* the shared void node */

Scheme_Object *scheme_void_executer(Scheme_Object *data);

Scheme_Object *scheme_link_let_void(Scheme_Object *code, Scheme_Link_Info *info);

/* A linked node that sets count frame slots from `position` up (through
   their cells when autobox) to the values of `value`, then runs body. */
Scheme_Object *scheme_make_let_value(int count, int position, int autobox, Scheme_Object *value, Scheme_Object *body);

#ifdef __cplusplus
}
#endif

#endif
