/* Bignums: sign and magnitude in base 2^30 digits, least significant first.
   Products by columns, Karatsuba, Toom-3 and a checked floating-point FFT
   as the operands grow; quotients by long division or a Newton reciprocal;
   gcd by Lehmer's steps, and by halves for long operands; long decimal
   texts by a scaled remainder tree, products only. */
#include "scheme_value.h"
#include "data/bignum.h"
#include "data/bignum_internal.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/arithmetic.h"
#include "data/comparison.h"
#include "data/number.h"
#include "data/number_internal.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <cpuid.h>
#include <emmintrin.h>
#include <immintrin.h>

#define BASE (1ULL << 30)
#define MASK SCHEME_BIGDIG_MASK

static Scheme_Object *big_one, *big_minus_one;

/* ------------------------------------------------------------- records */

static void *alloc_digit_space(size_t bytes) { return GC_alloc_ptrfree(bytes); }

/* Long digit arrays come from the program's numbers: when the heap cannot
   hold one, the out-of-memory error is raised instead of failing. */
bigdig *num_alloc_digits(long n) {
  if (n <= 1024) return (bigdig *)GC_alloc_ptrfree((n > 0 ? n : 1) * sizeof(bigdig));
  if ((unsigned long)n > ((unsigned long)-1 >> 1) / sizeof(bigdig)) scheme_raise_out_of_memory(NULL, NULL);
  return (bigdig *)scheme_malloc_or_raise(alloc_digit_space, (size_t)n * sizeof(bigdig));
}

static Scheme_Bignum *alloc_bignum(void) {
  Scheme_Bignum *b = (Scheme_Bignum *)GC_alloc(sizeof(Scheme_Bignum));
  b->so.type = scheme_bignum_type;
  b->so.keyex = 0;
  return b;
}

static Scheme_Small_Bignum *alloc_small_bignum(void) {
  Scheme_Small_Bignum *b = (Scheme_Small_Bignum *)GC_alloc(sizeof(Scheme_Small_Bignum));
  b->b.so.type = scheme_bignum_type;
  b->b.so.keyex = 0;
  b->b.digits = b->room;
  return b;
}

static inline long trim(const bigdig *d, long n) {
  while (n > 0 && !d[n - 1]) n--;
  return n;
}

/* A result from a fresh digit array (adopted). The value -2^30 has two
   digits but fits a fixnum, so normalisation checks for it too. */
Scheme_Object *num_make_big(int pos, bigdig *d, long len, int norm) {
  len = trim(d, len);
  if (norm) {
    if (len == 0) return scheme_make_integer(0);
    if (len == 1) return scheme_make_integer(pos ? (long)d[0] : -(long)d[0]);
    if (len == 2 && !pos && d[0] == 0 && d[1] == 1) return scheme_make_integer(SCHEME_MIN_FIXNUM);
  }
  Scheme_Bignum *b = alloc_bignum();
  b->pos = len ? pos : 1;
  b->len = len;
  b->digits = d;
  return (Scheme_Object *)b;
}

/* A normalised result from digits the caller keeps: a fixnum, a record
   with the digits in its inline room when they fit there (one allocation
   instead of two), else a record with a fresh copy. */
static Scheme_Object *num_make_big_copied(int pos, const bigdig *d, long len) {
  len = trim(d, len);
  if (len <= 2) {
    if (len == 0) return scheme_make_integer(0);
    if (len == 1) return scheme_make_integer(pos ? (long)d[0] : -(long)d[0]);
    if (!pos && d[0] == 0 && d[1] == 1) return scheme_make_integer(SCHEME_MIN_FIXNUM);
    Scheme_Small_Bignum *b = alloc_small_bignum();
    b->b.pos = pos;
    b->b.len = 2;
    b->room[0] = d[0];
    b->room[1] = d[1];
    return (Scheme_Object *)b;
  }
  bigdig *c = num_alloc_digits(len);
  memcpy(c, d, len * sizeof(bigdig));
  return num_make_big(pos, c, len, 0);
}

Scheme_Object *num_make_big_from_u64(int pos, unsigned long long m) {
  bigdig d[3] = {(bigdig)(m & MASK), (bigdig)((m >> 30) & MASK), (bigdig)(m >> 60)};
  return num_make_big_copied(pos, d, 3);
}

Scheme_Object *scheme_make_bignum_from_long_long(long long v) {
  if (v >= SCHEME_MIN_FIXNUM && v <= SCHEME_MAX_FIXNUM) return scheme_make_integer((long)v);
  unsigned long long m = v < 0 ? (unsigned long long)0 - (unsigned long long)v : (unsigned long long)v;
  if (m >> 60) return num_make_big_from_u64(v >= 0, m);
  /* two digits, the high one not zero: outside the fixnums, |v| >= 2^30 */
  Scheme_Small_Bignum *b = alloc_small_bignum();
  b->b.pos = v >= 0;
  b->b.len = 2;
  b->room[0] = (bigdig)(m & MASK);
  b->room[1] = (bigdig)(m >> 30);
  return (Scheme_Object *)b;
}

Scheme_Object *num_small_product(int64_t x, int64_t y) {
  uint64_t a = x < 0 ? 0 - (uint64_t)x : (uint64_t)x, b = y < 0 ? 0 - (uint64_t)y : (uint64_t)y;
  /* both within 32-bit integers: one machine product, below 2^62 */
  if (!((a | b) >> 31)) return scheme_make_bignum_from_long_long((int64_t)(int32_t)x * (int32_t)y);
  uint64_t a0 = a & MASK, a1 = a >> 30, b0 = b & MASK, b1 = b >> 30;
  bigdig d[4];
  uint64_t t = a0 * b0;
  d[0] = (bigdig)(t & MASK);
  t = (t >> 30) + a0 * b1 + a1 * b0; /* below 2^61 + 2^30 */
  d[1] = (bigdig)(t & MASK);
  t = (t >> 30) + a1 * b1;
  d[2] = (bigdig)(t & MASK);
  d[3] = (bigdig)(t >> 30);
  return num_make_big_copied((x < 0) == (y < 0), d, 4);
}

Scheme_Object *scheme_make_bignum(long v) {
  Scheme_Small_Bignum *b = alloc_small_bignum();
  unsigned long m = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
  b->b.pos = v >= 0;
  b->room[0] = m & MASK;
  b->room[1] = m >> 30;
  b->b.len = m ? (b->room[1] ? 2 : 1) : 0;
  return (Scheme_Object *)b;
}

Scheme_Object *scheme_make_bignum_from_unsigned(unsigned long v) {
  Scheme_Small_Bignum *b = alloc_small_bignum();
  b->b.pos = 1;
  b->room[0] = v & MASK;
  b->room[1] = v >> 30;
  b->b.len = v ? (b->room[1] ? 2 : 1) : 0;
  return (Scheme_Object *)b;
}

Scheme_Object *scheme_make_small_bignum(long v, Scheme_Small_Bignum *s) {
  unsigned long m = v < 0 ? 0UL - (unsigned long)v : (unsigned long)v;
  s->b.so.type = scheme_bignum_type;
  s->b.so.keyex = 0;
  s->b.pos = v >= 0;
  s->b.digits = s->room;
  s->room[0] = m & MASK;
  s->room[1] = m >> 30;
  s->b.len = m ? (s->room[1] ? 2 : 1) : 0;
  return (Scheme_Object *)s;
}

Scheme_Object *scheme_bignum_normalize(Scheme_Object *n) {
  if (!SCHEME_BIGNUMP(n)) return n;
  Scheme_Bignum *b = (Scheme_Bignum *)n;
  if (b->len == 0) return scheme_make_integer(0);
  if (b->len == 1) return scheme_make_integer(b->pos ? (long)b->digits[0] : -(long)b->digits[0]);
  if (b->len == 2 && !b->pos && b->digits[0] == 0 && b->digits[1] == 1) return scheme_make_integer(SCHEME_MIN_FIXNUM);
  return n;
}

/* A fixnum or bignum as a bignum view (fixnums in the caller's storage). */
const Scheme_Bignum *num_as_big(const Scheme_Object *o, Scheme_Small_Bignum *room) {
  if (SCHEME_INTP(o)) return (Scheme_Bignum *)scheme_make_small_bignum(SCHEME_INT_VAL(o), room);
  return (const Scheme_Bignum *)o;
}

/* ---------------------------------------------------------- magnitudes */

static int mag_cmp(const bigdig *a, long na, const bigdig *b, long nb) {
  if (na != nb) return na < nb ? -1 : 1;
  for (long i = na - 1; i >= 0; i--)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

/* r has room for max(na, nb) + 1 digits; returns the trimmed length. */
static long mag_add(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r) {
  if (na < nb) {
    const bigdig *t = a;
    a = b;
    b = t;
    long tn = na;
    na = nb;
    nb = tn;
  }
  bigdig carry = 0;
  long i;
  for (i = 0; i < nb; i++) {
    bigdig s = a[i] + b[i] + carry;
    r[i] = s & MASK;
    carry = s >> 30;
  }
  for (; i < na; i++) {
    bigdig s = a[i] + carry;
    r[i] = s & MASK;
    carry = s >> 30;
  }
  r[na] = carry;
  return trim(r, na + 1);
}

/* |a| >= |b|; r has room for na digits (r may be a). */
static long mag_sub(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r) {
  /* no branch on the borrow: a digit difference is random */
  uint32_t borrow = 0;
  long i;
  for (i = 0; i < nb; i++) {
    uint32_t s = a[i] - b[i] - borrow;
    borrow = s >> 31;
    r[i] = s & MASK;
  }
  for (; i < na && borrow; i++) {
    uint32_t s = a[i] - borrow;
    borrow = s >> 31;
    r[i] = s & MASK;
  }
  if (r != a) memcpy(r + i, a + i, (na - i) * sizeof(bigdig));
  return trim(r, na);
}

/* Products by blocks of columns. A block is up to COLUMN_BLOCK digits of a
   against up to ROW_BLOCK digits of b; its column sums are held in 64-bit
   lanes, two columns to an SSE2 register (every processor the system runs
   on has SSE2), and four rows of b are taken per pass over the columns, so
   that one load and one store of the sums serve eight products. A product
   is below 2^60, so a lane takes 15 of them over a normalised value (below
   2^30 + 2^34): the sums are normalised every NORMALISE_ROWS rows, each
   lane keeping its low 30 bits plus the carry of the lane below, with no
   carry chain. Digit arrays are 4-byte aligned: loads and stores are
   unaligned, and the stack is realigned for spills. */
#define COLUMN_BLOCK 256
#define ROW_BLOCK 128
#define NORMALISE_ROWS 12
#define SIMD_ROWS __attribute__((target("sse2"), force_align_arg_pointer))

/* Columns (t0, t1) of the block: each lane its low 30 bits plus the carry
   of the lane below; column t0 keeps its own low bits (the lane below it
   is zero), and the carry out of column t1 - 1 goes to *top. */
__attribute__((target("sse2"))) static inline void block_normalise(uint64_t *acc, long t0, long t1, uint64_t *top) {
  const __m128i mask = _mm_set_epi32(0, (int)MASK, 0, (int)MASK);
  *top += acc[t1 - 1] >> 30;
  long k = t1 - 2;
  for (; k >= t0; k -= 2) {
    __m128i v = _mm_loadu_si128((const __m128i *)(acc + k)), below = _mm_loadu_si128((const __m128i *)(acc + k - 1));
    _mm_storeu_si128((__m128i *)(acc + k), _mm_add_epi64(_mm_and_si128(v, mask), _mm_srli_epi64(below, 30)));
  }
  if (k == t0 - 1) acc[t0] &= MASK;
}

/* acc[t] for t in [t0, t1) += the columns of the block, column t being
   the sum of a[t - i] b[i]: ap[3 + j] = a[j] for j < ca, zero in
   ap[0..3) and ap[3 + ca .. ca + 12). acc[t0 - 1] is zero and stays so;
   acc[t1] may take products of no column. */
SIMD_ROWS static void block_columns(const uint64_t *ap, long ca, const bigdig *b, long rb, uint64_t *acc, long t0,
                                    long t1, uint64_t *top) {
  long i = 0, since = 0;
  for (; i + 4 <= rb; i += 4, since += 4) {
    if (since >= NORMALISE_ROWS) {
      block_normalise(acc, t0, t1, top);
      since = 0;
    }
    __m128i b0 = _mm_shuffle_epi32(_mm_cvtsi32_si128((int)b[i]), _MM_SHUFFLE(1, 0, 1, 0));
    __m128i b1 = _mm_shuffle_epi32(_mm_cvtsi32_si128((int)b[i + 1]), _MM_SHUFFLE(1, 0, 1, 0));
    __m128i b2 = _mm_shuffle_epi32(_mm_cvtsi32_si128((int)b[i + 2]), _MM_SHUFFLE(1, 0, 1, 0));
    __m128i b3 = _mm_shuffle_epi32(_mm_cvtsi32_si128((int)b[i + 3]), _MM_SHUFFLE(1, 0, 1, 0));
    long lo = t0 > i ? t0 : i, hi = t1 < i + ca + 3 ? t1 : i + ca + 3;
    const uint64_t *p = ap + 3 - i; /* p[t] = a[t - i] */
    for (long t = lo; t < hi; t += 2) {
      __m128i s = _mm_loadu_si128((const __m128i *)(acc + t));
      s = _mm_add_epi64(s, _mm_mul_epu32(_mm_loadu_si128((const __m128i *)(p + t)), b0));
      s = _mm_add_epi64(s, _mm_mul_epu32(_mm_loadu_si128((const __m128i *)(p + t - 1)), b1));
      s = _mm_add_epi64(s, _mm_mul_epu32(_mm_loadu_si128((const __m128i *)(p + t - 2)), b2));
      s = _mm_add_epi64(s, _mm_mul_epu32(_mm_loadu_si128((const __m128i *)(p + t - 3)), b3));
      _mm_storeu_si128((__m128i *)(acc + t), s);
    }
  }
  for (; i < rb; i++, since++) {
    if (since >= NORMALISE_ROWS) {
      block_normalise(acc, t0, t1, top);
      since = 0;
    }
    __m128i b0 = _mm_shuffle_epi32(_mm_cvtsi32_si128((int)b[i]), _MM_SHUFFLE(1, 0, 1, 0));
    long lo = t0 > i ? t0 : i, hi = t1 < i + ca ? t1 : i + ca;
    const uint64_t *p = ap + 3 - i;
    for (long t = lo; t < hi; t += 2) {
      __m128i s = _mm_loadu_si128((const __m128i *)(acc + t));
      _mm_storeu_si128((__m128i *)(acc + t),
                       _mm_add_epi64(s, _mm_mul_epu32(_mm_loadu_si128((const __m128i *)(p + t)), b0)));
    }
  }
}

/* The same block by four columns to an AVX2 register, taken where the
   processor has AVX2 and the system saves the ymm registers. Loads reach
   three lanes past the SSE2 kernel's: columns above t1 take sums of no
   column, never read. */
#define WIDE_ROWS __attribute__((target("avx2"), force_align_arg_pointer))

WIDE_ROWS static inline void wide_normalise(uint64_t *acc, long t0, long t1, uint64_t *top) {
  const __m256i mask = _mm256_set1_epi64x((long long)MASK);
  *top += acc[t1 - 1] >> 30;
  long k = t1 - 4;
  for (; k >= t0; k -= 4) {
    __m256i v = _mm256_loadu_si256((const __m256i *)(acc + k)),
            below = _mm256_loadu_si256((const __m256i *)(acc + k - 1));
    _mm256_storeu_si256((__m256i *)(acc + k),
                        _mm256_add_epi64(_mm256_and_si256(v, mask), _mm256_srli_epi64(below, 30)));
  }
  for (k += 3; k >= t0; k--) acc[k] = (acc[k] & MASK) + (acc[k - 1] >> 30);
}

WIDE_ROWS static void wide_block_columns(const uint64_t *ap, long ca, const bigdig *b, long rb, uint64_t *acc, long t0,
                                         long t1, uint64_t *top) {
  long i = 0, since = 0;
  for (; i + 4 <= rb; i += 4, since += 4) {
    if (since >= NORMALISE_ROWS) {
      wide_normalise(acc, t0, t1, top);
      since = 0;
    }
    __m256i b0 = _mm256_set1_epi32((int)b[i]), b1 = _mm256_set1_epi32((int)b[i + 1]);
    __m256i b2 = _mm256_set1_epi32((int)b[i + 2]), b3 = _mm256_set1_epi32((int)b[i + 3]);
    long lo = t0 > i ? t0 : i, hi = t1 < i + ca + 3 ? t1 : i + ca + 3;
    const uint64_t *p = ap + 3 - i; /* p[t] = a[t - i] */
    for (long t = lo; t < hi; t += 4) {
      __m256i s = _mm256_loadu_si256((const __m256i *)(acc + t));
      s = _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(p + t)), b0));
      s = _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(p + t - 1)), b1));
      s = _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(p + t - 2)), b2));
      s = _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(p + t - 3)), b3));
      _mm256_storeu_si256((__m256i *)(acc + t), s);
    }
  }
  for (; i < rb; i++, since++) {
    if (since >= NORMALISE_ROWS) {
      wide_normalise(acc, t0, t1, top);
      since = 0;
    }
    __m256i b0 = _mm256_set1_epi32((int)b[i]);
    long lo = t0 > i ? t0 : i, hi = t1 < i + ca ? t1 : i + ca;
    const uint64_t *p = ap + 3 - i;
    for (long t = lo; t < hi; t += 4) {
      __m256i s = _mm256_loadu_si256((const __m256i *)(acc + t));
      _mm256_storeu_si256((__m256i *)(acc + t),
                          _mm256_add_epi64(s, _mm256_mul_epu32(_mm256_loadu_si256((const __m256i *)(p + t)), b0)));
    }
  }
  _mm256_zeroupper();
}

/* AVX2 in the processor (cpuid leaf 7) and the ymm state saved by the
   system (OSXSAVE, then XCR0 bits 1 and 2). */
static int cpu_has_avx2(void) {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return 0;
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 6) != 6) return 0;
  if (__get_cpuid_max(0, nullptr) < 7) return 0;
  __cpuid_count(7, 0, a, b, c, d);
  return (b & bit_AVX2) != 0;
}

typedef void (*block_kernel)(const uint64_t *, long, const bigdig *, long, uint64_t *, long, long, uint64_t *);

/* 1 AVX2 available, 0 not, -1 not yet asked; the kernel in use (the same
   answer whichever thread asks first). */
static int wide_available = -1;
static block_kernel column_kernel = nullptr;

static void use_wide_transforms(int on);

static block_kernel pick_column_kernel(void) {
  if (wide_available < 0) wide_available = cpu_has_avx2();
  block_kernel k = wide_available ? wide_block_columns : block_columns;
  column_kernel = k;
  use_wide_transforms(wide_available);
  return k;
}

int num_bignum_use_wide_columns(int on) {
  if (wide_available < 0) wide_available = cpu_has_avx2();
  column_kernel = on && wide_available ? wide_block_columns : block_columns;
  use_wide_transforms(column_kernel == wide_block_columns);
  return column_kernel == wide_block_columns;
}

/* Columns [from, to) of a b (any lengths, both at least 1) into r[from..to),
   the carry into column `from` taken as zero; returns the carry out of the
   last. */
static uint64_t mag_mul_columns(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r, long from, long to) {
  if (from >= to) return 0;
  memset(r + from, 0, (to - from) * sizeof(bigdig));
  uint64_t ap[COLUMN_BLOCK + 12], acc[COLUMN_BLOCK + ROW_BLOCK + 8], over = 0;
  block_kernel kernel = column_kernel ? column_kernel : pick_column_kernel();
  for (long ja = 0; ja < na; ja += COLUMN_BLOCK) {
    long ca = na - ja < COLUMN_BLOCK ? na - ja : COLUMN_BLOCK;
    if (ja + nb - 1 + ca <= from || ja >= to) continue; /* no column of this slice in range */
    memset(ap, 0, sizeof ap);
    for (long j = 0; j < ca; j++) ap[3 + j] = a[ja + j];
    for (long ib = 0; ib < nb; ib += ROW_BLOCK) {
      long rb = nb - ib < ROW_BLOCK ? nb - ib : ROW_BLOCK, base = ja + ib;
      long t0 = from - base > 0 ? from - base : 0, t1 = to - base < ca + rb - 1 ? to - base : ca + rb - 1;
      if (t0 >= t1) continue;
      SCHEME_USE_FUEL((t1 - t0) * rb / 64 + 1);
      uint64_t *sums = acc + 2, top = 0;
      memset(acc, 0, (t1 + 6) * sizeof(uint64_t));
      kernel(ap, ca, b + ib, rb, sums, t0, t1, &top);
      /* into r, carrying up to `to` */
      uint64_t carry = 0;
      bigdig *rd = r + base;
      for (long t = t0; t < t1; t++) {
        uint64_t v = sums[t] + carry + rd[t];
        rd[t] = (bigdig)(v & MASK);
        carry = v >> 30;
      }
      carry += top;
      for (long k = base + t1; carry && k < to; k++) {
        uint64_t v = r[k] + carry;
        r[k] = (bigdig)(v & MASK);
        carry = v >> 30;
      }
      over += carry;
    }
  }
  return over;
}

/* r (na + nb zeroed digits) += a b row by row, scalar: the plain method,
   for the shortest operands and as the reference of the others. */
static void mag_mul_rows(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r) {
  for (long i = 0; i < nb; i++) {
    uint64_t bi = b[i];
    if (!bi) continue;
    SCHEME_USE_FUEL(na);
    uint64_t carry = 0;
    bigdig *ri = r + i;
    for (long j = 0; j < na; j++) {
      uint64_t t = (uint64_t)a[j] * bi + ri[j] + carry;
      ri[j] = (bigdig)(t & MASK);
      carry = t >> 30;
    }
    ri[na] = (bigdig)carry;
  }
}

