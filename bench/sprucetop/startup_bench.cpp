/* Sprucetop's start-up: the time from process start to the transcript's
   first prompt (the window "Direct - SpruceTop LOGO" is shown right after
   the prompt is printed), without the splash: the stretch during which
   the splash "Loading Sprucetop..." is on the screen (its picture, then
   its 4 seconds) is measured in the same run and subtracted. Beside it,
   the runtime image with an empty payload appended, process start to
   exit. Each run is a fresh process started in a fresh folder holding the
   application's pictures and sounds, with a private preferences folder;
   the windows are looked for every millisecond.

     sprucetop_startup_bench [runs]       (default 5; medians printed) */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/baked_patch.h"
#include "app/tests/app_files.h"

namespace {

using app_files::here;
using app_files::read_file;
using app_files::write_file;

const char *const SPLASH = "Loading Sprucetop...";
const char *const TRANSCRIPT = "Direct - SpruceTop LOGO";
/* far beyond a start on a loaded machine */
constexpr double DEADLINE_MS = 180000;

double now_ms() {
  static LARGE_INTEGER f = [] {
    LARGE_INTEGER x;
    QueryPerformanceFrequency(&x);
    return x;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart * 1000.0 / (double)f.QuadPart;
}

/* A visible top-level window TITLE of the process. */
bool shows(DWORD process, const char *title) {
  for (HWND w = FindWindowExA(nullptr, nullptr, nullptr, title); w; w = FindWindowExA(nullptr, w, nullptr, title)) {
    DWORD owner;
    GetWindowThreadProcessId(w, &owner);
    if (owner == process && IsWindowVisible(w)) return true;
  }
  return false;
}

HANDLE start(const std::string &exe, const std::string &dir, DWORD *id) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  std::string line = "\"" + exe + "\"";
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) return nullptr;
  CloseHandle(pi.hThread);
  if (id) *id = pi.dwProcessId;
  return pi.hProcess;
}

struct Start {
  double to_prompt = -1; /* process start to the transcript's prompt */
  double splash = -1;    /* the splash on the screen */
};

/* One start of tolvin.exe in DIR; the process is ended once the prompt is
   there. */
Start sprucetop_start(const std::string &exe, const std::string &dir) {
  Start r;
  DWORD id = 0;
  double t0 = now_ms();
  HANDLE p = start(exe, dir, &id);
  if (!p) return r;
  double shown = -1, hidden = -1;
  while (now_ms() - t0 < DEADLINE_MS && WaitForSingleObject(p, 0) == WAIT_TIMEOUT) {
    double t = now_ms();
    if (shows(id, TRANSCRIPT)) {
      if (shown >= 0 && hidden >= 0) {
        r.to_prompt = t - t0;
        r.splash = hidden - shown;
      }
      break;
    }
    bool splash = shows(id, SPLASH);
    if (splash && shown < 0) shown = t;
    if (!splash && shown >= 0 && hidden < 0) hidden = t;
    Sleep(1);
  }
  TerminateProcess(p, 0);
  WaitForSingleObject(p, 10000);
  CloseHandle(p);
  return r;
}

/* Process start to exit, or -1 when it fails. */
double run_to_exit(const std::string &exe, const std::string &dir) {
  double t0 = now_ms();
  HANDLE p = start(exe, dir, nullptr);
  if (!p) return -1;
  bool ended = WaitForSingleObject(p, (DWORD)DEADLINE_MS) == WAIT_OBJECT_0;
  double t = now_ms() - t0;
  DWORD status = 1;
  if (!ended) TerminateProcess(p, 99);
  GetExitCodeProcess(p, &status);
  CloseHandle(p);
  return ended && status == 0 ? t : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? atoi(argv[1]) : 5;
  if (runs < 1) runs = 1;
  std::string app = here() + "..\\..\\app\\";
  std::string tolvin = app + "tolvin.exe";

  char base[MAX_PATH];
  GetTempPathA(sizeof base, base);
  std::string dir = std::string(base) + "sprucetop_startup_bench_" + std::to_string(GetCurrentProcessId());
  std::string home = dir + "\\home";
  for (const std::string &d : {dir, home, dir + "\\sounds"}) CreateDirectoryA(d.c_str(), nullptr);
  for (const char *f : {"splash1.jpg", "icona.jpg", "sounds\\break.wav", "sounds\\error.wav"})
    CopyFileA((app + f).c_str(), (dir + "\\" + f).c_str(), FALSE);
  SetEnvironmentVariableA("HOMEDRIVE", home.substr(0, 2).c_str());
  SetEnvironmentVariableA("HOMEPATH", home.substr(2).c_str());

  std::string image = read_file(here() + "..\\..\\runtime\\tolvin-image.exe"), empty, error;
  if (!baked_patch::patch(image, "", &empty, &error)) {
    fprintf(stderr, "sprucetop_startup_bench: %s\n", error.c_str());
    return 1;
  }
  std::string empty_exe = dir + "\\empty.exe";
  write_file(empty_exe, empty);

  std::vector<double> prompt, splash, without, bare;
  for (int i = 0; i < runs; i++) {
    Start s = sprucetop_start(tolvin, dir);
    double b = run_to_exit(empty_exe, dir);
    if (s.to_prompt < 0 || b < 0) {
      fprintf(stderr, "sprucetop_startup_bench: run %d failed (%s)\n", i + 1,
              s.to_prompt < 0 ? "no splash, then transcript, from tolvin.exe" : "the empty payload");
      return 1;
    }
    prompt.push_back(s.to_prompt);
    splash.push_back(s.splash);
    without.push_back(s.to_prompt - s.splash);
    bare.push_back(b);
  }
  printf("start-up, process start to the first prompt of the transcript, median of %d\n", runs);
  printf("  %-52s %8.1f ms\n", "tolvin.exe (Sprucetop), splash excluded", median(without));
  printf("  %-52s %8.1f ms\n", "  the whole start, splash included", median(prompt));
  printf("  %-52s %8.1f ms\n", "  the splash on the screen (subtracted)", median(splash));
  printf("  %-52s %8.1f ms\n", "runtime image with an empty payload, start to exit", median(bare));
  return 0;
}
