// The runtime image run as a whole program: exit statuses, which start-up entries
// run, -V and the final wait, help and command-line errors, and images
// whose baked argument area has been patched.
#include <windows.h>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/tests/app_files.h"
#include "runtime/tests/wave_file.h"
#include "toolkit/tests/wait_until.h"

namespace {

// The path keeps its last separator, so callers append a file name directly. A path without a
// separator gives an empty string, because npos + 1 wraps to 0.
std::string here() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

// The first call creates the directory and changes this process's environment, which child
// processes inherit; later calls just return the path. A test that starts a process without run()
// must therefore call this first.
std::string temp_dir() {
  static std::string dir;
  if (dir.empty()) {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    // GetTempPathA's result ends in a backslash, so none is added here. The process id keeps test
    // runs going on at the same time apart.
    dir = std::string(base) + "tolvin_exe_test_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    // a private home: no init file and no settings of the user's
    SetEnvironmentVariableA("HOMEDRIVE", "");
    // Holds the full path, drive included. The init file test points it elsewhere for two runs and
    // then sets it back to this value.
    SetEnvironmentVariableA("HOMEPATH", dir.c_str());
  }
  return dir;
}

// Makes one command-line argument out of text with spaces and quotes: (display "a") becomes
// "(display \"a\")". Backslashes are copied as they are.
std::string quote(const std::string &a) {
  std::string q = "\"";
  for (char c : a) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

// Calls the thread routine directly, so the reading happens in the caller and the text is complete
// on return. The handle stays the caller's to close; read_file uses this for a plain file.
std::string drain(HANDLE h) {
  std::pair<HANDLE, std::string> job{h, ""};
  app_files::drain_thread(&job);
  return job.second;
}

using app_files::Outcome;

Outcome run(const std::string &exe, std::vector<std::string> args, DWORD timeout_ms = 20000) {
  std::string cmd = quote(exe);
  for (auto &a : args) cmd += " " + quote(a);
  return app_files::run_command(cmd, temp_dir(), timeout_ms);
}

// The unpatched image, copied under the shipped name (messages name it).
std::string image_copy() {
  std::string copy = temp_dir() + "\\tolvin.exe";
  CopyFileA((here() + "tolvin-image.exe").c_str(), copy.c_str(), FALSE);
  return copy;
}
// Initialised before main runs, so the copy and the private home exist before the first test. That
// works because temp_dir keeps its state in a function-local static, which is set up on first use.
const std::string TOLVIN = image_copy();
const std::string HINT = "Use the --help or -h flag for help.\n";

bool ends_with(const std::string &s, const std::string &tail) {
  // The size test must come first: with a tail longer than s the unsigned subtraction would wrap.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Case {
  std::vector<std::string> args;
  DWORD status;
  const char *out;  // the whole standard output
};

TEST(TolvinExe, StartupEntriesAndExitStatus) {
  // In the rows with 'never an entry follows one that fails. The missing output shows that the
  // later entry was skipped, and status 1 that the failure decided the exit.
  const Case cases[] = {
      {{"-e", "(exit 7)"}, 7, ""},
      {{"-e", "(display 1)", "-e", "(exit 300)"}, 0, "1"},  // outside 1..255: 0
      {{"-mv", "-e", "(display 'a)", "-e", "(car 1)", "-e", "(display 'never)"}, 1, "a"},
      {{"-mv", "-e", "(display 'a) (display 'b)"}, 0, "ab"},  // every expression of the text
      {{"-mv", "-e", "(write (vector->list argv))", "--", "x", "-y"}, 0, "(\"x\" \"-y\")"},
      {{"-mv"}, 0, ""},  // nothing to run, no loop: ends once idle
      {{"-mv", "-e", "(queue-callback (lambda () (display 'late)))"}, 0, "late"},
      {{"-mV", "-e", "(queue-callback (lambda () (display 'late)))"}, 0, ""},  // no final wait
      {{"-mv", "-f", "no-such-file.ss", "-e", "(display 'never)"}, 1, ""},
  };
  for (const Case &c : cases) {
    Outcome r = run(TOLVIN, c.args);
    std::string line;
    for (auto &a : c.args) line += a + " ";
    EXPECT_FALSE(r.timed_out) << line;
    EXPECT_EQ(r.status, c.status) << line << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << line;
  }
  // The table looks at standard output alone. Here the error text must arrive on the error stream,
  // and the later (exit 5) must not replace the failure's status.
  Outcome r = run(TOLVIN, {"-mv", "-e", "(car 1)", "-e", "(exit 5)"});
  EXPECT_EQ(r.status, 1u);
  EXPECT_NE(r.err.find("car: expects argument of type <pair>; given 1"), std::string::npos) << r.err;
}

// An asynchronous sound plays in a thread that the system starts; an exit
// right after it waits for that thread instead of ending the process under
// it (which crashed now and then). Repeated, since it is a race.
TEST(TolvinExe, ExitRightAfterAnAsynchronousSoundKeepsItsStatus) {
  std::string wav = temp_dir() + "\\exit_sound.wav";
  write_wav(wav);
  // The path goes into a Scheme string literal, where a backslash would start an escape.
  for (char &c : wav) c = c == '\\' ? '/' : c;
  const int kRuns = 20;
  int kept = 0;
  for (int i = 0; i < kRuns; i++) {
    Outcome r = run(TOLVIN, {"-mV", "-e", "(play-sound \"" + wav + "\" #t) (exit 3)"});
    // Adds 1 for a run that ended in time with status 3. Counting instead of stopping at the first
    // loss lets a failure show how often the race was lost.
    kept += !r.timed_out && r.status == 3;
  }
  EXPECT_EQ(kept, kRuns);
}

// A fault that nothing handles ends the process with its code after a
// report on the error handle: what it was, where, the registers and the
// return addresses with their modules, the innermost first; no debugger.
TEST(TolvinExe, AnUnhandledFaultWritesACrashReport) {
  struct FaultCase {
    const char *mode;
    const char *first_line;  // up to the place
    bool at_return;          // the function's offset is the first return address's, else the fault's
  };
  const FaultCase cases[] = {
      {"execute", "Unhandled access violation (code c0000005): execution at 00000000 at 00000000 (no module)", true},
      {"write", "Unhandled access violation (code c0000005): write to 00000010 at ", false},
  };
  for (const FaultCase &c : cases) {
    Outcome r = run(here() + "crash_child.exe", {c.mode});
    ASSERT_FALSE(r.timed_out) << c.mode;
    EXPECT_EQ(r.status, 0xC0000005u) << c.mode << "\n" << r.err;
    // The child prints, in hexadecimal, its function's offset within the module. strtoul gives 0
    // when there is no number, which the next assertion rejects.
    unsigned long function = strtoul(r.out.c_str(), nullptr, 16);
    ASSERT_NE(function, 0ul) << c.mode << ": " << r.out;
    EXPECT_EQ(r.err.compare(0, strlen(c.first_line), c.first_line), 0) << c.mode << "\n" << r.err;
    EXPECT_NE(r.err.find("\n eax="), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" eip="), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("starting debugger"), std::string::npos) << r.err;
    // the place named: the first return address's line, or the first line
    const std::string header = "Return addresses on the stack:\n";
    // Executing at address 0 leaves a fault address in no module, so the first line can't name the
    // function; the first return address does. For the write fault the first line itself names the
    // place.
    size_t start = c.at_return ? r.err.find(header) : 0;
    // Checked before the header's length is added, since npos plus a length would wrap to a small,
    // valid-looking index.
    ASSERT_NE(start, std::string::npos) << r.err;
    if (c.at_return) start += header.size();
    std::string line = r.err.substr(start, r.err.find('\n', start) - start);
    size_t name = line.find("crash_child.exe+");
    ASSERT_NE(name, std::string::npos) << line;
    unsigned long offset = strtoul(line.c_str() + name + strlen("crash_child.exe+"), nullptr, 16);
    // The place has to lie in the 64 bytes from the function's start: for a function at 1000 hex,
    // offsets 1000 to 103f pass.
    EXPECT_GE(offset, function) << line;
    EXPECT_LT(offset, function + 64) << r.err;
  }
}

TEST(TolvinExe, LoadsFilesAndTheVersionSwitchEndsAtOnce) {
  std::string file = temp_dir() + "\\nine.ss";
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const char text[] = "(display \"loaded\") (exit 9)";
  DWORD n;
  WriteFile(h, text, sizeof text - 1, &n, nullptr);
  // The file was opened with no sharing, so the handle must be closed before the child can read
  // it.
  CloseHandle(h);
  Outcome loaded = run(TOLVIN, {"-f", file});
  EXPECT_EQ(loaded.status, 9u);
  EXPECT_EQ(loaded.out, "loaded");

  // a timer-like wait that never ends does not hold -V back
  DWORD t0 = GetTickCount();
  Outcome v = run(TOLVIN, {"-V", "-e", "(thread (lambda () (sleep 60)))"});
  EXPECT_EQ(v.status, 0u);
  // The limit is well below the thread's 60 seconds, so passing means that its sleep was not
  // waited for. The unsigned difference stays right when the tick count wraps.
  EXPECT_LT(GetTickCount() - t0, 15000u);
  EXPECT_EQ(v.err.rfind("Tolvin version 103, ", 0), 0u) << v.err;
}

TEST(TolvinExe, HelpAndCommandLineErrors) {
  // Status 0 instead of 3 shows that asking for help keeps the earlier -e from running.
  Outcome help = run(TOLVIN, {"-e", "(exit 3)", "-h"});
  EXPECT_EQ(help.status, 0u);
  EXPECT_EQ(help.err.rfind("Tolvin version 103, ", 0), 0u);
  EXPECT_NE(help.err.find(
                "\n Startup file and expression switches:\n  -e <expr> : Evaluates <expr> after Tolvin starts.\n"),
            std::string::npos);

  struct {
    std::vector<std::string> args;
    const char *tail;
  } errors[] = {
      {{"-z"}, "tolvin.exe: Bad switch -z.\n"},
      {{"-e"}, "tolvin.exe: Missing expression after -e switch.\n"},
      {{"-k", "1"}, "tolvin.exe: Missing ending offset after -k switch.\n"},
  };
  for (auto &e : errors) {
    Outcome r = run(TOLVIN, e.args);
    EXPECT_EQ(r.status, 1u) << e.tail;  // an error never ends as success
    // Checks the end of the output, so text before the message is allowed, but the hint must
    // follow it directly. The image error below is compared whole and has no hint.
    EXPECT_TRUE(ends_with(r.err, e.tail + HINT)) << r.err;
  }
  Outcome image = run(TOLVIN, {"-Rimage"});
  EXPECT_EQ(image.status, 1u);
  EXPECT_EQ(image.err, "Image loading (with --restore or -R<file>) is not supported.\n");
}

TEST(TolvinExe, InitFileLoadsFromTheHomeUnlessTurnedOff) {
  std::string home = temp_dir() + "\\home";
  CreateDirectoryA(home.c_str(), nullptr);
  std::string init = home + "\\tolvinrc.ss";
  HANDLE h = CreateFileA(init.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  const char text[] = "(define from-init 'yes)";
  DWORD n;
  WriteFile(h, text, sizeof text - 1, &n, nullptr);
  CloseHandle(h);
  // A child gets its environment when it is created, so both runs must start before HOMEPATH is
  // put back.
  SetEnvironmentVariableA("HOMEPATH", home.c_str());
  Outcome loaded = run(TOLVIN, {"-mv", "-e", "(display from-init)"});
  Outcome skipped = run(TOLVIN, {"-mvq", "-e", "(display from-init)"});
  // The home is restored and the init file deleted ahead of the checks, so later tests start from
  // the usual home whatever the checks find.
  SetEnvironmentVariableA("HOMEPATH", temp_dir().c_str());
  DeleteFileA(init.c_str());
  EXPECT_EQ(loaded.status, 0u) << loaded.err;
  EXPECT_EQ(loaded.out, "yes");
  EXPECT_EQ(skipped.status, 1u);
  EXPECT_NE(skipped.err.find("from-init"), std::string::npos) << skipped.err;
}

// ---------------------------------------------------- patched baked areas

std::string read_file(const std::string &path) {
  std::string s;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // A file that can't be opened reads as an empty string, the same as an empty file.
  if (h == INVALID_HANDLE_VALUE) return s;
  s = drain(h);
  CloseHandle(h);
  return s;
}

// The file offset of the named section's raw data, or 0.
size_t section_offset(const std::string &image, const char *name, size_t *size) {
  // These are the bytes of the file, not a mapped module, so the result must be the raw data
  // pointer and not the virtual address. The headers are read as 32-bit ones.
  auto dos = (const IMAGE_DOS_HEADER *)image.data();
  auto nt = (const IMAGE_NT_HEADERS32 *)(image.data() + dos->e_lfanew);
  auto sec = IMAGE_FIRST_SECTION(nt);
  // A section name fills up to 8 bytes and has no terminator when it uses them all, as .tolvarg
  // does; hence the bounded compare. Without a match *size is left as it was.
  for (int i = 0; i < nt->FileHeader.NumberOfSections; i++, sec++)
    if (!strncmp((const char *)sec->Name, name, 8)) {
      *size = sec->Misc.VirtualSize;
      return sec->PointerToRawData;
    }
  return 0;
}

// Writes a copy of the image whose 64-byte area holds '!', then for each entry a length byte and
// the text with its terminator, then a 0, and ']' as the last byte. {"-mv"} gives '!', 4, "-mv",
// 0, 0, spaces, ']'. The length byte counts the terminator. An entry takes its size plus 2 bytes,
// and together they may take at most 61, so that the closing 0 stays before the ']'. Returns an
// empty string when the section is missing.
std::string patched_image(const char *name, const std::vector<std::string> &entries, signed char first_length = 0,
                          const std::string &payload = "") {
  // The payload goes after the whole image, so the section offsets stay valid and the payload
  // starts at the unpatched image's size.
  std::string image = read_file(TOLVIN) + payload;
  size_t size = 0, at = section_offset(image, ".tolvarg", &size);
  if (!at) return "";
  std::string area(64, ' ');
  area[0] = '!';
  size_t pos = 1;
  for (auto &e : entries) {
    area[pos++] = (char)(e.size() + 1);
    area.replace(pos, e.size() + 1, e.c_str(), e.size() + 1);
    pos += e.size() + 1;
  }
  area[pos] = 0;
  // A nonzero value replaces the first entry's length byte, which makes an area that doesn't
  // parse.
  if (first_length) area[1] = first_length;
  area[63] = ']';
  image.replace(at, 64, area);
  std::string path = temp_dir() + "\\" + name;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, image.data(), (DWORD)image.size(), &n, nullptr);
  CloseHandle(h);
  return path;
}

TEST(TolvinExe, BakedAreaIsItsOwnSectionAndGoesBeforeTheUsersArguments) {
  std::string image = read_file(TOLVIN);
  size_t size = 0, at = section_offset(image, ".tolvarg", &size);
  ASSERT_NE(at, 0u) << "no .tolvarg section";
  EXPECT_EQ(size, 64u);
  EXPECT_EQ(image.substr(at, 64), "[" + std::string(62, ' ') + "]");

  std::string baked = patched_image("baked.exe", {"-mv", "-e", "(display (vector->list argv)) (exit 3)", "--"});
  // Read as a switch, the user's -e would end the program with 4; status 3 shows that the baked
  // expression ran instead.
  Outcome r = run(baked, {"-e", "(exit 4)", "x"});
  EXPECT_EQ(r.status, 3u) << r.err;
  EXPECT_EQ(r.out, "(-e (exit 4) x)");  // after the baked "--" the user's arguments are argv

  // the shipped form: the loader of code appended to the image itself
  size_t start = image.size();
  std::string payload =
      "#! a first line that is skipped\n(display \"payload \") (display (vector->list argv)) (exit 6)";
  // The two numbers after -k are file offsets, the start and one past the end of the payload. They
  // hold because patched_image swaps the area for one of equal length.
  std::string shipped =
      patched_image("shipped.exe", {"-k", std::to_string(start), std::to_string(start + payload.size()), "-mvq-"}, 0,
                    payload);
  Outcome p = run(shipped, {"a", "-b"});
  EXPECT_EQ(p.status, 6u) << p.err;
  EXPECT_EQ(p.out, "payload (a -b)");

  // The length byte becomes -3 where "-mv" needs 4. The run must end with 1, not 4, so the user's
  // expression doesn't run either.
  std::string damaged = patched_image("damaged.exe", {"-mv"}, (signed char)-3);
  Outcome d = run(damaged, {"-e", "(exit 4)"});
  EXPECT_EQ(d.status, 1u);
  EXPECT_TRUE(ends_with(d.err, ": The baked argument area is damaged.\n")) << d.err;
}

struct FoundWindow {
  DWORD process;
  HWND window = nullptr;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration. Both process and title
// must match, since another running copy could have a window with the same title.
BOOL CALLBACK find_titled_tolvin(HWND w, LPARAM arg) {
  auto *f = (FoundWindow *)arg;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char title[64] = "";
  GetWindowTextA(w, title, sizeof title);
  if (pid != f->process || strcmp(title, "Tolvin") != 0) return TRUE;
  f->window = w;
  return FALSE;
}

TEST(TolvinExe, StartsWithAHiddenRootFrame) {
  temp_dir();
  // The sleep keeps the process alive for about three seedconds, long enough to look for its
  // window; -V then lets it end by itself.
  std::string cmd = quote(TOLVIN) + " -V -e \"(sleep 3)\"";
  // CreateProcessA takes a writable, zero-terminated command line, so the string is copied into a
  // buffer.
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, temp_dir().c_str(), &si, &pi));
  FoundWindow found{pi.dwProcessId};
  WaitUntil([&] {
    EnumWindows(find_titled_tolvin, (LPARAM)&found);
    return found.window != nullptr;
  });
  ASSERT_NE(found.window, nullptr);
  EXPECT_FALSE(IsWindowVisible(found.window));
  EXPECT_EQ(GetParent(found.window), nullptr);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  // A value other than 0, so a failing GetExitCodeProcess can't look like success. The wait above
  // comes first because a running process reports a placeholder status.
  DWORD status = 99;
  GetExitCodeProcess(pi.hProcess, &status);
  EXPECT_EQ(status, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

}  // namespace
