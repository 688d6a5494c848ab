/* Hash tables: open addressing with double hashing over prime sizes, with
   text, pointer and weak pointer keys; the buckets double as global
   variables. Also the duplicate-name checker and the hash-table primitives. */
#include <string.h>

#include "scheme_value.h"
#include "data/hash.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/type.h"
#include "data/list.h"
#include "data/symbol.h"

/* Table sizes; a table is at most half full before it moves to the next. */
const long scheme_hash_primes[] = {7,        31,        127,       257,       521,       1031,     2053,
                                   4099,     8209,      16411,     32779,     65543,     131101,   262147,
                                   425329,   1048583,   2097169,   4194319,   8388617,   16777259, 33554467,
                                   67108879, 134217757, 268435459, 536870923, 1073741827};
#define NUM_PRIMES ((int)(sizeof(scheme_hash_primes) / sizeof(scheme_hash_primes[0])))

/* Probe step of the duplicate-name checker; coprime with its capacities. */
#define DUP_CHECK_STEP 17
#define DUP_CHECK_START 50

static long hash_text(void *v, long *h2) {
  const unsigned char *s = (const unsigned char *)v;
  unsigned long h = 0, sum = 0;
  for (; *s; s++) {
    unsigned char c = *s;
    if (!scheme_case_sensitive && c >= 'A' && c <= 'Z') c += 'a' - 'A';
    h = h * 34 + c;
    sum += c;
  }
  *h2 = (long)sum;
  return (long)h;
}

static int compare_text(const char *a, const char *b) { return strcmp(a, b); }

/* First probe position and step for a key in a table of `size` slots. */
extern "C" void scheme_hash_indices(long h, long s, long size, long *h1, long *step) {
  long b = s % size;
  *h1 = scheme_hash_first_slot(h, size);
  b = b < 0 ? -b : b;
  if (!b) b = 2;
  if (b & 1) b++;
  *step = b;
}

/* Tables of more than this many slots spread fixnum keys by their value.
   The pointer hash (the key word >> 2) gives 2k and 2k + 1 the same probe
   sequence, and in a table of consecutive numbers the second of each pair
   lands where other keys begin: lookups in 200,000 such keys took 17
   probes each. Tables up to this size, those whose walks programs and tests
   look at, keep the pointer hash and so the order of their walks. */
#define HASH_SPREAD_FIXNUMS_ABOVE 1031

/* The pointer hash of a key: first and second hash values. */
static inline void pointer_hash(const Scheme_Hash_Table *t, const char *key, long *h, long *s) {
  uintptr_t w = (uintptr_t)key;
  if ((w & 1) && t->size > HASH_SPREAD_FIXNUMS_ABOVE) {
    uint32_t v = (uint32_t)(w >> 1);
    *h = (long)v;
    *s = (long)((uint32_t)(v * 2654435761u) >> 2); /* Knuth's multiplier */
  } else {
    *h = (long)(w >> 2);
    *s = (long)(w >> 3);
  }
}

static void key_indices(Scheme_Hash_Table *t, const char *key, long *h1, long *step) {
  long h, s;
  if (t->make_hash_indices)
    h = t->make_hash_indices((void *)key, &s);
  else
    pointer_hash(t, key, &h, &s);
  scheme_hash_indices(h, s, t->size, h1, step);
}

/* The first slot of a pointer key (what key_indices gives); its hash
   values are never negative. */
static inline long pointer_first_slot(const Scheme_Hash_Table *t, const char *key) {
  long h, s;
  pointer_hash(t, key, &h, &s);
  return (long)((unsigned long)h % (unsigned long)t->size);
}

/* The probe step of a pointer key (what key_indices gives), for a lookup
   whose first slot did not hold the key. */
static long __attribute__((noinline)) pointer_step(Scheme_Hash_Table *t, const char *key) {
  long h, s, h1, step;
  pointer_hash(t, key, &h, &s);
  scheme_hash_indices(h, s, t->size, &h1, &step);
  return step;
}

static Scheme_Bucket **alloc_slots(Scheme_Hash_Table *t, long size) {
  Scheme_Bucket **b;
  if (t->forever) {
    b = (Scheme_Bucket **)scheme_malloc_atomic(sizeof(Scheme_Bucket *) * size);
    memset(b, 0, sizeof(Scheme_Bucket *) * size);
  } else
    b = (Scheme_Bucket **)scheme_malloc(sizeof(Scheme_Bucket *) * size);
  return b;
}

