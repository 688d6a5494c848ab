/* Strings: the string record and its constructors and the string
   primitives. */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "data/string.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/type.h"
#include "data/character.h"
#include "data/list.h"
#include "data/number.h"
#include "data/number_text.h"

namespace {

// Filled in once by scheme_init_string. The record is mutable but has length 0, so string-set!
// finds no valid index in it and string-fill! writes no bytes.
Scheme_Object *empty_string; /* shared result of (string-append) */

void *alloc_atomic(size_t n) { return GC_alloc_ptrfree(n); }

// Reserves one byte beyond len for the terminating NUL, which the caller has to write. The block
// is allocated pointer-free, so the collector never scans it and no object pointers may be stored
// there.
char *alloc_chars(long len) { return (char *)scheme_malloc_or_raise(alloc_atomic, (size_t)len + 1); }

// Stores chars as given, without copying. The record is a stubborn object, which the collector
// assumes stays unchanged after GC_end_stubborn_change, so the pointer has to be written before
// that call.
Scheme_Object *alloc_string_record(char *chars, long len, int immutable) {
  Scheme_String *s = (Scheme_String *)GC_alloc_stubborn(sizeof(Scheme_String));
  s->so.type = scheme_string_type;
  s->so.keyex = immutable ? 1 : 0;
  s->chars = chars;
  s->len = (int)len;
  GC_end_stubborn_change(s);
  return (Scheme_Object *)s;
}

// Touches only ASCII a to z, whatever the locale: 'a' (97) becomes 65, while digits, punctuation
// and bytes from 128 up come back unchanged.
inline int up(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

const char *err_text(Scheme_Object *v, long *len) { return scheme_value_to_error_string(v, 1, len); }

/* Text of an index argument for messages. */
const char *index_text(Scheme_Object *i) {
  if (SCHEME_INTP(i)) {
    // 24 bytes hold the longest 64-bit value: a sign, 19 digits and the NUL make 21.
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
    // A negative fixnum does not return here; it drops to the type error at the end, as do
    // negative bignums and non-integers.
    if (SCHEME_INT_VAL(i) >= 0) return SCHEME_INT_VAL(i);
  } else if (SCHEME_BIGNUMP(i) && scheme_get_val_as_double(i) > 0) {
    // Callers must test for a negative result before using it as an offset; ref_index and
    // scheme_get_substring_indices both do, and report it as a range error.
    return -1;
  }
  scheme_raise_wrong_type(name, "non-negative exact integer", which, argc, argv);
}

extern "C" void scheme_raise_string_range(const char *name, const char *prefix, Scheme_Object *idx, long lo, long hi,
                                          Scheme_Object *str) {
  // An empty string gets its own wording because the bounds would make no sense: ref_index would
  // pass 0 and -1 as the range.
  if (SCHEME_STRLEN_VAL(str) == 0)
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, idx, "%s: %sindex %s out of range for empty string", name, prefix,
                     index_text(idx));
  long len;
  const char *t = err_text(str, &len);
  // %t takes two arguments, the text pointer and its length, so t and len must stay together and
  // in this order.
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, idx, "%s: %sindex %s out of range [%d, %d] for string: %t", name, prefix,
                   index_text(idx), (int)lo, (int)hi, t, len);
}

namespace {

// Accepts 0 to len - 1, so an empty string has no valid index. The i < 0 test catches the -1 that
// stands for a huge bignum.
long ref_index(const char *name, Scheme_Object *str, int which, int argc, Scheme_Object **argv) {
  long i = scheme_get_string_index(name, which, argc, argv);
  long len = SCHEME_STRLEN_VAL(str);
  if (i < 0 || i >= len) scheme_raise_string_range(name, "", argv[which], 0, len - 1, str);
  return i;
}

// Returns the checked argument so that callers can test and fetch in one expression. It must run
// before any string accessor is applied to that argument.
Scheme_Object *string_arg(const char *name, int which, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[which])) scheme_raise_wrong_type(name, "string", which, argc, argv);
  return argv[which];
}

}  // namespace

/* ------------------------------------------------------------ constructors */

