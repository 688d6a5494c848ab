/* The manifest of the families: one row per method and per constructor
   case that the set-ups added, with its arity and where text, for the
   tests to hold against the declarations' tables. Static and C-heap texts
   only. */
#ifndef BINDINGS_MANIFEST_H
#define BINDINGS_MANIFEST_H

struct BindManifestRow {
  const char *class_name;
  const char *method; /* "initialization" for constructor cases */
  int min, max;       /* the arguments the primitive accepts; max -1: any */
  const char *where;
};

void bind_manifest_add(const char *class_name, const char *method, int min, int max, const char *where);
int bind_manifest_count();
const BindManifestRow *bind_manifest_row(int i);
/* The row of that class and method (the first case of a constructor), or
   null. */
const BindManifestRow *bind_manifest_find(const char *class_name, const char *method);

#endif
