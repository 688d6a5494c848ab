/* Start-up of the binding runtime and the making of binding classes. */
#ifndef BINDINGS_CLASS_MAKING_H
#define BINDINGS_CLASS_MAKING_H

#include "scheme.h"
#include "bindings/install_table.h"

/* Once, before any class set-up: makes the wrapper-maker table. */
void bind_init(Scheme_Env *env);

/* Makes a primitive class whose superclass is the installed class of that
   name (none, or not installed: a direct subclass of the root class),
   with room for num_methods methods, and installs it under its name. */
Scheme_Object *bind_make_class(InstallTable *table, const char *name, const char *super_name,
                               Scheme_Closed_Prim constructor, int num_methods);

/* Installs an interface value under its name ("dc<%>"). */
void bind_install_interface(Scheme_Object *interface_value, const char *name, InstallTable *table);

/* Raises "<where>: the current eventspace has been shutdown" when there is
   no current eventspace or it has been shut down: constructors of
   top-level windows call it before they make anything. */
void bind_require_current_eventspace(const char *where);

#endif
