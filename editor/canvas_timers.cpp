/* The editor's timers over the runtime's callback timers. */
#include "editor/canvas_timers.h"

#include "editor/media_canvas.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/event.h"

namespace {

// Runs the editor's timers on top of runtime timers: each object owns a clock that calls ring with
// the object itself, and ring passes control to its Notify. The running flag follows Start, Stop
// and one-shot firing. A target pointer set to null turns the firing into a no-op.
void ring(void *data) {
  nyCanvasTimer *t = static_cast<nyCanvasTimer *>(data);
  // Cleared before Notify, so that a Notify which starts the timer again leaves it marked as
  // running.
  if (t->one_shot) t->running = false;
  t->Notify();
}

}  // namespace

nyCanvasTimer::nyCanvasTimer(nyWindowBase *window) : clock(make_callback_timer(window, ring, this)), running(false) {
  interval = -1;
}

int nyCanvasTimer::Start(int milliseconds, int shot) {
  // A refused start leaves the flags of the current run as they are.
  if (!clock->Start(milliseconds, shot)) return 0;  // refused while running
  one_shot = shot != 0;
  running = true;
  return 1;
}

void nyCanvasTimer::Stop() {
  clock->Stop();
  running = false;
}

int nyCanvasTimer::Interval() { return clock->Interval(); }

nyBlinkTimer::nyBlinkTimer(nyMediaCanvas *c) : nyCanvasTimer(c), canvas(c) {}

void nyBlinkTimer::Notify() {
  nyYield();  // queued input goes before the blink
  // Tested after the yield, since the events handled there may have let the canvas go.
  if (canvas) canvas->BlinkCaretNow();
}

nyCursorUpdateTimer::nyCursorUpdateTimer(nyCanvasMediaAdmin *a) : nyCanvasTimer(a->canvas), admin(a) {}

void nyCursorUpdateTimer::Notify() {
  if (!admin) return;
  // Dropped before the update, so the admin does not hold on to a timer that has already fired.
  admin->cursor_timer = nullptr;
  if (nyMediaCanvas *c = admin->canvas) c->UpdateCursorNow();
}

nyAutoDragTimer::nyAutoDragTimer(nyMediaCanvas *c, nyMouseEvent *e) : nyCanvasTimer(c), canvas(c) {
  // Copied field by field because the timer sends the event again long after the caller's own
  // event has been handled.
  event = new nyMouseEvent(e->event_type);
  event->time_stamp = e->time_stamp;
  event->x = e->x;
  event->y = e->y;
  event->left_down = e->left_down;
  event->middle_down = e->middle_down;
  event->right_down = e->right_down;
  event->control_down = e->control_down;
  event->shift_down = e->shift_down;
  event->alt_down = e->alt_down;
  event->meta_down = e->meta_down;
}

void nyAutoDragTimer::Notify() {
  nyYield();  // queued input goes before the next scrolling step
  if (!canvas) return;
  // Each step looks later than the one before: a stamp of 1000 goes out as 1100, then 1200.
  event->time_stamp += 100;
  canvas->OnEvent(event);
}
