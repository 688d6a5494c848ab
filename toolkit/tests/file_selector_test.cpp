/* The file selector on its helper thread: the dialog is found by its
   thread, typed into and confirmed from a watcher thread while the
   program's own thread keeps handling events. */
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>

#include "toolkit/tests/recording_window.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/file_selector.h"
#include "toolkit/windows/modal_dialog.h"
#include "toolkit/tests/wait_until.h"

namespace {

// Drives real Windows file dialogs from a second thread. Run starts a watcher that polls
// find_dialog until a dialog is up and hands it to the test's callback, which types and presses
// buttons through messages, while the selector call holds the test's own thread until the dialog
// closes. The window served by counting_proc shows whether that thread still handles events
// meanwhile. Answers are kept in the registered roots. The last test skips the file dialog and
// calls nyRunModalDialog with a function that only records what it sees.
constexpr int kFileNameCombo = 0x47c, kFileNameEdit = 0x480, kFileTypeCombo = 0x470;

// Atomic because the window procedure raises them on the main thread while the watcher polls them.
std::atomic<int> paints{0}, collections{0};

LRESULT CALLBACK counting_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint validates the window. Without it Windows would keep sending WM_PAINT and the
    // count would rise without a new request.
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    paints++;
    return 0;
  }
  if (m == WM_APP) {
    GC_collect_now();
    // Counted after the collection, so a nonzero count means that one has finished.
    collections++;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Carries the conditions into the EnumWindows callback and the match back out; found stays null
// when nothing matches.
struct DialogSearch {
  DWORD not_thread;
  HWND except, found;
};

BOOL CALLBACK match_dialog(HWND h, LPARAM p)
{
  DialogSearch *s = (DialogSearch *)p;
  // Longer class names are cut to 15 characters, which cannot turn them into "#32770", the class
  // of standard Windows dialogs.
  char name[16] = "";
  GetClassNameA(h, name, sizeof name);
  DWORD process = 0, thread = GetWindowThreadProcessId(h, &process);
  if (process == GetCurrentProcessId() && thread != s->not_thread && h != s->except &&
      IsWindowVisible(h) && strcmp(name, "#32770") == 0) {
    s->found = h;
    // FALSE ends the enumeration at the first match.
    return FALSE;
  }
  return TRUE;
}

/* A shown dialog of this process made by another thread than `not_thread`,
   other than `except`, or null. */
HWND find_dialog(DWORD not_thread, HWND except = nullptr)
{
  DialogSearch s = {not_thread, except, nullptr};
  EnumWindows(match_dialog, (LPARAM)&s);
  return s.found;
}

void type_name(HWND dialog, const char *name)
{
  // The name field may be either control, so the edit is tried when the combo is not there.
  HWND box = GetDlgItem(dialog, kFileNameCombo);
  if (!box) box = GetDlgItem(dialog, kFileNameEdit);
  // Sent, not posted: the text is in place before a later press is handled.
  SendMessageA(box, WM_SETTEXT, 0, (LPARAM)name);
}

void press(HWND dialog, int id)
{
  // Posts the message a real click would give the dialog. A sent message could hold the watcher
  // until the dialog had handled it, and pressing OK may open a prompt that the same watcher has
  // to answer.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

class FileSelectorTest : public ToolkitTest {
protected:
  struct Roots {
    RecordingWindow *frame;
    char *answer;
  } roots{};
  HWND other = nullptr; /* a window of another eventspace */
  DWORD main_thread = 0;

  void SetUp() override
  {
    ToolkitTest::SetUp();
    GC_add_root(roots);
    main_thread = GetCurrentThreadId();
    WNDCLASSA c = {};
    c.lpfnWndProc = counting_proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "tkFileSelectorPaintCounter";
    // The class is not unregistered afterwards. When an earlier test in the same process has
    // registered it, this call fails and the window is made from the existing class.
    RegisterClassA(&c);
    other = CreateWindowA(c.lpszClassName, "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 0, 100,
                          100, nullptr, nullptr, c.hInstance, nullptr);
    roots.frame = new RecordingWindow(1);
    PumpMessages();
  }
  void TearDown() override
  {
    DestroyWindow(other);
    delete roots.frame;
    GC_remove_root(roots);
    ToolkitTest::TearDown();
  }

  /* Runs the selector while `drive` acts on its dialog from another thread. */
  char *Run(const std::function<char *()> &selector, const std::function<void(HWND)> &drive)
  {
    std::atomic<bool> finished{false};
    std::thread watcher([&] {
      HWND dialog = nullptr;
      // Without a dialog in time the callback is not called at all. A callback that does run must
      // get the dialog closed, or the selector does not return.
      if (WaitUntil([&] { return (dialog = find_dialog(main_thread)) != nullptr; })) drive(dialog);
      finished = true;
    });
    char *answer = selector();
    // The watcher uses this function's locals by reference, so it must end before they go. Joining
    // also makes the results the callback wrote visible to the test.
    watcher.join();
    EXPECT_TRUE(finished);
    return answer;
  }
};

TEST_F(FileSelectorTest, OpenDialogOnItsThreadWhileEventsGoOn)
{
  HWND frame = roots.frame->GetHWND();
  std::string path = TempPath("chosen.txt");
  WriteFileBytes(path, "x");
  bool frame_disabled = false, repainted = false, collected = false;
  std::string description;
  paints = collections = 0;
  roots.answer = Run(
      [&] {
        return nyFileSelector("Pick one", TempDir().c_str(), nullptr, nullptr, "*.txt", 0,
                              nullptr, -1, -1);
      },
      [&](HWND dialog) {
        frame_disabled = !IsWindowEnabled(frame);
        // Taken before the window is invalidated, so only a paint after this point counts.
        int before = paints;
        InvalidateRect(other, nullptr, TRUE);
        repainted = WaitUntil([&] { return paints > before; });
        PostMessageA(other, WM_APP, 0, 0);
        collected = WaitUntil([&] { return collections > 0; });
        char text[64] = "";
        // Entry 0 is the filter "*.txt", which was given without a description; the test expects
        // the made-up text "Files (*.txt)".
        SendMessageA(GetDlgItem(dialog, kFileTypeCombo), CB_GETLBTEXT, 0, (LPARAM)text);
        description = text;
        type_name(dialog, "chosen.txt");
        press(dialog, IDOK);
      });
  EXPECT_TRUE(frame_disabled);
  EXPECT_TRUE(repainted);
  EXPECT_TRUE(collected);
  EXPECT_EQ("Files (*.txt)", description);
  ASSERT_NE(nullptr, roots.answer);
  EXPECT_STRCASEEQ(path.c_str(), roots.answer);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(FileSelectorTest, CancelAnswersNullAndEnablesAgain)
{
  /* A filter far longer than any fixed buffer, and a long default name. */
  std::string filter = "Text|*.txt|" + std::string(400, 'D') + "|*.dat";
  // Longer than MAX_PATH, which is 260.
  std::string name(300, 'n');
  std::string description;
  roots.answer = Run(
      [&] {
        return nyFileSelector(nullptr, TempDir().c_str(), name.c_str(), nullptr, filter.c_str(),
                              0, nullptr, -1, -1);
      },
      [&](HWND dialog) {
        char text[512] = "";
        // The filter is made of description and pattern pairs, so entry 1 is the second pair and
        // its text the 400 letters, which fit the 512 byte buffer.
        SendMessageA(GetDlgItem(dialog, kFileTypeCombo), CB_GETLBTEXT, 1, (LPARAM)text);
        description = text;
        press(dialog, IDCANCEL);
      });
  EXPECT_EQ(nullptr, roots.answer);
  EXPECT_EQ(std::string(400, 'D'), description);
  EXPECT_TRUE(IsWindowEnabled(roots.frame->GetHWND()));
}

TEST_F(FileSelectorTest, SeveralFilesGiveLengthPrefixedEntries)
{
  WriteFileBytes(TempPath("a.txt"), "a");
  WriteFileBytes(TempPath("bb.txt"), "b");
  roots.answer = Run(
      [&] {
        return nyFileSelector(nullptr, TempDir().c_str(), nullptr, nullptr, nullptr,
                              nyFILE_SELECTOR_MULTI, nullptr, -1, -1);
      },
      [&](HWND dialog) {
        // Quotes around the names are how the Windows dialog takes several files at once.
        type_name(dialog, "\"a.txt\" \"bb.txt\"");
        press(dialog, IDOK);
      });
  ASSERT_NE(nullptr, roots.answer);
  std::string a = TempPath("a.txt"), b = TempPath("bb.txt");
  char expected[2 * MAX_PATH + 20];
  // An entry is the path's length padded to five columns, a space and the path, with nothing
  // between entries. A path of 20 characters starts with three spaces, then "20".
  sprintf(expected, "%5d %s%5d %s", (int)a.size(), a.c_str(), (int)b.size(), b.c_str());
  EXPECT_STRCASEEQ(expected, roots.answer);

  /* One file gives one entry. */
  roots.answer = Run(
      [&] {
        return nyFileSelector(nullptr, TempDir().c_str(), nullptr, nullptr, nullptr,
                              nyFILE_SELECTOR_MULTI, nullptr, -1, -1);
      },
      [&](HWND dialog) {
        type_name(dialog, "a.txt");
        press(dialog, IDOK);
      });
  ASSERT_NE(nullptr, roots.answer);
  sprintf(expected, "%5d %s", (int)a.size(), a.c_str());
  EXPECT_STRCASEEQ(expected, roots.answer);
}

TEST_F(FileSelectorTest, SavingOverAFileAsksFirst)
{
  std::string path = TempPath("keep.ps");
  WriteFileBytes(path, "precious");
  // The save calls are given no folder, so the current directory decides where the typed names
  // belong.
  SetCurrentDirectoryA(TempDir().c_str());
  bool asked = false;
  roots.answer = Run([&] { return nySaveFileSelector(nullptr, ".ps", nullptr); },
                     [&](HWND dialog) {
                       type_name(dialog, "keep");
                       press(dialog, IDOK);
                       /* The prompt is a second dialog; "No" goes back. */
                       HWND prompt = nullptr;
                       // The file dialog itself is excluded, as it would match the search too.
                       asked = WaitUntil([&] { return (prompt = find_dialog(main_thread, dialog)) != nullptr; },
                                        5000);
                       if (prompt) {
                         press(prompt, IDNO);
                         // Cancel must reach the file dialog after the prompt has closed, not
                         // while it is still up.
                         WaitUntil([&] { return !IsWindow(prompt); });
                       }
                       press(dialog, IDCANCEL);
                     });
  EXPECT_TRUE(asked);
  EXPECT_EQ(nullptr, roots.answer);
  EXPECT_EQ("precious", ReadFileBytes(path));

  /* Confirmed, the answer carries the default extension. */
  roots.answer = Run([&] { return nySaveFileSelector(nullptr, "ps", nullptr); },
                     [&](HWND dialog) {
                       // This call passes "ps" without a dot, the one before ".ps"; the answer
                       // must still be "fresh.ps" with a single dot.
                       type_name(dialog, "fresh");
                       press(dialog, IDOK);
                     });
  ASSERT_NE(nullptr, roots.answer);
  EXPECT_STRCASEEQ(TempPath("fresh.ps").c_str(), roots.answer);
}

/* What a dialog function saw on its thread. */
struct Seen {
  // The test fills in other and disabled beforehand; the remaining fields are written by
  // recording_dialog.
  DWORD thread;
  HWND owner;
  BOOL owner_enabled, other_enabled, disabled_enabled;
  HWND other, disabled;
};

int recording_dialog(void *data, HWND owner)
{
  Seen *seen = (Seen *)data;
  seen->thread = GetCurrentThreadId();
  seen->owner = owner;
  seen->owner_enabled = owner && IsWindowEnabled(owner);
  seen->other_enabled = IsWindowEnabled(seen->other);
  seen->disabled_enabled = IsWindowEnabled(seen->disabled);
  // An arbitrary result that nyRunModalDialog has to hand back unchanged.
  return 42;
}

TEST_F(FileSelectorTest, RunnerOwnerStaysEnabledOthersAreDisabledForTheCall)
{
  RecordingWindow *second = new RecordingWindow(2);
  RecordingWindow *third = new RecordingWindow(3);
  third->InternalEnable(0, 0); /* already disabled: stays so */
  HWND owner = roots.frame->GetHWND();
  SetForegroundWindow(owner);
  PumpMessages();
  // Windows may refuse to change the foreground window; the test stops here then, since the owner
  // it expects is the foreground frame.
  ASSERT_EQ(owner, GetForegroundWindow());
  Seen *seen = (Seen *)GC_alloc(sizeof(Seen));
  seen->other = second->GetHWND();
  seen->disabled = third->GetHWND();
  EXPECT_EQ(42, nyRunModalDialog(recording_dialog, seen));
  EXPECT_NE(main_thread, seen->thread);
  EXPECT_EQ(owner, seen->owner);
  // The open dialog test finds the frame disabled. Here no dialog is opened, so the owner must
  // still be enabled.
  EXPECT_TRUE(seen->owner_enabled);
  EXPECT_FALSE(seen->other_enabled);
  EXPECT_FALSE(seen->disabled_enabled);
  EXPECT_TRUE(IsWindowEnabled(second->GetHWND()));
  EXPECT_FALSE(IsWindowEnabled(third->GetHWND()));
  // Enabling the third window must work again, so the run has left nothing that keeps it disabled.
  third->InternalEnable(1, 0);
  EXPECT_TRUE(IsWindowEnabled(third->GetHWND()));
  delete second;
  delete third;
}

} // namespace
