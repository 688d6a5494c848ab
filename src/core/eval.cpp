/* Evaluator: application, the evaluator loop over the value stack, the
   top-level runner with its escape point and barrier cells, continuation of
   deep computations on fresh native stacks, and the evaluation primitives.

   An activation of scheme_eval_loop owns the value-stack words below its
   frame base. Every node evaluated in the loop itself is in tail position of
   the activation, so a closure applied there reuses the frame; operands,
   tests and let values are evaluated by recursive activations. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "core/eval.h"
#include "core/compile.h"
#include "core/continuation.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/arithmetic.h"
#include "data/list.h"
#include "io/port_primitives.h"
#include "io/read.h"

void *scheme_stack_limit;
void *scheme_prim_caller;
void *scheme_share_barrier;
Scheme_Object *scheme_empty_argv[1];

/* Free value-stack words below which a call moves to a new segment. */
#define SCHEME_TAIL_COPY_THRESHOLD 5

static Scheme_Object *eval_k(void);

/* ------------------------------------------------------------ helpers */

/* Zero, made where it is used: without it the compiler takes the zero that
   a node's type test left in a register at the dispatch, and keeps it in a
   word of the loop's frame for the loops of the nodes. */
static inline __attribute__((always_inline)) int zero_here(void) {
  int z = 0;
  __asm__("" : "+r"(z));
  return z;
}

static inline Scheme_Object *make_closure_now(Scheme_Closure_Compilation_Data *data) {
  int cs = data->closure_size;
  Scheme_Closure *c = (Scheme_Closure *)GC_alloc(sizeof(Scheme_Closure) + (cs > 0 ? cs - 1 : 0) * sizeof(void *));
  c->so.type = scheme_closure_type;
  c->code = data;
  if (!cs) c->so.keyex = 1;
  short *map = data->closure_map;
  Scheme_Object **stack = MZ_RUNSTACK;
  for (int i = zero_here(); i < cs; i++) c->vals[i] = stack[map[i]];
  return (Scheme_Object *)c;
}

Scheme_Object *scheme_make_closure_now(Scheme_Closure_Compilation_Data *code) { return make_closure_now(code); }

static void raise_wrong_values_for(Scheme_Object *v, int expected, const char *context) {
  Scheme_Thread *p = scheme_current_thread;
  if (v == SCHEME_MULTIPLE_VALUES) {
    int n = (int)SCHEME_MULTIPLE_COUNT(p);
    Scheme_Object **a = SCHEME_MULTIPLE_ARRAY(p);
    scheme_raise_wrong_values(context, expected, n, (n == 1) ? (Scheme_Object **)a[0] : a, NULL);
  }
  scheme_raise_wrong_values(context, expected, 1, (Scheme_Object **)v, NULL);
}

void scheme_check_single_value(Scheme_Object *result) {
  if (result == SCHEME_MULTIPLE_VALUES) raise_wrong_values_for(result, 1, NULL);
}

/* Word moves for the few words of an application: a loop costs less than
   a call into the C library for so few. Out of line, so that the loop's
   frame does not grow; the empty asm keeps the compiler from turning the
   loops back into such calls. The ranges may overlap either way. */
static void __attribute__((noinline)) move_words(Scheme_Object **dest, Scheme_Object **src, int n) {
  if ((uintptr_t)dest > (uintptr_t)src) {
    for (int i = n; i-- > 0;) {
      dest[i] = src[i];
      __asm__("");
    }
  } else {
    for (int i = 0; i < n; i++) {
      dest[i] = src[i];
      __asm__("");
    }
  }
}

/* Callers first test whether the arguments sit at the value-stack top, as
   those of an application evaluated in the loop do: that is never a
   reusable array. */
static inline int is_reusable_array(Scheme_Thread *p, Scheme_Object **a) {
  return a && (a == p->tail_buffer || a == p->arg_buffer);
}

static inline void release_reusable_array(Scheme_Thread *p, Scheme_Object **a) {
  if (a == p->tail_buffer)
    p->tail_buffer_used = 0;
  else if (a == p->arg_buffer)
    p->arg_buffer_in_use = 0;
}

/* A collected copy of arguments that must outlive the value-stack slots or
   reusable array they are in; a reusable array is released. */
static Scheme_Object **__attribute__((noinline)) copy_args_to_heap(int argc, Scheme_Object **argv) {
  Scheme_Object **a = MALLOC_N(Scheme_Object *, argc ? argc : 1);
  memcpy(a, argv, argc * sizeof(Scheme_Object *));
  release_reusable_array(scheme_current_thread, argv);
  return a;
}

/* Moves arguments out of a reusable array before a primitive can reuse it. */
static Scheme_Object **move_out_of_reusable(Scheme_Thread *p, int argc, Scheme_Object **argv) {
  Scheme_Object **dest;
  if (argc < SCHEME_TAIL_COPY_THRESHOLD) {
    MZ_RUNSTACK -= argc;
    dest = MZ_RUNSTACK;
    memcpy(dest, argv, argc * sizeof(Scheme_Object *));
  } else if (argv == p->tail_buffer) {
    p->tail_buffer = MALLOC_N(Scheme_Object *, p->tail_buffer_size);
    dest = argv;
  } else {
    p->arg_buffer = MALLOC_N(Scheme_Object *, p->arg_buffer_size);
    dest = argv;
  }
  release_reusable_array(p, argv);
  return dest;
}

/* ------------------------------------------- memory of deep computations */

/* A deep computation grows by value-stack segments and native-stack copies
   until the heap can grow no more. Then the allocation raises the
   out-of-memory error instead of failing, after giving back the memory
   reserve so that the handlers of the error still find room. */
static int deep_reserve_spent;
static GC_hook_proc deep_saved_hook;

static void release_spare_segments(void);

static void deep_out_of_memory(void) {
  GC_out_of_memory_hook = deep_saved_hook;
  deep_reserve_spent = 1;
  release_spare_segments();
  scheme_memory_shortage_now();
}

/* A runner is left while no deep computation is in progress: after one ran
   out of memory, its stack copies are garbage now; collecting at once gives
   the heap back before anything else needs it. */
static void deep_runner_done(Scheme_Thread *p) {
  if (!deep_reserve_spent || p->overflow) return;
  deep_reserve_spent = 0;
  GC_collect_now();
}

static GC_hook_proc deep_alloc_begin(void) {
  GC_hook_proc saved = GC_out_of_memory_hook;
  deep_saved_hook = saved;
  GC_out_of_memory_hook = deep_out_of_memory;
  return saved;
}

/* Value-stack segments of the standard size that a deep computation left
   by returning, every word cleared, for the next new segments to take:
   a deep recursion that returns and runs again allocates none, and leaves
   no garbage. Linked through their first word. A collection during a
   deep computation keeps them without scanning them; one that finds the
   running thread on its first segment forgets them, and frees them. */
static Scheme_Object **spare_segments;

/* set while collecting for a deep computation that is starting */
static int deep_collection;

void scheme_spare_segments_at_collection(void) {
  if (deep_collection) return;
  if (!scheme_current_thread || !scheme_current_thread->runstack_saved) spare_segments = NULL;
}

/* The heap can grow no more: their memory goes back at once. */
static void release_spare_segments(void) {
  while (Scheme_Object **s = spare_segments) {
    spare_segments = (Scheme_Object **)s[0];
    GC_free_object(s);
  }
}

void scheme_keep_spare_segments(void) {
  for (Scheme_Object **s = spare_segments; s; s = (Scheme_Object **)s[0]) GC_mark_unscanned(s);
}

static Scheme_Object **alloc_segment(long size) {
  if (size == SCHEME_STACK_SIZE && spare_segments) {
    Scheme_Object **rs = spare_segments;
    spare_segments = (Scheme_Object **)rs[0];
    rs[0] = NULL;
    return rs;
  }
  GC_hook_proc saved = deep_alloc_begin();
  Scheme_Object **rs = MALLOC_N(Scheme_Object *, size);
  GC_out_of_memory_hook = saved;
  if (!rs) scheme_raise_out_of_memory(NULL, NULL);
  return rs;
}

/* Clears the value-stack segments that the frames left, from the current
   one up to the one current while `keep` was the chain of saved segments.
   A segment nothing uses may stay reachable through a stale word that
   happens to point into it; cleared, it keeps none of the values its
   frames held. A continuation that resumes in one writes its words back. */
static int clear_left_segments(Scheme_Thread *p, Scheme_Saved_Stack *keep) {
  Scheme_Saved_Stack *s = p->runstack_saved;
  while (s && s != keep) s = s->prev;
  if (s != keep) return 0; /* not this chain: nothing is known to be left */
  Scheme_Object **start = MZ_RUNSTACK_START;
  long size = p->runstack_size;
  for (s = p->runstack_saved; s != keep; s = s->prev) {
    memset(start, 0, size * sizeof(Scheme_Object *));
    start = s->runstack_start;
    size = s->runstack_size;
  }
  return 1;
}

/* Runs a call on a fresh value-stack segment of `size` words. */
static Scheme_Object *eval_on_new_segment(Scheme_Object *obj, int argc, Scheme_Object **argv, long size) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object **rs = alloc_segment(size);
  Scheme_Saved_Stack *saved = MALLOC_ONE(Scheme_Saved_Stack);
  saved->runstack_start = MZ_RUNSTACK_START;
  saved->runstack = MZ_RUNSTACK;
  saved->runstack_size = p->runstack_size;
  saved->prev = p->runstack_saved;
  p->runstack_saved = saved;
  p->runstack_size = size;
  p->runstack_start = rs;
  MZ_RUNSTACK_START = rs;
  MZ_RUNSTACK = rs + size;
  unsigned long captures = scheme_continuation_captures;
  Scheme_Object *v = scheme_eval_loop(obj, argc, argv, -1);
  p = scheme_current_thread;
  /* Cleared and left as it was entered, the segment is free for the next
     one, unless a continuation captured since may put words back in it. */
  int left = p->runstack_saved == saved && MZ_RUNSTACK_START == rs;
  if (clear_left_segments(p, saved->prev) && left && size == SCHEME_STACK_SIZE &&
      captures == scheme_continuation_captures) {
    rs[0] = (Scheme_Object *)spare_segments;
    spare_segments = rs;
  }
  p->runstack_saved = saved->prev;
  p->runstack_size = saved->runstack_size;
  p->runstack_start = saved->runstack_start;
  MZ_RUNSTACK_START = saved->runstack_start;
  MZ_RUNSTACK = saved->runstack;
  return v;
}

/* Set when a deep computation has returned through its outermost overflow.
   Its frames are still below the stack pointer, and they hold values and
   records of that computation in words that the frames of a later
   computation at the same addresses may never write; the stack copies of a
   later deep computation would then keep those values alive for as long as
   it runs. The next application clears that dead part of the stack. */
static int deep_stack_dirty;

static void __attribute__((noinline)) clear_dead_stack(void) {
  deep_stack_dirty = 0;
  char *lo = (char *)scheme_stack_limit;
  /* below this frame and the few words memset pushes */
  char *hi = (char *)__builtin_frame_address(0) - 256;
  /* only on the stack the limit belongs to, whose pages down to the limit
     the deep computation committed */
  if (hi > lo && hi - lo < SCHEME_STACK_SAFETY_MARGIN) memset(lo, 0, hi - lo);
}

static void note_deep_stack_dirty(void) {
  deep_stack_dirty = 1;
  scheme_fuel_counter = 0; /* the next application takes the slow path */
}

static int move_deep_frames_before_switch(void);

static void __attribute__((noinline)) fuel_spent(void) {
  if (deep_stack_dirty) clear_dead_stack();
  if (scheme_memory_attention) scheme_memory_safe_point();
  if (move_deep_frames_before_switch()) return;
  scheme_thread_block(0);
  scheme_current_thread->ran_some = 1;
}

