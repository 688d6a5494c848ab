/* The list of auxiliary OS threads (port readers and writers, their probe
   threads, the sleep's select thread, dialog threads). The collection
   callbacks stop every listed thread for the whole collection, so that
   none of them touches collected memory while the collector runs: a
   thread parked in an OS wait is held (it cannot leave the wait before the
   collection ends), every other one is suspended. Holding costs two
   interlocked operations where a suspension and a resumption are two
   calls into the OS.

   Entries live in the C heap: they hold no Scheme values, and the
   collection callbacks walk them without allocating. One spare entry is
   kept ready, so registering does not allocate while a thread starts. */
#include <stdlib.h>
#include <windows.h>

#include "scheme_value.h"
#include "core/os_thread.h"
#include "core/error.h"
#include "core/thread.h"

/* the states of an entry's park field */
enum { RUNNING = 0, PARKED = 1, HELD = 2 };

static Scheme_Os_Thread_Node *os_threads;
static Scheme_Os_Thread_Node *spare;
static CRITICAL_SECTION list_lock;
static int list_ready;

static Scheme_Os_Thread_Node *new_node(void) {
  Scheme_Os_Thread_Node *n = (Scheme_Os_Thread_Node *)calloc(1, sizeof(Scheme_Os_Thread_Node));
  if (!n) {
    const char *msg = "out of memory\n";
    if (scheme_console_output) scheme_console_output(msg, 14);
    exit(1);
  }
  return n;
}

extern "C" void scheme_init_os_threads(void) {
  if (list_ready) return;
  InitializeCriticalSection(&list_lock);
  spare = new_node();
  list_ready = 1;
}

Scheme_Os_Thread_Node *scheme_register_os_thread(void *thread_handle) {
  scheme_init_os_threads();
  EnterCriticalSection(&list_lock);
  Scheme_Os_Thread_Node *n = spare;
  n->thread = thread_handle;
  n->second = NULL;
  n->prev = NULL;
  n->park = RUNNING;
  n->next = os_threads;
  if (os_threads) os_threads->prev = n;
  os_threads = n;
  spare = new_node();
  LeaveCriticalSection(&list_lock);
  return n;
}

void scheme_unregister_os_thread(Scheme_Os_Thread_Node *n) {
  if (!n) return;
  EnterCriticalSection(&list_lock);
  if (n->prev)
    n->prev->next = n->next;
  else if (os_threads == n)
    os_threads = n->next;
  if (n->next) n->next->prev = n->prev;
  n->prev = n->next = NULL;
  LeaveCriticalSection(&list_lock);
  free(n);
}

void scheme_set_os_thread_second_handle(Scheme_Os_Thread_Node *n, void *handle) { n->second = handle; }

void scheme_clear_os_thread_second_handle(Scheme_Os_Thread_Node *n) { n->second = NULL; }

void scheme_park_os_thread(Scheme_Os_Thread_Node *n) {
  if (n) InterlockedExchange(&n->park, PARKED);
}

void scheme_unpark_os_thread(Scheme_Os_Thread_Node *n) {
  if (!n) return;
  while (InterlockedCompareExchange(&n->park, RUNNING, PARKED) == HELD) Sleep(1);
}

void scheme_suspend_os_threads(void) {
  if (!list_ready) return;
  EnterCriticalSection(&list_lock);
  for (Scheme_Os_Thread_Node *n = os_threads; n; n = n->next) {
    if (InterlockedCompareExchange(&n->park, HELD, PARKED) != PARKED) SuspendThread((HANDLE)n->thread);
    if (n->second) SuspendThread((HANDLE)n->second);
  }
}

void scheme_resume_os_threads(void) {
  if (!list_ready) return;
  for (Scheme_Os_Thread_Node *n = os_threads; n; n = n->next) {
    if (n->second) ResumeThread((HANDLE)n->second);
    if (n->park == HELD)
      InterlockedExchange(&n->park, PARKED);
    else
      ResumeThread((HANDLE)n->thread);
  }
  LeaveCriticalSection(&list_lock);
}
