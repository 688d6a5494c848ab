/* Path syntax: classification, expansion, completion, splitting, joining
   and simplification of Windows paths, and the pure path primitives. */
#include <ctype.h>
#include <string.h>

#include "scheme_value.h"
#include "io/path.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/type.h"
#include "data/list.h"
#include "data/string.h"
#include "data/symbol.h"
#include "io/file.h"

extern "C" {
// Takes path text apart and puts it together by its characters; the one outside input used here is
// the current directory, for completing a path. The classification functions decide what counts as
// a root, and expansion, splitting and building all rest on them. scheme_simplify_path combines
// the three: it expands, splits into elements from the right and rebuilds from the left. The
// symbols stand for special elements and bases and are compared by pointer, so init_symbols must
// run first; the functions that use them call it themselves.
Scheme_Object *scheme_ill_formed_path_symbol, *scheme_already_exists_symbol;
// scheme_split_pathname answers up and same for ".." and "." elements, and scheme_build_path
// accepts both; relative is given as the base of a lone name.
Scheme_Object *scheme_up_symbol, *scheme_same_symbol, *scheme_relative_symbol;
}

namespace {

inline bool is_sep(char c) { return c == '/' || c == '\\'; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Two characters are enough, so "c:" and "c:name" both count as having a drive.
inline bool has_drive(const char *s, long len) { return len >= 2 && is_letter(s[0]) && s[1] == ':'; }

// Copies by length and adds a terminator, so s need not be terminated. The memory is pointer-free
// and collected.
char *copy_text(const char *s, long len) {
  char *r = (char *)scheme_malloc_atomic(len + 1);
  memcpy(r, s, len);
  r[len] = 0;
  return r;
}

// The terminator is not counted in *len, and len may be null.
char *concat3(const char *a, long al, const char *b, long bl, const char *c, long cl, long *len) {
  char *r = (char *)scheme_malloc_atomic(al + bl + cl + 1);
  memcpy(r, a, al);
  memcpy(r + al, b, bl);
  memcpy(r + al + bl, c, cl);
  r[al + bl + cl] = 0;
  if (len) *len = al + bl + cl;
  return r;
}

// Runs once. scheme_up_symbol is the guard and is assigned last, so seeing it set means the others
// are set too.
void init_symbols() {
  if (scheme_up_symbol) return;
  REGISTER_SO(scheme_ill_formed_path_symbol);
  REGISTER_SO(scheme_already_exists_symbol);
  REGISTER_SO(scheme_up_symbol);
  REGISTER_SO(scheme_same_symbol);
  REGISTER_SO(scheme_relative_symbol);
  scheme_ill_formed_path_symbol = scheme_intern_symbol("ill-formed-path");
  scheme_already_exists_symbol = scheme_intern_symbol("already-exists");
  scheme_same_symbol = scheme_intern_symbol("same");
  scheme_relative_symbol = scheme_intern_symbol("relative");
  scheme_up_symbol = scheme_intern_symbol("up");
}

/* A drive prefix followed by nothing but separators. */
bool is_bare_drive(const char *s, long len) {
  // Both "c:" and "c:\\" pass, while "c:\a" does not.
  if (!has_drive(s, len)) return false;
  for (long i = 2; i < len; i++)
    if (!is_sep(s[i])) return false;
  return true;
}

bool is_drive_or_share(const char *s, long len) { return has_drive(s, len) || scheme_is_unc_share(s, len, nullptr, 0); }

/* Length of the root: drive prefix or share prefix, each with one
   following separator; 0 for none. */
long root_length(const char *s, long len) {
  // "c:\a" gives 3, "c:a" gives 2, "\\s\h\x" gives 6 and "\a" gives 0. For a share the test in the
  // condition itself fills n, which is why its branch is empty.
  long n;
  if (has_drive(s, len)) {
    n = 2;
  } else if (scheme_is_unc_share(s, len, &n, 0)) {
  } else {
    return 0;
  }
  if (n < len && is_sep(s[n])) n++;
  return n;
}

/* "th" for 0 and 11..13, else st, nd, rd by the last digit. */
const char *ordinal_suffix(int n) {
  if (n == 0) return "th";
  int m = (n - 1) % 100;
  // For 11, m is 10, and for 111 it is 10 again, so both get "th"; the range covers 11 to 20 of
  // each hundred. For 21, m is 20 and the last digit 0 selects "st".
  if (m >= 10 && m <= 19) return "th";
  switch (m % 10) {
    case 0: return "st";
    case 1: return "nd";
    case 2: return "rd";
    default: return "th";
  }
}

// Raising does not return, so a caller that gets the text back knows the argument is a string.
const char *string_arg(const char *name, int which, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[which])) scheme_raise_wrong_type(name, "string", which, argc, argv);
  return SCHEME_STR_VAL(argv[which]);
}

