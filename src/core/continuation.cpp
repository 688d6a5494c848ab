/* Continuations: escape points, dynamic wind, escape and full
   continuations, continuation marks and saved native stacks. */
#include <stddef.h>
#include <string.h>

#include "scheme_value.h"
#include "core/continuation.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"

/* ------------------------------------------------------------ escape points */

/* scheme_setjmp(buf): saves ebp, ebx, esi, edi, the stack pointer of the
   caller after the return, the return address and fs:[0]; returns 0.
   scheme_longjmp(buf, v): puts fs:[0] back, reloads the registers and
   resumes at the saved address with v (1 when v is 0); a jump above the
   lowest barrier frame clears the barriers, and every jump forgets the
   frame that was applying a primitive. */
asm(".text\n"
    ".globl _scheme_setjmp\n"
    ".def _scheme_setjmp; .scl 2; .type 32; .endef\n"
    "_scheme_setjmp:\n"
    "  movl 4(%esp), %eax\n"
    "  movl %ebp, 0(%eax)\n"
    "  movl %ebx, 4(%eax)\n"
    "  movl %esi, 8(%eax)\n"
    "  movl %edi, 12(%eax)\n"
    "  leal 4(%esp), %ecx\n"
    "  movl %ecx, 16(%eax)\n"
    "  movl (%esp), %ecx\n"
    "  movl %ecx, 20(%eax)\n"
    "  movl %fs:0, %ecx\n"
    "  movl %ecx, 24(%eax)\n"
    "  xorl %eax, %eax\n"
    "  ret\n"
    ".globl _scheme_longjmp\n"
    ".def _scheme_longjmp; .scl 2; .type 32; .endef\n"
    "_scheme_longjmp:\n"
    "  movl 4(%esp), %edx\n"
    "  movl 8(%esp), %eax\n"
    "  testl %eax, %eax\n"
    "  jnz 1f\n"
    "  incl %eax\n"
    "1:\n"
    "  movl 16(%edx), %ecx\n"
    "  cmpl _scheme_share_barrier, %ecx\n"
    "  jbe 2f\n"
    "  movl $0, _scheme_share_barrier\n"
    "2:\n"
    "  movl $0, _scheme_prim_caller\n"
    "  movl 24(%edx), %ecx\n"
    "  movl %ecx, %fs:0\n"
    "  movl 0(%edx), %ebp\n"
    "  movl 4(%edx), %ebx\n"
    "  movl 8(%edx), %esi\n"
    "  movl 12(%edx), %edi\n"
    "  movl 16(%edx), %esp\n"
    "  jmp *20(%edx)\n");

void scheme_longjmp_to_error_buf(void) { scheme_longjmp(&scheme_current_thread->error_buf, 1); }

int scheme_run_guarded(void (*f)(void *data), void *data) {
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &scheme_current_thread->error_buf);
  if (scheme_setjmp(&scheme_current_thread->error_buf)) {
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
    return 0;
  }
  f(data);
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  return 1;
}

void scheme_clear_escape(void) {
  Scheme_Thread *p = scheme_current_thread;
  p->cjs_jumping_to = NULL;
  p->cjs_val = NULL;
  p->cjs_num_vals = 0;
  p->cjs_is_kill = 0;
}

/* ------------------------------------------------------------------ breaks */

int scheme_breaks_enabled(void) {
  Scheme_Thread *p = scheme_current_thread;
  if (p->suspend_break || p->exception_handler_state || !p->config) return 0;
  Scheme_Object *v = scheme_get_param(p->config, MZCONFIG_ENABLE_BREAK);
  return v && SCHEME_TRUEP(v);
}

void scheme_check_break_now(void) {
  if (scheme_current_thread->external_break && scheme_breaks_enabled()) scheme_thread_block(0);
}

/* ------------------------------------------------------------ dynamic wind */

static void save_dw_state(Scheme_Dynamic_Wind *dw) {
  Scheme_Thread *p = scheme_current_thread;
  dw->during_expansion = p->during_expansion;
  dw->runstack = MZ_RUNSTACK;
  dw->runstack_start = MZ_RUNSTACK_START;
  dw->runstack_size = p->runstack_size;
  dw->runstack_saved = p->runstack_saved;
  dw->cont_mark_pos = MZ_CONT_MARK_POS;
  dw->cont_mark_stack = MZ_CONT_MARK_STACK;
}

static void restore_dw_state(Scheme_Dynamic_Wind *dw) {
  Scheme_Thread *p = scheme_current_thread;
  p->during_expansion = dw->during_expansion;
  MZ_RUNSTACK = dw->runstack;
  MZ_RUNSTACK_START = dw->runstack_start;
  p->runstack_size = dw->runstack_size;
  p->runstack_saved = dw->runstack_saved;
  MZ_CONT_MARK_POS = dw->cont_mark_pos;
  MZ_CONT_MARK_STACK = dw->cont_mark_stack;
}

static void dw_post_scheme(void *data);

Scheme_Object *scheme_dynamic_wind(Scheme_DW_Fun pre, Scheme_DW_Action act, Scheme_DW_Fun post,
                                   Scheme_DW_Action jmp_handler, void *data) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Dynamic_Wind *dw = MALLOC_ONE(Scheme_Dynamic_Wind);
  dw->data = data;
  dw->pre = pre;
  dw->post = post;
  dw->prev = p->dw;

  if (pre) pre(data);
  p->dw = dw;

  scheme_jmpbuf_copy(&dw->saveerr, &p->error_buf);
  save_dw_state(dw);

  Scheme_Object *volatile v = NULL;
  volatile int escaping = 0;
  if (scheme_setjmp(&p->error_buf)) {
    restore_dw_state(dw);
    if (scheme_current_thread->dw != dw) scheme_longjmp(&dw->saveerr, 1);
    v = jmp_handler ? jmp_handler(data) : NULL;
    if (!v) escaping = 1;
  } else {
    v = act(data);
  }

  p = scheme_current_thread;
  /* The post function may run Scheme code, which reuses the values buffer. */
  Scheme_Object **volatile mv = NULL;
  volatile long mv_count = 0;
  if (v == SCHEME_MULTIPLE_VALUES) {
    mv = SCHEME_MULTIPLE_ARRAY(p);
    mv_count = SCHEME_MULTIPLE_COUNT(p);
  }

  p->dw = dw->prev;

  /* A thread being killed runs native post functions only. */
  if (post && !(escaping && p->cjs_is_kill && post == dw_post_scheme)) {
    if (scheme_setjmp(&p->error_buf)) {
      restore_dw_state(dw);
      escaping = 1;
    } else {
      post(data);
    }
  }

  if (escaping) scheme_longjmp(&dw->saveerr, 1);

  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &dw->saveerr);
  scheme_check_break_now();

  if (mv) {
    p->ku_p1 = (Scheme_Object *)mv;
    p->ku_i1 = mv_count;
  }
  return v;
}

