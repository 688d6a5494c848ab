/* Wait sets (sockets, wait handles, a wake mask) and the default sleep,
   which waits on them with MsgWaitForMultipleObjects and, when sockets are
   watched, a select thread of its own (registered as an auxiliary OS
   thread, so collections suspend it).

   MsgWaitForMultipleObjects is looked up in USER32 only once that is in the
   process (the toolkit imports it): a process without it has no message
   queue, so a plain wait is the same wait, and importing USER32 for this
   one call made every start of the console interpreter a third slower.

   Wait sets live in scanned memory (permanent ones are uncollectable), so
   the handle arrays they point to stay reachable through them. */
#include <winsock2.h>
#include <windows.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "io/wait_set.h"
#include "core/os_thread.h"
#include "core/thread.h"
#include "io/port.h"

namespace {

/* laid out as a Winsock fd_set, then the rest */
struct Scheme_Fd_Set {
  unsigned int fd_count;
  SOCKET fd_array[FD_SETSIZE];
  int members; /* distinct sockets added; more than fd_count once the array overflowed */
  int handle_count;
  HANDLE *handles; /* pointer-free block */
  int *repost;     /* per handle: 1 for a semaphore to post again after a wait it ends */
  DWORD wake_mask;
  int handle_room; /* entries the two arrays hold */
};

static_assert(offsetof(Scheme_Fd_Set, fd_count) == offsetof(fd_set, fd_count), "fd_set layout");
static_assert(offsetof(Scheme_Fd_Set, fd_array) == offsetof(fd_set, fd_array), "fd_set layout");
static_assert(FD_SETSIZE == 64, "wait sets hold 64 sockets");

inline Scheme_Fd_Set *as_set(void *fd) { return (Scheme_Fd_Set *)fd; }

void clear_set(Scheme_Fd_Set *s) {
  s->fd_count = 0;
  s->members = 0;
  s->handle_count = 0;
  s->handles = nullptr;
  s->repost = nullptr;
  s->wake_mask = 0;
  s->handle_room = 0;
}

bool has_sockets(Scheme_Fd_Set *s) { return s->fd_count > 0; }
bool overflowed(Scheme_Fd_Set *s) { return s->members > (int)s->fd_count; }

/* The select thread works on copies, so it never touches collected memory. */
struct Select_Job {
  fd_set sets[3];
};

DWORD WINAPI select_thread(LPVOID arg) {
  Select_Job *job = (Select_Job *)arg;
  select(0, &job->sets[0], &job->sets[1], &job->sets[2], nullptr);
  return 0;
}

/* While more than 64 sockets are watched, the ones that did not fit are
   polled by the scheduler at this interval. */
const DWORD OVERFLOW_POLL_MS = 20;
/* A select thread that has not ended this long after its dummy socket
   was closed is left to end by itself. */
const DWORD SELECT_END_WAIT_MS = 5000;
/* Room MsgWaitForMultipleObjects leaves for handles, less the sleep's own two. */
const int MAX_WAIT_HANDLES = MAXIMUM_WAIT_OBJECTS - 1 - 2;

typedef DWORD(WINAPI *Msg_Wait_Proc)(DWORD, const HANDLE *, BOOL, DWORD, DWORD);

/* MsgWaitForMultipleObjects(count, hs, FALSE, ms, mask) where the process
   has a message queue to watch; WaitForMultipleObjects otherwise. */
DWORD msg_wait(DWORD count, const HANDLE *hs, DWORD ms, DWORD mask) {
  static Msg_Wait_Proc proc;
  if (!proc) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (user32) proc = (Msg_Wait_Proc)(void *)GetProcAddress(user32, "MsgWaitForMultipleObjects");
  }
  if (proc) return proc(count, hs, FALSE, ms, mask);
  if (count == 0) {
    Sleep(ms);
    return WAIT_TIMEOUT;
  }
  return WaitForMultipleObjects(count, hs, FALSE, ms);
}

}  // namespace

extern "C" void *scheme_alloc_fd_sets(int count, int permanent) {
  if (count < 1) count = 1;
  size_t size = sizeof(Scheme_Fd_Set) * (size_t)count;
  Scheme_Fd_Set *sets = (Scheme_Fd_Set *)(permanent ? GC_alloc_uncollectable(size) : GC_alloc(size));
  for (int i = 0; i < count; i++) clear_set(&sets[i]);
  return sets;
}

