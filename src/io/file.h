/* The file system: existence tests, deleting, renaming, copying, directories,
   sizes, times and permissions, drive roots, the current-directory and
   collection-path parameters, and the system paths. */
#ifndef IO_FILE_H
#define IO_FILE_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { SCHEME_PERM_EXECUTE = 1, SCHEME_PERM_WRITE = 2, SCHEME_PERM_READ = 4 };

void scheme_init_file(Scheme_Env *env);

/* The process's working directory: into buf when it fits (with the NUL),
   else a fresh copy. A failure raises unless noexn (then ""). */
char *scheme_getcwd(char *buf, int buflen, int *actlen, int noexn);

int scheme_setcwd(const char *dir, int noexn);

/* The following take expanded paths. */
int scheme_file_exists(const char *path);

int scheme_directory_exists(const char *path);

int scheme_is_regular_file(const char *path);

/* 0 when the entry is not there. Any out pointer may be null. */
int scheme_file_info(const char *path, long len, int *perms, int *isdir, long *modify_seconds);

/* Kept from the first call; `exec-file` gives "lumex" until then. */
void scheme_set_exec_file(const char *s);

/* The `current-directory` value as text (the characters of the immutable
   parameter value; the process's directory when it has no value yet). */
char *scheme_current_directory_text(long *len);

void scheme_note_file_ports_registered(Scheme_Env *env);

void scheme_note_load_registered(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
