// The small services the runtime gives the toolkit: modal stacks, busy
// counts, leave queues, the GDI registry, image types, error reports and
// the allocation that may fail.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/media_buffer.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "runtime/callback_queue.h"
#include "runtime/eventspace.h"
#include "runtime/gdi_registry.h"
#include "runtime/runtime_state.h"
#include "runtime/startup.h"
#include "runtime/tests/runtime_fixture.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"

namespace {

// The environment is built only for the first test and then shared, so a test that changes the
// application object, a hook or the current eventspace has to put it back.
class Services : public ::testing::Test {
 protected:
  void SetUp() override { runtime_fixture::env(); }
};

// Makes distinct addresses, 0x1000, 0x2000 and so on, that point to no window; they may only be
// stored and compared, never followed.
nyWindowBase *fake_window(int n) { return (nyWindowBase *)(uintptr_t)(0x1000 * n); }

TEST_F(Services, ModalStackRestoresTheMostRecentOtherWindow) {
  nyWindowBase *a = fake_window(1), *b = fake_window(2), *c = fake_window(3);
  struct Step {
    bool push;
    nyWindowBase *dialog;
    nyWindowBase *modal_after;
  } steps[] = {
      {true, a, a},        {true, b, b},
      {true, c, c},        {false, b, c},  // not the modal window: only its stack entries go
      {false, c, a},                       // the modal window: the most recent other one comes back
      {false, a, nullptr},
  };
  // After the three pushes c is modal. Popping b leaves c in place but removes b's entries, so
  // popping c brings back a and not b; popping a leaves no modal window.
  for (auto &s : steps) {
    if (s.push)
      push_modal_window(nullptr, s.dialog);
    else
      pop_modal_window(nullptr, s.dialog);
    EXPECT_EQ(get_modal_window(nullptr), s.modal_after);
  }
  // The stack has to end empty, as the main eventspace is shared and must not keep these made-up
  // pointers.
  EXPECT_EQ(runtime_state().main_eventspace->modal_stack, nullptr);
}

TEST_F(Services, BusyCountAndLeaveQueueBelongToTheCurrentEventspace) {
  set_busy_count(2);
  EXPECT_EQ(get_busy_count(), 2);
  EXPECT_EQ(runtime_state().main_eventspace->busy_count, 2);
  // Set back to zero because the count belongs to the main eventspace, which the later tests use
  // too.
  set_busy_count(0);
  EXPECT_EQ(get_current_eventspace(), runtime_state().main_eventspace);
  EXPECT_EQ(in_main_eventspace(), 1);

  // The records go to the eventspace named in the call, which is not the current one here. They
  // form a list linked through next, with new ones added at the end.
  Eventspace *es = make_eventspace(nullptr);
  LeaveEventRecord *first = queue_leave_event(es, fake_window(1), -10, -10, 0);
  LeaveEventRecord *second = queue_leave_event(es, fake_window(2), 5, 6, 3);
  EXPECT_EQ(es->leave_events, first);  // oldest first
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(second->x, 5);
  EXPECT_EQ(second->flags, 3);
}

// Exists only to be found by name; no editor data is read through it, so Read can answer null.
class NamedSnipClass : public nySnipClass {
 public:
  explicit NamedSnipClass(const char *name) { SetClassname(name); }
  nySnip *Read(nyEditorStreamIn *) override { return nullptr; }
};

TEST_F(Services, EachEventspaceHasItsOwnClassLists) {
  nySnipClassList *main_snips = get_the_snip_class_list();
  nyBufferDataClassList *main_data = get_the_editor_data_class_list();
  EXPECT_EQ(main_snips, (nySnipClassList *)runtime_state().main_eventspace->snip_classes);

  Eventspace *es = make_eventspace(nullptr);
  // The class lists are looked up through the current eventspace, so this one is made current by
  // writing its parameter slot. The main eventspace has to be put back below, or later tests would
  // run in this one.
  scheme_set_param(scheme_current_config(), runtime_state().current_eventspace_slot, (Scheme_Object *)es);
  nySnipClassList *snips = get_the_snip_class_list();
  nyBufferDataClassList *data = get_the_editor_data_class_list();
  EXPECT_NE(snips, main_snips);
  EXPECT_NE(data, main_data);
  const char *names[] = {"nytext", "nytab", "nymedia", "nyimage"};
  // Asserted and not just expected, so that Nth is not asked for entries past the end of a shorter
  // list.
  ASSERT_EQ(snips->Number(), 4);
  for (int i = 0; i < 4; i++) EXPECT_STREQ(snips->Nth(i)->GetClassname(), names[i]);
  ASSERT_EQ(data->Number(), 1);
  EXPECT_STREQ(data->Nth(0)->classname, "nyloc");

  // A class added in one eventspace is not in another's list.
  snips->Add(new NamedSnipClass("only-here"));
  scheme_set_param(scheme_current_config(), runtime_state().current_eventspace_slot,
                   (Scheme_Object *)runtime_state().main_eventspace);
  // The same pointer as before the switch: the list stays with its eventspace and is not made anew
  // on return.
  EXPECT_EQ(get_the_snip_class_list(), main_snips);
  EXPECT_EQ(main_snips->Find("only-here"), nullptr);
  EXPECT_NE(snips->Find("only-here"), nullptr);
}

TEST_F(Services, GdiObjectsLeftAreDeletedTogether) {
  HGDIOBJ kept = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ released = CreatePen(PS_SOLID, 1, RGB(4, 5, 6));
  // Other code may have registered objects already, so the counts are compared with this number
  // until everything is deleted.
  int before = live_gdi_object_count();
  register_gdi_object(kept);
  register_gdi_object(released);
  register_gdi_object(nullptr);  // only makes the registry
  EXPECT_EQ(live_gdi_object_count(), before + 2);
  delete_gdi_object(released);
  // GetObjectType answers 0 for a handle that is no longer a GDI object, which shows that the pen
  // was really deleted and not just taken off the registry.
  EXPECT_EQ(GetObjectType(released), 0u);
  EXPECT_EQ(live_gdi_object_count(), before + 1);
  EXPECT_NE(GetObjectType(kept), 0u);
  delete_all_gdi_objects();
  EXPECT_EQ(GetObjectType(kept), 0u);
  // Zero and not the earlier count, because objects registered before this test are deleted as
  // well.
  EXPECT_EQ(live_gdi_object_count(), 0);
}

// 128 is also the answer for whatever is not recognised: an empty file, one that cannot be opened,
// and near misses. "GIF89a" gives 4096 but "GIF7" gives 128, and a file starting FF D8 FF E0 gives
// 16384 but FF D8 FF E1 gives 128.
TEST_F(Services, ImageTypeFromTheFirstBytes) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string path = std::string(dir) + "runtime_image_type_" + std::to_string(GetCurrentProcessId());
  struct {
    std::string bytes;
    int type;
  } cases[] = {
      {"#define x_width 8", 128},
      {"/* XPM */\nstatic", 512},
      {"BM\x36\x00", 2},
      {"GIF89a", 4096},
      {"\xFF\xD8\xFF\xE0\x00\x10JFIF", 16384},
      {"\xFF\xD8\xFF\xE1", 128},
      {"GIF7", 128},
      {"", 128},
  };
  for (auto &c : cases) {
    // Binary mode, so that a newline byte is written as it is and not as two bytes.
    FILE *f = fopen(path.c_str(), "wb");
    fwrite(c.bytes.data(), 1, c.bytes.size(), f);
    fclose(f);
    EXPECT_EQ(guess_image_type(path.c_str()), c.type) << c.bytes;
  }
  DeleteFileA(path.c_str());
  EXPECT_EQ(guess_image_type(path.c_str()), 128);  // cannot be opened
}

