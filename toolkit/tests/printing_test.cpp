/* The print loop against a printer context that records what it is
   asked: pages in order, copies, the "Printing" window and Cancel, and
   failures at each stage. */
#include <windows.h>

#include <string>

#include "toolkit/draw/dc.h"
#include "toolkit/windows/message_hook.h"
#include "toolkit/draw/postscript_dc.h"
#include "toolkit/windows/printing.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/tests/postscript_fixture.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/tests/wait_until.h"

namespace {

// The context and the printout write to one string, so comparing it checks their order against
// each other. Entries end with a space, except "destroyed", which is the last thing a job writes.
std::string journal; /* what the context and the printout were asked */

// Stands in for a real printer context and accepts every document. Its destructor writes too, so a
// journal also proves that the printer deleted the context, once and after EndDoc.
class RecordingDC : public nyDC {
 public:
  int StartDoc(const char *title) override {
    journal += std::string("StartDoc(") + title + ") ";
    return 1;
  }
  void EndDoc() override { journal += "EndDoc "; }
  void StartPage() override { journal += "StartPage "; }
  void EndPage() override { journal += "EndPage "; }
  ~RecordingDC() override { journal += "destroyed"; }
};

// Script and report in one: a test sets what the printout shall do, the printout writes back what
// it saw during the pages, and the test reads that after Print has returned. The plan is held by
// pointer, so it must outlive the job.
struct Plan {
  int min = 1, max = 32000, from = 0, to = 0;
  int pages = 3;           /* HasPage accepts 1 to pages */
  int refuse = 0;          /* a page HasPage refuses */
  int cancel_on = 0;       /* the page during which Cancel is pressed */
  int timer_cancel_on = 0; /* the page during which a timer presses Cancel */
  ABORTPROC abort_procedure = nullptr;
  bool cancelled_by_timer = false, abort_answered_no = false;
  int begin_fails = 0; /* OnBeginDocument answers 0 */
  HWND seen_window = nullptr;
  bool window_shown = false, hidden_by_cancel = false;
  std::string title, message; /* of the abort window */
  // The starting 99 fails the centring check if the button was never measured.
  int button_offset = 99;     /* left gap less right gap of its button */
};

class RecordingPrintout : public nyPrintout {
 public:
  Plan *plan;
  explicit RecordingPrintout(Plan *p) : nyPrintout("doc"), plan(p) {}
  void GetPageInfo(int *min, int *max, int *from, int *to) override {
    *min = plan->min, *max = plan->max, *from = plan->from, *to = plan->to;
  }
  int HasPage(int page) override { return page >= 1 && page <= plan->pages && page != plan->refuse; }
  int OnBeginDocument(int from, int to) override {
    // Leaving before the base call keeps StartDoc out of the journal, which is why the failing
    // case expects "destroyed" alone.
    if (plan->begin_fails) return 0;
    return nyPrintout::OnBeginDocument(from, to);
  }
  // Runs inside the print loop, the one place where the abort window can be observed while the job
  // is going on. Depending on the plan it also presses Cancel, either directly or by way of a
  // timer.
  int OnPrintPage(int page) override {
    journal += "page" + std::to_string(page) + " ";
    HWND window = nyGetAbortWindow();
    plan->seen_window = window;
    plan->window_shown = window && IsWindowVisible(window);
    if (window && page == 1) {
      char text[64] = "";
      GetWindowTextA(window, text, sizeof text);
      plan->title = text;
      // A null child to start after means the search gives the first STATIC child, which holds the
      // message.
      HWND message = FindWindowExA(window, nullptr, "STATIC", nullptr);
      GetWindowTextA(message, text, sizeof text);
      plan->message = text;
      RECT client, button;
      GetClientRect(window, &client);
      GetWindowRect(FindWindowExA(window, nullptr, "BUTTON", "Cancel"), &button);
      // GetWindowRect answers in screen coordinates; a RECT is two points, so mapping both brings
      // the button into the client area of the window.
      MapWindowPoints(nullptr, window, (POINT *)&button, 2);
      // With a client width of 200 and a button from 60 to 140, the gaps are 60 and 200 - 140 =
      // 60, and the offset is 0. An odd leftover pixel gives 1 or -1, which the test allows.
      plan->button_offset = (button.left - client.left) - (client.right - button.right);
    }
    if (page == plan->cancel_on && window) {
      HWND button = FindWindowExA(window, nullptr, "BUTTON", "Cancel");
      // The click is sent, not posted, so it has been handled when the call returns and the next
      // line can see its effect: the window is hidden but still exists.
      SendMessageA(button, BM_CLICK, 0, 0);
      plan->hidden_by_cancel = IsWindow(window) && !IsWindowVisible(window);
    }
    if (page == plan->timer_cancel_on) {
      /* The platform calls the abort procedure while it prints; events
         reach the window only through it. */
      RunSoon(PressCancelOfPrinting, plan);
      // The procedure is called again and again, and its latest answer is kept. A zero from it
      // means that printing must stop, which ends the wait.
      WaitUntil([&] { return plan->abort_answered_no = !plan->abort_procedure(nullptr, 0); });
    }
    // The page reports success even when it was cancelled, so the loop can only stop because of
    // the printer's own abort flag.
    return 1;
  }
  /* The "Printing" dialog box found by its title; its Cancel button clicked. */
  static void PressCancelOfPrinting(void *p) {
    // RunSoon takes a plain function with one pointer, hence the static method and the cast back
    // to the plan.
    Plan *plan = (Plan *)p;
    HWND box = FindWindowA("#32770", "Printing");
    HWND button = box ? FindWindowExA(box, nullptr, "BUTTON", "Cancel") : nullptr;
    if (!button) return;
    // Set only once the button was found, so the test can tell that the cancelling really came by
    // this way.
    plan->cancelled_by_timer = true;
    // This is the notification a real click makes. It is posted, so the dialog handles it in a
    // later dispatch and not inside this callback.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
  }
};

// Replaces the two steps that would need a real printer or could not be made to fail at will, the
// context and the abort window; the print loop itself stays the one of nyPrinter.
class TestPrinter : public nyPrinter {
 public:
  int make = 1;      /* 0: no context, 2: a context that is not ok, 3: PostScript */
  int no_window = 0; /* the abort window cannot be made */
  nyDC *MakeContext(nyWindowBase *, int) override {
    if (make == 0) return nullptr;
    if (make == 3) return new nyPostScriptDC(0, nullptr);
    nyDC *dc = new RecordingDC();
    // The context exists but is marked unusable; the printer must still delete it, which the
    // journal shows as "destroyed".
    if (make == 2) dc->ok = 0;
    return dc;
  }
  nyDialogBox *CreateAbortWindow(nyWindowBase *parent, nyPrintout *p) override {
    return no_window ? nullptr : nyPrinter::CreateAbortWindow(parent, p);
  }
};

// The message hook is a plain function without a data argument, so it reaches the running
// fixture's text through this pointer, which SetUp sets.
std::string *shown;
void RecordMessage(const char *text, const char *title) { *shown += std::string(title) + ": " + text + "\n"; }

class PrintingTest : public PostScriptTest {
 protected:
  void SetUp() override {
    PostScriptTest::SetUp();
    journal.clear();
    messages.clear();
    shown = &messages;
    // With the hook in place messages are collected as text; otherwise a failing job would open a
    // modal box and wait for someone to press its button.
    saved_hook = nySetMessageHook(RecordMessage);
    // The count before the job is the measure, so the tests check that each begin of the busy
    // state had its end without assuming that it starts at zero.
    busy_before = get_busy_count();
  }
  void TearDown() override {
    nySetMessageHook(saved_hook);
    PostScriptTest::TearDown();
  }
  int Print(Plan &plan, TestPrinter *printer = nullptr) {
    // A test passes its own printer when it must set it up first or look at it after the job, for
    // instance to ask Abort.
    if (!printer) printer = new TestPrinter();
    return printer->Print(nullptr, new RecordingPrintout(&plan), 0);
  }
  std::string messages;
  nyMessageHook saved_hook = nullptr;
  int busy_before = 0;
};

// The document is titled "Printing" although the printout is constructed with "doc".
const char kOnePage[] = "StartDoc(Printing) ";

}  // namespace

