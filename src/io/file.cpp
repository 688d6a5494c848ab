/* The file system: existence tests, deleting, renaming, copying,
   directories, sizes, times and permissions, drive roots, the
   current-directory and collection-path parameters, and the system paths. */
#include <direct.h>
#include <errno.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "scheme_value.h"
#include "io/file.h"
#include "io/system.h"
#include "core/continuation.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"
#include "data/number.h"
#include "data/number_text.h"
#include "data/string.h"
#include "data/symbol.h"
#include "io/file_port.h"
#include "io/load.h"
#include "io/path.h"

namespace {

// Implements the Scheme file system primitives on top of Win32 and C runtime calls, together with
// C services that other units call. A primitive that takes a path first type-checks and expands it
// through expanded_arg, then acts on the expanded text and raises a file system exception on
// failure. Existence, time and permission queries meet in scheme_file_info, which treats network
// share roots apart from ordinary paths. The current directory is read from the running thread's
// parameter first and from the process only as a fallback. The symbols and default names below are
// shared state that scheme_init_file must fill before the primitives compare against them or build
// lists from them.
Scheme_Object *exec_file_name, *default_exec_file_name;
// Interned symbols, so find-system-path can recognise its argument by comparing pointers.
Scheme_Object *temp_dir_symbol, *home_dir_symbol, *pref_dir_symbol, *init_dir_symbol, *init_file_symbol,
    *sys_dir_symbol, *exec_file_symbol;
Scheme_Object *execute_symbol, *write_symbol, *read_symbol;
// The namespace in which each of the two units last registered its primitives; scheme_init_file
// compares them with its own env to avoid registering twice.
Scheme_Env *ports_registered_env, *load_registered_env;

inline bool is_sep(char c) { return c == '/' || c == '\\'; }
inline bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The source needs no terminator at s[len], so this can cut a prefix out of a longer path; the
// extra byte holds the new terminator.
char *copy_text(const char *s, long len) {
  char *r = (char *)scheme_malloc_atomic(len + 1);
  memcpy(r, s, len);
  r[len] = 0;
  return r;
}

char *append_text(const char *a, const char *b) {
  long al = (long)strlen(a), bl = (long)strlen(b);
  char *r = (char *)scheme_malloc_atomic(al + bl + 1);
  memcpy(r, a, al);
  // Copying bl + 1 bytes brings the terminator of b along.
  memcpy(r + al, b, bl + 1);
  return r;
}

// Converts a count of 100 ns ticks since 1601 to whole seconds since 1970, dropping the fraction:
// 25,000,000 ticks past the epoch give 2.
long filetime_to_seconds(const FILETIME &ft) {
  unsigned long long t = ((unsigned long long)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  const unsigned long long epoch = 116444736000000000ULL; /* 1601 to 1970 in 100 ns */
  // The subtraction below is unsigned, so a time before 1970 would wrap to a huge value; it is
  // reported as 0 instead.
  if (t < epoch) return 0;
  return (long)((t - epoch) / 10000000ULL);
}

/* The path without one trailing separator, unless that separator follows
   a drive prefix (or is the whole path). */
char *without_trailing_sep(const char *path, long len) {
  // "C:\dir\" becomes "C:\dir", but "C:\" stays whole, because "C:" alone means the current
  // directory of that drive. The test len > 1 keeps a lone "\" from becoming empty.
  if (len > 1 && is_sep(path[len - 1]) && !(len == 3 && is_letter(path[0]) && path[1] == ':'))
    return copy_text(path, len - 1);
  return copy_text(path, len);
}

// Fills d and returns true when the path exists. It does not handle share roots, so callers test
// scheme_is_unc_share first.
bool attributes_of(const char *path, WIN32_FILE_ATTRIBUTE_DATA *d) {
  long len = (long)strlen(path);
  return GetFileAttributesExA(without_trailing_sep(path, len), GetFileExInfoStandard, d) != 0;
}

// Checks that argument number which is a string and returns its expanded path. The code after the
// check relies on the raise not returning. The name in who appears in the errors, so it must be
// the primitive's Scheme name.
const char *expanded_arg(const char *who, int which, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[which])) scheme_raise_wrong_type(who, "string", which, argc, argv);
  return scheme_expand_filename(SCHEME_STR_VAL(argv[which]), SCHEME_STRLEN_VAL(argv[which]), who, nullptr);
}

