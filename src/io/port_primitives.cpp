/* String, pipe and user ports, and the port primitives: reading, writing,
   the per-port read/display/write/print handlers, and the current-port
   parameters. */
#include <string.h>

#include "scheme_value.h"
#include "io/port_primitives.h"
#include "core/continuation.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/semaphore.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/character.h"
#include "data/list.h"
#include "data/number.h"
#include "data/number_text.h"
#include "data/string.h"
#include "data/symbol.h"
#include "io/port.h"
#include "io/print.h"
#include "io/read.h"
#include "io/tcp.h"

namespace {

// Handlers and newline symbols shared by the whole file. They stay null until scheme_init_port_fun
// fills them, and the code below compares against them by pointer, so there must be one object of
// each for the life of the process.
Scheme_Object *default_read_handler, *default_display_handler, *default_write_handler, *default_print_handler,
    *default_global_print_handler;
Scheme_Object *linefeed_symbol, *return_symbol, *return_linefeed_symbol, *any_symbol, *any_one_symbol;

// Resolves an optional port argument. When argv[which] is present it must be an input port,
// otherwise a type error names that position; when the caller passed fewer arguments, the
// current-input-port parameter is used instead. which is zero-based, so read-line passes 0 and
// read-string passes 1.
Scheme_Object *input_port_arg(const char *name, int which, int argc, Scheme_Object **argv) {
  if (argc > which) {
    if (!SCHEME_INPORTP(argv[which])) scheme_raise_wrong_type(name, "input-port", which, argc, argv);
    return argv[which];
  }
  return scheme_current_param(MZCONFIG_INPUT_PORT);
}

// Output counterpart of input_port_arg, falling back to the current-output-port parameter. It
// checks the type but not whether the port is closed, so callers that write directly through
// op->write_string have to test op->closed themselves.
Scheme_Object *output_port_arg(const char *name, int which, int argc, Scheme_Object **argv) {
  if (argc > which) {
    if (!SCHEME_OUTPORTP(argv[which])) scheme_raise_wrong_type(name, "output-port", which, argc, argv);
    return argv[which];
  }
  return scheme_current_param(MZCONFIG_OUTPUT_PORT);
}

// Pushes out pending original output before a read on the original stdin, so that a prompt is
// visible before the program waits for typing. Any other port is left alone.
void flush_if_stdin(Scheme_Object *port) {
  if (port == scheme_orig_stdin_port) scheme_flush_orig_outputs();
}

/* ---------------------------------------------------------- string ports */

int string_get_char(Scheme_Input_Port *ip) {
  Scheme_Indexed_String *is = (Scheme_Indexed_String *)ip->data;
  if (is->index >= is->size) return -1;
  // The cast keeps bytes of 128 and above positive. Without it, byte 255 on a platform with signed
  // char would come back as -1 and look like end of input.
  return (unsigned char)is->string[is->index++];
}

int string_peek_char(Scheme_Input_Port *ip) {
  Scheme_Indexed_String *is = (Scheme_Indexed_String *)ip->data;
  if (is->index >= is->size) return -1;
  return (unsigned char)is->string[is->index];
}

int string_char_ready(Scheme_Input_Port *ip) {
  Scheme_Indexed_String *is = (Scheme_Indexed_String *)ip->data;
  return is->index < is->size;
}

// Bulk version of string_get_char, registered by scheme_init_port_fun. It copies the smaller of n
// and what remains and advances index by the same amount, so single and bulk reads can be mixed.
// It returns 0 at the end, not -1.
long string_block_read(Scheme_Input_Port *ip, char *buffer, long n, int) {
  Scheme_Indexed_String *is = (Scheme_Indexed_String *)ip->data;
  long k = is->size - is->index;
  if (k > n) k = n;
  if (k <= 0) return 0;
  memcpy(buffer, is->string + is->index, k);
  is->index += k;
  return k;
}

// Writes at index, which may lie before the end of the existing text after
// scheme_string_port_set_position; in that case old characters are overwritten in place. Position
// counting is not done here but by whoever calls the port's write procedure.
void string_write(const char *str, long offset, long len, Scheme_Output_Port *op) {
  Scheme_Indexed_String *is = (Scheme_Indexed_String *)op->data;
  // Growing at >= keeps index strictly below size after each write, which the doubling relies on.
  // With size 100 and index 90, 20 characters give a capacity of 200; 300 characters exceed size,
  // so the capacity becomes 100 + 600 = 700. The buffer has one byte more than size, hence the cap
  // + 1 and size + 1 below.
  if (is->index + len >= is->size) {
    long cap = is->size < len ? is->size + 2 * len : 2 * is->size;
    char *b = (char *)scheme_malloc_atomic(cap + 1);
    memcpy(b, is->string, is->size + 1);
    is->string = b;
    is->size = cap;
  }
  memcpy(is->string + is->index, str + offset, len);
  is->index += len;
}

/* ------------------------------------------------------------------ pipes */

struct Scheme_Pipe {
  unsigned char *buf; /* pointer-free ring */
  long buflen;        /* capacity; one slot always stays empty */
  long bufmax;        /* limit + 1, or 0 for unlimited */
  long bufstart, bufend;
  int eof;               /* either end closed */
  Scheme_Object *wakeup; /* list of semaphores of writers waiting for room */
};

// Number of unread bytes, with or without wrapping. For a 100-slot ring with bufstart 90 and
// bufend 10, the result is 10 + 100 - 90 = 20.
long pipe_used(Scheme_Pipe *p) {
  return p->bufend >= p->bufstart ? p->bufend - p->bufstart : p->bufend + p->buflen - p->bufstart;
}

// Wakes every writer waiting in pipe_write. The list is detached before posting, so a writer that
// finds no room again and queues a new semaphore lands on a fresh list rather than the one being
// walked.
void pipe_wake_writers(Scheme_Pipe *p) {
  Scheme_Object *l = p->wakeup;
  p->wakeup = scheme_null;
  for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) scheme_post_semaphore(SCHEME_CAR(l));
}

// Ready means a read will not wait: there is data, or the pipe is closed and the read can finish
// at once.
int pipe_char_ready(Scheme_Input_Port *ip) {
  Scheme_Pipe *p = (Scheme_Pipe *)ip->data;
  return p->bufstart != p->bufend || p->eof;
}

