/* Pairs and lists: interfaces beyond scheme.h. */
#ifndef DATA_LIST_H
#define DATA_LIST_H

#include "scheme_value.h"
#include "core/type.h"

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

void scheme_init_list(Scheme_Env *env);

Scheme_Object *scheme_make_pair(Scheme_Object *car, Scheme_Object *cdr);

/* scheme_make_pair in line, for loops that make a pair a step. */
static inline Scheme_Object *scheme_make_pair_in_line(Scheme_Object *car, Scheme_Object *cdr) {
  Scheme_Pair *p = MALLOC_ONE(Scheme_Pair);
  p->so.type = scheme_pair_type;
  p->car = car;
  p->cdr = cdr;
  return (Scheme_Object *)p;
}

Scheme_Object *scheme_make_immutable_pair(Scheme_Object *car, Scheme_Object *cdr);

Scheme_Object *scheme_list_from_array(int count, Scheme_Object **values);

Scheme_Object *scheme_make_list_n(int n);

int scheme_list_length(Scheme_Object *list);

int scheme_proper_list_length(Scheme_Object *list);

/* scheme_proper_list_length in line, for callers of short lists: the
   length, or -1 for a list that is improper or cyclic. */
static inline int scheme_proper_list_length_in_line(Scheme_Object *list) {
  Scheme_Object *slow = list;
  int n = 0;
  while (SCHEME_PAIRP(list)) {
    list = SCHEME_CDR(list);
    n++;
    if (!SCHEME_PAIRP(list)) break;
    list = SCHEME_CDR(list);
    n++;
    slow = SCHEME_CDR(slow);
    if (list == slow) return -1;
  }
  return SCHEME_NULLP(list) ? n : -1;
}

Scheme_Object *scheme_map_syntax_list(const char *form, Scheme_Object *(*f)(Scheme_Object *, void *),
                                      Scheme_Object *list, void *data);

Scheme_Object *scheme_map_list(Scheme_Object *(*f)(Scheme_Object *), Scheme_Object *list);

Scheme_Object *scheme_append_lists(Scheme_Object *list, Scheme_Object *tail);

Scheme_Object *scheme_make_box(Scheme_Object *v);

Scheme_Object *scheme_unbox(Scheme_Object *box);

void scheme_set_box(Scheme_Object *box, Scheme_Object *v);

Scheme_Object *scheme_make_weak_box(Scheme_Object *v);

#ifdef __cplusplus
}
#endif

#endif
