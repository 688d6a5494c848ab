/* File ports over the runtime library's streams: the openers and their
   modes, the runtime-stream port kinds, file-position, and the exit
   handler that closes open file output ports. */
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "scheme_value.h"
#include "io/file_port.h"
#include "core/continuation.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/number.h"
#include "data/number_text.h"
#include "data/string.h"
#include "data/symbol.h"
#include "io/file.h"
#include "io/path.h"
#include "io/port.h"
#include "io/port_primitives.h"
#include "io/print.h"
#include "io/threaded_port.h"

namespace {

// Hangs off a port's `data` field. `f` becomes null at close, and that null is what makes a second
// close harmless. `counted` records whether this port added one to the open-file count, so that
// closing takes away only what opening added.
struct File_Input {
  FILE *f;
  int regular; /* opened on a regular file by open-input-file */
  int counted; /* in scheme_file_open_count */
  int text;    /* CR LF reads as LF; the stream itself is binary */
};

/* Open file output ports form a list (rooted below) so that the exit
   handler finds them; a port leaves it when closed. */
struct File_Output {
  FILE *f;
  int counted;
  Scheme_Output_Port *port;
  File_Output *prev, *next;
};

// Head of the list, with the newest port first. It is registered as a collector root in
// ensure_kind_services, so a port that the program has dropped without closing still stays
// reachable and gets its buffered output written at exit.
File_Output *open_outputs;
bool exit_flush_installed;

char *copy_text(const char *s) {
  long n = (long)strlen(s);
  char *r = (char *)scheme_malloc_atomic(n + 1);
  memcpy(r, s, n + 1);
  return r;
}

/* ------------------------------------------------------- input streams */

/* After end of file, data appended later must still be read. The seek
   also drops an end-of-file mark that some runtimes keep on the
   descriptor. */
void clear_eof(FILE *f) {
  // The stdio end-of-file flag is sticky, so without clearing it a later getc could keep reporting
  // the end even after the file has grown. The seek by zero leaves the position where it was.
  clearerr(f);
  fseek(f, 0, SEEK_CUR);
}

/* A CR just read in text mode: LF when an LF follows (taken too). */
int fold_line_end(FILE *f) {
  // The byte after the CR has to be read to decide. Anything but LF goes back with ungetc, so
  // "\rx" gives CR and then x, and "\r\r\n" gives CR and then LF. A CR at end of file stays a CR.
  int n = getc(f);
  if (n == '\n') return '\n';
  if (n != EOF) ungetc(n, f);
  return '\r';
}

// Returns the next byte, or -1 at end of file. The closed test comes before any use of the stream,
// because closing sets `f` to null.
int file_get_char(Scheme_Input_Port *ip) {
  File_Input *d = (File_Input *)ip->data;
  if (ip->closed) scheme_raise_closed_port("#<primitive:get-port-char>", (Scheme_Object *)ip, 0);
  int c = getc(d->f);
  if (c == '\r' && d->text) return fold_line_end(d->f);
  if (c != EOF) return c;
  if (ferror(d->f)) {
    // errno is saved at once, since later calls may change it. While scheme_in_avail_read() holds,
    // the error is reported as -1 and not raised.
    int e = errno;
    if (scheme_in_avail_read()) return -1;
    scheme_raise_exn(MZEXN_I_O_PORT_READ, (Scheme_Object *)ip, "error reading from file port (%e)", e);
  }
  clear_eof(d->f);
  return -1;
}

// Claims that input is ready without looking at the stream. That suits regular files, where a read
// does not wait for someone to supply data; scheme_open_input_file sends other kinds of file to
// the threaded port maker.
int file_char_ready(Scheme_Input_Port *) { return 1; }

void file_close_input(Scheme_Input_Port *ip) {
  File_Input *d = (File_Input *)ip->data;
  if (!d->f) return;
  fclose(d->f);
  d->f = nullptr;
  if (d->counted) scheme_file_open_count--;
}

// Reads up to `n` bytes at once and returns how many were stored, after line ends are folded.
// Ports not opened on a regular file, and closed ones, get 0 without touching the stream. A short
// count without an error means end of file, which is cleared so that later reads can try again.
long file_block_read(Scheme_Input_Port *ip, char *buffer, long n, int) {
  File_Input *d = (File_Input *)ip->data;
  if (!d->regular || !d->f) return 0;
  size_t got = fread(buffer, 1, (size_t)n, d->f);
  if ((long)got < n) {
    if (ferror(d->f)) {
      int e = errno;
      // When some bytes arrived before the error they are returned and nothing is raised here;
      // only an empty read raises, and then not during an available-only read.
      if (!got && !scheme_in_avail_read())
        scheme_raise_exn(MZEXN_I_O_PORT_READ, (Scheme_Object *)ip, "error reading from file port (%e)", e);
    } else {
      clear_eof(d->f);
    }
  }
  // Folds in place: a CR directly before an LF is skipped, so the four bytes "a\r\nb" become the
  // three bytes "a\nb". `k` never passes `i`, so no unread byte is overwritten. The last byte is
  // never skipped, which keeps `k` at least 1 and `buffer[k - 1]` valid.
  if (d->text && got) {
    long k = 0;
    for (long i = 0; i < (long)got; i++) {
      if (buffer[i] == '\r' && i + 1 < (long)got && buffer[i + 1] == '\n') continue;
      buffer[k++] = buffer[i];
    }
    // A CR at the very end of the block may have its LF still in the stream. Looking one byte
    // further turns the pair into a single LF, as file_get_char would, instead of splitting it
    // over two reads.
    if (buffer[k - 1] == '\r') buffer[k - 1] = (char)fold_line_end(d->f);
    got = (size_t)k;
  }
  return (long)got;
}

// Wraps an open stream in a port that takes over closing it. _setmode switches the descriptor to
// binary and returns the previous mode, so one call both changes the mode and tells whether the
// caller had opened the stream as text; from then on the folding code here does the translation.
Scheme_Object *make_input(FILE *fp, const char *name, int regular, int counted) {
  File_Input *d = MALLOC_ONE(File_Input);
  d->f = fp;
  d->regular = regular;
  d->counted = counted;
  /* the runtime's text mode would also end the stream at a Ctrl-Z byte */
  d->text = (_setmode(_fileno(fp), _O_BINARY) & _O_TEXT) != 0;
  Scheme_Input_Port *ip = scheme_make_input_port(scheme_file_input_port_type, d, file_get_char, nullptr,
                                                 file_char_ready, file_close_input, nullptr, 1);
  ip->name = copy_text(name);
  return (Scheme_Object *)ip;
}

/* ------------------------------------------------------ output streams */

void flush_stream(Scheme_Output_Port *op) {
  File_Output *d = (File_Output *)op->data;
  scheme_begin_stream_write();
  if (d->f && fflush(d->f)) {
    int e = scheme_stream_write_errno();
    scheme_raise_exn(MZEXN_I_O_PORT_WRITE, (Scheme_Object *)op, "error flushing file port (%e)", e);
  }
}

// Writes `len` bytes starting at `str + offset`; a zero or negative length is ignored. Text
// without a line end may stay in the stdio buffer until a later flush or close.
void file_write_string(const char *str, long offset, long len, Scheme_Output_Port *op) {
  File_Output *d = (File_Output *)op->data;
  if (len <= 0) return;
  const char *s = str + offset;
  scheme_begin_stream_write();
  if (fwrite(s, 1, (size_t)len, d->f) != (size_t)len) {
    int e = scheme_stream_write_errno();
    scheme_raise_exn(MZEXN_I_O_PORT_WRITE, (Scheme_Object *)op, "error writing to file port (%e)", e);
  }
  // One CR or LF anywhere in the piece flushes the whole stream once: "ab\ncd" pushes out "cd" as
  // well. The loop stops there because a second flush would have nothing left to write.
  for (long i = 0; i < len; i++)
    if (s[i] == '\n' || s[i] == '\r') {
      flush_stream(op);
      break;
    }
}

// A null `prev` means either the head of the list or an entry already taken out, so the head moves
// only if it really is `d`. Clearing both links at the end makes a repeated call harmless.
void unlink_output(File_Output *d) {
  if (d->prev)
    d->prev->next = d->next;
  else if (open_outputs == d)
    open_outputs = d->next;
  if (d->next) d->next->prev = d->prev;
  d->prev = d->next = nullptr;
}

// Shared by the port's close procedure and the exit handler. The null test lets the stream be
// closed, the count lowered and the list entry removed just once, whichever comes first.
void close_stream(File_Output *d) {
  if (!d->f) return;
  fclose(d->f); /* flushes */
  d->f = nullptr;
  if (d->counted) scheme_file_open_count--;
  unlink_output(d);
}

void file_close_output(Scheme_Output_Port *op) { close_stream((File_Output *)op->data); }

// Wraps a stream in an output port and puts it at the front of the open list. `port` points back
// from the entry so that exit_flush can mark the port closed.
Scheme_Object *make_output(FILE *fp, int counted) {
  File_Output *d = MALLOC_ONE(File_Output);
  d->f = fp;
  d->counted = counted;
  Scheme_Output_Port *op =
      scheme_make_output_port(scheme_file_output_port_type, d, file_write_string, file_close_output, 1);
  d->port = op;
  d->next = open_outputs;
  if (open_outputs) open_outputs->prev = d;
  open_outputs = d;
  return (Scheme_Object *)op;
}

/* Closes every open file output port; runs inside the runtime library's
   exit, so it calls no Scheme code and raises nothing. */
void exit_flush() {
  while (open_outputs) {
    File_Output *d = open_outputs;
    // This path goes straight to close_stream and not through the port layer, so the port's own
    // closed flag has to be set by hand.
    if (d->port) d->port->closed = 1;
    close_stream(d);
    // close_stream returns early, without unlinking, when the stream is already null. Stepping
    // past such an entry guarantees that the loop ends.
    if (open_outputs == d) open_outputs = d->next;
  }
  scheme_flush_orig_outputs();
}

// Called by the port makers and openers as well as by the init function, since any of them may run
// first. Rooting happens on the first call; the block reader and flusher wait until the port types
// exist, so a call made too early leaves `done` false and a later one finishes the job.
void ensure_kind_services() {
  static bool rooted, done;
  if (!rooted) {
    rooted = true;
    REGISTER_SO(open_outputs);
  }
  if (done || !scheme_file_input_port_type) return;
  done = true;
  scheme_set_port_block_reader(scheme_file_input_port_type, file_block_read);
  scheme_set_port_flusher(scheme_file_output_port_type, flush_stream);
}

}  // namespace

