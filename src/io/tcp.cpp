/* TCP: tcp-connect, tcp-listen, tcp-accept, tcp-accept-ready?, tcp-close,
   tcp-listener?, tcp-addresses, and the connection ports. All sockets are
   non-blocking; a thread that would block waits through the scheduler.
   Bytes written go to a connection's sender, an OS thread that sends them
   as they come, in as large pieces as have gathered. */
#include <winsock2.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "io/tcp.h"
#include "core/custodian.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/string.h"
#include "io/port.h"
#include "io/threaded_port.h"
#include "io/wait_set.h"

namespace {

/* A connection's receive buffer starts at the first size and grows to the
   largest as soon as a receive fills what it asked for: every call to the
   system costs far more than the bytes it moves, so a connection that
   streams takes them in large pieces at once, and one that talks keeps a
   small buffer. */
const int TCP_FIRST_BUFFER = 65536;
const int TCP_LARGEST_BUFFER = 1 << 20;

/* The system's buffers of a connection, each way: large from the start,
   so that a fresh connection does not move its first megabytes in small
   steps while the system would be enlarging them (the system takes the
   memory only for bytes in flight). */
const int TCP_SYSTEM_BUFFER = 1 << 20;

struct Tcp_Sender;

/* Shared by the two ports of a connection. */
struct Tcp_Connection {
  short refcount; /* one per open port */
  char *buffer;   /* pointer-free, `size` bytes */
  int size;
  int pos, len; /* unread bytes: buffer[pos..len) */
  bool filled;  /* the last receive took all it asked for */
  bool drained; /* the last receive found the socket empty */
  short eof;
  int s;
  Tcp_Sender *sender; /* C heap; nullptr: writes are sent directly */
  /* Manual-reset event the system sets when bytes or the end arrive, so
     that a waiting reader sleeps on a handle instead of a select; reset
     only right before the socket is polled, so no arrival is missed.
     nullptr: readers wait on the socket. */
  HANDLE readable;
};

/* Bytes a sender holds: a ring starts small and grows fourfold each time
   a writer fills it, up to the largest (a few steps, as each step costs a
   round of waits while a fresh connection streams). */
const int SENDER_FIRST_RING = 65536;
const int SENDER_LARGEST_RING = 1 << 20;
const int SENDER_RING_GROWTH = 4;
const DWORD SENDER_LOCK_SPIN = 4000; /* a few microseconds: one hand-over */
const DWORD SENDER_STACK = 65536;
const DWORD SENDER_EXIT_WAIT_MS = 5000;

/* The sending half of a connection, in the C heap (it holds no Scheme
   value, so its OS thread never touches collected memory). The pending
   bytes are ring[start..start+count) modulo size; the thread alone moves
   start, the writer alone appends, both under lock; the thread reads the
   ring outside the lock only while in_send. The writer may replace the
   ring (to grow it) at any time; a ring replaced while in_send waits in
   `retired` until that send returns, and the thread frees it. Events
   cost a trip to the system, so they are signalled only to a side that
   waits: `work` when the thread is
   idle, `room` when the writer is waiting (reset when the writer starts
   to wait, set again once it can go on: room, an error or the end). Once
   closing, the thread sends what is left, shuts the sending side down,
   closes the socket when close_socket is set, and ends. */
struct Tcp_Sender {
  CRITICAL_SECTION lock;
  HANDLE work; /* auto-reset: bytes or closing to look at */
  HANDLE room; /* manual-reset */
  HANDLE thread;
  SOCKET s;
  char *ring;
  char *retired; /* nullptr, or a replaced ring the thread still reads */
  int size, start, count;
  int largest; /* the ring grows up to this size */
  bool in_send;
  int error; /* of a failed send; what is pending is dropped */
  bool closing, close_socket, finished;
  bool idle, writer_waiting;
  Tcp_Sender *next; /* every sender not yet reaped */
};

/* ------------------------------------------------------ Winsock start-up */

bool winsock_started;

Tcp_Sender *senders;

void finish_senders();

/* Open sockets, closed at exit; 0 marks a free entry. */
SOCKET *open_sockets;
int open_socket_room;

/* Set once the process has begun to exit and its sockets are closed. */
volatile bool closed_at_exit;

void close_open_sockets() {
  finish_senders();
  closed_at_exit = true;
  for (int i = 0; i < open_socket_room; i++)
    if (open_sockets[i]) closesocket(open_sockets[i]);
  open_socket_room = 0;
  if (winsock_started) WSACleanup();
  winsock_started = false;
}

/* A Scheme thread that finds its socket gone because the process is
   exiting (the flushing at exit can still run threads) waits for the end
   instead of reporting an error. */
void wait_if_exiting() {
  while (closed_at_exit) scheme_thread_block(1.0f);
}

void ensure_winsock(const char *name) {
  if (winsock_started) return;
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data))
    scheme_raise_exn(MZEXN_MISC_UNSUPPORTED, "%s: not supported on this machine (no winsock driver)", name);
  winsock_started = true;
  atexit(close_open_sockets);
}