Scheme_Object *current_directory_string() {
  long len;
  const char *s = scheme_current_directory_text(&len);
  return scheme_make_sized_string(s, len, 1);
}

/* ------------------------------------------------------------ primitives */

Scheme_Object *file_exists_p(int argc, Scheme_Object **argv) {
  return scheme_bool(scheme_file_exists(expanded_arg("file-exists?", 0, argc, argv)));
}

Scheme_Object *directory_exists_p(int argc, Scheme_Object **argv) {
  return scheme_bool(scheme_directory_exists(expanded_arg("directory-exists?", 0, argc, argv)));
}

// The answer is #f for every valid path; the argument is still expanded so that a bad one raises
// the same errors as in the other predicates.
Scheme_Object *link_exists_p(int argc, Scheme_Object **argv) {
  expanded_arg("link-exists?", 0, argc, argv);
  return scheme_false;
}

Scheme_Object *delete_file(int argc, Scheme_Object **argv) {
  const char *p = expanded_arg("delete-file", 0, argc, argv);
  if (_unlink(p)) {
    // errno is saved at once, before a later call can overwrite it.
    int e = errno;
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false, "delete-file: cannot delete file: \"%q\" (%e)", p, e);
  }
  return scheme_void;
}

Scheme_Object *rename_file(int argc, Scheme_Object **argv) {
  const char *src = expanded_arg("rename-file-or-directory", 0, argc, argv);
  const char *dest = expanded_arg("rename-file-or-directory", 1, argc, argv);
  // An existing target of either kind is refused before the move is tried, so a rename never
  // replaces anything knowingly.
  if (scheme_file_exists(dest) || scheme_directory_exists(dest) || !MoveFileA(src, dest))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false,
                     "rename-file-or-directory: cannot rename file or directory: %q to: %q", src, dest);
  return scheme_void;
}

Scheme_Object *copy_file(int argc, Scheme_Object **argv) {
  const char *src = expanded_arg("copy-file", 0, argc, argv);
  const char *dest = expanded_arg("copy-file", 1, argc, argv);
  bool exists = scheme_file_exists(dest) || scheme_directory_exists(dest);
  // The TRUE argument makes CopyFileA fail if the target exists, which covers a file created after
  // the test above. The exception carries the already-exists symbol only when that earlier test
  // found the target.
  if (exists || !CopyFileA(src, dest, TRUE))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], exists ? scheme_already_exists_symbol : scheme_false,
                     "copy-file: %s; cannot copy: %q to: %q", "copy failed", src, dest);
  return scheme_void;
}

Scheme_Object *make_directory(int argc, Scheme_Object **argv) {
  const char *p = expanded_arg("make-directory", 0, argc, argv);
  if (_mkdir(p)) {
    // The existence tests on the next line make system calls of their own, so the error code must
    // be taken first.
    int e = errno;
    // Something of that name may be present even when the code is not EEXIST, so both kinds are
    // looked up before choosing the exception's detail value.
    bool exists = e == EEXIST || scheme_directory_exists(p) || scheme_file_exists(p);
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], exists ? scheme_already_exists_symbol : scheme_false,
                     "make-directory: cannot make directory: %q (%e)", p, e);
  }
  return scheme_void;
}

Scheme_Object *delete_directory(int argc, Scheme_Object **argv) {
  const char *p = expanded_arg("delete-directory", 0, argc, argv);
  if (_rmdir(p)) {
    int e = errno;
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false, "delete-directory: cannot delete directory: %q (%e)",
                     p, e);
  }
  return scheme_void;
}

Scheme_Object *modify_seconds(int argc, Scheme_Object **argv) {
  const char *p = expanded_arg("file-or-directory-modify-seconds", 0, argc, argv);
  long secs;
  if (!scheme_file_info(p, (long)strlen(p), nullptr, nullptr, &secs))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false,
                     "file-or-directory-modify-seconds: file or directory not found: \"%q\"", p);
  return scheme_make_integer_value(secs);
}