// Takes one byte, waiting while the pipe is empty and open. No writer signals a waiting reader;
// the loop yields to other threads through scheme_thread_block and tests the ring again each time
// it runs.
int pipe_get_char(Scheme_Input_Port *ip) {
  Scheme_Pipe *p = (Scheme_Pipe *)ip->data;
  if (p->bufstart == p->bufend && !p->eof) {
    // During an available-only read an empty pipe must not suspend the thread, so this returns -1
    // at once even though the pipe is still open.
    if (scheme_in_avail_read()) return -1;
    Scheme_Thread *t = scheme_current_thread;
    while (p->bufstart == p->bufend && !p->eof && !ip->closed) {
      t->block_descriptor = 1;
      t->blocker = (Scheme_Object *)ip;
      scheme_thread_block(0);
    }
    // The thread's blocking marks must be cleared once the wait is over, or it would still be
    // recorded as blocked on this port.
    t->block_descriptor = 0;
    t->blocker = nullptr;
    t->ran_some = 1;
  }
  // Tested after the wait because another thread may close the read end meanwhile; pipe_close_in
  // then sets eof, which also ends the loop above. Only past this check does an empty ring mean a
  // true end of input.
  if (ip->closed) scheme_raise_closed_port("#<primitive:get-port-char>", (Scheme_Object *)ip, 0);
  if (p->bufstart == p->bufend) return -1;
  int c = p->buf[p->bufstart];
  // Freeing a slot must come before waking writers, since they measure the free room again as soon
  // as they run.
  p->bufstart = (p->bufstart + 1) % p->buflen;
  pipe_wake_writers(p);
  return c;
}

// Copies out what is already buffered and never waits, so an empty pipe gives 0. Wrapped data
// takes two passes: with buflen 100, bufstart 90 and bufend 10, a request for 15 copies slots 90
// to 99, then slots 0 to 4, leaving bufstart at 5.
long pipe_block_read(Scheme_Input_Port *ip, char *buffer, long n, int) {
  Scheme_Pipe *p = (Scheme_Pipe *)ip->data;
  long got = 0;
  while (got < n && p->bufstart != p->bufend) {
    long end = p->bufend > p->bufstart ? p->bufend : p->buflen;
    long k = end - p->bufstart;
    if (k > n - got) k = n - got;
    memcpy(buffer + got, p->buf + p->bufstart, k);
    got += k;
    p->bufstart = (p->bufstart + k) % p->buflen;
  }
  if (got) pipe_wake_writers(p);
  return got;
}

// Moves the unread bytes to a larger ring, starting at slot 0. The caller must already have cut
// need to the pipe's limit: then used + need + 1 is at most bufmax, and the capped capacity still
// holds everything plus the empty slot.
void pipe_grow(Scheme_Pipe *p, long need) {
  long cap = 2 * (need + p->buflen);
  if (p->bufmax && cap > p->bufmax) cap = p->bufmax;
  long used = pipe_used(p);
  unsigned char *b = (unsigned char *)scheme_malloc_atomic(cap);
  // Unrolls the old ring in reading order, using the old buflen for the modulo, so buflen may be
  // replaced only after this loop. With bufstart 90 and buflen 100, byte 15 comes from slot 5.
  for (long i = 0; i < used; i++) b[i] = p->buf[(p->bufstart + i) % p->buflen];
  p->buf = b;
  p->buflen = cap;
  p->bufstart = 0;
  p->bufend = used;
}

/* Writes len characters (available mode: returns after the first piece,
   waiting only while nothing at all fits). A closed pipe takes everything. */
long pipe_write(Scheme_Pipe *p, const char *str, long offset, long len, bool avail) {
  long written = 0;
  while (len > 0) {
    // Checked on each pass, because the pipe can be closed while this writer sleeps. The rest is
    // discarded but counted as written, so a writer with no reader left finishes instead of
    // waiting forever.
    if (p->eof) return written + len;
    long used = pipe_used(p);
    long want = len;
    if (p->bufmax) {
      // bufmax is one more than the limit, so the subtraction restores the limit. With limit 5 and
      // 3 bytes unread, 2 may go in; a write of 4 puts in 2, then waits here for a reader to make
      // room for the others.
      long allowed = (p->bufmax - 1) - used;
      if (allowed <= 0) {
        // Each wait uses a new semaphore, queued before sleeping so that the next read or close
        // posts it. Being woken doesn't promise room, since another writer may have run first; the
        // loop therefore starts over and tests eof and the free space again.
        Scheme_Object *sema = scheme_make_semaphore(0);
        p->wakeup = scheme_make_pair(sema, p->wakeup);
        scheme_wait_semaphore(sema, 0);
        continue;
      }
      if (want > allowed) want = allowed;
    }
    // The extra 1 is the slot that must stay empty. A ring with buflen 100 and 60 unread bytes
    // takes up to 39 more without growing.
    if (p->buflen - used - 1 < want) pipe_grow(p, want);
    // Copies up to the physical end of the ring, then the rest to its front. With buflen 6,
    // bufstart 2, bufend 4 and 3 bytes to write, 2 go into slots 4 and 5 and 1 into slot 0; bufend
    // becomes 1 and pipe_used gives 5.
    long k1 = p->buflen - p->bufend;
    if (k1 > want) k1 = want;
    memcpy(p->buf + p->bufend, str + offset, k1);
    if (want > k1) memcpy(p->buf, str + offset + k1, want - k1);
    p->bufend = (p->bufend + want) % p->buflen;
    written += want;
    offset += want;
    len -= want;
    if (avail) break;
  }
  return written;
}

void pipe_write_string(const char *str, long offset, long len, Scheme_Output_Port *op) {
  pipe_write((Scheme_Pipe *)op->data, str, offset, len, false);
}

// Closing the read end sets the same flag as closing the write end. Writers asleep on a full pipe
// must be woken, or they would wait for a reader that can no longer come; once awake they see eof
// and return.
void pipe_close_in(Scheme_Input_Port *ip) {
  Scheme_Pipe *p = (Scheme_Pipe *)ip->data;
  p->eof = 1;
  pipe_wake_writers(p);
}

// Bytes already in the ring stay readable after this; pipe_get_char reports the end only when the
// ring is empty. Writers still waiting in other threads are released, and the rest of their data
// is dropped.
void pipe_close_out(Scheme_Output_Port *op) {
  Scheme_Pipe *p = (Scheme_Pipe *)op->data;
  p->eof = 1;
  pipe_wake_writers(p);
}