/* One unit of fuel, subtracted in memory with a branch on the flags: the
   compiler's own form loads, subtracts, stores and tests. */
static inline __attribute__((always_inline)) void use_fuel_with_ran(Scheme_Thread *p) {
  (void)p;
  __asm__ goto("subl $1, %0\n\tjle %l[spent]" : "+m"(scheme_fuel_counter) : : "cc" : spent);
  return;
spent:
  fuel_spent();
}

static int closed_prim_arity_ok(Scheme_Closed_Primitive_Proc *prim, int argc) {
  if (prim->mina == -2) {
    Scheme_Closed_Case_Primitive_Proc *cp = (Scheme_Closed_Case_Primitive_Proc *)prim;
    int n = -prim->maxa;
    for (int i = 0; i < n; i++) {
      short mn = cp->cases[2 * i], mx = cp->cases[2 * i + 1];
      if (argc >= mn && (mx < 0 || argc <= mx)) return 1;
    }
    return 0;
  }
  return argc >= prim->mina && (prim->maxa < 0 || argc <= prim->maxa);
}

/* Several values where the loop's mode wants one raise the error; out of
   line, so that a single value is told from them by one comparison. */
static void __attribute__((noinline)) check_values_for_mode(int mode) {
  if (mode > 0) raise_wrong_values_for(SCHEME_MULTIPLE_VALUES, 1, NULL);
}

/* Arity errors of the loop, out of line so that its frame needs room for
   no more than four outgoing arguments. */
static void __attribute__((noinline, noreturn))
raise_prim_count(Scheme_Primitive_Proc *prim, int argc, Scheme_Object **argv) {
  scheme_raise_wrong_count(prim->name, prim->mina, prim->maxa, argc, argv);
}

static void __attribute__((noinline, noreturn))
raise_closure_count(Scheme_Object *obj, int argc, Scheme_Object **argv) {
  Scheme_Closure_Compilation_Data *data = ((Scheme_Closure *)obj)->code;
  int n = data->num_params;
  const char *name = scheme_get_procedure_name(obj, NULL, 0);
  if (data->so.keyex & CLOS_HAS_REST) scheme_raise_wrong_count(name, n - 1, -1, argc, argv);
  scheme_raise_wrong_count(name, n, n, argc, argv);
}

static void __attribute__((noinline, noreturn)) raise_case_count(Scheme_Object *obj, int argc, Scheme_Object **argv) {
  scheme_raise_wrong_count((const char *)obj, -1, -1, argc, argv);
}

static void raise_closed_prim_count(Scheme_Closed_Primitive_Proc *prim, int argc, Scheme_Object **argv) {
  if (prim->mina == -2) {
    Scheme_Closed_Case_Primitive_Proc *cp = (Scheme_Closed_Case_Primitive_Proc *)prim;
    scheme_raise_wrong_count((const char *)prim, -2, (short)(intptr_t)cp->cases, argc, argv);
  }
  scheme_raise_wrong_count(prim->name, prim->mina, prim->maxa, argc, argv);
}

/* The value of a primitive's operation (SCHEME_FX_...) on n arguments, or
   null when the primitive itself must run: an argument is of another kind,
   the count is another, an index is out of range, a divisor is 0, or the
   result leaves the fixnum range. A fixnum is its value doubled plus one,
   so tagged words add, subtract and compare as the values do, and a 32-bit
   overflow is exactly the fixnum range's. */

/* The element slot of a vector at a fixnum index in range, or null. */
static inline __attribute__((always_inline)) Scheme_Object **vector_slot(intptr_t v, intptr_t k) {
  if ((v & 1) || !(k & 1) || _SCHEME_TYPE((Scheme_Object *)v) != scheme_vector_type) return nullptr;
  uintptr_t i = (uintptr_t)(k >> 1);
  if (i >= (uintptr_t)SCHEME_VEC_SIZE((Scheme_Object *)v)) return nullptr;
  return &SCHEME_VEC_ELS((Scheme_Object *)v)[i];
}

/* A value as a fixnum word, or null outside the fixnum range. */
static inline __attribute__((always_inline)) Scheme_Object *fixnum_word(intptr_t value) {
  intptr_t r;
  return __builtin_add_overflow(value, value, &r) ? nullptr : (Scheme_Object *)(r | 1);
}

/* The operations on a value of any kind. */
static inline __attribute__((always_inline)) Scheme_Object *value_op1_now(int op, Scheme_Object *o) {
  switch (op) {
    case SCHEME_FX_CAR: return SCHEME_PAIRP(o) ? SCHEME_CAR(o) : nullptr;
    case SCHEME_FX_CDR: return SCHEME_PAIRP(o) ? SCHEME_CDR(o) : nullptr;
    case SCHEME_FX_NOT: return scheme_bool(SCHEME_FALSEP(o));
    case SCHEME_FX_NULLP: return scheme_bool(SCHEME_NULLP(o));
    case SCHEME_FX_PAIRP: return scheme_bool(SCHEME_PAIRP(o));
    default: return nullptr;
  }
}

/* The same out of line, so that the frames of the loop and of eval_nested
   do not grow for them. */
static Scheme_Object *__attribute__((noinline)) value_op1(int op, Scheme_Object *o) { return value_op1_now(op, o); }

/* The arithmetic operations and comparisons on two fixnums a and b. */
static inline __attribute__((always_inline)) Scheme_Object *fixnum_arith2(int op, intptr_t a, intptr_t b) {
  intptr_t r;
  switch (op) {
    case SCHEME_FX_ADD: return __builtin_add_overflow(a, b - 1, &r) ? nullptr : (Scheme_Object *)r;
    case SCHEME_FX_SUB: return __builtin_sub_overflow(a, b - 1, &r) ? nullptr : (Scheme_Object *)r;
    case SCHEME_FX_MUL: return __builtin_mul_overflow(a >> 1, b - 1, &r) ? nullptr : (Scheme_Object *)(r | 1);
    case SCHEME_FX_LT: return scheme_bool(a < b);
    case SCHEME_FX_LE: return scheme_bool(a <= b);
    case SCHEME_FX_EQ: return scheme_bool(a == b);
    case SCHEME_FX_GT: return scheme_bool(a > b);
    case SCHEME_FX_GE: return scheme_bool(a >= b);
    default: return nullptr;
  }
}

/* Whether op is one of the arithmetic operations and comparisons on two
   fixnums, the operations of the most frequent plain applications, such as
   (< i n) or (+ i 1). */
static inline bool binary_fixnum_op(int op) { return (unsigned)(op - SCHEME_FX_ADD) <= SCHEME_FX_GE - SCHEME_FX_ADD; }

/* The operations of two operands, each case behind one jump of a table. */
static inline __attribute__((always_inline)) Scheme_Object *fixnum_op2(int op, intptr_t a, intptr_t b) {
  intptr_t r;
  switch (op) {
    case SCHEME_FX_ADD:
      if (!(a & b & 1)) return scheme_flonum_op2(op, a, b);
      return !__builtin_add_overflow(a, b - 1, &r) ? (Scheme_Object *)r : nullptr;
    case SCHEME_FX_SUB:
      if (!(a & b & 1)) return scheme_flonum_op2(op, a, b);
      return !__builtin_sub_overflow(a, b - 1, &r) ? (Scheme_Object *)r : nullptr;
    case SCHEME_FX_MUL:
      if (!(a & b & 1)) return scheme_flonum_op2(op, a, b);
      return !__builtin_mul_overflow(a >> 1, b - 1, &r) ? (Scheme_Object *)(r | 1) : nullptr;
    case SCHEME_FX_DIV: return (a & b & 1) ? nullptr : scheme_flonum_op2(op, a, b);
    case SCHEME_FX_LT: return (a & b & 1) ? scheme_bool(a < b) : scheme_flonum_op2(op, a, b);
    case SCHEME_FX_LE: return (a & b & 1) ? scheme_bool(a <= b) : scheme_flonum_op2(op, a, b);
    case SCHEME_FX_EQ: return (a & b & 1) ? scheme_bool(a == b) : scheme_flonum_op2(op, a, b);
    case SCHEME_FX_GT: return (a & b & 1) ? scheme_bool(a > b) : scheme_flonum_op2(op, a, b);
    case SCHEME_FX_GE: return (a & b & 1) ? scheme_bool(a >= b) : scheme_flonum_op2(op, a, b);
    case SCHEME_FX_QUOTIENT: return (a & b & 1) && b != 1 ? fixnum_word((a >> 1) / (b >> 1)) : nullptr;
    case SCHEME_FX_REMAINDER: return (a & b & 1) && b != 1 ? fixnum_word((a >> 1) % (b >> 1)) : nullptr;
    case SCHEME_FX_MODULO: {
      if (!(a & b & 1) || b == 1) return nullptr;
      intptr_t d = b >> 1, m = (a >> 1) % d;
      return fixnum_word(m && ((m ^ d) < 0) ? m + d : m);
    }
    case SCHEME_FX_VECTOR_REF: {
      Scheme_Object **slot = vector_slot(a, b);
      return slot ? *slot : nullptr;
    }
    case SCHEME_FX_EQP: return scheme_bool(a == b);
    /* the operands are in their slots or argument array, where a
       collection sees them */
    case SCHEME_FX_CONS: return scheme_make_pair((Scheme_Object *)a, (Scheme_Object *)b);
    default: return nullptr;
  }
}

template <bool values_in_line = false>
static inline __attribute__((always_inline)) Scheme_Object *fixnum_op1(int op, intptr_t a) {
  intptr_t r;
  if (op == SCHEME_FX_VECTOR_LENGTH) {
    if ((a & 1) || _SCHEME_TYPE((Scheme_Object *)a) != scheme_vector_type) return nullptr;
    return scheme_make_integer(SCHEME_VEC_SIZE((Scheme_Object *)a));
  }
  if (op >= SCHEME_FX_CAR) return values_in_line ? value_op1_now(op, (Scheme_Object *)a) : value_op1(op, (Scheme_Object *)a);
  if (!(a & 1)) return nullptr;
  switch (op) {
    case SCHEME_FX_ADD1: return __builtin_add_overflow(a, 2, &r) ? nullptr : (Scheme_Object *)r;
    case SCHEME_FX_SUB1: return __builtin_sub_overflow(a, 2, &r) ? nullptr : (Scheme_Object *)r;
    case SCHEME_FX_ZERO: return scheme_bool(a == 1);
    case SCHEME_FX_EVEN: return scheme_bool(!(a & 2));
    case SCHEME_FX_ODD: return scheme_bool(a & 2);
    default: return nullptr;
  }
}

static inline __attribute__((always_inline)) Scheme_Object *fixnum_op3(int op, intptr_t a, intptr_t b, intptr_t c) {
  if (op != SCHEME_FX_VECTOR_SET) return nullptr;
  Scheme_Object **slot = vector_slot(a, b);
  if (!slot) return nullptr;
  *slot = (Scheme_Object *)c;
  return scheme_void;
}

static inline __attribute__((always_inline)) Scheme_Object *fixnum_op(int op, int n, Scheme_Object **argv) {
  if (n == 2) return fixnum_op2(op, (intptr_t)argv[0], (intptr_t)argv[1]);
  if (n == 1) return fixnum_op1(op, (intptr_t)argv[0]);
  if (n == 3) return fixnum_op3(op, (intptr_t)argv[0], (intptr_t)argv[1], (intptr_t)argv[2]);
  return nullptr;
}

/* The word of an operand that is read without an evaluation that could run
   code: a constant, a local, a boxed local or a global; `stack` is the value
   stack as the operand sees it, below the application's reserved slots.
   False for another kind and for a global without a value, whose full
   evaluation raises the error. */