/* The key column of a pointer table: its keys are held by the buckets, so
   the column needs no scanning. */
static void alloc_keys(Scheme_Hash_Table *t, long size) {
  if (t->weak || t->compare) return;
  t->keys = (const char **)scheme_malloc_atomic(sizeof(const char *) * size);
  memset(t->keys, 0, sizeof(const char *) * size);
}

extern "C" Scheme_Hash_Table *scheme_make_hash_table(int size, int kind, int with_constants, int untraced) {
  Scheme_Hash_Table *t = MALLOC_ONE(Scheme_Hash_Table);
  int i = 0;
  while (i < NUM_PRIMES - 1 && scheme_hash_primes[i] < size) i++;
  t->so.type = scheme_hash_table_type;
  t->step = i;
  t->size = scheme_hash_primes[i];
  t->count = 0;
  t->has_constants = with_constants ? 1 : 0;
  t->forever = untraced ? 1 : 0;
  t->weak = kind == SCHEME_hash_weak_ptr;
  if (kind == SCHEME_hash_string) {
    t->make_hash_indices = hash_text;
    t->compare = compare_text;
  }
  t->buckets = alloc_slots(t, t->size);
  alloc_keys(t, t->size);
  return t;
}

static inline Scheme_Object *weak_key(Scheme_Bucket *b) { return *(Scheme_Object **)b->key; }

static int key_matches(Scheme_Hash_Table *t, Scheme_Bucket *b, const char *key) {
  if (t->weak) return (const char *)weak_key(b) == key;
  if (t->compare) return !t->compare(b->key, key);
  return b->key == key;
}

static void grow(Scheme_Hash_Table *t) {
  Scheme_Bucket **old = t->buckets;
  const char **old_keys = t->keys;
  long oldsize = t->size;
  int step = t->step < NUM_PRIMES - 1 ? t->step + 1 : t->step;
  Scheme_Bucket **fresh = alloc_slots(t, scheme_hash_primes[step]);
  t->step = step;
  t->size = scheme_hash_primes[step];
  t->buckets = fresh;
  alloc_keys(t, t->size);
  t->count = 0;
  long size = t->size;
  for (long i = 0; i < oldsize; i++) {
    Scheme_Bucket *b = old[i];
    if (!b || (t->weak && !weak_key(b))) continue;
    long h, step;
    if (old_keys) {
      /* the key from the column, and the step only past a taken slot */
      const char *key = old_keys[i];
      h = pointer_first_slot(t, key);
      if (fresh[h]) {
        step = pointer_step(t, key);
        do h = scheme_hash_next_slot(h, step, size);
        while (fresh[h]);
      }
      fresh[h] = b;
      t->keys[h] = key;
    } else {
      const char *key = t->weak ? (const char *)weak_key(b) : b->key;
      key_indices(t, key, &h, &step);
      while (fresh[h]) h = scheme_hash_next_slot(h, step, size);
      fresh[h] = b;
    }
    t->count++;
  }
}

