/* Lumex core, the root header: the value word, the type numbers, the
   records every file shares, their predicates and accessors. Every
   interpreter file includes it, then the headers of what it uses.

   Invariants:
   - Every Scheme value is one 32-bit word (`Scheme_Object *`). A word with the
     low bit set is a fixnum (value = word >> 1, made as 2n+1). The word 0 means
     "no value" (unbound, not found). The words 2, 4 and 6 are marker words that
     native code may return in place of a value; they are never addresses.
   - Any other word points to a record whose first field is a signed 16-bit
     type number followed by a 16-bit flags half-word.
   - A Scheme value may live only in collector memory, on a stack, in a root
     registered with `scheme_register_static` before its first store, or in a
     collector-allocated native object. Never in malloc memory or C++
     containers.
   - Errors escape through `scheme_longjmp` to the thread's error escape point;
     C++ exceptions never cross Scheme frames. */
#ifndef SCHEME_VALUE_H
#define SCHEME_VALUE_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "gc.h"
#include "schminc.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LUMEX_VERSION "103"

/* ------------------------------------------------------------------ values */

typedef struct Scheme_Object {
  short type;
  short keyex; /* flags half-word; each type defines its bits */
} Scheme_Object;

typedef Scheme_Object *(*Scheme_Prim)(int argc, Scheme_Object **argv);
typedef Scheme_Object *(*Scheme_Closed_Prim)(void *data, int argc, Scheme_Object **argv);

/* Type numbers 0-19 are compiled-code node kinds; 20 and above are values. */
enum {
  scheme_variable_type = 0, /* global reference (the bucket itself) */
  scheme_local_type = 1,
  scheme_local_unbox_type = 2,
  scheme_syntax_type = 3,
  scheme_application_type = 4,
  scheme_sequence_type = 5,
  scheme_branch_type = 6,
  scheme_unclosed_procedure_type = 7,
  scheme_let_value_type = 8,
  scheme_let_void_type = 9,
  scheme_letrec_type = 10,
  scheme_let_one_type = 11,
  scheme_with_cont_mark_type = 12,
  scheme_resurrected_type = 13,
  scheme_compiled_unclosed_procedure_type = 14,
  scheme_compiled_let_value_type = 15,
  scheme_compiled_let_void_type = 16,
  scheme_compiled_syntax_type = 17,
  scheme_quote_compilation_type = 18,
  scheme_internal_type = 19,

  scheme_prim_type = 20,
  scheme_closed_prim_type = 21,
  scheme_closure_type = 22,
  scheme_case_closure_type = 23,
  scheme_cont_type = 24,
  scheme_escaping_cont_type = 25,
  scheme_char_type = 26,
  scheme_integer_type = 27, /* fixnum */
  scheme_bignum_type = 28,
  scheme_rational_type = 29,
  scheme_float_type = 30, /* never made */
  scheme_double_type = 31,
  scheme_complex_izi_type = 32,
  scheme_complex_type = 33,
  scheme_string_type = 34,
  scheme_symbol_type = 35,
  scheme_null_type = 36,
  scheme_pair_type = 37,
  scheme_vector_type = 38,
  scheme_closure_form_type = 39,
  scheme_input_port_type = 40,
  scheme_output_port_type = 41,
  scheme_eof_type = 42,
  scheme_true_type = 43,
  scheme_false_type = 44,
  scheme_void_type = 45,
  scheme_syntax_compiler_type = 46,
  scheme_macro_type = 47,
  scheme_promise_type = 48,
  scheme_box_type = 49,
  scheme_thread_type = 50,
  scheme_object_type = 51,
  scheme_class_type = 52,
  scheme_structure_type = 53,
  scheme_unknown_external_type = 54,
  scheme_cont_mark_set_type = 55,
  scheme_sema_type = 56,
  scheme_hash_table_type = 57,
  scheme_generic_data_type = 58,
  scheme_weak_box_type = 59,
  scheme_struct_type_type = 60,
  scheme_id_macro_type = 61,
  scheme_unit_type = 62,
  scheme_exp_time_type = 63,
  scheme_listener_type = 64,
  scheme_namespace_type = 65,
  scheme_config_type = 66, /* parameterization */
  scheme_reserved1_type = 67,
  scheme_will_executor_type = 68,
  scheme_interface_type = 69,
  scheme_manager_type = 70, /* custodian */
  scheme_random_state_type = 71,
  scheme_regexp_type = 72,
  scheme_unassigned73_type = 73,
  scheme_compilation_top_type = 74,
  scheme_envunbox_type = 75,
  scheme_eval_waiting_type = 76,
  scheme_tail_call_waiting_type = 77,
  scheme_class_data_type = 78,
  scheme_undefined_type = 79,
  scheme_struct_info_type = 80,
  scheme_multiple_values_type = 81,
  scheme_placeholder_type = 82,
  scheme_case_lambda_sequence_type = 83,
  scheme_begin0_sequence_type = 84,
  scheme_unit_code_type = 85,
  scheme_unit_body_data_type = 86,
  scheme_reserved5_type = 87,
  scheme_unit_compound_data_type = 88,
  scheme_invoke_unit_data_type = 89,
  scheme_interface_data_type = 90,
  scheme_svector_type = 91,

