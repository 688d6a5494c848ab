/* The part of a drawing context's state that an editor's redraw changes,
   saved on the stack before drawing into the admin's context and put back
   after it. */
#ifndef EDITOR_SAVED_CONTEXT_H
#define EDITOR_SAVED_CONTEXT_H

#include "toolkit/draw/dc.h"

class nySavedContext {
 public:
  explicit nySavedContext(nyDC *d)
      : dc(d), region(d->GetClippingRegion()), brush(d->GetBrush()), pen(d->GetPen()), font(d->GetFont()),
        fg(d->GetTextForeground()), bg(d->GetTextBackground()) {}
  /* The clipping region as it was; the other objects when there were any. */
  void Restore() {
    dc->SetClippingRegion(region);
    if (brush) dc->SetBrush(brush);
    if (pen) dc->SetPen(pen);
    if (font) dc->SetFont(font);
    if (fg) dc->SetTextForeground(fg);
    if (bg) dc->SetTextBackground(bg);
  }

 private:
  nyDC *dc;
  nyRegion *region;
  nyBrush *brush;
  nyPen *pen;
  nyFont *font;
  nyColour *fg, *bg;
};

#endif
