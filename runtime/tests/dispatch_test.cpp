// Eventspaces, callback queues, timers and the sleep hook seen from native
// code: the dispatch order inside a handler thread, the main eventspace's
// rules, yield and waiting (the main thread's yield serving the messages of
// no eventspace, a predicate set by another OS thread), timer starts and re-arming, 64-bit expiries,
// the sleep's wake-up time, and Scheme threads inside a native modal loop
// with the exception chain kept.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "bindings/install_table.h"
#include "runtime/callback_queue.h"
#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/gui_bootstrap.h"
#include "runtime/runtime_state.h"
#include "runtime/sleep_hook.h"
#include "runtime/tolvin_timer.h"
#include "runtime/tests/runtime_fixture.h"
#include "runtime/toolkit_bridge.h"
#include "tests/seh_probe.h"
#include "toolkit/tests/wait_until.h"

namespace {

using runtime_fixture::eval;
using runtime_fixture::pump_until;

std::vector<std::string> events;

Scheme_Object *note(void *tag, int, Scheme_Object **) {
  events.push_back((const char *)tag);
  return scheme_void;
}

Scheme_Object *noting(const char *tag) {
  return scheme_make_closed_primitive_with_arity(note, (void *)tag, "note", 0, 0);
}

// A timer that notes its name; with fail set its notification raises.
class NotingTimer : public TolvinTimer {
 public:
  explicit NotingTimer(const char *n) : name(n) {}
  void Notify() override {
    events.push_back(name);
    fired++;
    if (stop_in_notify) Stop();
    if (restart_with) {
      int ms = restart_with;
      restart_with = 0;
      Start(ms, 0);
    }
    if (fail) scheme_raise_error("timer failed");
  }
  const char *name;
  int fired = 0;
  bool fail = false;
  bool stop_in_notify = false;
  int restart_with = 0;
};

class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_fixture::env();
    events.clear();
  }
  void TearDown() override {
    runtime_fixture::use_real_clock();
    while (runtime_state().timer_list) runtime_state().timer_list->Stop();
  }
  // A new eventspace, current while the timers of the test are made.
  Eventspace *make_current(Eventspace *es) {
    scheme_set_param(scheme_current_config(), runtime_state().current_eventspace_slot, (Scheme_Object *)es);
    return es;
  }
  void restore_main() { make_current(runtime_state().main_eventspace); }
};

size_t wanted;
std::string wanted_log;
bool have_events() { return events.size() >= wanted; }

TEST_F(Dispatch, HandlerThreadTakesHighThenDueTimersThenMiddleThenLow) {
  runtime_fixture::use_fake_clock(1000);
  Eventspace *es = make_eventspace(nullptr);
  make_current(es);
  NotingTimer *late = new NotingTimer("timer-b");
  NotingTimer *early = new NotingTimer("timer-a");
  early->Start(0, 1);  // 0 ms becomes 1 ms
  late->Start(-5, 1);  // so does a negative interval: equal expiries fire in start order
  restore_main();
  EXPECT_EQ(early->Interval(), 1);
  EXPECT_EQ(late->Interval(), 1);
  EXPECT_EQ(early->expiry, late->expiry);
  queue_callback_thunk(es, noting("low"), LOW_QUEUE);
  queue_callback_thunk(es, noting("middle"), MIDDLE_QUEUE);
  queue_callback_thunk(es, noting("high-1"), HIGH_QUEUE);
  queue_callback_thunk(es, noting("high-2"), HIGH_QUEUE);
  runtime_fixture::use_fake_clock(1001);
  wanted = 6;
  ASSERT_TRUE(pump_until(have_events));
  EXPECT_EQ(events, (std::vector<std::string>{"high-1", "high-2", "timer-a", "timer-b", "middle", "low"}));
  EXPECT_NE(es->handler, nullptr);
}

Scheme_Thread *ran_in;
Scheme_Object *note_thread(int, Scheme_Object **) {
  ran_in = scheme_current_thread;
  return scheme_void;
}