void check_no_null(const char *name, Scheme_Object *s) {
  if (scheme_path_has_null(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s))) scheme_null_path_error(name, s, "");
}

}  // namespace

/* --------------------------------------------------------- classification */

extern "C" int scheme_path_has_null(const char *s, long len) { return memchr(s, 0, len) != nullptr; }

// Matches two separators, a server name, separators and a share name. For "\\srv\pub\x" the prefix
// length is 9, without the separator after the share. *prefix_len is written only on success, so
// callers must test the result or preset the variable.
extern "C" int scheme_is_unc_share(const char *s, long len, long *prefix_len, int root_only) {
  if (len < 2 || !is_sep(s[0]) || !is_sep(s[1])) return 0;
  long i = 2;
  while (i < len && is_sep(s[i])) i++;
  long server = i;
  while (i < len && !is_sep(s[i])) i++;
  // A server name with nothing after it, as in "\\srv", is not a share.
  if (i == server || i >= len) return 0;
  while (i < len && is_sep(s[i])) i++;
  long share = i;
  while (i < len && !is_sep(s[i])) i++;
  if (i == share) return 0;
  // With root_only, what follows the share may be separators alone: "\\srv\pub\" passes and
  // "\\srv\pub\x" does not.
  if (root_only)
    for (long j = i; j < len; j++)
      if (!is_sep(s[j])) return 0;
  if (prefix_len) *prefix_len = i;
  return 1;
}

// The empty string is not relative, and it is not complete either.
extern "C" int scheme_is_relative_path(const char *s, long len) {
  return len > 0 && !is_sep(s[0]) && !has_drive(s, len);
}

// A drive is enough, so "c:name" counts as complete. "\a" is neither relative nor complete,
// because its drive is still open.
extern "C" int scheme_is_complete_path(const char *s, long len) {
  if (len <= 0 || scheme_is_relative_path(s, len)) return 0;
  return has_drive(s, len) || scheme_is_unc_share(s, len, nullptr, 0);
}

// Returns a fresh copy of the drive or share prefix, or null with *len 0 when there is neither. A
// share comes without a trailing separator.
extern "C" char *scheme_get_drive_of(const char *s, long *len) {
  long n = (long)strlen(s);
  if (has_drive(s, n)) {
    if (len) *len = 3;
    // A drive comes back with three characters: "c:/x" keeps its own separator and gives "c:/",
    // while "c:" and "c:x" give "c:\".
    if (n >= 3 && is_sep(s[2])) return copy_text(s, 3);
    char d[3] = {s[0], ':', '\\'};
    return copy_text(d, 3);
  }
  long p;
  if (scheme_is_unc_share(s, n, &p, 0)) {
    if (len) *len = p;
    return copy_text(s, p);
  }
  if (len) *len = 0;
  return nullptr;
}

extern "C" char *scheme_get_current_drive(void) {
  long len;
  char *d = scheme_get_drive_of(scheme_current_directory_text(&len), nullptr);
  return d ? d : copy_text("", 0);
}

// The order matters: scheme_is_device_name starts at a given index, so a start of 1 leaves out
// "NUL".
static const char *const device_names[] = {"NUL",  "CON",  "PRN",  "AUX",  "CLOCK$", "COM1", "COM2", "COM3",
                                           "COM4", "COM5", "COM6", "COM7", "COM8",   "COM9", "LPT1", "LPT2",
                                           "LPT3", "LPT4", "LPT5", "LPT6", "LPT7",   "LPT8", "LPT9"};