std::string reported;
// Appends, so that a report printed in several calls is still collected whole; a single piece is
// cut at 511 characters.
void capture(const char *fmt, va_list args) {
  char buf[512];
  vsnprintf(buf, sizeof buf, fmt, args);
  reported += buf;
}

TEST_F(Services, ErrorReportsGoThroughTheConsoleHook) {
  void (*saved)(const char *, va_list) = scheme_console_printf;
  scheme_console_printf = capture;
  reported.clear();
  report_error_message("can't open x.jpg");
  // Put back before the check, so that a failure is not reported with the capture still in place.
  // The newline expected at the end is added by the report.
  scheme_console_printf = saved;
  EXPECT_EQ(reported, "can't open x.jpg\n");
}

// What a helper thread saw of the box titled "Error": the texts of its
// child windows, in order; it presses the box's button.
struct SeenBox {
  std::vector<std::string> texts;
  bool found = false;
};

BOOL CALLBACK note_child_text(HWND child, LPARAM data) {
  char text[256] = "";
  GetWindowTextA(child, text, sizeof text);
  ((SeenBox *)data)->texts.push_back(text);
  return TRUE;
}

// Runs on a thread of its own because the box holds up the thread that reports. It looks every 25
// ms, at most 400 times, so it gives up after about 10 seconds.
DWORD WINAPI answer_error_box(void *data) {
  SeenBox *seen = (SeenBox *)data;
  for (int i = 0; i < 400 && !seen->found; i++) {
    Sleep(25);
    HWND box = FindWindowA(nullptr, "Error");
    // A box found before it is shown may not have all its children yet, so it is tried again on
    // the next round.
    if (!box || !IsWindowVisible(box)) continue;
    seen->found = true;
    EnumChildWindows(box, note_child_text, (LPARAM)seen);
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char text[16] = "";
      GetWindowTextA(c, text, sizeof text);
      // The comparison ignores case, so it fits both the toolkit's "Ok" and the platform's "OK".
      // The click is posted, so the helper does not wait for the box to handle it.
      if (!_stricmp(text, "ok")) PostMessageA(c, BM_CLICK, 0, 0);
    }
  }
  return 0;
}

