/* Slots of the extension entry table whose functions belong to units that
   may not be linked in: weak references, null while the function is not
   there. Nothing else is declared here, so these declarations never meet
   the real prototypes. */

#define EXT_FUNC(n, name)
#define EXT_ABSENT(n, name) extern "C" void name(void) __attribute__((weak));
#define EXT_PRIM(n, member, prim)
#define EXT_VALUE(n, member, value)
#define EXT_ADDR(n, member, type, addr)
#define EXT_OWN(n, name, type, function)
#include "io/extension_entries.h"
#undef EXT_ABSENT

extern "C" void scheme_fill_absent_extension_entries(void **t) {
#define EXT_ABSENT(n, name) t[n] = (void *)&name;
#include "io/extension_entries.h"
#undef EXT_ABSENT
}