  _scheme_last_type_ = 92
};

#define SCHEME_INTP(o) (((intptr_t)(o)) & 0x1)
#define SCHEME_INT_VAL(o) (((intptr_t)(o)) >> 1)
#define scheme_make_integer(i) ((Scheme_Object *)((((intptr_t)(i)) << 1) | 0x1))
#define SCHEME_MAX_FIXNUM 1073741823L
#define SCHEME_MIN_FIXNUM (-1073741824L)
#define SCHEME_FITS_FIXNUM(i) ((i) >= SCHEME_MIN_FIXNUM && (i) <= SCHEME_MAX_FIXNUM)

#define SCHEME_TYPE(o) (SCHEME_INTP(o) ? (short)scheme_integer_type : ((Scheme_Object *)(o))->type)
#define _SCHEME_TYPE(o) (((Scheme_Object *)(o))->type)
#define SCHEME_SAME_TYPE(a, b) ((a) == (b))
#define SCHEME_HAS_TYPE(o, t) (!SCHEME_INTP(o) && _SCHEME_TYPE(o) == (t))

/* Marker words, consumed by the evaluator at once. */
#define SCHEME_EVAL_WAITING ((Scheme_Object *)0x2)
#define SCHEME_TAIL_CALL_WAITING ((Scheme_Object *)0x4)
#define SCHEME_MULTIPLE_VALUES ((Scheme_Object *)0x6)

#define scheme_true (&scheme_true_rec)
#define scheme_false (&scheme_false_rec)
#define scheme_void (&scheme_void_rec)
#define scheme_null (&scheme_null_rec)
#define scheme_eof (&scheme_eof_rec)
#define scheme_undefined (&scheme_undefined_rec)

#define SCHEME_FALSEP(o) ((o) == scheme_false)
#define SCHEME_TRUEP(o) ((o) != scheme_false)
#define SCHEME_NULLP(o) ((o) == scheme_null)
#define SCHEME_VOIDP(o) ((o) == scheme_void)
#define SCHEME_EOFP(o) ((o) == scheme_eof)
#define scheme_bool(b) ((b) ? scheme_true : scheme_false)

/* ---------------------------------------------------------- data records */

typedef struct Scheme_Pair {
  Scheme_Object so; /* keyex bit 0: immutable */
  Scheme_Object *car, *cdr;
} Scheme_Pair;

typedef struct Scheme_Box {
  Scheme_Object so;
  Scheme_Object *val;
} Scheme_Box;

/* Pointer-free; `val` is a late weak link. */
typedef struct Scheme_Weak_Box {
  Scheme_Object so;
  Scheme_Object *val;
} Scheme_Weak_Box;

typedef struct Scheme_String {
  Scheme_Object so; /* keyex bit 0: immutable */
  char *chars;      /* NUL-terminated, pointer-free */
  int len;
} Scheme_String;

/* One pointer-free block: header, length, characters, NUL. */
typedef struct Scheme_Symbol {
  Scheme_Object so;
  int len;
  char s[4];
} Scheme_Symbol;

typedef struct Scheme_Vector {
  Scheme_Object so;
  int size;
  Scheme_Object *els[1];
} Scheme_Vector;

/* Short vector of 16-bit numbers (closure maps in compiled code). */
typedef struct Scheme_Short_Vector {
  Scheme_Object so;
  int count;
  short *vals;
} Scheme_Short_Vector;

/* Characters are 256 shared static records. */
typedef struct Scheme_Char {
  Scheme_Object so;
  unsigned char val;
} Scheme_Char;

typedef struct Scheme_Double {
  Scheme_Object so;
  double val;
} Scheme_Double;