TEST_F(Dispatch, MainEventspaceRunsItsCallbacksAtOnceOthersInTheirHandler) {
  Scheme_Object *probe = scheme_make_primitive_with_arity(note_thread, "probe", 0, 0);
  ran_in = nullptr;
  queue_callback_thunk(runtime_state().main_eventspace, probe, HIGH_QUEUE);
  EXPECT_TRUE(deliver_ready_event(DELIVER_TAKE));
  EXPECT_EQ(ran_in, scheme_current_thread);  // run by the delivering thread itself

  Eventspace *es = make_eventspace(nullptr);
  ran_in = nullptr;
  queue_callback_thunk(es, probe, HIGH_QUEUE);
  EXPECT_TRUE(deliver_ready_event(DELIVER_TAKE));
  ASSERT_TRUE(pump_until([] { return ran_in != nullptr; }));
  EXPECT_NE(ran_in, scheme_current_thread);
  EXPECT_EQ(ran_in, es->handler);
}

TEST_F(Dispatch, MainEventspaceTimerIsGuardedAndReArmed) {
  runtime_fixture::use_fake_clock(50);
  NotingTimer *t = new NotingTimer("main");
  t->fail = true;
  ASSERT_EQ(t->Start(10, 0), 1);
  runtime_fixture::use_fake_clock(60);
  EXPECT_TRUE(deliver_ready_event(DELIVER_TAKE));  // the error stays inside the notification
  EXPECT_EQ(t->fired, 1);
  EXPECT_TRUE(t->linked());
  EXPECT_EQ(t->expiry, 70u);  // counted from the end of the notification
  runtime_fixture::use_fake_clock(70);
  EXPECT_TRUE(deliver_ready_event(DELIVER_TAKE));
  EXPECT_EQ(t->fired, 2);
}

TEST_F(Dispatch, TimerStartsStopsAndReArming) {
  runtime_fixture::use_fake_clock(100);
  NotingTimer *t = new NotingTimer("t");
  ASSERT_EQ(t->Start(20, 0), 1);
  runtime_fixture::use_fake_clock(110);
  EXPECT_EQ(t->Start(5, 1), 0);  // running: refused, old expiry kept
  EXPECT_EQ(t->expiry, 120u);
  EXPECT_EQ(t->Interval(), 20);

  struct {
    const char *what;
    bool stop;
    int restart;
    bool linked_after;
    int interval_after;
  } cases[] = {
      {"plain periodic", false, 0, true, 20},
      {"stopped in its notification", true, 0, false, -1},
      {"restarted with a new interval", false, 35, true, 35},
  };
  for (auto &c : cases) {
    t->Stop();
    runtime_fixture::use_fake_clock(100);
    t->Start(20, 0);
    t->stop_in_notify = c.stop;
    t->restart_with = c.restart;
    runtime_fixture::use_fake_clock(120);
    unlink_timer(t);
    fire_timer(t);
    EXPECT_EQ(t->linked(), c.linked_after) << c.what;
    EXPECT_EQ(t->Interval(), c.interval_after) << c.what;
  }
  NotingTimer *once = new NotingTimer("once");
  once->Start(1, 1);
  unlink_timer(once);
  fire_timer(once);
  EXPECT_FALSE(once->linked());
  t->Stop();
  fire_timer(t);  // a stopped timer is not notified
  EXPECT_EQ(t->fired, 3);
}