void remember_socket(SOCKET s) {
  for (int i = 0; i < open_socket_room; i++)
    if (!open_sockets[i]) {
      open_sockets[i] = s;
      return;
    }
  int room = open_socket_room ? open_socket_room * 2 : 32;
  SOCKET *a = (SOCKET *)scheme_malloc_atomic(sizeof(SOCKET) * room);
  memset(a, 0, sizeof(SOCKET) * room);
  if (open_socket_room) memcpy(a, open_sockets, sizeof(SOCKET) * open_socket_room);
  a[open_socket_room] = s;
  open_sockets = a;
  open_socket_room = room;
}

void forget_socket(SOCKET s) {
  for (int i = 0; i < open_socket_room; i++)
    if (open_sockets[i] == s) {
      open_sockets[i] = 0;
      return;
    }
}

void set_nonblocking(SOCKET s) {
  u_long on = 1;
  ioctlsocket(s, FIONBIO, &on);
}

/* Zero-timeout select: 1 when the socket is in the first set, -1 when
   only in the exception set, 0 when neither. */
int poll_socket(int s, bool write) {
  fd_set a, e;
  FD_ZERO(&a);
  FD_ZERO(&e);
  FD_SET((SOCKET)s, &a);
  FD_SET((SOCKET)s, &e);
  timeval zero = {0, 0};
  int r = select(0, write ? nullptr : &a, write ? &a : nullptr, &e, &zero);
  if (r == SOCKET_ERROR) return -1;
  if (FD_ISSET((SOCKET)s, &a)) return 1;
  if (FD_ISSET((SOCKET)s, &e)) return -1;
  return 0;
}

int socket_of_fixnum(Scheme_Object *o) { return (int)SCHEME_INT_VAL(o); }

void add_to_sets(int s, void *fds, int first) {
  scheme_fd_set_add(scheme_get_fd_set(fds, first), s);
  scheme_fd_set_add(scheme_get_fd_set(fds, 2), s);
}

int socket_error_code(int s) {
  int e = 0;
  int len = sizeof e;
  if (getsockopt((SOCKET)s, SOL_SOCKET, SO_ERROR, (char *)&e, &len) || !e) e = WSAGetLastError();
  return e;
}

/* ------------------------------------------------------------ senders */

/* Whether a writer can hand over bytes now (or learn why not); under lock. */
bool can_take(Tcp_Sender *d) { return d->count < d->size || d->size < d->largest || d->error || d->finished; }

DWORD WINAPI sender_thread(void *arg) {
  Tcp_Sender *d = (Tcp_Sender *)arg;
  int piece = SENDER_LARGEST_RING;
  EnterCriticalSection(&d->lock);
  for (;;) {
    if (d->count == 0 || d->error) {
      if (d->closing) break;
      d->idle = true;
      LeaveCriticalSection(&d->lock);
      WaitForSingleObject(d->work, INFINITE);
      EnterCriticalSection(&d->lock);
      continue;
    }
    int n = d->count < d->size - d->start ? d->count : d->size - d->start;
    if (n > piece) n = piece;
    const char *from = d->ring + d->start;
    d->in_send = true;
    LeaveCriticalSection(&d->lock);
    int sent = send(d->s, from, n, 0);
    int e = sent == SOCKET_ERROR ? WSAGetLastError() : 0;
    bool full = false;
    if (e == WSAEWOULDBLOCK || e == WSAEINPROGRESS || e == WSAEINTR || sent == 0) {
      full = true;
      e = 0;
      sent = 0;
    } else if (e == WSAEMSGSIZE && n > 1) {
      piece = n / 2;
      e = 0;
      sent = 0;
    }
    EnterCriticalSection(&d->lock);
    d->in_send = false;
    free(d->retired);
    d->retired = nullptr;
    if (sent > 0) {
      d->start = (d->start + sent) % d->size;
      d->count -= sent;
    } else if (e || closed_at_exit) {
      d->error = e ? e : WSAENOTSOCK;
      d->count = 0;
    }
    if (d->writer_waiting && can_take(d)) {
      d->writer_waiting = false;
      SetEvent(d->room);
    }
    if (full) {
      /* the peer is behind: wait until the socket takes more (a while
         at most, so that closing at exit is seen) */
      LeaveCriticalSection(&d->lock);
      fd_set w, x;
      FD_ZERO(&w);
      FD_ZERO(&x);
      FD_SET(d->s, &w);
      FD_SET(d->s, &x);
      timeval t = {0, 100000};
      select(0, nullptr, &w, &x, &t);
      EnterCriticalSection(&d->lock);
    }
  }
  if (!d->error) shutdown(d->s, 1 /* sending */);
  if (d->close_socket) closesocket(d->s);
  d->finished = true;
  SetEvent(d->room);
  LeaveCriticalSection(&d->lock);
  return 0;
}

void free_sender(Tcp_Sender *d) {
  CloseHandle(d->thread);
  CloseHandle(d->work);
  CloseHandle(d->room);
  DeleteCriticalSection(&d->lock);
  free(d->ring);
  free(d->retired);
  free(d);
}

