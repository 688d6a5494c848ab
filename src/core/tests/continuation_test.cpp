// Escape points, saved native stacks and dynamic wind from native code,
// including jumps inside a Win32 callback with the OS exception chain
// (fs:[0]) checked afterwards by a real structured exception.
#include <windows.h>

#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "scheme.h"
#include "tests/seh_probe.h"

namespace {

using seh_probe::fault_value;
using seh_probe::faults_handled;
using seh_probe::guarded_read;
using seh_probe::pop_frame;
using seh_probe::push_frame;
using seh_probe::unmapped_page;
using SehFrame = seh_probe::Frame;
inline void *seh_head() { return seh_probe::head(); }

Scheme_Env *the_env;
Scheme_Env *scheme_basic_env_done() { return the_env; }

class ContNative : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GC_registered_statics_only = 1;
    the_env = scheme_basic_env();
  }
};

// ---------------------------------------------------------- escape points

void __attribute__((noinline)) jump_from_deeper(Scheme_Jmp_Buf *b, int v) {
  volatile char pad[300];
  pad[0] = 1;
  (void)pad;
  scheme_longjmp(b, v);
}

TEST_F(ContNative, LongjmpReturnsTheValueAndKeepsLocals) {
  Scheme_Jmp_Buf b;
  volatile int passes = 0;
  int kept = 12345;  // set before the escape point; must survive the jump
  int v = scheme_setjmp(&b);
  passes++;
  if (v == 0) jump_from_deeper(&b, 7);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(kept, 12345);
  EXPECT_EQ(passes, 2);

  v = scheme_setjmp(&b);
  if (v == 0) jump_from_deeper(&b, 0);
  EXPECT_EQ(v, 1);  // a zero value arrives as 1
}

void __attribute__((noinline)) jump_with_frame_pushed(Scheme_Jmp_Buf *b) {
  SehFrame f;
  push_frame(&f);
  ASSERT_EQ(seh_head(), &f);
  scheme_longjmp(b, 3);  // the frame is abandoned; the head must be put back
}

TEST_F(ContNative, LongjmpPutsTheExceptionChainHeadBack) {
  Scheme_Jmp_Buf b;
  void *before = seh_head();
  if (scheme_setjmp(&b) == 0) jump_with_frame_pushed(&b);
  EXPECT_EQ(seh_head(), before);
}

// An escape inside a guarded run ends only that run: the outer escape point
// is back afterwards, so a later error lands there, not in the finished run.
int guarded_steps;
void escape_in_run(void *) {
  guarded_steps++;
  scheme_longjmp_to_error_buf();
}
void return_from_run(void *) { guarded_steps++; }
void nested_runs(void *) {
  EXPECT_EQ(scheme_run_guarded(escape_in_run, nullptr), 0);
  EXPECT_EQ(scheme_run_guarded(return_from_run, nullptr), 1);
  guarded_steps += 10;
  scheme_longjmp_to_error_buf();
}

TEST_F(ContNative, GuardedRunCatchesAnEscapeAndPutsTheOuterPointBack) {
  Scheme_Jmp_Buf before = scheme_current_thread->error_buf;
  guarded_steps = 0;
  EXPECT_EQ(scheme_run_guarded(nested_runs, nullptr), 0);
  EXPECT_EQ(guarded_steps, 12);
  EXPECT_EQ(memcmp(&before, &scheme_current_thread->error_buf, sizeof before), 0);
}

// ----------------------------------------------------- saved native stacks

Scheme_Stack_Copy gen;
void *gen_base;
int trace[8];
int ntrace;

void __attribute__((noinline)) gen_body() {
  volatile int x = 5;
  int r = scheme_save_c_stack(&gen, NULL, gen_base, NULL);
  trace[ntrace++] = x * 10 + r;
  x = x + 1;  // changes only the live frame, not the copy
}

void __attribute__((noinline)) gen_driver() {
  gen_body();  // the capturing frame has returned before every resumption
  if (ntrace < 4) scheme_restore_c_stack(&gen);
}

void __attribute__((noinline)) gen_run() {
  volatile char marker[16];
  marker[0] = 0;
  gen_base = (void *)(marker + sizeof(marker));
  ntrace = 0;
  gen_driver();
}

TEST_F(ContNative, SavedStackIsResumedAnyNumberOfTimes) {
  scheme_init_stack_copy(&gen);
  gen_run();
  ASSERT_EQ(ntrace, 4);
  EXPECT_EQ(trace[0], 50);
  EXPECT_EQ(trace[1], 51);
  EXPECT_EQ(trace[2], 51);
  EXPECT_EQ(trace[3], 51);
  EXPECT_GT(gen.stack_size, 0);
  scheme_discard_stack_copy(&gen);
  EXPECT_EQ(gen.stack_copy, nullptr);
}

