/* Number text: the number parser shared by the reader and string->number,
   and the printer's number-to-string. */
#include "scheme_value.h"
#include "data/number_text.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/arithmetic.h"
#include "data/bignum.h"
#include "data/complex.h"
#include "data/number.h"
#include "data/number_internal.h"
#include "data/rational.h"
#include "data/string.h"

#include <math.h>
#include <stdarg.h>
#include <string.h>

// The parser's conversion of short decimals and the printer's read-back check both call this
// function, so the printer accepts a text only if the conversion that will normally read it gives
// the same double.
extern "C" double __mingw_strtod(const char *, char **);
extern "C" int __mingw_snprintf(char *, size_t, const char *, ...);

// Reader and printer share these spellings, so what is printed here is also recognized. They must
// stay six characters long and in lower case, because scheme_read_special_double compares them
// with six lowered characters.
static const char *infinity_str = "+inf.0", *minus_infinity_str = "-inf.0", *not_a_number_str = "+nan.0",
                  *other_not_a_number_str = "-nan.0";

/* ------------------------------------------------------------------ helpers */

static char *copy_text(const char *s, long n) {
  // The length is given, not searched for, so s may point into the middle of a longer text. The
  // copy ends in a null, which later string calls on it depend on.
  char *r = (char *)GC_alloc_ptrfree(n + 1);
  memcpy(r, s, n);
  r[n] = 0;
  return r;
}

static char *concat_text(const char *a, long na, const char *b, long nb) {
  char *r = (char *)GC_alloc_ptrfree(na + nb + 1);
  memcpy(r, a, na);
  memcpy(r + na, b, nb);
  r[na + nb] = 0;
  return r;
}

// A character that is no digit has the value 99, so it fails this test in any radix up to 16
// without a separate check.
static inline int digit_in_radix(char c, int radix) { return num_digit_value(c) < radix; }

// Tells whether c starts an exponent in this radix. The letters d, e and f do so only where they
// are not digits: e is a marker in radix 10 and in radix 14, but the digit 14 in radix 16. The
// letters l and s are markers in any radix, so they are what a hexadecimal number has to use.
static inline int exponent_marker(char c, int radix) {
  switch (c) {
    case 'd':
    case 'D':
    case 'e':
    case 'E':
    case 'f':
    case 'F': return radix <= 10 || !digit_in_radix(c, radix);
    case 'l':
    case 'L':
    case 's':
    case 'S': return 1;
    default: return 0;
  }
}