TEST_F(Dispatch, ExpiriesKeepTheirOrderPastThirtyTwoBits) {
  const unsigned long long wrap = 1ull << 32;
  runtime_fixture::use_fake_clock(wrap - 10);
  NotingTimer *after_wrap = new NotingTimer("after");
  NotingTimer *before_wrap = new NotingTimer("before");
  after_wrap->Start(20, 1);  // due at 2^32 + 10
  before_wrap->Start(5, 1);  // due at 2^32 - 5
  EXPECT_EQ(runtime_state().timer_list, before_wrap);
  runtime_fixture::use_fake_clock(wrap - 5);
  EXPECT_EQ(find_due_timer(runtime_state().main_eventspace), before_wrap);
  unlink_timer(before_wrap);
  EXPECT_EQ(find_due_timer(runtime_state().main_eventspace), nullptr);
  runtime_fixture::use_fake_clock(wrap + 10);
  EXPECT_EQ(find_due_timer(runtime_state().main_eventspace), after_wrap);
}

TEST_F(Dispatch, QueueCallbackPrioritiesAndErrors) {
  // the key is internal to the class library; the test binds it
  scheme_add_global("middle-queue-key", runtime_state().middle_queue_key, runtime_fixture::env());
  EXPECT_EQ(eval("(define log '())"
                 "(define (note x) (set! log (cons x log)))"
                 "(define es (make-eventspace))"
                 "(parameterize ([current-eventspace es])"
                 "  (queue-callback (lambda () (note 'low)) #f)"
                 "  (queue-callback (lambda () (note 'middle)) middle-queue-key)"
                 "  (queue-callback (lambda () (note 'high-true)) #t)"
                 "  (queue-callback (lambda () (car 1) (note 'never)))"
                 "  (queue-callback (lambda () (note 'high-plain))))"
                 "(eventspace? es)"),
            "#t");
  ASSERT_TRUE(pump_until([] { return eval("(length log)") == "4"; }));
  EXPECT_EQ(eval("(reverse log)"), "(high-true high-plain middle low)");  // the error ended only its callback

  struct {
    const char *expr, *message;
  } errors[] = {
      {"(queue-callback 5)", "queue-callback: expects argument of type <procedure (arity 0)>; given 5"},
      {"(queue-callback (lambda (x) x))", "queue-callback: expects argument of type <procedure (arity 0)>; given"},
      {"(yield #f)", "yield: expects argument of type <semaphore or 'wait>; given #f"},
      {"(eventspace-shutdown? 1)", "eventspace-shutdown?: expects argument of type <eventspace>; given 1"},
      {"((event-dispatch-handler) 5)",
       "default-event-dispatch-handler: expects argument of type <eventspace (with ready event)>; given 5"},
      {"(current-eventspace 5)", "current-eventspace: expects argument of type <eventspace>; given 5"},
  };
  for (auto &e : errors) {
    std::string r = eval(e.expr);
    EXPECT_EQ(r.rfind(std::string("<error: ") + e.message, 0), 0u) << e.expr << " gave " << r;
  }
}

TEST_F(Dispatch, ShutDownEventspaceDropsItsCallbacksAndTimersAndRefusesNewOnes) {
  EXPECT_EQ(eval("(define c (make-custodian))"
                 "(define gone (parameterize ([current-custodian c]) (make-eventspace)))"
                 "(define ran #f)"
                 "(parameterize ([current-eventspace gone]) (queue-callback (lambda () (set! ran #t))))"
                 "(eventspace-shutdown? gone)"),
            "#f");
  Eventspace *gone = (Eventspace *)scheme_lookup_global(scheme_intern_symbol("gone"), runtime_fixture::env());
  make_current(gone);
  NotingTimer *t = new NotingTimer("gone");
  t->Start(1000, 0);
  restore_main();
  EXPECT_EQ(eval("(custodian-shutdown-all c) (eventspace-shutdown? gone)"), "#t");
  EXPECT_FALSE(has_queued_callback(gone));
  EXPECT_FALSE(t->linked());
  EXPECT_EQ(eval("(parameterize ([current-eventspace gone]) (queue-callback void))"),
            "<error: queue-callback: the current eventspace has been shutdown>");
  EXPECT_EQ(eval("(parameterize ([current-eventspace gone]) (make-object frame% \"Gone\"))"),
            "<error: initialization in frame%: the current eventspace has been shutdown>");
}

