/* Memory layer over the collector: keep-alive table, never-collected memory,
   static roots, weak references, shared finalization records, and the
   memory primitives. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "core/memory.h"
#include "core/error.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/number.h"

/* ---------------------------------------------------------------- roots */

extern "C" void scheme_register_static(void *ptr, long size) {
  if (GC_registered_statics_only) GC_add_root_range(ptr, (char *)ptr + size + 1);
}

extern "C" void scheme_register_extension_global(void *ptr, long size) {
  GC_add_root_range(ptr, (char *)ptr + size + 1);
}

/* ----------------------------------------------------------- keep-alive */

/* First capacity of the keep-alive table; it doubles when full. */
#define KEEP_ALIVE_START 50

static Scheme_Object **keep_values;
static long *keep_counts;
static int keep_capacity;

extern "C" void scheme_keep_alive(Scheme_Object *v) {
  int free_slot = -1;
  for (int i = 0; i < keep_capacity; i++) {
    if (keep_values[i] == v) {
      keep_counts[i]++;
      return;
    }
    if (!keep_values[i] && free_slot < 0) free_slot = i;
  }
  if (free_slot < 0) {
    int capacity = keep_capacity ? 2 * keep_capacity : KEEP_ALIVE_START;
    Scheme_Object **values = (Scheme_Object **)scheme_malloc(sizeof(Scheme_Object *) * capacity);
    long *counts = (long *)scheme_malloc(sizeof(long) * capacity);
    if (!keep_capacity) {
      REGISTER_SO(keep_values);
      REGISTER_SO(keep_counts);
    } else {
      memcpy(values, keep_values, sizeof(Scheme_Object *) * keep_capacity);
      memcpy(counts, keep_counts, sizeof(long) * keep_capacity);
    }
    free_slot = keep_capacity;
    keep_values = values;
    keep_counts = counts;
    keep_capacity = capacity;
  }
  keep_values[free_slot] = v;
  keep_counts[free_slot] = 1;
}

extern "C" void scheme_release_keep_alive(Scheme_Object *v) {
  for (int i = 0; i < keep_capacity; i++) {
    if (keep_values[i] == v) {
      if (--keep_counts[i] <= 0) {
        keep_values[i] = NULL;
        keep_counts[i] = 0;
      }
      return;
    }
  }
}

/* ------------------------------------------------------ plain allocation */

extern "C" void *scheme_checked_malloc(long count, long size) {
  if (count < 0 || size < 0 || (size && (unsigned long)count > 0x7fffffffUL / (unsigned long)size))
    scheme_raise_out_of_memory(NULL, NULL);
  long bytes = count * size;
  void *p = malloc(bytes > 0 ? bytes : 1);
  if (!p) scheme_raise_out_of_memory(NULL, NULL);
  return p;
}

/* Eternal memory is never given back: small requests are cut from chunks
   of this size (start-up makes some 500, one a primitive). */
#define ETERNAL_CHUNK 16384

static void *eternal_calloc(size_t size) {
  static char *next, *end;
  size_t n = (size + 7) & ~(size_t)7;
  if (n > ETERNAL_CHUNK / 8) return calloc(1, size);
  if ((size_t)(end - next) < n) {
    next = (char *)calloc(1, ETERNAL_CHUNK);
    if (!next) {
      end = nullptr;
      return nullptr;
    }
    end = next + ETERNAL_CHUNK;
  }
  void *p = next;
  next += n;
  return p;
}

extern "C" void *scheme_malloc_eternal(long size) {
  void *p = eternal_calloc(size > 0 ? (size_t)size : 1);
  if (!p) {
    if (GC_out_of_memory_hook) GC_out_of_memory_hook();
    if (scheme_console_printf)
      scheme_console_print("out of memory\n");
    else {
      fputs("out of memory\n", stdout);
      fflush(stdout);
    }
    exit(1);
  }
  return p;
}

extern "C" char *scheme_strdup(const char *s) {
  size_t n = strlen(s) + 1;
  char *c = (char *)scheme_malloc_atomic(n);
  memcpy(c, s, n);
  return c;
}

extern "C" char *scheme_strdup_eternal(const char *s) {
  size_t n = strlen(s) + 1;
  char *c = (char *)scheme_malloc_eternal(n);
  memcpy(c, s, n);
  return c;
}

