/* The start-up spine: the environment set-up, the start-up thread (init
   file, queued entries, read-eval-print loop, final wait) and the exit
   path; the out-of-memory hooks and the console output of the runtime. */
#ifndef RUNTIME_STARTUP_H
#define RUNTIME_STARTUP_H

#include <stdarg.h>
#include <stddef.h>

#include "scheme.h"

struct Eventspace;
struct StartupRecord;

/* Needs init_eventspace_module first. */
Scheme_Env *make_gui_environment(void);
void startup_thread_body(Eventspace *es);
int run_startup_entries(StartupRecord *record, void (*repl)(void));
void start_repl(void);
void gui_exit(int status);

/* Pointer-free memory; for 5000 bytes or more, null when memory runs out
   instead of ending the process. */
void *try_alloc_atomic(size_t size);
void oom_exit(void);

/* Where output and messages go: a program started with its output
   redirected writes there, and its messages go to its error handle; the
   console window takes the output when there is no usable standard
   output, and the messages and the error port when there is no usable
   error handle. */
void install_output_hooks(void);

/* The console printf and output hooks over the process's error handle. */
void error_handle_printf(const char *fmt, va_list args);
void error_handle_write(const char *s, long len);

#endif
