/* Pseudo-random generators: additive lagged Fibonacci over 31 words (taps
   31 and 3), seeded by the minimal-standard multiplicative generator. */
#include "scheme.h"
#include "data/number_internal.h"

static Scheme_Random_State *alloc_state(void) {
  Scheme_Random_State *rs = (Scheme_Random_State *)GC_alloc_ptrfree(sizeof(Scheme_Random_State));
  rs->so.type = scheme_random_state_type;
  rs->so.keyex = 0;
  return rs;
}

void scheme_seed_random_state(unsigned long seed, Scheme_Object *o) {
  Scheme_Random_State *rs = (Scheme_Random_State *)o;
  rs->state[0] = (int32_t)(seed & 0x7fffffff);
  for (int i = 1; i < 31; i++) {
    int32_t x = rs->state[i - 1];
    /* 16807 * x mod (2^31 - 1) by Schrage's decomposition */
    x = 16807 * (x % 127773) - 2836 * (x / 127773);
    if (x <= 0) x += 2147483647;
    rs->state[i] = x;
  }
  rs->fp = 3;
  rs->rp = 0;
  for (int i = 0; i < 310; i++) scheme_random_next(o);
}

Scheme_Object *scheme_make_random_state(unsigned long seed) {
  Scheme_Random_State *rs = alloc_state();
  scheme_seed_random_state(seed, (Scheme_Object *)rs);
  return (Scheme_Object *)rs;
}

long scheme_random_next(Scheme_Object *o) {
  Scheme_Random_State *rs = (Scheme_Random_State *)o;
  uint32_t sum = (uint32_t)rs->state[rs->fp] + (uint32_t)rs->state[rs->rp];
  rs->state[rs->fp] = (int32_t)sum;
  long result = (long)(sum >> 1);
  if (++rs->fp < 31) {
    if (++rs->rp >= 31) rs->rp = 0;
  } else {
    rs->fp = 0;
    ++rs->rp;
  }
  return result;
}