#define SCHEME_PAIRP(o) SCHEME_HAS_TYPE(o, scheme_pair_type)
#define SCHEME_CAR(o) (((Scheme_Pair *)(o))->car)
#define SCHEME_CDR(o) (((Scheme_Pair *)(o))->cdr)
#define SCHEME_CADR(o) SCHEME_CAR(SCHEME_CDR(o))
#define SCHEME_CDDR(o) SCHEME_CDR(SCHEME_CDR(o))
#define SCHEME_CADDR(o) SCHEME_CAR(SCHEME_CDDR(o))
#define SCHEME_IMMUTABLEP(o) (((Scheme_Object *)(o))->keyex & 0x1)
#define SCHEME_SET_IMMUTABLE(o) (((Scheme_Object *)(o))->keyex |= 0x1)
#define SCHEME_LISTP(o) (SCHEME_NULLP(o) || SCHEME_PAIRP(o))

#define SCHEME_BOXP(o) SCHEME_HAS_TYPE(o, scheme_box_type)
#define SCHEME_BOX_VAL(o) (((Scheme_Box *)(o))->val)
#define SCHEME_WEAK_BOXP(o) SCHEME_HAS_TYPE(o, scheme_weak_box_type)

#define SCHEME_STRINGP(o) SCHEME_HAS_TYPE(o, scheme_string_type)
#define SCHEME_STR_VAL(o) (((Scheme_String *)(o))->chars)
#define SCHEME_STRLEN_VAL(o) (((Scheme_String *)(o))->len)
#define SCHEME_MUTABLE_STRINGP(o) (SCHEME_STRINGP(o) && !SCHEME_IMMUTABLEP(o))

#define SCHEME_SYMBOLP(o) SCHEME_HAS_TYPE(o, scheme_symbol_type)
#define SCHEME_SYM_VAL(o) (((Scheme_Symbol *)(o))->s)
#define SCHEME_SYM_LEN(o) (((Scheme_Symbol *)(o))->len)

#define SCHEME_VECTORP(o) SCHEME_HAS_TYPE(o, scheme_vector_type)
#define SCHEME_VEC_SIZE(o) (((Scheme_Vector *)(o))->size)
#define SCHEME_VEC_ELS(o) (((Scheme_Vector *)(o))->els)

#define SCHEME_CHARP(o) SCHEME_HAS_TYPE(o, scheme_char_type)
#define SCHEME_CHAR_VAL(o) (((Scheme_Char *)(o))->val)
#define scheme_make_char(c) ((Scheme_Object *)&scheme_char_constants[(unsigned char)(c)])

#define SCHEME_DBLP(o) SCHEME_HAS_TYPE(o, scheme_double_type)
#define SCHEME_DBL_VAL(o) (((Scheme_Double *)(o))->val)
#define SCHEME_BIGNUMP(o) SCHEME_HAS_TYPE(o, scheme_bignum_type)
#define SCHEME_RATIONALP(o) SCHEME_HAS_TYPE(o, scheme_rational_type)
#define SCHEME_COMPLEXP(o) (SCHEME_HAS_TYPE(o, scheme_complex_type) || SCHEME_HAS_TYPE(o, scheme_complex_izi_type))
#define SCHEME_EXACT_INTEGERP(o) (SCHEME_INTP(o) || SCHEME_BIGNUMP(o))
#define SCHEME_NUMBERP(o) \
  (SCHEME_INTP(o) || (_SCHEME_TYPE(o) >= scheme_bignum_type && _SCHEME_TYPE(o) <= scheme_complex_type))
#define SCHEME_REALP(o) \
  (SCHEME_INTP(o) || (_SCHEME_TYPE(o) >= scheme_bignum_type && _SCHEME_TYPE(o) <= scheme_complex_izi_type))

#define SCHEME_PROCP(o)                                                                                         \
  (!SCHEME_INTP(o) && ((_SCHEME_TYPE(o) >= scheme_prim_type && _SCHEME_TYPE(o) <= scheme_escaping_cont_type) || \
                       _SCHEME_TYPE(o) == scheme_closure_form_type))

/* --------------------------------------------------------------- procedures */

/* flags (keyex) bits of primitives and closed primitives; each has a bit
   of its own: bits 2, 3 and 5-7 are the kinds of structure procedures
   (SCHEME_PRIM_STRUCT_..., core/structure.h) and bit 9 is free */