// Matches the six characters at str + delta, in either case, against the infinities and NaN, and
// returns the shared object or NULL. It does not look past the sixth character, so the caller must
// check what follows. A shorter text must end in a null, which stops the scan early.
Scheme_Object *scheme_read_special_double(const char *str, int delta) {
  const char *s = str + delta;
  if (s[0] != '+' && s[0] != '-') return NULL;
  char c = s[1];
  if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return NULL;
  char low[7];
  for (int i = 0; i < 6; i++) {
    char ch = s[i];
    if (!ch) return NULL;
    low[i] = (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch;
  }
  low[6] = 0;
  if (!strcmp(low, infinity_str)) return scheme_inf_object;
  if (!strcmp(low, minus_infinity_str)) return scheme_minus_inf_object;
  if (!strcmp(low, not_a_number_str) || !strcmp(low, other_not_a_number_str)) return scheme_nan_object;
  return NULL;
}

static Scheme_Object *to_inexact(Scheme_Object *v) { return scheme_exact_to_inexact(1, &v); }
static Scheme_Object *to_exact(Scheme_Object *v) { return scheme_inexact_to_exact(1, &v); }

static int is_nan_obj(Scheme_Object *v) { return SCHEME_DBLP(v) && MZ_IS_NAN(SCHEME_DBL_VAL(v)); }
static int is_inf_obj(Scheme_Object *v) { return SCHEME_DBLP(v) && MZ_IS_INFINITY(SCHEME_DBL_VAL(v)); }

/* -------------------------------------------------------------------- reader */

#define FAIL(msg)                                                                           \
  do {                                                                                      \
    if (report) scheme_raise_exn(MZEXN_READ, complain, "read-number: " msg, str, (int)len); \
    return scheme_false;                                                                    \
  } while (0)

// The flag is set before FAIL, which leaves the function by raising or returning. An enclosing
// call tests the flag before it tests for a false result, and so can tell a zero denominator from
// text that is no number.
#define FAIL_DIV0()                    \
  do {                                 \
    if (div_by_zero) *div_by_zero = 1; \
    FAIL("division by zero in %t");    \
  } while (0)

// The settings in force once the prefixes are consumed, handed unchanged to the calls that read
// the parts of a number. A NULL complain makes those calls fail silently.
struct ReadCtx {
  int is_float, is_not_float, decimal_means_float, radix;
  Scheme_Object *complain;
  // When set, a true result means only that the text is a number. The value may be a placeholder
  // 1, so it must not be used.
  int test_only;
};

// Reads a piece of the text by calling the parser again on its own null-terminated copy. Passing 1
// for radix_set makes a second radix prefix an error, and also counts as a prefix seen, so errors
// in the piece are reported when complain is set. With quiet, a failed attempt just returns
// scheme_false and the caller can try another reading.
static Scheme_Object *read_part(const ReadCtx &c, const char *s, long n, int *div0, int quiet) {
  return scheme_read_number(copy_text(s, n), n, c.is_float, c.is_not_float, c.decimal_means_float, c.radix, 1,
                            quiet ? NULL : c.complain, div0, c.test_only);
}

/* n/d with both sides integers in the radix. */
static Scheme_Object *read_fraction(const ReadCtx &c, const char *s, long n, long slash, int *div0) {
  // There are three outcomes: a number, scheme_false when a side is malformed, and NULL with *div0
  // set when the denominator is zero. Callers must check for NULL before they test the result as a
  // Scheme value.
  Scheme_Object *num = read_part(c, s, slash, div0, 0);
  if (SCHEME_FALSEP(num)) return scheme_false;
  Scheme_Object *den = read_part(c, s + slash + 1, n - slash - 1, div0, 0);
  if (SCHEME_FALSEP(den)) return scheme_false;
  // The denominator has already been read with the exactness flags, so in #i1/0 it arrives as the
  // double 0.0 and not as the fixnum 0. Both forms have to be caught before the division.
  if (den == scheme_make_integer(0) || (SCHEME_DBLP(den) && SCHEME_DBL_VAL(den) == 0.0)) {
    *div0 = 1;
    return NULL;
  }
  if (c.test_only) return scheme_make_integer(1);
  Scheme_Object *v = scheme_bin_div(num, den);
  if (c.is_not_float) return to_exact(v);
  if (c.is_float) return to_inexact(v);
  return v;
}

// Parses in stages: prefixes, special values, then a scan for signs, @ and a final i that splits
// complex numbers into parts read by recursion, and last a real number as decimal, fraction or
// integer. Returns scheme_false for text that is no number. It raises only if complain is set and,
// apart from errors in the prefix itself, only if a prefix was seen or radix_set was passed. A
// negative len means str ends in a null. div_by_zero may be NULL.
Scheme_Object *scheme_read_number(const char *str, long len, int is_float, int is_not_float, int decimal_means_float,
                                  int radix, int radix_set, Scheme_Object *complain, int *div_by_zero, int test_only) {
  if (len < 0) len = (long)strlen(str);
  long delta = 0;
  int saw_prefix = radix_set;

  // Exactness and radix prefixes may come in either order, as in #e#x10 or #x#e10, but at most one
  // of each kind is accepted. A flag passed in by the caller counts as already given.
  while (delta < len && str[delta] == '#') {
    char c = delta + 1 < len ? str[delta + 1] : 0;
    switch (c) {
      case 'e':
      case 'E':
      case 'i':
      case 'I':
        if (is_float || is_not_float) {
          if (complain)
            scheme_raise_exn(MZEXN_READ, complain, "read-number: bad exactness specification: %t", str, (int)len);
          return scheme_false;
        }
        if (c == 'i' || c == 'I')
          is_float = 1;
        else
          is_not_float = 1;
        break;
      case 'b':
      case 'B':
      case 'o':
      case 'O':
      case 'd':
      case 'D':
      case 'x':
      case 'X':
        if (radix_set) {
          if (complain)
            scheme_raise_exn(MZEXN_READ, complain, "read-number: bad radix specification: %t", str, (int)len);
          return scheme_false;
        }
        radix = (c == 'b' || c == 'B') ? 2 : (c == 'o' || c == 'O') ? 8 : (c == 'd' || c == 'D') ? 10 : 16;
        radix_set = 1;
        break;
      default:
        if (complain)
          scheme_raise_exn(MZEXN_READ, complain, "read-number: bad `#' indicator `%c' in: %t", (int)c, str, (int)len);
        return scheme_false;
    }
    // The character after # is known to exist here, since a lone # at the end gives c the value 0
    // and leaves through the default case. So delta cannot pass len.
    delta += 2;
    saw_prefix = 1;
  }

  // Text without a prefix may simply be a symbol, so failing to parse it is not an error. After a
  // prefix it can only be meant as a number, and problems are raised.
  int report = complain && saw_prefix;
  const char *rest = str + delta;
  long rlen = len - delta;
  ReadCtx ctx = {is_float, is_not_float, decimal_means_float, radix, report ? complain : NULL, test_only};
  int local_div0 = 0;

  if (!rlen) FAIL("no digits");

  /* without a prefix, text that begins with a letter is never a number in a
     radix of 10 or less (the reader asks about every symbol) */
  if (!report && radix <= 10) {
    char c0 = rest[0];
    if ((c0 >= 'a' && c0 <= 'z') || (c0 >= 'A' && c0 <= 'Z')) return scheme_false;
  }

  if (rlen == 6) {
    Scheme_Object *sp = scheme_read_special_double(rest, 0);
    if (sp) return sp;
  }

  /* complex literals with a special value in them */
  if (rlen > 7) {
    int div0 = 0;
    char last = rest[rlen - 1];
    if (last == 'i' || last == 'I') {
      // A leading special value is replaced by +0.0, the rest is read as usual, and the special
      // value is added back. For +inf.0+2i the text becomes +0.0+2i, which is 4 + 3 = 7
      // characters, or rlen - 2. With +inf.0+inf.0i the nested call receives +0.0+inf.0i and
      // handles the second special value in the branch below.
      Scheme_Object *sp = scheme_read_special_double(rest, 0);
      if (sp) {
        char *t = concat_text("+0.0", 4, rest + 6, rlen - 6);
        Scheme_Object *other = read_part(ctx, t, rlen - 2, &div0, 1);
        if (div0) FAIL_DIV0();
        if (SCHEME_TRUEP(other)) return test_only ? scheme_make_integer(1) : scheme_bin_plus(sp, other);
      } else {
        // A special imaginary part takes the last seven characters, including the i. For 2+inf.0i
        // the text read instead is 2+0.0i, and the infinity times i is added to it.
        sp = scheme_read_special_double(copy_text(rest + rlen - 7, 6), 0);
        if (sp) {
          char *t = concat_text(rest, rlen - 7, "+0.0i", 5);
          Scheme_Object *other = read_part(ctx, t, rlen - 2, &div0, 1);
          if (div0) FAIL_DIV0();
          // A false result is not a failure yet: control goes on to the general scan, which finds
          // the error again and reports it with its own message.
          if (SCHEME_TRUEP(other))
            return test_only ? scheme_make_integer(1) : scheme_bin_plus(other, scheme_bin_mult(sp, scheme_plus_i));
        }
      }
    } else {
      const char *at = (const char *)memchr(rest, '@', rlen);
      // Polar form is tried here only with a single @. One side must be a special value of exactly
      // six characters; the other is read quietly and must be real.
      if (at && !memchr(at + 1, '@', rlen - (at - rest) - 1)) {
        long p = at - rest;
        Scheme_Object *sp = NULL, *other = NULL;
        int special_first = 0;
        if (p == 6 && (sp = scheme_read_special_double(copy_text(rest, 6), 0))) {
          special_first = 1;
          other = read_part(ctx, rest + 7, rlen - 7, &div0, 1);
        } else if (rlen - p - 1 == 6 && (sp = scheme_read_special_double(copy_text(at + 1, 6), 0)))
          other = read_part(ctx, rest, p, &div0, 1);
        if (div0) FAIL_DIV0();
        if (sp && other && SCHEME_REALP(other)) {
          if (test_only) return scheme_make_integer(1);
          // The arguments go in the order magnitude, angle, whichever side held the special value.
          Scheme_Object *args[2] = {special_first ? sp : other, special_first ? other : sp};
          return scheme_make_polar(2, args);
        }
      }
    }
  }

  /* structure: signs, `@' and a trailing `i' */
  long has_sign = -1, has_at = -1;
  int is_rect = 0;
  // Records the last sign that could separate two parts. A sign right after an exponent marker is
  // skipped, so 1e+5i is not split at its plus. In radix 16 the e is a digit, so #x1e+5i does
  // split there, into 30 and 5.
  for (long i = 0; i < rlen; i++) {
    char c = rest[i];
    if (!c) FAIL("embedded null character: %t");
    if (exponent_marker(c, radix)) {
      if (i + 1 < rlen && (rest[i + 1] == '+' || rest[i + 1] == '-')) i++;
      continue;
    }
    if (c == '+' || c == '-') {
      // A sign at index 0 belongs to the first part and may be followed by one more, as in -1+2i.
      // A third sign fails, and so does a second one directly after the first, as in +-2i.
      if ((i > 0 && has_sign > 0) || (i == 1 && has_sign == 0)) FAIL("too many signs: %t");
      has_sign = i;
    } else if (c == 'i' || c == 'I') {
      if (has_at >= 0) FAIL("cannot mix `@' and `i': %t");
      if (has_sign >= 0) {
        if (i == rlen - 1)
          is_rect = 1;
        else
          FAIL("`i' must be at the end: %t");
      }
    } else if (c == '@') {
      if (i == 0) FAIL("`@' cannot be at start: %t");
      if (has_at >= 0) FAIL("too many `@'s: %t");
      has_at = i;
      // The angle may have its own sign, so sign tracking starts again after the @.
      has_sign = -1;
    }
  }

  if (is_rect) {
    Scheme_Object *re, *im;
    if (has_sign == 0)
      re = scheme_make_integer(0);
    else {
      re = read_part(ctx, rest, has_sign, &local_div0, 0);
      if (local_div0) FAIL_DIV0();
      if (SCHEME_FALSEP(re)) return scheme_false;
    }
    // The imaginary part runs from its sign up to the final i. In 3-4i the sign is at 1, so ilen
    // is 4 - 1 - 1 = 2 and the part is -4. A length of 1 is a bare sign, and +i or -i stands for 1
    // or -1.
    long ilen = rlen - 1 - has_sign;
    if (ilen == 1)
      im = scheme_make_integer(rest[has_sign] == '-' ? -1 : 1);
    else {
      im = read_part(ctx, rest + has_sign, ilen, &local_div0, 0);
      if (local_div0) FAIL_DIV0();
      if (SCHEME_FALSEP(im)) return scheme_false;
    }
    if (is_nan_obj(re) || is_nan_obj(im)) return scheme_false;
    if (test_only) return scheme_make_integer(1);
    // The two parts must agree in exactness, so 1.5+2i becomes 1.5+2.0i. Without an exactness
    // prefix an exact 0 is left alone: 1.5+0i keeps its exact zero imaginary part and so is the
    // real number 1.5.
    if (is_not_float) {
      if (is_inf_obj(re) || is_inf_obj(im)) FAIL("bad number %t");
      re = to_exact(re);
      im = to_exact(im);
    } else if (is_float) {
      re = to_inexact(re);
      im = to_inexact(im);
    } else if (SCHEME_DBLP(re) && im != scheme_make_integer(0) && !SCHEME_DBLP(im))
      im = to_inexact(im);
    else if (SCHEME_DBLP(im) && re != scheme_make_integer(0) && !SCHEME_DBLP(re))
      re = to_inexact(re);
    return scheme_make_complex(re, im);
  }

  if (has_at >= 0) {
    // The angle is read before the magnitude because an exact zero angle makes the magnitude the
    // whole answer, with its exactness kept: 2@0 is the exact integer 2. In test mode this
    // shortcut is skipped, since a 0 or 1 there may be only a placeholder.
    Scheme_Object *ang = read_part(ctx, rest + has_at + 1, rlen - has_at - 1, &local_div0, 0);
    if (local_div0) FAIL_DIV0();
    if (SCHEME_FALSEP(ang)) return scheme_false;
    if (ang == scheme_make_integer(0) && !test_only) {
      Scheme_Object *m = read_part(ctx, rest, has_at, &local_div0, 0);
      if (local_div0) FAIL_DIV0();
      return m;
    }
    if (!SCHEME_REALP(ang)) return scheme_false;
    double a = scheme_real_to_double(ang);
    if (MZ_IS_NAN(a)) return scheme_false;
    Scheme_Object *mag = read_part(ctx, rest, has_at, &local_div0, 0);
    if (local_div0) FAIL_DIV0();
    if (SCHEME_FALSEP(mag) || !SCHEME_REALP(mag)) return scheme_false;
    if (test_only) return scheme_make_integer(1);
    // An exact zero magnitude gives exact 0 whatever the angle, where the products below would
    // give inexact zeros.
    if (mag == scheme_make_integer(0)) return mag;
    double m = scheme_real_to_double(mag);
    return scheme_make_complex(scheme_make_double(m * cos(a)), scheme_make_double(m * sin(a)));
  }

  /* a real number */
  long has_decimal = -1, has_slash = -1, has_expt = -1, has_hash = -1;
  // These flags describe the current side of a slash. A # stands for an unknown digit and must
  // come after a real one, and no digit may follow it: 12## is accepted, #12 and 1#2 are not. The
  // slash resets both flags so that the denominator is judged by itself.
  int digit_in_part = 0, hash_in_part = 0;
  for (long i = 0; i < rlen; i++) {
    char c = rest[i];
    if (digit_in_radix(c, radix) && !(exponent_marker(c, radix) && radix <= 10)) {
      if (hash_in_part) FAIL("misplaced hash: %t");
      digit_in_part = 1;
    } else if (c == '#') {
      if (!digit_in_part) FAIL("misplaced hash: %t");
      has_hash = i;
      hash_in_part = 1;
    } else if (c == '+' || c == '-') {
      if (has_slash >= 0 || has_decimal >= 0 || has_hash >= 0) FAIL("misplaced sign: %t");
      if (i > 0) break;
    } else if (c == '.') {
      if (has_decimal >= 0) FAIL("multiple decimal points: %t");
      if (has_slash >= 0) FAIL("decimal points and fractions cannot be mixed: %t");
      has_decimal = i;
    } else if (c == '/') {
      if (i == 0) FAIL("cannot have slash at start: %t");
      if (has_slash >= 0) FAIL("multiple slashes: %t");
      if (has_decimal >= 0) FAIL("decimal points and fractions cannot be mixed: %t");
      has_slash = i;
      digit_in_part = hash_in_part = 0;
    } else if (exponent_marker(c, radix)) {
      if (i == 0) {
        if (report)
          scheme_raise_exn(MZEXN_READ, complain, "read-number: cannot begin with `%c' in %t", (int)c, str, (int)len);
        return scheme_false;
      }
      // The scan stops at the marker. The characters after it are checked later, when the exponent
      // is read as an integer.
      has_expt = i;
      break;
    } else {
      if (has_decimal >= 0) FAIL("bad decimal number: %t");
      break;
    }
  }

  if (has_decimal >= 0 || has_expt >= 0 || has_hash >= 0) {
    /* fast path: the platform's conversion of a short decimal */
    if (!is_not_float && (is_float || decimal_means_float) && radix == 10 && has_slash < 0 && has_hash < 0 &&
        rlen <= 50) {
      char *t = copy_text(rest, rlen);
      // The conversion knows only e as an exponent letter, so 1d3 is turned into 1e3 first.
      if (has_expt >= 0) t[has_expt] = 'e';
      char *end;
      double d = __mingw_strtod(t, &end);
      // Conversion stops at the first character it cannot use. An incomplete text such as 1e
      // therefore ends early and is rejected.
      if (end != t + rlen) FAIL("bad decimal number %t");
      // The comparison is true for both zeros, so the sign has to come from the text. This also
      // covers a negative number too small for a double, such as -1e-400.
      if (d == 0.0 && rest[0] == '-') return scheme_nzerod;
      return scheme_make_double(d);
    }

    // An explicit inexact flag decides first; otherwise the result is exact if exactness was asked
    // for or if decimals are to be read as exact.
    int inexact = is_float ? 1 : (is_not_float || !decimal_means_float) ? 0 : 1;
    long mlen = has_expt >= 0 ? has_expt : rlen;
    Scheme_Object *expt = scheme_make_integer(0);
    if (has_expt >= 0) {
      // The exponent's digits are in the number's own radix, and so is its base: #b1e10 has the
      // exponent 2 and the value 1 * 2^2 = 4.
      expt = scheme_read_bignum(copy_text(rest + has_expt + 1, rlen - has_expt - 1), 0, radix);
      if (SCHEME_FALSEP(expt)) FAIL("bad exponent: %t");
    }
    Scheme_Object *mant;
    if (has_slash >= 0) {
      // A fraction with an exponent or # digits is read exactly whatever the outer flags say, so
      // rounding happens once, at the end. The test flag is cleared too, because the real value is
      // needed below. For 1/2e3 the mantissa is 1/2 and the result 1/2 * 10^3 = 500.
      ReadCtx fc = ctx;
      fc.is_float = fc.is_not_float = 0;
      fc.test_only = 0;
      fc.decimal_means_float = 0;
      int d0 = 0;
      mant = read_fraction(fc, rest, mlen, has_slash, &d0);
      if (!mant || d0) FAIL_DIV0();
      if (SCHEME_FALSEP(mant)) FAIL("bad number %t");
      mant = to_exact(mant);
    } else {
      // Rewrites the mantissa as a plain integer: the point is dropped, each # becomes 0, and f
      // counts the places after the point. For 12.5 this gives the digits 125 with f = 1, so the
      // exponent falls by one and the value is 125 * 10^-1.
      char *digits = (char *)GC_alloc_ptrfree(mlen + 2);
      long k = 0, j = 0, f = 0;
      int hash = 0;
      if (k < mlen && (rest[k] == '+' || rest[k] == '-')) digits[j++] = rest[k++];
      long sign_len = j;
      while (k < mlen && digit_in_radix(rest[k], radix)) digits[j++] = rest[k++];
      while (k < mlen && rest[k] == '#') {
        digits[j++] = '0';
        k++;
        hash = 1;
      }
      if (k < mlen && rest[k] == '.') {
        k++;
        while (k < mlen && !hash && digit_in_radix(rest[k], radix)) {
          digits[j++] = rest[k++];
          f++;
        }
        while (k < mlen && rest[k] == '#') {
          digits[j++] = '0';
          k++;
          f++;
        }
      }
      digits[j] = 0;
      // Rejects leftover characters, and also a mantissa without digits, such as a lone point or a
      // sign and a point.
      if (k < mlen || j == sign_len) FAIL("bad decimal number %t");
      mant = scheme_read_bignum(digits, 0, radix);
      if (SCHEME_FALSEP(mant)) FAIL("bad number %t");
      if (f) expt = scheme_bin_minus(expt, scheme_make_integer(f));
    }

    // Estimates log2 of the result. For 1#e1000 the mantissa 10 has 4 bits and the exponent adds
    // about 3321.9, well above 1100, so the answer is infinity and 10^1000 is never computed.
    // Doubles end near 2^1024 and 2^-1074, so both cut-offs leave room for the estimate's small
    // error. A zero mantissa must be kept out, or its exponent alone could make it infinite.
    if (inexact && mant != scheme_make_integer(0)) {
      /* far outside the double range: no need to compute */
      double bits = (double)scheme_integer_length(SCHEME_RATIONALP(mant) ? SCHEME_RAT_NUM(mant) : mant) -
                    (SCHEME_RATIONALP(mant) ? (double)scheme_integer_length(SCHEME_RAT_DEN(mant)) : 0.0) +
                    scheme_real_to_double(expt) * log2((double)radix);
      int neg = SCHEME_RATIONALP(mant) ? !scheme_rational_positive(mant) : num_exact_sign(mant) < 0;
      if (bits > 1100) return test_only ? scheme_make_integer(1) : (neg ? scheme_minus_inf_object : scheme_inf_object);
      if (bits < -1200) return test_only ? scheme_make_integer(1) : (neg ? scheme_nzerod : scheme_zerod);
    }
    if (test_only) return scheme_make_integer(1);
    Scheme_Object *args[2] = {scheme_make_integer(radix), expt};
    // The product is formed exactly and rounded at most once afterwards, so no error builds up:
    // 125 * 10^-1 is 25/2, then 12.5.
    Scheme_Object *v = scheme_bin_mult(mant, scheme_expt(2, args));
    if (inexact) {
      v = to_inexact(v);
      // An exact zero has no sign, so the minus of a text like -0#.# has to be restored here.
      if (SCHEME_DBLP(v) && SCHEME_DBL_VAL(v) == 0.0 && rest[0] == '-') v = scheme_nzerod;
    }
    return v;
  }

  if (has_slash >= 0) {
    Scheme_Object *v = read_fraction(ctx, rest, rlen, has_slash, &local_div0);
    // NULL is the zero denominator signal and must not escape as a value. A scheme_false result
    // for a malformed side is passed on as it is.
    if (!v || local_div0) FAIL_DIV0();
    return v;
  }

  Scheme_Object *v = scheme_read_bignum(copy_text(rest, rlen), 0, radix);
  if (SCHEME_FALSEP(v)) FAIL("bad number %t");
  if (is_float) {
    // Exact 0 has lost the minus sign, so #i-0 gets its negative zero from the text.
    if (v == scheme_make_integer(0) && rest[0] == '-') return scheme_nzerod;
    v = to_inexact(v);
  }
  return v;
}

/* ------------------------------------------------------------------ printer */

/* The decimal characters of v (below 10^20) ending just before `end`;
   returns their count. */
static int put_decimal(char *end, uint64_t v) {
  // Digits come out lowest first, so they are stored backwards from end. The loop runs at least
  // once, which makes 0 print as one digit.
  char *p = end;
  do {
    *--p = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  return (int)(end - p);
}

/* The text of a double whose exact decimal value has at most 14
   significant digits (every dyadic fraction of few bits, every integer
   below 10^14), as "%.14g" writes it, without the formatter: that text is
   exact, so it reads back and is the one printed. Returns its length, or
   0 for any other double. */
static long short_double_text(double d, char *out) {
  uint64_t bits;
  memcpy(&bits, &d, 8);
  int neg = (int)(bits >> 63), field = (int)((bits >> 52) & 0x7ff);
  uint64_t m = bits & ((1ULL << 52) - 1);
  // Both zeros end up as 0.0 here, so the caller must deal with negative zero beforehand.
  if (!field) {
    if (m) return 0; /* subnormal */
    memcpy(out, "0.0", 4);
    return 3;
  }
  m |= 1ULL << 52;
  // The value is now m * 2^e, as 1075 is the exponent bias 1023 plus the 52 fraction bits.
  int e = field - 1075;
  int tz = __builtin_ctzll(m);
  if (e < 0) {
    // Removes factors of two, but only until e reaches 0, so an integer keeps its full value in m.
    // For 0.375, m = 3 * 2^51 and e = -54; dropping 51 bits leaves 3 * 2^-3. If e is still
    // negative afterwards, m is odd.
    int drop = tz < -e ? tz : -e;
    m >>= drop;
    e += drop;
  }
  /* v = D 10^-k */
  const uint64_t limit = 100000000000000ULL; /* 10^14 */
  uint64_t D;
  int k;
  if (e >= 0) {
    // A positive e means nothing was dropped, so m is at least 2^52 and already past the limit.
    // The integers that get through have e = 0.
    if (e > 47 || m >= limit >> e) return 0;
    D = m << e;
    k = 0;
  } else {
    k = -e;
    if (k > 20) return 0; /* 5^21 alone passes 10^14 */
    // Since 2^-k equals 5^k * 10^-k, multiplying m by 5^k gives the decimal digits. For 3 * 2^-3
    // that is 3 * 125 = 375 with k = 3, or 0.375.
    uint64_t p5 = 1;
    for (int i = 0; i < k; i++) p5 *= 5;
    // Tests m * p5 against the limit without forming a product that could overflow. The division
    // rounds up: for k = 15 the bound is 3276.8 raised to 3277, so an m of 3276 would still fit.
    if (m >= (limit + p5 - 1) / p5) return 0;
    D = m * p5;
  }
  char digits[24];
  int nd = put_decimal(digits + sizeof digits, D);
  const char *dg = digits + sizeof digits - nd;
  int x = nd - 1 - k; /* the decimal exponent of the leading digit */
  char *p = out;
  if (neg) *p++ = '-';
  // Exponent form starts below 10^-4, as in the %g format. 2^-14 has the ten digits 6103515625, so
  // x = 10 - 1 - 14 = -5 and the text is 6.103515625e-005.
  if (x < -4) {
    /* d.ddde-XXX: D has no trailing zero (it is odd when k > 0) */
    *p++ = dg[0];
    if (nd > 1) {
      *p++ = '.';
      memcpy(p, dg + 1, nd - 1);
      p += nd - 1;
    }
    *p++ = 'e';
    *p++ = '-';
    int ex = -x;
    *p++ = (char)('0' + ex / 100);
    *p++ = (char)('0' + ex / 10 % 10);
    *p++ = (char)('0' + ex % 10);
  } else if (x >= 0) {
    memcpy(p, dg, x + 1);
    p += x + 1;
    *p++ = '.';
    if (k) {
      memcpy(p, dg + x + 1, k);
      p += k;
    } else
      *p++ = '0';
  } else {
    *p++ = '0';
    *p++ = '.';
    // 2^-13 has the digits 1220703125 and x = -4, so three zeros follow the point:
    // 0.0001220703125.
    for (int z = -x - 1; z > 0; z--) *p++ = '0';
    memcpy(p, dg, nd);
    p += nd;
  }
  *p = 0;
  return p - out;
}

// Special values are settled first, then short_double_text is tried, and only then the formatter.
// The text contains a point or a letter, so that it does not read back as an exact integer.
char *scheme_double_to_string(double d) {
  const char *special = NULL;
  if (MZ_IS_NAN(d))
    special = not_a_number_str;
  else if (MZ_IS_POS_INFINITY(d))
    special = infinity_str;
  else if (MZ_IS_NEG_INFINITY(d))
    special = minus_infinity_str;
  else if (scheme_minus_zero_p(d))
    special = "-0.0";
  if (special) return copy_text(special, (long)strlen(special));

  char buf[64];
  long n = short_double_text(d, buf);
  if (n) return copy_text(buf, n);
  // Adds digits until the text reads back as the same double, starting at 14. One third needs 16.
  // Seventeen digits are enough for any finite double, so the cap at 29 only guarantees that the
  // loop ends.
  for (int digits = 14;; digits++) {
    __mingw_snprintf(buf, sizeof(buf), "%.*g", digits, d);
    if (digits >= 29 || __mingw_strtod(buf, NULL) == d) break;
  }
  /* exponents as three digits, as the platform's formatter writes them */
  char out[72];
  long j = 0;
  int has_dot_or_letter = 0;
  for (long i = 0; buf[i]; i++) {
    char c = buf[i];
    out[j++] = c;
    if (c == '.' || (c >= 'a' && c <= 'z')) has_dot_or_letter = 1;
    if (c == 'e') {
      i++;
      out[j++] = buf[i]; /* sign */
      long n = (long)strlen(buf + i + 1);
      // Pads the exponent with zeros, so 1e+20 becomes 1e+020. The exponent is the last thing in
      // the text, hence the break after it.
      for (long k = n; k < 3; k++) out[j++] = '0';
      for (long k = 0; k < n; k++) out[j++] = buf[i + 1 + k];
      break;
    }
  }
  // A whole number can come back from the formatter as bare digits: 123456789012345 needs 15 of
  // them and has no point. The added .0 marks it as inexact.
  if (!has_dot_or_letter) {
    out[j++] = '.';
    out[j++] = '0';
  }
  return copy_text(out, j);
}

static char *fixnum_text(long v) {
  char buf[16];
  char *end = buf + sizeof buf;
  // The magnitude is computed in unsigned arithmetic, where negating even the lowest long cannot
  // overflow.
  int n = put_decimal(end, v < 0 ? 0ULL - (uint64_t)(int64_t)v : (uint64_t)v);
  if (v < 0) end[-++n] = '-';
  return copy_text(end - n, n);
}

// obj must be a number, since the default case treats what is left as complex. Rationals and
// complex numbers are put together from the texts of their parts.
char *scheme_number_to_string(int radix, Scheme_Object *obj) {
  if (SCHEME_INTP(obj) && radix == 10) return fixnum_text(SCHEME_INT_VAL(obj));
  switch (num_kind(obj)) {
    case NK_FIX:
    case NK_BIG: return scheme_bignum_to_string(obj, radix);
    case NK_RAT: {
      Scheme_Object *num = SCHEME_RAT_NUM(obj), *den = SCHEME_RAT_DEN(obj);
      // With two fixnums the text is built from right to left in one buffer. For -3/4 the order is
      // 4, the slash, 3, then the minus sign, with nd counting the characters so far.
      if (radix == 10 && SCHEME_INTP(num) && SCHEME_INTP(den)) {
        long v = SCHEME_INT_VAL(num);
        char buf[32], *end = buf + sizeof buf;
        int nd = put_decimal(end, (uint64_t)SCHEME_INT_VAL(den)); /* positive */
        end[-++nd] = '/';
        nd += put_decimal(end - nd, v < 0 ? 0ULL - (uint64_t)(int64_t)v : (uint64_t)v);
        if (v < 0) end[-++nd] = '-';
        return copy_text(end - nd, nd);
      }
      char *n = scheme_bignum_to_string(SCHEME_RAT_NUM(obj), radix);
      char *d = scheme_bignum_to_string(SCHEME_RAT_DEN(obj), radix);
      long nl = (long)strlen(n), dl = (long)strlen(d);
      // The two extra bytes hold the slash and the final null, which is copied along with the
      // denominator.
      char *r = (char *)GC_alloc_ptrfree(nl + dl + 2);
      memcpy(r, n, nl);
      r[nl] = '/';
      memcpy(r + nl + 1, d, dl + 1);
      return r;
    }
    case NK_DBL:
      // Parts of a complex number come through here too, so one with an inexact part is also
      // refused in a radix other than 10.
      if (radix != 10)
        scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, scheme_make_integer(radix),
                         "number->string: inexact numbers can only be printed in base 10");
      return scheme_double_to_string(SCHEME_DBL_VAL(obj));
    default: {
      char *re = scheme_number_to_string(radix, SCHEME_CPX_R(obj));
      char *im = scheme_number_to_string(radix, SCHEME_CPX_I(obj));
      long rl = (long)strlen(re), il = (long)strlen(im);
      // Negative numbers, infinities and NaN already begin with a sign; for others a plus must
      // separate the parts. The real part is written even when it is 0, so 2i prints as 0+2i.
      int plus = im[0] != '+' && im[0] != '-';
      char *r = (char *)GC_alloc_ptrfree(rl + il + 3);
      memcpy(r, re, rl);
      long j = rl;
      if (plus) r[j++] = '+';
      memcpy(r + j, im, il);
      j += il;
      r[j++] = 'i';
      r[j] = 0;
      return r;
    }
  }
}

/* --------------------------------------------------------------- primitives */

Scheme_Object *num_read_decimal_as_inexact(void) {
  // Before there is a thread with a configuration the parameter cannot be looked up, and decimals
  // are then taken as inexact.
  if (!scheme_current_thread || !scheme_current_thread->config) return scheme_true;
  return scheme_current_param(MZCONFIG_READ_DECIMAL_INEXACT);
}

static Scheme_Object *number_to_string(int argc, Scheme_Object **argv) {
  Scheme_Object *n = argv[0];
  if (!SCHEME_NUMBERP(n)) scheme_raise_wrong_type("number->string", "number", 0, argc, argv);
  int radix = 10;
  if (argc > 1) {
    Scheme_Object *r = argv[1];
    if (!SCHEME_INTP(r)) scheme_raise_wrong_type("number->string", "2, 8, 10, or 16", 1, argc, argv);
    radix = (int)SCHEME_INT_VAL(r);
    if (radix != 2 && radix != 8 && radix != 10 && radix != 16)
      scheme_raise_wrong_type("number->string", "2, 8, 10, or 16", 1, argc, argv);
  }
  char *s = scheme_number_to_string(radix, n);
  return scheme_make_string_no_copy(s);
}

static Scheme_Object *string_to_number(int argc, Scheme_Object **argv) {
  Scheme_Object *s = argv[0];
  if (!SCHEME_STRINGP(s)) scheme_raise_wrong_type("string->number", "string", 0, argc, argv);
  int radix = 10;
  if (argc > 1) {
    Scheme_Object *r = argv[1];
    // The fixnum test comes first because the value can be extracted only from a fixnum. Any radix
    // from 2 to 16 is accepted here, while number->string takes only 2, 8, 10 and 16.
    if (!SCHEME_INTP(r) || SCHEME_INT_VAL(r) < 2 || SCHEME_INT_VAL(r) > 16)
      scheme_raise_wrong_type("string->number", "exact integer in [2, 16]", 1, argc, argv);
    radix = (int)SCHEME_INT_VAL(r);
  }
  int dec = SCHEME_TRUEP(num_read_decimal_as_inexact());
  // With complain NULL, malformed text and a zero denominator as in 1/0 give #f and raise nothing.
  // The radix is passed as not yet set, so a prefix in the string overrides the argument: #x10 is
  // 16 even when radix 10 was asked for.
  return scheme_read_number(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 0, 0, dec, radix, 0, NULL, NULL, 0);
}

static const Scheme_Primitive_Def number_text_prims[] = {
    {"number->string", number_to_string, 1, 2},
    {"string->number", string_to_number, 1, 2, SCHEME_PRIM_FOLDING},
};

void scheme_init_numstr(Scheme_Env *env) { scheme_add_primitives(number_text_prims, env); }