// Looks at the last element only, without trailing spaces and without regard to case. Entries
// before table_start are not tried.
extern "C" int scheme_is_device_name(const char *s, int table_start) {
  long len = (long)strlen(s);
  while (len > 0 && s[len - 1] == ' ') len--;
  long start = 0;
  for (long i = len; i-- > 0;)
    if (is_sep(s[i])) {
      start = i + 1;
      break;
    }
  // With no separator, a drive prefix is stepped over, so "c:nul" is tested as "nul".
  if (!start && has_drive(s, len)) start = 2;
  const char *e = s + start;
  long elen = len - start;
  const int count = (int)(sizeof(device_names) / sizeof(device_names[0]));
  for (int k = table_start; k < count; k++) {
    long n = (long)strlen(device_names[k]);
    if (elen < n || _strnicmp(e, device_names[k], n)) continue;
    const char *rest = e + n;
    long rlen = elen - n;
    if (rlen == 0) return 1;
    // A single colon or dot may follow the name, as in "con:". "COM10" fails, since "0" is left
    // over after "COM1".
    if (rlen == 1 && (rest[0] == ':' || rest[0] == '.')) return 1;
    // An extension of up to three characters still names the device: "nul.txt" matches and
    // "nul.text" does not. Each of its characters must be printable and outside the listed
    // punctuation.
    if (rest[0] == '.' && rlen <= 4) {
      bool ok = true;
      for (long j = 1; j < rlen; j++) {
        unsigned char c = (unsigned char)rest[j];
        if (c < 0x20 || c > 0x7e || strchr("\".:/<>\\|", c)) ok = false;
      }
      if (ok) return 1;
    }
  }
  return 0;
}

// The element text is put directly after the word "pathname", so it is either empty or starts with
// a space, as in " element".
extern "C" void scheme_null_path_error(const char *name, Scheme_Object *path, const char *element) {
  init_symbols();
  scheme_raise_exn(MZEXN_I_O_FILESYSTEM, path, scheme_ill_formed_path_symbol,
                   "%s: pathname%s contains a null character: %Q", name, element, path);
}

/* ------------------------------------------------ expansion and completion */

extern "C" char *scheme_complete_path(const char *s, long len, const char *base, long blen) {
  // Even a complete path is copied, so the result does not share memory with s.
  if (scheme_is_complete_path(s, len)) return copy_text(s, len);
  // A null base means the current directory, and blen is then replaced by its length.
  if (!base) base = scheme_current_directory_text(&blen);
  if (scheme_is_relative_path(s, len)) {
    // "b" on "c:\a" gives "c:\a\b", and on "c:\" it gives "c:\b" without a second separator.
    bool sep = blen > 0 && is_sep(base[blen - 1]);
    return concat3(base, blen, "\\", sep ? 0 : 1, s, len, nullptr);
  }
  /* Starts with a separator: the base's root in front. */
  long rl = 0;
  if (has_drive(base, blen))
    rl = 2;
  else if (!scheme_is_unc_share(base, blen, &rl, 0))
    rl = 0;
  // "\x" on "c:\a" gives "c:\x", and on "\\s\h\d" it gives "\\s\h\x". The separator that starts s
  // joins the two parts, so none is added.
  return concat3(base, rl, "", 0, s, len, nullptr);
}

