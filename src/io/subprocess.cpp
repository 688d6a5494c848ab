/* Subprocesses. Programs are started with CreateProcess; the child gets
   inheritable copies of exactly the three standard handles chosen for it,
   and waits go through the scheduler, so other Scheme threads run while a
   child does. */
#include <winsock2.h>
#include <windows.h>
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "io/subprocess.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/error_primitives.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"
#include "data/number.h"
#include "data/symbol.h"
#include "io/file.h"
#include "io/file_port.h"
#include "io/path.h"
#include "io/port.h"
#include "io/threaded_port.h"
#include "io/wait_set.h"

namespace {

// Interned symbols are unique objects, so control_process recognises its argument by comparing
// pointers. These stay null until scheme_init_subprocess fills them.
Scheme_Object *status_symbol, *wait_symbol, *running_symbol, *done_ok_symbol, *done_error_symbol, *unknown_symbol;

bool needs_quotes(const char *s) {
  if (!*s) return true; /* an empty argument must not vanish */
  // The cast matters because isspace is undefined for the negative values a plain char can hold.
  for (; *s; s++)
    if (isspace((unsigned char)*s) || *s == '\'' || *s == '"') return true;
  return false;
}

// Compares the C length with the stored length: a four-character string with a null at index 2
// gives 2 against 4, so it is caught. The argument must already be known to be a string.
bool has_nul(Scheme_Object *s) { return (long)strlen(SCHEME_STR_VAL(s)) != SCHEME_STRLEN_VAL(s); }

/* ----------------------------------------------------------- handles */

HANDLE inheritable_copy(HANDLE h) {
  if (!h || h == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE c = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &c, 0, TRUE, DUPLICATE_SAME_ACCESS)) return nullptr;
  return c;
}

// A negative descriptor means that none was chosen and gives null, which lets child_std move on to
// its next source.
HANDLE fd_handle(int fd) {
  if (fd < 0) return nullptr;
  intptr_t h = _get_osfhandle(fd);
  return h == -1 ? nullptr : (HANDLE)h;
}

/* The child's standard handle: the given descriptor, else the one the
   process has. */
HANDLE child_std(int fd, int which, DWORD std_id) {
  // The order is the chosen descriptor, then the runtime's descriptor 0, 1 or 2, then the system's
  // standard handle. The result is a duplicate that the caller must close, or null when there is
  // nothing to copy.
  HANDLE h = fd_handle(fd);
  if (!h) h = fd_handle(which);
  if (!h) h = GetStdHandle(std_id);
  return inheritable_copy(h);
}