TEST_F(Dispatch, YieldWaitReturnsOnceTheEventspaceIsIdle) {
  EXPECT_EQ(eval("(define log '())"
                 "(define (note x) (set! log (cons x log)))"
                 "(define es (make-eventspace))"
                 "(parameterize ([current-eventspace es])"
                 "  (queue-callback (lambda ()"
                 "    (note 'a)"
                 "    (queue-callback (lambda () (note 'b)) #f)"
                 "    (queue-callback (lambda () (note 'c)))"
                 "    (yield 'wait)"
                 "    (note 'a-done))))"
                 // yield in a thread that is not a handler returns at once
                 "(define other (thread (lambda () (yield) (note 'other))))"
                 "'ok"),
            "ok");
  ASSERT_TRUE(pump_until([] { return eval("(length log)") == "5"; }));
  std::string log = eval("(reverse log)");
  EXPECT_NE(log.find("a c b a-done"), std::string::npos) << log;
  EXPECT_NE(log.find("other"), std::string::npos) << log;

  // yield on a semaphore handles the eventspace's events until it can be taken
  EXPECT_EQ(eval("(set! log '())"
                 "(define s (make-semaphore))"
                 "(parameterize ([current-eventspace es])"
                 "  (queue-callback (lambda ()"
                 "    (queue-callback (lambda () (note 'posting) (semaphore-post s)) #f)"
                 "    (yield s)"
                 "    (note 'taken))))"
                 "'ok"),
            "ok");
  ASSERT_TRUE(pump_until([] { return eval("(length log)") == "2"; }));
  EXPECT_EQ(eval("(reverse log)"), "(posting taken)");
  EXPECT_EQ(eval("(semaphore-try-wait? s)"), "#f");  // the one count was taken by yield
}

double cpu_ms() {
  FILETIME c, e, k, u;
  GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
  return ((double)k.dwLowDateTime + (double)u.dwLowDateTime + 4294967296.0 * (k.dwHighDateTime + u.dwHighDateTime)) /
         10000.0;
}

TEST_F(Dispatch, YieldOnASemaphoreInTheMainThreadWaitsWithoutSpinning) {
  Scheme_Thread *handler = runtime_state().main_eventspace->handler;
  runtime_state().main_eventspace->handler = scheme_current_thread;  // the main thread as its handler
  double c0 = cpu_ms();
  DWORD t0 = GetTickCount();
  EXPECT_EQ(eval("(define s (make-semaphore))"
                 "(thread (lambda () (sleep 0.3) (semaphore-post s)))"
                 "(yield s) 'done"),
            "done");
  double wall = (double)(GetTickCount() - t0), cpu = cpu_ms() - c0;
  runtime_state().main_eventspace->handler = handler;
  EXPECT_GE(wall, 250.0);
  EXPECT_LT(cpu, wall * 0.5) << cpu << " ms of processor time in " << wall << " ms";
}

volatile bool ticked, served;
void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  ticked = true;
}
LRESULT CALLBACK serve_app_message(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_APP) {
    served = true;
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}
DWORD give_up_at;
int ticked_and_served(void *) { return (ticked && served) || GetTickCount() > give_up_at; }

TEST_F(Dispatch, YieldInTheMainThreadServesThreadTimersAndWindowsOfNoEventspace) {
  WNDCLASSA c = {};
  c.lpfnWndProc = serve_app_message;
  c.hInstance = GetModuleHandleA(nullptr);
  c.lpszClassName = "rtPlainWindow";
  RegisterClassA(&c);
  HWND plain = CreateWindowA(c.lpszClassName, "plain", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, c.hInstance,
                             nullptr);
  ASSERT_EQ(eventspace_of_native_window(plain), nullptr);
  Scheme_Thread *handler = runtime_state().main_eventspace->handler;
  runtime_state().main_eventspace->handler = scheme_current_thread;  // the main thread as its handler
  ticked = served = false;
  SetTimer(nullptr, 0, 20, tick);  // a timer of the thread: its messages have no window
  PostMessageA(plain, WM_APP, 0, 0);
  give_up_at = GetTickCount() + kWaitDeadlineMs;
  yield_until(ticked_and_served, nullptr);
  runtime_state().main_eventspace->handler = handler;
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(served);
  DestroyWindow(plain);
}