/* ------------------------------------------------------------ user ports */

struct User_Input {
  Scheme_Object *read_char, *char_ready, *close, *peek_char;
};
struct User_Output {
  Scheme_Object *write_string, *close;
};

// Turns the result of a user procedure into the character code or -1 that the port layer expects.
// During an available-only read, a non-character from read-char counts as nothing available; in
// other reads, and always for peek-char, it raises an exception.
int user_char_result(Scheme_Input_Port *ip, Scheme_Object *v, bool peek) {
  if (SCHEME_EOFP(v)) return -1;
  if (SCHEME_CHARP(v)) return SCHEME_CHAR_VAL(v);
  if (!peek && scheme_in_avail_read()) return -1;
  scheme_raise_exn(MZEXN_I_O_PORT_USER, (Scheme_Object *)ip,
                   peek ? "port: user peek-char returned a non-character"
                        : "port: user read-char returned a non-character");
}

int user_get_char(Scheme_Input_Port *ip) {
  User_Input *u = (User_Input *)ip->data;
  return user_char_result(ip, scheme_apply(u->read_char, 0, nullptr), false);
}

int user_peek_char(Scheme_Input_Port *ip) {
  User_Input *u = (User_Input *)ip->data;
  return user_char_result(ip, scheme_apply(u->peek_char, 0, nullptr), true);
}

int user_char_ready(Scheme_Input_Port *ip) {
  User_Input *u = (User_Input *)ip->data;
  return scheme_apply(u->char_ready, 0, nullptr) == scheme_true;
}

void user_close_in(Scheme_Input_Port *ip) { scheme_apply(((User_Input *)ip->data)->close, 0, nullptr); }

// Hands the user procedure just the slice being written, as one Scheme string, because the
// procedure takes a single argument and has no offset or length. Its result is ignored.
void user_write_string(const char *str, long offset, long len, Scheme_Output_Port *op) {
  User_Output *u = (User_Output *)op->data;
  Scheme_Object *s = scheme_make_sized_string(str + offset, len, 1);
  scheme_apply(u->write_string, 1, &s);
}

void user_close_out(Scheme_Output_Port *op) { scheme_apply(((User_Output *)op->data)->close, 0, nullptr); }

}  // namespace

/* ------------------------------------------------------------- makers */

extern "C" Scheme_Object *scheme_make_sized_string_input_port(const char *str, long len) {
  Scheme_Indexed_String *is = MALLOC_ONE(Scheme_Indexed_String);
  if (len < 0) {
    is->string = (char *)str;
    len = -len;
  } else {
    char *c = (char *)scheme_malloc_atomic(len + 1);
    memcpy(c, str, len);
    c[len] = 0;
    is->string = c;
  }
  is->size = len;
  is->index = 0;
  is->u = 0;
  Scheme_Input_Port *ip = scheme_make_input_port(scheme_string_input_port_type, is, string_get_char, string_peek_char,
                                                 string_char_ready, nullptr, nullptr, 0);
  ip->name = (char *)"STRING";
  return (Scheme_Object *)ip;
}

extern "C" Scheme_Object *scheme_make_string_input_port(const char *str) {
  return scheme_make_sized_string_input_port(str, (long)strlen(str));
}

// Starts an empty output port with room for 100 characters. index is where the next write goes,
// and u is the furthest end recorded when the position is moved, so moving back does not lose the
// text after it.
extern "C" Scheme_Object *scheme_make_string_output_port(void) {
  Scheme_Indexed_String *is = MALLOC_ONE(Scheme_Indexed_String);
  is->size = 100;
  is->string = (char *)scheme_malloc_atomic(is->size + 1);
  is->string[0] = 0;
  is->index = 0;
  is->u = 0;
  return (Scheme_Object *)scheme_make_output_port(scheme_string_output_port_type, is, string_write, nullptr, 0);
}

// Returns a new zero-terminated copy of the text, which later writes to the port don't affect, or
// null when port is not a string output port. len may be null if the length isn't needed.
extern "C" char *scheme_get_sized_string_output(Scheme_Object *port, long *len) {
  if (!SCHEME_OUTPORTP(port) || ((Scheme_Output_Port *)port)->kind != scheme_string_output_port_type) return nullptr;
  Scheme_Indexed_String *is = (Scheme_Indexed_String *)((Scheme_Output_Port *)port)->data;
  // The text ends at the larger of the two marks. After writing hello, moving to 2 and writing X,
  // index is 3 and u is 5, so the result is heXlo rather than heX.
  long n = is->index > is->u ? is->index : is->u;
  char *c = (char *)scheme_malloc_atomic(n + 1);
  memcpy(c, is->string, n);
  c[n] = 0;
  if (len) *len = n;
  return c;
}

extern "C" char *scheme_get_string_output(Scheme_Object *port, long *len) {
  return scheme_get_sized_string_output(port, len);
}

// The port must be a string port, since data is cast without a check. For input, u is above index
// only after a move past the end, and then gives the requested position; characters that were put
// back are subtracted because they will be read again.
extern "C" long scheme_string_port_get_position(Scheme_Object *port) {
  if (SCHEME_OUTPORTP(port)) return ((Scheme_Indexed_String *)((Scheme_Output_Port *)port)->data)->index;
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  Scheme_Indexed_String *is = (Scheme_Indexed_String *)ip->data;
  long p = is->index > is->u ? is->index : is->u;
  return p - ip->ungotten_count;
}

extern "C" void scheme_string_port_set_position(Scheme_Object *port, long pos) {
  if (SCHEME_OUTPORTP(port)) {
    Scheme_Indexed_String *is = (Scheme_Indexed_String *)((Scheme_Output_Port *)port)->data;
    // Records the end of the text before index moves; without this, moving backwards would cut off
    // what was written after the new position.
    if (is->index > is->u) is->u = is->index;
    // Keeps index below size, as string_write needs. Moving to 150 in a 100-character buffer gives
    // a capacity of 301.
    if (pos >= is->size) {
      long cap = 2 * pos + 1;
      char *b = (char *)scheme_malloc_atomic(cap + 1);
      memcpy(b, is->string, is->size);
      is->string = b;
      is->size = cap;
    }
    // Moving past the end fills the gap with zero bytes, because the buffer there is
    // uninitialised. With 5 characters written, a move to 8 clears slots 5 to 7 and makes the text
    // 8 long even if nothing more is written.
    if (pos > is->u) {
      memset(is->string + is->u, 0, pos - is->u);
      is->u = pos;
    }
    is->index = pos;
  } else {
    Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
    Scheme_Indexed_String *is = (Scheme_Indexed_String *)ip->data;
    // Characters put back belong to the old position and would otherwise be read before those at
    // the new one.
    ip->ungotten_count = 0;
    // Past the end, index stops at size so that reads report end of input, while u keeps the
    // requested position for scheme_string_port_get_position. A move within the string resets u,
    // or the old position would still be reported.
    if (pos > is->size) {
      is->index = is->size;
      is->u = pos;
    } else {
      is->index = pos;
      is->u = 0;
    }
  }
}

