/* Strings: the string record and its constructors, the string primitives,
   the format directive engine behind format/printf/fprintf, and the small
   system primitives (version, banner, getenv, putenv, system-type,
   system-library-subpath). */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "scheme.h"

namespace {

Scheme_Object *empty_string;        /* shared result of (string-append) */
Scheme_Object *platform_path;       /* "win32\i386", one mutable object */
Scheme_Object *version_string;      /* immutable "103" */
Scheme_Object *banner_string;       /* immutable, made on first use */
Scheme_Object *windows_symbol;
Scheme_Hash_Table *putenv_table;    /* keeps texts handed to the environment */
const char *installed_banner;

void *alloc_atomic(size_t n) { return GC_alloc_ptrfree(n); }

char *alloc_chars(long len) {
  return (char *)scheme_malloc_or_raise(alloc_atomic, (size_t)len + 1);
}

Scheme_Object *alloc_string_record(char *chars, long len, int immutable) {
  Scheme_String *s = (Scheme_String *)GC_alloc_stubborn(sizeof(Scheme_String));
  s->so.type = scheme_string_type;
  s->so.keyex = immutable ? 1 : 0;
  s->chars = chars;
  s->len = (int)len;
  GC_end_stubborn_change(s);
  return (Scheme_Object *)s;
}

inline int up(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

const char *err_text(Scheme_Object *v, long *len) { return scheme_value_to_error_string(v, 1, len); }

/* Text of an index argument for messages. */
const char *index_text(Scheme_Object *i) {
  if (SCHEME_INTP(i)) {
    char *b = (char *)scheme_malloc_atomic(24);
    scheme_sprintf(b, 24, "%ld", (long)SCHEME_INT_VAL(i));
    return b;
  }
  return scheme_number_to_string(10, i);
}

}  // namespace

/* Index value, or -1 for a positive bignum (past any range); non-indices
   raise the type error. */
extern "C" long scheme_get_string_index(const char *name, int which, int argc, Scheme_Object **argv) {
  Scheme_Object *i = argv[which];
  if (SCHEME_INTP(i)) {
    if (SCHEME_INT_VAL(i) >= 0) return SCHEME_INT_VAL(i);
  } else if (SCHEME_BIGNUMP(i) && scheme_get_val_as_double(i) > 0) {
    return -1;
  }
  scheme_raise_wrong_type(name, "non-negative exact integer", which, argc, argv);
}

extern "C" void scheme_raise_string_range(const char *name, const char *prefix, Scheme_Object *idx, long lo,
                                          long hi, Scheme_Object *str) {
  if (SCHEME_STRLEN_VAL(str) == 0)
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, idx, "%s: %sindex %s out of range for empty string", name,
                     prefix, index_text(idx));
  long len;
  const char *t = err_text(str, &len);
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, idx, "%s: %sindex %s out of range [%d, %d] for string: %t", name,
                   prefix, index_text(idx), (int)lo, (int)hi, t, len);
}

namespace {

long ref_index(const char *name, Scheme_Object *str, int which, int argc, Scheme_Object **argv) {
  long i = scheme_get_string_index(name, which, argc, argv);
  long len = SCHEME_STRLEN_VAL(str);
  if (i < 0 || i >= len) scheme_raise_string_range(name, "", argv[which], 0, len - 1, str);
  return i;
}

Scheme_Object *string_arg(const char *name, int which, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[which])) scheme_raise_wrong_type(name, "string", which, argc, argv);
  return argv[which];
}

}  // namespace

/* ------------------------------------------------------------ constructors */

