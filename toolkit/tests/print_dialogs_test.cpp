/* Printing's platform dialogs on the modal dialog runner: the print dialog
   while a timer of the program's thread keeps firing, and the PostScript
   file asked with the save dialog, both driven from a watcher thread. */
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "toolkit/draw/printer_dc.h"
#include "toolkit/windows/printing.h"
#include "toolkit/tests/postscript_fixture.h"
#include "toolkit/tests/wait_until.h"

namespace {

constexpr int kFileNameCombo = 0x47c, kFileNameEdit = 0x480;

struct Search {
  DWORD not_thread;
  HWND found;
};

BOOL CALLBACK match_dialog(HWND h, LPARAM p) {
  Search *s = (Search *)p;
  char name[16] = "";
  GetClassNameA(h, name, sizeof name);
  DWORD process = 0, thread = GetWindowThreadProcessId(h, &process);
  if (process == GetCurrentProcessId() && thread != s->not_thread && IsWindowVisible(h) &&
      strcmp(name, "#32770") == 0) {
    s->found = h;
    return FALSE;
  }
  return TRUE;
}

/* A shown dialog of this process made by another thread than `not_thread`. */
HWND find_dialog(DWORD not_thread) {
  Search s = {not_thread, nullptr};
  EnumWindows(match_dialog, (LPARAM)&s);
  return s.found;
}

std::atomic<int> ticks{0};
void CALLBACK count_tick(HWND, UINT, UINT_PTR, DWORD) { ticks++; }

/* Runs `show` on this thread while a watcher waits for its dialog, lets
   `act` handle it, and presses Cancel on whatever dialog is left until
   `show` has returned. Answers what `show` answered. */
template <class Show, class Act>
int Drive(Show show, Act act, bool *dialog_seen) {
  DWORD main_thread = GetCurrentThreadId();
  std::atomic<bool> finished{false};
  *dialog_seen = false;
  std::thread watcher([&] {
    HWND dialog = nullptr;
    WaitUntil([&] { return finished || (dialog = find_dialog(main_thread)) != nullptr; });
    if (dialog) {
      *dialog_seen = true;
      act(dialog);
    }
    while (!finished) {
      if (HWND left = find_dialog(main_thread)) PostMessageA(left, WM_COMMAND, IDCANCEL, 0);
      Sleep(50);
    }
  });
  int answer = show();
  finished = true;
  watcher.join();
  return answer;
}

using PrintDialogsTest = PostScriptTest;

}  // namespace

TEST_F(PrintDialogsTest, PrinterDialogsLetTimersFire) {
  struct Case {
    const char *name;
    int interactive_context; /* else the print loop's dialog */
  } cases[] = {{"print dialog", 0}, {"interactive printer context", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ticks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 20, count_tick);
    int ticks_while_open = 0;
    bool seen = false;
    nyPrintDialog dialog(nullptr, new nyPrintData());
    nyDC *context = nullptr;
    int answer = Drive(
        [&] {
          if (!c.interactive_context) return dialog.ShowModal();
          context = new nyPrinterDC(nullptr, nullptr, nullptr, nullptr, 1);
          return context->IsOk();
        },
        [&](HWND box) {
          int before = ticks;
          WaitUntil([&] { return ticks >= before + 3; });
          ticks_while_open = ticks - before;
          PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        },
        &seen);
    KillTimer(nullptr, timer);
    /* The dialog, or without a printer the platform's notice of it, was up
       on the helper thread while this thread went on handling timers. */
    ASSERT_TRUE(seen);
    EXPECT_GE(ticks_while_open, 3);
    EXPECT_EQ(0, answer);
    EXPECT_EQ(nullptr, dialog.GetPrintDC());
    delete context;
  }
}

TEST_F(PrintDialogsTest, WithoutAFileThePostScriptContextAsksForOne) {
  struct Case {
    const char *name;
    bool confirm;
  } cases[] = {{"chosen", true}, {"refused", false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PsSetup()->SetFile(nullptr);
    std::string chosen = TempPath((std::string(c.name) + ".ps").c_str());
    bool seen = false;
    nyPostScriptDC *dc = nullptr;
    Drive([&] { return (dc = new nyPostScriptDC(0, nullptr)) != nullptr; },
          [&](HWND box) {
            if (!c.confirm) return PostMessageA(box, WM_COMMAND, IDCANCEL, 0), void();
            HWND name = GetDlgItem(box, kFileNameCombo);
            if (!name) name = GetDlgItem(box, kFileNameEdit);
            SendMessageA(name, WM_SETTEXT, 0, (LPARAM)chosen.c_str());
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(box, IDOK));
          },
          &seen);
    ASSERT_TRUE(seen);
    EXPECT_EQ(c.confirm, dc->IsOk() != 0);
    if (!c.confirm) continue;
    EXPECT_EQ(1, dc->StartDoc("asked"));
    dc->StartPage();
    dc->DrawLine(0.0f, 0.0f, 10.0f, 10.0f);
    dc->EndPage();
    dc->EndDoc();
    EXPECT_TRUE(dc->IsOk());
    FILE *f = fopen(chosen.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    char head[11] = "";
    fread(head, 1, 10, f);
    fclose(f);
    EXPECT_STREQ("%!PS-Adobe", head);
  }
}