/* --------------------------------------------------------- native makers */

extern "C" Scheme_Object *scheme_make_named_file_input_port(FILE *fp, const char *name) {
  if (!fp) scheme_raise_error("make-file-input-port(internal): null file pointer");
  ensure_kind_services();
  return make_input(fp, name, 0, 0);
}

extern "C" Scheme_Object *scheme_make_file_input_port(FILE *fp) {
  return scheme_make_named_file_input_port(fp, "FILE");
}

extern "C" Scheme_Object *scheme_make_file_output_port(FILE *fp) {
  if (!fp) scheme_raise_error("make-file-out-port(internal): null file pointer");
  ensure_kind_services();
  return make_output(fp, 0);
}

// Null for any object that is not a file-stream port, and also for one already closed. The stream
// still belongs to the port, so closing it directly would leave the port with a dangling pointer.
extern "C" FILE *scheme_file_port_stream(Scheme_Object *port) {
  if (SCHEME_INPORTP(port) && SCHEME_INPORT(port)->kind == scheme_file_input_port_type)
    return ((File_Input *)SCHEME_INPORT(port)->data)->f;
  if (SCHEME_OUTPORTP(port) && SCHEME_OUTPORT(port)->kind == scheme_file_output_port_type)
    return ((File_Output *)SCHEME_OUTPORT(port)->data)->f;
  return nullptr;
}

