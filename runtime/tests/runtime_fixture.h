/* The shared set-up of the runtime's native tests: one GUI environment per
   process (parameterization slots taken before it, an application object,
   the main loop marked running), evaluation with the raised message
   captured, and a pump that delivers events until a condition holds. */
#ifndef RUNTIME_TESTS_RUNTIME_FIXTURE_H
#define RUNTIME_TESTS_RUNTIME_FIXTURE_H

#include <windows.h>

#include <string>

#include "scheme.h"
#include "toolkit/tests/wait_until.h"

namespace runtime_fixture {

/* The environment; made on first use. */
Scheme_Env *env();
/* Evaluates every expression of the text (in the namespace, by default the
   environment): what write prints for the last value, or
   "<error: message>". */
std::string eval(const char *text, Scheme_Env *in = nullptr);
/* Delivers events and lets threads run until done() or the time is up;
   false on time-out. */
bool pump_until(bool (*done)(), DWORD ms = kWaitDeadlineMs);
/* Scheme threads that compute without end, so that the scheduler switches
   all the time; stop_busy_threads kills them. */
void start_busy_threads();
void stop_busy_threads();
/* The runtime's clock of timer expiries, set by the test while installed. */
void use_fake_clock(unsigned long long now);
void use_real_clock();

}  // namespace runtime_fixture

#endif