static inline __attribute__((always_inline)) bool read_operand(int kind, Scheme_Object *o, Scheme_Object **stack,
                                                               intptr_t *w) {
  if (kind == SCHEME_EVAL_LOCAL)
    *w = (intptr_t)stack[SCHEME_LOCAL_POS(o)];
  else if (kind == SCHEME_EVAL_CONSTANT)
    *w = (intptr_t)o;
  else if (kind == SCHEME_EVAL_GLOBAL)
    return (*w = (intptr_t)((Scheme_Bucket *)o)->val) != 0;
  else if (kind == SCHEME_EVAL_LOCAL_UNBOX)
    *w = (intptr_t) * (Scheme_Object **)stack[SCHEME_LOCAL_POS(o)];
  else
    return false;
  return true;
}

/* The primitive that the global operator of an application holds, or
   null when it holds another value or none. */
static inline Scheme_Object *global_primitive(Scheme_App_Rec *app) {
  Scheme_Object *rator = (Scheme_Object *)((Scheme_Bucket *)app->args[0])->val;
  return rator && !SCHEME_INTP(rator) && _SCHEME_TYPE(rator) == scheme_prim_type ? rator : nullptr;
}

/* The primitive an application's operator of this kind holds, a global's
   current value or a constant, or null. */
static inline Scheme_Object *operator_primitive(Scheme_App_Rec *app, int kind) {
  if (kind == SCHEME_EVAL_GLOBAL) return global_primitive(app);
  Scheme_Object *rator = app->args[0];
  return kind == SCHEME_EVAL_CONSTANT && !SCHEME_INTP(rator) && _SCHEME_TYPE(rator) == scheme_prim_type ? rator
                                                                                                         : nullptr;
}

/* The value of a node of kind SCHEME_EVAL_PLAIN_APP in operand position
   of such an application, computed as plain_app_now does it. */
static Scheme_Object *plain_operand_app(Scheme_Object *o, Scheme_Object **top);

/* The word of operand i into its slot: a plain one, or the value of a
   plain application; false for another kind. */
static inline __attribute__((always_inline)) bool operand_now(Scheme_App_Rec *app, const unsigned char *kinds, int i,
                                                              Scheme_Object **stack, intptr_t *w) {
  int kind = kinds[i + 1];
  Scheme_Object *o = app->args[i + 1];
  if (!read_operand(kind, o, stack, w)) {
    Scheme_Object *v = kind == SCHEME_EVAL_PLAIN_APP ? plain_operand_app(o, stack) : nullptr;
    if (!v) return false;
    *w = (intptr_t)v;
  }
  stack[i] = (Scheme_Object *)*w;
  return true;
}

/* The value of an application of a global primitive with operation op,
   such as (< i n), (+ i 1) or (vector-set! v i (remainder i k)), to
   constants, locals and plain applications, computed without the
   primitive's call; `top` is the value-stack top as the node sees it. Null
   when the node is another or an operation gives nothing, and the node is
   then evaluated in full: nothing here had an effect before the last
   operation (a pair that an operand made is garbage then), and that one
   gave nothing only when it changed nothing. In line in eval_nested, which
   takes it for a body's expressions before its last as well. */
static inline __attribute__((always_inline)) Scheme_Object *app_op_now(Scheme_App_Rec *app, int op,
                                                                         Scheme_Object **top) {
  /* The operands go to the slots the full evaluation would give them: the
     value stack below its top is scanned, and those writes are what
     overwrite values left there by calls that returned. By count, so that
     each path knows where its kinds and slots are. */
  intptr_t a, b, c;
  switch (app->so.keyex) {
    case 1: {
      const unsigned char *kinds = (unsigned char *)&app->args[2];
      Scheme_Object **stack = top - 1;
      if (!operand_now(app, kinds, 0, stack, &a)) return nullptr;
      return fixnum_op1(op, a);
    }
    case 2: {
      const unsigned char *kinds = (unsigned char *)&app->args[3];
      Scheme_Object **stack = top - 2;
      if (!operand_now(app, kinds, 0, stack, &a) || !operand_now(app, kinds, 1, stack, &b)) return nullptr;
      return fixnum_op2(op, a, b);
    }
    case 3: {
      if (op != SCHEME_FX_VECTOR_SET) return nullptr;
      const unsigned char *kinds = (unsigned char *)&app->args[4];
      Scheme_Object **stack = top - 3;
      if (!operand_now(app, kinds, 0, stack, &a) || !operand_now(app, kinds, 1, stack, &b) ||
          !operand_now(app, kinds, 2, stack, &c))
        return nullptr;
      return fixnum_op3(op, a, b, c);
    }
    default: return nullptr;
  }
}

static Scheme_Object *eval_nested(Scheme_Object *o, int num_rands, Scheme_Object **rands, int get_value);
static Scheme_Object *eval_nested_in_full(Scheme_Object *o, int num_rands, Scheme_Object **rands, int get_value);

/* Evaluates a node in operand position: locals, globals and constants
   without recursion. */
static inline Scheme_Object *eval_operand(Scheme_Object *o) {
  if (SCHEME_INTP(o)) return o;
  switch (_SCHEME_TYPE(o)) {
    case scheme_local_type: return MZ_RUNSTACK[SCHEME_LOCAL_POS(o)];
    case scheme_local_unbox_type: return *(Scheme_Object **)MZ_RUNSTACK[SCHEME_LOCAL_POS(o)];
    case scheme_variable_type: {
      Scheme_Object *v = (Scheme_Object *)((Scheme_Bucket *)o)->val;
      if (!v) scheme_raise_undefined((Scheme_Object *)((Scheme_Bucket *)o)->key);
      return v;
    }
    default:
      if (_SCHEME_TYPE(o) >= scheme_resurrected_type) return o;
      return eval_nested(o, -1, NULL, 1);
  }
}

/* The value of a plain application of two operands, such as (+ i 1),
   (vector-ref v i) or (cons x l), by its operation, done as plain_app_now
   does it; null for any other application and when the operation gives
   nothing. */
static inline __attribute__((always_inline)) Scheme_Object *binary_app_now(Scheme_App_Rec *app, Scheme_Object *rator,
                                                                           Scheme_Object **top) {
  if (app->so.keyex != 2) return nullptr;
  const unsigned char *kinds = SCHEME_APP_EVAL_KINDS(app);
  Scheme_Object **stack = top - 2;
  intptr_t a, b;
  if (!read_operand(kinds[1], app->args[1], stack, &a) || !read_operand(kinds[2], app->args[2], stack, &b)) return nullptr;
  stack[0] = (Scheme_Object *)a;
  stack[1] = (Scheme_Object *)b;
  return fixnum_op2(SCHEME_PRIM_FIXNUM_OP(rator->keyex), a, b);
}

/* The value of a plain application of one operand, such as (car l) or
   (null? l), whose primitive has operation op (0 for none), done as
   plain_app_now does it; null when it gives nothing. */
static inline __attribute__((always_inline)) Scheme_Object *unary_app_now(Scheme_App_Rec *app, int op,
                                                                          Scheme_Object **top) {
  if (!op) return nullptr;
  Scheme_Object **stack = top - 1;
  intptr_t a;
  if (!read_operand(SCHEME_APP_EVAL_KINDS(app)[1], app->args[1], stack, &a)) return nullptr;
  stack[0] = (Scheme_Object *)a;
  return fixnum_op1<true>(op, a);
}

/* The value of a node of kind SCHEME_EVAL_PLAIN_APP to
   SCHEME_EVAL_PLAIN_APP + depth - 1 by its operation, or null when a
   global's value has none or an operation gives nothing: nothing had an
   effect then (as in app_op_now; an operand changes nothing, since the full
   evaluation would do it again: vector-set! is done only by the outermost
   node); `top` is the value-stack top as the node sees it. The operands go
   to their slots as in app_op_now. */
template <int depth, bool outer>
static inline __attribute__((always_inline)) Scheme_Object *plain_app_now(Scheme_Object *o, Scheme_Object **top);
/* plain_app_now once rator, the primitive of the node's global, is known. */
template <int depth, bool outer>
static inline __attribute__((always_inline)) Scheme_Object *plain_app_op_now(Scheme_App_Rec *app, Scheme_Object *rator,
                                                                             Scheme_Object **top);

template <int depth>
static inline __attribute__((always_inline)) bool plain_operand_now(int kind, Scheme_Object *o, Scheme_Object **stack,
                                                                    intptr_t *w) {
  if (kind < SCHEME_EVAL_GENERAL) return read_operand(kind, o, stack, w);
  Scheme_Object *v = nullptr;
  if constexpr (depth > 1) {
    if (kind == SCHEME_EVAL_PLAIN_APP) {
      Scheme_App_Rec *app = (Scheme_App_Rec *)o;
      Scheme_Object *rator = global_primitive(app);
      if (!rator) return false;
      /* its operands are plain; of three, it is vector-set!, which only
         the outermost node does */
      v = app->so.keyex == 1 ? unary_app_now(app, SCHEME_PRIM_FIXNUM_OP(rator->keyex), stack)
                             : binary_app_now(app, rator, stack);
    } else if (kind < SCHEME_EVAL_PLAIN_APP + depth - 1) {
      v = plain_app_now<depth - 1, false>(o, stack);
    }
  }
  if (!v) return false;
  *w = (intptr_t)v;
  return true;
}

/* plain_operand_now for operand i of app into its slot. */
template <int depth>
static inline __attribute__((always_inline)) bool plain_operand_to_slot(Scheme_App_Rec *app, const unsigned char *kinds,
                                                                        int i, Scheme_Object **stack, intptr_t *w) {
  if (!plain_operand_now<depth>(kinds[i + 1], app->args[i + 1], stack, w)) return false;
  stack[i] = (Scheme_Object *)*w;
  return true;
}

template <int depth, bool outer>
static inline __attribute__((always_inline)) Scheme_Object *plain_app_now(Scheme_Object *o, Scheme_Object **top) {
  Scheme_Object *rator = global_primitive((Scheme_App_Rec *)o);
  return rator ? plain_app_op_now<depth, outer>((Scheme_App_Rec *)o, rator, top) : nullptr;
}

template <int depth, bool outer>
static inline __attribute__((always_inline)) Scheme_Object *plain_app_op_now(Scheme_App_Rec *app, Scheme_Object *rator,
                                                                             Scheme_Object **top) {
  int op = SCHEME_PRIM_FIXNUM_OP(rator->keyex);
  if (!op) return nullptr;
  intptr_t a, b, c;
  /* by count, so that each path knows where its kinds and slots are */
  switch (app->so.keyex) {
    case 1:
      if (!plain_operand_to_slot<depth>(app, (unsigned char *)&app->args[2], 0, top - 1, &a)) return nullptr;
      return fixnum_op1<true>(op, a);
    case 2: {
      const unsigned char *kinds = (unsigned char *)&app->args[3];
      if (!plain_operand_to_slot<depth>(app, kinds, 0, top - 2, &a) ||
          !plain_operand_to_slot<depth>(app, kinds, 1, top - 2, &b))
        return nullptr;
      return fixnum_op2(op, a, b);
    }
    default: {
      if (!outer || op != SCHEME_FX_VECTOR_SET) return nullptr;
      const unsigned char *kinds = (unsigned char *)&app->args[4];
      if (!plain_operand_to_slot<depth>(app, kinds, 0, top - 3, &a) ||
          !plain_operand_to_slot<depth>(app, kinds, 1, top - 3, &b) ||
          !plain_operand_to_slot<depth>(app, kinds, 2, top - 3, &c))
        return nullptr;
      return fixnum_op3(op, a, b, c);
    }
  }
}

/* Whether an application node's global still holds the primitive of its
   plan; the node has one or two operands. */
static inline __attribute__((always_inline)) bool plan_holds(Scheme_App_Rec *app) {
  return (Scheme_Object *)((Scheme_Bucket *)app->args[0])->val == SCHEME_APP_PLAN(app)->prim;
}

