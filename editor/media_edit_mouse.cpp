/* The text editor's mouse: clicks give the caret to the snip under the
   mouse (an editor box takes the events from then on) or place the
   selection; drags extend it; clickbacks are tracked while pressed. */
#include "editor/keymap.h"
#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/event.h"

// Routes a mouse event to the snip that owns the caret, to the keymap, or to the default handling
// of selection and clickbacks. OnEvent chooses between the snip and this method, which offers the
// event to the keymap before OnDefaultEvent. A press leaves either dragging with drag_anchor or
// tracked_clickback behind, and the later drag and release events act on those. Adding the offsets
// from GetDC turns event coordinates into the editor's own.
void nyMediaBuffer::OnLocalEvent(nyMouseEvent *e) {
  if (keymap) {
    if (keymap->HandleMouseEvent(nyKeymapObjectOf(this), e)) return;
    if (!e->Moving() || e->ButtonIsDown(nyBUTTON_ANY)) keymap->BreakSequence();
  }
  OnDefaultEvent(e);
}

/* The snip under a press at (x, y), or null between snips. */
nySnip *nyMediaEdit::snip_under(float x, float y) {
  bool on_it = false;
  float how_close = 100;
  int pos = FindPosition(x, y, nullptr, &on_it, &how_close);
  // A point within between_threshold of an item edge counts as between snips: with a threshold of
  // 2, how_close -1.5 gives null and -5 gives the snip.
  if (!on_it || (how_close < 0 ? -how_close : how_close) <= between_threshold) return nullptr;
  return FindSnip(pos, 1);
}

void nyMediaEdit::OnEvent(nyMouseEvent *e) {
  if (!admin) return;
  if (!e->Moving()) end_streaks(2);
  bool press = e->ButtonDown(nyBUTTON_ANY);
  if (!press && !caret_snip) {
    OnLocalEvent(e);
    return;
  }
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (!dc) return;
  bool sequence = false;
  if (press) {
    nySnip *snip = snip_under(e->x + ox, e->y + oy);
    if (snip && !(snip->GetFlags() & SNIP_HANDLES_EVENTS)) snip = nullptr;
    if (snip != caret_snip) {
      // The sequence opens before the caret changes hands and closes after the event is handled,
      // so both fall into one edit; the flag keeps Begin and End paired.
      BeginEditSequence();
      sequence = true;
    }
    SetCaretOwner(snip, 1);
  }
  float sx = 0, sy = 0;
  if (caret_snip && (caret_snip->GetFlags() & SNIP_HANDLES_EVENTS) && GetSnipLocation(caret_snip, &sx, &sy, false))
    caret_snip->OnEvent(dc, sx - ox, sy - oy, sx, sy, e);
  else
    OnLocalEvent(e);
  if (sequence) EndEditSequence();
}

void nyMediaEdit::OnDefaultEvent(nyMouseEvent *e) {
  if (!admin) return;
  float ox = 0, oy = 0;
  if (!admin->GetDC(&ox, &oy)) return;
  float x = e->x + ox, y = e->y + oy;
  bool at_eol = false;
  float how_close = 100;
  int pos = FindPosition(x, y, &at_eol, nullptr, &how_close);
  auto select_to = [&](int p) {
    int a = drag_anchor < p ? drag_anchor : p, b = drag_anchor < p ? p : drag_anchor;
    SetPositionBiasScroll(p == a ? -2 : 2, a, b, at_eol, true);
  };
  if (e->ButtonDown(nyBUTTON_ANY)) {
    // A press just left of an item's right edge goes to the position after it. Past the line's end
    // how_close is 100, which a smaller threshold leaves alone.
    if (how_close > 0 && how_close <= between_threshold && pos < len) pos++;
    tracked_clickback = nullptr;
    if (nyClickback *c = clickback_at(pos, y)) {
      if (c->call_on_down) {
        CallClickback(pos, pos);
      } else {
        tracked_clickback = c;
        admin->UpdateCursor();
        set_highlight(c, true);
      }
      return;
    }
    drag_anchor = pos;
    dragging = true;
    // Shift keeps the far end of the old selection as anchor: with 5 to 9 selected, a press at 3
    // anchors at 9 and selects 3 to 9, while one at 12 anchors at 5 and selects 5 to 12.
    if (e->ShiftDown()) drag_anchor = pos <= start_pos ? end_pos : start_pos;
    select_to(pos);
  } else if (e->Dragging()) {
    if (dragging) {
      int a = drag_anchor < pos ? drag_anchor : pos, b = drag_anchor < pos ? pos : drag_anchor;
      if (a != start_pos || b != end_pos) select_to(pos);
    } else if (tracked_clickback) {
      set_highlight(tracked_clickback, clickback_at(pos, y) != nullptr);
    }
  } else if (e->ButtonUp(nyBUTTON_ANY) || e->Moving()) {
    dragging = false;
    if (nyClickback *c = tracked_clickback) {
      tracked_clickback = nullptr;
      // highlighted doubles as the record of whether the mouse was still over a clickback, so it
      // must be read before the highlight is cleared.
      bool over = c->highlighted;
      set_highlight(c, false);
      if (over) CallClickback(c->start, c->end);
      admin->UpdateCursor();
    }
  }
}

nyCursor *nyMediaEdit::AdjustCursor(nyMouseEvent *e) {
  if (!admin) return nullptr;
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (!dc) return nullptr;
  nyCursor *arrow_cursor = nyStock.standard_cursor, *ibeam_cursor = nyStock.ibeam_cursor;
  if (tracked_clickback) return custom_cursor ? custom_cursor : arrow_cursor;
  float x = e->x + ox, y = e->y + oy;
  if (!(flags & nyBUFFER_CUSTOM_CURSOR_OVERRIDES)) {
    // During a drag the caret's snip keeps control of the cursor even when the mouse has left it.
    nySnip *snip = e->Dragging() && caret_snip ? caret_snip : snip_under(x, y);
    float sx = 0, sy = 0;
    if (snip && GetSnipLocation(snip, &sx, &sy, false))
      if (nyCursor *c = snip->AdjustCursor(dc, sx - ox, sy - oy, sx, sy, e)) return c;
  }
  if (custom_cursor) return custom_cursor;
  return clickback_at(FindPosition(x, y), y) ? arrow_cursor : ibeam_cursor;
}