// Creates both ports over one shared Scheme_Pipe; a limit of 0 means unlimited. One slot is always
// empty, so limit 5 needs a ring of 6. Limit 200 starts with 100 slots and pipe_grow may enlarge
// it to 201.
extern "C" void scheme_make_pipe_with_limit(Scheme_Object **in, Scheme_Object **out, long limit) {
  Scheme_Pipe *p = MALLOC_ONE(Scheme_Pipe);
  p->bufmax = limit ? limit + 1 : 0;
  p->buflen = (limit && limit + 1 < 100) ? limit + 1 : 100;
  p->buf = (unsigned char *)scheme_malloc_atomic(p->buflen);
  p->bufstart = p->bufend = 0;
  p->eof = 0;
  p->wakeup = scheme_null;
  Scheme_Input_Port *ip = scheme_make_input_port(scheme_pipe_read_port_type, p, pipe_get_char, nullptr, pipe_char_ready,
                                                 pipe_close_in, nullptr, 0);
  ip->name = (char *)"PIPE";
  Scheme_Output_Port *op =
      scheme_make_output_port(scheme_pipe_write_port_type, p, pipe_write_string, pipe_close_out, 0);
  *in = (Scheme_Object *)ip;
  *out = (Scheme_Object *)op;
}

extern "C" void scheme_make_pipe(Scheme_Object **in, Scheme_Object **out) { scheme_make_pipe_with_limit(in, out, 0); }

// Writes as much as fits at once, waiting only while there is no room at all, and returns the
// count. It calls pipe_write directly instead of the port's write procedure, so the closed test
// and the position update are done here.
extern "C" long scheme_pipe_write_avail(Scheme_Output_Port *op, const char *str, long offset, long len) {
  if (op->closed) scheme_raise_closed_port("write-string-avail", (Scheme_Object *)op, 1);
  long n = pipe_write((Scheme_Pipe *)op->data, str, offset, len, true);
  op->position += n;
  return n;
}

/* ------------------------------------------------ display / write / print */

extern "C" Scheme_Object *scheme_port_display(int argc, Scheme_Object **argv) {
  Scheme_Object *port = output_port_arg("display", 1, argc, argv);
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  // A custom handler takes over completely and gets the resolved port, even when the caller left
  // the port out.
  if (op->display_handler) {
    Scheme_Object *a[2] = {argv[0], port};
    scheme_apply_multi(op->display_handler, 2, a);
  } else if (SCHEME_STRINGP(argv[0])) {
    // Plain strings go straight to the port without the printer, so this path must do its own
    // closed test and position count. The closed test comes before the length test, so displaying
    // an empty string on a closed port still raises.
    if (op->closed) scheme_raise_closed_port("display", port, 1);
    long len = SCHEME_STRLEN_VAL(argv[0]);
    if (len) {
      op->write_string(SCHEME_STR_VAL(argv[0]), 0, len, op);
      op->position += len;
    }
  } else {
    scheme_internal_display(argv[0], port, scheme_current_config());
  }
  return scheme_void;
}

extern "C" Scheme_Object *scheme_port_write(int argc, Scheme_Object **argv) {
  Scheme_Object *port = output_port_arg("write", 1, argc, argv);
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  if (op->write_handler) {
    Scheme_Object *a[2] = {argv[0], port};
    scheme_apply_multi(op->write_handler, 2, a);
  } else {
    scheme_internal_write(argv[0], port, scheme_current_config());
  }
  return scheme_void;
}

namespace {

// Last stage of print, reached when the port has no print handler of its own or when the default
// print handler is applied. An unset or default global handler goes directly to scheme_port_write,
// which is just what applying that default would do. As a result, a port's custom write handler
// also shapes its print output.
Scheme_Object *apply_global_print(Scheme_Object *v, Scheme_Object *port) {
  Scheme_Object *h = scheme_current_param(MZCONFIG_PORT_PRINT_HANDLER);
  Scheme_Object *a[2] = {v, port};
  if (!h || h == default_global_print_handler) return scheme_port_write(2, a);
  scheme_apply_multi(h, 2, a);
  return scheme_void;
}

}  // namespace

extern "C" Scheme_Object *scheme_port_print(int argc, Scheme_Object **argv) {
  Scheme_Object *port = output_port_arg("print", 1, argc, argv);
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  if (op->print_handler) {
    Scheme_Object *a[2] = {argv[0], port};
    scheme_apply_multi(op->print_handler, 2, a);
    return scheme_void;
  }
  return apply_global_print(argv[0], port);
}

// Standard read, used both when a port has no read handler and when a custom handler passes the
// work back to the default one. Compiled code is accepted only if the matching parameter is set
// and true.
extern "C" Scheme_Object *scheme_default_read_handler_apply(Scheme_Object *port) {
  flush_if_stdin(port);
  Scheme_Object *c = scheme_current_param(MZCONFIG_CAN_READ_COMPILED);
  return scheme_internal_read(port, c && SCHEME_TRUEP(c), scheme_current_config());
}

// Sets up port-related parameters in the current thread's configuration, and does nothing if there
// is no thread or configuration yet. The print handler is overwritten on each call, while the
// other two are set only when they have no value.
extern "C" void scheme_init_port_fun_config(void) {
  Scheme_Thread *p = scheme_current_thread;
  if (!p || !p->config) return;
  scheme_set_param(p->config, MZCONFIG_PORT_PRINT_HANDLER, default_global_print_handler);
  if (!scheme_get_param(p->config, MZCONFIG_USE_COMPILED_KIND))
    scheme_set_param(p->config, MZCONFIG_USE_COMPILED_KIND, scheme_intern_symbol("all"));
  if (!scheme_get_param(p->config, MZCONFIG_LOAD_DIRECTORY))
    scheme_set_param(p->config, MZCONFIG_LOAD_DIRECTORY, scheme_false);
}

