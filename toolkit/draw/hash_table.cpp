/* nyHashTable: bucket choice, put, get, delete and iteration. */
#include "toolkit/draw/hash_table.h"

#include "gc.h"

// The first argument is ignored: the Put that creates a bucket gives it its key kind. A size below
// 1 becomes 1, because BucketOf divides by it.
nyHashTable::nyHashTable(int, int n) : nyObject(false), size(n > 0 ? n : 1) {
  type_number = nyTYPE_HASH_TABLE;
  buckets = (nyList **)GC_alloc(sizeof(nyList *) * size);
}

nyHashTable::~nyHashTable() {
  for (int i = 0; i < size; i++)
    if (buckets[i]) {
      nyList *bucket = buckets[i];
      // The slot is emptied first, so a lookup made while the list is being destroyed finds no
      // bucket.
      buckets[i] = nullptr;
      delete bucket;
    }
}

int nyHashTable::BucketOf(long key) const { return (int)((unsigned long)key % (unsigned long)size); }

// The order of the bytes does not count: "ab" and "ba" both sum to 195 and share a bucket. A null
// key sums to 0, like an empty one.
int nyHashTable::BucketOf(const char *key) const {
  unsigned long sum = 0;
  for (const unsigned char *p = (const unsigned char *)key; p && *p; p++) sum += *p;
  return (int)(sum % (unsigned long)size);
}

void nyHashTable::Put(long key, void *object) {
  int i = BucketOf(key);
  if (!buckets[i]) buckets[i] = new nyList(nyKEY_INTEGER, false);
  buckets[i]->Append(key, object);
}

void nyHashTable::Put(const char *key, void *object) {
  int i = BucketOf(key);
  if (!buckets[i]) buckets[i] = new nyList(nyKEY_STRING, false);
  buckets[i]->Append(key, object);
}

// A null answer means either no entry or an entry stored with a null object.
void *nyHashTable::Get(long key) const {
  nyList *bucket = buckets[BucketOf(key)];
  nyNode *node = bucket ? bucket->Find(key) : nullptr;
  return node ? node->data : nullptr;
}

void *nyHashTable::Get(const char *key) const {
  nyList *bucket = buckets[BucketOf(key)];
  nyNode *node = bucket ? bucket->Find(key) : nullptr;
  return node ? node->data : nullptr;
}

/* Takes the node out without destroying its data: the caller gets it. An
   iteration standing on the node goes on with the node after it. */
void *nyHashTable::Take(nyList *bucket, nyNode *node) {
  if (!node) return nullptr;
  // Next moves on from current, so current steps back one node. For the first node of bucket 5
  // there is none before it: position drops to 4, and Next enters bucket 5 again at its new first
  // node.
  if (node == current) {
    current = node->previous;
    if (!current) position--;
  }
  void *object = node->data;
  // Ownership is switched off around DeleteNode so that the object outlives its node, then put
  // back for the nodes that remain.
  bool owned = bucket->owns_data;
  bucket->owns_data = false;
  bucket->DeleteNode(node);
  bucket->owns_data = owned;
  return object;
}

void *nyHashTable::Delete(long key) {
  nyList *bucket = buckets[BucketOf(key)];
  if (!bucket) return nullptr;
  return Take(bucket, bucket->Find(key));
}

void *nyHashTable::Delete(const char *key) {
  nyList *bucket = buckets[BucketOf(key)];
  if (!bucket) return nullptr;
  return Take(bucket, bucket->Find(key));
}

void nyHashTable::BeginFind() {
  position = -1;
  current = nullptr;
}

nyNode *nyHashTable::Next() {
  nyNode *candidate = nullptr;
  if (current) candidate = current = current->next;
  while (!candidate) {
    position++;
    if (position >= size) {
      // The end resets the iteration, so a further Next starts over from bucket 0.
      position = -1;
      current = nullptr;
      return nullptr;
    }
    // A bucket emptied by deletes has a null first node, and the loop passes on to the next one.
    if (buckets[position]) candidate = current = buckets[position]->first;
  }
  return candidate;
}

// Reaches only buckets that exist now; those a later Put creates are not affected.
void nyHashTable::DeleteContents(bool flag) {
  for (int i = 0; i < size; i++)
    if (buckets[i]) buckets[i]->owns_data = flag;
}

void nyHashTable::Clear() {
  for (int i = 0; i < size; i++)
    if (buckets[i]) buckets[i]->Clear();
  current = nullptr;
}
