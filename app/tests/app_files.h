// What the tests of whole programs share: the built images beside them,
// whole-file reads and writes, a private temporary folder, and running a
// program with its output and status collected.
#ifndef APP_TESTS_APP_FILES_H
#define APP_TESTS_APP_FILES_H

#include <windows.h>

#include <string>

namespace app_files {

inline std::string here() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

/* The runtime image without its payload, and the finished program. */
inline std::string image_path() { return here() + "..\\runtime\\tolvin-image.exe"; }
inline std::string shipped_path() { return here() + "tolvin.exe"; }

inline std::string read_file(const std::string &path) {
  std::string s;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return s;
  char buf[65536];
  DWORD got;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
  CloseHandle(h);
  return s;
}

inline bool write_file(const std::string &path, const std::string &s) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n;
  bool ok = WriteFile(h, s.data(), (DWORD)s.size(), &n, nullptr) && n == s.size();
  CloseHandle(h);
  return ok;
}

/* A folder of this test process; also its private home. */
inline std::string temp_dir() {
  static std::string dir;
  if (dir.empty()) {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    dir = std::string(base) + "app_test_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    SetEnvironmentVariableA("HOMEDRIVE", "");
    SetEnvironmentVariableA("HOMEPATH", dir.c_str());
  }
  return dir;
}

/* What a program run left: its status, standard output and error. */
struct Outcome {
  DWORD status = 0xFFFFFFFF;
  std::string out, err;
  bool timed_out = false;
};

inline DWORD WINAPI drain_thread(void *arg) {
  auto *job = (std::pair<HANDLE, std::string> *)arg;
  char buf[4096];
  DWORD got;
  while (ReadFile(job->first, buf, sizeof buf, &got, nullptr) && got) job->second.append(buf, got);
  return 0;
}

/* Runs the command line in dir without standard input; a program still
   running after timeout_ms is ended with status 99. */
inline Outcome run_command(const std::string &cmd, const std::string &dir, DWORD timeout_ms = 20000) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out_r, out_w, err_r, err_w;
  CreatePipe(&out_r, &out_w, &sa, 0);
  CreatePipe(&err_r, &err_w, &sa, 0);
  SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_r, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = INVALID_HANDLE_VALUE;
  si.hStdOutput = out_w;
  si.hStdError = err_w;
  PROCESS_INFORMATION pi;
  Outcome r;
  std::string line = cmd;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, dir.c_str(), &si, &pi)) {
    CloseHandle(out_w);
    CloseHandle(err_w);
    CloseHandle(out_r);
    CloseHandle(err_r);
    r.err = "cannot start " + cmd;
    return r;
  }
  CloseHandle(out_w);
  CloseHandle(err_w);
  std::pair<HANDLE, std::string> o{out_r, ""}, e{err_r, ""};
  HANDLE readers[2] = {CreateThread(nullptr, 0, drain_thread, &o, 0, nullptr),
                       CreateThread(nullptr, 0, drain_thread, &e, 0, nullptr)};
  if (WaitForSingleObject(pi.hProcess, timeout_ms) != WAIT_OBJECT_0) {
    r.timed_out = true;
    TerminateProcess(pi.hProcess, 99);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  // A process the program started may still hold the pipes: a reader that
  // has not ended is stopped here, before its job leaves this frame.
  if (WaitForMultipleObjects(2, readers, TRUE, 5000) != WAIT_OBJECT_0)
    for (HANDLE t : readers)
      if (WaitForSingleObject(t, 0) != WAIT_OBJECT_0) TerminateThread(t, 0);
  GetExitCodeProcess(pi.hProcess, &r.status);
  r.out = o.second;
  r.err = e.second;
  for (HANDLE h : {pi.hProcess, pi.hThread, readers[0], readers[1], out_r, err_r}) CloseHandle(h);
  return r;
}

}  // namespace app_files

#endif
