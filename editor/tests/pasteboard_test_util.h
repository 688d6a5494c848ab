/* What the pasteboard tests share: a box snip of a given size that draws
   itself filled (and may accept resizing), its snip class, the display
   admin with what these tests read of it, and synthetic mouse events. */
#ifndef EDITOR_TESTS_PASTEBOARD_TEST_UTIL_H
#define EDITOR_TESTS_PASTEBOARD_TEST_UTIL_H

#include <string>

#include "editor/editor_stream.h"
#include "editor/media_admin.h"
#include "editor/media_pasteboard.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/snip_class_list.h"
#include "editor/tests/display_admin.h"
#include "editor/toolkit_glue.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"
#include "toolkit/windows/event.h"

class BoxSnipClass;
BoxSnipClass *box_class();

/* A w x h box; with resizable it takes the sizes it is given. */
class BoxSnip : public nySnip {
 public:
  BoxSnip(float width, float height, bool can_resize = true);
  void GetExtent(nyDC *, float, float, float *pw, float *ph, float *d, float *s, float *l, float *r) override
  {
    measures++;
    if (pw) *pw = w;
    if (ph) *ph = h;
    for (float *p : {d, s, l, r})
      if (p) *p = 0;
  }
  void Draw(nyDC *dc, float x, float y, float, float, float, float, float, float, int) override
  {
    dc->SetBrush(nyFindBrush(nyFindColour(colour), nySOLID));
    dc->SetPen(nyFindPen(nyFindColour(colour), 1, nyTRANSPARENT));
    dc->DrawRectangle(x, y, w, h);
  }
  bool Resize(float nw, float nh) override
  {
    if (!resizable) return false;
    w = nw;
    h = nh;
    if (admin) admin->Resized(this, true);
    return true;
  }
  nySnip *Copy() override
  {
    BoxSnip *c = new BoxSnip(w, h, resizable);
    CopySettingsTo(c);
    c->colour = colour;
    return c;
  }
  void Write(nyEditorStreamOut *out) override { out->Put(w)->Put(h)->Put(static_cast<long>(resizable)); }
  float w, h;
  bool resizable;
  const char *colour = "BLACK";
  int measures = 0;
};

class BoxSnipClass : public nySnipClass {
 public:
  BoxSnipClass() { SetClassname("test:box"); }
  nySnip *Read(nyEditorStreamIn *in) override
  {
    float w = 0, h = 0;
    long r = 0;
    in->Get(&w)->Get(&h)->Get(&r);
    return in->IsOk() ? new BoxSnip(w, h, r != 0) : nullptr;
  }
};

inline BoxSnip::BoxSnip(float width, float height, bool can_resize) : w(width), h(height), resizable(can_resize)
{
  snipclass = box_class();
}

/* The class, made and added to the current snip-class list once. */
inline BoxSnipClass *box_class()
{
  static BoxSnipClass **made = nullptr;
  if (!made) {
    made = static_cast<BoxSnipClass **>(GC_native_new(sizeof(BoxSnipClass *)));
    GC_add_root(*made);
    *made = new BoxSnipClass();
    get_the_snip_class_list()->Add(*made);
  }
  return *made;
}

/* The test display admin that also tells the last update it was asked
   for, draws with a chosen caret state and counts cursor updates. */
class BoardAdmin : public DisplayAdmin {
 public:
  using DisplayAdmin::DisplayAdmin;
  void NeedsUpdate(float x, float y, float w, float h) override
  {
    updates++;
    last_update = std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + " " +
                  std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
    editor->Refresh(x, y, w, h, caret_mode);
  }
  void UpdateCursor() override { cursor_updates++; }

  /* The colour at view coordinates as 0xRRGGBB. */
  int Pixel(float x, float y)
  {
    nyColour *c = new nyColour;
    dc->GetPixel(x, y, c);
    return (c->red << 16) | (c->green << 8) | c->blue;
  }

  int caret_mode = 2;
  int cursor_updates = 0;
  std::string last_update;
};

/* A mouse event at view coordinates. */
inline nyMouseEvent *mouse(int type, float x, float y, bool left_held = false, bool shift = false, long time = 0)
{
  nyMouseEvent *e = new nyMouseEvent(type);
  e->x = x;
  e->y = y;
  e->left_down = left_held || type == nyEVENT_LEFT_DOWN;
  e->shift_down = shift;
  e->time_stamp = time;
  return e;
}

#endif
