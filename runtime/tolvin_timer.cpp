/* Runtime timers and their list, and the timers that call back into the
   toolkit and the editor. */
#include "runtime/tolvin_timer.h"

#include <windows.h>

#include "runtime/escape_guard.h"
#include "runtime/eventspace.h"
#include "runtime/runtime_state.h"
#include "runtime/toolkit_bridge.h"
#include "toolkit/windows/window_base.h"


// Keeps running timers in one doubly linked list, headed in the runtime state and sorted by
// expiry. Start inserts and Stop removes, while the searches walk from the head, so the earliest
// matching timer wins. A due timer must be unlinked before fire_timer gets it, because Start
// refuses a linked timer and a periodic one would then not re-arm.
uint64_t system_timer_clock(void) { return GetTickCount64(); }
uint64_t (*timer_clock)(void) = system_timer_clock;

TolvinTimer::TolvinTimer() : TolvinTimer(eventspace_of(nullptr)) {}

TolvinTimer::TolvinTimer(Eventspace *es) : expiry(0), next(nullptr), prev(nullptr) {
  interval = -1;
  eventspace_cell = (Eventspace **)GC_alloc_ptrfree(sizeof(Eventspace *));
  *eventspace_cell = es;
  // The collector does not trace the pointer-free cell, so this link clears it when the eventspace
  // is reclaimed; GetEventspace can therefore answer null.
  if (*eventspace_cell) GC_general_register_disappearing_link((void **)eventspace_cell, *eventspace_cell);
}

TolvinTimer::~TolvinTimer() {}

// A sole timer in the list has no neighbours, hence the test against the head.
bool TolvinTimer::linked() const { return next || prev || runtime_state().timer_list == this; }

int TolvinTimer::Start(int milliseconds, int one_shot_flag) {
  if (linked()) return 0;
  interval = milliseconds <= 0 ? 1 : milliseconds;
  one_shot = one_shot_flag != 0;
  expiry = timer_clock() + (uint64_t)interval;
  TolvinTimer *before = nullptr, *after = runtime_state().timer_list;
  // Passing equal expiries keeps starting order: with 100, 200, 200 listed, a new 200 goes last
  // and a new 150 goes after 100.
  while (after && expiry >= after->expiry) {
    before = after;
    after = after->next;
  }
  prev = before;
  next = after;
  if (before)
    before->next = this;
  else
    runtime_state().timer_list = this;
  if (after) after->prev = this;
  return 1;
}

// Leaves an already unlinked timer and the list unchanged, so Stop may be called at any time.
void unlink_timer(TolvinTimer *t) {
  if (t->prev)
    t->prev->next = t->next;
  else if (runtime_state().timer_list == t)
    runtime_state().timer_list = t->next;
  if (t->next) t->next->prev = t->prev;
  t->next = t->prev = nullptr;
}

void TolvinTimer::Stop() {
  unlink_timer(this);
  interval = -1;
}

namespace {

void notify(void *t) { ((TolvinTimer *)t)->Notify(); }

}  // namespace

void fire_timer(TolvinTimer *t) {
  if (t->interval == -1) return;
  int was_one_shot = t->one_shot;
  // The -1 marks that Start has not run during the notification, since Start overwrites it with 0
  // or 1; a Stop shows as interval -1 instead.
  t->one_shot = -1;
  run_guarded(notify, t);
  if (!was_one_shot && t->one_shot == -1 && t->interval != -1) t->Start(t->interval, 0);
}

TolvinTimer *find_due_timer(Eventspace *es) {
  uint64_t now = timer_clock();
  for (TolvinTimer *t = runtime_state().timer_list; t; t = t->next) {
    Eventspace *owner = t->GetEventspace();
    if (es ? owner != es : !(owner && owner->ready)) continue;
    // The list is sorted, so if the first match is not due, no later one is.
    return t->expiry <= now ? t : nullptr;
  }
  return nullptr;
}

TolvinTimer *first_ready_timer(void) {
  for (TolvinTimer *t = runtime_state().timer_list; t; t = t->next) {
    Eventspace *owner = t->GetEventspace();
    if (owner && owner->ready) return t;
  }
  return nullptr;
}

void stop_eventspace_timers(Eventspace *es) {
  for (TolvinTimer *t = runtime_state().timer_list, *next; t; t = next) {
    // Stop clears the timer's links, so the successor is read first.
    next = t->next;
    if (t->GetEventspace() == es) t->Stop();
  }
}

int eventspace_has_timer(Eventspace *es) {
  for (TolvinTimer *t = runtime_state().timer_list; t; t = t->next)
    if (t->GetEventspace() == es) return 1;
  return 0;
}

namespace {

/* A timer whose notification is a native function and its data. */
class CallbackTimer : public TolvinTimer {
 public:
  CallbackTimer(Eventspace *es, void (*f)(void *), void *d) : TolvinTimer(es), notify(f), data(d) {}
  void Notify() override { notify(data); }
  void (*notify)(void *);
  void *data;
};

}  // namespace

nyTimer *runtime::make_callback_timer(nyWindowBase *window, void (*notify)(void *), void *data) {
  Eventspace *es = nullptr;
  for (nyWindowBase *w = window; w && !es; w = w->GetParent()) es = stored_eventspace(w);
  return new CallbackTimer(es ? es : eventspace_of(nullptr), notify, data);
}
