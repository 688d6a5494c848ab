/* Strings, characters and the format directive engine.

   A string's characters are always followed by a NUL byte; NUL may also
   occur inside. Characters are 8-bit and compared as unsigned bytes. */
#ifndef DATA_STRING_H
#define DATA_STRING_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

Scheme_Object *scheme_make_string_general(const char *chars, long offset, long len, int copy);
Scheme_Object *scheme_make_counted_string(const char *chars, long len, int copy);
Scheme_Object *scheme_make_immutable_counted_string(const char *chars, long len, int copy);
Scheme_Object *scheme_make_string_no_copy(const char *chars);
Scheme_Object *scheme_append_string(Scheme_Object *a, Scheme_Object *b);
/* Optional start/end index arguments at positions `spos` and `fpos`. */
void scheme_get_substring_indices(const char *name, Scheme_Object *str, int argc, Scheme_Object **argv, int spos,
                                  int fpos, long *start, long *finish);
int scheme_string_has_null(Scheme_Object *str);
/* An index argument: its value, or -1 for a positive bignum (past any
   range); anything else raises the type error. */
long scheme_get_string_index(const char *name, int which, int argc, Scheme_Object **argv);
/* The range error of a string index; prefix is "", "first ", "offset " ... */
[[noreturn]] void scheme_raise_string_range(const char *name, const char *prefix, Scheme_Object *idx, long lo, long hi,
                                            Scheme_Object *str);
int scheme_strncmp(const char *a, const char *b, int n);

void scheme_init_string(Scheme_Env *env);

Scheme_Object *scheme_make_string(const char *chars);

Scheme_Object *scheme_make_sized_string(const char *chars, long len, int copy);

Scheme_Object *scheme_make_immutable_sized_string(const char *chars, long len, int copy);

Scheme_Object *scheme_alloc_string(long size, char fill);

#ifdef __cplusplus
}
#endif

#endif
