/* Ports: the input and output port records, port kinds, the core
   operations every reader and writer goes through, and the makers of
   string, pipe and user ports.

   Invariants:
   - `closed` is the second half-word of the header; a closed port keeps its
     record and every later operation on it raises exn:i/o:port:closed.
   - position/line/column move on every consumed character, whether or not
     line counting is on; `count_lines` only decides whether the line is
     reported.
   - A kind is an uninterned symbol compared by identity. */
#ifndef IO_PORT_H
#define IO_PORT_H

#include "scheme_value.h"
#include "core/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*Scheme_Get_Char_Fun)(Scheme_Input_Port *port);
typedef int (*Scheme_Peek_Char_Fun)(Scheme_Input_Port *port);
typedef int (*Scheme_In_Ready_Fun)(Scheme_Input_Port *port);
typedef void (*Scheme_Close_Input_Fun)(Scheme_Input_Port *port);
typedef void (*Scheme_Need_Wakeup_Input_Fun)(Scheme_Input_Port *port, void *fds);
typedef void (*Scheme_Write_String_Fun)(const char *str, long offset, long len, Scheme_Output_Port *port);
typedef void (*Scheme_Close_Output_Fun)(Scheme_Output_Port *port);

struct Scheme_Input_Port {
  short type; /* 40 */
  short closed;
  Scheme_Object *kind;
  Scheme_Custodian_Reference *mref;
  void *data;
  Scheme_Get_Char_Fun get_char;
  Scheme_Peek_Char_Fun peek_char; /* null: peek reads and ungets */
  Scheme_In_Ready_Fun char_ready;
  Scheme_Close_Input_Fun close_fun;
  Scheme_Need_Wakeup_Input_Fun need_wakeup;
  Scheme_Object *read_handler;
  char *name;
  unsigned char *ungotten; /* pointer-free; last byte is the next one read */
  int ungotten_count;
  int ungotten_allocated;
  long position;
  long line;
  long column;
  int count_lines;
};

struct Scheme_Output_Port {
  short type; /* 41 */
  short closed;
  Scheme_Object *kind;
  Scheme_Custodian_Reference *mref;
  void *data;
  Scheme_Write_String_Fun write_string;
  Scheme_Close_Output_Fun close_fun;
  long position;
  Scheme_Object *display_handler;
  Scheme_Object *write_handler;
  Scheme_Object *print_handler;
};

#define SCHEME_INPORTP(o) SCHEME_HAS_TYPE(o, scheme_input_port_type)
#define SCHEME_OUTPORTP(o) SCHEME_HAS_TYPE(o, scheme_output_port_type)
#define SCHEME_INPORT(o) ((Scheme_Input_Port *)(o))
#define SCHEME_OUTPORT(o) ((Scheme_Output_Port *)(o))

/* Port kinds. */
extern Scheme_Object *scheme_string_input_port_type, *scheme_string_output_port_type;
extern Scheme_Object *scheme_file_input_port_type, *scheme_file_output_port_type;
extern Scheme_Object *scheme_threaded_file_input_port_type, *scheme_threaded_file_output_port_type;
extern Scheme_Object *scheme_user_input_port_type, *scheme_user_output_port_type;
extern Scheme_Object *scheme_pipe_read_port_type, *scheme_pipe_write_port_type;
extern Scheme_Object *scheme_tcp_input_port_type, *scheme_tcp_output_port_type;
Scheme_Object *scheme_make_port_type(const char *name);

/* Standard ports and their start-up hooks. */
extern Scheme_Object *scheme_orig_stdin_port, *scheme_orig_stdout_port, *scheme_orig_stderr_port;
extern Scheme_Object *(*scheme_make_stdin)(void);
extern Scheme_Object *(*scheme_make_stdout)(void);
extern Scheme_Object *(*scheme_make_stderr)(void);
extern int scheme_binary_mode_stdio;
extern int scheme_file_open_count;
extern void *scheme_wake_semaphore; /* OS semaphore (count 0, maximum 1) the sleep also waits on */

Scheme_Input_Port *scheme_make_input_port(Scheme_Object *kind, void *data, Scheme_Get_Char_Fun get_char,
                                          Scheme_Peek_Char_Fun peek_char, Scheme_In_Ready_Fun char_ready,
                                          Scheme_Close_Input_Fun close, Scheme_Need_Wakeup_Input_Fun need_wakeup,
                                          int must_close);
Scheme_Output_Port *scheme_make_output_port(Scheme_Object *kind, void *data, Scheme_Write_String_Fun write_string,
                                            Scheme_Close_Output_Fun close, int must_close);

/* Core operations. A character is 0..255, -1 is end of file. */
int scheme_get_port_char(Scheme_Object *port);
int scheme_get_port_chars(Scheme_Object *port, long n, char *buffer, long offset);
int scheme_peek_port_char(Scheme_Object *port);
int scheme_port_has_no_peek(Scheme_Object *port);
int scheme_input_port_is_file_or_string(Scheme_Object *port);
void scheme_unget_port_char(int ch, Scheme_Object *port);
int scheme_char_ready(Scheme_Object *port);
void scheme_port_needs_wakeup(Scheme_Object *port, void *fds);
long scheme_input_port_position(Scheme_Object *port);
long scheme_input_port_line(Scheme_Object *port);
void scheme_count_port_lines(Scheme_Object *port);
void scheme_close_input_port(Scheme_Object *port);
void scheme_close_output_port(Scheme_Object *port);
void scheme_write_port_string(const char *str, long offset, long len, Scheme_Object *port);
long scheme_output_port_position(Scheme_Object *port);
int scheme_in_avail_read(void);
void scheme_flush_output_port(Scheme_Object *port);
void scheme_flush_orig_outputs(void);
/* Raises exn:i/o:port:closed "%s: input port is closed" / "output port". */
void scheme_raise_closed_port(const char *who, Scheme_Object *port, int output) __attribute__((noreturn));

/* Per-kind services. A block reader copies up to n characters that are
   there without waiting (avail: the caller asked for available mode) and
   returns the count; the core does the counters. A flusher empties the
   port's buffers (scheme_flush_output_port). */
typedef long (*Scheme_Block_Read_Fun)(Scheme_Input_Port *port, char *buffer, long n, int avail);
typedef void (*Scheme_Flush_Fun)(Scheme_Output_Port *port);
void scheme_set_port_block_reader(Scheme_Object *kind, Scheme_Block_Read_Fun f);
void scheme_set_port_flusher(Scheme_Object *kind, Scheme_Flush_Fun f);

/* File-mode symbols, interned at start. */
extern Scheme_Object *scheme_text_symbol, *scheme_binary_symbol, *scheme_append_symbol, *scheme_error_symbol,
    *scheme_replace_symbol, *scheme_truncate_symbol, *scheme_truncate_replace_symbol, *scheme_update_symbol;

/* Puts the original standard ports into the current parameterization. */
void scheme_init_port_config(void);

/* String port positions, for file-position. */
typedef struct Scheme_Indexed_String {
  char *string; /* pointer-free */
  long size;    /* input: characters; output: capacity */
  long index;   /* read or write position */
  long u;       /* input: requested position beyond the end; output: high-water mark */
} Scheme_Indexed_String;

void scheme_init_port(Scheme_Env *env);

void scheme_write_string(const char *str, long len, Scheme_Object *port);

#ifdef __cplusplus
}
#endif

#endif