extern "C" {

Scheme_Object *scheme_make_string_general(const char *chars, long offset, long len, int copy) {
  if (len < 0) len = (long)strlen(chars + offset);
  if (copy) {
    char *c = alloc_chars(len);
    memcpy(c, chars + offset, len);
    c[len] = 0;
    return alloc_string_record(c, len, 0);
  }
  return alloc_string_record((char *)chars + offset, len, 0);
}

Scheme_Object *scheme_make_counted_string(const char *chars, long len, int copy) {
  return scheme_make_string_general(chars, 0, len, copy);
}

Scheme_Object *scheme_make_immutable_counted_string(const char *chars, long len, int copy) {
  Scheme_Object *s = scheme_make_string_general(chars, 0, len, copy);
  SCHEME_SET_IMMUTABLE(s);
  return s;
}

Scheme_Object *scheme_make_sized_string(const char *chars, long len, int copy) {
  return scheme_make_string_general(chars, 0, len, copy);
}

Scheme_Object *scheme_make_immutable_sized_string(const char *chars, long len, int copy) {
  return scheme_make_immutable_counted_string(chars, len, copy);
}

Scheme_Object *scheme_make_string_no_copy(const char *chars) { return scheme_make_string_general(chars, 0, -1, 0); }

Scheme_Object *scheme_make_string(const char *chars) { return scheme_make_string_general(chars, 0, -1, 1); }

Scheme_Object *scheme_alloc_string(long size, char fill) {
  if (size < 0) {
    Scheme_Object *a[1] = {scheme_make_integer(size)};
    scheme_raise_wrong_type("make-string", "non-negative exact integer", -1, 1, a);
  }
  char *c = alloc_chars(size);
  memset(c, fill, size);
  c[size] = 0;
  return alloc_string_record(c, size, 0);
}

Scheme_Object *scheme_append_string(Scheme_Object *a, Scheme_Object *b) {
  Scheme_Object *args[2] = {a, b};
  if (!SCHEME_STRINGP(a)) scheme_raise_wrong_type("string-append", "string", 0, 2, args);
  if (!SCHEME_STRINGP(b)) scheme_raise_wrong_type("string-append", "string", 1, 2, args);
  long la = SCHEME_STRLEN_VAL(a), lb = SCHEME_STRLEN_VAL(b);
  char *c = alloc_chars(la + lb);
  memcpy(c, SCHEME_STR_VAL(a), la);
  memcpy(c + la, SCHEME_STR_VAL(b), lb);
  c[la + lb] = 0;
  return alloc_string_record(c, la + lb, 0);
}

void scheme_get_substring_indices(const char *name, Scheme_Object *str, int argc, Scheme_Object **argv, int spos,
                                  int fpos, long *start, long *finish) {
  long len = SCHEME_STRLEN_VAL(str);
  long s = 0, f = len;
  if (argc > spos) {
    s = scheme_get_string_index(name, spos, argc, argv);
    if (s < 0 || s > len) scheme_raise_string_range(name, "first ", argv[spos], 0, len, str);
  }
  if (argc > fpos) {
    f = scheme_get_string_index(name, fpos, argc, argv);
    if (f < 0 || f < s || f > len) scheme_raise_string_range(name, "second ", argv[fpos], s, len, str);
  }
  *start = s;
  *finish = f;
}

int scheme_string_has_null(Scheme_Object *str) {
  return (long)strlen(SCHEME_STR_VAL(str)) < SCHEME_STRLEN_VAL(str);
}

int scheme_strncmp(const char *a, const char *b, int n) {
  for (int i = 0; i < n; i++) {
    unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
  return 0;
}

const char *scheme_version(void) { return LUMEX_VERSION; }

void scheme_set_banner(const char *s) { installed_banner = s; }

const char *scheme_banner(void) {
  if (installed_banner) return installed_banner;
  return "Welcome to Lumex version " LUMEX_VERSION ", a Scheme system for Win32.\n";
}

const char *scheme_system_library_subpath(void) { return "win32\\i386"; }

}  // extern "C"

/* ------------------------------------------------------- format engine */

namespace {

bool format_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool exact_number(Scheme_Object *v) {
  if (SCHEME_INTP(v) || SCHEME_BIGNUMP(v) || SCHEME_RATIONALP(v)) return true;
  if (SCHEME_HAS_TYPE(v, scheme_complex_type)) return !SCHEME_DBLP(scheme_complex_real_part(v));
  return false;
}

}  // namespace

extern "C" void scheme_do_format(const char *procname, Scheme_Object *port, const char *format, long flen, int fpos,
                                 int offset, int argc, Scheme_Object **argv) {
  if (flen < 0) flen = (long)strlen(format);

  /* Validation: no output unless everything fits. */
  int needed = 0, bad = -1;
  const char *bad_type = nullptr;
  long i;
  for (i = 0; i < flen - 1; i++) {
    if (format[i] != '~') continue;
    i++;
    int c = format[i];
    if (format_space(c)) continue;
    switch (tolower(c)) {
      case '~':
      case '%':
      case 'n':
        break;
      case 'c':
        if (bad < 0 && offset + needed < argc && !SCHEME_CHARP(argv[offset + needed])) {
          bad = offset + needed;
          bad_type = "character";
        }
        needed++;
        break;
      case 'b':
      case 'o':
      case 'x':
        if (bad < 0 && offset + needed < argc && !exact_number(argv[offset + needed])) {
          bad = offset + needed;
          bad_type = "exact-number";
        }
        needed++;
        break;
      case 'a':
      case 's':
      case 'v':
      case 'e':
        needed++;
        break;
      default: {
        char buf[64];
        scheme_sprintf(buf, sizeof(buf), "pattern-string (tag ~%c not allowed)", c);
        scheme_raise_wrong_type(procname, buf, fpos, argc, argv);
      }
    }
  }
  if (i == flen - 1 && format[flen - 1] == '~')
    scheme_raise_wrong_type(procname, "pattern-string (cannot end in ~)", fpos, argc, argv);

  int given = argc - offset;
  if (needed != given) {
    long alen = 0;
    const char *args = scheme_make_args_string("", -1, argc, argv, &alen);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, argv[fpos], "%s: format string requires %d arguments, given %d%t",
                     procname, needed, given, args, alen);
  }
  if (bad >= 0) {
    long vlen, alen = 0;
    const char *vt = err_text(argv[bad], &vlen);
    const char *args = scheme_make_args_string("other ", bad, argc, argv, &alen);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, argv[bad], "%s: format string requires argument of type <%s>, given %t%t",
                     procname, bad_type, vt, vlen, args, alen);
  }

  /* Output. */
  int used = offset;
  long start = 0;
  for (i = 0; i < flen; i++) {
    if (format[i] != '~' || i == flen - 1) continue;
    if (i > start) scheme_write_port_string(format, start, i - start, port);
    i++;
    int c = format[i];
    if (format_space(c)) {
      /* Skip to and over the first line break, then spaces up to the next. */
      long j = i;
      while (j < flen && format_space(format[j]) && format[j] != '\n' && format[j] != '\r') j++;
      if (j < flen && (format[j] == '\n' || format[j] == '\r')) {
        if (format[j] == '\r' && j + 1 < flen && format[j + 1] == '\n')
          j += 2;
        else
          j++;
        while (j < flen && format_space(format[j]) && format[j] != '\n' && format[j] != '\r') j++;
      }
      start = j;
      i = j - 1;
      SCHEME_USE_FUEL(1);
      continue;
    }
    Scheme_Object *a[2];
    switch (tolower(c)) {
      case '~':
        scheme_write_port_string("~", 0, 1, port);
        break;
      case '%':
      case 'n':
        scheme_write_port_string("\n", 0, 1, port);
        break;
      case 'a':
      case 'c':
        a[0] = argv[used++];
        a[1] = port;
        scheme_port_display(2, a);
        break;
      case 's':
        a[0] = argv[used++];
        a[1] = port;
        scheme_port_write(2, a);
        break;
      case 'v':
        a[0] = argv[used++];
        a[1] = port;
        scheme_port_print(2, a);
        break;
      case 'e': {
        long len;
        const char *t = scheme_value_to_error_string(argv[used++], 1, &len);
        scheme_write_port_string(t, 0, len, port);
        break;
      }
      case 'b':
      case 'o':
      case 'x': {
        int radix = tolower(c) == 'b' ? 2 : tolower(c) == 'o' ? 8 : 16;
        const char *t = scheme_number_to_string(radix, argv[used++]);
        scheme_write_port_string(t, 0, (long)strlen(t), port);
        break;
      }
    }
    start = i + 1;
    SCHEME_USE_FUEL(1);
  }
  if (start < flen) scheme_write_port_string(format, start, flen - start, port);
  SCHEME_USE_FUEL(flen);
}

