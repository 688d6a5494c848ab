// Wait sets and the default sleep, threaded handle ports and TCP seen from
// native code: what wakes a sleep (sockets, handles, window messages, the
// wake-up semaphore), that blocked Scheme threads use no CPU, that
// collections stop the ports' OS threads, the flushing rule of threaded
// output ports, and one listener serving 100 concurrent clients.
//
// Stimuli come from OS threads of the test; every wait in the test waits
// for the event it expects, with a generous limit only against hangs.
#include <winsock2.h>
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "scheme.h"
#include "tests/support.h"

namespace {

using test_support::env;
using test_support::eval_text;
using test_support::last_error;
using test_support::process_cpu_ms;
using test_support::run;

// CPU and wall time of one wait.
struct Usage {
  double cpu0 = process_cpu_ms();
  DWORD wall0 = GetTickCount();
  double cpu() const { return process_cpu_ms() - cpu0; }
  double wall() const { return (double)(GetTickCount() - wall0); }
};
#define EXPECT_IDLE(u)                                                              \
  do {                                                                              \
    double w_ = (u).wall(), c_ = (u).cpu();                                         \
    EXPECT_GE(w_, 200.0);                                                           \
    EXPECT_LT(c_, w_ * 0.2) << "cpu " << c_ << " ms in " << w_ << " ms of waiting"; \
  } while (0)

std::set<DWORD> process_threads() {
  std::set<DWORD> ids;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 te;
  te.dwSize = sizeof te;
  if (Thread32First(snap, &te)) do {
      if (te.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(te.th32ThreadID);
      te.dwSize = sizeof te;
    } while (Thread32Next(snap, &te));
  CloseHandle(snap);
  return ids;
}

// The threads of the process now that were not among `before` (threads of
// earlier tests that end meanwhile do not count).
std::set<DWORD> threads_since(const std::set<DWORD> &before) {
  std::set<DWORD> fresh;
  for (DWORD id : process_threads())
    if (!before.count(id)) fresh.insert(id);
  return fresh;
}

// Waits up to 5 s for the threads started since `before` to end.
std::set<DWORD> threads_left_since(const std::set<DWORD> &before) {
  std::set<DWORD> fresh = threads_since(before);
  for (int i = 0; i < 500 && !fresh.empty(); i++) {
    Sleep(10);
    fresh = threads_since(before);
  }
  return fresh;
}

// Runs f(arg) on an OS thread of its own after `ms` milliseconds.
struct Later {
  void (*f)(void *);
  void *arg;
  DWORD ms;
  HANDLE th;
  static DWORD WINAPI body(LPVOID p) {
    Later *l = (Later *)p;
    Sleep(l->ms);
    l->f(l->arg);
    return 0;
  }
  Later(DWORD ms_, void (*f_)(void *), void *a) : f(f_), arg(a), ms(ms_) {
    th = CreateThread(nullptr, 0, body, this, 0, nullptr);
  }
  ~Later() {
    WaitForSingleObject(th, INFINITE);
    CloseHandle(th);
  }
};

void set_event(void *e) { SetEvent((HANDLE)e); }

struct Loopback {
  SOCKET listener = INVALID_SOCKET;
  int port = 0;
  Loopback() {
    WSADATA d;
    WSAStartup(MAKEWORD(1, 1), &d);
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(listener, (sockaddr *)&a, sizeof a);
    int len = sizeof a;
    getsockname(listener, (sockaddr *)&a, &len);
    port = ntohs(a.sin_port);
    listen(listener, 16);
  }
  ~Loopback() { closesocket(listener); }
};

void connect_to(void *port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((u_short)(intptr_t)port);
  connect(s, (sockaddr *)&a, sizeof a);
  send(s, "x", 1, 0);
  closesocket(s);
}

class OsWait : public ::testing::Test {
 protected:
  void SetUp() override { env(); }
};

// ------------------------------------------------------------ wait sets

TEST_F(OsWait, WaitSetsCountDistinctSocketsAndKeepHandlesWithTheirFlags) {
  void *fds = scheme_alloc_fd_sets(3, 0);
  void *rd = scheme_get_fd_set(fds, 0);
  scheme_fd_set_add(rd, 10);
  scheme_fd_set_add(rd, 11);
  scheme_fd_set_add(rd, 10);
  EXPECT_EQ(scheme_fd_set_socket_count(rd), 2);
  EXPECT_TRUE(scheme_fd_set_contains(rd, 11));
  scheme_fd_set_remove(rd, 10);
  EXPECT_FALSE(scheme_fd_set_contains(rd, 10));
  EXPECT_TRUE(scheme_fd_set_contains(rd, 11));
  EXPECT_EQ(scheme_fd_set_socket_count(rd), 1);
  // more than 64 sockets: the set holds 64, the rest are still counted
  for (int s = 100; s < 200; s++) scheme_fd_set_add(rd, s);
  EXPECT_EQ(scheme_fd_set_socket_count(rd), 64);
  EXPECT_FALSE(scheme_fd_set_contains(rd, 199));
  scheme_fd_set_zero(rd);
  EXPECT_EQ(scheme_fd_set_socket_count(rd), 0);

  for (int i = 0; i < 40; i++) scheme_fd_set_add_handle(rd, (void *)(intptr_t)(4 * i + 4), i & 1);
  ASSERT_EQ(scheme_fd_set_handle_count(rd), 40);
  for (int i = 0; i < 40; i++) EXPECT_EQ(scheme_fd_set_handle(rd, i), (void *)(intptr_t)(4 * i + 4));
  scheme_init_fd_sets(fds, 1);
  EXPECT_EQ(scheme_fd_set_handle_count(rd), 0);
  // the other sets are apart
  EXPECT_EQ(scheme_fd_set_handle_count(scheme_get_fd_set(fds, 1)), 0);
}

// ---------------------------------------------------------- default sleep

TEST_F(OsWait, ASleepWithNothingToWaitForReturnsAtOnce) {
  DWORD t0 = GetTickCount();
  scheme_default_sleep(0, nullptr);
  scheme_default_sleep(30.0f, nullptr);
  EXPECT_LT(GetTickCount() - t0, 1000u);
}

TEST_F(OsWait, ASleepKeepsItsTimeLimitWithAndWithoutSockets) {
  void *fds = scheme_alloc_fd_sets(3, 0);
  Usage u;
  scheme_default_sleep(0.3f, fds);
  EXPECT_GE(u.wall(), 250.0);
  EXPECT_LT(u.wall(), 10000.0);
  EXPECT_IDLE(u);

  Loopback lb;
  scheme_fd_set_add(scheme_get_fd_set(fds, 0), (int)lb.listener);
  Usage u2;
  scheme_default_sleep(0.3f, fds);
  EXPECT_GE(u2.wall(), 250.0);
  EXPECT_LT(u2.wall(), 10000.0);
  EXPECT_IDLE(u2);
}

TEST_F(OsWait, AWatchedSocketEndsTheSleep) {
  Loopback lb;
  void *fds = scheme_alloc_fd_sets(3, 0);
  scheme_fd_set_add(scheme_get_fd_set(fds, 0), (int)lb.listener);
  std::set<DWORD> before = process_threads();
  Usage u;
  {
    Later l(300, connect_to, (void *)(intptr_t)lb.port);
    scheme_default_sleep(0, fds);
  }
  EXPECT_IDLE(u);
  fd_set r;
  FD_ZERO(&r);
  FD_SET(lb.listener, &r);
  timeval zero = {0, 0};
  EXPECT_EQ(select(0, &r, nullptr, nullptr, &zero), 1);
  // the select thread has ended
  EXPECT_EQ(process_threads(), before);
}

TEST_F(OsWait, AHandleSignalledFirstEndsTheSelectThreadToo) {
  Loopback lb; /* nobody connects */
  HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  void *fds = scheme_alloc_fd_sets(3, 0);
  scheme_fd_set_add(scheme_get_fd_set(fds, 0), (int)lb.listener);
  scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), ev, 0);
  std::set<DWORD> before = process_threads();
  Usage u;
  {
    Later l(300, set_event, ev);
    scheme_default_sleep(0, fds);
  }
  EXPECT_IDLE(u);
  EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);
  EXPECT_EQ(process_threads(), before);
  CloseHandle(ev);
}

