/* Custodians: the tree of owners of threads, ports and other resources,
   registration of managed values, and shutdown. */
#ifndef CORE_CUSTODIAN_H
#define CORE_CUSTODIAN_H

#include "scheme_value.h"
#include "core/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int scheme_closing_by_custodian; /* set while a custodian shutdown closes values */

Scheme_Custodian_Reference *scheme_add_managed(Scheme_Custodian *m, Scheme_Object *o, Scheme_Close_Custodian_Client f,
                                               void *data, int must_close);

void scheme_remove_managed(Scheme_Custodian_Reference *mref, Scheme_Object *o);

extern Scheme_Custodian *scheme_root_custodian;

Scheme_Custodian *scheme_make_custodian(Scheme_Custodian *parent); /* null: a root */

Scheme_Custodian *scheme_get_root_custodian(void); /* made on first use */

void scheme_shutdown_custodian(Scheme_Custodian *m);

/* The walk behind shutdown (null: the root). With f, every value is
   removed and handed to f instead of being closed. Answers whether the
   current thread was killed. */
int scheme_close_managed(Scheme_Custodian *m, Scheme_Close_Managed_Fun f);

int scheme_custodian_is_ancestor(Scheme_Custodian *ancestor, Scheme_Custodian *m); /* or the same */

void scheme_init_custodian(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