// A second save given the first as parent shares only the words that did
// not change in between: a frame whose local changed is saved again, the
// unchanged frames above it come from the parent. Each copy resumes with
// the values its frames had when it was saved.
struct SharedPair {
  Scheme_Stack_Copy first, second;
};
SharedPair *shared;  // a registered root
void *shared_base;
int shared_seen[4];
int shared_count;

int __attribute__((noinline)) shared_save(Scheme_Stack_Copy *c, Scheme_Stack_Copy *parent) {
  return scheme_save_c_stack(c, NULL, shared_base, parent);
}

void __attribute__((noinline)) shared_frame() {
  volatile int a = 10;
  if (shared_save(&shared->first, NULL)) {
    shared_seen[shared_count++] = a;
    return;
  }
  a = 20;
  if (shared_save(&shared->second, &shared->first)) {
    shared_seen[shared_count++] = a;
    return;
  }
  a = 30;
}

bool above_intact(volatile int *above, int n) {
  for (int i = 0; i < n; i++)
    if (above[i] != 3 * i) return false;
  return true;
}

void __attribute__((noinline)) shared_driver(bool *intact) {
  volatile int above[256];  // unchanged between the saves: shared
  for (int i = 0; i < 256; i++) above[i] = 3 * i;
  shared_frame();
  intact[shared_count] = above_intact(above, 256);
  if (shared_count == 0) scheme_restore_c_stack(&shared->first);
  if (shared_count == 1) scheme_restore_c_stack(&shared->second);
}

void __attribute__((noinline)) shared_run(bool *intact) {
  volatile char marker[16];
  marker[0] = 0;
  shared_base = (void *)(marker + sizeof(marker));
  shared_count = 0;
  shared_driver(intact);
}

TEST_F(ContNative, ASavedStackSharesWithItsParentOnlyWhatIsUnchanged) {
  static bool registered;
  if (!registered) {
    GC_add_root_range(&shared, &shared + 1);
    registered = true;
  }
  shared = (SharedPair *)GC_alloc(sizeof(SharedPair));
  bool intact[3] = {false, false, false};
  shared_run(intact);
  ASSERT_EQ(shared_count, 2);
  EXPECT_EQ(shared_seen[0], 10);
  EXPECT_EQ(shared_seen[1], 20);
  EXPECT_TRUE(intact[0] && intact[1] && intact[2]);
  EXPECT_EQ(shared->second.parent, &shared->first);
  EXPECT_LT(shared->second.stack_size, 512);  // the array above came from the parent
  EXPECT_GT(shared->first.stack_size, 1024);
  shared = nullptr;
}

// ------------------------------------------------------------ dynamic wind

std::string dw_log;
Scheme_Object dw_target;  // a marker used as the escape target

void log_pre(void *d) { dw_log += std::string("pre") + (const char *)d + " "; }
void log_post(void *d) { dw_log += std::string("post") + (const char *)d + " "; }
Scheme_Object *act_value(void *) {
  dw_log += "act ";
  return scheme_make_integer(42);
}
Scheme_Object *act_escape(void *) {
  dw_log += "act ";
  scheme_current_thread->cjs_jumping_to = &dw_target;
  scheme_longjmp_to_error_buf();
}
Scheme_Object *act_nested_escape(void *d) {
  return scheme_dynamic_wind(log_pre, act_escape, log_post, NULL, (void *)"2");
}
Scheme_Object *catch_target(void *) {
  if (scheme_current_thread->cjs_jumping_to != &dw_target) return NULL;
  scheme_clear_escape();
  dw_log += "caught ";
  return scheme_make_integer(9);
}

TEST_F(ContNative, DynamicWindRunsPostOnNormalExit) {
  dw_log.clear();
  Scheme_Object *v = scheme_dynamic_wind(log_pre, act_value, log_post, NULL, (void *)"1");
  EXPECT_EQ(v, scheme_make_integer(42));
  EXPECT_EQ(dw_log, "pre1 act post1 ");
  EXPECT_EQ(scheme_current_thread->dw, nullptr);
}

TEST_F(ContNative, EscapeRunsEveryPostInnermostFirstAndIsCaught) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf save;
  scheme_jmpbuf_copy(&save, &p->error_buf);
  volatile int reached_top = 0;
  dw_log.clear();
  if (scheme_setjmp(&p->error_buf) == 0) {
    Scheme_Object *v = scheme_dynamic_wind(log_pre, act_nested_escape, log_post, catch_target, (void *)"1");
    EXPECT_EQ(v, scheme_make_integer(9));
  } else
    reached_top = 1;
  EXPECT_EQ(reached_top, 0);
  EXPECT_EQ(dw_log, "pre1 pre2 act post2 caught post1 ");
  EXPECT_EQ(p->dw, nullptr);

  // Without a handler that catches it the escape reaches the outer point.
  dw_log.clear();
  if (scheme_setjmp(&p->error_buf) == 0)
    scheme_dynamic_wind(log_pre, act_nested_escape, log_post, NULL, (void *)"1");
  else
    reached_top = 1;
  EXPECT_EQ(reached_top, 1);
  EXPECT_EQ(dw_log, "pre1 pre2 act post2 post1 ");
  EXPECT_EQ(p->dw, nullptr);
  scheme_jmpbuf_copy(&p->error_buf, &save);
}