/* Frees the senders whose threads have ended. */
void reap_senders() {
  for (Tcp_Sender **at = &senders; *at;) {
    Tcp_Sender *d = *at;
    if (d->finished && WaitForSingleObject(d->thread, 0) == WAIT_OBJECT_0) {
      *at = d->next;
      free_sender(d);
    } else {
      at = &d->next;
    }
  }
}

/* At exit: every sender gets a while to send what it holds. */
void finish_senders() {
  for (Tcp_Sender *d = senders; d; d = d->next) {
    EnterCriticalSection(&d->lock);
    d->closing = true;
    SetEvent(d->work);
    LeaveCriticalSection(&d->lock);
  }
  DWORD start = GetTickCount();
  for (Tcp_Sender *d = senders; d; d = d->next) {
    DWORD spent = GetTickCount() - start;
    WaitForSingleObject(d->thread, spent < SENDER_EXIT_WAIT_MS ? SENDER_EXIT_WAIT_MS - spent : 0);
  }
}

/* A sender for socket s, or nullptr when the system gives no thread. */
Tcp_Sender *start_sender(SOCKET s) {
  reap_senders();
  Tcp_Sender *d = (Tcp_Sender *)calloc(1, sizeof(Tcp_Sender));
  if (!d) return nullptr;
  d->size = SENDER_FIRST_RING;
  d->largest = SENDER_LARGEST_RING;
  d->ring = (char *)malloc(d->size);
  d->work = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  d->room = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  d->s = s;
  /* the writer takes the lock for every piece it hands over; a thread
     that slept on it each time would wait for the writer to stop */
  InitializeCriticalSectionAndSpinCount(&d->lock, SENDER_LOCK_SPIN);
  if (d->ring && d->work && d->room) d->thread = CreateThread(nullptr, SENDER_STACK, sender_thread, d, 0, nullptr);
  if (!d->thread) {
    if (d->work) CloseHandle(d->work);
    if (d->room) CloseHandle(d->room);
    DeleteCriticalSection(&d->lock);
    free(d->ring);
    free(d);
    return nullptr;
  }
  d->next = senders;
  senders = d;
  return d;
}

/* A full ring grows, its bytes moved to the front; under lock. */
void grow_ring(Tcp_Sender *d) {
  if (d->count < d->size || d->size >= d->largest) return;
  int size = d->size * SENDER_RING_GROWTH < d->largest ? d->size * SENDER_RING_GROWTH : d->largest;
  char *bigger = (char *)malloc(size);
  if (!bigger) {
    d->largest = d->size; /* the writer waits for room instead */
    return;
  }
  int first = d->size - d->start;
  memcpy(bigger, d->ring + d->start, (size_t)first);
  memcpy(bigger + first, d->ring, (size_t)(d->count - first));
  if (d->in_send && !d->retired)
    d->retired = d->ring; /* the ring the thread's send reads */
  else
    free(d->ring);
  d->ring = bigger;
  d->start = 0;
  d->size = size;
}

/* Takes up to len bytes into the ring; the count taken, 0 when full. */
long sender_take(Tcp_Sender *d, const char *s, long len, int *error) {
  EnterCriticalSection(&d->lock);
  long k = 0;
  *error = d->error;
  if (!d->error && !d->finished) {
    if (d->count + len > d->size) grow_ring(d);
    long free_bytes = d->size - d->count;
    k = len < free_bytes ? len : free_bytes;
    int end = (d->start + d->count) % d->size;
    long first = k < d->size - end ? k : d->size - end;
    memcpy(d->ring + end, s, (size_t)first);
    memcpy(d->ring, s + first, (size_t)(k - first));
    d->count += (int)k;
    if (k && d->idle) {
      d->idle = false;
      SetEvent(d->work);
    }
  }
  LeaveCriticalSection(&d->lock);
  return k;
}

Tcp_Sender *sender_of(Scheme_Object *port) { return ((Tcp_Connection *)SCHEME_OUTPORT(port)->data)->sender; }

int sender_has_room(Scheme_Object *port) {
  Scheme_Output_Port *op = SCHEME_OUTPORT(port);
  Tcp_Sender *d = sender_of(port);
  if (op->closed) return 1;
  EnterCriticalSection(&d->lock);
  int r = can_take(d);
  LeaveCriticalSection(&d->lock);
  return r;
}

/* The writer is about to wait for room: from now on the thread signals. */
void sender_await_room(Tcp_Sender *d) {
  EnterCriticalSection(&d->lock);
  if (!d->writer_waiting && !can_take(d)) {
    ResetEvent(d->room);
    d->writer_waiting = true;
  }
  LeaveCriticalSection(&d->lock);
}

void sender_room_wakeup(Scheme_Object *port, void *fds) {
  scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), sender_of(port)->room, 0);
}

/* The output side is done: the sender sends what is left and shuts the
   sending side down; with close_socket it also closes the socket. */
