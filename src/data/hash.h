/* Hash tables: the shared size table and probe computation. */
#ifndef DATA_HASH_H
#define DATA_HASH_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 7, 31, 127, 257, ... 1073741827: every table size is one of these. */
extern const long scheme_hash_primes[];
/* First slot and (even, nonzero) probe step for hash values h and s. */
void scheme_hash_indices(long h, long s, long size, long *h1, long *step);
/* The first slot for hash value h: what scheme_hash_indices gives. */
static inline long scheme_hash_first_slot(long h, long size) {
  long a = h % size;
  return a < 0 ? -a : a;
}
/* The slot after h on a probe path (h and step below size). */
static inline long scheme_hash_next_slot(long h, long step, long size) {
  h += step;
  return h >= size ? h - size : h;
}

void scheme_init_hash(Scheme_Env *env);

Scheme_Hash_Table *scheme_make_hash_table(int size, int kind, int with_constants, int untraced);

Scheme_Bucket *scheme_bucket_from_table(Scheme_Hash_Table *t, const char *key);

Scheme_Bucket *scheme_hash_find_bucket(Scheme_Hash_Table *t, const char *key, int add);

void scheme_add_to_table(Scheme_Hash_Table *t, const char *key, void *val, int constant);

void *scheme_lookup_in_table(Scheme_Hash_Table *t, const char *key);

void scheme_change_in_table(Scheme_Hash_Table *t, const char *key, void *val);

void scheme_begin_dup_symbol_check(Scheme_Dup_Check *c);

void scheme_dup_symbol_check(Scheme_Dup_Check *c, const char *where, Scheme_Object *symbol, const char *what,
                             Scheme_Object *form, int mode);

#ifdef __cplusplus
}
#endif

#endif