extern "C" char *scheme_expand_filename_general(const char *filename, int ilen, const char *errorin, int *expanded,
                                                int complete) {
  // A negative ilen means that the text is null-terminated.
  long len = ilen < 0 ? (long)strlen(filename) : ilen;
  if (scheme_path_has_null(filename, len)) {
    // A null errorin asks for a null result instead of an exception.
    if (!errorin) return nullptr;
    scheme_null_path_error(errorin, scheme_make_sized_string(filename, len, 1), "");
  }
  bool changed = false;
  char *r;
  // "c:x" becomes "c:\x", with len updated by concat3. A plain "c:" is too short for this branch
  // and keeps its form.
  if (len > 2 && has_drive(filename, len) && !is_sep(filename[2])) {
    /* drive-relative: taken from the drive's root */
    r = concat3(filename, 2, "\\", 1, filename + 2, len - 2, &len);
    changed = true;
  } else {
    // Two leading separators are kept when a name and a further separator follow, as a share
    // needs. "\\srv\pub" therefore keeps its pair, while "\\srv" is reduced to "\srv".
    bool keep_pair = false;
    if (len > 2 && is_sep(filename[0]) && is_sep(filename[1])) {
      long i = 2;
      while (i < len && is_sep(filename[i])) i++;
      long name = i;
      while (i < len && !is_sep(filename[i])) i++;
      keep_pair = i > name && i < len;
    }
    long from = keep_pair ? 2 : 0;
    bool doubled = false;
    for (long i = from; i + 1 < len; i++)
      if (is_sep(filename[i]) && is_sep(filename[i + 1])) doubled = true;
    // The scan above starts at index 2 and looks for neighbouring pairs, so it misses a single
    // extra separator there. "\\\srv\a" needs this test to become "\\srv\a".
    if (keep_pair && is_sep(filename[2])) doubled = true;
    if (doubled) {
      r = (char *)scheme_malloc_atomic(len + 1);
      long o = 0;
      if (keep_pair) {
        r[0] = filename[0];
        r[1] = filename[1];
        o = 2;
      }
      long i = from;
      // Skips the separators after the kept pair; the next character copied then belongs to the
      // server name.
      if (keep_pair)
        while (i < len && is_sep(filename[i])) i++;
      for (; i < len; i++) {
        // The first separator of a run is kept and the rest dropped, so "a//b" becomes "a/b". The
        // test on o keeps r[o - 1] inside the buffer at the start.
        if (is_sep(filename[i]) && o > 0 && is_sep(r[o - 1])) continue;
        r[o++] = filename[i];
      }
      r[o] = 0;
      len = o;
      changed = true;
    } else {
      r = copy_text(filename, len);
    }
  }
  // Completion comes after the clean-up and only on request. Its result is null-terminated, and
  // len is not used again.
  if (complete && !scheme_is_complete_path(r, len)) {
    r = scheme_complete_path(r, len, nullptr, 0);
    changed = true;
  }
  if (expanded) *expanded = changed;
  return r;
}

extern "C" char *scheme_expand_filename(const char *filename, int ilen, const char *errorin, int *expanded) {
  return scheme_expand_filename_general(filename, ilen, errorin, expanded, 1);
}

// *len is both input and output: it enters as the length of s and leaves as the length of the
// copy. Text made up of spaces alone gives an empty string.
extern "C" char *scheme_strip_trailing_spaces(const char *s, long *len) {
  long n = *len;
  while (n > 0 && s[n - 1] == ' ') n--;
  *len = n;
  return copy_text(s, n);
}

extern "C" char *scheme_normal_case_path(const char *s, long *len) {
  char *r = scheme_strip_trailing_spaces(s, len);
  for (long i = 0; i < *len; i++) {
    if (r[i] == '/')
      r[i] = '\\';
    else
      r[i] = (char)tolower((unsigned char)r[i]);
  }
  return r;
}

/* ---------------------------------------------------------------- split */

extern "C" Scheme_Object *scheme_split_pathname(const char *s, long len, Scheme_Object **base, int *isdir) {
  init_symbols();
  // Zero when there is no drive or share. A single leading separator is not part of this length
  // and is handled separately below.
  long root = root_length(s, len);
  long end = len;
  int dir = 0;
  // Trailing separators are removed down to this length, so the root keeps its own: "c:\" and "\"
  // remain whole.
  long floor = root > 1 ? root : 1;
  if (end > floor && is_sep(s[end - 1])) {
    dir = 1;
    while (end > floor && is_sep(s[end - 1])) end--;
  }
  bool only_root = true;
  for (long i = root; i < end; i++)
    if (!is_sep(s[i])) only_root = false;
  // A path that is nothing but a root, such as "c:\", "\\s\h" or "\", is returned whole as the
  // name, with #f as base.
  if (only_root && (root > 0 || (len > 0 && is_sep(s[0])))) {
    *base = scheme_false;
    *isdir = 1;
    return scheme_make_sized_string(s, len, 1);
  }
  long last = -1;
  // The search reaches back to the root's own separator. For "c:\a" the root is 3 long and the
  // separator at index 2 is found, giving base "c:\" and name "a".
  for (long i = end; i-- > (root > 0 ? root - 1 : 0);)
    if (is_sep(s[i])) {
      last = i;
      break;
    }
  long nstart;
  if (last >= 0) {
    // The base keeps its final separator: "a\b\" splits into "a\" and "b" and is marked as a
    // directory.
    nstart = last + 1;
    *base = scheme_make_sized_string(s, nstart, 1);
  } else if (root > 0) {
    /* "c:name": a drive followed directly by a name is a root itself */
    *base = scheme_false;
    *isdir = 1;
    return scheme_make_sized_string(s, len, 1);
  } else {
    nstart = 0;
    *base = scheme_relative_symbol;
  }
  const char *n = s + nstart;
  long nlen = end - nstart;
  // Up and same are directories by nature, so *isdir is 1 even without a trailing separator.
  if (nlen == 2 && n[0] == '.' && n[1] == '.') {
    *isdir = 1;
    return scheme_up_symbol;
  }
  if (nlen == 1 && n[0] == '.') {
    *isdir = 1;
    return scheme_same_symbol;
  }
  *isdir = dir;
  return scheme_make_sized_string(n, nlen, 1);
}