/* The two fixnum operands of a node of form SCHEME_PLAN_LOCAL_LOCAL or
   SCHEME_PLAN_LOCAL_FIXNUM into their slots below `top`; false when one is
   not a fixnum. */
static inline __attribute__((always_inline)) bool planned_fixnums(const Scheme_App_Plan *plan, Scheme_Object **top,
                                                                  intptr_t *a, intptr_t *b) {
  *a = (intptr_t)top[plan->first];
  if (plan->form == SCHEME_PLAN_LOCAL_FIXNUM) {
    *b = plan->second;
    if (!(*a & 1)) return false;
  } else {
    *b = (intptr_t)top[plan->second];
    if (!(*a & *b & 1)) return false;
  }
  top[-2] = (Scheme_Object *)*a;
  top[-1] = (Scheme_Object *)*b;
  return true;
}

/* The outcome of a branch's test of kind SCHEME_EVAL_COMPARISON_TEST on two
   fixnums, such as (< i n): 1 true, 0 false, -1 when the test is to be
   evaluated (another value in the global, an operand of another kind). */
static inline __attribute__((always_inline)) int planned_comparison(Scheme_Object *o) {
  Scheme_App_Rec *app = (Scheme_App_Rec *)o;
  const Scheme_App_Plan *plan = SCHEME_APP_PLAN(app);
  intptr_t a, b;
  if (!plan_holds(app) || !planned_fixnums(plan, MZ_RUNSTACK, &a, &b)) return -1;
  int outcome = a < b ? 1 : a == b ? 2 : 4;
  return (outcome & plan->outcomes) != 0;
}

/* The sum or difference of a node of form SCHEME_PLAN_LOCAL_ADDEND, such
   as (+ i 1), whose global holds its plan's primitive, or null; its
   operands go into their slots below `top`. */
static inline __attribute__((always_inline)) Scheme_Object *planned_sum(Scheme_App_Rec *app, Scheme_Object **top) {
  const Scheme_App_Plan *plan = SCHEME_APP_PLAN(app);
  intptr_t a = (intptr_t)top[plan->first], r;
  top[-2] = (Scheme_Object *)a;
  top[-1] = app->args[2];
  return (a & 1) && !__builtin_add_overflow(a, plan->second, &r) ? (Scheme_Object *)r : nullptr;
}

/* The value of a plain node of one or two operands by its plan, its global
   holding the plan's primitive; null when the operation gives nothing on
   them or the plan does not say where they are. */
static Scheme_Object *__attribute__((noinline, regparm(2))) planned_app(Scheme_App_Rec *app, Scheme_Object **top) {
  const Scheme_App_Plan *plan = SCHEME_APP_PLAN(app);
  intptr_t a = (intptr_t)top[plan->first], b;
  switch (plan->form) {
    case SCHEME_PLAN_LOCAL:
      top[-1] = (Scheme_Object *)a;
      return fixnum_op1<true>(plan->op, a);
    case SCHEME_PLAN_LOCAL_ADDEND: return planned_sum(app, top);
    case SCHEME_PLAN_LOCAL_LOCAL: b = (intptr_t)top[plan->second]; break;
    case SCHEME_PLAN_LOCAL_FIXNUM:
    case SCHEME_PLAN_LOCAL_CONSTANT: b = plan->second; break;
    default: return nullptr;
  }
  top[-2] = (Scheme_Object *)a;
  top[-1] = (Scheme_Object *)b;
  return fixnum_op2(plan->op, a, b);
}

static Scheme_Object *__attribute__((noinline)) plain_operand_app(Scheme_Object *o, Scheme_Object **top) {
  return plain_app_now<1, false>(o, top);
}

/* The values of nodes of the kinds SCHEME_EVAL_PLAIN_APP and of the nested
   ones. Out of line, so that the frames of their callers do not grow; they
   take eval_nested's arguments (always -1, NULL, 1 here) so that one call
   serves all. A call of anything but a primitive, such as (f (- n 1)) of
   a closure f, goes to the loop at once. */
static Scheme_Object *__attribute__((noinline, noipa, optimize("optimize-sibling-calls")))
eval_plain_app(Scheme_Object *o, int, Scheme_Object **, int) {
  Scheme_App_Rec *app = (Scheme_App_Rec *)o;
  if (app->so.keyex != 3 && plan_holds(app))
    if (Scheme_Object *v = planned_app(app, MZ_RUNSTACK)) return v;
  Scheme_Object *rator = global_primitive(app);
  if (!rator) return scheme_eval_loop(o, -1, NULL, 1);
  /* the most frequent after those of two fixnums */
  if (app->so.keyex == 1) {
    if (Scheme_Object *v = unary_app_now(app, SCHEME_PRIM_FIXNUM_OP(rator->keyex), MZ_RUNSTACK)) return v;
    return eval_nested_in_full(o, -1, NULL, 1);
  }
  if (Scheme_Object *v = binary_app_now(app, rator, MZ_RUNSTACK)) return v;
  /* vector-set! */
  if (app->so.keyex == 3)
    if (Scheme_Object *v = plain_app_op_now<1, true>(app, rator, MZ_RUNSTACK)) return v;
  return eval_nested_in_full(o, -1, NULL, 1);
}

static Scheme_Object *__attribute__((noinline, noipa, optimize("optimize-sibling-calls")))
eval_nested_app(Scheme_Object *o, int, Scheme_Object **, int) {
  if (!global_primitive((Scheme_App_Rec *)o)) return scheme_eval_loop(o, -1, NULL, 1);
  if (Scheme_Object *v = plain_app_now<SCHEME_EVAL_APP_DEPTH, true>(o, MZ_RUNSTACK)) return v;
  return eval_nested_in_full(o, -1, NULL, 1);
}

/* The functions that evaluate nodes of the kinds that need an evaluation,
   from SCHEME_EVAL_GENERAL on. */
typedef Scheme_Object *(*Node_Evaluator)(Scheme_Object *, int, Scheme_Object **, int);
static const Node_Evaluator node_evaluators[] = {eval_nested, eval_plain_app, eval_nested_app, eval_nested_app};

static inline Scheme_Object *eval_by_kind(int kind, Scheme_Object *o) {
  switch (kind) {
    case SCHEME_EVAL_CONSTANT: return o;
    case SCHEME_EVAL_GLOBAL: {
      Scheme_Object *v = (Scheme_Object *)((Scheme_Bucket *)o)->val;
      if (!v) scheme_raise_undefined((Scheme_Object *)((Scheme_Bucket *)o)->key);
      return v;
    }
    case SCHEME_EVAL_LOCAL: return MZ_RUNSTACK[SCHEME_LOCAL_POS(o)];
    case SCHEME_EVAL_LOCAL_UNBOX: return *(Scheme_Object **)MZ_RUNSTACK[SCHEME_LOCAL_POS(o)];
    default: return node_evaluators[kind - SCHEME_EVAL_GENERAL](o, -1, NULL, 1);
  }
}

/* global_primitive in line for the branch's tests, wherever the compiler
   puts global_primitive itself. */
static inline __attribute__((always_inline)) Scheme_Object *test_primitive(Scheme_App_Rec *app) {
  Scheme_Object *rator = (Scheme_Object *)((Scheme_Bucket *)app->args[0])->val;
  return rator && !SCHEME_INTP(rator) && _SCHEME_TYPE(rator) == scheme_prim_type ? rator : nullptr;
}

/* The value of the test of a branch of kind SCHEME_EVAL_PLAIN_APP:
   arithmetic or a comparison of two fixnums, such as (< i n), and the
   operations of one operand, such as (null? l), in line; anything else
   through eval_plain_app, which takes the node from its start again. */
static inline __attribute__((always_inline)) Scheme_Object *branch_test_now(Scheme_Object *o) {
  Scheme_App_Rec *app = (Scheme_App_Rec *)o;
  Scheme_Object *rator = test_primitive(app);
  if (rator && app->so.keyex == 2 && binary_fixnum_op(SCHEME_PRIM_FIXNUM_OP(rator->keyex))) {
    Scheme_Object **stack = MZ_RUNSTACK - 2;
    intptr_t a, b;
    if (read_operand(SCHEME_APP_EVAL_KINDS(app)[1], app->args[1], stack, &a)) {
      stack[0] = (Scheme_Object *)a;
      if (read_operand(SCHEME_APP_EVAL_KINDS(app)[2], app->args[2], stack, &b)) {
        stack[1] = (Scheme_Object *)b;
        a = (intptr_t)stack[0];
        /* the operator read again: nothing ran since, and the frame has
           no word to keep it */
        if (a & b & 1)
          if (Scheme_Object *v = fixnum_arith2(SCHEME_PRIM_FIXNUM_OP(((Scheme_Object *)((Scheme_Bucket *)app->args[0])->val)->keyex), a, b)) return v;
      }
    }
  } else if (rator && app->so.keyex == 1) {
    if (Scheme_Object *v = unary_app_now(app, SCHEME_PRIM_FIXNUM_OP(rator->keyex), MZ_RUNSTACK)) return v;
  }
  return eval_plain_app(o, -1, NULL, 1);
}

/* The operand of a branch's test that applies the primitive not to a node
   of kind SCHEME_EVAL_PLAIN_APP or SCHEME_EVAL_NESTED_APP, such as (< y x)
   in (not (< y x)); null for any other test. The branch takes the other
   arm on that operand's value, which is evaluated as in the full
   application: not calls nothing and raises nothing for one operand. */
static inline __attribute__((always_inline)) Scheme_Object *negated_operand(Scheme_Object *o) {
  Scheme_App_Rec *app = (Scheme_App_Rec *)o;
  const unsigned char *kinds = SCHEME_APP_EVAL_KINDS(app);
  if (app->so.keyex != 1 || kinds[0] != SCHEME_EVAL_GLOBAL || (unsigned)(kinds[1] - SCHEME_EVAL_PLAIN_APP) > 1)
    return nullptr;
  Scheme_Object *rator = test_primitive(app);
  return rator && SCHEME_PRIM_FIXNUM_OP(rator->keyex) == SCHEME_FX_NOT ? app->args[1] : nullptr;
}

/* eval_by_kind for the operands that the loop evaluates, given where their
   kind is. */
template <class Kind>
static inline Scheme_Object *loop_eval_by_kind(const Kind *kind, Scheme_Object *o) {
  if (*kind > SCHEME_EVAL_PLAIN_APP) {
    /* a call of a global closure, such as (fib (- n 1)), goes to the loop
       at once */
    Scheme_Object *rator = (Scheme_Object *)((Scheme_Bucket *)((Scheme_App_Rec *)o)->args[0])->val;
    if (rator && !SCHEME_INTP(rator) && _SCHEME_TYPE(rator) == scheme_closure_type)
      return scheme_eval_loop(o, -1, NULL, 1);
  }
  if (*kind == SCHEME_EVAL_PLAIN_APP) {
    Scheme_App_Rec *app = (Scheme_App_Rec *)o;
    if (app->so.keyex == 2 && SCHEME_APP_PLAN(app)->form == SCHEME_PLAN_LOCAL_ADDEND && plan_holds(app))
      if (Scheme_Object *v = planned_sum(app, MZ_RUNSTACK)) return v;
    return eval_plain_app(o, -1, NULL, 1);
  }
  return eval_by_kind(*kind, o);
}

/* Evaluates a node that needs more than a lookup, in operand position or
   before the last of a sequence (the loop's arguments for it: no operands,
   one value wanted or any number). A lambda makes
   its closure here, and an application of a primitive that only computes
   a value from its arguments (+, <, not, pair? and their kin) is made here
   as the loop would make it, its operands evaluated in the same order into
   the same reserved slots (nested operands through this function again),
   both without an activation of the loop: such a primitive captures no
   continuation, calls nothing and leaves one value. Anything else, and
   what the loop is to raise (an arity mismatch, an unbound operator) or
   to move to a new stack, goes to the loop by a jump, so that this frame
   is not one more for every level of a deep recursion (hence the loop's
   own calling convention, and native tail calls here though not in the
   loop). */
