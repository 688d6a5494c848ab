/* nyHashTable: a fixed array of nyList buckets with integer or string keys.

   Invariants:
   - Buckets are null until first written; a lookup never creates one.
   - A key put twice is not replaced: the new entry stands behind the old,
     and Get keeps finding the old one until it is deleted.
   - Bucket index: an integer key taken as unsigned, modulo the size; a
     string key by the sum of its bytes (each 0..255), modulo the size. The
     unsigned reduction keeps the most negative key in range. */
#ifndef TOOLKIT_DRAW_HASH_TABLE_H
#define TOOLKIT_DRAW_HASH_TABLE_H

#include "toolkit/draw/list.h"

class nyHashTable : public nyObject {
 public:
  nyHashTable(int key_kind, int size = 1000);
  ~nyHashTable() override;

  void Put(long key, void *object);
  void Put(const char *key, void *object);
  void *Get(long key) const;
  void *Get(const char *key) const;
  void *Delete(long key);
  void *Delete(const char *key);

  void BeginFind();
  nyNode *Next();

  void DeleteContents(bool flag);
  void Clear();

  int BucketOf(long key) const;
  int BucketOf(const char *key) const;

  int size;
  int position = -1;
  nyNode *current = nullptr;
  nyList **buckets;

 private:
  void *Take(nyList *bucket, nyNode *node);
};

#endif