static void (*saved_oom_hook)(void);

static void raise_oom_hook(void) {
  GC_out_of_memory_hook = saved_oom_hook;
  scheme_raise_out_of_memory(NULL, NULL);
}

extern "C" void *scheme_malloc_or_raise(void *(*allocator)(size_t), size_t size) {
  void (*saved)(void) = GC_out_of_memory_hook;
  saved_oom_hook = saved;
  GC_out_of_memory_hook = raise_oom_hook;
  void *p = allocator(size);
  GC_out_of_memory_hook = saved;
  if (!p) scheme_raise_out_of_memory(NULL, NULL);
  return p;
}

/* ---------------------------------------------------- the memory reserve */

/* Room kept back for the moment the heap can grow no more. Given back at
   that moment, it lets the allocation that found no room succeed, so that
   nothing has to fail where it stands; the shortage is then raised as the
   out-of-memory error in the thread that allocated, at its next
   application, where an error may always escape, and the reserve gives
   its handlers room to run. It holds a few native-stack copies of a deep
   computation (up to 1 MB each) and the error's texts, in pieces that each
   take one copy: a heap that grew by 2 MB sections may have no longer free
   run left to make it again. */
#define RESERVE_PIECES 12
#define RESERVE_PIECE_BYTES (1280L << 10)
#define RESERVE_PIECE_WORDS ((GC_word)RESERVE_PIECE_BYTES / sizeof(GC_word))

static void *memory_reserve[RESERVE_PIECES];
static int reserve_registered;
/* the thread in which a shortage is still to be raised, or null */
static Scheme_Thread *short_thread;
/* the collection number when the reserve was last given back */
static GC_word reserve_spent_at;
/* the collection number of the last try to make the reserve again */
static GC_word remake_tried_at;

int scheme_memory_attention;

static void reserve_failed(void) {}

/* The reserve is held, not used: it does not bring the next collection
   nearer, which would find nothing to free for it (the start-up collected
   for it alone). */
static void uncount_allocation(GC_word words) {
  GC_fast.words_allocd -= GC_fast.words_allocd < words ? GC_fast.words_allocd : words;
}

extern "C" void scheme_make_memory_reserve(void) {
  if (short_thread) return;
  if (!reserve_registered) {
    REGISTER_SO(memory_reserve);
    REGISTER_SO(short_thread);
    reserve_registered = 1;
  }
  /* a failure answers null: that piece is missing, nothing else changes */
  GC_hook_proc saved = GC_out_of_memory_hook;
  GC_out_of_memory_hook = reserve_failed;
  int made = 1;
  for (int i = 0; i < RESERVE_PIECES && made; i++) {
    if (!memory_reserve[i]) {
      memory_reserve[i] = GC_alloc_ptrfree(RESERVE_PIECE_BYTES);
      if (memory_reserve[i]) uncount_allocation(RESERVE_PIECE_WORDS);
    }
    made = memory_reserve[i] != NULL;
  }
  GC_out_of_memory_hook = saved;
  scheme_memory_attention = !made; /* tried again after a collection */
}

extern "C" int scheme_release_memory_reserve(void) {
  int had = 0;
  for (int i = 0; i < RESERVE_PIECES; i++) {
    if (!memory_reserve[i]) continue;
    GC_free_object(memory_reserve[i]);
    memory_reserve[i] = NULL;
    had = 1;
  }
  if (!had) return 0;
  reserve_spent_at = GC_get_gc_no();
  scheme_memory_attention = 1;
  return 1;
}

extern "C" int scheme_memory_shortage(void) {
  Scheme_Thread *p = scheme_current_thread;
  if (!p || short_thread || !scheme_release_memory_reserve()) return 0;
  short_thread = p;
  scheme_fuel_counter = 0; /* the next application takes the slow path */
  return 1;
}

/* The reserve is made again once a collection has run since it was given
   back and its room is free; one try per collection, so that a heap still
   full does not collect again for it. */
