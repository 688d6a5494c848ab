/* The text editor's model: construction, finding snips and lines, edit
   sequences, streaks, the selection and caret ownership. The editing
   operations are in media_edit_editing.cpp. */
#include "editor/media_edit.h"

#include <cstring>

#include "editor/editor_types.h"
#include "editor/keymap.h"
#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/snip_admin.h"
#include "editor/style.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "gc.h"

nyMediaEdit::nyMediaEdit(float spacing, float *tab_stops, int stop_count) {
  nySetType(this, nyTYPE_MEDIA_EDIT);
  buffer_type = 1;
  line_spacing = spacing;
  state_flags = nyEDIT_CARET_SHOWN | nyEDIT_GRAPHICS_INVALID;
  // A max_width that is not above 0 means lines are not wrapped: recount_line and Resized mark a
  // line for wrapping only when it is positive.
  max_width = min_width = min_height = max_height = -1;
  redraw.delayed_scroll_start = -1;
  last_paste_start = -1;
  redraw.refresh_end = -1;
  // With both empty marks set, the first refresh_range stores its range as it is instead of
  // widening one that was never filled in.
  display_flags =
      nyDISPLAY_REFRESH_RANGE_EMPTY | nyDISPLAY_REFRESH_BOX_EMPTY | nyDISPLAY_TABS_IN_UNITS | nyDISPLAY_STYLES_STICKY;
  // Must exist before MakeInitialContents, because adopt hands it to the first snip.
  snip_admin = new nyMediaSnipAdmin(this);
  finger_line = nullptr;
  line_root = nyMediaLine::Nil();
  MakeInitialContents(StandardStyle());
  if (stop_count > 0 && tab_stops) {
    // A private copy in memory the collector does not scan for pointers, so the caller's array
    // need not outlive this call.
    tabs = static_cast<float *>(GC_alloc_ptrfree(stop_count * sizeof(float)));
    memcpy(tabs, tab_stops, stop_count * sizeof(float));
    tab_count = stop_count;
  }
  tab_width = 20.0f;
  autowrap_bitmap = nullptr;
  autowrap_bitmap_width = 0;
  file_format = 1;
  between_threshold = 2.0f;
  init_display();
}

nyMediaEdit::~nyMediaEdit() {
  for (nySnip *s = first_snip; s;) {
    // Read before release, which clears the snip's links.
    nySnip *next = s->next;
    release(s, true);
    s = next;
  }
  first_snip = last_snip = nullptr;
}

nyStyle *nyMediaEdit::StandardStyle() {
  nyStyle *s = style_list->FindNamedStyle("Standard");
  return s ? s : style_list->BasicStyle();
}

// Sets up the smallest state the invariants allow: one empty snip in one line that starts a
// paragraph, with the counts at 1 and len at 0.
void nyMediaEdit::MakeInitialContents(nyStyle *style) {
  nyTextSnip *snip = new nyTextSnip();
  snip->style = style ? style : StandardStyle();
  line_root = nyMediaLine::Nil();
  nyMediaLine *line = nyMediaLine::insert_first(line_root);
  line->first_snip = line->last_snip = snip;
  line->set_starts_paragraph(true);
  snip->line = line;
  first_snip = last_snip = snip;
  adopt(snip);
  snip_count = 1;
  line_count = 1;
  first_line = last_line = line;
  len = 0;
}

/* ------------------------------------------------------ chain and lines */

void nyMediaEdit::adopt(nySnip *snip) { snip->SetAdmin(snip_admin); }

/* Takes a snip out of the editor's hands; for_good also clears its owned
   mark so that it may be inserted elsewhere. */
