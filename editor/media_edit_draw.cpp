/* The text editor's redraw: the pending range and box, flushing them to
   the admin, drawing a box of lines with the selection and the caret,
   and blinking the caret with xor lines. */
#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "editor/saved_context.h"
#include "toolkit/draw/bitmap.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "editor/style_list.h"
#include "editor/toolkit_glue.h"
#include "gc.h"
#include <cmath>
#include "toolkit/draw/dc.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"

// Turns pending changes into drawing in two stages. Requests gather a position range, a box or a
// scroll in redraw and display_flags; flush lays the text out, scrolls, reduces what is pending to
// one rectangle and hands it to the admin's NeedsUpdate. Refresh paints a given box, through a
// shared offscreen bitmap where possible, with draw walking the lines under flow and write locks.
// draw also notes where the caret went, which BlinkCaret and toggle_caret use to flip it without a
// repaint. printing_editor is set while Refresh draws to the print context, so draw omits the
// background and the selection.
nyMediaEdit *nyMediaEdit::printing_editor = nullptr;

namespace {

nyColour *black() { return nyFindColour("BLACK"); }
// Drawing the same line twice in xor restores the pixels, which is how toggle_caret both shows and
// hides the caret.
nyPen *xor_pen() { return nyFindPen(black(), 1, nyXOR); }
nyPen *transparent_pen() { return nyFindPen(black(), 1, nyTRANSPARENT); }
nyBrush *xor_brush() { return nyFindBrush(black(), nyXOR); }
nyBrush *white_brush() { return nyFindBrush(nyFindColour("WHITE"), nySOLID); }

const int kBlitCopy = nySOLID;  // the solid (copying) blit

float max_of(float a, float b) { return a > b ? a : b; }
float min_of(float a, float b) { return a < b ? a : b; }

}  // namespace

void nyMediaEdit::add_refresh_box(float left, float top, float right, float bottom) {
  // While the empty flag is set the four fields are stale, so the first box overwrites them
  // instead of being joined to them.
  if (display_flags & nyDISPLAY_REFRESH_BOX_EMPTY) {
    redraw.refresh_left = left;
    redraw.refresh_top = top;
    redraw.refresh_right = right;
    redraw.refresh_bottom = bottom;
    display_flags &= ~nyDISPLAY_REFRESH_BOX_EMPTY;
    return;
  }
  redraw.widen_box(left, top, right, bottom);
}

void nyMediaEdit::refresh_requested() {
  display_flags &= ~nyDISPLAY_OFFSCREEN_VALID;
  if (line_root->flags & (nyMediaLine::CALC_MASK | nyMediaLine::FLOW_MASK)) SetState(nyEDIT_GRAPHICS_INVALID, true);
  // Inside an edit sequence or while printing, the request simply stays pending in redraw.
  if (sequence_depth > 0 || print_dc) return;
  if (!admin || !admin->IsRefreshDelayed())
    flush();
  else if (admin->standard == 0)
    admin->Resized(false);
}

void nyMediaEdit::need_refresh(int start, int end) { refresh_range(start, end); }

void nyMediaEdit::need_redraw() {
  SetState(nyEDIT_GRAPHICS_INVALID, true);
  refresh_requested();
}

