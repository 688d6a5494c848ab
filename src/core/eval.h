/* The evaluator and the records it shares with the compiler, the linker and
   the marshal forms: code nodes, compile-time and link-time frames, syntax
   and macro values, promises.

   Code invariants:
   - Linked (run-time) code is a tree of the node records below; any word that
     is a fixnum or a record of type 13 or above evaluates to itself.
   - Local positions count words from the value-stack top (0 = top).
   - A native function may return a marker word in place of a value:
     SCHEME_TAIL_CALL_WAITING after scheme_tail_apply (ku_p1 procedure, ku_p2
     arguments, ku_i1 count), SCHEME_EVAL_WAITING after scheme_tail_eval (ku_p1
     code), SCHEME_MULTIPLE_VALUES after storing the value array in ku_p1 and
     the count in ku_i1. The evaluator consumes it at once. */
#ifndef CORE_EVAL_H
#define CORE_EVAL_H

#include "scheme_value.h"
#include "core/parameter.h"
#include "core/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------ multiple values */

static inline Scheme_Object *scheme_return_values(Scheme_Object **vals, int count) {
  scheme_current_thread->ku_p1 = (Scheme_Object *)vals;
  scheme_current_thread->ku_i1 = count;
  return SCHEME_MULTIPLE_VALUES;
}

/* ------------------------------------------------------ run-time nodes */

/* type 1 / 2: position in keyex */
#define SCHEME_LOCAL_POS(o) (((Scheme_Object *)(o))->keyex)
#define MAX_CONST_LOCAL_POS 20
/* Counts, positions and frame depths of code nodes are 16-bit: the compiler
   refuses frames deeper than this and splits longer sequences. */
#define SCHEME_MAX_CODE_COUNT 32000
extern Scheme_Object *scheme_local[MAX_CONST_LOCAL_POS][2];

typedef Scheme_Object *(*Scheme_Syntax_Executer)(Scheme_Object *data);
typedef struct Scheme_Link_Info Scheme_Link_Info;
typedef Scheme_Object *(*Scheme_Syntax_Linker)(Scheme_Object *data, Scheme_Link_Info *info);

/* type 3 (executer) or 17 (linker, compile time only) */
typedef struct Scheme_Syntax_Node {
  Scheme_Object so;
  void *f;
  Scheme_Object *data;
} Scheme_Syntax_Node;

/* type 4: keyex = argument count n; args[0] procedure, args[1..n]; then n+1
   evaluation-kind bytes and the self-call byte */
typedef struct Scheme_App_Rec {
  Scheme_Object so;
  Scheme_Object *args[1];
} Scheme_App_Rec;
#define SCHEME_APP_EVAL_KINDS(a) ((unsigned char *)&((Scheme_App_Rec *)(a))->args[((Scheme_Object *)(a))->keyex + 1])
/* The self-call byte, set by the linker (and never written with the code)
   on an application in tail position of a closure's body with as many
   operands as the closure's parameters: when the operator's value is the
   running closure itself, the call stores the operands over the
   parameters and continues with the body. The captured values stay in
   place, or with SCHEME_SELF_CALL_RESTORE are stored again, for a body
   that may have cleared their slots on the way. */
#define SCHEME_APP_SELF_CALL(a) (SCHEME_APP_EVAL_KINDS(a)[((Scheme_Object *)(a))->keyex + 1])
#define SCHEME_SELF_CALL 1
#define SCHEME_SELF_CALL_RESTORE 2
enum {
  SCHEME_EVAL_CONSTANT = 0,
  SCHEME_EVAL_GLOBAL = 1,
  SCHEME_EVAL_LOCAL = 2,
  SCHEME_EVAL_LOCAL_UNBOX = 3,
  SCHEME_EVAL_GENERAL = 4,
  /* an application of a global to one to three operands of the kinds
     before SCHEME_EVAL_GENERAL, such as (< i n) or (vector-length v) of a
     global v: its operation, if the global's value has one, is done in
     place; otherwise it is evaluated as a general node */
  SCHEME_EVAL_PLAIN_APP = 5,
  /* the same with operands of the kinds before it too, such as
     (not (< y x)) and (not (= (car l) (+ r 1))); nesting deeper than
     SCHEME_EVAL_APP_DEPTH levels is a general node */
  SCHEME_EVAL_NESTED_APP = 6,
  SCHEME_EVAL_NESTED_APP_3 = 7
};
#define SCHEME_EVAL_APP_DEPTH 3
/* Whether a node of this kind needs an evaluation (can run code). */
#define SCHEME_EVAL_KIND_EVALUATES(kind) ((kind) >= SCHEME_EVAL_GENERAL)
/* The kind of a branch's test (in the branch's keyex only) that is a
   comparison with a plan of form SCHEME_PLAN_LOCAL_LOCAL or
   SCHEME_PLAN_LOCAL_FIXNUM, such as (< i n) or (= k 0): decided from the
   operands while the global holds the plan's primitive, else evaluated as
   a test of kind SCHEME_EVAL_PLAIN_APP. */
