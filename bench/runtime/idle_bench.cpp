/* Starts tolvin.exe with programs that leave it with nothing to do and
   prints the processor time each one used over a few seconds, as a share
   of one core (the goal: under 2%).

   Most programs read their own process times (current-process-milliseconds)
   from a thread that sleeps through the measured stretch and write them to
   their standard output. With the console window shown the program has no
   standard handles: it writes its figures to a file, or, once it is over
   and the console waits in exit mode, the times are read from outside
   (GetProcessTimes, or under Wine the Linux process's own figures); the
   console is closed afterwards.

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

enum Where {
  OUTPUT,        /* figures on the standard output */
  CONSOLE,       /* the console is shown; figures in a file */
  CONSOLE_EXITED /* the program is over, the console in exit mode; measured from outside */
};

struct Scenario {
  const char *what;
  const char *setup; /* Scheme text that makes the idle state */
  Where where;
};

const Scenario SCENARIOS[] = {
    {"only the measuring thread, asleep", "", OUTPUT},
    {"a thread blocked on a semaphore", "(thread (lambda () (semaphore-wait (make-semaphore))))", OUTPUT},
    {"an eventspace's handler blocked in a callback",
     "(parameterize ([current-eventspace (make-eventspace)])"
     " (queue-callback (lambda () (semaphore-wait (make-semaphore)))))",
     OUTPUT},
    {"the console shown, a thread in read-line", "(display \"name? \") (thread read-line)", CONSOLE},
    {"the console in exit mode", "(display \"over\")", CONSOLE_EXITED},
    {"for comparison: a thread in a busy loop", "(thread (lambda () (let loop () (loop))))", OUTPUT},
};

/* A command-line argument: quoted, its quotes escaped. */
std::string quote(const std::string &a) {
  std::string q = "\"";
  for (char c : a) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

HANDLE start(const std::string &cmd, HANDLE out) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = INVALID_HANDLE_VALUE;
  si.hStdOutput = out;
  si.hStdError = out == INVALID_HANDLE_VALUE ? out : GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi;
  std::string line(cmd);
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

/* Runs the program and answers its standard output. */
std::string run(const std::string &cmd) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE r, w;
  CreatePipe(&r, &w, &sa, 0);
  SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  HANDLE p = start(cmd, w);
  CloseHandle(w);
  std::string out;
  if (p) {
    char buf[256];
    DWORD got;
    while (ReadFile(r, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
    WaitForSingleObject(p, INFINITE);
    CloseHandle(p);
  }
  CloseHandle(r);
  return out;
}

HWND find_console(DWORD ms) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(50))
    if (HWND w = FindWindowA(nullptr, "Standard Output")) return w;
  return nullptr;
}

/* Waits for the console and brings it to the front, as a user's click
   would: its editor takes the focus, and its caret blinks. */
HWND wait_for_console(DWORD ms) {
  HWND w = find_console(ms);
  if (w) SetForegroundWindow(w);
  return w;
}

/* Closes the console (in exit mode this ends the process) and waits. */
void close_console(HANDLE p) {
  if (HWND w = find_console(100)) PostMessageA(w, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(p, 20000) != WAIT_OBJECT_0) TerminateProcess(p, 1);
  CloseHandle(p);
}

std::string read_file(const std::string &path) {
  std::string text;
  if (FILE *f = fopen(path.c_str(), "rb")) {
    char buf[256];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
  }
  return text;
}

std::string scheme_path(std::string p) {
  for (char &c : p)
    if (c == '\\') c = '/';
  return p;
}

/* The program's own figures, written to a file: "used wall". */
std::string run_with_console(const std::string &tolvin, const std::string &setup, const char *measure_fmt,
                             double seconds) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string file = std::string(dir) + "idle_bench_" + std::to_string(GetCurrentProcessId()) + ".txt";
  DeleteFileA(file.c_str());
  char measure[600];
  snprintf(measure, sizeof measure, measure_fmt, seconds, scheme_path(file).c_str());
  HANDLE p = start(quote(tolvin) + " -mV -e " + quote(setup + measure), INVALID_HANDLE_VALUE);
  if (!p) return "";
  std::string out;
  wait_for_console(20000);
  for (DWORD t = GetTickCount(); GetTickCount() - t < (DWORD)(seconds * 1000) + 30000; Sleep(50))
    if ((out = read_file(file)).find('\n') != std::string::npos) break;
  close_console(p);
  DeleteFileA(file.c_str());
  return out;
}

