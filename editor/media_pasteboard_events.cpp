/* The pasteboard's interaction: routing mouse and key events to the
   snip that owns the caret or to the default handling, clicks and
   shift-clicks, the rubber band, moving the selection and resizing a
   snip by one of its eight handles, double clicks, the arrow and delete
   keys, and the cursor. Interaction hooks may change the pasteboard; the
   steps look their snips up again after each hook. */
#include <cmath>

#include "editor/keymap.h"
#include "editor/media_admin.h"
#include "editor/media_pasteboard.h"
#include "editor/media_pasteboard_internal.h"
#include "editor/snip.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/event.h"

namespace {

/* A press; the platform reports a second quick press as a double click. */
bool is_press(nyMouseEvent *e) { return e->ButtonDown(-1) || e->ButtonDClick(-1); }

const float kHandleBefore = 2, kHandleAfter = 3;  // a handle covers 5 x 5 units around its point

/* The click interval of an editor without a keymap: a keymap's default. */
int default_click_interval() {
  static int interval = -1;
  if (interval < 0) interval = (new nyKeymap())->GetDoubleClickInterval();
  return interval;
}

float max_of(float a, float b) { return a > b ? a : b; }

/* An edge at `start` of `extent` units where the hooks put it, or
   `old` when no box could lie there: a start or a far edge that is not
   finite (an infinite answer, or one that overflows a float). */
float kept_edge(float start, float extent, float old) {
  return std::isfinite(start) && std::isfinite(start + extent) ? start : old;
}

/* A size the hooks answered, or `old` when the far edge from `start`
   would not be finite. */
float kept_size(float size, float start, float old) {
  return std::isfinite(size) && std::isfinite(start + size) ? size : old;
}
float min_of(float a, float b) { return a < b ? a : b; }

}  // namespace

/* --------------------------------------------------------------- routing */

void nyMediaPasteboard::OnEvent(nyMouseEvent *e) {
  if (!admin) return;
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  float x = e->x + ox, y = e->y + oy;
  nySnip *target = is_press(e) ? FindSnip(x, y) : caret_snip;
  nySnipLocation *loc = LocationOf(caret_snip);
  if (caret_snip && target == caret_snip && loc) {
    caret_snip->OnEvent(dc, loc->x - ox, loc->y - oy, loc->x, loc->y, e);
    return;
  }
  OnLocalEvent(e);
}

void nyMediaPasteboard::OnChar(nyKeyEvent *e) {
  if (!admin) return;
  nySnipLocation *loc = LocationOf(caret_snip);
  if (caret_snip && loc) {
    float ox = 0, oy = 0;
    nyDC *dc = admin->GetDC(&ox, &oy);
    caret_snip->OnChar(dc, loc->x - ox, loc->y - oy, loc->x, loc->y, e);
    return;
  }
  OnLocalChar(e);
}

void nyMediaPasteboard::OnDefaultChar(nyKeyEvent *e) {
  if (!admin) return;
  switch (e->KeyCode()) {
    case 8:
    case 127: Delete(); break;
    case 315: Move(-1, 0); break;
    case 316: Move(0, -1); break;
    case 317: Move(1, 0); break;
    case 318: Move(0, 1); break;
    default: break;
  }
}

nyCursor *nyMediaPasteboard::AdjustCursor(nyMouseEvent *e) {
  if (!admin) return nullptr;
  if (custom_cursor && (flags & nyBUFFER_CUSTOM_CURSOR_OVERRIDES)) return custom_cursor;
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (nySnipLocation *loc = LocationOf(caret_snip)) {
    float x = e->x + ox, y = e->y + oy;
    if (e->Dragging() || FindSnip(x, y) == caret_snip)
      if (nyCursor *c = caret_snip->AdjustCursor(dc, loc->x - ox, loc->y - oy, loc->x, loc->y, e)) return c;
  }
  if (custom_cursor) return custom_cursor;
  return nyStock.standard_cursor;
}

void nyMediaPasteboard::OnDoubleClick(nySnip *snip, nyMouseEvent *) {
  if (!(snip->GetFlags() & SNIP_HANDLES_EVENTS)) return;
  NoSelected();
  SetCaretOwner(snip, 0);
}

void nyMediaPasteboard::InteractiveAdjustMouse(float *x, float *y) {
  if (*x < 0) *x = 0;
  if (*y < 0) *y = 0;
}