// The flag keeps the handler from being registered with atexit more than once.
extern "C" void scheme_install_exit_flush(void) {
  if (exit_flush_installed) return;
  exit_flush_installed = true;
  atexit(exit_flush);
}

/* ------------------------------------------------------------- openers */

extern "C" void scheme_filename_error(const char *name, const char *msg, const char *path, int err) {
  const char *pre = "", *rel = "", *post = "";
  long len = (long)strlen(path);
  if (scheme_is_relative_path(path, len)) {
    int n;
    // Asked not to raise, so that failing to find the directory cannot replace the error being
    // reported. A length of 0 then just leaves the suffix out.
    char *cwd = scheme_getcwd(nullptr, 0, &n, 1);
    if (n) {
      pre = " in directory \"";
      rel = cwd;
      post = "\"";
    }
  } else if (len && (path[0] == '/' || path[0] == '\\') && !scheme_is_complete_path(path, len)) {
    pre = " on drive ";
    rel = scheme_get_current_drive();
  }
  scheme_raise_exn(MZEXN_I_O_FILESYSTEM, scheme_make_string(path), scheme_false, "%s: %s: \"%q\"%s%q%s (%e)", name, msg,
                   path, pre, rel, post, err);
}

namespace {

// Does not return. That matters in scheme_open_output_file, where `k` would otherwise be used
// without a value. `counted_suffix` chooses whether the list of other arguments is formatted by
// length or as a terminated string.
void bad_mode(const char *name, const char *expected, bool counted_suffix, int i, int argc, Scheme_Object **argv) {
  long ml, al;
  char *m = scheme_write_to_string(argv[i], &ml);
  char *args = scheme_make_args_string("other ", i, argc, argv, &al);
  if (counted_suffix)
    scheme_raise_exn(MZEXN_APPLICATION_TYPE, argv[i], scheme_intern_symbol(expected), "%s: bad mode: %s%t", name, m,
                     args, (int)al);
  scheme_raise_exn(MZEXN_APPLICATION_TYPE, argv[i], scheme_intern_symbol(expected), "%s: bad mode: %s%s", name, m,
                   args);
}

void conflicting_modes(const char *name, int i, int argc, Scheme_Object **argv) {
  long al;
  char *args = scheme_make_args_string("", -1, argc, argv, &al);
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, argv[i], "%s: conflicting or redundant file modes given%t", name, args,
                   (int)al);
}

}  // namespace