void close_sender(Tcp_Sender *d, bool close_socket) {
  EnterCriticalSection(&d->lock);
  d->closing = true;
  if (close_socket) {
    if (d->finished)
      closesocket(d->s);
    else
      d->close_socket = true;
  }
  SetEvent(d->work);
  LeaveCriticalSection(&d->lock);
  /* not waiting for the thread to end: under this system an ending
     thread costs milliseconds; it is reaped later, or waited for at exit */
}

/* ----------------------------------------------------- connection ports */

Tcp_Connection *conn_of(void *port, bool output) {
  return (Tcp_Connection *)(output ? SCHEME_OUTPORT(port)->data : SCHEME_INPORT(port)->data);
}

void release_connection(Tcp_Connection *c) {
  if (--c->refcount > 0) return;
  if (c->readable) {
    WSAEventSelect((SOCKET)c->s, nullptr, 0);
    CloseHandle(c->readable);
    c->readable = nullptr;
  }
  forget_socket((SOCKET)c->s);
  if (c->sender)
    close_sender(c->sender, true); /* the socket closes once the pending bytes are out */
  else
    closesocket((SOCKET)c->s);
  c->s = -1;
}

/* One receive into dest without waiting: the byte count, 0 at the end,
   SOCKET_ERROR (with the error) otherwise. A socket that the last receive
   found empty is not asked again until its event says something came:
   that receive came after the reset and re-armed the event, so a later
   arrival or the end sets it again. (After a receive that gave bytes, the
   event does not tell reliably whether the end came with them.) */
int receive(Tcp_Connection *c, char *dest, int want, int *error) {
  if (c->drained && c->readable && WaitForSingleObject(c->readable, 0) == WAIT_TIMEOUT) {
    *error = WSAEWOULDBLOCK;
    return SOCKET_ERROR;
  }
  int n;
  if (c->readable) ResetEvent(c->readable); /* before the receive: an arrival after it sets it again */
  do {
    n = recv((SOCKET)c->s, dest, want, 0);
  } while (n == SOCKET_ERROR && (*error = WSAGetLastError()) == WSAEINTR);
  c->drained = n == SOCKET_ERROR && *error == WSAEWOULDBLOCK;
  c->filled = n == want;
  if (n == 0) c->eof = 1;
  return n;
}

/* A connection whose last receive took all it asked for is streaming, as
   is one whose reader waits for at least a buffer's worth at once
   (`large_read`): its empty buffer grows to the largest size, so that the
   first receive takes what gathered. Never from a readiness test,
   which runs inside the scheduler and must not allocate. The new pages
   are touched first: the system fills untouched pages several times more
   slowly than the program does. */
void grow_buffer(Tcp_Connection *c, bool large_read) {
  if (!(c->filled || large_read) || c->size >= TCP_LARGEST_BUFFER || c->pos < c->len) return;
  c->buffer = (char *)scheme_malloc_atomic(TCP_LARGEST_BUFFER);
  memset(c->buffer, 0, TCP_LARGEST_BUFFER);
  c->size = TCP_LARGEST_BUFFER;
  c->pos = c->len = 0;
  c->filled = false;
}

/* Takes what the socket holds into the empty buffer without waiting, as
   receive does. */
int fill_buffer(Tcp_Connection *c, int *error) {
  int n = receive(c, c->buffer, c->size, error);
  if (n > 0) {
    c->pos = 0;
    c->len = n;
  }
  return n;
}

/* Ready when bytes are buffered or the socket gives some now; a receive
   is the readiness test, so that a ready socket costs one call, not two
   (and a blocked reader's socket, found empty, costs only a look at its
   event). */
int tcp_char_ready(Scheme_Input_Port *ip) {
  Tcp_Connection *c = (Tcp_Connection *)ip->data;
  if (c->pos < c->len || c->eof || ip->closed || c->s < 0) return 1;
  int e = 0;
  int n = fill_buffer(c, &e);
  if (n != SOCKET_ERROR) return 1;
  return e != WSAEWOULDBLOCK; /* an error is left to the reader, which reports it */
}

void tcp_needs_wakeup(Scheme_Input_Port *ip, void *fds) {
  Tcp_Connection *c = (Tcp_Connection *)ip->data;
  if (c->s < 0) return;
  if (c->readable)
    scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), c->readable, 0);
  else
    add_to_sets(c->s, fds, 0);
}

int tcp_get_char(Scheme_Input_Port *ip) {
  Tcp_Connection *c = (Tcp_Connection *)ip->data;
  for (;;) {
    if (c->eof) return -1;
    if (c->pos < c->len) return (unsigned char)c->buffer[c->pos++];
    int e = 0;
    grow_buffer(c, false);
    int n = fill_buffer(c, &e);
    if (n > 0) continue;
    if (n == 0) return -1;
    if (e == WSAEWOULDBLOCK) {
      if (scheme_in_avail_read()) return -1;
      scheme_block_on_os_port(ip);
      if (ip->closed) scheme_raise_closed_port("#<primitive:get-port-char>", (Scheme_Object *)ip, 0);
      continue;
    }
    if (scheme_in_avail_read()) return -1;
    wait_if_exiting();
    scheme_raise_exn(MZEXN_I_O_PORT_READ, (Scheme_Object *)ip, "tcp-read: error reading (%e)", e);
  }
}