extern "C" char *scheme_format(const char *format, long flen, int argc, Scheme_Object **argv, long *rlen) {
  if (flen < 0) flen = (long)strlen(format);
  Scheme_Object **a = MALLOC_N(Scheme_Object *, argc + 1);
  a[0] = scheme_make_sized_string(format, flen, 1);
  for (int i = 0; i < argc; i++) a[i + 1] = argv[i];
  Scheme_Object *port = scheme_make_string_output_port();
  scheme_do_format("format", port, format, flen, 0, 1, argc + 1, a);
  return scheme_get_sized_string_output(port, rlen);
}

extern "C" void scheme_printf(const char *format, long flen, int argc, Scheme_Object **argv) {
  if (flen < 0) flen = (long)strlen(format);
  Scheme_Object **a = MALLOC_N(Scheme_Object *, argc + 1);
  a[0] = scheme_make_sized_string(format, flen, 1);
  for (int i = 0; i < argc; i++) a[i + 1] = argv[i];
  scheme_do_format("printf", scheme_current_param(MZCONFIG_OUTPUT_PORT), format, flen, 0, 1, argc + 1, a);
}

/* ------------------------------------------------------------ primitives */

namespace {

Scheme_Object *string_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_STRINGP(argv[0])); }

Scheme_Object *make_string(int argc, Scheme_Object **argv) {
  Scheme_Object *n = argv[0];
  long len;
  if (SCHEME_INTP(n) && SCHEME_INT_VAL(n) >= 0) {
    len = SCHEME_INT_VAL(n);
  } else if (SCHEME_BIGNUMP(n) && scheme_get_val_as_double(n) > 0) {
    scheme_raise_out_of_memory("make-string", "making string of length %s", scheme_number_to_string(10, n));
  } else {
    scheme_raise_wrong_type("make-string", "non-negative exact integer", 0, argc, argv);
  }
  char fill = 0;
  if (argc > 1) {
    if (!SCHEME_CHARP(argv[1])) scheme_raise_wrong_type("make-string", "character", 1, argc, argv);
    fill = (char)SCHEME_CHAR_VAL(argv[1]);
  }
  return scheme_alloc_string(len, fill);
}

