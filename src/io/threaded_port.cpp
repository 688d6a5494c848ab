/* Threaded handle ports: input and output ports over runtime streams whose
   reads and writes are done by an OS thread of their own (registered in
   the list of auxiliary OS threads, core/os_thread), and the console Ctrl
   handler.

   The records shared with an OS thread live in the C heap (they hold no
   Scheme value), so a reader or writer never touches collected memory.

   A port's OS thread starts when the port first needs it: a reader at the
   first request for characters, a writer at the first write. A program
   that never reads its standard input never starts that reader, nor
   makes its semaphores or its stream. Should
   the thread not start, the port reads or writes on the calling thread;
   so does an output port over a regular file or the null device, whose
   writes never wait for a reader. */
#include <winsock2.h>
#include <windows.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "io/threaded_port.h"
#include "core/custodian.h"
#include "core/exception.h"
#include "core/os_thread.h"
#include "core/thread.h"
#include "io/file_port.h"
#include "io/port.h"
#include "io/wait_set.h"

/* ------------------------------------------------------- shared pieces */

namespace {

const int TBUF = 500; /* characters per request / per chunk */
const DWORD THREAD_STACK = 5000;
const DWORD CLOSE_WAIT_MS = 5000;

volatile LONG ctrl_flag; /* up for 100 ms after Ctrl+C */
volatile LONG ctrl_handler_installed;

BOOL WINAPI console_ctrl_handler(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  ctrl_flag = 1;
  Scheme_Thread *main = scheme_main_thread;
  if (main && !main->external_break) scheme_break_thread(main);
  Sleep(100);
  ctrl_flag = 0;
  return TRUE;
}

void install_ctrl_handler() {
  if (InterlockedExchange(&ctrl_handler_installed, 1) == 0) SetConsoleCtrlHandler(console_ctrl_handler, TRUE);
}

int nt_family = -1;

bool is_nt() {
  if (nt_family < 0) {
    OSVERSIONINFOA vi;
    memset(&vi, 0, sizeof vi);
    vi.dwOSVersionInfoSize = sizeof vi;
    nt_family = (!GetVersionExA(&vi) || vi.dwPlatformId == VER_PLATFORM_WIN32_NT) ? 1 : 0;
  }
  return nt_family == 1;
}

/* A port's OS thread, listed before it runs (it parks on its entry), or
   null when it cannot be started. */
template <typename Entry>
HANDLE start_port_thread(LPTHREAD_START_ROUTINE run, void *port_data, Entry *entry) {
  HANDLE th = CreateThread(nullptr, THREAD_STACK, run, port_data, CREATE_SUSPENDED, nullptr);
  if (!th) return nullptr;
  *entry = scheme_register_os_thread(th);
  ResumeThread(th);
  return th;
}

char *copy_name(const char *s) {
  long n = (long)strlen(s);
  char *r = (char *)scheme_malloc_atomic(n + 1);
  memcpy(r, s, n + 1);
  return r;
}

/* Whether a read would have to go to the OS. */
bool stream_buffer_empty(FILE *f) {
#ifdef _UCRT
  (void)f;
  return true; /* such streams are made unbuffered */
#else
  return f->_cnt <= 0;
#endif
}

}  // namespace

/* Blocks the current Scheme thread on an OS-level port (descriptor 2)
   until it is ready or closed. */
extern "C" void scheme_block_on_os_port(Scheme_Input_Port *ip) {
  Scheme_Thread *volatile p = scheme_current_thread;
  Scheme_Jmp_Buf save;
  scheme_jmpbuf_copy(&save, &p->error_buf);
  p->block_descriptor = 2;
  p->blocker = (Scheme_Object *)ip;
  if (scheme_setjmp(&p->error_buf)) {
    p->block_descriptor = 0;
    p->blocker = nullptr;
    scheme_jmpbuf_copy(&p->error_buf, &save);
    scheme_longjmp(&p->error_buf, 1);
  }
  while (!ip->closed && !ip->char_ready(ip)) scheme_thread_block(0);
  p->block_descriptor = 0;
  p->blocker = nullptr;
  p->ran_some = 1;
  scheme_jmpbuf_copy(&p->error_buf, &save);
}