/* ---------------------------------------------------------------- build */

extern "C" Scheme_Object *scheme_build_path(int argc, Scheme_Object **argv) {
  init_symbols();
  long cap = 64, blen = 0;
  char *buf = (char *)scheme_malloc_atomic(cap);
  // Set from the first element when it is a bare drive or share; the second element may then start
  // with a separator.
  bool first_is_root = false;
  for (int i = 0; i < argc; i++) {
    Scheme_Object *e = argv[i];
    const char *s;
    long l;
    if (SCHEME_STRINGP(e)) {
      s = SCHEME_STR_VAL(e);
      l = SCHEME_STRLEN_VAL(e);
      if (!l)
        scheme_raise_exn(MZEXN_I_O_FILESYSTEM, e, scheme_ill_formed_path_symbol,
                         "build-path: %d%s pathname element is an empty string%t", i + 1, ordinal_suffix(i + 1), "", 0);
      if (scheme_path_has_null(s, l)) scheme_null_path_error("build-path", e, " element");
    } else if (e == scheme_up_symbol) {
      s = "..";
      l = 2;
    } else if (e == scheme_same_symbol) {
      s = ".";
      l = 1;
    } else {
      // Does not return, so s and l are set whenever control goes on.
      scheme_raise_wrong_type("build-path", "string or 'up or 'same", i, argc, argv);
    }
    if (i == 0) {
      first_is_root = is_bare_drive(s, l) || scheme_is_unc_share(s, l, nullptr, 1);
    } else if (!scheme_is_relative_path(s, l)) {
      bool root = is_drive_or_share(s, l);
      if (i == 1 && first_is_root && !root) {
        // The element's leading separators are dropped, since the join supplies one where needed.
        // "c:" and "\x" give "c:\x", and "c:" and "\" give "c:\".
        while (l > 0 && is_sep(*s)) {
          s++;
          l--;
        }
      } else {
        char *sofar = copy_text(buf, blen);
        // Shortens the path shown in the message to 27 characters and "...", 30 in all. The fourth
        // byte copied is the terminator, and the length test keeps the write inside the copy.
        if (blen >= 31) memcpy(sofar + 27, "...", 4);
        scheme_raise_exn(MZEXN_I_O_FILESYSTEM, e, scheme_ill_formed_path_symbol,
                         "build-path: %s \"%s\" cannot be added to the pathname \"%q\"",
                         root ? "drive" : "absolute path", copy_text(s, l), sofar);
      }
    }
    // Decided before the element is copied: nothing is inserted before the first element or after
    // text that already ends in a separator.
    bool sep = i > 0 && blen > 0 && !is_sep(buf[blen - 1]);
    // The two extra bytes leave room for the separator and one spare. Capacity doubles until the
    // element fits, and the old text is moved over.
    if (blen + l + 2 > cap) {
      while (blen + l + 2 > cap) cap *= 2;
      char *nb = (char *)scheme_malloc_atomic(cap);
      memcpy(nb, buf, blen);
      buf = nb;
    }
    if (sep) buf[blen++] = '\\';
    memcpy(buf + blen, s, l);
    blen += l;
  }
  return scheme_make_sized_string(buf, blen, 1);
}

/* ------------------------------------------------------------- simplify */

