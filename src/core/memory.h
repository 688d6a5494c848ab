/* Memory layer: finalization records shared by several users of one object. */
#ifndef CORE_MEMORY_H
#define CORE_MEMORY_H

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

#ifdef __cplusplus
}
#endif

#endif