int reported_in_callback;
Scheme_Object *report_without_console(int, Scheme_Object **) {
  report_error_message("can't open x.jpg\nsecond line");
  // Set only after the report has returned, that is once the box is closed, so the pump below
  // cannot stop while it is still open.
  reported_in_callback = 1;
  return scheme_void;
}

// Without a console hook the report is the toolkit's own message box:
// titled "Error", one line a line of the text, and its "Ok" button. (Made
// in an event handler, as the editor reports its errors.)
TEST_F(Services, ErrorReportsWithoutAConsoleShowTheToolkitsMessageBox) {
  void (*saved)(const char *, va_list) = scheme_console_printf;
  scheme_console_printf = nullptr;
  SeenBox seen;
  HANDLE helper = CreateThread(nullptr, 0, answer_error_box, &seen, 0, nullptr);
  reported_in_callback = 0;
  // Queued in a new eventspace and run by the pump. The 20 seconds allowed are longer than the
  // helper's 10, so a box that is never found shows up as a failed check.
  queue_callback_thunk(make_eventspace(nullptr),
                       scheme_make_primitive_with_arity(report_without_console, "report", 0, 0), HIGH_QUEUE);
  EXPECT_TRUE(runtime_fixture::pump_until([] { return reported_in_callback != 0; }, 20000));
  scheme_console_printf = saved;
  // The helper writes into seen, which lives on this stack, so it has to be finished before the
  // texts are read and the function returns.
  WaitForSingleObject(helper, 20000);
  CloseHandle(helper);
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"can't open x.jpg", "second line", "Ok"}));
}

// With no eventspace to own the toolkit's box (no application object
// yet), the report is the platform's message box titled "Error".
TEST_F(Services, ErrorReportsWithoutAnEventspaceShowThePlatformsMessageBox) {
  void (*saved)(const char *, va_list) = scheme_console_printf;
  scheme_console_printf = nullptr;
  nyApplication *app = nyTheApp;
  // Without an application object there is no current eventspace, which the next line confirms.
  // The object goes back as soon as the report returns, before any check.
  nyTheApp = nullptr;
  ASSERT_EQ(get_current_eventspace(), nullptr);
  SeenBox seen;
  HANDLE helper = CreateThread(nullptr, 0, answer_error_box, &seen, 0, nullptr);
  report_error_message("can't open x.jpg");
  nyTheApp = app;
  scheme_console_printf = saved;
  WaitForSingleObject(helper, 20000);
  CloseHandle(helper);
  ASSERT_TRUE(seen.found);
  // Only looks for the message among the texts, since the platform decides which other children
  // its box has and how they are labelled.
  EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), "can't open x.jpg"), seen.texts.end());
}

TEST_F(Services, GuardedAllocationAnswersNullWhenMemoryRunsOut) {
  GC_hook_proc before = GC_out_of_memory_hook;
  // That is 1,887,436,800 bytes, a number that fits size_t even in a 32-bit process, so the null
  // comes from the allocation failing and not from an overflowed size.
  EXPECT_EQ(try_alloc_atomic((size_t)1800 * 1024 * 1024), nullptr);
  // The guarded call has to leave the hook as it found it, or later allocations elsewhere would
  // fail in a different way.
  EXPECT_EQ(GC_out_of_memory_hook, before);
  void *small = try_alloc_atomic(100), *big = try_alloc_atomic(100000);
  EXPECT_NE(small, nullptr);
  EXPECT_NE(big, nullptr);
  EXPECT_EQ(GC_object_start(big), big);
}