#define SCHEME_PRIM_IS_FOLDING 1
#define SCHEME_PRIM_IS_PRIMITIVE 2 /* built in */
#define SCHEME_PRIM_IS_PARAMETER 16
#define SCHEME_PRIM_IS_MULTI_RESULT 256
#define SCHEME_PRIM_IS_DIRECT 0x400 /* see SCHEME_PRIM_DIRECT */
/* bits 11-15: the operation (SCHEME_FX_...) that the evaluator does in
   place of the call when the arguments are of the kinds it takes (fixnums;
   a vector and a fixnum index in range; a pair; any values); 0 for none */
#define SCHEME_PRIM_FIXNUM_OP_SHIFT 11
#define SCHEME_PRIM_FIXNUM_OP(keyex) (((keyex) >> SCHEME_PRIM_FIXNUM_OP_SHIFT) & 31)
enum {
  SCHEME_FX_NONE,
  SCHEME_FX_ADD, /* + - *: two arguments, the result a fixnum or nothing */
  SCHEME_FX_SUB,
  SCHEME_FX_MUL,
  SCHEME_FX_LT, /* < <= = > >=: two arguments */
  SCHEME_FX_LE,
  SCHEME_FX_EQ,
  SCHEME_FX_GT,
  SCHEME_FX_GE,
  SCHEME_FX_ADD1, /* one argument */
  SCHEME_FX_SUB1,
  SCHEME_FX_ZERO,
  SCHEME_FX_EVEN,
  SCHEME_FX_ODD,
  SCHEME_FX_QUOTIENT, /* two arguments, a divisor other than 0 */
  SCHEME_FX_REMAINDER,
  SCHEME_FX_MODULO,
  SCHEME_FX_VECTOR_LENGTH, /* a vector */
  SCHEME_FX_VECTOR_REF,    /* a vector and an index in range */
  SCHEME_FX_VECTOR_SET,    /* the same and the new element */
  SCHEME_FX_CAR,           /* a pair */
  SCHEME_FX_CDR,
  SCHEME_FX_NOT, /* any value */
  SCHEME_FX_NULLP,
  SCHEME_FX_PAIRP,
  SCHEME_FX_EQP, /* any two values */
  SCHEME_FX_CONS, /* any two values; makes a pair, so it may collect */
  SCHEME_FX_DIV
};

typedef struct Scheme_Primitive_Proc {
  Scheme_Object so;
  Scheme_Prim prim_val;
  const char *name;
  short mina, maxa; /* maxa -1: any */
} Scheme_Primitive_Proc;

typedef struct Scheme_Prim_W_Result_Arity {
  Scheme_Primitive_Proc p;
  short minr, maxr;
} Scheme_Prim_W_Result_Arity;

typedef struct Scheme_Closed_Primitive_Proc {
  Scheme_Object so;
  Scheme_Closed_Prim prim_val;
  void *data;
  const char *name;
  short mina, maxa; /* mina -2: case arity, maxa = -(clause count) */
} Scheme_Closed_Primitive_Proc;

typedef struct Scheme_Closed_Prim_W_Result_Arity {
  Scheme_Closed_Primitive_Proc p;
  short minr, maxr;
} Scheme_Closed_Prim_W_Result_Arity;

typedef struct Scheme_Closed_Case_Primitive_Proc {
  Scheme_Closed_Primitive_Proc p;
  short *cases; /* 2 x clause count (min, max) */
} Scheme_Closed_Case_Primitive_Proc;

/* keyex bits of procedure code */
#define CLOS_HAS_REST 1
#define CLOS_FOLDABLE 8 /* body is a plain value */

typedef struct Scheme_Closure_Compilation_Data {
  Scheme_Object so; /* type 7 linked, 14 before linking */
  short num_params; /* counting the rest parameter */
  short max_let_depth;
  short closure_size;
  short *closure_map;
  Scheme_Object *code;
  Scheme_Object *name; /* symbol or NULL */
} Scheme_Closure_Compilation_Data;

typedef struct Scheme_Closure {
  Scheme_Object so; /* keyex bit 0: captures nothing */
  Scheme_Closure_Compilation_Data *code;
  Scheme_Object *vals[1];
} Scheme_Closure;

typedef struct Scheme_Case_Lambda {
  Scheme_Object so; /* keyex: clause count */
  Scheme_Object *name;
  Scheme_Object *array[1];
} Scheme_Case_Lambda;
#define SCHEME_CASE_COUNT(o) ((unsigned short)((Scheme_Object *)(o))->keyex)

