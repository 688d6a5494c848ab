/* The type tree: (number, parent, name) entries from which class tests
   are answered.

   Invariants:
   - One global tree exists, made by nyInitStandardTypes and held in a
     registered root; it is never destroyed.
   - Entries are never replaced: a second entry under a number stands
     behind the first and lookups keep finding the first. So "icon", put
     under 42 after "font", is never found.
   - Parent 0 means no parent; every registered chain ends there. */
#ifndef TOOLKIT_DRAW_TYPE_TREE_H
#define TOOLKIT_DRAW_TYPE_TREE_H

#include <stddef.h>

#include "toolkit/draw/hash_table.h"
#include "toolkit/draw/type_numbers.h"

/* One entry of the tree: a number, its name and its parent. */
struct nyTypeEntry {
  short number;
  const char *name;
  short parent;
};

class nyTypeInfo : public nyObject {
 public:
  nyTypeInfo(short number, short parent, const char *name);

  char *name;
  short number;
  short parent; /* 0: none */
};

class nyTypeTree : public nyHashTable {
 public:
  /* Buckets of the global tree. */
  static const int kBuckets = 1000;

  nyTypeTree();
  ~nyTypeTree() override;

  void AddType(short number, short parent, const char *name);
  nyTypeInfo *Lookup(short number) const;
};

/* Makes the global tree with the toolkit's standard entries (once). */
void nyInitStandardTypes();
/* Adds entries, in order, to the global tree (made first if need be). */
void nyAddTypes(const nyTypeEntry *entries, size_t count);
/* The global tree, or null before nyInitStandardTypes. */
nyTypeTree *nyGetTypeTree();

/* 1 when a is b or b is met walking a's parents; 0 when a number that is
   not in the tree is reached. */
int nyIsKindOf(short a, short b);
/* "any" for 0, else the name of the first entry under the number, or null. */
const char *nyGetTypeName(short number);

#endif