/* Below this many digits in the shorter operand, products go row by row
   (measured). */
#define ROW_PRODUCT_DIGITS 4

/* r must hold na + nb zeroed digits. */
static void mag_mul(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r) {
  if (na < nb) {
    const bigdig *t = a;
    a = b;
    b = t;
    long tn = na;
    na = nb;
    nb = tn;
  }
  if (nb >= ROW_PRODUCT_DIGITS)
    r[na + nb - 1] = (bigdig)mag_mul_columns(a, na, b, nb, r, 0, na + nb - 1);
  else
    mag_mul_rows(a, na, b, nb, r);
}

/* ------------------------------------------------- fast multiplication */

/* Below this many digits in the shorter operand, schoolbook multiplication
   is faster than splitting (measured on this representation). */
#define KARATSUBA_DIGITS 192

/* r[0..na) += a[0..na) with carry out into r[na...]; r is long enough. */
static void mag_add_into(bigdig *r, const bigdig *a, long na) {
  bigdig carry = 0;
  long i;
  for (i = 0; i < na; i++) {
    bigdig s = r[i] + a[i] + carry;
    r[i] = s & MASK;
    carry = s >> 30;
  }
  for (; carry; i++) {
    bigdig s = r[i] + carry;
    r[i] = s & MASK;
    carry = s >> 30;
  }
}

/* Balanced operands whose shorter one has this many digits or more are
   split in three (Toom-Cook): five products of a third of the size instead
   of Karatsuba's three of half (measured on this representation). */
#define TOOM3_DIGITS 300

/* Scratch digits the split products need for operands of at most n digits:
   each level takes at most 3n + 24 (Toom-3 8(n/3 + 1) + 16, Karatsuba
   4(n/2 + 2) + 2, pieces 2(n/2)) and passes on at most n/2 + 2. */
static long karatsuba_scratch(long n) {
  long total = 0;
  while (n >= KARATSUBA_DIGITS) {
    total += 3 * n + 24;
    n = n / 2 + 2;
  }
  return total + 2 * n + 8;
}

static void mag_mul_fast(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r, bigdig *tmp);

/* r (zeroed, na + nb digits) = a * b for operands in either order. */
static void mag_mul_sorted(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r, bigdig *tmp) {
  if (na >= nb)
    mag_mul_fast(a, na, b, nb, r, tmp);
  else
    mag_mul_fast(b, nb, a, na, r, tmp);
}

/* r = x + m1 y + m2 z (m1, m2 at most 4); r has room for the longest plus
   one digit. Returns the trimmed length. */
static long mag_lin3(const bigdig *x, long nx, const bigdig *y, long ny, bigdig m1, const bigdig *z, long nz, bigdig m2,
                     bigdig *r) {
  long n = nx > ny ? nx : ny;
  if (nz > n) n = nz;
  uint64_t carry = 0;
  for (long i = 0; i < n; i++) {
    uint64_t t = carry;
    if (i < nx) t += x[i];
    if (i < ny) t += (uint64_t)m1 * y[i];
    if (i < nz) t += (uint64_t)m2 * z[i];
    r[i] = (bigdig)(t & MASK);
    carry = t >> 30;
  }
  r[n] = (bigdig)carry;
  return trim(r, n + 1);
}

/* d = |x - y| (d has room for the longer; may be x); returns the trimmed
   length, and *neg is set when y > x. */
static long mag_diff(const bigdig *x, long nx, const bigdig *y, long ny, bigdig *d, int *neg) {
  *neg = mag_cmp(x, nx, y, ny) < 0;
  return *neg ? mag_sub(y, ny, x, nx, d) : mag_sub(x, nx, y, ny, d);
}

/* In place: x / 2^s for small s, exact or truncated. Returns the length. */
static long mag_shr_small(bigdig *x, long n, int s) {
  for (long i = 0; i < n; i++) x[i] = (x[i] >> s) | (i + 1 < n ? (x[i + 1] << (30 - s)) & MASK : 0);
  return trim(x, n);
}

/* r (na + nb digits, zeroed) = a * b, na >= nb, 3 nb > 2 na. Pieces of k
   digits: a = a0 + a1 X + a2 X^2 with X = 2^(30k), likewise b; the product
   c0 + c1 X + ... + c4 X^4 is found from its values at 0, 1, -1, 2 and
   infinity. Every coefficient is non-negative; only the value at -1 has a
   sign, so the interpolation subtracts magnitudes known to be smaller:
     s = (w1 + w-1) / 2 = c0 + c2 + c4     d = (w1 - w-1) / 2 = c1 + c3
     t = (w2 - c0 - 4 c2 - 16 c4) / 2 = c1 + 4 c3
     c3 = (t - d) / 3 (exact)    c1 = d - c3
   `tmp` holds karatsuba_scratch(na) digits. */
static void mag_mul_toom3(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r, bigdig *tmp) {
  long k = (na + 2) / 3;
  const bigdig *a0 = a, *a1 = a + k, *a2 = a + 2 * k, *b0 = b, *b1 = b + k, *b2 = b + 2 * k;
  long na0 = trim(a0, k), na1 = trim(a1, k), na2 = trim(a2, na - 2 * k);
  long nb0 = trim(b0, k), nb1 = trim(b1, nb - k < k ? nb - k : k), nb2 = nb > 2 * k ? trim(b2, nb - 2 * k) : 0;
  long ne = k + 2, nw = 2 * k + 4; /* room for a value, for a product of values */
  bigdig *ea = tmp, *eb = ea + ne, *w1 = eb + ne, *wm = w1 + nw, *w2 = wm + nw, *rest = w2 + nw;
  memset(w1, 0, 3 * nw * sizeof(bigdig));
  /* values at 1 */
  long nea = mag_lin3(a0, na0, a1, na1, 1, a2, na2, 1, ea);
  long neb = mag_lin3(b0, nb0, b1, nb1, 1, b2, nb2, 1, eb);
  mag_mul_sorted(ea, nea, eb, neb, w1, rest);
  long nw1 = trim(w1, nea + neb);
  /* values at -1: |a0 + a2 - a1|, and the product's sign */
  int nega, negb;
  nea = mag_add(a0, na0, a2, na2, ea);
  nea = mag_diff(ea, nea, a1, na1, ea, &nega);
  neb = mag_add(b0, nb0, b2, nb2, eb);
  neb = mag_diff(eb, neb, b1, nb1, eb, &negb);
  mag_mul_sorted(ea, nea, eb, neb, wm, rest);
  long nwm = trim(wm, nea + neb);
  int negm = nwm && nega != negb;
  /* values at 2 */
  nea = mag_lin3(a0, na0, a1, na1, 2, a2, na2, 4, ea);
  neb = mag_lin3(b0, nb0, b1, nb1, 2, b2, nb2, 4, eb);
  mag_mul_sorted(ea, nea, eb, neb, w2, rest);
  long nw2 = trim(w2, nea + neb);
  /* c0 = a0 b0 in r[0, 2k), c4 = a2 b2 in r[4k, na + nb) */
  mag_mul_sorted(a0, na0, b0, nb0, r, rest);
  mag_mul_sorted(a2, na2, b2, nb2, r + 4 * k, rest);
  const bigdig *c0 = r, *c4 = r + 4 * k;
  long nc0 = trim(c0, 2 * k), nc4 = na2 && nb2 ? trim(c4, na2 + nb2) : 0; /* r ends before 4k + na2 when b2 is empty */
  /* s into w1, d into ea..eb (2k + 4 digits); w1 >= |w-1| */
  bigdig *sv = w1, *d = ea;
  long ns, nd;
  if (negm) {
    nd = mag_add(w1, nw1, wm, nwm, d); /* w1 + |w-1| */
    ns = mag_sub(w1, nw1, wm, nwm, sv);
  } else {
    nd = mag_sub(w1, nw1, wm, nwm, d);
    ns = mag_add(w1, nw1, wm, nwm, sv);
  }
  ns = mag_shr_small(sv, ns, 1);
  nd = mag_shr_small(d, nd, 1);
  /* c2 = s - c0 - c4, in place */
  long nc2 = mag_sub(sv, ns, c0, nc0, sv);
  nc2 = mag_sub(sv, nc2, c4, nc4, sv);
  const bigdig *c2 = sv;
  /* t = (w2 - c0 - (4 c2 + 16 c4)) / 2, in place */
  bigdig *m = rest;
  long nm = mag_lin3(nullptr, 0, c2, nc2, 4, c4, nc4, 16, m);
  long nt = mag_sub(w2, nw2, c0, nc0, w2);
  nt = mag_sub(w2, nt, m, nm, w2);
  nt = mag_shr_small(w2, nt, 1);
  /* c3 = (t - d) / 3 in w2, c1 = d - c3 in d */
  long nc3 = mag_sub(w2, nt, d, nd, w2);
  num_mag_div_small(w2, nc3, 3);
  nc3 = trim(w2, nc3);
  long nc1 = mag_sub(d, nd, w2, nc3, d);
  mag_add_into(r + k, d, nc1);
  mag_add_into(r + 2 * k, c2, nc2);
  mag_add_into(r + 3 * k, w2, nc3);
}


/* r (na + nb digits, zeroed) = a * b, na >= nb. Karatsuba's three half-size
   products; an operand much shorter than the other is taken against pieces
   of the longer one. `tmp` holds karatsuba_scratch(na) digits. */
static void mag_mul_fast(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r, bigdig *tmp) {
  if (nb < KARATSUBA_DIGITS) {
    if (nb) mag_mul(a, na, b, nb, r);
    return;
  }
  if (2 * nb <= na) {
    /* pieces of nb digits of a, each product added in at its place */
    bigdig *piece = tmp;
    bigdig *rest = tmp + 2 * nb;
    for (long at = 0; at < na; at += nb) {
      long n = na - at < nb ? na - at : nb;
      memset(piece, 0, (n + nb) * sizeof(bigdig));
      if (n >= nb)
        mag_mul_fast(a + at, n, b, nb, piece, rest);
      else
        mag_mul_fast(b, nb, a + at, n, piece, rest);
      mag_add_into(r + at, piece, trim(piece, n + nb));
    }
    return;
  }
  if (nb >= TOOM3_DIGITS && 3 * nb > 2 * na) {
    mag_mul_toom3(a, na, b, nb, r, tmp);
    return;
  }
  long k = (na + 1) / 2; /* low halves of k digits; nb > k */
  const bigdig *a0 = a, *a1 = a + k, *b0 = b, *b1 = b + k;
  long na0 = trim(a0, k), nb0 = trim(b0, k), na1 = na - k, nb1 = nb - k;
  bigdig *sa = tmp, *sb = tmp + k + 1, *z1 = tmp + 2 * (k + 1), *rest = z1 + 2 * (k + 1);
  long nsa = mag_add(a0, na0, a1, na1, sa);
  long nsb = mag_add(b0, nb0, b1, nb1, sb);
  memset(z1, 0, (nsa + nsb) * sizeof(bigdig));
  if (nsa >= nsb)
    mag_mul_fast(sa, nsa, sb, nsb, z1, rest);
  else
    mag_mul_fast(sb, nsb, sa, nsa, z1, rest);
  long nz1 = trim(z1, nsa + nsb);
  /* z0 = a0 b0 in r[0, 2k), z2 = a1 b1 in r[2k, na + nb) */
  if (na0 >= nb0)
    mag_mul_fast(a0, na0, b0, nb0, r, rest);
  else
    mag_mul_fast(b0, nb0, a0, na0, r, rest);
  if (na1 >= nb1)
    mag_mul_fast(a1, na1, b1, nb1, r + 2 * k, rest);
  else
    mag_mul_fast(b1, nb1, a1, na1, r + 2 * k, rest);
  /* z1 - z0 - z2, then into r at k */
  nz1 = mag_sub(z1, nz1, r, trim(r, 2 * k), z1);
  nz1 = mag_sub(z1, nz1, r + 2 * k, trim(r + 2 * k, na1 + nb1), z1);
  mag_add_into(r + k, z1, nz1);
}

/* ---------------------------------------------------- FFT products */

/* Operands whose shorter one has this many digits or more are multiplied
   through a floating-point Fourier transform: the digits' bits are cut into
   balanced pieces of 15 bits (wider for transforms short enough, see
   fft_points), the pieces' convolution is computed with doubles and
   rounded back. The rounding error is measured (at 2^22 points of 15 bits
   it is about 10^-4 of a unit); a product whose error comes near half a
   unit is made again by the split method. */
#define FFT_DIGITS 400
/* Squares take one forward transform less: from this many digits on. */
#define FFT_SQUARE_DIGITS 300
/* Products known modulo 2^(30 L) - 1 are taken that way from this L up
   (see wrapped_length). */
#define FFT_WRAP_DIGITS 600
#define FFT_MAX_POINTS (1L << 22)
/* An operand of this many digits or more against a longer one, the two
   together at least 2 FFT_DIGITS, also goes through the transform: the
   pieces of the longer one cost more than one longer transform
   (measured). */
#define FFT_SHORTER_DIGITS 300
#define FFT_PIECE_BITS 15

typedef struct {
  double re, im;
} fft_point;

/* Steps between twiddles taken from sine and cosine directly; those
   between are one product away from one of them, so they stay within two
   roundings of the true value. */
#define FFT_TWIDDLE_RUN 16

/* e^(-2 pi i k / n) for k < n/2, from one octant of sines and cosines. */
static void fft_twiddles(fft_point *tw, long n) {
  const double pi = 3.14159265358979323846;
  long q = n / 4;
  double rc[FFT_TWIDDLE_RUN], rs[FFT_TWIDDLE_RUN];
  for (int j = 0; j < FFT_TWIDDLE_RUN; j++) {
    double t = 2 * pi * (double)j / (double)n;
    rc[j] = cos(t);
    rs[j] = sin(t);
  }
  double bc = 1.0, bs = 0.0;
  for (long k = 0; k <= n / 8; k++) {
    int j = (int)(k % FFT_TWIDDLE_RUN);
    if (!j) {
      double t = 2 * pi * (double)k / (double)n;
      bc = cos(t);
      bs = sin(t);
    }
    /* the angle of k is that of the run's start plus j steps */
    double c = bc * rc[j] - bs * rs[j], s = bs * rc[j] + bc * rs[j];
    tw[k].re = c;
    tw[k].im = -s;
    tw[q - k].re = s;
    tw[q - k].im = -c;
    if (q + k < n / 2) {
      tw[q + k].re = -s;
      tw[q + k].im = -c;
    }
    if (k > 0) {
      tw[n / 2 - k].re = -c;
      tw[n / 2 - k].im = -s;
    }
  }
}

/* The twiddles of a product's transforms of n real pieces (m = n/2
   complex points): tws[h + j] = e^(-2 pi i j / 2h) for each power of two
   h < m and j < h, so that every pass reads its own contiguously; and
   from tws[m] on, the unpacking's e^(-2 pi i k / n) for k < m at the
   bit-reversed place of k, where the forward transform leaves point k.
   Each level is every other entry of the level above. A table made for n
   serves every shorter transform: the levels are the same, and the first
   m' entries of the reversed run are those of m' points.
   The run is made in its own order, each entry the product of two
   entries of short tables of e^(-2 pi i k / n) (the high and the low
   bits of k, from sine and cosine directly), which stay in the cache:
   within two roundings of the true value, as fft_twiddles, with no
   permutation of a long table. */
#define FFT_RUN_LOW_BITS 8
static void fft_level_twiddles(fft_point *tws, long n) {
  const double pi = 3.14159265358979323846;
  long m = n / 2;
  fft_twiddles(tws + m / 2, m);
  for (long h = m / 4; h >= 1; h /= 2)
    for (long j = 0; j < h; j++) tws[h + j] = tws[2 * h + 2 * j];
  const long lows = 1L << FFT_RUN_LOW_BITS, highs = m / lows + 1;
  fft_point low[1L << FFT_RUN_LOW_BITS];
  fft_point *high = (fft_point *)malloc(sizeof(fft_point) * (size_t)highs);
  for (long k = 0; k < lows; k++) {
    low[k].re = cos(2 * pi * (double)k / (double)n);
    low[k].im = -sin(2 * pi * (double)k / (double)n);
  }
  fft_point *run = tws + m;
  for (long i = 0; high && i < highs; i++) {
    high[i].re = cos(2 * pi * (double)(i * lows) / (double)n);
    high[i].im = -sin(2 * pi * (double)(i * lows) / (double)n);
  }
  for (long p = 0, k = 0; p < m; p++) {
    /* k is p with its log2 m bits reversed */
    if (high) {
      const fft_point &a = high[k >> FFT_RUN_LOW_BITS], &b = low[k & (lows - 1)];
      run[p].re = a.re * b.re - a.im * b.im;
      run[p].im = a.re * b.im + a.im * b.re;
    } else {
      run[p].re = cos(2 * pi * (double)k / (double)n);
      run[p].im = -sin(2 * pi * (double)k / (double)n);
    }
    long bit = m >> 1;
    for (; k & bit; bit >>= 1) k ^= bit;
    k |= bit;
  }
  free(high);
}

/* Complex numbers as (re, im) in an SSE2 register (every processor the
   system runs on has SSE2). The arrays come from malloc, 8-byte aligned:
   loads and stores are unaligned ones, and the functions with loops
   realign the stack for their spills. */
#define FFT_SSE2 __attribute__((target("sse2")))

FFT_SSE2 static inline __m128d c_mul(__m128d a, __m128d b) {
  const __m128d flip = _mm_set_pd(0.0, -0.0);
  __m128d br = _mm_unpacklo_pd(b, b), bi = _mm_unpackhi_pd(b, b);
  __m128d as = _mm_shuffle_pd(a, a, 1);
  return _mm_add_pd(_mm_mul_pd(a, br), _mm_xor_pd(_mm_mul_pd(as, bi), flip));
}

/* The passes of length len (a power of two) over z[0..count): with split
   = 0, those of a transform that takes its points in bit-reversed order
   and leaves them in order (decimation in time); with split = 1, those of
   one that takes them in order and leaves them in bit-reversed order
   (decimation in frequency). */
template <int split>
FFT_SSE2 __attribute__((force_align_arg_pointer)) static void fft_passes(fft_point *z, long count, long len,
                                                                         const fft_point *tws) {
  long half = len / 2;
  const double *w = (const double *)(tws + half);
  for (long i = 0; i < count; i += len) {
    double *u = (double *)(z + i), *v = u + 2 * half;
    for (long j = 0; j < 2 * half; j += 2) {
      __m128d a = _mm_loadu_pd(u + j), b = _mm_loadu_pd(v + j), wj = _mm_loadu_pd(w + j);
      if (split) {
        _mm_storeu_pd(u + j, _mm_add_pd(a, b));
        _mm_storeu_pd(v + j, c_mul(_mm_sub_pd(a, b), wj));
      } else {
        __m128d t = c_mul(b, wj);
        _mm_storeu_pd(v + j, _mm_sub_pd(a, t));
        _mm_storeu_pd(u + j, _mm_add_pd(a, t));
      }
    }
  }
}

/* The same passes two butterflies at a time, two points to an AVX
   register, for passes of length 4 or more, where the processor has AVX2
   (see cpu_has_avx2). */
#define FFT_AVX __attribute__((target("avx"), force_align_arg_pointer))

FFT_AVX static inline __m256d c_mul2(__m256d a, __m256d b) {
  __m256d br = _mm256_movedup_pd(b), bi = _mm256_permute_pd(b, 0xf), as = _mm256_permute_pd(a, 0x5);
  return _mm256_addsub_pd(_mm256_mul_pd(a, br), _mm256_mul_pd(as, bi));
}

template <int split>
FFT_AVX static void wide_fft_passes(fft_point *z, long count, long len, const fft_point *tws) {
  long half = len / 2;
  const double *w = (const double *)(tws + half);
  for (long i = 0; i < count; i += len) {
    double *u = (double *)(z + i), *v = u + 2 * half;
    for (long j = 0; j < 2 * half; j += 4) {
      __m256d a = _mm256_loadu_pd(u + j), b = _mm256_loadu_pd(v + j), wj = _mm256_loadu_pd(w + j);
      if (split) {
        _mm256_storeu_pd(u + j, _mm256_add_pd(a, b));
        _mm256_storeu_pd(v + j, c_mul2(_mm256_sub_pd(a, b), wj));
      } else {
        __m256d t = c_mul2(b, wj);
        _mm256_storeu_pd(v + j, _mm256_sub_pd(a, t));
        _mm256_storeu_pd(u + j, _mm256_add_pd(a, t));
      }
    }
  }
  _mm256_zeroupper();
}

/* Two passes in one sweep: those of length len and len/2 (len at least
   8), each group's four quarters loaded once; the same operations in the
   same order as the two passes one after the other. With split = 1 the
   pass of length len comes first (decimation in frequency), with split =
   0 the shorter one.
   One step of them at offset j of a group's quarters a, b, c, d, in the
   vector type T with its operations (SSE2 or AVX): */
#define FFT_DOUBLE_PASS_STEP(T, LOAD, STORE, ADD, SUB, MUL)                                           \
  do {                                                                                                \
    T va = LOAD(a + j), vb = LOAD(b + j), vc = LOAD(c + j), vd = LOAD(d + j);                         \
    T w1 = LOAD(wl + j), w2 = LOAD(wl + 2 * q + j), wj = LOAD(wh + j);                                \
    if (split) {                                                                                      \
      T a1 = ADD(va, vc), c1 = MUL(SUB(va, vc), w1), b1 = ADD(vb, vd), d1 = MUL(SUB(vb, vd), w2);     \
      STORE(a + j, ADD(a1, b1));                                                                      \
      STORE(b + j, MUL(SUB(a1, b1), wj));                                                             \
      STORE(c + j, ADD(c1, d1));                                                                      \
      STORE(d + j, MUL(SUB(c1, d1), wj));                                                             \
    } else {                                                                                          \
      T t = MUL(vb, wj), u = MUL(vd, wj);                                                             \
      T a1 = ADD(va, t), b1 = SUB(va, t), c1 = ADD(vc, u), d1 = SUB(vc, u);                           \
      t = MUL(c1, w1);                                                                                \
      u = MUL(d1, w2);                                                                                \
      STORE(a + j, ADD(a1, t));                                                                       \
      STORE(c + j, SUB(a1, t));                                                                       \
      STORE(b + j, ADD(b1, u));                                                                       \
      STORE(d + j, SUB(b1, u));                                                                       \
    }                                                                                                 \
  } while (0)

