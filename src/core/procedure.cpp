/* Procedure values: primitives, closed primitives, closures, case-lambda,
   arity values and tests, procedure names, multiple values, and the
   procedure primitives (apply, map, for-each, andmap, ormap, values,
   call-with-values, void, arity queries, ...). */
#include <string.h>

#include "scheme_value.h"
#include "core/procedure.h"
#include "core/code_check.h"
#include "core/compile.h"
#include "core/continuation.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/structure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"
#include "data/string.h"
#include "data/symbol.h"

extern "C" {
// Makes procedure values and answers questions about them. The constructors of primitives end in
// one full form for plain ones and one for closed ones, and arity questions end in
// scheme_get_or_check_arity, whose number argument selects the question. map, for-each, andmap and
// ormap share one loop, written so that a continuation captured in the applied procedure can enter
// it again. Multiple values travel in two fields of the current thread, with a marker as the
// return value, so a receiver must take them out before other code uses those fields.
Scheme_Object *scheme_void_prim;

/* Set by the basic environment while the built-ins are registered. */
int scheme_defining_primitives;
}

/* ---------------------------------------------------------- constructors */

static int builtin_now(void) { return scheme_defining_primitives || scheme_starting_up; }

extern "C" Scheme_Object *scheme_make_primitive_full(Scheme_Prim f, int permanent, const char *name, int mina, int maxa,
                                                     int folding, int minr, int maxr) {
  // Only a result range other than exactly one value needs the larger record. The multi-result
  // flag set below tells readers that minr and maxr exist, so size and flag must agree.
  int with_result = !(minr == 1 && maxr == 1);
  size_t size = with_result ? sizeof(Scheme_Prim_W_Result_Arity) : sizeof(Scheme_Primitive_Proc);
  // A permanent primitive made after start-up is still allocated like a collected one; the
  // argument matters only while starting up.
  int eternal = permanent && scheme_starting_up;
  Scheme_Primitive_Proc *p =
      (Scheme_Primitive_Proc *)(eternal ? scheme_malloc_eternal(size) : scheme_malloc_stubborn(size));
  p->so.type = scheme_prim_type;
  p->so.keyex = (folding ? SCHEME_PRIM_IS_FOLDING : 0) | (builtin_now() ? SCHEME_PRIM_IS_PRIMITIVE : 0) |
                (with_result ? SCHEME_PRIM_IS_MULTI_RESULT : 0);
  p->prim_val = f;
  p->name = name;
  p->mina = mina;
  p->maxa = maxa;
  if (with_result) {
    ((Scheme_Prim_W_Result_Arity *)p)->minr = minr;
    ((Scheme_Prim_W_Result_Arity *)p)->maxr = maxr;
  }
  // Closes the writing phase of a stubborn object, so every field must be set by now. The eternal
  // record was not allocated that way and needs no such call.
  if (!eternal) scheme_end_stubborn_change(p);
  return (Scheme_Object *)p;
}

// Without a stated arity the primitive takes any number of arguments: at least 0, and -1 for no
// upper bound. It has no name for error messages.
extern "C" Scheme_Object *scheme_make_primitive(Scheme_Prim f) {
  return scheme_make_primitive_full(f, 1, NULL, 0, -1, 0, 1, 1);
}

extern "C" Scheme_Object *scheme_make_collected_primitive(Scheme_Prim f) {
  return scheme_make_primitive_full(f, 0, NULL, 0, -1, 0, 1, 1);
}

extern "C" Scheme_Object *scheme_make_primitive_with_arity(Scheme_Prim f, const char *name, int mina, int maxa) {
  return scheme_make_primitive_full(f, 1, name, mina, maxa, 0, 1, 1);
}

extern "C" Scheme_Object *scheme_make_folding_primitive(Scheme_Prim f, const char *name, int mina, int maxa,
                                                        int folding) {
  return scheme_make_primitive_full(f, 1, name, mina, maxa, folding, 1, 1);
}

extern "C" Scheme_Object *scheme_make_collected_primitive_with_arity(Scheme_Prim f, const char *name, int mina,
                                                                     int maxa) {
  return scheme_make_primitive_full(f, 0, name, mina, maxa, 0, 1, 1);
}

// As the plain form, but f also receives data, which the record keeps. mina must not be -2 here:
// the arity query takes that value as the sign of a case-arity record, whose clause array this
// record does not have.
extern "C" Scheme_Object *scheme_make_closed_primitive_full(Scheme_Closed_Prim f, void *data, const char *name,
                                                            int mina, int maxa, int folding, int minr, int maxr) {
  int with_result = !(minr == 1 && maxr == 1);
  size_t size = with_result ? sizeof(Scheme_Closed_Prim_W_Result_Arity) : sizeof(Scheme_Closed_Primitive_Proc);
  Scheme_Closed_Primitive_Proc *p = (Scheme_Closed_Primitive_Proc *)scheme_malloc(size);
  p->so.type = scheme_closed_prim_type;
  p->so.keyex = (folding ? SCHEME_PRIM_IS_FOLDING : 0) | (builtin_now() ? SCHEME_PRIM_IS_PRIMITIVE : 0) |
                (with_result ? SCHEME_PRIM_IS_MULTI_RESULT : 0);
  p->prim_val = f;
  p->data = data;
  p->name = name;
  p->mina = mina;
  p->maxa = maxa;
  if (with_result) {
    ((Scheme_Closed_Prim_W_Result_Arity *)p)->minr = minr;
    ((Scheme_Closed_Prim_W_Result_Arity *)p)->maxr = maxr;
  }
  return (Scheme_Object *)p;
}