/* The dynamic-wind primitive: data is {pre, value, post}. Pre and post run
   with breaks suspended. The thunks run in this evaluator context (no
   barrier), so continuations captured inside stay usable outside. */
static void run_thunk_suspended(Scheme_Object *thunk) {
  Scheme_Thread *p = scheme_current_thread;
  short save = p->suspend_break;
  p->suspend_break = 1;
  scheme_eval_loop(thunk, 0, NULL, -1);
  scheme_current_thread->suspend_break = save;
}

static void dw_pre_scheme(void *data) { run_thunk_suspended(((Scheme_Object **)data)[0]); }

static Scheme_Object *dw_act_scheme(void *data) { return scheme_eval_loop(((Scheme_Object **)data)[1], 0, NULL, -1); }

static void dw_post_scheme(void *data) { run_thunk_suspended(((Scheme_Object **)data)[2]); }

Scheme_Object *scheme_dynamic_wind_prim(int argc, Scheme_Object **argv) {
  for (int i = 0; i < 3; i++) scheme_check_procedure_arity("dynamic-wind", 0, i, argc, argv);
  Scheme_Object **data = MALLOC_N(Scheme_Object *, 3);
  data[0] = argv[0];
  data[1] = argv[1];
  data[2] = argv[2];
  return scheme_dynamic_wind(dw_pre_scheme, dw_act_scheme, dw_post_scheme, NULL, data);
}

/* ------------------------------------------------------- escape continuations */

static void ec_pre(void *data) { ((Scheme_Escaping_Cont *)data)->home = scheme_current_thread; }

static void ec_post(void *data) { ((Scheme_Escaping_Cont *)data)->home = NULL; }

static Scheme_Object *ec_act(void *data) {
  Scheme_Escaping_Cont *ec = (Scheme_Escaping_Cont *)data;
  Scheme_Object *a[1];
  a[0] = (Scheme_Object *)ec;
  return scheme_eval_loop(ec->proc, 1, a, -1);
}

static Scheme_Object *ec_catch(void *data) {
  Scheme_Escaping_Cont *ec = (Scheme_Escaping_Cont *)data;
  Scheme_Thread *p = scheme_current_thread;
  if (p->cjs_jumping_to != (Scheme_Object *)ec) return NULL;
  Scheme_Object *v;
  if (p->cjs_num_vals == 1)
    v = p->cjs_val;
  else
    v = scheme_values(p->cjs_num_vals, (Scheme_Object **)p->cjs_val);
  p->cjs_jumping_to = ec->saved_jumping_to;
  p->cjs_val = ec->saved_val;
  p->cjs_num_vals = ec->saved_num_vals;
  p->cjs_is_kill = ec->saved_is_kill;
  p->suspend_break = ec->suspend_break;
  return v;
}

Scheme_Object *scheme_call_ec_prim(int argc, Scheme_Object **argv) {
  scheme_check_procedure_arity("call-with-escaping-continuation", 1, 0, argc, argv);
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Escaping_Cont *ec = MALLOC_ONE(Scheme_Escaping_Cont);
  ec->so.type = scheme_escaping_cont_type;
  ec->barrier = p->escape_barrier;
  ec->proc = argv[0];
  ec->suspend_break = p->suspend_break;
  ec->saved_jumping_to = p->cjs_jumping_to;
  ec->saved_val = p->cjs_val;
  ec->saved_num_vals = p->cjs_num_vals;
  ec->saved_is_kill = p->cjs_is_kill;
  return scheme_dynamic_wind(ec_pre, ec_act, ec_post, ec_catch, ec);
}

/* Values handed to a continuation: the value itself for one, else a fresh
   array. */
static Scheme_Object *delivered_values(int argc, Scheme_Object **argv) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *v;
  if (argc == 1)
    v = argv[0];
  else {
    Scheme_Object **a = MALLOC_N(Scheme_Object *, argc ? argc : 1);
    memcpy(a, argv, sizeof(Scheme_Object *) * argc);
    v = (Scheme_Object *)a;
  }
  if (argv == p->arg_buffer) p->arg_buffer_in_use = 0;
  return v;
}

void scheme_escape_to_continuation(Scheme_Object *k, int argc, Scheme_Object **argv) {
  Scheme_Escaping_Cont *ec = (Scheme_Escaping_Cont *)k;
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *v = delivered_values(argc, argv);

  if (!ec->home)
    scheme_raise_exn(MZEXN_APPLICATION_CONTINUATION, k,
                     "continuation application: attempt to jump into an escape continuation");
  if (ec->home != p)
    scheme_raise_exn(MZEXN_APPLICATION_CONTINUATION, k,
                     "continuation application: attempted to apply foreign escape continuation"
                     " (created in another thread)");
  if (!SCHEME_BARRIER_OPEN(ec->barrier))
    scheme_raise_exn(MZEXN_APPLICATION_CONTINUATION, k,
                     "continuation application: attempted to cross an escape continuation boundary");

  p->cjs_jumping_to = k;
  p->cjs_val = v;
  p->cjs_num_vals = (short)argc;
  p->cjs_is_kill = 0;
  scheme_longjmp(&p->error_buf, 1);
}

/* ------------------------------------------------------ continuation marks */

static Scheme_Cont_Mark *mark_entry(Scheme_Thread *p, long i) {
  return &p->cont_mark_stack_segments[i >> SCHEME_MARK_SEGMENT_BITS][i & SCHEME_MARK_SEGMENT_MASK];
}

/* Make room for `height` entries. */
static void ensure_mark_segments(Scheme_Thread *p, long height) {
  long needed = (height + SCHEME_MARK_SEGMENT_SIZE - 1) >> SCHEME_MARK_SEGMENT_BITS;
  if (needed <= p->cont_mark_seg_count) return;
  Scheme_Cont_Mark **segs = MALLOC_N(Scheme_Cont_Mark *, needed);
  if (p->cont_mark_seg_count)
    memcpy(segs, p->cont_mark_stack_segments, sizeof(Scheme_Cont_Mark *) * p->cont_mark_seg_count);
  for (long i = p->cont_mark_seg_count; i < needed; i++)
    segs[i] = (Scheme_Cont_Mark *)scheme_malloc(sizeof(Scheme_Cont_Mark) * SCHEME_MARK_SEGMENT_SIZE);
  p->cont_mark_stack_segments = segs;
  p->cont_mark_seg_count = needed;
}

