/* The application object's names, yield and pre-translation, the timer
   base and the busy cursor. */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "toolkit/draw/cursor.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/timer.h"
#include "toolkit/windows/window.h"

// Tests the application object's names and message handling, the timer base class and the nesting
// of the busy cursor. The name test makes its own application, while the fixture-based tests work
// on the one in nyTheApp. For pre-translation, windows with logging wrappers are built into a
// small tree; FilterMessage then asks the wrappers one by one, and the shared string they append
// to shows who was asked and in which order.
class NamedApp : public nyApplication {};

TEST(ApplicationNames, CopiesFallbacksAndIgnoredValues) {
  // The constructor of an application makes it nyTheApp, so the former one is kept here and put
  // back at the end. The checks between are all EXPECT, which go on after a failure, so the
  // restoring line is still reached.
  nyApplication *previous = nyTheApp;
  NamedApp *app = new NamedApp;
  EXPECT_EQ(nyTheApp, app);
  EXPECT_EQ(app->type_number, 74);
  EXPECT_EQ(app->GetClassName(), nullptr);
  char name[] = "tolvin";
  app->SetAppName(name);
  name[0] = 'X';
  EXPECT_STREQ(app->GetAppName(), "tolvin");
  EXPECT_STREQ(app->GetClassName(), "tolvin"); /* no class name yet */
  app->SetClassName("prog");
  const char *stored = app->GetClassName();
  EXPECT_STREQ(stored, "prog");
  app->SetClassName(stored); /* the same pointer: nothing happens */
  EXPECT_EQ(app->GetClassName(), stored);
  // Null is ignored and does not clear the name: a cleared one would fall back to the application
  // name and answer "tolvin".
  app->SetClassName(nullptr);
  EXPECT_STREQ(app->GetClassName(), "prog");
  EXPECT_FALSE(app->IsInitialized());
  nyTheApp = previous;
}

// Finds its counter through the window's user data, which must point to a live int before a WM_APP
// arrives. Other messages leave the counter alone.
static LRESULT CALLBACK counting_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP) ++*(int *)GetWindowLongPtrA(h, GWLP_USERDATA);
  return DefWindowProcA(h, m, w, l);
}

class Application : public ToolkitTest {};

TEST_F(Application, YieldDispatchesEveryPendingMessage) {
  HWND w = MakeWindow();
  ASSERT_NE(w, nullptr);
  // Empties the queue of what creating the window left there, so that the yield below starts from
  // the posted messages.
  PumpMessages();
  int count = 0;
  // Set before the procedure is swapped, since counting_proc follows this pointer without a check.
  SetWindowLongPtrA(w, GWLP_USERDATA, (LONG_PTR)&count);
  SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)counting_proc);
  // Posting only queues the messages, so count stays 0 until nyYield dispatches them.
  for (int i = 0; i < 5; i++) PostMessageA(w, WM_APP, 0, 0);
  EXPECT_EQ(nyYield(), 1);
  EXPECT_EQ(count, 5);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(nyYield(), 1); /* nothing pending: returns at once */
}

TEST_F(Application, MessagesWithoutWrappersAreNotFiltered) {
  HWND w = MakeWindow();
  MSG m = {};
  m.hwnd = w;
  m.message = WM_KEYDOWN;
  EXPECT_EQ(nyTheApp->FilterMessage(&m), 0);
  EXPECT_EQ(nyGetActiveWindow(), nullptr);
  EXPECT_EQ(nyFindWindowOfHandle(w), nullptr);
}

// Records what Start and Stop are given and makes no native timer, so the base class is tested
// without waiting for a clock.
class CountingTimer : public nyTimer {
 public:
  int Start(int ms, int once) override {
    interval = ms;
    one_shot = once;
    return 1;
  }
  void Stop() override { interval = -1; }
};

TEST(Timer, BaseFields) {
  CountingTimer *t = new CountingTimer;
  EXPECT_EQ(t->type_number, 45);
  EXPECT_EQ(nyIsKindOf(t->type_number, nyTYPE_TIMER), 1);
  t->Start(250, 1);
  EXPECT_EQ(t->Interval(), 250);
  t->Notify(); /* the base does nothing */
  t->Stop();
  EXPECT_EQ(t->Interval(), -1);
}

class BusyCursor : public ToolkitTest {};

