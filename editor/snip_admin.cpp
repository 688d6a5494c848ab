/* The snip admin interface and the standard admin that forwards a snip's
   requests to its editor. */
#include "editor/snip_admin.h"

#include "editor/editor_types.h"
#include "editor/media_admin.h"
#include "editor/media_buffer.h"
#include "editor/snip.h"

// Carries a snip's requests to its editor and, for the view, the cursor and menus, on to the
// editor's own admin. Scrolling, caret, resize, recount, update and release requests first pass
// Owns, so one for a snip that now has another admin is dropped, with false where there is an
// answer. While the editor has no admin, the view is all zeros and the cursor and menu calls do
// nothing.
nySnipAdmin::nySnipAdmin() : nyObject(false) {}

nyMediaAdmin::nyMediaAdmin() : nyObject(false), standard(0) { nySetType(this, nyTYPE_MEDIA_ADMIN); }

nyMediaSnipAdmin::nyMediaSnipAdmin(nyMediaBuffer *e) : editor(e) { nySetType(this, nyTYPE_MEDIA_SNIP_ADMIN); }

bool nyMediaSnipAdmin::Owns(nySnip *s) const { return s && s->GetAdmin() == this; }

nyMediaBuffer *nyMediaSnipAdmin::GetEditor() { return editor; }

nyDC *nyMediaSnipAdmin::GetDC() { return editor->GetDC(); }

void nyMediaSnipAdmin::GetViewSize(float *w, float *h) { GetView(nullptr, nullptr, w, h, nullptr); }

void nyMediaSnipAdmin::GetView(float *x, float *y, float *w, float *h, nySnip *snip) {
  float vx = 0, vy = 0, vw = 0, vh = 0;
  nyMediaAdmin *a = editor->GetAdmin();
  if (snip) {
    float sx = 0, sy = 0, sr = 0, sb = 0;
    // The two calls fetch the snip's top left and bottom right corners in the editor; if either
    // fails, the answer is all zeros.
    if (a && editor->GetSnipLocation(snip, &sx, &sy, false) && editor->GetSnipLocation(snip, &sr, &sb, true)) {
      a->GetView(&vx, &vy, &vw, &vh, false);
      // Cuts the view to the snip, then makes it relative to the snip: a view from 50 to 150 over
      // a snip from 20 to 90 gives x 30 and width 40.
      float left = vx > sx ? vx : sx, top = vy > sy ? vy : sy;
      float right = vx + vw < sr ? vx + vw : sr, bottom = vy + vh < sb ? vy + vh : sb;
      vw = right - left;
      vh = bottom - top;
      vx = left - sx;
      vy = top - sy;
    } else {
      vx = vy = vw = vh = 0;
    }
  } else if (a) {
    a->GetView(&vx, &vy, &vw, &vh, true);
  }
  if (x) *x = vx;
  if (y) *y = vy;
  if (w) *w = vw;
  if (h) *h = vh;
}

bool nyMediaSnipAdmin::ScrollTo(nySnip *s, float x, float y, float w, float h, bool refresh, int bias) {
  return Owns(s) && editor->ScrollTo(s, x, y, w, h, refresh, bias);
}

void nyMediaSnipAdmin::SetCaretOwner(nySnip *s, int distance) {
  if (Owns(s)) editor->SetCaretOwner(s, distance);
}

void nyMediaSnipAdmin::Resized(nySnip *s, bool redraw_now) {
  if (Owns(s)) editor->Resized(s, redraw_now);
}

bool nyMediaSnipAdmin::Recounted(nySnip *s, bool redraw_now) { return Owns(s) && editor->Recounted(s, redraw_now); }

void nyMediaSnipAdmin::NeedsUpdate(nySnip *s, float x, float y, float w, float h) {
  if (Owns(s)) editor->NeedsUpdate(s, x, y, w, h);
}

bool nyMediaSnipAdmin::ReleaseSnip(nySnip *s) { return Owns(s) && editor->ReleaseSnip(s); }

void nyMediaSnipAdmin::UpdateCursor() {
  if (nyMediaAdmin *a = editor->GetAdmin()) a->UpdateCursor();
}

bool nyMediaSnipAdmin::PopupMenu(void *menu, nySnip *s, float x, float y) {
  nyMediaAdmin *a = editor->GetAdmin();
  float sx = 0, sy = 0;
  // x and y are within the snip, so its location is added to get the editor's coordinates.
  if (a && editor->GetSnipLocation(s, &sx, &sy, false)) a->PopupMenu(menu, sx + x, sy + y);
  return false;
}