void nyMediaEdit::release(nySnip *snip, bool for_good) {
  // The mark is up only while SetAdmin(nullptr) runs, so that code reached from that call can tell
  // a release from another change of admin.
  snip->flags |= SNIP_RELEASING;
  snip->SetAdmin(nullptr);
  snip->flags &= ~SNIP_RELEASING;
  // The neighbours are not patched here, so a snip leaving a chain that lives on has to go through
  // unlink_snip as well.
  snip->prev = snip->next = nullptr;
  snip->line = nullptr;
  if (for_good) snip->flags &= ~SNIP_OWNED;
}

// Changes the chain and snip_count only; len and the first and last snip of the line are left to
// the caller.
void nyMediaEdit::unlink_snip(nySnip *snip) {
  nyUnlinkSnip(&first_snip, &last_snip, snip);
  snip_count--;
}

void nyMediaEdit::link_before(nySnip *snip, nySnip *next) {
  nyLinkSnipBefore(&first_snip, &last_snip, snip, next);
  snip_count++;
}

// Call after the snips of a line changed. It renews the line's own count but not len, which is why
// Recounted adds the difference itself.
void nyMediaEdit::recount_line(nyMediaLine *line) {
  line->recount();
  line->mark_measure();
  if (max_width > 0) line->mark_wrap();
}

// A position this close before or after the finger's line is looked for in
// the neighbouring line first; farther ones (and the misses) descend from the
// root without reading a neighbour that is unlikely to hold them.
static const int finger_reach = 256;

nyMediaLine *nyMediaEdit::line_at(int n, bool by_line) {
  if (finger_line && finger_generation == nyMediaLine::generation) {
    nyMediaLine *l = finger_line;
    int end = finger_start + l->positions;
    // The index is -1 after a descent by position. A lookup by line then cannot use the finger and
    // goes to the root.
    bool known = finger_index >= 0;
    if (by_line ? known && n == finger_index : finger_start <= n && n < end) return l;
    // With a line of 20 positions starting at 1000, positions 1020 to 1275 count as forward and
    // 744 to 999 as backward.
    bool forward = by_line ? known && n == finger_index + 1 : n >= end && n < end + finger_reach;
    bool backward = by_line ? known && n == finger_index - 1 : n < finger_start && n >= finger_start - finger_reach;
    // By position the neighbour must really hold n: if the next line covers 1020 to 1029, position
    // 1025 is answered here and 1040 descends from the root.
    if (forward && l->next && (by_line || n < end + l->next->positions)) {
      // finger_start, finger_index and finger_line have to move together, since callers read
      // finger_start straight after this method returns.
      finger_start = end;
      if (known) finger_index++;
      return finger_line = l->next;
    }
    if (backward && l->prev && (by_line || n >= finger_start - l->prev->positions)) {
      finger_start -= l->prev->positions;
      if (known) finger_index--;
      return finger_line = l->prev;
    }
  }
  // A descent by position leaves the index to be counted when it is asked for.
  finger_index = -1;
  finger_line = nyMediaLine::locate(line_root, n, by_line, by_line ? &finger_index : nullptr, &finger_start);
  finger_generation = nyMediaLine::generation;
  return finger_line;
}

