/* Pseudo-random generators: additive lagged Fibonacci over 31 words (taps
   31 and 3), seeded by the minimal-standard multiplicative generator, and
   the random-number primitives. */
#include "scheme_value.h"
#include "data/random.h"
#include "core/error.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/time.h"
#include "core/type.h"
#include "data/number.h"

// Keeps a generator as 31 words plus two indexes and steps it by adding one word into another.
// Creation allocates a record and seeds it; seeding fills the words, sets the indexes and runs the
// generator 310 times, so a record must be seeded before its first draw. The primitives work on
// the generator held in the current parameterization, which random advances and random-seed resets
// in place.
static Scheme_Random_State *alloc_state(void) {
  Scheme_Random_State *rs = (Scheme_Random_State *)GC_alloc_ptrfree(sizeof(Scheme_Random_State));
  rs->so.type = scheme_random_state_type;
  rs->so.keyex = 0;
  return rs;
}

void scheme_seed_random_state(unsigned long seed, Scheme_Object *o) {
  Scheme_Random_State *rs = (Scheme_Random_State *)o;
  // Seed 1 gives the words 1, 16807, 282475249, 1622650073 and so on.
  rs->state[0] = (int32_t)(seed & 0x7fffffff);
  for (int i = 1; i < 31; i++) {
    int32_t x = rs->state[i - 1];
    /* 16807 * x mod (2^31 - 1) by Schrage's decomposition */
    x = 16807 * (x % 127773) - 2836 * (x / 127773);
    // Zero is lifted too: with seed 0 the words would otherwise all be 0, and sums of zeros never
    // leave 0.
    if (x <= 0) x += 2147483647;
    rs->state[i] = x;
  }
  rs->fp = 3;
  rs->rp = 0;
  // Ten full rounds over the 31 words are thrown away, to mix the simply related seed words.
  for (int i = 0; i < 310; i++) scheme_random_next(o);
}

Scheme_Object *scheme_make_random_state(unsigned long seed) {
  Scheme_Random_State *rs = alloc_state();
  scheme_seed_random_state(seed, (Scheme_Object *)rs);
  return (Scheme_Object *)rs;
}

long scheme_random_next(Scheme_Object *o) {
  Scheme_Random_State *rs = (Scheme_Random_State *)o;
  // Unsigned addition wraps at 2^32, where a signed sum could overflow; the shift then drops the
  // lowest bit and leaves 31.
  uint32_t sum = (uint32_t)rs->state[rs->fp] + (uint32_t)rs->state[rs->rp];
  rs->state[rs->fp] = (int32_t)sum;
  long result = (long)(sum >> 1);
  if (++rs->fp < 31) {
    if (++rs->rp >= 31) rs->rp = 0;
  } else {
    // fp runs three slots ahead of rp, so here rp goes from 27 to 28 and needs no wrap test.
    rs->fp = 0;
    ++rs->rp;
  }
  return result;
}

/* ------------------------------------------------------------ primitives */

static Scheme_Object *current_random_state(void) {
  Scheme_Object *rs = scheme_current_param(MZCONFIG_RANDOM_STATE);
  if (!rs || !SCHEME_HAS_TYPE(rs, scheme_random_state_type)) {
    /* a parameterization made without a generator gets one on first use */
    rs = scheme_make_random_state(scheme_get_milliseconds());
    // Stored so that later draws continue this sequence.
    scheme_set_param(scheme_current_thread->config, MZCONFIG_RANDOM_STATE, rs);
  }
  return rs;
}

static int random_bound(Scheme_Object *o, long lo, long *v) {
  long k;
  // *v is written only on success.
  if (!scheme_get_int_val(o, &k) || k < lo) return 0;
  *v = k;
  return 1;
}

static Scheme_Object *random_prim(int argc, Scheme_Object **argv) {
  long k;
  if (!random_bound(argv[0], 1, &k))
    scheme_raise_wrong_type("random", "exact integer in [1, 2147483647]", 0, argc, argv);
  // The lower bound of 1 keeps the modulus from being zero; results run from 0 to k - 1.
  return scheme_make_integer_value(scheme_random_next(current_random_state()) % k);
}

static Scheme_Object *random_seed_prim(int argc, Scheme_Object **argv) {
  long k;
  if (!random_bound(argv[0], 0, &k))
    scheme_raise_wrong_type("random-seed", "exact integer in [0, 2147483647]", 0, argc, argv);
  scheme_seed_random_state((unsigned long)k, current_random_state());
  return scheme_void;
}

static Scheme_Object *make_random_prim(int argc, Scheme_Object **argv) {
  return scheme_make_random_state(scheme_get_milliseconds());
}

static Scheme_Object *random_state_p(int argc, Scheme_Object **argv) {
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_random_state_type));
}

static Scheme_Object *current_random_prim(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-pseudo-random-generator", scheme_make_integer(MZCONFIG_RANDOM_STATE), argc,
                                  argv, SCHEME_PARAM_USE_CHECK, random_state_p, "pseudo-random-generator", 0);
}

static const Scheme_Primitive_Def random_prims[] = {
    {"random", random_prim, 1, 1},
    {"random-seed", random_seed_prim, 1, 1},
    {"make-pseudo-random-generator", make_random_prim, 0, 0},
    {"pseudo-random-generator?", random_state_p, 1, 1},
    SCHEME_PARAMETER_DEF("current-pseudo-random-generator", current_random_prim, MZCONFIG_RANDOM_STATE),
};

void scheme_init_random(Scheme_Env *env) { scheme_add_primitives(random_prims, env); }