namespace {

/* ------------------------------------------------- threaded input port */

struct Tin {
  FILE *f;
  HANDLE th;
  HANDLE request_sema; /* asks the reader for more characters */
  HANDLE ready_sema;   /* characters arrived for a waiting sleep */
  DWORD handle_type;
  int console;         /* a character device that is a console */
  HANDLE console_wake; /* ends a console wait on close */
  volatile LONG probe_ok;
  HANDLE probe_sema;
  Scheme_Os_Thread_Node *volatile entry;
  int prepared;            /* prepare_stream ran */
  int direct;              /* the reader did not start: reads block the caller */
  volatile int wait_state; /* 0 none, 1 a sleep waits, -1 ready_sema posted for it */
  CRITICAL_SECTION cs;     /* guards requested, avail, wait_state */
  volatile int requested;  /* characters the reader may still deliver, counted from the top */
  volatile int avail;      /* delivered and not consumed */
  volatile int status;     /* 0; errno of a failed read; 1 closed */
  int text;                /* CR LF reads as LF; the stream itself is binary */
  int buffer[TBUF];        /* next to consume: buffer[requested - 1]; -1 is end of file */
};

DWORD WINAPI probe_thread(LPVOID arg) {
  Tin *d = (Tin *)arg;
  ReleaseSemaphore(d->probe_sema, 1, nullptr);
  DWORD got = 0;
  char b;
  if (ReadFile((HANDLE)_get_osfhandle(_fileno(d->f)), &b, 0, &got, nullptr)) d->probe_ok = 1;
  return 0;
}

/* Waits until the stream has data (or end of file); false once closed. */
bool wait_for_data(Tin *d) {
  HANDLE h = (HANDLE)_get_osfhandle(_fileno(d->f));
  if (d->console) {
    HANDLE hs[2] = {h, d->console_wake};
    scheme_park_os_thread(d->entry);
    WaitForMultipleObjectsEx(2, hs, FALSE, INFINITE, TRUE);
    scheme_unpark_os_thread(d->entry);
    return !d->status;
  }
  if (d->handle_type == FILE_TYPE_CHAR) return !d->status; /* other devices (NUL, COM1): read */
  for (;;) {
    if (d->status) return false;
    DWORD avail = 0;
    if (!PeekNamedPipe(h, nullptr, 0, nullptr, &avail, nullptr) || avail) return true;
    if (!is_nt()) {
      while (!d->entry) Sleep(1);
      if (!d->probe_sema) d->probe_sema = CreateSemaphoreA(nullptr, 0, 1, nullptr);
      d->probe_ok = 0;
      HANDLE pt = d->probe_sema ? CreateThread(nullptr, THREAD_STACK, probe_thread, d, 0, nullptr) : nullptr;
      if (pt) {
        scheme_set_os_thread_second_handle(d->entry, pt);
        WaitForSingleObject(d->probe_sema, INFINITE);
        WaitForSingleObject(pt, 100);
        TerminateThread(pt, 0);
        scheme_clear_os_thread_second_handle(d->entry);
        CloseHandle(pt);
        if (d->probe_ok) return !d->status;
      }
    }
    scheme_park_os_thread(d->entry);
    Sleep(100);
    scheme_unpark_os_thread(d->entry);
  }
}

/* The next character of the stream (CR LF as LF in text mode), EOF at an
   end of file; after a read error the status is set. False once the port
   is closed. */
bool read_char(Tin *d, int *out) {
  for (;;) {
    if (d->status) return false;
    if (stream_buffer_empty(d->f) && !wait_for_data(d)) return false;
    int c = getc(d->f);
    if (c == '\r' && d->text) {
      int n = getc(d->f);
      if (n == '\n')
        c = '\n';
      else if (n != EOF)
        ungetc(n, d->f);
    }
    if (c == 0x1A && d->console) c = EOF; /* Ctrl+Z typed at a console ends the input */
    if (c == EOF) {
      if (ferror(d->f)) {
        int e = errno;
        d->status = e ? e : 1;
      } else if (d->console) {
        Sleep(100);
        if (ctrl_flag) { /* the end of file came from Ctrl+C */
          clearerr(d->f);
          continue;
        }
      }
      if (!d->status) clearerr(d->f); /* later data can still be read */
    }
    *out = c;
    return true;
  }
}

DWORD WINAPI reader_thread(LPVOID arg) {
  Tin *d = (Tin *)arg;
  install_ctrl_handler();
  while (!d->status) {
    scheme_park_os_thread(d->entry);
    WaitForSingleObject(d->request_sema, INFINITE);
    scheme_unpark_os_thread(d->entry);
    for (;;) {
      if (d->status) return 0;
      EnterCriticalSection(&d->cs);
      int room = d->requested - d->avail;
      LeaveCriticalSection(&d->cs);
      if (room <= 0) break;
      int c;
      if (!read_char(d, &c)) return 0;
      if (d->status) {
        ReleaseSemaphore(d->ready_sema, 1, nullptr);
        return 0;
      }
      EnterCriticalSection(&d->cs);
      d->buffer[d->requested - 1 - d->avail] = c == EOF ? -1 : c;
      d->avail = d->avail + 1;
      if (d->console && stream_buffer_empty(d->f)) {
        /* A console is asked for the next line only when the program
           reads again: a read pending at the console while the program
           writes would echo over its output. The request ends here. */
        int skip = d->requested - d->avail;
        memmove(d->buffer, d->buffer + skip, d->avail * sizeof(int));
        d->requested = d->avail;
      }
      if (d->wait_state == 1) {
        ReleaseSemaphore(d->ready_sema, 1, nullptr);
        d->wait_state = -1;
      }
      LeaveCriticalSection(&d->cs);
    }
  }
  return 0;
}

/* What a port needs only once it is read, made at its first use: the
   semaphores, the stream's mode and kind, and for standard input a stream
   of its own over a copy of descriptor 0. A program that never reads its
   standard input makes none of them. Without the semaphores the port
   reads on the calling thread (direct). */
void prepare_stream(Tin *d) {
  if (d->prepared) return;
  d->prepared = 1;
  FILE *f = d->f;
  if (_fileno(f) == 0) {
    int fd = _dup(0);
    FILE *g = fd >= 0 ? _fdopen(fd, scheme_binary_mode_stdio ? "rb" : "rt") : nullptr;
    if (g) {
      SetHandleInformation((HANDLE)_get_osfhandle(fd), HANDLE_FLAG_INHERIT, 0);
      f = g;
    } else if (fd >= 0) {
      _close(fd);
    }
  }
  d->f = f;
  /* the runtime's text mode would also end the stream at a Ctrl-Z byte */
  d->text = (_setmode(_fileno(f), _O_BINARY) & _O_TEXT) != 0;
  HANDLE h = (HANDLE)_get_osfhandle(_fileno(f));
  d->handle_type = GetFileType(h);
  DWORD mode;
  d->console = d->handle_type == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
#ifdef _UCRT
  setvbuf(f, nullptr, _IONBF, 0);
#endif
  d->request_sema = CreateSemaphoreA(nullptr, 0, TBUF, nullptr);
  d->ready_sema = CreateSemaphoreA(nullptr, 0, TBUF, nullptr);
  d->console_wake = CreateSemaphoreA(nullptr, 0, TBUF, nullptr);
  if (!d->request_sema || !d->ready_sema || !d->console_wake) d->direct = 1;
}

void close_handle_if(HANDLE h) {
  if (h) CloseHandle(h);
}

/* Starts the reader; without it, reads block the caller (direct). */
void start_reader(Tin *d) {
  d->th = start_port_thread(reader_thread, d, &d->entry);
  if (!d->th) d->direct = 1;
}

int tin_char_ready(Scheme_Input_Port *ip) {
  Tin *d = (Tin *)ip->data;
  if (!d) return 1; /* closed */
  prepare_stream(d);
  if (!d->th && !d->direct) start_reader(d);
  if (d->direct) return 1;
  /* what the program wrote before it reads is on the console before the
     console is asked for input */
  if (d->console && !d->avail && !d->requested && !d->status) scheme_flush_orig_outputs();
  EnterCriticalSection(&d->cs);
  int ready = d->avail > 0 || d->status;
  if (!ready && !d->requested) {
    d->requested = TBUF;
    ReleaseSemaphore(d->request_sema, 1, nullptr);
  }
  LeaveCriticalSection(&d->cs);
  return ready;
}

int tin_get_char(Scheme_Input_Port *ip) {
  Tin *d = (Tin *)ip->data;
  prepare_stream(d);
  if (d->direct && !d->avail) {
    if (d->console) scheme_flush_orig_outputs();
    int c;
    if (read_char(d, &c) && !d->status) return c == EOF ? -1 : c;
    if (scheme_in_avail_read()) return -1;
    scheme_raise_exn(MZEXN_I_O_PORT_READ, (Scheme_Object *)ip, "error reading from file port (%e)", d->status);
  }
  if (!tin_char_ready(ip)) {
    scheme_block_on_os_port(ip);
    if (ip->closed) scheme_raise_closed_port("#<primitive:get-port-char>", (Scheme_Object *)ip, 0);
  }
  if (!d->avail) {
    if (scheme_in_avail_read()) return -1;
    scheme_raise_exn(MZEXN_I_O_PORT_READ, (Scheme_Object *)ip, "error reading from file port (%e)", d->status);
  }
  EnterCriticalSection(&d->cs);
  if (d->wait_state) {
    if (d->wait_state < 0) WaitForSingleObject(d->ready_sema, 0);
    d->wait_state = 0;
  }
  int c = d->buffer[d->requested - 1];
  d->requested = d->requested - 1;
  d->avail = d->avail - 1;
  LeaveCriticalSection(&d->cs);
  return c;
}

void tin_needs_wakeup(Scheme_Input_Port *ip, void *fds) {
  Tin *d = (Tin *)ip->data;
  if (!d) return;
  prepare_stream(d);
  if (d->direct) return; /* always ready */
  if (d->wait_state == 0) {
    EnterCriticalSection(&d->cs);
    if (d->avail > 0 || d->status) {
      ReleaseSemaphore(d->ready_sema, 1, nullptr);
      d->wait_state = -1;
    } else {
      d->wait_state = 1;
    }
    LeaveCriticalSection(&d->cs);
  }
  scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), d->ready_sema, 1);
}