Scheme_Object *permissions(int argc, Scheme_Object **argv) {
  const char *p = expanded_arg("file-or-directory-permissions", 0, argc, argv);
  int perms;
  if (!scheme_file_info(p, (long)strlen(p), &perms, nullptr, nullptr))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false,
                     "file-or-directory-permissions: file or directory not found: \"%q\"", p);
  // Pairs are added at the front, so the order is the reverse of the tests: a writable file gives
  // (execute write read), a read-only one (execute read).
  Scheme_Object *l = scheme_null;
  if (perms & SCHEME_PERM_READ) l = scheme_make_pair(read_symbol, l);
  if (perms & SCHEME_PERM_WRITE) l = scheme_make_pair(write_symbol, l);
  if (perms & SCHEME_PERM_EXECUTE) l = scheme_make_pair(execute_symbol, l);
  return l;
}

Scheme_Object *file_size(int argc, Scheme_Object **argv) {
  const char *p = expanded_arg("file-size", 0, argc, argv);
  WIN32_FILE_ATTRIBUTE_DATA d;
  // A share root and a directory have no file size and are reported as not found. The share test
  // comes first, so d is read only after attributes_of has filled it.
  if (scheme_is_unc_share(p, (long)strlen(p), nullptr, 1) || !attributes_of(p, &d) ||
      (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false, "file-size: file not found: \"%q\"", p);
  // Sizes below 4 GiB fit in the low word and need no text conversion.
  if (!d.nFileSizeHigh) return scheme_make_integer_value_from_unsigned(d.nFileSizeLow);
  char text[32];
  // Larger sizes are joined into 64 bits, printed in decimal and read back as a Scheme number.
  // With a high word of 1 and a low word of 1073741824, the text is 5368709120. The longest 64-bit
  // value has 20 digits, so 32 bytes are enough.
  unsigned long long n = ((unsigned long long)d.nFileSizeHigh << 32) | d.nFileSizeLow;
  int len = snprintf(text, sizeof(text), "%llu", n);
  int dz = 0;
  return scheme_read_number(text, len, 0, 1, 0, 10, 0, nullptr, &dz, 0);
}

/* Lets other threads run while a directory is listed; an escape closes
   the search first. */
void yield_during_search(HANDLE h) {
  Scheme_Jmp_Buf saved;
  // The caller's error buffer is saved before this function installs its own target in the same
  // place; both exits must put it back.
  scheme_jmpbuf_copy(&saved, &scheme_error_buf);
  if (scheme_setjmp(&scheme_error_buf)) {
    FindClose(h);
    // The restore must come before the jump; otherwise the jump would land in this same handler
    // again, with the handle already closed.
    scheme_jmpbuf_copy(&scheme_error_buf, &saved);
    scheme_longjmp_to_error_buf();
  }
  scheme_thread_block(0);
  // On a normal return the search stays open, since directory_list goes on using the handle.
  scheme_jmpbuf_copy(&scheme_error_buf, &saved);
}

Scheme_Object *directory_list(int argc, Scheme_Object **argv) {
  const char *p;
  Scheme_Object *arg;
  if (argc) {
    p = expanded_arg("directory-list", 0, argc, argv);
    // The original argument is kept for the exception, while p is used for the search and the
    // message text.
    arg = argv[0];
  } else {
    long len;
    p = scheme_current_directory_text(&len);
    arg = current_directory_string();
  }
  if (!scheme_directory_exists(p))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, arg, scheme_false, "directory-list: could not open \"%q\"", p);
  long len = (long)strlen(p);
  // The separator is added only when missing: "C:\" gives "C:\*.*" and "C:\dir" gives
  // "C:\dir\*.*".
  char *pattern = append_text(p, (len && is_sep(p[len - 1])) ? "*.*" : "\\*.*");
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pattern, &fd);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    // A drive root has no "." or ".." entries, so an empty one finds nothing at all; that is an
    // empty list, not an error.
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_NO_MORE_FILES) return scheme_null;
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, arg, scheme_false, "directory-list: could not open \"%q\"", p);
  }
  Scheme_Object *rev = scheme_null;
  long count = 0;
  do {
    const char *n = fd.cFileName;
    // In a do-while loop, continue still evaluates the condition, so the search moves on to the
    // next entry.
    if (!strcmp(n, ".") || !strcmp(n, "..")) continue;
    rev = scheme_make_pair(scheme_make_string(n), rev);
    count++;
    if (!(count & 0x15)) yield_during_search(h);
  } while (FindNextFileA(h, &fd));
  // The handle is closed before the list is put back into the order in which the search delivered
  // the names.
  FindClose(h);
  Scheme_Object *l = scheme_null;
  for (; SCHEME_PAIRP(rev); rev = SCHEME_CDR(rev)) l = scheme_make_pair(SCHEME_CAR(rev), l);
  return l;
}

