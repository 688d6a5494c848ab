/* Test support for the OS exception chain (fs:[0]): its head, a handler
   that turns an access violation of a guarded read into a read of
   `fault_value`, and a probe that raises one under a record pushed on the
   current stack. A probe only succeeds when every record of the chain
   lies in a live frame, so tests run it after thread switches and
   continuation jumps. */
#ifndef TOLVIN_TESTS_SEH_PROBE_H
#define TOLVIN_TESTS_SEH_PROBE_H

#include <windows.h>

#include <stdint.h>

namespace seh_probe {

inline void *head() {
  void *h;
  asm volatile("movl %%fs:0, %0" : "=r"(h));
  return h;
}

// An exception registration record as the OS walks it.
struct Frame {
  Frame *next;
  void *handler;
};

inline int fault_value = 4711;
inline volatile int faults_handled;

inline EXCEPTION_DISPOSITION __cdecl fault_handler(EXCEPTION_RECORD *rec, void *, CONTEXT *ctx, void *) {
  if (rec->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return ExceptionContinueSearch;
  faults_handled = faults_handled + 1;
  ctx->Eax = (DWORD)(uintptr_t)&fault_value;
  return ExceptionContinueExecution;
}

inline void push_frame(Frame *f) {
  f->handler = (void *)fault_handler;
  f->next = (Frame *)head();
  asm volatile("movl %0, %%fs:0" ::"r"(f) : "memory");
}

inline void pop_frame(Frame *f) { asm volatile("movl %0, %%fs:0" ::"r"(f->next) : "memory"); }

// Reads a word through eax; the handler may redirect eax and retry.
inline int __attribute__((noinline)) guarded_read(volatile int *addr) {
  int v;
  asm volatile("movl (%%eax), %%ecx" : "=c"(v) : "a"(addr) : "memory");
  return v;
}

inline volatile int *unmapped_page() {
  static volatile int *page;
  if (!page) page = (volatile int *)VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS);
  return page;
}

// 1 when a read of an unmapped page under a record pushed here was
// redirected by its handler.
inline int __attribute__((noinline)) probe() {
  Frame f;
  push_frame(&f);
  int before = faults_handled;
  int v = guarded_read(unmapped_page());
  pop_frame(&f);
  return (v == fault_value && faults_handled == before + 1) ? 1 : 0;
}

}  // namespace seh_probe

#endif
