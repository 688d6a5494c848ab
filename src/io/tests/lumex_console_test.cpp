// lumex.exe as a console program: a program piped into standard input is
// evaluated; -e, file arguments, argv and the exit status.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <string.h>
#include <string>

namespace {

std::string lumex_path() {
  char buf[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  std::string p(buf, n);
  return p.substr(0, p.find_last_of("\\/") + 1) + "lumex.exe";
}

struct Result {
  DWORD status;
  std::string out, err;
};

/* Drains a pipe on a thread of its own, so neither side can fill up. */
DWORD WINAPI drain(LPVOID arg) {
  auto *io = (std::pair<HANDLE, std::string *> *)arg;
  char buf[4096];
  DWORD got;
  while (ReadFile(io->first, buf, sizeof buf, &got, nullptr) && got) io->second->append(buf, got);
  return 0;
}

/* Starts lumex.exe with the given standard handles; false when it cannot. */
bool start_lumex(const std::string &args, HANDLE in, HANDLE out, HANDLE err, PROCESS_INFORMATION *pi) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  std::string cmd = "\"" + lumex_path() + "\" " + args;
  return CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, pi);
}

Result run(const std::string &args, const std::string &input) {
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE in_r, in_w, out_r, out_w, err_r, err_w;
  CreatePipe(&in_r, &in_w, &sa, 0);
  CreatePipe(&out_r, &out_w, &sa, 0);
  CreatePipe(&err_r, &err_w, &sa, 0);
  SetHandleInformation(in_w, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err_r, HANDLE_FLAG_INHERIT, 0);
  PROCESS_INFORMATION pi = {};
  Result r = {999, "", ""};
  if (!start_lumex(args, in_r, out_w, err_w, &pi)) {
    r.err = "cannot start " + lumex_path();
    return r;
  }
  CloseHandle(in_r);
  CloseHandle(out_w);
  CloseHandle(err_w);
  std::pair<HANDLE, std::string *> o = {out_r, &r.out}, e = {err_r, &r.err};
  HANDLE t1 = CreateThread(nullptr, 0, drain, &o, 0, nullptr);
  HANDLE t2 = CreateThread(nullptr, 0, drain, &e, 0, nullptr);
  DWORD w;
  if (!input.empty()) WriteFile(in_w, input.data(), (DWORD)input.size(), &w, nullptr);
  CloseHandle(in_w);
  if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 998);
  // A reader that has not ended (another process holds the pipe) is stopped
  // before its job, on this frame, goes away.
  for (HANDLE t : {t1, t2})
    if (WaitForSingleObject(t, 10000) != WAIT_OBJECT_0) TerminateThread(t, 0);
  GetExitCodeProcess(pi.hProcess, &r.status);
  CloseHandle(t1);
  CloseHandle(t2);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(out_r);
  CloseHandle(err_r);
  return r;
}