void tin_close(Scheme_Input_Port *ip) {
  Tin *d = (Tin *)ip->data;
  d->status = 1;
  if (d->console_wake) ReleaseSemaphore(d->console_wake, 1, nullptr);
  if (d->request_sema) ReleaseSemaphore(d->request_sema, 1, nullptr);
  scheme_file_open_count--;
  bool ended = !d->th || WaitForSingleObject(d->th, CLOSE_WAIT_MS) == WAIT_OBJECT_0;
  if (!ended) {
    printf("have to kill reader thread\n");
    fflush(stdout);
    TerminateThread(d->th, 0);
  }
  /* A killed reader may hold the stream's lock: its stream stays open.
     Standard input never read has no stream of its own to close. */
  if (ended && (d->prepared || _fileno(d->f) != 0)) fclose(d->f);
  scheme_unregister_os_thread(d->entry);
  close_handle_if(d->th);
  close_handle_if(d->probe_sema);
  close_handle_if(d->ready_sema);
  close_handle_if(d->request_sema);
  close_handle_if(d->console_wake);
  DeleteCriticalSection(&d->cs);
  ip->data = nullptr;
  free(d);
}

/* ------------------------------------------------ threaded output port */

struct Tout {
  FILE *f;
  HANDLE th;
  HANDLE go, done;
  volatile int busy;       /* a Scheme thread is inside a write or close */
  volatile int pending;    /* the writer has a chunk to process */
  volatile long chunk_len; /* 0: flush only */
  volatile int exit_flag;
  volatile int err; /* errno of the last failed write or flush */
  int reader_gone;  /* a write met a pipe whose reader had gone */
  char chunk[TBUF];
  Scheme_Os_Thread_Node *entry;
  int direct; /* the writer did not start: chunks are written by the caller */
};