// Direction decides which side wins at a border. With snips of 3 and 4 positions, position 3 gives
// the second snip (start 3) for direction 1 and the first (start 0) for -1. Direction 0 searches
// like -1 and then insists on an exact end, so position 4 gives null.
nySnip *nyMediaEdit::FindSnip(int pos, int direction, int *snip_start) {
  if (pos < 0) pos = 0;
  if (pos > len) pos = len;
  if ((direction == -2 && pos == 0) || (direction == 2 && pos >= len)) return nullptr;
  bool after = direction > 0;
  nySnip *found = nullptr;
  int s = 0;
  // The two ends are answered without a line lookup: no character starts at len, and none ends at
  // 0.
  if (after && pos >= len) {
    found = last_snip;
    s = len - last_snip->count;
  } else if (!after && pos == 0) {
    found = first_snip;
  } else {
    // A snip ending at pos lies in the line of the character before it, which at a line start is
    // the previous line; hence pos - 1.
    nyMediaLine *line = line_at(after ? pos : pos - 1, false);
    s = finger_start;
    // Most lines are one run of text and a newline: their first snip is
    // tried first, from whichever end the rest is then walked.
    nySnip *head = line->first_snip;
    if (after ? pos < s + head->count : pos <= s + head->count) {
      found = head;
    } else if (pos - s > line->positions / 2) {
      // From the line's end: the snips that qualify are those from the
      // first one that does to the end, since snip ends only grow.
      nySnip *x = line->last_snip;
      int e = s + line->positions;
      if (after ? pos < e : pos <= e) {
        // For a line at 100 with snips of 2, 5 and 3, position 106 starts at the last snip (107),
        // steps back once and stops at the snip starting at 102.
        int xs = e - x->count;
        while (x != line->first_snip && (after ? pos < xs : pos <= xs)) {
          x = x->prev;
          xs -= x->count;
        }
        found = x;
        s = xs;
      }
    } else {
      s += head->count;
      for (nySnip *x = head->next; x; x = x->next) {
        if (after ? pos < s + x->count : pos <= s + x->count) {
          found = x;
          break;
        }
        s += x->count;
      }
    }
    if (!found) {
      found = last_snip;
      s = len - last_snip->count;
    }
  }
  if (direction == 0 && s + found->count != pos) return nullptr;
  if (snip_start) *snip_start = s;
  return found;
}

int nyMediaEdit::GetSnipPosition(nySnip *snip) {
  int pos = -1;
  return GetSnipPositionAndLocation(snip, &pos) ? pos : -1;
}

// The snip must be in a line. The finger saves the climb through the tree when it is on that line,
// but is not moved here; the counts of the snips before this one are then added.
int nyMediaEdit::SnipStartPosition(nySnip *snip) {
  bool fingered = snip->line == finger_line && finger_generation == nyMediaLine::generation;
  int s = fingered ? finger_start : snip->line->line_start_position();
  for (nySnip *x = snip->line->first_snip; x && x != snip; x = x->next) s += x->count;
  return s;
}

int nyMediaEdit::LineStartPosition(int line) {
  // Called for its effect on finger_start; the line it returns is not needed.
  line_at(line, true);
  return finger_start;
}

int nyMediaEdit::PositionLine(int pos) {
  nyMediaLine *line = line_at(pos, false);
  // Counted only when a descent by position left it unknown, and kept so that later moves to a
  // neighbouring line can adjust it by one.
  if (finger_index < 0) finger_index = line->line_index();
  return finger_index;
}

int nyMediaEdit::ParagraphStartPosition(int paragraph) {
  nyMediaLine *l = nyMediaLine::find_paragraph_start(line_root, paragraph);
  return l ? l->line_start_position() : len;
}

int nyMediaEdit::PositionParagraph(int pos) {
  if (pos < 0) pos = 0;
  // With the trailing-newline state set, the end belongs to the paragraph after the last line's:
  // if that line is in paragraph 0, position len answers 1.
  if (pos >= len) return last_line->line_paragraph() + (State(nyEDIT_TRAILING_NEWLINE) ? 1 : 0);
  return nyMediaLine::find_by_position(line_root, pos)->line_paragraph();
}

// Hides the empty snip that an empty editor holds, so callers see null instead.
nySnip *nyMediaEdit::FindFirstSnip() { return len ? first_snip : nullptr; }

// Hands out the editor's own array, not a copy; each out-parameter may be null.
float *nyMediaEdit::GetTabs(int *count, float *width, bool *in_units) {
  if (count) *count = tab_count;
  if (width) *width = tab_width;
  if (in_units) *in_units = display_flags & nyDISPLAY_TABS_IN_UNITS;
  return tabs;
}

void nyMediaEdit::SetStylesSticky(bool on) {
  display_flags = on ? display_flags | nyDISPLAY_STYLES_STICKY : display_flags & ~nyDISPLAY_STYLES_STICKY;
}

