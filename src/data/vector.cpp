/* Vectors: the record, the shared empty vector, list conversions and the
   vector primitives. */
#include "scheme_value.h"
#include "data/vector.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/type.h"
#include "data/list.h"

/* All vectors of length 0 are this one record. */
static Scheme_Object *empty_vector;

/* Largest element count whose record size fits a signed 32-bit size. */
#define MAX_VECTOR_SIZE ((0x7fffffffL - (long)sizeof(Scheme_Vector)) / (long)sizeof(Scheme_Object *))

// Does its work once and returns at once on later calls, so scheme_make_vector can call it for
// each zero-length request. The static is registered with the collector before the allocation, so
// the record stays reachable once it is stored.
static void make_empty_vector(void) {
  if (empty_vector) return;
  REGISTER_SO(empty_vector);
  Scheme_Vector *v = (Scheme_Vector *)scheme_malloc(sizeof(Scheme_Vector));
  v->so.type = scheme_vector_type;
  v->size = 0;
  empty_vector = (Scheme_Object *)v;
}

// A length of 0 yields the shared record, so two empty vectors are the same object. A caller that
// passes NULL as fill must store into each slot itself before the vector is seen by other code.
extern "C" Scheme_Object *scheme_make_vector(int n, Scheme_Object *fill) {
  if (!n) {
    make_empty_vector();
    return empty_vector;
  }
  if (n < 0) {
    Scheme_Object *a[1] = {scheme_make_integer(n)};
    scheme_raise_wrong_type("make-vector", "non-negative exact integer", -1, 1, a);
  }
  if (n > MAX_VECTOR_SIZE) scheme_raise_out_of_memory(NULL, NULL);
  // The record already contains one element, so only n - 1 more are added: a vector of 3 takes the
  // record plus 2 pointers. Length 0 has been dealt with above, so n - 1 is not negative here.
  Scheme_Vector *v = (Scheme_Vector *)scheme_malloc_or_raise(
      GC_alloc, sizeof(Scheme_Vector) + (size_t)(n - 1) * sizeof(Scheme_Object *));
  v->so.type = scheme_vector_type;
  v->size = n;
  // The same pointer goes into each slot, so a mutable fill object is shared by all the elements.
  for (int i = 0; i < n; i++) v->els[i] = fill;
  return (Scheme_Object *)v;
}

// Walks from the last element to the first, so each new pair goes in front of a finished tail and
// no reversal is needed. For size 3 the index takes 2, 1, 0; for size 0 the loop is skipped and
// the result is (). The argument's type is left to the caller to check.
extern "C" Scheme_Object *scheme_vector_to_list(Scheme_Object *vec) {
  Scheme_Object *l = scheme_null;
  for (int i = SCHEME_VEC_SIZE(vec); i--;) l = scheme_make_pair(SCHEME_VEC_ELS(vec)[i], l);
  return l;
}

// The length is taken first because a negative result marks something other than a proper list.
// The NULL fill is overwritten by the loop, which stores exactly n elements and allocates nothing
// on the way. An empty list gives the shared empty vector.
extern "C" Scheme_Object *scheme_list_to_vector(Scheme_Object *list) {
  int n = scheme_proper_list_length(list);
  if (n < 0) scheme_raise_wrong_type("list->vector", "proper list", -1, 1, &list);
  Scheme_Object *v = scheme_make_vector(n, NULL);
  for (int i = 0; i < n; i++, list = SCHEME_CDR(list)) SCHEME_VEC_ELS(v)[i] = SCHEME_CAR(list);
  return v;
}

/* ----------------------------------------------------------- primitives */

static Scheme_Object *vector_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_VECTORP(argv[0])); }

static Scheme_Object *make_vector_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *n = argv[0];
  if (!scheme_nonneg_exact_integer_p(n)) scheme_raise_wrong_type("make-vector", "non-negative exact integer", 0, argc, argv);
  // An integer that passed the test above but is no fixnum is a bignum; it is a valid argument of
  // impossible size, so it is reported as lack of memory and not as a wrong type.
  if (!SCHEME_INTP(n))
    scheme_raise_out_of_memory("make-vector", "making vector of length %s", scheme_exact_integer_text(n));
  return scheme_make_vector(SCHEME_INT_VAL(n), argc > 1 ? argv[1] : scheme_make_integer(0));
}