/* Writes the chunk (or flushes); a failure's errno goes to err. */
void write_chunk(Tout *d) {
  long n = d->chunk_len;
  scheme_begin_stream_write();
  bool failed = n ? fwrite(d->chunk, 1, (size_t)n, d->f) != (size_t)n : fflush(d->f) != 0;
  if (failed) {
    int e = scheme_stream_write_errno();
    d->err = e ? e : EIO;
    clearerr(d->f);
  }
}

DWORD WINAPI writer_thread(LPVOID arg) {
  Tout *d = (Tout *)arg;
  for (;;) {
    scheme_park_os_thread(d->entry);
    WaitForSingleObject(d->go, INFINITE);
    scheme_unpark_os_thread(d->entry);
    if (d->exit_flag) break;
    write_chunk(d);
    d->pending = 0;
    ReleaseSemaphore(d->done, 1, nullptr);
  }
  return 0;
}

/* Starts the writer; without it, the caller writes (direct). */
void start_writer(Tout *d) {
  d->th = start_port_thread(writer_thread, d, &d->entry);
  if (!d->th) d->direct = 1;
}

int tout_not_busy(Scheme_Object *port) {
  Tout *d = (Tout *)((Scheme_Output_Port *)port)->data;
  return !d || !d->busy;
}

int tout_not_pending(Scheme_Object *port) {
  Tout *d = (Tout *)((Scheme_Output_Port *)port)->data;
  return !d || !d->pending;
}

