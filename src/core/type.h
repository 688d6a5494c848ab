/* Type table, constant records, marker words and the equality predicates eq?,
   eqv?, equal? with not and boolean?. */
#ifndef CORE_TYPE_H
#define CORE_TYPE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

extern Scheme_Object *scheme_eval_waiting, *scheme_tail_call_waiting, *scheme_multiple_values;

/* Static constant records, compared by identity. */
extern Scheme_Object scheme_true_rec, scheme_false_rec, scheme_void_rec, scheme_null_rec, scheme_eof_rec,
    scheme_undefined_rec;

void scheme_init_type(Scheme_Env *env);

void scheme_init_bool(Scheme_Env *env);

short scheme_make_type(const char *name);

const char *scheme_get_type_name(short type);

int scheme_num_types(void);

void scheme_install_type_reader(short type, Scheme_Type_Reader f);

void scheme_install_type_writer(short type, Scheme_Type_Writer f);

extern Scheme_Type_Reader *scheme_type_readers;

extern Scheme_Type_Writer *scheme_type_writers;

int scheme_eq(Scheme_Object *a, Scheme_Object *b);

int scheme_eqv(Scheme_Object *a, Scheme_Object *b);

int scheme_equal(Scheme_Object *a, Scheme_Object *b);

extern Scheme_Object *scheme_not_prim;

#ifdef __cplusplus
}
#endif

#endif