void nyMediaPasteboard::InteractiveAdjustMove(nySnip *, float *x, float *y) {
  if (*x < 0) *x = 0;
  if (*y < 0) *y = 0;
}

/* ------------------------------------------------------- default handling */

void nyMediaPasteboard::OnDefaultEvent(nyMouseEvent *e) {
  if (!admin) return;
  float ox = 0, oy = 0;
  admin->GetDC(&ox, &oy);
  float x = e->x + ox, y = e->y + oy;
  // an adjusted place that is not finite leaves the mouse where it is
  float ax = x, ay = y;
  InteractiveAdjustMouse(&ax, &ay);
  if (std::isfinite(ax)) x = ax;
  if (std::isfinite(ay)) y = ay;
  bool press = is_press(e), drag = e->Dragging();
  if (press || e->ButtonUp(-1) || (e->Moving() && !drag)) {
    keep_size = false;
    EndInteraction(e);
  }
  if (press || (drag && !dragging && !rubber_band)) {
    BeginInteraction(e, x, y);
  } else if (dragable && drag) {
    if (rubber_band) {
      DrawRubberBand(start_x, start_y, last_x - start_x, last_y - start_y);
      DrawRubberBand(start_x, start_y, x - start_x, y - start_y);
    } else if (resizing_snip) {
      ResizeStep(x, y);
    } else if (dragging) {
      MoveStep(x, y);
    }
    last_x = x;
    last_y = y;
  }
}

void nyMediaPasteboard::EndInteraction(nyMouseEvent *e) {
  if (dragging && resizing_snip) {
    nySnip *snip = resizing_snip;
    BeginEditSequence();
    if (nySnipLocation *loc = LocationOf(snip)) {
      // Back to the box of the press, unrecorded; then one recorded step.
      RedrawLocation(loc);
      if (size_dx < 0 || size_dy < 0) MoveLocation(loc, orig_x, orig_y);
      snip->Resize(orig_w, orig_h);
    }
    dragging = false;
    ResizeStep(last_x, last_y);
    EndEditSequence();
    AfterInteractiveResize(snip);
    resizing_snip = nullptr;
  } else if (dragging) {
    BeginEditSequence();
    // Each snip goes back to where the drag began, unrecorded, keeping
    // where it was dropped in its start fields; then one recorded move.
    for (nySnip *s = first_snip; s; s = s->next) {
      nySnipLocation *loc = LocationOf(s);
      if (!loc || !loc->selected) continue;
      RedrawLocation(loc);
      float dropped_x = loc->x, dropped_y = loc->y;
      MoveLocation(loc, loc->start_x, loc->start_y);
      loc->start_x = dropped_x;
      loc->start_y = dropped_y;
    }
    dragging = false;
    for (nySnip *s = first_snip; s;) {
      nySnip *next = s->next;
      nySnipLocation *loc = LocationOf(s);
      if (loc && loc->selected) MoveTo(s, loc->start_x, loc->start_y);
      s = next;
    }
    EndEditSequence();
    AfterInteractiveMove(e);
  }
  if (rubber_band) {
    rubber_band = false;
    DrawRubberBand(start_x, start_y, last_x - start_x, last_y - start_y);
    AddSelected(start_x, start_y, last_x - start_x, last_y - start_y);
    UpdateNeeded(0, 0, -1, -1);
  }
}

void nyMediaPasteboard::BeginInteraction(nyMouseEvent *e, float x, float y) {
  bool press = is_press(e);
  nySnip *snip = FindSnip(x, y);
  if (!dragable) {
    SetCaretOwner(snip, 0);
    return;
  }
  if (snip) {
    nySnipLocation *loc = LocationOf(snip);
    if (loc->needs_resize) UpdateExtent();
    orig_x = loc->x, orig_y = loc->y, orig_w = loc->w, orig_h = loc->h;
    bool start = true;
    if (!loc->selected) {
      if (!e->ShiftDown()) {
        NoSelected();
        SetCaretOwner(nullptr, 0);
      }
      AddSelected(snip);
    } else {
      int interval = keymap ? keymap->GetDoubleClickInterval() : default_click_interval();
      long gap = e->time_stamp - last_click_time;
      int dx, dy;
      if (press && (gap < 0 ? -gap : gap) < interval) {
        OnDoubleClick(snip, e);
        start = false;
      } else if (LocationOf(snip) && FindHandle(LocationOf(snip), x, y, &dx, &dy)) {
        resizing_snip = snip;
        size_dx = dx;
        size_dy = dy;
      }
    }
    if (start) InteractiveStart(e);
    if (press) last_click_time = e->time_stamp;
  } else {
    if (!e->ShiftDown()) {
      NoSelected();
      SetCaretOwner(nullptr, 0);
    }
    rubber_band = true;
  }
  start_x = last_x = x;
  start_y = last_y = y;
}

