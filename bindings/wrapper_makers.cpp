/* The wrapper-maker table: open addressing over 201 slots. */
#include "bindings/wrapper_makers.h"

#include <string.h>

WrapperMakerTable *wrapper_maker_table;

namespace {

/* The slot holding the type, or the empty slot where it would go; null
   when the table is full without it. */
WrapperMakerEntry *probe(long type) {
  long slot = type % WRAPPER_MAKER_SLOTS;
  if (slot < 0) slot += WRAPPER_MAKER_SLOTS;
  for (int n = 0; n < WRAPPER_MAKER_SLOTS; n++) {
    WrapperMakerEntry *e = &wrapper_maker_table->slots[slot];
    if (e->type == 0 || e->type == type) return e;
    slot = (slot + WRAPPER_MAKER_STEP) % WRAPPER_MAKER_SLOTS;
  }
  return nullptr;
}

}  // namespace

void bind_clear_wrapper_makers() {
  if (!wrapper_maker_table) {
    GC_add_root(wrapper_maker_table);
    /* numbers and code addresses only: never scanned */
    wrapper_maker_table = (WrapperMakerTable *)GC_alloc_ptrfree(sizeof(WrapperMakerTable));
  }
  memset(wrapper_maker_table, 0, sizeof(WrapperMakerTable));
}

void bind_register_wrapper_maker(BindWrapFunction wrap, long type) {
  if (!wrapper_maker_table) bind_clear_wrapper_makers();
  if (WrapperMakerEntry *e = probe(type)) {
    e->type = type;
    e->wrap = wrap;
  }
}

BindWrapFunction bind_find_wrapper_maker(long type) {
  if (!wrapper_maker_table || type == 0) return nullptr;
  WrapperMakerEntry *e = probe(type);
  return e && e->type == type ? e->wrap : nullptr;
}

Scheme_Object *bind_wrap_by_type(nyObject *native, long type) {
  BindWrapFunction wrap = bind_find_wrapper_maker(type);
  return wrap ? wrap(native) : nullptr;
}