extern "C" Scheme_Object *scheme_make_folding_closed_primitive(Scheme_Closed_Prim f, void *data, const char *name,
                                                               int mina, int maxa, int folding) {
  return scheme_make_closed_primitive_full(f, data, name, mina, maxa, folding, 1, 1);
}

extern "C" Scheme_Object *scheme_make_closed_primitive_with_arity(Scheme_Closed_Prim f, void *data, const char *name,
                                                                  int mina, int maxa) {
  return scheme_make_closed_primitive_full(f, data, name, mina, maxa, 0, 1, 1);
}

extern "C" Scheme_Object *scheme_make_closed_primitive(Scheme_Closed_Prim f, void *data) {
  return scheme_make_closed_primitive_full(f, data, NULL, 0, -1, 0, 1, 1);
}

extern "C" Scheme_Object *scheme_make_closure_form(Scheme_Object *code, Scheme_Object *val) {
  Scheme_Closure_Form *c = (Scheme_Closure_Form *)scheme_malloc_stubborn(sizeof(Scheme_Closure_Form));
  c->so.type = scheme_closure_form_type;
  c->code = (Scheme_Closure_Compilation_Data *)code;
  c->val = val;
  scheme_end_stubborn_change(c);
  return (Scheme_Object *)c;
}

// With capture set, the closed-over values are copied from the run stack at once; without it, the
// caller has to fill vals when closure_size is not 0.
extern "C" Scheme_Object *scheme_make_closure(Scheme_Closure_Compilation_Data *code, int capture) {
  int n = code->closure_size;
  // The record has room for one value already: three captured values add two pointers, and none or
  // one adds nothing.
  Scheme_Closure *c =
      (Scheme_Closure *)scheme_malloc(sizeof(Scheme_Closure) + (n > 0 ? n - 1 : 0) * sizeof(Scheme_Object *));
  c->so.type = scheme_closure_type;
  c->so.keyex = n ? 0 : 1;
  c->code = code;
  if (capture) {
    Scheme_Object **stack = MZ_RUNSTACK;
    // The map holds offsets from the current top of the run stack, so the closure must be made
    // before the stack pointer moves away from where the code expects it.
    for (int i = 0; i < n; i++) c->vals[i] = stack[code->closure_map[i]];
  }
  return (Scheme_Object *)c;
}

/* ------------------------------------------------------------------ arity */

extern "C" Scheme_Object *scheme_make_arity(short mina, short maxa) {
  // Equal bounds give one integer and a missing upper bound an arity-at-least value. A finite
  // range gives the list of its counts: 1 to 3 becomes (1 2 3), consed from the high end so that
  // it ascends.
  if (mina == maxa) return scheme_make_integer(mina);
  if (maxa < 0) return scheme_make_arity_at_least(mina);
  Scheme_Object *l = scheme_null;
  for (int i = maxa; i >= mina; i--) l = scheme_make_pair(scheme_make_integer(i), l);
  return l;
}

// n selects the question: -1 asks for the arity value, -2 whether there is no upper bound, and a
// count from 0 up whether that many arguments are accepted.
static Scheme_Object *check_min_max(int mina, int maxa, long n) {
  if (n == -1) return scheme_make_arity(mina, maxa);
  if (n == -2) return scheme_bool(maxa < 0);
  return scheme_bool(mina <= n && (maxa < 0 || n <= maxa));
}

static void code_min_max(Scheme_Closure_Compilation_Data *code, int *mina, int *maxa) {
  // A rest parameter is counted in num_params but needs no argument: (lambda (a b . c) ...) has
  // three parameters and accepts two or more arguments.
  if (code->so.keyex & CLOS_HAS_REST) {
    *mina = code->num_params - 1;
    *maxa = -1;
  } else
    *mina = *maxa = code->num_params;
}

/* Arity over (min, max) clauses: case-lambda and case-arity primitives. */
static Scheme_Object *check_cases(int count, const int *mins, const int *maxs, long n) {
  if (n == -1) {
    Scheme_Object *l = scheme_null;
    // Goes from the last clause to the first so that the list keeps clause order. Clauses taking
    // one argument and at least three give the integer 1 followed by an arity-at-least of 3.
    for (int i = count; i--;) l = scheme_make_pair(scheme_make_arity(mins[i], maxs[i]), l);
    return l;
  }
  // One matching clause is enough. For -2 that is any clause without an upper bound; with no
  // clauses at all the answer is #f.
  for (int i = 0; i < count; i++) {
    if (n == -2) {
      if (maxs[i] < 0) return scheme_true;
    } else if (mins[i] <= n && (maxs[i] < 0 || n <= maxs[i]))
      return scheme_true;
  }
  return scheme_false;
}

