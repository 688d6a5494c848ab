/* Type table, constant records, marker words and the equality predicates
   eq?, eqv?, equal? with not and boolean?. */
#include <string.h>

#include "scheme_value.h"
#include "core/type.h"
#include "core/environment.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/structure.h"
#include "core/thread.h"
#include "data/comparison.h"

extern "C" {

/* Constant records: a header alone, compared by identity. The start-up code
   writes their types again; they are set here so that they are right even
   before that. */
Scheme_Object scheme_true_rec = {scheme_true_type, 0};
Scheme_Object scheme_false_rec = {scheme_false_type, 0};
Scheme_Object scheme_void_rec = {scheme_void_type, 0};
Scheme_Object scheme_null_rec = {scheme_null_type, 0};
Scheme_Object scheme_eof_rec = {scheme_eof_type, 0};
Scheme_Object scheme_undefined_rec = {scheme_undefined_type, 0};

/* Marker words for extensions (never addresses). */
Scheme_Object *scheme_eval_waiting = SCHEME_EVAL_WAITING;
Scheme_Object *scheme_tail_call_waiting = SCHEME_TAIL_CALL_WAITING;
Scheme_Object *scheme_multiple_values = SCHEME_MULTIPLE_VALUES;

// The value of `not`, looked up again at each scheme_init_bool.
Scheme_Object *scheme_not_prim;

// Indexed by type number, NULL where no function is installed. scheme_make_type replaces this
// array and the next when the table grows, so a saved pointer to either goes stale.
Scheme_Type_Reader *scheme_type_readers;
Scheme_Type_Writer *scheme_type_writers;
}

/* The table grows by this many entries when full. */
#define TYPE_TABLE_GROWTH 20

static short type_count;    /* type numbers handed out */
static short type_capacity; /* room in the three arrays */
static char **type_names;   /* collected, scanned */

// Indexed by type number, so the order must follow the type enumeration, and an unassigned number
// keeps its place with NULL; dropping that entry would shift each name after it.
static const char *const builtin_type_names[_scheme_last_type_] = {
    "<variable-code>",
    "<local-code>",
    "<local-unbox-code>",
    "<syntax-code>",
    "<application-code>",
    "<sequence-code>",
    "<branch-code>",
    "<procedure-code>",
    "<let-value-code>",
    "<let-void-code>",
    "<letrec-code>",
    "<let-one-code>",
    "<with-continuation-mark-code>",
    "<resurrected>",
    "<procedure-semi-code>",
    "<let-value-semi-code>",
    "<let-void-semi-code>",
    "<syntax-semi-code>",
    "<quote-code>",
    "<internal>",
    "<primitive>",
    "<primitive-closure>",
    "<procedure>",
    "<procedure>",
    "<continuation>",
    "<escape-continuation>",
    "<char>",
    "<fixnum-integer>",
    "<bignum-integer>",
    "<fractional-number>",
    "<inexact-number*>",
    "<inexact-number>",
    "<inexactly-real-number>",
    "<complex-number>",
    "<string>",
    "<symbol>",
    "<empty-list>",
    "<pair>",
    "<vector>",
    "<closure-form>",
    "<input-port>",
    "<output-port>",
    "<eof>",
    "<true>",
    "<false>",
    "<void>",
    "<syntax>",
    "<macro>",
    "<promise>",
    "<box>",
    "<thread>",
    "<object>",
    "<class>",
    "<struct>",
    "<unknown-external>",
    "<continuation-mark-set>",
    "<semaphore>",
    "<hash-table>",
    "<generic-data>",
    "<weak-box>",
    "<struct-type>",
    "<id-macro>",
    "<unit>",
    "<expansion-time-value>",
    "<tcp-listener>",
    "<namespace>",
    "<parameterization>",
    "<reserved1>",
    "<will-executor>",
    "<interface>",
    "<custodian>",
    "<pseudo-random-generator>",
    "<regexp>",
    NULL, /* 73: not assigned */
    "<compiled-code>",
    "<env-auto-unbox>",
    "<eval-waiting>",
    "<tail-call-waiting>",
    "<class-code>",
    "<undefined>",
    "<struct-info>",
    "<multiple-values>",
    "<placeholder>",
    "<case-lambda-code>",
    "<begin0-code>",
    "<unit-code>",
    "<unit-body-code>",
    "<reserved5>",
    "<compound-unit-code>",
    "<invoke-unit-code>",
    "<interface-code>",
    "<short-vector>",
};

// Names point to collected strings and need scanned memory. Readers and writers are function
// pointers, which the collector need not follow, so they go into atomic memory.
static void alloc_type_arrays(short capacity, char ***names, Scheme_Type_Reader **readers,
                              Scheme_Type_Writer **writers) {
  *names = (char **)scheme_malloc(sizeof(char *) * capacity);
  *readers = (Scheme_Type_Reader *)scheme_malloc_atomic(sizeof(Scheme_Type_Reader) * capacity);
  // Atomic memory comes uncleared, and an entry must be NULL until a function is installed.
  memset(*readers, 0, sizeof(Scheme_Type_Reader) * capacity);
  *writers = (Scheme_Type_Writer *)scheme_malloc_atomic(sizeof(Scheme_Type_Writer) * capacity);
  memset(*writers, 0, sizeof(Scheme_Type_Writer) * capacity);
}

