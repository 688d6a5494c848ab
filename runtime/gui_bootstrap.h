/* The GUI bootstrap: the install table of the native layer, the primitive
   unit made over it, the compiled signature and library blocks, the
   namespace option tolvin, and the collector hooks that draw the
   collecting blits.

   setup_gui_unit runs once, from make_gui_environment; namespaces made
   later with (make-namespace 'tolvin) get the GUI through install_gui_unit
   alone, bound to the same values. */
#ifndef RUNTIME_GUI_BOOTSTRAP_H
#define RUNTIME_GUI_BOOTSTRAP_H

#include "scheme.h"

struct InstallTable;

void setup_gui_unit(Scheme_Env *env);
/* The collector hooks that draw the collecting blits, chained before the
   hooks already installed; from setup_gui_unit, a second call changes
   nothing. */
void install_collector_hooks();
/* Defines the GUI's names (and tolvin^) in the namespace. */
void install_gui_unit(Scheme_Env *env);
/* The install table of the start-up; null before setup_gui_unit. */
InstallTable *gui_install_table();

/* One class set-up of the native layer, in installation order: the class,
   its superclass (null for none) and the function that installs it. */
struct ClassSetup {
  const char *name;
  const char *superclass;
  void (*setup)(InstallTable *table);
};
/* Every superclass comes before its classes; checked when compiled. */
constexpr bool superclasses_come_first(const ClassSetup *setups, int count) {
  for (int i = 0; i < count; i++) {
    if (!setups[i].superclass) continue;
    bool found = false;
    for (int j = 0; j < i && !found; j++) {
      const char *a = setups[i].superclass, *b = setups[j].name;
      while (*a && *a == *b) a++, b++;
      found = *a == *b;
    }
    if (!found) return false;
  }
  return true;
}

/* The Scheme procedures of the library that native code calls (the file
   dialogs, the print-setup dialog, the message box, process); null while
   the library does not define them. */
enum LibraryProcedure {
  LIB_GET_FILE,
  LIB_PUT_FILE,
  LIB_GET_PS_SETUP_FROM_USER,
  LIB_MESSAGE_BOX,
  LIB_PROCESS,
  LIB_PROCEDURE_COUNT
};
Scheme_Object *library_procedure(LibraryProcedure which);

/* Raises the text as an exn:misc error; does not return. */
[[noreturn]] void raise_error_text(const char *text);

#endif
