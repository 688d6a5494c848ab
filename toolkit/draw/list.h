/* Doubly linked lists of nodes with integer, string or pointer keys.

   Invariants:
   - A node belongs to one list at a time; first and last are null exactly
     when count is 0; removing a node clears its neighbour links.
   - Nodes are collected records (scanned), so a list keeps its data alive.
   - With owns_data set, removing a node or destroying the list destroys the
     node's data through its virtual destructor; the data must then be a
     toolkit object. Clear never destroys data. */
#ifndef TOOLKIT_DRAW_LIST_H
#define TOOLKIT_DRAW_LIST_H

#include "toolkit/draw/object.h"

/* Key kinds, recorded at construction; no operation depends on them. */
enum { nyKEY_NONE = 0, nyKEY_INTEGER = 1, nyKEY_STRING = 2 };

class nyNode {
 public:
  static void *operator new(size_t size);
  static void operator delete(void *p);

  void *Data() const { return data; }
  void SetData(void *object) { data = object; }
  nyNode *Next() const { return next; }
  nyNode *Previous() const { return previous; }

  void *data = nullptr;
  nyNode *next = nullptr;
  nyNode *previous = nullptr;
  long integer_key = 0;
  /* A copied text for string-keyed nodes, the raw pointer for
     pointer-keyed ones, else null. */
  char *string_key = nullptr;
};

class nyList : public nyObject {
 public:
  nyList();
  nyList(int key_kind, bool register_cleanup = true);
  /* A list of the count objects of the array, in array order. */
  nyList(int count, void **objects);
  ~nyList() override;

  nyNode *Append(void *object);
  nyNode *Append(long key, void *object);
  nyNode *Append(const char *key, void *object); /* the key is copied */
  nyNode *Append(const void *key, void *object); /* the pointer is kept */
  nyNode *Insert(void *object);                  /* at the front */
  nyNode *Insert(nyNode *before, void *object);  /* before must be ours */

  nyNode *Nth(int i) const;
  nyNode *Find(long key) const;
  nyNode *Find(const char *key) const;
  nyNode *Find(const void *key) const;
  nyNode *Member(const void *object) const;

  int DeleteNode(nyNode *node);
  int DeleteObject(void *object);
  void Clear();

  void DeleteContents(bool flag) { owns_data = flag; }
  int Number() const { return count; }
  nyNode *First() const { return first; }
  nyNode *Last() const { return last; }

  int count = 0;
  bool owns_data = false;
  nyNode *first = nullptr;
  nyNode *last = nullptr;
  int key_kind = nyKEY_NONE;

 protected:
  nyNode *Link(nyNode *node, nyNode *before);
  void DestroyData(void *object);
};

#endif
