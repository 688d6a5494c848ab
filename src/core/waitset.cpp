/* Wait sets handed to the sleep hook, and the default sleep.

   The default sleep waits on the read set's handles and the wake-up
   semaphore together. When sockets are watched it polls them with select
   between short handle waits. */
#include <winsock2.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "scheme.h"
#include "core/thread.h"

// Builds the wait sets a sleeper fills and then blocks on them. A caller gets an array of sets,
// where set 0 is for reading, set 1 for writing and set 2 for exceptions, and adds sockets to each
// of them. The sleep takes handles and the window-message mask from set 0 alone. It returns on a
// signalled handle, the wake-up semaphore, a matching message, a ready socket or the time limit,
// without saying which, so callers must check their own conditions again.
typedef struct Wait_Set {
  fd_set sockets;
  int members;
  int handle_count;
  HANDLE *handles;
  // Runs parallel to handles: a nonzero entry makes the sleep give back the semaphore count its
  // wait took.
  int *repost;
  DWORD wake_mask;
  int handle_room;
  int permanent; /* arrays in the C heap */
} Wait_Set;

void *scheme_alloc_fd_sets(int count, int permanent) {
  Wait_Set *s;
  if (permanent)
    s = (Wait_Set *)scheme_malloc_eternal(sizeof(Wait_Set) * count);
  else
    s = (Wait_Set *)scheme_malloc(sizeof(Wait_Set) * count);
  for (int i = 0; i < count; i++) {
    s[i].permanent = permanent;
    FD_ZERO(&s[i].sockets);
  }
  s[0].members = 0;
  s[0].handle_count = 0;
  s[0].wake_mask = 0;
  return s;
}

// Keeps the handle arrays and their room for reuse. The sockets stay as they are, since
// scheme_fd_set_zero clears those.
void scheme_init_fd_sets(void *fds, int flag) {
  if (!flag) return;
  Wait_Set *s = (Wait_Set *)fds;
  s->members = 0;
  s->handle_count = 0;
  s->wake_mask = 0;
}

void *scheme_get_fd_set(void *fds, int n) { return (Wait_Set *)fds + n; }

void scheme_fd_set_zero(void *set) {
  Wait_Set *s = (Wait_Set *)set;
  FD_ZERO(&s->sockets);
  s->members = 0;
}

void scheme_fd_set_add(void *set, int socket) {
  Wait_Set *s = (Wait_Set *)set;
  if (!FD_ISSET((SOCKET)socket, &s->sockets)) s->members++;
  if (s->sockets.fd_count < FD_SETSIZE) s->sockets.fd_array[s->sockets.fd_count++] = (SOCKET)socket;
}

void scheme_fd_set_remove(void *set, int socket) {
  Wait_Set *s = (Wait_Set *)set;
  for (u_int i = 0; i < s->sockets.fd_count; i++)
    if (s->sockets.fd_array[i] == (SOCKET)socket) {
      // Closes the gap, because select reads the first fd_count entries. Removing 7 from 5, 7, 9
      // moves 3 - 1 - 1 = 1 socket down.
      memmove(&s->sockets.fd_array[i], &s->sockets.fd_array[i + 1],
              (s->sockets.fd_count - i - 1) * sizeof(SOCKET));
      s->sockets.fd_count--;
      s->members--;
      return;
    }
}

int scheme_fd_set_contains(void *set, int socket) {
  return FD_ISSET((SOCKET)socket, &((Wait_Set *)set)->sockets) ? 1 : 0;
}

int scheme_fd_set_socket_count(void *set) { return (int)((Wait_Set *)set)->sockets.fd_count; }

