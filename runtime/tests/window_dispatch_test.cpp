// Window messages and eventspaces: each frame's messages run in the
// handler thread of the eventspace it was made in, also while another
// eventspace's handler is busy in a long callback; a high-priority
// callback goes before a waiting message; windows of no eventspace are
// served by the main thread.
#include <windows.h>

#include <gtest/gtest.h>

#include "runtime/callback_queue.h"
#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"
#include "runtime/tests/runtime_fixture.h"
#include "runtime/toolkit_bridge.h"
#include "toolkit/tests/recording_window.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/event.h"

namespace {

using runtime_fixture::pump_until;

// A frame that remembers which Scheme thread handled its last mouse event.
class ThreadNotingFrame : public RecordingWindow {
 public:
  explicit ThreadNotingFrame(int id) : RecordingWindow(id) {}
  void OnEvent(nyMouseEvent *event) override {
    handled_by = scheme_current_thread;
    order.push_back("message " + std::to_string(id));
    RecordingWindow::OnEvent(event);
  }
  Scheme_Thread *handled_by = nullptr;
  static std::vector<std::string> order;
};
std::vector<std::string> ThreadNotingFrame::order;

Eventspace *with_current(Eventspace *es) {
  scheme_set_param(scheme_current_config(), runtime_state().current_eventspace_slot, (Scheme_Object *)es);
  return es;
}

void click(RecordingWindow *w) { PostMessageA(w->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)); }

volatile int release_busy;
int released(Scheme_Object *) { return release_busy; }
Scheme_Object *busy_callback(int, Scheme_Object **) {
  ThreadNotingFrame::order.push_back("busy");
  scheme_block_until(released, nullptr, nullptr, 0);
  ThreadNotingFrame::order.push_back("busy done");
  return scheme_void;
}
Scheme_Object *high_callback(int, Scheme_Object **) {
  ThreadNotingFrame::order.push_back("high");
  return scheme_void;
}

ThreadNotingFrame *frame_a, *frame_b;

TEST(WindowDispatch, EachFramesMessagesRunInItsEventspacesHandlerThread) {
  runtime_fixture::env();
  ThreadNotingFrame::order.clear();
  Eventspace *a = make_eventspace(nullptr), *b = make_eventspace(nullptr);
  with_current(a);
  frame_a = new ThreadNotingFrame(1);
  with_current(b);
  frame_b = new ThreadNotingFrame(2);
  with_current(runtime_state().main_eventspace);
  EXPECT_EQ(eventspace_of(frame_a), a);
  EXPECT_EQ(eventspace_of(frame_b), b);
  EXPECT_EQ(eventspace_of_native_window(frame_b->GetHWND()), b);
  PumpMessages();  // creation traffic

  // b's handler sits in a long callback while a's frame is clicked
  release_busy = 0;
  queue_callback_thunk(b, scheme_make_primitive_with_arity(busy_callback, "busy", 0, 0), HIGH_QUEUE);
  ASSERT_TRUE(pump_until([] { return !ThreadNotingFrame::order.empty(); }));
  click(frame_b);
  click(frame_a);
  ASSERT_TRUE(pump_until([] { return frame_a->handled_by != nullptr; }));
  EXPECT_EQ(frame_b->handled_by, nullptr);  // its eventspace is busy
  release_busy = 1;
  ASSERT_TRUE(pump_until([] { return frame_b->handled_by != nullptr; }));

  EXPECT_EQ(frame_a->handled_by, a->handler);
  EXPECT_EQ(frame_b->handled_by, b->handler);
  EXPECT_NE(a->handler, b->handler);
  EXPECT_NE(frame_a->handled_by, scheme_current_thread);
  EXPECT_EQ(ThreadNotingFrame::order, (std::vector<std::string>{"busy", "message 1", "busy done", "message 2"}));

  // a waiting message goes after a high-priority callback of its eventspace
  ThreadNotingFrame::order.clear();
  click(frame_a);
  queue_callback_thunk(a, scheme_make_primitive_with_arity(high_callback, "high", 0, 0), HIGH_QUEUE);
  ASSERT_TRUE(pump_until([] { return ThreadNotingFrame::order.size() >= 2; }));
  EXPECT_EQ(ThreadNotingFrame::order, (std::vector<std::string>{"high", "message 1"}));

  delete frame_a;
  delete frame_b;
  PumpMessages();
}