static Scheme_Object *__attribute__((noinline, noipa, optimize("optimize-sibling-calls")))
eval_nested(Scheme_Object *o, int num_rands, Scheme_Object **rands, int get_value) {
  if (!SCHEME_INTP(o) && _SCHEME_TYPE(o) == scheme_application_type) {
    /* a call of anything but a primitive goes to the loop at once */
    Scheme_App_Rec *app = (Scheme_App_Rec *)o;
    int rator_kind = SCHEME_APP_EVAL_KINDS(app)[0];
    /* a constant operator, such as the primitive of a #% name, has no
       operation: it is applied in full */
    if (rator_kind == SCHEME_EVAL_CONSTANT) return eval_nested_in_full(o, num_rands, rands, get_value);
    if (rator_kind != SCHEME_EVAL_GLOBAL) return scheme_eval_loop(o, num_rands, rands, get_value);
    Scheme_Object *rator = global_primitive(app);
    if (!rator) return scheme_eval_loop(o, num_rands, rands, get_value);
    if (int op = SCHEME_PRIM_FIXNUM_OP(rator->keyex))
      if (Scheme_Object *v = app_op_now(app, op, MZ_RUNSTACK)) return v;
  }
  return eval_nested_in_full(o, num_rands, rands, get_value);
}

/* eval_nested once the node's value is known not to come from its
   operation alone. */
static Scheme_Object *__attribute__((noinline, noipa, optimize("optimize-sibling-calls")))
eval_nested_in_full(Scheme_Object *o, int num_rands, Scheme_Object **rands, int get_value) {
  if (SCHEME_INTP(o) || scheme_stack_too_deep()) return scheme_eval_loop(o, num_rands, rands, get_value);
  if (_SCHEME_TYPE(o) == scheme_unclosed_procedure_type) return make_closure_now((Scheme_Closure_Compilation_Data *)o);
  if (_SCHEME_TYPE(o) != scheme_application_type) return scheme_eval_loop(o, num_rands, rands, get_value);
  Scheme_App_Rec *app = (Scheme_App_Rec *)o;
  const unsigned char *kinds = SCHEME_APP_EVAL_KINDS(app);
  Scheme_Object *rator = operator_primitive(app, kinds[0]);
  if (!rator || !(rator->keyex & (SCHEME_PRIM_IS_FOLDING | SCHEME_PRIM_IS_DIRECT)))
    return scheme_eval_loop(o, num_rands, rands, get_value);
  Scheme_Primitive_Proc *prim = (Scheme_Primitive_Proc *)rator;
  int n = app->so.keyex;
  if (n < prim->mina || (prim->maxa >= 0 && n > prim->maxa)) return scheme_eval_loop(o, num_rands, rands, get_value);

  /* the operands' slots, as the loop reserves them */
  Scheme_Object **old_runstack = MZ_RUNSTACK;
  MZ_RUNSTACK -= n;
  for (int i = 0; i < n; i++) MZ_RUNSTACK[i] = eval_by_kind(kinds[i + 1], app->args[i + 1]);
  if (int op = SCHEME_PRIM_FIXNUM_OP(rator->keyex)) {
    if (Scheme_Object *v = fixnum_op(op, n, MZ_RUNSTACK)) {
      MZ_RUNSTACK = old_runstack;
      return v;
    }
  }
  MZ_CONT_MARK_POS += 2;
  Scheme_Object *v = prim->prim_val(n, n ? MZ_RUNSTACK : scheme_empty_argv);
  MZ_CONT_MARK_POS -= 2;
  MZ_RUNSTACK = old_runstack;
  if (!v) return scheme_void;
  if (v == SCHEME_TAIL_CALL_WAITING || v == SCHEME_EVAL_WAITING) v = scheme_resolve_pending_result(v);
  if (v == SCHEME_MULTIPLE_VALUES && get_value > 0) raise_wrong_values_for(v, 1, NULL);
  return v;
}

/* The parts of the loop that few applications take, out of line so that
   its frame, one for every level of a deep recursion, stays small. */

/* Applies a closure whose frame does not fit in the current segment; the
   caller's frame ends at `base`. */
static Scheme_Object *__attribute__((noinline))
apply_on_new_segment(Scheme_Object *obj, int argc, Scheme_Object **argv, Scheme_Object **base) {
  Scheme_Closure_Compilation_Data *data = ((Scheme_Closure *)obj)->code;
  long size = data->max_let_depth + SCHEME_TAIL_COPY_THRESHOLD;
  if (size < SCHEME_STACK_SIZE) size = SCHEME_STACK_SIZE;
  if (argc) argv = copy_args_to_heap(argc, argv);
  MZ_RUNSTACK = base;
  return eval_on_new_segment(obj, argc, argv, size);
}

/* Applies obj to arguments on a fresh segment: the current one has no room
   left for them. */
static Scheme_Object *__attribute__((noinline))
apply_args_on_new_segment(Scheme_Object *obj, int argc, Scheme_Object **argv) {
  if (is_reusable_array(scheme_current_thread, argv)) argv = copy_args_to_heap(argc, argv);
  return eval_on_new_segment(obj, argc, argv, SCHEME_STACK_SIZE);
}

/* Binds the arguments of a closure with a rest parameter into its frame at
   `stack` (n words): the required ones, then the list of the others. */
static void __attribute__((noinline))
bind_rest_args(Scheme_Object *obj, int argc, Scheme_Object **argv, Scheme_Object **stack) {
  Scheme_Thread *p = scheme_current_thread;
  int n = ((Scheme_Closure *)obj)->code->num_params;
  if (argc < n - 1) raise_closure_count(obj, argc, argv);
  Scheme_Object *rest = scheme_null;
  p->list_stack_keep = argv;
  for (int i = argc; i-- > n - 1;) rest = scheme_make_pair(argv[i], rest);
  p->list_stack_keep = NULL;
  if (n > 1) memmove(stack, argv, (n - 1) * sizeof(Scheme_Object *));
  stack[n - 1] = rest;
  release_reusable_array(p, argv);
}

/* Makes the closures of a letrec in the slots at the value-stack top, then
   fills in what they capture, each other among it. */
static void __attribute__((noinline)) make_letrec_closures(Scheme_Letrec *lr) {
  int c = lr->so.keyex;
  Scheme_Object **stack = MZ_RUNSTACK;
  for (int i = 0; i < c; i++) {
    Scheme_Closure_Compilation_Data *data = (Scheme_Closure_Compilation_Data *)lr->procs[i];
    int cs = data->closure_size;
    Scheme_Closure *cl = (Scheme_Closure *)GC_alloc(sizeof(Scheme_Closure) + (cs > 0 ? cs - 1 : 0) * sizeof(void *));
    cl->so.type = scheme_closure_type;
    cl->code = data;
    if (!cs) cl->so.keyex = 1;
    stack[i] = (Scheme_Object *)cl;
  }
  for (int i = 0; i < c; i++) {
    Scheme_Closure *cl = (Scheme_Closure *)stack[i];
    Scheme_Closure_Compilation_Data *data = cl->code;
    for (int j = 0; j < data->closure_size; j++) cl->vals[j] = stack[data->closure_map[j]];
  }
}

/* --------------------------------------------------------- the loop */

/* The current thread is read from scheme_current_thread at each use rather
   than kept: every word of this frame is paid once for each level of a deep
   recursion. */