/* The groups of len points of z[0..count), their quarters a, b, c, d and
   the twiddles of both passes, for STEP at each offset j. */
#define FFT_DOUBLE_PASS_GROUPS(STEP, WIDTH)                                                          \
  long q = len / 4;                                                                                   \
  const double *wl = (const double *)(tws + 2 * q), *wh = (const double *)(tws + q);                 \
  for (long i = 0; i < count; i += len) {                                                             \
    double *a = (double *)(z + i), *b = a + 2 * q, *c = b + 2 * q, *d = c + 2 * q;                    \
    for (long j = 0; j < 2 * q; j += WIDTH) STEP;                                                     \
  }

template <int split>
FFT_SSE2 __attribute__((force_align_arg_pointer)) static void fft_double_passes(fft_point *z, long count, long len,
                                                                                const fft_point *tws) {
  FFT_DOUBLE_PASS_GROUPS(FFT_DOUBLE_PASS_STEP(__m128d, _mm_loadu_pd, _mm_storeu_pd, _mm_add_pd, _mm_sub_pd, c_mul), 2)
}

template <int split>
FFT_AVX static void wide_fft_double_passes(fft_point *z, long count, long len, const fft_point *tws) {
  FFT_DOUBLE_PASS_GROUPS(
      FFT_DOUBLE_PASS_STEP(__m256d, _mm256_loadu_pd, _mm256_storeu_pd, _mm256_add_pd, _mm256_sub_pd, c_mul2), 4)
  _mm256_zeroupper();
}

typedef void (*fft_pass_kernel)(fft_point *, long, long, const fft_point *);

/* The passes of length 4 and more in use, AVX or SSE2: chosen with the
   column kernel. */
static fft_pass_kernel fft_pass_up = fft_passes<0>, fft_pass_down = fft_passes<1>;
static fft_pass_kernel fft_passes_up = fft_double_passes<0>, fft_passes_down = fft_double_passes<1>;

static void use_wide_combine(int on);

static void use_wide_transforms(int on) {
  fft_pass_up = on ? wide_fft_passes<0> : fft_passes<0>;
  fft_pass_down = on ? wide_fft_passes<1> : fft_passes<1>;
  fft_passes_up = on ? wide_fft_double_passes<0> : fft_double_passes<0>;
  fft_passes_down = on ? wide_fft_double_passes<1> : fft_double_passes<1>;
  use_wide_combine(on);
}

/* Points in a block whose short passes are done together while it is in
   the cache. */
#define FFT_BLOCK_POINTS (1L << 13)

/* Forward transforms (e^-) in place, n a power of two of at least 8, tws
   from fft_level_twiddles: from points in order to the bit-reversed order
   of the result, and from that order back to the result in order. A
   product takes the one, then the other: no permutation of the points. */
/* The passes of lengths from `top` down to above `bottom` (decimation in
   frequency) over z[0..count), two at a time where two are left. */
static void fft_passes_down_to(fft_point *z, long count, long top, long bottom, const fft_point *tws) {
  for (long len = top; len > bottom;)
    if (len / 2 > bottom && len >= 8) {
      fft_passes_down(z, count, len, tws);
      len >>= 2;
    } else {
      fft_pass_down(z, count, len, tws);
      len >>= 1;
    }
}

/* The passes of lengths from `bottom` up to `top` (decimation in time). */
static void fft_passes_up_to(fft_point *z, long count, long bottom, long top, const fft_point *tws) {
  for (long len = bottom; len <= top;)
    if (2 * len <= top && len >= 4) {
      fft_passes_up(z, count, 2 * len, tws);
      len <<= 2;
    } else {
      fft_pass_up(z, count, len, tws);
      len <<= 1;
    }
}

static void fft_to_reversed(fft_point *z, long n, const fft_point *tws) {
  long block = n < FFT_BLOCK_POINTS ? n : FFT_BLOCK_POINTS;
  fft_passes_down_to(z, n, n, block, tws);
  for (long at = 0; at < n; at += block) {
    fft_passes_down_to(z + at, block, block, 2, tws);
    fft_passes<1>(z + at, block, 2, tws);
  }
}

static void fft_from_reversed(fft_point *z, long n, const fft_point *tws) {
  long block = n < FFT_BLOCK_POINTS ? n : FFT_BLOCK_POINTS;
  for (long at = 0; at < n; at += block) {
    fft_passes<0>(z + at, block, 2, tws);
    fft_passes_up_to(z + at, block, 4, block, tws);
  }
  fft_passes_up_to(z, n, 2 * block, n, tws);
}

/* The w-bit pieces of d's n digits (15 <= w <= FFT_WIDEST_PIECE), least
   significant first, balanced (between -2^(w-1) and 2^(w-1)) so that the
   products' sums stay small: piece k goes to x[k], for k < count (count
   pieces hold all of d's bits and one more). */
static void fft_pieces(const bigdig *d, long n, int w, double *x, long count, int cyclic) {
  const long mask = (1L << w) - 1, half = 1L << (w - 1);
  uint64_t bits = 0; /* `have` bits of d not yet taken, at the bottom */
  int have = 0;
  long carry = 0, i = 0, k = 0;
  if (w == FFT_PIECE_BITS) /* two pieces a digit */
    for (; i < n; i++, k += 2) {
      long p = (long)(d[i] & mask) + carry;
      carry = p >= half;
      x[k] = (double)(p - (carry << w));
      p = (long)(d[i] >> w) + carry;
      carry = p >= half;
      x[k + 1] = (double)(p - (carry << w));
    }
  for (; k < count && (i < n || have > 0); k++) {
    while (have < w && i < n) {
      bits |= (uint64_t)d[i++] << have;
      have += 30;
    }
    long p = (long)(bits & (uint64_t)mask) + carry;
    bits >>= w;
    have -= w; /* below zero: the top piece was short */
    carry = p >= half;
    x[k] = (double)(p - (carry << w));
  }
  if (k < count) {
    x[k++] = (double)carry;
    carry = 0;
    memset(x + k, 0, (size_t)(count - k) * sizeof(double));
  }
  /* cyclic: 2^(w count) is 1, so a carry out of the top comes in below */
  if (cyclic && carry) x[0] += (double)carry;
}

FFT_SSE2 static inline __m128d c_conj(__m128d a) { return _mm_xor_pd(a, _mm_set_pd(-0.0, 0.0)); }

/* i a, and -i a */
FFT_SSE2 static inline __m128d c_times_i(__m128d a) {
  return _mm_xor_pd(_mm_shuffle_pd(a, a, 1), _mm_set_pd(0.0, -0.0));
}
FFT_SSE2 static inline __m128d c_times_minus_i(__m128d a) {
  return _mm_xor_pd(_mm_shuffle_pd(a, a, 1), _mm_set_pd(-0.0, 0.0));
}

/* The transform of n real pieces p from the half-length transform X of
   their pairs (p[2j] + i p[2j+1]): for k < n/2, with k' = (n/2 - k) mod
   n/2 and w = e^(-2 pi i k / n), P[k] = E + w O and P[k + n/2] = E - w O,
   where E = (X[k] + conj X[k']) / 2 and O = (X[k] - conj X[k']) / 2i.
   The halves are left out here and in the packing below: the combined
   points come out 8 times too large, which the rounding takes off with
   its scale (powers of two, so every value is the same as with them).
   At the partner k', E and O are the conjugates of those at k. */
FFT_SSE2 static inline void fft_unpack(__m128d xk, __m128d xk2, __m128d w1, __m128d w2, __m128d *lo, __m128d *hi,
                                       __m128d *lo2, __m128d *hi2) {
  __m128d c = c_conj(xk2);
  __m128d e = _mm_add_pd(xk, c), o = c_times_minus_i(_mm_sub_pd(xk, c));
  __m128d wo = c_mul(w1, o), wo2 = c_mul(w2, c_conj(o)), e2 = c_conj(e);
  *lo = _mm_add_pd(e, wo);
  *hi = _mm_sub_pd(e, wo);
  *lo2 = _mm_add_pd(e2, wo2);
  *hi2 = _mm_sub_pd(e2, wo2);
}

/* The other way: from the product's transform C[k], C[k + n/2], the
   conjugate of the half-length transform of its pairs at k, that is of
   (C[k] + C[k + n/2]) / 2 + i conj(w) (C[k] - C[k + n/2]) / 2. */
FFT_SSE2 static inline __m128d fft_pack(__m128d lo, __m128d hi, __m128d w) {
  __m128d e = _mm_add_pd(lo, hi);
  __m128d o = c_mul(c_conj(w), _mm_sub_pd(lo, hi));
  return c_conj(_mm_add_pd(e, c_times_i(o)));
}

/* The combination at places k and k2 (each the other's partner, or k2 = k). */
FFT_SSE2 static inline void fft_combine_pair(double *xd, const double *yd, const double *wd, long k, long k2) {
  __m128d xk = _mm_loadu_pd(xd + 2 * k), xk2 = _mm_loadu_pd(xd + 2 * k2);
  __m128d w1 = _mm_loadu_pd(wd + 2 * k), w2 = _mm_loadu_pd(wd + 2 * k2);
  __m128d alo, ahi, alo2, ahi2, blo, bhi, blo2, bhi2;
  fft_unpack(xk, xk2, w1, w2, &alo, &ahi, &alo2, &ahi2);
  if (yd == xd) {
    blo = alo, bhi = ahi, blo2 = alo2, bhi2 = ahi2;
  } else
    fft_unpack(_mm_loadu_pd(yd + 2 * k), _mm_loadu_pd(yd + 2 * k2), w1, w2, &blo, &bhi, &blo2, &bhi2);
  _mm_storeu_pd(xd + 2 * k, fft_pack(c_mul(alo, blo), c_mul(ahi, bhi), w1));
  _mm_storeu_pd(xd + 2 * k2, fft_pack(c_mul(alo2, blo2), c_mul(ahi2, bhi2), w2));
}

/* From the half-length transforms x and y of two operands (y == x for a
   square), in bit-reversed order, into x: 8 times the conjugated
   half-length transform of their product's pairs, in the same order,
   ready for the inverse. wr[p] = e^(-2 pi i k / 2m) for the point k at
   place p. The points k and m - k, which need each other, are at the
   places 0 and 1 (k = 0 and m/2, each its own partner) and, in each
   octave [o, 2o) of places, at p and 3o - 1 - p. */
FFT_SSE2 __attribute__((force_align_arg_pointer)) static void fft_combine(fft_point *x, const fft_point *y, long m,
                                                                          const fft_point *wr) {
  double *xd = (double *)x;
  const double *yd = (const double *)y, *wd = (const double *)wr;
  for (long o = 1; o < m; o <<= 1)
    for (long p = o == 1 ? 0 : o; p < o + (o + 1) / 2; p++) fft_combine_pair(xd, yd, wd, p, o == 1 ? p : 3 * o - 1 - p);
}

/* The same, two places and their partners at a time in AVX registers
   (the partners of p and p + 1 are 3o - 1 - p and the place below it),
   with the same values. */
