/* Custodians: the tree of owners of threads, ports and other resources,
   registration of managed values, and shutdown.

   A custodian holds its values through one-word boxes that the collector
   does not trace, and its parent, siblings and children through
   pointer-free link boxes, so it keeps nothing alive by itself. A value
   registered as must-close that becomes unreachable is put back into a
   traced box: the custodian then keeps it until a shutdown closes it. A
   custodian that is collected hands its children and values to its
   parent. */
#include <string.h>

#include "scheme_value.h"
#include "core/custodian.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"

// Ties values to owners so that shutting down one custodian closes its values and those of its
// descendants. Registration fills a slot in four parallel arrays and returns a reference whose m
// field names the present owner. Removal and shutdown set that field to null, which turns later
// removals through the same reference into no-ops. Shutdown walks the children before the
// custodian's own slots, and empties a slot before its closer runs.
Scheme_Custodian *scheme_root_custodian;
int scheme_closing_by_custodian;

static Scheme_Custodian **make_link(Scheme_Custodian *v) {
  Scheme_Custodian **b = (Scheme_Custodian **)GC_alloc_ptrfree(sizeof(void *));
  *b = v;
  return b;
}

/* ------------------------------------------------------------ slots */

static void grow(Scheme_Custodian *m, int need) {
  // Capacity goes 0, 4, 8, 16 and so on, unless need is larger than the doubled size.
  int n = m->alloc ? m->alloc * 2 : 4;
  if (n < need) n = need;
  Scheme_Object ***boxes = MALLOC_N(Scheme_Object **, n);
  Scheme_Custodian_Reference **mrefs = MALLOC_N(Scheme_Custodian_Reference *, n);
  // Closers are function pointers, which the collector need not trace, so they sit in atomic
  // memory. Such memory does not come zeroed, hence the memset below.
  Scheme_Close_Custodian_Client *closers = (Scheme_Close_Custodian_Client *)scheme_malloc_atomic(sizeof(void *) * n);
  void **data = MALLOC_N(void *, n);
  memset(closers, 0, sizeof(void *) * n);
  if (m->alloc) {
    memcpy(boxes, m->boxes, sizeof(void *) * m->alloc);
    memcpy(mrefs, m->mrefs, sizeof(void *) * m->alloc);
    memcpy(closers, m->closers, sizeof(void *) * m->alloc);
    memcpy(data, m->data, sizeof(void *) * m->alloc);
  }
  m->boxes = boxes;
  m->mrefs = mrefs;
  m->closers = closers;
  m->data = data;
  m->alloc = n;
}

// The topmost hole is reused before the arrays are extended. With count 3 and boxes[1] empty, i
// becomes 1 and count stays 3. With 4 of 4 slots full, grow makes room for 8, i is 4 and count
// becomes 5.
static void put_slot(Scheme_Custodian *m, Scheme_Object **box, Scheme_Custodian_Reference *mref,
                     Scheme_Close_Custodian_Client f, void *data) {
  int i;
  for (i = m->count; i-- > 0;)
    if (!m->boxes[i]) break;
  if (i < 0) {
    if (m->count >= m->alloc) grow(m, m->count + 1);
    i = m->count++;
  }
  m->boxes[i] = box;
  m->mrefs[i] = mref;
  m->closers[i] = f;
  m->data[i] = data;
  // This also redirects the reference when custodian_finalize moves a slot to the parent, so a
  // holder of mref reaches the new owner.
  mref->m = m;
}

// Leaves count alone, so a hole may remain below it. A null box marks the empty slot, and loops
// over the slots have to test for it.
static void clear_slot(Scheme_Custodian *m, int i) {
  m->boxes[i] = NULL;
  m->mrefs[i] = NULL;
  m->closers[i] = NULL;
  m->data[i] = NULL;
}

// Trims holes at the end. Boxes A, null, B, null with count 4 give count 3; the inner hole waits
// for put_slot.
static void lower_count(Scheme_Custodian *m) {
  while (m->count > 0 && !m->boxes[m->count - 1]) m->count--;
}

static int find_slot(Scheme_Custodian *m, Scheme_Object *o) {
  for (int i = m->count; i-- > 0;)
    if (m->boxes[i] && *m->boxes[i] == o) return i;
  return -1;
}

/* ------------------------------------------------------------ making */