void scheme_set_continuation_mark(Scheme_Object *key, Scheme_Object *val) {
  Scheme_Thread *p = scheme_current_thread;
  long i = MZ_CONT_MARK_STACK;
  while (i-- > 0) {
    Scheme_Cont_Mark *m = mark_entry(p, i);
    if (m->pos < MZ_CONT_MARK_POS) break;
    m->cache = NULL;
    if (m->key == key) {
      m->val = val;
      m->pos = MZ_CONT_MARK_POS;
      return;
    }
  }
  i = MZ_CONT_MARK_STACK;
  ensure_mark_segments(p, i + 1);
  Scheme_Cont_Mark *m = mark_entry(p, i);
  m->key = key;
  m->val = val;
  m->cache = NULL;
  m->pos = MZ_CONT_MARK_POS;
  MZ_CONT_MARK_STACK = i + 1;
}

void scheme_push_continuation_frame(Scheme_Cont_Frame_Data *d) {
  d->cont_mark_pos = MZ_CONT_MARK_POS;
  d->cont_mark_stack = MZ_CONT_MARK_STACK;
  MZ_CONT_MARK_POS += 2;
}

void scheme_pop_continuation_frame(Scheme_Cont_Frame_Data *d) {
  MZ_CONT_MARK_POS = d->cont_mark_pos;
  MZ_CONT_MARK_STACK = d->cont_mark_stack;
}

void scheme_increment_mark_depth(void) { MZ_CONT_MARK_POS += 2; }

void scheme_decrement_mark_depth(void) { MZ_CONT_MARK_POS -= 2; }

Scheme_Object *scheme_current_continuation_marks(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Cont_Mark_Chain *first = NULL, *last = NULL;
  for (long i = MZ_CONT_MARK_STACK - 1; i >= 0; i--) {
    Scheme_Cont_Mark *m = mark_entry(p, i);
    Scheme_Cont_Mark_Chain *cell = m->cache;
    int cached = cell != NULL;
    if (!cached) {
      cell = MALLOC_ONE(Scheme_Cont_Mark_Chain);
      cell->key = m->key;
      cell->val = m->val;
      m->cache = cell;
    }
    if (last)
      last->next = cell;
    else
      first = cell;
    last = cell;
    if (cached) break; /* it already links to every cell below */
  }
  Scheme_Cont_Mark_Set *set = MALLOC_ONE(Scheme_Cont_Mark_Set);
  set->so.type = scheme_cont_mark_set_type;
  set->chain = first;
  return (Scheme_Object *)set;
}

Scheme_Object *scheme_continuation_mark_set_to_list(Scheme_Object *set, Scheme_Object *key) {
  Scheme_Object *first = scheme_null, *last = NULL;
  for (Scheme_Cont_Mark_Chain *c = ((Scheme_Cont_Mark_Set *)set)->chain; c; c = c->next) {
    if (c->key != key) continue;
    Scheme_Object *pr = scheme_make_pair(c->val, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  return first;
}

static Scheme_Object *current_cont_marks_prim(int argc, Scheme_Object **argv) {
  (void)argc;
  (void)argv;
  return scheme_current_continuation_marks();
}

static Scheme_Object *cont_mark_set_to_list_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_CONT_MARK_SETP(argv[0]))
    scheme_raise_wrong_type("continuation-mark-set->list", "continuation-mark-set", 0, argc, argv);
  return scheme_continuation_mark_set_to_list(argv[0], argv[1]);
}

static Scheme_Object *cont_mark_set_p_prim(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_CONT_MARK_SETP(argv[0]));
}

/* ------------------------------------------------------ saved native stacks */

/* Registry record of one copy buffer: a pointer-free block whose header
   is followed by the saved words. The registry is a table of entries held
   in a pointer-free block, so it keeps no record alive; a record is
   reachable only through the copy that owns it. Entries whose records a
   collection finds unreachable are dropped at the end of its finalization
   pass, before the sweep gives their memory back. An entry keeps what the
   marking hooks read, so that they touch only the records they push. */
typedef struct Stack_Registry {
  long index; /* of its entry in the table */
  int kept;   /* a continuation may restore it again: never freed early */
  /* The end of the region of the copy's chain (its own words and its
     parents'); also keeps the words 8-byte aligned. */
  void *chain_top;
} Stack_Registry;

/* A saved copy does not change until it is saved again: the first
   collection that marks from a large one notes the objects its words point
   into, after the words in the same block, and the later ones mark from
   those notes (a few hundred words where the copy has a quarter million). */
typedef struct Registry_Entry {
  Stack_Registry *record;
  long size;     /* bytes of saved words in use */
  long done;     /* contents pushed in this marking */
  long capacity; /* bytes for saved words; the notes follow them */
  long room;     /* notes the block has room for (0: none) */
  long notes;    /* notes made since the words were saved; -1 none yet, -2 too many */
} Registry_Entry;

#define REG_WORDS(r) ((void *)((r) + 1))
/* A deep stack points into about a hundred and fifty objects a megabyte
   (code, procedures, value-stack segments); a copy that points into more
   is marked from its words. Little room, so that copies take hardly more
   memory and collections come when they did. */
#define NOTES_MIN_BYTES (32L << 10)
#define NOTES_ROOM 512

static inline void **entry_notes(Registry_Entry *e) { return (void **)((char *)REG_WORDS(e->record) + e->capacity); }

static Registry_Entry *registry_table; /* a registered root; the block is pointer-free */
static long registry_count, registry_capacity;

static void registry_unlink(Stack_Registry *r) {
  long i = r->index;
  if (i < 0 || i >= registry_count || registry_table[i].record != r) return; /* not linked */
  registry_table[i] = registry_table[--registry_count];
  registry_table[i].record->index = i;
  r->index = -1;
}

static void registry_reserve(void) {
  if (registry_count < registry_capacity) return;
  long cap = registry_capacity ? 2 * registry_capacity : 1024;
  Registry_Entry *t = (Registry_Entry *)scheme_malloc_atomic(cap * sizeof(Registry_Entry));
  /* the allocation may have collected, dropping entries */
  if (registry_count) memcpy(t, registry_table, registry_count * sizeof(Registry_Entry));
  registry_table = t;
  registry_capacity = cap;
}

