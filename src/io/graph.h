/* Sharing and cycles in data, for the printer and the compiled-code
   writer: a pointer-keyed mark table, the cycle test and the numbering of
   values reached twice. Pairs and vectors are always graph nodes; boxes and
   structures only when asked for. Deep data continues on fresh stacks. */
#ifndef IO_GRAPH_H
#define IO_GRAPH_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Marks: 0 absent, 1 seen once (or on the current path), 2 explored (cycle
   test), label n + 2, written label -(n + 2). */
typedef struct Scheme_Mark_Table {
  long size, count;
  Scheme_Object **keys; /* scanned */
  long *vals;           /* pointer-free */
} Scheme_Mark_Table;

Scheme_Mark_Table *scheme_make_mark_table(long size);
long *scheme_mark_table_slot(Scheme_Mark_Table *t, Scheme_Object *o, int add);
long scheme_mark_table_get(Scheme_Mark_Table *t, Scheme_Object *o);
void scheme_mark_table_set(Scheme_Mark_Table *t, Scheme_Object *o, long v);

int scheme_graph_node(Scheme_Object *o, int boxes, int structs);
/* True when o reaches itself: a walk of at most 50 values first, then one
   with a table. */
int scheme_graph_cyclic(Scheme_Object *o, int boxes, int structs);
/* Gives each node reached a second time the label *counter (then raised),
   in depth-first order. */
void scheme_graph_assign_labels(Scheme_Object *o, int boxes, int structs, Scheme_Mark_Table *t, long *counter);

#ifdef __cplusplus
}
#endif

#endif