#define SCHEME_EVAL_COMPARISON_TEST 8

/* What the linker settles for an application of a global to one or two
   operands of the kinds before SCHEME_EVAL_GENERAL, such as (+ i 1) or
   (< i n): the primitive the global held then and its operation, and where
   the operands are. At byte SCHEME_APP_PLAN_OFFSET of the node, after the
   kinds (the node is that much larger); never written out. The evaluator
   takes it only while the global still holds that primitive. */
typedef struct Scheme_App_Plan {
  Scheme_Object *prim; /* scheme_no_plan_primitive for none */
  unsigned char op;    /* SCHEME_FX_... of prim */
  unsigned char form;  /* SCHEME_PLAN_... */
  /* the comparison as a mask of the outcomes it is true for: 1 less, 2
     equal, 4 greater; 0 for another operation */
  unsigned char outcomes;
  /* the first operand's position from the value-stack top that the node
     sees (below it are the node's own operand slots) */
  unsigned char first;
  /* the second's position likewise, or the constant itself */
  intptr_t second;
} Scheme_App_Plan;
enum {
  SCHEME_PLAN_NONE,           /* the operands are read by their kinds */
  SCHEME_PLAN_LOCAL,          /* one local */
  SCHEME_PLAN_LOCAL_LOCAL,    /* two locals */
  SCHEME_PLAN_LOCAL_FIXNUM,   /* a local, then a fixnum */
  SCHEME_PLAN_LOCAL_CONSTANT, /* a local, then another constant */
  /* the sum or difference of a local and a fixnum: second is what is added
     to the local's word */
  SCHEME_PLAN_LOCAL_ADDEND,
};
#define SCHEME_APP_PLAN_OFFSET 20
/* The plan of an application node of one or two operands with a global
   operator. */
#define SCHEME_APP_PLAN(a) ((Scheme_App_Plan *)((char *)(a) + SCHEME_APP_PLAN_OFFSET))
/* Whether a linked application node has a plan. */
#define SCHEME_APP_HAS_PLAN(a)                                     \
  ((unsigned)(((Scheme_Object *)(a))->keyex - 1) < 2 && SCHEME_APP_EVAL_KINDS(a)[0] == SCHEME_EVAL_GLOBAL)
/* The value of plan.prim for a global that held no primitive with an
   operation: no global's value. */
extern Scheme_Object scheme_no_plan_primitive[1];

/* type 5 and 84 (begin0): keyex = count */
typedef struct Scheme_Sequence {
  Scheme_Object so;
  Scheme_Object *array[1];
} Scheme_Sequence;

/* type 6: keyex = evaluation kind of test */
typedef struct Scheme_Branch_Rec {
  Scheme_Object so;
  Scheme_Object *test, *tbranch, *fbranch;
} Scheme_Branch_Rec;

/* type 8: keyex = value count */
typedef struct Scheme_Let_Value {
  Scheme_Object so;
  short position;
  short autobox; /* 1: the values go into the cells there */
  Scheme_Object *value;
  Scheme_Object *body;
} Scheme_Let_Value;
/* autobox of a let-value made in memory only, by the linker, that clears a
   dead slot of a procedure's frame: the written form of the procedure's
   body is made without them (and with its own clearing) */
#define SCHEME_LET_CLEARS 2

/* type 9: keyex = slot count */
typedef struct Scheme_Let_Void {
  Scheme_Object so;
  short autobox;
  Scheme_Object *body;
} Scheme_Let_Void;

/* type 10: keyex = procedure count; closures go to positions 0..count-1 */
typedef struct Scheme_Letrec {
  Scheme_Object so;
  Scheme_Object **procs;
  Scheme_Object *body;
} Scheme_Letrec;

/* type 11: keyex = evaluation kind of value */
typedef struct Scheme_Let_One {
  Scheme_Object so;
  Scheme_Object *value;
  Scheme_Object *body;
} Scheme_Let_One;

/* type 12 */
typedef struct Scheme_With_Continuation_Mark {
  Scheme_Object so;
  Scheme_Object *key, *val, *body;
} Scheme_With_Continuation_Mark;

/* type 83: keyex = clause count */
typedef struct Scheme_Case_Lambda_Code {
  Scheme_Object so;
  Scheme_Object *name;
  Scheme_Object *array[1];
} Scheme_Case_Lambda_Code;