static Stack_Registry *registry_new(long size) {
  if (!registry_capacity) REGISTER_SO(registry_table);
  registry_reserve();
  long capacity = (size + 3) & ~3L;
  long room = size >= NOTES_MIN_BYTES ? NOTES_ROOM : 0;
  Stack_Registry *r =
      (Stack_Registry *)scheme_malloc_atomic(sizeof(Stack_Registry) + (capacity ? capacity : 4) + room * sizeof(void *));
  r->kept = 0;
  r->index = registry_count++;
  Registry_Entry *e = &registry_table[r->index];
  e->record = r;
  e->size = size;
  e->done = 1; /* nothing worth pushing until the copy is filled */
  e->capacity = capacity;
  e->room = room;
  e->notes = -1;
  return r;
}

static void registry_filled(Stack_Registry *r, long size) {
  Registry_Entry *e = &registry_table[r->index];
  e->size = size;
  e->done = 0;
  e->notes = -1;
}

/* Marks from the saved words of an entry, or from its notes of them. */
static void push_saved_words(Registry_Entry *e) {
  void *words = REG_WORDS(e->record);
  if (e->notes >= 0) {
    GC_push_all_stack(entry_notes(e), entry_notes(e) + e->notes);
  } else if (e->room && e->notes == -1) {
    e->notes = GC_push_all_stack_noting(words, (char *)words + e->size, entry_notes(e), e->room);
    if (e->notes < 0) e->notes = -2;
  } else {
    GC_push_all_stack(words, (char *)words + e->size);
  }
}

long scheme_stack_registry_count(void) { return registry_count; }

/* Push the contents of every buffer whose record is marked, until no further
   record becomes marked; stop when marking has become invalid (the
   collector rescans and pushes the roots again). */
static void mark_saved_stacks(void) {
  int more;
  GC_drain_mark_stack();
  if (GC_mark_state_invalid()) return;
  do {
    more = 0;
    /* newest first: a copy's words mostly reach older copies */
    for (long i = registry_count; i-- > 0;) {
      Registry_Entry *e = &registry_table[i];
      if (e->done || !GC_is_start_marked(e->record)) continue;
      e->done = 1;
      push_saved_words(e);
      GC_drain_mark_stack();
      if (GC_mark_state_invalid()) return;
      more = 1;
    }
  } while (more);
}

static void (*chained_push_last_roots)(int all);
static void (*chained_eager_level)(void);
static void (*chained_finalization_end)(void);

static void push_last_roots(int all) {
  scheme_keep_spare_segments();
  for (long i = 0; i < registry_count; i++) registry_table[i].done = !registry_table[i].size;
  mark_saved_stacks();
  if (chained_push_last_roots) chained_push_last_roots(all);
}

/* A level pass that marked nothing leaves the saved stacks' fixpoint as the
   last pass over them left it (no other hook pushes roots after ours). */
static void eager_level(void) {
  if (GC_eager_level_marked() || chained_push_last_roots) mark_saved_stacks();
  if (chained_eager_level) chained_eager_level();
}

/* The newest continuation captured or resumed, and the copy a save in
   progress may share with; neither is a root, and share_last is cleared
   when its continuation dies. A continuation's copy shares only copies of
   other continuations. */
static struct Scheme_Cont *share_last;
static Scheme_Stack_Copy *share_pending;
static intptr_t *share_known;
int scheme_share_skip_above_barrier = 1;

/* Barrier frames: evaluator frames that applied call/cc and have not
   returned since, lowest (newest) last; scheme_share_barrier is the
   lowest. The frames above one cannot have run since it was set, so the
   native stack above it still holds what every continuation captured
   since then saved there, share_last among them. Captures and resumptions
   are numbered in order (stack_epoch); a barrier keeps the number current
   when it was set (since), a continuation the number of its capture, so
   a continuation with a number at or above a barrier's saw the words
   above that barrier that are in place now. The numbers grow along the
   list. */
#define SHARE_BARRIERS 16
struct Share_Barrier {
  void *frame;
  unsigned long long since;
  /* The value stack from the frame's base up, which its callers own and
     which likewise stays as it is while the frame runs. */
  Scheme_Object **runstack;
};
static Share_Barrier share_barriers[SHARE_BARRIERS];
static int share_barrier_count;
static unsigned long long stack_epoch;

/* The lowest word above a barrier frame that the frame itself cannot
   change: above its saved registers, return address and the evaluator
   loop's four arguments. */
static inline intptr_t *above_barrier(void *frame) { return (intptr_t *)((char *)frame + 8 + 4 * sizeof(void *)); }

Scheme_Object **scheme_prim_caller_runstack;

static void push_share_barrier(void *frame, Scheme_Object **runstack, unsigned long long since) {
  if (!frame) return;
  if (share_barrier_count && !scheme_share_barrier) share_barrier_count = 0; /* cleared by a jump */
  if (share_barrier_count && frame >= share_barriers[share_barrier_count - 1].frame) return;
  if (share_barrier_count == SHARE_BARRIERS) {
    memmove(share_barriers, share_barriers + 1, sizeof(share_barriers[0]) * (SHARE_BARRIERS - 1));
    share_barrier_count--;
  }
  share_barriers[share_barrier_count++] = {frame, since, runstack};
  scheme_share_barrier = frame;
}

void scheme_pop_share_barrier(void) {
  if (share_barrier_count) share_barrier_count--;
  scheme_share_barrier = share_barrier_count ? share_barriers[share_barrier_count - 1].frame : NULL;
}

/* Keeps the barriers from the outermost down to and including index
   `keep - 1`; none when keep is 0. */
static void cut_share_barriers(int keep) {
  share_barrier_count = keep;
  scheme_share_barrier = keep ? share_barriers[keep - 1].frame : NULL;
}

/* The index of the lowest barrier whose words above (on both stacks) are
   what a continuation numbered `epoch` saw there, or -1. */
static int barrier_seen_by(unsigned long long epoch) {
  if (!scheme_share_barrier || !scheme_share_skip_above_barrier) return -1;
  for (int i = share_barrier_count; i-- > 0;)
    if (share_barriers[i].since <= epoch) return i;
  return -1;
}
#define CONT_OF_COPY(c) ((Scheme_Cont *)((char *)(c)-offsetof(Scheme_Cont, buf)))

/* Marking is complete: what is unmarked now is swept next. */
static void forget_unreachable_copies(void) {
  long n = 0;
  for (long i = 0; i < registry_count; i++) {
    Registry_Entry e = registry_table[i];
    if (!GC_is_start_marked(e.record)) continue;
    e.record->index = n;
    registry_table[n++] = e;
  }
  registry_count = n;
  if (share_last && !GC_is_start_marked(share_last)) share_last = NULL;
  if (chained_finalization_end) chained_finalization_end();
}