void nyMediaEdit::flush() {
  if (State(nyEDIT_FLOW_LOCKED) || !admin) return;
  display_flags &= ~nyDISPLAY_OFFSCREEN_VALID;  // what it draws may have changed
  bool range_empty = display_flags & nyDISPLAY_REFRESH_RANGE_EMPTY;
  bool box_empty = display_flags & nyDISPLAY_REFRESH_BOX_EMPTY;
  bool scroll_pending = redraw.delayed_scroll_start >= 0 || State(nyEDIT_DELAYED_SCROLL_TO_SNIP);
  float vx = 0, vy = 0, vw = 0, vh = 0;
  // A box or the whole view can be passed on without layout, but a position range needs line tops
  // and a scroll needs positions; those take the longer path below.
  if (admin->IsRefreshDelayed() && !scroll_pending && (redraw.refresh_all || range_empty)) {
    if (!redraw.refresh_all && box_empty) return;
    admin->GetMaxView(&vx, &vy, &vw, &vh, false);
    float l = vx, t = vy, r = vx + vw, b = vy + vh;
    if (!redraw.refresh_all) {
      l = max_of(l, redraw.refresh_left);
      t = max_of(t, redraw.refresh_top);
      r = min_of(r, redraw.refresh_right);
      b = min_of(b, redraw.refresh_bottom);
    }
    redraw.refresh_all = false;
    display_flags |= nyDISPLAY_REFRESH_RANGE_EMPTY | nyDISPLAY_REFRESH_BOX_EMPTY;
    if (r > l && b > t) admin->NeedsUpdate(l, t, r - l, b - t);
    return;
  }
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (!dc) return;
  recalculate(dc);
  if (redraw.delayed_scroll_start >= 0) {
    float x1, t1, b1, x2, t2, b2;
    position_box(redraw.delayed_scroll_start, State(nyEDIT_DELAYED_SCROLL_AT_EOL), &x1, &t1, &b1);
    position_box(redraw.delayed_scroll_end, State(nyEDIT_DELAYED_SCROLL_AT_EOL), &x2, &t2, &b2);
    // Cleared before ScrollTo, so that a flush started from within it does not scroll again.
    redraw.delayed_scroll_start = -1;
    float left = min_of(x1, x2), top = min_of(t1, t2);
    if (admin->ScrollTo(left, top, max_of(x1, x2) - left, max_of(b1, b2) - top, false, redraw.delayed_scroll_bias))
      redraw.refresh_all = true;
  } else if (State(nyEDIT_DELAYED_SCROLL_TO_SNIP)) {
    SetState(nyEDIT_DELAYED_SCROLL_TO_SNIP, false);
    float sx = 0, sy = 0;  // without a snip the box is in editor coordinates
    if ((!redraw.delayed_scroll_snip || GetSnipLocation(redraw.delayed_scroll_snip, &sx, &sy, false)) &&
        admin->ScrollTo(sx + redraw.delayed_scroll_x, sy + redraw.delayed_scroll_y, redraw.delayed_scroll_w,
                        redraw.delayed_scroll_h, false, redraw.delayed_scroll_bias))
      redraw.refresh_all = true;
  }
  // The origin is read again because the scroll may have moved it; a view that differs from the
  // last flush is redrawn whole.
  admin->GetDC(&ox, &oy);
  if (ox != redraw.last_view_x || oy != redraw.last_view_y) redraw.refresh_all = true;
  redraw.last_view_x = ox;
  redraw.last_view_y = oy;
  admin->GetMaxView(&vx, &vy, &vw, &vh, false);
  range_empty = display_flags & nyDISPLAY_REFRESH_RANGE_EMPTY;
  box_empty = display_flags & nyDISPLAY_REFRESH_BOX_EMPTY;
  float l = 0, t = 0, r = 0, b = 0;
  if (redraw.refresh_all) {
    l = vx, t = vy, r = vx + vw, b = vy + vh;
  } else {
    bool any = false;
    if (!range_empty) {
      float top = 0, bottom = 0;
      position_box(redraw.refresh_start, false, nullptr, &top, nullptr);
      nyMediaLine *line = nyMediaLine::find_by_position(line_root, redraw.refresh_start);
      // The range is widened to full lines, from the top of its first line to the bottom of its
      // last, as a change can shift everything on a line.
      if (line && line != nyMediaLine::Nil()) top = line->line_top();
      // A negative end stands for everything down to the bottom of the view, as requested when the
      // number of lines changes.
      if (redraw.refresh_end < 0) {
        bottom = vy + vh;
      } else {
        nyMediaLine *end_line = nyMediaLine::find_by_position(line_root, redraw.refresh_end);
        if (!end_line || end_line == nyMediaLine::Nil()) end_line = last_line;
        bottom = end_line->line_top() + end_line->height;
        if (redraw.refresh_end >= len && State(nyEDIT_TRAILING_NEWLINE)) bottom += extra_line_height;
      }
      l = vx, r = vx + vw, t = max_of(top, vy), b = min_of(bottom, vy + vh);
      any = true;
    }
    if (!box_empty) {
      float bl = max_of(redraw.refresh_left, vx), bt = max_of(redraw.refresh_top, vy);
      float br = min_of(redraw.refresh_right, vx + vw), bb = min_of(redraw.refresh_bottom, vy + vh);
      // Range and box become one enclosing rectangle: 0..20 and 50..60 vertically give 0..60.
      if (any) {
        l = min_of(l, bl), t = min_of(t, bt), r = max_of(r, br), b = max_of(b, bb);
      } else {
        l = bl, t = bt, r = br, b = bb;
      }
    }
  }
  // Pending marks are reset before OnChange and NeedsUpdate, so requests those calls make are kept
  // for the next flush.
  redraw.refresh_all = false;
  display_flags |= nyDISPLAY_REFRESH_RANGE_EMPTY | nyDISPLAY_REFRESH_BOX_EMPTY;
  // Many edits share one OnChange, held back until no sequence is open; the locks stop it from
  // editing the text, and lock flags that were set before stay set.
  if (State(nyEDIT_CHANGED) && sequence_depth == 0) {
    SetState(nyEDIT_CHANGED, false);
    int locks = state_flags & (nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED);
    state_flags |= nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
    OnChange();
    state_flags = (state_flags & ~(nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | locks;
  }
  if (r > l && b > t) admin->NeedsUpdate(l, t, r - l, b - t);
}

void nyMediaEdit::Refresh(float left, float top, float width, float height, int caret_state) {
  if (width <= 0 || height <= 0) return;
  // With the layout out of date, positions cannot be relied on, so the box is remembered instead
  // of drawn.
  if (State(nyEDIT_GRAPHICS_INVALID)) {
    add_refresh_box(left, top, left + width, top + height);
    return;
  }
  if (!admin) return;
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (!dc) return;
  if (caret_state && (display_flags & nyDISPLAY_CARET_BLINK_OFF) && !caret_snip) caret_state = 0;
  // -1 means the caret position is unknown; draw fills it in, or toggle_caret computes it when
  // needed.
  caret_x = -1;
  caret_drawn = false;
  if (print_dc != dc && draw_through_offscreen(dc, left, top, width, height, ox, oy, caret_state)) return;
  nySavedContext saved(dc);
  nyMediaEdit *outer_printer = printing_editor;
  if (print_dc == dc) printing_editor = this;
  // Editor coordinates less the origin give target coordinates: with oy at 100, a top of 120 is
  // drawn at 20.
  dc->SetClippingRect(left - ox, top - oy, width, height);
  draw(dc, top, top + height, left, left + width, -oy, -ox, caret_state);
  printing_editor = outer_printer;
  saved.Restore();
}

/* Draws the box into the shared offscreen bitmap (unless it already holds
   exactly that) and copies it to the context: no flicker. False when the
   bitmap cannot serve (in use by an outer editor, or too large). */
bool nyMediaEdit::draw_through_offscreen(nyDC *dc, float left, float top, float width, float height, float ox, float oy,
                                         int caret_state) {
  if (offscreen_in_use) return false;
  // Whole pixels of the target.
  float fx = (left - ox) - floorf(left - ox), fy = (top - oy) - floorf(top - oy);
  // With left 10 and ox 0.5 the target is 9.5, so fx is 0.5; left moves to 9.5, landing on pixel
  // 9, and width grows by 0.5 to keep the right edge.
  left -= fx, top -= fy, width += fx, height += fy;
  float w = ceilf(width), h = ceilf(height);
  if (ReadyOffscreen(w, h)) display_flags &= ~nyDISPLAY_OFFSCREEN_VALID;
  if (!offscreen_bitmap || !offscreen_bitmap->Ok() || offscreen_width < w || offscreen_height < h) return false;
  offscreen_in_use = true;
  // Other editors draw into the same bitmap, so reuse needs this editor as its last user as well
  // as the same box and caret state.
  bool held = last_offscreen_user == this && (display_flags & nyDISPLAY_OFFSCREEN_VALID) && offscreen_left == left &&
              offscreen_top == top && offscreen_right == left + w && offscreen_bottom == top + h &&
              offscreen_caret_state == caret_state;
  if (held) {
    // Refresh has just reset the caret fields, so a reused bitmap must bring back the values noted
    // when it was drawn.
    caret_x = offscreen_caret_x, caret_top = offscreen_caret_top, caret_bottom = offscreen_caret_bottom;
    caret_drawn = offscreen_caret_drawn;
  } else {
    draw(offscreen_dc, top, top + h, left, left + w, -top, -left, caret_state);
    offscreen_left = left, offscreen_top = top, offscreen_right = left + w, offscreen_bottom = top + h;
    offscreen_caret_state = caret_state;
    offscreen_caret_x = caret_x, offscreen_caret_top = caret_top, offscreen_caret_bottom = caret_bottom;
    offscreen_caret_drawn = caret_drawn;
    display_flags |= nyDISPLAY_OFFSCREEN_VALID;
  }
  dc->Blit(left - ox, top - oy, w, h, offscreen_bitmap, 0, 0, kBlitCopy, nullptr);
  offscreen_in_use = false;
  last_offscreen_user = this;
  return true;
}

void nyMediaEdit::draw(nyDC *dc, float top, float bottom, float left, float right, float dy, float dx,
                       int caret_state) {
  if (State(nyEDIT_FLOW_LOCKED)) return;
  int locks = state_flags & (nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED);
  state_flags |= nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
  bool printing = printing_editor == this;
  bool flashing = State(nyEDIT_FLASHING);
  int K = flashing ? redraw.flash_start : start_pos, L = flashing ? redraw.flash_end : end_pos;
  bool at_eol = flashing ? redraw.flash_at_eol : State(nyEDIT_POS_AT_EOL);
  dc->SetTextMode(nyTEXT_SOLID);
  if (!printing) {
    dc->SetBrush(white_brush());
    dc->SetPen(transparent_pen());
    dc->DrawRectangle(left + dx, top + dy, right - left, bottom - top);
  }
  int paint_state = caret_snip ? 0 : caret_state;
  OnPaint(true, dc, left, top, right, bottom, dx, dy, paint_state);
  // State 2 shows a caret or a filled selection; other states need a non-empty selection and a
  // value of at least inactive_caret_threshold.
  bool show_selection = State(nyEDIT_CARET_SHOWN) && !printing && !caret_snip &&
                        (caret_state == 2 || (caret_state >= inactive_caret_threshold && K != L));
  nyStyle *current = nullptr;
  nyMediaLine *line = nyMediaLine::find_by_y(line_root, top > 0 ? top : 0);
  bool reached_end = !line || line == nyMediaLine::Nil();
  for (; line && line != nyMediaLine::Nil(); line = line->next) {
    float ly = line->line_top();
    if (ly >= bottom) break;
    float x = line_start_x(line), base = ly + line->baseline, topbase = ly + line->topbase;
    int ls = line->line_start_position(), le = ls + line->positions;
    float sel_left = -1, sel_right = -1;
    int pos = ls;
    for (nySnip *s = line->first_snip;; s = s->next) {
      if (s->style) {
        s->style->SwitchTo(dc, current);
        current = s->style;
      }
      float w = 0, h = 0, d = 0, sp = 0;
      s->GetExtent(dc, x, ly, &w, &h, &d, &sp, nullptr, nullptr);
      float sy;
      // Case 0 aligns tops, case 2 centres, and the rest share the baseline: with base 50, h 20
      // and d 4, sy is 34, which puts the snip's own baseline at 34 + 16 = 50.
      switch (s->style ? s->style->GetAlignment() : 1) {
        case 0: sy = topbase - sp; break;
        case 2: sy = (topbase + base) / 2 - (h - d - sp) / 2 - sp; break;
        default: sy = base - h + d; break;
      }
      if (x <= right && x + w >= left)
        s->Draw(dc, x + dx, sy + dy, left + dx, top + dy, right + dx, bottom + dy, dx, dy,
                s == caret_snip ? caret_state : 0);
      if (show_selection && K < L) {
        int end = pos + s->count;
        if (K < end && L > pos) {
          // A selection that began before this snip starts at 0, but only for the line's first
          // selected snip, since sel_left is set once. With snips 0..5 and 5..9 and a selection
          // 2..7, the first gives sel_left at offset 2 and the second only moves sel_right to its
          // offset 2.
          float a = K > pos ? x + s->PartialOffset(dc, x, ly, K - pos) : (K == pos ? x : 0);
          if (sel_left < 0) sel_left = a;
          sel_right = L < end ? x + s->PartialOffset(dc, x, ly, L - pos) : x + w;
          // A selected line end carries the highlight on to the right edge of the box.
          if (L >= end && (s->flags & SNIP_NEWLINE) && L > end - 1 && end < len + 1 && s == line->last_snip &&
              L > le - 1 && line->next)
            sel_right = right;
        }
      }
      x += w;
      pos += s->count;
      if (s == line->last_snip) break;
    }
    if (sel_left >= 0 && sel_right > sel_left) {
      float l = max_of(sel_left, left), r = min_of(sel_right, right);
      if (r > l) {
        if (caret_state == 2) {
          dc->SetBrush(xor_brush());
          dc->SetPen(transparent_pen());
          dc->DrawRectangle(l + dx, ly + dy, r - l, line->height);
        } else {
          dc->SetPen(xor_pen());
          dc->DrawLine(l + dx, ly + dy, l + dx, ly + line->height - 1 + dy);
          dc->DrawLine(r - 1 + dx, ly + dy, r - 1 + dx, ly + line->height - 1 + dy);
          // The outline gets a top edge only on the line where the selection starts and a bottom
          // edge only where it ends, so several lines read as one shape.
          if (K >= ls) dc->DrawLine(l + dx, ly + dy, r + dx, ly + dy);
          if (L <= le) dc->DrawLine(l + dx, ly + line->height - 1 + dy, r + dx, ly + line->height - 1 + dy);
        }
      }
    }
    // Only soft wraps are marked: the last line and lines ended by a hard newline have none.
    if (autowrap_bitmap_width != 0 && autowrap_bitmap->Ok() && line->next &&
        !(line->last_snip->flags & SNIP_HARD_NEWLINE) && right >= max_width) {
      float bh = min_of((float)autowrap_bitmap->GetHeight(), line->baseline);
      dc->Blit(max_width - 1 + dx, base - bh + dy, autowrap_bitmap_width, bh, autowrap_bitmap, 0, 0, kBlitCopy,
               current ? current->GetForeground() : nullptr);
    }
    if (!line->next) reached_end = true;
  }
  if (reached_end && style_list) style_list->BasicStyle()->SwitchTo(dc, current);
  if (show_selection && caret_state == 2 && K == L) {
    float cx, ct, cb;
    position_box(K, at_eol, &cx, &ct, &cb);
    if (cb > top && ct < bottom && cx >= left && cx <= right) {
      dc->SetPen(xor_pen());
      dc->DrawLine(cx + dx, max_of(ct, top) + dy, cx + dx, min_of(cb, bottom) - 1 + dy);
    }
    // The position is noted even when the caret lies outside the box, so that blinking can use it.
    caret_x = cx;
    caret_top = ct;
    caret_bottom = cb;
    caret_drawn = true;
  }
  OnPaint(false, dc, left, top, right, bottom, dx, dy, paint_state);
  state_flags = (state_flags & ~(nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | locks;
}

void nyMediaEdit::BlinkCaret() {
  if (caret_snip) {
    float x = 0, y = 0, ox = 0, oy = 0;
    nyDC *dc = admin ? admin->GetDC(&ox, &oy) : nullptr;
    if (dc && GetSnipLocation(caret_snip, &x, &y, false)) {
      caret_snip->BlinkCaret(dc, x - ox, y - oy);
      display_flags &= ~nyDISPLAY_OFFSCREEN_VALID;  // the screen now differs from the bitmap
    }
    return;
  }
  // Only an empty selection in an editor that owns a visible caret blinks, and not during a
  // sequence or a flash.
  if (start_pos != end_pos || sequence_depth > 0 || State(nyEDIT_FLASHING) || !State(nyEDIT_CARET_SHOWN) ||
      !(flags & nyBUFFER_OWNS_CARET))
    return;
  // The flag flips only when toggle_caret reports success, keeping it in step with caret_drawn;
  // Refresh reads it to leave a blinked-off caret out.
  if (toggle_caret()) display_flags ^= nyDISPLAY_CARET_BLINK_OFF;
}

bool nyMediaEdit::toggle_caret() {
  if (!check_layout(true, false, false)) return false;
  // A pending redraw may move or repaint the caret, and an xor over an outdated place would leave
  // a stray line, so it is flushed instead.
  if (redraw.refresh_all || !(display_flags & nyDISPLAY_REFRESH_RANGE_EMPTY) ||
      !(display_flags & nyDISPLAY_REFRESH_BOX_EMPTY) || redraw.delayed_scroll_start >= 0) {
    flush();
    return false;
  }
  if (caret_x < 0) position_box(start_pos, State(nyEDIT_POS_AT_EOL), &caret_x, &caret_top, &caret_bottom);
  float vx, vy, vw, vh, ox = 0, oy = 0;
  admin->GetView(&vx, &vy, &vw, &vh, false);
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (!dc) return false;
  if (caret_x >= vx && caret_x <= vx + vw && caret_bottom > vy && caret_top < vy + vh) {
    nyPen *old = dc->GetPen();
    dc->SetPen(xor_pen());
    dc->DrawLine(caret_x - ox, max_of(caret_top, vy) - oy, caret_x - ox, min_of(caret_bottom, vy + vh) - 1 - oy);
    if (old) dc->SetPen(old);
  }
  display_flags &= ~nyDISPLAY_OFFSCREEN_VALID;
  caret_drawn = !caret_drawn;
  return true;
}
