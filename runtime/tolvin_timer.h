/* The runtime's timer: one list of running timers ordered by expiry (later
   timers with an equal expiry after earlier ones), each fired in the
   eventspace that was current when it was made. Expiries are 64-bit
   milliseconds, so the order holds however long the process runs.

   A timer is stopped (interval -1, unlinked) or running (linked, interval
   at least 1). Firing unlinks it; a periodic timer re-arms itself after its
   notification, counting from the end of it. */
#ifndef RUNTIME_TOLVIN_TIMER_H
#define RUNTIME_TOLVIN_TIMER_H

#include <stdint.h>

#include "scheme.h"
#include "toolkit/windows/timer.h"

struct Eventspace;
class nyWindowBase;

/* one_shot: 1 one-shot, 0 periodic, -1 while its notification runs;
   interval: milliseconds, -1 when stopped. */
class TolvinTimer : public nyTimer {
 public:
  /* Fires in the current eventspace, or in the one given. */
  TolvinTimer();
  explicit TolvinTimer(Eventspace *es);
  ~TolvinTimer() override;
  /* Answers 0 and changes nothing when the timer is running. An interval
     of 0 or less becomes 1. */
  int Start(int milliseconds, int one_shot) override;
  void Stop() override;
  Eventspace *GetEventspace() const { return *eventspace_cell; }

  uint64_t expiry;
  Eventspace **eventspace_cell; /* pointer-free cell: a weak link, so a timer does not keep its eventspace */
  TolvinTimer *next, *prev;

  bool linked() const;
};

/* The millisecond clock of expiries; tests replace it. */
extern uint64_t (*timer_clock)(void);
uint64_t system_timer_clock(void);

/* The first timer of the eventspace (any ready eventspace when null) whose
   expiry is not after now; null when none is due. */
TolvinTimer *find_due_timer(Eventspace *es);
/* The first timer whose eventspace is ready, due or not. */
TolvinTimer *first_ready_timer(void);
void unlink_timer(TolvinTimer *t);
/* Notifies an unlinked timer under its own escape point and re-arms a
   periodic one that its notification neither stopped nor restarted. */
void fire_timer(TolvinTimer *t);
void stop_eventspace_timers(Eventspace *es);

namespace runtime {
nyTimer *make_callback_timer(nyWindowBase *window, void (*notify)(void *), void *data);
}  // namespace runtime
int eventspace_has_timer(Eventspace *es);

#endif