void scheme_init_stack_registry(void) {
  /* once: others chain this hook after us, and installing it again would
     make the chain a loop */
  static int forget_installed;
  if (!forget_installed) {
    forget_installed = 1;
    chained_finalization_end = GC_finalization_end_hook;
    GC_finalization_end_hook = forget_unreachable_copies;
  }
  if (GC_push_last_roots_hook != push_last_roots) {
    chained_push_last_roots = GC_push_last_roots_hook;
    GC_push_last_roots_hook = push_last_roots;
  }
  if (GC_eager_level_hook != eager_level) {
    chained_eager_level = GC_eager_level_hook;
    GC_eager_level_hook = eager_level;
  }
}

/* A new main thread: the copies of the old one are no longer wanted, but
   their records stay valid until the collector finalizes them. */
void scheme_reset_stack_registry(void) { scheme_init_stack_registry(); }

void scheme_init_stack_copy(Scheme_Stack_Copy *copy) { memset(copy, 0, sizeof(*copy)); }

void scheme_discard_stack_copy(Scheme_Stack_Copy *copy) {
  Stack_Registry *r = (Stack_Registry *)copy->registry;
  if (r && r->kept) return; /* the collector frees it with its last continuation */
  if (r) {
    registry_unlink(r);
    GC_free_object(r);
  }
  copy->registry = NULL;
  copy->stack_copy = NULL;
  copy->stack_size = 0;
  copy->stack_max = 0;
  copy->parent = NULL;
}

void scheme_note_stack_limit(Scheme_Thread *p, void *addr) {
  if ((char *)addr > (char *)p->stack_start) p->stack_start = addr;
}

/* Word copies of saved stacks: a few hundred bytes each, one string move
   costs less than a call into the C library. The ranges never overlap. */
static inline void copy_words(void *dest, const void *src, size_t words) {
  __asm__ volatile("cld\n\trep movsl" : "+D"(dest), "+S"(src), "+c"(words) : : "memory", "cc");
}

/* Sharing saved words between copies. A copy saves the words from its
   lowest address `from` up to a split address; the rest, up to the base of
   the region, comes from its parent: the parent's words from that split
   up, then the grandparent's from the parent's own split, and so on. A
   parent's saved words always include the child's split, so restoring
   writes each address once: the child's words, then each ancestor's from
   where the one below ended. A new copy shares by equal contents: the
   chain of a recent copy is compared with the words now in place, and
   only the part above the highest difference is shared. That holds
   whatever ran in between, since restoring the chain puts back exactly the
   words that are there now.

   Chain<T> reads one kind of copy: from(c), saved(c) (the words saved from
   `from`), count(c) (how many) and parent(c). */
template <class T>
struct Chain;

/* Fewest saved words of an older copy worth keeping it for: few enough that
   captures at a shallow depth (a few frames, a few dozen value-stack words)
   share too. */
#define SHARE_MIN_WORDS 16

template <class T>
static intptr_t *walked_chain_end(T *copy);

/* top(c): the end of the region of c's chain, kept when c is made. */
template <>
struct Chain<Scheme_Stack_Copy> {
  static intptr_t *from(Scheme_Stack_Copy *c) { return (intptr_t *)c->stack_from; }
  static intptr_t *saved(Scheme_Stack_Copy *c) { return (intptr_t *)c->stack_copy; }
  static long count(Scheme_Stack_Copy *c) { return c->stack_size / (long)sizeof(intptr_t); }
  static Scheme_Stack_Copy *parent(Scheme_Stack_Copy *c) { return c->parent; }
  static intptr_t *top(Scheme_Stack_Copy *c) {
    return c->registry ? (intptr_t *)((Stack_Registry *)c->registry)->chain_top : walked_chain_end(c);
  }
};

/* A value-stack chain lies in one segment and reaches its end: a copy
   without a parent saves up to the end, and a parent is taken only from
   the same segment. */
template <>
struct Chain<Scheme_Cont> {
  static intptr_t *from(Scheme_Cont *c) { return (intptr_t *)c->runstack; }
  static intptr_t *saved(Scheme_Cont *c) { return (intptr_t *)c->runstack_copied->vals; }
  static long count(Scheme_Cont *c) { return c->runstack_copied->count; }
  static Scheme_Cont *parent(Scheme_Cont *c) { return c->runstack_parent; }
  static intptr_t *top(Scheme_Cont *c) { return (intptr_t *)(c->state->runstack_start + c->state->runstack_size); }
};

/* The copy of the chain of `cand` to share for a new copy of [start, end),
   whose words from `known` up are known to be unchanged: sets *split to
   the lowest address at or above start from which the chain's words still
   equal those in place, and answers the copy whose
   saved words hold that address. Null when the chain does not end at `end`
   or nothing of it matches. */
template <class T>
static T *shared_parent(T *cand, intptr_t *start, intptr_t *end, intptr_t *known, intptr_t **split) {
  typedef Chain<T> C;
  if (C::top(cand) != end) return NULL;
  intptr_t *lo = C::from(cand), *m = lo;
  /* the words from `known` up are equal: the copies wholly above it need
     no look */
  for (T *c = cand; c && lo < known; c = C::parent(c)) {
    intptr_t *hi = C::from(c) + C::count(c);
    if (hi <= lo) continue;
    /* the words of c in use: [lo, hi); find the highest difference below
       `known` */
    intptr_t *top = hi < known ? hi : known;
    intptr_t *q = top, *w = C::saved(c) + (top - C::from(c));
    while (q > lo && q[-1] == w[-1]) q--, w--;
    if (q > lo) m = q;
    lo = hi;
  }
  if (m < start) m = start;
  lo = C::from(cand);
  for (T *c = cand; c && m < end; c = C::parent(c)) {
    intptr_t *hi = C::from(c) + C::count(c);
    if (hi <= lo) continue;
    lo = hi;
    if (m >= hi) continue;
    /* Sharing keeps all of c alive: take its words over instead when
       little of them would be used, so that chains stay short and hold
       about what their newest copy needs. */
    if (hi - m < SHARE_MIN_WORDS || hi - m < m - C::from(c)) {
      m = hi;
      continue;
    }
    *split = m;
    return c;
  }
  return NULL;
}

/* Writes the words of the chain of `copy` below `limit` back in place
   (all of them when limit is null). */
template <class T>
static void restore_chain(T *copy, intptr_t *limit) {
  typedef Chain<T> C;
  intptr_t *lo = C::from(copy);
  for (T *c = copy; c; c = C::parent(c)) {
    intptr_t *hi = C::from(c) + C::count(c);
    if (hi <= lo) continue;
    if (limit && hi > limit) hi = limit;
    if (hi <= lo) break;
    copy_words(lo, C::saved(c) + (lo - C::from(c)), hi - lo);
    lo = hi;
  }
}