Scheme_Object *filesystem_root_list(int, Scheme_Object **) {
  DWORD size = 1024;
  char *buf = (char *)scheme_malloc_atomic(size + 1);
  DWORD n = GetLogicalDriveStringsA(size, buf);
  // A result above the given size is the length needed, not a count of bytes written, so the call
  // is repeated with a larger buffer. If that is still too small, n becomes 0 and the list is
  // empty.
  if (n > size) {
    size = n + 1;
    buf = (char *)scheme_malloc_atomic(size + 1);
    n = GetLogicalDriveStringsA(size, buf);
    if (n > size) n = 0;
  }
  // Without this mode, probing a drive that has no medium could make Windows show an error dialog.
  // The mode belongs to the process, so the old value is put back after the loop.
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
  Scheme_Object *rev = scheme_null;
  // The buffer holds terminated strings one after another. For "C:\" and "D:\" n is 8: s visits
  // offsets 0 and 4 and stops at 8. When the call failed, n is 0 and the loop does not run.
  for (char *s = buf; n && s < buf + n && *s; s += strlen(s) + 1) {
    DWORD a, b, c, d;
    // Only roots whose disk answers are listed; the four numbers themselves are not used.
    if (GetDiskFreeSpaceA(s, &a, &b, &c, &d)) rev = scheme_make_pair(scheme_make_string(s), rev);
  }
  SetErrorMode(old);
  Scheme_Object *l = scheme_null;
  for (; SCHEME_PAIRP(rev); rev = SCHEME_CDR(rev)) l = scheme_make_pair(SCHEME_CAR(rev), l);
  return l;
}

Scheme_Object *current_drive(int, Scheme_Object **) { return scheme_make_string(scheme_get_current_drive()); }

/* An environment variable, or null. */
const char *env_value(const char *name) {
  const char *v = getenv(name);
  // A variable that is set but empty counts as unset, so callers need to test for null alone.
  return (v && *v) ? v : nullptr;
}

// Expansion is asked for without a primitive name, and a null result counts as not being a
// directory.
bool names_directory(const char *path) {
  char *e = scheme_expand_filename(path, -1, nullptr, nullptr);
  return e && scheme_directory_exists(e);
}

/* HOMEDRIVE and HOMEPATH, else the executable's directory, else the
   current directory. */
char *home_directory() {
  const char *drive = env_value("HOMEDRIVE"), *path = env_value("HOMEPATH");
  if (drive && path) {
    char *home = append_text(drive, path);
    // Both variables may be set and still name no directory; in that case the search goes on to
    // the executable's location.
    if (names_directory(home)) return home;
  }
  if (char *module = scheme_module_file_name()) {
    char *slash = strrchr(module, '\\');
    if (slash) {
      long len = (long)(slash - module);
      // For "C:\app.exe" the last backslash is at index 2, so the length goes from 2 to 3 and the
      // result is "C:\" rather than "C:".
      if (len == 2 && module[1] == ':') len = 3; /* keep the root's backslash */
      return copy_text(module, len);
    }
  }
  long len;
  const char *cwd = scheme_current_directory_text(&len);
  // The text may be the parameter string's own characters, so the caller gets a separate copy.
  return copy_text(cwd, len);
}

