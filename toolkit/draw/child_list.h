/* nyChildList: a growable array of entries that hold their objects
   strongly (shown), through a plain cell (hidden, kept by its owner) or
   through a weak cell that the collector clears (hidden, collectable).
   Holds a window's children, each eventspace's top-level windows and the
   shared pen, brush and font lists.

   Invariants:
   - `count` is the number of occupied slots; a free slot is null.
   - An entry's object is `strong` when set, else the content of `cell`.
     Cells are pointer-free one-word blocks, so they never keep the object
     alive; a weak cell is a disappearing link the collector clears.
   - An entry whose object reads null is dead; iteration frees its slot. */
#ifndef TOOLKIT_DRAW_CHILD_LIST_H
#define TOOLKIT_DRAW_CHILD_LIST_H

#include <stddef.h>

class nyChildList;

class nyChildNode {
 public:
  static void *operator new(size_t size);
  static void operator delete(void *p);

  nyChildNode *Next();
  void *Data() const;
  bool IsShown() const { return strong != nullptr; }

  nyChildList *list = nullptr;
  void *strong = nullptr;
  void **cell = nullptr;
  bool weak = false;
};

class nyChildList {
 public:
  /* Slots a first append makes; growth is twice the old plus this. */
  static const int kGrowth = 20;

  static void *operator new(size_t size);
  static void operator delete(void *p);

  nyChildList() {}
  ~nyChildList() {}

  int Append(void *object);
  int Remove(void *object);
  void Show(void *object, int state);
  nyChildNode *NextNode(nyChildNode *entry);
  nyChildNode *Next(int *position);

  int Count() const { return count; }
  int Capacity() const { return capacity; }

  int count = 0;
  int capacity = 0;
  nyChildNode **entries = nullptr;

 private:
  int FindSlot(void *object) const;
  void Free(int slot);
};

#endif