Scheme_Object *act_values(void *) {
  Scheme_Object *vals[3] = {scheme_make_integer(1), scheme_make_integer(2), scheme_make_integer(3)};
  return scheme_values(3, vals);
}
void post_clobbers_values(void *) {
  Scheme_Object *vals[2] = {scheme_true, scheme_false};
  scheme_values(2, vals);
}

TEST_F(ContNative, DynamicWindKeepsMultipleValuesAcrossPost) {
  Scheme_Object *v = scheme_dynamic_wind(NULL, act_values, post_clobbers_values, NULL, NULL);
  ASSERT_EQ(v, SCHEME_MULTIPLE_VALUES);
  Scheme_Thread *p = scheme_current_thread;
  ASSERT_EQ(SCHEME_MULTIPLE_COUNT(p), 3);
  EXPECT_EQ(SCHEME_MULTIPLE_ARRAY(p)[2], scheme_make_integer(3));
}

// ----------------------------------------------------------- marks

TEST_F(ContNative, MarksOfOneFrameReplaceAndInnerFramesAdd) {
  Scheme_Object *key = scheme_make_pair(scheme_null, scheme_null);
  Scheme_Cont_Frame_Data f1, f2;
  scheme_push_continuation_frame(&f1);
  scheme_set_continuation_mark(key, scheme_make_integer(1));
  scheme_set_continuation_mark(key, scheme_make_integer(2));  // same frame: replaces
  Scheme_Object *set1 = scheme_current_continuation_marks();
  scheme_push_continuation_frame(&f2);
  scheme_set_continuation_mark(key, scheme_make_integer(3));
  Scheme_Object *set2 = scheme_current_continuation_marks();
  scheme_pop_continuation_frame(&f2);
  scheme_pop_continuation_frame(&f1);

  Scheme_Object *l1 = scheme_continuation_mark_set_to_list(set1, key);
  ASSERT_TRUE(SCHEME_PAIRP(l1));
  EXPECT_EQ(SCHEME_CAR(l1), scheme_make_integer(2));
  EXPECT_EQ(SCHEME_CDR(l1), scheme_null);
  Scheme_Object *l2 = scheme_continuation_mark_set_to_list(set2, key);
  ASSERT_TRUE(SCHEME_PAIRP(l2));
  EXPECT_EQ(SCHEME_CAR(l2), scheme_make_integer(3));
  ASSERT_TRUE(SCHEME_PAIRP(SCHEME_CDR(l2)));
  EXPECT_EQ(SCHEME_CADR(l2), scheme_make_integer(2));
  // The second set shares the first set's cells below its own.
  EXPECT_EQ(((Scheme_Cont_Mark_Set *)set2)->chain->next, ((Scheme_Cont_Mark_Set *)set1)->chain);
}

TEST_F(ContNative, MarkStackGrowsBySegments) {
  Scheme_Object *key = scheme_make_pair(scheme_null, scheme_null);
  Scheme_Cont_Frame_Data outer, f;
  scheme_push_continuation_frame(&outer);
  for (int i = 0; i < 600; i++) {
    scheme_push_continuation_frame(&f);
    scheme_set_continuation_mark(key, scheme_make_integer(i));
  }
  Scheme_Object *l = scheme_continuation_mark_set_to_list(scheme_current_continuation_marks(), key);
  scheme_pop_continuation_frame(&outer);
  int n = 0;
  for (; SCHEME_PAIRP(l); l = SCHEME_CDR(l), n++)
    if (SCHEME_CAR(l) != scheme_make_integer(599 - n)) break;
  EXPECT_EQ(n, 600);
  EXPECT_GE(scheme_current_thread->cont_mark_seg_count, 3);
}

// ------------------------------------------------ inside a Win32 callback

struct CallbackResult {
  int escape_ok;
  int resumes;
  void *head_after_jumps;
  void *head_at_entry;
};
CallbackResult cb;
Scheme_Stack_Copy cb_copy;
void *cb_base;

void __attribute__((noinline)) cb_capture() {
  SehFrame inner;
  push_frame(&inner);  // a frame that lives inside the saved region
  int r = scheme_save_c_stack(&cb_copy, NULL, cb_base, NULL);
  if (r) cb.resumes++;
  EXPECT_EQ(seh_head(), &inner);  // the resumed copy has its own head back
  pop_frame(&inner);
}

void __attribute__((noinline)) cb_jumps() {
  volatile char marker[16];
  marker[0] = 0;
  cb_base = (void *)(marker + sizeof(marker));
  cb_capture();
  if (cb.resumes < 3) scheme_restore_c_stack(&cb_copy);
}