void nyMediaEdit::SetOverwriteMode(bool on) {
  display_flags = on ? display_flags | nyDISPLAY_OVERWRITE : display_flags & ~nyDISPLAY_OVERWRITE;
}

/* ------------------------------------------------- admin notifications */

void nyMediaEdit::Resized(nySnip *snip, bool redraw_now) {
  if (!snip || snip->admin != snip_admin || !snip->line) return;
  nyMediaLine *line = snip->line;
  line->mark_measure();
  if (max_width > 0) {
    line->mark_wrap();
    // A line broken softly before this one may now have room for its first words, so it is wrapped
    // again too. After a hard newline nothing can move up.
    if (line->prev && !(line->prev->last_snip->flags & SNIP_HARD_NEWLINE)) line->prev->mark_wrap();
  }
  SetState(nyEDIT_GRAPHICS_INVALID, true);
  SetState(nyEDIT_CHANGED, true);
  display_flags &= ~nyDISPLAY_OFFSCREEN_VALID;
  int start = line->line_start_position();
  // refresh_range may draw at once. Without redraw_now, or while the flow is locked, the range is
  // only noted and refresh_requested is not called.
  if (redraw_now && !State(nyEDIT_FLOW_LOCKED)) {
    refresh_range(start, -1);
  } else if (display_flags & nyDISPLAY_REFRESH_RANGE_EMPTY) {
    // Noted for the next redraw.
    redraw.refresh_start = start;
    redraw.refresh_end = -1;
    display_flags &= ~nyDISPLAY_REFRESH_RANGE_EMPTY;
  } else {
    redraw.widen_range(start, -1);
  }
}

void nyMediaEdit::SettingAdmin(nyMediaAdmin *) { caret_x = -1; }

/* What waited for a view is drawn in the new one. (Nothing else: canvases
   sharing the editor hand it their admins for every call.) */
void nyMediaEdit::InitNewAdmin() {
  bool pending = redraw.refresh_all || !(display_flags & nyDISPLAY_REFRESH_RANGE_EMPTY) ||
                 !(display_flags & nyDISPLAY_REFRESH_BOX_EMPTY);
  if (sequence_depth == 0 && pending) need_redraw();
}

// Takes the line's count before and after: if a snip grows from 4 to 6 in a line of 10, the line
// becomes 12 and len grows by 2. The selection is then clamped to keep it within len.
bool nyMediaEdit::Recounted(nySnip *snip, bool) {
  if (State(nyEDIT_WRITE_LOCKED) || !snip->line) return false;
  int old = snip->line->positions;
  recount_line(snip->line);
  len += snip->line->positions - old;
  if (start_pos > len) start_pos = len;
  if (end_pos > len) end_pos = len;
  SetState(nyEDIT_GRAPHICS_INVALID, true);
  return true;
}

// The box is ignored; the whole range of the snip is redrawn. A snip that is in no line has no
// position to refresh.
void nyMediaEdit::NeedsUpdate(nySnip *snip, float, float, float, float) {
  if (snip->line) {
    int s = SnipStartPosition(snip);
    refresh_range(s, s + snip->count);
  }
}

/* -------------------------------------------------------------- caret */

bool nyMediaEdit::OwnCaret(bool own) {
  if (!DoOwnCaret(own)) return false;
  caret_region_changed();
  return OnFocus(own);
}

void nyMediaEdit::caret_region_changed() {
  // The caret can be toggled alone only outside a sequence, with a standard admin, an empty
  // selection, a shown caret and no flash; otherwise the selection's range is redrawn.
  bool alone = admin && admin->standard > 0 && sequence_depth == 0 && start_pos == end_pos &&
               State(nyEDIT_CARET_SHOWN) && !State(nyEDIT_FLASHING);
  if (!alone) {
    refresh_range(start_pos, end_pos);
    return;
  }
  if (flags & nyBUFFER_OWNS_CARET) {
    display_flags &= ~nyDISPLAY_CARET_BLINK_OFF;
    // The caret is an xor line, so toggling one that is already drawn would erase it; caret_drawn
    // guards both directions.
    if (!caret_drawn) toggle_caret();
  } else if (caret_drawn) {
    toggle_caret();
  }
}