typedef struct Scheme_Closure_Form {
  Scheme_Object so;
  Scheme_Closure_Compilation_Data *code;
  Scheme_Object *val;
} Scheme_Closure_Form;

#define SCHEME_PRIMP(o) SCHEME_HAS_TYPE(o, scheme_prim_type)
#define SCHEME_CLSD_PRIMP(o) SCHEME_HAS_TYPE(o, scheme_closed_prim_type)
#define SCHEME_CLOSUREP(o) SCHEME_HAS_TYPE(o, scheme_closure_type)

/* ------------------------------------------------ hash tables and globals */

typedef struct Scheme_Bucket {
  short type; /* 0: doubles as a global-reference code node */
  short keyex;
  void *val; /* Scheme_Object*, or 0 for no value */
  char *key; /* text, key word, or (weak tables) a cell holding the key */
} Scheme_Bucket;

/* Global flags of buckets in tables that track constants. */
#define GLOB_IS_CONST 1
#define GLOB_IS_KEYWORD 2
#define GLOB_IS_HASH_PERCENT 4
#define GLOB_IS_PERMANENT 8
#define GLOB_HAS_REF_ID 16

typedef struct Scheme_Bucket_With_Flags {
  Scheme_Bucket bucket;
  short flags;
  short id; /* built-in index 1..598 */
} Scheme_Bucket_With_Flags;

typedef struct Scheme_Hash_Table {
  Scheme_Object so;
  int size;
  int count;
  int step; /* prime index */
  Scheme_Bucket **buckets;
  char has_constants;
  char forever; /* untraced */
  char weak;
  int (*compare)(const char *, const char *);
  long (*make_hash_indices)(void *v, long *h2);
  const char **keys; /* pointer tables: each slot's key beside its bucket, so probes read one array */
} Scheme_Hash_Table;

enum { SCHEME_hash_string = 0, SCHEME_hash_ptr = 1, SCHEME_hash_weak_ptr = 2 };

typedef struct Scheme_Comp_Env Scheme_Comp_Env;

typedef struct Scheme_Namespace {
  Scheme_Object so; /* keyex bit 0: made without keywords */
  Scheme_Hash_Table *globals;
  Scheme_Hash_Table *loaded_libraries;
  Scheme_Comp_Env *init; /* top compile-time frame */
} Scheme_Namespace;
typedef Scheme_Namespace Scheme_Env;

/* ----------------------------------------------------------- escape points */

/* Eight words; scheme_setjmp fills six: frame pointer, ebx, esi, edi, stack
   pointer, resume address. Copies always move all eight. */
typedef struct Scheme_Jmp_Buf {
  intptr_t w[8];
} Scheme_Jmp_Buf;

/* Returns 0 when set, the value given to scheme_longjmp (never 0) on a jump.
   Like setjmp, the frame that called scheme_setjmp must still be live. */
int scheme_setjmp(Scheme_Jmp_Buf *b) __attribute__((returns_twice));
void scheme_longjmp(Scheme_Jmp_Buf *b, int v) __attribute__((noreturn));
/* Word by word: captures and resumptions move several, and a call into the
   C library costs more than the eight words. */
static inline void scheme_jmpbuf_copy(Scheme_Jmp_Buf *dst, const Scheme_Jmp_Buf *src) {
  intptr_t w0 = src->w[0], w1 = src->w[1], w2 = src->w[2], w3 = src->w[3];
  intptr_t w4 = src->w[4], w5 = src->w[5], w6 = src->w[6], w7 = src->w[7];
  dst->w[0] = w0, dst->w[1] = w1, dst->w[2] = w2, dst->w[3] = w3;
  dst->w[4] = w4, dst->w[5] = w5, dst->w[6] = w6, dst->w[7] = w7;
}

/* --------------------------------------------------------------- threads */

typedef struct Scheme_Config Scheme_Config; /* parameterization (type 66) */
typedef struct Scheme_Custodian Scheme_Custodian;
typedef struct Scheme_Custodian_Reference Scheme_Custodian_Reference;
typedef struct Scheme_Dynamic_Wind Scheme_Dynamic_Wind;
typedef struct Scheme_Cont_Mark Scheme_Cont_Mark;
typedef struct Scheme_Overflow Scheme_Overflow;
typedef struct Scheme_Saved_Stack Scheme_Saved_Stack;

/* A saved copy of part of the native stack (continuations, thread switches,
   stack-overflow continuation). */
