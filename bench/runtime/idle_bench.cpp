/* Starts tolvin.exe with programs that leave it with nothing to do and
   prints the processor time each one used over a few seconds, as a share
   of one core (the goal: under 2%). The process reads its own process
   times (current-process-milliseconds) from a thread that sleeps through
   the measured stretch, and writes them to its standard output.

     runtime_idle_bench [path-to-tolvin.exe [seconds]]
*/
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

std::string default_tolvin() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1) + "..\\..\\runtime\\tolvin-image.exe";
}

struct Scenario {
  const char *what;
  const char *setup; /* Scheme text that makes the idle state */
};

const Scenario SCENARIOS[] = {
    {"only the measuring thread, asleep", ""},
    {"a thread blocked on a semaphore", "(thread (lambda () (semaphore-wait (make-semaphore))))"},
    {"an eventspace's handler blocked in a callback",
     "(parameterize ([current-eventspace (make-eventspace)])"
     " (queue-callback (lambda () (semaphore-wait (make-semaphore)))))"},
    {"for comparison: a thread in a busy loop", "(thread (lambda () (let loop () (loop))))"},
};

/* Runs the program and answers its standard output. */
std::string run(const std::string &cmd) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE r, w;
  CreatePipe(&r, &w, &sa, 0);
  SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = INVALID_HANDLE_VALUE;
  si.hStdOutput = w;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  std::string line(cmd);
  std::string out;
  if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(w);
    char buf[256];
    DWORD got;
    while (ReadFile(r, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  } else {
    CloseHandle(w);
  }
  CloseHandle(r);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::string tolvin = argc > 1 ? argv[1] : default_tolvin();
  double seconds = argc > 2 ? atof(argv[2]) : 3.0;
  printf("idle cost of tolvin.exe over %.1f s each (%s)\n", seconds, tolvin.c_str());
  int failures = 0;
  for (const Scenario &s : SCENARIOS) {
    char measure[400];
    snprintf(measure, sizeof measure,
             "(sleep 0.5)"
             "(let ([c (current-process-milliseconds)] [w (current-milliseconds)])"
             " (sleep %.3f)"
             " (printf \\\"~a ~a~n\\\" (- (current-process-milliseconds) c) (- (current-milliseconds) w)))"
             "(exit 0)",
             seconds);
    std::string cmd = "\"" + tolvin + "\" -mV -e \"" + s.setup + measure + "\"";
    std::string out = run(cmd);
    double used = 0, wall = 0;
    if (sscanf(out.c_str(), "%lf %lf", &used, &wall) != 2 || wall <= 0) {
      printf("  %-48s no figures (output: %s)\n", s.what, out.c_str());
      failures++;
      continue;
    }
    printf("  %-48s %7.1f ms of %6.0f ms: %6.2f%% of one core\n", s.what, used, wall, 100.0 * used / wall);
  }
  return failures ? 1 : 0;
}