/* Loads the text from a temporary file, with more arguments after it. */
Result run_file(const std::string &text, const std::string &args) {
  char dir[MAX_PATH], file[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  GetTempFileNameA(dir, "lmx", 0, file);
  HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD w;
  WriteFile(h, text.data(), (DWORD)text.size(), &w, nullptr);
  CloseHandle(h);
  Result r = run(std::string("\"") + file + "\"" + args, "");
  DeleteFileA(file);
  return r;
}

TEST(LumexConsole, PipedProgramIsEvaluated) {
  Result r = run("", "(define-values (x) 5)\n(+ x 1)\n(display \"hi\")(newline)\n\"str\" #\\a\n(values 1 2)\n(void)\n");
  EXPECT_EQ(0u, r.status) << r.err;
  EXPECT_EQ("6\nhi\n\"str\"\n#\\a\n1\n2\n", r.out);
  EXPECT_EQ("", r.err);
}

TEST(LumexConsole, InputFoldsLineEndsOnly) {
  /* a Ctrl-Z byte is data like any other; CR LF reads as LF */
  Result r = run("", "(string-length \"a\r\nb\x1a\")\r\n(char->integer (string-ref \"\x1a\" 0))\r\n(+ 1 2)\r\n");
  EXPECT_EQ(0u, r.status) << r.err;
  EXPECT_EQ("4\n26\n3\n", r.out);
  EXPECT_EQ("", r.err);
}

TEST(LumexConsole, ThreadsBlockedOnTcpEndQuietly) {
  /* threads wait in accept and in reads when the program ends */
  Result r = run_file(
      "(define-values (listener) (lambda (p) (let ((l (with-handlers ((void (lambda (e) #f)))"
      " (tcp-listen p)))) (if l (values l p) (listener (+ p 1))))))\n"
      "(define-values (l port) (listener (+ 20000 (modulo (current-milliseconds) 20000))))\n"
      "(define-values (idle idle-port) (listener (+ port 1)))\n"
      "(void (thread (lambda () (tcp-accept idle))))\n"
      "(define-values (ci co) (tcp-connect \"127.0.0.1\" port))\n"
      "(define-values (si so) (tcp-accept l))\n"
      "(void (thread (lambda () (read-char ci))) (thread (lambda () (read-char si))))\n"
      "(sleep 0.1)\n(display \"end\")\n",
      "");
  EXPECT_EQ(0u, r.status) << r.err;
  EXPECT_EQ("end", r.out);
  EXPECT_EQ("", r.err);
}

TEST(LumexConsole, ErrorsAreReportedAndTheLoopGoesOn) {
  Result r = run("", "(car 1)\n(+ 1 1)\n");
  EXPECT_EQ(1u, r.status);
  EXPECT_EQ("2\n", r.out);
  EXPECT_NE(std::string::npos, r.err.find("car: expects argument of type <pair>; given 1")) << r.err;
}

TEST(LumexConsole, ReadErrorAtEndOfInput) {
  Result r = run("", "(list 1\n");
  EXPECT_EQ(1u, r.status);
  EXPECT_NE(std::string::npos, r.err.find("read: expected a ')'; started at position 1")) << r.err;
}

TEST(LumexConsole, DashEPrintsNonVoidResults) {
  Result r = run("-e \"(values 1 (void) 'a)\" -e \"(display 7)\"", "");
  EXPECT_EQ(0u, r.status) << r.err;
  EXPECT_EQ("1\na\n7", r.out);
}

TEST(LumexConsole, ExitStatusComesFromExit) {
  EXPECT_EQ(7u, run("-e \"(exit 7)\"", "").status);
  EXPECT_EQ(3u, run("", "(exit 3)\n(display 'not-reached)\n").status);
  Result r = run("-e \"(car '())\" -e \"(display 'not-reached)\"", "");
  EXPECT_EQ(1u, r.status);
  EXPECT_EQ("", r.out);
}

/* Output still buffered at the end, or at an exit, with no standard output
   to take it: the failed write is reported like any error and the run fails
   (it ended in a crash, or as if all had been written); an exit's own
   failing status stays. */
TEST(LumexConsole, OutputLeftForAMissingStandardOutputFailsTheRun) {
  struct Case {
    const char *args;
    DWORD status;
  } cases[] = {
      {"-e \"(display 1)\"", 1},
      {"-e \"(with-handlers ((void void)) (display 1))\"", 1},
      {"-e \"(begin (display 1) (exit 3))\"", 3},
      {"-e \"(display 1) (exit)\"", 1},
  };
  for (const Case &c : cases) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE err_r, err_w;
    CreatePipe(&err_r, &err_w, &sa, 0);
    SetHandleInformation(err_r, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(start_lumex(c.args, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, err_w, &pi)) << c.args;
    CloseHandle(err_w);
    std::string err;
    std::pair<HANDLE, std::string *> e = {err_r, &err};
    drain(&e);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 60000), (DWORD)WAIT_OBJECT_0) << c.args;
    DWORD status = 999;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(err_r);
    EXPECT_EQ(status, c.status) << c.args;
    EXPECT_EQ(err.rfind("error writing to file port (", 0), 0u) << c.args << ": " << err;
  }
}

TEST(LumexConsole, FileIsLoadedWithArgv) {
  Result r = run_file("#! first line is skipped \\\ncontinued\n(write argv) (newline) (display (string? program))\n",
                      " a \"b c\"");
  EXPECT_EQ(0u, r.status) << r.err;
  EXPECT_EQ("#2(\"a\" \"b c\")\n#t", r.out);
}

TEST(LumexConsole, MissingFileFails) {
  Result r = run("no-such-file-here.ss", "");
  EXPECT_EQ(1u, r.status);
  EXPECT_NE(std::string::npos, r.err.find("no-such-file-here.ss")) << r.err;
}

}  // namespace

// ------------------------------------------- what a start does not need

int threads_of(DWORD pid) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 te = {};
  te.dwSize = sizeof te;
  int n = 0;
  for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
    if (te.th32OwnerProcessID == pid) n++;
  CloseHandle(snap);
  return n;
}

/* lumex.exe driven a line at a time: the pipes stay open while the test
   looks at the process from outside. */