/* ------------------------------------------------------------ primitives */

namespace {

Scheme_Object *input_port_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_INPORTP(argv[0])); }
Scheme_Object *output_port_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_OUTPORTP(argv[0])); }

// Guards for the port parameters: they return the port itself when it is acceptable and #f when it
// is not, unlike input-port? and output-port?, which return a plain boolean.
Scheme_Object *check_input_port(int, Scheme_Object **argv) { return SCHEME_INPORTP(argv[0]) ? argv[0] : scheme_false; }
Scheme_Object *check_output_port(int, Scheme_Object **argv) {
  return SCHEME_OUTPORTP(argv[0]) ? argv[0] : scheme_false;
}

Scheme_Object *current_input_port(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-input-port", scheme_make_integer(MZCONFIG_INPUT_PORT), argc, argv, -1,
                                  check_input_port, "input-port", 0);
}
Scheme_Object *current_output_port(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-output-port", scheme_make_integer(MZCONFIG_OUTPUT_PORT), argc, argv, -1,
                                  check_output_port, "output-port", 0);
}
Scheme_Object *current_error_port(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-error-port", scheme_make_integer(MZCONFIG_ERROR_PORT), argc, argv, -1,
                                  check_output_port, "error port", 0);
}
Scheme_Object *global_port_print_handler(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("global-port-print-handler", scheme_make_integer(MZCONFIG_PORT_PRINT_HANDLER), argc,
                                  argv, 2, nullptr, nullptr, 0);
}

Scheme_Object *open_input_string(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("open-input-string", "string", 0, argc, argv);
  return scheme_make_sized_string_input_port(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]));
}

Scheme_Object *open_output_string(int, Scheme_Object **) { return scheme_make_string_output_port(); }

Scheme_Object *get_output_string(int argc, Scheme_Object **argv) {
  long len;
  char *s = scheme_get_sized_string_output(argv[0], &len);
  // A null result covers both a non-port and an output port of another kind, so one test is enough
  // here. The buffer is already a private copy and can be made into the result string without
  // another one.
  if (!s) scheme_raise_wrong_type("get-output-string", "string output port", 0, argc, argv);
  return scheme_make_sized_string(s, len, 0);
}

Scheme_Object *close_input_port(int argc, Scheme_Object **argv) {
  if (!SCHEME_INPORTP(argv[0])) scheme_raise_wrong_type("close-input-port", "input-port", 0, argc, argv);
  scheme_close_input_port(argv[0]);
  return scheme_void;
}

Scheme_Object *close_output_port(int argc, Scheme_Object **argv) {
  if (!SCHEME_OUTPORTP(argv[0])) scheme_raise_wrong_type("close-output-port", "output-port", 0, argc, argv);
  scheme_close_output_port(argv[0]);
  return scheme_void;
}

Scheme_Object *make_input_port(int argc, Scheme_Object **argv) {
  // All the procedures given, including the optional peek, must accept zero arguments. This is
  // checked at creation, because a wrong arity would otherwise show up only in the middle of some
  // later read.
  for (int i = 0; i < argc; i++) scheme_check_procedure_arity("make-input-port", 0, i, argc, argv);
  User_Input *u = MALLOC_ONE(User_Input);
  u->read_char = argv[0];
  u->char_ready = argv[1];
  u->close = argv[2];
  u->peek_char = argc > 3 ? argv[3] : nullptr;
  Scheme_Input_Port *ip =
      scheme_make_input_port(scheme_user_input_port_type, u, user_get_char, argc > 3 ? user_peek_char : nullptr,
                             user_char_ready, user_close_in, nullptr, 0);
  ip->name = (char *)"USERPORT";
  return (Scheme_Object *)ip;
}

Scheme_Object *make_output_port(int argc, Scheme_Object **argv) {
  // The write procedure takes one argument, the string; the close procedure takes none.
  scheme_check_procedure_arity("make-output-port", 1, 0, argc, argv);
  scheme_check_procedure_arity("make-output-port", 0, 1, argc, argv);
  User_Output *u = MALLOC_ONE(User_Output);
  u->write_string = argv[0];
  u->close = argv[1];
  return (Scheme_Object *)scheme_make_output_port(scheme_user_output_port_type, u, user_write_string, user_close_out,
                                                  0);
}

Scheme_Object *make_pipe(int argc, Scheme_Object **argv) {
  // The limit stays 0, meaning unlimited, when no argument is given and also for a positive
  // bignum, since a pipe could not hold that many bytes anyway. Zero, negative numbers and
  // non-integers raise a type error.
  long limit = 0;
  if (argc > 0) {
    Scheme_Object *l = argv[0];
    if (SCHEME_INTP(l) && SCHEME_INT_VAL(l) > 0)
      limit = SCHEME_INT_VAL(l);
    else if (!(SCHEME_BIGNUMP(l) && scheme_get_val_as_double(l) > 0))
      scheme_raise_wrong_type("make-pipe", "positive exact integer", 0, argc, argv);
  }
  Scheme_Object *v[2];
  scheme_make_pipe_with_limit(&v[0], &v[1], limit);
  return scheme_values(2, v);
}

// A port's own read handler replaces the whole operation, including the flush for stdin, which is
// done in scheme_default_read_handler_apply.
Scheme_Object *read_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *port = input_port_arg("read", 0, argc, argv);
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->read_handler) return scheme_apply(ip->read_handler, 1, &port);
  return scheme_default_read_handler_apply(port);
}

Scheme_Object *read_char(int argc, Scheme_Object **argv) {
  Scheme_Object *port = input_port_arg("read-char", 0, argc, argv);
  int c = scheme_get_port_char(port);
  return c < 0 ? scheme_eof : scheme_make_char(c);
}

Scheme_Object *peek_char(int argc, Scheme_Object **argv) {
  Scheme_Object *port = input_port_arg("peek-char", 0, argc, argv);
  int c = scheme_peek_port_char(port);
  return c < 0 ? scheme_eof : scheme_make_char(c);
}