/* Up to n buffered bytes into dest; the count. */
long take_buffered(Tcp_Connection *c, char *dest, long n) {
  long k = c->len - c->pos;
  if (k > n) k = n;
  if (k <= 0) return 0;
  memcpy(dest, c->buffer + c->pos, (size_t)k);
  c->pos += (int)k;
  return k;
}

/* The buffered bytes, then what the socket has now (it never blocks): a
   request as long as the buffer is received in place, a shorter one
   through the buffer, which may take more than asked for the next reads.
   Errors are left to the character reader, which reports them. */
long tcp_block_read(Scheme_Input_Port *ip, char *buffer, long n, int avail) {
  Tcp_Connection *c = (Tcp_Connection *)ip->data;
  long k = take_buffered(c, buffer, n);
  if (k < n && !c->eof && c->s >= 0 && !ip->closed) {
    grow_buffer(c, !avail && n - k >= c->size);
    if (n - k >= c->size) {
      int want = n - k > 0x7FFFFFFF ? 0x7FFFFFFF : (int)(n - k);
      int e = 0;
      int got = receive(c, buffer + k, want, &e);
      if (got > 0) k += got;
    } else {
      int e = 0;
      if (fill_buffer(c, &e) > 0) k += take_buffered(c, buffer + k, n - k);
    }
  }
  return k;
}

void tcp_close_input(Scheme_Input_Port *ip) {
  Tcp_Connection *c = (Tcp_Connection *)ip->data;
  if (c->s >= 0) shutdown((SOCKET)c->s, 0 /* receiving */);
  release_connection(c);
}

int tcp_writable(Scheme_Object *port) {
  Scheme_Output_Port *op = SCHEME_OUTPORT(port);
  Tcp_Connection *c = (Tcp_Connection *)op->data;
  if (op->closed || c->s < 0) return 1;
  return poll_socket(c->s, true) != 0;
}

void tcp_write_wakeup(Scheme_Object *port, void *fds) {
  Tcp_Connection *c = (Tcp_Connection *)SCHEME_OUTPORT(port)->data;
  if (c->s >= 0) add_to_sets(c->s, fds, 1);
}

void raise_write_error(Scheme_Output_Port *op, int e) {
  wait_if_exiting();
  scheme_raise_exn(MZEXN_I_O_PORT_WRITE, (Scheme_Object *)op, "tcp-write: error writing (%e)", e);
}

/* Hands len bytes to the sender (avail: returns after the first bytes
   taken); waits while its ring is full. */
long sender_send(Scheme_Output_Port *op, const char *s, long len, bool avail) {
  Tcp_Sender *d = ((Tcp_Connection *)op->data)->sender;
  long total = 0;
  while (len > 0) {
    int e;
    long k = sender_take(d, s, len, &e);
    if (e) raise_write_error(op, e);
    if (k > 0) {
      s += k;
      len -= k;
      total += k;
      if (avail) return total;
      continue;
    }
    if (d->finished) raise_write_error(op, WSAENOTSOCK);
    sender_await_room(d);
    scheme_block_until(sender_has_room, sender_room_wakeup, (Scheme_Object *)op, 0);
    if (op->closed) scheme_raise_closed_port("#<primitive:write-port-string>", (Scheme_Object *)op, 1);
  }
  return total;
}

/* Sends len bytes (avail: returns after the first bytes taken). */
long tcp_send(Scheme_Output_Port *op, const char *s, long len, bool avail) {
  Tcp_Connection *c = (Tcp_Connection *)op->data;
  if (c->sender) return sender_send(op, s, len, avail);
  long total = 0;
  while (len > 0) {
    int sent;
    do {
      sent = send((SOCKET)c->s, s, (int)len, 0);
    } while (sent == SOCKET_ERROR && WSAGetLastError() == WSAEINTR);
    if (sent > 0) {
      s += sent;
      len -= sent;
      total += sent;
      if (avail) return total;
      continue;
    }
    int e = sent == 0 ? WSAEWOULDBLOCK : WSAGetLastError();
    if (e == WSAEMSGSIZE && len > 1) {
      long half = len / 2;
      total += tcp_send(op, s, half, false);
      return total + tcp_send(op, s + half, len - half, false);
    }
    if (e == WSAEWOULDBLOCK || e == WSAEINPROGRESS) {
      scheme_block_until(tcp_writable, tcp_write_wakeup, (Scheme_Object *)op, 0);
      if (op->closed) scheme_raise_closed_port("#<primitive:write-port-string>", (Scheme_Object *)op, 1);
      continue;
    }
    raise_write_error(op, e);
  }
  return total;
}

void tcp_write_string(const char *str, long offset, long len, Scheme_Output_Port *op) {
  if (len > 0) tcp_send(op, str + offset, len, false);
}