/* type 74: keyex = maximum frame depth */
typedef struct Scheme_Compilation_Top {
  Scheme_Object so;
  Scheme_Object *code;
} Scheme_Compilation_Top;

/* type 46 */
typedef struct Scheme_Comp_Info Scheme_Compile_Info;
typedef Scheme_Object *(*Scheme_Syntax_Compiler)(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                                 int drec);
typedef Scheme_Object *(*Scheme_Syntax_Expander)(Scheme_Object *form, Scheme_Comp_Env *env, int depth);
typedef struct Scheme_Syntax {
  Scheme_Object so;
  Scheme_Syntax_Compiler compiler;
  Scheme_Syntax_Expander expander;
} Scheme_Syntax;

/* types 47 <macro>, 61 <id-macro>, 63 <expansion-time-value> */
typedef struct Scheme_Macro {
  Scheme_Object so;
  Scheme_Object *val;
} Scheme_Macro;
#define SCHEME_MACRO_VAL(o) (((Scheme_Macro *)(o))->val)

/* -------------------------------------------------- compile-time frames */

#define SCHEME_LAMBDA_FRAME 0x08
#define SCHEME_CAPTURE_BY_REF 0x20
#define SCHEME_TOPLEVEL_FRAME 0x40
#define SCHEME_UNIT_FRAME 0x80

#define SCHEME_BINDING_USED 1
#define SCHEME_BINDING_OPERAND 2
#define SCHEME_BINDING_IMMUTABLE 4
#define SCHEME_BINDING_BOXED 8

struct Scheme_Comp_Env {
  short num_bindings;
  short flags;
  Scheme_Env *genv;
  Scheme_Comp_Env *next;  /* parent; null for a namespace's top frame */
  Scheme_Object **values; /* names */
  char **use;             /* per binding: use marks by closure level */
  int *use_len;
  int *binding_flags;
  Scheme_Object *constants; /* list of vectors #(name value count) */
};

struct Scheme_Comp_Info {
  int max_let_depth;
  char is_top; /* outermost compilation */
  char dont_mark_local_use;
  Scheme_Object *value_name;
};

/* lookup flags */
#define SCHEME_ELIM_CONST 0x01
#define SCHEME_APP_POS 0x02
#define SCHEME_SETTING 0x04
#define SCHEME_ENV_CONSTANTS_OK 0x08
#define SCHEME_GLOB_ALWAYS_REFERENCE 0x10
#define SCHEME_LINKING_REF 0x40
#define SCHEME_DONT_MARK_USE 0x80

/* linking */
struct Scheme_Link_Info {
  int size;     /* run-time words this frame adds */
  int ct_count; /* compile-time positions 0..ct_count-1 are this frame's */
  int count, capacity;
  int terminal; /* a lambda frame: positions never pass through */
  short *old_pos, *new_pos;
  int *flags;
  Scheme_Link_Info *next;
};
#define SCHEME_INFO_BOXED 1

/* ------------------------------------------------------------ syntax */

typedef struct Scheme_Syntax_Registry_Entry {
  Scheme_Object *tag;
  Scheme_Syntax_Executer f;
  int offset;
} Scheme_Syntax_Registry_Entry;

extern Scheme_Object *scheme_define_values_syntax, *scheme_lambda_syntax, *scheme_begin_syntax,
    *scheme_define_macro_syntax, *scheme_define_id_macro_syntax, *scheme_define_expansion_time_syntax;

/* ----------------------------------------------------------- namespaces */

#define scheme_current_namespace() ((Scheme_Env *)scheme_current_param(MZCONFIG_ENV))
#define SCHEME_BUCKET_FLAGS(b) (((Scheme_Bucket_With_Flags *)(b))->flags)
#define SCHEME_BUCKET_ID(b) (((Scheme_Bucket_With_Flags *)(b))->id)
#define SCHEME_BUCKET_SYM(b) ((Scheme_Object *)((Scheme_Bucket *)(b))->key)
#define SCHEME_BUCKET_VAL(b) ((Scheme_Object *)((Scheme_Bucket *)(b))->val)

/* ------------------------------------------------------------ evaluator */

Scheme_Object *scheme_eval_compiled_string(const char *str, Scheme_Env *env);
Scheme_Object *scheme_apply_macro_to_list(Scheme_Object *rator, Scheme_Object *form, Scheme_Object *list);
Scheme_Object *scheme_make_closure_now(Scheme_Closure_Compilation_Data *code); /* captures from the stack */
/* Barrier cells: one word, nonzero while valid. */
#define SCHEME_BARRIER_VALID(cell) (!(cell) || *(long *)(cell) != 0)