bool nyMediaEdit::SetCaretOwner(nySnip *snip, int distance) {
  if (!DoSetCaretOwner(snip, distance)) return false;
  refresh_range(start_pos, end_pos);
  // A null snip means the editor itself takes the caret back, so it gains the focus; giving it to
  // a snip takes it away.
  OnFocus(snip == nullptr);
  return true;
}

void nyMediaEdit::HideCaret(bool hide) {
  bool was = State(nyEDIT_CARET_SHOWN);
  SetState(nyEDIT_CARET_SHOWN, !hide);
  // was == hide holds exactly when the state really changed: shown and now hidden, or hidden and
  // now shown. A redraw is needed only if a caret or a selection was there to see.
  if (was == hide && ((flags & nyBUFFER_OWNS_CARET) || start_pos != end_pos)) caret_region_changed();
}

/* --------------------------------------------------------------- hooks */

bool nyMediaEdit::CanInsert(int, int) { return true; }
void nyMediaEdit::OnInsert(int, int) {}
void nyMediaEdit::AfterInsert(int, int) {}
bool nyMediaEdit::CanDelete(int, int) { return true; }
void nyMediaEdit::OnDelete(int, int) {}
void nyMediaEdit::AfterDelete(int, int) {}
void nyMediaEdit::AfterSetPosition() {}
nyTextSnip *nyMediaEdit::OnNewStringSnip() { return new nyTextSnip(); }
nyTabSnip *nyMediaEdit::OnNewTabSnip() { return new nyTabSnip(); }

void nyMediaEdit::SetAnchor(bool on) {
  // Turning on an anchor that is already on keeps the range first recorded.
  if (on && !State(nyEDIT_ANCHOR)) {
    anchor_start = start_pos;
    anchor_end = end_pos;
  }
  SetState(nyEDIT_ANCHOR, on);
}

/* ------------------------------------------------------ edit sequences */

void nyMediaEdit::end_streaks(int kind) {
  if (kind != 2 && keymap) keymap->BreakSequence();
  end_auto_flash();
  state_flags &= ~(nyEDIT_TYPING_STREAK | nyEDIT_DELETE_STREAK | nyEDIT_VERTICAL_STREAK | nyEDIT_EXTEND_STREAK |
                   nyEDIT_KILL_STREAK);
  if (State(nyEDIT_ANCHOR) && !State(nyEDIT_KEEP_ANCHOR)) SetAnchor(false);
  if (kind != 1) SetState(nyEDIT_CHANGED_IN_SEQUENCE, false);
  last_paste_start = -1;
}

int nyMediaEdit::BeginEditSequence(bool undoable) {
  end_streaks(1);
  // Inside a sequence without undo, nested ones count too, so that each end can take one off.
  // Begins with true, false, true give depths 0, 1, 2, and the three ends give 1, 0, 0.
  if (!undoable || no_undo_depth > 0) no_undo_depth++;
  if (sequence_depth == 0) OnEditSequence();
  return ++sequence_depth;
}

void nyMediaEdit::EndEditSequence() {
  // The depth reaches 0 before the work below, because changed_contents does nothing while it is
  // positive. An end without a begin skips this part.
  if (sequence_depth > 0 && --sequence_depth == 0) {
    end_streaks(0);
    flush();
    changed_contents();
    AfterEditSequence();
  }
  if (no_undo_depth > 0) no_undo_depth--;
}

bool nyMediaEdit::IsRefreshDelayed() {
  if (sequence_depth > 0) return true;
  // Without an admin there is nowhere to draw, so refreshing counts as delayed.
  return admin ? admin->IsRefreshDelayed() : true;
}