LRESULT CALLBACK test_wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_USER + 1) return DefWindowProcA(hwnd, msg, wp, lp);
  cb.head_at_entry = seh_head();
  Scheme_Jmp_Buf b;
  if (scheme_setjmp(&b) == 0)
    jump_with_frame_pushed(&b);
  else
    cb.escape_ok = seh_head() == cb.head_at_entry;
  scheme_init_stack_copy(&cb_copy);
  cb_jumps();
  scheme_discard_stack_copy(&cb_copy);
  cb.head_after_jumps = seh_head();

  // A structured exception raised here must reach a handler on the chain.
  SehFrame here;
  push_frame(&here);
  int v = guarded_read(unmapped_page());
  pop_frame(&here);
  return v;
}

TEST_F(ContNative, JumpsInsideAWindowProcedureKeepTheExceptionChainValid) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = test_wndproc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "ContNativeTest";
  RegisterClassA(&wc);
  HWND w = CreateWindowA("ContNativeTest", "", 0, 0, 0, 10, 10, HWND_MESSAGE, NULL, wc.hInstance, NULL);
  ASSERT_NE(w, nullptr);

  SehFrame outer;
  push_frame(&outer);
  faults_handled = 0;
  cb = {};
  LRESULT r = SendMessageA(w, WM_USER + 1, 0, 0);
  EXPECT_EQ(r, 4711);
  EXPECT_EQ(cb.escape_ok, 1);
  EXPECT_EQ(cb.resumes, 3);
  EXPECT_EQ(cb.head_after_jumps, cb.head_at_entry);

  // After the callback: the chain must lead to the outer frame.
  EXPECT_EQ(seh_head(), &outer);
  fault_value = 99;
  EXPECT_EQ(guarded_read(unmapped_page()), 99);
  EXPECT_EQ(faults_handled, 2);
  pop_frame(&outer);
  DestroyWindow(w);
}

}  // namespace