// Clears the system error code before a stream write, so that scheme_stream_write_errno cannot
// mistake a code left by an earlier operation for the cause of this failure.
extern "C" void scheme_begin_stream_write(void) { _doserrno = 0; }

// Meaningful only right after a failed write that scheme_begin_stream_write preceded. The system
// code is looked at first, so a pipe whose other end has gone is reported as EPIPE whatever errno
// holds; other failures use errno as it is.
extern "C" int scheme_stream_write_errno(void) {
  switch (_doserrno) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
  }
  return errno;
}

// `offset` is the index of the first mode argument: 1 for open-input-file, 2 where argv[1] is a
// procedure. All modes are checked before the file system is touched, and the open-file count
// rises only after fopen has succeeded.
extern "C" Scheme_Object *scheme_open_input_file(const char *name, int offset, int argc, Scheme_Object **argv) {
  ensure_kind_services();
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type(name, "string", 0, argc, argv);
  const char *mode = "rb";
  for (int i = offset; i < argc; i++) {
    if (!SCHEME_SYMBOLP(argv[i])) scheme_raise_wrong_type(name, "symbol", i, argc, argv);
    if (argv[i] == scheme_text_symbol)
      mode = "rt";
    else if (argv[i] == scheme_binary_symbol)
      mode = "rb";
    else
      bad_mode(name, "input file mode", true, i, argc, argv);
  }
  char *filename = scheme_expand_filename(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), name, nullptr);
  if (scheme_directory_exists(filename)) scheme_filename_error(name, "cannot open directory as a file", filename, 0);
  int regular = scheme_is_regular_file(filename);
  FILE *fp = fopen(filename, mode);
  if (!fp) {
    int e = errno;
    scheme_filename_error(name, "cannot open input file", filename, e);
  }
  scheme_file_open_count++;
  if (regular) return make_input(fp, filename, regular, 1);
  return scheme_make_threaded_input_port(fp, filename, 1);
}

