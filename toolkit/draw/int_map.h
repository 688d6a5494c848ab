/* nyIntMap: open-addressing table from 32-bit keys (window handles, menu
   command ids, control handles) to pointers, probed linearly from key / 4.

   Invariants:
   - The slots are pointer-free collected memory: the map never keeps a
     value alive. Owners remove their entries before the value goes away.
   - Key 0 marks an empty slot; a slot with a key and a null value is a
     deleted slot. A key is stored in at most one live slot.
   - `used` counts every slot with a key, live or deleted; a Put that finds
     it at half the size or more rehashes first, dropping the deleted
     slots. So every probe meets an empty slot and every lookup ends. */
#ifndef TOOLKIT_DRAW_INT_MAP_H
#define TOOLKIT_DRAW_INT_MAP_H

#include <stddef.h>

class nyIntMap {
 public:
  /* The size a new map starts with. */
  static const int kInitialSize = 1001;

  struct Slot {
    unsigned long key;
    void *value;
  };

  static void *operator new(size_t size);
  static void operator delete(void *p);

  nyIntMap();
  ~nyIntMap() {}

  void Put(unsigned long key, void *value);
  void *Get(unsigned long key) const;
  void Delete(unsigned long key);
  void DeleteValue(void *value);

  int Size() const { return size; }
  int Count() const { return live; }

  Slot *slots;
  int size;
  int used = 0; /* live and deleted slots */
  int live = 0;

 private:
  int Probe(unsigned long key) const;
  void Rehash(int new_size);
};

#endif