static void init_type_table(void) {
  // Both scheme_init_type and scheme_make_type come here, and whichever is first builds the table.
  if (type_names) return;
  // The statics become collector roots before the arrays are stored in them.
  REGISTER_SO(type_names);
  REGISTER_SO(scheme_type_readers);
  REGISTER_SO(scheme_type_writers);
  // Leaves room for ten types beyond the built-in ones; the eleventh makes scheme_make_type grow
  // the table by twenty.
  type_capacity = _scheme_last_type_ + 10;
  alloc_type_arrays(type_capacity, &type_names, &scheme_type_readers, &scheme_type_writers);
  type_count = _scheme_last_type_;
}

extern "C" void scheme_init_type(Scheme_Env *env) {
  (void)env;
  // Built-in names are filled in during start-up only. Numbers handed out by scheme_make_type lie
  // above this range and are not touched.
  if (!scheme_starting_up) return;
  init_type_table();
  for (int i = 0; i < _scheme_last_type_; i++) type_names[i] = (char *)builtin_type_names[i];
}

// Takes the next free number and returns it. The name is duplicated, so the caller's string may be
// temporary.
extern "C" short scheme_make_type(const char *name) {
  init_type_table();
  if (type_count == type_capacity) {
    short capacity = type_capacity + TYPE_TABLE_GROWTH;
    char **names;
    Scheme_Type_Reader *readers;
    Scheme_Type_Writer *writers;
    // The new arrays are filled before the globals switch to them; reader and writer entries past
    // the old capacity stay NULL.
    alloc_type_arrays(capacity, &names, &readers, &writers);
    memcpy(names, type_names, sizeof(char *) * type_capacity);
    memcpy(readers, scheme_type_readers, sizeof(Scheme_Type_Reader) * type_capacity);
    memcpy(writers, scheme_type_writers, sizeof(Scheme_Type_Writer) * type_capacity);
    type_names = names;
    scheme_type_readers = readers;
    scheme_type_writers = writers;
    type_capacity = capacity;
  }
  type_names[type_count] = scheme_strdup(name);
  return type_count++;
}

extern "C" const char *scheme_get_type_name(short type) {
  // Before the table exists type_count is 0, so every number ends here.
  if (type < 0 || type >= type_count || !type_names) return "<bad-value>";
  return type_names[type];
}

extern "C" int scheme_num_types(void) { return type_count; }

extern "C" void scheme_install_type_reader(short type, Scheme_Type_Reader f) {
  // An unknown number is ignored without notice, and before the table is built that means every
  // number, so the table must be made before installers such as scheme_init_unit run.
  if (type < 0 || type >= type_count) return;
  scheme_type_readers[type] = f;
}

extern "C" void scheme_install_type_writer(short type, Scheme_Type_Writer f) {
  if (type < 0 || type >= type_count) return;
  scheme_type_writers[type] = f;
}

/* ---------------------------------------------------------------- equality */

extern "C" int scheme_eq(Scheme_Object *a, Scheme_Object *b) { return a == b; }

// Overlay that reaches the two component pointers of a complex number; it must match the layout of
// those records.
typedef struct {
  Scheme_Object so;
  Scheme_Object *r, *i;
} Complex_Parts;

extern "C" int scheme_eqv(Scheme_Object *a, Scheme_Object *b) {
  if (a == b) return 1;
  short t = SCHEME_TYPE(a);
  // Numbers of different kinds are never eqv: exact 1 and inexact 1.0 stop here.
  if (t != SCHEME_TYPE(b)) return 0;
  switch (t) {
    case scheme_double_type: {
      double x = SCHEME_DBL_VAL(a), y = SCHEME_DBL_VAL(b);
      // Comparing the bits keeps 0.0 and -0.0 apart, which == would call equal; the next line
      // makes two NaNs eqv whatever their bits.
      if (!memcmp(&x, &y, sizeof(double))) return 1;
      return (x != x) && (y != y);
    }
    case scheme_bignum_type:
    case scheme_rational_type: return scheme_bin_eq(a, b);
    case scheme_complex_type:
    case scheme_complex_izi_type: {
      Complex_Parts *ca = (Complex_Parts *)a, *cb = (Complex_Parts *)b;
      // Each part goes through the whole test, so exact and inexact parts of equal value still
      // differ.
      return scheme_eqv(ca->r, cb->r) && scheme_eqv(ca->i, cb->i);
    }
    default: return 0;
  }
}

/* Every twentieth nested step of equal? charges fuel and probes the stack. */
#define EQUAL_STEP 20
// Shared by all comparisons and not reset per call, so many small ones also reach the fuel charge.
static int equal_countdown = EQUAL_STEP;

