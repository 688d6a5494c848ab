/* Ports: the port records, port kinds, the core operations (read a
   character, read many, peek, unget, ready test, write, close, positions and
   lines) and the standard ports over the process's streams. */
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "scheme_value.h"
#include "io/port.h"
#include "core/custodian.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/os_thread.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/symbol.h"
#include "io/threaded_port.h"

/* Files that hang their start-up on the port layer's. */

extern "C" {

// Implements the port layer: it builds input and output port records, runs reads, writes and
// closes through the function pointers in them, and sets up the standard ports. A read takes
// pushed-back characters first, then goes to the kind's block reader or the port's own get_char,
// and the core moves position, line and column. A small table keyed by port kind holds the
// optional block readers and flushers. scheme_init_port must run before ports are made by kind,
// because it creates the kind symbols that identity tests rely on.
Scheme_Object *scheme_string_input_port_type, *scheme_string_output_port_type;
Scheme_Object *scheme_file_input_port_type, *scheme_file_output_port_type;
Scheme_Object *scheme_threaded_file_input_port_type, *scheme_threaded_file_output_port_type;
Scheme_Object *scheme_user_input_port_type, *scheme_user_output_port_type;
Scheme_Object *scheme_pipe_read_port_type, *scheme_pipe_write_port_type;
Scheme_Object *scheme_tcp_input_port_type, *scheme_tcp_output_port_type;

Scheme_Object *scheme_orig_stdin_port, *scheme_orig_stdout_port, *scheme_orig_stderr_port;
// Start-up hooks: a non-null one supplies the standard port in place of the built-in threaded one.
// They are read once, in init_port_once, so setting them after scheme_init_port has no effect.
Scheme_Object *(*scheme_make_stdin)(void);
Scheme_Object *(*scheme_make_stdout)(void);
Scheme_Object *(*scheme_make_stderr)(void);
int scheme_binary_mode_stdio;
int scheme_file_open_count;
void *scheme_wake_semaphore;

Scheme_Object *scheme_text_symbol, *scheme_binary_symbol, *scheme_append_symbol, *scheme_error_symbol,
    *scheme_replace_symbol, *scheme_truncate_symbol, *scheme_truncate_replace_symbol, *scheme_update_symbol;

}  // extern "C"

/* ------------------------------------------------------ per-kind services */

namespace {

/* Kinds with a block reader or a flusher; kinds are registered roots, so
   the words here stay valid. */
const int MAX_KIND_SERVICES = 24;
// One row of the kind table. Either function may stay null, so callers test the row and then the
// function they want.
struct KindService {
  Scheme_Object *kind;
  Scheme_Block_Read_Fun block_read;
  Scheme_Flush_Fun flush;
};
KindService kind_services[MAX_KIND_SERVICES];
// Rows 0 to kind_service_count - 1 are in use. Rows are not removed here, so a pointer from
// find_service stays valid.
int kind_service_count;

// Linear search by identity. With add set, an unknown kind gets a new row with both functions
// null; the result is null when the kind is unknown and add is false, or when all 24 rows are
// taken.
KindService *find_service(Scheme_Object *kind, bool add) {
  for (int i = 0; i < kind_service_count; i++)
    if (kind_services[i].kind == kind) return &kind_services[i];
  if (!add || kind_service_count == MAX_KIND_SERVICES) return nullptr;
  KindService *s = &kind_services[kind_service_count++];
  s->kind = kind;
  s->block_read = nullptr;
  s->flush = nullptr;
  return s;
}

// Adapters to the callback shape the custodian expects; the second argument is unused. They go
// through the ordinary close functions, so a port closed by its custodian ends in the same state
// as one closed by hand.
void close_managed_input(Scheme_Object *port, void *) { scheme_close_input_port(port); }
void close_managed_output(Scheme_Object *port, void *) { scheme_close_output_port(port); }

/* Counters for a block of characters consumed at once. */
void count_block(Scheme_Input_Port *ip, const char *s, long n) {
  ip->position += n;
  // -1 means no line break was seen, since index 0 is a valid place for one.
  long last = -1, breaks = 0;
  for (long i = 0; i < n; i++)
    if (s[i] == '\n' || s[i] == '\r') {
      // CR and LF each count as a break, so a CR LF pair adds two lines, just as when
      // scheme_get_port_char reads the two one at a time.
      breaks++;
      last = i;
    }
  ip->line += breaks;
  // Columns start at 1 after a break. For "ab\ncd", n is 5 and last is 2, so the column becomes 3:
  // two characters past the start of the new line. Without a break the column just grows by n.
  if (last >= 0)
    ip->column = n - last;
  else
    ip->column += n;
}

Scheme_Thread *current_thread_or_null() { return scheme_current_thread; }

/* After a character was read one by one: what the block reader of the
   kind gives at once for dest[got..n), counted; the number of bytes. */
long more_in_block(Scheme_Input_Port *ip, KindService *s, char *dest, long got, long n, int avail) {
  // Pushed-back characters must be delivered before anything from the block reader, so a non-empty
  // ungotten buffer stops the block read here. The closed test covers a port that was closed while
  // the preceding character was being read.
  if (got >= n || !s || !s->block_read || ip->ungotten_count || ip->closed) return 0;
  long k = s->block_read(ip, dest + got, n - got, avail);
  if (k <= 0) return 0;
  count_block(ip, dest + got, k);
  return k;
}

}  // namespace