volatile LONG set_by_other_thread;
int flag_set_or_late(void *) { return set_by_other_thread || GetTickCount() > give_up_at; }
DWORD WINAPI set_flag_soon(void *) {
  Sleep(100);
  InterlockedExchange(&set_by_other_thread, 1);
  return 0;
}
void CALLBACK wake_up(HWND, UINT, UINT_PTR id, DWORD) { KillTimer(nullptr, id); }

TEST_F(Dispatch, YieldNoticesAPredicateThatAnotherOsThreadMakesTrue) {
  Scheme_Thread *handler = runtime_state().main_eventspace->handler;
  for (bool as_handler : {true, false}) {
    SCOPED_TRACE(as_handler ? "the main eventspace's handler" : "not a handler");
    runtime_state().main_eventspace->handler = as_handler ? scheme_current_thread : nullptr;
    set_by_other_thread = 0;
    give_up_at = GetTickCount() + kWaitDeadlineMs;
    UINT_PTR late = SetTimer(nullptr, 0, kWaitDeadlineMs + 500, wake_up);  // input at the latest then
    HANDLE other = CreateThread(nullptr, 0, set_flag_soon, nullptr, 0, nullptr);
    DWORD t0 = GetTickCount();
    yield_until(flag_set_or_late, nullptr);
    DWORD waited = GetTickCount() - t0;
    KillTimer(nullptr, late);
    WaitForSingleObject(other, INFINITE);
    CloseHandle(other);
    EXPECT_TRUE(set_by_other_thread);
    EXPECT_LT(waited, kWaitDeadlineMs / 2);  // before the give-up time and the input
  }
  runtime_state().main_eventspace->handler = handler;
}

// A yield's predicate whose data lies in the waiting thread's frames is
// asked by that thread only: while another thread runs, those frames are
// not in place (threads switch by copying their stacks), and a predicate
// asked from inside another thread's switch would read someone else's.
Scheme_Thread *stack_waiter;
volatile LONG asked_by_waiter, asked_by_other, stack_wait_over;
int asked_enough(void *) {
  InterlockedIncrement(scheme_current_thread == stack_waiter ? &asked_by_waiter : &asked_by_other);
  return asked_by_waiter >= 5;
}
void wait_with_data_on_the_stack() {
  int data = 0;
  stack_waiter = scheme_current_thread;
  yield_until(asked_enough, &data);
  stack_wait_over = 1;
}
Scheme_Object *waiting_callback(int, Scheme_Object **) {
  wait_with_data_on_the_stack();
  return scheme_void;
}

TEST_F(Dispatch, YieldAsksAPredicateOfDataOnItsStackOnlyInTheWaitingThread) {
  Eventspace *main = runtime_state().main_eventspace;
  Eventspace *other = make_eventspace(nullptr);
  Scheme_Thread *handler = main->handler;
  const struct {
    const char *name;
    void (*wait)(Eventspace *other);
  } waits[] = {
      {"a handler thread of its eventspace",
       [](Eventspace *es) {
         queue_callback_thunk(es, scheme_make_primitive_with_arity(waiting_callback, "wait", 0, 0), HIGH_QUEUE);
         EXPECT_TRUE(pump_until([] { return stack_wait_over != 0; }));
       }},
      {"the main eventspace's handler",
       [](Eventspace *) {
         runtime_state().main_eventspace->handler = scheme_current_thread;
         wait_with_data_on_the_stack();
       }},
      {"a thread that handles no eventspace",
       [](Eventspace *) {
         runtime_state().main_eventspace->handler = nullptr;
         wait_with_data_on_the_stack();
       }},
  };
  runtime_fixture::start_busy_threads();
  for (const auto &c : waits) {
    asked_by_waiter = 0;
    asked_by_other = 0;
    stack_wait_over = 0;
    c.wait(other);
    main->handler = handler;
    EXPECT_TRUE(stack_wait_over) << c.name;
    EXPECT_EQ(asked_by_other, 0) << c.name;
  }
  runtime_fixture::stop_busy_threads();
}