bool file_exists_text(const char *p) {
  DWORD a = GetFileAttributesA(p);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

/* Like the runtime's spawn: a path without an extension may name a .com
   or .exe file. */
const char *program_file(const char *path) {
  if (file_exists_text(path)) return path;
  // The extension test looks only at the last path component, so the dot in C:\my.dir\tool does
  // not stop .com and .exe from being tried.
  const char *base = path;
  for (const char *q = path; *q; q++)
    if (*q == '\\' || *q == '/' || *q == ':') base = q + 1;
  if (strchr(base, '.')) return path;
  static const char *exts[] = {".com", ".exe"};
  long n = (long)strlen(path);
  for (const char *e : exts) {
    // Room for the four characters of the extension and the final null.
    char *t = (char *)scheme_malloc_atomic(n + 5);
    memcpy(t, path, n);
    strcpy(t + n, e);
    if (file_exists_text(t)) return t;
  }
  // With no match the path goes back unchanged, and it is left to CreateProcess to report the
  // failure.
  return path;
}

/* Starts the program; the process handle, or null. */
HANDLE spawn(const char *app, char *cmdline, int in_fd, int out_fd, int err_fd) {
  STARTUPINFOA si;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = child_std(in_fd, 0, STD_INPUT_HANDLE);
  si.hStdOutput = child_std(out_fd, 1, STD_OUTPUT_HANDLE);
  si.hStdError = child_std(err_fd, 2, STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  memset(&pi, 0, sizeof pi);
  // Handle inheritance is on so that the duplicates from child_std reach the child. The null
  // directory argument makes the child start in this process's current directory, which is why
  // scheme_run_subprocess sets that first.
  BOOL ok = CreateProcessA(app, cmdline, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // The child has its own references by now. A copy of a pipe's write end kept open here would
  // stop the reader from ever seeing end of file.
  if (si.hStdInput) CloseHandle(si.hStdInput);
  if (si.hStdOutput) CloseHandle(si.hStdOutput);
  if (si.hStdError) CloseHandle(si.hStdError);
  if (!ok) return nullptr;
  // Only the process handle is needed for waiting and for the exit code; the caller owns it.
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

/* ------------------------------------------------------------ waiting */

HANDLE handle_of(Scheme_Object *o) {
  long v = 0;
  scheme_get_int_val(o, &v);
  return (HANDLE)(intptr_t)v;
}

// Polls with a zero timeout, so it never blocks the scheduler. Any result other than a timeout
// counts as done, a failed wait included, so a thread is not left blocked on a handle that cannot
// be waited for.
int process_done(Scheme_Object *h) { return WaitForSingleObject(handle_of(h), 0) != WAIT_TIMEOUT; }

// Adds the process handle to the scheduler's wait set, so that the child's exit can end a sleep.
void process_wakeup(Scheme_Object *h, void *fds) {
  scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), handle_of(h), 0);
}

// The handle travels as a Scheme integer because the scheduler callbacks take a Scheme object;
// handle_of turns it back. A child that has already finished skips the scheduler altogether.
void wait_for_process(HANDLE h) {
  Scheme_Object *blocker = scheme_make_integer_value((long)(intptr_t)h);
  if (!process_done(blocker)) scheme_block_until(process_done, process_wakeup, blocker, 0);
}

/* ------------------------------------------------------ control procedure */

void close_process_handle(void *, void *data) { CloseHandle((HANDLE)data); }

// The closure data is the process handle, null when the program could not be started. In that case
// 'status answers done-error and 'wait returns at once. Once the child has ended, exit code 0
// gives done-ok and any other code, say 3, gives done-error.
Scheme_Object *control_process(void *data, int argc, Scheme_Object **argv) {
  HANDLE h = (HANDLE)data;
  Scheme_Object *cmd = argv[0];
  if (cmd == status_symbol) {
    DWORD code;
    if (!h) return done_error_symbol;
    if (!GetExitCodeProcess(h, &code)) return unknown_symbol;
    if (code == STILL_ACTIVE) return running_symbol;
    return code ? done_error_symbol : done_ok_symbol;
  }
  if (cmd == wait_symbol) {
    if (h) wait_for_process(h);
    return scheme_void;
  }
  scheme_raise_wrong_type("control-process", "'status or 'wait", 0, argc, argv);
}

/* ------------------------------------------------------------ pieces */

FILE *given_stream(const char *name, Scheme_Object **argv, int argc, int i, bool output) {
  // #f in a port position means that no stream was given and yields null, which the process forms
  // later take as a request for a pipe. Other values must be file-stream ports of the right
  // direction, because the child needs a real descriptor.
  Scheme_Object *p = argv[i];
  if (SCHEME_FALSEP(p)) return nullptr;
  bool ok = output ? (SCHEME_OUTPORTP(p) && SCHEME_OUTPORT(p)->kind == scheme_file_output_port_type)
                   : (SCHEME_INPORTP(p) && SCHEME_INPORT(p)->kind == scheme_file_input_port_type);
  if (!ok) scheme_raise_wrong_type(name, output ? "file-stream-output-port" : "file-stream-input-port", i, argc, argv);
  FILE *f = scheme_file_port_stream(p);
  if (!f) scheme_raise_closed_port(name, p, output ? 1 : 0);
  return f;
}

// The string test must come first, since has_nul reads string fields. Strings with embedded nulls
// are refused because the command line is built with C string functions, which would cut them
// short.
void check_text(const char *name, int i, int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[i]) || has_nul(argv[i]))
    scheme_raise_wrong_type(name, "string (with no null characters)", i, argc, argv);
}

// Resetting the variable to -1 makes a second call harmless and lets callers pass slots that were
// never opened.
void close_fd(int &fd) {
  if (fd >= 0) _close(fd);
  fd = -1;
}

// Brings the process's working directory into line with the Scheme current directory, which the
// child then inherits.
void change_to_current_directory() {
  long len;
  const char *dir = scheme_current_directory_text(&len);
  scheme_setcwd(dir, 0);
}

// Buffered output is written out before a child shares the same handles; otherwise text printed
// earlier could appear after the child's.
void flush_standard_streams() {
  scheme_flush_orig_outputs();
  fflush(stdout);
  fflush(stderr);
}