void scheme_fd_set_add_handle(void *set, void *handle, int repost) {
  Wait_Set *s = (Wait_Set *)set;
  if (s->handle_count + 1 > s->handle_room) {
    // Leaves space for two more handles after this one: the first add makes room for 3, the fourth
    // for 6.
    int n = s->handle_count + 2 + 1;
    HANDLE *h;
    int *r;
    if (s->permanent) {
      h = (HANDLE *)realloc(s->handle_room ? s->handles : NULL, n * sizeof(HANDLE));
      r = (int *)realloc(s->handle_room ? s->repost : NULL, n * sizeof(int));
      if (!h || !r) scheme_raise_out_of_memory(NULL, NULL);
    } else {
      h = (HANDLE *)scheme_malloc_atomic(n * sizeof(HANDLE));
      r = (int *)scheme_malloc_atomic(n * sizeof(int));
      if (s->handle_count) {
        memcpy(h, s->handles, s->handle_count * sizeof(HANDLE));
        memcpy(r, s->repost, s->handle_count * sizeof(int));
      }
    }
    s->handles = h;
    s->repost = r;
    s->handle_room = n;
  }
  s->handles[s->handle_count] = (HANDLE)handle;
  s->repost[s->handle_count] = repost;
  s->handle_count++;
}

void scheme_fd_set_add_wake_mask(void *set, unsigned long mask) { ((Wait_Set *)set)->wake_mask |= mask; }

int scheme_fd_set_handle_count(void *set) { return ((Wait_Set *)set)->handle_count; }

void *scheme_fd_set_handle(void *set, int i) { return ((Wait_Set *)set)->handles[i]; }

/* ------------------------------------------------------------- the sleep */

static int poll_sockets(Wait_Set *sets) {
  // select overwrites the sets it is given, so it works on copies and the caller's sets survive
  // for the next round.
  fd_set r = sets[0].sockets, w = sets[1].sockets, e = sets[2].sockets;
  // Winsock's select fails when it has no socket at all to watch.
  if (!r.fd_count && !w.fd_count && !e.fd_count) return 0;
  struct timeval tv = {0, 0};
  // A zero timeout makes this a poll, and an error, being negative, counts as not ready.
  return select(0, r.fd_count ? &r : NULL, w.fd_count ? &w : NULL, e.fd_count ? &e : NULL, &tv) > 0;
}

void scheme_default_sleep(float seconds, void *fds) {
  if (!fds) return;
  Wait_Set *sets = (Wait_Set *)fds;
  Wait_Set *rs = &sets[0];
  int n = rs->handle_count;
  if (n > MAXIMUM_WAIT_OBJECTS - 1) n = MAXIMUM_WAIT_OBJECTS - 1;
  HANDLE local[MAXIMUM_WAIT_OBJECTS];
  for (int i = 0; i < n; i++) local[i] = rs->handles[i];
  int count = n;
  if (scheme_wake_semaphore) local[count++] = (HANDLE)scheme_wake_semaphore;

  int have_sockets = sets[0].sockets.fd_count || sets[1].sockets.fd_count || sets[2].sockets.fd_count;
  // Zero or negative seconds mean no time limit; 2.5 becomes 2500 ms.
  DWORD limit = seconds > 0 ? (DWORD)(seconds * 1000) : INFINITE;
  DWORD r;
  if (!have_sockets) {
    r = count ? MsgWaitForMultipleObjects(count, local, FALSE, limit, rs->wake_mask)
              : (Sleep(limit == INFINITE ? 0 : limit), WAIT_TIMEOUT);
  } else {
    DWORD start = GetTickCount();
    for (;;) {
      if (poll_sockets(sets)) {
        r = WAIT_TIMEOUT;
        break;
      }
      DWORD step = 10;
      if (limit != INFINITE) {
        // Unsigned subtraction stays right when the tick counter wraps around to 0.
        DWORD spent = GetTickCount() - start;
        if (spent >= limit) {
          r = WAIT_TIMEOUT;
          break;
        }
        // Shortens the last step to what is left: a limit of 25 ms is waited as 10, 10 and 5.
        if (limit - spent < step) step = limit - spent;
      }
      r = MsgWaitForMultipleObjects(count, local, FALSE, step, rs->wake_mask);
      if (r != WAIT_TIMEOUT) break;
    }
  }
  // An index below n is one of the set's own handles. The wait used up one count of that
  // semaphore, so it is released again for the code that really waits on it.
  if (r < WAIT_OBJECT_0 + (DWORD)n && rs->repost[r - WAIT_OBJECT_0]) ReleaseSemaphore(local[r - WAIT_OBJECT_0], 1, NULL);
  // Takes a wake-up still pending, without blocking, so that it does not cut the next sleep short.
  if (scheme_wake_semaphore) WaitForSingleObject((HANDLE)scheme_wake_semaphore, 0);
}
