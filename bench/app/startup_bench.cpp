/* Start-up cost of an appended payload: the time from process start to the
   first application form (which ends the process) for a payload of 150
   registered libraries, against lumex.exe loading the same compiled code
   from 150 compiled files and a driver file, in one run.

     app_startup_bench [runs]

   Each figure is the median wall time of the runs, process start to exit. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/baked_patch.h"
#include "scheme.h"

namespace {

// The label of the lumex.exe row in main spells this count out as text, so the two have to be
// changed together.
constexpr int LIBRARIES = 150;

// The result keeps its trailing separator, so that main can append relative paths to it directly.
std::string here() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

// Binary mode keeps compiled bytes from newline translation. A file that cannot be opened gives
// the same empty string as an empty one.
std::string read_file(const std::string &path) {
  std::string s;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return s;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  fclose(f);
  return s;
}

bool write_file(const std::string &path, const std::string &s) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(s.data(), 1, s.size(), f) == s.size();
  // fclose comes first in the expression, so the file is closed even after a short write, and a
  // failure to flush buffered bytes also counts.
  return fclose(f) == 0 && ok;
}

Scheme_Env *env;

// Just one datum is read from the text, so several definitions need a call each. The length is
// passed along because compiled code may contain zero bytes.
std::string compiled(const std::string &text) {
  Scheme_Object *port = scheme_make_sized_string_input_port(text.data(), (long)text.size());
  long len;
  char *s = scheme_write_compiled(scheme_compile(scheme_read(port), env, 1), &len);
  return std::string(s, len);
}

std::string literal(const std::string &s) {
  long len;
  char *w = scheme_write_to_string(scheme_make_sized_string(s.data(), (long)s.size(), 1), &len);
  return std::string(w, len);
}

/* The registration of library i: a thunk over a text of a version check
   and a few compiled definitions. */
std::string registration(int i) {
  // The version check and definitions run only when the thunk is called. The benchmark requires no
  // library, so what it times is loading and registering them.
  std::string n = std::to_string(i);
  std::string text = "(#%if (#%not (#%string=? (#%version) \"103\")) (#%error (#%quote lib" + n +
                     ".ss) \"compiled for Lumex version 103, not ~a\" (#%version)))\n";
  // Function k returns the length of its list plus k: lib3-f2 of a three-element list gives 5.
  for (int k = 0; k < 6; k++) {
    std::string name = "lib" + n + "-f" + std::to_string(k);
    text += compiled("(define (" + name + " l) (if (null? l) " + std::to_string(k) + " (+ 1 (" + name +
                     " (cdr l)))))") + "\n";
  }
  // The inner definitions are compiled, then embedded as a string literal in a form that is
  // compiled again. In the loop, last keeps the values of the latest form as a list, so the thunk
  // returns what the final form returned, or void for an empty text.
  return compiled(
      "(#%provide-library (#%lambda () (#%let ([p (#%open-input-string " + literal(text) +
      ")]) (#%let loop ([last (#%list (#%void))]) (#%let ([e (#%parameterize ([#%read-accept-compiled #t]) "
      "(#%read p))]) (#%if (#%eof-object? e) (#%apply #%values last) (loop (#%call-with-values (#%lambda () "
      "(#%eval e)) #%list))))))) \"lib" + n + ".ss\" \"kvlib\")");
}

double run_ms(const std::string &cmd) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  // CreateProcessA may write to its command line, so it gets a private copy.
  std::string line(cmd);
  LARGE_INTEGER f, t0, t1;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t0);
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  QueryPerformanceCounter(&t1);
  DWORD status = 1;
  GetExitCodeProcess(pi.hProcess, &status);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  // Only the final (exit 42) gives this status. A program that stops earlier with an error would
  // otherwise pass for a fast start.
  if (status != 42) return -1;
  return (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)f.QuadPart;
}

double median_ms(const std::string &cmd, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; i++) {
    double ms = run_ms(cmd);
    if (ms < 0) return -1;
    t.push_back(ms);
  }
  std::sort(t.begin(), t.end());
  // With 5 runs this is the third smallest time; with an even number it is the upper of the middle
  // two, so 4 runs also give the third.
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 5;
  // From here on the collector takes only registered statics as roots, so env has to be registered
  // below or a collection could free it.
  GC_registered_statics_only = 1;
  env = scheme_basic_env();
  REGISTER_SO(env);

  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  // The process id keeps benchmarks running at the same time out of each other's folders.
  std::string dir = std::string(base) + "app_startup_bench_" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(dir.c_str(), nullptr);

  // the same records: for tolvin.exe one payload, for lumex one file each
  std::string payload, driver = "(read-accept-compiled #t)\n";
  for (int i = 0; i < LIBRARIES; i++) {
    std::string r = registration(i);
    payload += r;
    std::string file = dir + "\\lib" + std::to_string(i) + ".zo";
    write_file(file, r);
    driver += "(load " + literal(file) + ")\n";
  }
  // It must come after all registrations, since it ends the process.
  std::string first_form = compiled("(exit 42)");
  payload += first_form + "\n";
  write_file(dir + "\\main.zo", first_form);
  driver += "(load " + literal(dir + "\\main.zo") + ")\n";
  write_file(dir + "\\driver.ss", driver);
  write_file(dir + "\\first.ss", "(read-accept-compiled #t)\n(load " + literal(dir + "\\main.zo") + ")\n");

  std::string image = read_file(here() + "..\\..\\runtime\\tolvin-image.exe"), exe, error;
  if (!baked_patch::patch(image, payload, &exe, &error)) {
    fprintf(stderr, "app_startup_bench: %s\n", error.c_str());
    return 1;
  }
  std::string shipped = dir + "\\bench.exe";
  write_file(shipped, exe);
  std::string empty_exe;
  // This image carries no registrations, so it shows the bare start-up cost.
  baked_patch::patch(image, first_form, &empty_exe, &error);
  write_file(dir + "\\empty.exe", empty_exe);
  std::string lumex = here() + "..\\..\\src\\lumex.exe";

  printf("start-up to the first application form, %d libraries registered (%zu payload bytes), median of %d\n",
         LIBRARIES, payload.size(), runs);
  // Rows one and three carry the libraries, two and four do not; the difference within each pair
  // is what the libraries cost. The paths are quoted because the temp folder's name may contain
  // blanks.
  const struct {
    const char *what;
    std::string cmd;
  } rows[] = {
      {"tolvin.exe, appended payload", "\"" + shipped + "\""},
      {"tolvin.exe, payload of the first form only", "\"" + dir + "\\empty.exe\""},
      {"lumex.exe, 150 compiled files and a driver", "\"" + lumex + "\" \"" + dir + "\\driver.ss\""},
      {"lumex.exe, the first form only", "\"" + lumex + "\" \"" + dir + "\\first.ss\""},
  };
  int failures = 0;
  for (auto &row : rows) {
    double ms = median_ms(row.cmd, runs);
    // A failed row does not stop the others, but it makes the exit status 1.
    if (ms < 0) {
      printf("  %-46s failed\n", row.what);
      failures++;
    } else {
      printf("  %-46s %8.1f ms\n", row.what, ms);
    }
  }
  return failures ? 1 : 0;
}