Scheme_Object *read_line(int argc, Scheme_Object **argv) {
  Scheme_Object *port = input_port_arg("read-line", 0, argc, argv);
  int mode = 0; /* 0 linefeed, 1 return, 2 return-linefeed, 3 any, 4 any-one */
  if (argc > 1) {
    Scheme_Object *m = argv[1];
    // Symbols are interned, so comparing pointers is enough to recognise them.
    if (m == linefeed_symbol)
      mode = 0;
    else if (m == return_symbol)
      mode = 1;
    else if (m == return_linefeed_symbol)
      mode = 2;
    else if (m == any_symbol)
      mode = 3;
    else if (m == any_one_symbol)
      mode = 4;
    else
      scheme_raise_wrong_type("read-line", "newline specification symbol", 1, argc, argv);
  }
  flush_if_stdin(port);
  // n characters are stored and cap is the room for them, not counting the terminating zero. The
  // buffer doubles from 31 to 62, 124 and so on.
  long cap = 31, n = 0;
  char *buf = (char *)scheme_malloc_atomic(cap + 1);
  bool any = false;
  for (;;) {
    int c = scheme_get_port_char(port);
    if (c < 0) {
      // End of input is returned only when nothing was read. A last line without a terminator is
      // returned as it is, and since any is set before the terminator tests, an empty line gives
      // an empty string rather than eof.
      if (!any) return scheme_eof;
      break;
    }
    any = true;
    if (c == '\n' && (mode == 0 || mode == 3 || mode == 4)) break;
    if (c == '\r') {
      // In any-one mode a return ends the line by itself, so the linefeed of a return-linefeed
      // pair then ends a second, empty line. In any mode the code below takes the pair as one
      // terminator.
      if (mode == 1 || mode == 4) break;
      if (mode == 2 || mode == 3) {
        // A return needs one character of lookahead. In return-linefeed mode, a, return, b,
        // return, linefeed reads as one line: b is put back, the first return is stored as text,
        // and the pair at the end stops the loop without being stored.
        int d = scheme_get_port_char(port);
        if (d == '\n') break;
        scheme_unget_port_char(d, port);
        if (mode == 3) break;
      }
    }
    if (n == cap) {
      char *b = (char *)scheme_malloc_atomic(2 * cap + 1);
      memcpy(b, buf, n);
      buf = b;
      cap *= 2;
    }
    buf[n++] = (char)c;
  }
  buf[n] = 0;
  return scheme_make_sized_string(buf, n, 0);
}

// Reads up to n characters. The result is shorter than n if fewer were delivered, and eof if there
// were none.
Scheme_Object *read_string(int argc, Scheme_Object **argv) {
  Scheme_Object *k = argv[0];
  long n;
  if (SCHEME_INTP(k) && SCHEME_INT_VAL(k) >= 0) {
    n = SCHEME_INT_VAL(k);
  } else if (SCHEME_BIGNUMP(k) && scheme_get_val_as_double(k) > 0) {
    scheme_raise_out_of_memory("read-string", "making string of length %s", scheme_number_to_string(10, k));
  } else {
    scheme_raise_wrong_type("read-string", "non-negative exact integer", 0, argc, argv);
  }
  Scheme_Object *port = input_port_arg("read-string", 1, argc, argv);
  // Asking for zero characters returns an empty string without touching the port, so it can
  // neither wait nor be mistaken for eof. The port argument has still been checked.
  if (n == 0) return scheme_alloc_string(0, 0);
  flush_if_stdin(port);
  Scheme_Object *s = scheme_alloc_string(n, 0);
  long got = scheme_get_port_chars(port, n, SCHEME_STR_VAL(s), 0);
  if (got == 0) return scheme_eof;
  if (got < n) return scheme_make_sized_string(SCHEME_STR_VAL(s), got, 1);
  return s;
}

// Reads into part of an existing mutable string and returns the count, or eof if nothing came. The
// optional arguments 2 and 3 give the range; an empty range returns 0 before any reading, which
// keeps it distinct from eof.
Scheme_Object *read_string_avail(int argc, Scheme_Object **argv) {
  const char *name = "read-string-avail!";
  if (!SCHEME_MUTABLE_STRINGP(argv[0])) scheme_raise_wrong_type(name, "mutable-string", 0, argc, argv);
  Scheme_Object *port = input_port_arg(name, 1, argc, argv);
  long start, finish;
  scheme_get_substring_indices(name, argv[0], argc, argv, 2, 3, &start, &finish);
  if (start == finish) return scheme_make_integer(0);
  flush_if_stdin(port);
  // The count is passed negated, unlike in read-string. For the range 2 to 10 that is -8, and up
  // to 8 characters are stored from index 2 on.
  long got = scheme_get_port_chars(port, -(finish - start), SCHEME_STR_VAL(argv[0]), start);
  if (got == 0) return scheme_eof;
  return scheme_make_integer(got);
}

// Writes some of the range and returns how many characters went out; callers must be ready to
// write the rest themselves. Output already buffered is flushed first, even for an empty range, so
// the order of characters is kept.
Scheme_Object *write_string_avail(int argc, Scheme_Object **argv) {
  const char *name = "write-string-avail";
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type(name, "string", 0, argc, argv);
  Scheme_Object *port = output_port_arg(name, 1, argc, argv);
  long start, finish;
  scheme_get_substring_indices(name, argv[0], argc, argv, 2, 3, &start, &finish);
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  scheme_flush_output_port(port);
  if (start == finish) return scheme_make_integer(0);
  // For these two kinds there is no way here to learn how much was accepted, so just one character
  // is written and flushed, and 1 is returned. A range of 10 therefore needs ten calls.
  if (op->kind == scheme_file_output_port_type || op->kind == scheme_user_output_port_type) {
    scheme_write_port_string(SCHEME_STR_VAL(argv[0]), start, 1, port);
    scheme_flush_output_port(port);
    return scheme_make_integer(1);
  }
  if (op->kind == scheme_pipe_write_port_type)
    return scheme_make_integer(scheme_pipe_write_avail(op, SCHEME_STR_VAL(argv[0]), start, finish - start));
  if (op->kind == scheme_tcp_output_port_type)
    return scheme_make_integer(scheme_tcp_write_avail(op, SCHEME_STR_VAL(argv[0]), start, finish - start));
  // The remaining kinds, such as string ports, take the whole range at once.
  scheme_write_port_string(SCHEME_STR_VAL(argv[0]), start, finish - start, port);
  return scheme_make_integer(finish - start);
}

/* Enable-break variants: run the operation with break-enabled on. */
struct Break_Call {
  Scheme_Prim f;
  int argc;
  Scheme_Object **argv;
  Scheme_Object *saved;
};