extern "C" Scheme_Bucket *scheme_hash_find_bucket(Scheme_Hash_Table *t, const char *key, int add) {
  for (;;) {
    long h, step, reuse = -1;
    Scheme_Bucket *b;
    if (const char **keys = t->keys) {
      /* the key column alone is read until the key or an empty slot (an
         empty slot's key is 0, which no key is), and the step only when
         the first slot is another key's */
      h = pointer_first_slot(t, key);
      const char *k = keys[h];
      if (k == key && (b = t->buckets[h])) return b;
      if (k) {
        long size = t->size;
        step = pointer_step(t, key);
        do {
          h = scheme_hash_next_slot(h, step, size);
          k = keys[h];
        } while (k && k != key);
        if (k && (b = t->buckets[h])) return b;
      }
    } else {
      key_indices(t, key, &h, &step);
      while ((b = t->buckets[h])) {
        if (t->weak && !weak_key(b)) {
          if (reuse < 0) reuse = h;
        } else if (key_matches(t, b, key))
          return b;
        h = scheme_hash_next_slot(h, step, t->size);
      }
    }
    if (!add) return NULL;
    if (reuse < 0 && 2 * (t->count + 1) >= t->size) {
      grow(t);
      continue;
    }
    if (reuse >= 0) {
      t->count--;
      h = reuse;
    }

    size_t bsize = t->has_constants ? sizeof(Scheme_Bucket_With_Flags) : sizeof(Scheme_Bucket);
    b = (Scheme_Bucket *)(t->forever ? scheme_malloc_uncollectable(bsize) : scheme_malloc(bsize));
    b->type = scheme_variable_type;
    b->val = NULL;
    if (t->weak) {
      void **cell = (void **)scheme_malloc_atomic(sizeof(void *));
      *cell = (void *)key;
      b->key = (char *)cell;
      scheme_weak_reference_indirect(cell, (void *)key);
      scheme_weak_reference_indirect(&b->val, (void *)key);
    } else
      b->key = (char *)key;
    t->buckets[h] = b;
    if (t->keys) t->keys[h] = key;
    t->count++;
    return b;
  }
}

extern "C" Scheme_Bucket *scheme_bucket_from_table(Scheme_Hash_Table *t, const char *key) {
  return scheme_hash_find_bucket(t, key, 1);
}

extern "C" void scheme_add_to_table(Scheme_Hash_Table *t, const char *key, void *val, int constant) {
  Scheme_Bucket *b = scheme_hash_find_bucket(t, key, 1);
  if (val) {
    if (t->has_constants && (((Scheme_Bucket_With_Flags *)b)->flags & GLOB_IS_CONST) && b->val)
      scheme_raise_exn(MZEXN_VARIABLE_KEYWORD, (Scheme_Object *)key, "define: cannot redefine constant %S",
                       (Scheme_Object *)key);
    b->val = val;
  }
  if (constant && t->has_constants) ((Scheme_Bucket_With_Flags *)b)->flags |= GLOB_IS_CONST;
}

extern "C" void *scheme_lookup_in_table(Scheme_Hash_Table *t, const char *key) {
  Scheme_Bucket *b = scheme_hash_find_bucket(t, key, 0);
  return b ? b->val : NULL;
}

extern "C" void scheme_change_in_table(Scheme_Hash_Table *t, const char *key, void *val) {
  Scheme_Bucket *b = scheme_hash_find_bucket(t, key, 0);
  if (b) b->val = val;
}

/* ------------------------------------------------- duplicate-name checker */

extern "C" void scheme_begin_dup_symbol_check(Scheme_Dup_Check *c) {
  if (c->size > DUP_CHECK_START) {
    c->syms = NULL;
    c->size = 0;
  } else if (c->size > 0)
    memset(c->syms, 0, sizeof(Scheme_Object *) * c->size);
  else {
    c->syms = NULL;
    c->size = 0;
  }
  c->count = 0;
  c->step = DUP_CHECK_STEP;
}

static long dup_start(Scheme_Object *sym, int size) {
  long h = (long)((unsigned long)sym >> 2) % size;
  return h < 0 ? -h : h;
}

extern "C" void scheme_dup_symbol_check(Scheme_Dup_Check *c, const char *where, Scheme_Object *symbol, const char *what,
                                        Scheme_Object *form, int mode) {
  if (c->count >= c->size / 2) {
    int size = c->size ? 2 * c->size : DUP_CHECK_START;
    Scheme_Object **old = c->syms;
    int oldsize = c->size;
    c->syms = MALLOC_N(Scheme_Object *, size);
    c->size = size;
    for (int i = 0; i < oldsize; i++) {
      if (!old[i]) continue;
      long h = dup_start(old[i], size);
      while (c->syms[h]) h = (h + DUP_CHECK_STEP) % size;
      c->syms[h] = old[i];
    }
  }
  long h = dup_start(symbol, c->size);
  while (c->syms[h]) {
    if (c->syms[h] == symbol) {
      if (!mode) scheme_raise_bad_syntax(where, symbol, form, "duplicate %s name", what);
      return;
    }
    h = (h + DUP_CHECK_STEP) % c->size;
  }
  if (mode > 0) scheme_raise_bad_syntax(where, symbol, form, "undeclared %s name", what);
  c->syms[h] = symbol;
  c->count++;
}

