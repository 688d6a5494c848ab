/* An admin that shows an editor in a memory context over a bitmap: a
   view of fixed size at a scroll origin, and every update drawn at once,
   with the caret state of a focused view unless the test sets another.
   Tests read its pixels. */
#ifndef EDITOR_TESTS_DISPLAY_ADMIN_H
#define EDITOR_TESTS_DISPLAY_ADMIN_H

#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/memory_dc.h"

class DisplayAdmin : public nyMediaAdmin {
 public:
  DisplayAdmin(nyMediaBuffer *e, int w, int h) : editor(e), width(w), height(h), dc(new nyMemoryDC()) {
    standard = 1;
    bitmap = new nyBitmap(w, h, 0);
    dc->SetBitmap(bitmap);
    e->SetAdmin(this);
  }
  nyDC *GetDC(float *x, float *y) override {
    if (x) *x = origin_x;
    if (y) *y = origin_y;
    return dc;
  }
  void GetView(float *x, float *y, float *w, float *h, bool) override {
    if (x) *x = origin_x;
    if (y) *y = origin_y;
    if (w) *w = width;
    if (h) *h = height;
  }
  bool ScrollTo(float, float y, float, float h, bool refresh, int) override {
    scrolls++;
    float old = origin_y;
    if (y + h > origin_y + height)
      origin_y = y + h - height;
    else if (y < origin_y)
      origin_y = y;
    if (origin_y == old) return false;
    if (refresh) editor->Refresh(origin_x, origin_y, width, height, caret_state);
    return true;
  }
  void GrabCaret(int) override {}
  void Resized(bool) override { resized++; }
  void NeedsUpdate(float x, float y, float w, float h) override {
    updates++;
    editor->Refresh(x, y, w, h, caret_state);
  }
  void UpdateCursor() override {}
  void GetMaxView(float *x, float *y, float *w, float *h, bool full) override { GetView(x, y, w, h, full); }
  bool IsRefreshDelayed() override { return false; }
  bool PopupMenu(void *, float, float) override { return false; }

  /* True when the pixel at view coordinates is black. */
  bool Black(float x, float y) {
    nyColour *c = new nyColour;
    dc->GetPixel(x, y, c);
    return c->red == 0 && c->green == 0 && c->blue == 0;
  }
  bool White(float x, float y) {
    nyColour *c = new nyColour;
    dc->GetPixel(x, y, c);
    return c->red == 255 && c->green == 255 && c->blue == 255;
  }

  nyMediaBuffer *editor;
  int width, height;
  float origin_x = 0, origin_y = 0;
  nyMemoryDC *dc;
  nyBitmap *bitmap;
  int resized = 0, updates = 0, scrolls = 0;
  int caret_state = 2;  // what updates are drawn with: 2 focused, 1 not
};

#endif
