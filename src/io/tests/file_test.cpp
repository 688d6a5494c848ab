/* Native services of the file units: permissions of read-only files, the
   file-name error's forms for relative and rooted paths, the open-file
   count, scheme_load, the exit flush (checked in a child lumex.exe), and
   the executable's name whatever its length. */
#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <string>
#include "tests/support.h"
#include "io/module_name.h"

namespace {

using test_support::catch_error;
using test_support::env;
using test_support::global;
using test_support::Raised;
using test_support::str;
using test_support::written;

// GetTempPathA ends the directory with a backslash, so the stem follows directly. The process id
// separates concurrent runs, but two calls within one tick give the same name for the same stem; a
// test that needs two files at once must use two stems.
std::string temp_name(const char *stem) {
  char dir[MAX_PATH + 1];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + stem + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
}

// Binary mode compares the bytes as they are on disk, without folding line ends. An absent file
// gives "<missing>", so it cannot pass for an empty one.
std::string file_text(const std::string &path) {
  std::string r;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  int c;
  while ((c = getc(f)) != EOF) r += (char)c;
  fclose(f);
  return r;
}

// The parameter's own address serves as the argument vector of length one.
Scheme_Object *call(const char *name, Scheme_Object *a) {
  Scheme_Object *p = global(name);
  return scheme_apply(p, 1, &a);
}

TEST(FileNative, ReadOnlyFileHasNoWritePermission) {
  env();
  std::string path = temp_name("lumex-ro-");
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fputs("x", f);
  fclose(f);
  // Starting isdir at -1 shows that the 0 expected below was really stored by the call.
  int perms = 0, isdir = -1;
  long secs = 0;
  ASSERT_TRUE(scheme_file_info(path.c_str(), (long)path.size(), &perms, &isdir, &secs));
  EXPECT_EQ(SCHEME_PERM_READ | SCHEME_PERM_WRITE | SCHEME_PERM_EXECUTE, perms);
  EXPECT_EQ(0, isdir);
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  // Null pointers stand for results the caller does not want.
  ASSERT_TRUE(scheme_file_info(path.c_str(), (long)path.size(), &perms, nullptr, nullptr));
  EXPECT_EQ(SCHEME_PERM_READ | SCHEME_PERM_EXECUTE, perms);
  EXPECT_EQ("(execute read)", written(call("file-or-directory-permissions", str(path.c_str()))));

  // Windows refuses to delete a read-only file, so the attribute is cleared first.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(path.c_str());
  EXPECT_FALSE(scheme_file_info(path.c_str(), (long)path.size(), &perms, nullptr, nullptr));
}

/* A file another handle holds without sharing cannot be opened, written or
   deleted: each opener reports the runtime's error. */
TEST(FileNative, RefusedAccessIsReported) {
  env();
  // Static, so that the lambdas below can use it without a capture. It is assigned separately
  // because a static's initialiser runs just once, and a repeated run needs a fresh name.
  static std::string path;
  path = temp_name("lumex-locked-");
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fputs("keep", f);
  fclose(f);
  // Share mode 0 makes other attempts to open or delete the file fail until this handle is closed.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  int before = scheme_file_open_count;
  struct Case {
    const char *mode;
    const char *message;
  } cases[] = {
      {nullptr, "open-input-file: cannot open input file: \""},
      {"truncate", "open-output-file: cannot open output file: \""},
      {"append", "open-output-file: cannot open output file: \""},
      {"update", "open-output-file: cannot open output file: \""},
  };
  for (const Case &c : cases) {
    static const char *mode;
    mode = c.mode;
    Raised r = catch_error([] {
      // A null mode selects the input case, which passes an argument count of 1 and so leaves the
      // #f in the second place unused.
      Scheme_Object *args[2] = {str(path.c_str()), mode ? scheme_intern_symbol(mode) : scheme_false};
      if (mode)
        scheme_open_output_file("open-output-file", 1, 2, args);
      else
        scheme_open_input_file("open-input-file", 1, 1, args);
    });
    EXPECT_EQ(std::string(c.message) + path + "\" (Permission denied; errno=13)", r.message)
        << (c.mode ? c.mode : "input");
    EXPECT_EQ(MZEXN_I_O_FILESYSTEM, r.exnid);
  }
  Raised r = catch_error([] { call("delete-file", str(path.c_str())); });
  EXPECT_EQ("delete-file: cannot delete file: \"" + path + "\" (Permission denied; errno=13)", r.message);
  // Four failed openers must leave the count where it was; one that counted before it opened would
  // show here.
  EXPECT_EQ(before, scheme_file_open_count);
  CloseHandle(h);
  // Read after the handle is closed, since fopen would be refused too. The old text proves that
  // neither the refused "truncate" nor the refused delete touched the file.
  EXPECT_EQ("keep", file_text(path));
  DeleteFileA(path.c_str());
}

TEST(FileNative, FilenameErrorNamesDirectoryOrDrive) {
  env();
  int n;
  // A relative name depends on the current directory, a rooted one without a drive on the current
  // drive, and a full path on neither; the three messages in this test differ accordingly.
  std::string cwd = scheme_getcwd(nullptr, 0, &n, 0);
  Raised r = catch_error([] { scheme_filename_error("open-input-file", "cannot open input file", "x.txt", ENOENT); });
  ASSERT_TRUE(r.raised);
  EXPECT_EQ(MZEXN_I_O_FILESYSTEM, r.exnid);
  EXPECT_EQ("open-input-file: cannot open input file: \"x.txt\" in directory \"" + cwd +
                "\" (No such file or directory; errno=2)",
            r.message);
  // The field holds the name as it was passed, not completed with the directory.
  EXPECT_EQ("\"x.txt\"", written(r.field(2)));
  EXPECT_EQ("#f", written(r.field(3)));

  std::string drive = scheme_get_current_drive();
  r = catch_error([] { scheme_filename_error("load", "cannot open", "\\x.txt", 0); });
  // Error number 0 means that none is known, printed as "errno=?" with no description.
  EXPECT_EQ("load: cannot open: \"\\x.txt\" on drive " + drive + " (errno=?)", r.message);

  r = catch_error([] { scheme_filename_error("load", "cannot open", "c:\\x.txt", 0); });
  EXPECT_EQ("load: cannot open: \"c:\\x.txt\" (errno=?)", r.message);
}

TEST(FileNative, OpenFileCountFollowsOpenersOnly) {
  env();
  std::string path = temp_name("lumex-count-");
  int before = scheme_file_open_count;
  Scheme_Object *args[2] = {str(path.c_str()), scheme_intern_symbol("truncate")};
  Scheme_Object *out = scheme_open_output_file("open-output-file", 1, 2, args);
  EXPECT_EQ(before + 1, scheme_file_open_count);
  Scheme_Object *in = scheme_open_input_file("open-input-file", 1, 1, args);
  EXPECT_EQ(before + 2, scheme_file_open_count);
  scheme_close_output_port(out);
  scheme_close_input_port(in);
  // The second close must change nothing: the count goes from before + 2 to before + 1, then
  // before, and stays there.
  scheme_close_input_port(in);
  EXPECT_EQ(before, scheme_file_open_count);

  FILE *f = fopen(path.c_str(), "rb");
  ASSERT_TRUE(f);
  // A port made around an existing FILE is not counted, and closing it must not subtract either,
  // or the count would end at before - 1.
  Scheme_Object *p = scheme_make_named_file_input_port(f, "native");
  EXPECT_STREQ("native", SCHEME_INPORT(p)->name);
  // Nothing was written through the output port above, so the first read already meets the end of
  // the file.
  EXPECT_EQ(-1, scheme_get_port_char(p));
  scheme_close_input_port(p);
  EXPECT_EQ(before, scheme_file_open_count);
  DeleteFileA(path.c_str());

  Raised r = catch_error([] { scheme_make_file_input_port(nullptr); });
  // rfind with position 0 matches at the start only, so this is a prefix test and leaves the rest
  // of the message open.
  EXPECT_EQ(0u, r.message.rfind("make-file-input-port(internal): null file pointer", 0)) << r.message;
  r = catch_error([] { scheme_make_file_output_port(nullptr); });
  EXPECT_EQ(0u, r.message.rfind("make-file-out-port(internal): null file pointer", 0)) << r.message;
}

TEST(FileNative, SchemeLoadGivesNullOnError) {
  env();
  std::string path = temp_name("lumex-load-") + ".ss";
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  fputs("(define-values (native-loaded) 41)\n(+ native-loaded 1)\n", f);
  fclose(f);
  Scheme_Jmp_Buf before;
  // scheme_load has to leave the thread's jump buffer as it found it, on success and on failure.
  // Otherwise a later raise could jump into a frame that has already returned.
  scheme_jmpbuf_copy(&before, &scheme_current_thread->error_buf);
  Scheme_Object *v = scheme_load(path.c_str());
  ASSERT_TRUE(v);
  EXPECT_EQ("42", written(v));
  EXPECT_EQ(0, memcmp(&before, &scheme_current_thread->error_buf, sizeof(before)));
  // The error ends inside scheme_load and reaches the caller as a null result, so no catch_error
  // is needed around it.
  EXPECT_EQ(nullptr, scheme_load((path + ".missing").c_str()));
  EXPECT_EQ(0, memcmp(&before, &scheme_current_thread->error_buf, sizeof(before)));
  EXPECT_EQ("#f", written(scheme_get_param(scheme_current_config(), MZCONFIG_LOAD_DIRECTORY)));
  DeleteFileA(path.c_str());
}

/* lumex.exe lives beside the test programs. */
std::string lumex_path() {
  char buf[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
  buf[n] = 0;
  std::string s(buf);
  // Without a backslash, find_last_of gives npos, and npos + 1 wraps to 0, leaving the bare
  // "lumex.exe".
  return s.substr(0, s.find_last_of('\\') + 1) + "lumex.exe";
}

/* Runs lumex -e expr; the exit status, or -1 when it could not run. */
int run_lumex(const std::string &expr) {
  // Quotes alone are escaped. A backslash that does not stand before a quote reaches the child
  // unchanged, so #\x needs no care, while paths go through scheme_path.
  std::string quoted;
  for (char c : expr) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  std::string cmd = "\"" + lumex_path() + "\" -e \"" + quoted + "\"";
  STARTUPINFOA si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  WaitForSingleObject(pi.hProcess, 60000);
  // If the process is still running after the 60 second wait, the code read is STILL_ACTIVE (259),
  // which matches no status expected below.
  DWORD code = (DWORD)-1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return (int)code;
}

/* Forward slashes keep the command line free of backslashes. */
std::string scheme_path(std::string p) {
  for (char &c : p)
    if (c == '\\') c = '/';
  return p;
}

TEST(FileNative, NothingWrittenIsLostAtExit) {
  if (GetFileAttributesA(lumex_path().c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no lumex.exe";
  struct Case {
    const char *ending;
    int status;
  } cases[] = {
      {"(exit 7)", 7},
      {"(exit)", 0},
      {"'ends-normally", 0},
      {"(car 5)", 1},
  };
  for (const Case &c : cases) {
    std::string a = temp_name("lumex-exit-a-"), b = temp_name("lumex-exit-b-");
    // The program neither closes nor flushes its ports and writes no line break, so the text
    // reaches the files only if the ending itself flushes them. Port b mixes write-char and
    // display, hence "xtail".
    std::string expr = "(define-values (a) (open-output-file \"" + scheme_path(a) +
                       "\")) (define-values (b) (open-output-file \"" + scheme_path(b) +
                       "\" 'text)) (display \"unflushed\" a) (write-char #\\x b) (display \"tail\" b) " + c.ending;
    EXPECT_EQ(c.status, run_lumex(expr)) << c.ending;
    EXPECT_EQ("unflushed", file_text(a)) << c.ending;
    EXPECT_EQ("xtail", file_text(b)) << c.ending;
    DeleteFileA(a.c_str());
    DeleteFileA(b.c_str());
  }
}

// A stand-in for GetModuleFileNameA answering a name of `fake_length`
// characters: cut to the buffer, with the buffer's size, when it does not fit.
size_t fake_length;
DWORD WINAPI fake_module_name(HMODULE, LPSTR buf, DWORD room) {
  if (fake_length == 0) return 0;
  // The fixed parts take 9 characters, "C:\" 3 and "\x.exe" 6, so fake_length must be at least 10
  // to leave a directory name: 10 gives "C:\d\x.exe".
  std::string name = "C:\\" + std::string(fake_length - 9, 'd') + "\\x.exe";
  // The comparison is strict because the terminator needs a byte too: with room 260, a name of 259
  // fits, while one of 260 is cut and left without a terminator.
  if (name.size() < room) {
    memcpy(buf, name.c_str(), name.size() + 1);
    return (DWORD)name.size();
  }
  memcpy(buf, name.data(), room);
  return room;
}

TEST(ModuleName, IsReadWholeWhateverItsLength) {
  // The lengths lie on both sides of MAX_PATH, 260, where a fixed buffer would start to cut, and
  // run up to 32767, the longest path Windows handles.
  for (size_t length : {10, 259, 260, 261, 700, 5000, 32767}) {
    fake_length = length;
    char *name = scheme_read_module_name(fake_module_name);
    ASSERT_NE(name, nullptr) << length;
    EXPECT_EQ(strlen(name), length);
    // Together with the length, the intact ending shows that the name was not cut.
    EXPECT_EQ(std::string(name).substr(length - 6), "\\x.exe") << length;
  }
  fake_length = 0;
  EXPECT_EQ(scheme_read_module_name(fake_module_name), nullptr);
  char own[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, own, sizeof own);
  EXPECT_EQ(std::string(scheme_module_file_name()), std::string(own, n));
}

}  // namespace
