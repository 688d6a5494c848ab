/* The install table of the class set-ups and runtime primitives. */
#include "bindings/install_table.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Keeps names and values in two parallel arrays filled up to count; installing appends without
// looking for duplicates and lookup searches from the front, so the earlier of two entries with
// the same name is the one found.
InstallTable *make_install_table() { return (InstallTable *)GC_alloc(sizeof(InstallTable)); }

void install_global(const char *name, Scheme_Object *value, InstallTable *table) {
  if (table->count >= INSTALL_TABLE_SIZE) {
    fputs("ny install overflow~n", stderr);
    fflush(stderr);
    exit(-1);
  }
  table->names[table->count] = name;
  table->values[table->count] = value;
  table->count++;
}

Scheme_Object *find_installed_global(const char *name, InstallTable *table) {
  for (int i = 0; i < table->count; i++)
    if (!strcmp(table->names[i], name)) return table->values[i];
  return nullptr;
}
