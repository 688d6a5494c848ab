/* The interface through which an editor reaches the view that shows it:
   a canvas, an editor snip, or a Scheme implementation. */
#ifndef EDITOR_MEDIA_ADMIN_H
#define EDITOR_MEDIA_ADMIN_H

#include "toolkit/draw/object.h"

class nyDC;
class nyWindowBase;

class nyMediaAdmin : public nyObject {
 public:
  nyMediaAdmin();
  /* 1: a canvas admin alone on its editor; -1: a canvas admin otherwise;
     0: any other admin. */
  int standard;

  virtual nyDC *GetDC(float *x, float *y) = 0;
  virtual void GetView(float *x, float *y, float *w, float *h, bool full) = 0;
  virtual bool ScrollTo(float x, float y, float w, float h, bool refresh, int bias) = 0;
  virtual void GrabCaret(int distance) = 0;
  virtual void Resized(bool redraw_now) = 0;
  virtual void NeedsUpdate(float x, float y, float w, float h) = 0;
  virtual void UpdateCursor() = 0;
  virtual void GetMaxView(float *x, float *y, float *w, float *h, bool full) = 0;
  virtual bool IsRefreshDelayed() = 0;
  virtual bool PopupMenu(void *menu, float x, float y) = 0;
  /* The window that shows the view, or null when the view is no window
     of its own (an editor snip's, a Scheme admin's). */
  virtual nyWindowBase *GetWindow() { return nullptr; }
};

#endif