/* A change is reported once nothing delays it. */
void nyMediaEdit::changed_contents() {
  if (sequence_depth > 0 || !State(nyEDIT_CHANGED)) return;
  // Cleared before OnChange, so that a change made inside that hook is marked anew and not lost.
  SetState(nyEDIT_CHANGED, false);
  if (!plain_insert_hooks) OnChange();
}

void nyMediaEdit::refresh_range(int start, int end) {
  display_flags &= ~nyDISPLAY_OFFSCREEN_VALID;
  if (display_flags & nyDISPLAY_REFRESH_RANGE_EMPTY) {
    redraw.refresh_start = start;
    redraw.refresh_end = end;
    display_flags &= ~nyDISPLAY_REFRESH_RANGE_EMPTY;
  } else {
    redraw.widen_range(start, end);
  }
  refresh_requested();
}

// Replaces whatever scroll was pending, including one to a snip, by a plain scroll to one
// position.
void nyMediaEdit::record_scroll(int pos) {
  redraw.delayed_scroll_start = redraw.delayed_scroll_end = pos;
  redraw.delayed_scroll_bias = 0;
  SetState(nyEDIT_DELAYED_SCROLL_AT_EOL, false);
  SetState(nyEDIT_DELAYED_SCROLL_TO_SNIP, false);
}

/* ----------------------------------------------------------- selection */

void nyMediaEdit::GetPosition(int *start, int *end) const {
  if (start) *start = start_pos;
  if (end) *end = end_pos;
}

void nyMediaEdit::SetPosition(int start, int end, bool at_eol, bool scroll, int) {
  set_selection(false, 0, start, end, at_eol, scroll);
}

void nyMediaEdit::SetPositionBiasScroll(int bias, int start, int end, bool at_eol, bool scroll, int) {
  set_selection(false, bias, start, end, at_eol, scroll);
}

void nyMediaEdit::SelectAll() { SetPosition(0, len); }

/* Inside an edit sequence a request is kept (a later one replaces an
   earlier one) and carried out when the sequence ends. */
bool nyMediaEdit::ScrollTo(nySnip *snip, float x, float y, float w, float h, bool refresh, int bias) {
  if (State(nyEDIT_FLOW_LOCKED)) return false;
  if (sequence_depth > 0) {
    // Drops a pending scroll to a position, so that only the latest of the two kinds of request
    // remains.
    redraw.delayed_scroll_start = -1;
    redraw.delayed_scroll_snip = snip;
    redraw.delayed_scroll_x = x, redraw.delayed_scroll_y = y, redraw.delayed_scroll_w = w, redraw.delayed_scroll_h = h;
    redraw.delayed_scroll_bias = bias;
    SetState(nyEDIT_DELAYED_SCROLL_TO_SNIP, true);
    return false;
  }
  if (!admin) return false;
  // With a snip the box is relative to its top left corner and is moved to editor coordinates;
  // without one it is already in them.
  if (snip) {
    float sx = 0, sy = 0;
    if (!GetSnipLocation(snip, &sx, &sy, false)) return false;
    x += sx;
    y += sy;
  }
  bool scrolled = admin->ScrollTo(x, y, w, h, refresh, bias);
  // The view moved but was not drawn, so all of it is owed a redraw.
  if (scrolled && !refresh) redraw.refresh_all = true;
  return scrolled;
}