TEST_F(BusyCursor, NestsShowsAndRestores) {
  nyCursor *wait = new nyCursor(nyCURSOR_WAIT);
  // Fatal on failure, because the cursor comparisons below mean nothing with a null handle.
  ASSERT_NE(wait->GetHCURSOR(), nullptr);
  EXPECT_EQ(nyIsBusy(), 0);
  nyEndBusyCursor(); /* at 0: nothing changes */
  EXPECT_EQ(get_busy_count(), 0);

  nyBeginBusyCursor(wait);
  EXPECT_EQ(GetCursor(), wait->GetHCURSOR());
  nyBeginBusyCursor(wait);
  EXPECT_EQ(get_busy_count(), 2);
  nyEndBusyCursor();
  EXPECT_EQ(nyIsBusy(), 1);
  EXPECT_EQ(GetCursor(), wait->GetHCURSOR()); /* still busy */
  nyEndBusyCursor();                          /* the window under the mouse shows its own again */
  EXPECT_EQ(nyIsBusy(), 0);
  nyEndBusyCursor();
  EXPECT_EQ(get_busy_count(), 0);
}

/* Windows whose wrappers log the pre-translation they are asked for and
   answer `consume`. */
static std::string asked;

// Logs its letter before it answers, so a wrapper that consumes the message still shows up as the
// last letter.
class FilterWrapper : public nyNativeSubWindow {
 public:
  int ProcessMessage(MSG *) override {
    asked += name;
    return consume;
  }
  char name = '?';
  int consume = 0;
};

class FilterWindow : public nyWindow {
 public:
  // Without a parent it becomes a top-level frame, otherwise a child canvas inside the parent's
  // native window, which therefore has to exist already.
  FilterWindow(char name, FilterWindow *parent_window) {
    window_kind = nyWINDOW_KIND_WRAPPED;
    wrapper = new FilterWrapper;
    wrapper->name = name;
    if (!parent_window) {
      type_number = nyTYPE_FRAME;
      wrapper->Create(nullptr, "nyFrameClass", this, "filter", 0, 0, 100, 100, WS_OVERLAPPEDWINDOW, nullptr, 0);
    } else {
      type_number = nyTYPE_CANVAS;
      wrapper->Create(parent_window->native_window, "nyCanvasClass", this, nullptr, 0, 0, 50, 50, WS_CHILD, nullptr, 0);
      parent_window->AddChild(this);
      SetParent(parent_window);
    }
  }
  FilterWrapper *wrapper;
};

TEST_F(Application, PreTranslationClimbsToTheTopWindowAndHandlesFindTheirWindows) {
  FilterWindow *frame = new FilterWindow('F', nullptr);
  FilterWindow *outer = new FilterWindow('O', frame);
  FilterWindow *inner = new FilterWindow('I', outer);
  FilterWindow *main_frame = new FilterWindow('T', nullptr);
  HWND plain = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, outer->wrapper->hwnd, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  const struct {
    HWND target;
    FilterWindow *top, *consumer;
    const char *asked;
    int result;
  } cases[] = {
      {inner->wrapper->hwnd, nullptr, nullptr, "IOF", 0},
      {inner->wrapper->hwnd, nullptr, outer, "IO", 1},
      {inner->wrapper->hwnd, frame, nullptr, "IOF", 0},       /* the top window ends the climb */
      {inner->wrapper->hwnd, main_frame, nullptr, "IOFT", 0}, /* asked last */
      {inner->wrapper->hwnd, main_frame, main_frame, "IOFT", 1},
      {plain, nullptr, nullptr, "OF", 0}, /* no wrapper: skipped */
      {outer->wrapper->hwnd, outer, nullptr, "O", 0},
  };
  for (const auto &c : cases) {
    // Sets all four wrappers for each row, so the consumer of an earlier row does not linger; a
    // null consumer matches none of them.
    for (FilterWindow *w : {frame, outer, inner, main_frame}) w->wrapper->consume = w == c.consumer;
    nyTheApp->SetTopWindow(c.top);
    asked.clear();
    MSG m = {};
    m.hwnd = c.target;
    m.message = WM_KEYDOWN;
    EXPECT_EQ(nyTheApp->FilterMessage(&m), c.result) << c.asked;
    EXPECT_EQ(asked, c.asked);
  }
  // The last row left outer as the top window; it is cleared before the windows are torn down.
  nyTheApp->SetTopWindow(nullptr);
  EXPECT_EQ(nyFindWindowOfHandle(inner->wrapper->hwnd), inner);
  EXPECT_EQ(nyFindWindowOfHandle(plain), nullptr);
  // Destroyed while its parent still exists, since destroying a native parent takes its children
  // along and would leave this handle invalid.
  DestroyWindow(plain);
  delete main_frame;
  delete frame;
}