static Scheme_Object *equal_on_new_stack(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *a = p->ku_extra[0], *b = p->ku_extra[1];
  // Cleared before the comparison, so that the thread does not keep both objects reachable and a
  // nested overflow finds the slots free.
  p->ku_extra[0] = NULL;
  p->ku_extra[1] = NULL;
  return scheme_bool(scheme_equal(a, b));
}

/* Nonzero when the comparison was finished on a fresh stack (*r holds it). */
static int equal_step(Scheme_Object *a, Scheme_Object *b, int *r) {
  // Nineteen of twenty steps end here, at the cost of a decrement.
  if (--equal_countdown > 0) return 0;
  equal_countdown = EQUAL_STEP;
  SCHEME_USE_FUEL(EQUAL_STEP);
  if (!scheme_stack_too_deep()) return 0;
  Scheme_Thread *p = scheme_current_thread;
  // equal_on_new_stack takes no arguments, so the two objects travel to it in the thread's
  // ku_extra slots.
  p->ku_extra[0] = a;
  p->ku_extra[1] = b;
  *r = SCHEME_TRUEP(scheme_handle_stack_overflow(equal_on_new_stack));
  return 1;
}

// Loops along the cdr of pairs and the contents of boxes, and calls itself for cars and vector
// elements. A long flat list thus needs no deeper C stack, while deep nesting is caught by
// equal_step.
extern "C" int scheme_equal(Scheme_Object *a, Scheme_Object *b) {
  int r;
  for (;;) {
    if (scheme_eqv(a, b)) return 1;
    // A fixnum is held in the pointer itself and has no header to read a type from; scheme_eqv has
    // already compared its value.
    if (SCHEME_INTP(a) || SCHEME_INTP(b)) return 0;
    short t = _SCHEME_TYPE(a);
    if (t != _SCHEME_TYPE(b)) return 0;
    switch (t) {
      case scheme_pair_type:
        if (equal_step(a, b, &r)) return r;
        if (!scheme_equal(SCHEME_CAR(a), SCHEME_CAR(b))) return 0;
        a = SCHEME_CDR(a);
        b = SCHEME_CDR(b);
        continue;
      case scheme_vector_type: {
        if (equal_step(a, b, &r)) return r;
        int n = SCHEME_VEC_SIZE(a);
        if (n != SCHEME_VEC_SIZE(b)) return 0;
        // Charged by length, because a big vector of numbers never reaches equal_step in its
        // elements.
        SCHEME_USE_FUEL(n);
        for (int i = 0; i < n; i++)
          if (!scheme_equal(SCHEME_VEC_ELS(a)[i], SCHEME_VEC_ELS(b)[i])) return 0;
        return 1;
      }
      case scheme_string_type:
        // Lengths first, then bytes, so strings holding zero bytes compare in full.
        return SCHEME_STRLEN_VAL(a) == SCHEME_STRLEN_VAL(b) &&
               !memcmp(SCHEME_STR_VAL(a), SCHEME_STR_VAL(b), SCHEME_STRLEN_VAL(a));
      case scheme_structure_type:
        if (equal_step(a, b, &r)) return r;
        return scheme_struct_equal(a, b);
      case scheme_box_type:
        // Boxes skip equal_step, so each pass pays its own fuel.
        SCHEME_USE_FUEL(1);
        a = SCHEME_BOX_VAL(a);
        b = SCHEME_BOX_VAL(b);
        continue;
      // Other types are equal only when eqv, and that test has already failed.
      default: return 0;
    }
  }
}

/* -------------------------------------------------------------- primitives */

static Scheme_Object *not_prim(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_FALSEP(argv[0])); }

static Scheme_Object *boolean_p(int argc, Scheme_Object **argv) {
  // Both booleans are unique static records, so identity is enough.
  return scheme_bool(argv[0] == scheme_true || argv[0] == scheme_false);
}

static Scheme_Object *eq_prim(int argc, Scheme_Object **argv) { return scheme_bool(argv[0] == argv[1]); }

static Scheme_Object *eqv_prim(int argc, Scheme_Object **argv) { return scheme_bool(scheme_eqv(argv[0], argv[1])); }

static Scheme_Object *equal_prim(int argc, Scheme_Object **argv) { return scheme_bool(scheme_equal(argv[0], argv[1])); }

static const Scheme_Primitive_Def type_prims[] = {
    {"not", not_prim, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_NOT)},
    {"boolean?", boolean_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"eq?", eq_prim, 2, 2, SCHEME_PRIM_FIXNUM(SCHEME_FX_EQP)},
    {"eqv?", eqv_prim, 2, 2, SCHEME_PRIM_FOLDING},
    {"equal?", equal_prim, 2, 2},
};

extern "C" void scheme_init_bool(Scheme_Env *env) {
  scheme_add_primitives(type_prims, env);
  // Registration happens once, while the lookup follows each call's environment and must come
  // after the table is added to it.
  if (!scheme_not_prim) REGISTER_SO(scheme_not_prim);
  scheme_not_prim = scheme_builtin_primitive("not", env);
}