/* The processor time of the process behind a Wine process whose command
   line holds `marker`, from Linux's Z:\\proc\\<pid>\\stat (utime and stime,
   in ticks of 10 ms); -1 when there is none. Wine answers GetProcessTimes
   for another process with next to nothing. */
double linux_process_ms(const std::string &marker) {
  WIN32_FIND_DATAA found;
  HANDLE dir = FindFirstFileA("Z:\\proc\\*", &found);
  if (dir == INVALID_HANDLE_VALUE) return -1;
  double ms = -1;
  do {
    std::string name = found.cFileName;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = read_file("Z:\\proc\\" + name + "\\cmdline");
    if (cmdline.find(marker) == std::string::npos || cmdline.find("idle_bench") != std::string::npos) continue;
    std::string stat = read_file("Z:\\proc\\" + name + "\\stat");
    size_t close = stat.rfind(')');
    unsigned long long utime, stime;
    if (close == std::string::npos ||
        sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
      continue;
    ms = (double)(utime + stime) * 10.0;
    break;
  } while (FindNextFileA(dir, &found));
  FindClose(dir);
  return ms;
}

bool under_wine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

double process_ms(HANDLE p, const std::string &marker) {
  if (under_wine()) return linux_process_ms(marker);
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(p, &created, &ended, &kernel, &user)) return -1;
  auto ms = [](FILETIME f) { return (((unsigned long long)f.dwHighDateTime << 32) | f.dwLowDateTime) / 10000.0; };
  return ms(kernel) + ms(user);
}

/* The times of a program that is over, its console in exit mode, read
   from outside. A last argument, which the program leaves in argv, marks
   its command line. */
std::string run_exited(const std::string &tolvin, const std::string &setup, double seconds) {
  std::string marker = "idle-exited-" + std::to_string(GetCurrentProcessId());
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(setup) + " -- " + marker, INVALID_HANDLE_VALUE);
  if (!p) return "";
  char out[64] = "";
  if (wait_for_console(20000)) {
    Sleep(1000); /* the start-up work and the exit are over */
    double c = process_ms(p, marker);
    DWORD w = GetTickCount();
    Sleep((DWORD)(seconds * 1000));
    double used = process_ms(p, marker) - c;
    if (c >= 0) snprintf(out, sizeof out, "%.1f %lu\n", used, GetTickCount() - w);
  }
  close_console(p);
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::string tolvin = argc > 1 ? argv[1] : default_tolvin();
  double seconds = argc > 2 ? atof(argv[2]) : 3.0;
  printf("idle cost of tolvin.exe over %.1f s each (%s)\n", seconds, tolvin.c_str());
  const char *measure =
      "(sleep 0.5)"
      "(let ([c (current-process-milliseconds)] [w (current-milliseconds)])"
      " (sleep %.3f)"
      " (printf \"~a ~a~n\" (- (current-process-milliseconds) c) (- (current-milliseconds) w)))"
      "(exit 0)";
  const char *measure_to_file =
      "(sleep 0.5)"
      "(let ([c (current-process-milliseconds)] [w (current-milliseconds)])"
      " (sleep %.3f)"
      " (let ([used (- (current-process-milliseconds) c)] [wall (- (current-milliseconds) w)])"
      "  (call-with-output-file \"%s\" (lambda (p) (fprintf p \"~a ~a~n\" used wall)) 'truncate)))"
      "(exit 0)";
  int failures = 0;
  for (const Scenario &s : SCENARIOS) {
    std::string out;
    if (s.where == OUTPUT) {
      char text[400];
      snprintf(text, sizeof text, measure, seconds);
      out = run(quote(tolvin) + " -mV -e " + quote(std::string(s.setup) + text));
    } else if (s.where == CONSOLE) {
      out = run_with_console(tolvin, s.setup, measure_to_file, seconds);
    } else {
      out = run_exited(tolvin, s.setup, seconds);
    }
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