/* The end of the region of the chain of `copy`, found by walking it. */
template <class T>
static intptr_t *walked_chain_end(T *copy) {
  typedef Chain<T> C;
  intptr_t *hi = C::from(copy);
  for (T *c = copy; c; c = C::parent(c))
    if (C::from(c) + C::count(c) > hi) hi = C::from(c) + C::count(c);
  return hi;
}

/* Called right after the resume point is set, so the region starts at the
   stack pointer saved there: everything the resumed frames need lies at or
   above it. */
static int __attribute__((noinline))
copy_stack_region(Scheme_Stack_Copy *copy, void *base, Scheme_Stack_Copy *parent, Scheme_Cont *sharer) {
  char *start = (char *)copy->buf.w[SCHEME_JB_ESP];
  char *end = (char *)base;
  if (end < start) end = start;
  intptr_t *split = NULL;
  if (sharer) {
    parent = share_pending;
    share_pending = NULL;
  }
  intptr_t *known = (intptr_t *)end;
  if (sharer && share_known) known = share_known;
  share_known = NULL;
  if (parent) parent = shared_parent(parent, (intptr_t *)start, (intptr_t *)end, known, &split);
  copy->parent = parent;
  /* linked before allocating: the shared copy must survive a collection */
  if (sharer) sharer->stack_parent = parent ? CONT_OF_COPY(parent) : NULL;
  if (parent) end = (char *)split;
  long size = end - start;
  Stack_Registry *r = (Stack_Registry *)copy->registry;
  if (!r || size > copy->stack_max) {
    r = registry_new(size);
    copy->registry = r;
    copy->stack_copy = REG_WORDS(r);
    copy->stack_max = size;
  }
  copy_words(copy->stack_copy, start, size / sizeof(intptr_t));
  if (size % sizeof(intptr_t)) /* a base given by address of bytes */
    memcpy((char *)copy->stack_copy + size - size % sizeof(intptr_t), end - size % sizeof(intptr_t),
           size % sizeof(intptr_t));
  r->chain_top = parent ? Chain<Scheme_Stack_Copy>::top(parent) : (intptr_t *)(start + size);
  registry_filled(r, size);
  copy->stack_size = size;
  copy->stack_from = start;
  return 0;
}

int scheme_save_c_stack(Scheme_Stack_Copy *copy, void *owner, void *base, Scheme_Stack_Copy *parent) {
  (void)owner;
  int v = scheme_setjmp(&copy->buf);
  if (v) return v;
  return copy_stack_region(copy, base, parent, NULL);
}

/* Writes the saved words below `limit` (all when null) back and resumes. */
static void __attribute__((noinline, noreturn))
restore_stack_region(Scheme_Stack_Copy *copy, volatile char *up, intptr_t *limit) {
  volatile char pad[800];
  (void)up;
  /* This frame and the calls below it must lie under the region. */
  if ((char *)__builtin_frame_address(0) + 64 >= (char *)copy->stack_from) restore_stack_region(copy, pad, limit);
  pad[0] = 0;
  restore_chain(copy, limit);
  scheme_longjmp(&copy->buf, 1);
}

void scheme_restore_c_stack(Scheme_Stack_Copy *copy) {
  cut_share_barriers(0); /* whatever frames they named are replaced */
  restore_stack_region(copy, NULL, NULL);
}

/* ------------------------------------------------------ full continuations */

static void copy_marks_out(Scheme_Cont *cont, Scheme_Thread *p) {
  long n = MZ_CONT_MARK_STACK;
  if (!n) return;
  /* every entry is written before anything can collect */
  Scheme_Cont_Mark *a = (Scheme_Cont_Mark *)GC_alloc_filled(sizeof(Scheme_Cont_Mark) * n);
  for (long i = 0; i < n; i++) a[i] = *mark_entry(p, i);
  cont->cont_mark_copied = a;
}

/* One block: the record, then the saved words (vals points at them). The
   block is not cleared: all of it is written here. */
static Scheme_Saved_Runstack *copy_segment(Scheme_Object **top, long count) {
  if (count < 0) count = 0;
  Scheme_Saved_Runstack *s =
      (Scheme_Saved_Runstack *)GC_alloc_filled(sizeof(Scheme_Saved_Runstack) + sizeof(Scheme_Object *) * count);
  s->count = count;
  s->next = NULL;
  s->vals = count ? (Scheme_Object **)(s + 1) : NULL;
  copy_words(s->vals, top, count);
  return s;
}

/* Whether the older segments still hold the words that `c` saved of them. */
static int older_segments_unchanged(Scheme_Cont *c, Scheme_Thread *p) {
  if (c->state->runstack_saved != p->runstack_saved) return 0;
  Scheme_Saved_Runstack *r = c->runstack_copied->next;
  for (Scheme_Saved_Stack *s = p->runstack_saved; s; s = s->prev, r = r->next)
    if (!r || memcmp(s->runstack, r->vals, sizeof(Scheme_Object *) * r->count)) return 0;
  return 1;
}

/* The used part of the current value-stack segment and of every older one.
   The current segment's words above the top of a continuation that still
   matches, `cand` or one of its chain, stay with that continuation; so do
   the older segments when they are unchanged. */
static void copy_runstacks_out(Scheme_Cont *cont, Scheme_Thread *p, Scheme_Cont *cand, Scheme_Object **known) {
  Scheme_Saved_Runstack *first = NULL, *last = NULL;
  Scheme_Object **end = MZ_RUNSTACK_START + p->runstack_size;
  if (MZ_RUNSTACK_START) {
    Scheme_Cont *parent = NULL;
    intptr_t *split = (intptr_t *)end;
    if (cand && cand->runstack_copied && cand->state->runstack_start == MZ_RUNSTACK_START &&
        cand->state->runstack_size == p->runstack_size)
      parent = shared_parent(cand, (intptr_t *)MZ_RUNSTACK, (intptr_t *)end,
                             (intptr_t *)(known && known >= MZ_RUNSTACK && known <= end ? known : end), &split);
    if (!parent) split = (intptr_t *)end;
    first = last = copy_segment(MZ_RUNSTACK, (Scheme_Object **)split - MZ_RUNSTACK);
    cont->runstack = MZ_RUNSTACK;
    cont->runstack_copied = first;
    cont->runstack_parent = parent;
    if (parent && older_segments_unchanged(parent, p)) {
      first->next = parent->runstack_copied->next;
      cont->runstack_copied = first;
      return;
    }
  }
  for (Scheme_Saved_Stack *s = p->runstack_saved; s; s = s->prev) {
    Scheme_Saved_Runstack *c = copy_segment(s->runstack, (s->runstack_start + s->runstack_size) - s->runstack);
    if (last)
      last->next = c;
    else
      first = c;
    last = c;
  }
  cont->runstack_copied = first;
}

