/* Threaded handle ports.

   Consoles, pipes and devices are read and written by OS threads of their
   own (one per port), so that no read or write ever blocks the OS thread
   that runs every Scheme thread; the Scheme side waits through the
   scheduler and the sleep's handle list.

   The reader and writer threads are registered in the auxiliary-thread
   list (core/thread.h), which collections suspend; they never allocate
   collected memory and never call into Scheme. */
#ifndef IO_THREADED_PORT_H
#define IO_THREADED_PORT_H

#include "scheme_value.h"
#include "io/port.h"

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A threaded port over the stream when `threaded` is set (and its thread
   starts), else a runtime-stream port. The input port is named `name`. */
Scheme_Object *scheme_make_threaded_input_port(FILE *fp, const char *name, int threaded);
Scheme_Object *scheme_make_threaded_output_port(FILE *fp, int threaded);
/* A flush-only write through the writer thread. */
void scheme_flush_threaded_output(Scheme_Object *port);

/* True once a write to the threaded output port failed because the reader
   of its pipe is gone (it never comes back). */
int scheme_threaded_output_reader_gone(Scheme_Object *port);
/* Blocks the current Scheme thread on an OS-level port (block descriptor 2)
   until it is ready or closed. */
void scheme_block_on_os_port(Scheme_Input_Port *ip);

#ifdef __cplusplus
}
#endif

#endif
