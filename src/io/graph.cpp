/* Sharing and cycles in data (see graph.h). */
#include <string.h>

#include "scheme_value.h"
#include "io/graph.h"
#include "core/eval.h"
#include "core/structure.h"
#include "core/thread.h"
#include "core/type.h"

// Finds cycles in pairs, vectors, boxes and structures, and gives labels to the nodes reached more
// than once. Both jobs walk the data recursively but loop along cdrs and box contents, and they
// keep a number for each visited node in a hash table keyed by address. The cycle test first tries
// a short walk without a table and falls back to the marking walk when that gives up. When the
// stack runs low, the deep walks park their arguments in the thread record and go on in a
// continuation. The size passed here must be above zero, since slot lookup divides by it.
extern "C" Scheme_Mark_Table *scheme_make_mark_table(long size) {
  Scheme_Mark_Table *t = MALLOC_ONE(Scheme_Mark_Table);
  t->size = size;
  t->count = 0;
  t->keys = MALLOC_N(Scheme_Object *, size);
  memset(t->keys, 0, sizeof(Scheme_Object *) * size);
  t->vals = MALLOC_N_ATOMIC(long, size);
  return t;
}

// Linear probing from a hash of the address. A null key ends the search, so keys start cleared
// while vals may start undefined: a value is set to 0 when its key goes in. The returned pointer
// holds only until the next insertion, which may replace the arrays.
extern "C" long *scheme_mark_table_slot(Scheme_Mark_Table *t, Scheme_Object *o, int add) {
  unsigned long i = (((unsigned long)(uintptr_t)o >> 2) * 2654435761UL) % (unsigned long)t->size;
  for (;;) {
    if (t->keys[i] == o) return &t->vals[i];
    if (!t->keys[i]) break;
    i = (i + 1) % (unsigned long)t->size;
  }
  if (!add) return nullptr;
  // Keeps the table at most half full, so probing meets a null key. At size 101 the 50th key still
  // fits (100 > 101 fails); the 51st gives 102 and grows the table to 203.
  if (2 * (t->count + 1) > t->size) {
    Scheme_Mark_Table *n = scheme_make_mark_table(2 * t->size + 1);
    for (long j = 0; j < t->size; j++)
      if (t->keys[j]) *scheme_mark_table_slot(n, t->keys[j], 1) = t->vals[j];
    *t = *n;
    // The header was overwritten in place, so callers' table pointers stay valid, but i was
    // computed for the old size and the search must start again.
    return scheme_mark_table_slot(t, o, 1);
  }
  t->keys[i] = o;
  t->vals[i] = 0;
  t->count++;
  return &t->vals[i];
}

// An absent object reads as 0, so 0 serves as "not visited" in the walks.
extern "C" long scheme_mark_table_get(Scheme_Mark_Table *t, Scheme_Object *o) {
  long *s = scheme_mark_table_slot(t, o, 0);
  return s ? *s : 0;
}

extern "C" void scheme_mark_table_set(Scheme_Mark_Table *t, Scheme_Object *o, long v) {
  *scheme_mark_table_slot(t, o, 1) = v;
}

extern "C" int scheme_graph_node(Scheme_Object *o, int boxes, int structs) {
  // A fixnum is an immediate value with no type field to read, so it must be ruled out first.
  if (SCHEME_INTP(o)) return 0;
  switch (_SCHEME_TYPE(o)) {
    case scheme_pair_type:
    case scheme_vector_type: return 1;
    case scheme_box_type: return boxes;
    case scheme_structure_type: return structs;
    default: return 0;
  }
}