struct Live {
  PROCESS_INFORMATION pi = {};
  HANDLE in_w = nullptr, out_r = nullptr;

  explicit Live(const std::string &args) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE in_r, out_w;
    CreatePipe(&in_r, &in_w, &sa, 0);
    CreatePipe(&out_r, &out_w, &sa, 0);
    SetHandleInformation(in_w, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_r, HANDLE_FLAG_INHERIT, 0);
    start_lumex(args, in_r, out_w, out_w, &pi);
    CloseHandle(in_r);
    CloseHandle(out_w);
  }
  ~Live() {
    CloseHandle(in_w);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 998);
    CloseHandle(out_r);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  std::string line() {
    std::string s;
    char c;
    DWORD got;
    while (ReadFile(out_r, &c, 1, &got, nullptr) && got && c != '\n') s += c;
    return s;
  }
  void send(const char *s) {
    DWORD w;
    WriteFile(in_w, s, (DWORD)strlen(s), &w, nullptr);
  }
  bool has_module(const char *name) {
    HMODULE mods[512];
    DWORD bytes = 0;
    if (!K32EnumProcessModules(pi.hProcess, mods, sizeof mods, &bytes)) return false;
    for (DWORD i = 0; i < bytes / sizeof(HMODULE); i++) {
      char base[MAX_PATH];
      if (K32GetModuleBaseNameA(pi.hProcess, mods[i], base, sizeof base) && !_stricmp(base, name)) return true;
    }
    return false;
  }
  int threads() { return threads_of(pi.dwProcessId); }
};

TEST(LumexConsole, StandardInputAndWinsockWaitForTheirFirstUse) {
  Live p(
      "-e \"(display 'ready) (newline) (sleep 0.2) (void (read-line))"
      " (define-values (l) (let loop ((p 41000)) (with-handlers ((void (lambda (e) (loop (+ p 1))))) (tcp-listen p))))"
      " (display 'listening) (newline) (void (read-line)) (tcp-close l)\"");
  ASSERT_EQ(p.line(), "ready");
  int before = p.threads();
  EXPECT_FALSE(p.has_module("ws2_32.dll"));
  // reading starts the reader thread, and the socket loads Winsock
  Sleep(1000);
  EXPECT_EQ(p.threads(), before + 1);
  p.send("go\n");
  ASSERT_EQ(p.line(), "listening");
  EXPECT_TRUE(p.has_module("ws2_32.dll"));
  p.send("end\n");
  DWORD status = 999;
  WaitForSingleObject(p.pi.hProcess, 20000);
  GetExitCodeProcess(p.pi.hProcess, &status);
  EXPECT_EQ(status, 0u);
}

std::string file_text(const char *path) {
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  char buf[4096];
  DWORD n = 0;
  if (h != INVALID_HANDLE_VALUE) ReadFile(h, buf, sizeof buf, &n, nullptr);
  CloseHandle(h);
  return std::string(buf, n);
}

/* Standard output to a regular file and standard error to the null device:
   no writer thread starts (a write there never waits for a reader), and
   the text still reaches the file at each line break, whole. The program
   waits for a file the test makes. */
TEST(LumexConsole, OutputToAFileOrTheNullDeviceIsWrittenWithoutAThread) {
  char dir[MAX_PATH], file[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  GetTempFileNameA(dir, "lmx", 0, file);
  std::string go = std::string(file) + ".go";
  for (char &c : go)
    if (c == '\\') c = '/';
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  ASSERT_NE(err, INVALID_HANDLE_VALUE);
  std::string args =
      "-e \"(display (make-string 600 #\\a)) (newline) (display 'line)"
      " (display 'to-null (current-error-port)) (newline)"
      " (let loop () (if (not (file-exists? \\\"" +
      go +
      "\\\")) (begin (sleep 0.05) (loop))))"
      " (display 'end)\"";
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(start_lumex(args, nullptr, out, err, &pi));
  CloseHandle(out);
  CloseHandle(err);
  std::string want = std::string(600, 'a') + "\nline\n";
  for (int i = 0; i < 400 && file_text(file) != want; i++) Sleep(50);
  EXPECT_EQ(file_text(file), want) << "each line is in the file once it is written";
  EXPECT_EQ(threads_of(pi.dwProcessId), 1) << "no writer thread for either port";
  CloseHandle(CreateFileA(go.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  DWORD status = 999;
  if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 998);
  GetExitCodeProcess(pi.hProcess, &status);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(file_text(file), want + "end");
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  DeleteFileA(file);
  DeleteFileA(go.c_str());
}