void tout_wakeup(Scheme_Object *port, void *fds) {
  Tout *d = (Tout *)((Scheme_Output_Port *)port)->data;
  if (d) scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), d->done, 1);
}

void clear_busy(void *data) { ((Tout *)data)->busy = 0; }

/* Waits until the writer has taken the pending chunk. An escape (a break,
   a kill) leaves the port usable again. */
void wait_for_writer(Scheme_Output_Port *op, Tout *d) {
  if (!d->pending) return;
  Scheme_Thread *volatile p = scheme_current_thread;
  Scheme_Kill_Action_Func volatile old_f = p->on_kill;
  void *volatile old_data = p->kill_data;
  Scheme_Jmp_Buf save;
  scheme_jmpbuf_copy(&save, &p->error_buf);
  p->on_kill = clear_busy;
  p->kill_data = d;
  if (scheme_setjmp(&p->error_buf)) {
    p->on_kill = old_f;
    p->kill_data = old_data;
    d->busy = 0;
    scheme_jmpbuf_copy(&p->error_buf, &save);
    scheme_longjmp(&p->error_buf, 1);
  }
  scheme_block_until(tout_not_pending, tout_wakeup, (Scheme_Object *)op, 0);
  p->on_kill = old_f;
  p->kill_data = old_data;
  scheme_jmpbuf_copy(&p->error_buf, &save);
}

bool has_line_break(const char *s, long n) {
  for (long i = 0; i < n; i++)
    if (s[i] == '\n' || s[i] == '\r') return true;
  return false;
}

/* len -1: flush only. */
void tout_write(const char *str, long offset, long len, Scheme_Output_Port *op) {
  Tout *d = (Tout *)op->data;
  if (!len || !d) return;
  if (d->busy) scheme_block_until(tout_not_busy, nullptr, (Scheme_Object *)op, 0);
  d = (Tout *)op->data;
  if (op->closed || !d) return;
  bool flush_only = len < 0;
  /* before its writer starts, only the runtime library can have written to
     the stream: a flush needs no thread */
  if (flush_only && !d->th && !d->direct) {
    fflush(d->f);
    return;
  }
  if (!d->th && !d->direct) start_writer(d);
  d->busy = 1;
  bool flush_sent = false;
  long done = 0;
  for (;;) {
    if (!d->pending) {
      if (flush_only) {
        if (flush_sent) break;
        d->chunk_len = 0;
        flush_sent = true;
      } else {
        if (done >= len) break;
        long k = len - done < TBUF ? len - done : TBUF;
        memcpy(d->chunk, str + offset + done, (size_t)k);
        d->chunk_len = k;
        done += k;
      }
      if (d->direct) {
        write_chunk(d);
      } else {
        while (WaitForSingleObject(d->done, 0) == WAIT_OBJECT_0) {}
        d->pending = 1;
        ReleaseSemaphore(d->go, 1, nullptr);
      }
    }
    wait_for_writer(op, d);
    if (d->err) {
      int e = d->err;
      d->err = 0;
      d->busy = 0;
      if (e == EPIPE) d->reader_gone = 1;
      scheme_raise_exn(MZEXN_I_O_PORT_WRITE, (Scheme_Object *)op, "error writing to file port (%e)", e);
    }
  }
  d->busy = 0;
  if (!flush_only && has_line_break(str + offset, len)) tout_write(nullptr, 0, -1, op);
}