// Chooses by symbol identity. Each directory case falls back to another directory when its source
// fails, so a known symbol yields a path and only an unknown one raises.
Scheme_Object *find_system_path(int argc, Scheme_Object **argv) {
  Scheme_Object *k = argv[0];
  if (k == temp_dir_symbol) {
    const char *t = env_value("TMP");
    // TEMP is read only when TMP is unset or empty; a TMP that names no directory leads straight
    // to the current directory.
    if (!t) t = env_value("TEMP");
    if (t) {
      char *e = scheme_expand_filename(t, -1, nullptr, nullptr);
      if (e && scheme_directory_exists(e)) return scheme_make_string(e);
    }
    return current_directory_string();
  }
  if (k == home_dir_symbol || k == pref_dir_symbol || k == init_dir_symbol) return scheme_make_string(home_directory());
  if (k == init_file_symbol) {
    char *home = home_directory();
    long len = (long)strlen(home);
    // The file itself is not looked up, so the returned path may name nothing yet. The separator
    // is added only if the home directory lacks one, as it has one when it is a drive root.
    return scheme_make_string(append_text(home, (len && is_sep(home[len - 1])) ? "lumexrc.ss" : "\\lumexrc.ss"));
  }
  if (k == sys_dir_symbol) {
    char buf[MAX_PATH + 1];
    UINT n = GetSystemDirectoryA(buf, MAX_PATH);
    // Zero means failure, and a value of MAX_PATH or more means the buffer was too small; in both
    // cases buf holds no usable path.
    if (n == 0 || n >= MAX_PATH) return current_directory_string();
    return scheme_make_sized_string(buf, n, 1);
  }
  // The name given to scheme_set_exec_file wins; otherwise the default made at initialisation is
  // returned.
  if (k == exec_file_symbol) return exec_file_name ? exec_file_name : default_exec_file_name;
  scheme_raise_wrong_type("find-system-path", "system-path-symbol", -1, argc, argv);
}

/* ------------------------------------------------------------ parameters */

Scheme_Object *cwd_check(int, Scheme_Object **argv) {
  Scheme_Object *v = argv[0];
  if (!SCHEME_STRINGP(v)) return nullptr;
  char *e = scheme_expand_filename(SCHEME_STR_VAL(v), SCHEME_STRLEN_VAL(v), "current-directory", nullptr);
  if (!scheme_directory_exists(e))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, v, scheme_false,
                     "current-directory: directory not found or not a directory: \"%q\"", e);
  Scheme_Object *s = scheme_simplify_path(scheme_make_string(e), "current-directory");
  return scheme_make_immutable_sized_string(SCHEME_STR_VAL(s), SCHEME_STRLEN_VAL(s), 1);
}

/* The value must be an immutable string: a parameterization made before
   this file's initialisation ran may hold none, or a mutable one. */
void ensure_current_directory() {
  Scheme_Thread *p = scheme_current_thread;
  // Early in startup there may be no thread or configuration yet, and then there is no parameter
  // to repair.
  if (!p || !p->config) return;
  Scheme_Object *v = scheme_get_param(p->config, MZCONFIG_CURRENT_DIRECTORY);
  if (v && SCHEME_STRINGP(v) && SCHEME_IMMUTABLEP(v)) return;
  int len;
  // A mutable string keeps its text and is only replaced by an immutable copy; without a string,
  // the process directory is used. In the first case len is set on the next line, as scheme_getcwd
  // is not called.
  char *cwd = (v && SCHEME_STRINGP(v)) ? SCHEME_STR_VAL(v) : scheme_getcwd(nullptr, 0, &len, 1);
  if (v && SCHEME_STRINGP(v)) len = SCHEME_STRLEN_VAL(v);
  scheme_set_param(p->config, MZCONFIG_CURRENT_DIRECTORY, scheme_make_immutable_sized_string(cwd, len, 1));
}

Scheme_Object *current_directory(int argc, Scheme_Object **argv) {
  // Only a read needs the repair, since a write replaces the value through cwd_check.
  if (!argc) ensure_current_directory();
  return scheme_parameter_get_set("current-directory", scheme_make_integer(MZCONFIG_CURRENT_DIRECTORY), argc, argv, -1,
                                  cwd_check, "complete path string", 1);
}

