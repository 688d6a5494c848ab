// The scheduler seen from native code: the sleep hook and the earliest
// wake-up, CPU use of blocked threads, thread switches inside a window
// procedure with the OS exception chain checked by real structured
// exceptions, breaks during collections, no-switch regions, kill callbacks,
// thread-local slots, managed values of custodians and the list of
// auxiliary OS threads.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "scheme.h"
#include "tests/seh_probe.h"
#include "tests/support.h"

namespace {

using test_support::env;
using test_support::eval_text;
using test_support::last_error;
using test_support::process_cpu_ms;
using test_support::run;

void define_prim(const char *name, Scheme_Prim f, int mina, int maxa) {
  scheme_add_global(name, scheme_make_primitive_with_arity(f, name, mina, maxa), env());
}

// ------------------------------------------------------- the sleep hook

struct Sleep_Record {
  int calls;
  float seconds;
  int handles;
  bool saw_event;
};
Sleep_Record sleep_record;
HANDLE watched_event;
volatile int wake_main;

void recording_sleep(float seconds, void *fds) {
  if (!sleep_record.calls++) {
    sleep_record.seconds = seconds;
    void *rs = scheme_get_fd_set(fds, 0);
    sleep_record.handles = scheme_fd_set_handle_count(rs);
    for (int i = 0; i < sleep_record.handles; i++)
      if (scheme_fd_set_handle(rs, i) == watched_event) sleep_record.saw_event = true;
  }
  wake_main = 1;
}

int main_may_go(Scheme_Object *) { return wake_main; }

void watch_event(Scheme_Object *, void *fds) { scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), watched_event, 0); }

class ThrNative : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { env(); }
};

TEST_F(ThrNative, SleepHookIsAskedForTheEarliestWakeUpAndTheWatchedHandles) {
  watched_event = CreateEventA(NULL, TRUE, FALSE, NULL);
  ASSERT_EQ(eval_text("(define sleeper-1 (thread (lambda () (sleep 1))))"
                      "(define sleeper-3 (thread (lambda () (sleep 3))))"
                      "'started"),
            "started");
  void (*saved)(float, void *) = scheme_sleep;
  sleep_record = Sleep_Record();
  wake_main = 0;
  scheme_sleep = recording_sleep;
  scheme_block_until(main_may_go, watch_event, NULL, 0);
  scheme_sleep = saved;

  EXPECT_EQ(sleep_record.calls, 1);
  EXPECT_GT(sleep_record.seconds, 0.8f);
  EXPECT_LE(sleep_record.seconds, 1.0f);
  EXPECT_EQ(sleep_record.handles, 1);
  EXPECT_TRUE(sleep_record.saw_event);
  EXPECT_EQ(eval_text("(kill-thread sleeper-1) (kill-thread sleeper-3)"
                      "(list (thread-running? sleeper-1) (thread-running? sleeper-3))"),
            "(#f #f)");
  CloseHandle(watched_event);
}

TEST_F(ThrNative, SleepAloneAsksTheHookForItsTime) {
  ASSERT_EQ(eval_text("(define blocked (thread (lambda () (semaphore-wait (make-semaphore)))))"
                      "(sleep)"
                      "'ok"),
            "ok");
  void (*saved)(float, void *) = scheme_sleep;
  sleep_record = Sleep_Record();
  scheme_sleep = recording_sleep;
  // The hook returns at once; the scheduler calls it again until the time
  // has passed, each time with what is left.
  EXPECT_EQ(eval_text("(sleep 0.5) 'slept"), "slept");
  scheme_sleep = saved;
  EXPECT_GE(sleep_record.calls, 1);
  EXPECT_GT(sleep_record.seconds, 0.4f);
  EXPECT_LE(sleep_record.seconds, 0.5f);
  EXPECT_EQ(sleep_record.handles, 0);
  EXPECT_EQ(eval_text("(kill-thread blocked) (thread-running? blocked)"), "#f");
}

DWORD WINAPI post_wake_semaphore(void *) {
  Sleep(50);
  ReleaseSemaphore((HANDLE)scheme_wake_semaphore, 1, NULL);
  return 0;
}