extern "C" {

// A negative len means "up to the first NUL after offset": "hello" with offset 2 and len -1 gives
// "llo". With an explicit len, NUL bytes inside the text are kept. The result is mutable.
Scheme_Object *scheme_make_string_general(const char *chars, long offset, long len, int copy) {
  if (len < 0) len = (long)strlen(chars + offset);
  if (copy) {
    char *c = alloc_chars(len);
    memcpy(c, chars + offset, len);
    c[len] = 0;
    return alloc_string_record(c, len, 0);
  }
  // The record points straight into the caller's buffer. That memory must live as long as the
  // string, later writes on either side show on the other, and no terminator is added.
  return alloc_string_record((char *)chars + offset, len, 0);
}

Scheme_Object *scheme_make_counted_string(const char *chars, long len, int copy) {
  return scheme_make_string_general(chars, 0, len, copy);
}

Scheme_Object *scheme_make_immutable_counted_string(const char *chars, long len, int copy) {
  Scheme_Object *s = scheme_make_string_general(chars, 0, len, copy);
  // The flag can be set late because nobody else has seen the new record yet. With copy 0 it
  // guards only access through the record; the caller's buffer can still change beneath it.
  SCHEME_SET_IMMUTABLE(s);
  return s;
}

Scheme_Object *scheme_make_sized_string(const char *chars, long len, int copy) {
  return scheme_make_string_general(chars, 0, len, copy);
}

Scheme_Object *scheme_make_immutable_sized_string(const char *chars, long len, int copy) {
  return scheme_make_immutable_counted_string(chars, len, copy);
}

// The -1 makes the length come from strlen, so chars must be NUL-terminated. The buffer is shared,
// unlike in scheme_make_string, which copies it.
Scheme_Object *scheme_make_string_no_copy(const char *chars) { return scheme_make_string_general(chars, 0, -1, 0); }

Scheme_Object *scheme_make_string(const char *chars) { return scheme_make_string_general(chars, 0, -1, 1); }

Scheme_Object *scheme_alloc_string(long size, char fill) {
  // Must come before the allocation and memset, where a negative size would turn into a huge
  // unsigned count.
  if (size < 0) {
    Scheme_Object *a[1] = {scheme_make_integer(size)};
    scheme_raise_wrong_type("make-string", "non-negative exact integer", -1, 1, a);
  }
  char *c = alloc_chars(size);
  memset(c, fill, size);
  // The terminator lies outside the counted length: size 3 with fill 'a' writes four bytes, a, a,
  // a and NUL, and records length 3.
  c[size] = 0;
  return alloc_string_record(c, size, 0);
}

Scheme_Object *scheme_append_string(Scheme_Object *a, Scheme_Object *b) {
  // The array exists only so that the error calls can show both arguments.
  Scheme_Object *args[2] = {a, b};
  if (!SCHEME_STRINGP(a)) scheme_raise_wrong_type("string-append", "string", 0, 2, args);
  if (!SCHEME_STRINGP(b)) scheme_raise_wrong_type("string-append", "string", 1, 2, args);
  long la = SCHEME_STRLEN_VAL(a), lb = SCHEME_STRLEN_VAL(b);
  char *c = alloc_chars(la + lb);
  memcpy(c, SCHEME_STR_VAL(a), la);
  // The second text starts where the first ends: for "ab" and "cde" it is copied to offset 2 and
  // the terminator goes to offset 5.
  memcpy(c + la, SCHEME_STR_VAL(b), lb);
  c[la + lb] = 0;
  return alloc_string_record(c, la + lb, 0);
}

// spos and fpos are positions in argv; a missing argument defaults to the start or the end of the
// string. On return 0 <= *start <= *finish <= length holds, and neither output is written if a
// check raises.
void scheme_get_substring_indices(const char *name, Scheme_Object *str, int argc, Scheme_Object **argv, int spos,
                                  int fpos, long *start, long *finish) {
  long len = SCHEME_STRLEN_VAL(str);
  long s = 0, f = len;
  if (argc > spos) {
    s = scheme_get_string_index(name, spos, argc, argv);
    // s == len is allowed, since it denotes the empty range at the end.
    if (s < 0 || s > len) scheme_raise_string_range(name, "first ", argv[spos], 0, len, str);
  }
  if (argc > fpos) {
    f = scheme_get_string_index(name, fpos, argc, argv);
    // The lower bound reported is s, not 0: for "hello" with indices 3 and 2 the message gives the
    // range [3, 5].
    if (f < 0 || f < s || f > len) scheme_raise_string_range(name, "second ", argv[fpos], s, len, str);
  }
  *start = s;
  *finish = f;
}

// strlen stops at the first NUL, so a result below the recorded length means a NUL inside the
// text: for 'a', NUL, 'b' it is 1 < 3. This relies on a terminator after the last character.
int scheme_string_has_null(Scheme_Object *str) { return (long)strlen(SCHEME_STR_VAL(str)) < SCHEME_STRLEN_VAL(str); }

int scheme_strncmp(const char *a, const char *b, int n) {
  for (int i = 0; i < n; i++) {
    // Compared as unsigned, so bytes from 128 up sort after ASCII even where char is signed.
    unsigned char ca = (unsigned char)a[i], cb = (unsigned char)b[i];
    if (ca != cb) return ca < cb ? -1 : 1;
    // Both bytes are equal here, so a NUL means both texts ended together. If only one had ended,
    // the line above would have decided.
    if (!ca) return 0;
  }
  return 0;
}

}  // extern "C"