Scheme_Object *string(int argc, Scheme_Object **argv) {
  for (int i = 0; i < argc; i++)
    if (!SCHEME_CHARP(argv[i])) scheme_raise_wrong_type("string", "character", i, argc, argv);
  Scheme_Object *s = scheme_alloc_string(argc, 0);
  for (int i = 0; i < argc; i++) SCHEME_STR_VAL(s)[i] = (char)SCHEME_CHAR_VAL(argv[i]);
  return s;
}

Scheme_Object *string_length(int argc, Scheme_Object **argv) {
  return scheme_make_integer(SCHEME_STRLEN_VAL(string_arg("string-length", 0, argc, argv)));
}

Scheme_Object *string_ref(int argc, Scheme_Object **argv) {
  Scheme_Object *s = string_arg("string-ref", 0, argc, argv);
  long i = ref_index("string-ref", s, 1, argc, argv);
  return scheme_make_char(SCHEME_STR_VAL(s)[i]);
}

Scheme_Object *string_set(int argc, Scheme_Object **argv) {
  if (!SCHEME_MUTABLE_STRINGP(argv[0])) scheme_raise_wrong_type("string-set!", "mutable-string", 0, argc, argv);
  long i = ref_index("string-set!", argv[0], 1, argc, argv);
  if (!SCHEME_CHARP(argv[2])) scheme_raise_wrong_type("string-set!", "character", 2, argc, argv);
  SCHEME_STR_VAL(argv[0])[i] = (char)SCHEME_CHAR_VAL(argv[2]);
  return scheme_void;
}

