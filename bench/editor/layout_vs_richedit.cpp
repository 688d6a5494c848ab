/* Layout and typing against the platform's RichEdit control, in one run
   and the same windows' size: load 1 MB of text (20,000 lines) and lay it
   out at a fixed width (asking each for its line count), then 1,000
   single-character inserts in the middle with the visible page redrawn
   after each. Prints the times and our/RichEdit ratios. */
#include <windows.h>
#include <richedit.h>

#include <cstdio>
#include <string>

#include "editor/media_canvas.h"
#include "editor/media_edit.h"
#include "gc.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/frame.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

const int kLines = 20000;
const int kInserts = 1000;
const int kWidth = 600, kHeight = 400;

class BenchApplication : public nyApplication {
 public:
  BenchApplication() { SetAppName("tolvin"); }
};

double now_ms()
{
  // The lambda runs on the first call only, so later calls pay for just the counter read; the
  // frequency is fixed while the system runs.
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return 1000.0 * t.QuadPart / freq.QuadPart;
}

void pump()
{
  MSG m;
  // A null window takes messages for every window of this thread, and the loop ends once the queue
  // is empty, so pending paints are done when this returns.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

/* 20,000 lines of 50 characters and a newline: 1,020,000 bytes. */
std::string make_text(const char *newline)
{
  std::string t;
  const char *words = "lorem ipsum dolor sit amet consectetur adipiscing ";
  for (int i = 0; i < kLines; i++) {
    char head[12];
    std::snprintf(head, sizeof head, "%05d ", i);
    t += head;
    // 44 characters after the 6 of the number make 50, cutting the last word short; with a
    // one-byte newline that is 51 * 20,000 = 1,020,000 bytes.
    t.append(words, 44);
    t += newline;
  }
  return t;
}

struct Times {
  double load, typing;
  // Display lines after wrapping, read before the typing phase begins.
  long lines;
};

Times run_ours(const std::string &text)
{
  nyFrame *frame = new nyFrame(nullptr, "Ours", 0, 0, kWidth + 40, kHeight + 60, 0, "frame");
  nyMediaEdit *e = new nyMediaEdit;
  nyMediaCanvas *c = new nyMediaCanvas(frame, 0, 0, kWidth, kHeight, "editor", 0, 10, nullptr);
  frame->Show(1);
  pump();
  Times t;
  double start = now_ms();
  e->SetMaxWidth(kWidth - 10);
  e->Insert(text.c_str(), 0);
  c->SetEditor(e, true);
  // Asked inside the timed span, so that any layout put off until now counts as load time, as does
  // the painting in the pump that follows.
  t.lines = e->LineCount();
  pump();
  t.load = now_ms() - start;
  int middle = e->LineStartPosition(e->LineCount() / 2);
  e->SetPosition(middle);
  pump();
  start = now_ms();
  for (int i = 0; i < kInserts; i++) {
    e->Insert('x');
    // Paints at once if anything is invalid; left to the queue, the paints of many inserts would
    // merge into one.
    UpdateWindow(c->GetHWND());
  }
  pump();
  t.typing = now_ms() - start;
  delete frame;
  pump();
  return t;
}

Times run_richedit(const std::string &text)
{
  // Loading the library registers the RichEdit window class, without which the control below could
  // not be created.
  LoadLibraryA("riched20.dll");
  HWND top = CreateWindowExA(0, "STATIC", "RichEdit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, kWidth + 40,
                             kHeight + 60, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND edit = CreateWindowExA(0, RICHEDIT_CLASSA, "",
                              WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, kWidth,
                              kHeight, top, nullptr, GetModuleHandleA(nullptr), nullptr);
  // The default limit of about 32K characters is far below this text; 16 MB leaves room for it and
  // the 1,000 inserts.
  SendMessageA(edit, EM_EXLIMITTEXT, 0, 16 * 1024 * 1024);
  pump();
  Times t;
  double start = now_ms();
  SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  t.lines = static_cast<long>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
  UpdateWindow(edit);
  pump();
  t.load = now_ms() - start;
  long middle = static_cast<long>(SendMessageA(edit, EM_LINEINDEX, t.lines / 2, 0));
  // Equal ends make an empty selection, a caret, so each replacement below inserts and leaves the
  // caret after its character.
  SendMessageA(edit, EM_SETSEL, middle, middle);
  // Brings the caret into view, so that the inserts change the visible page and each update has
  // something to paint.
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  pump();
  start = now_ms();
  for (int i = 0; i < kInserts; i++) {
    SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("x"));
    UpdateWindow(edit);
  }
  pump();
  t.typing = now_ms() - start;
  DestroyWindow(top);
  pump();
  return t;
}

}  // namespace

int main()
{
  GC_registered_statics_only = 1;
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  new BenchApplication;
  std::string text = make_text("\n");
  std::printf("text: %u bytes, %d lines, width %d\n", static_cast<unsigned>(text.size()), kLines, kWidth);
  Times ours = run_ours(text);
  // The two-byte newline makes this text 1,040,000 bytes for the same 20,000 lines; the size
  // printed above is that of the other text.
  Times rich = run_richedit(make_text("\r\n"));
  std::printf("%-34s %12s %12s %8s\n", "", "ours ms", "RichEdit ms", "ratio");
  // A ratio above 1 means ours took longer.
  std::printf("%-34s %12.1f %12.1f %8.3f\n", "load 1 MB and lay out", ours.load, rich.load, ours.load / rich.load);
  std::printf("%-34s %12.1f %12.1f %8.3f\n", "1,000 inserts, page redrawn", ours.typing, rich.typing,
              ours.typing / rich.typing);
  std::printf("line counts: ours %ld, RichEdit %ld\n", ours.lines, rich.lines);
  return 0;
}