// A frame whose mouse event computes in Scheme, inside its window
// procedure, until the other frame's event has run (or gives up).
class SpinningFrame : public ThreadNotingFrame {
 public:
  explicit SpinningFrame(int id) : ThreadNotingFrame(id) {}
  void OnEvent(nyMouseEvent *event) override {
    ThreadNotingFrame::OnEvent(event);
    spun = runtime_fixture::eval(
        "(let loop ([n 0]) (cond [(other-handled?) 'others-ran] [(< n 20000000) (loop (+ n 1))] [else 'starved]))");
  }
  std::string spun;
};

ThreadNotingFrame *other_frame;
SpinningFrame *spinner;
Scheme_Object *other_handled(int, Scheme_Object **) {
  return other_frame->handled_by ? scheme_true : scheme_false;
}

// b's handler computes in a long callback of the window system (no wait
// in it): a's frame is clicked meanwhile and handled by a's handler.
TEST(WindowDispatch, AFramesMessageRunsWhileAnotherEventspacesHandlerComputesInsideAWindowProcedure) {
  runtime_fixture::env();
  scheme_add_global("other-handled?", scheme_make_primitive_with_arity(other_handled, "other-handled?", 0, 0),
                    runtime_fixture::env());
  ThreadNotingFrame::order.clear();
  Eventspace *a = make_eventspace(nullptr), *b = make_eventspace(nullptr);
  with_current(a);
  other_frame = new ThreadNotingFrame(5);
  with_current(b);
  spinner = new SpinningFrame(6);
  with_current(runtime_state().main_eventspace);
  PumpMessages();

  click(spinner);
  ASSERT_TRUE(pump_until([] { return !ThreadNotingFrame::order.empty(); }));
  click(other_frame);
  ASSERT_TRUE(pump_until([] { return !spinner->spun.empty(); }));
  EXPECT_EQ(spinner->spun, "others-ran");
  EXPECT_EQ(other_frame->handled_by, a->handler);
  EXPECT_EQ(spinner->handled_by, b->handler);

  delete other_frame;
  delete spinner;
  PumpMessages();
}

TEST(WindowDispatch, MainEventspaceWindowsGoToAHandlerThreadOfTheirOwn) {
  runtime_fixture::env();
  with_current(runtime_state().main_eventspace);
  ThreadNotingFrame *frame = new ThreadNotingFrame(3);
  PumpMessages();
  click(frame);
  ASSERT_TRUE(
      pump_until([] { return !ThreadNotingFrame::order.empty() && ThreadNotingFrame::order.back() == "message 3"; }));
  EXPECT_NE(frame->handled_by, scheme_main_thread);
  EXPECT_EQ(frame->handled_by, runtime_state().main_eventspace->handler);  // started by the first message
  delete frame;
  PumpMessages();
}

TEST(WindowDispatch, ShuttingDownAnEventspaceHidesItsWindows) {
  runtime_fixture::env();
  Scheme_Custodian *c = scheme_make_custodian(nullptr);
  Scheme_Config *config = scheme_current_config();
  Scheme_Object *previous = scheme_get_param(config, MZCONFIG_MANAGER);
  scheme_set_param(config, MZCONFIG_MANAGER, (Scheme_Object *)c);
  Eventspace *es = make_eventspace(nullptr);
  scheme_set_param(config, MZCONFIG_MANAGER, previous);
  with_current(es);
  ThreadNotingFrame *frame = new ThreadNotingFrame(4);
  frame->Show(1);
  with_current(runtime_state().main_eventspace);
  EXPECT_TRUE(IsWindowVisible(frame->GetHWND()));
  scheme_shutdown_custodian(c);
  EXPECT_TRUE(es->shutdown);
  EXPECT_FALSE(IsWindowVisible(frame->GetHWND()));
  EXPECT_FALSE(frame->IsShown());
  delete frame;
  PumpMessages();
}