// Reduces each kind of procedure to one (min, max) pair or to a set of clauses and leaves the
// question n to check_min_max or check_cases. A value of any other type gives #f, even when the
// arity itself is asked for.
extern "C" Scheme_Object *scheme_get_or_check_arity(Scheme_Object *p, long n) {
  int mina, maxa;
  switch (SCHEME_TYPE(p)) {
    case scheme_prim_type:
      mina = ((Scheme_Primitive_Proc *)p)->mina;
      maxa = ((Scheme_Primitive_Proc *)p)->maxa;
      break;
    case scheme_closed_prim_type: {
      Scheme_Closed_Primitive_Proc *c = (Scheme_Closed_Primitive_Proc *)p;
      // A mina of -2 marks a case-arity record. Its maxa is minus the number of clauses, and cases
      // holds their bounds in pairs: maxa -2 with cases 1, 1, 3, -1 accepts one argument or at
      // least three.
      if (c->mina == -2) {
        int count = -c->maxa;
        // The extra element keeps the request from being empty when there are no clauses.
        int *mins = (int *)scheme_malloc_atomic(sizeof(int) * (count + 1));
        int *maxs = (int *)scheme_malloc_atomic(sizeof(int) * (count + 1));
        short *cases = ((Scheme_Closed_Case_Primitive_Proc *)p)->cases;
        for (int i = 0; i < count; i++) {
          mins[i] = cases[2 * i];
          maxs[i] = cases[2 * i + 1];
        }
        return check_cases(count, mins, maxs, n);
      }
      mina = c->mina;
      maxa = c->maxa;
      break;
    }
    // Continuations accept any number of values, so no record has to be read.
    case scheme_cont_type:
    case scheme_escaping_cont_type:
      mina = 0;
      maxa = -1;
      break;
    case scheme_closure_type: code_min_max(((Scheme_Closure *)p)->code, &mina, &maxa); break;
    case scheme_closure_form_type: code_min_max(((Scheme_Closure_Form *)p)->code, &mina, &maxa); break;
    case scheme_case_closure_type: {
      Scheme_Case_Lambda *cl = (Scheme_Case_Lambda *)p;
      int count = SCHEME_CASE_COUNT(cl);
      int *mins = (int *)scheme_malloc_atomic(sizeof(int) * (count + 1));
      int *maxs = (int *)scheme_malloc_atomic(sizeof(int) * (count + 1));
      // Each entry of a case-lambda is a closure here, so its bounds come from its code as for a
      // single lambda.
      for (int i = 0; i < count; i++) code_min_max(((Scheme_Closure *)cl->array[i])->code, &mins[i], &maxs[i]);
      return check_cases(count, mins, maxs, n);
    }
    default: return scheme_false;
  }
  return check_min_max(mina, maxa, n);
}

extern "C" Scheme_Object *scheme_get_arity(Scheme_Object *p) { return scheme_get_or_check_arity(p, -1); }

// Tests whether the argument at index which is a procedure accepting n arguments; a negative which
// looks at argv[0]. With a name, failure raises a type error. With a null name it just returns 0,
// for callers that report in their own way.
extern "C" int scheme_check_procedure_arity(const char *name, int n, int which, int argc, Scheme_Object **argv) {
  Scheme_Object *p = argv[which < 0 ? 0 : which];
  if (SCHEME_PROCP(p) && SCHEME_TRUEP(scheme_get_or_check_arity(p, n))) return 1;
  if (!name) return 0;
  char expected[40];
  scheme_sprintf(expected, sizeof(expected), "procedure (arity %d)", n);
  scheme_raise_wrong_type(name, expected, which, argc, argv);
  return 0;
}

// Without prefix the result points into the symbol or the primitive's own name and must not be
// changed. With it, the caller gets a fresh string. A procedure without a name gives null and
// leaves len unset.
extern "C" const char *scheme_get_procedure_name(Scheme_Object *p, int *len, int prefix) {
  const char *name = NULL;
  int l = 0;
  switch (SCHEME_TYPE(p)) {
    case scheme_prim_type: name = ((Scheme_Primitive_Proc *)p)->name; break;
    case scheme_closed_prim_type: name = ((Scheme_Closed_Primitive_Proc *)p)->name; break;
    case scheme_closure_type:
    case scheme_closure_form_type: {
      Scheme_Closure_Compilation_Data *code =
          SCHEME_CLOSUREP(p) ? ((Scheme_Closure *)p)->code : ((Scheme_Closure_Form *)p)->code;
      // The name field can hold something other than a symbol, which is treated as no name.
      if (code->name && SCHEME_SYMBOLP(code->name)) {
        name = SCHEME_SYM_VAL(code->name);
        l = SCHEME_SYM_LEN(code->name);
      }
      break;
    }
    case scheme_case_closure_type: {
      Scheme_Object *s = ((Scheme_Case_Lambda *)p)->name;
      if (s && SCHEME_SYMBOLP(s)) {
        name = SCHEME_SYM_VAL(s);
        l = SCHEME_SYM_LEN(s);
      }
      break;
    }
    default: break;
  }
  if (!name) return NULL;
  // Names of primitives are plain C strings without a stored length, unlike symbols.
  if (!l) l = strlen(name);
  if (prefix) {
    // Ten characters for the prefix and one for the terminator: "car" needs 14 bytes and gets
    // length 13.
    char *s = (char *)scheme_malloc_atomic(l + 11);
    memcpy(s, "procedure ", 10);
    memcpy(s + 10, name, l);
    s[l + 10] = 0;
    name = s;
    l += 10;
  }
  if (len) *len = l;
  return name;
}

