/* Paths, the file system, file ports and load.

   Paths are texts in Windows syntax: "\" or "/" separate elements, built
   paths use "\". A relative path is completed against the
   `current-directory` parameter, never against the process's working
   directory. Every path text handed out here is a fresh NUL-terminated copy
   in pointer-free collector memory. */
#ifndef IO_FILES_H
#define IO_FILES_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------- paths */

/* Expands (drive-relative "c:x" becomes "c:\x", doubled separators are
   collapsed) and completes against `current-directory`. len -1: up to the
   NUL. A NUL inside raises the null-character error when errorin names a
   primitive; without a name the result is null. *expanded (may be null)
   says whether anything changed. */
char *scheme_expand_filename(const char *filename, int len, const char *errorin, int *expanded);
char *scheme_expand_filename_general(const char *filename, int len, const char *errorin, int *expanded,
                                     int complete);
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
/* Reserved device names; table start SCHEME_DEVICES_ALL or
   SCHEME_DEVICES_FROM_CON (leaves NUL out). */
enum { SCHEME_DEVICES_ALL = 0, SCHEME_DEVICES_FROM_CON = 1 };
int scheme_is_device_name(const char *s, int table_start);
/* exn:i/o:filesystem `ill-formed-path`: "%s: pathname%s contains a null
   character: %Q" (element: " element" or ""). */
void scheme_null_path_error(const char *name, Scheme_Object *path, const char *element) __attribute__((noreturn));
Scheme_Object *scheme_simplify_path(Scheme_Object *path, const char *who);

/* Failure details of exn:i/o:filesystem. */
extern Scheme_Object *scheme_ill_formed_path_symbol, *scheme_already_exists_symbol;
extern Scheme_Object *scheme_up_symbol, *scheme_same_symbol, *scheme_relative_symbol;

/* ---------------------------------------------------------- file system */

/* The process's working directory: into buf when it fits (with the NUL),
   else a fresh copy. A failure raises unless noexn (then ""). */
char *scheme_getcwd(char *buf, int buflen, int *actlen, int noexn);
int scheme_setcwd(const char *dir, int noexn);
/* The following take expanded paths. */
int scheme_file_exists(const char *path);
int scheme_directory_exists(const char *path);
int scheme_is_regular_file(const char *path);
enum { SCHEME_PERM_EXECUTE = 1, SCHEME_PERM_WRITE = 2, SCHEME_PERM_READ = 4 };
/* 0 when the entry is not there. Any out pointer may be null. */
int scheme_file_info(const char *path, long len, int *perms, int *isdir, long *modify_seconds);
/* Kept from the first call; `exec-file` gives "lumex" until then. */
void scheme_set_exec_file(const char *s);
/* The `current-directory` value as text (the characters of the immutable
   parameter value; the process's directory when it has no value yet). */
char *scheme_current_directory_text(long *len);

/* ----------------------------------------------------------- file ports */

Scheme_Object *scheme_make_named_file_input_port(FILE *fp, const char *name);
Scheme_Object *scheme_make_file_input_port(FILE *fp);
Scheme_Object *scheme_make_file_output_port(FILE *fp);
/* The stream of a runtime-stream port (null for other ports and once closed). */
FILE *scheme_file_port_stream(Scheme_Object *port);
/* Openers behind the primitives: argv[0] the path, modes from argv[offset]. */
Scheme_Object *scheme_open_input_file(const char *name, int offset, int argc, Scheme_Object **argv);
Scheme_Object *scheme_open_output_file(const char *name, int offset, int argc, Scheme_Object **argv);
void scheme_filename_error(const char *name, const char *msg, const char *path, int err) __attribute__((noreturn));
/* Closes (and so flushes) every open file output port when the process
   ends through the runtime library's exit. */
void scheme_install_exit_flush(void);

/* ----------------------------------------------------------------- load */

/* The last expression's value, or null when an error escaped. */
Scheme_Object *scheme_load(const char *file);
extern Scheme_Object *scheme_default_load_handler;
/* load and load-extension: the handler of parameter slot handler_slot (or
   default_handler) applied to the expanded path argv[0], with
   current-load-relative-directory set to its directory meanwhile. */
Scheme_Object *scheme_load_through_handler(const char *name, int argc, Scheme_Object **argv, int handler_slot,
                                           Scheme_Object *default_handler);
/* Stores `default-load-handler` in current-load (slot 11), `all` in slot
   31 and #f in slot 32, each where the current parameterization has no
   value yet. */
void scheme_init_load_config(void);

/* Registration. scheme_init_file registers the path primitives
   (scheme_init_path), the file-system primitives and parameters, and then
   the file-port primitives (scheme_init_file_ports) and the load primitives
   (scheme_init_load) unless those already ran for the same namespace: the
   port unit may call them from its own initialisation instead. Each notes
   its namespace itself. */
void scheme_init_file_ports(Scheme_Env *env);
void scheme_init_load(Scheme_Env *env);
void scheme_init_path(Scheme_Env *env);
void scheme_note_file_ports_registered(Scheme_Env *env);
void scheme_note_load_registered(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