/* The words from the value-stack base of the lowest barrier that the
   continuation saw up, and the older segments above them, are in place
   already. */
static void copy_runstacks_in(Scheme_Cont *cont) {
  Scheme_Saved_Runstack *c = cont->runstack_copied;
  int b = barrier_seen_by(cont->epoch);
  Scheme_Object **known = b >= 0 ? share_barriers[b].runstack : NULL;
  Scheme_Cont_State *st = cont->state;
  if (known && (known < cont->runstack || known > st->runstack_start + st->runstack_size)) known = NULL;
  if (st->runstack_start && c) {
    restore_chain(cont, (intptr_t *)known);
    if (known) return;
    c = c->next;
  }
  for (Scheme_Saved_Stack *s = st->runstack_saved; s && c; s = s->prev, c = c->next)
    copy_words(s->runstack, c->vals, c->count);
}

/* Pre functions of the records from `dw` down to `common`, outermost
   first, each with the chain set to the record's outer chain. */
static void run_pres(Scheme_Dynamic_Wind *dw, Scheme_Dynamic_Wind *common) {
  if (dw == common || !dw) return;
  run_pres(dw->prev, common);
  scheme_current_thread->dw = dw->prev;
  if (dw->pre) dw->pre(dw->data);
}

static Scheme_Object *__attribute__((noinline)) resume_continuation(Scheme_Cont *cont) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *v = cont->value;
  int n = cont->num_vals;
  cont->value = NULL;

  Scheme_Cont_State *s = cont->state;

  p->during_expansion = s->during_expansion;
  scheme_jmpbuf_copy(&p->error_buf, &s->savebuf);

  run_pres(s->dw, cont->common);
  p = scheme_current_thread;
  p->dw = s->dw;
  p->suspend_break = s->suspend_break;
  p->cjs_jumping_to = s->saved_jumping_to;
  p->cjs_val = s->saved_val;
  p->cjs_num_vals = s->saved_num_vals;
  p->cjs_is_kill = s->saved_is_kill;
  p->overflow_set = s->overflow_set;
  p->overflow = s->overflow;
  scheme_jmpbuf_copy(&p->overflow_buf, &s->overflow_buf);

  MZ_RUNSTACK = cont->runstack;
  MZ_RUNSTACK_START = s->runstack_start;
  p->runstack_size = s->runstack_size;
  p->runstack_saved = s->runstack_saved;
  MZ_CONT_MARK_POS = cont->cont_mark_pos;
  MZ_CONT_MARK_STACK = cont->cont_mark_stack;
  copy_runstacks_in(cont);

  if (cont->cont_mark_stack) {
    ensure_mark_segments(p, cont->cont_mark_stack);
    for (long i = 0; i < cont->cont_mark_stack; i++) *mark_entry(p, i) = cont->cont_mark_copied[i];
  }

  share_last = cont; /* the stack holds what it saved again */
  push_share_barrier(cont->caller, cont->caller_runstack, ++stack_epoch);
  scheme_check_break_now();

  if (n == 1) return v;
  return scheme_values(n, (Scheme_Object **)v);
}

/* The newest continuation of this thread is the candidate to share with:
   its value-stack words now, its native-stack words at the save (passed in
   share_pending, not on the stack, so that the new copy does not hold the
   candidate alive). Nothing may allocate between this and the save, which
   links the copy it shares before allocating. */
static void __attribute__((noinline)) share_with_newest(Scheme_Cont *cont, Scheme_Thread *p) {
  Scheme_Cont *cand = (share_last && share_last->state->home == p) ? share_last : NULL;
  if (!scheme_share_barrier) share_barrier_count = 0;
  int skip = cand && scheme_share_barrier && scheme_share_skip_above_barrier;
  copy_runstacks_out(cont, p, cand, skip ? share_barriers[share_barrier_count - 1].runstack : NULL);
  share_pending = cand ? &cand->buf : NULL;
  share_known = skip ? above_barrier(scheme_share_barrier) : NULL;
}

/* Clears the words just below the caller's frame, where the frame of the
   save will lie (it has fewer): stale pointers there would be saved with
   it. */
static void __attribute__((noinline)) scrub_below(void) {
  volatile intptr_t words[16];
  for (int i = 0; i < 16; i++) words[i] = 0;
  (void)words[0];
}

/* Its frame, like call/cc's, lies in every copy: it keeps only `cont`. */
static int __attribute__((noinline, returns_twice)) save_cont_stack(Scheme_Cont *cont) {
  int v = scheme_setjmp(&cont->buf.buf);
  if (v) return v;
  Scheme_Thread *p = scheme_current_thread;
  return copy_stack_region(&cont->buf, p->stack_start ? p->stack_start : (void *)GC_stackbottom, NULL, cont);
}

/* The thread's state now, as a continuation restores it. */
static void read_state(Scheme_Cont_State *s, Scheme_Thread *p) {
  s->barrier = p->cont_barrier;
  s->dw = p->dw;
  s->home = p;
  s->saved_jumping_to = p->cjs_jumping_to;
  s->saved_val = p->cjs_val;
  s->saved_num_vals = p->cjs_num_vals;
  s->saved_is_kill = p->cjs_is_kill;
  s->overflow_set = p->overflow_set;
  s->suspend_break = p->suspend_break;
  s->overflow = p->overflow;
  s->runstack_start = MZ_RUNSTACK_START;
  s->runstack_size = p->runstack_size;
  s->runstack_saved = p->runstack_saved;
  s->during_expansion = p->during_expansion;
  scheme_jmpbuf_copy(&s->overflow_buf, &p->overflow_buf);
  scheme_jmpbuf_copy(&s->savebuf, &p->error_buf);
}

unsigned long scheme_continuation_captures;

/* Whether the words of two records are equal (a state's fields leave no
   padding; a difference in padding would only cost the sharing). */
static int same_words(const void *a, const void *b, size_t bytes) {
  const intptr_t *x = (const intptr_t *)a, *y = (const intptr_t *)b;
  for (size_t i = 0; i < bytes / sizeof(intptr_t); i++)
    if (x[i] != y[i]) return 0;
  return 1;
}

/* A new continuation record holding the thread's state now. The record,
   and a new state when the newest continuation's differs, are of the kind
   that is not cleared: each is written whole before anything else is
   allocated. */