void tout_close(Scheme_Output_Port *op) {
  Tout *d = (Tout *)op->data;
  if (!d) return;
  if (!scheme_closing_by_custodian) {
    if (d->busy) scheme_block_until(tout_not_busy, nullptr, (Scheme_Object *)op, 0);
    if (op->closed || !op->data) return;
  }
  d->busy = 1;
  d->exit_flag = 1;
  scheme_file_open_count--;
  ReleaseSemaphore(d->go, 1, nullptr);
  if (d->th && WaitForSingleObject(d->th, CLOSE_WAIT_MS) != WAIT_OBJECT_0) {
    printf("have to kill writer thread\n");
    fflush(stdout);
    TerminateThread(d->th, 0);
  }
  scheme_unregister_os_thread(d->entry);
  if (d->th) CloseHandle(d->th);
  /* A killed writer may hold the stream: then it stays open. */
  if (!d->pending) fclose(d->f);
  CloseHandle(d->go);
  CloseHandle(d->done);
  d->busy = 0;
  op->data = nullptr;
  free(d);
}

void tout_flush(Scheme_Output_Port *op) {
  if (op->data) tout_write(nullptr, 0, -1, op);
}

bool flusher_installed;

/* A write to a regular file or to the null device never waits for a
   reader: such a stream is written by the caller, and no writer starts
   (a thread start and two thread switches a chunk, for nothing). */
bool never_blocks(FILE *f) {
  HANDLE h = (HANDLE)_get_osfhandle(_fileno(f));
  DWORD type = GetFileType(h);
  if (type == FILE_TYPE_DISK) return true;
  if (type != FILE_TYPE_CHAR) return false;
  typedef LONG(WINAPI * Query)(HANDLE, void *, void *, ULONG, int);
  static Query query = (Query)(void *)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryVolumeInformationFile");
  const int FS_DEVICE_INFORMATION = 4;
  const ULONG DEVICE_NULL = 0x15;
  ULONG io_status[2], device[2]; /* the device type, its characteristics */
  return query && query(h, io_status, device, sizeof device, FS_DEVICE_INFORMATION) == 0 && device[0] == DEVICE_NULL;
}

}  // namespace

/* ------------------------------------------------------------- makers */

extern "C" Scheme_Object *scheme_make_threaded_input_port(FILE *fp, const char *name, int threaded) {
  if (!threaded) return scheme_make_named_file_input_port(fp, name);
  Tin *d = (Tin *)calloc(1, sizeof(Tin));
  if (!d) return scheme_make_named_file_input_port(fp, name);
  d->f = fp;
  InitializeCriticalSection(&d->cs);
  Scheme_Input_Port *ip = scheme_make_input_port(scheme_threaded_file_input_port_type, d, tin_get_char, nullptr,
                                                 tin_char_ready, tin_close, tin_needs_wakeup, 1);
  ip->name = copy_name(name);
  return (Scheme_Object *)ip;
}

extern "C" Scheme_Object *scheme_make_threaded_output_port(FILE *fp, int threaded) {
  if (!flusher_installed && scheme_threaded_file_output_port_type) {
    flusher_installed = true;
    scheme_set_port_flusher(scheme_threaded_file_output_port_type, tout_flush);
  }
  if (!threaded) return scheme_make_file_output_port(fp);
  Tout *d = (Tout *)calloc(1, sizeof(Tout));
  if (!d) return scheme_make_file_output_port(fp);
  d->f = fp;
  d->go = CreateSemaphoreA(nullptr, 0, TBUF, nullptr);
  d->done = CreateSemaphoreA(nullptr, 0, TBUF, nullptr);
  if (!d->go || !d->done) {
    if (d->go) CloseHandle(d->go);
    if (d->done) CloseHandle(d->done);
    free(d);
    return scheme_make_file_output_port(fp);
  }
  d->direct = never_blocks(fp);
  return (Scheme_Object *)scheme_make_output_port(scheme_threaded_file_output_port_type, d, tout_write, tout_close, 1);
}

extern "C" int scheme_threaded_output_reader_gone(Scheme_Object *port) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  if (op->kind != scheme_threaded_file_output_port_type || !op->data) return 0;
  return ((Tout *)op->data)->reader_gone;
}

extern "C" void scheme_flush_threaded_output(Scheme_Object *port) {
  Scheme_Output_Port *op = (Scheme_Output_Port *)port;
  if (op->closed || op->kind != scheme_threaded_file_output_port_type) return;
  tout_flush(op);
}