// Prefers a procedure bound to #%exit, called without arguments, and otherwise calls the exit
// handler with 0. Either may return, so callers must be ready for a result.
Scheme_Object *call_exit() {
  Scheme_Object *ex = scheme_lookup_global(scheme_intern_symbol("#%exit"), scheme_get_env(scheme_current_config()));
  if (ex && SCHEME_PROCP(ex)) return scheme_apply_multi(ex, 0, nullptr);
  Scheme_Object *h = scheme_current_param(MZCONFIG_EXIT_HANDLER);
  Scheme_Object *zero = scheme_make_integer(0);
  if (h) scheme_apply_multi(h, 1, &zero);
  return scheme_void;
}

char *shell_command_line(const char *cmd) {
  char comspec[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("COMSPEC", comspec, sizeof comspec);
  // The call returns 0 when the variable is unset, and the size it needs when the buffer is too
  // small. In both cases the buffer holds no usable path, so the plain interpreter name is used.
  if (!n || n >= sizeof comspec) strcpy(comspec, "cmd.exe");
  const char *q = scheme_quote_argument(comspec);
  long len = (long)(strlen(q) + strlen(cmd) + 8);
  char *line = (char *)scheme_malloc_atomic(len);
  // Only the interpreter's path is quoted; the command is passed as written for the interpreter to
  // parse. The separator and final null need 5 bytes, within the 8 added above.
  snprintf(line, len, "%s /c %s", q, cmd);
  return line;
}

}  // namespace

/* ---------------------------------------------------------------- quoting */

extern "C" const char *scheme_quote_argument(const char *text) {
  // Text that needs no quoting is returned as the same pointer, not a copy, so the result must be
  // treated as read-only.
  if (!needs_quotes(text)) return text;
  long n = (long)strlen(text);
  /* worst case: every character a quote (4 each), or doubled backslashes */
  char *r = (char *)scheme_malloc_atomic(n * 4 + 3);
  long k = 0;
  r[k++] = '"';
  for (long i = 0; i <= n; i++) {
    long bs = 0;
    while (i < n && text[i] == '\\') {
      bs++;
      i++;
    }
    if (i == n) {
      /* backslashes before the closing quote are doubled */
      for (long j = 0; j < 2 * bs; j++) r[k++] = '\\';
      break;
    }
    if (text[i] == '"') {
      // Backslashes are special to the usual Windows argument parsing only before a double quote.
      // Here the run will stand before the quote that closes the current section, so it is
      // doubled.
      for (long j = 0; j < 2 * bs; j++) r[k++] = '\\';
      /* close the quoted run, an escaped quote, reopen */
      memcpy(r + k, "\"\\\"\"", 4);
      k += 4;
    } else {
      // Before an ordinary character backslashes are literal and are copied one for one, so C:\my
      // dir only gains its outer quotes.
      for (long j = 0; j < bs; j++) r[k++] = '\\';
      r[k++] = text[i];
    }
  }
  r[k++] = '"';
  r[k] = 0;
  return r;
}

/* ------------------------------------------------------------------ pipes */

extern "C" int scheme_make_os_pipe(int fds[2]) {
  // Returns 0 on success and 1 on failure, with nothing left open after a failure. Null security
  // attributes make both ends non-inheritable, so the child gets only the duplicate made by
  // child_std. If it also inherited the parent's write end of its own stdin, it would never see
  // end of file.
  HANDLE r, w;
  if (!CreatePipe(&r, &w, nullptr, 0)) return 1;
  fds[0] = _open_osfhandle((intptr_t)r, _O_RDONLY | _O_BINARY);
  if (fds[0] < 0) {
    CloseHandle(r);
    CloseHandle(w);
    return 1;
  }
  fds[1] = _open_osfhandle((intptr_t)w, _O_WRONLY | _O_BINARY);
  if (fds[1] < 0) {
    // A descriptor made by _open_osfhandle owns its handle, so the read end is released with
    // _close, while the unwrapped write end still needs CloseHandle.
    _close(fds[0]);
    CloseHandle(w);
    return 1;
  }
  return 0;
}

/* ------------------------------------------------------------ the routine */