extern "C" void scheme_set_port_block_reader(Scheme_Object *kind, Scheme_Block_Read_Fun f) {
  // With the table full there is no row and the registration is dropped; ports of that kind are
  // then read character by character.
  KindService *s = find_service(kind, true);
  if (s) s->block_read = f;
}

extern "C" void scheme_set_port_flusher(Scheme_Object *kind, Scheme_Flush_Fun f) {
  KindService *s = find_service(kind, true);
  if (s) s->flush = f;
}

/* ------------------------------------------------------------ records */

extern "C" Scheme_Object *scheme_make_port_type(const char *name) { return scheme_make_uninterned_symbol(name); }

extern "C" Scheme_Input_Port *scheme_make_input_port(Scheme_Object *kind, void *data, Scheme_Get_Char_Fun get_char,
                                                     Scheme_Peek_Char_Fun peek_char, Scheme_In_Ready_Fun char_ready,
                                                     Scheme_Close_Input_Fun close,
                                                     Scheme_Need_Wakeup_Input_Fun need_wakeup, int must_close) {
  Scheme_Input_Port *ip = MALLOC_ONE(Scheme_Input_Port);
  // Zeroing leaves the port open, with no pushed-back characters, no handlers, position 0 and line
  // counting off; only the fields set below differ.
  memset(ip, 0, sizeof(*ip));
  ip->type = scheme_input_port_type;
  ip->kind = kind;
  ip->data = data;
  ip->get_char = get_char;
  ip->peek_char = peek_char;
  ip->char_ready = char_ready;
  ip->close_fun = close;
  ip->need_wakeup = need_wakeup;
  ip->name = (char *)"stdin";
  ip->line = 1;
  ip->column = 1;
  // Only a must_close port is registered with a custodian. For the others mref stays null, which
  // is what the close function tests before deregistering.
  if (must_close) ip->mref = scheme_add_managed(nullptr, (Scheme_Object *)ip, close_managed_input, nullptr, 1);
  return ip;
}

extern "C" Scheme_Output_Port *scheme_make_output_port(Scheme_Object *kind, void *data,
                                                       Scheme_Write_String_Fun write_string,
                                                       Scheme_Close_Output_Fun close, int must_close) {
  Scheme_Output_Port *op = MALLOC_ONE(Scheme_Output_Port);
  memset(op, 0, sizeof(*op));
  op->type = scheme_output_port_type;
  op->kind = kind;
  op->data = data;
  op->write_string = write_string;
  op->close_fun = close;
  if (must_close) op->mref = scheme_add_managed(nullptr, (Scheme_Object *)op, close_managed_output, nullptr, 1);
  return op;
}