FFT_AVX static inline __m256d c_conj2(__m256d a) { return _mm256_xor_pd(a, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
FFT_AVX static inline __m256d c_times_i2(__m256d a) {
  return _mm256_xor_pd(_mm256_permute_pd(a, 0x5), _mm256_set_pd(0.0, -0.0, 0.0, -0.0));
}
FFT_AVX static inline __m256d c_times_minus_i2(__m256d a) {
  return _mm256_xor_pd(_mm256_permute_pd(a, 0x5), _mm256_set_pd(-0.0, 0.0, -0.0, 0.0));
}
FFT_AVX static inline __m256d swap_points(__m256d a) { return _mm256_permute2f128_pd(a, a, 1); }

FFT_AVX static inline void fft_unpack2(__m256d xk, __m256d xk2, __m256d w1, __m256d w2, __m256d *lo, __m256d *hi,
                                       __m256d *lo2, __m256d *hi2) {
  __m256d c = c_conj2(xk2);
  __m256d e = _mm256_add_pd(xk, c), o = c_times_minus_i2(_mm256_sub_pd(xk, c));
  __m256d wo = c_mul2(o, w1), wo2 = c_mul2(c_conj2(o), w2), e2 = c_conj2(e);
  *lo = _mm256_add_pd(e, wo);
  *hi = _mm256_sub_pd(e, wo);
  *lo2 = _mm256_add_pd(e2, wo2);
  *hi2 = _mm256_sub_pd(e2, wo2);
}

FFT_AVX static inline __m256d fft_pack2(__m256d lo, __m256d hi, __m256d w) {
  __m256d e = _mm256_add_pd(lo, hi);
  __m256d o = c_mul2(_mm256_sub_pd(lo, hi), c_conj2(w));
  return c_conj2(_mm256_add_pd(e, c_times_i2(o)));
}

FFT_AVX static void wide_fft_combine(fft_point *x, const fft_point *y, long m, const fft_point *wr) {
  double *xd = (double *)x;
  const double *yd = (const double *)y, *wd = (const double *)wr;
  for (long o = 1; o < m && o < 4; o <<= 1)
    for (long p = o == 1 ? 0 : o; p < o + (o + 1) / 2; p++) fft_combine_pair(xd, yd, wd, p, o == 1 ? p : 3 * o - 1 - p);
  for (long o = 4; o < m; o <<= 1)
    for (long p = o; p < o + o / 2; p += 2) {
      long k2 = 3 * o - 2 - p; /* the partners of p + 1 and p */
      __m256d xk = _mm256_loadu_pd(xd + 2 * p), xk2 = swap_points(_mm256_loadu_pd(xd + 2 * k2));
      __m256d w1 = _mm256_loadu_pd(wd + 2 * p), w2 = swap_points(_mm256_loadu_pd(wd + 2 * k2));
      __m256d alo, ahi, alo2, ahi2, blo, bhi, blo2, bhi2;
      fft_unpack2(xk, xk2, w1, w2, &alo, &ahi, &alo2, &ahi2);
      if (yd == xd) {
        blo = alo, bhi = ahi, blo2 = alo2, bhi2 = ahi2;
      } else
        fft_unpack2(_mm256_loadu_pd(yd + 2 * p), swap_points(_mm256_loadu_pd(yd + 2 * k2)), w1, w2, &blo, &bhi, &blo2,
                    &bhi2);
      _mm256_storeu_pd(xd + 2 * p, fft_pack2(c_mul2(alo, blo), c_mul2(ahi, bhi), w1));
      _mm256_storeu_pd(xd + 2 * k2, swap_points(fft_pack2(c_mul2(alo2, blo2), c_mul2(ahi2, bhi2), w2)));
    }
  _mm256_zeroupper();
}

typedef void (*fft_combine_kernel)(fft_point *, const fft_point *, long, const fft_point *);
static fft_combine_kernel fft_combine_in_use = fft_combine;

static void use_wide_combine(int on) { fft_combine_in_use = on ? wide_fft_combine : fft_combine; }

/* From the inverse transform x (m points, each 8 m conj(c[2j] + i c[2j+1])):
   the convolution's terms c rounded to integers, carried w bits at a time
   into r[0..nr), the carry out of the top in *carry. Rounding adds and
   takes off 1.5 2^52, whose bits then hold the integer (the terms are far
   below 2^51). False when a term was 1/8 or more away from an integer, or
   the product has bits above r's. */
FFT_SSE2 __attribute__((force_align_arg_pointer)) static int fft_round(const fft_point *x, long m, int w, long nr,
                                                                       bigdig *r, long long *carry) {
  const __m128d magic = _mm_set1_pd(6755399441055744.0), scale = _mm_set_pd(-0.125 / (double)m, 0.125 / (double)m);
  const __m128d abs_mask = _mm_castsi128_pd(_mm_set_epi32(0x7fffffff, -1, 0x7fffffff, -1));
  const long long magic_bits = 0x4338000000000000LL;
  const long long mask = (1LL << w) - 1;
  __m128d worst = _mm_setzero_pd();
  long long c = 0;
  uint64_t out = 0; /* `have` bits not yet in r, at the bottom */
  int have = 0, high = 0;
  long j = 0;
  for (long k = 0; k < m && w == FFT_PIECE_BITS; k++) {
    /* two pieces a digit */
    __m128d v = _mm_mul_pd(_mm_loadu_pd((const double *)(x + k)), scale);
    __m128d big = _mm_add_pd(v, magic);
    worst = _mm_max_pd(worst, _mm_and_pd(_mm_sub_pd(v, _mm_sub_pd(big, magic)), abs_mask));
    long long t[2];
    _mm_storeu_pd((double *)t, big);
    if (k >= nr) {
      high |= (c += t[0] - magic_bits) || (c += t[1] - magic_bits);
      continue;
    }
    c += t[0] - magic_bits;
    long lo = (long)(c & mask);
    c >>= w; /* arithmetic: a negative sum borrows from above */
    c += t[1] - magic_bits;
    long hi = (long)(c & mask);
    c >>= w;
    r[j++] = (bigdig)(lo | (hi << w));
  }
  for (long k = 0; k < m && w != FFT_PIECE_BITS; k++) {
    __m128d v = _mm_mul_pd(_mm_loadu_pd((const double *)(x + k)), scale);
    __m128d big = _mm_add_pd(v, magic);
    worst = _mm_max_pd(worst, _mm_and_pd(_mm_sub_pd(v, _mm_sub_pd(big, magic)), abs_mask));
    long long t[2];
    _mm_storeu_pd((double *)t, big);
    for (int h = 0; h < 2; h++) {
      c += t[h] - magic_bits;
      out |= (uint64_t)(c & mask) << have;
      c >>= w; /* arithmetic: a negative sum borrows from above */
      for (have += w; have >= 30; have -= 30, out >>= 30) {
        if (j < nr)
          r[j++] = (bigdig)(out & MASK);
        else
          high |= (out & MASK) != 0;
      }
    }
  }
  for (; j < nr; have = 0, out = 0) r[j++] = (bigdig)(out & MASK);
  high |= out != 0;
  *carry = c;
  double e[2];
  _mm_storeu_pd(e, worst);
  return !high && e[0] < 0.125 && e[1] < 0.125;
}

/* Transforms of up to this many points (products of up to about 2^19
   digits) use space kept between products, from the C heap (doubles
   only): fresh blocks cost more in page faults than the transform, and
   the twiddles more than their table's reading. The space and the table
   grow to the longest such transform made (the table of N points serves
   every shorter one). The table is kept for transforms twice as long
   (products of up to about 2^20 digits, squares of 10^7 decimal digits),
   at most 48 MB together. Nothing in a transform yields to another
   thread. */
#define FFT_KEPT_POINTS (1L << 20)
#define FFT_KEPT_TABLE_POINTS (1L << 21)
static fft_point *fft_kept_space, *fft_kept_table; /* fft_kept_space_points, fft_kept_table_points */
static long fft_kept_space_points, fft_kept_table_points;

/* Space of n points kept in *space (of *points points), grown when
   shorter; null when it cannot grow. */
static fft_point *fft_kept(fft_point **space, long *points, long n, int table) {
  if (*points < n) {
    fft_point *t = (fft_point *)malloc(sizeof(fft_point) * (size_t)n);
    if (!t) return nullptr;
    if (table) fft_level_twiddles(t, n);
    free(*space);
    *space = t;
    *points = n;
  }
  return *space;
}

/* Points of the transform for a product of nr digits, and in *w the
   width of its pieces: the fewest points that the widest pieces allowed
   for them reach, and of those widths the narrowest. Each point of the
   product sums up to n/2 terms of up to 2^(2w - 2), and its rounding
   error grows with that sum: on pieces all at the edge of their range
   (the largest sums) it was measured near 2^(2w + log2 n - 55). Pieces
   wider than 15 bits are taken only while 2w + log2 n is at most
   FFT_PRECISION_BITS, so that this error stays a sixteenth of the check's
   bound. */
#define FFT_WIDEST_PIECE 20
#define FFT_PRECISION_BITS 48
static long fft_points(long nr, int *w) {
  long best = 0;
  for (int v = FFT_PIECE_BITS; v <= FFT_WIDEST_PIECE; v++) {
    long pieces = (30 * nr + v - 1) / v + 2, n = 16;
    int log_n = 4;
    while (n < pieces) n <<= 1, log_n++;
    if (v > FFT_PIECE_BITS && 2 * v + log_n > FFT_PRECISION_BITS) continue;
    if (!best || n < best) {
      best = n;
      *w = v;
    }
  }
  return best;
}

/* r (na + nb digits) = a * b; false when the transform cannot be used or
   its rounding error was too large. The n pieces of each operand are
   taken in pairs as n/2 complex points, so the transforms are half as
   long; a square needs one forward transform.
   With cyclic = L (a power of two, na and nb at most L): the product
   modulo 2^(30 L) - 1 instead, as r (L digits) + *wrap, from transforms
   of 2L pieces (the convolution wraps around by itself). */
static int mag_mul_fft(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r, long cyclic, long long *wrap) {
  long nr = cyclic ? cyclic : na + nb, n;
  int w = FFT_PIECE_BITS;
  if (cyclic)
    n = 2 * cyclic; /* 15-bit pieces: 2^(15 n) is 2^(30 L) */
  else
    n = fft_points(nr, &w);
  if (n > FFT_MAX_POINTS || n < 16) return 0;
  long m = n / 2;
  if (!column_kernel) pick_column_kernel(); /* and the passes with it */
  int square = a == b && na == nb;
  int fresh = n > FFT_KEPT_POINTS, fresh_table = n > FFT_KEPT_TABLE_POINTS;
  fft_point *x, *y, *tw, *wr;
  if (fresh) {
    x = (fft_point *)malloc(sizeof(fft_point) * (size_t)m);
    y = square ? x : (fft_point *)malloc(sizeof(fft_point) * (size_t)m);
  } else {
    x = fft_kept(&fft_kept_space, &fft_kept_space_points, n, 0);
    y = square || !x ? x : x + m;
  }
  if (fresh_table) {
    tw = (fft_point *)malloc(sizeof(fft_point) * (size_t)n);
    if (tw) fft_level_twiddles(tw, n);
  } else
    tw = fft_kept(&fft_kept_table, &fft_kept_table_points, n, 1);
  if (!x || !y || !tw) {
    if (fresh) {
      free(x);
      if (y != x) free(y);
    }
    if (fresh_table) free(tw);
    return 0;
  }
  wr = tw + (fresh_table ? m : fft_kept_table_points / 2);
  /* levels below m serve the half-length transforms; the reversed run
     the unpacking */
  fft_pieces(a, na, w, (double *)x, n, cyclic != 0);
  fft_to_reversed(x, m, tw);
  if (!square) {
    fft_pieces(b, nb, w, (double *)y, n, cyclic != 0);
    fft_to_reversed(y, m, tw);
  }
  fft_combine_in_use(x, y, m, wr);
  if (!square && fresh) free(y);
  fft_from_reversed(x, m, tw);
  if (fresh_table) free(tw);
  /* x[j] is now 8 m conj(c[2j] + i c[2j+1]): round to integers, carry w
     bits at a time, pack per digit */
  long long carry = 0;
  int ok = fft_round(x, m, w, nr, r, &carry);
  if (wrap)
    *wrap = carry;
  else if (carry)
    ok = 0;
  if (fresh) free(x);
  SCHEME_USE_FUEL(n);
  return ok;
}

/* The kept transform space and table grown at once for products of up
   to nr digits, so that a run of growing products (a power) makes them
   once instead of at every size: each fresh block costs its page faults. */
static void fft_reserve(long nr) {
  int w;
  long n = fft_points(nr, &w);
  if (n < 16) return;
  fft_kept(&fft_kept_table, &fft_kept_table_points, n < FFT_KEPT_TABLE_POINTS ? n : FFT_KEPT_TABLE_POINTS, 1);
  fft_kept(&fft_kept_space, &fft_kept_space_points, n < FFT_KEPT_POINTS ? n : FFT_KEPT_POINTS, 0);
}

/* r (na + nb digits) = a * b by the fastest method for the sizes. */
static void mag_mul_any(const bigdig *a, long na, const bigdig *b, long nb, bigdig *r) {
  if (na < nb) {
    const bigdig *t = a;
    a = b;
    b = t;
    long tn = na;
    na = nb;
    nb = tn;
  }
  memset(r, 0, (na + nb) * sizeof(bigdig));
  if (nb < KARATSUBA_DIGITS) {
    mag_mul(a, na, b, nb, r);
    return;
  }
  if ((nb >= FFT_DIGITS || (nb >= FFT_SHORTER_DIGITS && na + nb >= 2 * FFT_DIGITS) ||
       (a == b && nb >= FFT_SQUARE_DIGITS)) &&
      mag_mul_fft(a, na, b, nb, r, 0, nullptr))
    return;
  memset(r, 0, (na + nb) * sizeof(bigdig));
  bigdig *tmp = num_alloc_digits(karatsuba_scratch(na));
  mag_mul_fast(a, na, b, nb, r, tmp);
  /* the pieces below get pointers into tmp only, and a thread switch in
     between may collect: its start stays on this frame until now */
  __asm__ volatile("" : : "g"(tmp) : "memory");
}

Scheme_Object *num_bignum_multiply_by_rows(const Scheme_Object *a, const Scheme_Object *b) {
  Scheme_Small_Bignum ra, rb;
  const Scheme_Bignum *x = num_as_big(a, &ra), *y = num_as_big(b, &rb);
  long n = x->len + y->len;
  bigdig *d = num_alloc_digits(n);
  memset(d, 0, (n > 0 ? n : 1) * sizeof(bigdig));
  if (x->len && y->len) mag_mul_rows(x->digits, x->len, y->digits, y->len, d);
  return num_make_big(x->pos == y->pos, d, n, 1);
}

Scheme_Object *num_bignum_multiply_by_transform(const Scheme_Object *a, const Scheme_Object *b) {
  Scheme_Small_Bignum ra, rb;
  const Scheme_Bignum *x = num_as_big(a, &ra), *y = num_as_big(b, &rb);
  if (!x->len || !y->len) return scheme_make_integer(0);
  long n = x->len + y->len;
  bigdig *d = num_alloc_digits(n);
  if (!mag_mul_fft(x->digits, x->len, y->digits, y->len, d, 0, nullptr)) return nullptr;
  return num_make_big(x->pos == y->pos, d, n, 1);
}

/* hi:lo / d with hi < d, so the quotient fits 32 bits: one divide
   instruction instead of the runtime's 64-bit division. */
static inline uint32_t div_2by1(uint32_t hi, uint32_t lo, uint32_t d, uint32_t *rem) {
  uint32_t q, r;
  __asm__("divl %4" : "=a"(q), "=d"(r) : "a"(lo), "d"(hi), "rm"(d));
  *rem = r;
  return q;
}

/* In place; d below 2^30. Returns the remainder. */
bigdig num_mag_div_small(bigdig *a, long na, bigdig d) {
  SCHEME_USE_FUEL(na);
  uint32_t rem = 0;
  for (long i = na - 1; i >= 0; i--) {
    /* rem * 2^30 + a[i] as a 64-bit pair */
    uint32_t lo = (rem << 30) | a[i], hi = rem >> 2;
    a[i] = div_2by1(hi, lo, d, &rem);
  }
  return (bigdig)rem;
}

static inline int bitlen32(bigdig x) { return x ? 32 - __builtin_clz(x) : 0; }

/* Long division of magnitudes (nv >= 2, nu >= nv): q gets nu - nv + 1
   digits, r gets nv digits (either may be null). */
static void mag_divmod(const bigdig *u, long nu, const bigdig *v, long nv, bigdig *q, bigdig *r) {
  int s = 30 - bitlen32(v[nv - 1]);
  bigdig *vn = num_alloc_digits(nv);
  bigdig *un = num_alloc_digits(nu + 1);
  if (s) {
    for (long i = nv - 1; i > 0; i--) vn[i] = ((v[i] << s) & MASK) | (v[i - 1] >> (30 - s));
    vn[0] = (v[0] << s) & MASK;
    un[nu] = u[nu - 1] >> (30 - s);
    for (long i = nu - 1; i > 0; i--) un[i] = ((u[i] << s) & MASK) | (u[i - 1] >> (30 - s));
    un[0] = (u[0] << s) & MASK;
  } else {
    memcpy(vn, v, nv * sizeof(bigdig));
    memcpy(un, u, nu * sizeof(bigdig));
    un[nu] = 0;
  }
  uint64_t vtop = vn[nv - 1], vnext = vn[nv - 2];
  for (long j = nu - nv; j >= 0; j--) {
    SCHEME_USE_FUEL(nv);
    uint64_t num = ((uint64_t)un[j + nv] << 30) | un[j + nv - 1];
    uint64_t qhat = num / vtop;
    uint64_t rhat = num - qhat * vtop;
    while (qhat >= BASE || qhat * vnext > ((rhat << 30) | un[j + nv - 2])) {
      qhat--;
      rhat += vtop;
      if (rhat >= BASE) break;
    }
    int64_t k = 0, t;
    for (long i = 0; i < nv; i++) {
      uint64_t p = qhat * vn[i];
      t = (int64_t)un[i + j] - k - (int64_t)(p & MASK);
      un[i + j] = (bigdig)(t & MASK);
      k = (int64_t)(p >> 30) - (t >> 30);
    }
    t = (int64_t)un[j + nv] - k;
    if (t < 0) {
      qhat--;
      int64_t c = 0;
      for (long i = 0; i < nv; i++) {
        int64_t x = (int64_t)un[i + j] + vn[i] + c;
        un[i + j] = (bigdig)(x & MASK);
        c = x >> 30;
      }
      t += c;
    }
    un[j + nv] = (bigdig)t;
    if (q) q[j] = (bigdig)qhat;
  }
  if (r) {
    if (s) {
      for (long i = 0; i < nv - 1; i++) r[i] = (un[i] >> s) | ((un[i + 1] << (30 - s)) & MASK);
      r[nv - 1] = un[nv - 1] >> s;
    } else
      memcpy(r, un, nv * sizeof(bigdig));
  }
}

/* ---------------------------------------------------------- comparison */

int scheme_bignum_eq(const Scheme_Object *a, const Scheme_Object *b) {
  const Scheme_Bignum *x = (const Scheme_Bignum *)a, *y = (const Scheme_Bignum *)b;
  return x->pos == y->pos && x->len == y->len && !mag_cmp(x->digits, x->len, y->digits, y->len);
}

int scheme_bignum_lt(const Scheme_Object *a, const Scheme_Object *b) {
  const Scheme_Bignum *x = (const Scheme_Bignum *)a, *y = (const Scheme_Bignum *)b;
  if (x->pos != y->pos) return !x->pos;
  int c = mag_cmp(x->digits, x->len, y->digits, y->len);
  return x->pos ? c < 0 : c > 0;
}

int scheme_bignum_gt(const Scheme_Object *a, const Scheme_Object *b) { return scheme_bignum_lt(b, a); }
int scheme_bignum_le(const Scheme_Object *a, const Scheme_Object *b) { return !scheme_bignum_gt(a, b); }
int scheme_bignum_ge(const Scheme_Object *a, const Scheme_Object *b) { return !scheme_bignum_lt(a, b); }

Scheme_Object *scheme_bignum_max(const Scheme_Object *a, const Scheme_Object *b) {
  return scheme_bignum_normalize((Scheme_Object *)(scheme_bignum_lt(a, b) ? b : a));
}

Scheme_Object *scheme_bignum_min(const Scheme_Object *a, const Scheme_Object *b) {
  return scheme_bignum_normalize((Scheme_Object *)(scheme_bignum_lt(a, b) ? a : b));
}

/* ----------------------------------------------------------- arithmetic */

Scheme_Object *scheme_bignum_negate(const Scheme_Object *n) {
  const Scheme_Bignum *b = (const Scheme_Bignum *)n;
  Scheme_Bignum *r = alloc_bignum();
  r->len = b->len;
  r->pos = b->len ? !b->pos : 1;
  if (b->digits == ((const Scheme_Small_Bignum *)b)->room || b->len <= 2) {
    /* inline room is not shared: the operand may live in caller storage */
    bigdig *d = num_alloc_digits(b->len);
    memcpy(d, b->digits, b->len * sizeof(bigdig));
    r->digits = d;
  } else
    r->digits = b->digits;
  return (Scheme_Object *)r;
}

Scheme_Object *scheme_bignum_copy(const Scheme_Object *n, long extra) {
  const Scheme_Bignum *b = (const Scheme_Bignum *)n;
  Scheme_Bignum *r = alloc_bignum();
  r->len = b->len;
  r->pos = b->pos;
  if (extra > 0 || b->len <= 2) {
    bigdig *d = num_alloc_digits(b->len + (extra > 0 ? extra - 1 : 0));
    memcpy(d, b->digits, b->len * sizeof(bigdig));
    r->digits = d;
  } else
    r->digits = b->digits;
  return (Scheme_Object *)r;
}

/* Operands of at most this many digits are summed as machine integers, so
   that a short result takes one allocation. */
#define SHORT_SUM_DIGITS 2

static inline uint64_t short_magnitude(const Scheme_Bignum *b) {
  uint64_t m = 0;
  for (long i = b->len; i-- > 0;) m = (m << 30) | b->digits[i];
  return m;
}

static Scheme_Object *big_add_signed(const Scheme_Bignum *a, int bpos, const Scheme_Bignum *b, int norm) {
  SCHEME_USE_FUEL(2 * a->len);
  if (norm && a->len <= SHORT_SUM_DIGITS && b->len <= SHORT_SUM_DIGITS) {
    /* magnitudes below 2^60: the sum in a machine integer */
    int64_t x = (int64_t)short_magnitude(a), y = (int64_t)short_magnitude(b);
    return scheme_make_bignum_from_long_long((a->pos ? x : -x) + (bpos ? y : -y));
  }
  if (!b->len) {
    bigdig *d = num_alloc_digits(a->len);
    memcpy(d, a->digits, a->len * sizeof(bigdig));
    return num_make_big(a->pos, d, a->len, norm);
  }
  if (a->pos == bpos) {
    long n = (a->len > b->len ? a->len : b->len) + 1;
    bigdig *d = num_alloc_digits(n);
    long len = mag_add(a->digits, a->len, b->digits, b->len, d);
    return num_make_big(a->pos, d, len, norm);
  }
  int c = mag_cmp(a->digits, a->len, b->digits, b->len);
  if (c == 0) return norm ? scheme_make_integer(0) : num_make_big(1, num_alloc_digits(1), 0, 0);
  if (c > 0) {
    bigdig *d = num_alloc_digits(a->len);
    long len = mag_sub(a->digits, a->len, b->digits, b->len, d);
    return num_make_big(a->pos, d, len, norm);
  } else {
    bigdig *d = num_alloc_digits(b->len);
    long len = mag_sub(b->digits, b->len, a->digits, a->len, d);
    return num_make_big(bpos, d, len, norm);
  }
}

Scheme_Object *scheme_bignum_add(const Scheme_Object *a, const Scheme_Object *b) {
  return big_add_signed((const Scheme_Bignum *)a, ((const Scheme_Bignum *)b)->pos, (const Scheme_Bignum *)b, 1);
}

Scheme_Object *scheme_bignum_subtract(const Scheme_Object *a, const Scheme_Object *b) {
  const Scheme_Bignum *y = (const Scheme_Bignum *)b;
  return big_add_signed((const Scheme_Bignum *)a, y->len ? !y->pos : 1, y, 1);
}

static void init_big_ones(void) {
  if (!big_one) {
    REGISTER_SO(big_one);
    REGISTER_SO(big_minus_one);
    big_one = scheme_make_bignum(1);
    big_minus_one = scheme_make_bignum(-1);
  }
}

Scheme_Object *scheme_bignum_add1(const Scheme_Object *n) {
  init_big_ones();
  return scheme_bignum_add(n, big_one);
}

Scheme_Object *scheme_bignum_sub1(const Scheme_Object *n) {
  init_big_ones();
  return scheme_bignum_add(n, big_minus_one);
}

Scheme_Object *scheme_bignum_multiply(const Scheme_Object *a, const Scheme_Object *b) {
  const Scheme_Bignum *x = (const Scheme_Bignum *)a, *y = (const Scheme_Bignum *)b;
  if (!x->len || !y->len) return scheme_make_integer(0);
  int64_t u, v;
  if (num_small_exact(a, &u) && num_small_exact(b, &v)) return num_small_product(u, v);
  long n = x->len + y->len;
  bigdig *d = num_alloc_digits(n);
  if (x->len == 1 || y->len == 1) {
    /* one pass of the longer operand by a single digit */
    const Scheme_Bignum *l = x->len == 1 ? y : x;
    uint64_t m = (x->len == 1 ? x : y)->digits[0], carry = 0;
    SCHEME_USE_FUEL(l->len);
    for (long j = 0; j < l->len; j++) {
      uint64_t t = (uint64_t)l->digits[j] * m + carry;
      d[j] = (bigdig)(t & MASK);
      carry = t >> 30;
    }
    d[l->len] = (bigdig)carry;
    return num_make_big(x->pos == y->pos, d, n, 1);
  }
  mag_mul_any(x->digits, x->len, y->digits, y->len, d);
  return num_make_big(x->pos == y->pos, d, n, 1);
}

/* ------------------------------------------------------ fast division */

/* Divisors and quotients both of at least this many digits are divided
   through a reciprocal made by Newton's iteration, so that the cost is a
   few products instead of one pass per quotient digit. */
#define NEWTON_DIV_DIGITS 150

static Scheme_Object *shift_int(Scheme_Object *x, long c);
static Scheme_Object *power_of_two(long e);
static void divide_plain(const Scheme_Bignum *a, const Scheme_Bignum *b, Scheme_Object **qp, Scheme_Object **rp,
                         int norm);

/* A non-negative bignum that shares b's digits. */
static Scheme_Object *magnitude_of(const Scheme_Bignum *b) {
  if (b->pos) return (Scheme_Object *)b;
  Scheme_Bignum *r = alloc_bignum();
  r->pos = 1;
  r->len = b->len;
  r->digits = b->digits;
  return (Scheme_Object *)r;
}

static long int_digits(Scheme_Object *x);

/* v (within a few M of the range [0, M)) as its residue modulo M in
   (-M/2, M/2]. */
static Scheme_Object *centred_residue(Scheme_Object *v, Scheme_Object *M) {
  while (scheme_bin_lt(v, scheme_make_integer(0))) v = scheme_bin_plus(v, M);
  while (!scheme_bin_lt(v, M)) v = scheme_bin_minus(v, M);
  if (scheme_bin_lt(M, scheme_bin_plus(v, v))) v = scheme_bin_minus(v, M);
  return v;
}

/* Products whose value is known but for a part below 2^(b - 1) in size
   are made modulo M = 2^(30 L) - 1, L the least power of two with
   30 L >= b + 8: a transform of 2L pieces, where the whole product would
   take one of more points. The length to use, or 0 when the whole
   product is no dearer. */
static long wrapped_length(long b, long product_digits) {
  long L = 8;
  while (30 * L < b + 8) L <<= 1;
  long n = 16;
  while (n < 2 * product_digits + 2) n <<= 1;
  return L >= FFT_WRAP_DIGITS && 2 * L < n ? L : 0;
}

/* a b modulo M = 2^(30 L) - 1 (a, b non-negative, below 2^(30 L)) as its
   residue in (-M/2, M/2]; null when the transform cannot give it. */
static Scheme_Object *wrapped_product(Scheme_Object *a, Scheme_Object *b, long L, Scheme_Object *M) {
  Scheme_Small_Bignum sa, sb;
  const Scheme_Bignum *x = num_as_big(a, &sa), *y = num_as_big(b, &sb);
  if (!x->len || !y->len) return scheme_make_integer(0);
  if (x->len > L || y->len > L) return nullptr;
  bigdig *r = num_alloc_digits(L);
  long long wrap;
  if (!mag_mul_fft(x->digits, x->len, y->digits, y->len, r, L, &wrap)) return nullptr;
  /* the carry out of the top is 2^(30 L) times itself, that is itself */
  Scheme_Object *v = scheme_bin_plus(num_make_big(1, r, L, 1), scheme_make_integer_value((long)wrap));
  return centred_residue(v, M);
}

/* n - q d for an estimate q of n / d (d of D bits, n of at most 2D + 2)
   that is a few units off at most: that remainder is a few divisors at
   most, so modulo 2^(30 L) - 1 it is known whole. */
static Scheme_Object *estimate_remainder(Scheme_Object *n, Scheme_Object *q, Scheme_Object *d) {
  long D = scheme_integer_length(d);
  long L = wrapped_length(D, int_digits(q) + int_digits(d));
  if (L && scheme_integer_length(n) <= 60 * L) {
    Scheme_Object *M = scheme_bin_minus(power_of_two(30 * L), scheme_make_integer(1));
    Scheme_Object *p = wrapped_product(q, d, L, M);
    if (p) {
      Scheme_Object *hi = shift_int(n, -30 * L), *lo = scheme_bin_minus(n, shift_int(hi, 30 * L));
      return centred_residue(scheme_bin_minus(scheme_bin_plus(hi, lo), p), M);
    }
  }
  return scheme_bin_minus(n, scheme_bin_mult(q, d));
}

/* Within 2 of 2^(2D) / d, for d of D bits: Newton's step from the same
   for d's top half. With x0 from the top h bits (relative error below
   2^(2-h)), e = 2^(2D) - d x0 and x0 + x0 e / 2^(2D) is off by about
   2^(D-2h) only; e is needed to about D/2 bits, so the step's product is
   of half-length operands and the one of full length is d x0. */
static Scheme_Object *approx_reciprocal(Scheme_Object *d, long D) {
  if (D <= 2 * 30L * NEWTON_DIV_DIGITS) {
    Scheme_Small_Bignum s1, s2;
    Scheme_Object *q;
    divide_plain(num_as_big(power_of_two(2 * D), &s1), num_as_big(d, &s2), &q, nullptr, 1);
    return q;
  }
  long h = D / 2 + 32;
  Scheme_Object *xh = approx_reciprocal(shift_int(d, h - D), h); /* about 2^h */
  /* d xh = 2^(D+h) - e / 2^(D-h), the last part below 2^(D+3) in size */
  Scheme_Object *e = nullptr;
  long L = wrapped_length(D, int_digits(d) + int_digits(xh));
  if (L) {
    Scheme_Object *M = scheme_bin_minus(power_of_two(30 * L), scheme_make_integer(1));
    Scheme_Object *p = wrapped_product(d, xh, L, M);
    if (p) e = shift_int(centred_residue(scheme_bin_minus(power_of_two((D + h) % (30 * L)), p), M), D - h);
  }
  if (!e) e = scheme_bin_minus(power_of_two(2 * D), shift_int(scheme_bin_mult(d, xh), D - h));
  /* x0 e / 2^(2D) = xh e / 2^(D+h); e's bits below D - 2 move it by less
     than a half */
  Scheme_Object *step = shift_int(scheme_bin_mult(xh, shift_int(e, 2 - D)), -(h + 2));
  return scheme_bin_plus(shift_int(xh, D - h), step);
}

/* An estimate q of a quotient by d, with its remainder r (which may be
   negative or d or more), moved by units until 0 <= r < d. */
static void settle_quotient(Scheme_Object **q, Scheme_Object **r, Scheme_Object *d) {
  Scheme_Object *zero = scheme_make_integer(0), *one = scheme_make_integer(1);
  while (scheme_bin_lt(*r, zero)) {
    *r = scheme_bin_plus(*r, d);
    *q = scheme_bin_minus(*q, one);
  }
  while (!scheme_bin_lt(*r, d)) {
    *r = scheme_bin_minus(*r, d);
    *q = scheme_bin_plus(*q, one);
  }
}

static Scheme_Object *scaled_quotient(Scheme_Object *x, Scheme_Object *d, Scheme_Object *r, long e, long rho, long p);
static void settle_far(Scheme_Object **q, Scheme_Object **r, Scheme_Object *d);

/* The divisor of a fast division, with its reciprocal once made. */
typedef struct Divisor {
  Scheme_Object *d;
  long bits;
  Scheme_Object *inv; /* within 2 of 2^(2 bits) / d, or null until needed */
} Divisor;

/* q, r of n by dv->d, both non-negative integers. */
static void divide_fast(Divisor *dv, Scheme_Object *n, Scheme_Object **q, Scheme_Object **r) {
  Scheme_Object *d = dv->d;
  long D = dv->bits, N = scheme_integer_length(n), Q = N - D;
  if (Q < 30L * NEWTON_DIV_DIGITS || D < 30L * NEWTON_DIV_DIGITS) {
    Scheme_Small_Bignum sn, sd;
    divide_plain(num_as_big(n, &sn), num_as_big(d, &sd), q, r, 1);
    return;
  }
  if (Q > D && !dv->inv && Q - D < D / 4) {
    /* a quotient a little longer than the divisor: n 2^k by d 2^k with
       k = Q - D has a divisor as long as the quotient, and the same
       quotient; the remainder is shifted back */
    long k = Q - D;
    Divisor scaled = {shift_int(d, k), Q, nullptr};
    Scheme_Object *rs;
    divide_fast(&scaled, shift_int(n, k), q, &rs);
    *r = shift_int(rs, -k);
    return;
  }
  if (Q > D) {
    if (!dv->inv) dv->inv = approx_reciprocal(d, D);
    /* by quotient halves, each a whole number of D-bit blocks below:
       n = hi 2^s + lo, hi = qh d + rh, then (rh 2^s + lo) = ql d + r */
    long s = (Q / D + 1) / 2 * D;
    Scheme_Object *qh, *rh, *ql;
    divide_fast(dv, shift_int(n, -s), &qh, &rh);
    Scheme_Object *lo = scheme_bin_minus(n, shift_int(shift_int(n, -s), s));
    divide_fast(dv, scheme_bin_plus(shift_int(rh, s), lo), &ql, r);
    *q = scheme_bin_plus(shift_int(qh, s), ql);
    return;
  }
  Scheme_Object *qq;
  if (!dv->inv && Q + 64 < D) {
    /* a short quotient comes from the divisor's top Q + 32 bits: the
       estimate is at most one off */
    long t = D - Q - 32;
    Divisor top = {shift_int(d, -t), D - t, nullptr};
    Scheme_Object *ignored;
    divide_fast(&top, shift_int(n, -t), &qq, &ignored);
  } else if (!dv->inv) {
    /* one division: the reciprocal of d's top half only, a quotient to
       half its length from it and one correction by that quotient's
       remainder (scaled_quotient), instead of d's whole reciprocal and a
       product of its length */
    long h = Q / 2 + 32;
    Scheme_Object *rt = approx_reciprocal(shift_int(d, h - D), h);
    qq = scaled_quotient(n, d, rt, D + h, h - 4, 0);
    *q = qq;
    *r = estimate_remainder(n, qq, d);
    settle_far(q, r, d);
    return;
  } else {
    /* n < 2^(2D): its top D + 1 bits times the reciprocal, a few off */
    qq = shift_int(scheme_bin_mult(shift_int(n, 1 - D), dv->inv), -(D + 1));
  }
  *q = qq;
  *r = estimate_remainder(n, qq, d);
  settle_quotient(q, r, d);
}

/* A non-negative integer with a sign, as a result of the division. */
static Scheme_Object *signed_result(Scheme_Object *m, int pos, int norm) {
  if (SCHEME_INTP(m)) {
    long v = SCHEME_INT_VAL(m);
    if (norm) return scheme_make_integer(pos ? v : -v);
    bigdig *d = num_alloc_digits(2);
    d[0] = (bigdig)(v & MASK);
    d[1] = (bigdig)(v >> 30);
    return num_make_big(pos, d, 2, 0);
  }
  const Scheme_Bignum *b = (const Scheme_Bignum *)m;
  if (b->pos == pos || !b->len) return m;
  return scheme_bignum_negate(m);
}

void scheme_bignum_divide(const Scheme_Object *n, const Scheme_Object *dv, Scheme_Object **qp, Scheme_Object **rp,
                          int norm) {
  const Scheme_Bignum *a = (const Scheme_Bignum *)n, *b = (const Scheme_Bignum *)dv;
  if (b->len >= NEWTON_DIV_DIGITS && a->len - b->len >= NEWTON_DIV_DIGITS) {
    Divisor div = {magnitude_of(b), scheme_integer_length(dv), nullptr};
    Scheme_Object *q, *r;
    divide_fast(&div, magnitude_of(a), &q, &r);
    if (qp) *qp = signed_result(q, a->pos == b->pos, norm);
    if (rp) *rp = signed_result(r, a->pos, norm);
    return;
  }
  divide_plain(a, b, qp, rp, norm);
}

/* Long division, one quotient digit per pass. */
static void divide_plain(const Scheme_Bignum *a, const Scheme_Bignum *b, Scheme_Object **qp, Scheme_Object **rp,
                         int norm) {
  int qpos = a->pos == b->pos;
  if (b->len == 1) {
    bigdig *q = num_alloc_digits(a->len);
    memcpy(q, a->digits, a->len * sizeof(bigdig));
    bigdig r = num_mag_div_small(q, a->len, b->digits[0]);
    if (qp) *qp = num_make_big(qpos, q, a->len, norm);
    if (rp) {
      bigdig *rd = num_alloc_digits(1);
      rd[0] = r;
      *rp = num_make_big(a->pos, rd, 1, norm);
    }
    return;
  }
  if (mag_cmp(a->digits, a->len, b->digits, b->len) < 0) {
    if (qp) *qp = norm ? scheme_make_integer(0) : num_make_big(1, num_alloc_digits(1), 0, 0);
    if (rp) {
      bigdig *rd = num_alloc_digits(a->len);
      memcpy(rd, a->digits, a->len * sizeof(bigdig));
      *rp = num_make_big(a->pos, rd, a->len, norm);
    }
    return;
  }
  long qn = a->len - b->len + 1;
  bigdig *q = qp ? num_alloc_digits(qn) : NULL;
  bigdig *r = rp ? num_alloc_digits(b->len) : NULL;
  mag_divmod(a->digits, a->len, b->digits, b->len, q, r);
  if (qp) *qp = num_make_big(qpos, q, qn, norm);
  if (rp) *rp = num_make_big(a->pos, r, b->len, norm);
}

/* Square and multiply over the exponent's bits, most significant first. */
Scheme_Object *scheme_bignum_power(const Scheme_Object *base, const Scheme_Object *expt) {
  const Scheme_Bignum *e = (const Scheme_Bignum *)expt;
  if (!e->pos) {
    scheme_console_print("positive bignum powers only\n");
    abort();
  }
  Scheme_Object *acc = scheme_make_integer(1);
  Scheme_Small_Bignum s1, s2;
  /* the last square's digits, for a base of more than one bit */
  long base_bits = scheme_integer_length((Scheme_Object *)num_as_big(base, &s1));
  double last = (double)base_bits * scheme_bignum_to_double(expt) / 30;
  if (base_bits > 1 && last >= 2 * FFT_SQUARE_DIGITS && last <= (double)FFT_MAX_POINTS) fft_reserve((long)last);
  for (long i = e->len - 1; i >= 0; i--) {
    bigdig dg = e->digits[i];
    for (int bit = 29; bit >= 0; bit--) {
      if (acc != scheme_make_integer(1)) {
        const Scheme_Bignum *a = num_as_big(acc, &s1);
        acc = scheme_bignum_multiply((Scheme_Object *)a, (Scheme_Object *)a);
      }
      if (dg & (1U << bit)) {
        const Scheme_Bignum *a = num_as_big(acc, &s1);
        acc = scheme_bignum_multiply((Scheme_Object *)a, (Scheme_Object *)num_as_big(base, &s2));
      }
    }
  }
  return acc;
}

/* ----------------------------------------------------------------- gcd */

/* Lehmer's gcd: the leading 62 bits of u and v run Euclid's steps as long
   as the quotients they give are certain, collecting the steps in a 2x2
   matrix of cofactors below 2^31; the matrix is then applied to the whole
   numbers in one pass, which takes about 31 bits off both. A step whose
   quotient is too large for that is a division. */

/* Quotients below 2^this in Lehmer's steps are found by subtraction. */
#define LEHMER_SHORT_BITS 3

/* Operands whose longer one has more digits than the shorter plus this are
   first reduced by one (possibly fast) division. */
#define GCD_UNBALANCED_DIGITS 2

/* The 62 bits of d[0..n) from bit p up (d below 2^(p + 62)). */
static inline int64_t window_62(const bigdig *d, long n, long p) {
  long i = p / 30;
  int off = (int)(p % 30);
  uint64_t w = 0;
  for (int k = 0; k < 4 && i + k < n; k++) {
    int at = 30 * k - off;
    if (at < 0)
      w |= (uint64_t)d[i + k] >> -at;
    else if (at < 64)
      w |= (uint64_t)d[i + k] << at;
  }
  return (int64_t)(w & ((1ULL << 62) - 1));
}

/* (u, v) = (a u + b v, c u + d v) over n digits, in place. The results are
   known to be non-negative and no longer; each cofactor is below 2^31 in
   size and a, b (as c, d) have opposite signs, so a column is below 2^61
   in size: the product by the positive cofactor less the product by the
   other's magnitude. The two rows go in the two 64-bit lanes of an SSE2
   register, products by unsigned multiplies of the magnitudes; a column
   plus its carry is held with 2^62 added, so that it is never negative
   and the carry is a logical shift (it comes out with 2^32 added, which
   the next column's bias allows for). NU (NV) is 1 when row u's (v's)
   positive term is the one of v. Two digits a pass. */
template <int NU, int NV>
SIMD_ROWS static void lehmer_rows(bigdig *u, bigdig *v, long n, uint32_t pu, uint32_t qu, uint32_t pv, uint32_t qv) {
  const __m128i pos = _mm_set_epi32(0, (int)pv, 0, (int)pu), neg = _mm_set_epi32(0, (int)qv, 0, (int)qu);
  const __m128i mask = _mm_set_epi32(0, (int)MASK, 0, (int)MASK);
  const __m128i bias = _mm_set1_epi64x((int64_t)((1ULL << 62) - (1ULL << 32)));
  __m128i carry = _mm_set1_epi64x((int64_t)(1ULL << 32));
  long i = 0;
  /* (u_i, v_i, u_i+1, v_i+1) in the dwords; a lane's operand in its low dword */
  for (; i + 2 <= n; i += 2) {
    __m128i uv =
        _mm_unpacklo_epi32(_mm_loadl_epi64((const __m128i *)(u + i)), _mm_loadl_epi64((const __m128i *)(v + i)));
    __m128i c0 = _mm_sub_epi64(_mm_mul_epu32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(0, NV, 0, NU)), pos),
                               _mm_mul_epu32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(0, 1 - NV, 0, 1 - NU)), neg));
    __m128i c1 = _mm_sub_epi64(_mm_mul_epu32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(0, 2 + NV, 0, 2 + NU)), pos),
                               _mm_mul_epu32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(0, 3 - NV, 0, 3 - NU)), neg));
    __m128i t0 = _mm_add_epi64(_mm_add_epi64(c0, bias), carry);
    carry = _mm_srli_epi64(t0, 30);
    __m128i t1 = _mm_add_epi64(_mm_add_epi64(c1, bias), carry);
    carry = _mm_srli_epi64(t1, 30);
    __m128i d0 = _mm_and_si128(t0, mask), d1 = _mm_and_si128(t1, mask);
    _mm_storel_epi64((__m128i *)(u + i), _mm_unpacklo_epi32(d0, d1));
    _mm_storel_epi64((__m128i *)(v + i), _mm_unpackhi_epi32(d0, d1));
  }
  if (i < n) {
    __m128i uv = _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)u[i]), _mm_cvtsi32_si128((int)v[i]));
    __m128i c0 = _mm_sub_epi64(_mm_mul_epu32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(0, NV, 0, NU)), pos),
                               _mm_mul_epu32(_mm_shuffle_epi32(uv, _MM_SHUFFLE(0, 1 - NV, 0, 1 - NU)), neg));
    __m128i d0 = _mm_and_si128(_mm_add_epi64(_mm_add_epi64(c0, bias), carry), mask);
    u[i] = (bigdig)_mm_cvtsi128_si32(d0);
    v[i] = (bigdig)_mm_cvtsi128_si32(_mm_srli_si128(d0, 8));
  }
}