static void remake_reserve(void) {
  GC_word now = GC_get_gc_no();
  if (now == reserve_spent_at || now == remake_tried_at) return;
  remake_tried_at = now;
  if (GC_get_heap_size() - GC_in_use_bytes() < 2 * (size_t)RESERVE_PIECES * RESERVE_PIECE_BYTES) return;
  scheme_make_memory_reserve();
}

extern "C" void scheme_memory_shortage_now(void) {
  scheme_release_memory_reserve();
  if (short_thread == scheme_current_thread) short_thread = NULL;
  scheme_raise_out_of_memory(NULL, NULL);
}

extern "C" void scheme_memory_safe_point(void) {
  Scheme_Thread *p = short_thread;
  if (!p) {
    remake_reserve();
    return;
  }
  if (!(p->running & MZTHREAD_RUNNING) || (p->running & MZTHREAD_KILLED)) {
    short_thread = NULL; /* it ended before it could be told */
    return;
  }
  if (p != scheme_current_thread) return;
  short_thread = NULL;
  scheme_raise_out_of_memory(NULL, NULL);
}

extern "C" void scheme_end_stubborn_change(void *p) { GC_end_stubborn_change(p); }

extern "C" void scheme_collect_garbage(void) { GC_collect_now(); }

extern "C" __attribute__((noinline)) void *scheme_stack_address_probe(void) {
  volatile char here = 0;
  void *volatile where = (void *)&here;
  return where;
}

/* ------------------------------------------------------ weak references */

static int is_object_start(void *v) { return v && !((uintptr_t)v & 0x1) && GC_object_start(v) == v; }

extern "C" void scheme_weak_reference(void **p) { scheme_weak_reference_indirect(p, *p); }

extern "C" void scheme_weak_reference_indirect(void **p, void *v) {
  if (is_object_start(v)) GC_register_late_disappearing_link(p, v);
}

extern "C" void scheme_unweak_reference(void **p) { GC_unregister_disappearing_link(p); }

/* ------------------------------------------------------------ finalizers */

/* One finalizer function with its data, in a chain. */
typedef struct Scheme_Finalization {
  Scheme_Finalizer_Fun f;
  void *data;
  struct Scheme_Finalization *next, *prev;
} Scheme_Finalization;

/* All finalizers of one object; the collector holds it through a one-word
   cell passed as client data to scheme_run_finalizers_of. */
typedef struct Scheme_Finalizations {
  short lifetime;
  Scheme_Finalization *will_first, *will_last; /* one per collection (level 1) */
  Scheme_Finalizer_Fun primary;
  void *primary_data;
  Scheme_Finalization *ord_first, *ord_last; /* all together (level 2) */
} Scheme_Finalizations;

/* Records made before the current basic environment are ignored. */
static short current_lifetime;

extern "C" void scheme_reset_finalizations(void) { current_lifetime++; }

extern "C" void scheme_run_finalizers_of(void *o, void *cell);

static void register_at_level(void *o, int level, void *cell, Scheme_Finalizer_Fun *oldf, void **olddata) {
  GC_register_finalizer_at_level(o, level, (GC_finalization_proc)scheme_run_finalizers_of, cell,
                                 (GC_finalization_proc *)oldf, olddata);
}

static int chain_has(Scheme_Finalization *n, Scheme_Finalizer_Fun f, void *data) {
  for (; n; n = n->next)
    if (n->f == f && n->data == data) return 1;
  return 0;
}

static void chain_push(Scheme_Finalization **first, Scheme_Finalization **last, Scheme_Finalization *n) {
  n->prev = NULL;
  n->next = *first;
  if (*first)
    (*first)->prev = n;
  else
    *last = n;
  *first = n;
}

