/* The inner editor's admin of an editor snip: requests of the inner
   editor moved by the snip's margins and passed to the snip's admin. */
#include "editor/editor_snip_admin.h"

#include "editor/editor_snip.h"
#include "editor/editor_types.h"
#include "editor/media_buffer.h"
#include "editor/snip_admin.h"
#include "gc.h"

// Stands between an inner editor and the admin of the snip that shows it: positions in requests
// are moved outward by the left and top margins, and the view comes back moved inward. The snip
// sets a drawing context and origin through SetState around a forwarded call; GetDC prefers these
// and otherwise asks the outer admin. That admin is looked up anew for each request. Without one,
// requests do nothing and answers are null, zero or false, except that refreshing counts as
// delayed.
static float max0(float v) { return v > 0 ? v : 0; }
static float min_of(float a, float b) { return a < b ? a : b; }
static float max_of(float a, float b) { return a > b ? a : b; }

nyMediaSnipMediaAdmin::nyMediaSnipMediaAdmin(nyMediaSnip *s) : snip(s), valid(0), state_x(0), state_y(0) {
  nySetType(this, nyTYPE_MEDIA_SNIP_MEDIA_ADMIN);
  // The collector does not scan this cell, so the admin does not keep a context alive; the link is
  // there to have the cell cleared once the context is collected.
  dc_cell = static_cast<void **>(GC_alloc_ptrfree(sizeof(void *)));
  *dc_cell = nullptr;
  GC_general_register_disappearing_link(dc_cell, nullptr);
}

nyMediaSnipMediaAdmin::DrawingState nyMediaSnipMediaAdmin::GetState() const {
  return DrawingState{valid, state_x, state_y, static_cast<nyDC *>(*dc_cell)};
}

void nyMediaSnipMediaAdmin::SetState(const DrawingState &s) {
  valid = s.valid;
  state_x = s.x;
  state_y = s.y;
  *dc_cell = s.dc;
}

nySnipAdmin *nyMediaSnipMediaAdmin::SnipAdmin() const { return snip ? snip->GetAdmin() : nullptr; }

nyDC *nyMediaSnipMediaAdmin::GetDC(float *x, float *y) {
  nyDC *dc = static_cast<nyDC *>(*dc_cell);
  if (valid && dc) {
    // The offset is the negated origin: a state_x of 105 gives -105.
    if (x) *x = -state_x;
    if (y) *y = -state_y;
    return dc;
  }
  if (x) *x = 0;
  if (y) *y = 0;
  nySnipAdmin *a = SnipAdmin();
  return a ? a->GetDC() : nullptr;
}

void nyMediaSnipMediaAdmin::GetView(float *x, float *y, float *w, float *h, bool full) {
  float vx = 0, vy = 0, vw = 0, vh = 0;
  if (nySnipAdmin *a = SnipAdmin()) {
    // The full view is passed on as it is, without moving it by the margins.
    if (full) {
      a->GetView(&vx, &vy, &vw, &vh, nullptr);
    } else {
      float X = 0, Y = 0, W = 0, H = 0;
      a->GetView(&X, &Y, &W, &H, snip);
      float lm = snip->left_margin, tm = snip->top_margin;
      float rm = snip->right_margin, bm = snip->bottom_margin;
      vx = max0(X - lm);
      vy = max0(Y - tm);
      if (W != 0 || H != 0) {
        float sw = 0, sh = 0;
        nyDC *dc = valid ? static_cast<nyDC *>(*dc_cell) : nullptr;
        if (!dc) dc = a->GetDC();
        // GetExtent sets this admin's state for its own run and puts it back, so a forwarded call
        // under way is not disturbed.
        if (dc) snip->GetExtent(dc, 0, 0, &sw, &sh, nullptr, nullptr, nullptr, nullptr);
        // The part of the view over the inner editor, which spans
        // [margin, extent - far margin) in the snip's coordinates.
        vw = max0(min_of(X + W, sw - rm) - max_of(X, lm));
        // Worked for the width: margins of 5, an extent of 110, X 20 and W 200 give 105 - 20 = 85,
        // with vx at 15.
        vh = max0(min_of(Y + H, sh - bm) - max_of(Y, tm));
      }
    }
  }
  if (x) *x = vx;
  if (y) *y = vy;
  if (w) *w = vw;
  if (h) *h = vh;
}

void nyMediaSnipMediaAdmin::GetMaxView(float *x, float *y, float *w, float *h, bool full) { GetView(x, y, w, h, full); }

bool nyMediaSnipMediaAdmin::ScrollTo(float x, float y, float w, float h, bool refresh, int bias) {
  nySnipAdmin *a = SnipAdmin();
  return a && a->ScrollTo(snip, x + snip->left_margin, y + snip->top_margin, w, h, refresh, bias);
}

void nyMediaSnipMediaAdmin::GrabCaret(int distance) {
  if (nySnipAdmin *a = SnipAdmin()) a->SetCaretOwner(snip, distance);
}

void nyMediaSnipMediaAdmin::Resized(bool redraw_now) {
  if (nySnipAdmin *a = SnipAdmin()) a->Resized(snip, redraw_now);
}

void nyMediaSnipMediaAdmin::NeedsUpdate(float x, float y, float w, float h) {
  if (nySnipAdmin *a = SnipAdmin()) a->NeedsUpdate(snip, x + snip->left_margin, y + snip->top_margin, w, h);
}

void nyMediaSnipMediaAdmin::UpdateCursor() {
  if (nySnipAdmin *a = SnipAdmin()) a->UpdateCursor();
}

bool nyMediaSnipMediaAdmin::PopupMenu(void *menu, float x, float y) {
  nySnipAdmin *a = SnipAdmin();
  return a && a->PopupMenu(menu, snip, x + snip->left_margin, y + snip->top_margin);
}

bool nyMediaSnipMediaAdmin::IsRefreshDelayed() {
  nySnipAdmin *a = SnipAdmin();
  if (!a) return true;
  // Only an admin of this type is asked for its editor, and the question then moves outward; any
  // other kind counts as not delayed.
  if (nyGetType(a) != nyTYPE_MEDIA_SNIP_ADMIN) return false;
  nyMediaBuffer *outer = a->GetEditor();
  return outer ? outer->IsRefreshDelayed() : true;
}