// Copies the arguments out of argv, so the vector does not depend on the caller's argument array.
// With no arguments it returns the shared empty vector.
static Scheme_Object *vector_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *v = scheme_make_vector(argc, NULL);
  for (int i = 0; i < argc; i++) SCHEME_VEC_ELS(v)[i] = argv[i];
  return v;
}

static Scheme_Object *vector_length(int argc, Scheme_Object **argv) {
  if (!SCHEME_VECTORP(argv[0])) scheme_raise_wrong_type("vector-length", "vector", 0, argc, argv);
  return scheme_make_integer(SCHEME_VEC_SIZE(argv[0]));
}

/* The checked index of argv[1] into the vector argv[0]. */
static int vector_index(const char *name, int argc, Scheme_Object **argv) {
  // The vector is tested before the index, so a call with both arguments wrong reports the first
  // one.
  if (!SCHEME_VECTORP(argv[0])) scheme_raise_wrong_type(name, "vector", 0, argc, argv);
  Scheme_Object *k = argv[1];
  if (!scheme_nonneg_exact_integer_p(k)) scheme_raise_wrong_type(name, "non-negative exact integer", 1, argc, argv);
  int n = SCHEME_VEC_SIZE(argv[0]);
  // Only a fixnum below the length gets through; a bignum passes the integer test above and is
  // then reported as out of range. For length 3, index 2 is returned, while 3 raises with the
  // range [0, 2].
  if (SCHEME_INTP(k) && SCHEME_INT_VAL(k) < n) return SCHEME_INT_VAL(k);
  // An empty vector has no valid range to print, since n - 1 would give [0, -1], so it gets a
  // message of its own.
  if (!n)
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, k, "%s: bad index %s for empty vector", name,
                     scheme_exact_integer_text(k));
  long len;
  char *vs = scheme_value_to_error_string(argv[0], 2, &len);
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, k, "%s: index %s out of range [%d, %d] for vector: %t", name,
                   scheme_exact_integer_text(k), 0, n - 1, vs, len);
  return 0;
}

static Scheme_Object *vector_ref(int argc, Scheme_Object **argv) {
  int i = vector_index("vector-ref", argc, argv);
  return SCHEME_VEC_ELS(argv[0])[i];
}

static Scheme_Object *vector_set(int argc, Scheme_Object **argv) {
  int i = vector_index("vector-set!", argc, argv);
  SCHEME_VEC_ELS(argv[0])[i] = argv[2];
  return scheme_void;
}

static Scheme_Object *vector_to_list(int argc, Scheme_Object **argv) {
  if (!SCHEME_VECTORP(argv[0])) scheme_raise_wrong_type("vector->list", "vector", 0, argc, argv);
  return scheme_vector_to_list(argv[0]);
}

static Scheme_Object *list_to_vector(int argc, Scheme_Object **argv) { return scheme_list_to_vector(argv[0]); }

// Returns the vector it filled, not void. The size is 0 for the shared empty vector, so nothing is
// stored there.
static Scheme_Object *vector_fill(int argc, Scheme_Object **argv) {
  if (!SCHEME_VECTORP(argv[0])) scheme_raise_wrong_type("vector-fill!", "vector", 0, argc, argv);
  for (int i = 0; i < SCHEME_VEC_SIZE(argv[0]); i++) SCHEME_VEC_ELS(argv[0])[i] = argv[1];
  return argv[0];
}

// The two numbers are the least and the most arguments, with -1 for no upper limit. The functions
// index argv on the strength of the minimum; make_vector_prim alone has an optional argument and
// tests argc for it.
static const Scheme_Primitive_Def vector_prims[] = {
    {"vector?", vector_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"make-vector", make_vector_prim, 1, 2},
    {"vector", vector_prim, 0, -1},
    {"vector-length", vector_length, 1, 1, SCHEME_PRIM_FIXNUM(SCHEME_FX_VECTOR_LENGTH)},
    {"vector-ref", vector_ref, 2, 2, SCHEME_PRIM_DIRECT_OP(SCHEME_FX_VECTOR_REF)},
    {"vector-set!", vector_set, 3, 3, SCHEME_PRIM_DIRECT_OP(SCHEME_FX_VECTOR_SET)},
    {"vector->list", vector_to_list, 1, 1},
    {"list->vector", list_to_vector, 1, 1},
    {"vector-fill!", vector_fill, 2, 2},
};

extern "C" void scheme_init_vector(Scheme_Env *env) {
  if (scheme_starting_up) make_empty_vector();
  scheme_add_primitives(vector_prims, env);
}