typedef struct Scheme_Stack_Copy {
  void *stack_from;                 /* lowest address of the copied region */
  long stack_size;                  /* bytes */
  void *stack_copy;                 /* collector memory holding the bytes */
  long stack_max;                   /* capacity of stack_copy */
  Scheme_Jmp_Buf buf;               /* resume point */
  void *registry;                   /* registry record of stack_copy (core/continuation) */
  struct Scheme_Stack_Copy *parent; /* older copy holding the stack above this one, or 0 */
} Scheme_Stack_Copy;

/* One value-stack segment replaced by a fresh one (16 bytes). */
struct Scheme_Saved_Stack {
  Scheme_Object **runstack_start; /* previous lowest address */
  Scheme_Object **runstack;       /* previous top */
  long runstack_size;             /* previous size in words */
  Scheme_Saved_Stack *prev;       /* next older record */
};

typedef int (*Scheme_Ready_Fun)(Scheme_Object *data);
typedef void (*Scheme_Needs_Wakeup_Fun)(Scheme_Object *data, void *fds);
typedef void (*Scheme_Kill_Action_Func)(void *data);

typedef struct Scheme_Thread {
  Scheme_Object so;
  struct Scheme_Thread *next, *prev;

  Scheme_Jmp_Buf error_buf;
  /* escape in progress */
  Scheme_Object *cjs_jumping_to; /* escape continuation, or the thread when killed */
  Scheme_Object *cjs_val;        /* value, or value array when several */
  short cjs_num_vals;
  short cjs_is_kill;

  Scheme_Config *config;

  /* value stack (grows downward from runstack_start + runstack_size) */
  Scheme_Object **runstack;
  Scheme_Object **runstack_start;
  long runstack_size;
  Scheme_Saved_Stack *runstack_saved;
  Scheme_Object **runstack_tmp_keep;

  /* continuation marks */
  long cont_mark_pos;
  long cont_mark_stack;
  Scheme_Cont_Mark **cont_mark_stack_segments;
  long cont_mark_seg_count;

  long quantum;

  void *stack_start; /* coldest address of this thread's native stack */
  Scheme_Stack_Copy jmpup_buf;

  Scheme_Dynamic_Wind *dw;

  int running; /* 1 running, 2 suspended, 4 killed, 8 needs kill clean-up; 0 ended */
  struct Scheme_Thread *nester, *nestee;

  /* block state */
  float sleep_time;
  int block_descriptor;
  Scheme_Object *blocker;
  Scheme_Ready_Fun block_check;
  Scheme_Needs_Wakeup_Fun block_needs_wakeup;
  long block_start_sleep;
  short ran_some;

  /* tail-call buffer */
  Scheme_Object **tail_buffer;
  int tail_buffer_size;
  int tail_buffer_used;

  Scheme_Object *init_thunk; /* deferred start */
  Scheme_Config *init_config;
  Scheme_Custodian *init_mgr;

  short suspend_break;
  short external_break;
  unsigned char exception_handler_state;

  Scheme_Object **values_buffer;
  int values_buffer_size;

  Scheme_Kill_Action_Func on_kill;
  void *kill_data;
  Scheme_Kill_Action_Func private_on_kill;
  void *private_kill_data;

  void **user_tls;
  int user_tls_size;

  Scheme_Object *self_cell; /* {type 50, weak reference to the thread} */
  Scheme_Custodian_Reference *mref;

  /* evaluator */
  Scheme_Object **list_stack_keep; /* argument array kept reachable while a rest list is built */
  Scheme_Object *cont_barrier;     /* one-word cells holding 1 while valid */
  Scheme_Object *escape_barrier;
  short overflow_set;
  Scheme_Overflow *overflow;
  Scheme_Jmp_Buf overflow_buf;
  Scheme_Object *(*overflow_reply_fun)(void);
  Scheme_Object *overflow_reply;
  Scheme_Stack_Copy *overflow_jmp;

  Scheme_Object **arg_buffer; /* reusable argument array */
  int arg_buffer_size;
  int arg_buffer_in_use;

  /* parked call: tail-call buffer and values buffer share the first two */
  Scheme_Object *ku_p1;       /* procedure / code / value array */
  Scheme_Object **ku_p2;      /* arguments */
  long ku_i1;                 /* argument count / value count */
  long ku_i2;                 /* mode */
  Scheme_Object *ku_extra[4]; /* other parked arguments (overflow continuations) */

  /* compiler and errors */
  Scheme_Comp_Env *during_expansion;
  unsigned char error_display_state;
  unsigned char in_error_value_string;

  /* compiled-code reader */
  Scheme_Object **symtab;
  long symtab_size;
  long symtab_count;
  Scheme_Object *pair_cells;
  long pair_cells_next;

  /* ports */
  int in_avail_read;

  /* compiled-code reader: the port of the record being read */
  Scheme_Object *compiled_read_port;

  /* core/thread: the coldest address saved when the thread switches out
     (stack_start may be lowered by a top-level run), and the thread that
     made this one inside a no-switch region */
  void *switch_base;
  struct Scheme_Thread *made_by;
  int all_index; /* slot in the weak table of threads (core/thread) of threads, -1 when none */
  /* the break suspension that the innermost escape point absorbing errors
     (a guarded callback's edge) holds, 0 when none: at that level alone,
     an error may still be raised where breaks wait */
  short absorbing_break;
} Scheme_Thread;

