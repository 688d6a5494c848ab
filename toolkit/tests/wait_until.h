/* Waiting in tests for what a timer, another thread or the message queue
   brings about: a condition checked between steps until a deadline that
   allows for a loaded machine. Tests wait for a condition, never for a
   fixed time. */
#ifndef TOOLKIT_TESTS_WAIT_UNTIL_H
#define TOOLKIT_TESTS_WAIT_UNTIL_H

#include <windows.h>

/* Far beyond what a busy machine takes while things work: only a failing
   wait ever reaches it, and costs it once. */
constexpr DWORD kWaitDeadlineMs = 30000;

/* Runs step() between checks of done(); true once done() holds, false
   when the deadline passed first. */
template <class Done, class Step>
bool WaitUntilWith(Done done, Step step, DWORD deadline_ms = kWaitDeadlineMs) {
  ULONGLONG end = GetTickCount64() + deadline_ms;
  while (!done()) {
    if (GetTickCount64() >= end) return false;
    step();
  }
  return true;
}

/* The same with a short pause as the step. */
template <class Done>
bool WaitUntil(Done done, DWORD deadline_ms = kWaitDeadlineMs) {
  return WaitUntilWith(
      done, [] { Sleep(5); }, deadline_ms);
}

#endif
