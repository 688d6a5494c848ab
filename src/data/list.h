/* Pairs and lists: interfaces beyond scheme.h. */
#ifndef DATA_LIST_H
#define DATA_LIST_H

#ifdef __cplusplus
extern "C" {
#endif

/* Functions behind the scheme_pair_car/cdr macros (for address tables). */
Scheme_Object *(scheme_pair_car)(Scheme_Object *p);
Scheme_Object *(scheme_pair_cdr)(Scheme_Object *p);
Scheme_Object *scheme_pair_cadr(Scheme_Object *p);
Scheme_Object *scheme_pair_caddr(Scheme_Object *p);

/* A fixnum >= 0 or a positive bignum. */
int scheme_nonneg_exact_integer_p(Scheme_Object *o);
/* Decimal text of an exact integer, for messages. */
char *scheme_exact_integer_text(Scheme_Object *o);

#ifdef __cplusplus
}
#endif

#endif
