/* Memory layer: finalization records shared by several users of one object. */
#ifndef CORE_MEMORY_H
#define CORE_MEMORY_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The routine behind scheme_add_finalizer and friends: ordinary selects the
   chain run all together (level 2) rather than the will chain (one per
   collection, level 1); primary sets the one replaceable finalizer. */
void scheme_general_finalization(void *o, Scheme_Finalizer_Fun f, void *data, Scheme_Finalizer_Fun *oldf,
                                 void **olddata, int ordinary, int primary, int no_dup);
/* The collector-level finalizer installed for every such object. */
void scheme_run_finalizers_of(void *o, void *cell);
/* Starts a new finalization lifetime: records made before are ignored.
   Called each time the basic environment is built. */
void scheme_reset_finalizations(void);
/* Registers collect-garbage, current-memory-use, dump-memory-stats. */
void scheme_init_memory(Scheme_Env *env);

/* The memory reserve: room given back when the heap can grow no more.
   scheme_make_memory_reserve makes it unless it exists or a shortage is
   still to be raised (a failure leaves none). scheme_release_memory_reserve
   gives it back: 1 when there was one. */
void scheme_make_memory_reserve(void);
int scheme_release_memory_reserve(void);
/* For an out-of-memory hook: gives the reserve back, so that the allocation
   tries again and succeeds, and notes the shortage, raised as the
   out-of-memory error in the current thread at its next application.
   Answers 0 when there is no reserve, no thread, or a shortage is still to
   be raised: the hook must not return then. */
int scheme_memory_shortage(void);
/* For an allocation that may escape where it stands: gives the reserve
   back and raises the out-of-memory error now. */
void scheme_memory_shortage_now(void) __attribute__((noreturn));
/* Set while a shortage is to be raised or the reserve to be made again;
   the evaluator then calls scheme_memory_safe_point where an error may
   escape. */
extern int scheme_memory_attention;
void scheme_memory_safe_point(void);

void scheme_register_static(void *ptr, long size);

void scheme_register_extension_global(void *ptr, long size);

void scheme_keep_alive(Scheme_Object *v);

void scheme_release_keep_alive(Scheme_Object *v);

void *scheme_checked_malloc(long count, long size);

void *scheme_malloc_eternal(long size);

char *scheme_strdup(const char *s);

char *scheme_strdup_eternal(const char *s);

void *scheme_malloc_or_raise(void *(*allocator)(size_t), size_t size);

void scheme_end_stubborn_change(void *p);

void scheme_collect_garbage(void);

void scheme_weak_reference(void **p);

void scheme_weak_reference_indirect(void **p, void *v);

void scheme_unweak_reference(void **p);

void scheme_add_finalizer(void *p, Scheme_Finalizer_Fun f, void *data);

void scheme_add_finalizer_once(void *p, Scheme_Finalizer_Fun f, void *data);

void scheme_add_will_finalizer(void *p, Scheme_Finalizer_Fun f, void *data);

void scheme_add_will_finalizer_once(void *p, Scheme_Finalizer_Fun f, void *data);

void scheme_set_finalizer(void *p, Scheme_Finalizer_Fun f, void *data, Scheme_Finalizer_Fun *oldf, void **olddata);

void scheme_remove_all_finalization(void *p);

#ifdef __cplusplus
}
#endif

#endif
