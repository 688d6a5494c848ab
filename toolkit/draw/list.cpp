/* nyList: linking, lookups and removal. */
#include "toolkit/draw/list.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/system.h"

// Keeps doubly linked nodes in collected memory and finds them by position, key or stored object.
// The Append and Insert forms each build a node and hand it to Link, which alone joins nodes to
// the chain and raises the count. DeleteNode is the counterpart for one node, while Clear and the
// destructor take the whole chain apart. Deleting a node frees no memory, so dropping the links is
// what lets the collector reclaim it.
void *nyNode::operator new(size_t size) { return GC_alloc(size); }
void nyNode::operator delete(void *) {}

nyList::nyList() : nyObject(true) { type_number = nyTYPE_LIST; }

nyList::nyList(int kind, bool register_cleanup) : nyObject(register_cleanup), key_kind(kind) {
  type_number = nyTYPE_LIST;
}

nyList::nyList(int n, void **objects) : nyObject(true) {
  type_number = nyTYPE_LIST;
  for (int i = 0; i < n; i++) Append(objects[i]);
}

nyList::~nyList() {
  nyNode *node = first;
  while (node) {
    // The next pointer is read first because the node's links are cleared before its data is
    // destroyed.
    nyNode *next = node->next;
    void *data = node->data;
    node->next = node->previous = nullptr;
    node->data = nullptr;
    if (owns_data) DestroyData(data);
    node = next;
  }
  first = last = nullptr;
  count = 0;
}

// The cast from void pointer adjusts nothing, so the stored address must be that of the
// nyCollectable base.
void nyList::DestroyData(void *object) {
  if (object) delete static_cast<nyCollectable *>(object);
}

/* Puts the node before `before`, or at the end when before is null. */
nyNode *nyList::Link(nyNode *node, nyNode *before) {
  if (!before) {
    node->previous = last;
    if (last)
      last->next = node;
    else
      first = node;
    last = node;
  } else {
    // The old neighbour is read from before->previous, so that field is overwritten last. When
    // before is the first node it has no neighbour and first moves to the new node.
    node->next = before;
    node->previous = before->previous;
    if (before->previous)
      before->previous->next = node;
    else
      first = node;
    before->previous = node;
  }
  count++;
  return node;
}

nyNode *nyList::Append(void *object) {
  nyNode *node = new nyNode;
  node->data = object;
  return Link(node, nullptr);
}

nyNode *nyList::Append(long key, void *object) {
  nyNode *node = new nyNode;
  node->data = object;
  node->integer_key = key;
  return Link(node, nullptr);
}

nyNode *nyList::Append(const char *key, void *object) {
  nyNode *node = new nyNode;
  node->data = object;
  node->string_key = nyCopyString(key);
  return Link(node, nullptr);
}

// The address goes into string_key uncopied, so look it up with the pointer form of Find; the text
// form would read it as a string.
nyNode *nyList::Append(const void *key, void *object) {
  nyNode *node = new nyNode;
  node->data = object;
  node->string_key = (char *)key;
  return Link(node, nullptr);
}

nyNode *nyList::Insert(void *object) { return Insert(first, object); }

nyNode *nyList::Insert(nyNode *before, void *object) {
  nyNode *node = new nyNode;
  node->data = object;
  return Link(node, before);
}

// Counts from 0: in a list of three, 2 gives the last node and 3 gives null.
nyNode *nyList::Nth(int i) const {
  if (i < 0) return nullptr;
  nyNode *node = first;
  while (node && i-- > 0) node = node->next;
  return node;
}

// Nodes appended without an integer key hold 0, so a search for 0 can return one of them.
nyNode *nyList::Find(long key) const {
  for (nyNode *node = first; node; node = node->next)
    if (node->integer_key == key) return node;
  return nullptr;
}

nyNode *nyList::Find(const char *key) const {
  for (nyNode *node = first; node; node = node->next) {
    // A node without a text key met before a match is a fatal error, even when the key sought is
    // null.
    if (!node->string_key)
      nyFatalError("nyList: string key not present, probably did not Append correctly!", "Nyvel Fatal Error");
    if (key && strcmp(node->string_key, key) == 0) return node;
  }
  return nullptr;
}

nyNode *nyList::Find(const void *key) const {
  for (nyNode *node = first; node; node = node->next)
    if (node->string_key == key) return node;
  return nullptr;
}

nyNode *nyList::Member(const void *object) const {
  for (nyNode *node = first; node; node = node->next)
    if (node->data == object) return node;
  return nullptr;
}

int nyList::DeleteNode(nyNode *node) {
  if (!node) return 0;
  if (node->previous)
    node->previous->next = node->next;
  else
    first = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    last = node->previous;
  node->next = node->previous = nullptr;
  count--;
  // The node is already unlinked and emptied here, so a destructor run by DestroyData finds the
  // list consistent.
  void *data = node->data;
  node->data = nullptr;
  if (owns_data) DestroyData(data);
  return 1;
}

int nyList::DeleteObject(void *object) { return DeleteNode(Member(object)); }

void nyList::Clear() {
  nyNode *node = first;
  while (node) {
    nyNode *next = node->next;
    node->next = node->previous = nullptr;
    node = next;
  }
  first = last = nullptr;
  count = 0;
}
