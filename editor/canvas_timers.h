/* The editor's timers: caret blinking, cursor updates, automatic drag
   scrolling and the end of a timed flash. Each rides on a timer of the
   runtime's one list, fired in the handler of the eventspace of the
   window it serves, and does nothing once its target let it go. */
#ifndef EDITOR_CANVAS_TIMERS_H
#define EDITOR_CANVAS_TIMERS_H

#include "toolkit/windows/timer.h"

class nyMediaCanvas;
class nyCanvasMediaAdmin;
class nyMouseEvent;
class nyWindowBase;

class nyCanvasTimer : public nyTimer {
 public:
  /* Fires in the eventspace of the window's frame or dialog box; in the
     current eventspace when the window is null. */
  explicit nyCanvasTimer(nyWindowBase *window = nullptr);
  int Start(int milliseconds, int one_shot) override;
  void Stop() override;
  int Interval() override;
  bool Running() const { return running; }

  nyTimer *clock;  // the runtime's timer that calls back into this one
  bool running;    // started, and since then neither stopped here nor fired (one-shot)
};

class nyBlinkTimer : public nyCanvasTimer {
 public:
  explicit nyBlinkTimer(nyMediaCanvas *c);
  void Notify() override;
  nyMediaCanvas *canvas;
};

class nyCursorUpdateTimer : public nyCanvasTimer {
 public:
  explicit nyCursorUpdateTimer(nyCanvasMediaAdmin *a);
  void Notify() override;
  nyCanvasMediaAdmin *admin;
};

class nyAutoDragTimer : public nyCanvasTimer {
 public:
  nyAutoDragTimer(nyMediaCanvas *c, nyMouseEvent *e);
  void Notify() override;
  nyMediaCanvas *canvas;
  nyMouseEvent *event;  // a copy of the drag
};

#endif