/* ------------------------------------------------------- core operations */

extern "C" void scheme_raise_closed_port(const char *who, Scheme_Object *port, int output) {
  scheme_raise_exn(MZEXN_I_O_PORT_CLOSED, port, output ? "%s: output port is closed" : "%s: input port is closed", who);
}

// True only while scheme_get_port_chars, in available mode, is fetching a further character after
// scheme_char_ready said yes. A get_char function can ask this to tell such a read from an
// ordinary one.
extern "C" int scheme_in_avail_read(void) {
  Scheme_Thread *p = current_thread_or_null();
  return p ? p->in_avail_read : 0;
}

// Reads one character and moves the counters. Pushed-back characters come out last in, first out,
// before the port's get_char is asked. End of file returns -1 and leaves the counters alone.
extern "C" int scheme_get_port_char(Scheme_Object *port) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  SCHEME_USE_FUEL(1);
  int c;
  if (ip->ungotten_count) {
    c = ip->ungotten[--ip->ungotten_count];
  } else {
    if (ip->closed) scheme_raise_closed_port("#<primitive:get-port-char>", port, 0);
    c = ip->get_char(ip);
  }
  if (c < 0) return -1;
  ip->position++;
  if (c == '\n' || c == '\r') {
    ip->line++;
    ip->column = 1;
  } else {
    ip->column++;
  }
  return c;
}

// Reads up to |n| characters into buffer at offset and returns the count. A positive n goes on
// until n characters or end of file; a negative n asks for what is available, so -100 may return
// 30, and waits only if it has nothing yet. A result of 0 means end of file, or that n was 0.
extern "C" int scheme_get_port_chars(Scheme_Object *port, long n, char *buffer, long offset) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (n == 0) return 0;
  bool avail = n < 0;
  if (avail) n = -n;
  if (ip->closed) scheme_raise_closed_port("#<primitive:get-port-char>", port, 0);

  char *dest = buffer + offset;
  long got = 0;
  while (got < n && ip->ungotten_count) dest[got++] = (char)ip->ungotten[--ip->ungotten_count];
  KindService *s = find_service(ip->kind, false);
  if (got < n) {
    if (s && s->block_read) {
      // One block read is tried before any waiting. Its result may be short or zero, and the loops
      // below fetch the rest.
      long k = s->block_read(ip, dest + got, n - got, avail ? 1 : 0);
      if (k > 0) got += k;
    }
  }
  // Counts pushed-back and block-read characters together. Characters fetched further down are
  // counted by scheme_get_port_char or more_in_block, so none may be counted here again.
  if (got) count_block(ip, dest, got);

  if (got < n) {
    if (avail) {
      if (got == 0) {
        // Nothing was there, so this one read may wait; available mode thus returns 0 only at end
        // of file.
        int c = scheme_get_port_char(port);
        if (c < 0) return 0;
        dest[got++] = (char)c;
        if (ip->kind == scheme_user_input_port_type) return 1; /* exactly one */
      }
      Scheme_Thread *p = current_thread_or_null();
      // The closed test has to come before scheme_char_ready, which can raise an error on a closed
      // port and would lose the characters already collected.
      while (got < n && !ip->closed && scheme_char_ready(port)) {
        // The flag is held only around this single read, so reads made elsewhere by the thread are
        // not taken for available-mode reads.
        if (p) p->in_avail_read = 1;
        int c = scheme_get_port_char(port);
        if (p) p->in_avail_read = 0;
        if (c < 0) break;
        dest[got++] = (char)c;
        got += more_in_block(ip, s, dest, got, n, 1);
      }
    } else {
      while (got < n) {
        int c = scheme_get_port_char(port);
        // End of file ends the loop with a short count; the caller sees fewer than n characters
        // rather than an error.
        if (c < 0) break;
        dest[got++] = (char)c;
        /* the character waited for the data; the rest of it comes in one piece */
        got += more_in_block(ip, s, dest, got, n, 0);
      }
    }
  }
  return (int)got;
}