/* --------------------------------------------------------------- values */

extern "C" Scheme_Object *scheme_values(int argc, Scheme_Object **argv) {
  // A single value is returned as itself, so code that expects one value never meets the marker.
  if (argc == 1) return argv[0];
  Scheme_Thread *p = scheme_current_thread;
  // The values must outlive this call, while argv belongs to the caller, so they are copied. With
  // no values one element is still allocated, and ku_i1 is 0.
  Scheme_Object **a = MALLOC_N(Scheme_Object *, argc ? argc : 1);
  memcpy(a, argv, sizeof(Scheme_Object *) * argc);
  p->ku_p1 = (Scheme_Object *)a;
  p->ku_i1 = argc;
  return SCHEME_MULTIPLE_VALUES;
}

/* ----------------------------------------------------------- primitives */

static Scheme_Object *procedure_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_PROCP(argv[0])); }

static Scheme_Object *apply_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_PROCP(argv[0])) scheme_raise_wrong_type("apply", "procedure", 0, argc, argv);
  Scheme_Object *rest = argv[argc - 1];
  int n = scheme_proper_list_length(rest);
  if (n < 0) scheme_raise_wrong_type("apply", "proper list", argc - 1, argc, argv);
  // The arguments between the procedure and the final list: (apply f 1 2 '(3 4)) has k 2 and n 2
  // and calls f with 1, 2, 3 and 4.
  int k = argc - 2;
  Scheme_Object **a = MALLOC_N(Scheme_Object *, k + n ? k + n : 1);
  for (int i = 0; i < k; i++) a[i] = argv[i + 1];
  for (int i = 0; i < n; i++, rest = SCHEME_CDR(rest)) a[k + i] = SCHEME_CAR(rest);
  // The array was made for this call alone, so the pending tail call may keep it without another
  // copy.
  return scheme_tail_apply_no_copy(argv[0], k + n, a);
}

enum { MAP_MAP, MAP_FOR_EACH, MAP_ANDMAP, MAP_ORMAP };

/* Local argument and cursor arrays up to this many lists. */
#define MAP_LOCAL_LISTS 5

/* Whether f accepts k arguments: closures and primitives read at once, the
   others through the arity query. */
static inline int map_arity_ok(Scheme_Object *f, int k, int argc, Scheme_Object **argv) {
  if (SCHEME_CLOSUREP(f)) {
    Scheme_Closure_Compilation_Data *code = ((Scheme_Closure *)f)->code;
    // A closure with a rest parameter falls through to the general query below.
    if (!(code->so.keyex & CLOS_HAS_REST)) return code->num_params == k;
  } else if (SCHEME_PRIMP(f)) {
    Scheme_Primitive_Proc *prim = (Scheme_Primitive_Proc *)f;
    return prim->mina <= k && (prim->maxa < 0 || k <= prim->maxa);
  }
  // A null name makes a mismatch return 0, so that do_map can raise its own error.
  return scheme_check_procedure_arity(NULL, k, 0, argc, argv);
}

/* map's results in order, one pair each: the last pair's cdr receives the
   next one. A continuation captured in f can return into the loop again,
   with the loop's locals as they were at the capture; a list already built
   must then stay as it was. While no continuation has been captured since
   the walk began, none can return into it. After one has, the count of
   pairs made is kept in collector memory (not restored with the stack):
   where it differs from the count the locals know, or where it was not
   kept yet, the pairs the locals reach are copied first. */
typedef struct Map_Results {
  Scheme_Object *head, *last;
  // Pairs these locals know of. It goes back to its old value when a continuation returns into the
  // walk, while the number that made points to does not.
  long count;
  long *made;                /* null until a capture is seen */
  unsigned long captures;    /* continuations captured before the walk */
} Map_Results;

static void map_results_start(Map_Results *r) {
  r->head = scheme_null;
  r->last = NULL;
  r->count = 0;
  r->made = NULL;
  // Remembered so that map_results_add can tell by one comparison whether any capture has happened
  // since.
  r->captures = scheme_continuation_captures;
}

// Changes the last pair in place, which is allowed only while no finished list contains that pair;
// map_results_add sees to that.
static inline void map_results_append(Map_Results *r, Scheme_Object *v) {
  Scheme_Object *p = scheme_make_pair_in_line(v, scheme_null);
  if (r->last)
    SCHEME_CDR(r->last) = p;
  else
    r->head = p;
  r->last = p;
}

