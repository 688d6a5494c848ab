/* The editor canvas's timers: caret blinking, cursor updates and
   automatic drag scrolling. Each is a one-shot thread timer of the
   platform; a running timer is held in a registered table, so the
   collector keeps it while the platform may still call it, and each does
   nothing once its target let it go. */
#ifndef EDITOR_CANVAS_TIMERS_H
#define EDITOR_CANVAS_TIMERS_H

#include "toolkit/windows/timer.h"

class nyMediaCanvas;
class nyCanvasMediaAdmin;
class nyMouseEvent;

class nyCanvasTimer : public nyTimer {
 public:
  int Start(int milliseconds, int one_shot) override;
  void Stop() override;
  bool Running() const { return id != 0; }
  unsigned id = 0;  // the platform's timer id while running
};

class nyBlinkTimer : public nyCanvasTimer {
 public:
  explicit nyBlinkTimer(nyMediaCanvas *c) : canvas(c) {}
  void Notify() override;
  nyMediaCanvas *canvas;
};

class nyCursorUpdateTimer : public nyCanvasTimer {
 public:
  explicit nyCursorUpdateTimer(nyCanvasMediaAdmin *a) : admin(a) {}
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