extern "C" Scheme_Object *scheme_simplify_path(Scheme_Object *path, const char *who) {
  init_symbols();
  const char *s = SCHEME_STR_VAL(path);
  long len = SCHEME_STRLEN_VAL(path);
  if (!len || scheme_path_has_null(s, len)) scheme_null_path_error(who, path, "");

  /* Nothing to do unless some element is `up` or `same`. */
  bool found = false;
  Scheme_Object *cur = path;
  for (;;) {
    Scheme_Object *base;
    int isdir;
    Scheme_Object *name = scheme_split_pathname(SCHEME_STR_VAL(cur), SCHEME_STRLEN_VAL(cur), &base, &isdir);
    if (name == scheme_up_symbol || name == scheme_same_symbol) {
      found = true;
      break;
    }
    // A base that is not a string means the root or the first relative element has been reached.
    if (!SCHEME_STRINGP(base)) break;
    cur = base;
  }
  // The argument itself is returned here, so a path without such elements is not expanded or
  // completed: "a//b" comes back as it is.
  if (!found) return path;

  // Completing the path makes the splitting below end at a root instead of the relative symbol.
  char *full = scheme_expand_filename(s, (int)len, who, nullptr);
  Scheme_Object *elems = scheme_null;
  Scheme_Object *root;
  cur = scheme_make_string(full);
  for (;;) {
    Scheme_Object *base;
    int isdir;
    Scheme_Object *name = scheme_split_pathname(SCHEME_STR_VAL(cur), SCHEME_STRLEN_VAL(cur), &base, &isdir);
    if (!SCHEME_STRINGP(base)) {
      root = name;
      break;
    }
    // Elements are met from right to left and put in front, so the list reads from left to right.
    // Same elements are left out.
    if (name != scheme_same_symbol) elems = scheme_make_pair(name, elems);
    cur = base;
  }

  Scheme_Object *result = root;
  for (; SCHEME_PAIRP(elems); elems = SCHEME_CDR(elems)) {
    Scheme_Object *e = SCHEME_CAR(elems);
    // Up replaces the result by its base. For "c:\a\..\b" the result goes "c:\", "c:\a", "c:\" and
    // "c:\b". This works on the text alone and does not ask the file system.
    if (e == scheme_up_symbol) {
      Scheme_Object *base;
      int isdir;
      scheme_split_pathname(SCHEME_STR_VAL(result), SCHEME_STRLEN_VAL(result), &base, &isdir);
      // A root has #f as base, so an up element there changes nothing: "c:\..\a" gives "c:\a".
      if (SCHEME_STRINGP(base)) result = base;
    } else {
      Scheme_Object *a[2] = {result, e};
      result = scheme_build_path(2, a);
    }
  }
  return result;
}

/* ------------------------------------------------------------ primitives */

namespace {

Scheme_Object *build_path_prim(int argc, Scheme_Object **argv) { return scheme_build_path(argc, argv); }

Scheme_Object *split_path_prim(int argc, Scheme_Object **argv) {
  string_arg("split-path", 0, argc, argv);
  Scheme_Object *p = argv[0];
  long len = SCHEME_STRLEN_VAL(p);
  if (!len) {
    init_symbols();
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, p, scheme_ill_formed_path_symbol, "split-path: pathname is an empty string");
  }
  check_no_null("split-path", p);
  Scheme_Object *base;
  int isdir;
  Scheme_Object *name = scheme_split_pathname(SCHEME_STR_VAL(p), len, &base, &isdir);
  Scheme_Object **vals = MALLOC_N(Scheme_Object *, 3);
  // The values come in the order base, name, directory flag, which is not the order in which
  // scheme_split_pathname delivers them.
  vals[0] = base;
  vals[1] = name;
  vals[2] = scheme_bool(isdir);
  return scheme_return_values(vals, 3);
}

Scheme_Object *relative_path_p(int argc, Scheme_Object **argv) {
  const char *s = string_arg("relative-path?", 0, argc, argv);
  long len = SCHEME_STRLEN_VAL(argv[0]);
  // The three predicates answer #f for a path with a null character instead of raising an error.
  return scheme_bool(!scheme_path_has_null(s, len) && scheme_is_relative_path(s, len));
}

