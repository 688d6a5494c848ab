/* The install table: the names and values that the class set-ups and the
   runtime primitives install, in installation order. The GUI bootstrap
   makes one, fills it and wraps it as the primitive unit.

   The table is collected memory; its names are static texts. */
#ifndef BINDINGS_INSTALL_TABLE_H
#define BINDINGS_INSTALL_TABLE_H

#include "scheme.h"

/* 75 classes, their interfaces, singletons and global functions, and the
   runtime's entries, with room to spare. */
const int INSTALL_TABLE_SIZE = 520;

struct InstallTable {
  int count;
  const char *names[INSTALL_TABLE_SIZE];
  Scheme_Object *values[INSTALL_TABLE_SIZE];
};

InstallTable *make_install_table();
/* Appends an entry. A full table writes "ny install overflow~n" to the
   standard error stream and ends the process with status -1. */
void install_global(const char *name, Scheme_Object *value, InstallTable *table);
/* The first entry of that name, or null. */
Scheme_Object *find_installed_global(const char *name, InstallTable *table);

#endif