/* lehmer_rows through AVX2, four digits a pass: the products of both rows
   for four digits in two registers (four lanes each), the carries then
   taken digit by digit in SSE2 registers of the two rows, as above. */
template <int NU, int NV>
WIDE_ROWS static void wide_lehmer_rows(bigdig *u, bigdig *v, long n, uint32_t pu, uint32_t qu, uint32_t pv,
                                       uint32_t qv) {
  const __m256i pu4 = _mm256_set1_epi64x(pu), qu4 = _mm256_set1_epi64x(qu);
  const __m256i pv4 = _mm256_set1_epi64x(pv), qv4 = _mm256_set1_epi64x(qv);
  const __m256i bias4 = _mm256_set1_epi64x((int64_t)((1ULL << 62) - (1ULL << 32)));
  const __m128i mask = _mm_set_epi32(0, (int)MASK, 0, (int)MASK);
  __m128i carry = _mm_set1_epi64x((int64_t)(1ULL << 32));
  long i = 0;
  for (; i + 4 <= n; i += 4) {
    __m256i U = _mm256_cvtepu32_epi64(_mm_loadu_si128((const __m128i *)(u + i)));
    __m256i V = _mm256_cvtepu32_epi64(_mm_loadu_si128((const __m128i *)(v + i)));
    __m256i ru =
        _mm256_add_epi64(_mm256_sub_epi64(_mm256_mul_epu32(NU ? V : U, pu4), _mm256_mul_epu32(NU ? U : V, qu4)), bias4);
    __m256i rv =
        _mm256_add_epi64(_mm256_sub_epi64(_mm256_mul_epu32(NV ? V : U, pv4), _mm256_mul_epu32(NV ? U : V, qv4)), bias4);
    /* (row u, row v) of digits i, i + 2 and of i + 1, i + 3 */
    __m256i even = _mm256_unpacklo_epi64(ru, rv), odd = _mm256_unpackhi_epi64(ru, rv);
    __m128i t0 = _mm_add_epi64(_mm256_castsi256_si128(even), carry);
    carry = _mm_srli_epi64(t0, 30);
    __m128i t1 = _mm_add_epi64(_mm256_castsi256_si128(odd), carry);
    carry = _mm_srli_epi64(t1, 30);
    __m128i t2 = _mm_add_epi64(_mm256_extracti128_si256(even, 1), carry);
    carry = _mm_srli_epi64(t2, 30);
    __m128i t3 = _mm_add_epi64(_mm256_extracti128_si256(odd, 1), carry);
    carry = _mm_srli_epi64(t3, 30);
    __m128i d01 = _mm_unpacklo_epi32(_mm_and_si128(t0, mask), _mm_and_si128(t1, mask));
    __m128i d23 = _mm_unpacklo_epi32(_mm_and_si128(t2, mask), _mm_and_si128(t3, mask));
    __m128i e01 = _mm_unpackhi_epi32(_mm_and_si128(t0, mask), _mm_and_si128(t1, mask));
    __m128i e23 = _mm_unpackhi_epi32(_mm_and_si128(t2, mask), _mm_and_si128(t3, mask));
    _mm_storeu_si128((__m128i *)(u + i), _mm_unpacklo_epi64(d01, d23));
    _mm_storeu_si128((__m128i *)(v + i), _mm_unpacklo_epi64(e01, e23));
  }
  const __m128i pos = _mm_set_epi32(0, (int)pv, 0, (int)pu), neg = _mm_set_epi32(0, (int)qv, 0, (int)qu);
  const __m128i bias = _mm_set1_epi64x((int64_t)((1ULL << 62) - (1ULL << 32)));
  for (; i < n; i++) {
    __m128i p = _mm_set_epi32(0, (int)(NV ? v[i] : u[i]), 0, (int)(NU ? v[i] : u[i]));
    __m128i q = _mm_set_epi32(0, (int)(NV ? u[i] : v[i]), 0, (int)(NU ? u[i] : v[i]));
    __m128i t = _mm_add_epi64(_mm_add_epi64(_mm_sub_epi64(_mm_mul_epu32(p, pos), _mm_mul_epu32(q, neg)), bias), carry);
    carry = _mm_srli_epi64(t, 30);
    __m128i d = _mm_and_si128(t, mask);
    u[i] = (bigdig)_mm_cvtsi128_si32(d);
    v[i] = (bigdig)_mm_cvtsi128_si32(_mm_srli_si128(d, 8));
  }
  _mm256_zeroupper();
}

typedef void (*lehmer_kernel)(bigdig *, bigdig *, long, uint32_t, uint32_t, uint32_t, uint32_t);

/* The row kernels by (NU, NV), SSE2 and AVX2; the AVX2 ones are used with
   the AVX2 column kernel. */
static const lehmer_kernel narrow_lehmer[4] = {lehmer_rows<0, 0>, lehmer_rows<0, 1>, lehmer_rows<1, 0>,
                                               lehmer_rows<1, 1>};
static const lehmer_kernel wide_lehmer[4] = {wide_lehmer_rows<0, 0>, wide_lehmer_rows<0, 1>, wide_lehmer_rows<1, 0>,
                                             wide_lehmer_rows<1, 1>};

static inline uint32_t magnitude32(int32_t x) { return x < 0 ? -(uint32_t)x : (uint32_t)x; }

static void lehmer_apply(bigdig *u, bigdig *v, long n, int32_t a, int32_t b, int32_t c, int32_t d) {
  /* a row's positive term is the second when its first cofactor is
     negative, or zero beside a positive second one */
  int nu = a < 0 || (a == 0 && b > 0), nv = c < 0 || (c == 0 && d > 0);
  uint32_t pu = magnitude32(nu ? b : a), qu = magnitude32(nu ? a : b);
  uint32_t pv = magnitude32(nv ? d : c), qv = magnitude32(nv ? c : d);
  if (!column_kernel) pick_column_kernel();
  (column_kernel == wide_block_columns ? wide_lehmer : narrow_lehmer)[2 * nu + nv](u, v, n, pu, qu, pv, qv);
}

/* Euclid's steps on the leading bits uh >= vh (Knuth's algorithm L): a
   quotient is taken only when the bounds of both ends of the truncation
   give the same one. False when not a step could be taken. The quotient q
   of (uh + a) / (vh + c) comes with its remainder r, which gives the rest
   without 64-bit products: uh - q vh = r - (a - q c), and
   (uh + b) - q (vh + d) = uh - q vh + (b - q d), which must lie in
   [0, vh + d) for the other end to give q too.
   The first half of the steps, while the cofactors are short, is taken
   on the top 30 bits of the windows in 32-bit arithmetic (those bits are
   a truncation of the numbers too, so the same bounds hold for them); the
   windows are then moved by the matrix so far, and the rest of the steps
   taken on them. */
static int lehmer_matrix(int64_t uh, int64_t vh, int32_t m[4]) {
  int32_t a = 1, b = 0, c = 0, d = 1;
  {
    int32_t u1 = (int32_t)(uh >> 32), v1 = (int32_t)(vh >> 32);
    for (;;) {
      int32_t den1 = v1 + c, den2 = v1 + d, num1 = u1 + a, num2 = u1 + b;
      if (den1 <= 0 || den2 <= 0 || num1 < 0 || num2 < 0) break;
      int32_t q, r;
      if ((num1 >> LEHMER_SHORT_BITS) < den1) {
        q = 0;
        for (r = num1; r >= den1; r -= den1) q++;
      } else {
        q = num1 / den1;
        r = num1 - q * den1;
      }
      /* |q c| and |q d| are at most u1, below 2^30 */
      int32_t nc = a - q * c, nd = b - q * d;
      int32_t t = r - nc, e = t + nd;
      if (e < 0 || e >= den2) break;
      a = c;
      b = d;
      c = nc;
      d = nd;
      u1 = v1;
      v1 = t;
    }
    if (b) {
      /* the windows' remainders, below 2^62: exact modulo 2^64 */
      uint64_t x = (uint64_t)(int64_t)a * (uint64_t)uh + (uint64_t)(int64_t)b * (uint64_t)vh;
      uint64_t y = (uint64_t)(int64_t)c * (uint64_t)uh + (uint64_t)(int64_t)d * (uint64_t)vh;
      uh = (int64_t)x;
      vh = (int64_t)y;
    }
  }
  for (;;) {
    int64_t den1 = vh + c, den2 = vh + d, num1 = uh + a, num2 = uh + b;
    if (den1 <= 0 || den2 <= 0 || num1 < 0 || num2 < 0) break;
    int32_t q32;
    int64_t r;
    if ((num1 >> LEHMER_SHORT_BITS) < den1) {
      /* most quotients are small: subtraction is cheaper than a division */
      q32 = 0;
      for (r = num1; r >= den1; r -= den1) q32++;
    } else {
      int64_t q = num1 / den1;
      if (q >= (1LL << 31)) break;
      r = num1 - q * den1;
      q32 = (int32_t)q;
    }
    int64_t nc = a - (int64_t)q32 * c, nd = b - (int64_t)q32 * d;
    if (nc >= (1LL << 31) || nc <= -(1LL << 31) || nd >= (1LL << 31) || nd <= -(1LL << 31)) break;
    int64_t t = r - nc, e = t + nd;
    if (e < 0 || e >= den2) break;
    a = c;
    b = d;
    c = (int32_t)nc;
    d = (int32_t)nd;
    uh = vh;
    vh = t;
  }
  m[0] = a;
  m[1] = b;
  m[2] = c;
  m[3] = d;
  return b != 0;
}