void tcp_close_output(Scheme_Output_Port *op) {
  Tcp_Connection *c = (Tcp_Connection *)op->data;
  if (c->sender)
    close_sender(c->sender, false);
  else if (c->s >= 0)
    shutdown((SOCKET)c->s, 1 /* sending */);
  release_connection(c);
}

/* The two ports of a fresh connection (two values). */
Scheme_Object *make_connection_ports(SOCKET s, const char *name) {
  Tcp_Connection *c = MALLOC_ONE(Tcp_Connection);
  c->refcount = 2;
  c->size = TCP_FIRST_BUFFER;
  c->buffer = (char *)scheme_malloc_atomic(c->size);
  c->filled = false;
  c->drained = false;
  c->pos = c->len = 0;
  c->eof = 0;
  c->s = (int)s;
  c->sender = start_sender(s);
  int system_buffer = TCP_SYSTEM_BUFFER;
  setsockopt(s, SOL_SOCKET, SO_RCVBUF, (const char *)&system_buffer, sizeof system_buffer);
  setsockopt(s, SOL_SOCKET, SO_SNDBUF, (const char *)&system_buffer, sizeof system_buffer);
  /* the sender already sends what gathered in one piece; holding a short
     piece back until the last one is acknowledged costs a request and
     reply the peer's delayed acknowledgement, tens of milliseconds */
  BOOL no_delay = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, (const char *)&no_delay, sizeof no_delay);
  /* set at first, so that the first readiness test receives: bytes that
     came before the event was tied to the socket count too */
  c->readable = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  if (c->readable && WSAEventSelect(s, c->readable, FD_READ | FD_CLOSE) == SOCKET_ERROR) {
    CloseHandle(c->readable);
    c->readable = nullptr;
  }
  Scheme_Input_Port *ip = scheme_make_input_port(scheme_tcp_input_port_type, c, tcp_get_char, nullptr, tcp_char_ready,
                                                 tcp_close_input, tcp_needs_wakeup, 1);
  long n = (long)strlen(name);
  ip->name = (char *)scheme_malloc_atomic(n + 1);
  memcpy(ip->name, name, n + 1);
  Scheme_Output_Port *op =
      scheme_make_output_port(scheme_tcp_output_port_type, c, tcp_write_string, tcp_close_output, 1);
  remember_socket(s);
  Scheme_Object *v[2] = {(Scheme_Object *)ip, (Scheme_Object *)op};
  return scheme_values(2, v);
}

/* ------------------------------------------------------------ arguments */

int port_number_arg(const char *name, int i, int argc, Scheme_Object **argv) {
  Scheme_Object *o = argv[i];
  if (!SCHEME_INTP(o) || SCHEME_INT_VAL(o) < 1 || SCHEME_INT_VAL(o) > 65535)
    scheme_raise_wrong_type(name, "exact integer in [1, 65535]", i, argc, argv);
  return (int)SCHEME_INT_VAL(o);
}

Scheme_Tcp_Listener *listener_arg(const char *name, int argc, Scheme_Object **argv) {
  if (!SCHEME_TCP_LISTENERP(argv[0])) scheme_raise_wrong_type(name, "tcp-listener", 0, argc, argv);
  return (Scheme_Tcp_Listener *)argv[0];
}

/* ------------------------------------------------------------ tcp-connect */

int connect_done(Scheme_Object *sock) { return poll_socket(socket_of_fixnum(sock), true); }

void connect_wakeup(Scheme_Object *sock, void *fds) { add_to_sets(socket_of_fixnum(sock), fds, 1); }

/* 1 connected, -1 failed; an escape during the wait closes the socket. */
int wait_for_connect(SOCKET s) {
  Scheme_Thread *volatile p = scheme_current_thread;
  Scheme_Jmp_Buf save;
  scheme_jmpbuf_copy(&save, &p->error_buf);
  if (scheme_setjmp(&p->error_buf)) {
    closesocket(s);
    scheme_jmpbuf_copy(&p->error_buf, &save);
    scheme_longjmp(&p->error_buf, 1);
  }
  int r = scheme_block_until(connect_done, connect_wakeup, scheme_make_integer((intptr_t)s), 0);
  scheme_jmpbuf_copy(&p->error_buf, &save);
  return r;
}