bool nyMediaEdit::scroll_to_range(int start, bool at_eol, bool refresh, int end, int bias) {
  if (State(nyEDIT_FLOW_LOCKED)) return false;
  if (end < start) end = start;
  if (sequence_depth > 0) {
    redraw.delayed_scroll_start = start;
    redraw.delayed_scroll_end = end;
    redraw.delayed_scroll_bias = bias;
    SetState(nyEDIT_DELAYED_SCROLL_AT_EOL, at_eol);
    SetState(nyEDIT_DELAYED_SCROLL_TO_SNIP, false);
    return false;
  }
  // Also fails without an admin, which is why admin is used below without a test.
  if (!check_layout(true, false, false)) return false;
  redraw.delayed_scroll_start = -1;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  PositionLocation(start, &x1, &y1, true, at_eol, true);
  PositionLocation(end, &x2, &y2, false, at_eol, true);
  // On different lines the end may lie left of the start: x values of 200 and 40 give a box from
  // 40 with a width of 160.
  float left = x1 < x2 ? x1 : x2, right = x1 < x2 ? x2 : x1;
  return admin->ScrollTo(left, y1, right - left, y2 - y1, refresh, bias);
}

void nyMediaEdit::ScrollToPosition(int start, bool at_eol, int end, int bias) {
  scroll_to_range(start, at_eol, true, end, bias);
}

// Answers whether the selection or its end-of-line mark changed. A negative end means start; a
// negative start, or an end before it, is refused, and positions past len are cut to len.
bool nyMediaEdit::set_selection(bool flash, int bias, int start, int end, bool at_eol, bool scroll) {
  if (State(nyEDIT_FLOW_LOCKED)) return false;
  if (!flash) end_streaks(1);
  if (!flash) end_auto_flash();
  if (end < 0) end = start;
  if (start < 0 || end < start) return false;
  if (start > len) start = len;
  if (end > len) end = len;
  // The mark survives only for a caret right behind a snip with a visible newline flag; for a
  // range or any other place it is dropped.
  if (at_eol) {
    int s = 0;
    nySnip *snip = start == end && start > 0 ? FindSnip(start, -1, &s) : nullptr;
    at_eol = snip && s + snip->count == start && (snip->flags & SNIP_NEWLINE) && !(snip->flags & SNIP_INVISIBLE);
  }
  int old_start = start_pos, old_end = end_pos;
  bool changed = start != old_start || end != old_end || at_eol != State(nyEDIT_POS_AT_EOL);
  if (changed) {
    merge_at(old_start);
    if (old_end != old_start) merge_at(old_end);
    caret_style = nullptr;
    start_pos = start;
    end_pos = end;
    SetState(nyEDIT_POS_AT_EOL, at_eol);
  }
  if (scroll) {
    // Biases from -1 to 1 pass on with the whole range; beyond them one end alone is shown. For 10
    // to 50, bias -2 scrolls to 10 and bias 2 to 50.
    int a = start, b = end, sb = bias;
    if (bias < -1)
      b = start, sb = 0;
    else if (bias >= 2)
      a = end, sb = 0;
    // The blink-off mark is lifted so that a redraw by the scroll shows the caret, and put back if
    // nothing scrolled. Inside a sequence the scroll is only recorded and answers false, so the
    // ranges below are still refreshed.
    int blink = display_flags & nyDISPLAY_CARET_BLINK_OFF;
    display_flags &= ~nyDISPLAY_CARET_BLINK_OFF;
    if (scroll_to_range(a, at_eol, true, b, sb)) {
      // The whole view is drawn again.
      if (changed) AfterSetPosition();
      return changed;
    }
    display_flags |= blink;
  }
  if (changed) {
    display_flags &= ~nyDISPLAY_CARET_BLINK_OFF;
    // From 10 to 20 changing to 15 to 30, only 10 to 15 and 20 to 30 are redrawn. Two bare carets
    // never overlap and take the other branch, refreshing the old and the new place.
    if (old_end > start && end > old_start) {
      // Overlapping ranges: only the pieces that changed.
      refresh_range(start < old_start ? start : old_start, start < old_start ? old_start : start);
      refresh_range(end < old_end ? end : old_end, end < old_end ? old_end : end);
    } else {
      refresh_range(old_start, old_end);
      refresh_range(start, end);
    }
    AfterSetPosition();
  }
  return changed;
}