Scheme_Object *scheme_eval_loop(Scheme_Object *obj, int num_rands, Scheme_Object **rands, int get_value) {
  Scheme_Object *v;
  Scheme_Object **old_runstack;
  long old_cont_mark_stack;
  short type;
  /* the closure whose body runs in this activation, its frame below
     old_runstack, for the self calls in that body's tail position */
  Scheme_Object *self = NULL;

  if (scheme_stack_too_deep()) {
    if (num_rands > 0) {
      Scheme_Object **a = MALLOC_N(Scheme_Object *, num_rands);
      memcpy(a, rands, num_rands * sizeof(Scheme_Object *));
      release_reusable_array(scheme_current_thread, rands);
      rands = a;
    }
    scheme_current_thread->ku_p1 = obj;
    scheme_current_thread->ku_p2 = rands;
    scheme_current_thread->ku_i1 = num_rands;
    scheme_current_thread->ku_i2 = get_value;
    return scheme_handle_stack_overflow(eval_k);
  }

  old_runstack = MZ_RUNSTACK;
  old_cont_mark_stack = MZ_CONT_MARK_STACK;
  MZ_CONT_MARK_POS += 2;

  if (num_rands < 0) goto eval_top;

  if (MZ_RUNSTACK - MZ_RUNSTACK_START < SCHEME_TAIL_COPY_THRESHOLD) {
    v = apply_args_on_new_segment(obj, num_rands, rands);
    goto returnv;
  }

apply_top:
  if (SCHEME_INTP(obj)) goto bad_rator;
  type = _SCHEME_TYPE(obj);

  if (type == scheme_closure_type) {
    use_fuel_with_ran(scheme_current_thread);
    Scheme_Closure_Compilation_Data *data = ((Scheme_Closure *)obj)->code;

    if (old_runstack < MZ_RUNSTACK_START + data->max_let_depth + SCHEME_TAIL_COPY_THRESHOLD) {
      v = apply_on_new_segment(obj, num_rands, rands, old_runstack);
      goto returnv;
    }

    int n = data->num_params;
    if (data->so.keyex & CLOS_HAS_REST) {
      bind_rest_args(obj, num_rands, rands, old_runstack - n);
    } else {
      if (num_rands != n) raise_closure_count(obj, num_rands, rands);
      /* arguments already in place are on the value stack, in no reusable
         array; those of an application evaluated here are at its top,
         below the frame */
      Scheme_Object **frame = old_runstack - n;
      if (rands == frame) {
        /* in place: the application's slots of a call made here */
      } else if (rands < frame && rands == MZ_RUNSTACK) {
        for (int i = n; i-- > 0;) {
          frame[i] = rands[i];
          __asm__("");
        }
      } else {
        move_words(frame, rands, n);
        release_reusable_array(scheme_current_thread, rands);
      }
    }
    self = obj;
    MZ_RUNSTACK = old_runstack - data->num_params;
    if (int cs = data->closure_size) {
      MZ_RUNSTACK -= cs;
      Scheme_Object **vals = ((Scheme_Closure *)obj)->vals, **dest = MZ_RUNSTACK;
      dest[cs - 1] = vals[cs - 1];
      dest[0] = vals[0];
      for (int i = cs - 1; i-- > 1;) {
        dest[i] = vals[i];
        __asm__("");
      }
    }
    obj = data->code;
    goto eval_top;
  } else if (type == scheme_prim_type) {
    Scheme_Primitive_Proc *prim = (Scheme_Primitive_Proc *)obj;
    if (int op = SCHEME_PRIM_FIXNUM_OP(prim->so.keyex)) {
      if ((v = fixnum_op(op, num_rands, rands))) {
        if (rands != MZ_RUNSTACK) release_reusable_array(scheme_current_thread, rands);
        goto returnv;
      }
    }
    if (rands != MZ_RUNSTACK && is_reusable_array(scheme_current_thread, rands))
      rands = move_out_of_reusable(scheme_current_thread, num_rands, rands);
    if (num_rands < prim->mina || (prim->maxa >= 0 && num_rands > prim->maxa)) raise_prim_count(prim, num_rands, rands);
    scheme_prim_caller = __builtin_frame_address(0);
    scheme_prim_caller_runstack = old_runstack;
    v = prim->prim_val(num_rands, rands);
    scheme_prim_caller = NULL;
  } else if (type == scheme_closed_prim_type) {
    Scheme_Closed_Primitive_Proc *prim = (Scheme_Closed_Primitive_Proc *)obj;
    use_fuel_with_ran(scheme_current_thread);
    if (rands != MZ_RUNSTACK && is_reusable_array(scheme_current_thread, rands))
      rands = move_out_of_reusable(scheme_current_thread, num_rands, rands);
    if (!closed_prim_arity_ok(prim, num_rands)) raise_closed_prim_count(prim, num_rands, rands);
    v = prim->prim_val(prim->data, num_rands, rands);
  } else if (type == scheme_case_closure_type) {
    Scheme_Case_Lambda *cl = (Scheme_Case_Lambda *)obj;
    int count = SCHEME_CASE_COUNT(cl);
    for (int i = 0; i < count; i++) {
      Scheme_Closure_Compilation_Data *data = ((Scheme_Closure *)cl->array[i])->code;
      int n = data->num_params;
      if ((data->so.keyex & CLOS_HAS_REST) ? (num_rands >= n - 1) : (num_rands == n)) {
        obj = cl->array[i];
        goto apply_top;
      }
    }
    raise_case_count(obj, num_rands, rands);
  } else if (type == scheme_escaping_cont_type) {
    scheme_escape_to_continuation(obj, num_rands, rands);
  } else if (type == scheme_cont_type) {
    scheme_jump_to_continuation(obj, num_rands, rands);
  } else {
  bad_rator:
    scheme_raise_wrong_rator(obj, num_rands, rands);
  }

  /* result of a native call */
handle_result:
  if (v == SCHEME_TAIL_CALL_WAITING) {
    obj = scheme_current_thread->ku_p1;
    rands = scheme_current_thread->ku_p2;
    num_rands = (int)scheme_current_thread->ku_i1;
    scheme_current_thread->ku_p1 = NULL;
    scheme_current_thread->ku_p2 = NULL;
    MZ_RUNSTACK = old_runstack;
    /* arguments still on this activation's value stack stay reserved */
    if (rands >= MZ_RUNSTACK_START && rands < old_runstack) MZ_RUNSTACK = rands;
    goto apply_top;
  }
  if (v == SCHEME_EVAL_WAITING) {
    obj = scheme_current_thread->ku_p1;
    scheme_current_thread->ku_p1 = NULL;
    goto eval_top;
  }
  if (!v) v = scheme_void;
  goto returnv;

eval_top:
  if (SCHEME_INTP(obj)) {
    v = obj;
    goto returnv;
  }
  switch (_SCHEME_TYPE(obj)) {
    case scheme_variable_type:
      v = (Scheme_Object *)((Scheme_Bucket *)obj)->val;
      if (!v) scheme_raise_undefined((Scheme_Object *)((Scheme_Bucket *)obj)->key);
      goto returnv;
    case scheme_local_type: v = MZ_RUNSTACK[SCHEME_LOCAL_POS(obj)]; goto returnv;
    case scheme_local_unbox_type: v = *(Scheme_Object **)MZ_RUNSTACK[SCHEME_LOCAL_POS(obj)]; goto returnv;
    case scheme_syntax_type: {
      Scheme_Syntax_Node *n = (Scheme_Syntax_Node *)obj;
      v = ((Scheme_Syntax_Executer)n->f)(n->data);
      goto handle_result;
    }
    case scheme_application_type: {
      /* Only app, i and rator live across the operand calls: the count, the
       kinds and the argument slots (the value-stack top, which every call
       leaves as it found it) are read again. */
      Scheme_App_Rec *app = (Scheme_App_Rec *)obj;
      MZ_RUNSTACK -= app->so.keyex;
      Scheme_Object *rator = eval_by_kind(SCHEME_APP_EVAL_KINDS(app)[0], app->args[0]);
      for (int i = zero_here(); i < app->so.keyex; i++) {
        /* the slot is found after the call, which keeps no word of it */
        Scheme_Object *val = loop_eval_by_kind(&SCHEME_APP_EVAL_KINDS(app)[i + 1], app->args[i + 1]);
        MZ_RUNSTACK[i] = val;
      }
      int self_call;
      if (rator == self && (self_call = SCHEME_APP_SELF_CALL(app))) {
        /* the running closure again: the linker saw that the node is in
           its body's tail position with its parameter count */
        use_fuel_with_ran(scheme_current_thread);
        Scheme_Closure_Compilation_Data *data = ((Scheme_Closure *)rator)->code;
        int n = app->so.keyex;
        Scheme_Object **frame = old_runstack - n, **args = MZ_RUNSTACK;
        for (int i = n; i-- > 0;) {
          frame[i] = args[i];
          __asm__("");
        }
        int cs = data->closure_size;
        MZ_RUNSTACK = frame - cs;
        if (self_call == SCHEME_SELF_CALL_RESTORE) {
          Scheme_Object **vals = ((Scheme_Closure *)rator)->vals, **dest = MZ_RUNSTACK;
          for (int i = cs; i-- > 0;) {
            dest[i] = vals[i];
            __asm__("");
          }
        }
        obj = data->code;
        goto eval_top;
      }
      obj = rator;
      num_rands = app->so.keyex;
      rands = num_rands ? MZ_RUNSTACK : scheme_empty_argv;
      goto apply_top;
    }
    case scheme_sequence_type: {
      Scheme_Sequence *seq = (Scheme_Sequence *)obj;
      int cnt = seq->so.keyex;
      for (int i = zero_here(); i < cnt - 1; i++) (void)eval_nested(seq->array[i], -1, NULL, -1);
      obj = seq->array[cnt - 1];
      goto eval_top;
    }
    case scheme_branch_type: {
      Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)obj;
      Scheme_Object *test;
      if (b->so.keyex == SCHEME_EVAL_COMPARISON_TEST) {
        int outcome = planned_comparison(b->test);
        if (outcome >= 0) {
          obj = outcome ? b->tbranch : b->fbranch;
          goto eval_top;
        }
        test = branch_test_now(b->test);
      } else if (b->so.keyex == SCHEME_EVAL_PLAIN_APP) {
        test = branch_test_now(b->test);
      } else if (b->so.keyex >= SCHEME_EVAL_NESTED_APP && (test = negated_operand(b->test))) {
        /* below the slot of not's operand, which takes the value */
        MZ_RUNSTACK -= 1;
        /* (the operand's kind is one below the test's) */
        test = b->so.keyex == SCHEME_EVAL_NESTED_APP ? branch_test_now(test) : eval_nested_app(test, -1, NULL, 1);
        MZ_RUNSTACK[0] = test;
        MZ_RUNSTACK += 1;
        obj = SCHEME_FALSEP(test) ? b->tbranch : b->fbranch;
        goto eval_top;
      } else {
        test = eval_by_kind(b->so.keyex, b->test);
      }
      obj = SCHEME_FALSEP(test) ? b->fbranch : b->tbranch;
      goto eval_top;
    }
    case scheme_unclosed_procedure_type: v = make_closure_now((Scheme_Closure_Compilation_Data *)obj); goto returnv;
    case scheme_let_value_type: {
      Scheme_Let_Value *lv = (Scheme_Let_Value *)obj;
      int c = lv->so.keyex;
      Scheme_Object **slots = MZ_RUNSTACK + lv->position;
      if (c == 1) {
        Scheme_Object *val = eval_operand(lv->value);
        if (lv->autobox == 1)
          *(Scheme_Object **)slots[0] = val;
        else
          slots[0] = val;
      } else {
        Scheme_Object *val = scheme_eval_loop(lv->value, -1, NULL, -1);
        if (val == SCHEME_MULTIPLE_VALUES) {
          if (SCHEME_MULTIPLE_COUNT(scheme_current_thread) != c) raise_wrong_values_for(val, c, "lexical binding");
          Scheme_Object **a = SCHEME_MULTIPLE_ARRAY(scheme_current_thread);
          for (int i = zero_here(); i < c; i++) {
            if (lv->autobox)
              *(Scheme_Object **)slots[i] = a[i];
            else
              slots[i] = a[i];
          }
        } else {
          if (c != 1) raise_wrong_values_for(val, c, "lexical binding");
        }
      }
      obj = lv->body;
      goto eval_top;
    }
    case scheme_let_void_type: {
      Scheme_Let_Void *lv = (Scheme_Let_Void *)obj;
      int c = lv->so.keyex;
      MZ_RUNSTACK -= c;
      Scheme_Object **stack = MZ_RUNSTACK;
      if (lv->autobox) {
        for (int i = zero_here(); i < c; i++) stack[i] = scheme_make_value_cell(scheme_undefined);
      } else {
        for (int i = zero_here(); i < c; i++) stack[i] = scheme_undefined;
      }
      obj = lv->body;
      goto eval_top;
    }
    case scheme_letrec_type:
      make_letrec_closures((Scheme_Letrec *)obj);
      obj = ((Scheme_Letrec *)obj)->body;
      goto eval_top;
    case scheme_let_one_type: {
      Scheme_Let_One *lo = (Scheme_Let_One *)obj;
      MZ_RUNSTACK -= 1;
      MZ_RUNSTACK[0] = scheme_undefined;
      Scheme_Object *val = eval_by_kind(lo->so.keyex, lo->value);
      MZ_RUNSTACK[0] = val;
      obj = lo->body;
      goto eval_top;
    }
    case scheme_with_cont_mark_type: {
      Scheme_With_Continuation_Mark *wcm = (Scheme_With_Continuation_Mark *)obj;
      Scheme_Object *key = eval_operand(wcm->key);
      Scheme_Object *val = eval_operand(wcm->val);
      scheme_set_continuation_mark(key, val);
      obj = wcm->body;
      goto eval_top;
    }
    default: v = obj; goto returnv;
  }

returnv:
  /* (an escape clears the barriers) */
  if (__builtin_expect(v == SCHEME_MULTIPLE_VALUES, 0)) check_values_for_mode(get_value);
  if (__builtin_frame_address(0) == scheme_share_barrier) scheme_pop_share_barrier();
  MZ_RUNSTACK = old_runstack;
  MZ_CONT_MARK_STACK = old_cont_mark_stack;
  MZ_CONT_MARK_POS -= 2;
  return v;
}

static Scheme_Object *eval_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *obj = p->ku_p1;
  Scheme_Object **argv = p->ku_p2;
  int argc = (int)p->ku_i1, mode = (int)p->ku_i2;
  p->ku_p1 = NULL;
  p->ku_p2 = NULL;
  return scheme_eval_loop(obj, argc, argv, mode);
}

/* ------------------------------------------------ tail calls, results */

Scheme_Object *scheme_tail_apply(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  Scheme_Thread *p = scheme_current_thread;
  if (argc > p->tail_buffer_size || !p->tail_buffer) {
    p->tail_buffer = MALLOC_N(Scheme_Object *, argc > 0 ? argc : 1);
    p->tail_buffer_size = argc > 0 ? argc : 1;
  }
  Scheme_Object **a = p->tail_buffer;
  if (argc) memmove(a, argv, argc * sizeof(Scheme_Object *));
  p->tail_buffer_used = argc;
  p->ku_p1 = rator;
  p->ku_p2 = a;
  p->ku_i1 = argc;
  return SCHEME_TAIL_CALL_WAITING;
}

Scheme_Object *scheme_tail_apply_no_copy(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  Scheme_Thread *p = scheme_current_thread;
  p->ku_p1 = rator;
  p->ku_p2 = argv;
  p->ku_i1 = argc;
  return SCHEME_TAIL_CALL_WAITING;
}

Scheme_Object *scheme_tail_eval(Scheme_Object *code) {
  scheme_current_thread->ku_p1 = code;
  return SCHEME_EVAL_WAITING;
}