// Returns the next character without consuming it. Ports with no peek_char read it and push it
// back, which leaves the position as it was; at end of file nothing is pushed back, so the next
// read asks the port again.
extern "C" int scheme_peek_port_char(Scheme_Object *port) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->ungotten_count) return ip->ungotten[ip->ungotten_count - 1];
  if (ip->closed) scheme_raise_closed_port("#<primitive:peek-port-char>", port, 0);
  if (ip->peek_char) return ip->peek_char(ip);
  int c = scheme_get_port_char(port);
  scheme_unget_port_char(c, port);
  return c;
}

extern "C" int scheme_port_has_no_peek(Scheme_Object *port) { return !((Scheme_Input_Port *)port)->peek_char; }

extern "C" int scheme_input_port_is_file_or_string(Scheme_Object *port) {
  if (!SCHEME_HAS_TYPE(port, scheme_input_port_type)) return 0;
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->kind == scheme_string_input_port_type) return 1;
  if (ip->kind == scheme_file_input_port_type) {
    KindService *s = find_service(ip->kind, false);
    // A file port qualifies only when a block reader is registered for its kind. The threaded file
    // kind is a different symbol and yields 0.
    return s && s->block_read;
  }
  return 0;
}

// Puts a character back as the next one to be read and takes back its effect on the counters. End
// of file (-1) is ignored, so callers may pass on a read result untested.
extern "C" void scheme_unget_port_char(int ch, Scheme_Object *port) {
  if (ch < 0) return;
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->ungotten_count == ip->ungotten_allocated) {
    // Capacity grows 5, 10, 20 and so on. The old bytes are copied in order, because the last byte
    // must remain the next one read.
    int size = ip->ungotten_allocated ? ip->ungotten_allocated * 2 : 5;
    unsigned char *b = (unsigned char *)scheme_malloc_atomic(size);
    if (ip->ungotten_count) memcpy(b, ip->ungotten, ip->ungotten_count);
    ip->ungotten = b;
    ip->ungotten_allocated = size;
  }
  ip->ungotten[ip->ungotten_count++] = (unsigned char)ch;
  if (ip->position > 0) ip->position--;
  if (ip->column == 1) ip->line--;
  ip->column--;
}

extern "C" int scheme_char_ready(Scheme_Object *port) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->closed) {
    // While scheme_checking_ready is set, a closed port reports ready instead of raising an error
    // inside the check.
    if (scheme_checking_ready) return 1;
    scheme_raise_closed_port("char-ready?", port, 0);
  }
  if (ip->ungotten_count) return 1;
  // A port with no readiness function counts as ready at any time.
  if (!ip->char_ready) return 1;
  return ip->char_ready(ip);
}

extern "C" void scheme_port_needs_wakeup(Scheme_Object *port, void *fds) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->need_wakeup) ip->need_wakeup(ip, fds);
}

extern "C" long scheme_input_port_position(Scheme_Object *port) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->closed) scheme_raise_closed_port("#<primitive:get-file-position>", port, 0);
  return ip->position;
}

extern "C" long scheme_input_port_line(Scheme_Object *port) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->closed) scheme_raise_closed_port("#<primitive:get-file-line>", port, 0);
  // The line is tracked in any case; -1 tells the caller that counting was not requested for this
  // port.
  return ip->count_lines ? ip->line : -1;
}

extern "C" void scheme_count_port_lines(Scheme_Object *port) { ((Scheme_Input_Port *)port)->count_lines = 1; }