/* map_results_add once a continuation has been captured since the start. */
static void __attribute__((noinline)) map_results_add_watched(Map_Results *r, Scheme_Object *v) {
  // Say a continuation is captured while f handles the third element, and the list then grows to
  // five. On return the locals say 2 again, and they have either no counter or one that reads 5.
  // Both cases copy the two pairs, so the finished list of five is not touched.
  if (!r->made || *r->made != r->count) {
    Scheme_Object *old = r->head;
    r->head = scheme_null;
    r->last = NULL;
    // Walks by count and not to the end of the old list, which may have grown since the capture.
    for (long i = 0; i < r->count; i++, old = SCHEME_CDR(old)) map_results_append(r, SCHEME_CAR(old));
    // The copy gets a counter of its own, because the old one still describes the earlier list.
    r->made = (long *)scheme_malloc_atomic(sizeof(long));
  }
  map_results_append(r, v);
  *r->made = ++r->count;
}

static inline void map_results_add(Map_Results *r, Scheme_Object *v) {
  // Any capture since the start leads here, even one that has nothing to do with this walk; that
  // costs a copy but does not change the result.
  if (__builtin_expect(scheme_continuation_captures != r->captures, 0)) return map_results_add_watched(r, v);
  map_results_append(r, v);
  r->count++;
}

static void __attribute__((noinline)) map_sizes_differ(const char *name, int argc, Scheme_Object **argv) {
  long len;
  char *s = scheme_make_args_string("", -1, argc, argv, &len);
  scheme_raise_exn(MZEXN_APPLICATION, scheme_list_from_array(argc - 1, argv + 1), "%s: all lists must have same size%t",
                   name, s, len);
}

/* A list that f changed so that its cursor is no pair where the walk goes
   on: the error the first check would give for the lists as they now are. */
static void __attribute__((noinline))
map_list_changed(const char *name, int i, int argc, Scheme_Object **argv, Scheme_Object *cursor) {
  // An empty list at the cursor means that this list became too short; any other value means that
  // it is no longer a proper list.
  if (SCHEME_NULLP(cursor)) map_sizes_differ(name, argc, argv);
  scheme_raise_wrong_type(name, "proper list", i, argc, argv);
}

/* Takes one result of f into the walk's result; true when the walk ends
   with it. */
static inline __attribute__((always_inline)) bool map_take(int kind, Map_Results *results, Scheme_Object **result,
                                                           Scheme_Object *v) {
  switch (kind) {
    case MAP_MAP: map_results_add(results, v); return false;
    // andmap and ormap keep the value before testing it, so the answer is what f returned and not
    // just a boolean. Results 1 and 2 make andmap return 2; results #f and 5 make ormap stop and
    // return 5.
    case MAP_ANDMAP: *result = v; return SCHEME_FALSEP(v);
    case MAP_ORMAP: *result = v; return SCHEME_TRUEP(v);
    default: return false;
  }
}

