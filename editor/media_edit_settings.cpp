/* Text editor display settings that reach every line: tab stops, styles
   changed in the style list, and boxes of the view to draw again. */
#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "toolkit/draw/bitmap.h"

// Stores display settings and marks what must be measured, wrapped or drawn again, leaving the
// work itself to later layout and refresh. SetTabs keeps the caller's array rather than a copy, so
// it must stay valid while in use, and a width below 1 becomes 20. StyleHasChanged is called once
// for a changed style and then with null, and only the null call asks for the redraw.
void nyMediaEdit::SetTabs(float *stops, int count, float width, bool in_units) {
  if (State(nyEDIT_FLOW_LOCKED)) return;
  tabs = stops;
  tab_count = stops ? count : 0;
  tab_width = width >= 1 ? width : 20.0f;
  display_flags = in_units ? display_flags | nyDISPLAY_TABS_IN_UNITS : display_flags & ~nyDISPLAY_TABS_IN_UNITS;
  SizeCacheInvalid();
  SetState(nyEDIT_CHANGED, true);
  redraw.refresh_all = true;
  need_refresh(0, -1);
}

void nyMediaEdit::StyleHasChanged(nyStyle *style) {
  if (State(nyEDIT_READ_LOCKED)) return;
  if (!style) {
    // The style list's closing call: one redraw for all its changes.
    SetState(nyEDIT_CHANGED, true);
    redraw.refresh_all = true;
    need_refresh(0, -1);
    return;
  }
  // The earlier lock states are remembered because the call may come while either lock is already
  // held, and clearing it at the end would then release someone else's lock.
  bool was_flow = State(nyEDIT_FLOW_LOCKED), was_write = State(nyEDIT_WRITE_LOCKED);
  SetState(nyEDIT_FLOW_LOCKED, true);
  SetState(nyEDIT_WRITE_LOCKED, true);
  for (nySnip *s = first_snip; s; s = s->next) {
    if (s->style != style) continue;
    s->style = style;
    s->SizeCacheInvalid();
    nyMediaLine *line = s->line;
    if (!line) continue;
    line->mark_measure();
    if (max_width >= 0) {
      line->mark_wrap();
      nyMediaLine *before = line->prev;
      // A changed width may let words move back to the line before, so that line is wrapped again
      // too, unless a hard newline fixes the break between them.
      if (before && !(before->last_snip && (before->last_snip->GetFlags() & SNIP_HARD_NEWLINE))) before->mark_wrap();
    }
  }
  SetState(nyEDIT_FLOW_LOCKED, was_flow);
  SetState(nyEDIT_WRITE_LOCKED, was_write);
  SetState(nyEDIT_SNIP_SIZES_INVALID, true);
  SetState(nyEDIT_GRAPHICS_INVALID, true);
}

void nyMediaEdit::InvalidateBitmapCache(float x, float y, float w, float h) {
  // A negative width or height reaches to the editor's full extent, not to a distance from x or y.
  float right = w < 0 ? total_width : x + w;
  float bottom = h < 0 ? total_height : y + h;
  add_refresh_box(x, y, right, bottom);
  refresh_requested();
}

nyBitmap *nyMediaEdit::SetAutowrapBitmap(nyBitmap *bitmap) {
  if (State(nyEDIT_FLOW_LOCKED)) return nullptr;
  nyBitmap *old = autowrap_bitmap;
  float old_width = autowrap_bitmap_width;
  autowrap_bitmap = bitmap;
  autowrap_bitmap_width = bitmap ? bitmap->GetWidth() : 0;
  if (max_width > 0) {
    // The old bitmap's width is added back, and the new one is already stored when SetMaxWidth
    // runs. With max_width 100 and an old bitmap 12 wide, the call passes 112.
    SetMaxWidth(old_width + max_width);
  }
  return old;
}