/* -1, 0, 1 for byte-wise order; ci upper-cases both bytes. */
int compare_strings(Scheme_Object *a, Scheme_Object *b, bool ci) {
  long la = SCHEME_STRLEN_VAL(a), lb = SCHEME_STRLEN_VAL(b);
  const unsigned char *sa = (const unsigned char *)SCHEME_STR_VAL(a), *sb = (const unsigned char *)SCHEME_STR_VAL(b);
  long n = la < lb ? la : lb;
  for (long i = 0; i < n; i++) {
    int ca = sa[i], cb = sb[i];
    if (ci) {
      ca = up(ca);
      cb = up(cb);
    }
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return la < lb ? -1 : la > lb ? 1 : 0;
}

enum Rel { R_EQ, R_LT, R_GT, R_LE, R_GE };

Scheme_Object *string_compare(const char *name, int argc, Scheme_Object **argv, Rel rel, bool ci) {
  string_arg(name, 0, argc, argv);
  bool result = true;
  for (int i = 1; i < argc; i++) {
    string_arg(name, i, argc, argv);
    if (!result) continue;
    int c = compare_strings(argv[i - 1], argv[i], ci);
    bool ok;
    switch (rel) {
      case R_EQ: ok = c == 0; break;
      case R_LT: ok = c < 0; break;
      case R_GT: ok = c > 0; break;
      case R_LE: ok = c <= 0; break;
      default: ok = c >= 0; break;
    }
    if (!ok) result = false;
  }
  return scheme_bool(result);
}

#define STR_CMP(fname, sname, rel, ci) \
  Scheme_Object *fname(int argc, Scheme_Object **argv) { return string_compare(sname, argc, argv, rel, ci); }
STR_CMP(string_eq, "string=?", R_EQ, false)
STR_CMP(string_lt, "string<?", R_LT, false)
STR_CMP(string_gt, "string>?", R_GT, false)
STR_CMP(string_le, "string<=?", R_LE, false)
STR_CMP(string_ge, "string>=?", R_GE, false)
STR_CMP(string_ci_eq, "string-ci=?", R_EQ, true)
STR_CMP(string_ci_lt, "string-ci<?", R_LT, true)
STR_CMP(string_ci_gt, "string-ci>?", R_GT, true)
STR_CMP(string_ci_le, "string-ci<=?", R_LE, true)
STR_CMP(string_ci_ge, "string-ci>=?", R_GE, true)

Scheme_Object *substring(int argc, Scheme_Object **argv) {
  Scheme_Object *s = string_arg("substring", 0, argc, argv);
  long start, finish;
  scheme_get_substring_indices("substring", s, argc, argv, 1, 2, &start, &finish);
  return scheme_make_sized_string(SCHEME_STR_VAL(s) + start, finish - start, 1);
}

Scheme_Object *string_append(int argc, Scheme_Object **argv) {
  if (argc == 0) return empty_string;
  if (argc == 1) {
    Scheme_Object *s = string_arg("string-append", 0, argc, argv);
    return scheme_make_sized_string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 1);
  }
  if (argc == 2) return scheme_append_string(argv[0], argv[1]);
  long total = 0;
  for (int i = 0; i < argc; i++) total += SCHEME_STRLEN_VAL(string_arg("string-append", i, argc, argv));
  Scheme_Object *r = scheme_alloc_string(total, 0);
  char *d = SCHEME_STR_VAL(r);
  for (int i = 0; i < argc; i++) {
    memcpy(d, SCHEME_STR_VAL(argv[i]), SCHEME_STRLEN_VAL(argv[i]));
    d += SCHEME_STRLEN_VAL(argv[i]);
  }
  return r;
}