void post_release(void *sema) { ReleaseSemaphore((HANDLE)sema, 1, nullptr); }

TEST_F(OsWait, ASemaphoreThatEndsTheSleepIsPostedAgain) {
  HANDLE sema = CreateSemaphoreA(nullptr, 0, 10, nullptr);
  HANDLE other = CreateSemaphoreA(nullptr, 0, 10, nullptr);
  void *fds = scheme_alloc_fd_sets(3, 0);
  scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), other, 1);
  scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), sema, 1);
  Usage u;
  {
    Later l(300, post_release, sema);
    scheme_default_sleep(0, fds);
  }
  EXPECT_IDLE(u);
  EXPECT_EQ(WaitForSingleObject(sema, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(sema, 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(other, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(sema);
  CloseHandle(other);
}

struct Post_Target {
  DWORD thread;
};
void post_message(void *t) { PostThreadMessageA(((Post_Target *)t)->thread, WM_USER + 7, 0, 0); }

TEST_F(OsWait, AMessageMatchingTheWakeMaskEndsTheSleep) {
  MSG m;
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE); /* this thread gets its queue */
  void *fds = scheme_alloc_fd_sets(3, 0);
  scheme_fd_set_add_wake_mask(scheme_get_fd_set(fds, 0), QS_POSTMESSAGE);
  Post_Target t = {GetCurrentThreadId()};
  Usage u;
  {
    Later l(300, post_message, &t);
    scheme_default_sleep(0, fds);
  }
  EXPECT_IDLE(u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, (UINT)(WM_USER + 7));
}

void post_wake(void *) { ReleaseSemaphore((HANDLE)scheme_wake_semaphore, 1, nullptr); }

TEST_F(OsWait, TheWakeSemaphoreEndsASleepOnSocketsAndIsTaken) {
  Loopback lb;
  void *fds = scheme_alloc_fd_sets(3, 0);
  scheme_fd_set_add(scheme_get_fd_set(fds, 0), (int)lb.listener);
  Usage u;
  {
    Later l(300, post_wake, nullptr);
    scheme_default_sleep(0, fds);
  }
  EXPECT_IDLE(u);
  EXPECT_EQ(WaitForSingleObject((HANDLE)scheme_wake_semaphore, 0), (DWORD)WAIT_TIMEOUT);
}

// ------------------------------------------- Scheme threads that wait

struct Pipe {
  HANDLE r = nullptr, w = nullptr;
  Pipe() { CreatePipe(&r, &w, nullptr, 0); }
};

// A threaded input port over one fresh pipe's read end and a threaded
// output port over another's write end; the other ends stay with the test.
struct PipedPorts {
  Pipe in, out;
  Scheme_Object *ip, *op;
  PipedPorts(const char *in_name) {
    FILE *fi = _fdopen(_open_osfhandle((intptr_t)in.r, _O_RDONLY | _O_BINARY), "rb");
    FILE *fo = _fdopen(_open_osfhandle((intptr_t)out.w, _O_WRONLY | _O_BINARY), "wb");
    ip = scheme_make_threaded_input_port(fi, in_name, 1);
    op = scheme_make_threaded_output_port(fo, 1);
  }
};

void write_pipe(void *h) {
  DWORD n;
  WriteFile((HANDLE)h, "ping\n", 5, &n, nullptr);
}

// A threaded input port over a fresh pipe, bound to `name`; the pipe's
// write end is returned.
HANDLE bind_pipe_port(const char *name) {
  Pipe p;
  FILE *f = _fdopen(_open_osfhandle((intptr_t)p.r, _O_RDONLY | _O_BINARY), "rb");
  scheme_add_global(name, scheme_make_threaded_input_port(f, name, 1), env());
  return p.w;
}

TEST_F(OsWait, ThreadsBlockedOnAPipeUseNoCpuAndWakeWhenDataArrives) {
  HANDLE w = bind_pipe_port("os-pipe-in");
  ASSERT_EQ(eval_text("(define got #f)"
                      "(define reader (thread (lambda () (set! got (read-line os-pipe-in)))))"
                      "(sleep) 'ready"),
            "ready");
  Usage u;
  {
    Later l(400, write_pipe, w);
    EXPECT_EQ(eval_text("(thread-wait reader) got"), "\"ping\"");
  }
  EXPECT_IDLE(u);
  CloseHandle(w);
  EXPECT_EQ(eval_text("(list (read-char os-pipe-in) (read-char os-pipe-in))"), "(#<eof> #<eof>)");
  EXPECT_EQ(eval_text("(close-input-port os-pipe-in) 'closed"), "closed");
}

TEST_F(OsWait, AThreadBlockedInTcpAcceptUsesNoCpu) {
  ASSERT_EQ(eval_text("(define os-port 0)"
                      "(define os-listener (let loop ((port (+ 43100 (modulo (current-milliseconds) 1000))))"
                      "  (with-handlers ((exn:i/o:tcp? (lambda (e) (loop (+ port 1)))))"
                      "    (let ((l (tcp-listen port))) (set! os-port port) l))))"
                      "(define accepted #f)"
                      "(define server (thread (lambda () (let-values (((i o) (tcp-accept os-listener)))"
                      "  (set! accepted (read-char i)) (close-input-port i) (close-output-port o)))))"
                      "(sleep) 'ready"),
            "ready");
  long port = 0;
  scheme_get_int_val(scheme_lookup_global(scheme_intern_symbol("os-port"), env()), &port);
  Usage u;
  {
    Later l(400, connect_to, (void *)(intptr_t)port);
    EXPECT_EQ(eval_text("(thread-wait server) accepted"), "#\\x");
  }
  EXPECT_IDLE(u);
  EXPECT_EQ(eval_text("(tcp-close os-listener) 'closed"), "closed");
}

// ----------------------------------------------- collections and ports

HANDLE gc_in_writer, gc_in_reader;
DWORD left_in_pipe = (DWORD)-1;
GC_hook_proc saved_start;

DWORD pipe_bytes(HANDLE r) {
  DWORD avail = 0;
  PeekNamedPipe(r, nullptr, 0, nullptr, &avail, nullptr);
  return avail;
}

// Data arriving during a collection stays in the pipe: the reader, waiting
// for it, does not run before the collection ends.
void feeding_start_hook() {
  if (saved_start) saved_start();
  DWORD n = 0;
  WriteFile(gc_in_writer, "x", 1, &n, nullptr);
  Sleep(300); /* the reader polls every 100 ms */
  left_in_pipe = pipe_bytes(gc_in_reader);
}

TEST_F(OsWait, PortThreadsStartAtFirstUseAndStopForCollections) {
  std::set<DWORD> before = process_threads();
  PipedPorts ports("gc-in");
  Pipe &in = ports.in, &out = ports.out;
  Scheme_Object *ip = ports.ip, *op = ports.op;
  scheme_add_global("gc-in", ip, env());
  scheme_add_global("gc-out", op, env());
  // nothing started yet, not even by a flush or a collection
  EXPECT_EQ(eval_text("(flush-output gc-out) (collect-garbage) 'flushed"), "flushed");
  EXPECT_TRUE(threads_since(before).empty());
  EXPECT_EQ(eval_text("(char-ready? gc-in)"), "#f");
  EXPECT_EQ(threads_since(before).size(), 1u);
  EXPECT_EQ(eval_text("(display \"before\" gc-out) (newline gc-out) 'written"), "written");
  EXPECT_EQ(threads_since(before).size(), 2u);
  gc_in_writer = in.w;
  gc_in_reader = in.r;
  left_in_pipe = (DWORD)-1;
  saved_start = GC_collect_start_hook;
  GC_collect_start_hook = feeding_start_hook;
  GC_collect_now();
  GC_collect_start_hook = saved_start;
  EXPECT_EQ(left_in_pipe, 1u);
  // and they go on afterwards
  EXPECT_EQ(eval_text("(read-char gc-in)"), "#\\x");
  EXPECT_EQ(eval_text("(display \"after\" gc-out) (newline gc-out) 'written"), "written");
  char buf[16];
  DWORD n = 0;
  std::string got;
  while (got.size() < 13 && ReadFile(out.r, buf, sizeof buf, &n, nullptr) && n) got.append(buf, n);
  EXPECT_EQ(got, "before\nafter\n");
  EXPECT_EQ(eval_text("(close-input-port gc-in) (close-output-port gc-out) 'closed"), "closed");
  // the closed ports' threads are gone
  EXPECT_TRUE(threads_left_since(before).empty());
  CloseHandle(in.w);
  CloseHandle(out.r);
}

// Ports closed before their first use never had a thread.
TEST_F(OsWait, PortsClosedUnusedCloseTheirStreams) {
  std::set<DWORD> before = process_threads();
  PipedPorts ports("unused-in");
  Pipe &in = ports.in, &out = ports.out;
  Scheme_Object *ip = ports.ip, *op = ports.op;
  scheme_close_input_port(ip);
  scheme_close_output_port(op);
  EXPECT_TRUE(threads_since(before).empty());
  // both ends are closed: the other ends see a broken pipe and an end of file
  DWORD n = 0;
  char c;
  EXPECT_FALSE(WriteFile(in.w, "x", 1, &n, nullptr));
  EXPECT_FALSE(ReadFile(out.r, &c, 1, &n, nullptr));
  CloseHandle(in.w);
  CloseHandle(out.r);
}

// The handle a new object would get: the lowest free one, so it changes
// exactly when handles were opened or closed in between.
HANDLE next_handle() {
  HANDLE h = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  CloseHandle(h);
  return h;
}

// A port over standard input opens nothing until it is read (it made three
// semaphores and a stream of its own at once, in every program); read, it
// has its own stream over descriptor 0, folds CR LF and meets the end, and
// closed it gives back all it opened.
TEST_F(OsWait, StandardInputOpensNothingUntilRead) {
  Pipe in;
  DWORD n = 0;
  WriteFile(in.w, "a\r\nb", 4, &n, nullptr);
  CloseHandle(in.w);
  int saved = _dup(0);
  int fd = _open_osfhandle((intptr_t)in.r, _O_RDONLY | _O_TEXT);
  ASSERT_EQ(_dup2(fd, 0), 0);
  _close(fd);
  HANDLE before = next_handle();
  Scheme_Object *ip = scheme_make_threaded_input_port(stdin, "STDIN", 1);
  EXPECT_EQ(next_handle(), before);
  scheme_add_global("test-stdin", ip, env());
  EXPECT_EQ(eval_text("(list (read-line test-stdin) (read-line test-stdin) (read-line test-stdin))"),
            "(\"a\" \"b\" #<eof>)");
  EXPECT_NE(next_handle(), before);
  scheme_close_input_port(ip);
  EXPECT_EQ(next_handle(), before);
  _dup2(saved, 0);
  _close(saved);
}

// ---------------------------------------------- threaded output ports

TEST_F(OsWait, AThreadedOutputPortFlushesAfterLineBreaksOnly) {
  Pipe out;
  FILE *fo = _fdopen(_open_osfhandle((intptr_t)out.w, _O_WRONLY | _O_BINARY), "wb");
  Scheme_Object *op = scheme_make_threaded_output_port(fo, 1);
  scheme_write_string("abc", 3, op);
  EXPECT_EQ(pipe_bytes(out.r), 0u);
  scheme_write_string("d\r", 2, op);
  EXPECT_EQ(pipe_bytes(out.r), 5u);
  scheme_write_string("e", 1, op);
  EXPECT_EQ(pipe_bytes(out.r), 5u);
  scheme_flush_output_port(op);
  EXPECT_EQ(pipe_bytes(out.r), 6u);
  // more than one chunk, in order
  std::string big;
  for (int i = 0; i < 1700; i++) big += (char)('a' + i % 26);
  big += '\n';
  scheme_write_string(big.data(), (long)big.size(), op);
  std::string got;
  char buf[4096];
  DWORD n;
  while (got.size() < 6 + big.size() && ReadFile(out.r, buf, sizeof buf, &n, nullptr) && n) got.append(buf, n);
  EXPECT_EQ(got, "abcd\re" + big);
  scheme_close_output_port(op);
  CloseHandle(out.r);
}

TEST_F(OsWait, ClosingAPortWhoseReaderWaitsOnASilentPipeIsQuick) {
  Pipe in;
  FILE *fi = _fdopen(_open_osfhandle((intptr_t)in.r, _O_RDONLY | _O_BINARY), "rb");
  Scheme_Object *ip = scheme_make_threaded_input_port(fi, "silent", 1);
  EXPECT_FALSE(scheme_char_ready(ip)); /* the reader now waits for data */
  DWORD t0 = GetTickCount();
  scheme_close_input_port(ip);
  EXPECT_LT(GetTickCount() - t0, 2000u);
  CloseHandle(in.w);
}

// ------------------------------------------------------------- TCP

// The server gives each connection a thread that echoes until end of
// file; every client connects first, then all send at once.
TEST_F(OsWait, OneListenerServesAHundredConcurrentClients) {
  int sockets_before = scheme_tcp_open_socket_count();
  ASSERT_EQ(
      eval_text(
          "(define echo-port 0)"
          "(define echo-listener (let loop ((port (+ 44100 (modulo (current-milliseconds) 1000))))"
          "  (with-handlers ((exn:i/o:tcp? (lambda (e) (loop (+ port 1)))))"
          "    (let ((l (tcp-listen port 128))) (set! echo-port port) l))))"
          "(define (drain in) (let ((o (open-output-string)))"
          "  (let loop () (let ((c (read-char in))) (if (eof-object? c) (get-output-string o) (begin (write-char c o) (loop)))))))"
          "(define server-ports '())"
          "(define server (thread (lambda () (let loop ((k 0)) (if (< k 100)"
          "  (let-values (((i o) (tcp-accept echo-listener)))"
          "    (set! server-ports (cons i (cons o server-ports)))"
          "    (thread (lambda () (display (drain i) o) (close-output-port o) (close-input-port i) (semaphore-post handled)))"
          "    (loop (+ k 1))))))))"
          "(define connected (make-semaphore)) (define go (make-semaphore)) (define finished (make-semaphore))"
          "(define handled (make-semaphore))"
          "(define (count-true l) (if (null? l) 0 (+ (if (car l) 1 0) (count-true (cdr l)))))"
          "(define results '()) (define client-ports '())"
          "(define (client n) (thread (lambda ()"
          "  (let-values (((i o) (tcp-connect \"127.0.0.1\" echo-port)))"
          "    (set! client-ports (cons i (cons o client-ports)))"
          "    (semaphore-post connected) (semaphore-wait go)"
          "    (let ((text (string-append (number->string n) \":\" (make-string (+ 100 (* n 37)) (integer->char (+ 97 (modulo n 26)))))))"
          "      (display text o) (close-output-port o)"
          "      (let ((back (drain i))) (close-input-port i)"
          "        (set! results (cons (equal? back text) results))))"
          "    (semaphore-post finished)))))"
          "(let loop ((n 0)) (if (< n 100) (begin (client n) (loop (+ n 1)))))"
          "(let loop ((n 0)) (if (< n 100) (begin (semaphore-wait connected) (loop (+ n 1)))))"
          "'connected"),
      "connected");
  // 100 client sockets, 100 accepted ones (or on their way) and the listener
  EXPECT_GE(scheme_tcp_open_socket_count() - sockets_before, 101);
  EXPECT_EQ(eval_text("(let loop ((n 0)) (if (< n 100) (begin (semaphore-post go) (loop (+ n 1)))))"
                      "(let loop ((n 0)) (if (< n 100) (begin (semaphore-wait finished) (loop (+ n 1)))))"
                      "(thread-wait server)"
                      "(let loop ((n 0)) (if (< n 100) (begin (semaphore-wait handled) (loop (+ n 1)))))"
                      "(list (length results) (count-true results) (length client-ports) (length server-ports))"),
            "(100 100 200 200)");
  // every port of both sides is closed: only the listener's socket is left
  EXPECT_EQ(
      eval_text(
          "(let ((closed 0))"
          "  (for-each (lambda (p) (with-handlers ((exn:i/o:port:closed? (lambda (e) (set! closed (+ closed 1)))))"
          "    (if (input-port? p) (read-char p) (write-char #\\x p))))"
          "   (append client-ports server-ports))"
          "  closed)"),
      "400");
  EXPECT_EQ(scheme_tcp_open_socket_count() - sockets_before, 1);
  EXPECT_EQ(eval_text("(tcp-close echo-listener) 'closed"), "closed");
  EXPECT_EQ(scheme_tcp_open_socket_count(), sockets_before);
}

}  // namespace
