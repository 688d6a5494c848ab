/* The list of auxiliary OS threads (port readers and writers, their probe
   threads, the sleep's select thread, dialog threads). The collection
   callbacks suspend every listed thread for the whole collection, so that none
   of them touches collected memory while the collector runs. */
#ifndef CORE_OS_THREAD_H
#define CORE_OS_THREAD_H

#include "scheme_value.h"
#include "core/thread.h"

#ifdef __cplusplus
extern "C" {
#endif

Scheme_Os_Thread_Node *scheme_register_os_thread(void *thread_handle);

void scheme_unregister_os_thread(Scheme_Os_Thread_Node *n);

void scheme_set_os_thread_second_handle(Scheme_Os_Thread_Node *n, void *handle);

void scheme_clear_os_thread_second_handle(Scheme_Os_Thread_Node *n);

/* Around an OS wait of a listed thread that holds no collected memory:
   a collection holds a parked thread instead of suspending it (a thread
   that wakes during the collection waits in unpark until it has ended).
   Both are called by the listed thread itself. */
void scheme_park_os_thread(Scheme_Os_Thread_Node *n);

void scheme_unpark_os_thread(Scheme_Os_Thread_Node *n);

/* Collection start and end: every listed thread stops (parked ones are
   held) and goes on. */
void scheme_suspend_os_threads(void);

void scheme_resume_os_threads(void);

/* Start-up of neighbours run by scheme_init_port when they exist: the list
   of auxiliary OS threads (first run only) and the subprocess primitives
   (every run). */
void scheme_init_os_threads(void);

#ifdef __cplusplus
}
#endif

#endif