TEST_F(PrintingTest, PagesAreAskedInOrderUntilThePrintoutHasNoMore) {
  struct Case {
    const char *name;
    int from, to, chosen_from, chosen_to, refuse;
    const char *pages;
  } cases[] = {
      /* Without a chosen range the printout's from and to do not count. */
      {"no range", 2, 2, 0, 0, 0, "page1 page2 page3 "},
      {"chosen 2 to 3", 0, 0, 2, 3, 0, "page2 page3 "},
      {"chosen beyond the end", 0, 0, 2, 50, 0, "page2 page3 "},
      {"a refused page ends the pages", 0, 0, 0, 0, 2, "page1 "},
      {"counting down skips a refused page", 0, 0, 3, 1, 2, "page3 page1 "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    Plan plan;
    plan.max = 10, plan.from = c.from, plan.to = c.to, plan.refuse = c.refuse;
    TestPrinter *printer = new TestPrinter();
    // Zero means that no range was chosen, and the flag stays as it was. PD_PAGENUMS is what makes
    // the two page numbers of the record count.
    if (c.chosen_from) {
      printer->data->record.Flags |= PD_PAGENUMS;
      printer->data->record.nFromPage = (WORD)c.chosen_from;
      printer->data->record.nToPage = (WORD)c.chosen_to;
    }
    EXPECT_EQ(1, Print(plan, printer));
    std::string expected = kOnePage;
    // Wraps each page in its start and end: "page3 page1 " becomes "StartPage page3 EndPage
    // StartPage page1 EndPage ". The list must end with a space, because strchr would otherwise
    // answer null for the last word.
    for (const char *p = c.pages; *p;) {
      const char *end = strchr(p, ' ');
      expected += "StartPage " + std::string(p, end + 1) + "EndPage ";
      p = end + 1;
    }
    EXPECT_EQ(expected + "EndDoc destroyed", journal);
    EXPECT_TRUE(plan.window_shown);
    EXPECT_FALSE(IsWindow(plan.seen_window)); /* gone after the job */
    EXPECT_EQ(nullptr, nyGetAbortWindow());
    EXPECT_EQ(busy_before, get_busy_count());
    EXPECT_EQ(1, stand_in::keep_alive_state());
  }
  EXPECT_EQ("", messages);
}

TEST_F(PrintingTest, TheBasePrintoutHasOnlyItsFirstPage) {
  struct OnePage : public nyPrintout {
    int asked = 0;
    // Keeps the page number and answers it, which as 1 is also a success. HasPage is not
    // overridden, so the end after page 1 is decided by the base class. The member is read after
    // Print, which leaves the printout alive.
    int OnPrintPage(int page) override { return asked = page; }
  };
  OnePage *printout = new OnePage();
  EXPECT_EQ(1, (new TestPrinter())->Print(nullptr, printout, 0));
  EXPECT_EQ(1, printout->asked);
  EXPECT_EQ("StartDoc(Printing) StartPage EndPage EndDoc destroyed", journal);
}

TEST_F(PrintingTest, CopiesArePrintedEachInADocumentOfItsOwn) {
  Plan plan;
  plan.pages = 2;
  TestPrinter *printer = new TestPrinter();
  printer->data->SetNoCopies(2);
  EXPECT_EQ(1, Print(plan, printer));
  const char *copy = "StartDoc(Printing) StartPage page1 EndPage StartPage page2 EndPage EndDoc ";
  // Both documents go through one context: "destroyed" appears once, after the second EndDoc.
  EXPECT_EQ(std::string(copy) + copy + "destroyed", journal);
}

// Cancel comes during page 2 of 4 in the first of two copies. Page 2 is still completed and the
// document closed, but neither pages 3 and 4 nor the second copy are begun.
TEST_F(PrintingTest, CancelStopsAfterThePageAndStillEndsTheDocument) {
  Plan plan;
  plan.pages = 4;
  plan.cancel_on = 2;
  TestPrinter *printer = new TestPrinter();
  printer->data->SetNoCopies(2);
  EXPECT_EQ(0, Print(plan, printer)); /* not everything was printed */
  EXPECT_EQ("StartDoc(Printing) StartPage page1 EndPage StartPage page2 EndPage EndDoc destroyed", journal);
  EXPECT_EQ("Printing", plan.title);
  EXPECT_EQ("Please wait, printing...", plan.message);
  EXPECT_LE(abs(plan.button_offset), 1); /* centred */
  EXPECT_TRUE(plan.hidden_by_cancel);    /* hidden at once, destroyed after the loop */
  EXPECT_FALSE(IsWindow(plan.seen_window));
  // The flag outlives the job, so a caller can ask afterwards whether it was cancelled.
  EXPECT_EQ(1, printer->Abort());
  EXPECT_EQ(busy_before, get_busy_count());
  EXPECT_EQ("", messages);

  /* The next job starts with the flag cleared. */
  journal.clear();
  Plan again;
  again.pages = 1;
  EXPECT_EQ(1, Print(again, printer));
  EXPECT_EQ(0, printer->Abort());
}

TEST_F(PrintingTest, ATimerCancelsThroughTheAbortProcedure) {
  Plan plan;
  plan.pages = 4;
  plan.timer_cancel_on = 2;
  TestPrinter *printer = new TestPrinter();
  // The printout knows only its plan, so the procedure is handed over before the job starts.
  plan.abort_procedure = printer->abort_procedure;
  EXPECT_EQ(0, Print(plan, printer));
  EXPECT_TRUE(plan.cancelled_by_timer);
  EXPECT_TRUE(plan.abort_answered_no);
  EXPECT_EQ("StartDoc(Printing) StartPage page1 EndPage StartPage page2 EndPage EndDoc destroyed", journal);
  EXPECT_FALSE(IsWindow(plan.seen_window));
  EXPECT_EQ(nullptr, FindWindowA("#32770", "Printing"));
  EXPECT_EQ(busy_before, get_busy_count());

  /* Without an abort window the procedure lets printing go on. */
  EXPECT_EQ(TRUE, printer->abort_procedure(nullptr, 0));
}

// The rows fail one stage later each time. With a max of 0 no context is made at all, so the
// journal is empty although the printer could make one; from "context not ok" on there is a
// context, and it must be destroyed.
TEST_F(PrintingTest, FailuresAnswerZeroWithTheirMessage) {
  struct Case {
    const char *name;
    int make, no_window, max, begin_fails;
    const char *journal, *message;
  } cases[] = {
      {"no pages", 1, 0, 0, 0, "", ""},
      {"no context", 0, 0, 10, 0, "", ""},
      {"context not ok", 2, 0, 10, 0, "destroyed", ""},
      {"no abort window", 1, 1, 10, 0, "destroyed", "Print Error: Sorry, could not create an abort dialog.\n"},
      {"document does not start", 1, 0, 10, 1, "destroyed", "Print Error: Could not start printing.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    journal.clear();
    messages.clear();
    Plan plan;
    plan.max = c.max, plan.begin_fails = c.begin_fails;
    TestPrinter *printer = new TestPrinter();
    printer->make = c.make, printer->no_window = c.no_window;
    EXPECT_EQ(0, Print(plan, printer));
    EXPECT_EQ(c.journal, journal);
    EXPECT_EQ(c.message, messages);
    EXPECT_EQ(busy_before, get_busy_count()); /* ended exactly once */
    EXPECT_EQ(nullptr, nyGetAbortWindow());
  }
  // A null printout is refused with 0 as well.
  EXPECT_EQ(0, (new TestPrinter())->Print(nullptr, nullptr, 0));
}

/* What the toolkit's message box showed; plain data. */
struct Shown {
  bool found = false;
  int tries = 0, busy = -1;
  std::string line, button;
};

// Runs from the event dispatch while the message box is up, reads it and then presses its button.
// If the box is not there yet it schedules itself again, up to the limit of tries, so a box that
// never comes leaves `found` false.
void ReadAndConfirm(void *p) {
  Shown *shown_box = (Shown *)p;
  HWND box = FindWindowA("#32770", "Print Error");
  if (!box) {
    /* The loop's own event dispatches may come first: look again later. */
    if (++shown_box->tries < 200) RunSoon(ReadAndConfirm, p);
    return;
  }
  shown_box->found = true;
  // The count is read while the box is still open, since after the job it would no longer tell
  // whether the busy state had ended before the box was shown.
  shown_box->busy = get_busy_count();
  char text[64] = "";
  GetWindowTextA(FindWindowExA(box, nullptr, "STATIC", nullptr), text, sizeof text);
  shown_box->line = text;
  HWND button = FindWindowExA(box, nullptr, "BUTTON", nullptr);
  GetWindowTextA(button, text, sizeof text);
  shown_box->button = text;
  // Everything must be read before this, as the posted command closes the box.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), (LPARAM)button);
}

TEST_F(PrintingTest, FailuresAreShownInTheToolkitsMessageBox) {
  // Without the hook the toolkit shows its real box. TearDown puts back the hook saved in SetUp.
  nySetMessageHook(nullptr);
  Shown box;
  // Scheduled before Print, because Print does not return until the box has been confirmed.
  RunSoon(ReadAndConfirm, &box);
  Plan plan;
  plan.begin_fails = 1;
  EXPECT_EQ(0, Print(plan));
  ASSERT_TRUE(box.found);
  EXPECT_EQ("Could not start printing.", box.line);
  EXPECT_EQ("Ok", box.button);
  EXPECT_EQ(busy_before, box.busy); /* no hourglass over the box */
  EXPECT_EQ(nullptr, FindWindowA("#32770", "Print Error"));
  EXPECT_EQ(busy_before, get_busy_count());
}

TEST_F(PrintingTest, APostScriptJobCancelledMidwayLeavesAWholeFile) {
  Plan plan;
  plan.pages = 4;
  plan.cancel_on = 2;
  TestPrinter *printer = new TestPrinter();
  printer->make = 3;
  EXPECT_EQ(0, Print(plan, printer));
  std::string out = Output();
  EXPECT_NE(std::string::npos, out.find("%%Title: Printing\n"));
  // The page count is that of the pages printed, 2, and not the 4 the printout has.
  EXPECT_NE(std::string::npos, out.find("%%Pages:  00002\n"));
  EXPECT_NE(std::string::npos, out.find("%%Page: 2\n"));
  EXPECT_EQ(std::string::npos, out.find("%%Page: 3\n"));
  // "showpage\n" has 9 characters, so its last occurrence starting 9 before the end means that the
  // file ends with a completed page.
  EXPECT_EQ(out.size() - 9, out.rfind("showpage\n"));

  /* A document that cannot be written is no success either. */
  PsSetup()->SetFile(TempPath("missing\\out.eps").c_str());
  Plan whole;
  whole.pages = 1;
  EXPECT_EQ(0, Print(whole, printer));
  EXPECT_EQ("Print Error: Could not start printing.\n", messages);
}

TEST_F(PrintingTest, TheDefaultPrinterOfThePlatform) {
  DWORD needed = 0, count = 0;
  // Called without a buffer only to learn the size needed; zero bytes means that there is no local
  // printer.
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  Plan plan;
  plan.pages = 1;
  nyPrinter *printer = new nyPrinter();
  int answer = printer->Print(nullptr, new RecordingPrintout(&plan), 0);
  if (needed == 0) {
    /* No printer here: nothing is printed and no message box waits. */
    EXPECT_EQ(0, answer);
    EXPECT_EQ("", journal);
  } else {
    // The context is the platform's own here and writes nothing to the journal, so only the
    // printout's entry appears.
    EXPECT_EQ("page1 ", journal);
  }
  EXPECT_EQ(busy_before, get_busy_count());
}