TEST_F(ThrNative, TheDefaultSleepReturnsWhenAWatchedHandleIsSignalled) {
  HANDLE sema = CreateSemaphoreA(NULL, 1, 10, NULL);
  void *fds = scheme_alloc_fd_sets(3, 0);
  scheme_fd_set_add_handle(scheme_get_fd_set(fds, 0), sema, 1);
  DWORD t0 = GetTickCount();
  scheme_default_sleep(30.0f, fds);
  EXPECT_LT(GetTickCount() - t0, 10000u);
  // the semaphore that ended the wait is posted again
  EXPECT_EQ(WaitForSingleObject(sema, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(sema, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(sema);
  // a break posted from elsewhere ends a sleep without limit
  HANDLE poster = CreateThread(NULL, 0, post_wake_semaphore, NULL, 0, NULL);
  scheme_default_sleep(0, scheme_alloc_fd_sets(3, 0));
  WaitForSingleObject(poster, INFINITE);
  CloseHandle(poster);
  // and the post was taken
  EXPECT_EQ(WaitForSingleObject((HANDLE)scheme_wake_semaphore, 0), (DWORD)WAIT_TIMEOUT);
}

TEST_F(ThrNative, BlockedAndSleepingThreadsUseNoCpu) {
  ASSERT_EQ(eval_text("(define waits (thread (lambda () (semaphore-wait (make-semaphore)))))"
                      "(define sleeps (thread (lambda () (sleep 100))))"
                      "(define finish (make-semaphore))"
                      "(define poster (thread (lambda () (sleep 0.6) (semaphore-post finish))))"
                      "(sleep) 'ready"),
            "ready");
  // the main thread sleeps, then waits on a semaphore: nothing can run
  double cpu0 = process_cpu_ms();
  DWORD wall0 = GetTickCount();
  EXPECT_EQ(eval_text("(sleep 0.6) (semaphore-wait finish) 'done"), "done");
  double cpu = process_cpu_ms() - cpu0;
  double wall = (double)(GetTickCount() - wall0);
  EXPECT_GE(wall, 550.0);
  EXPECT_LT(cpu, wall * 0.2) << "cpu " << cpu << " ms in " << wall << " ms";
  EXPECT_EQ(eval_text(
                "(kill-thread waits) (kill-thread sleeps) (list (thread-running? waits) (thread-running? sleeps))"),
            "(#f #f)");
}

// ------------------------------------------- switches inside a window procedure

// A window of a class of its own (registered on first use) with that procedure.
HWND make_window(WNDPROC proc, const char *class_name, DWORD style, HWND parent) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = class_name;
  RegisterClassA(&wc);
  return CreateWindowA(class_name, "", style, 0, 0, 20, 20, parent, NULL, wc.hInstance, NULL);
}

using SehFrame = seh_probe::Frame;
inline void *seh_head() { return seh_probe::head(); }

// Every record of the chain must lie in a live frame: above the stack
// pointer, and for a thread other than the main thread inside its own
// region or in the part of the main thread's frames that no other thread's
// region reaches (the OS's outermost record is there).
bool chain_is_live() {
  char *sp = (char *)__builtin_frame_address(0);
  Scheme_Thread *p = scheme_current_thread;
  char *own = (char *)p->switch_base, *top = (char *)scheme_main_thread->switch_base;
  int n = 0;
  for (SehFrame *r = (SehFrame *)seh_head(); r && r != (SehFrame *)-1; r = r->next) {
    char *a = (char *)r;
    if (a < sp || ++n > 1000) return false;
    if (p != scheme_main_thread && a >= own && a < top) return false;
  }
  return true;
}

// (seh-probe): a read of an unmapped page under a handler pushed on the
// chain here; 1 when the handler saw it, the read was redirected and the
// chain held only live records.
int seh_probe_here() { return seh_probe::probe(); }

Scheme_Object *seh_probe_prim(int, Scheme_Object **) { return scheme_make_integer(seh_probe_here()); }

struct Callback_Result {
  std::string value;
  bool head_kept;
  int calls;
};
Callback_Result cb;

LRESULT CALLBACK thr_wndproc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    void *head = seh_head();
    // a record of this frame on the chain, as the window system pushes them
    SehFrame f;
    f.handler = (void *)seh_probe::fault_handler;
    f.next = (SehFrame *)head;
    asm volatile("movl %0, %%fs:0" ::"r"(&f) : "memory");
    cb.calls++;
    cb.value = eval_text("(callback-body)");
    cb.head_kept = seh_head() == &f;
    asm volatile("movl %0, %%fs:0" ::"r"(head) : "memory");
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// The main thread's switch base as if the environment had been built deep
// inside a helper that has returned since: the frames that now make threads
// lie above it.
void __attribute__((noinline)) lower_main_base(int depth) {
  volatile char pad[512];
  pad[0] = (char)depth;
  if (depth > 0)
    lower_main_base(depth - 1);
  else
    scheme_main_thread->switch_base = (void *)pad;
}

TEST_F(ThrNative, ThreadsSwitchInsideAWindowProcedureWithTheExceptionChainKept) {
  define_prim("seh-probe", seh_probe_prim, 0, 0);
  lower_main_base(16);
  ASSERT_EQ(eval_text("(define s1 (make-semaphore)) (define s2 (make-semaphore))"
                      "(define s3 (make-semaphore)) (define s4 (make-semaphore))"
                      "(define probes '()) (define late-probe #f)"
                      "(define (deep n) (if (= n 0) (seh-probe) (+ 0 (deep (- n 1)))))"
                      // made before the message loop: its stack region covers the
                      // frames that the window procedure later occupies
                      "(define worker (thread (lambda () (let loop ()"
                      "  (semaphore-wait s1) (set! probes (cons (deep 300) probes)) (semaphore-post s2) (loop)))))"
                      "(define (callback-body)"
                      "  (semaphore-post s1) (semaphore-wait s2)"
                      // made inside the callback, runs after it has returned
                      "  (thread (lambda () (semaphore-wait s3) (set! late-probe (deep 200)) (semaphore-post s4)))"
                      "  (semaphore-post s1) (semaphore-wait s2)"
                      "  (list (seh-probe) (length probes)))"
                      "'defined"),
            "defined");

  HWND win = make_window(thr_wndproc, "ThrNativeTest", 0, HWND_MESSAGE);
  ASSERT_TRUE(win != NULL);

  void *head = seh_head();
  cb = Callback_Result();
  PostMessageA(win, WM_USER + 1, 0, 0);
  MSG msg;
  while (!cb.calls && GetMessageA(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(cb.calls, 1);
  EXPECT_EQ(cb.value, "(1 2)");
  EXPECT_TRUE(cb.head_kept);
  EXPECT_EQ(seh_head(), head);
  EXPECT_EQ(eval_text("probes"), "(1 1)");

  // the thread made inside the callback runs now, after the callback's
  // frames are gone
  EXPECT_EQ(eval_text("(semaphore-post s3) (semaphore-wait s4) late-probe"), "1");
  EXPECT_EQ(seh_probe_here(), 1);
  EXPECT_EQ(seh_head(), head);
  EXPECT_EQ(eval_text("(kill-thread worker) (thread-running? worker)"), "#f");
  DestroyWindow(win);
}

// ------------------------------------- callbacks of the OS left in order

// Two windows whose position changes reach their procedure from inside the
// OS (a callback whose frames the OS keeps in order on its own side).
HWND order_windows[2];
std::string order_log;

LRESULT CALLBACK order_wndproc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_WINDOWPOSCHANGED && (h == order_windows[0] || h == order_windows[1])) {
    int mark = scheme_enter_os_callback();
    order_log += eval_text(h == order_windows[0] ? "(inside 'a)" : "(inside 'b)") + " ";
    scheme_leave_os_callback(mark);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

Scheme_Object *move_window(int, Scheme_Object **argv) {
  static int x;
  HWND h = order_windows[SCHEME_SYMBOLP(argv[0]) && !strcmp(SCHEME_SYM_VAL(argv[0]), "a") ? 0 : 1];
  SetWindowPos(h, nullptr, ++x % 50, 0, 30, 30, SWP_NOZORDER | SWP_NOACTIVATE);
  return scheme_void;
}

TEST_F(ThrNative, CallbacksOfTheOSAreLeftInTheOrderTheyWereEntered) {
  for (HWND &h : order_windows) h = make_window(order_wndproc, "ThrOrderTest", WS_POPUP, NULL);
  define_prim("move-window", move_window, 1, 1);
  // The main thread enters a's callback and lets the worker enter b's,
  // then leaves a's while b's is still open: it waits for b's to end.
  ASSERT_EQ(eval_text("(define s1 (make-semaphore)) (define s2 (make-semaphore)) (define s3 (make-semaphore))"
                      "(define order '())"
                      "(define (inside w)"
                      "  (if (eq? w 'a)"
                      "      (begin (semaphore-post s1) (semaphore-wait s2) (semaphore-post s3))"
                      "      (begin (semaphore-post s2) (semaphore-wait s3)))"
                      "  (set! order (cons w order)) w)"
                      "(define worker (thread (lambda () (semaphore-wait s1) (move-window 'b) (set! order (cons 'b-returned order)))))"
                      "'defined"),
            "defined");
  order_log.clear();
  EXPECT_EQ(eval_text("(move-window 'a) (thread-wait worker) (reverse order)"), "(a b b-returned)");
  EXPECT_EQ(order_log, "a b ");
  for (HWND h : order_windows) DestroyWindow(h);
}

// The later callback's thread waits for what the earlier one's thread does
// only after its own callback has returned, which waits for the later one:
// nothing can end either wait. The later one's wait raises the deadlock's
// error, which its callback's edge catches, and both callbacks unwind in
// order. Either thread may be the one inside the later callback.
struct Deadlock_Case {
  const char *first, *second;  // the scripts of the main thread and the worker
};
// a's callback lets b's in and waits for it; b's waits for after-a
const char deadlock_setup[] =
    "(define go (make-semaphore)) (define b-in (make-semaphore)) (define after-a (make-semaphore))"
    "(define (inside w)"
    "  (if (eq? w 'a)"
    "      (begin (semaphore-post go) (semaphore-wait b-in))"
    "      (begin (semaphore-post b-in) (semaphore-wait after-a)))"
    "  w)"
    "'defined";
const Deadlock_Case deadlock_cases[] = {
    {"(move-window 'a) (semaphore-post after-a)", "(semaphore-wait go) (move-window 'b)"},
    {"(semaphore-wait go) (move-window 'b)", "(move-window 'a) (semaphore-post after-a)"},
};

TEST_F(ThrNative, ACallbackWaitingForAThreadWhoseEarlierCallbackWaitsForItRaisesTheDeadlock) {
  for (HWND &h : order_windows) h = make_window(order_wndproc, "ThrDeadlockTest", WS_POPUP, NULL);
  define_prim("move-window", move_window, 1, 1);
  const std::string deadlock =
      "callback deadlock: an earlier callback of the system, in another thread, waits to return until this "
      "thread's callback returns";
  for (const Deadlock_Case &c : deadlock_cases) {
    SCOPED_TRACE(c.first);
    ASSERT_EQ(eval_text(deadlock_setup), "defined");
    ASSERT_EQ(eval_text((std::string("(define worker (thread (lambda () ") + c.second + ")))'started").c_str()),
              "started");
    order_log.clear();
    EXPECT_EQ(eval_text((std::string(c.first) + "(thread-wait worker) 'ended").c_str()), "ended");
    EXPECT_EQ(order_log, "a <error: " + deadlock + "> ");
  }
  for (HWND h : order_windows) DestroyWindow(h);
}

// The same deadlock where the later callback's thread waits inside a
// dynamic-wind post thunk, where breaks are held back and no escape is
// raised: the deadlock is reported and the process ends, never hangs.
TEST_F(ThrNative, ACallbackDeadlockWhereBreaksAreHeldIsReportedAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        for (HWND &h : order_windows) h = make_window(order_wndproc, "ThrHeldTest", WS_POPUP, NULL);
        define_prim("move-window", move_window, 1, 1);
        eval_text(deadlock_setup);
        eval_text("(set! inside (let ([inside inside]) (lambda (w)"
                  "  (if (eq? w 'b) (dynamic-wind void void (lambda () (inside w))) (inside w)))))"
                  "(define worker (thread (lambda () (semaphore-wait go) (move-window 'b))))");
        eval_text("(move-window 'a) (semaphore-post after-a) (thread-wait worker)");
      },
      ::testing::ExitedWithCode(1), "callback deadlock: .* waits to return until this thread's callback returns; the process ends");
}

// A thread killed inside a callback of the OS leaves it before it ends,
// and ends at its next turn in the scheduler after it: killed while it
// waits inside the later callback, the kill stops at the callback's edge;
// killed while it waits to return from the earlier one, it waits on. The
// OS's calls then return in order and go on (ending the killed one inside
// left its callback open for ever, and the other one's return crashed).
struct Kill_Case {
  const char *what, *setup, *main_script, *expect_log;
};
const Kill_Case kill_cases[] = {
    {"killed inside the later callback",
     "(define (inside w)"
     "  (if (eq? w 'a)"
     "      (when worker (semaphore-post go) (semaphore-wait b-in) (kill-thread worker) (set! worker #f))"
     "      (begin (semaphore-post b-in) (semaphore-wait (make-semaphore))))"
     "  w)"
     "(set! worker (thread (lambda () (semaphore-wait go) (move-window 'b) (sleep) (set! after 'ran))))",
     "(move-window 'a) (move-window 'a)", "a a "},
    {"killed waiting to return from the earlier callback",
     "(define (inside w)"
     "  (if (eq? w 'a)"
     "      (begin (semaphore-post go) (semaphore-wait b-in))"
     "      (begin (semaphore-post b-in) (sleep) (kill-thread worker)))"
     "  w)"
     "(set! worker (thread (lambda () (move-window 'a) (sleep) (set! after 'ran))))",
     "(semaphore-wait go) (move-window 'b) (move-window 'b)", "a b b "},
};

TEST_F(ThrNative, AThreadKilledInsideACallbackOfTheOSLeavesItBeforeItEnds) {
  for (HWND &h : order_windows) h = make_window(order_wndproc, "ThrKillTest", WS_POPUP, NULL);
  define_prim("move-window", move_window, 1, 1);
  for (const Kill_Case &c : kill_cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(eval_text((std::string("(define go (make-semaphore)) (define b-in (make-semaphore))"
                                     "(define worker #f) (define after #f)") +
                         c.setup + "(define killed worker) 'defined")
                            .c_str()),
              "defined");
    order_log.clear();
    EXPECT_EQ(eval_text((std::string(c.main_script) + "(thread-wait killed) (list (thread-running? killed) after)").c_str()),
              "(#f #f)");
    EXPECT_EQ(order_log.substr(order_log.size() - strlen(c.expect_log)), c.expect_log);
  }
  for (HWND h : order_windows) DestroyWindow(h);
}

// Inside a callback of the OS a thread is switched out when its fuel ends,
// as anywhere: a long computation there leaves the other threads running
// (it waited for them before, the process frozen meanwhile).
TEST_F(ThrNative, ACallbackOfTheOSLetsOtherThreadsRunWhenItsFuelEnds) {
  ASSERT_EQ(eval_text("(define ticks 0) (define ticking #t)"
                      "(define ticker (thread (lambda () (let loop () (when ticking (set! ticks (+ ticks 1)) (loop))))))"
                      "(define (spin-until-ticked before n)"
                      "  (cond [(> ticks before) 'others-ran] [(> n 0) (spin-until-ticked before (- n 1))] [else 'starved]))"
                      "(sleep 0.05) 'started"),
            "started");
  int mark = scheme_enter_os_callback();
  // the bound is many quanta
  EXPECT_EQ(eval_text("(spin-until-ticked ticks 5000000)"), "others-ran");
  EXPECT_EQ(eval_text("(let ([before ticks]) (sleep 0.05) (> ticks before))"), "#t");
  scheme_leave_os_callback(mark);
  EXPECT_EQ(eval_text("(begin0 (spin-until-ticked ticks 5000000) (set! ticking #f))"), "others-ran");
}

// ------------------------------------------------- breaks and collections

void (*scheduler_start_hook)(void);
int external_break_inside;

void start_hook_that_breaks() {
  scheduler_start_hook();
  scheme_break_thread(NULL);
  external_break_inside = scheme_main_thread->external_break;
}

TEST_F(ThrNative, ABreakDuringACollectionReachesTheMainThreadAfterIt) {
  Scheme_Thread *m = scheme_main_thread;
  m->external_break = 0;
  scheduler_start_hook = GC_collect_start_hook;
  GC_collect_start_hook = start_hook_that_breaks;
  external_break_inside = -1;
  GC_collect_now();
  GC_collect_start_hook = scheduler_start_hook;
  EXPECT_EQ(external_break_inside, 0);
  EXPECT_EQ(m->external_break, 1);
  // breaks are disabled in the main thread: it stays pending
  EXPECT_EQ(eval_text("(sleep) 'still-here"), "still-here");
  m->external_break = 0;
}

TEST_F(ThrNative, CollectionTimeIsCounted) {
  long before = scheme_total_gc_time;
  for (int i = 0; i < 5; i++) GC_collect_now();
  EXPECT_GE(scheme_total_gc_time, before);
  EXPECT_EQ(eval_text("(let ((g (current-gc-milliseconds))) (and (integer? g) (>= g 0)))"), "#t");
}

// ------------------------------------------------------ no-switch regions

volatile int child_ran;

Scheme_Object *note_child(int, Scheme_Object **) {
  child_ran = child_ran + 1;
  return scheme_void;
}

TEST_F(ThrNative, AThreadMadeInANoSwitchRegionRunsWhenTheRegionEnds) {
  Scheme_Object *thunk = scheme_make_primitive_with_arity(note_child, "note-child", 0, 0);
  child_ran = 0;
  scheme_begin_no_thread_switch();
  scheme_begin_no_thread_switch();
  Scheme_Object *t = scheme_start_thread(thunk, scheme_copy_current_parameterization());
  scheme_thread_block(0);
  scheme_check_threads();
  EXPECT_EQ(child_ran, 0);
  scheme_end_no_thread_switch();
  EXPECT_EQ(child_ran, 0);
  scheme_end_no_thread_switch();
  EXPECT_EQ(child_ran, 1);
  scheme_thread_wait(t);
  EXPECT_FALSE(((Scheme_Thread *)t)->running);
}

// ------------------------------------------------------- kills, locals

int kill_order[4];
int kill_count;

void on_kill(void *data) { kill_order[kill_count++] = (int)(intptr_t)data; }

TEST_F(ThrNative, KillRunsThePrivateAndThenThePublicKillCallbackOnce) {
  ASSERT_EQ(eval_text("(define victim (thread (lambda () (semaphore-wait (make-semaphore))))) (sleep) 'ok"), "ok");
  Scheme_Thread *v = (Scheme_Thread *)run("victim");
  kill_count = 0;
  v->private_on_kill = on_kill;
  v->private_kill_data = (void *)1;
  v->on_kill = on_kill;
  v->kill_data = (void *)2;
  scheme_kill_thread(v);
  scheme_kill_thread(v);
  EXPECT_EQ(kill_count, 2);
  EXPECT_EQ(kill_order[0], 1);
  EXPECT_EQ(kill_order[1], 2);
  EXPECT_EQ(v->running, 0);
}

int tls_index;
void *tls_seen_in_child;

Scheme_Object *tls_child(int, Scheme_Object **) {
  tls_seen_in_child = scheme_get_thread_local(tls_index);
  scheme_set_thread_local(tls_index, (void *)scheme_intern_symbol("child"));
  return scheme_void;
}

TEST_F(ThrNative, ThreadLocalSlotsBelongToOneThread) {
  int a = scheme_new_thread_local_index();
  tls_index = scheme_new_thread_local_index();
  EXPECT_EQ(tls_index, a + 1);
  EXPECT_EQ(scheme_get_thread_local(tls_index), nullptr);
  EXPECT_EQ(scheme_get_thread_local(tls_index + 1000), nullptr);
  scheme_set_thread_local(tls_index, (void *)scheme_intern_symbol("main"));
  Scheme_Object *t = scheme_start_thread(scheme_make_primitive_with_arity(tls_child, "tls-child", 0, 0),
                                         scheme_copy_current_parameterization());
  scheme_thread_wait(t);
  EXPECT_EQ(tls_seen_in_child, nullptr);
  EXPECT_EQ(scheme_get_thread_local(tls_index), (void *)scheme_intern_symbol("main"));
  EXPECT_EQ(scheme_get_thread_local(a), nullptr);
}

TEST_F(ThrNative, LargerTailBuffersReachEveryThread) {
  ASSERT_EQ(eval_text("(define idle (thread (lambda () (semaphore-wait (make-semaphore))))) (sleep) 'ok"), "ok");
  Scheme_Thread *idle = (Scheme_Thread *)run("idle");
  int n = scheme_tail_buffer_size + 7;
  scheme_set_tail_buffer_size(n);
  EXPECT_EQ(scheme_tail_buffer_size, n);
  EXPECT_GE(idle->tail_buffer_size, n);
  EXPECT_GE(scheme_current_thread->tail_buffer_size, n);
  scheme_set_tail_buffer_size(3);  // never shrinks
  EXPECT_EQ(scheme_tail_buffer_size, n);
  EXPECT_EQ(
      eval_text(
          "(kill-thread idle) (apply + (list 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30))"),
      "465");
}

// ----------------------------------------------------------- custodians

int closed_count;
Scheme_Object *closed_value;

void count_close(Scheme_Object *o, void *data) {
  closed_count++;
  closed_value = o;
  EXPECT_EQ(data, (void *)7);
  EXPECT_EQ(scheme_closing_by_custodian, 1);
}

Scheme_Object *__attribute__((noinline)) fresh_value() { return scheme_make_pair(scheme_true, scheme_null); }

void __attribute__((noinline)) add_unreachable(Scheme_Custodian *m, int must_close) {
  scheme_add_managed(m, fresh_value(), count_close, (void *)7, must_close);
}

void __attribute__((noinline)) clear_some_stack() {
  volatile char pad[8192];
  memset((void *)pad, 0, sizeof(pad));
}

TEST_F(ThrNative, ManagedValuesLeaveWhenUnreachableUnlessTheyMustBeClosed) {
  REGISTER_SO(closed_value);
  Scheme_Custodian *m = scheme_make_custodian(scheme_get_root_custodian());
  add_unreachable(m, 0);
  add_unreachable(m, 0);
  add_unreachable(m, 1);
  EXPECT_EQ(m->count, 3);
  clear_some_stack();
  GC_collect_now();
  GC_collect_now();
  // the two ordinary values left; the must-close one stays
  int live = 0;
  for (int i = 0; i < m->count; i++) live += m->boxes[i] != NULL;
  EXPECT_EQ(live, 1);
  closed_count = 0;
  scheme_shutdown_custodian(m);
  EXPECT_EQ(closed_count, 1);
  EXPECT_TRUE(SCHEME_PAIRP(closed_value));
  EXPECT_EQ(m->count, 0);
  EXPECT_EQ(scheme_closing_by_custodian, 0);
}

int handed_over;

void hand_over(Scheme_Object *o, Scheme_Close_Custodian_Client f, void *data) {
  handed_over++;
  EXPECT_EQ(f, count_close);
  EXPECT_EQ(data, (void *)7);
}

TEST_F(ThrNative, CloseManagedWithAFunctionHandsValuesOverAndRemovesThem) {
  Scheme_Custodian *m = scheme_make_custodian(scheme_get_root_custodian());
  Scheme_Custodian *child = scheme_make_custodian(m);
  Scheme_Object *a = fresh_value(), *b = fresh_value(), *c = fresh_value();
  scheme_add_managed(m, a, count_close, (void *)7, 0);
  Scheme_Custodian_Reference *rb = scheme_add_managed(m, b, count_close, (void *)7, 0);
  scheme_add_managed(child, c, count_close, (void *)7, 0);
  EXPECT_EQ(rb->m, m);
  scheme_remove_managed(rb, b);
  EXPECT_EQ(rb->m, nullptr);
  handed_over = 0;
  closed_count = 0;
  EXPECT_EQ(scheme_close_managed(m, hand_over), 0);
  EXPECT_EQ(handed_over, 2);
  EXPECT_EQ(closed_count, 0);
  EXPECT_EQ(m->count, 0);
  EXPECT_EQ(child->count, 0);
  EXPECT_TRUE(SCHEME_PAIRP(a) && SCHEME_PAIRP(c));
}

// ------------------------------------------------------ namespace options

int populated;

void populate_extra(Scheme_Env *e) {
  populated++;
  scheme_add_global("extra-option-binding", scheme_make_integer(42), e);
}

TEST_F(ThrNative, AddedNamespaceOptionsPopulateNewNamespaces) {
  scheme_add_namespace_option(scheme_intern_symbol("thr-extra"), populate_extra);
  populated = 0;
  EXPECT_EQ(eval_text("(eval 'extra-option-binding (make-namespace 'thr-extra))"), "42");
  EXPECT_EQ(eval_text("(eval '(car '(1)) (make-namespace 'thr-extra 'thr-extra))"), "1");
  EXPECT_EQ(populated, 3);
  // not for an empty namespace, nor without the option
  EXPECT_EQ(eval_text("(eval 'extra-option-binding (make-namespace 'empty 'thr-extra))"),
            "<error: reference to undefined identifier: extra-option-binding>");
  EXPECT_EQ(eval_text("(eval 'extra-option-binding (make-namespace))"),
            "<error: reference to undefined identifier: extra-option-binding>");
  EXPECT_EQ(populated, 3);
  EXPECT_EQ(eval_text("(defined? 'extra-option-binding)"), "#f");
}

// ------------------------------------------------- auxiliary OS threads

volatile long ticks;
volatile int stop_ticking;

DWORD WINAPI ticker(void *) {
  while (!stop_ticking) ticks = ticks + 1;
  return 0;
}

void (*saved_start)(void), (*saved_end)(void);

// One collection with start and end in front of the runtime's hooks (they
// call saved_start and saved_end themselves).
void collect_between(void (*start)(void), void (*end)(void)) {
  saved_start = GC_collect_start_hook;
  saved_end = GC_collect_end_hook;
  GC_collect_start_hook = start;
  GC_collect_end_hook = end;
  GC_collect_now();
  GC_collect_start_hook = saved_start;
  GC_collect_end_hook = saved_end;
}
long ticks_at_start, ticks_before_end;

void test_start() {
  saved_start();
  ticks_at_start = ticks;
  Sleep(30);
}
void test_end() {
  ticks_before_end = ticks;
  saved_end();
}

TEST_F(ThrNative, AuxiliaryThreadsStopForTheWholeCollection) {
  stop_ticking = 0;
  HANDLE h = CreateThread(NULL, 5000, ticker, NULL, 0, NULL);
  Scheme_Os_Thread_Node *n = scheme_register_os_thread(h);
  while (ticks < 1000) Sleep(1);
  collect_between(test_start, test_end);
  EXPECT_EQ(ticks_at_start, ticks_before_end);
  long after = ticks;
  while (ticks == after) Sleep(1);  // running again
  scheme_unregister_os_thread(n);
  stop_ticking = 1;
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
}

// A thread parked in a wait that ends during a collection is held there
// until the collection is over; parked or not, it goes on afterwards.
HANDLE park_event;
Scheme_Os_Thread_Node *volatile parked_node;
volatile long wakes;
volatile long wakes_at_start, wakes_before_end;

DWORD WINAPI parking_waiter(void *) {
  while (!parked_node) Sleep(1);
  while (!stop_ticking) {
    scheme_park_os_thread(parked_node);
    WaitForSingleObject(park_event, INFINITE);
    scheme_unpark_os_thread(parked_node);
    wakes = wakes + 1;
  }
  return 0;
}

void waking_start() {
  saved_start();
  wakes_at_start = wakes;
  SetEvent(park_event); /* the waiter's wait ends now */
  Sleep(50);
}
void waking_end() {
  wakes_before_end = wakes;
  saved_end();
}

TEST_F(ThrNative, AParkedThreadIsHeldInItsWaitForTheWholeCollection) {
  stop_ticking = 0;
  wakes = 0;
  park_event = CreateEventA(NULL, FALSE, FALSE, NULL);
  HANDLE h = CreateThread(NULL, 5000, parking_waiter, NULL, 0, NULL);
  parked_node = scheme_register_os_thread(h);
  while (parked_node->park != 1) Sleep(1);
  collect_between(waking_start, waking_end);
  EXPECT_EQ(wakes_at_start, 0);
  EXPECT_EQ(wakes_before_end, 0);
  while (wakes == 0) Sleep(1);  // it left the wait once the collection ended
  // a collection while it waits undisturbed leaves it waiting, and parked
  while (parked_node->park != 1) Sleep(1);
  GC_collect_now();
  EXPECT_EQ(parked_node->park, 1);
  EXPECT_EQ(wakes, 1);
  stop_ticking = 1;
  SetEvent(park_event);
  WaitForSingleObject(h, INFINITE);
  scheme_unregister_os_thread(parked_node);
  parked_node = nullptr;
  CloseHandle(h);
  CloseHandle(park_event);
}

DWORD WINAPI idle_thread(void *) { return 0; }

TEST_F(ThrNative, UnregisteringLeavesTheOtherEntriesLinked) {
  // never started: a collection in between suspends and resumes it harmlessly
  HANDLE h = CreateThread(NULL, 5000, idle_thread, NULL, CREATE_SUSPENDED, NULL);
  Scheme_Os_Thread_Node *a = scheme_register_os_thread(h);
  Scheme_Os_Thread_Node *b = scheme_register_os_thread(h);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->prev, b);
  scheme_set_os_thread_second_handle(a, (void *)1);
  EXPECT_EQ(a->second, (void *)1);
  scheme_clear_os_thread_second_handle(a);
  EXPECT_EQ(a->second, nullptr);
  Scheme_Os_Thread_Node *rest = a->next;
  scheme_unregister_os_thread(a);
  EXPECT_EQ(b->next, rest);
  scheme_unregister_os_thread(b);
  // Let it run to its end: terminating a thread that never ran can bring Wine down.
  ResumeThread(h);
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
}

}  // namespace