namespace {

// ------------------------------------------- saved stacks and the collector

struct Holder {
  Scheme_Stack_Copy copy;
};
Holder *holder;  // a registered root
int finalized;

void note_finalized(void *, void *) { finalized++; }

void __attribute__((noinline)) clear_some_stack() {
  volatile char junk[16384];
  memset((char *)junk, 0, sizeof(junk));
}

void *hold_base;

void __attribute__((noinline)) collect_a_few() {
  clear_some_stack();
  for (int i = 0; i < 4 && !finalized; i++) {
    GC_collect_now();
    clear_some_stack();
  }
}

void __attribute__((noinline)) save_holding(Scheme_Stack_Copy *copy) {
  void *volatile obj = GC_alloc(64);
  GC_register_finalizer(obj, note_finalized, NULL, NULL, NULL);
  scheme_save_c_stack(copy, NULL, hold_base, NULL);
  obj = NULL;
}

void __attribute__((noinline)) hold_run(Scheme_Stack_Copy *copy) {
  volatile char marker[16];
  marker[0] = 0;
  hold_base = (void *)(marker + sizeof(marker));
  save_holding(copy);
}

TEST_F(ContNative, SavedStackKeepsWhatItHoldsAliveWhileItsOwnerIs) {
  static bool registered;
  if (!registered) {
    GC_add_root_range(&holder, &holder + 1);
    registered = true;
  }
  holder = (Holder *)GC_alloc(sizeof(Holder));
  finalized = 0;
  hold_run(&holder->copy);
  clear_some_stack();
  GC_collect_now();
  GC_collect_now();
  EXPECT_EQ(finalized, 0);  // only the saved copy refers to it

  holder = NULL;  // the owner, its copy and its buffer become garbage
  collect_a_few();
  EXPECT_EQ(finalized, 1);
}

// A large saved copy is marked from notes of what its words point into
// after the first collection that marks from it (from its words when the
// notes do not fit). While saved, its words are the only holders of
// objects of every kind (many to a block, large ones by a word into a
// later block), also of those that other roots held at that first
// collection; saved again in the same buffer, it keeps only the new ones.
const int kMostHeld = 700;
int held_finalized[2];              // by save
void *also_rooted[kMostHeld / 2];  // a registered root

void count_held(void *, void *data) { (*(int *)data)++; }

void __attribute__((noinline)) save_holding_many(Scheme_Stack_Copy *copy, int which, int count) {
  static const size_t sizes[][2] = {{16, 0}, {16, 12}, {40, 24}, {3 * 4096, 9000}, {20000, 4100}};
  void *volatile held[kMostHeld];
  volatile char pad[40000];  // large enough to be noted
  memset((char *)pad, 0, sizeof pad);
  for (int i = 0; i < kMostHeld; i++) held[i] = NULL;
  for (int i = 0; i < count; i++) {
    const size_t *s = sizes[i % 5];
    char *obj = (char *)GC_alloc(s[0]);
    GC_register_finalizer(obj, count_held, &held_finalized[which], NULL, NULL);
    held[i] = obj + s[1];
    if (i % 2) also_rooted[i / 2] = obj;
  }
  scheme_save_c_stack(copy, NULL, hold_base, NULL);
  for (int i = 0; i < count; i++) held[i] = NULL;
}

void __attribute__((noinline)) hold_many_run(Scheme_Stack_Copy *copy, int which, int count) {
  volatile char marker[16];
  marker[0] = 0;
  hold_base = (void *)(marker + sizeof(marker));
  save_holding_many(copy, which, count);
}

void __attribute__((noinline)) collect_times(int n) {
  for (int i = 0; i < n; i++) {
    clear_some_stack();
    GC_collect_now();
  }
}

TEST_F(ContNative, ALargeSavedStackKeepsWhatItHoldsThroughCollectionsAndResaves) {
  static bool registered;
  if (!registered) {
    GC_add_root_range(&holder, &holder + 1);
    GC_add_root_range(also_rooted, also_rooted + kMostHeld / 2);
    registered = true;
  }
  for (int count : {300, kMostHeld}) {  // the notes fit; too many for them
    SCOPED_TRACE(count);
    holder = (Holder *)GC_alloc(sizeof(Holder));
    held_finalized[0] = held_finalized[1] = 0;
    hold_many_run(&holder->copy, 0, count);
    collect_times(1);  // notes made while half of them are held elsewhere too
    memset(also_rooted, 0, sizeof also_rooted);
    collect_times(3);
    EXPECT_EQ(held_finalized[0], 0);
    // (hidden: a word pointing into the buffer would keep it marked)
    uintptr_t buffer_bits = ~(uintptr_t)holder->copy.stack_copy;

    hold_many_run(&holder->copy, 1, count);
    EXPECT_EQ(~(uintptr_t)holder->copy.stack_copy, buffer_bits);  // the same buffer
    memset(also_rooted, 0, sizeof also_rooted);
    collect_times(4);
    EXPECT_GE(held_finalized[0], count - 2);  // a stray word on the stack may keep one
    EXPECT_EQ(held_finalized[1], 0);

    holder = NULL;
    collect_times(4);
    EXPECT_GE(held_finalized[1], count - 2);
  }
}

// Many short-lived copies: buffers are given back, memory stays bounded.
void __attribute__((noinline)) deep_then_save(int n, Holder *h) {
  volatile char frame[200];
  frame[0] = (char)n;
  if (n > 0)
    deep_then_save(n - 1, h);
  else
    scheme_save_c_stack(&h->copy, NULL, hold_base, NULL);
}

void __attribute__((noinline)) churn(int times) {
  volatile char marker[16];
  marker[0] = 0;
  hold_base = (void *)(marker + sizeof(marker));
  for (int i = 0; i < times; i++) {
    Holder *h = (Holder *)GC_alloc(sizeof(Holder));
    deep_then_save(40, h);  // about 10 KB per copy
  }
}

TEST_F(ContNative, MemoryStaysBoundedOverManySavedStacks) {
  churn(2000);
  GC_collect_now();
  GC_collect_now();
  size_t base = GC_in_use_bytes();
  long count0 = scheme_stack_registry_count();
  churn(100000);
  GC_collect_now();
  GC_collect_now();
  size_t after = GC_in_use_bytes();
  EXPECT_LT(after, base + 4 * 1024 * 1024) << "in use " << after << " after, " << base << " before";
  EXPECT_LT(scheme_stack_registry_count(), count0 + 1000);
}

}  // namespace

namespace {

// Scheme code run from a window procedure: continuations re-entered and an
// error caught at the callback's edge; then a structured exception.
struct SchemeCallback {
  Scheme_Object *result;
  int error_caught;
};
SchemeCallback scb;

LRESULT CALLBACK scheme_wndproc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_USER + 2) return DefWindowProcA(hwnd, msg, wp, lp);
  Scheme_Env *env = scheme_basic_env_done();
  void *head = seh_head();
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&scheme_current_thread->error_buf) == 0) {
    scb.result = scheme_eval_string(
        "(let ((k #f) (n 0) (acc '()))"
        "  (let ((v (call/cc (lambda (c) (set! k c) 0))))"
        "    (set! acc (cons v acc))"
        "    (set! n (+ n 1))"
        "    (if (< n 4) (k (* n 10))"
        "        (list (call/ec (lambda (e) (dynamic-wind void (lambda () (e acc)) void))) n))))",
        env);
    scheme_eval_string("(car 1)", env);  // escapes to our point
  } else
    scb.error_caught = 1;
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  if (seh_head() != head) return 1;
  SehFrame here;
  push_frame(&here);
  int v = guarded_read(unmapped_page());
  pop_frame(&here);
  return v;
}

