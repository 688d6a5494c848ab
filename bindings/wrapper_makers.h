/* The wrapper-maker table: native type number -> the wrap function of the
   most specific Scheme class for natives of that type.

   201 slots of open addressing (every key 0 when empty): the home slot of
   type t is t mod 201, a collision moves on by 17 slots; 17 and 201 share
   no factor, so a probe visits every slot. Filled by the class set-ups,
   read afterwards; no removal. */
#ifndef BINDINGS_WRAPPER_MAKERS_H
#define BINDINGS_WRAPPER_MAKERS_H

#include "scheme.h"

class nyObject;

typedef Scheme_Object *(*BindWrapFunction)(nyObject *native);

const int WRAPPER_MAKER_SLOTS = 201;
const int WRAPPER_MAKER_STEP = 17;

struct WrapperMakerEntry {
  long type; /* 0: empty */
  BindWrapFunction wrap;
};

struct WrapperMakerTable {
  WrapperMakerEntry slots[WRAPPER_MAKER_SLOTS];
};

/* Made by bind_init. */
extern WrapperMakerTable *wrapper_maker_table;

void bind_clear_wrapper_makers();
/* A second registration of a type replaces the first. */
void bind_register_wrapper_maker(BindWrapFunction wrap, long type);
/* The wrapper the registered function makes, or null without an entry. */
Scheme_Object *bind_wrap_by_type(nyObject *native, long type);
/* The registered function, or null. */
BindWrapFunction bind_find_wrapper_maker(long type);

#endif