static uint64_t u64_gcd(uint64_t x, uint64_t y) {
  if (!x) return y;
  if (!y) return x;
  int shift = __builtin_ctzll(x | y);
  x >>= __builtin_ctzll(x);
  do {
    y >>= __builtin_ctzll(y);
    if (x > y) {
      uint64_t t = x;
      x = y;
      y = t;
    }
    y -= x;
  } while (y);
  return x << shift;
}

static uint64_t mag_low_u64(const bigdig *d, long n) {
  uint64_t v = 0;
  for (long i = n - 1; i >= 0; i--) v = (v << 30) | d[i];
  return v;
}

/* u mod v in place (nu >= nv >= 1, u's room at least nu + 1 digits);
   returns u's new length. */
static long mag_reduce(bigdig *u, long nu, const bigdig *v, long nv) {
  if (mag_cmp(u, nu, v, nv) < 0) return nu;
  if (nv == 1) {
    u[0] = num_mag_div_small(u, nu, v[0]);
    return trim(u, 1);
  }
  mag_divmod(u, nu, v, nv, nullptr, u);
  return trim(u, nv);
}

/* One matrix of Lehmer's steps on u >= v (u of more than 60 bits, v with
   room for nu digits), applied; false when a division step is needed
   instead. m receives the matrix. */
static int lehmer_step(bigdig *u, long *nu, bigdig *v, long *nv, int32_t m[4]) {
  long n = *nu, p = 30 * (n - 1) + bitlen32(u[n - 1]) - 62;
  if (p < 0) p = 0; /* u of 61 or 62 bits: the windows are exact */
  if (n - *nv > 1 || !lehmer_matrix(window_62(u, n, p), window_62(v, *nv, p), m)) return 0;
  memset(v + *nv, 0, (n - *nv) * sizeof(bigdig));
  lehmer_apply(u, v, n, m[0], m[1], m[2], m[3]);
  *nu = trim(u, n);
  *nv = trim(v, n);
  return 1;
}

/* gcd of the magnitudes u >= v (u's digit arrays owned and changed: both
   have room for nu digits). */
static Scheme_Object *mag_gcd(bigdig *u, long nu, bigdig *v, long nv) {
  while (nv && nu > 2) {
    SCHEME_USE_FUEL(nu);
    int32_t m[4];
    if (!lehmer_step(u, &nu, v, &nv, m)) {
      nu = mag_reduce(u, nu, v, nv);
      bigdig *t = u;
      u = v;
      v = t;
      long tn = nu;
      nu = nv;
      nv = tn;
    }
  }
  if (!nv) return num_make_big(1, u, nu, 1);
  uint64_t g = u64_gcd(mag_low_u64(u, nu), mag_low_u64(v, nv));
  return num_make_big_from_u64(1, g);
}

/* For long operands, the leading half of the bits decides about half of
   Euclid's steps: a matrix T made from the top halves alone (recursively,
   Lehmer's steps below) takes (a, b) to T (a, b), about a quarter shorter,
   at the cost of a few products. T is unimodular (rows changed by whole
   multiples of each other, negated or swapped), so whatever the low bits
   do, the gcd stays; the steps stop while the remainders of the top are
   still well above the cofactors, which keeps the low bits' part small. */

/* Operands whose shorter one has more digits than this take the halves. */
#define GCD_HALVES_DIGITS 1200
/* Halves of at most this many digits build their matrix by Lehmer's steps. */
#define GCD_HALF_BASE_DIGITS 128

typedef struct Gcd_Matrix {
  Scheme_Object *t[4]; /* (a', b') = (t0 a + t1 b, t2 a + t3 b) */
} Gcd_Matrix;

static long mag_bits(const bigdig *d, long n) { return n ? 30 * (n - 1) + bitlen32(d[n - 1]) : 0; }

static Scheme_Object *int_abs(Scheme_Object *x) {
  return num_exact_sign(x) < 0 ? scheme_bin_minus(scheme_make_integer(0), x) : x;
}

/* The rows' combinations (r0, r1) = (a r0 + b r1, c r0 + d r1), the
   coefficients any exact integers. */
static void rows_combine(Scheme_Object **r0, Scheme_Object **r1, Scheme_Object *a, Scheme_Object *b, Scheme_Object *c,
                         Scheme_Object *d) {
  Scheme_Object *x = scheme_bin_plus(scheme_bin_mult(a, *r0), scheme_bin_mult(b, *r1));
  Scheme_Object *y = scheme_bin_plus(scheme_bin_mult(c, *r0), scheme_bin_mult(d, *r1));
  *r0 = x;
  *r1 = y;
}

/* (x, y) non-negative with x >= y, their rows of m following the signs and
   the swap. */
static void settle_pair(Scheme_Object **x, Scheme_Object **y, Gcd_Matrix *m) {
  if (num_exact_sign(*x) < 0) {
    *x = int_abs(*x);
    m->t[0] = scheme_bin_minus(scheme_make_integer(0), m->t[0]);
    m->t[1] = scheme_bin_minus(scheme_make_integer(0), m->t[1]);
  }
  if (num_exact_sign(*y) < 0) {
    *y = int_abs(*y);
    m->t[2] = scheme_bin_minus(scheme_make_integer(0), m->t[2]);
    m->t[3] = scheme_bin_minus(scheme_make_integer(0), m->t[3]);
  }
  if (scheme_bin_lt(*x, *y)) {
    Scheme_Object *t = *x;
    *x = *y;
    *y = t;
    t = m->t[0];
    m->t[0] = m->t[2];
    m->t[2] = t;
    t = m->t[1];
    m->t[1] = m->t[3];
    m->t[3] = t;
  }
}

/* Digits of |x| in a fresh array of `room` digits (room >= its length). */
static bigdig *digits_copy(const Scheme_Bignum *x, long room) {
  bigdig *d = num_alloc_digits(room);
  memcpy(d, x->digits, x->len * sizeof(bigdig));
  return d;
}

/* Digits of the non-negative integer x in a fresh array of room digits. */
static bigdig *int_digits_copy(Scheme_Object *x, long room, long *n) {
  Scheme_Small_Bignum s;
  const Scheme_Bignum *b = num_as_big(x, &s);
  *n = b->len;
  return digits_copy(b, room);
}

/* (r0, r1) = (a x + b y, e x + f y) of magnitudes x, y of n digits
   (a, b, e, f below 2^31; r0 and r1 have room for n + 2 digits, and are
   neither x nor y): the two rows in the two 64-bit lanes of an SSE2
   register, each column below 2^62 with its carry. */
SIMD_ROWS static void combine_rows(const bigdig *x, const bigdig *y, long n, uint32_t a, uint32_t b, uint32_t e,
                                   uint32_t f, bigdig *r0, bigdig *r1) {
  const __m128i px = _mm_set_epi32(0, (int)e, 0, (int)a), py = _mm_set_epi32(0, (int)f, 0, (int)b);
  const __m128i mask = _mm_set_epi32(0, (int)MASK, 0, (int)MASK);
  __m128i carry = _mm_setzero_si128();
  for (long i = 0; i < n; i++) {
    __m128i t =
        _mm_add_epi64(_mm_mul_epu32(_mm_set1_epi32((int)x[i]), px), _mm_mul_epu32(_mm_set1_epi32((int)y[i]), py));
    t = _mm_add_epi64(t, carry);
    carry = _mm_srli_epi64(t, 30);
    __m128i d = _mm_and_si128(t, mask);
    r0[i] = (bigdig)_mm_cvtsi128_si32(d);
    r1[i] = (bigdig)_mm_cvtsi128_si32(_mm_srli_si128(d, 8));
  }
  __m128i lo = _mm_and_si128(carry, mask), hi = _mm_srli_epi64(carry, 30);
  r0[n] = (bigdig)_mm_cvtsi128_si32(lo);
  r1[n] = (bigdig)_mm_cvtsi128_si32(_mm_srli_si128(lo, 8));
  r0[n + 1] = (bigdig)_mm_cvtsi128_si32(hi);
  r1[n + 1] = (bigdig)_mm_cvtsi128_si32(_mm_srli_si128(hi, 8));
}

/* The cofactors of Euclid's steps as magnitudes: the matrix of any
   number of steps has the signs (+ -; - +) after an even number and
   (- +; + -) after an odd one, so a step's matrix (of the same kind)
   times it adds magnitudes: t0' = |q0| |t0| + |q1| |t2| and so on. */
typedef struct Cofactors {
  bigdig *t[4], *spare[4];
  long n[4];
  int odd;
} Cofactors;

/* T = Q T for a matrix q of Lehmer's steps (q1 > 0 after an odd number). */
static void cofactors_step(Cofactors *c, const int32_t q[4]) {
  uint32_t a = (uint32_t)(q[0] < 0 ? -q[0] : q[0]), b = (uint32_t)(q[1] < 0 ? -q[1] : q[1]);
  uint32_t e = (uint32_t)(q[2] < 0 ? -q[2] : q[2]), f = (uint32_t)(q[3] < 0 ? -q[3] : q[3]);
  /* the shorter of each pair read with zeros up to the longer's length
     (the arrays have room for the longest cofactor and two digits) */
  long n02 = c->n[0] > c->n[2] ? c->n[0] : c->n[2], n13 = c->n[1] > c->n[3] ? c->n[1] : c->n[3];
  for (int k = 0; k < 4; k++) {
    long to = k % 2 ? n13 : n02;
    memset(c->t[k] + c->n[k], 0, (to - c->n[k]) * sizeof(bigdig));
  }
  combine_rows(c->t[0], c->t[2], n02, a, b, e, f, c->spare[0], c->spare[2]);
  combine_rows(c->t[1], c->t[3], n13, a, b, e, f, c->spare[1], c->spare[3]);
  long n0 = trim(c->spare[0], n02 + 2), n2 = trim(c->spare[2], n02 + 2);
  long n1 = trim(c->spare[1], n13 + 2), n3 = trim(c->spare[3], n13 + 2);
  for (int k = 0; k < 4; k++) {
    bigdig *t = c->t[k];
    c->t[k] = c->spare[k];
    c->spare[k] = t;
  }
  c->n[0] = n0, c->n[1] = n1, c->n[2] = n2, c->n[3] = n3;
  c->odd ^= q[1] > 0;
}

/* T = (0 1; 1 -k) T for a division step's quotient k (an integer). */
static void cofactors_divide(Cofactors *c, Scheme_Object *k) {
  for (int r = 0; r < 2; r++) {
    /* t_r' = t_(r+2); t_(r+2)' = |t_r| + k |t_(r+2)| */
    Scheme_Object *low = num_make_big(1, c->t[r], c->n[r], 1), *high = num_make_big(1, c->t[r + 2], c->n[r + 2], 1);
    Scheme_Small_Bignum room;
    const Scheme_Bignum *sum = num_as_big(scheme_bin_plus(low, scheme_bin_mult(k, high)), &room);
    memcpy(c->spare[r], c->t[r + 2], c->n[r + 2] * sizeof(bigdig));
    c->n[r] = c->n[r + 2];
    memcpy(c->t[r + 2], sum->digits, sum->len * sizeof(bigdig));
    c->n[r + 2] = sum->len;
    bigdig *t = c->t[r];
    c->t[r] = c->spare[r];
    c->spare[r] = t;
  }
  c->odd ^= 1;
}

/* Lehmer's steps on a >= b while b keeps more than `stop` bits; m gets the
   steps, *ra and *rb the pair reached. */
static void half_by_steps(Scheme_Object *a, Scheme_Object *b, long stop, Gcd_Matrix *m, Scheme_Object **ra,
                          Scheme_Object **rb) {
  long nu, nv;
  bigdig *u = int_digits_copy(a, int_digits(a) + 1, &nu);
  bigdig *v = int_digits_copy(b, int_digits(a) + 1, &nv);
  /* cofactors are at most a in size */
  Cofactors c;
  long room = nu + 3;
  for (int k = 0; k < 4; k++) {
    c.t[k] = num_alloc_digits(room);
    c.spare[k] = num_alloc_digits(room);
    c.n[k] = k == 0 || k == 3;
    c.t[k][0] = 1;
  }
  c.odd = 0;
  while (mag_bits(v, nv) > stop) {
    SCHEME_USE_FUEL(nu);
    int32_t q[4];
    if (lehmer_step(u, &nu, v, &nv, q))
      cofactors_step(&c, q);
    else {
      /* (u, v) = (v, u - k v) */
      bigdig *ud = num_alloc_digits(nu), *vd = num_alloc_digits(nv);
      memcpy(ud, u, nu * sizeof(bigdig));
      memcpy(vd, v, nv * sizeof(bigdig));
      Scheme_Object *k, *r;
      scheme_bignum_divide(num_make_big(1, ud, nu, 0), num_make_big(1, vd, nv, 0), &k, &r, 1);
      bigdig *t = u;
      u = v;
      v = t;
      nu = nv;
      Scheme_Small_Bignum s;
      const Scheme_Bignum *rb_ = num_as_big(r, &s);
      memcpy(v, rb_->digits, rb_->len * sizeof(bigdig));
      nv = rb_->len;
      cofactors_divide(&c, k);
    }
  }
  for (int k = 0; k < 4; k++) {
    /* (+ -; - +) after an even number of steps */
    int neg = (k == 1 || k == 2) != c.odd;
    m->t[k] = num_make_big(!neg, c.t[k], c.n[k], 1);
  }
  *ra = num_make_big(1, u, nu, 1);
  *rb = num_make_big(1, v, nv, 1);
}

/* The low p bits of a non-negative integer. */
static Scheme_Object *low_bits(Scheme_Object *x, long p) {
  Scheme_Small_Bignum room;
  const Scheme_Bignum *b = num_as_big(x, &room);
  long whole = p / 30, n = whole + (p % 30 != 0);
  if (n >= b->len) return x;
  bigdig *d = num_alloc_digits(n);
  memcpy(d, b->digits, n * sizeof(bigdig));
  if (p % 30) d[whole] &= (1u << (p % 30)) - 1;
  return num_make_big(1, d, n, 1);
}

/* m applied to (a, b) through their tops (ta, tb) = (a, b) >> p, which m
   takes to (xa, xb): the result is (xa, xb) 2^p plus m applied to the low
   bits. */
static void apply_through_tops(Gcd_Matrix *m, Scheme_Object *a, Scheme_Object *b, long p, Scheme_Object *xa,
                               Scheme_Object *xb, Scheme_Object **ra, Scheme_Object **rb) {
  Scheme_Object *la = low_bits(a, p), *lb = low_bits(b, p);
  *ra = scheme_bin_plus(shift_int(xa, p), scheme_bin_plus(scheme_bin_mult(m->t[0], la), scheme_bin_mult(m->t[1], lb)));
  *rb = scheme_bin_plus(shift_int(xb, p), scheme_bin_plus(scheme_bin_mult(m->t[2], la), scheme_bin_mult(m->t[3], lb)));
  settle_pair(ra, rb, m);
}

/* A matrix taking a >= b (a of k bits) to a pair of about k/2 bits. */
static void half_matrix(Scheme_Object *a, Scheme_Object *b, Gcd_Matrix *m, Scheme_Object **ra, Scheme_Object **rb) {
  long k = scheme_integer_length(a), stop = k / 2 + 64;
  if (int_digits(a) <= GCD_HALF_BASE_DIGITS || scheme_integer_length(b) <= stop) {
    half_by_steps(a, b, stop, m, ra, rb);
    return;
  }
  /* the top half takes the pair to about 3k/4 bits */
  long p = k / 2;
  Scheme_Object *xa, *xb, *a1, *b1;
  half_matrix(shift_int(a, -p), shift_int(b, -p), m, &xa, &xb);
  apply_through_tops(m, a, b, p, xa, xb, &a1, &b1);
  long k1 = scheme_integer_length(a1);
  if (scheme_integer_length(b1) <= stop || k1 - k / 2 < 64) {
    *ra = a1;
    *rb = b1;
    return;
  }
  /* then the top 2 (k1 - k/2) bits of that, to about k/2 */
  long p2 = k1 - 2 * (k1 - k / 2);
  Gcd_Matrix m2;
  if (p2 > 0) {
    half_matrix(shift_int(a1, -p2), shift_int(b1, -p2), &m2, &xa, &xb);
    apply_through_tops(&m2, a1, b1, p2, xa, xb, ra, rb);
  } else
    /* the top half took no step (b far shorter than a): the tops of the
       pair would be the pair itself, so the steps go on the whole of it,
       the first a division */
    half_by_steps(a1, b1, stop, &m2, ra, rb);
  rows_combine(&m->t[0], &m->t[2], m2.t[0], m2.t[1], m2.t[2], m2.t[3]);
  rows_combine(&m->t[1], &m->t[3], m2.t[0], m2.t[1], m2.t[2], m2.t[3]);
}

/* gcd(a, b) = gcd(*ra, *rb), the pair no longer above GCD_HALVES_DIGITS in
   its shorter one (a >= b >= 0). */
static void gcd_by_halves(Scheme_Object *a, Scheme_Object *b, Scheme_Object **ra, Scheme_Object **rb) {
  while (int_digits(b) > GCD_HALVES_DIGITS) {
    long n = scheme_integer_length(a);
    if (int_digits(a) > int_digits(b) + 1) {
      Scheme_Object *r = num_int_remainder(a, b);
      a = b;
      b = r;
      continue;
    }
    long p = n / 2;
    Gcd_Matrix m;
    Scheme_Object *xa, *xb, *na, *nb;
    half_matrix(shift_int(a, -p), shift_int(b, -p), &m, &xa, &xb);
    apply_through_tops(&m, a, b, p, xa, xb, &na, &nb);
    if (scheme_integer_length(na) >= n) {
      /* no headway: one division step instead */
      Scheme_Object *r = num_int_remainder(a, b);
      a = b;
      b = r;
      continue;
    }
    a = na;
    b = nb;
  }
  *ra = a;
  *rb = b;
}

/* The gcd of two long numbers (|x| >= |y|, both longer than any number held
   in a Scheme_Small_Bignum): the halves bring them down, the rest goes on
   in scheme_bignum_gcd. Out of line, so that the compiler can see that no
   small operand on scheme_bignum_gcd's stack is ever answered. */
__attribute__((noinline)) static Scheme_Object *long_gcd(const Scheme_Bignum *x, const Scheme_Bignum *y) {
  Scheme_Object *u, *v;
  gcd_by_halves(magnitude_of(x), magnitude_of(y), &u, &v);
  if (v == scheme_make_integer(0)) return u;
  return scheme_bignum_gcd(u, v);
}

Scheme_Object *scheme_bignum_gcd(const Scheme_Object *a, const Scheme_Object *b) {
  Scheme_Small_Bignum sa, sb;
  const Scheme_Bignum *x = num_as_big(a, &sa), *y = num_as_big(b, &sb);
  if (mag_cmp(x->digits, x->len, y->digits, y->len) < 0) {
    const Scheme_Bignum *t = x;
    x = y;
    y = t;
  }
  if (!y->len) return num_make_big(1, digits_copy(x, x->len), x->len, 1);
  if (y->len > GCD_HALVES_DIGITS) return long_gcd(x, y);
  if (x->len > y->len + GCD_UNBALANCED_DIGITS) {
    /* one division brings both to the shorter's length */
    Scheme_Object *r;
    scheme_bignum_divide((Scheme_Object *)x, (Scheme_Object *)y, nullptr, &r, 0);
    const Scheme_Bignum *rb = (const Scheme_Bignum *)r;
    bigdig *v = digits_copy(rb, y->len + 1);
    return mag_gcd(digits_copy(y, y->len + 1), y->len, v, rb->len);
  }
  return mag_gcd(digits_copy(x, x->len + 1), x->len, digits_copy(y, x->len + 1), y->len);
}

/* ------------------------------------------------------------- bitwise */

/* Two's complement of an integer in n digits (n > its length). */
static void to_twos(const Scheme_Bignum *b, bigdig *out, long n) {
  memcpy(out, b->digits, b->len * sizeof(bigdig));
  memset(out + b->len, 0, (n - b->len) * sizeof(bigdig));
  if (!b->pos) {
    bigdig carry = 1;
    for (long i = 0; i < n; i++) {
      bigdig x = (~out[i] & MASK) + carry;
      out[i] = x & MASK;
      carry = x >> 30;
    }
  }
}

static Scheme_Object *from_twos(bigdig *d, long n) {
  int neg = (d[n - 1] >> 29) & 1;
  if (neg) {
    bigdig carry = 1;
    for (long i = 0; i < n; i++) {
      bigdig x = (~d[i] & MASK) + carry;
      d[i] = x & MASK;
      carry = x >> 30;
    }
  }
  return num_make_big(!neg, d, n, 1);
}

static Scheme_Object *big_bitop(const Scheme_Object *a, const Scheme_Object *b, int op) {
  const Scheme_Bignum *x = (const Scheme_Bignum *)a, *y = (const Scheme_Bignum *)b;
  long n = (x->len > y->len ? x->len : y->len) + 1;
  SCHEME_USE_FUEL(n);
  bigdig *d = num_alloc_digits(n), *e = num_alloc_digits(n);
  to_twos(x, d, n);
  to_twos(y, e, n);
  for (long i = 0; i < n; i++) d[i] = op == 0 ? (d[i] & e[i]) : op == 1 ? (d[i] | e[i]) : (d[i] ^ e[i]);
  return from_twos(d, n);
}

