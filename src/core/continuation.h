/* Continuations, escapes, dynamic wind, continuation marks and saved native
   stacks.

   Escape protocol: every Scheme thread has a current error escape point
   (scheme_error_buf). Raising an error, applying an escape continuation and
   killing a thread record the escape in progress in the thread (cjs_*
   fields: target, value or value array, count, kill flag) and jump there.
   A native frame that must clean up sets its own escape point after saving
   the previous one, restores its own state when a jump arrives and jumps on
   to the saved one, unless it catches the escape.

   Every escape point also keeps the head of the OS exception-handler chain
   (fs:[0]) and puts it back when it is resumed; so does every saved native
   stack. The chain therefore never points into a stack region that is not
   there.

   A continuation saves only the part of the stacks (native and value)
   below the highest word that differs from the chain of the newest
   continuation of its thread, and shares the rest with that chain.
   An evaluator frame that applied call/cc and has not returned (a barrier)
   keeps the stacks above it as they are: captures compare only below the
   lowest barrier, and a jump to a continuation captured while a barrier
   stood writes back only the words below that barrier.

   Saved native stacks are pointer-free buffers. The collector does not scan
   them by itself: the push-last-roots hook and the eager-level hook push the
   contents of every buffer whose owner is reachable, with stack strictness,
   until no further buffer becomes reachable. */
#ifndef CORE_CONTINUATION_H
#define CORE_CONTINUATION_H

#include "scheme_value.h"
#include "core/eval.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Words of an escape point. scheme_setjmp fills the first six and the
   exception-chain head. */
enum {
  SCHEME_JB_EBP = 0,
  SCHEME_JB_EBX = 1,
  SCHEME_JB_ESI = 2,
  SCHEME_JB_EDI = 3,
  SCHEME_JB_ESP = 4,
  SCHEME_JB_EIP = 5,
  SCHEME_JB_SEH = 6 /* fs:[0] at the save */
};

/* One mark-stack entry (16 bytes). */
struct Scheme_Cont_Mark {
  Scheme_Object *key;
  Scheme_Object *val;
  struct Scheme_Cont_Mark_Chain *cache; /* cell made for this entry by the last capture, or 0 */
  long pos;                             /* mark position at which it was set */
};

/* 256 entries (4096 bytes) per mark-stack segment. */
#define SCHEME_MARK_SEGMENT_BITS 8
#define SCHEME_MARK_SEGMENT_SIZE (1 << SCHEME_MARK_SEGMENT_BITS)
#define SCHEME_MARK_SEGMENT_MASK (SCHEME_MARK_SEGMENT_SIZE - 1)

/* A cell of a mark set; cells are shared between sets (top entry first). */
typedef struct Scheme_Cont_Mark_Chain {
  Scheme_Object *key;
  Scheme_Object *val;
  struct Scheme_Cont_Mark_Chain *next;
} Scheme_Cont_Mark_Chain;

/* type 55 */
typedef struct Scheme_Cont_Mark_Set {
  Scheme_Object so;
  Scheme_Cont_Mark_Chain *chain;
} Scheme_Cont_Mark_Set;

/* Saved mark position and mark-stack height around a native frame. */
typedef struct Scheme_Cont_Frame_Data {
  long cont_mark_pos;
  long cont_mark_stack;
} Scheme_Cont_Frame_Data;

/* One active scheme_dynamic_wind. */
struct Scheme_Dynamic_Wind {
  void *data;
  Scheme_DW_Fun pre, post;
  Scheme_Jmp_Buf saveerr; /* the error escape point outside */
  Scheme_Comp_Env *during_expansion;
  Scheme_Object **runstack;
  Scheme_Object **runstack_start;
  long runstack_size;
  Scheme_Saved_Stack *runstack_saved;
  long cont_mark_pos;
  long cont_mark_stack;
  struct Scheme_Dynamic_Wind *prev; /* the outer record */
};

/* type 25 */
typedef struct Scheme_Escaping_Cont {
  Scheme_Object so;
  /* escape in progress when it was made */
  Scheme_Object *saved_jumping_to;
  Scheme_Object *saved_val;
  short saved_num_vals;
  short saved_is_kill;
  struct Scheme_Thread *home; /* while its extent is active; 0 after */
  Scheme_Object *barrier;     /* escape barrier cell at creation */
  Scheme_Object *proc;
  short suspend_break;
} Scheme_Escaping_Cont;

/* Copy of the used part of one value-stack segment; the words follow the
   record in the same block. */
typedef struct Scheme_Saved_Runstack {
  Scheme_Object **vals;
  long count;
  struct Scheme_Saved_Runstack *next;
} Scheme_Saved_Runstack;

/* The thread state a continuation restores besides its stacks and marks.
   Consecutive captures that find it unchanged share one record, so it is
   never written once made. */
typedef struct Scheme_Cont_State {
  Scheme_Object *barrier;
  Scheme_Dynamic_Wind *dw;
  struct Scheme_Thread *home;
  /* escape in progress at the capture */
  Scheme_Object *saved_jumping_to;
  Scheme_Object *saved_val;
  short saved_num_vals;
  short saved_is_kill;
  short overflow_set;
  short suspend_break;
  Scheme_Overflow *overflow;
  Scheme_Object **runstack_start;
  long runstack_size;
  Scheme_Saved_Stack *runstack_saved;
  Scheme_Comp_Env *during_expansion;
  Scheme_Jmp_Buf overflow_buf;
  Scheme_Jmp_Buf savebuf; /* error escape point */
} Scheme_Cont_State;

