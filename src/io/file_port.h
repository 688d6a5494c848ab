/* File ports over the runtime library's streams: the openers and their modes,
   the runtime-stream port kinds, file-position, and the exit handler that
   closes open file output ports. */
#ifndef IO_FILE_PORT_H
#define IO_FILE_PORT_H

#include <stdio.h>

#include "scheme_value.h"
#ifdef __cplusplus
extern "C" {
#endif

Scheme_Object *scheme_make_named_file_input_port(FILE *fp, const char *name);

Scheme_Object *scheme_make_file_input_port(FILE *fp);

Scheme_Object *scheme_make_file_output_port(FILE *fp);

/* The stream of a runtime-stream port (null for other ports and once closed). */
FILE *scheme_file_port_stream(Scheme_Object *port);

/* Openers behind the primitives: argv[0] the path, modes from argv[offset]. */
Scheme_Object *scheme_open_input_file(const char *name, int offset, int argc, Scheme_Object **argv);

Scheme_Object *scheme_open_output_file(const char *name, int offset, int argc, Scheme_Object **argv);

/* Stream writes and flushes: scheme_begin_stream_write before the call;
   after a failure, scheme_stream_write_errno gives the error number for
   the message (a pipe whose reader is gone reads as EPIPE, which the
   runtime library leaves as EINVAL). Both act on the calling OS thread. */
void scheme_begin_stream_write(void);
int scheme_stream_write_errno(void);

void scheme_filename_error(const char *name, const char *msg, const char *path, int err) __attribute__((noreturn));

/* Closes (and so flushes) every open file output port when the process
   ends through the runtime library's exit. */
void scheme_install_exit_flush(void);

/* Registration. scheme_init_file registers the path primitives
   (scheme_init_path), the file-system primitives and parameters, and then
   the file-port primitives (scheme_init_file_ports) and the load primitives
   (scheme_init_load) unless those already ran for the same namespace: the
   port file may call them from its own initialisation instead. Each notes
   its namespace itself. */
void scheme_init_file_ports(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