// Runs on entry to the wind. The old setting is saved here rather than in with_break, so that a
// later entry would record the value in force at that time.
void break_pre(void *d) {
  Break_Call *b = (Break_Call *)d;
  b->saved = scheme_current_param(MZCONFIG_ENABLE_BREAK);
  scheme_current_param(MZCONFIG_ENABLE_BREAK) = scheme_true;
}

Scheme_Object *break_act(void *d) {
  Break_Call *b = (Break_Call *)d;
  // Yields before the operation starts, so a break that was waiting is taken before any characters
  // are read or written.
  scheme_thread_block(0); /* take a pending break */
  return b->f(b->argc, b->argv);
}

void break_post(void *d) {
  Break_Call *b = (Break_Call *)d;
  scheme_current_param(MZCONFIG_ENABLE_BREAK) = b->saved;
}

// Runs f with breaks enabled. The setting is restored by break_post as part of the wind, so
// leaving through an exception or a break doesn't leave breaks switched on.
Scheme_Object *with_break(Scheme_Prim f, int argc, Scheme_Object **argv) {
  Break_Call *b = MALLOC_ONE(Break_Call);
  b->f = f;
  b->argc = argc;
  b->argv = argv;
  b->saved = nullptr;
  return scheme_dynamic_wind(break_pre, break_act, break_post, nullptr, b);
}

Scheme_Object *read_string_avail_break(int argc, Scheme_Object **argv) {
  // Checked here as well as in read_string_avail, so that a wrong string is reported under the
  // name the user called and before the break setting changes.
  if (!SCHEME_MUTABLE_STRINGP(argv[0]))
    scheme_raise_wrong_type("read-string-avail!/enable-break", "mutable-string", 0, argc, argv);
  return with_break(read_string_avail, argc, argv);
}

Scheme_Object *write_string_avail_break(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("write-string-avail/enable-break", "string", 0, argc, argv);
  return with_break(write_string_avail, argc, argv);
}

Scheme_Object *eof_object_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_EOFP(argv[0])); }

Scheme_Object *char_ready_p(int argc, Scheme_Object **argv) {
  Scheme_Object *port = input_port_arg("char-ready?", 0, argc, argv);
  return scheme_bool(scheme_char_ready(port));
}

Scheme_Object *write_prim(int argc, Scheme_Object **argv) { return scheme_port_write(argc, argv); }
Scheme_Object *display_prim(int argc, Scheme_Object **argv) { return scheme_port_display(argc, argv); }
Scheme_Object *print_prim(int argc, Scheme_Object **argv) { return scheme_port_print(argc, argv); }

// Sends a single character straight to the port's write procedure, and so tests for a closed port
// and advances the position itself. s needn't be zero-terminated because the length is given as 1;
// write-char passes the address of a local char.
void write_one(const char *who, const char *s, Scheme_Object *port) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  if (op->closed) scheme_raise_closed_port(who, port, 1);
  op->write_string(s, 0, 1, op);
  op->position++;
}

Scheme_Object *newline_prim(int argc, Scheme_Object **argv) {
  write_one("newline", "\n", output_port_arg("newline", 0, argc, argv));
  return scheme_void;
}

Scheme_Object *write_char_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_CHARP(argv[0])) scheme_raise_wrong_type("write-char", "character", 0, argc, argv);
  Scheme_Object *port = output_port_arg("write-char", 1, argc, argv);
  char c = (char)SCHEME_CHAR_VAL(argv[0]);
  write_one("write-char", &c, port);
  return scheme_void;
}

// With one argument returns the port's read handler, with two sets it. The default handler is
// stored as null, which lets read skip the procedure call; a query turns null back into the
// default handler object, so callers never see the null.
Scheme_Object *port_read_handler(int argc, Scheme_Object **argv) {
  if (!SCHEME_INPORTP(argv[0])) scheme_raise_wrong_type("port-read-handler", "input-port", 0, argc, argv);
  Scheme_Input_Port *ip = (Scheme_Input_Port *)argv[0];
  if (argc == 1) return ip->read_handler ? ip->read_handler : default_read_handler;
  scheme_check_procedure_arity("port-read-handler", 1, 1, argc, argv);
  ip->read_handler = argv[1] == default_read_handler ? nullptr : argv[1];
  return scheme_void;
}

// Shared getter and setter for the display, write and print handlers, chosen by which as 0, 1 and
// 2. As with the read handler, null in the slot stands for the default. A new handler must accept
// two arguments, the value and the port.
Scheme_Object *output_handler(const char *name, int argc, Scheme_Object **argv, int which) {
  if (!SCHEME_OUTPORTP(argv[0])) scheme_raise_wrong_type(name, "output-port", 0, argc, argv);
  Scheme_Output_Port *op = (Scheme_Output_Port *)argv[0];
  Scheme_Object **slot = which == 0 ? &op->display_handler : which == 1 ? &op->write_handler : &op->print_handler;
  Scheme_Object *dflt = which == 0   ? default_display_handler
                        : which == 1 ? default_write_handler
                                     : default_print_handler;
  if (argc == 1) return *slot ? *slot : dflt;
  scheme_check_procedure_arity(name, 2, 1, argc, argv);
  *slot = argv[1] == dflt ? nullptr : argv[1];
  return scheme_void;
}

Scheme_Object *port_display_handler(int argc, Scheme_Object **argv) {
  return output_handler("port-display-handler", argc, argv, 0);
}
Scheme_Object *port_write_handler(int argc, Scheme_Object **argv) {
  return output_handler("port-write-handler", argc, argv, 1);
}
Scheme_Object *port_print_handler(int argc, Scheme_Object **argv) {
  return output_handler("port-print-handler", argc, argv, 2);
}

Scheme_Object *flush_output(int argc, Scheme_Object **argv) {
  scheme_flush_output_port(output_port_arg("flush-output", 0, argc, argv));
  return scheme_void;
}

// The argument is still checked, so a non-string gives a type error and a string gives the
// unsupported error.
Scheme_Object *transcript_on(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("transcript-on", "string", 0, argc, argv);
  scheme_raise_exn(MZEXN_MISC_UNSUPPORTED, "transcript-on: not supported");
}

Scheme_Object *transcript_off(int, Scheme_Object **) {
  scheme_raise_exn(MZEXN_MISC_UNSUPPORTED, "transcript-off: not supported");
}