/* ----------------------------------------------------------- primitives */

#define HASH_TABLE_HINT 20

static Scheme_Object *make_hash_table(int argc, Scheme_Object **argv) {
  return (Scheme_Object *)scheme_make_hash_table(HASH_TABLE_HINT, SCHEME_hash_ptr, 0, 0);
}

static Scheme_Object *make_hash_table_weak(int argc, Scheme_Object **argv) {
  return (Scheme_Object *)scheme_make_hash_table(HASH_TABLE_HINT, SCHEME_hash_weak_ptr, 0, 0);
}

static Scheme_Object *hash_table_p(int argc, Scheme_Object **argv) {
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_hash_table_type));
}

static Scheme_Hash_Table *check_table(const char *name, int argc, Scheme_Object **argv) {
  if (!SCHEME_HAS_TYPE(argv[0], scheme_hash_table_type)) scheme_raise_wrong_type(name, "hash table", 0, argc, argv);
  return (Scheme_Hash_Table *)argv[0];
}

static Scheme_Object *hash_table_put(int argc, Scheme_Object **argv) {
  Scheme_Hash_Table *t = check_table("hash-table-put!", argc, argv);
  scheme_add_to_table(t, (const char *)argv[1], argv[2], 0);
  return scheme_void;
}

static Scheme_Object *hash_table_get(int argc, Scheme_Object **argv) {
  Scheme_Hash_Table *t = check_table("hash-table-get", argc, argv);
  void *v = scheme_lookup_in_table(t, (const char *)argv[1]);
  if (v) return (Scheme_Object *)v;
  if (argc > 2) return scheme_tail_apply(argv[2], 0, NULL);
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, argv[1], "hash-table-get: no value found for key: %V", argv[1]);
  return NULL;
}

static Scheme_Object *hash_table_remove(int argc, Scheme_Object **argv) {
  Scheme_Hash_Table *t = check_table("hash-table-remove!", argc, argv);
  Scheme_Bucket *b = scheme_hash_find_bucket(t, (const char *)argv[1], 0);
  if (b) b->val = NULL;
  return scheme_void;
}

static Scheme_Object *do_map_hash_table(const char *name, int keep, int argc, Scheme_Object **argv) {
  Scheme_Hash_Table *t = check_table(name, argc, argv);
  scheme_check_procedure_arity(name, 2, 1, argc, argv);
  Scheme_Object *f = argv[1];
  Scheme_Object *first = scheme_null, *last = NULL;
  Scheme_Bucket **buckets = t->buckets;
  for (long i = t->size; i--;) {
    Scheme_Bucket *b = buckets[i];
    if (!b || !b->val) continue;
    Scheme_Object *a[2];
    a[0] = t->weak ? weak_key(b) : (Scheme_Object *)b->key;
    a[1] = (Scheme_Object *)b->val;
    if (!a[0]) continue;
    if (keep) {
      Scheme_Object *pr = scheme_make_pair(scheme_apply(f, 2, a), scheme_null);
      if (last)
        SCHEME_CDR(last) = pr;
      else
        first = pr;
      last = pr;
    } else
      scheme_apply_multi(f, 2, a);
  }
  return keep ? first : scheme_void;
}

static Scheme_Object *hash_table_map(int argc, Scheme_Object **argv) {
  return do_map_hash_table("hash-table-map", 1, argc, argv);
}

static Scheme_Object *hash_table_for_each(int argc, Scheme_Object **argv) {
  return do_map_hash_table("hash-table-for-each", 0, argc, argv);
}

static const Scheme_Primitive_Def hash_prims[] = {
    {"make-hash-table", make_hash_table, 0, 0},
    {"make-hash-table-weak", make_hash_table_weak, 0, 0},
    {"hash-table?", hash_table_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"hash-table-put!", hash_table_put, 3, 3},
    {"hash-table-get", hash_table_get, 2, 3},
    {"hash-table-remove!", hash_table_remove, 2, 2},
    {"hash-table-map", hash_table_map, 2, 2},
    {"hash-table-for-each", hash_table_for_each, 2, 2},
};

extern "C" void scheme_init_hash(Scheme_Env *env) { scheme_add_primitives(hash_prims, env); }