extern "C" Scheme_Object *scheme_run_subprocess(int argc, Scheme_Object **argv, const char *name, int shell,
                                                int synchronous, int cont, int ports) {
  // Of the shell forms only system gets past this point; process, process/ports and execute raise
  // here, before their arguments are examined.
  if (shell && (!synchronous || !cont))
    scheme_raise_exn(MZEXN_MISC_UNSUPPORTED, "%s: not supported on this platform", name);

  // The order is that of the port arguments and also of pipes below: 0 is stdout, 1 is stdin and 2
  // is stderr.
  FILE *given[3] = {nullptr, nullptr, nullptr}; /* child's stdout, stdin, stderr */
  int first = 0;
  if (ports) {
    given[0] = given_stream(name, argv, argc, 0, true);
    given[1] = given_stream(name, argv, argc, 1, false);
    given[2] = given_stream(name, argv, argc, 2, true);
    first = 3;
  }

  check_text(name, first, argc, argv);
  const char *app = nullptr;
  char *cmdline;
  if (shell) {
    cmdline = shell_command_line(SCHEME_STR_VAL(argv[first]));
  } else {
    char *path = scheme_expand_filename(SCHEME_STR_VAL(argv[first]), SCHEME_STRLEN_VAL(argv[first]), name, nullptr);
    long plen = (long)strlen(path);
    path = scheme_normal_case_path(path, &plen);
    for (int i = first + 1; i < argc; i++) check_text(name, i, argc, argv);
    // The file to run may gain an extension here, while the first word of the command line stays
    // the path without it.
    app = program_file(path);
    long total = 0;
    const char **quoted = (const char **)scheme_malloc(sizeof(char *) * (argc - first));
    quoted[0] = scheme_quote_argument(path);
    // The extra one for each word pays for the space that joins it to the next.
    total += (long)strlen(quoted[0]) + 1;
    for (int i = first + 1; i < argc; i++) {
      quoted[i - first] = scheme_quote_argument(SCHEME_STR_VAL(argv[i]));
      total += (long)strlen(quoted[i - first]) + 1;
    }
    cmdline = (char *)scheme_malloc_atomic(total + 1);
    long k = 0;
    for (int i = 0; i < argc - first; i++) {
      if (i) cmdline[k++] = ' ';
      long l = (long)strlen(quoted[i]);
      memcpy(cmdline + k, quoted[i], l);
      k += l;
    }
    cmdline[k] = 0;
  }

  /* pipes of the process forms: [i][0] read end, [i][1] write end */
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  if (!synchronous) {
    for (int i = 0; i < 3; i++) {
      if (given[i]) continue;
      if (scheme_make_os_pipe(pipes[i])) {
        int e = errno;
        // The failed call has released its own ends, so only earlier pairs are closed. Slots with
        // a given stream still hold -1 and are skipped.
        for (int j = 0; j < i; j++) {
          close_fd(pipes[j][0]);
          close_fd(pipes[j][1]);
        }
        scheme_raise_exn(MZEXN_MISC, "%s: pipe failed (%e)", name, e);
      }
    }
  }

  flush_standard_streams();
  // Index 1 is the child's input, a stream opened for reading, so there is nothing to flush.
  for (int i = 0; i < 3; i++)
    if (given[i] && i != 1) fflush(given[i]);

  change_to_current_directory();

  // The child writes to the write ends of pipes 0 and 2 and reads from the read end of pipe 1. In
  // the synchronous forms without given streams these are -1, and child_std falls back to this
  // process's own handles.
  int child_out = given[0] ? _fileno(given[0]) : pipes[0][1];
  int child_in = given[1] ? _fileno(given[1]) : pipes[1][0];
  int child_err = given[2] ? _fileno(given[2]) : pipes[2][1];

  if (shell) {
    /* system: the command interpreter runs it; the scheduler waits */
    HANDLE h = spawn(nullptr, cmdline, -1, -1, -1);
    if (!h) return scheme_false;
    wait_for_process(h);
    DWORD code;
    bool ok = GetExitCodeProcess(h, &code) && code == 0;
    CloseHandle(h);
    return scheme_bool(ok);
  }

  bool replace = false;
  // Replacement is simulated only under the default exit handler; with a custom one the code waits
  // through the scheduler and then lets call_exit run that handler.
  if (!cont) replace = scheme_current_param(MZCONFIG_EXIT_HANDLER) == scheme_default_exit_handler;

  HANDLE h = spawn(app, cmdline, child_in, child_out, child_err);

  if (synchronous) {
    long status = -1;
    if (h) {
      if (replace) {
        /* the program takes the place of this process: its exit status becomes ours */
        WaitForSingleObject(h, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(h, &code);
        flush_standard_streams();
        exit((int)code);
      }
      wait_for_process(h);
      DWORD code;
      if (GetExitCodeProcess(h, &code)) status = (long)code;
      CloseHandle(h);
    }
    if (!cont) {
      // If the program could not be started, status is still -1 and the caller carries on instead
      // of exiting.
      if (!h || status < 0) return scheme_void;
      return call_exit();
    }
    // True only for exit code 0; a program that failed to start keeps -1 and gives #f.
    return scheme_bool(status == 0);
  }

  /* the process forms */
  close_fd(pipes[0][1]);
  close_fd(pipes[1][0]);
  close_fd(pipes[2][1]);
  scheme_file_open_count += 3;

  Scheme_Object *out = scheme_false, *in = scheme_false, *err = scheme_false;
  // A stream supplied by the caller has no pipe, so its place in the result list stays #f.
  if (pipes[0][0] >= 0) {
    FILE *f = _fdopen(pipes[0][0], "rb");
    out = f ? scheme_make_threaded_input_port(f, "subprocess-stdout", 1) : scheme_false;
  }
  if (pipes[1][1] >= 0) {
    FILE *f = _fdopen(pipes[1][1], "wb");
    in = f ? scheme_make_threaded_output_port(f, 1) : scheme_false;
  }
  if (pipes[2][0] >= 0) {
    FILE *f = _fdopen(pipes[2][0], "rb");
    err = f ? scheme_make_threaded_input_port(f, "subprocess-stderr", 1) : scheme_false;
  }
  Scheme_Object *control = scheme_make_closed_primitive_with_arity(control_process, (void *)h, "control-process", 1, 1);
  // The handle stays open as long as the control procedure is reachable, so its status can be
  // asked for after the child has ended.
  if (h) scheme_add_finalizer(control, close_process_handle, (void *)h);
  // The id is the numeric value of the process handle, or -1 when nothing was started; a failed
  // start raises no error here.
  Scheme_Object *id = h ? scheme_make_integer_value((long)(intptr_t)h) : scheme_make_integer(-1);
  Scheme_Object *items[5] = {out, in, id, err, control};
  return scheme_list_from_array(5, items);
}

/* ------------------------------------------------------------ primitives */

namespace {

// The four flags after the name are shell, synchronous, cont and ports. Synchronous waits for the
// child; cont returns to the caller instead of exiting afterwards; ports expects three leading
// port arguments.
Scheme_Object *process_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "process", 1, 0, 1, 0);
}
Scheme_Object *process_ports_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "process/ports", 1, 0, 1, 1);
}
Scheme_Object *system_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "system", 1, 1, 1, 0);
}
Scheme_Object *execute_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "execute", 1, 1, 0, 0);
}
Scheme_Object *process_star_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "process*", 0, 0, 1, 0);
}
Scheme_Object *process_star_ports_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "process*/ports", 0, 0, 1, 1);
}
Scheme_Object *system_star_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "system*", 0, 1, 1, 0);
}
// With cont off, this form normally ends the Scheme process once the program has finished.
Scheme_Object *execute_star_prim(int argc, Scheme_Object **argv) {
  return scheme_run_subprocess(argc, argv, "execute*", 0, 1, 0, 0);
}
Scheme_Object *send_event_prim(int, Scheme_Object **) {
  scheme_raise_exn(MZEXN_MISC_UNSUPPORTED, "send-event: not supported on this platform");
}