void nyMediaPasteboard::InteractiveStart(nyMouseEvent *e) {
  if (resizing_snip) {
    nySnip *snip = resizing_snip;
    if (!CanInteractiveResize(snip)) {
      resizing_snip = nullptr;
      return;
    }
    OnInteractiveResize(snip);
    if (resizing_snip != snip || !LocationOf(snip)) {
      resizing_snip = nullptr;
      return;
    }
  } else {
    if (!CanInteractiveMove(e)) return;
    OnInteractiveMove(e);
  }
  dragging = keep_size = true;
  for (nySnip *s = first_snip; s; s = s->next) {
    nySnipLocation *loc = LocationOf(s);
    if (loc && loc->selected) {
      loc->start_x = loc->x;
      loc->start_y = loc->y;
    }
  }
}

void nyMediaPasteboard::MoveStep(float x, float y) {
  BeginEditSequence();
  for (nySnip *s = first_snip; s;) {
    nySnip *next = s->next;
    nySnipLocation *loc = LocationOf(s);
    if (loc && loc->selected) {
      float nx = x - start_x + loc->start_x, ny = y - start_y + loc->start_y;
      InteractiveAdjustMove(s, &nx, &ny);
      MoveTo(s, kept_edge(nx, loc->w, loc->x), kept_edge(ny, loc->h, loc->y));
    }
    s = next;
  }
  EndEditSequence();
}

void nyMediaPasteboard::ResizeStep(float x, float y) {
  nySnip *snip = resizing_snip;
  if (!snip) return;
  float w = max_of((x - start_x) * size_dx + orig_w, 0);
  float h = max_of((y - start_y) * size_dy + orig_h, 0);
  InteractiveAdjustResize(snip, &w, &h);
  nySnipLocation *loc = LocationOf(snip);
  if (!loc) return;
  w = kept_size(max_of(w, 0), orig_x, loc->w);
  h = kept_size(max_of(h, 0), orig_y, loc->h);
  // The edge opposite the handle stays where it was.
  float nx = size_dx < 0 ? orig_w - w + orig_x : orig_x;
  float ny = size_dy < 0 ? orig_h - h + orig_y : orig_y;
  if (!std::isfinite(nx) || !std::isfinite(ny)) return;
  BeginEditSequence();
  if (Resize(snip, w, h) && (size_dx < 0 || size_dy < 0)) MoveTo(snip, nx, ny);
  EndEditSequence();
}

/* ------------------------------------------------- handles and the band */

bool nyMediaPasteboard::FindHandle(nySnipLocation *loc, float px, float py, int *dx, int *dy) {
  const float xs[3] = {loc->x, loc->hm, loc->r}, ys[3] = {loc->y, loc->vm, loc->b};
  for (int col = 0; col < 3; col++) {
    for (int row = 0; row < 3; row++) {
      if (col == 1 && row == 1) continue;
      float cx = xs[col], cy = ys[row];
      if (cx - kHandleBefore <= px && px <= cx + kHandleAfter && cy - kHandleBefore <= py && py <= cy + kHandleAfter) {
        *dx = col - 1;
        *dy = row - 1;
        return true;
      }
    }
  }
  return false;
}

void nyMediaPasteboard::DrawRubberBand(float x, float y, float w, float h) {
  if ((w == 0 && h == 0) || !admin) return;
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  float vx = 0, vy = 0, vw = 0, vh = 0;
  admin->GetView(&vx, &vy, &vw, &vh, false);
  float l = max_of(x, vx), t = max_of(y, vy), r = min_of(x + w, vx + vw), b = min_of(y + h, vy + vh);
  if (r < l || b < t) return;
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (!dc) return;
  nyPasteboardDrawing *d = nyThePasteboardDrawing();
  nyPen *pen = dc->GetPen();
  nyBrush *brush = dc->GetBrush();
  dc->SetPen(d->band_pen);
  dc->SetBrush(d->clear_brush);
  dc->DrawRectangle(l - ox, t - oy, r - l, b - t);
  if (pen) dc->SetPen(pen);
  if (brush) dc->SetBrush(brush);
}
