/* Subprocesses: `system`, `system*`, `execute*`, `process*`,
   `process*` with ports (and the shell forms that this platform refuses), the
   process control procedure, OS pipes and command-line quoting. */
#ifndef IO_SUBPROCESS_H
#define IO_SUBPROCESS_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The routine behind all eight primitives: shell (one command string),
   synchronous (wait and answer #t/#f), continue (the Scheme process goes on
   afterwards), ports (standard output, input and error given first). */
Scheme_Object *scheme_run_subprocess(int argc, Scheme_Object **argv, const char *name, int shell, int synchronous,
                                     int cont, int ports);
/* An anonymous OS pipe as two runtime descriptors (read, write), neither
   inherited by child processes. Non-zero on failure. */
int scheme_make_os_pipe(int fds[2]);
/* The text itself, or a quoted copy, so that a spawned program's runtime
   reads it back as exactly one argument. */
const char *scheme_quote_argument(const char *text);

void scheme_init_subprocess(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