/* The values behind a scheme_multiple_values result (values buffer, shared
   with the parked call): the array and the count. */
#define SCHEME_MULTIPLE_ARRAY(p) ((Scheme_Object **)(p)->ku_p1)
#define SCHEME_MULTIPLE_COUNT(p) ((p)->ku_i1)

#define MZ_RUNSTACK scheme_current_runstack
#define MZ_RUNSTACK_START scheme_current_runstack_start
#define MZ_CONT_MARK_STACK scheme_current_cont_mark_stack
#define MZ_CONT_MARK_POS scheme_current_cont_mark_pos

typedef void (*Scheme_Close_Custodian_Client)(Scheme_Object *o, void *data);

#define SCHEME_QUANTUM 10000
#define SCHEME_USE_FUEL(n)                                         \
  do {                                                             \
    if ((scheme_fuel_counter -= (n)) <= 0) scheme_thread_block(0); \
  } while (0)

/* ------------------------------------------------------ parameterization */

/* Built-in parameterization slots; scheme_new_config_slot hands out more. */
enum {
  MZCONFIG_ENV = 0,
  MZCONFIG_INPUT_PORT = 1,
  MZCONFIG_OUTPUT_PORT = 2,
  MZCONFIG_ERROR_PORT = 3,
  MZCONFIG_ENABLE_BREAK = 4,
  MZCONFIG_ERROR_DISPLAY_HANDLER = 5,
  MZCONFIG_ERROR_PRINT_VALUE_HANDLER = 6,
  MZCONFIG_EXIT_HANDLER = 7,
  MZCONFIG_EXN_HANDLER = 8,
  MZCONFIG_INIT_EXN_HANDLER = 9,
  MZCONFIG_EVAL_HANDLER = 10,
  MZCONFIG_LOAD_HANDLER = 11,
  MZCONFIG_PRINT_HANDLER = 12,
  MZCONFIG_PROMPT_READ_HANDLER = 13,
  MZCONFIG_CAN_READ_GRAPH = 14,
  MZCONFIG_CAN_READ_COMPILED = 15,
  MZCONFIG_CAN_READ_BOX = 16,
  MZCONFIG_CAN_READ_PIPE_QUOTE = 17,
  MZCONFIG_READ_DECIMAL_INEXACT = 18,
  MZCONFIG_PRINT_GRAPH = 19,
  MZCONFIG_PRINT_STRUCT = 20,
  MZCONFIG_PRINT_BOX = 21,
  MZCONFIG_PRINT_VEC_SHORTHAND = 22,
  MZCONFIG_CASE_SENS = 23,
  MZCONFIG_SQUARE_BRACKETS_ARE_PARENS = 24,
  MZCONFIG_CURLY_BRACES_ARE_PARENS = 25,
  MZCONFIG_ERROR_PRINT_WIDTH = 26,
  MZCONFIG_ERROR_ESCAPE_HANDLER = 27,
  MZCONFIG_ALLOW_SET_UNDEFINED = 28,
  MZCONFIG_COND_AUTO_ELSE = 29,
  MZCONFIG_MANAGER = 30,
  MZCONFIG_USE_COMPILED_KIND = 31,
  MZCONFIG_LOAD_DIRECTORY = 32,
  MZCONFIG_COLLECTION_PATHS = 33,
  MZCONFIG_PORT_PRINT_HANDLER = 34,
  MZCONFIG_REQUIRE_COLLECTION = 35,
  MZCONFIG_LOAD_EXTENSION_HANDLER = 36,
  MZCONFIG_CURRENT_DIRECTORY = 37,
  MZCONFIG_RANDOM_STATE = 38,
  __MZCONFIG_BUILTIN_COUNT__ = 39
};