extern "C" void scheme_general_finalization(void *o, Scheme_Finalizer_Fun f, void *data, Scheme_Finalizer_Fun *oldf,
                                            void **olddata, int ordinary, int primary, int no_dup) {
  if (!is_object_start(o)) return;

  /* Allocate first: no finalizer may run between the changes below. */
  Scheme_Finalizations **cell = (Scheme_Finalizations **)scheme_malloc(sizeof(void *));
  Scheme_Finalization *node = primary ? NULL : MALLOC_ONE(Scheme_Finalization);
  Scheme_Finalizations *fresh = MALLOC_ONE(Scheme_Finalizations);

  Scheme_Finalizer_Fun prevf = NULL;
  void *prevdata = NULL;
  register_at_level(o, ordinary ? 2 : 1, cell, &prevf, &prevdata);

  if (prevf) {
    if (prevf == (Scheme_Finalizer_Fun)scheme_run_finalizers_of)
      *cell = *(Scheme_Finalizations **)prevdata;
    else
      scheme_warning("warning: non-Lumex finalization on object dropped!");
  }
  if (!*cell) {
    fresh->lifetime = current_lifetime;
    *cell = fresh;
  }
  Scheme_Finalizations *rec = *cell;

  if (primary) {
    if (oldf) *oldf = rec->primary;
    if (olddata) *olddata = rec->primary_data;
    rec->primary = f;
    rec->primary_data = data;
    return;
  }
  node->f = f;
  node->data = data;
  if (ordinary) {
    if (no_dup && chain_has(rec->ord_first, f, data)) return;
    chain_push(&rec->ord_first, &rec->ord_last, node);
  } else {
    if (no_dup && chain_has(rec->will_first, f, data)) return;
    chain_push(&rec->will_first, &rec->will_last, node);
  }
}

extern "C" void scheme_run_finalizers_of(void *o, void *cell) {
  Scheme_Finalizations *rec = *(Scheme_Finalizations **)cell;
  if (!rec || rec->lifetime != current_lifetime) return;

  if (rec->will_first) {
    Scheme_Finalization *n = rec->will_first;
    int more_will = n->next != NULL;
    if (more_will || rec->primary || rec->ord_first) register_at_level(o, more_will ? 1 : 2, cell, NULL, NULL);
    rec->will_first = n->next;
    if (rec->will_first)
      rec->will_first->prev = NULL;
    else
      rec->will_last = NULL;
    n->f(o, n->data);
    return;
  }
  if (rec->primary) rec->primary(o, rec->primary_data);
  for (Scheme_Finalization *n = rec->ord_first; n; n = n->next) n->f(o, n->data);
}

extern "C" void scheme_add_finalizer(void *p, Scheme_Finalizer_Fun f, void *data) {
  scheme_general_finalization(p, f, data, NULL, NULL, 1, 0, 0);
}

extern "C" void scheme_add_finalizer_once(void *p, Scheme_Finalizer_Fun f, void *data) {
  scheme_general_finalization(p, f, data, NULL, NULL, 1, 0, 1);
}

extern "C" void scheme_add_will_finalizer(void *p, Scheme_Finalizer_Fun f, void *data) {
  scheme_general_finalization(p, f, data, NULL, NULL, 0, 0, 0);
}

extern "C" void scheme_add_will_finalizer_once(void *p, Scheme_Finalizer_Fun f, void *data) {
  scheme_general_finalization(p, f, data, NULL, NULL, 0, 0, 1);
}

extern "C" void scheme_set_finalizer(void *p, Scheme_Finalizer_Fun f, void *data, Scheme_Finalizer_Fun *oldf,
                                     void **olddata) {
  scheme_general_finalization(p, f, data, oldf, olddata, 0, 1, 0);
}

extern "C" void scheme_remove_all_finalization(void *p) {
  if (!is_object_start(p)) return;
  GC_register_finalizer(p, NULL, NULL, NULL, NULL);
}

/* ------------------------------------------------------------ primitives */

static Scheme_Object *collect_garbage(int argc, Scheme_Object **argv) {
  scheme_collect_garbage();
  return scheme_void;
}

static Scheme_Object *current_memory_use(int argc, Scheme_Object **argv) {
  return scheme_make_integer_value_from_unsigned(GC_in_use_bytes());
}

static Scheme_Object *dump_memory_stats(int argc, Scheme_Object **argv) {
  scheme_console_print("Begin Dump\n");
  GC_dump_heap();
  scheme_console_print("End Dump\n");
  return scheme_void;
}

static const Scheme_Primitive_Def memory_prims[] = {
    {"collect-garbage", collect_garbage, 0, 0},
    {"current-memory-use", current_memory_use, 0, 0},
    {"dump-memory-stats", dump_memory_stats, 0, 1},
};

extern "C" void scheme_init_memory(Scheme_Env *env) { scheme_add_primitives(memory_prims, env); }