bool symbols_ready;

}  // namespace

// The numbers are the least and greatest argument counts, with -1 for no upper limit. The ports
// forms need four: three ports and the command.
static const Scheme_Primitive_Def subprocess_prims[] = {
    {"process", process_prim, 1, 1},        {"process/ports", process_ports_prim, 4, 4},
    {"system", system_prim, 1, 1},          {"execute", execute_prim, 1, 1},
    {"process*", process_star_prim, 1, -1}, {"process*/ports", process_star_ports_prim, 4, -1},
    {"system*", system_star_prim, 1, -1},   {"execute*", execute_star_prim, 1, -1},
    {"send-event", send_event_prim, 3, 5},
};

extern "C" void scheme_init_subprocess(Scheme_Env *env) {
  // Symbols are registered and interned once, while the primitives are added to every environment
  // passed in. Registration comes first so that the collector knows the variables before they hold
  // objects.
  if (!symbols_ready) {
    symbols_ready = true;
    REGISTER_SO(status_symbol);
    REGISTER_SO(wait_symbol);
    REGISTER_SO(running_symbol);
    REGISTER_SO(done_ok_symbol);
    REGISTER_SO(done_error_symbol);
    REGISTER_SO(unknown_symbol);
    status_symbol = scheme_intern_symbol("status");
    wait_symbol = scheme_intern_symbol("wait");
    running_symbol = scheme_intern_symbol("running");
    done_ok_symbol = scheme_intern_symbol("done-ok");
    done_error_symbol = scheme_intern_symbol("done-error");
    unknown_symbol = scheme_intern_symbol("unknown");
  }
  scheme_add_primitives(subprocess_prims, env);
}