TEST_F(ContNative, SchemeContinuationsInsideAWindowProcedure) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = scheme_wndproc;
  wc.hInstance = GetModuleHandleA(NULL);
  wc.lpszClassName = "ContSchemeTest";
  RegisterClassA(&wc);
  HWND w = CreateWindowA("ContSchemeTest", "", 0, 0, 0, 10, 10, HWND_MESSAGE, NULL, wc.hInstance, NULL);
  ASSERT_NE(w, nullptr);
  SehFrame outer;
  push_frame(&outer);
  faults_handled = 0;
  fault_value = 4711;
  scb = {};
  LRESULT r = SendMessageA(w, WM_USER + 2, 0, 0);
  EXPECT_EQ(r, 4711);
  EXPECT_EQ(scb.error_caught, 1);
  ASSERT_NE(scb.result, nullptr);
  long len;
  char *text = scheme_write_to_string(scb.result, &len);
  EXPECT_STREQ(text, "((30 20 10 0) 4)");
  EXPECT_EQ(seh_head(), &outer);
  fault_value = 5;
  EXPECT_EQ(guarded_read(unmapped_page()), 5);
  EXPECT_EQ(faults_handled, 2);
  pop_frame(&outer);
  DestroyWindow(w);
}

// A primitive that runs a thunk under an error escape point of its own,
// with no barrier, as native code around callbacks does. An escape that
// arrives after it returned (its frame is gone) is counted and sent on to
// the test's own point.
Scheme_Jmp_Buf test_escape;
int late_guard_escapes;

Scheme_Object *call_guarded(int, Scheme_Object **argv) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  volatile int returned = 0;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&p->error_buf)) {
    if (returned) {
      late_guard_escapes++;
      scheme_longjmp(&test_escape, 1);
    }
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
    scheme_longjmp(&scheme_current_thread->error_buf, 1);
  }
  Scheme_Object *v = scheme_eval_loop(argv[0], 0, NULL, -1);
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  returned = 1;
  return v;
}

// A capture under that escape point, then one just after it: the second,
// resumed, raises its errors to the escape point of its own capture.
TEST_F(ContNative, AResumedContinuationRaisesToTheEscapePointOfItsCapture) {
  Scheme_Env *env = scheme_basic_env_done();
  scheme_add_global("call-guarded", scheme_make_primitive_with_arity(call_guarded, "call-guarded", 1, 1), env);
  scheme_eval_string("(define resumed 0)", env);
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  volatile int escapes = 0;
  late_guard_escapes = 0;
  if (scheme_setjmp(&test_escape) == 0) {
    scheme_jmpbuf_copy(&p->error_buf, &test_escape);
    scheme_eval_string(
        "(let ((k #f) (n 0))"
        "  (call-guarded (lambda () (call/cc (lambda (c) c))))"
        "  (let ((v (call/cc (lambda (c) (set! k c) 0))))"
        "    (set! n (+ n 1))"
        "    (set! resumed n)"
        "    (if (= n 1) (k 1) (car v))))",
        env);
  } else
    escapes++;
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(late_guard_escapes, 0);
  long len = 0;
  EXPECT_STREQ(scheme_write_to_string(scheme_eval_string("resumed", env), &len), "2");
}

}  // namespace