// The toolkit over the real services: busy counts and modal runs belong to
// an eventspace, and nyYield inside a handler runs that eventspace's events.
Eventspace *busy_space;
int busy_seen[3];
Scheme_Object *busy_probe(int, Scheme_Object **) {
  nyBeginBusyCursor(nullptr);
  nyBeginBusyCursor(nullptr);
  busy_seen[0] = busy_space->busy_count;
  busy_seen[1] = runtime_state().main_eventspace->busy_count;
  nyEndBusyCursor();
  nyEndBusyCursor();
  busy_seen[2] = nyIsBusy() + 1;
  return scheme_void;
}

Scheme_Object *inner_callback(int, Scheme_Object **) {
  ThreadNotingFrame::order.push_back("inner");
  return scheme_void;
}
Scheme_Object *yielding_callback(int, Scheme_Object **) {
  ThreadNotingFrame::order.push_back("outer");
  queue_callback_thunk(get_current_eventspace(), scheme_make_primitive_with_arity(inner_callback, "inner", 0, 0),
                       LOW_QUEUE);
  nyYield();
  ThreadNotingFrame::order.push_back("outer done");
  return scheme_void;
}

TEST(WindowDispatch, ToolkitBusyCountsModalRunsAndYieldUseTheRealEventspaces) {
  runtime_fixture::env();
  busy_space = make_eventspace(nullptr);
  busy_seen[2] = 0;
  queue_callback_thunk(busy_space, scheme_make_primitive_with_arity(busy_probe, "busy-probe", 0, 0), HIGH_QUEUE);
  ASSERT_TRUE(pump_until([] { return busy_seen[2] != 0; }));
  EXPECT_EQ(busy_seen[0], 2);
  EXPECT_EQ(busy_seen[1], 0);
  EXPECT_EQ(busy_seen[2], 1);  // not busy any more

  Eventspace *a = make_eventspace(nullptr), *b = make_eventspace(nullptr);
  with_current(a);
  ThreadNotingFrame *modal = new ThreadNotingFrame(5), *same = new ThreadNotingFrame(6);
  with_current(b);
  ThreadNotingFrame *other = new ThreadNotingFrame(7);
  with_current(runtime_state().main_eventspace);
  modal->MakeModal(1);
  EXPECT_FALSE(IsWindowEnabled(same->GetHWND()));  // the same eventspace's other frame
  EXPECT_TRUE(IsWindowEnabled(other->GetHWND()));  // another eventspace's frame
  modal->MakeModal(0);
  EXPECT_TRUE(IsWindowEnabled(same->GetHWND()));
  delete modal;
  delete same;
  delete other;
  PumpMessages();

  ThreadNotingFrame::order.clear();
  queue_callback_thunk(a, scheme_make_primitive_with_arity(yielding_callback, "yielding", 0, 0), HIGH_QUEUE);
  ASSERT_TRUE(pump_until([] { return ThreadNotingFrame::order.size() >= 3; }));
  EXPECT_EQ(ThreadNotingFrame::order, (std::vector<std::string>{"outer", "inner", "outer done"}));
}

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 7) {
    ThreadNotingFrame::order.push_back(scheme_current_thread == scheme_main_thread ? "plain in main"
                                                                                   : "plain elsewhere");
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

TEST(WindowDispatch, WindowsOfNoEventspaceAreServedByTheMainThread) {
  runtime_fixture::env();
  ThreadNotingFrame::order.clear();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = plain_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "RuntimePlainWindow";
  RegisterClassA(&wc);
  HWND plain = CreateWindowA("RuntimePlainWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(eventspace_of_native_window(plain), nullptr);
  PostMessageA(plain, WM_USER + 7, 0, 0);
  ASSERT_TRUE(pump_until([] { return !ThreadNotingFrame::order.empty(); }));
  EXPECT_EQ(ThreadNotingFrame::order, (std::vector<std::string>{"plain in main"}));
  DestroyWindow(plain);
}

}  // namespace

// Timers of child windows (an editor canvas's caret blink is one) are
// found like their frame's messages and run in the frame's eventspace;
// a thread timer (no window) runs in the main thread.
Scheme_Thread *timer_ran_in[2];
int timer_case;
void CALLBACK note_timer(HWND w, UINT, UINT_PTR id, DWORD) {
  KillTimer(w, id);
  timer_ran_in[w ? 0 : 1] = scheme_current_thread;
}

TEST(WindowDispatch, AChildWindowsTimerFiresInItsFramesEventspace) {
  runtime_fixture::env();
  Eventspace *es = make_eventspace(nullptr);
  with_current(es);
  ThreadNotingFrame *frame = new ThreadNotingFrame(8);
  RecordingWindow *child = new RecordingWindow(9, frame);
  with_current(runtime_state().main_eventspace);
  PumpMessages();
  HWND windows[2] = {child->GetHWND(), nullptr};
  for (int i = 0; i < 2; i++) {
    timer_ran_in[i] = nullptr;
    UINT_PTR id = SetTimer(windows[i], 0x51, 1, note_timer);
    ASSERT_NE(id, 0u);
    timer_case = i;
    EXPECT_TRUE(pump_until([] { return timer_ran_in[timer_case] != nullptr; })) << (i ? "thread" : "child");
    KillTimer(windows[i], id);
  }
  EXPECT_EQ(timer_ran_in[0], es->handler);
  EXPECT_NE(timer_ran_in[0], nullptr);
  EXPECT_EQ(timer_ran_in[1], scheme_current_thread);
  delete frame;
  PumpMessages();
}

// A message sent from another OS thread reaches its window procedure inside
// the next peek of the main OS thread. While the main thread waits, the
// scheduler asks whether it may run from inside other threads' switches:
// those checks peek nothing, so the procedure (and any Scheme handler it
// calls) runs in the main thread, never nested in another thread's switch.
namespace {

const UINT kSentProbe = WM_USER + 21, kSendsDone = WM_USER + 22;
const int kSends = 60;
volatile LONG sent_in_main, sent_elsewhere, sends_done;

LRESULT CALLBACK count_sent(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kSentProbe) {
    InterlockedIncrement(scheme_current_thread == scheme_main_thread ? &sent_in_main : &sent_elsewhere);
    return 0;
  }
  if (m == kSendsDone) {
    sends_done = 1;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

DWORD WINAPI send_probes(void *window) {
  for (int i = 0; i < kSends; i++) SendMessageA((HWND)window, kSentProbe, 0, 0);
  PostMessageA((HWND)window, kSendsDone, 0, 0);
  return 0;
}

int all_sent(void *) { return sends_done; }

struct MainThreadWait {
  const char *name;
  void (*wait)();
};

}  // namespace

TEST(WindowDispatch, SentMessagesRunInTheMainThreadNotInsideOtherThreadsSwitches) {
  runtime_fixture::env();
  WNDCLASSA wc = {};
  wc.lpfnWndProc = count_sent;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "RuntimeSentToWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowA(wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  runtime_fixture::start_busy_threads();
  const MainThreadWait waits[] = {
      {"main loop step", [] { while (!sends_done) runtime::main_loop_step(); }},
      {"yield as the main eventspace's handler",
       [] {
         Eventspace *main = runtime_state().main_eventspace;
         Scheme_Thread *handler = main->handler;
         main->handler = scheme_current_thread;
         runtime::yield_until(all_sent, nullptr);
         main->handler = handler;
       }},
  };
  for (const MainThreadWait &c : waits) {
    sent_in_main = 0;
    sent_elsewhere = 0;
    sends_done = 0;
    HANDLE sender = CreateThread(nullptr, 0, send_probes, window, 0, nullptr);
    c.wait();
    WaitForSingleObject(sender, INFINITE);
    CloseHandle(sender);
    EXPECT_EQ(sent_in_main, kSends) << c.name;
    EXPECT_EQ(sent_elsewhere, 0) << c.name;
  }
  runtime_fixture::stop_busy_threads();
  DestroyWindow(window);
}
