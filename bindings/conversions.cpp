/* Argument tests and conversions, with their fixed wordings. */
#include "bindings/conversions.h"

#include <stdio.h>
#include <string.h>

namespace {

/* The expected-type text of a symbol-or-number test, made only when it is
   raised. */
const char *or_symbol_text(const char *prefix, const char *symbol) {
  // The 2 covers the quote mark before the symbol and the ending null: a prefix of 23 characters
  // and a symbol of 7 need 32 bytes.
  size_t n = strlen(prefix) + strlen(symbol) + 2;
  char *s = (char *)GC_alloc_ptrfree(n);
  snprintf(s, n, "%s'%s", prefix, symbol);
  return s;
}

// Lengths are compared first, so a symbol that merely starts with the wanted name does not match,
// and memcmp stays within both texts.
bool is_named_symbol(Scheme_Object *v, const char *symbol) {
  if (!SCHEME_SYMBOLP(v)) return false;
  size_t n = strlen(symbol);
  return (size_t)SCHEME_SYM_LEN(v) == n && !memcmp(SCHEME_SYM_VAL(v), symbol, n);
}

// The caller must already know that v is an exact integer. A bignum keeps only its sign: it
// becomes plus or minus BIND_LONG_CLAMP, even if it would fit in a long.
long exact_to_long(Scheme_Object *v) {
  if (SCHEME_INTP(v)) return SCHEME_INT_VAL(v);
  return SCHEME_BIGPOS(v) ? BIND_LONG_CLAMP : -BIND_LONG_CLAMP;
}

// A null where makes this a quiet test that returns 0; otherwise a failure raises an error naming
// where.
int test(bool ok, Scheme_Object *v, const char *where, const char *expected) {
  if (ok) return 1;
  if (where) bind_raise_type(where, expected, v);
  return 0;
}

}  // namespace

void bind_raise_type(const char *where, const char *expected, Scheme_Object *v) {
  scheme_raise_wrong_type(where, expected, -1, 1, &v);
}

/* ------------------------------------------------------------------ tests */

int bind_is_any(Scheme_Object *, const char *) { return 1; }

int bind_is_exact_integer(Scheme_Object *v, const char *where) {
  return test(SCHEME_EXACT_INTEGERP(v), v, where, "exact integer");
}

int bind_is_integer(Scheme_Object *v) { return SCHEME_EXACT_INTEGERP(v); }

int bind_is_real(Scheme_Object *v, const char *where) { return test(SCHEME_REALP(v), v, where, "real number"); }

// Exact numbers fail: 1.0 passes, 1 does not.
int bind_is_inexact_real(Scheme_Object *v, const char *where) {
  return test(SCHEME_DBLP(v), v, where, "inexact real number");
}

// Looks only at the type; the path's syntax is not examined here.
int bind_is_pathname(Scheme_Object *v, const char *where) {
  return test(SCHEME_STRINGP(v), v, where, "pathname string");
}

int bind_is_char(Scheme_Object *v, const char *where) { return test(SCHEME_CHARP(v), v, where, "character"); }

int bind_is_box(Scheme_Object *v, const char *where) { return test(SCHEME_BOXP(v), v, where, "box"); }

int bind_is_procedure_of_2(Scheme_Object *v, const char *where) {
  return scheme_check_procedure_arity(where, 2, -1, 1, &v);
}

int bind_is_nonnegative_integer_or_symbol(Scheme_Object *v, const char *symbol, const char *where) {
  if (is_named_symbol(v, symbol)) return 1;
  // Clamping keeps the sign, so a huge positive bignum passes and a huge negative one fails.
  if (SCHEME_EXACT_INTEGERP(v) && exact_to_long(v) >= 0) return 1;
  if (where) bind_raise_type(where, or_symbol_text("non-negative exact integer or ", symbol), v);
  return 0;
}

int bind_is_nonnegative_real_or_symbol(Scheme_Object *v, const char *symbol, const char *where) {
  if (is_named_symbol(v, symbol)) return 1;
  // A NaN fails this comparison and is refused.
  if (SCHEME_REALP(v) && scheme_real_to_double(v) >= 0) return 1;
  if (where) bind_raise_type(where, or_symbol_text("non-negative number or ", symbol), v);
  return 0;
}

/* ------------------------------------------------------ to native values */

long bind_to_long(Scheme_Object *v, const char *where) {
  // In a quiet call, 0 can mean either a real zero or a refused value.
  return bind_is_exact_integer(v, where) ? exact_to_long(v) : 0;
}

long bind_to_nonnegative_long(Scheme_Object *v, const char *where) {
  if (SCHEME_EXACT_INTEGERP(v) && exact_to_long(v) >= 0) return exact_to_long(v);
  test(false, v, where, "non-negative exact integer");
  // Reached only in a quiet call; -1 cannot be mistaken for an accepted value.
  return -1;
}

long bind_to_long_in_range(Scheme_Object *v, long low, long high, const char *where) {
  if (SCHEME_EXACT_INTEGERP(v)) {
    // A bignum is compared by its clamped value, so it is refused as long as both bounds lie
    // inside the clamp.
    long n = exact_to_long(v);
    if (low <= n && n <= high) return n;
  }
  if (where) {
    char text[64];
    // With bounds 1 and 10000 the text reads "exact integer in [1, 10000]". Two 64-bit bounds of
    // 20 characters each still fit: 62 bytes with the null.
    snprintf(text, sizeof text, "exact integer in [%ld, %ld]", low, high);
    bind_raise_type(where, text, v);
  }
  return 0;
}