/* In line in each of the four primitives, so that the kind is a constant. */
static inline __attribute__((always_inline)) Scheme_Object *do_map(const char *name, int kind, int argc,
                                                                   Scheme_Object **argv) {
  Scheme_Object *f = argv[0];
  if (!SCHEME_PROCP(f)) scheme_raise_wrong_type(name, "procedure", 0, argc, argv);
  int k = argc - 1;
  int size = 0;
  // All lists are measured before f is called for the first time, so a wrong argument is reported
  // before f has had any effect. The first list sets the length that the others must match.
  for (int i = 1; i < argc; i++) {
    if (!SCHEME_LISTP(argv[i])) scheme_raise_wrong_type(name, "list", i, argc, argv);
    int l = scheme_proper_list_length_in_line(argv[i]);
    if (l < 0) scheme_raise_wrong_type(name, "proper list", i, argc, argv);
    if (i == 1)
      size = l;
    else if (l != size)
      map_sizes_differ(name, argc, argv);
  }
  // f and the number of lists stay the same during the walk, so one test before it is enough.
  if (!map_arity_ok(f, k, argc, argv)) {
    long len;
    char *s = scheme_make_arity_error_message(f, k, NULL, &len);
    scheme_raise_exn(MZEXN_APPLICATION, f, "%s: arity mismatch for %t", name, s, len);
  }

  /* A continuation captured in f can return into these loops again: the
     state of a loop lives in locals (restored with the stack) and in data
     that is not changed once another list can see it. */
  Map_Results results;
  Scheme_Object *result;
  // These are also the answers for empty lists: (), void, #t and #f.
  switch (kind) {
    case MAP_MAP:
      map_results_start(&results);
      result = scheme_null;
      break;
    case MAP_FOR_EACH: result = scheme_void; break;
    case MAP_ANDMAP: result = scheme_true; break;
    default: result = scheme_false; break;
  }

  // -1 lets f return any number of values, which for-each ignores. The other three use the result
  // and therefore ask for exactly one.
  int mode = kind == MAP_FOR_EACH ? -1 : 1;
  if (k == 1) {
    /* one list: one cursor */
    Scheme_Object *l = argv[1];
    while (SCHEME_PAIRP(l)) {
      // Both the element and the next cursor are read before f runs, so f may change the cdr of
      // the current pair without redirecting the walk.
      Scheme_Object *a = SCHEME_CAR(l);
      l = SCHEME_CDR(l);
      Scheme_Object *v = scheme_eval_loop(f, 1, &a, mode);
      if (map_take(kind, &results, &result, v)) return result;
    }
    // The list was proper when measured, so a cursor that is neither a pair nor the empty list
    // means that f changed it.
    if (!SCHEME_NULLP(l)) map_list_changed(name, 1, argc, argv, l);
    return kind == MAP_MAP ? results.head : result;
  }

  Scheme_Object *local_args[MAP_LOCAL_LISTS], *local_cursors[MAP_LOCAL_LISTS];
  Scheme_Object **args, **cursors;
  // Local arrays are restored with the stack when a continuation returns, so they can be updated
  // in place. Larger ones live in collector memory, which is not restored.
  if (k <= MAP_LOCAL_LISTS) {
    args = local_args;
    cursors = local_cursors;
  } else {
    args = MALLOC_N(Scheme_Object *, k);
    cursors = MALLOC_N(Scheme_Object *, k);
  }
  for (int i = 0; i < k; i++) cursors[i] = argv[i + 1];

  // The first list alone decides when the walk ends, as all had the same length at the start.
  while (!SCHEME_NULLP(cursors[0])) {
    if (k > MAP_LOCAL_LISTS) {
      // Each round advances a new copy of the cursors. A continuation captured in an earlier round
      // gets back its pointer to that round's array, which later rounds have left alone. args
      // needs no copy, as it is filled again before each call.
      Scheme_Object **next = MALLOC_N(Scheme_Object *, k);
      memcpy(next, cursors, k * sizeof(Scheme_Object *));
      cursors = next;
    }
    for (int i = 0; i < k; i++) {
      if (!SCHEME_PAIRP(cursors[i])) map_list_changed(name, i + 1, argc, argv, cursors[i]);
      args[i] = SCHEME_CAR(cursors[i]);
      cursors[i] = SCHEME_CDR(cursors[i]);
    }
    Scheme_Object *v = scheme_eval_loop(f, k, args, mode);
    if (map_take(kind, &results, &result, v)) return result;
  }
  return kind == MAP_MAP ? results.head : result;
}

static Scheme_Object *map_prim(int argc, Scheme_Object **argv) { return do_map("map", MAP_MAP, argc, argv); }
static Scheme_Object *for_each_prim(int argc, Scheme_Object **argv) {
  return do_map("for-each", MAP_FOR_EACH, argc, argv);
}
static Scheme_Object *andmap_prim(int argc, Scheme_Object **argv) { return do_map("andmap", MAP_ANDMAP, argc, argv); }
static Scheme_Object *ormap_prim(int argc, Scheme_Object **argv) { return do_map("ormap", MAP_ORMAP, argc, argv); }

static Scheme_Object *call_with_values(int argc, Scheme_Object **argv) {
  scheme_check_procedure_arity("call-with-values", 0, 0, argc, argv);
  if (!SCHEME_PROCP(argv[1])) scheme_raise_wrong_type("call-with-values", "procedure", 1, argc, argv);
  Scheme_Object *consumer = argv[1];
  // -1 allows the producer to return several values, which arrive as the marker tested next.
  Scheme_Object *v = scheme_eval_loop(argv[0], 0, NULL, -1);
  if (v == SCHEME_MULTIPLE_VALUES) {
    Scheme_Thread *p = scheme_current_thread;
    // Taken from the thread before anything else runs, since another use of scheme_values would
    // overwrite these fields.
    Scheme_Object **vals = (Scheme_Object **)p->ku_p1;
    long count = p->ku_i1;
    // Keeps the thread from holding on to the array, which now belongs to the tail call.
    p->ku_p1 = NULL;
    return scheme_tail_apply_no_copy(consumer, count, vals);
  }
  // v is a local variable that is gone when the tail call runs, so the copying form is needed
  // here, unlike above.
  return scheme_tail_apply(consumer, 1, &v);
}

static Scheme_Object *values_prim(int argc, Scheme_Object **argv) { return scheme_values(argc, argv); }

static Scheme_Object *void_prim(int argc, Scheme_Object **argv) { return scheme_void; }

static Scheme_Object *void_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_VOIDP(argv[0])); }

static Scheme_Object *inferred_name(int argc, Scheme_Object **argv) {
  Scheme_Object *p = argv[0];
  if (SCHEME_PROCP(p)) {
    int len;
    const char *s = scheme_get_procedure_name(p, &len, 0);
    // The length is passed along because a name taken from a symbol is measured by its stored
    // length. Procedures without a name and other values both give #f.
    if (s) return scheme_intern_exact_symbol(s, len);
  }
  return scheme_false;
}