// Accepts at most one text/binary symbol and one symbol for an existing file, in either order. -1
// in `text` or `exists_mode` means not given yet, so a second symbol of the same group is an error
// even when it repeats the first.
extern "C" Scheme_Object *scheme_open_output_file(const char *name, int offset, int argc, Scheme_Object **argv) {
  ensure_kind_services();
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type(name, "string", 0, argc, argv);
  enum { M_ERROR, M_APPEND, M_REPLACE, M_TRUNCATE, M_TRUNCATE_REPLACE, M_UPDATE };
  int text = -1, exists_mode = -1;
  for (int i = offset; i < argc; i++) {
    Scheme_Object *m = argv[i];
    if (!SCHEME_SYMBOLP(m)) scheme_raise_wrong_type(name, "symbol", i, argc, argv);
    if (m == scheme_text_symbol || m == scheme_binary_symbol) {
      if (text >= 0) conflicting_modes(name, i, argc, argv);
      text = m == scheme_text_symbol;
      continue;
    }
    int k;
    if (m == scheme_error_symbol)
      k = M_ERROR;
    else if (m == scheme_append_symbol)
      k = M_APPEND;
    else if (m == scheme_replace_symbol)
      k = M_REPLACE;
    else if (m == scheme_truncate_symbol)
      k = M_TRUNCATE;
    else if (m == scheme_truncate_replace_symbol)
      k = M_TRUNCATE_REPLACE;
    else if (m == scheme_update_symbol)
      k = M_UPDATE;
    else
      bad_mode(name, "output file mode", false, i, argc, argv);
    if (exists_mode >= 0) conflicting_modes(name, i, argc, argv);
    exists_mode = k;
  }
  if (exists_mode < 0) exists_mode = M_ERROR;
  const char *mode;
  // `text` is still -1 when not given, hence the test for greater than zero: binary is the
  // default. So text with append gives "at", and no modes at all give "wb". Update opens with
  // "r+", which keeps the contents and fails if the file is missing.
  switch (exists_mode) {
    case M_APPEND: mode = text > 0 ? "at" : "ab"; break;
    case M_UPDATE: mode = text > 0 ? "r+t" : "r+b"; break;
    default: mode = text > 0 ? "wt" : "wb"; break;
  }

  char *filename = scheme_expand_filename(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), name, nullptr);
  if (scheme_directory_exists(filename)) {
    if (exists_mode == M_ERROR)
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_already_exists_symbol, "%s: \"%q\" exists as a directory",
                       name, filename);
    scheme_filename_error(name, "cannot open directory as a file", filename, 0);
  }
  int exists = scheme_file_exists(filename);
  // Must come before fopen, because the "w" modes would empty the existing file.
  if (exists_mode == M_ERROR && exists)
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_already_exists_symbol, "%s: file \"%q\" exists", name,
                     filename);
  // Replace deletes the old file first and so creates a new one, whereas truncate empties the file
  // that is there.
  if (exists_mode == M_REPLACE && exists && _unlink(filename)) {
    int e = errno;
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false, "%s: error deleting \"%q\" (%e)", name, filename, e);
  }
  FILE *fp = fopen(filename, mode);
  // Truncate/replace prefers to empty the file in place. Only if opening fails, and the file was
  // there beforehand, is it deleted and the open tried once more.
  if (!fp && exists_mode == M_TRUNCATE_REPLACE && exists) {
    if (_unlink(filename))
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, argv[0], scheme_false, "%s: error deleting \"%q\"", name, filename);
    fp = fopen(filename, mode);
  }
  if (!fp) {
    int e = errno;
    scheme_filename_error(name, "cannot open output file", filename, e);
  }
  scheme_file_open_count++;
  // Tested after the open, unlike for input, because the file may not have existed until fopen
  // created it.
  if (scheme_is_regular_file(filename)) return make_output(fp, 1);
  return scheme_make_threaded_output_port(fp, 1);
}

/* ----------------------------------------------------------- primitives */