Scheme_Object *absolute_path_p(int argc, Scheme_Object **argv) {
  const char *s = string_arg("absolute-path?", 0, argc, argv);
  long len = SCHEME_STRLEN_VAL(argv[0]);
  // The length test keeps the empty string out, since it is not relative either.
  return scheme_bool(!scheme_path_has_null(s, len) && len > 0 && !scheme_is_relative_path(s, len));
}

Scheme_Object *complete_path_p(int argc, Scheme_Object **argv) {
  const char *s = string_arg("complete-path?", 0, argc, argv);
  long len = SCHEME_STRLEN_VAL(argv[0]);
  return scheme_bool(!scheme_path_has_null(s, len) && scheme_is_complete_path(s, len));
}

Scheme_Object *path_to_complete_path(int argc, Scheme_Object **argv) {
  const char *who = "path->complete-path";
  string_arg(who, 0, argc, argv);
  // Both types are checked before either text is examined, so a wrong type is reported ahead of a
  // malformed path.
  if (argc > 1) string_arg(who, 1, argc, argv);
  check_no_null(who, argv[0]);
  if (argc > 1) {
    check_no_null(who, argv[1]);
    if (!scheme_is_complete_path(SCHEME_STR_VAL(argv[1]), SCHEME_STRLEN_VAL(argv[1]))) {
      init_symbols();
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[1], scheme_ill_formed_path_symbol,
                       "path->complete-path: second argument is not a complete path: \"%q\"", SCHEME_STR_VAL(argv[1]));
    }
  }
  const char *s = SCHEME_STR_VAL(argv[0]);
  long len = SCHEME_STRLEN_VAL(argv[0]);
  // A complete path is returned as the same object, and a second argument then has no effect
  // beyond having been checked.
  if (scheme_is_complete_path(s, len)) return argv[0];
  char *r = argc > 1 ? scheme_complete_path(s, len, SCHEME_STR_VAL(argv[1]), SCHEME_STRLEN_VAL(argv[1]))
                     : scheme_complete_path(s, len, nullptr, 0);
  return scheme_make_string(r);
}

// Shared by expand-path and resolve-path, which differ only in the name shown in errors. A
// relative path stays relative, and when nothing changed the argument itself is returned instead
// of a copy.
Scheme_Object *expand_without_completion(const char *who, int argc, Scheme_Object **argv) {
  string_arg(who, 0, argc, argv);
  int changed = 0;
  char *r = scheme_expand_filename_general(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), who, &changed, 0);
  return changed ? scheme_make_string(r) : argv[0];
}

Scheme_Object *expand_path(int argc, Scheme_Object **argv) {
  return expand_without_completion("expand-path", argc, argv);
}

Scheme_Object *resolve_path(int argc, Scheme_Object **argv) {
  return expand_without_completion("resolve-path", argc, argv);
}

Scheme_Object *simplify_path(int argc, Scheme_Object **argv) {
  string_arg("simplify-path", 0, argc, argv);
  return scheme_simplify_path(argv[0], "simplify-path");
}

Scheme_Object *normal_case_path(int argc, Scheme_Object **argv) {
  const char *s = string_arg("normal-case-path", 0, argc, argv);
  long len = SCHEME_STRLEN_VAL(argv[0]);
  // The call works on a copy and lowers len by the trailing spaces removed, so the argument keeps
  // its text.
  char *r = scheme_normal_case_path(s, &len);
  return scheme_make_sized_string(r, len, 0);
}

}  // namespace

// The -1 means that build-path takes any number of elements from one up; split-path is declared
// with its three results.
static const Scheme_Primitive_Def path_prims[] = {
    {"build-path", build_path_prim, 1, -1},    SCHEME_RESULTS_DEF("split-path", split_path_prim, 1, 1, 3),
    {"relative-path?", relative_path_p, 1, 1}, {"absolute-path?", absolute_path_p, 1, 1},
    {"complete-path?", complete_path_p, 1, 1}, {"path->complete-path", path_to_complete_path, 1, 2},
    {"expand-path", expand_path, 1, 1},        {"resolve-path", resolve_path, 1, 1},
    {"simplify-path", simplify_path, 1, 1},    {"normal-case-path", normal_case_path, 1, 1},
};

/* Called from scheme_init_file. */
extern "C" void scheme_init_path(Scheme_Env *env) {
  init_symbols();
  scheme_add_primitives(path_prims, env);
}