// Closing twice is harmless: the second call returns at once. The port leaves its custodian first,
// and closed is set only after close_fun returns, so close_fun still sees an open record.
extern "C" void scheme_close_input_port(Scheme_Object *port) {
  Scheme_Input_Port *ip = (Scheme_Input_Port *)port;
  if (ip->closed) return;
  if (ip->mref) {
    scheme_remove_managed(ip->mref, port);
    ip->mref = nullptr;
  }
  if (ip->close_fun) ip->close_fun(ip);
  ip->closed = 1;
  // Reading and peeking look at pushed-back characters before they test closed, so these must be
  // dropped for later operations to raise the closed error.
  ip->ungotten_count = 0;
}

extern "C" void scheme_close_output_port(Scheme_Object *port) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  if (op->closed) return;
  // close_fun runs while the port is still marked open and still managed; if it leaves by raising
  // an error, the port stays in that state.
  if (op->close_fun) op->close_fun(op);
  if (op->mref) {
    scheme_remove_managed(op->mref, port);
    op->mref = nullptr;
  }
  op->closed = 1;
}

extern "C" void scheme_write_port_string(const char *str, long offset, long len, Scheme_Object *port) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  // The closed test comes before the length test, so even an empty write to a closed port raises
  // the error.
  if (op->closed) scheme_raise_closed_port("#<primitive:write-port-string>", port, 1);
  if (len <= 0) return;
  op->write_string(str, offset, len, op);
  // Moved only after write_string returns, so a write that raises an error leaves the position
  // unchanged.
  op->position += len;
}

extern "C" void scheme_write_string(const char *str, long len, Scheme_Object *port) {
  scheme_write_port_string(str, 0, len, port);
}

extern "C" long scheme_output_port_position(Scheme_Object *port) { return ((Scheme_Output_Port *)port)->position; }

extern "C" void scheme_flush_output_port(Scheme_Object *port) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  // Flushing a closed port does nothing, unlike writing to it. This lets the flush at exit run
  // even if a standard port has been closed.
  if (op->closed) return;
  KindService *s = find_service(op->kind, false);
  if (s && s->flush) s->flush(op);
}

extern "C" void scheme_flush_orig_outputs(void) {
  // The null tests allow a call before the standard ports exist.
  if (scheme_orig_stdout_port) scheme_flush_output_port(scheme_orig_stdout_port);
  if (scheme_orig_stderr_port) scheme_flush_output_port(scheme_orig_stderr_port);
}

/* ------------------------------------------------------- standard ports */

namespace {

/* The standard ports are threaded ports over the runtime's streams (the
   output streams in binary mode, so that the bytes written are the bytes
   that arrive). */
Scheme_Object *make_std_input() { return scheme_make_threaded_input_port(stdin, "STDIN", 1); }

Scheme_Object *make_std_output(DWORD which) {
  FILE *f = which == STD_OUTPUT_HANDLE ? stdout : stderr;
  _setmode(_fileno(f), _O_BINARY);
  return scheme_make_threaded_output_port(f, 1);
}

void flush_at_exit() { scheme_flush_orig_outputs(); }

}  // namespace

// Does nothing without a current thread or its config. The ports themselves exist by then, so a
// later call can still install them.
extern "C" void scheme_init_port_config(void) {
  Scheme_Thread *p = current_thread_or_null();
  if (!p || !p->config) return;
  scheme_set_param(p->config, MZCONFIG_INPUT_PORT, scheme_orig_stdin_port);
  scheme_set_param(p->config, MZCONFIG_OUTPUT_PORT, scheme_orig_stdout_port);
  scheme_set_param(p->config, MZCONFIG_ERROR_PORT, scheme_orig_stderr_port);
}