Scheme_Object *string_to_list(int argc, Scheme_Object **argv) {
  Scheme_Object *s = string_arg("string->list", 0, argc, argv);
  Scheme_Object *l = scheme_null;
  for (long i = SCHEME_STRLEN_VAL(s); i--;) l = scheme_make_pair(scheme_make_char(SCHEME_STR_VAL(s)[i]), l);
  return l;
}

Scheme_Object *list_to_string(int argc, Scheme_Object **argv) {
  long n = 0;
  Scheme_Object *l = argv[0];
  /* Tortoise and hare: a cyclic list is not a proper list. */
  Scheme_Object *slow = l;
  while (SCHEME_PAIRP(l)) {
    if (!SCHEME_CHARP(SCHEME_CAR(l))) break;
    n++;
    l = SCHEME_CDR(l);
    if (n % 2 == 0) {
      slow = SCHEME_CDR(slow);
      if (slow == l && SCHEME_PAIRP(l)) break;
    }
  }
  if (!SCHEME_NULLP(l)) scheme_raise_wrong_type("list->string", "proper character list", -1, argc, argv);
  Scheme_Object *s = scheme_alloc_string(n, 0);
  l = argv[0];
  for (long i = 0; i < n; i++, l = SCHEME_CDR(l)) SCHEME_STR_VAL(s)[i] = (char)SCHEME_CHAR_VAL(SCHEME_CAR(l));
  return s;
}

Scheme_Object *string_copy(int argc, Scheme_Object **argv) {
  Scheme_Object *s = string_arg("string-copy", 0, argc, argv);
  return scheme_make_sized_string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 1);
}

Scheme_Object *string_fill(int argc, Scheme_Object **argv) {
  if (!SCHEME_MUTABLE_STRINGP(argv[0])) scheme_raise_wrong_type("string-fill!", "mutable-string", 0, argc, argv);
  if (!SCHEME_CHARP(argv[1])) scheme_raise_wrong_type("string-fill!", "character", 1, argc, argv);
  memset(SCHEME_STR_VAL(argv[0]), SCHEME_CHAR_VAL(argv[1]), SCHEME_STRLEN_VAL(argv[0]));
  return scheme_void;
}

Scheme_Object *string_to_immutable(int argc, Scheme_Object **argv) {
  Scheme_Object *s = string_arg("string->immutable-string", 0, argc, argv);
  if (SCHEME_IMMUTABLEP(s)) return s;
  return scheme_make_immutable_sized_string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 1);
}

Scheme_Object *format_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("format", "format-string", 0, argc, argv);
  Scheme_Object *port = scheme_make_string_output_port();
  scheme_do_format("format", port, SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), 0, 1, argc, argv);
  long len;
  char *t = scheme_get_sized_string_output(port, &len);
  return scheme_make_sized_string(t, len, 0);
}

Scheme_Object *printf_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("printf", "format-string", 0, argc, argv);
  scheme_do_format("printf", scheme_current_param(MZCONFIG_OUTPUT_PORT), SCHEME_STR_VAL(argv[0]),
                   SCHEME_STRLEN_VAL(argv[0]), 0, 1, argc, argv);
  return scheme_void;
}

Scheme_Object *fprintf_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_HAS_TYPE(argv[0], scheme_output_port_type))
    scheme_raise_wrong_type("fprintf", "output-port", 0, argc, argv);
  if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type("fprintf", "format-string", 1, argc, argv);
  scheme_do_format("fprintf", argv[0], SCHEME_STR_VAL(argv[1]), SCHEME_STRLEN_VAL(argv[1]), 1, 2, argc, argv);
  return scheme_void;
}

Scheme_Object *version_prim(int, Scheme_Object **) { return version_string; }

Scheme_Object *banner_prim(int, Scheme_Object **) {
  if (!banner_string) {
    const char *b = scheme_banner();
    banner_string = scheme_make_immutable_sized_string(b, (long)strlen(b), 1);
  }
  return banner_string;
}

