// The editor canvas's timers on the runtime's one list: the caret blink,
// the cursor update and the drag repeat each fire in the handler thread of
// the canvas's eventspace, whichever thread started them; a stopped timer
// and the timers of a destroyed canvas never fire.
#include <windows.h>

#include <gtest/gtest.h>

#include "editor/canvas_timers.h"
#include "editor/media_canvas.h"
#include "editor/media_edit.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"
#include "runtime/tests/runtime_fixture.h"
#include "runtime/tolvin_timer.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/frame.h"

namespace {

using runtime_fixture::pump_until;

// What the editor saw of the timers' work, and the windows of the test;
// a registered root.
struct Seen {
  Eventspace *eventspace;
  Scheme_Thread *thread;
  int blinks, cursor_updates, drags;
  nyFrame *frame;
  nyMediaCanvas *canvas;
} seen;

void note(int Seen::*count) {
  seen.*count += 1;
  seen.eventspace = get_current_eventspace();
  seen.thread = scheme_current_thread;
}

class NotingEdit : public nyMediaEdit {
 public:
  void BlinkCaret() override {
    note(&Seen::blinks);
    nyMediaEdit::BlinkCaret();
  }
  nyCursor *AdjustCursor(nyMouseEvent *e) override {
    if (!e->Dragging()) note(&Seen::cursor_updates);
    return nyMediaEdit::AdjustCursor(e);
  }
  void OnEvent(nyMouseEvent *e) override {
    if (e->Dragging()) note(&Seen::drags);
    nyMediaEdit::OnEvent(e);
  }
};

void start_blink(nyMediaCanvas *c) { c->SetFocusState(true); }
void start_cursor_update(nyMediaCanvas *c) { c->admin->UpdateCursor(); }
void start_drag(nyMediaCanvas *c) {
  nyMouseEvent *drag = new nyMouseEvent(nyEVENT_MOTION);
  drag->left_down = 1;
  drag->x = 20;
  drag->y = 900;  // below the window
  c->OnEvent(drag);
}

nyCanvasTimer *blink_timer(nyMediaCanvas *c) { return c->blink_timer; }
nyCanvasTimer *cursor_timer(nyMediaCanvas *c) { return c->admin->cursor_timer; }
nyCanvasTimer *drag_timer(nyMediaCanvas *c) { return c->auto_drag_timer; }

const struct Case {
  const char *name;
  void (*start)(nyMediaCanvas *);
  nyCanvasTimer *(*timer)(nyMediaCanvas *);
  int Seen::*count;
} cases[] = {
    {"blink", start_blink, blink_timer, &Seen::blinks},
    {"cursor update", start_cursor_update, cursor_timer, &Seen::cursor_updates},
    {"drag repeat", start_drag, drag_timer, &Seen::drags},
};

bool in_timer_list(nyTimer *t) {
  for (TolvinTimer *l = runtime_state().timer_list; l; l = l->next)
    if (l == t) return true;
  return false;
}

class EditorTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_fixture::env();
    static bool rooted;
    if (!rooted) GC_add_root(seen);
    rooted = true;
    seen = Seen{};
  }
  void TearDown() override {
    delete seen.frame;
    seen = Seen{};
  }
  // A frame and an editor canvas made in a new eventspace, which stays
  // current only while they are made.
  Eventspace *MakeCanvas() {
    Eventspace *es = make_eventspace(nullptr);
    Scheme_Config *config = scheme_current_config();
    scheme_set_param(config, runtime_state().current_eventspace_slot, (Scheme_Object *)es);
    seen.frame = new nyFrame(nullptr, "Timers", 20, 20, 300, 200, 0, "frame");
    NotingEdit *e = new NotingEdit;
    e->Insert("text");
    seen.canvas = new nyMediaCanvas(seen.frame, 0, 0, 280, 180, "editor", 0, 10, e);
    scheme_set_param(config, runtime_state().current_eventspace_slot,
                     (Scheme_Object *)runtime_state().main_eventspace);
    return es;
  }
};

TEST_F(EditorTimers, EachFiresInTheHandlerOfTheCanvassEventspace) {
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Eventspace *es = MakeCanvas();
    c.start(seen.canvas);  // from the main thread, the main eventspace current
    nyCanvasTimer *t = c.timer(seen.canvas);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Running());
    EXPECT_TRUE(in_timer_list(t->clock));
    EXPECT_EQ(static_cast<TolvinTimer *>(t->clock)->GetEventspace(), es);
    int before = seen.*c.count;
    static int Seen::*count;
    static int wanted;
    count = c.count;
    wanted = before + 1;
    ASSERT_TRUE(pump_until([] { return seen.*count >= wanted; }));
    EXPECT_EQ(seen.eventspace, es);
    ASSERT_NE(es->handler, nullptr);
    EXPECT_EQ(seen.thread, es->handler);
    EXPECT_NE(seen.thread, scheme_current_thread);
    delete seen.frame;
    seen.frame = nullptr;
  }
}

TEST_F(EditorTimers, AStoppedTimerOrADestroyedCanvassTimerNeverFires) {
  for (bool destroy : {false, true}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + (destroy ? ", canvas destroyed" : ", stopped"));
      MakeCanvas();
      c.start(seen.canvas);
      nyCanvasTimer *t = c.timer(seen.canvas);
      ASSERT_NE(t, nullptr);
      nyTimer *clock = t->clock;
      int before = seen.*c.count;
      if (destroy) {
        delete seen.frame;
        seen.frame = nullptr;
        GC_collect_now();
      } else {
        t->Stop();
        EXPECT_FALSE(t->Running());
        EXPECT_EQ(t->Interval(), -1);
      }
      EXPECT_FALSE(in_timer_list(clock));
      pump_until([] { return false; }, 700);  // past a blink
      EXPECT_EQ(seen.*c.count, before);
      delete seen.frame;
      seen.frame = nullptr;
    }
  }
}

}  // namespace