/* Default handlers (values only; not bound to globals). */
Scheme_Object *default_read_handler_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_INPORTP(argv[0])) scheme_raise_wrong_type("default-port-read-handler", "input-port", 0, argc, argv);
  return scheme_default_read_handler_apply(argv[0]);
}

// Calls the printer directly rather than scheme_port_display. A custom display handler may pass
// its value on to this default, and going back through the port's handler slot would then recurse
// without end.
Scheme_Object *default_display_handler_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_OUTPORTP(argv[1])) scheme_raise_wrong_type("default-port-display-handler", "output-port", 1, argc, argv);
  scheme_internal_display(argv[0], argv[1], scheme_current_config());
  return scheme_void;
}

Scheme_Object *default_write_handler_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_OUTPORTP(argv[1])) scheme_raise_wrong_type("default-port-write-handler", "output-port", 1, argc, argv);
  scheme_internal_write(argv[0], argv[1], scheme_current_config());
  return scheme_void;
}

// Skips the port's own print handler for the same reason, but still honours the global one through
// apply_global_print.
Scheme_Object *default_print_handler_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_OUTPORTP(argv[1])) scheme_raise_wrong_type("default-port-print-handler", "output-port", 1, argc, argv);
  return apply_global_print(argv[0], argv[1]);
}

Scheme_Object *default_global_print_handler_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_OUTPORTP(argv[1]))
    scheme_raise_wrong_type("default-global-port-print-handler", "output-port", 1, argc, argv);
  return scheme_port_write(2, argv);
}

// Each plain entry gives the Scheme name, the function and its least and greatest argument counts.
// The functions index argv up to the least count without testing argc, so lowering a minimum here
// means adding a check there; make_input_port, for example, reads three arguments unconditionally.
const Scheme_Primitive_Def port_prims[] = {
    {"input-port?", input_port_p, 1, 1},
    {"output-port?", output_port_p, 1, 1},
    SCHEME_PARAMETER_DEF("current-input-port", current_input_port, MZCONFIG_INPUT_PORT),
    SCHEME_PARAMETER_DEF("current-output-port", current_output_port, MZCONFIG_OUTPUT_PORT),
    SCHEME_PARAMETER_DEF("current-error-port", current_error_port, MZCONFIG_ERROR_PORT),
    {"open-input-string", open_input_string, 1, 1},
    {"open-output-string", open_output_string, 0, 0},
    {"get-output-string", get_output_string, 1, 1},
    {"close-input-port", close_input_port, 1, 1},
    {"close-output-port", close_output_port, 1, 1},
    {"make-input-port", make_input_port, 3, 4},
    {"make-output-port", make_output_port, 2, 2},
    {"make-pipe", make_pipe, 0, 1},
    {"read", read_prim, 0, 1},
    {"read-char", read_char, 0, 1},
    {"peek-char", peek_char, 0, 1},
    {"read-line", read_line, 0, 2},
    {"read-string", read_string, 1, 2},
    {"read-string-avail!", read_string_avail, 1, 4},
    {"read-string-avail!/enable-break", read_string_avail_break, 1, 4},
    {"write-string-avail", write_string_avail, 1, 4},
    {"write-string-avail/enable-break", write_string_avail_break, 1, 4},
    {"eof-object?", eof_object_p, 1, 1},
    {"char-ready?", char_ready_p, 0, 1},
    {"write", write_prim, 1, 2},
    {"display", display_prim, 1, 2},
    {"print", print_prim, 1, 2},
    {"newline", newline_prim, 0, 1},
    {"write-char", write_char_prim, 1, 2},
    {"port-read-handler", port_read_handler, 1, 2},
    {"port-display-handler", port_display_handler, 1, 2},
    {"port-write-handler", port_write_handler, 1, 2},
    {"port-print-handler", port_print_handler, 1, 2},
    SCHEME_PARAMETER_DEF("global-port-print-handler", global_port_print_handler, MZCONFIG_PORT_PRINT_HANDLER),
    {"flush-output", flush_output, 0, 1},
    {"transcript-on", transcript_on, 1, 1},
    {"transcript-off", transcript_off, 0, 0},
};

}  // namespace

extern "C" void scheme_init_port_fun(Scheme_Env *env) {
  // Shared objects are created once per process. A later call with another environment skips this
  // block and only adds the bindings at the end, so handlers and symbols keep their identity and
  // the pointer comparisons stay valid.
  if (!default_read_handler) {
    // The static variables are registered with the collector before they are filled, so the
    // objects stored in them are not reclaimed.
    REGISTER_SO(default_read_handler);
    REGISTER_SO(default_display_handler);
    REGISTER_SO(default_write_handler);
    REGISTER_SO(default_print_handler);
    REGISTER_SO(default_global_print_handler);
    REGISTER_SO(linefeed_symbol);
    REGISTER_SO(return_symbol);
    REGISTER_SO(return_linefeed_symbol);
    REGISTER_SO(any_symbol);
    REGISTER_SO(any_one_symbol);
    default_read_handler =
        scheme_make_primitive_with_arity(default_read_handler_prim, "default-port-read-handler", 1, 1);
    default_display_handler =
        scheme_make_primitive_with_arity(default_display_handler_prim, "default-port-display-handler", 2, 2);
    default_write_handler =
        scheme_make_primitive_with_arity(default_write_handler_prim, "default-port-write-handler", 2, 2);
    default_print_handler =
        scheme_make_primitive_with_arity(default_print_handler_prim, "default-port-print-handler", 2, 2);
    default_global_print_handler =
        scheme_make_primitive_with_arity(default_global_print_handler_prim, "default-global-port-print-handler", 2, 2);
    linefeed_symbol = scheme_intern_symbol("linefeed");
    return_symbol = scheme_intern_symbol("return");
    return_linefeed_symbol = scheme_intern_symbol("return-linefeed");
    any_symbol = scheme_intern_symbol("any");
    any_one_symbol = scheme_intern_symbol("any-one");
    scheme_set_port_block_reader(scheme_string_input_port_type, string_block_read);
    scheme_set_port_block_reader(scheme_pipe_read_port_type, pipe_block_read);
    // Must follow the creation of default_global_print_handler, because it stores that object in
    // the current configuration.
    scheme_init_port_fun_config();
  }
  scheme_add_global_constant("eof", scheme_eof, env);
  scheme_add_primitives(port_prims, env);
}