TEST_F(Services, GraphicalSystemPathsLieInTheHomeElseBesideTheExecutable) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  char *argv[] = {exe};
  int saved_argc = nyTheApp->argc;
  char **saved_argv = nyTheApp->argv;
  nyTheApp->argc = 1;
  nyTheApp->argv = argv;
  // Everything before the last backslash, so C:\dir\test.exe gives C:\dir; the separator is added
  // again where the expected path is built.
  std::string exe_dir(exe, strrchr(exe, '\\') - exe);
  char saved_drive[MAX_PATH], saved_path[MAX_PATH];
  // The answer is 0 when the variable is not set, and that is remembered so that the end of the
  // test removes it again and does not leave it empty.
  bool had_drive = GetEnvironmentVariableA("HOMEDRIVE", saved_drive, sizeof saved_drive) > 0;
  bool had_path = GetEnvironmentVariableA("HOMEPATH", saved_path, sizeof saved_path) > 0;
  struct {
    const char *drive, *path, *kind, *expected;
  } cases[] = {
      {"C:", "\\", "init-file", "C:\\tolvinrc.ss"},
      {"C:", "\\windows", "setup-file", "C:\\windows\\tolvin.ini"},
      {"C:", "\\no such folder", "init-file", nullptr},     // beside the executable
      {"C:", "\\windows\\win.ini", "setup-file", nullptr},  // a file, not a directory
      {nullptr, "\\", "init-file", nullptr},
  };
  // Drive and path are joined, with a separator added only where one is needed: "C:" and "\" give
  // C:\tolvinrc.ss, "C:" and "\windows" give C:\windows\tolvin.ini. A null drive removes the
  // variable, and then the executable's directory is used.
  for (auto &c : cases) {
    SetEnvironmentVariableA("HOMEDRIVE", c.drive);
    SetEnvironmentVariableA("HOMEPATH", c.path);
    std::string expected = c.expected ? c.expected : exe_dir + "\\" + (c.kind[0] == 'i' ? "tolvinrc.ss" : "tolvin.ini");
    Scheme_Object *find =
        scheme_lookup_global(scheme_intern_symbol("find-graphical-system-path"), runtime_fixture::env());
    Scheme_Object *kind = scheme_intern_symbol(c.kind);
    EXPECT_EQ(SCHEME_STR_VAL(scheme_apply(find, 1, &kind)), expected) << c.path;
  }
  SetEnvironmentVariableA("HOMEDRIVE", had_drive ? saved_drive : nullptr);
  SetEnvironmentVariableA("HOMEPATH", had_path ? saved_path : nullptr);
  nyTheApp->argc = saved_argc;
  nyTheApp->argv = saved_argv;
  EXPECT_EQ(runtime_fixture::eval("(find-graphical-system-path 'other)"),
            "<error: find-graphical-system-path: expects argument of type <graphical path symbol>; given other>");
}

TEST_F(Services, EditorsOpenTheInterpretersExpansionOfAName) {
  EXPECT_STREQ(nyExpandFileName("C:\\windows\\\\win.ini"), "C:\\windows\\win.ini");
  // A drive with no backslash after it is taken from the root of the drive, not from that drive's
  // current directory.
  EXPECT_STREQ(nyExpandFileName("c:notes.txt"), "c:\\notes.txt");
  std::string here = runtime_fixture::eval("(current-directory)");
  here = here.substr(1, here.size() - 2);  // written with quotes and doubled backslashes
  std::string plain;
  // Each backslash is skipped and the character after it kept, so the written C:\\dir becomes
  // C:\dir again.
  for (size_t i = 0; i < here.size(); i++) plain += here[i] == '\\' ? here[++i] : here[i];
  std::string relative = nyExpandFileName("notes.txt");
  EXPECT_EQ(relative.substr(0, plain.size()), plain) << relative;
  // The last nine characters are the length of "notes.txt". Checking the start and the end
  // separately leaves open whether the directory already ends in a separator.
  EXPECT_EQ(relative.substr(relative.size() - 9), "notes.txt");
}

}  // namespace
