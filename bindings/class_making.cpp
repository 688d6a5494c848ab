/* bind_init and the making of binding classes. */
#include "bindings/class_making.h"

#include "bindings/overrides.h"
#include "bindings/wrapper_makers.h"
#include "toolkit/runtime_services.h"

// Prepares the state that native calls share and installs classes and interfaces by name.
// bind_make_class finds the superclass through the same install table it then adds the new class
// to, so a superclass must be installed before its subclasses.
void bind_init(Scheme_Env *) {
  // An index already taken is kept, so a repeated call uses up no second thread-local slot.
  if (bind_native_call_slot < 0) bind_native_call_slot = scheme_new_thread_local_index();
  bind_clear_wrapper_makers();
}

Scheme_Object *bind_make_class(InstallTable *table, const char *name, const char *super_name,
                               Scheme_Closed_Prim constructor, int num_methods) {
  Scheme_Object *super = super_name ? find_installed_global(super_name, table) : nullptr;
  Scheme_Object *c = scheme_make_prim_class(name, super, constructor, num_methods);
  install_global(name, c, table);
  return c;
}

void bind_install_interface(Scheme_Object *interface_value, const char *name, InstallTable *table) {
  install_global(name, interface_value, table);
}

void bind_require_current_eventspace(const char *where) {
  if (is_current_eventspace_shut_down()) scheme_raise_error("%s: the current eventspace has been shutdown", where);
}