namespace {

Scheme_Object *open_input_file(int argc, Scheme_Object **argv) {
  return scheme_open_input_file("open-input-file", 1, argc, argv);
}

Scheme_Object *open_output_file(int argc, Scheme_Object **argv) {
  return scheme_open_output_file("open-output-file", 1, argc, argv);
}

Scheme_Object *call_with_file(const char *name, bool output, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type(name, "string", 0, argc, argv);
  // The procedure's arity is checked before opening, so a bad argument cannot create or empty a
  // file.
  scheme_check_procedure_arity(name, 1, 1, argc, argv);
  Scheme_Object *port =
      output ? scheme_open_output_file(name, 2, argc, argv) : scheme_open_input_file(name, 2, argc, argv);
  // The port is closed only once the procedure returns; an escape out of it skips the close.
  // with_file, in contrast, does its closing in a dynamic-wind post step.
  Scheme_Object *v = scheme_apply(argv[1], 1, &port);
  if (output)
    scheme_close_output_port(port);
  else
    scheme_close_input_port(port);
  return v;
}

Scheme_Object *call_with_input_file(int argc, Scheme_Object **argv) {
  return call_with_file("call-with-input-file", false, argc, argv);
}

Scheme_Object *call_with_output_file(int argc, Scheme_Object **argv) {
  return call_with_file("call-with-output-file", true, argc, argv);
}

// State shared by the three dynamic-wind steps. `config` is captured once, so the parameter is
// restored in the same configuration in which it was changed, and `slot` also tells the post step
// which kind of port to close.
struct With_File {
  Scheme_Object *port;
  Scheme_Object *saved;
  Scheme_Object *thunk;
  Scheme_Config *config;
  int slot;
};

void with_file_pre(void *data) {
  With_File *w = (With_File *)data;
  w->saved = scheme_get_param(w->config, w->slot);
  scheme_set_param(w->config, w->slot, w->port);
}

Scheme_Object *with_file_act(void *data) { return scheme_apply(((With_File *)data)->thunk, 0, nullptr); }

// Runs on normal return and on escape alike. The old port is put back before the close, so the
// parameter never names a closed port and is already restored if closing raises. Re-entering the
// thunk later through a continuation would find the port closed.
void with_file_post(void *data) {
  With_File *w = (With_File *)data;
  scheme_set_param(w->config, w->slot, w->saved);
  if (w->slot == MZCONFIG_OUTPUT_PORT)
    scheme_close_output_port(w->port);
  else
    scheme_close_input_port(w->port);
}

Scheme_Object *with_file(const char *name, bool output, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type(name, "string", 0, argc, argv);
  scheme_check_procedure_arity(name, 0, 1, argc, argv);
  With_File *w = MALLOC_ONE(With_File);
  w->port = output ? scheme_open_output_file(name, 2, argc, argv) : scheme_open_input_file(name, 2, argc, argv);
  w->thunk = argv[1];
  w->config = scheme_current_config();
  w->slot = output ? MZCONFIG_OUTPUT_PORT : MZCONFIG_INPUT_PORT;
  return scheme_dynamic_wind(with_file_pre, with_file_act, with_file_post, nullptr, w);
}

Scheme_Object *with_input_from_file(int argc, Scheme_Object **argv) {
  return with_file("with-input-from-file", false, argc, argv);
}

Scheme_Object *with_output_to_file(int argc, Scheme_Object **argv) {
  return with_file("with-output-to-file", true, argc, argv);
}

bool is_file_stream(Scheme_Object *p) {
  if (SCHEME_INPORTP(p)) return SCHEME_INPORT(p)->kind == scheme_file_input_port_type;
  if (SCHEME_OUTPORTP(p)) return SCHEME_OUTPORT(p)->kind == scheme_file_output_port_type;
  return false;
}

Scheme_Object *file_stream_port_p(int argc, Scheme_Object **argv) {
  if (!SCHEME_INPORTP(argv[0]) && !SCHEME_OUTPORTP(argv[0]))
    scheme_raise_wrong_type("file-stream-port?", "port", 0, argc, argv);
  return scheme_bool(is_file_stream(argv[0]));
}

FILE *stream_of(Scheme_Object *p) {
  if (!is_file_stream(p)) return nullptr;
  if (SCHEME_INPORTP(p)) return ((File_Input *)SCHEME_INPORT(p)->data)->f;
  return ((File_Output *)SCHEME_OUTPORT(p)->data)->f;
}

// `p` must already be known to be a port: whatever is not an input port is treated as an output
// port without a check.
bool is_string_port(Scheme_Object *p) {
  if (SCHEME_INPORTP(p)) return SCHEME_INPORT(p)->kind == scheme_string_input_port_type;
  return SCHEME_OUTPORT(p)->kind == scheme_string_output_port_type;
}

bool is_negative_bignum(Scheme_Object *n) {
  char *s = scheme_number_to_string(10, n);
  return s && s[0] == '-';
}

// With one argument reports the position, with two sets it. A negative number is a type error,
// while a non-negative bignum passes that test and is then refused as too large, before the kind
// of port is considered.
Scheme_Object *file_position(int argc, Scheme_Object **argv) {
  Scheme_Object *port = argv[0];
  if (!SCHEME_INPORTP(port) && !SCHEME_OUTPORTP(port)) scheme_raise_wrong_type("file-position", "port", 0, argc, argv);
  if (argc > 1) {
    Scheme_Object *n = argv[1];
    bool ok = SCHEME_INTP(n) ? SCHEME_INT_VAL(n) >= 0 : (SCHEME_BIGNUMP(n) && !is_negative_bignum(n));
    if (!ok) scheme_raise_wrong_type("file-position", "non-negative exact integer", 1, argc, argv);
  }
  bool input = SCHEME_INPORTP(port);
  bool stream = is_file_stream(port);
  if (argc == 1) {
    if (stream) {
      FILE *f = stream_of(port);
      if (!f) scheme_raise_closed_port("file-position", port, !input);
      long p = ftell(f);
      if (p < 0) p = 0;
      // Characters pushed back onto the port have left the stream but count as unread: with ftell
      // at 10 and 2 pushed back, the answer is 8. For a text port this counts raw file bytes, so a
      // CR LF pair counts as two.
      if (input) p -= SCHEME_INPORT(port)->ungotten_count;
      return scheme_make_integer_value(p < 0 ? 0 : p);
    }
    if (is_string_port(port)) return scheme_make_integer_value(scheme_string_port_get_position(port));
    return scheme_make_integer_value(input ? SCHEME_INPORT(port)->position : SCHEME_OUTPORT(port)->position);
  }
  Scheme_Object *n = argv[1];
  if (!SCHEME_INTP(n)) {
    long nl, pl;
    char *ns = scheme_write_to_string(n, &nl);
    char *ps = scheme_write_to_string(port, &pl);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, n, "file-position: new position is too large: %s for port: %s", ns,
                     ps);
  }
  long pos = SCHEME_INT_VAL(n);
  if (!stream && !is_string_port(port)) {
    long nl, pl;
    char *ps = scheme_write_to_string(port, &pl);
    char *ns = scheme_write_to_string(n, &nl);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, port,
                     "file-position: setting position allowed for file-stream and string ports only; given %s and "
                     "position %s",
                     ps, ns);
  }
  if (stream) {
    FILE *f = stream_of(port);
    if (!f) scheme_raise_closed_port("file-position", port, !input);
    if (fseek(f, pos, SEEK_SET)) {
      int e = errno;
      scheme_raise_exn(MZEXN_I_O_FILESYSTEM, port, scheme_false, "file-position: position change failed on file (%e)",
                       e);
    }
  } else {
    scheme_string_port_set_position(port, pos);
  }
  // Characters pushed back before the move belong to the old position and would otherwise be read
  // first at the new one.
  if (input) SCHEME_INPORT(port)->ungotten_count = 0;
  return scheme_void;
}

// Each entry gives the name, the function and the least and greatest argument counts. The upper
// limits leave room for one mode on input and two on output, the latter matching the two groups
// that scheme_open_output_file accepts.
const Scheme_Primitive_Def file_port_prims[] = {
    {"open-input-file", open_input_file, 1, 2},           {"open-output-file", open_output_file, 1, 3},
    {"call-with-input-file", call_with_input_file, 2, 3}, {"call-with-output-file", call_with_output_file, 2, 4},
    {"with-input-from-file", with_input_from_file, 2, 3}, {"with-output-to-file", with_output_to_file, 2, 4},
    {"file-stream-port?", file_stream_port_p, 1, 1},      {"file-position", file_position, 1, 2},
};

}  // namespace

extern "C" void scheme_init_file_ports(Scheme_Env *env) {
  ensure_kind_services();
  scheme_install_exit_flush();
  scheme_add_primitives(file_port_prims, env);
  scheme_note_file_ports_registered(env);
}