static void custodian_finalize(void *obj, void *data) {
  (void)data;
  Scheme_Custodian *m = (Scheme_Custodian *)obj;
  Scheme_Custodian *parent = *m->parent;

  if (parent) {
    /* leave the parent's children */
    Scheme_Custodian **link = parent->children;
    while (*link && *link != m) link = (*link)->sibling;
    if (*link == m) *link = *m->sibling;
  }

  Scheme_Custodian *child = *m->children;
  while (child) {
    // The next child is read first, because the sibling link is overwritten when the child is
    // pushed onto the parent's list.
    Scheme_Custodian *next = *child->sibling;
    *child->parent = parent;
    if (parent) {
      *child->sibling = *parent->children;
      *parent->children = child;
    } else
      *child->sibling = NULL;
    child = next;
  }

  // Slots move with their existing box and reference, so a must-close value already in a traced
  // box stays kept. Without a parent the references lose their owner, and scheme_remove_managed
  // then returns early.
  for (int i = 0; i < m->count; i++) {
    if (!m->boxes[i]) continue;
    Scheme_Custodian_Reference *mref = m->mrefs[i];
    if (parent)
      put_slot(parent, m->boxes[i], mref, m->closers[i], m->data[i]);
    else
      mref->m = NULL;
    clear_slot(m, i);
  }
  m->count = 0;

  *m->parent = NULL;
  *m->sibling = NULL;
  *m->children = NULL;
}

Scheme_Custodian *scheme_make_custodian(Scheme_Custodian *parent) {
  Scheme_Custodian *m = MALLOC_ONE(Scheme_Custodian);
  m->so.type = scheme_manager_type;
  // The link boxes are made even when they hold null, since the finalizer and the walks
  // dereference them unchecked. A new child goes to the head of the parent's list, so close_walk
  // reaches the youngest child first.
  m->parent = make_link(parent);
  m->sibling = make_link(NULL);
  m->children = make_link(NULL);
  if (parent) {
    *m->sibling = *parent->children;
    *parent->children = m;
  }
  scheme_add_finalizer(m, custodian_finalize, NULL);
  return m;
}

Scheme_Custodian *scheme_get_root_custodian(void) {
  if (!scheme_root_custodian) {
    // The static variable becomes a collector root before the store. The links inside the tree are
    // untraced and would not keep this custodian alive.
    REGISTER_SO(scheme_root_custodian);
    scheme_root_custodian = scheme_make_custodian(NULL);
  }
  return scheme_root_custodian;
}

int scheme_custodian_is_ancestor(Scheme_Custodian *ancestor, Scheme_Custodian *m) {
  for (; m; m = *m->parent)
    if (m == ancestor) return 1;
  return 0;
}

/* -------------------------------------------------------- registering */

/* The value became unreachable while still managed. */
static void managed_value_lost(void *obj, void *data) {
  Scheme_Custodian_Reference *mref = (Scheme_Custodian_Reference *)data;
  // Explicit removal does not withdraw this finalizer, so it can run after the value was removed.
  // The null owner in mref then makes the call do nothing.
  scheme_remove_managed(mref, (Scheme_Object *)obj);
}

/* A must-close value became unreachable: the custodian keeps it from now on. */
static void must_close_value_lost(void *obj, void *data) {
  Scheme_Custodian_Reference *mref = (Scheme_Custodian_Reference *)data;
  Scheme_Custodian *m = mref->m;
  if (!m) return;
  int i = find_slot(m, (Scheme_Object *)obj);
  if (i < 0) return;
  Scheme_Object **box = (Scheme_Object **)GC_alloc(sizeof(void *));
  *box = (Scheme_Object *)obj;
  // The closer, data and reference of the slot stay as they are, so find_slot and close_walk treat
  // the value as before.
  m->boxes[i] = box;
}

static Scheme_Custodian *current_custodian(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *m = (p && p->config) ? scheme_get_param(p->config, MZCONFIG_MANAGER) : NULL;
  // The root is the fallback when there is no thread, no config or no custodian in the parameter.
  return (m && SCHEME_CUSTODIANP(m)) ? (Scheme_Custodian *)m : scheme_get_root_custodian();
}

Scheme_Custodian_Reference *scheme_add_managed(Scheme_Custodian *m, Scheme_Object *o, Scheme_Close_Custodian_Client f,
                                               void *data, int must_close) {
  if (!m) m = current_custodian();
  Scheme_Object **box = (Scheme_Object **)GC_alloc_ptrfree(sizeof(void *));
  *box = o;
  // The reference is pointer-free, so holding it does not keep the custodian alive.
  Scheme_Custodian_Reference *mref = (Scheme_Custodian_Reference *)GC_alloc_ptrfree(sizeof(*mref));
  mref->m = m;
  scheme_add_finalizer(o, must_close ? must_close_value_lost : managed_value_lost, mref);
  put_slot(m, box, mref, f, data);
  return mref;
}

