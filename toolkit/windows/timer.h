/* nyTimer: the abstract timer whose start and stop the runtime implements.
   Timers register no collector cleanup: their owners stop them. */
#ifndef TOOLKIT_WINDOWS_TIMER_H
#define TOOLKIT_WINDOWS_TIMER_H

#include "toolkit/draw/object.h"

class nyTimer : public nyObject {
 public:
  nyTimer() : nyObject(false) { type_number = nyTYPE_TIMER; }

  /* 0 when the timer was already running. */
  virtual int Start(int milliseconds, int one_shot) = 0;
  virtual void Stop() = 0;
  virtual void Notify() {}
  virtual int Interval() { return interval; }

  int one_shot = 0;
  int interval = 0; /* milliseconds */
};

#endif