static Scheme_Object *arity_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_PROCP(argv[0])) scheme_raise_wrong_type("arity", "procedure", 0, argc, argv);
  return scheme_get_arity(argv[0]);
}

static Scheme_Object *arity_includes(int argc, Scheme_Object **argv) {
  if (!SCHEME_PROCP(argv[0])) scheme_raise_wrong_type("procedure-arity-includes?", "procedure", 0, argc, argv);
  if (!scheme_nonneg_exact_integer_p(argv[1]))
    scheme_raise_wrong_type("procedure-arity-includes?", "non-negative exact integer", 1, argc, argv);
  // An integer too large for a fixnum exceeds every finite bound, so only a procedure without an
  // upper bound accepts it, and -2 asks exactly that.
  long n = SCHEME_INTP(argv[1]) ? SCHEME_INT_VAL(argv[1]) : -2;
  return scheme_get_or_check_arity(argv[0], n);
}

// The flag is set only on primitives made during start-up or while built-ins are being registered.
// A parameter made later by make-parameter is a closed primitive but not a built-in one.
static int builtin_prim_p(Scheme_Object *p) {
  return (SCHEME_PRIMP(p) || SCHEME_CLSD_PRIMP(p)) && (p->keyex & SCHEME_PRIM_IS_PRIMITIVE);
}

static Scheme_Object *primitive_p(int argc, Scheme_Object **argv) { return scheme_bool(builtin_prim_p(argv[0])); }

static Scheme_Object *primitive_closure_p(int argc, Scheme_Object **argv) {
  return scheme_bool(SCHEME_CLSD_PRIMP(argv[0]) && builtin_prim_p(argv[0]));
}

static Scheme_Object *primitive_name(int argc, Scheme_Object **argv) {
  if (!builtin_prim_p(argv[0])) scheme_raise_wrong_type("primitive-name", "primitive", 0, argc, argv);
  const char *s = SCHEME_PRIMP(argv[0]) ? ((Scheme_Primitive_Proc *)argv[0])->name
                                        : ((Scheme_Closed_Primitive_Proc *)argv[0])->name;
  // A primitive made without a name still gives a string.
  return scheme_make_string(s ? s : "UNKNOWN");
}

static Scheme_Object *primitive_result_arity(int argc, Scheme_Object **argv) {
  Scheme_Object *p = argv[0];
  if (!builtin_prim_p(p)) scheme_raise_wrong_type("primitive-result_arity", "primitive", 0, argc, argv);
  // Without this flag the record is the smaller kind, which has no minr and maxr, so the test must
  // come before the casts below.
  if (!(p->keyex & SCHEME_PRIM_IS_MULTI_RESULT)) return scheme_make_integer(1);
  if (SCHEME_PRIMP(p))
    return scheme_make_arity(((Scheme_Prim_W_Result_Arity *)p)->minr, ((Scheme_Prim_W_Result_Arity *)p)->maxr);
  return scheme_make_arity(((Scheme_Closed_Prim_W_Result_Arity *)p)->minr,
                           ((Scheme_Closed_Prim_W_Result_Arity *)p)->maxr);
}

#define TYPE_TEST(fname, t) \
  static Scheme_Object *fname(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_HAS_TYPE(argv[0], t)); }
TYPE_TEST(syntax_p, scheme_syntax_compiler_type)
TYPE_TEST(macro_p, scheme_macro_type)
TYPE_TEST(id_macro_p, scheme_id_macro_type)
TYPE_TEST(exp_time_p, scheme_exp_time_type)

/* ----------------------------------------- compiled form of procedure code */

static Scheme_Object *write_procedure_code(Scheme_Object *obj) {
  Scheme_Closure_Compilation_Data *code = (Scheme_Closure_Compilation_Data *)obj;
  // The closure map is a bare array of shorts, so it is wrapped in a typed object that can stand
  // in the written list.
  Scheme_Short_Vector *map = MALLOC_ONE(Scheme_Short_Vector);
  map->so.type = scheme_svector_type;
  map->count = code->closure_size;
  map->vals = (short *)scheme_malloc_atomic(sizeof(short) * (code->closure_size ? code->closure_size : 1));
  if (code->closure_size) memcpy(map->vals, code->closure_map, sizeof(short) * code->closure_size);
  // The order of these items is the format that read_procedure_code takes apart: flags, parameter
  // count, let depth, name, closure map, body. The two functions must be changed together.
  Scheme_Object *items[6];
  items[0] = scheme_make_integer(code->so.keyex);
  items[1] = scheme_make_integer(code->num_params);
  items[2] = scheme_make_integer(code->max_let_depth);
  // A missing name is written as the empty list, which the reader turns back into null.
  items[3] = code->name ? code->name : scheme_null;
  items[4] = (Scheme_Object *)map;
  /* a literal body keeps its labels */
  items[5] = scheme_quote_compound_literal(scheme_written_procedure_body(code));
  return scheme_list_from_array(6, items);
}

