/* The runtime entry table of dynamic extensions: slot contents in slot
   order (io/extension_entries.h). */
#include <string.h>

/* The table names functions of every file: it sees the whole interface. */
#include "scheme.h"
#include "io/extension_table.h"

namespace {

/* The function form of the scheme_make_char macro. */
Scheme_Object *scheme_extension_make_char(int c) { return scheme_make_char(c); }

/* The list must name every slot once, in order. */
#define EXT_FUNC(n, name) +1
#define EXT_NULL(n, name) +1
#define EXT_PRIM(n, member, prim) +1
#define EXT_VALUE(n, member, value) +1
#define EXT_ADDR(n, member, type, addr) +1
#define EXT_OWN(n, name, type, function) +1
constexpr int entry_count = 0
#include "io/extension_entries.h"

    ;
#undef EXT_FUNC
#undef EXT_NULL
#undef EXT_PRIM
#undef EXT_VALUE
#undef EXT_ADDR
#undef EXT_OWN
static_assert(entry_count == SCHEME_EXTENSION_TABLE_SIZE, "one line per slot");

#define EXT_FUNC(n, name) +(n)
#define EXT_NULL(n, name) +(n)
#define EXT_PRIM(n, member, prim) +(n)
#define EXT_VALUE(n, member, value) +(n)
#define EXT_ADDR(n, member, type, addr) +(n)
#define EXT_OWN(n, name, type, function) +(n)
constexpr long entry_index_sum = 0
#include "io/extension_entries.h"

    ;
#undef EXT_FUNC
#undef EXT_NULL
#undef EXT_PRIM
#undef EXT_VALUE
#undef EXT_ADDR
#undef EXT_OWN
static_assert(entry_index_sum == (long)SCHEME_EXTENSION_TABLE_SIZE * (SCHEME_EXTENSION_TABLE_SIZE - 1) / 2,
              "slot numbers 0 to 313");

}  // namespace

extern "C" void scheme_extension_table_no_op(void) {}

/* Slots named after primitives are filled by the extensions unit once the
   primitives exist. */
extern "C" void scheme_fill_extension_table(void **t) {
  memset(t, 0, SCHEME_EXTENSION_TABLE_SIZE * sizeof(void *));
#define EXT_FUNC(n, name) t[n] = (void *)&(name);
#define EXT_NULL(n, name)
#define EXT_PRIM(n, member, prim)
#define EXT_VALUE(n, member, value) t[n] = (void *)(value);
#define EXT_ADDR(n, member, type, addr) t[n] = (void *)(addr);
#define EXT_OWN(n, name, type, function) t[n] = (void *)&(function);
#include "io/extension_entries.h"
#undef EXT_FUNC
#undef EXT_NULL
#undef EXT_PRIM
#undef EXT_VALUE
#undef EXT_ADDR
#undef EXT_OWN
}
