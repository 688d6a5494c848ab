/* Failure paths: running out of memory, and misuses that end the process
   with the collector's message in gc.log (run in a child process). */
#include "gc_test_util.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <string>

// Checks how the collector behaves when memory cannot be had or a call is misused. Most tests pass
// a mode name to run_helper, which starts a separate helper program and returns its exit status
// and log text as a ChildRun; the test judges by those alone. The last test works in this process
// instead: its warning handler and out-of-memory hook record into file statics, so it clears these
// before each request and takes both callbacks out at the end.
struct ChildRun {
  DWORD status;
  std::string log;
};

static std::string helper_path()
{
  char buf[MAX_PATH];
  GetModuleFileNameA(NULL, buf, MAX_PATH);
  std::string s(buf);
  // Keeps everything up to the last separator: "C:\t\tests.exe" gives "C:\t\gc_fault_helper.exe".
  // With no separator, npos + 1 wraps to 0 and the prefix is empty.
  return s.substr(0, s.find_last_of("\\/") + 1) + "gc_fault_helper.exe";
}

/* Runs the helper in a directory of its own, so that its gc.log is its own. */
static ChildRun run_helper(const std::string &mode)
{
  // The status stays ~0u if the helper cannot be started, which callers can tell from a normal
  // exit.
  ChildRun r = {~0u, ""};
  std::string dir = "gc-fault-" + mode;
  CreateDirectoryA(dir.c_str(), NULL);
  std::string log = dir + "\\gc.log";
  // A log left by an earlier run could otherwise satisfy the message checks.
  DeleteFileA(log.c_str());
  std::string exe = helper_path();
  std::string cmd = "\"" + exe + "\" " + mode;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  // The std handles below reach the child only because CreateProcessA is also told to inherit
  // handles.
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = GetStdHandle(STD_OUTPUT_HANDLE);
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(exe.c_str(), &cmd[0], NULL, NULL, TRUE, 0, NULL, dir.c_str(), &si, &pi)) return r;
  // A helper still running after two minutes is ended, so a hang cannot block the whole test run.
  if (WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1234);
  GetExitCodeProcess(pi.hProcess, &r.status);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  FILE *f = fopen(log.c_str(), "rb");
  if (f) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) r.log.append(buf, n);
    fclose(f);
  }
  return r;
}

TEST(Misuse, EndsTheProcessWithTheMessageInTheLog)
{
  struct {
    const char *mode;
    const char *messages[2];
  } cases[] = {
      {"stubborn-twice", {"Bad arg to GC_end_stubborn_change: 0x", "\nBad arg to GC_end_stubborn_change\n"}},
      {"stubborn-unknown", {"Bad arg to GC_end_stubborn_change: 0x", "\nBad arg to GC_end_stubborn_change\n"}},
      {"bad-displacement", {"Bad argument to GC_register_displacement\n", 0}},
      {"cleanup-not-start", {"GC_native_register_cleanup: not the start of a collected object\n", 0}},
      {"cleanup-twice", {"GC_native_register_cleanup: a finalizer was already registered\n", 0}},
      {"link-unaligned", {"Bad arg to GC_general_register_disappearing_link\n", 0}},
  };
  for (auto &c : cases) {
    ChildRun r = run_helper(c.mode);
    EXPECT_NE(r.status, 0u) << c.mode;
    // ~0u would pass the check above, so a helper that never started is ruled out separately.
    EXPECT_NE(r.status, ~0u) << c.mode << ": helper did not start";
    for (const char *m : c.messages) {
      if (m == nullptr) continue;
      EXPECT_NE(r.log.find(m), std::string::npos) << c.mode << " log: " << r.log;
    }
  }
}

TEST(OutOfMemory, ExhaustedAddressSpaceReturnsNullOnceAndTheHeapRecovers)
{
  ChildRun r = run_helper("out-of-memory");
  EXPECT_EQ(r.status, 0u) << r.log;
  EXPECT_NE(r.log.find("Out of Memory!  Returning NIL!\n"), std::string::npos);
  EXPECT_EQ(r.log.find("INCONSISTENT"), std::string::npos);
}

/* Collections made because the heap can grow no more: few when they give
   back next to nothing, as many as needed when they give back much. */