/* One-level overflow continuation record. */
struct Scheme_Overflow {
  Scheme_Stack_Copy *cont;
  Scheme_Jmp_Buf saved_error_buf;
  struct Scheme_Overflow *prev;
};
extern Scheme_Object *scheme_empty_argv[1];
extern int scheme_folding; /* nonzero while the compiler folds a constant application */

/* -------------------------------------------------------------- promises */

typedef struct Scheme_Promise {
  Scheme_Object so;
  char forced;
  char is_expr; /* 0 a thunk, 1 linked code, 2 a compiled-code record */
  Scheme_Object *val;
  Scheme_Object **multi_array;
  int multi_count;
} Scheme_Promise;

/* ---------------------------------------------------- clock and loop hooks */

/* ---------------------------------------------------------------- threads */

extern int scheme_break_enabled_check(void);

void scheme_init_eval(Scheme_Env *env);

Scheme_Object *scheme_eval_loop(Scheme_Object *p, int argc, Scheme_Object **argv, int mode);

Scheme_Object *scheme_apply(Scheme_Object *rator, int argc, Scheme_Object **argv);

Scheme_Object *scheme_apply_multi(Scheme_Object *rator, int argc, Scheme_Object **argv);

Scheme_Object *scheme_apply_barrier(Scheme_Object *rator, int argc, Scheme_Object **argv);

Scheme_Object *scheme_apply_multi_barrier(Scheme_Object *rator, int argc, Scheme_Object **argv);

Scheme_Object *scheme_apply_to_list(Scheme_Object *rator, Scheme_Object *list);

Scheme_Object *scheme_tail_apply_to_list(Scheme_Object *rator, Scheme_Object *list);

Scheme_Object *scheme_tail_apply(Scheme_Object *rator, int argc, Scheme_Object **argv);

Scheme_Object *scheme_tail_apply_no_copy(Scheme_Object *rator, int argc, Scheme_Object **argv);

Scheme_Object *scheme_tail_eval(Scheme_Object *code);

Scheme_Object *scheme_resolve_pending_result(Scheme_Object *result);

void scheme_check_single_value(Scheme_Object *result);

Scheme_Object *scheme_top_level_run(Scheme_Object *(*f)(void), int barrier_level);

Scheme_Object *scheme_handle_stack_overflow(Scheme_Object *(*f)(void));

/* The value-stack segments kept for reuse, at the start of a collection
   (dropped unless a deep computation is running) and from its marking
   hook (marked, not scanned). */
void scheme_spare_segments_at_collection(void);
void scheme_keep_spare_segments(void);

Scheme_Object *scheme_call_closed_primitive(Scheme_Object *p, int argc, Scheme_Object **argv);

Scheme_Object *scheme_call_closed_primitive_checked(Scheme_Object *p, int argc, Scheme_Object **argv);

Scheme_Object *scheme_call_closed_primitive_multi(Scheme_Object *p, int argc, Scheme_Object **argv);

Scheme_Object *scheme_call_closed_primitive_checked_multi(Scheme_Object *p, int argc, Scheme_Object **argv);

Scheme_Object *scheme_eval(Scheme_Object *expr, Scheme_Env *env);

Scheme_Object *scheme_eval_multi(Scheme_Object *expr, Scheme_Env *env);

Scheme_Object *scheme_eval_compiled(Scheme_Object *code);

Scheme_Object *scheme_eval_compiled_multi(Scheme_Object *code);

Scheme_Object *scheme_eval_compiled_direct(Scheme_Object *code);

Scheme_Object *scheme_eval_compiled_multi_direct(Scheme_Object *code);

Scheme_Object *scheme_eval_linked_expr(Scheme_Object *code);

Scheme_Object *scheme_eval_string_all(const char *str, Scheme_Env *env, int mode);

Scheme_Object *scheme_eval_string(const char *str, Scheme_Env *env);

Scheme_Object *scheme_eval_string_multi(const char *str, Scheme_Env *env);

void scheme_stack_limit_init(void);

extern void *scheme_stack_limit;

/* The evaluator frame that is applying a primitive right now (0 outside
   such a call), and the lowest barrier frame (0 when none): an evaluator
   frame that applied call/cc and has not returned, so that the frames
   above it have not run since (core/continuation). The loop pops the
   barrier when that frame returns; an escape that jumps above it and
   restoring a saved stack clear all barriers. */
extern void *scheme_prim_caller;
extern void *scheme_share_barrier;
void scheme_pop_share_barrier(void);

/* Native-stack probe: nonzero when the caller should continue on a fresh stack. */
static inline int scheme_stack_too_deep(void) { return __builtin_frame_address(0) < scheme_stack_limit; }

#ifdef __cplusplus
}
#endif

#endif