TEST_F(Dispatch, CustomDispatchHandlerSeesTheEventRunAfterItReturnsOrRaises) {
  EXPECT_EQ(eval("(define log '())"
                 "(define (note x) (set! log (cons x log)))"
                 "(define default-event-dispatch-handler (event-dispatch-handler))"
                 // an eventspace's handler thread runs with the parameterization it was made in
                 "(define (with-handler h)"
                 "  (set! log '())"
                 "  (parameterize ([current-eventspace (parameterize ([event-dispatch-handler h]) (make-eventspace))])"
                 "    (queue-callback (lambda () (note 'event)))"
                 "    (current-eventspace)))"
                 "'ok"),
            "ok");
  struct {
    const char *handler, *log;
  } cases[] = {
      {"(lambda (e) (note (eventspace? e)))", "(#t event)"},
      {"(lambda (e) (note 'raising) (car 1))", "(raising event)"},
      {"(lambda (e) (note 'passing) (default-event-dispatch-handler e) (note 'passed))", "(passing event passed)"},
  };
  for (auto &c : cases) {
    eval((std::string("(with-handler ") + c.handler + ")").c_str());
    wanted_log = c.log;
    EXPECT_TRUE(pump_until([] { return eval("(reverse log)") == wanted_log; })) << eval("(reverse log)");
  }
}

// ------------------------------------------------------------- the sleep

double sleep_ms(float seconds) {
  void *fds = scheme_alloc_fd_sets(3, 0);
  scheme_init_fd_sets(fds, 1);
  LARGE_INTEGER f, a, b;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&a);
  gui_sleep(seconds, fds);
  QueryPerformanceCounter(&b);
  return (double)(b.QuadPart - a.QuadPart) * 1000.0 / (double)f.QuadPart;
}

TEST_F(Dispatch, SleepEndsAtTheEarliestTimerOfAReadyEventspaceOrAtInput) {
  MSG m;
  while (PeekMessageA(&m, (HWND)-1, 0, 0, PM_REMOVE)) {}
  Eventspace *es = make_eventspace(nullptr);
  make_current(es);
  NotingTimer *t = new NotingTimer("t");
  t->Start(30, 1);
  restore_main();
  double unlimited = sleep_ms(0);
  EXPECT_GE(unlimited, 20.0);
  EXPECT_LT(unlimited, kWaitDeadlineMs / 2.0);  // ended by the timer
  t->Stop();
  make_current(es);
  t->Start(kWaitDeadlineMs, 1);
  restore_main();
  double limited = sleep_ms(0.010f);
  EXPECT_LT(limited, kWaitDeadlineMs / 2.0);  // a shorter request wins
  t->Stop();

  es->ready = 0;  // a busy eventspace's timer does not shorten the sleep
  make_current(es);
  t->Start(5, 1);
  restore_main();
  double busy = sleep_ms(0.080f);
  EXPECT_GE(busy, 60.0);
  t->Stop();
  es->ready = 1;

  t->Start(kWaitDeadlineMs, 1);  // input ends the sleep long before the timer
  PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
  EXPECT_LT(sleep_ms(0), kWaitDeadlineMs / 2.0);
  while (PeekMessageA(&m, (HWND)-1, 0, 0, PM_REMOVE)) {}
  t->Stop();
}

DWORD WINAPI post_later(void *thread_id) {
  Sleep(100);
  PostThreadMessageA((DWORD)(uintptr_t)thread_id, WM_USER, 0, 0);
  return 0;
}

