/* Strings, characters and the format directive engine.

   A string's characters are always followed by a NUL byte; NUL may also
   occur inside. Characters are 8-bit and compared as unsigned bytes. */
#ifndef DATA_STRING_H
#define DATA_STRING_H

#ifdef __cplusplus
extern "C" {
#endif

Scheme_Object *scheme_make_string_general(const char *chars, long offset, long len, int copy);
Scheme_Object *scheme_make_counted_string(const char *chars, long len, int copy);
Scheme_Object *scheme_make_immutable_counted_string(const char *chars, long len, int copy);
Scheme_Object *scheme_make_string_no_copy(const char *chars);
Scheme_Object *scheme_append_string(Scheme_Object *a, Scheme_Object *b);
/* Optional start/end index arguments at positions `spos` and `fpos`. */
void scheme_get_substring_indices(const char *name, Scheme_Object *str, int argc, Scheme_Object **argv,
                                  int spos, int fpos, long *start, long *finish);
int scheme_string_has_null(Scheme_Object *str);
/* An index argument: its value, or -1 for a positive bignum (past any
   range); anything else raises the type error. */
long scheme_get_string_index(const char *name, int which, int argc, Scheme_Object **argv);
/* The range error of a string index; prefix is "", "first ", "offset " ... */
[[noreturn]] void scheme_raise_string_range(const char *name, const char *prefix, Scheme_Object *idx, long lo,
                                            long hi, Scheme_Object *str);
/* The directive engine: format text (flen -1: up to the NUL) written to
   port; argv[fpos] is the format string, arguments start at argv[offset];
   errors are named procname. */
void scheme_do_format(const char *procname, Scheme_Object *port, const char *format, long flen, int fpos,
                      int offset, int argc, Scheme_Object **argv);
char *scheme_format(const char *format, long flen, int argc, Scheme_Object **argv, long *rlen);
void scheme_printf(const char *format, long flen, int argc, Scheme_Object **argv);
const char *scheme_version(void);
const char *scheme_banner(void);
void scheme_set_banner(const char *s);
const char *scheme_system_library_subpath(void);
int scheme_strncmp(const char *a, const char *b, int n);

#ifdef __cplusplus
}
#endif

#endif