/* type 24 */
typedef struct Scheme_Cont {
  Scheme_Object so;
  Scheme_Object *value; /* delivered value, or value array */
  int num_vals;         /* count of the delivered values */
  Scheme_Stack_Copy buf;
  Scheme_Cont_State *state;
  Scheme_Dynamic_Wind *common; /* set by the jump for the resumption */
  Scheme_Object **runstack;
  long cont_mark_pos;
  long cont_mark_stack;
  Scheme_Saved_Runstack *runstack_copied;
  Scheme_Cont_Mark *cont_mark_copied;
  /* Older continuations whose saved words this one shares: the one that
     owns buf.parent (the native stack above buf's region), and the one
     holding the current value-stack segment above this one's top (its
     first runstack_copied record holds only the words below). */
  struct Scheme_Cont *stack_parent;
  struct Scheme_Cont *runstack_parent;
  void *caller;                    /* the evaluator frame that applied call/cc, or 0 */
  Scheme_Object **caller_runstack; /* that frame's value-stack base */
  unsigned long long epoch;        /* order of the capture among captures and resumptions */
} Scheme_Cont;

#define SCHEME_CONTP(o) SCHEME_HAS_TYPE(o, scheme_cont_type)
#define SCHEME_ECONTP(o) SCHEME_HAS_TYPE(o, scheme_escaping_cont_type)
#define SCHEME_CONT_MARK_SETP(o) SCHEME_HAS_TYPE(o, scheme_cont_mark_set_type)

/* A barrier cell is a one-word block holding 1 while the barrier stands and
   0 once crossed; no cell at all counts as standing. */
#define SCHEME_BARRIER_OPEN(cell) (!(cell) || *(volatile intptr_t *)(cell) != 0)

void scheme_clear_escape(void);

/* Full continuations captured so far: a value-stack segment that none
   captured while it was in use holds nothing that a continuation may
   write back. */
extern unsigned long scheme_continuation_captures;

/* Applying continuations (from the evaluator). Neither returns. */
void scheme_escape_to_continuation(Scheme_Object *k, int argc, Scheme_Object **argv) __attribute__((noreturn));
void scheme_jump_to_continuation(Scheme_Object *k, int argc, Scheme_Object **argv) __attribute__((noreturn));

/* Continuation marks. */
Scheme_Object *scheme_current_continuation_marks(void);
void scheme_push_continuation_frame(Scheme_Cont_Frame_Data *d);
void scheme_pop_continuation_frame(Scheme_Cont_Frame_Data *d);
void scheme_set_continuation_mark(Scheme_Object *key, Scheme_Object *val);
void scheme_increment_mark_depth(void);
void scheme_decrement_mark_depth(void);
Scheme_Object *scheme_continuation_mark_set_to_list(Scheme_Object *set, Scheme_Object *key);

/* Saved native stacks. scheme_save_c_stack returns 0 after saving the stack
   between here and `base` (less the top part that `parent`, or an older
   copy of its chain, holds with the same contents; the parent must then
   outlive the copy) and nonzero
   when the copy is resumed by scheme_restore_c_stack, which does not
   return. The frame that called scheme_save_c_stack must lie inside the
   saved region. */
void scheme_init_stack_copy(Scheme_Stack_Copy *copy);
int scheme_save_c_stack(Scheme_Stack_Copy *copy, void *owner, void *base, Scheme_Stack_Copy *parent)
    __attribute__((returns_twice));
void scheme_restore_c_stack(Scheme_Stack_Copy *copy) __attribute__((noreturn));
void scheme_discard_stack_copy(Scheme_Stack_Copy *copy);
void scheme_init_stack_registry(void);
void scheme_reset_stack_registry(void);
void scheme_note_stack_limit(struct Scheme_Thread *p, void *addr);
/* Number of live saved-stack buffers (for diagnostics and tests). */
long scheme_stack_registry_count(void);
/* Nonzero (the default): a capture takes the stack above the lowest
   barrier frame as unchanged without comparing it. Tests clear it to check
   that the results are the same without. */
extern int scheme_share_skip_above_barrier;
/* The value-stack base of the evaluator frame in scheme_prim_caller, set
   with it. */
extern Scheme_Object **scheme_prim_caller_runstack;

/* The primitives (call/ec, call/cc, dynamic-wind and the mark primitives);
   scheme_init_fun calls scheme_init_cont at their place in its order. */
void scheme_init_cont(Scheme_Env *env);
Scheme_Object *scheme_call_ec_prim(int argc, Scheme_Object **argv);
Scheme_Object *scheme_call_cc_prim(int argc, Scheme_Object **argv);
Scheme_Object *scheme_dynamic_wind_prim(int argc, Scheme_Object **argv);

/* Breaks: whether the current thread takes a break now; deliver a pending
   one when it does. */
int scheme_breaks_enabled(void);
void scheme_check_break_now(void);

Scheme_Object *scheme_dynamic_wind(Scheme_DW_Fun pre, Scheme_DW_Action act, Scheme_DW_Fun post,
                                   Scheme_DW_Action jmp_handler, void *data);

/* Escape protocol: jump to the current thread's error escape point. */
void scheme_longjmp_to_error_buf(void) __attribute__((noreturn));

/* Runs f(data) under an error escape point of its own: the thread's error
   escape point is saved and put back, and an escape out of f ends only f.
   1 when f returned, 0 when an escape ended it. */
int scheme_run_guarded(void (*f)(void *data), void *data);

#ifdef __cplusplus
}
#endif

#endif
