/* One-shot thread timers for the editor canvas, dispatched by the
   thread's message loop. */
#include "editor/canvas_timers.h"

#include <windows.h>

#include "editor/media_canvas.h"
#include "gc.h"
#include "toolkit/windows/event.h"

namespace {

const int kSlots = 64;  // running canvas timers at once (three per canvas)
nyCanvasTimer *running[kSlots];

void CALLBACK fire(HWND, UINT, UINT_PTR id, DWORD)
{
  for (nyCanvasTimer *&t : running)
    if (t && t->id == id) {
      nyCanvasTimer *timer = t;
      timer->Stop();
      timer->Notify();
      return;
    }
  KillTimer(nullptr, id);
}

}  // namespace

int nyCanvasTimer::Start(int milliseconds, int shot)
{
  static bool registered = false;
  if (!registered) {
    GC_add_root_range(running, running + kSlots);
    registered = true;
  }
  if (id) return 0;
  for (nyCanvasTimer *&t : running)
    if (!t) {
      interval = milliseconds;
      one_shot = shot;
      id = static_cast<unsigned>(SetTimer(nullptr, 0, milliseconds > 0 ? milliseconds : 1, fire));
      if (!id) return 0;
      t = this;
      return 1;
    }
  return 0;
}

void nyCanvasTimer::Stop()
{
  if (!id) return;
  KillTimer(nullptr, id);
  for (nyCanvasTimer *&t : running)
    if (t == this) t = nullptr;
  id = 0;
}

void nyBlinkTimer::Notify()
{
  if (canvas) canvas->BlinkCaretNow();
}

void nyCursorUpdateTimer::Notify()
{
  if (!admin) return;
  admin->cursor_timer = nullptr;
  if (nyMediaCanvas *c = admin->canvas) c->UpdateCursorNow();
}

nyAutoDragTimer::nyAutoDragTimer(nyMediaCanvas *c, nyMouseEvent *e) : canvas(c)
{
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

void nyAutoDragTimer::Notify()
{
  if (!canvas) return;
  event->time_stamp += 100;
  canvas->OnEvent(event);
}