/* ------------------------------------------------------------ primitives */

namespace {

Scheme_Object *string_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_STRINGP(argv[0])); }

Scheme_Object *make_string(int argc, Scheme_Object **argv) {
  Scheme_Object *n = argv[0];
  long len;
  if (SCHEME_INTP(n) && SCHEME_INT_VAL(n) >= 0) {
    len = SCHEME_INT_VAL(n);
  } else if (SCHEME_BIGNUMP(n) && scheme_get_val_as_double(n) > 0) {
    // A positive bignum is a valid argument but no such string can be allocated, so it is reported
    // as lack of memory rather than as a type error.
    scheme_raise_out_of_memory("make-string", "making string of length %s", scheme_number_to_string(10, n));
  } else {
    scheme_raise_wrong_type("make-string", "non-negative exact integer", 0, argc, argv);
  }
  // Without a fill argument the string consists of NUL bytes.
  char fill = 0;
  if (argc > 1) {
    if (!SCHEME_CHARP(argv[1])) scheme_raise_wrong_type("make-string", "character", 1, argc, argv);
    fill = (char)SCHEME_CHAR_VAL(argv[1]);
  }
  return scheme_alloc_string(len, fill);
}

Scheme_Object *string(int argc, Scheme_Object **argv) {
  // All arguments are checked before anything is allocated, so the copying loop can read them
  // unchecked.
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
  // Rejects immutable strings as well as non-strings. All three arguments are checked before the
  // byte is written.
  if (!SCHEME_MUTABLE_STRINGP(argv[0])) scheme_raise_wrong_type("string-set!", "mutable-string", 0, argc, argv);
  long i = ref_index("string-set!", argv[0], 1, argc, argv);
  if (!SCHEME_CHARP(argv[2])) scheme_raise_wrong_type("string-set!", "character", 2, argc, argv);
  SCHEME_STR_VAL(argv[0])[i] = (char)SCHEME_CHAR_VAL(argv[2]);
  return scheme_void;
}