/* Type 66: user parameter table (null until the first set), then one value
   per built-in slot that existed when the record was made. */
struct Scheme_Config {
  Scheme_Object so;
  Scheme_Hash_Table *extensions;
  Scheme_Object *configs[1];
};

#define scheme_get_param(c, pos) (((Scheme_Config *)(c))->configs[pos])
#define scheme_set_param(c, pos, o) (((Scheme_Config *)(c))->configs[pos] = (o))
#define scheme_current_config() (scheme_current_thread->config)

/* ------------------------------------------------------- memory layer */

#define scheme_malloc(n) GC_alloc(n)
#define scheme_malloc_atomic(n) GC_alloc_ptrfree(n)
#define scheme_malloc_uncollectable(n) GC_alloc_uncollectable(n)
#define scheme_malloc_stubborn(n) GC_alloc_stubborn(n)
#define MALLOC_ONE(t) ((t *)scheme_malloc(sizeof(t)))
#define MALLOC_ONE_ATOMIC(t) ((t *)scheme_malloc_atomic(sizeof(t)))
#define MALLOC_N(t, n) ((t *)scheme_malloc(sizeof(t) * (n)))
#define MALLOC_N_ATOMIC(t, n) ((t *)scheme_malloc_atomic(sizeof(t) * (n)))

#define REGISTER_SO(x) scheme_register_static((void *)&(x), sizeof(x))

void *scheme_stack_address_probe(void);

typedef void (*Scheme_Finalizer_Fun)(void *obj, void *data);

/* -------------------------------------------------- type table, equality */

typedef Scheme_Object *(*Scheme_Type_Reader)(Scheme_Object *list);
typedef Scheme_Object *(*Scheme_Type_Writer)(Scheme_Object *obj);

/* -------------------------------------------------------------- errors */

/* Exception indices of the fixed hierarchy. */
enum {
  MZEXN = 0,
  MZEXN_USER,
  MZEXN_VARIABLE,
  MZEXN_VARIABLE_KEYWORD,
  MZEXN_APPLICATION,
  MZEXN_APPLICATION_ARITY,
  MZEXN_APPLICATION_TYPE,
  MZEXN_APPLICATION_MISMATCH,
  MZEXN_APPLICATION_DIVIDE_BY_ZERO,
  MZEXN_APPLICATION_CONTINUATION,
  MZEXN_ELSE,
  MZEXN_STRUCT,
  MZEXN_OBJECT,
  MZEXN_UNIT,
  MZEXN_SYNTAX,
  MZEXN_READ,
  MZEXN_READ_EOF,
  MZEXN_I_O,
  MZEXN_I_O_PORT,
  MZEXN_I_O_PORT_READ,
  MZEXN_I_O_PORT_WRITE,
  MZEXN_I_O_PORT_CLOSED,
  MZEXN_I_O_PORT_USER,
  MZEXN_I_O_FILESYSTEM,
  MZEXN_I_O_TCP,
  MZEXN_THREAD,
  MZEXN_MISC,
  MZEXN_MISC_UNSUPPORTED,
  MZEXN_MISC_USER_BREAK,
  MZEXN_MISC_OUT_OF_MEMORY,
  MZEXN_OTHER /* count: 30 */
};

/* ---------------------------------------------------- pairs, lists, boxes */

#define scheme_pair_car(p) SCHEME_CAR(p)
#define scheme_pair_cdr(p) SCHEME_CDR(p)

/* ---------------------------------------------------- symbols, tables */

typedef struct Scheme_Dup_Check {
  Scheme_Object **syms;
  int size;
  int count;
  int step;
} Scheme_Dup_Check;

/* ---------------------------------------------------- ports and printing */

typedef struct Scheme_Input_Port Scheme_Input_Port;
typedef struct Scheme_Output_Port Scheme_Output_Port;

/* ------------------------------------------------------------ evaluator */

/* Dynamic wind with native pre/action/post functions (core/continuation). */
typedef void (*Scheme_DW_Fun)(void *data);
typedef Scheme_Object *(*Scheme_DW_Action)(void *data);

#define scheme_error_buf (scheme_current_thread->error_buf)

#ifdef __cplusplus
}
#endif

#endif
