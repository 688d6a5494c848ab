/* Namespaces, global buckets and their protection flags, registration of
   built-ins with their "#%" aliases, copying of built-ins into new namespaces,
   the environment primitives, and the basic environment that runs every file's
   initialisation in a fixed order. */
#ifndef CORE_ENVIRONMENT_H
#define CORE_ENVIRONMENT_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int scheme_starting_up;

Scheme_Env *scheme_basic_env(void);

/* Registration of built-ins (also binds the protected "#%" alias). */
void scheme_add_global(const char *name, Scheme_Object *val, Scheme_Env *env);

void scheme_add_global_symbol(Scheme_Object *name, Scheme_Object *val, Scheme_Env *env);

void scheme_add_global_constant(const char *name, Scheme_Object *val, Scheme_Env *env);

void scheme_add_global_constant_symbol(Scheme_Object *name, Scheme_Object *val, Scheme_Env *env);

void scheme_add_global_keyword(const char *name, Scheme_Object *val, Scheme_Env *env);

Scheme_Object *scheme_lookup_global(Scheme_Object *symbol, Scheme_Env *env);

Scheme_Bucket *scheme_global_bucket(Scheme_Object *symbol, Scheme_Env *env);

Scheme_Object *scheme_make_hash_percent_name(const char *name, int len);

Scheme_Object *scheme_make_value_cell(Scheme_Object *v);

extern Scheme_Env *scheme_builtin_env;

/* The numbered built-ins' buckets of the built-in namespace, by index
   (1 to scheme_builtin_count). */
extern Scheme_Bucket **scheme_builtin_buckets;

extern int scheme_builtin_count;

extern int scheme_no_keywords, scheme_callcc_is_callec, scheme_hash_percent_syntax_only,
    scheme_hash_percent_globals_only;

Scheme_Env *scheme_make_namespace_record(void);

void scheme_populate_namespace(Scheme_Env *env);

Scheme_Env *scheme_get_env(Scheme_Config *c);

void scheme_set_keyword(Scheme_Object *sym, Scheme_Env *env);

void scheme_remove_global_symbol(Scheme_Object *sym, Scheme_Env *env);

void scheme_remove_global(const char *name, Scheme_Env *env);

void scheme_remove_global_constant(const char *name, Scheme_Env *env);

extern Scheme_Object *scheme_read_eval_print_loop_proc;

#ifdef __cplusplus
}
#endif

#endif