Scheme_Object *tcp_connect(int argc, Scheme_Object **argv) {
  const char *name = "tcp-connect";
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type(name, "string", 0, argc, argv);
  int port = port_number_arg(name, 1, argc, argv);
  ensure_winsock(name);
  const char *host = SCHEME_STR_VAL(argv[0]);
  int step = 1, err = 0;
  const char *extra = "";

  struct hostent *he = gethostbyname(host);
  if (!he) {
    err = WSAGetLastError();
    extra = "; host not found";
  } else {
    unsigned long addr;
    memcpy(&addr, he->h_addr_list[0], sizeof addr);
    step = 2;
    struct protoent *proto = getprotobyname("tcp");
    if (!proto) {
      err = WSAGetLastError();
    } else {
      step = 3;
      SOCKET s = socket(AF_INET, SOCK_STREAM, proto->p_proto);
      if (s == INVALID_SOCKET) {
        err = WSAGetLastError();
      } else {
        step = 4;
        set_nonblocking(s);
        struct sockaddr_in sa;
        memset(&sa, 0, sizeof sa);
        sa.sin_family = AF_INET;
        sa.sin_port = htons((u_short)port);
        sa.sin_addr.s_addr = addr;
        int ok = 1;
        if (connect(s, (struct sockaddr *)&sa, sizeof sa) == SOCKET_ERROR) {
          err = WSAGetLastError();
          if (err == WSAEWOULDBLOCK) {
            if (wait_for_connect(s) < 0) {
              ok = 0;
              err = socket_error_code((int)s);
            }
          } else {
            ok = 0;
          }
        }
        if (ok && send(s, "", 0, 0) == SOCKET_ERROR) {
          ok = 0;
          err = WSAGetLastError();
        }
        if (ok) return make_connection_ports(s, host);
        closesocket(s);
      }
    }
  }
  scheme_raise_exn(MZEXN_I_O_TCP, "tcp-connect: connection to %s, port %d failed%s (at step %d: %E)", host, port, extra,
                   step, err);
}

/* ---------------------------------------------------------- listeners */

void close_listener(Scheme_Tcp_Listener *l) {
  forget_socket((SOCKET)l->s);
  closesocket((SOCKET)l->s);
  l->s = -1;
}

void custodian_close_listener(Scheme_Object *o, void *) {
  Scheme_Tcp_Listener *l = (Scheme_Tcp_Listener *)o;
  if (l->s >= 0) close_listener(l);
}

Scheme_Object *tcp_listen(int argc, Scheme_Object **argv) {
  const char *name = "tcp-listen";
  int port = port_number_arg(name, 0, argc, argv);
  int backlog = 4;
  if (argc > 1) {
    if (!SCHEME_INTP(argv[1]) || SCHEME_INT_VAL(argv[1]) < 1)
      scheme_raise_wrong_type(name, "small positive integer", 1, argc, argv);
    backlog = (int)SCHEME_INT_VAL(argv[1]);
  }
  ensure_winsock(name);
  int err;
  SOCKET s = INVALID_SOCKET;
  struct protoent *proto = getprotobyname("tcp");
  if (!proto) {
    err = WSAGetLastError();
  } else {
    s = socket(AF_INET, SOCK_STREAM, proto->p_proto);
    if (s == INVALID_SOCKET) {
      err = WSAGetLastError();
    } else {
      set_nonblocking(s);
      struct sockaddr_in sa;
      memset(&sa, 0, sizeof sa);
      sa.sin_family = AF_INET;
      sa.sin_port = htons((u_short)port);
      sa.sin_addr.s_addr = htonl(INADDR_ANY);
      if (bind(s, (struct sockaddr *)&sa, sizeof sa) != SOCKET_ERROR && listen(s, backlog) != SOCKET_ERROR) {
        Scheme_Tcp_Listener *l = (Scheme_Tcp_Listener *)scheme_malloc(sizeof(Scheme_Tcp_Listener));
        l->type = scheme_listener_type;
        l->s = (int)s;
        l->mref = scheme_add_managed(nullptr, (Scheme_Object *)l, custodian_close_listener, nullptr, 1);
        remember_socket(s);
        return (Scheme_Object *)l;
      }
      err = WSAGetLastError();
      closesocket(s);
    }
  }
  scheme_raise_exn(MZEXN_I_O_TCP, "tcp-listen: listen on %d failed (%e)", port, err);
}

int listener_ready(Scheme_Object *o) {
  Scheme_Tcp_Listener *l = (Scheme_Tcp_Listener *)o;
  if (l->s < 0) return 1; /* closed meanwhile: the waiter reports it */
  return poll_socket(l->s, false) != 0;
}

void listener_wakeup(Scheme_Object *o, void *fds) {
  Scheme_Tcp_Listener *l = (Scheme_Tcp_Listener *)o;
  if (l->s >= 0) add_to_sets(l->s, fds, 0);
}

Scheme_Object *tcp_accept_ready_p(int argc, Scheme_Object **argv) {
  Scheme_Tcp_Listener *l = listener_arg("tcp-accept-ready?", argc, argv);
  ensure_winsock("tcp-accept-ready?");
  if (l->s < 0) scheme_raise_exn(MZEXN_I_O_TCP, "tcp-accept-ready?: listener is closed");
  return scheme_bool(poll_socket(l->s, false) != 0);
}