/* An immutable copy of a proper list of strings that are complete
   (relative: relative) paths, or null. */
Scheme_Object *path_list_copy(Scheme_Object *l, bool relative, bool non_empty) {
  // With non_empty false the limit is 0, so the empty list passes and just a negative length, the
  // mark of an improper list, is refused. With non_empty true the limit is 1 and the empty list is
  // refused too.
  if (scheme_proper_list_length(l) < (non_empty ? 1 : 0)) return nullptr;
  Scheme_Object *rev = scheme_null;
  for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *s = SCHEME_CAR(l);
    if (!SCHEME_STRINGP(s)) return nullptr;
    const char *t = SCHEME_STR_VAL(s);
    long n = SCHEME_STRLEN_VAL(s);
    // A Scheme string carries its own length and may contain a null character, which would cut the
    // path short in system calls.
    if (scheme_path_has_null(t, n)) return nullptr;
    if (relative ? !scheme_is_relative_path(t, n) : !scheme_is_complete_path(t, n)) return nullptr;
    rev = scheme_make_pair(scheme_make_immutable_sized_string(t, n, 1), rev);
  }
  Scheme_Object *r = scheme_null;
  // The second pass restores the order and builds immutable pairs, so neither the list nor its
  // strings can be altered after the check.
  for (; SCHEME_PAIRP(rev); rev = SCHEME_CDR(rev)) r = scheme_make_immutable_pair(SCHEME_CAR(rev), r);
  return r;
}

Scheme_Object *collection_paths_check(int, Scheme_Object **argv) { return path_list_copy(argv[0], false, false); }

Scheme_Object *current_collection_paths(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-library-collection-paths", scheme_make_integer(MZCONFIG_COLLECTION_PATHS),
                                  argc, argv, -1, collection_paths_check, "list of complete path strings", 1);
}

Scheme_Object *relative_collection_check(int, Scheme_Object **argv) {
  // #f means that no relative collection is set, and is accepted without the list test.
  if (SCHEME_FALSEP(argv[0])) return scheme_false;
  return path_list_copy(argv[0], true, true);
}

Scheme_Object *current_relative_collection(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-require-relative-collection",
                                  scheme_make_integer(MZCONFIG_REQUIRE_COLLECTION), argc, argv, -1,
                                  relative_collection_check, "non-empty list of relative path strings or #f", 1);
}

// A plain row gives the Scheme name, the function and the least and greatest argument counts. The
// functions index argv by these counts, as copy_file does with argv[1], so a row and its function
// must change together.
const Scheme_Primitive_Def file_prims[] = {
    {"file-exists?", file_exists_p, 1, 1},
    {"directory-exists?", directory_exists_p, 1, 1},
    {"link-exists?", link_exists_p, 1, 1},
    {"delete-file", delete_file, 1, 1},
    {"rename-file-or-directory", rename_file, 2, 2},
    {"copy-file", copy_file, 2, 2},
    {"make-directory", make_directory, 1, 1},
    {"delete-directory", delete_directory, 1, 1},
    {"file-or-directory-modify-seconds", modify_seconds, 1, 1},
    {"file-or-directory-permissions", permissions, 1, 1},
    {"file-size", file_size, 1, 1},
    {"directory-list", directory_list, 0, 1},
    {"filesystem-root-list", filesystem_root_list, 0, 0},
    {"current-drive", current_drive, 0, 0},
    {"find-system-path", find_system_path, 1, 1},
    SCHEME_PARAMETER_DEF("current-directory", current_directory, MZCONFIG_CURRENT_DIRECTORY),
    SCHEME_PARAMETER_DEF("current-library-collection-paths", current_collection_paths, MZCONFIG_COLLECTION_PATHS),
    SCHEME_PARAMETER_DEF("current-require-relative-collection", current_relative_collection,
                         MZCONFIG_REQUIRE_COLLECTION),

};

}  // namespace

/* ------------------------------------------------------------ services */

