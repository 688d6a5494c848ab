/* The application object's names, yield and pre-translation, the timer
   base and the busy cursor. */
#include <gtest/gtest.h>

#include <windows.h>

#include "toolkit/draw/cursor.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/timer.h"

// Checks the application object, the message loop, the timer's base class and the busy cursor
// without running a full program. The window tests use plain windows from the fixture, which have
// no toolkit object behind them. Messages posted to such a window are dispatched by nyYield and
// counted in its window procedure.
class NamedApp : public nyApplication {};

TEST(ApplicationNames, CopiesFallbacksAndIgnoredValues)
{
  // Constructing an application makes it the current one, so the object made in main is kept here
  // and put back at the end for the tests that use nyTheApp.
  nyApplication *previous = nyTheApp;
  NamedApp *app = new NamedApp;
  EXPECT_EQ(nyTheApp, app);
  EXPECT_EQ(app->type_number, 74);
  EXPECT_EQ(app->GetClassName(), nullptr);
  char name[] = "tolvin";
  app->SetAppName(name);
  // Changing the caller's array shows that the name was copied.
  name[0] = 'X';
  EXPECT_STREQ(app->GetAppName(), "tolvin");
  EXPECT_STREQ(app->GetClassName(), "tolvin"); /* no class name yet */
  app->SetClassName("prog");
  const char *stored = app->GetClassName();
  EXPECT_STREQ(stored, "prog");
  app->SetClassName(stored); /* the same pointer: nothing happens */
  EXPECT_EQ(app->GetClassName(), stored);
  app->SetClassName(nullptr);
  EXPECT_STREQ(app->GetClassName(), "prog");
  EXPECT_FALSE(app->IsInitialized());
  nyTheApp = previous;
}

// The counter's address is kept in the window's user data and read for WM_APP alone. The destroy
// messages sent in TearDown, when the test's local counter is gone, therefore do not touch it.
static LRESULT CALLBACK counting_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == WM_APP) ++*(int *)GetWindowLongPtrA(h, GWLP_USERDATA);
  return DefWindowProcA(h, m, w, l);
}

class Application : public ToolkitTest {};

TEST_F(Application, YieldDispatchesEveryPendingMessage)
{
  HWND w = MakeWindow();
  ASSERT_NE(w, nullptr);
  PumpMessages();
  int count = 0;
  // The address must be stored before the procedure is replaced, or a WM_APP would count through a
  // null pointer.
  SetWindowLongPtrA(w, GWLP_USERDATA, (LONG_PTR)&count);
  SetWindowLongPtrA(w, GWLP_WNDPROC, (LONG_PTR)counting_proc);
  for (int i = 0; i < 5; i++) PostMessageA(w, WM_APP, 0, 0);
  EXPECT_EQ(nyYield(), 1);
  EXPECT_EQ(count, 5);
  MSG m;
  // A null window means the whole thread's queue, so the yield must have emptied it for all
  // windows.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(nyYield(), 1); /* nothing pending: returns at once */
}

TEST_F(Application, MessagesWithoutWrappersAreNotFiltered)
{
  HWND w = MakeWindow();
  MSG m = {};
  m.hwnd = w;
  m.message = WM_KEYDOWN;
  EXPECT_EQ(nyTheApp->FilterMessage(&m), 0);
  EXPECT_EQ(nyGetActiveWindow(), nullptr);
  EXPECT_EQ(nyFindWindowOfHandle(w), nullptr);
}

// Start only records its arguments and no system timer is set, so the test has nothing to wait
// for.
class CountingTimer : public nyTimer {
public:
  int Start(int ms, int once) override
  {
    interval = ms;
    one_shot = once;
    return 1;
  }
  void Stop() override { interval = -1; }
};

TEST(Timer, BaseFields)
{
  CountingTimer *t = new CountingTimer;
  EXPECT_EQ(t->type_number, 45);
  EXPECT_EQ(nyIsKindOf(t->type_number, 45), 1);
  t->Start(250, 1);
  EXPECT_EQ(t->Interval(), 250);
  t->Notify(); /* the base does nothing */
  t->Stop();
  EXPECT_EQ(t->Interval(), -1);
}

class BusyCursor : public ToolkitTest {};

TEST_F(BusyCursor, NestsShowsAndRestores)
{
  nyCursor *wait = new nyCursor(nyCURSOR_WAIT);
  ASSERT_NE(wait->GetHCURSOR(), nullptr);
  EXPECT_EQ(nyIsBusy(), 0);
  // An end without a begin must leave the count at 0; below that, the next begin would no longer
  // count as the first.
  nyEndBusyCursor(); /* at 0: nothing changes */
  EXPECT_EQ(get_busy_count(), 0);

  nyBeginBusyCursor(wait);
  EXPECT_EQ(GetCursor(), wait->GetHCURSOR());
  nyBeginBusyCursor(wait);
  EXPECT_EQ(get_busy_count(), 2);
  nyEndBusyCursor();
  EXPECT_EQ(nyIsBusy(), 1);
  EXPECT_EQ(GetCursor(), wait->GetHCURSOR()); /* still busy */
  nyEndBusyCursor();
  EXPECT_EQ(nyIsBusy(), 0);
  EXPECT_NE(GetCursor(), wait->GetHCURSOR());
  nyEndBusyCursor();
  EXPECT_EQ(get_busy_count(), 0);
}
