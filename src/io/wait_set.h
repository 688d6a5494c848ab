/* Wait sets (sockets, wait handles, a wake mask) and the default sleep, which
   waits on them with MsgWaitForMultipleObjects and, when sockets are watched,
   a select thread of its own (registered as an auxiliary OS thread, so
   collections suspend it). */
#ifndef IO_WAIT_SET_H
#define IO_WAIT_SET_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Three wait sets (0 read, 1 write, 2 exceptions). Each: a Winsock set of
   up to 64 sockets, the count of distinct members, Win32 wait handles with
   a re-post flag each (1: a semaphore that a completed wait consumed and
   that must be posted again), and a message-queue wake mask. Only the read
   set's handles and wake mask are waited on. */
void *scheme_alloc_fd_sets(int count, int permanent);

void scheme_init_fd_sets(void *fds, int flag);

void *scheme_get_fd_set(void *fds, int n);

void scheme_fd_set_zero(void *set);

void scheme_fd_set_add(void *set, int socket);

void scheme_fd_set_remove(void *set, int socket);

int scheme_fd_set_contains(void *set, int socket);

void scheme_fd_set_add_handle(void *set, void *handle, int repost);

void scheme_fd_set_add_wake_mask(void *set, unsigned long mask);

int scheme_fd_set_handle_count(void *set);

void *scheme_fd_set_handle(void *set, int i);

int scheme_fd_set_socket_count(void *set);

/* Whether the three sets hold no socket, handle or wake mask: a sleep on
   them without a time ends only by the wake-up semaphore. */
int scheme_fd_sets_watch_nothing(void *fds);

/* The default sleep hook. */
void scheme_default_sleep(float seconds, void *fds);

#ifdef __cplusplus
}
#endif

#endif