namespace {

// Continuations captured inside procedures that primitives call back (map,
// for-each, hash-table-map, dynamic-wind, call-with-values, a user port,
// handlers, parameterize, threads), several at nearby depths, re-entered
// out of order. Each program runs with and without the capture skipping
// the stack above the newest call/cc frame; both must give the answer.
struct CallbackCase {
  const char *expr;
  const char *expect;
};

const CallbackCase callback_cases[] = {
    // call/cc as map's own procedure: the argument array is map's
    {"(let ((ks (make-vector 3 #f)) (n 0) (trail '()))"
     "  (let ((l (map call/cc (list (lambda (k) (vector-set! ks 0 k) 1)"
     "                              (lambda (k) (vector-set! ks 1 k) 2)"
     "                              (lambda (k) (vector-set! ks 2 k) 3)))))"
     "    (set! trail (cons l trail))"
     "    (set! n (+ n 1))"
     "    (if (< n 5) ((vector-ref ks (vector-ref (vector 0 2 1 0 2) n)) (* 10 n)) (reverse trail))))",
     "((1 2 3) (1 2 10) (1 20 3) (30 2 3) (30 2 40))"},
    // two captures one above the other in one call of for-each's procedure
    {"(let ((ka #f) (kb #f) (n 0) (trail '()))"
     "  (for-each (lambda (x)"
     "      (let* ((a (+ x (call/cc (lambda (k) (if (= x 2) (set! ka k)) 0))))"
     "             (b (+ a (call/cc (lambda (k) (if (= x 2) (set! kb k)) 0)))))"
     "        (set! trail (cons (list x a b) trail))))"
     "    '(1 2 3))"
     "  (set! n (+ n 1))"
     "  (cond ((= n 1) (kb 100)) ((= n 2) (ka 10)) ((= n 3) (kb 1000)) (else (reverse trail))))",
     "((1 1 1) (2 2 2) (3 3 3) (2 2 102) (3 3 3) (2 12 12) (3 3 3) (2 12 1012) (3 3 3))"},
    // the same inside a deeper recursion in each call, so that the frames
    // between the two captures differ
    {"(let ((ka #f) (kb #f) (n 0) (trail '()))"
     "  (letrec ((down (lambda (d f) (if (= d 0) (f) (+ d (down (- d 1) f))))))"
     "    (for-each (lambda (x)"
     "        (let* ((a (down x (lambda () (call/cc (lambda (k) (if (= x 2) (set! ka k)) 0)))))"
     "               (b (down (* 2 x) (lambda () (+ a (call/cc (lambda (k) (if (= x 2) (set! kb k)) 0)))))))"
     "          (set! trail (cons (list x a b) trail))))"
     "      '(1 2 3)))"
     "  (set! n (+ n 1))"
     "  (cond ((= n 1) (kb 100)) ((= n 2) (ka 10)) ((= n 3) (kb 1000)) (else (reverse trail))))",
     "((1 1 4) (2 3 13) (3 6 27) (2 3 113) (3 6 27) (2 13 23) (3 6 27) (2 13 1023) (3 6 27))"},
    // each capture made inside the procedure given to the one before, with
    // map's or dynamic-wind's frames and new recursion in between; each
    // resumed later returns through all of them: 334 plus v for the
    // deepest, 213 plus v, 103 plus v, and v for the outermost
    {"(let ((ks (make-vector 4 #f)) (n 0) (trail '()))"
     "  (letrec ((down (lambda (d i) (if (= d 0)"
     "              (call/cc (lambda (k) (vector-set! ks i k)"
     "                (if (< i 3) (+ 100 (car (map (lambda (j) (down j (+ i 1))) (list (+ 3 (* 2 i)))))) 0)))"
     "              (+ i (down (- d 1) i))))))"
     "    (let ((r (down 2 0)))"
     "      (set! trail (cons r trail))"
     "      (set! n (+ n 1))"
     "      (if (< n 5) ((vector-ref ks (vector-ref (vector 0 3 1 2 0) n)) n) (reverse trail)))))",
     "(334 335 105 216 4)"},
    {"(let ((ks (make-vector 4 #f)) (n 0) (trail '()) (ins 0) (outs 0))"
     "  (letrec ((down (lambda (d i) (if (= d 0)"
     "              (call/cc (lambda (k) (vector-set! ks i k)"
     "                (if (< i 3)"
     "                    (+ 100 (dynamic-wind (lambda () (set! ins (+ ins 1)))"
     "                                         (lambda () (down (+ 3 (* 2 i)) (+ i 1)))"
     "                                         (lambda () (set! outs (+ outs 1)))))"
     "                    0)))"
     "              (+ i (down (- d 1) i))))))"
     "    (let ((r (down 2 0)))"
     "      (set! trail (cons r trail))"
     "      (set! n (+ n 1))"
     "      (if (< n 5) ((vector-ref ks (vector-ref (vector 0 3 1 2 0) n)) n) (list (reverse trail) ins outs)))))",
     "((334 335 105 216 4) 9 9)"},
    // twenty such captures, more than the frames the skip keeps track of:
    // resuming the one at depth j with v gives j(j+1)/2 + 100j + v
    {"(let ((ks (make-vector 20 #f)) (n 0) (trail '()))"
     "  (letrec ((down (lambda (d i) (if (= d 0)"
     "              (call/cc (lambda (k) (vector-set! ks i k)"
     "                (if (< i 19) (+ 100 (car (map (lambda (j) (down j (+ i 1))) '(1)))) 0)))"
     "              (+ i (down (- d 1) i))))))"
     "    (let ((r (down 1 0)))"
     "      (set! trail (cons r trail))"
     "      (set! n (+ n 1))"
     "      (if (< n 6) ((vector-ref ks (vector-ref (vector 0 19 3 17 0 10) n)) n) (reverse trail)))))",
     "(2090 2091 308 1856 4 1060)"},
    // procedures that primitives apply behind a barrier: resumed inside
    {"(let ((h (make-hash-table)) (result #f))"
     "  (hash-table-put! h 'a 1) (hash-table-put! h 'b 2) (hash-table-put! h 'c 3)"
     "  (let ((s (apply + (hash-table-map h (lambda (k v)"
     "           (if (eq? k 'b)"
     "               (let ((ka #f) (kb #f) (n 0) (trail '()))"
     "                 (let* ((a (+ v (call/cc (lambda (c) (set! ka c) 0))))"
     "                        (b (+ a (call/cc (lambda (c) (set! kb c) 0)))))"
     "                   (set! trail (cons (list a b) trail))"
     "                   (set! n (+ n 1))"
     "                   (cond ((= n 1) (kb 100)) ((= n 2) (ka 10)) ((= n 3) (kb 1000))"
     "                         (else (set! result (reverse trail)) b))))"
     "               v))))))"
     "    (list s result)))",
     "(1016 ((2 2) (2 102) (12 12) (12 1012)))"},
    {"(let ((k1 #f) (k2 #f) (n 0) (trail '()))"
     "  (let ((r (dynamic-wind"
     "             (lambda () (set! trail (cons 'in trail)))"
     "             (lambda () (+ (call/cc (lambda (k) (set! k1 k) 1))"
     "                           (* 10 (call/cc (lambda (k) (set! k2 k) 2)))))"
     "             (lambda () (set! trail (cons 'out trail))))))"
     "    (set! trail (cons r trail))"
     "    (set! n (+ n 1))"
     "    (cond ((= n 1) (k2 5)) ((= n 2) (k1 3)) ((= n 3) (k2 7)) (else (reverse trail)))))",
     "(in out 21 in out 51 in out 23 in out 73)"},
    {"(let ((kp #f) (kc #f) (n 0) (trail '()))"
     "  (let ((r (call-with-values"
     "             (lambda () (values 1 (call/cc (lambda (k) (set! kp k) 2)) 3))"
     "             (lambda (a b c) (list a b c (call/cc (lambda (k) (set! kc k) 4)))))))"
     "    (set! trail (cons r trail))"
     "    (set! n (+ n 1))"
     "    (cond ((= n 1) (kc 40)) ((= n 2) (kp 20)) ((= n 3) (kc 400)) (else (reverse trail)))))",
     "((1 2 3 4) (1 2 3 40) (1 20 3 4) (1 20 3 400))"},
    {"(let ((trail '()))"
     "  (let ((o (make-output-port"
     "            (lambda (s)"
     "              (let ((ka #f) (kb #f) (n 0))"
     "                (let* ((a (call/cc (lambda (c) (set! ka c) 0)))"
     "                       (b (call/cc (lambda (c) (set! kb c) 0))))"
     "                  (set! trail (cons (list s a b) trail))"
     "                  (set! n (+ n 1))"
     "                  (cond ((= n 1) (kb 1)) ((= n 2) (ka 2)) ((= n 3) (kb 3))))))"
     "            void)))"
     "    (display \"ab\" o)"
     "    (display \"cd\" o)"
     "    (reverse trail)))",
     "((\"ab\" 0 0) (\"ab\" 0 1) (\"ab\" 2 0) (\"ab\" 2 3) (\"cd\" 0 0) (\"cd\" 0 1) (\"cd\" 2 0) (\"cd\" 2 3))"},
    {"(let ((kh #f) (n 0) (trail '()))"
     "  (let ((r (with-handlers ((symbol? (lambda (e) (list e (call/cc (lambda (k) (set! kh k) 0))))))"
     "             (raise 'boom))))"
     "    (set! trail (cons r trail))"
     "    (set! n (+ n 1))"
     "    (if (< n 3) (kh n) (reverse trail))))",
     "((boom 0) (boom 1) (boom 2))"},
    {"(let ((p (make-parameter 1)) (kp #f) (n 0) (trail '()))"
     "  (let ((r (parameterize ((p 5)) (list (p) (call/cc (lambda (k) (set! kp k) 0)) (p)))))"
     "    (set! trail (cons (list r (p)) trail))"
     "    (set! n (+ n 1))"
     "    (if (< n 3) (kp n) (reverse trail))))",
     "(((5 0 5) 1) ((5 1 5) 1) ((5 2 5) 1))"},
    // re-entered in a thread after another thread ran in between
    {"(let ((result #f))"
     "  (thread-wait (thread (lambda ()"
     "    (let ((k1 #f) (n 0) (trail '()))"
     "      (let ((v (+ 1 (call/cc (lambda (k) (set! k1 k) 0)))))"
     "        (thread-wait (thread (lambda () (call/cc (lambda (k) (k 5))))))"
     "        (set! trail (cons v trail))"
     "        (set! n (+ n 1))"
     "        (if (< n 4) (k1 (* 10 n)) (set! result (reverse trail))))))))"
     "  result)",
     "(1 11 21 31)"},
};

std::string write_result(Scheme_Object *v) {
  long len = 0;
  char *s = scheme_write_to_string(v, &len);
  return std::string(s, len);
}

TEST_F(ContNative, CapturesInsideCallbacksResumeTheSameWithAndWithoutTheSkip) {
  for (int skip = 1; skip >= 0; skip--) {
    scheme_share_skip_above_barrier = skip;
    for (const CallbackCase &c : callback_cases) {
      Scheme_Thread *p = scheme_current_thread;
      Scheme_Jmp_Buf saved;
      scheme_jmpbuf_copy(&saved, &p->error_buf);
      std::string got = "error";
      if (scheme_setjmp(&scheme_current_thread->error_buf) == 0)
        got = write_result(scheme_eval_string(c.expr, scheme_basic_env_done()));
      scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
      EXPECT_EQ(got, c.expect) << (skip ? "with" : "without") << " the skip: " << c.expr;
    }
  }
  scheme_share_skip_above_barrier = 1;
}

}  // namespace