/* -1, 0, 1 for byte-wise order; ci upper-cases both bytes. */
int compare_strings(Scheme_Object *a, Scheme_Object *b, bool ci) {
  // The first differing byte decides; if there is none, the shorter string is smaller, so "ab" <
  // "abc". Folding to upper case affects the order against punctuation: '_' (95) sorts before "a"
  // (97) normally, but after it with ci, where 'a' counts as 65.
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

// Compares each argument with its left neighbour, and the relation must hold for every pair: "a"
// "b" "b" fails R_LT on the second pair but passes R_LE. A single string gives true.
Scheme_Object *string_compare(const char *name, int argc, Scheme_Object **argv, Rel rel, bool ci) {
  string_arg(name, 0, argc, argv);
  bool result = true;
  for (int i = 1; i < argc; i++) {
    string_arg(name, i, argc, argv);
    // Keeps looping after a failed pair so that the remaining arguments are still type-checked:
    // (string<? "b" "a" 5) raises an error instead of returning false.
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

// A primitive receives just argc and argv, so each relation needs its own function to bind the
// name, relation and case flag.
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
  // finish - start cannot be negative after the index check, which matters because a negative
  // length would make the constructor fall back to strlen.
  return scheme_make_sized_string(SCHEME_STR_VAL(s) + start, finish - start, 1);
}

Scheme_Object *string_append(int argc, Scheme_Object **argv) {
  // This case returns the same object on each call; the other cases allocate a new string.
  if (argc == 0) return empty_string;
  if (argc == 1) {
    Scheme_Object *s = string_arg("string-append", 0, argc, argv);
    return scheme_make_sized_string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 1);
  }
  if (argc == 2) return scheme_append_string(argv[0], argv[1]);
  long total = 0;
  // Type-checks every argument while summing the lengths; the copying loop below depends on both.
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
  // Walks backwards because pairs are added at the front. i-- tests before it decrements, so
  // length 3 visits 2, 1, 0 and length 0 visits nothing.
  for (long i = SCHEME_STRLEN_VAL(s); i--;) l = scheme_make_pair(scheme_make_char(SCHEME_STR_VAL(s)[i]), l);
  return l;
}

Scheme_Object *list_to_string(int argc, Scheme_Object **argv) {
  long n = 0;
  Scheme_Object *l = argv[0];
  /* Tortoise and hare: a cyclic list is not a proper list. */
  Scheme_Object *slow = l;
  while (SCHEME_PAIRP(l)) {
    // Leaves l on a pair, so the null test after the loop reports the non-character element.
    if (!SCHEME_CHARP(SCHEME_CAR(l))) break;
    n++;
    l = SCHEME_CDR(l);
    // l moves every step and slow every second one, so in a cycle they meet. For a pair whose cdr
    // is itself, both are at that pair when n is 2, and the loop ends with l not null.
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
  // The copy is mutable even when the source is immutable.
  return scheme_make_sized_string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 1);
}

Scheme_Object *string_fill(int argc, Scheme_Object **argv) {
  if (!SCHEME_MUTABLE_STRINGP(argv[0])) scheme_raise_wrong_type("string-fill!", "mutable-string", 0, argc, argv);
  if (!SCHEME_CHARP(argv[1])) scheme_raise_wrong_type("string-fill!", "character", 1, argc, argv);
  // The length leaves out the terminator, so the final NUL survives the fill.
  memset(SCHEME_STR_VAL(argv[0]), SCHEME_CHAR_VAL(argv[1]), SCHEME_STRLEN_VAL(argv[0]));
  return scheme_void;
}

Scheme_Object *string_to_immutable(int argc, Scheme_Object **argv) {
  Scheme_Object *s = string_arg("string->immutable-string", 0, argc, argv);
  // An immutable string is returned as is. A mutable one is copied, so later changes to the
  // original do not reach the result.
  if (SCHEME_IMMUTABLEP(s)) return s;
  return scheme_make_immutable_sized_string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 1);
}

// Each entry gives the Scheme name, the function and its smallest and largest argument count, with
// -1 for no upper limit. The functions read their required arguments without looking at argc, so
// the minimum must cover each unconditional argv access.
const Scheme_Primitive_Def string_prims[] = {
    {"string?", string_p, 1, 1},
    {"make-string", make_string, 1, 2},
    {"string", string, 0, -1},
    {"string-length", string_length, 1, 1},
    {"string-ref", string_ref, 2, 2, SCHEME_PRIM_DIRECT},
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
};

}  // namespace

extern "C" void scheme_init_string(Scheme_Env *env) {
  // Keeps the shared empty string when called again for another environment; the primitives are
  // added on every call.
  if (!empty_string) {
    REGISTER_SO(empty_string);
    empty_string = scheme_alloc_string(0, 0);
  }
  scheme_add_primitives(string_prims, env);
}