extern "C" char *scheme_getcwd(char *buf, int buflen, int *actlen, int noexn) {
  char *r = _getcwd(nullptr, 0);
  if (!r) {
    int e = errno;
    if (!noexn) scheme_raise_exn(MZEXN_I_O, "current-directory: unknown failure (%e)", e);
    if (actlen) *actlen = 0;
    if (buf && buflen > 0) {
      buf[0] = 0;
      return buf;
    }
    return copy_text("", 0);
  }
  int n = (int)strlen(r);
  // With a buflen of 10, a path of 9 characters goes into buf, while one of 10 is allocated
  // because the terminator would not fit.
  char *out = (buf && n < buflen) ? buf : (char *)scheme_malloc_atomic(n + 1);
  memcpy(out, r, n + 1);
  // The C runtime allocated r with malloc, so it is released here once the copy is made.
  free(r);
  if (actlen) *actlen = n;
  return out;
}

// Changes the directory of the process and leaves the current-directory parameter as it was.
// Returns 1 on success; on failure it raises, or returns 0 if noexn is set.
extern "C" int scheme_setcwd(const char *dir, int noexn) {
  if (_chdir(dir)) {
    if (!noexn)
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, scheme_make_string(dir), scheme_false,
                       "current-directory: unable to switch to directory: \"%q\"", dir);
    return 0;
  }
  return 1;
}

// Prefers the running thread's parameter and asks the process only when there is no thread,
// configuration or string value. The result may point into the parameter's own string, so callers
// must not write to it. A null len is allowed.
extern "C" char *scheme_current_directory_text(long *len) {
  Scheme_Thread *p = scheme_current_thread;
  if (p && p->config) {
    Scheme_Object *v = scheme_get_param(p->config, MZCONFIG_CURRENT_DIRECTORY);
    if (v && SCHEME_STRINGP(v)) {
      if (len) *len = SCHEME_STRLEN_VAL(v);
      return SCHEME_STR_VAL(v);
    }
  }
  int n;
  char *cwd = scheme_getcwd(nullptr, 0, &n, 1);
  if (len) *len = n;
  return cwd;
}

// Returns 0 when the path is not found and leaves the outputs untouched. Each of the three output
// pointers may be null when the caller does not need that value. Read and execute are reported for
// anything that exists; write depends on the read-only attribute.
extern "C" int scheme_file_info(const char *path, long len, int *perms, int *isdir, long *modify_seconds) {
  long plen;
  if (scheme_is_unc_share(path, len, &plen, 1)) {
    /* A share root answers a search but no attribute query. */
    char *pattern = (char *)scheme_malloc_atomic(plen + 3);
    memcpy(pattern, path, plen);
    // The 3 bytes are the backslash, the star and the terminator, matching the plen + 3 allocated.
    memcpy(pattern + plen, "\\*", 3);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    // One match is enough to show that the share answers; its data stays in fd and supplies the
    // time below.
    FindClose(h);
    DWORD a = GetFileAttributesA(copy_text(path, plen));
    if (perms) {
      *perms = SCHEME_PERM_READ | SCHEME_PERM_EXECUTE;
      // If the attributes cannot be read, the share is reported as writable.
      if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_READONLY)) *perms |= SCHEME_PERM_WRITE;
    }
    if (isdir) *isdir = 1;
    if (modify_seconds) *modify_seconds = filetime_to_seconds(fd.ftLastWriteTime);
    return 1;
  }
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(without_trailing_sep(path, len), GetFileExInfoStandard, &d)) return 0;
  if (perms) {
    *perms = SCHEME_PERM_READ | SCHEME_PERM_EXECUTE;
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) *perms |= SCHEME_PERM_WRITE;
  }
  if (isdir) *isdir = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  if (modify_seconds) *modify_seconds = filetime_to_seconds(d.ftLastWriteTime);
  return 1;
}

extern "C" int scheme_file_exists(const char *path) {
  // Device names count as existing files and are answered before any attribute query.
  if (scheme_is_device_name(path, SCHEME_DEVICES_ALL)) return 1;
  int isdir;
  return scheme_file_info(path, (long)strlen(path), nullptr, &isdir, nullptr) && !isdir;
}

extern "C" int scheme_directory_exists(const char *path) {
  int isdir;
  return scheme_file_info(path, (long)strlen(path), nullptr, &isdir, nullptr) && isdir;
}