static Scheme_Cont *__attribute__((noinline)) new_continuation(Scheme_Thread *p) {
  scheme_continuation_captures++;
  Scheme_Cont *cont = (Scheme_Cont *)GC_alloc_filled(sizeof(Scheme_Cont));
  if (!cont) scheme_raise_out_of_memory(NULL, NULL);
  size_t words = sizeof(Scheme_Cont) / sizeof(intptr_t);
  void *at = cont;
  __asm__ volatile("cld\n\trep stosl" : "+D"(at), "+c"(words) : "a"(0) : "memory", "cc");
  cont->so.type = scheme_cont_type;
  cont->num_vals = 1;
  cont->runstack = MZ_RUNSTACK;
  cont->cont_mark_pos = MZ_CONT_MARK_POS;
  cont->cont_mark_stack = MZ_CONT_MARK_STACK;

  Scheme_Cont_State now;
  read_state(&now, p);
  Scheme_Cont_State *state = share_last ? share_last->state : NULL;
  if (!state || !same_words(state, &now, sizeof now)) {
    state = (Scheme_Cont_State *)GC_alloc_filled(sizeof(Scheme_Cont_State));
    if (!state) scheme_raise_out_of_memory(NULL, NULL);
    *state = now;
  }
  cont->state = state;
  copy_marks_out(cont, p);

  /* The saved stacks of the overflow frames below this point are restored
     again each time the continuation returns through them. */
  for (Scheme_Overflow *o = p->overflow; o; o = o->prev)
    if (o->cont && o->cont->registry) ((Stack_Registry *)o->cont->registry)->kept = 1;
  return cont;
}

/* After the save: the continuation is the newest, and the calling frame
   runs the procedure; until it returns, the frames above it keep what the
   copy holds. (Primitives never write into the argument arrays they are
   given, so nothing below writes into them.) */
static Scheme_Object *__attribute__((noinline))
apply_to_continuation(Scheme_Cont *cont, void *caller, Scheme_Object **caller_runstack) {
  Scheme_Thread *p = scheme_current_thread;
  share_last = cont;
  cont->caller = caller;
  cont->caller_runstack = caller ? caller_runstack : NULL;
  cont->epoch = ++stack_epoch;
  push_share_barrier(caller, cont->caller_runstack, cont->epoch);

  Scheme_Object *proc = p->ku_p1;
  p->ku_p1 = NULL;
  Scheme_Object *a[1];
  a[0] = (Scheme_Object *)cont;
  return scheme_tail_apply(proc, 1, a);
}

/* Everything call/cc does before the save, in a frame that is gone by
   then: the check, the record and the value-stack copy; the procedure is
   parked in the thread across the save. */
static Scheme_Cont *__attribute__((noinline)) begin_capture(int argc, Scheme_Object **argv) {
  scheme_check_procedure_arity("call-with-current-continuation", 1, 0, argc, argv);
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Cont *cont = new_continuation(p);
  share_with_newest(cont, p);
  p->ku_p1 = argv[0];
  return cont;
}

/* Its frame lies in every copy it makes: the work is done in the calls
   above, which keep it small. */
Scheme_Object *scheme_call_cc_prim(int argc, Scheme_Object **argv) {
  /* the evaluator frame applying this primitive, when its caller is one */
  void *caller = scheme_prim_caller;
  Scheme_Object **caller_runstack = scheme_prim_caller_runstack;
  if (caller != *(void **)__builtin_frame_address(0)) caller = NULL;

  Scheme_Cont *cont = begin_capture(argc, argv);
  scrub_below();
  if (save_cont_stack(cont)) return resume_continuation(cont);
  return apply_to_continuation(cont, caller, caller_runstack);
}

void scheme_jump_to_continuation(Scheme_Object *k, int argc, Scheme_Object **argv) {
  Scheme_Cont *cont = (Scheme_Cont *)k;
  Scheme_Object *v = delivered_values(argc, argv);
  SCHEME_USE_FUEL(1);
  Scheme_Thread *p = scheme_current_thread;

  if (cont->state->home != p)
    scheme_raise_exn(MZEXN_APPLICATION_CONTINUATION, k,
                     "continuation application: attempted to apply foreign continuation"
                     " (created in another thread)");
  if (!SCHEME_BARRIER_OPEN(cont->state->barrier))
    scheme_raise_exn(MZEXN_APPLICATION_CONTINUATION, k,
                     "continuation application: attempted to cross a continuation boundary");

  p->suspend_break = 1;

  /* The common ancestor: the first record of the current chain that is also
     on the continuation's chain. */
  Scheme_Dynamic_Wind *common = NULL;
  for (Scheme_Dynamic_Wind *d = p->dw; d && !common; d = d->prev)
    for (Scheme_Dynamic_Wind *c = cont->state->dw; c; c = c->prev)
      if (c == d) {
        common = d;
        break;
      }
  cont->common = common;

  for (Scheme_Dynamic_Wind *d = p->dw; d != common; d = d->prev) {
    scheme_current_thread->dw = d->prev;
    if (d->post) d->post(d->data);
  }

  cont->value = v;
  cont->num_vals = argc;

  /* The words above the lowest barrier that the continuation saw in place
     are still there: write back only those below it. */
  Scheme_Stack_Copy *copy = &cont->buf;
  int b = barrier_seen_by(cont->epoch);
  if (b >= 0) {
    intptr_t *known = above_barrier(share_barriers[b].frame);
    if (known <= (intptr_t *)copy->stack_from || known > Chain<Scheme_Stack_Copy>::top(copy)) b = -1;
  }
  cut_share_barriers(b + 1);
  restore_stack_region(copy, NULL, b < 0 ? NULL : above_barrier(share_barriers[b].frame));
}

/* ----------------------------------------------------------------- set-up */

static const Scheme_Primitive_Def continuation_prims[] = {
    {"call-with-escape-continuation", scheme_call_ec_prim, 1, 1, SCHEME_PRIM_MULTI_RESULT},
    SCHEME_ALIAS_DEF("call/ec"),
    {"call-with-current-continuation", scheme_call_cc_prim, 1, 1, SCHEME_PRIM_MULTI_RESULT},
    SCHEME_ALIAS_DEF("call/cc"),
    {"dynamic-wind", scheme_dynamic_wind_prim, 3, 3, SCHEME_PRIM_MULTI_RESULT},
    {"current-continuation-marks", current_cont_marks_prim, 0, 0},
    {"continuation-mark-set->list", cont_mark_set_to_list_prim, 2, 2},
    {"continuation-mark-set?", cont_mark_set_p_prim, 1, 1, SCHEME_PRIM_FOLDING},
};

void scheme_init_cont(Scheme_Env *env) { scheme_add_primitives(continuation_prims, env); }
