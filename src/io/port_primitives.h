/* String, pipe and user ports, and the port primitives: reading, writing, the
   per-port read/display/write/print handlers, and the current-port parameters. */
#ifndef IO_PORT_PRIMITIVES_H
#define IO_PORT_PRIMITIVES_H

#include "scheme_value.h"
#include "io/port.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_port_fun(Scheme_Env *env);

Scheme_Object *scheme_make_string_input_port(const char *str);

Scheme_Object *scheme_make_string_output_port(void);

char *scheme_get_string_output(Scheme_Object *port, long *len);

/* String, pipe and user ports. */
Scheme_Object *scheme_make_sized_string_input_port(const char *str, long len);

char *scheme_get_sized_string_output(Scheme_Object *port, long *len);

void scheme_make_pipe_with_limit(Scheme_Object **in, Scheme_Object **out, long limit);

void scheme_make_pipe(Scheme_Object **in, Scheme_Object **out);

/* Pipe write in available mode (returns the count written); for
   write-string-avail and their TCP kin. */
long scheme_pipe_write_avail(Scheme_Output_Port *port, const char *str, long offset, long len);

long scheme_string_port_get_position(Scheme_Object *port);

void scheme_string_port_set_position(Scheme_Object *port, long pos);

/* Bodies of the display, write and print primitives (value [port]); the
   port's handlers apply. */
Scheme_Object *scheme_port_display(int argc, Scheme_Object **argv);

Scheme_Object *scheme_port_write(int argc, Scheme_Object **argv);

Scheme_Object *scheme_port_print(int argc, Scheme_Object **argv);

/* Port primitives used natively (display/write/print with port handlers). */
Scheme_Object *scheme_default_read_handler_apply(Scheme_Object *port);

void scheme_init_port_fun_config(void);

#ifdef __cplusplus
}
#endif

#endif