// Stricter than scheme_file_exists: device names, share roots, directories and entries with the
// device attribute all give 0.
extern "C" int scheme_is_regular_file(const char *path) {
  if (scheme_is_device_name(path, SCHEME_DEVICES_FROM_CON)) return 0;
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (scheme_is_unc_share(path, (long)strlen(path), nullptr, 1) || !attributes_of(path, &d)) return 0;
  return !(d.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

extern "C" void scheme_set_exec_file(const char *s) {
  // The first name given stays for the life of the process; later calls are ignored.
  if (exec_file_name) return;
  // The variable is registered as a root before it is set, so the collector sees the string from
  // the start.
  REGISTER_SO(exec_file_name);
  exec_file_name = scheme_make_immutable_sized_string(s, (long)strlen(s), 1);
}

extern "C" void scheme_init_file(Scheme_Env *env) {
  // This block runs once per process, while the registrations after it run on every call for the
  // given env. temp_dir_symbol is the marker and is assigned after the other names, so a non-null
  // value means they are all set.
  if (!temp_dir_symbol) {
    REGISTER_SO(default_exec_file_name);
    REGISTER_SO(temp_dir_symbol);
    REGISTER_SO(home_dir_symbol);
    REGISTER_SO(pref_dir_symbol);
    REGISTER_SO(init_dir_symbol);
    REGISTER_SO(init_file_symbol);
    REGISTER_SO(sys_dir_symbol);
    REGISTER_SO(exec_file_symbol);
    REGISTER_SO(execute_symbol);
    REGISTER_SO(write_symbol);
    REGISTER_SO(read_symbol);
    default_exec_file_name = scheme_make_immutable_sized_string("lumex", 5, 1);
    home_dir_symbol = scheme_intern_symbol("home-dir");
    pref_dir_symbol = scheme_intern_symbol("pref-dir");
    init_dir_symbol = scheme_intern_symbol("init-dir");
    init_file_symbol = scheme_intern_symbol("init-file");
    sys_dir_symbol = scheme_intern_symbol("sys-dir");
    exec_file_symbol = scheme_intern_symbol("exec-file");
    execute_symbol = scheme_intern_symbol("execute");
    write_symbol = scheme_intern_symbol("write");
    read_symbol = scheme_intern_symbol("read");
    temp_dir_symbol = scheme_intern_symbol("temp-dir");

    // Runs before the other defaults so that the parameter holds an immutable string from here on.
    ensure_current_directory();
    Scheme_Thread *p = scheme_current_thread;
    if (p && p->config) {
      // Only a missing value gets a default, so a setting made before initialisation is kept.
      if (!scheme_get_param(p->config, MZCONFIG_COLLECTION_PATHS))
        scheme_set_param(p->config, MZCONFIG_COLLECTION_PATHS, scheme_null);
      if (!scheme_get_param(p->config, MZCONFIG_REQUIRE_COLLECTION))
        scheme_set_param(p->config, MZCONFIG_REQUIRE_COLLECTION, scheme_false);
    }
  }

  scheme_init_path(env);
  scheme_add_primitives(file_prims, env);

  // The other unit may already have registered in this env through its note function; it is
  // skipped then, but runs again for a different env.
  if (ports_registered_env != env) scheme_init_file_ports(env);
  if (load_registered_env != env) scheme_init_load(env);
  scheme_init_load_config();
}

/* The file-port and load files note the namespace they registered in, so
   that they are registered once whichever initialisation runs first. */
static void note_registered(Scheme_Env **slot, Scheme_Env *env) {
  // One flag covers both slots: the first call from either unit roots the two variables together,
  // before either holds a namespace.
  static bool rooted;
  if (!rooted) {
    rooted = true;
    REGISTER_SO(ports_registered_env);
    REGISTER_SO(load_registered_env);
  }
  *slot = env;
}
extern "C" void scheme_note_file_ports_registered(Scheme_Env *env) { note_registered(&ports_registered_env, env); }
extern "C" void scheme_note_load_registered(Scheme_Env *env) { note_registered(&load_registered_env, env); }