extern "C" void scheme_init_fd_sets(void *fds, int flag) {
  if (!flag) return;
  Scheme_Fd_Set *s = as_set(fds);
  s->members = 0;
  s->handle_count = 0;
  s->wake_mask = 0;
}

extern "C" void *scheme_get_fd_set(void *fds, int n) { return as_set(fds) + n; }

extern "C" void scheme_fd_set_zero(void *fd) {
  Scheme_Fd_Set *s = as_set(fd);
  s->fd_count = 0;
  s->members = 0;
}

extern "C" int scheme_fd_set_contains(void *fd, int socket) {
  Scheme_Fd_Set *s = as_set(fd);
  for (unsigned i = 0; i < s->fd_count; i++)
    if (s->fd_array[i] == (SOCKET)socket) return 1;
  return 0;
}

extern "C" void scheme_fd_set_add(void *fd, int socket) {
  Scheme_Fd_Set *s = as_set(fd);
  if (scheme_fd_set_contains(fd, socket)) return;
  s->members++;
  if (s->fd_count < FD_SETSIZE) s->fd_array[s->fd_count++] = (SOCKET)socket;
}

extern "C" void scheme_fd_set_remove(void *fd, int socket) {
  Scheme_Fd_Set *s = as_set(fd);
  for (unsigned i = 0; i < s->fd_count; i++) {
    if (s->fd_array[i] != (SOCKET)socket) continue;
    memmove(&s->fd_array[i], &s->fd_array[i + 1], (s->fd_count - i - 1) * sizeof(SOCKET));
    s->fd_count--;
    if (s->members > 0) s->members--;
    return;
  }
}

extern "C" void scheme_fd_set_add_handle(void *fd, void *handle, int repost) {
  Scheme_Fd_Set *s = as_set(fd);
  int n = s->handle_count;
  /* two spare entries: the sleep appends up to two handles of its own */
  if (n + 3 > s->handle_room) {
    HANDLE *hs = (HANDLE *)scheme_malloc_atomic(sizeof(HANDLE) * (n + 3));
    int *rp = (int *)scheme_malloc_atomic(sizeof(int) * (n + 3));
    if (n) {
      memcpy(hs, s->handles, sizeof(HANDLE) * n);
      memcpy(rp, s->repost, sizeof(int) * n);
    }
    s->handles = hs;
    s->repost = rp;
    s->handle_room = n + 3;
  }
  s->handles[n] = (HANDLE)handle;
  s->repost[n] = repost ? 1 : 0;
  s->handle_count = n + 1;
}

extern "C" int scheme_fd_set_handle_count(void *fd) { return as_set(fd)->handle_count; }
extern "C" void *scheme_fd_set_handle(void *fd, int i) { return as_set(fd)->handles[i]; }
extern "C" int scheme_fd_set_socket_count(void *fd) { return (int)as_set(fd)->fd_count; }

extern "C" void scheme_fd_set_add_wake_mask(void *fd, unsigned long bits) { as_set(fd)->wake_mask |= (DWORD)bits; }

extern "C" int scheme_fd_sets_watch_nothing(void *fds) {
  for (int i = 0; i < 3; i++) {
    Scheme_Fd_Set *s = as_set(scheme_get_fd_set(fds, i));
    if (s->members || s->handle_count || s->wake_mask) return 0;
  }
  return 1;
}

/* ------------------------------------------------------- default sleep */

namespace {

/* Whether a socket of the sets is ready, without waiting. */
bool sockets_ready_now(Scheme_Fd_Set *rd, Scheme_Fd_Set *wr, Scheme_Fd_Set *ex) {
  fd_set sets[3];
  memcpy(&sets[0], rd, sizeof(fd_set));
  memcpy(&sets[1], wr, sizeof(fd_set));
  memcpy(&sets[2], ex, sizeof(fd_set));
  timeval zero = {0, 0};
  return select(0, &sets[0], &sets[1], &sets[2], &zero) > 0;
}

}  // namespace