// Forgets the value without running its closer. A null reference, a lost owner and a value not
// found are all accepted silently.
void scheme_remove_managed(Scheme_Custodian_Reference *mref, Scheme_Object *o) {
  if (!mref) return;
  Scheme_Custodian *m = mref->m;
  if (!m) return;
  int i = find_slot(m, o);
  if (i < 0) return;
  *m->boxes[i] = NULL;
  clear_slot(m, i);
  mref->m = NULL;
  lower_count(m);
}

/* ------------------------------------------------------------ closing */

static void close_one(Scheme_Close_Custodian_Client f, Scheme_Object *o, void *data) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf save;
  int was = scheme_closing_by_custodian;
  scheme_jmpbuf_copy(&save, &p->error_buf);
  // An escape from the closer lands here. The flag and the outer escape point are put back before
  // the jump goes on, so the rest of the walk is abandoned and the slots not yet reached stay
  // registered.
  if (scheme_setjmp(&p->error_buf)) {
    scheme_closing_by_custodian = was;
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &save);
    scheme_longjmp(&scheme_current_thread->error_buf, 1);
  }
  scheme_closing_by_custodian = 1;
  f(o, data);
  scheme_closing_by_custodian = was;
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &save);
}

static int close_walk(Scheme_Custodian *m, Scheme_Close_Managed_Fun f) {
  int killed_self = 0;
  for (Scheme_Custodian *c = *m->children; c; c = *c->sibling) killed_self |= close_walk(c, f);

  while (m->count > 0) {
    int i = m->count - 1;
    Scheme_Object **box = m->boxes[i];
    if (!box) {
      m->count--;
      continue;
    }
    Scheme_Object *o = *box;
    Scheme_Close_Custodian_Client cf = m->closers[i];
    void *data = m->data[i];
    Scheme_Custodian_Reference *mref = m->mrefs[i];
    *box = NULL;
    // Dropping the owner before the closer runs means that a closer which calls
    // scheme_remove_managed on its own value changes nothing. Values that a closer registers in m
    // are picked up too, as the loop reads count afresh.
    if (mref) mref->m = NULL;
    clear_slot(m, i);
    m->count--;
    if (!o) continue;
    if (f) {
      f(o, cf, data);
    } else if (SCHEME_HAS_TYPE(o, scheme_thread_type)) {
      /* a thread's self cell */
      Scheme_Thread *t = (Scheme_Thread *)((Scheme_Object **)o)[1];
      if (t) {
        // Marking the running thread does not end the walk. The result is passed up so that the
        // caller can block once the remaining values are closed.
        if (t == scheme_current_thread) killed_self = 1;
        scheme_mark_thread_killed(t);
      }
    } else if (cf) {
      close_one(cf, o, data);
    }
  }
  return killed_self;
}

int scheme_close_managed(Scheme_Custodian *m, Scheme_Close_Managed_Fun f) {
  if (!m) m = scheme_get_root_custodian();
  return close_walk(m, f);
}

void scheme_shutdown_custodian(Scheme_Custodian *m) {
  if (scheme_close_managed(m, NULL)) scheme_thread_block(0);
  scheme_thread_block(0);
}

/* ------------------------------------------------------------ primitives */

static Scheme_Object *make_custodian_prim(int argc, Scheme_Object **argv) {
  Scheme_Custodian *parent;
  if (argc) {
    if (!SCHEME_CUSTODIANP(argv[0])) scheme_raise_wrong_type("make-custodian", "custodian", 0, argc, argv);
    parent = (Scheme_Custodian *)argv[0];
  } else
    parent = current_custodian();
  return (Scheme_Object *)scheme_make_custodian(parent);
}

static Scheme_Object *custodian_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_CUSTODIANP(argv[0]));
}

static Scheme_Object *custodian_shutdown_all(int argc, Scheme_Object **argv) {
  if (!SCHEME_CUSTODIANP(argv[0])) scheme_raise_wrong_type("custodian-shutdown-all", "custodian", 0, argc, argv);
  scheme_shutdown_custodian((Scheme_Custodian *)argv[0]);
  return scheme_void;
}

static Scheme_Object *current_custodian_prim(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-custodian", scheme_make_integer(MZCONFIG_MANAGER), argc, argv,
                                  SCHEME_PARAM_USE_CHECK, custodian_p, "custodian", 0);
}

// Built-ins are numbered as they register and compiled code names them by number, so a new entry
// in the middle shifts the ones after it.
static const Scheme_Primitive_Def custodian_prims[] = {
    {"make-custodian", make_custodian_prim, 0, 1},
    {"custodian?", custodian_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"custodian-shutdown-all", custodian_shutdown_all, 1, 1},
    SCHEME_PARAMETER_DEF("current-custodian", current_custodian_prim, MZCONFIG_MANAGER),
};

void scheme_init_custodian(Scheme_Env *env) { scheme_add_primitives(custodian_prims, env); }