Scheme_Object *scheme_resolve_pending_result(Scheme_Object *result) {
  if (!result) return scheme_void;
  if (result == SCHEME_EVAL_WAITING) {
    Scheme_Thread *p = scheme_current_thread;
    Scheme_Object *code = p->ku_p1;
    p->ku_p1 = NULL;
    return scheme_eval_loop(code, -1, NULL, -1);
  }
  if (result == SCHEME_TAIL_CALL_WAITING) {
    Scheme_Thread *p = scheme_current_thread;
    Scheme_Object *rator = p->ku_p1;
    Scheme_Object **argv = p->ku_p2;
    int argc = (int)p->ku_i1;
    p->ku_p1 = NULL;
    p->ku_p2 = NULL;
    return scheme_eval_loop(rator, argc, argv, -1);
  }
  return result;
}

/* --------------------------------------------------- top-level runner */

static inline Scheme_Object *make_barrier_cell(long v) {
  long *c = (long *)GC_alloc_ptrfree(sizeof(long));
  *c = v;
  return (Scheme_Object *)c;
}
#define SET_BARRIER(cell, v)         \
  do {                               \
    if (cell) *(long *)(cell) = (v); \
  } while (0)

/* Native stack copied by overflows since the last deep computation that
   ended collected. Such a computation leaves what it made behind as
   garbage once it has returned; collecting when the next one first
   overflows, after its first copy and before the others, gives that back
   before the new one grows the heap instead. */
#define DEEP_COLLECT_BYTES (16L << 20)
static long deep_copied_bytes;
static int deep_collection_due;

static void collect_for_deep_computation(void) {
  deep_collection_due = 0;
  deep_collection = 1;
  GC_collect_now();
  deep_collection = 0;
}

/* Runs the parked overflow function on the shallow stack of the runner that
   established the overflow handler. */
static void __attribute__((noinline)) run_overflow_function(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Overflow *o = MALLOC_ONE(Scheme_Overflow);
  o->cont = p->overflow_jmp;
  o->saved_error_buf = p->error_buf;
  o->prev = p->overflow;
  p->overflow = o;
  if (scheme_setjmp(&p->error_buf)) {
    scheme_current_thread->overflow_reply = NULL;
  } else {
    Scheme_Object *k1 = p->ku_p1, **k2 = p->ku_p2;
    long i1 = p->ku_i1, i2 = p->ku_i2;
    Scheme_Object *extra[4];
    memcpy(extra, p->ku_extra, sizeof(extra));
    scheme_thread_block(0);
    if (deep_collection_due && !o->prev) collect_for_deep_computation();
    p = scheme_current_thread;
    p->ku_p1 = k1;
    p->ku_p2 = k2;
    p->ku_i1 = i1;
    p->ku_i2 = i2;
    memcpy(p->ku_extra, extra, sizeof(extra));
    Scheme_Object *r = p->overflow_reply_fun();
    scheme_current_thread->overflow_reply = r;
  }
  p = scheme_current_thread;
  o = p->overflow;
  p->error_buf = o->saved_error_buf;
  p->overflow_jmp = o->cont;
  p->overflow = o->prev;
}

/* A thread whose fuel ends deep in a computation while another may run
   first moves its frames into an overflow copy: the next probe is made to
   find the stack too deep, and the overflow runner's scheduler call makes
   the switch on the shallow stack. The switch then copies a few frames
   instead of the whole deep stack out and, for each return, back in; the
   frames go out and back once, as at any overflow. When no probe comes
   within a few applications, the thread yields where it is. */
#define SWITCH_DEEP_BYTES (64L << 10)
#define SWITCH_GRACE 64
static void *probe_limit; /* the stack limit while a probe is made to fire, else null */

static void end_forced_probe(void) {
  scheme_stack_limit = probe_limit;
  probe_limit = NULL;
}

static int move_deep_frames_before_switch(void) {
  Scheme_Thread *p = scheme_current_thread;
  if (probe_limit) {
    end_forced_probe();
    return 0;
  }
  char *here = (char *)__builtin_frame_address(0);
  if (!p || !p->overflow_set || (char *)p->stack_start - here < SWITCH_DEEP_BYTES) return 0;
  if (!scheme_thread_switch_may_happen(p)) return 0;
  probe_limit = scheme_stack_limit;
  /* above every frame the caller makes next */
  scheme_stack_limit = here + 64;
  scheme_fuel_counter = SWITCH_GRACE;
  p->ran_some = 1;
  return 1;
}

Scheme_Object *scheme_handle_stack_overflow(Scheme_Object *(*k)(void)) {
  Scheme_Thread *p = scheme_current_thread;
  if (probe_limit) end_forced_probe();
  if (!p->overflow_set) return k();
  p->overflow_reply_fun = k;
  p->overflow_reply = NULL;
  Scheme_Stack_Copy *volatile copy = MALLOC_ONE(Scheme_Stack_Copy);
  p->overflow_jmp = copy;
  GC_hook_proc saved_hook = deep_alloc_begin();
  if (scheme_save_c_stack(copy, p, p->stack_start, NULL)) {
    /* resumed: the hook was put back when the copy was made */
    p = scheme_current_thread;
    scheme_discard_stack_copy(copy);
    if (!p->overflow) note_deep_stack_dirty();
    if (!p->overflow && deep_copied_bytes >= DEEP_COLLECT_BYTES) {
      deep_copied_bytes = 0;
      deep_collection_due = 1;
    }
    Scheme_Object *reply = p->overflow_reply;
    p->overflow_reply = NULL;
    if (reply) return reply;
    scheme_longjmp(&p->error_buf, 1);
  }
  GC_out_of_memory_hook = saved_hook;
  deep_copied_bytes += copy->stack_size;
  scheme_longjmp(&scheme_current_thread->overflow_buf, 1);
}

Scheme_Object *scheme_top_level_run(Scheme_Object *(*k)(void), int eb) {
  Scheme_Thread *volatile p = scheme_current_thread;
  Scheme_Object *volatile save_cont_barrier = p->cont_barrier;
  Scheme_Object *volatile save_escape_barrier = p->escape_barrier;
  Scheme_Object *volatile new_cont_barrier, *volatile new_escape_barrier = NULL;
  void *volatile save_stack_start = p->stack_start;
  Scheme_Object **volatile save_runstack = MZ_RUNSTACK;
  Scheme_Object **volatile save_runstack_start = MZ_RUNSTACK_START;
  volatile long save_mark_stack = MZ_CONT_MARK_STACK, save_mark_pos = MZ_CONT_MARK_POS;
  volatile long save_runstack_size = p->runstack_size;
  Scheme_Saved_Stack *volatile save_runstack_saved = p->runstack_saved;
  Scheme_Comp_Env *volatile save_expansion = p->during_expansion;
  volatile int set_overflow = 0;
  Scheme_Jmp_Buf save_overflow_buf, save_error_buf;
  Scheme_Object *v;

  new_cont_barrier = make_barrier_cell(1);
  SET_BARRIER(save_cont_barrier, 0);
  p->cont_barrier = new_cont_barrier;
  if (eb > 1) {
    new_escape_barrier = make_barrier_cell(1);
    SET_BARRIER(save_escape_barrier, 0);
    p->escape_barrier = new_escape_barrier;
  }

  if (!p->overflow_set) {
    p->overflow_set = 1;
    set_overflow = 1;
    p->stack_start = __builtin_frame_address(0);
    scheme_jmpbuf_copy(&save_overflow_buf, &p->overflow_buf);
    if (scheme_setjmp(&p->overflow_buf)) {
      /* A deep computation continues here on the shallow stack. */
      for (;;) {
        run_overflow_function();
        if (!scheme_setjmp(&scheme_current_thread->overflow_buf))
          scheme_restore_c_stack(scheme_current_thread->overflow_jmp);
      }
    }
  }

  scheme_jmpbuf_copy(&save_error_buf, &p->error_buf);
  if (scheme_setjmp(&p->error_buf)) {
    p = scheme_current_thread;
    clear_left_segments(p, save_runstack_saved);
    MZ_RUNSTACK = save_runstack;
    MZ_RUNSTACK_START = save_runstack_start;
    MZ_CONT_MARK_STACK = save_mark_stack;
    MZ_CONT_MARK_POS = save_mark_pos;
    p->runstack_size = save_runstack_size;
    p->runstack_saved = save_runstack_saved;
    p->runstack_start = save_runstack_start;
    p->during_expansion = save_expansion;
    SET_BARRIER(new_cont_barrier, 0);
    SET_BARRIER(save_cont_barrier, 1);
    p->cont_barrier = save_cont_barrier;
    if (eb > 1) {
      SET_BARRIER(new_escape_barrier, 0);
      SET_BARRIER(save_escape_barrier, 1);
      p->escape_barrier = save_escape_barrier;
    }
    if (set_overflow) {
      p->overflow_set = 0;
      scheme_jmpbuf_copy(&p->overflow_buf, &save_overflow_buf);
    }
    p->stack_start = save_stack_start;
    scheme_jmpbuf_copy(&p->error_buf, &save_error_buf);
    deep_runner_done(p);
    scheme_longjmp(&p->error_buf, 1);
  }

  v = k();

  p = scheme_current_thread;
  p->during_expansion = save_expansion;
  scheme_jmpbuf_copy(&p->error_buf, &save_error_buf);
  if (set_overflow) {
    p->overflow_set = 0;
    scheme_jmpbuf_copy(&p->overflow_buf, &save_overflow_buf);
  }
  SET_BARRIER(new_cont_barrier, 0);
  SET_BARRIER(save_cont_barrier, 1);
  p->cont_barrier = save_cont_barrier;
  if (eb > 1) {
    SET_BARRIER(new_escape_barrier, 0);
    SET_BARRIER(save_escape_barrier, 1);
    p->escape_barrier = save_escape_barrier;
  }
  p->stack_start = save_stack_start;
  deep_runner_done(p);
  return v;
}

/* ------------------------------------------------------ apply and kin */

static Scheme_Object *apply_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *rator = p->ku_p1;
  Scheme_Object **argv = p->ku_p2;
  int argc = (int)p->ku_i1;
  int multi = (int)p->ku_i2;
  p->ku_p1 = NULL;
  p->ku_p2 = NULL;
  return scheme_eval_loop(rator, argc, argv, multi ? -1 : 1);
}

static Scheme_Object *do_apply(Scheme_Object *rator, int argc, Scheme_Object **argv, int multi, int eb) {
  Scheme_Thread *p = scheme_current_thread;
  p->ku_p1 = rator;
  p->ku_p2 = argv;
  p->ku_i1 = argc;
  p->ku_i2 = multi;
  return scheme_top_level_run(apply_k, eb);
}

Scheme_Object *scheme_apply(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  return do_apply(rator, argc, argv, 0, 0);
}
Scheme_Object *scheme_apply_multi(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  return do_apply(rator, argc, argv, 1, 0);
}
Scheme_Object *scheme_apply_barrier(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  return do_apply(rator, argc, argv, 0, 1);
}
Scheme_Object *scheme_apply_multi_barrier(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  return do_apply(rator, argc, argv, 1, 1);
}

static Scheme_Object **list_to_args(Scheme_Object *list, int *argc_out, const char *who) {
  int n = scheme_proper_list_length(list);
  if (n < 0) {
    if (who) scheme_raise_bad_syntax(who, NULL, NULL, "bad syntax (illegal use of `.')");
    scheme_raise_error("bad application form");
  }
  Scheme_Object **a = MALLOC_N(Scheme_Object *, n ? n : 1);
  for (int i = 0; i < n; i++, list = SCHEME_CDR(list)) a[i] = SCHEME_CAR(list);
  *argc_out = n;
  return a;
}

Scheme_Object *scheme_apply_to_list(Scheme_Object *rator, Scheme_Object *list) {
  int argc;
  Scheme_Object **a = list_to_args(list, &argc, NULL);
  return scheme_apply(rator, argc, a);
}