TEST_F(Dispatch, SleepWithWatchedSocketsEndsItsSelectThreadAtInput) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(1, 1), &wsa);
  struct {
    const char *what;
    int read, except;
  } cases[] = {{"a socket to read", 1, 0}, {"a full exception set", 0, 64}};
  for (auto &c : cases) {
    void *fds = scheme_alloc_fd_sets(3, 0);
    scheme_init_fd_sets(fds, 1);
    std::vector<SOCKET> socks;
    for (int i = 0; i < c.read + c.except; i++) {
      SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
      ASSERT_NE(s, INVALID_SOCKET);
      socks.push_back(s);
      scheme_fd_set_add(scheme_get_fd_set(fds, i < c.read ? 0 : 2), (int)s);
    }
    HANDLE poster = CreateThread(nullptr, 0, post_later, (void *)(uintptr_t)GetCurrentThreadId(), 0, nullptr);
    DWORD t0 = GetTickCount();
    gui_sleep(0, fds);
    DWORD took = GetTickCount() - t0;
    WaitForSingleObject(poster, 5000);
    CloseHandle(poster);
    EXPECT_LT(took, kWaitDeadlineMs / 2) << c.what;  // ended by the input
    for (SOCKET s : socks) closesocket(s);
    MSG m;
    while (PeekMessageA(&m, (HWND)-1, 0, 0, PM_REMOVE)) {}
  }
}

// ------------------------------------- Scheme threads in a native modal loop

inline void *seh_head() { return seh_probe::head(); }

// A read of an unmapped page under a handler pushed here: 1 when the
// handler redirected it, which needs a chain of live records.

Scheme_Object *seh_probe_prim(int, Scheme_Object **) { return scheme_make_integer(seh_probe::probe()); }

DWORD WINAPI close_box_later(void *) {
  for (int i = 0; i < 200; i++) {
    Sleep(50);
    if (i < 10) continue;  // leave the loop running for half a second
    HWND box = FindWindowA(nullptr, "Modal loop");
    if (box) {
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      return 0;
    }
  }
  return 0;
}

TEST_F(Dispatch, SchemeThreadsRunAndSwitchInsideANativeModalLoop) {
  scheme_add_global("seh-probe", scheme_make_primitive_with_arity(seh_probe_prim, "seh-probe", 0, 0),
                    runtime_fixture::env());
  EXPECT_EQ(eval("(define turns 0) (define probes '())"
                 "(define (deep n) (if (= n 0) (seh-probe) (+ 0 (deep (- n 1)))))"
                 "(define worker (thread (lambda () (let loop ()"
                 "  (set! turns (+ turns 1))"
                 "  (when (= 0 (modulo turns 500)) (set! probes (cons (deep 50) probes)))"
                 "  (loop)))))"
                 "'ok"),
            "ok");
  void *head = seh_head();
  std::string before = eval("turns");
  HANDLE closer = CreateThread(nullptr, 0, close_box_later, nullptr, 0, nullptr);
  start_keep_alive_timer();
  int r = MessageBoxA(nullptr, "Scheme threads run meanwhile", "Modal loop", MB_OK);
  stop_keep_alive_timer();
  WaitForSingleObject(closer, 10000);
  CloseHandle(closer);
  EXPECT_EQ(r, IDOK);
  EXPECT_EQ(seh_head(), head);
  std::string after = eval("(kill-thread worker) turns");
  EXPECT_GT(std::stol(after), std::stol(before)) << before << " -> " << after;
  std::string probes = eval("probes");
  EXPECT_EQ(probes.find('0'), std::string::npos) << probes;
  EXPECT_NE(probes, "()");
  EXPECT_EQ(seh_probe::probe(), 1);
}

