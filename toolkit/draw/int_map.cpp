/* nyIntMap: probing, growth and removal. */
#include "toolkit/draw/int_map.h"

#include <string.h>

#include "gc.h"

static nyIntMap::Slot *new_slots(int size) {
  size_t bytes = sizeof(nyIntMap::Slot) * (size_t)size;
  nyIntMap::Slot *slots = (nyIntMap::Slot *)GC_alloc_ptrfree(bytes);
  memset(slots, 0, bytes); /* pointer-free memory comes uncleared */
  return slots;
}

void *nyIntMap::operator new(size_t size) { return GC_alloc(size); }
void nyIntMap::operator delete(void *) {}

nyIntMap::nyIntMap() : slots(new_slots(kInitialSize)), size(kInitialSize) {}

/* The slot holding the key, else the empty slot that ends its probe. */
int nyIntMap::Probe(unsigned long key) const {
  int i = (int)((key / 4) % (unsigned long)size);
  while (slots[i].key != 0 && slots[i].key != key) i = (i + 1) % size;
  return i;
}

/* Twice the size plus one while the live entries fill a quarter or more,
   else the same size: churn of deleted slots does not make the map grow. */
void nyIntMap::Rehash(int new_size) {
  Slot *old = slots;
  int old_size = size;
  slots = new_slots(new_size);
  size = new_size;
  used = live = 0;
  for (int i = 0; i < old_size; i++)
    if (old[i].key != 0 && old[i].value) {
      int j = Probe(old[i].key);
      slots[j] = old[i];
      used++;
      live++;
    }
}

void nyIntMap::Put(unsigned long key, void *value) {
  if (key == 0) return;
  if (!value) {
    Delete(key);
    return;
  }
  if (2 * used >= size) Rehash(4 * live >= size ? 2 * size + 1 : size);
  int i = (int)((key / 4) % (unsigned long)size);
  int reuse = -1;
  while (slots[i].key != 0 && slots[i].key != key) {
    if (!slots[i].value && reuse < 0) reuse = i;
    i = (i + 1) % size;
  }
  if (slots[i].key == key) { /* present, live or deleted */
    if (!slots[i].value) live++;
    slots[i].value = value;
    return;
  }
  if (reuse >= 0)
    i = reuse; /* a deleted slot on the way */
  else
    used++;
  slots[i].key = key;
  slots[i].value = value;
  live++;
}

void *nyIntMap::Get(unsigned long key) const {
  if (key == 0) return nullptr;
  int i = Probe(key);
  return slots[i].key == key ? slots[i].value : nullptr;
}

void nyIntMap::Delete(unsigned long key) {
  if (key == 0) return;
  int i = Probe(key);
  if (slots[i].key == key && slots[i].value) {
    slots[i].value = nullptr;
    live--;
  }
}

void nyIntMap::DeleteValue(void *value) {
  if (!value) return;
  for (int i = 0; i < size; i++)
    if (slots[i].key != 0 && slots[i].value == value) {
      slots[i].value = nullptr;
      live--;
    }
}