Scheme_Object *tcp_accept(int argc, Scheme_Object **argv) {
  Scheme_Tcp_Listener *l = listener_arg("tcp-accept", argc, argv);
  ensure_winsock("tcp-accept");
  for (;;) {
    if (l->s < 0) scheme_raise_exn(MZEXN_I_O_TCP, "tcp-accept: listener is closed");
    if (!listener_ready((Scheme_Object *)l)) scheme_block_until(listener_ready, listener_wakeup, (Scheme_Object *)l, 0);
    if (l->s < 0) scheme_raise_exn(MZEXN_I_O_TCP, "tcp-accept: listener is closed");
    struct sockaddr_in sa;
    int len = sizeof sa;
    SOCKET s = accept((SOCKET)l->s, (struct sockaddr *)&sa, &len);
    if (s == INVALID_SOCKET) {
      int e = WSAGetLastError();
      if (e == WSAEWOULDBLOCK) continue; /* the connection went away before it was taken */
      wait_if_exiting();
      scheme_raise_exn(MZEXN_I_O_TCP, "tcp-accept: accept from listener failed (%e)", e);
    }
    set_nonblocking(s);
    return make_connection_ports(s, "TCP");
  }
}

Scheme_Object *tcp_close(int argc, Scheme_Object **argv) {
  Scheme_Tcp_Listener *l = listener_arg("tcp-close", argc, argv);
  ensure_winsock("tcp-close");
  if (l->s < 0) scheme_raise_exn(MZEXN_I_O_TCP, "tcp-close: listener was already closed");
  close_listener(l);
  if (l->mref) {
    scheme_remove_managed(l->mref, (Scheme_Object *)l);
    l->mref = nullptr;
  }
  return scheme_void;
}

Scheme_Object *tcp_listener_p(int, Scheme_Object **argv) { return scheme_bool(SCHEME_TCP_LISTENERP(argv[0])); }

/* --------------------------------------------------------- tcp-addresses */

Scheme_Object *dotted(struct sockaddr_in *sa) {
  unsigned char *b = (unsigned char *)&sa->sin_addr;
  char text[32];
  scheme_sprintf(text, sizeof text, "%d.%d.%d.%d", (int)b[0], (int)b[1], (int)b[2], (int)b[3]);
  return scheme_make_string(text);
}

Scheme_Object *tcp_addresses(int argc, Scheme_Object **argv) {
  Scheme_Object *port = argv[0];
  Tcp_Connection *c;
  int closed;
  if (SCHEME_INPORTP(port) && SCHEME_INPORT(port)->kind == scheme_tcp_input_port_type) {
    c = conn_of(port, false);
    closed = SCHEME_INPORT(port)->closed;
  } else if (SCHEME_OUTPORTP(port) && SCHEME_OUTPORT(port)->kind == scheme_tcp_output_port_type) {
    c = conn_of(port, true);
    closed = SCHEME_OUTPORT(port)->closed;
  } else {
    scheme_raise_wrong_type("tcp-addresses", "tcp-port", 0, argc, argv);
  }
  if (closed || c->s < 0) scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, port, "tcp-addresses: port is closed");
  struct sockaddr_in here, there;
  int len = sizeof here;
  if (getsockname((SOCKET)c->s, (struct sockaddr *)&here, &len))
    scheme_raise_exn(MZEXN_I_O_TCP, "tcp-addresses: could not get local address (%e)", WSAGetLastError());
  len = sizeof there;
  if (getpeername((SOCKET)c->s, (struct sockaddr *)&there, &len))
    scheme_raise_exn(MZEXN_I_O_TCP, "tcp-addresses: could not get peer address (%e)", WSAGetLastError());
  Scheme_Object *v[2] = {dotted(&here), dotted(&there)};
  return scheme_values(2, v);
}

bool rooted;

}  // namespace

/* ------------------------------------------------------------ interfaces */

extern "C" long scheme_tcp_write_avail(Scheme_Output_Port *op, const char *str, long offset, long len) {
  if (op->closed) scheme_raise_closed_port("write-string-avail", (Scheme_Object *)op, 1);
  if (len <= 0) return 0;
  long n = tcp_send(op, str + offset, len, true);
  op->position += n;
  return n;
}

extern "C" int scheme_tcp_open_socket_count(void) {
  int n = 0;
  for (int i = 0; i < open_socket_room; i++)
    if (open_sockets[i]) n++;
  return n;
}

static const Scheme_Primitive_Def tcp_prims[] = {
    SCHEME_RESULTS_DEF("tcp-connect", tcp_connect, 2, 2, 2),
    {"tcp-listen", tcp_listen, 1, 2},
    SCHEME_RESULTS_DEF("tcp-accept", tcp_accept, 1, 1, 2),
    {"tcp-accept-ready?", tcp_accept_ready_p, 1, 1},
    {"tcp-close", tcp_close, 1, 1},
    {"tcp-listener?", tcp_listener_p, 1, 1, SCHEME_PRIM_FOLDING},
    SCHEME_RESULTS_DEF("tcp-addresses", tcp_addresses, 1, 1, 2),
};

extern "C" void scheme_init_network(Scheme_Env *env) {
  if (!rooted) {
    rooted = true;
    REGISTER_SO(open_sockets);
    if (scheme_tcp_input_port_type) scheme_set_port_block_reader(scheme_tcp_input_port_type, tcp_block_read);
  }
  scheme_add_primitives(tcp_prims, env);
}