extern "C" void scheme_default_sleep(float seconds, void *fds) {
  if (!fds) return;
  Scheme_Fd_Set *rd = as_set(fds), *wr = rd + 1, *ex = rd + 2;

  DWORD ms = INFINITE;
  if (seconds > 0) {
    double t = (double)seconds * 1000.0;
    ms = t >= (double)(INFINITE - 1) ? INFINITE - 1 : (DWORD)t;
  }

  int n = rd->handle_count;
  HANDLE local[2];
  int local_repost[2];
  HANDLE *hs = n ? rd->handles : local;
  int *rp = n ? rd->repost : local_repost;
  if (n > MAX_WAIT_HANDLES) {
    /* the rest are polled at short intervals */
    n = MAX_WAIT_HANDLES;
    if (ms > OVERFLOW_POLL_MS) ms = OVERFLOW_POLL_MS;
  }
  /* the sleep's own entries go right after the ones it waits on */
  HANDLE own[MAXIMUM_WAIT_OBJECTS];
  int own_repost[MAXIMUM_WAIT_OBJECTS];
  if (n < rd->handle_count) {
    memcpy(own, hs, sizeof(HANDLE) * n);
    memcpy(own_repost, rp, sizeof(int) * n);
    hs = own;
    rp = own_repost;
  }
  hs[n] = (HANDLE)scheme_wake_semaphore;
  rp[n] = 0;
  int count = scheme_wake_semaphore ? n + 1 : n;

  DWORD r;
  if (!has_sockets(rd) && !has_sockets(wr) && !has_sockets(ex)) {
    r = msg_wait((DWORD)count, hs, ms, rd->wake_mask);
  } else if (sockets_ready_now(rd, wr, ex)) {
    /* a socket is ready already: no select thread for this sleep */
    r = WAIT_TIMEOUT;
  } else {
    if (overflowed(rd) || overflowed(wr) || overflowed(ex)) {
      if (ms > OVERFLOW_POLL_MS) ms = OVERFLOW_POLL_MS;
    }
    Select_Job *job = (Select_Job *)calloc(1, sizeof(Select_Job));
    SOCKET dummy = INVALID_SOCKET;
    HANDLE th = nullptr;
    if (job) {
      memcpy(&job->sets[0], rd, sizeof(fd_set));
      memcpy(&job->sets[1], wr, sizeof(fd_set));
      memcpy(&job->sets[2], ex, sizeof(fd_set));
      dummy = socket(AF_INET, SOCK_STREAM, 0);
      if (dummy != INVALID_SOCKET && job->sets[2].fd_count < FD_SETSIZE)
        job->sets[2].fd_array[job->sets[2].fd_count++] = dummy;
      th = CreateThread(nullptr, 5000, select_thread, job, CREATE_SUSPENDED, nullptr);
    }
    if (th && dummy != INVALID_SOCKET) {
      Scheme_Os_Thread_Node *entry = scheme_register_os_thread(th);
      ResumeThread(th);
      hs[count] = th;
      rp[count] = 0;
      r = msg_wait((DWORD)count + 1, hs, ms, rd->wake_mask);
      closesocket(dummy); /* ends a select that is still running */
      if (WaitForSingleObject(th, SELECT_END_WAIT_MS) != WAIT_OBJECT_0)
        job = nullptr; /* still in select: it keeps its copies (it touches nothing else) */
      scheme_unregister_os_thread(entry);
      CloseHandle(th);
    } else {
      /* no select thread: poll the sockets */
      if (th) {
        TerminateThread(th, 0); /* never started */
        CloseHandle(th);
      }
      if (dummy != INVALID_SOCKET) closesocket(dummy);
      if (ms > OVERFLOW_POLL_MS) ms = OVERFLOW_POLL_MS;
      r = msg_wait((DWORD)count, hs, ms, rd->wake_mask);
    }
    free(job);
  }

  if (r < WAIT_OBJECT_0 + (DWORD)n && rp[r - WAIT_OBJECT_0]) ReleaseSemaphore(hs[r - WAIT_OBJECT_0], 1, nullptr);
  if (scheme_wake_semaphore) WaitForSingleObject((HANDLE)scheme_wake_semaphore, 0);
}