namespace {

// The globals are registered as collector roots before they are assigned, so no fresh symbol or
// port is held only by an unregistered word. Kinds are made before the standard ports, which need
// them.
void init_port_once() {
  scheme_init_os_threads();

  REGISTER_SO(scheme_text_symbol);
  REGISTER_SO(scheme_binary_symbol);
  REGISTER_SO(scheme_append_symbol);
  REGISTER_SO(scheme_error_symbol);
  REGISTER_SO(scheme_replace_symbol);
  REGISTER_SO(scheme_truncate_symbol);
  REGISTER_SO(scheme_truncate_replace_symbol);
  REGISTER_SO(scheme_update_symbol);
  scheme_text_symbol = scheme_intern_symbol("text");
  scheme_binary_symbol = scheme_intern_symbol("binary");
  scheme_append_symbol = scheme_intern_symbol("append");
  scheme_error_symbol = scheme_intern_symbol("error");
  scheme_replace_symbol = scheme_intern_symbol("replace");
  scheme_truncate_symbol = scheme_intern_symbol("truncate");
  scheme_truncate_replace_symbol = scheme_intern_symbol("truncate/replace");
  scheme_update_symbol = scheme_intern_symbol("update");

  REGISTER_SO(scheme_string_input_port_type);
  REGISTER_SO(scheme_string_output_port_type);
  REGISTER_SO(scheme_file_input_port_type);
  REGISTER_SO(scheme_file_output_port_type);
  REGISTER_SO(scheme_threaded_file_input_port_type);
  REGISTER_SO(scheme_threaded_file_output_port_type);
  REGISTER_SO(scheme_user_input_port_type);
  REGISTER_SO(scheme_user_output_port_type);
  REGISTER_SO(scheme_pipe_read_port_type);
  REGISTER_SO(scheme_pipe_write_port_type);
  REGISTER_SO(scheme_tcp_input_port_type);
  REGISTER_SO(scheme_tcp_output_port_type);
  REGISTER_SO(scheme_orig_stdin_port);
  REGISTER_SO(scheme_orig_stdout_port);
  REGISTER_SO(scheme_orig_stderr_port);

  scheme_eof_rec.type = scheme_eof_type;

  scheme_string_input_port_type = scheme_make_port_type("<string-input-port>");
  scheme_string_output_port_type = scheme_make_port_type("<string-output-port>");
  scheme_file_input_port_type = scheme_make_port_type("<file-input-port>");
  scheme_file_output_port_type = scheme_make_port_type("<file-output-port>");
  // Prints the same as the plain file kind but is a separate uninterned symbol, so identity tests
  // and the service table keep the two apart.
  scheme_threaded_file_input_port_type = scheme_make_port_type("<file-input-port>");
  scheme_threaded_file_output_port_type = scheme_make_port_type("<file-output-port>");
  scheme_user_input_port_type = scheme_make_port_type("<user-input-port>");
  scheme_user_output_port_type = scheme_make_port_type("<user-output-port>");
  scheme_pipe_read_port_type = scheme_make_port_type("<pipe-input-port>");
  scheme_pipe_write_port_type = scheme_make_port_type("<pipe-output-port>");
  scheme_tcp_input_port_type = scheme_make_port_type("<tcp-input-port>");
  scheme_tcp_output_port_type = scheme_make_port_type("<tcp-output-port>");

  // With a maximum count of 1, several signals sent before a wait add up to a single wake-up.
  scheme_wake_semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);

  // make_std_output switches its own stream to binary, so for the built-in ports this setting
  // matters for standard input; it also covers output ports supplied by the hooks.
  if (scheme_binary_mode_stdio) {
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
  }

  scheme_orig_stdin_port = scheme_make_stdin ? scheme_make_stdin() : make_std_input();
  scheme_orig_stdout_port = scheme_make_stdout ? scheme_make_stdout() : make_std_output(STD_OUTPUT_HANDLE);
  scheme_orig_stderr_port = scheme_make_stderr ? scheme_make_stderr() : make_std_output(STD_ERROR_HANDLE);
  // Registered after the ports are made, so output still held in their buffers is flushed when the
  // process exits normally.
  atexit(flush_at_exit);

  scheme_init_port_config();
}

}  // namespace

extern "C" void scheme_init_port(Scheme_Env *env) {
  // The string input kind serves as the "already done" mark, so repeated calls neither replace the
  // kind symbols nor make new standard ports.
  if (!scheme_string_input_port_type) init_port_once();
}