long bind_to_long_or_symbol(Scheme_Object *v, const char *symbol, const char *where) {
  if (!bind_is_nonnegative_integer_or_symbol(v, symbol, where)) return -1;
  // The symbol comes back as -1, a value no accepted integer has.
  return SCHEME_SYMBOLP(v) ? -1 : exact_to_long(v);
}

long bind_to_platform_long(Scheme_Object *v, const char *where) {
  if (!bind_is_exact_integer(v, where)) return 0;
  long n;
  // No clamping here: a bignum that fits in a long is converted exactly, and one that does not is
  // an error.
  if (scheme_get_int_val(v, &n)) return n;
  if (where) scheme_raise_arg_mismatch(where, "argument integer is out of platform-specific bounds", v);
  return 0;
}

double bind_to_double(Scheme_Object *v, const char *where) {
  return bind_is_real(v, where) ? scheme_real_to_double(v) : 0.0;
}

double bind_to_double_or_symbol(Scheme_Object *v, const char *symbol, const char *where) {
  if (!bind_is_nonnegative_real_or_symbol(v, symbol, where)) return -1.0;
  return SCHEME_SYMBOLP(v) ? -1.0 : scheme_real_to_double(v);
}

double bind_to_double_in_range(Scheme_Object *v, double low, double high, const char *where) {
  if (SCHEME_REALP(v)) {
    double d = scheme_real_to_double(v);
    if (low <= d && d <= high) return d; /* false for a NaN */
  }
  if (where) {
    char text[96];
    // %f prints six decimals, so bounds 0 and 1 read "real number in [0.000000, 1.000000]".
    snprintf(text, sizeof text, "real number in [%f, %f]", low, high);
    bind_raise_type(where, text, v);
  }
  return 0.0;
}

double bind_to_nonnegative_double(Scheme_Object *v, const char *where) {
  if (SCHEME_REALP(v)) {
    double d = scheme_real_to_double(v);
    if (d >= 0) return d;
  }
  test(false, v, where, "non-negative number");
  return -1.0;
}

// Only #f is false; 0 and the empty string count as true.
int bind_to_bool(Scheme_Object *v, const char *) { return SCHEME_TRUEP(v); }

// The result points at the Scheme string's own characters; a caller that must keep them needs a
// copy, as bind_to_kept_string makes.
char *bind_to_string_or_null(Scheme_Object *v, const char *where) {
  if (SCHEME_FALSEP(v)) return nullptr;
  return test(SCHEME_STRINGP(v), v, where, "string or #f") ? SCHEME_STR_VAL(v) : nullptr;
}

char *bind_to_kept_string(Scheme_Object *v, const char *where) {
  if (!bind_is_string(v, where)) return nullptr;
  long n = SCHEME_STRLEN_VAL(v);
  char *copy = (char *)GC_alloc_ptrfree(n + 1);
  // Copied by length, so null characters inside the string survive.
  memcpy(copy, SCHEME_STR_VAL(v), n);
  copy[n] = 0;
  return copy;
}

namespace {

// The caller must have checked that v is a string.
char *expand_path(Scheme_Object *v, const char *where) {
  return scheme_expand_filename(SCHEME_STR_VAL(v), SCHEME_STRLEN_VAL(v), where, nullptr);
}

}  // namespace

char *bind_to_pathname(Scheme_Object *v, const char *where) {
  return bind_is_pathname(v, where) ? expand_path(v, where) : nullptr;
}

char *bind_to_pathname_or_null(Scheme_Object *v, const char *where) {
  if (SCHEME_FALSEP(v)) return nullptr;
  return test(SCHEME_STRINGP(v), v, where, "pathname string or #f") ? expand_path(v, where) : nullptr;
}

char bind_to_char(Scheme_Object *v, const char *where) {
  // Only the low eight bits are kept.
  return bind_is_char(v, where) ? (char)(SCHEME_CHAR_VAL(v) & 0xFF) : 0;
}

Scheme_Object *bind_unbox(Scheme_Object *v, const char *where) {
  return bind_is_box(v, where) ? SCHEME_BOX_VAL(v) : nullptr;
}

Scheme_Object *bind_unbox_or_null(Scheme_Object *v, const char *where) {
  return test(SCHEME_BOXP(v), v, where, "box or #f") ? SCHEME_BOX_VAL(v) : nullptr;
}

/* ------------------------------------------------------ to Scheme values */

Scheme_Object *bind_from_string(const char *chars) { return chars ? scheme_make_string(chars) : scheme_false; }

Scheme_Object *bind_from_pathname(const char *chars) { return bind_from_string(chars); }

Scheme_Object *bind_from_double_or_symbol(double d, const char *symbol) {
  // The reverse of bind_to_double_or_symbol, which turns the symbol into -1.0: any negative number
  // gives the symbol, and so does a NaN.
  return d >= 0 ? scheme_make_double(d) : scheme_intern_symbol(symbol);
}

Scheme_Object *bind_make_box(Scheme_Object *v) { return scheme_make_box(v); }

void bind_set_box(Scheme_Object *box, Scheme_Object *v) {
  // Raises for a value that is not a box, before the store below can write into it.
  bind_is_box(box, "set-box!");
  SCHEME_BOX_VAL(box) = v;
}