/* A malformed list gives 0, which the compiled-code reader reports. */
static Scheme_Object *read_procedure_code(Scheme_Object *list) {
  Scheme_Object *items[6];
  // Exactly six items are required: a shorter list fails in this loop, a longer one in the test
  // after it.
  for (int i = 0; i < 6; i++) {
    if (!SCHEME_PAIRP(list)) return NULL;
    items[i] = SCHEME_CAR(list);
    list = SCHEME_CDR(list);
  }
  if (!SCHEME_NULLP(list) || !SCHEME_INTP(items[0]) || !SCHEME_INTP(items[1]) || !SCHEME_INTP(items[2]) ||
      !(SCHEME_NULLP(items[3]) || SCHEME_SYMBOLP(items[3])) || !SCHEME_HAS_TYPE(items[4], scheme_svector_type))
    return NULL;
  Scheme_Short_Vector *map = (Scheme_Short_Vector *)items[4];
  if (map->count < 0) return NULL;
  Scheme_Closure_Compilation_Data *code =
      (Scheme_Closure_Compilation_Data *)scheme_malloc_stubborn(sizeof(Scheme_Closure_Compilation_Data));
  code->so.type = scheme_unclosed_procedure_type;
  // The foldable flag is not taken from the input but worked out again from the body just read.
  code->so.keyex = (short)SCHEME_INT_VAL(items[0]) & ~CLOS_FOLDABLE;
  Scheme_Object *body = items[5];
  // A fixnum counts as foldable, and so does an object whose type number is at or above this one.
  // The test depends on the order of the type numbers, so a new type has to be placed with care.
  if (SCHEME_INTP(body) || (body && SCHEME_TYPE(body) >= scheme_compiled_unclosed_procedure_type))
    code->so.keyex |= CLOS_FOLDABLE;
  code->num_params = (short)SCHEME_INT_VAL(items[1]);
  code->max_let_depth = (short)SCHEME_INT_VAL(items[2]);
  code->closure_size = (short)map->count;
  // The code shares the array of the map that was read instead of copying it.
  code->closure_map = map->vals;
  code->code = body;
  code->name = SCHEME_NULLP(items[3]) ? NULL : items[3];
  scheme_end_stubborn_change(code);
  // With nothing to capture, one closure can serve every use and is made right here. Code that
  // captures values is returned as it is, since its closures need a run stack to take them from.
  if (!code->closure_size) {
    /* callable as read: its body is checked now */
    if (!scheme_check_procedure_body(code)) return NULL;
    return scheme_make_closure(code, 0);
  }
  return (Scheme_Object *)code;
}

/* ------------------------------------------------------------- start-up */

static const Scheme_Primitive_Def procedure_prims[] = {
    {"procedure?", procedure_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"apply", apply_prim, 2, -1, SCHEME_PRIM_MULTI_RESULT},
    {"map", map_prim, 2, -1, SCHEME_PRIM_DIRECT},
    {"for-each", for_each_prim, 2, -1, SCHEME_PRIM_DIRECT},
    {"andmap", andmap_prim, 2, -1, SCHEME_PRIM_DIRECT},
    {"ormap", ormap_prim, 2, -1, SCHEME_PRIM_DIRECT},
    {"call-with-values", call_with_values, 2, 2, SCHEME_PRIM_MULTI_RESULT},
    {"values", values_prim, 0, -1, SCHEME_PRIM_MULTI_RESULT},
    {"void", void_prim, 0, -1, SCHEME_PRIM_FOLDING},
    {"void?", void_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"inferred-name", inferred_name, 1, 1, SCHEME_PRIM_FOLDING},
    {"arity", arity_prim, 1, 1, SCHEME_PRIM_FOLDING},
    {"procedure-arity-includes?", arity_includes, 2, 2, SCHEME_PRIM_FOLDING},
    {"primitive?", primitive_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"primitive-closure?", primitive_closure_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"primitive-name", primitive_name, 1, 1, SCHEME_PRIM_FOLDING},
    {"primitive-result-arity", primitive_result_arity, 1, 1, SCHEME_PRIM_FOLDING},
    {"syntax?", syntax_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"macro?", macro_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"id-macro?", id_macro_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"expansion-time-value?", exp_time_p, 1, 1, SCHEME_PRIM_FOLDING},
};

extern "C" void scheme_init_fun(Scheme_Env *env) {
  // Done once per process; later calls, for further environments, only register the primitives
  // again.
  if (scheme_starting_up) {
    scheme_void->type = scheme_void_type;
    scheme_tail_call_waiting = SCHEME_TAIL_CALL_WAITING;
  }

  scheme_add_primitives(procedure_prims, env);
  // A null pointer means the first call, so the variable is registered with the collector just
  // once. The assignment below replaces the value on every call.
  if (!scheme_void_prim) REGISTER_SO(scheme_void_prim);
  scheme_void_prim = scheme_builtin_primitive("void", env);

  // Writer and reader are installed for the same type number, so that what one writes is handed to
  // the other on loading.
  scheme_install_type_writer(scheme_unclosed_procedure_type, write_procedure_code);
  scheme_install_type_reader(scheme_unclosed_procedure_type, read_procedure_code);
}