Scheme_Object *scheme_tail_apply_to_list(Scheme_Object *rator, Scheme_Object *list) {
  int argc;
  Scheme_Object **a = list_to_args(list, &argc, NULL);
  return scheme_tail_apply_no_copy(rator, argc, a);
}

/* Applies a macro transformer to the parts of a form. */
Scheme_Object *scheme_apply_macro_to_list(Scheme_Object *rator, Scheme_Object *form, Scheme_Object *list) {
  int n = scheme_proper_list_length(list);
  if (n < 0) scheme_raise_bad_syntax("macro application", NULL, form, "bad syntax (illegal use of `.')");
  if (!SCHEME_TRUEP(scheme_get_or_check_arity(rator, n)))
    scheme_raise_bad_syntax("macro application", NULL, form, "bad syntax (wrong number of parts)");
  Scheme_Object **a = MALLOC_N(Scheme_Object *, n ? n : 1);
  for (int i = 0; i < n; i++, list = SCHEME_CDR(list)) a[i] = SCHEME_CAR(list);
  return scheme_eval_loop(rator, n, a, 1);
}

/* --------------------------------------------- direct closed primitives */

static Scheme_Object *closed_prim_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *rator = p->ku_p1;
  Scheme_Object **argv = p->ku_p2;
  int argc = (int)p->ku_i1;
  int mode = (int)p->ku_i2;
  p->ku_p1 = NULL;
  p->ku_p2 = NULL;
  switch (mode) {
    case 0: return scheme_call_closed_primitive(rator, argc, argv);
    case 1: return scheme_call_closed_primitive_checked(rator, argc, argv);
    case 2: return scheme_call_closed_primitive_multi(rator, argc, argv);
    default: return scheme_call_closed_primitive_checked_multi(rator, argc, argv);
  }
}

static Scheme_Object *call_closed(Scheme_Object *rator, int argc, Scheme_Object **argv, int checked, int multi) {
  Scheme_Closed_Primitive_Proc *prim = (Scheme_Closed_Primitive_Proc *)rator;
  if (scheme_stack_too_deep()) {
    Scheme_Thread *p = scheme_current_thread;
    Scheme_Object **a = MALLOC_N(Scheme_Object *, argc ? argc : 1);
    memcpy(a, argv, argc * sizeof(Scheme_Object *));
    p->ku_p1 = rator;
    p->ku_p2 = a;
    p->ku_i1 = argc;
    p->ku_i2 = (multi ? 2 : 0) + checked;
    return scheme_handle_stack_overflow(closed_prim_k);
  }
  if (checked && !closed_prim_arity_ok(prim, argc)) raise_closed_prim_count(prim, argc, argv);
  use_fuel_with_ran(scheme_current_thread);
  long save_mark_stack = MZ_CONT_MARK_STACK;
  MZ_CONT_MARK_POS += 1;
  Scheme_Object *v = prim->prim_val(prim->data, argc, argv);
  if (v == SCHEME_TAIL_CALL_WAITING || v == SCHEME_EVAL_WAITING) v = scheme_resolve_pending_result(v);
  if (!v) v = scheme_void;
  MZ_CONT_MARK_STACK = save_mark_stack;
  MZ_CONT_MARK_POS -= 1;
  if (!multi && v == SCHEME_MULTIPLE_VALUES) raise_wrong_values_for(v, 1, NULL);
  return v;
}

Scheme_Object *scheme_call_closed_primitive(Scheme_Object *p, int argc, Scheme_Object **argv) {
  return call_closed(p, argc, argv, 0, 0);
}
Scheme_Object *scheme_call_closed_primitive_checked(Scheme_Object *p, int argc, Scheme_Object **argv) {
  return call_closed(p, argc, argv, 1, 0);
}
Scheme_Object *scheme_call_closed_primitive_multi(Scheme_Object *p, int argc, Scheme_Object **argv) {
  return call_closed(p, argc, argv, 0, 1);
}
Scheme_Object *scheme_call_closed_primitive_checked_multi(Scheme_Object *p, int argc, Scheme_Object **argv) {
  return call_closed(p, argc, argv, 1, 1);
}

/* ------------------------------------------------------------ eval */

/* Evaluates linked code, continuing on a new segment when its frame does
   not fit. */
static Scheme_Object *eval_linked(Scheme_Object *code, int depth, int multi) {
  if ((MZ_RUNSTACK - MZ_RUNSTACK_START) < depth + SCHEME_TAIL_COPY_THRESHOLD) {
    long size = depth + SCHEME_TAIL_COPY_THRESHOLD;
    if (size < SCHEME_STACK_SIZE) size = SCHEME_STACK_SIZE;
    Scheme_Object *v = eval_on_new_segment(code, -1, NULL, size);
    if (!multi) scheme_check_single_value(v);
    return v;
  }
  return scheme_eval_loop(code, -1, NULL, multi ? -1 : 1);
}

static Scheme_Object *eval_compiled_direct(Scheme_Object *obj, int multi) {
  if (!SCHEME_HAS_TYPE(obj, scheme_compilation_top_type)) return scheme_void;
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)obj;
  return eval_linked(top->code, (unsigned short)top->so.keyex, multi);
}

Scheme_Object *scheme_eval_compiled_direct(Scheme_Object *code) { return eval_compiled_direct(code, 0); }
Scheme_Object *scheme_eval_compiled_multi_direct(Scheme_Object *code) { return eval_compiled_direct(code, 1); }

static Scheme_Object *eval_compiled_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *code = p->ku_p1;
  int multi = (int)p->ku_i2;
  p->ku_p1 = NULL;
  return eval_compiled_direct(code, multi);
}

static Scheme_Object *run_compiled(Scheme_Object *code, int multi) {
  Scheme_Thread *p = scheme_current_thread;
  p->ku_p1 = code;
  p->ku_i2 = multi;
  return scheme_top_level_run(eval_compiled_k, 0);
}

Scheme_Object *scheme_eval_compiled(Scheme_Object *code) { return run_compiled(code, 0); }
Scheme_Object *scheme_eval_compiled_multi(Scheme_Object *code) { return run_compiled(code, 1); }

static Scheme_Object *eval_linked_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *code = p->ku_p1;
  p->ku_p1 = NULL;
  return scheme_eval_loop(code, -1, NULL, -1);
}

Scheme_Object *scheme_eval_linked_expr(Scheme_Object *code) {
  scheme_current_thread->ku_p1 = code;
  return scheme_top_level_run(eval_linked_k, 0);
}

Scheme_Object *scheme_eval(Scheme_Object *expr, Scheme_Env *env) {
  return scheme_eval_compiled(scheme_compile(expr, env, 0));
}

Scheme_Object *scheme_eval_multi(Scheme_Object *expr, Scheme_Env *env) {
  return scheme_eval_compiled_multi(scheme_compile(expr, env, 0));
}

Scheme_Object *scheme_eval_string_all(const char *str, Scheme_Env *env, int mode) {
  Scheme_Object *port = scheme_make_string_input_port(str);
  Scheme_Object *result = scheme_void;
  for (;;) {
    Scheme_Object *expr = scheme_read(port);
    if (SCHEME_EOFP(expr)) break;
    if (mode == -1) return scheme_eval(expr, env);
    result = scheme_eval_multi(expr, env);
    if (mode != 1) break;
  }
  return result;
}

Scheme_Object *scheme_eval_string(const char *str, Scheme_Env *env) { return scheme_eval_string_all(str, env, -1); }
Scheme_Object *scheme_eval_string_multi(const char *str, Scheme_Env *env) {
  return scheme_eval_string_all(str, env, 0);
}

/* Compiled built-in blocks are source text for now: every expression is
   evaluated in turn. */
Scheme_Object *scheme_eval_compiled_string(const char *str, Scheme_Env *env) {
  return scheme_eval_string_all(str, env, 1);
}

/* ------------------------------------------------------ stack limit */

static void __attribute__((noinline)) check_direction(volatile char *outer) {
  volatile char inner;
  if (&inner > outer) {
    const char *msg = "Stack grows UP, not DOWN.\n";
    if (scheme_console_output)
      scheme_console_output(msg, (long)strlen(msg));
    else
      fputs(msg, stderr);
    exit(1);
  }
}

void scheme_stack_limit_init(void) {
  volatile char outer;
  check_direction(&outer);
  char *base = (char *)GC_get_stack_base();
  if (!base) base = (char *)&outer;
  scheme_stack_limit = base - SCHEME_STACK_SAFETY_MARGIN;
}

/* ----------------------------------------------------- eval primitives */

static Scheme_Object *default_eval_handler_prim;

static Scheme_Object *default_eval_handler(int argc, Scheme_Object **argv) {
  Scheme_Object *code = scheme_compile(argv[0], scheme_current_namespace(), 0);
  return scheme_eval_compiled_multi_direct(code);
}

extern "C" Scheme_Object *scheme_default_eval_handler(void) {
  if (!default_eval_handler_prim) {
    REGISTER_SO(default_eval_handler_prim);
    default_eval_handler_prim =
        scheme_make_primitive_full(default_eval_handler, 1, "default-eval-handler", 1, 1, 0, 0, -1);
  }
  return default_eval_handler_prim;
}

typedef struct Eval_In_Namespace {
  Scheme_Object *form;
  Scheme_Object *ns, *saved;
} Eval_In_Namespace;

static void eval_ns_pre(void *d) {
  Eval_In_Namespace *e = (Eval_In_Namespace *)d;
  e->saved = scheme_current_param(MZCONFIG_ENV);
  scheme_current_param(MZCONFIG_ENV) = e->ns;
}

static void eval_ns_post(void *d) {
  Eval_In_Namespace *e = (Eval_In_Namespace *)d;
  scheme_current_param(MZCONFIG_ENV) = e->saved;
}

/* The handler runs in the evaluator itself, not behind a continuation
   barrier: continuations may jump into and out of an eval. */
static Scheme_Object *eval_ns_action(void *d) {
  Scheme_Object *a[1] = {((Eval_In_Namespace *)d)->form};
  return scheme_eval_loop(scheme_current_param(MZCONFIG_EVAL_HANDLER), 1, a, -1);
}

static Scheme_Object *eval_prim(int argc, Scheme_Object **argv) {
  if (argc == 1) return scheme_tail_apply(scheme_current_param(MZCONFIG_EVAL_HANDLER), 1, argv);
  if (!SCHEME_HAS_TYPE(argv[1], scheme_namespace_type)) scheme_raise_wrong_type("eval", "namespace", 1, argc, argv);
  Eval_In_Namespace *e = MALLOC_ONE(Eval_In_Namespace);
  e->form = argv[0];
  e->ns = argv[1];
  return scheme_dynamic_wind(eval_ns_pre, eval_ns_action, eval_ns_post, NULL, e);
}

static Scheme_Object *current_eval(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("eval-handler", scheme_make_integer(MZCONFIG_EVAL_HANDLER), argc, argv, 1, NULL, NULL,
                                  0);
}

static Scheme_Object *enable_break(int argc, Scheme_Object **argv) {
  Scheme_Object *v = scheme_parameter_get_set("break-enabled", scheme_make_integer(MZCONFIG_ENABLE_BREAK), argc, argv,
                                              -1, NULL, NULL, 1);
  if (argc && SCHEME_TRUEP(argv[0])) {
    Scheme_Thread *p = scheme_current_thread;
    if (p->external_break && scheme_break_enabled_check()) scheme_thread_block(0);
  }
  return v;
}

static const Scheme_Primitive_Def eval_prims[] = {
    {"eval", eval_prim, 1, 2, SCHEME_PRIM_MULTI_RESULT},
    SCHEME_PARAMETER_DEF("current-eval", current_eval, MZCONFIG_EVAL_HANDLER),
    SCHEME_PARAMETER_DEF("break-enabled", enable_break, MZCONFIG_ENABLE_BREAK),
};

void scheme_init_eval(Scheme_Env *env) { scheme_add_primitives(eval_prims, env); }