namespace {

struct Walk {
  int boxes, structs;
  Scheme_Mark_Table *t;
  long counter; /* here, not on a stack that deep walks copy away */
};

inline bool node(Walk *w, Scheme_Object *o) { return scheme_graph_node(o, w->boxes, w->structs); }

enum Cycle { NO_CYCLE, CYCLE, GAVE_UP };

/* At most 51 values, with the current path in a fixed array. */
Cycle quick_cycle(Walk *w, Scheme_Object *o, int *budget, Scheme_Object **path, int depth) {
  // path is shared by the whole recursion, while depth is passed by value: a sibling overwrites
  // the entries left by the branch before it. The budget is shared too, which bounds the recursion
  // and makes a stack check unnecessary.
  for (;;) {
    if (--*budget < 0) return GAVE_UP;
    if (!node(w, o)) return NO_CYCLE;
    for (int i = 0; i < depth; i++)
      if (path[i] == o) return CYCLE;
    if (depth >= 52) return GAVE_UP;
    path[depth++] = o;
    switch (_SCHEME_TYPE(o)) {
      case scheme_pair_type: {
        Cycle c = quick_cycle(w, SCHEME_CAR(o), budget, path, depth);
        // GAVE_UP travels up the same way as CYCLE, ending the walk without an answer.
        if (c != NO_CYCLE) return c;
        o = SCHEME_CDR(o);
        continue;
      }
      case scheme_box_type: o = SCHEME_BOX_VAL(o); continue;
      case scheme_vector_type:
        for (int i = 0; i < SCHEME_VEC_SIZE(o); i++) {
          Cycle c = quick_cycle(w, SCHEME_VEC_ELS(o)[i], budget, path, depth);
          if (c != NO_CYCLE) return c;
        }
        return NO_CYCLE;
      default: { /* structure */
        Scheme_Structure *s = (Scheme_Structure *)o;
        for (int i = s->stype->num_slots; i--;) {
          Cycle c = quick_cycle(w, s->slots[i], budget, path, depth);
          if (c != NO_CYCLE) return c;
        }
        return NO_CYCLE;
      }
    }
  }
}

/* The continuations on a fresh stack take their arguments from the thread
   record: the old stack is copied away while they run. */
struct Park {
  Walk *w;
  Scheme_Object *o;
};

// There is a single slot, so the overflow handler must be called straight after parking.
void park(Walk *w, Scheme_Object *o) {
  Park *p = MALLOC_ONE(Park);
  p->w = w;
  p->o = o;
  scheme_current_thread->ku_extra[0] = (Scheme_Object *)p;
}

Park *unpark() {
  Scheme_Thread *t = scheme_current_thread;
  Park *p = (Park *)t->ku_extra[0];
  // Clearing the slot stops the thread record from keeping the parked data reachable.
  t->ku_extra[0] = nullptr;
  return p;
}

bool full_cycle(Walk *w, Scheme_Object *o);

Scheme_Object *full_cycle_k() {
  Park *p = unpark();
  return full_cycle(p->w, p->o) ? scheme_true : scheme_false;
}

/* Marks: 1 on the current path, 2 explored without a cycle. */
bool full_cycle(Walk *w, Scheme_Object *o) {
  if (scheme_stack_too_deep()) {
    park(w, o);
    return SCHEME_TRUEP(scheme_handle_stack_overflow(full_cycle_k));
  }
  Scheme_Mark_Table *t = w->t;
  // Remembered because o moves along the chain; the pass at the end has to walk the same nodes
  // again.
  Scheme_Object *start = o;
  for (;;) {
    if (!node(w, o)) break;
    long m = scheme_mark_table_get(t, o);
    if (m == 1) return true;
    // A node explored before is not entered again, so heavily shared data is not walked once per
    // path.
    if (m == 2) break;
    scheme_mark_table_set(t, o, 1);
    int type = _SCHEME_TYPE(o);
    if (type == scheme_pair_type) {
      if (full_cycle(w, SCHEME_CAR(o))) return true;
      o = SCHEME_CDR(o);
    } else if (type == scheme_box_type) {
      o = SCHEME_BOX_VAL(o);
    } else if (type == scheme_vector_type) {
      for (int i = 0; i < SCHEME_VEC_SIZE(o); i++)
        if (full_cycle(w, SCHEME_VEC_ELS(o)[i])) return true;
      break;
    } else {
      Scheme_Structure *s = (Scheme_Structure *)o;
      for (int i = s->stype->num_slots; i--;)
        if (full_cycle(w, s->slots[i])) return true;
      break;
    }
  }
  /* Explored: mark the chain walked by this call. */
  for (o = start; node(w, o) && scheme_mark_table_get(t, o) == 1;) {
    scheme_mark_table_set(t, o, 2);
    int type = _SCHEME_TYPE(o);
    if (type == scheme_pair_type)
      o = SCHEME_CDR(o);
    else if (type == scheme_box_type)
      o = SCHEME_BOX_VAL(o);
    else
      break;
  }
  return false;
}

void assign_labels(Walk *w, Scheme_Object *o);

Scheme_Object *assign_labels_k() {
  Park *p = unpark();
  assign_labels(p->w, p->o);
  return scheme_void;
}

// A node's mark is 1 after the first visit and its label from the second on. Labels therefore
// follow the order of second visits, and cycles end because a revisited node is not entered again.
void assign_labels(Walk *w, Scheme_Object *o) {
  if (scheme_stack_too_deep()) {
    park(w, o);
    scheme_handle_stack_overflow(assign_labels_k);
    return;
  }
  Scheme_Mark_Table *t = w->t;
  for (;;) {
    if (!node(w, o)) return;
    // m must be used before recursing, as an insertion further down can move the values. With the
    // counter at 2, a pair met twice goes from 0 to 1 to 2, and the counter becomes 3.
    long *m = scheme_mark_table_slot(t, o, 1);
    if (*m == 1) {
      *m = w->counter++;
      return;
    }
    if (*m >= 2) return;
    *m = 1;
    switch (_SCHEME_TYPE(o)) {
      case scheme_pair_type:
        assign_labels(w, SCHEME_CAR(o));
        o = SCHEME_CDR(o);
        continue;
      case scheme_box_type: o = SCHEME_BOX_VAL(o); continue;
      case scheme_vector_type:
        for (int i = 0; i < SCHEME_VEC_SIZE(o); i++) assign_labels(w, SCHEME_VEC_ELS(o)[i]);
        return;
      default: {
        Scheme_Structure *s = (Scheme_Structure *)o;
        for (int i = s->stype->num_slots; i--;) assign_labels(w, s->slots[i]);
        return;
      }
    }
  }
}

}  // namespace

extern "C" int scheme_graph_cyclic(Scheme_Object *o, int boxes, int structs) {
  Walk *w = MALLOC_ONE(Walk);
  w->boxes = boxes;
  w->structs = structs;
  int budget = 50;
  Scheme_Object *path[53];
  Cycle c = quick_cycle(w, o, &budget, path, 0);
  if (c != GAVE_UP) return c == CYCLE;
  // The marking walk starts again from the root, because the short walk leaves no marks behind.
  w->t = scheme_make_mark_table(101);
  return full_cycle(w, o);
}

// The counter must start at 2 or more, since 0 and 1 already mean unvisited and visited once.
// Afterwards t holds 1 for nodes met once and the label for shared ones.
extern "C" void scheme_graph_assign_labels(Scheme_Object *o, int boxes, int structs, Scheme_Mark_Table *t,
                                           long *counter) {
  Walk *w = MALLOC_ONE(Walk);
  w->boxes = boxes;
  w->structs = structs;
  w->t = t;
  w->counter = *counter;
  assign_labels(w, o);
  *counter = w->counter;
}
