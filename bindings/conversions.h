/* Argument tests and conversions between Scheme values and native ones,
   with the one set of error wordings every binding uses.

   Every function takes a where text: the name of the place that asked
   ("start in timer%"). A bad value raises the interpreter's wrong-type
   error "<where>: expects argument of type <expected>; given <value>".
   A null where text only tests: nothing is raised, tests answer 0 and
   conversions their fallback result.

   Integers that are not ranged are clamped: a bignum arrives as
   BIND_LONG_CLAMP or -BIND_LONG_CLAMP. Only bind_to_platform_long refuses
   values beyond 32 bits. */
#ifndef BINDINGS_CONVERSIONS_H
#define BINDINGS_CONVERSIONS_H

#include "scheme.h"

/* 2^28 - 1: the largest fixnum, so a clamped value survives a round trip. */
const long BIND_LONG_CLAMP = 0x0FFFFFFF;

/* Tests: nonzero when acceptable. */
int bind_is_any(Scheme_Object *v, const char *where);
int bind_is_exact_integer(Scheme_Object *v, const char *where);
int bind_is_integer(Scheme_Object *v); /* silent; chooses cases */
int bind_is_real(Scheme_Object *v, const char *where);
int bind_is_inexact_real(Scheme_Object *v, const char *where);
inline int bind_is_string(Scheme_Object *v, const char *where);
int bind_is_pathname(Scheme_Object *v, const char *where);
int bind_is_char(Scheme_Object *v, const char *where);
int bind_is_box(Scheme_Object *v, const char *where);
int bind_is_procedure_of_2(Scheme_Object *v, const char *where);
int bind_is_nonnegative_integer_or_symbol(Scheme_Object *v, const char *symbol, const char *where);
int bind_is_nonnegative_real_or_symbol(Scheme_Object *v, const char *symbol, const char *where);

/* Conversions to native values. */
long bind_to_long(Scheme_Object *v, const char *where);
long bind_to_nonnegative_long(Scheme_Object *v, const char *where);
long bind_to_long_in_range(Scheme_Object *v, long low, long high, const char *where);
long bind_to_long_or_symbol(Scheme_Object *v, const char *symbol, const char *where);
long bind_to_platform_long(Scheme_Object *v, const char *where);
double bind_to_double(Scheme_Object *v, const char *where);
double bind_to_double_or_symbol(Scheme_Object *v, const char *symbol, const char *where);
double bind_to_double_in_range(Scheme_Object *v, double low, double high, const char *where);
double bind_to_nonnegative_double(Scheme_Object *v, const char *where);
int bind_to_bool(Scheme_Object *v, const char *where);
/* The string's own characters: native code must neither keep nor change
   them. Where native code keeps the text, use bind_to_kept_string. */
inline char *bind_to_string(Scheme_Object *v, const char *where);
char *bind_to_string_or_null(Scheme_Object *v, const char *where);
/* A pointer-free collected copy of the string's characters. */
char *bind_to_kept_string(Scheme_Object *v, const char *where);
char *bind_to_pathname(Scheme_Object *v, const char *where);
char *bind_to_pathname_or_null(Scheme_Object *v, const char *where);
char bind_to_char(Scheme_Object *v, const char *where);
Scheme_Object *bind_unbox(Scheme_Object *v, const char *where);
Scheme_Object *bind_unbox_or_null(Scheme_Object *v, const char *where);

/* Conversions to Scheme values. */
Scheme_Object *bind_from_string(const char *chars);
Scheme_Object *bind_from_pathname(const char *chars);
Scheme_Object *bind_from_double_or_symbol(double d, const char *symbol);
Scheme_Object *bind_make_box(Scheme_Object *v);
void bind_set_box(Scheme_Object *box, Scheme_Object *v);

/* The wrong-type error of every test: raises with the where text. */
void bind_raise_type(const char *where, const char *expected, Scheme_Object *v) __attribute__((noreturn));

/* Inline, for the methods that take text on every call (text% insert). */
inline int bind_is_string(Scheme_Object *v, const char *where) {
  if (SCHEME_STRINGP(v)) return 1;
  if (where) bind_raise_type(where, "string", v);
  return 0;
}

inline char *bind_to_string(Scheme_Object *v, const char *where) {
  return bind_is_string(v, where) ? SCHEME_STR_VAL(v) : nullptr;
}

#endif