Scheme_Object *scheme_bignum_and(const Scheme_Object *a, const Scheme_Object *b) { return big_bitop(a, b, 0); }
Scheme_Object *scheme_bignum_or(const Scheme_Object *a, const Scheme_Object *b) { return big_bitop(a, b, 1); }
Scheme_Object *scheme_bignum_xor(const Scheme_Object *a, const Scheme_Object *b) { return big_bitop(a, b, 2); }

Scheme_Object *scheme_bignum_not(const Scheme_Object *a) {
  /* -(a + 1) */
  init_big_ones();
  const Scheme_Bignum *x = (const Scheme_Bignum *)a;
  return big_add_signed((const Scheme_Bignum *)big_minus_one, x->len ? !x->pos : 1, x, 1);
}

Scheme_Object *scheme_bignum_shift(const Scheme_Object *n, long c) {
  const Scheme_Bignum *b = (const Scheme_Bignum *)n;
  if (!b->len) return scheme_make_integer(0);
  if (c >= 0) {
    long w = c / 30;
    int s = (int)(c % 30);
    long rn = w + b->len + 1;
    SCHEME_USE_FUEL(rn);
    bigdig *d = num_alloc_digits(rn);
    memset(d, 0, rn * sizeof(bigdig));
    for (long i = 0; i < b->len; i++) {
      uint64_t v = (uint64_t)b->digits[i] << s;
      d[w + i] |= (bigdig)(v & MASK);
      d[w + i + 1] |= (bigdig)(v >> 30);
    }
    return num_make_big(b->pos, d, rn, 1);
  }
  long k = -c;
  long w = k / 30;
  int s = (int)(k % 30);
  if (w >= b->len) return scheme_make_integer(b->pos ? 0 : -1);
  long rn = b->len - w;
  SCHEME_USE_FUEL(b->len);
  int lost = 0;
  for (long i = 0; i < w; i++)
    if (b->digits[i]) {
      lost = 1;
      break;
    }
  if (s && (b->digits[w] & ((1U << s) - 1))) lost = 1;
  bigdig *d = num_alloc_digits(rn + 1);
  for (long i = 0; i < rn; i++) {
    bigdig lo = b->digits[w + i] >> s;
    bigdig hi = (s && w + i + 1 < b->len) ? ((b->digits[w + i + 1] << (30 - s)) & MASK) : 0;
    d[i] = lo | hi;
  }
  d[rn] = 0;
  if (!b->pos && lost) {
    /* round toward negative infinity: one more in magnitude */
    bigdig carry = 1;
    for (long i = 0; i <= rn && carry; i++) {
      bigdig x = d[i] + carry;
      d[i] = x & MASK;
      carry = x >> 30;
    }
    rn++;
  }
  return num_make_big(b->pos, d, rn, 1);
}

/* ---------------------------------------------------------- conversions */

long scheme_integer_length(const Scheme_Object *n) {
  if (SCHEME_INTP(n)) {
    long v = SCHEME_INT_VAL(n);
    return bitlen32((bigdig)(v < 0 ? -v : v));
  }
  const Scheme_Bignum *b = (const Scheme_Bignum *)n;
  if (!b->len) return 0;
  return 30L * (b->len - 1) + bitlen32(b->digits[b->len - 1]);
}

/* Round m * 2^e (m's top bit at bit 63, `sticky` when nonzero bits were
   dropped below m) to the nearest double, ties to even. */
double num_round_to_double(int neg, uint64_t m, long e, int sticky) {
  long E = 63 + e; /* exponent of the top bit */
  double r;
  if (E > 1023)
    r = HUGE_VAL;
  else {
    long keep = E >= -1022 ? 53 : E + 1075;
    if (keep <= 0) {
      if (keep == 0 && (m > (1ULL << 63) || sticky))
        r = ldexp(1.0, -1074);
      else
        r = 0.0;
    } else {
      int shift = (int)(64 - keep);
      uint64_t mant = m >> shift;
      uint64_t rem = m & ((1ULL << shift) - 1);
      uint64_t half = 1ULL << (shift - 1);
      if (rem > half || (rem == half && (sticky || (mant & 1)))) mant++;
      r = ldexp((double)mant, (int)(shift + e));
    }
  }
  return neg ? -r : r;
}

/* Top 64 bits of a magnitude of `bits` bits (bits >= 64), with a flag for
   any nonzero bit below them. */
uint64_t num_top_bits(const bigdig *d, long len, long bits, int *sticky) {
  long lo = bits - 64;
  uint64_t m = 0;
  for (long i = len - 1; i >= 0; i--) {
    long base = 30L * i;
    if (base + 30 <= lo) {
      if (d[i]) *sticky = 1;
      continue;
    }
    if (base >= lo)
      m |= (uint64_t)d[i] << (base - lo);
    else {
      int sh = (int)(lo - base);
      m |= d[i] >> sh;
      if (d[i] & ((1U << sh) - 1)) *sticky = 1;
    }
  }
  return m;
}

double scheme_bignum_to_double(const Scheme_Object *n) {
  const Scheme_Bignum *b = (const Scheme_Bignum *)n;
  if (!b->len) return 0.0;
  long bits = scheme_integer_length(n);
  int sticky = 0;
  uint64_t m;
  if (bits >= 64)
    m = num_top_bits(b->digits, b->len, bits, &sticky);
  else {
    m = 0;
    for (long i = b->len - 1; i >= 0; i--) m = (m << 30) | b->digits[i];
    m <<= 64 - bits;
  }
  return num_round_to_double(!b->pos, m, bits - 64, sticky);
}

double num_integer_log2(const Scheme_Object *n) {
  if (SCHEME_INTP(n)) return log2(fabs((double)SCHEME_INT_VAL(n)));
  const Scheme_Bignum *b = (const Scheme_Bignum *)n;
  long bits = scheme_integer_length(n);
  if (bits < 64) return log2(fabs(scheme_bignum_to_double(n)));
  int sticky = 0;
  uint64_t m = num_top_bits(b->digits, b->len, bits, &sticky);
  return log2((double)m) + (double)(bits - 64);
}

Scheme_Object *scheme_bignum_from_double(double d) {
  int neg = d < 0;
  double a = fabs(d);
  if (a < 1.0) return scheme_make_integer(0);
  int e;
  double f = frexp(a, &e); /* a = f * 2^e, 0.5 <= f < 1 */
  uint64_t m = (uint64_t)ldexp(f, 53);
  Scheme_Object *r = num_make_big_from_u64(!neg, m);
  long sh = e - 53;
  if (sh) {
    Scheme_Small_Bignum s;
    r = scheme_bignum_shift((Scheme_Object *)num_as_big(r, &s), sh);
  }
  return r;
}


/* '0'..'9' as 0..9, 'a'..'z' and 'A'..'Z' as 10..35, 99 for the rest; a
   row per 16 character codes. */
