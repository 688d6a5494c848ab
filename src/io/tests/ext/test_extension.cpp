/* A dynamic extension for the tests, built in several variants:

     EXT_GOOD          the three entries; primitives ext-add, ext-call,
                       ext-keep, ext-counts and ext-table-check
     EXT_RAISE         like EXT_GOOD, but the initialisation raises
     EXT_BAD_VERSION   answers the version "102"
     EXT_NULL_VERSION  answers no version text
     EXT_NO_RELOAD     lacks "scheme_reload"
     EXT_NO_INIT       lacks "scheme_initialize"
     EXT_PLAIN         a DLL without the entries

   It includes only the extension header and reaches the runtime through
   the entry table alone. */
#include <string.h>

#include "io/extension_api.h"

#define EXPORT extern "C" __declspec(dllexport)

Scheme_Extension_Table *scheme_extension_table;

#ifdef EXT_PLAIN

EXPORT int ext_plain_marker(void) { return 1; }

#else

namespace {

int init_count, reload_count;

#ifndef EXT_NO_INIT

/* Registered with scheme_register_extension_global before its first store. */
Scheme_Object *kept;

Scheme_Object *ext_add(int argc, Scheme_Object **argv) {
  long a, b;
  if (!scheme_get_int_val(argv[0], &a)) scheme_raise_wrong_type("ext-add", "integer", 0, argc, argv);
  if (!scheme_get_int_val(argv[1], &b)) scheme_raise_wrong_type("ext-add", "integer", 1, argc, argv);
  return scheme_make_integer_value(a + b);
}

/* (ext-call f arg ...): f applied to the arguments. */
Scheme_Object *ext_call(int argc, Scheme_Object **argv) {
  if (!SCHEME_PROCP(argv[0])) scheme_raise_wrong_type("ext-call", "procedure", 0, argc, argv);
  return scheme_apply(argv[0], argc - 1, argv + 1);
}

/* (ext-keep v) keeps v in the extension's static; (ext-keep) gives it. */
Scheme_Object *ext_keep(int argc, Scheme_Object **argv) {
  if (argc) {
    kept = argv[0];
    return scheme_void;
  }
  return kept ? kept : scheme_false;
}

Scheme_Object *ext_counts(int, Scheme_Object **) {
  return scheme_make_pair(scheme_make_integer(init_count), scheme_make_integer(reload_count));
}

/* What the table shows from this side: the version, the constants (as
   values and by type), a character of the character table, the running
   thread, the fuel counter and the last slot. */
Scheme_Object *ext_table_check(int, Scheme_Object **) {
  Scheme_Object *items[12];
  int n = 0;
  items[n++] = scheme_make_string(scheme_version());
  items[n++] = scheme_eof;
  items[n++] = scheme_null;
  items[n++] = scheme_true;
  items[n++] = scheme_false;
  items[n++] = scheme_void;
  items[n++] = scheme_make_char('a');
  items[n++] = scheme_bool(SCHEME_TYPE(scheme_undefined) == scheme_undefined_type);
  items[n++] = scheme_bool(scheme_tail_call_waiting == SCHEME_TAIL_CALL_WAITING &&
                           scheme_multiple_values == SCHEME_MULTIPLE_VALUES);
  items[n++] = scheme_bool(SCHEME_TYPE(scheme_current_thread) == scheme_thread_type);
  items[n++] = scheme_bool(scheme_fuel_counter > 0);
  scheme_extension_table_no_op();
  items[n++] = (scheme_extension_table->scheme_make_char)('z');
  return scheme_list_from_array(n, items);
}

Scheme_Object *init_result(int, Scheme_Object **) { return scheme_intern_symbol("ext-initialized"); }

#endif

}  // namespace

EXPORT const char *scheme_initialize_internal(Scheme_Extension_Table *table) {
  scheme_extension_table = table;
#if defined(EXT_BAD_VERSION)
  /* a root in the module's data, which goes when the module is refused */
  scheme_register_extension_global(&kept, sizeof(kept));
  return "102";
#elif defined(EXT_NULL_VERSION)
  return nullptr;
#else
  return LUMEX_VERSION;
#endif
}

#ifndef EXT_NO_INIT
EXPORT Scheme_Object *scheme_initialize(Scheme_Env *env) {
  init_count++;
#ifdef EXT_RAISE
  scheme_raise_exn(MZEXN_MISC, "ext-raise: initialisation failed");
#endif
  scheme_register_extension_global(&kept, sizeof(kept));
  scheme_add_global("ext-add", scheme_make_primitive_with_arity(ext_add, "ext-add", 2, 2), env);
  scheme_add_global("ext-call", scheme_make_primitive_with_arity(ext_call, "ext-call", 1, -1), env);
  scheme_add_global("ext-keep", scheme_make_primitive_with_arity(ext_keep, "ext-keep", 0, 1), env);
  scheme_add_global("ext-counts", scheme_make_primitive_with_arity(ext_counts, "ext-counts", 0, 0), env);
  scheme_add_global("ext-table-check", scheme_make_primitive_with_arity(ext_table_check, "ext-table-check", 0, 0), env);
  /* A pending tail call: the loader resolves it. */
  return scheme_tail_apply(scheme_make_primitive_with_arity(init_result, "ext-init-result", 0, 0), 0, nullptr);
}
#endif

#ifndef EXT_NO_RELOAD
EXPORT Scheme_Object *scheme_reload(Scheme_Env *) {
  reload_count++;
  Scheme_Object *items[2] = {scheme_intern_symbol("ext-reloaded"), scheme_make_integer(reload_count)};
  return scheme_list_from_array(2, items);
}
#endif

#endif