TEST(OutOfMemory, AtTheLimitCollectionsThatFreeLittleEndInOutOfMemory)
{
  for (const char *mode : {"limit-trickle", "limit-churn"}) {
    ChildRun r = run_helper(mode);
    EXPECT_EQ(r.status, 0u) << mode << "\n" << r.log;
  }
}

TEST(OutOfMemory, AHookThatGivesMemoryBackHasTheRequestServed)
{
  ChildRun r = run_helper("hook-gives-back");
  // The mode's own checks lie in the helper; its exit status is the verdict and the log only
  // explains a failure.
  EXPECT_EQ(r.status, 0u) << r.log;
}

TEST(OutOfMemory, AFullSectionTableStopsGrowthWithoutEndingTheProcess)
{
  ChildRun r = run_helper("section-limit");
  EXPECT_EQ(r.status, 0u) << r.log;
  EXPECT_NE(r.log.find("Too many heap sections"), std::string::npos) << r.log;
  EXPECT_NE(r.log.find("Out of Memory!  Returning NIL!\n"), std::string::npos) << r.log;
}

TEST(OutOfMemory, WithoutScratchMemoryRunsAreSplitAndTheListsStayWhole)
{
  ChildRun r = run_helper("no-scratch-left");
  EXPECT_EQ(r.status, 0u) << r.log;
}

TEST(OutOfMemory, BlackListedRoomServesARequestBeforeOutOfMemory)
{
  ChildRun r = run_helper("black-listed-room");
  EXPECT_EQ(r.status, 0u) << r.log;
}

TEST(Mark, ADisplacementThatIsNoWholeWordCountsAndOthersDoNot)
{
  ChildRun r = run_helper("odd-displacement");
  EXPECT_EQ(r.status, 0u) << r.log;
}

TEST(Statics, UnregisteredModeScansWritableDataRegions)
{
  ChildRun r = run_helper("data-sections");
  EXPECT_EQ(r.status, 0u) << r.log;
}

static std::string warnings;
static void capture_warning(const char *msg, GC_word) { warnings += msg; }
static int oom_calls = 0;
static jmp_buf oom_escape;
static bool oom_jumps = false;
static void oom_hook()
{
  // Counted before the jump, so both ways out leave a count of 1.
  oom_calls++;
  if (oom_jumps) longjmp(oom_escape, 1);
}

TEST(OutOfMemory, HookRunsThenNullOrItsEscapeIsTaken)
{
  GC_warn_proc old = GC_set_warning_handler(capture_warning);
  GC_out_of_memory_hook = oom_hook;
  // Where size_t has 32 bits, the last is the largest size there is: adding even one byte wraps to
  // 0.
  const size_t sizes[] = {0x7f000000u, 0xfffff000u, 0xffffffffu};
  for (size_t bytes : sizes) {
    for (bool jumps : {false, true}) {
      oom_calls = 0;
      warnings.clear();
      oom_jumps = jumps;
      // Starts non-null so that only a returned null can pass the check below.
      void *volatile result = (void *)1;
      bool escaped = false;
      if (setjmp(oom_escape) == 0) result = GC_alloc_ptrfree(bytes);
      else escaped = true;
      EXPECT_EQ(oom_calls, 1) << bytes;
      if (jumps) {
        EXPECT_TRUE(escaped) << bytes;
        // The jump leaves before the warning is given, which shows that the hook runs first.
        EXPECT_EQ(warnings, "");
      } else {
        EXPECT_EQ(result, nullptr) << bytes;
        EXPECT_EQ(warnings, "Out of Memory!  Returning NIL!\n");
      }
      EXPECT_EQ(heap_problems(), "");
      // An ordinary request must still succeed after the failed one, even when the hook jumped out
      // of the allocator.
      void *p = GC_alloc(100);
      EXPECT_NE(p, nullptr);
    }
  }
  // The last round leaves oom_jumps true, and oom_escape is dead once this function returns, so a
  // hook left in place could jump into a finished frame.
  GC_out_of_memory_hook = 0;
  GC_set_warning_handler(old);
  collect_clean(1);
  EXPECT_EQ(heap_problems(), "");
}