// Two frames whose on-size, reached from set-size inside the OS, runs once
// armed: the first's lets the second's in (go, b-in), starts a timer of
// the eventspace es that posts ticked, and returns; the second's waits
// for ticked. Each notes its frame's name in sized when it ends.
void define_sizing_frames() {
  // the primitive frame, whose on-size set-size reaches from inside the OS
  InstallTable *table = gui_install_table();
  for (int i = 0; i < table->count; i++)
    if (!strcmp(table->names[i], "frame%"))
      scheme_add_global("primitive-frame%", table->values[i], runtime_fixture::env());
  ASSERT_EQ(eval("(define go (make-semaphore)) (define b-in (make-semaphore)) (define ticked (make-semaphore))"
                 "(define sized '())"
                 "(define es (make-eventspace))"
                 "(define (timer-doing f) (class*/names (this super-init) timer% () ()"
                 "  (override (notify f))"
                 "  (sequence (super-init))))"
                 "(define sizing% (class*/names (this super-init) primitive-frame% () (name first?)"
                 "  (rename (super-on-size on-size))"
                 "  (private (leads? first?))"
                 "  (public (armed? #f) (arm (lambda () (set! armed? #t))))"
                 "  (override (on-size (lambda (w h) (super-on-size w h)"
                 "    (when armed?"
                 "      (set! armed? #f)"
                 "      (if leads?"
                 "          (begin (semaphore-post go) (semaphore-wait b-in)"
                 "                 (parameterize ([current-eventspace es])"
                 "                   (send (make-object (timer-doing (lambda () (semaphore-post ticked)))) start 200 #t)))"
                 "          (begin (semaphore-post b-in) (semaphore-wait ticked)))"
                 "      (set! sized (cons name sized))))))"
                 "  (sequence (super-init #f name 0 0 100 100))))"
                 "(define first-frame (make-object sizing% \"first\" #t))"
                 "(define second-frame (make-object sizing% \"second\" #f))"
                 "(send first-frame show #t) (send second-frame show #t)"
                 "(define caught #f)"
                 "(define second-thread (thread (lambda () (semaphore-wait go) (send second-frame arm)"
                 "  (with-handlers ([exn? (lambda (e) (set! caught (exn-message e)))])"
                 "    (send second-frame set-size 0 0 222 100)))))"
                 "'ok"),
            "ok");
}

// The earlier on-size in a thread of its own while the main thread waits in
// the main loop, which may still hand the timer to es's handler: the wait
// is no deadlock, and both callbacks end in order.
TEST_F(Dispatch, ALaterCallbackWaitingForAnEventspaceTimerIsNoDeadlock) {
  define_sizing_frames();
  ASSERT_EQ(eval("(define first-thread (thread (lambda () (send first-frame arm) (send first-frame set-size 0 0 222 100))))"
                 // keeps the main loop's steps short, whatever happens
                 "(define ticker (make-object (timer-doing void)))"
                 "(send ticker start 50)"
                 "'ok"),
            "ok");
  EXPECT_TRUE(WaitUntilWith([] { return eval("(or (thread-running? first-thread) (thread-running? second-thread))") == "#f"; },
                            [] { runtime::main_loop_step(); }));
  EXPECT_EQ(eval("(send ticker stop) (send first-frame show #f) (send second-frame show #f) (list (reverse sized) caught)"),
            "((\"first\" \"second\") #f)");
}

// The earlier on-size in the main thread, which then waits at its return:
// nothing can deliver the timer any more, so the later on-size's wait
// raises the deadlock, from its set-size, and both set-size calls return.
TEST_F(Dispatch, ALaterCallbackWaitingForWhatOnlyTheEarlierOnesThreadCanDoRaisesTheDeadlock) {
  define_sizing_frames();
  EXPECT_EQ(eval("(send first-frame arm) (send first-frame set-size 0 0 222 100) (thread-wait second-thread)"
                 "(send first-frame show #f) (send second-frame show #f) (list (reverse sized) caught)"),
            "((\"first\") \"callback deadlock: an earlier callback of the system, in another thread, waits to "
            "return until this thread's callback returns\")");
}

}  // namespace
