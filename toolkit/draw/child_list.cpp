/* nyChildList: append, remove, show state and iteration. */
#include "toolkit/draw/child_list.h"

#include "gc.h"

// Nodes and lists live in collected memory; their operator delete does nothing, since the
// collector reclaims the block.
void *nyChildNode::operator new(size_t size) { return GC_alloc(size); }
void nyChildNode::operator delete(void *) {}
void *nyChildList::operator new(size_t size) { return GC_alloc(size); }
void nyChildList::operator delete(void *) {}

void *nyChildNode::Data() const {
  if (strong) return strong;
  return cell ? *cell : nullptr;
}

nyChildNode *nyChildNode::Next() { return list ? list->NextNode(this) : nullptr; }

// Fills the first free slot, so after a removal the new entry can come before older ones. The
// result is the new count, not the slot.
int nyChildList::Append(void *object) {
  nyChildNode *node = new nyChildNode;
  node->list = this;
  node->strong = object;
  for (int i = 0; i < capacity; i++)
    if (!entries[i]) {
      entries[i] = node;
      return ++count;
    }
  // With kGrowth 20 the capacity goes 0, 20, 60, 140.
  int grown = 2 * capacity + kGrowth;
  nyChildNode **array = (nyChildNode **)GC_alloc(sizeof(nyChildNode *) * grown);
  for (int i = 0; i < capacity; i++) array[i] = entries[i];
  // The slots after this one must read null to count as free, which the code leaves to GC_alloc.
  array[capacity] = node;
  entries = array;
  capacity = grown;
  return ++count;
}

// A null object would match a dead entry, so Remove and Show turn null away before they call this.
int nyChildList::FindSlot(void *object) const {
  for (int i = 0; i < capacity; i++)
    if (entries[i] && entries[i]->Data() == object) return i;
  return -1;
}

void nyChildList::Free(int slot) {
  nyChildNode *node = entries[slot];
  // The collector must not go on tracking a cell that the list has dropped.
  if (node->cell && node->weak) GC_unregister_disappearing_link(node->cell);
  node->strong = nullptr;
  node->cell = nullptr;
  // A caller that still holds the node then gets null from its Next().
  node->list = nullptr;
  entries[slot] = nullptr;
  count--;
}

int nyChildList::Remove(void *object) {
  if (!object) return 0;
  int slot = FindSlot(object);
  if (slot < 0) return 0;
  Free(slot);
  return 1;
}

// A positive state holds the object strongly, zero hides it behind a plain cell and a negative one
// behind a weak cell. A hidden entry must be shown before it can change between the two hidden
// kinds.
void nyChildList::Show(void *object, int state) {
  if (!object) return;
  int slot = FindSlot(object);
  if (slot < 0) return;
  nyChildNode *node = entries[slot];
  if (state > 0) {
    if (!node->strong) {
      if (node->cell && node->weak) GC_unregister_disappearing_link(node->cell);
      node->strong = object;
      node->cell = nullptr;
      node->weak = false;
    }
    return;
  }
  if (node->cell) return; /* already hidden or weak */
  void **cell = (void **)GC_alloc_ptrfree(sizeof(void *));
  *cell = object;
  if (state < 0) {
    GC_general_register_disappearing_link(cell, object);
    node->weak = true;
  }
  node->cell = cell;
  node->strong = nullptr;
}

nyChildNode *nyChildList::Next(int *position) {
  for (int i = *position; i < capacity; i++) {
    nyChildNode *node = entries[i];
    if (!node) continue;
    if (!node->Data()) {
      // Other entries do not move, so positions held by a running iteration stay valid.
      Free(i);
      continue;
    }
    *position = i + 1;
    return node;
  }
  return nullptr;
}

nyChildNode *nyChildList::NextNode(nyChildNode *entry) {
  int position = 0;
  if (entry) {
    // An entry that is no longer in the list leaves the position at the end, so the iteration
    // stops instead of starting over. A null entry starts at slot 0.
    position = capacity;
    for (int i = 0; i < capacity; i++)
      if (entries[i] == entry) {
        position = i + 1;
        break;
      }
  }
  return Next(&position);
}