const char *env_string_arg(const char *name, int which, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[which]) || scheme_string_has_null(argv[which]))
    scheme_raise_wrong_type(name, "string (with no null characters)", which, argc, argv);
  return SCHEME_STR_VAL(argv[which]);
}

Scheme_Object *getenv_prim(int argc, Scheme_Object **argv) {
  const char *v = getenv(env_string_arg("getenv", 0, argc, argv));
  if (!v) return scheme_false;
  return scheme_make_string(v);
}

Scheme_Object *putenv_prim(int argc, Scheme_Object **argv) {
  const char *name = env_string_arg("putenv", 0, argc, argv);
  const char *value = env_string_arg("putenv", 1, argc, argv);
  long ln = (long)strlen(name), lv = (long)strlen(value);
  char *text = (char *)scheme_malloc_atomic(ln + lv + 2);
  memcpy(text, name, ln);
  text[ln] = '=';
  memcpy(text + ln + 1, value, lv + 1);
  char *key = (char *)scheme_malloc_atomic(ln + 1);
  memcpy(key, name, ln + 1);
  scheme_hash_find_bucket(putenv_table, key, 1)->val = text;
  return scheme_bool(_putenv(text) == 0);
}

Scheme_Object *system_type(int, Scheme_Object **) { return windows_symbol; }
Scheme_Object *system_library_subpath(int, Scheme_Object **) { return platform_path; }

struct StrPrim {
  const char *name;
  Scheme_Prim f;
  int mina, maxa;
};

const StrPrim string_prims[] = {
    {"string?", string_p, 1, 1},
    {"make-string", make_string, 1, 2},
    {"string", string, 0, -1},
    {"string-length", string_length, 1, 1},
    {"string-ref", string_ref, 2, 2},
    {"string-set!", string_set, 3, 3},
    {"string=?", string_eq, 1, -1},
    {"string-ci=?", string_ci_eq, 1, -1},
    {"string<?", string_lt, 1, -1},
    {"string-ci<?", string_ci_lt, 1, -1},
    {"string>?", string_gt, 1, -1},
    {"string-ci>?", string_ci_gt, 1, -1},
    {"string<=?", string_le, 1, -1},
    {"string-ci<=?", string_ci_le, 1, -1},
    {"string>=?", string_ge, 1, -1},
    {"string-ci>=?", string_ci_ge, 1, -1},
    {"substring", substring, 3, 3},
    {"string-append", string_append, 0, -1},
    {"string->list", string_to_list, 1, 1},
    {"list->string", list_to_string, 1, 1},
    {"string-copy", string_copy, 1, 1},
    {"string-fill!", string_fill, 2, 2},
    {"string->immutable-string", string_to_immutable, 1, 1},
    {"format", format_prim, 1, -1},
    {"printf", printf_prim, 1, -1},
    {"fprintf", fprintf_prim, 2, -1},
    {"version", version_prim, 0, 0},
    {"banner", banner_prim, 0, 0},
    {"getenv", getenv_prim, 1, 1},
    {"putenv", putenv_prim, 2, 2},
    {"system-type", system_type, 0, 0},
    {"system-library-subpath", system_library_subpath, 0, 0},
};

}  // namespace

extern "C" void scheme_init_string(Scheme_Env *env) {
  if (!empty_string) {
    REGISTER_SO(empty_string);
    REGISTER_SO(platform_path);
    REGISTER_SO(version_string);
    REGISTER_SO(banner_string);
    REGISTER_SO(windows_symbol);
    REGISTER_SO(putenv_table);
    empty_string = scheme_alloc_string(0, 0);
    platform_path = scheme_make_string(scheme_system_library_subpath());
    version_string = scheme_make_immutable_sized_string(LUMEX_VERSION, -1, 1);
    windows_symbol = scheme_intern_symbol("windows");
    putenv_table = scheme_make_hash_table(7, SCHEME_hash_string, 0, 0);
  }
  for (const StrPrim &p : string_prims)
    scheme_add_global_constant(p.name, scheme_make_primitive_with_arity(p.f, p.name, p.mina, p.maxa), env);
}
