/* Starting programs and driving their windows with windriver, for the
   tests that run tolvin.exe from outside. */
#ifndef TESTS_WINDRIVER_DRIVING_H
#define TESTS_WINDRIVER_DRIVING_H

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/tests/wait_until.h"

namespace driving {

inline std::string windows_path(std::string p) {
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (char &c : p)
    if (c == '/') c = '\\';
  return p;
}

inline std::string quote(const std::string &a) {
  std::string q = "\"";
  for (char c : a) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

inline HANDLE start(const std::string &cmd, HANDLE out = INVALID_HANDLE_VALUE) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = si.hStdError = INVALID_HANDLE_VALUE;
  si.hStdOutput = out;
  PROCESS_INFORMATION pi;
  std::string line = cmd;
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

inline DWORD finish(HANDLE process, DWORD ms) {
  DWORD status = 0xFFFFFFFF;
  if (WaitForSingleObject(process, ms) != WAIT_OBJECT_0) TerminateProcess(process, 99);
  WaitForSingleObject(process, 5000);
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return status;
}

// windriver's status and what it printed.
inline std::pair<DWORD, std::string> drive(const std::string &windriver, const std::string &args) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE r, w;
  CreatePipe(&r, &w, &sa, 0);
  SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
  HANDLE p = start(quote(windriver) + " " + args, w);
  CloseHandle(w);
  std::string out;
  char buf[512];
  DWORD got;
  while (ReadFile(r, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  CloseHandle(r);
  DWORD status = p ? finish(p, 20000) : 0xFFFFFFFF;
  return {status, out};
}

// A program's notes: (note x) writes x on a line of its own at the end of
// a fresh file in the temporary folder, which the test reads back.
inline std::string note_definition(const std::string &log) {
  std::string scheme_log = log;
  for (char &ch : scheme_log)
    if (ch == '\\') ch = '/';
  return "(define (note x) (call-with-output-file \"" + scheme_log +
         "\" (lambda (p) (write x p) (newline p)) 'append))";
}

inline std::string temp_log(const char *stem) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string log = std::string(dir) + stem + "_" + std::to_string(GetCurrentProcessId()) + ".txt";
  DeleteFileA(log.c_str());
  return log;
}

inline std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// S as a Scheme string literal.
inline std::string scheme_text(const std::string &s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// PATH as a Scheme string literal, with forward slashes.
inline std::string scheme_path(std::string path) {
  for (char &c : path)
    if (c == '\\') c = '/';
  return "\"" + path + "\"";
}

// The temporary folder, its separator last.
inline std::string temp_dir() {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  return dir;
}

// A folder of a test's own under the temporary folder, named after STEM
// and the process; the files named are removed with it.
struct Folder {
  std::string path;
  std::vector<std::string> files;
  Folder(const char *stem, std::initializer_list<const char *> names) : files(names.begin(), names.end()) {
    path = temp_dir() + stem + "_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
  }
  ~Folder() {
    for (const std::string &name : files) DeleteFileA(file(name.c_str()).c_str());
    RemoveDirectoryA(path.c_str());
  }
  std::string file(const char *name) const { return path + "\\" + name; }
  void write(const char *name, const std::string &text) const { std::ofstream(file(name)) << text; }
};

// The text holds the line, newline included.
inline bool has_line(const std::string &text, const std::string &line) {
  return text.find(line + "\n") != std::string::npos;
}

inline bool ends_with(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

inline std::string clipboard_text() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (const char *p = (const char *)GlobalLock(h)) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

inline void empty_clipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

// The console window's title, as windriver takes it.
inline const std::string CONSOLE = "\"Standard Output\"";

// The console's whole text once it ends with `tail`, read as a user would:
// End and Shift+Home in the window's editor, Ctrl+C, the system clipboard.
inline std::string console_text_ending(const std::string &windriver, const std::string &tail) {
  std::string text;
  for (int attempt = 0; attempt < 20 && !ends_with(text, tail); attempt++) {
    empty_clipboard();
    drive(windriver, "select-all " + CONSOLE);
    drive(windriver, "ctrl " + CONSOLE + " c");
    WaitUntil([&] { return !(text = clipboard_text()).empty(); }, 1000);
  }
  return text;
}

// Starts the program and waits for its window TITLE and the note READY
// in LOG (read into *text); the process, or null (after ending it) when
// either never came.
inline HANDLE start_ready(const std::string &tolvin, const std::string &windriver, const std::string &program,
                          const std::string &title, const std::string &log, const std::string &ready,
                          std::string *text) {
  HANDLE p = start(quote(tolvin) + " -mv -e " + quote(program));
  if (!p) return nullptr;
  if (drive(windriver, "wait " + title + " 20000").first == 0 &&
      WaitUntil([&] { return has_line(*text = read_file(log), ready); }))
    return p;
  finish(p, 0);
  return nullptr;
}

// The main of a test program given the paths of the runtime image and of
// windriver.
inline int test_main(int argc, char **argv, const char *name, std::string *tolvin, std::string *windriver) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    fprintf(stderr, "usage: %s TOLVIN WINDRIVER\n", name);
    return 2;
  }
  *tolvin = windows_path(argv[1]);
  *windriver = windows_path(argv[2]);
  return RUN_ALL_TESTS();
}

}  // namespace driving

#endif
