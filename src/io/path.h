/* Path syntax: classification, expansion, completion, splitting, joining
   and simplification of Windows paths, and the pure path primitives.

   Paths are texts in Windows syntax: "\" or "/" separate elements, built
   paths use "\". A relative path is completed against the
   `current-directory` parameter, never against the process's working
   directory. Every path text handed out here is a fresh NUL-terminated copy
   in pointer-free collector memory. */
#ifndef IO_PATH_H
#define IO_PATH_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reserved device names; table start SCHEME_DEVICES_ALL or
   SCHEME_DEVICES_FROM_CON (leaves NUL out). */
enum { SCHEME_DEVICES_ALL = 0, SCHEME_DEVICES_FROM_CON = 1 };

/* Expands (drive-relative "c:x" becomes "c:\x", doubled separators are
   collapsed) and completes against `current-directory`. len -1: up to the
   NUL. A NUL inside raises the null-character error when errorin names a
   primitive; without a name the result is null. *expanded (may be null)
   says whether anything changed. */
char *scheme_expand_filename(const char *filename, int len, const char *errorin, int *expanded);

char *scheme_expand_filename_general(const char *filename, int len, const char *errorin, int *expanded, int complete);

/* A complete path comes back as a copy; a relative one is appended to the
   base (null: `current-directory`); one that starts with a separator gets
   the base's drive or share root in front. */
char *scheme_complete_path(const char *path, long len, const char *base, long blen);

int scheme_is_relative_path(const char *s, long len);

int scheme_is_complete_path(const char *s, long len);

/* Two separators, a server, separators, a share. *prefix_len (may be null)
   gets the length up to the end of the share name; root_only also demands
   that nothing but separators follows. */
int scheme_is_unc_share(const char *s, long len, long *prefix_len, int root_only);

/* Root of a complete path: "X:\" or the share prefix; null otherwise. */
char *scheme_get_drive_of(const char *s, long *len);

/* Root of the `current-directory` value. */
char *scheme_get_current_drive(void);

/* Last element of a path: a string, or `up` / `same`. *base: the rest as a
   string, the symbol `relative`, or #f for a root. */
Scheme_Object *scheme_split_pathname(const char *path, long len, Scheme_Object **base, int *isdir);

/* build-path over Scheme values (strings, `up`, `same`). */
Scheme_Object *scheme_build_path(int argc, Scheme_Object **argv);

/* Lower case, "/" as "\", no trailing spaces. */
char *scheme_normal_case_path(const char *s, long *len);

char *scheme_strip_trailing_spaces(const char *s, long *len);

int scheme_path_has_null(const char *s, long len);

int scheme_is_device_name(const char *s, int table_start);

/* exn:i/o:filesystem `ill-formed-path`: "%s: pathname%s contains a null
   character: %Q" (element: " element" or ""). */
void scheme_null_path_error(const char *name, Scheme_Object *path, const char *element) __attribute__((noreturn));

Scheme_Object *scheme_simplify_path(Scheme_Object *path, const char *who);

/* Failure details of exn:i/o:filesystem. */
extern Scheme_Object *scheme_ill_formed_path_symbol, *scheme_already_exists_symbol;

extern Scheme_Object *scheme_up_symbol, *scheme_same_symbol, *scheme_relative_symbol;

void scheme_init_path(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