const unsigned char num_digit_values[256] = {
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
    99, 99, 99, 99, 99, 99, 99, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
    32, 33, 34, 35, 99, 99, 99, 99, 99, 99, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
    29, 30, 31, 32, 33, 34, 35, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

/* ------------------------------------------ divide-and-conquer radix */

/* Long numbers convert to and from text by halves: a number is split by a
   power radix^(c 2^k) into two halves of equal text length, each converted
   on its own. The powers, and for division their reciprocals, are made once
   per conversion (the shorter decimal ones are kept between conversions).
   Quotients by a power use its reciprocal (Barrett): two products instead
   of a long division. The longest decimal texts take no quotients below
   the top (the scaled remainder tree further down). */

#define POW_LEVELS 32
/* Numbers of at most this many digits use the one-pass methods (measured:
   above it, a split by a cached power and its reciprocal is the cheaper). */
#define PLAIN_TEXT_DIGITS 60
#define PLAIN_PRINT_DIGITS 60

typedef struct Radix_Powers {
  int radix;
  long chunk;          /* c: digits of radix^c below 2^30 */
  Scheme_Object **pow; /* pow[k] = radix^(c 2^k) */
  Scheme_Object **inv; /* floor(2^(2 bits(pow[k])) / pow[k]) */
  int once;            /* the level divided by only once (the top), or -1 */
} Radix_Powers;

/* Decimal powers kept between conversions: up to 10^(9 2^13), 30 KB. The
   longer ones belong to one conversion, so that printing a huge number
   does not hold memory of its size afterwards. */
#define KEPT_POW_LEVELS 14
static Scheme_Object *dec_pow[KEPT_POW_LEVELS], *dec_inv[KEPT_POW_LEVELS];
static int dec_registered;

static Scheme_Object *shift_int(Scheme_Object *x, long c) {
  Scheme_Small_Bignum room;
  if (x == scheme_make_integer(0)) return x;
  return scheme_bignum_shift((Scheme_Object *)num_as_big(x, &room), c);
}

static Scheme_Object *power_of_two(long e) { return shift_int(scheme_make_integer(1), e); }

static void radix_powers_init(Radix_Powers *rp, int radix, Scheme_Object **pow, Scheme_Object **inv) {
  rp->radix = radix;
  rp->chunk = 0;
  long v = 1;
  while (v <= (long)(BASE / radix)) {
    v *= radix;
    rp->chunk++;
  }
  rp->pow = pow;
  rp->inv = inv;
  rp->once = -1;
  if (!pow[0]) pow[0] = scheme_make_integer(v);
}

/* pow and inv: POW_LEVELS entries of the caller's, filled from the kept
   decimal powers when radix is 10, else empty. */
static void radix_powers(Radix_Powers *rp, int radix, Scheme_Object **pow, Scheme_Object **inv) {
  memset(pow, 0, sizeof(Scheme_Object *) * POW_LEVELS);
  memset(inv, 0, sizeof(Scheme_Object *) * POW_LEVELS);
  if (radix == 10) {
    if (!dec_registered) {
      REGISTER_SO(dec_pow);
      REGISTER_SO(dec_inv);
      dec_registered = 1;
    }
    memcpy(pow, dec_pow, sizeof(dec_pow));
    memcpy(inv, dec_inv, sizeof(dec_inv));
  }
  radix_powers_init(rp, radix, pow, inv);
}

static void keep_powers(const Radix_Powers *rp) {
  if (rp->radix != 10) return;
  memcpy(dec_pow, rp->pow, sizeof(dec_pow));
  memcpy(dec_inv, rp->inv, sizeof(dec_inv));
}

static Scheme_Object *pow_at(Radix_Powers *rp, int k) {
  if (!rp->pow[k]) rp->pow[k] = scheme_bin_mult(pow_at(rp, k - 1), pow_at(rp, k - 1));
  return rp->pow[k];
}

/* floor(2^(2n) / d) for d of n bits: Newton's step from the reciprocal of
   d's top half (or from that of d's square root, when known), then a few
   unit corrections. */
static Scheme_Object *reciprocal(Scheme_Object *d, Scheme_Object *root_inv, long m) {
  long n = scheme_integer_length(d);
  Scheme_Object *two_2n = power_of_two(2 * n);
  if (n <= 30 * PLAIN_TEXT_DIGITS) return scheme_bin_quotient(two_2n, d);
  /* x0 = rh 2^(n-h) from the top h bits; e = 2^(2n) - d x0 is about n/2
     bits long, so every product here has a half-length operand */
  long h = n / 2 + 8;
  Scheme_Object *rh;
  if (root_inv) {
    /* d = p^2, p of m bits, root_inv = floor(2^(2m) / p): its square,
       scaled, is within 2^(1-m) of 2^(2h) / (d's top h bits), close enough
       for one step */
    rh = shift_int(scheme_bin_mult(root_inv, root_inv), n + h - 4 * m);
  } else
    rh = reciprocal(shift_int(d, h - n), nullptr, 0);
  Scheme_Object *e = scheme_bin_minus(two_2n, shift_int(scheme_bin_mult(d, rh), n - h));
  /* rh e / 2^(n+h) from e's top bits: those below 2^(n-8) move it by
     less than 2^-7 */
  Scheme_Object *step = shift_int(scheme_bin_mult(rh, shift_int(e, 8 - n)), -(h + 8));
  Scheme_Object *x = scheme_bin_plus(shift_int(rh, n - h), step);
  e = scheme_bin_minus(e, scheme_bin_mult(d, step));
  settle_quotient(&x, &e, d);
  return x;
}

/* q, r of a (non-negative, below 2^(2 bits(pow[k]))) by pow[k]. */
/* Powers of fewer limbs than this divide by the columns of their products
   that matter (measured: below it, column products beat the split ones). */
#define SHORT_POWER_DIGITS 1024

/* Short operands of divide_by_power: of each product only the columns
   that matter. The quotient's estimate is the product's top part, which
   the columns more than two below its lowest digit change by at most one
   unit (it stays an estimate from below); the remainder, below 4 d, is
   known from its low digits, so the product q d is needed only modulo
   those. */
static void divide_by_short_power(Scheme_Object *a, Scheme_Object *d, Scheme_Object *inv, long n, Scheme_Object **q,
                                  Scheme_Object **r) {
  Scheme_Small_Bignum s1, s2, s3;
  const Scheme_Bignum *t = num_as_big(shift_int(a, 1 - n), &s1), *iv = num_as_big(inv, &s2);
  long nt = t->len, ni = iv->len, from = (n + 1) / 30 - 2;
  if (from < 0) from = 0;
  bigdig *p = num_alloc_digits(nt + ni);
  memset(p, 0, (nt + ni) * sizeof(bigdig));
  if (nt && ni) {
    if (nt >= ni)
      p[nt + ni - 1] = (bigdig)mag_mul_columns(t->digits, nt, iv->digits, ni, p, from, nt + ni - 1);
    else
      p[nt + ni - 1] = (bigdig)mag_mul_columns(iv->digits, ni, t->digits, nt, p, from, nt + ni - 1);
  }
  Scheme_Object *qq = shift_int(num_make_big(1, p, nt + ni, 1), -(n + 1));
  /* r = a - q d modulo 2^(30 m), 30 m >= n + 3 */
  long m = (n + 3) / 30 + 1;
  const Scheme_Bignum *qb = num_as_big(qq, &s1), *db = num_as_big(d, &s2), *ab = num_as_big(a, &s3);
  bigdig *low = num_alloc_digits(m + 1);
  memset(low, 0, (m + 1) * sizeof(bigdig));
  /* a power of ten ends in zero limbs (it is a multiple of 2^e): the
     product's columns below them are zero, and the rest is q times the
     limbs above them */
  long z = 0;
  while (z < db->len - 1 && z < m && !db->digits[z]) z++;
  const bigdig *dz = db->digits + z;
  long ndz = db->len - z;
  if (qb->len) {
    if (qb->len >= ndz)
      mag_mul_columns(qb->digits, qb->len, dz, ndz, low + z, 0, m - z);
    else
      mag_mul_columns(dz, ndz, qb->digits, qb->len, low + z, 0, m - z);
  }
  int32_t borrow = 0;
  for (long i = 0; i < m; i++) {
    int32_t x = (int32_t)(i < ab->len ? ab->digits[i] : 0) - (int32_t)low[i] - borrow;
    borrow = x < 0;
    low[i] = (bigdig)(x & MASK);
  }
  Scheme_Object *rr = num_make_big(1, low, m, 1);
  while (!scheme_bin_lt(rr, d)) {
    rr = scheme_bin_minus(rr, d);
    qq = scheme_bin_plus(qq, scheme_make_integer(1));
  }
  *q = qq;
  *r = rr;
}

static Scheme_Object *scaled_quotient(Scheme_Object *x, Scheme_Object *d, Scheme_Object *r, long e, long rho, long p);

static Scheme_Object *inverse_at(Radix_Powers *rp, int k) {
  if (!rp->inv[k])
    rp->inv[k] = k > 0 && rp->inv[k - 1]
                     ? reciprocal(pow_at(rp, k), rp->inv[k - 1], scheme_integer_length(pow_at(rp, k - 1)))
                     : reciprocal(pow_at(rp, k), nullptr, 0);
  return rp->inv[k];
}

/* An estimate q of a quotient by d with its remainder r, off by at most
   a few hundred units, settled: the units beyond two from r's and d's top
   bits, the rest one at a time. */
static void settle_far(Scheme_Object **q, Scheme_Object **r, Scheme_Object *d) {
  long D = scheme_integer_length(d);
  if (D > 20 && scheme_integer_length(*r) < D + 9) {
    /* 20 bits of each: c is below r / d, by one unit at most beyond
       r / d 2^-19 */
    long rt = SCHEME_INT_VAL(shift_int(*r, 20 - D)), dt = SCHEME_INT_VAL(shift_int(d, 20 - D));
    Scheme_Object *c = scheme_make_integer(rt / (dt + 1));
    if (c != scheme_make_integer(0)) {
      *q = scheme_bin_plus(*q, c);
      *r = scheme_bin_minus(*r, scheme_bin_mult(c, d));
    }
  }
  settle_quotient(q, r, d);
}

/* Powers of this many limbs or more divided by once take divide_by_square
   (measured: below it, the reciprocal costs less than the difference). */
#define ONCE_POWER_DIGITS 1000
/* A kept power divided by once this many times has its reciprocal made
   at the next time: each such division costs about a quarter of the
   reciprocal more than one by it (measured). */
#define ONCE_DIVISIONS 4
static int once_divisions[KEPT_POW_LEVELS];

/* q, r of a (below pow[k]^2) by pow[k] = p^2 without pow[k]'s reciprocal:
   inv[k - 1] squared is 2^(4m) / p^2 (m the bits of p) to m - 2 bits,
   enough for a quotient to twice that by one correction (see
   scaled_quotient). The cheaper way for a power divided by once: its
   reciprocal costs more than the division. */
static void divide_by_square(Radix_Powers *rp, int k, Scheme_Object *a, Scheme_Object **q, Scheme_Object **r) {
  Scheme_Object *d = pow_at(rp, k), *ip = inverse_at(rp, k - 1);
  long m = scheme_integer_length(pow_at(rp, k - 1));
  Scheme_Object *qq = scaled_quotient(a, d, scheme_bin_mult(ip, ip), 4 * m, m - 2, 0);
  Scheme_Object *rr = estimate_remainder(a, qq, d);
  settle_far(&qq, &rr, d);
  *q = qq;
  *r = rr;
}

static void divide_by_power(Radix_Powers *rp, int k, Scheme_Object *a, Scheme_Object **q, Scheme_Object **r) {
  Scheme_Object *d = pow_at(rp, k);
  if (!rp->inv[k] && k == rp->once && int_digits(d) >= ONCE_POWER_DIGITS &&
      (rp->radix != 10 || k >= KEPT_POW_LEVELS || once_divisions[k]++ < ONCE_DIVISIONS)) {
    divide_by_square(rp, k, a, q, r);
    return;
  }
  inverse_at(rp, k);
  long n = scheme_integer_length(d);
  if (int_digits(d) < SHORT_POWER_DIGITS) {
    divide_by_short_power(a, d, rp->inv[k], n, q, r);
    return;
  }
  /* the top n + 1 bits of a suffice: the quotient is at most 2 short */
  Scheme_Object *qq = shift_int(scheme_bin_mult(shift_int(a, 1 - n), rp->inv[k]), -(n + 1));
  Scheme_Object *rr = estimate_remainder(a, qq, d);
  while (!scheme_bin_lt(rr, d)) {
    rr = scheme_bin_minus(rr, d);
    qq = scheme_bin_plus(qq, scheme_make_integer(1));
  }
  *q = qq;
  *r = rr;
}

static long int_digits(Scheme_Object *x) { return SCHEME_INTP(x) ? 1 : ((Scheme_Bignum *)x)->len; }

/* "00".."99": two characters per lookup when a 9-digit chunk is written. */
static const char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/* The 9 characters of r < 10^9, ending just before `end`. */
static inline void put_chunk(char *end, uint32_t r) {
  for (int k = 0; k < 4; k++) {
    memcpy(end - 2, two_digits + 2 * (r % 100), 2);
    end -= 2;
    r /= 100;
  }
  end[-1] = (char)('0' + r);
}

#define DEC_CHUNK 1000000000U
/* Magnitudes up to this many digits are copied on the stack for printing. */
#define STACK_TEXT_DIGITS 256

/* Chunks peeled per sweep in emit_digits (measured: six divisions in
   flight beat three). */
#define SWEEP_CHUNKS 6

/* Exactly `width` decimal characters of the magnitude d[0..len) (below
   10^width, width a multiple of 9), leading zeros included. Each sweep over
   the digits divides by 10^9 SWEEP_CHUNKS times over, each division one
   digit behind the one before, so that their divide instructions overlap;
   the remainders are the next SWEEP_CHUNKS chunks from the right. */
static void emit_digits(const bigdig *src, long len, char *out, long width) {
  bigdig room[STACK_TEXT_DIGITS];
  bigdig *d = len <= STACK_TEXT_DIGITS ? room : num_alloc_digits(len);
  memcpy(d, src, len * sizeof(bigdig));
  len = trim(d, len);
  char *end = out + width;
  SCHEME_USE_FUEL(len);
  while (len && end - out >= 9 * SWEEP_CHUNKS) {
    uint32_t r[SWEEP_CHUNKS] = {0};
    for (long i = len - 1; i >= 0; i--) {
      uint32_t q = d[i];
      for (int c = 0; c < SWEEP_CHUNKS; c++) q = div_2by1(r[c] >> 2, (r[c] << 30) | q, DEC_CHUNK, &r[c]);
      d[i] = q;
    }
    for (int c = 0; c < SWEEP_CHUNKS; c++, end -= 9) put_chunk(end, r[c]);
    while (len && !d[len - 1]) len--;
  }
  while (len && end > out) {
    put_chunk(end, num_mag_div_small(d, len, DEC_CHUNK));
    end -= 9;
    len = trim(d, len);
  }
  memset(out, '0', end - out);
}

static void emit_plain(Scheme_Object *x, char *out, long width) {
  Scheme_Small_Bignum room;
  const Scheme_Bignum *b = num_as_big(x, &room);
  emit_digits(b->digits, b->len, out, width);
}

/* Exactly `width` = 9 * 2^(k+1) characters of x < pow[k]^2. */
static void emit_decimal(Radix_Powers *rp, Scheme_Object *x, int k, char *out, long width) {
  if (k < 0 || int_digits(x) <= PLAIN_PRINT_DIGITS) {
    emit_plain(x, out, width);
    return;
  }
  if (scheme_bin_lt(x, pow_at(rp, k))) {
    /* the top half is all zeros: no division */
    memset(out, '0', width / 2);
    emit_decimal(rp, x, k - 1, out + width / 2, width / 2);
    return;
  }
  Scheme_Object *q, *r;
  divide_by_power(rp, k, x, &q, &r);
  emit_decimal(rp, q, k - 1, out, width / 2);
  emit_decimal(rp, r, k - 1, out + width / 2, width / 2);
}

/* Long decimal texts by a scaled remainder tree: no division below the
   top. x < 10^W becomes once the fraction a = x / 10^W in fixed point;
   a node holding the fraction a of a block of 2m digits finds its high
   half as the integer part of a 10^m, and its low half's fraction as the
   fractional part, by one product with the kept power 10^m; the high half
   goes on from a itself, cut to the precision it needs. Leaves make their
   9-digit chunks one by one, each a product of the fraction by 10^9.

   Every cut (and every wrapped product, see emit_tree) moves a node's
   text off the exact value a 10^W by a few units at most, either way, and
   a text of at least 30 characters is known modulo 2^30 from its last 30
   (10^30 is a multiple of 2^30). So after a high half is written, the
   integer part's lowest limb tells exactly how far its text is off, and
   that amount is added in or taken off; likewise the whole text against
   x's lowest limb. The digits are exact for every input; guard bits only
   make such corrections rare. */

/* Numbers of more than this many limbs print by the tree (measured). */
#define TREE_PRINT_DIGITS 20000
/* Blocks of at most this many characters are leaves (measured; at least
   36, so that a high half holds the 30 characters its correction reads). */
#define TREE_LEAF_CHARS 288
/* Nodes whose product wraps modulo 2^(30 L) - 1 take it that way from
   this L up (measured). */
#define TREE_WRAP_DIGITS 512
/* Nodes whose power has fewer limbs than this take only the columns they
   read (measured). */
#define TREE_COLUMN_DIGITS 512

/* Limbs of the fraction of a block of `width` decimal digits: its
   width log2(10) bits (3.321929 is just above) and 16 guard bits, so that
   a cut to that length moves the block's text by 2^-16 of a unit. */
static long fraction_limbs(long width) {
  return (long)(((long long)width * 3321929 + 999999) / 1000000 + 16 + 29) / 30;
}

/* The `width` characters (a multiple of 9) of floor(f 10^width) for the
   fraction f[0..n) / 2^(30 n), f changed: two chunks per sweep over the
   limbs, the second product one limb behind the first. A limb is dropped
   once the rest holds more bits than the digits still to come need, so
   that each cut moves the text by a sixteenth of a unit at most. */
static void emit_fraction_chunks(bigdig *f, long n, char *out, long width) {
  long lo = 0;
  SCHEME_USE_FUEL(n * width / 18 + 1);
  for (long at = 0; at < width; at += 18) {
    long need = (long)(((long long)(width - at) * 3321929 + 999999) / 1000000) + 4;
    while (30 * (n - lo - 1) >= need) lo++;
    uint64_t c1 = 0, c2 = 0;
    for (long i = lo; i < n; i++) {
      uint64_t t = (uint64_t)f[i] * DEC_CHUNK + c1;
      c1 = t >> 30;
      uint64_t u = (t & MASK) * DEC_CHUNK + c2;
      c2 = u >> 30;
      f[i] = (bigdig)(u & MASK);
    }
    put_chunk(out + at + 9, (uint32_t)c1);
    if (at + 9 < width) put_chunk(out + at + 18, (uint32_t)c2);
  }
}

/* Adds to the text out[0..width) (width >= 30) the difference, known to
   be below 2^29 in size, between `low` and the text's value, modulo 2^30:
   afterwards the text's value is `low` modulo 2^30. */
static void correct_text(char *out, long width, bigdig low) {
  uint32_t v = 0;
  for (long i = width - 30; i < width; i++) v = v * 10 + (uint32_t)(out[i] - '0');
  int32_t d = (int32_t)((low - v) & MASK);
  if (d >= (1 << 29)) d -= 1 << 30;
  long i = width - 1;
  if (d > 0) {
    for (uint32_t carry = (uint32_t)d; carry && i >= 0; i--) {
      uint32_t t = (uint32_t)(out[i] - '0') + carry;
      out[i] = (char)('0' + t % 10);
      carry = t / 10;
    }
  } else if (d < 0) {
    for (uint32_t borrow = (uint32_t)-d; borrow && i >= 0; i--) {
      uint32_t c = (uint32_t)(out[i] - '0'), take = borrow % 10;
      borrow /= 10;
      if (c < take) {
        c += 10;
        borrow++;
      }
      out[i] = (char)('0' + c - take);
    }
  }
}

/* The 9 2^(k+1) characters of a block from its fraction f[0..n). */
static void emit_tree(Radix_Powers *rp, bigdig *f, long n, int k, char *out) {
  long width = rp->chunk << (k + 1), half = width / 2;
  long nf = trim(f, n);
  if (!nf) {
    memset(out, '0', width);
    return;
  }
  if (width <= TREE_LEAF_CHARS) {
    emit_fraction_chunks(f, n, out, width);
    return;
  }
  Scheme_Small_Bignum room;
  const Scheme_Bignum *p = num_as_big(pow_at(rp, k), &room);
  long np = p->len, nc = fraction_limbs(half);
  /* z = f 10^half: its integer part from limb n up, the low half's
     fraction the top nc limbs below. Of the integer part only the lowest
     limb is read: long blocks take z modulo 2^(30 L) - 1 (L a power of
     two above n), from a transform of half the length, where the limbs
     from L up wrap onto the lowest ones, below those read. The carry out
     of the top, left out, moves what is read by a unit of its last limb
     at most. */
  long L = 1;
  while (L <= n) L <<= 1;
  bigdig *z = num_alloc_digits((n + np + 1 > L ? n + np + 1 : L));
  long long wrap;
  if (np < TREE_COLUMN_DIGITS && nf >= np) {
    /* short operands: only the columns read, and three below them whose
       carries count (those further down move what is read by less than
       a unit of its last limb) */
    long from = n - nc - 3 > 0 ? n - nc - 3 : 0, to = nf + np - 1 < n + 1 ? nf + np - 1 : n + 1;
    memset(z, 0, (n + np + 1) * sizeof(bigdig));
    if (from < to) z[to] = (bigdig)mag_mul_columns(f, nf, p->digits, np, z, from, to);
  } else if (L < TREE_WRAP_DIGITS || np + nc > L || !mag_mul_fft(f, nf, p->digits, np, z, L, &wrap)) {
    mag_mul_any(f, nf, p->digits, np, z);
    memset(z + nf + np, 0, (n + 1 - nf) * sizeof(bigdig));
  }
  emit_tree(rp, f + n - nc, nc, k - 1, out);
  correct_text(out, half, z[n]);
  emit_tree(rp, z + n - nc, nc, k - 1, out + half);
}

/* x 2^p / d (0 <= x < d) within a few units, from r ~ 2^e / d known to
   rho bits, rho at least half of the quotient's length: a quotient to rho
   bits, then one correction by its remainder (Karp and Markstein), so
   that no reciprocal of d's whole length is made. */
static Scheme_Object *scaled_quotient(Scheme_Object *x, Scheme_Object *d, Scheme_Object *r, long e, long rho, long p) {
  long s = scheme_integer_length(x) - rho - 8, v = scheme_integer_length(r) - rho - 8;
  if (s < 0) s = 0;
  if (v < 0) v = 0;
  Scheme_Object *rt = shift_int(r, -v);
  /* q ~ x 2^p / d to rho bits, as qt 2^t */
  Scheme_Object *q = shift_int(scheme_bin_mult(shift_int(x, -s), rt), s + v + p - e);
  long t = scheme_integer_length(q) - rho - 8;
  if (t < 0) t = 0;
  Scheme_Object *qt = shift_int(q, -t);
  /* m = x 2^(p - t) - qt d = d (x 2^p / d - qt 2^t) / 2^t, about rho bits
     shorter than its terms */
  Scheme_Object *m = estimate_remainder(shift_int(x, p - t), qt, d);
  long u = scheme_integer_length(m) - rho - 16;
  if (u < 0) u = 0;
  Scheme_Object *step = shift_int(scheme_bin_mult(shift_int(m, -u), rt), u + v + t - e);
  return scheme_bin_plus(shift_int(qt, t), step);
}

/* x / d as the fraction f[0..n) (see scaled_quotient). */
static void fraction_of(Scheme_Object *x, Scheme_Object *d, Scheme_Object *r, long e, long rho, bigdig *f, long n) {
  Scheme_Object *a = scaled_quotient(x, d, r, e, rho, 30 * n);
  memset(f, 0, n * sizeof(bigdig));
  if (num_exact_sign(a) <= 0) return;
  Scheme_Small_Bignum room;
  const Scheme_Bignum *ab = num_as_big(a, &room);
  if (ab->len > n) /* just below 1 */
    for (long i = 0; i < n; i++) f[i] = MASK;
  else
    memcpy(f, ab->digits, ab->len * sizeof(bigdig));
}

/* Decimal text of x < pow[k]^2 by the tree, into out (9 2^(k+1)
   characters). */
static void decimal_by_tree(Radix_Powers *rp, Scheme_Object *x, int k, char *out) {
  long width = rp->chunk << (k + 1), n = fraction_limbs(width);
  /* r ~ 2^(bits + h) / d to h bits, h half the quotient's length, which
     x's leading zeros in the block make shorter than d's */
  Scheme_Object *d = pow_at(rp, k + 1);
  long bits = scheme_integer_length(d);
  long h = (30 * n - bits + scheme_integer_length(x)) / 2 + 32;
  if (h > bits) h = bits;
  Scheme_Object *r = approx_reciprocal(shift_int(d, h - bits), h);
  bigdig *f = num_alloc_digits(n);
  fraction_of(x, d, r, bits + h, h - 4, f, n);
  emit_tree(rp, f, n, k, out);
  Scheme_Small_Bignum room;
  const Scheme_Bignum *xb = num_as_big(x, &room);
  correct_text(out, width, xb->len ? xb->digits[0] : 0);
}

/* Decimal text of a long magnitude; *n receives its length. The tree
   serves numbers above TREE_PRINT_DIGITS when `tree` is set. */
static char *decimal_text(const Scheme_Bignum *b, long *n, int tree) {
  Radix_Powers rp;
  Scheme_Object *pow[POW_LEVELS], *inv[POW_LEVELS];
  radix_powers(&rp, 10, pow, inv);
  bigdig *d = num_alloc_digits(b->len);
  memcpy(d, b->digits, b->len * sizeof(bigdig));
  Scheme_Object *x = num_make_big(1, d, b->len, 1);
  long bits = scheme_integer_length(x);
  int k = 0;
  while (bits > 2 * scheme_integer_length(pow_at(&rp, k)) - 2) k++;
  long width = rp.chunk << (k + 1);
  char *buf = (char *)GC_alloc_ptrfree(width + 2);
  rp.once = k;
  if (tree && b->len > TREE_PRINT_DIGITS)
    decimal_by_tree(&rp, x, k, buf);
  else
    emit_decimal(&rp, x, k, buf, width);
  keep_powers(&rp);
  buf[width] = 0;
  long z = 0;
  while (z < width - 1 && buf[z] == '0') z++;
  /* the text starts its block: strings keep the pointer, and only a
     block's first byte keeps it alive */
  memmove(buf, buf + z, width - z + 1);
  *n = width - z;
  return buf;
}

char *num_decimal_text_by_division(const Scheme_Object *n) {
  Scheme_Small_Bignum room;
  const Scheme_Bignum *b = num_as_big(n, &room);
  long len;
  if (b->len > PLAIN_PRINT_DIGITS) return decimal_text(b, &len, 0);
  const char *t = scheme_bignum_to_string((const Scheme_Object *)b, 10);
  if (*t == '-') t++;
  len = (long)strlen(t);
  char *r = (char *)GC_alloc_ptrfree(len + 1);
  memcpy(r, t, len + 1);
  return r;
}

void num_correct_decimal_text(char *text, long width, unsigned low) { correct_text(text, width, (bigdig)low); }

/* Non-negative value of n digits (all valid) at one chunk per pass. */
static Scheme_Object *read_plain(const char *str, long n, int radix) {
  long cap = n / 8 + 2, len = 0;
  bigdig *d = num_alloc_digits(cap);
  long k = 0;
  while (k < n) {
    bigdig chunk = 0, mul = 1;
    while (k < n && mul <= (1U << 30) / (unsigned)radix) {
      chunk = chunk * radix + num_digit_value(str[k]);
      mul *= radix;
      k++;
    }
    SCHEME_USE_FUEL(len);
    uint64_t carry = chunk;
    for (long j = 0; j < len; j++) {
      uint64_t t = (uint64_t)d[j] * mul + carry;
      d[j] = (bigdig)(t & MASK);
      carry = t >> 30;
    }
    while (carry) {
      if (len == cap) {
        bigdig *nd = num_alloc_digits(cap * 2);
        memcpy(nd, d, len * sizeof(bigdig));
        d = nd;
        cap *= 2;
      }
      d[len++] = (bigdig)(carry & MASK);
      carry >>= 30;
    }
  }
  return num_make_big(1, d, len, 1);
}

/* Non-negative value of n digits (all valid) in radix 2^bits: each digit's
   bits go straight into the limbs, from the last digit up. */
static Scheme_Object *read_power_of_two(const char *str, long n, int bits) {
  long len = (n * bits + 29) / 30;
  bigdig *d = num_alloc_digits(len);
  uint64_t window = 0;
  int held = 0; /* bits in window */
  long at = 0;
  SCHEME_USE_FUEL(len);
  for (long k = n - 1; k >= 0; k--) {
    window |= (uint64_t)num_digit_value(str[k]) << held;
    held += bits;
    if (held >= 30) {
      d[at++] = (bigdig)(window & MASK);
      window >>= 30;
      held -= 30;
    }
  }
  if (held) d[at++] = (bigdig)window;
  return num_make_big(1, d, at, 1);
}

/* The same by halves: high part times radix^(c 2^k), plus the low part. */
static Scheme_Object *read_halves(Radix_Powers *rp, const char *str, long n) {
  if (n <= rp->chunk * PLAIN_TEXT_DIGITS) return read_plain(str, n, rp->radix);
  int k = 0;
  while ((rp->chunk << (k + 1)) < n) k++;
  long m = rp->chunk << k; /* m < n <= 2m */
  Scheme_Object *hi = read_halves(rp, str, n - m);
  Scheme_Object *lo = read_halves(rp, str + n - m, m);
  return scheme_bin_plus(scheme_bin_mult(hi, pow_at(rp, k)), lo);
}

/* -------------------------------------------------------------- text */

/* The characters of every group of two hexadecimal or octal digits, or
   of eight binary ones, most significant first: made once per radix. */
static char hex_groups[256 * 2], octal_groups[64 * 2], binary_groups[256 * 8];

static const char *digit_groups(int radix) {
  const char *digits = "0123456789abcdef";
  if (radix == 2) {
    if (!binary_groups[0])
      for (int e = 0; e < 256; e++)
        for (int k = 0; k < 8; k++) binary_groups[8 * e + k] = digits[(e >> (7 - k)) & 1];
    return binary_groups;
  }
  int bits = radix == 8 ? 3 : 4;
  char *t = radix == 8 ? octal_groups : hex_groups;
  if (!t[0])
    for (int e = 0; e < 1 << (2 * bits); e++) {
      t[2 * e] = digits[e >> bits];
      t[2 * e + 1] = digits[e & ((1 << bits) - 1)];
    }
  return t;
}

char *scheme_bignum_to_string(const Scheme_Object *n, int radix) {
  Scheme_Small_Bignum room;
  const Scheme_Bignum *b = num_as_big(n, &room);
  if (radix != 2 && radix != 8 && radix != 10 && radix != 16)
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, scheme_make_integer(radix), "bad bignum radix (%d)", radix);
  if (!b->len) {
    char *s = (char *)GC_alloc_ptrfree(2);
    s[0] = '0';
    s[1] = 0;
    return s;
  }
  if (radix == 10 && b->len > PLAIN_PRINT_DIGITS) {
    long n;
    char *t = decimal_text(b, &n, 1);
    if (b->pos) return t;
    char *r = (char *)GC_alloc_ptrfree(n + 2);
    r[0] = '-';
    memcpy(r + 1, t, n + 1);
    return r;
  }
  if (radix == 10) {
    /* 9 (len + len / 32 + 1) characters hold the 9.04 len + 1 digits */
    long width = 9 * (b->len + b->len / 32 + 1);
    char *buf = (char *)GC_alloc_ptrfree(width + 2);
    emit_digits(b->digits, b->len, buf + 1, width);
    long z = 1;
    while (z < width && buf[z] == '0') z++;
    if (!b->pos) buf[--z] = '-';
    /* the text starts its block (see decimal_text) */
    memmove(buf, buf + z, width + 1 - z);
    buf[width + 1 - z] = 0;
    return buf;
  }
  /* Each digit's k bits come straight from the limbs, lowest digit first,
     through a window that holds the bits not yet printed: a group of
     digits whose bits straddle two limbs takes the next limb in before it
     is cut. Groups of two hexadecimal or octal digits, or of eight binary
     ones, are looked up whole. */
  int bits = radix == 2 ? 1 : radix == 8 ? 3 : 4, per = radix == 2 ? 8 : 2, group = bits * per;
  const char *table = digit_groups(radix);
  long count = (scheme_integer_length((Scheme_Object *)b) + bits - 1) / bits;
  long sign = !b->pos;
  char *buf = (char *)GC_alloc_ptrfree(sign + count + 1);
  char *out = buf + sign + count;
  *out = 0;
  uint64_t window = 0;
  int held = 0; /* bits in window; those above are zero */
  long next = 0, left = count;
  for (; left >= per; left -= per) {
    if (held < group && next < b->len) {
      window |= (uint64_t)b->digits[next++] << held;
      held += 30;
    }
    out -= per;
    memcpy(out, table + per * (long)(window & ((1U << group) - 1)), per);
    window >>= group;
    held -= group;
  }
  for (; left > 0; left--) {
    if (held < bits && next < b->len) {
      window |= (uint64_t)b->digits[next++] << held;
      held += 30;
    }
    *--out = "0123456789abcdef"[window & ((1U << bits) - 1)];
    window >>= bits;
    held -= bits;
  }
  if (sign) buf[0] = '-';
  return buf;
}

Scheme_Object *scheme_read_bignum(const char *str, int offset, int radix) {
  if (radix < 0 || radix > 16) return scheme_false;
  int neg = 0;
  long i = offset;
  while (str[i] == '+' || str[i] == '-') {
    if (str[i] == '-') neg = !neg;
    i++;
  }
  long n = (long)strlen(str + i);
  if (!n) return scheme_false;
  if (radix == 10 && n < 10) {
    long v = 0;
    for (long k = 0; k < n; k++) {
      char c = str[i + k];
      if (c < '0' || c > '9') return scheme_false;
      v = v * 10 + (c - '0');
    }
    return scheme_make_integer(neg ? -v : v);
  }
  if (radix < 2) {
    /* only zeros can be digits */
    for (long k = 0; k < n; k++)
      if (num_digit_value(str[i + k]) >= radix) return scheme_false;
    return scheme_make_integer(0);
  }
  for (long k = 0; k < n; k++)
    if (num_digit_value(str[i + k]) >= radix) return scheme_false;
  Scheme_Object *v;
  if (radix == 2 || radix == 8 || radix == 16)
    v = read_power_of_two(str + i, n, radix == 2 ? 1 : radix == 8 ? 3 : 4);
  else if (n <= 9 * PLAIN_TEXT_DIGITS)
    v = read_plain(str + i, n, radix);
  else {
    Radix_Powers rp;
    Scheme_Object *pow[POW_LEVELS], *inv[POW_LEVELS];
    radix_powers(&rp, radix, pow, inv);
    v = read_halves(&rp, str + i, n);
    keep_powers(&rp);
  }
  return neg ? scheme_bin_minus(scheme_make_integer(0), v) : v;
}

/* Newton's iteration from above; exact when n is a perfect square. */
Scheme_Object *scheme_integer_sqrt(const Scheme_Object *n) {
  long b = scheme_integer_length(n);
  if (!b) return scheme_make_integer(0);
  if (SCHEME_INTP(n)) {
    long v = SCHEME_INT_VAL(n);
    long r = (long)sqrt((double)v);
    while (r * r > v) r--;
    while ((r + 1) * (r + 1) <= v) r++;
    if (r * r == v) return scheme_make_integer(r);
    return scheme_make_double(sqrt((double)v));
  }
  Scheme_Object *r = scheme_bignum_shift(scheme_make_bignum(1), (b + 1) / 2);
  Scheme_Object *nn = (Scheme_Object *)n;
  for (;;) {
    Scheme_Object *e = scheme_bin_quotient(scheme_bin_plus(nn, scheme_bin_mult(r, r)), scheme_bin_plus(r, r));
    if (scheme_bin_eq(e, r)) {
      if (scheme_bin_eq(scheme_bin_mult(r, r), nn)) return r;
      break;
    }
    if (scheme_bin_gt(e, r)) break;
    r = e;
  }
  /* r is the root rounded down; beyond the double range only r converts */
  double d = scheme_bignum_to_double(n);
  if (MZ_IS_POS_INFINITY(d)) return scheme_make_double(scheme_bignum_to_double(r));
  return scheme_make_double(sqrt(d));
}
