/* Clickbacks (ranges that call a function when clicked, highlighted while
   held), flashing (a temporary selection, optionally ended by a timer),
   and word breaks through a replaceable function and a character map. */
#include "editor/canvas_timers.h"
#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/style_change_record.h"
#include "editor/style_delta.h"
#include "editor/undo_record.h"
#include "editor/wordbreak_map.h"
#include "gc.h"
#include "toolkit/draw/list.h"

/* A weak cell: pointer-free, so only the link itself refers to data. */
static void **weak_cell(void *data) {
  void **cell = static_cast<void **>(GC_alloc_ptrfree(sizeof(void *)));
  *cell = data;
  // The collector writes null into the cell once data is no longer reachable from elsewhere, so a
  // reader has to expect null. A null data gets no link, as there is nothing to track.
  if (data) GC_general_register_disappearing_link(cell, data);
  return cell;
}

nyClickback::nyClickback() : nyObject(false) {}

/* ------------------------------------------------------------ clickbacks */

nyClickback *nyMediaEdit::SetClickback(int start, int end, nyClickbackFunc f, void *data, nyStyleDelta *highlight,
                                       bool call_on_down) {
  if (!clickbacks) clickbacks = new nyList();
  nyClickback *c = new nyClickback();
  c->start = start;
  c->end = end;
  c->function = f;
  // Held weakly: registering a clickback does not keep its data alive, so the caller must hold
  // another reference for as long as the function needs it.
  c->data = weak_cell(data);
  c->call_on_down = call_on_down;
  c->highlight_delta = new nyStyleDelta();
  if (highlight) c->highlight_delta->Copy(highlight);
  clickbacks->Append(c);
  return c;
}

void nyMediaEdit::restore_clickbacks(nyList *removed) {
  if (!clickbacks) clickbacks = new nyList();
  for (nyNode *n = removed->First(); n; n = n->Next()) clickbacks->Append(n->Data());
}

// Removes every clickback whose range is exactly start to end; one that merely overlaps or
// contains the range stays.
void nyMediaEdit::RemoveClickback(int start, int end) {
  if (!clickbacks) return;
  for (nyNode *n = clickbacks->First(); n;) {
    // Read before the node can be deleted, so that the walk does not depend on a removed node.
    nyNode *next = n->Next();
    nyClickback *c = static_cast<nyClickback *>(n->Data());
    if (c->start == start && c->end == end) clickbacks->DeleteNode(n);
    n = next;
  }
}

// Runs the first clickback in list order that contains the whole range, so the one registered
// earliest wins where several overlap. A null function still ends the search.
void nyMediaEdit::CallClickback(int start, int end) {
  if (end < start || !clickbacks) return;
  for (nyNode *n = clickbacks->First(); n; n = n->Next()) {
    nyClickback *c = static_cast<nyClickback *>(n->Data());
    if (c->start <= start && c->end >= end) {
      if (c->function) c->function(this, c->start, c->end, c->Data());
      // Leaving right after the call means the list is not walked again, even if the function
      // added or removed clickbacks.
      return;
    }
  }
}

nyClickback *nyMediaEdit::clickback_at(int pos, float y) {
  if (!clickbacks) return nullptr;
  for (nyNode *n = clickbacks->First(); n; n = n->Next()) {
    nyClickback *c = static_cast<nyClickback *>(n->Data());
    // The end is exclusive: a clickback from 5 to 10 answers for positions 5 to 9.
    if (pos < c->start || pos >= c->end) continue;
    float top = 0, bottom = 0;
    bool any = false;
    // Gathers the vertical extent of all the snips under the range, since a position alone does
    // not tell whether y is level with the text.
    for (nySnip *s = FindSnip(c->start, 1); s; s = s->next) {
      float x = 0, sy = 0, by = 0;
      GetSnipLocation(s, &x, &sy, false);
      GetSnipLocation(s, nullptr, &by, true);
      if (!any || sy < top) top = sy;
      if (!any || by > bottom) bottom = by;
      any = true;
      // This snip reaches the end of the range. For a range ending at 12, a snip starting at 8
      // with count 4 is the last one measured.
      if (SnipStartPosition(s) + s->count >= c->end) break;
    }
    if (any && y >= top && y <= bottom) return c;
  }
  return nullptr;
}

void nyMediaEdit::set_highlight(nyClickback *c, bool on) {
  // A second switch-on would otherwise replace highlight_undo, and the styles from before the
  // first one could not be restored.
  if (c->highlighted == on) return;
  c->highlighted = on;
  bool modified = IsModified();
  if (on) {
    // Replayed to take the highlight away, leaving the selection alone.
    collect_styles = new nyStyleChangeRecord(true, c->start, c->end);
    BeginEditSequence();
    // A timeout of 0 starts no timer, so the flash lasts until the highlight is switched off or
    // something else ends it.
    FlashOn(c->start, c->end, false, true, 0);
    ChangeStyle(c->highlight_delta, c->start, c->end);
    EndEditSequence();
    c->highlight_undo = collect_styles;
    collect_styles = nullptr;
  } else {
    if (c->highlight_undo) {
      // Raised only around the replay, and lowered again straight after it.
      no_undo_depth++;
      c->highlight_undo->Undo(this);
      no_undo_depth--;
      c->highlight_undo = nullptr;
    }
    FlashOff();
  }
  // Showing a clickback is not an edit.
  if (!modified && IsModified()) SetModified(false);
}

/* Applies the rules of a change of [a, b) by delta (an insertion has
   a == b and delta > 0) to every record. */
void nyMediaEdit::adjust_clickbacks(int a, int b, int delta) { adjust_clickbacks(a, b, delta, nullptr); }

// Deletions pass a negative delta. Clickbacks that lose all their text leave the list and, if a
// record is given, are handed to it.
void nyMediaEdit::adjust_clickbacks(int a, int b, int delta, nyUndoTextDeleteRecord *removed) {
  if (!clickbacks) return;
  bool insertion = a == b;
  for (nyNode *n = clickbacks->First(); n;) {
    nyNode *next = n->Next();
    nyClickback *c = static_cast<nyClickback *>(n->Data());
    int old_start = c->start, old_end = c->end;
    bool gone = false;
    if (insertion) {
      // Text inserted exactly at the start pushes the range along, while text at its end leaves it
      // alone. With 3 characters added to a clickback from 5 to 10, position 5 gives 8 to 13,
      // position 7 gives 5 to 13, and position 10 changes nothing.
      if (c->start >= a) {
        c->start += delta, c->end += delta;
      } else if (c->end > a) {
        c->end += delta;
      }
    } else if (c->start >= a && c->end <= b) {
      gone = true;
    } else if (c->start >= b) {
      c->start += delta, c->end += delta;
    } else if (c->start <= a) {
      if (c->end >= b)
        c->end += delta;
      else if (c->end > a)
        c->end = a;
    } else {
      // The deletion took the front of the range. Deleting 3 to 7 (delta -4) turns 5 to 10 into 3
      // to 6.
      c->start = a;
      c->end += delta;
    }
    if (gone || c->end <= c->start) {
      clickbacks->DeleteNode(n);
      if (removed) {
        // Kept as it was before the change; a highlight dies with its text.
        c->start = old_start, c->end = old_end;
        c->highlighted = false;
        c->highlight_undo = nullptr;
        removed->AddClickback(c);
      }
    }
    n = next;
  }
}

/* ------------------------------------------------------------- flashing */

namespace {

/* A runtime timer whose first notification ends its editor's flash. */
class FlashTimer : public nyCanvasTimer {
 public:
  explicit FlashTimer(nyMediaEdit *e) : editor(e) {}
  void Notify() override { editor->FlashOff(); }
  nyMediaEdit *editor;
};

}  // namespace

void nyMediaEdit::FlashOn(int start, int end, bool at_eol, bool scroll, int timeout) {
  if (start < 0 || end < start) return;
  if (start > len) start = len;
  if (end > len) end = len;
  // A timer left over from an earlier flash would otherwise end this one too soon.
  if (redraw.flash_timer) {
    redraw.flash_timer->Stop();
    redraw.flash_timer = nullptr;
  }
  // The old range must be repainted before its bounds are overwritten below.
  if (State(nyEDIT_FLASHING)) refresh_range(redraw.flash_start, redraw.flash_end);
  redraw.flash_start = start;
  redraw.flash_end = end;
  redraw.flash_at_eol = at_eol;
  redraw.flash_scroll = scroll;
  SetState(nyEDIT_FLASHING, true);
  display_flags &= ~nyDISPLAY_CARET_BLINK_OFF;  // shown at once, whatever the blink phase
  SetState(nyEDIT_FLASH_AUTO_OFF, timeout > 0);
  redraw.flash_ending = false;
  if (scroll) scroll_to_range(start, at_eol, true, end, 0);
  refresh_range(start, end);
  if (timeout > 0) {
    redraw.flash_timer = new FlashTimer(this);
    redraw.flash_timer->Start(timeout, 0);
  }
}

void nyMediaEdit::FlashOff() {
  if (!State(nyEDIT_FLASHING)) return;
  SetState(nyEDIT_FLASH_AUTO_OFF, true);
  redraw.flash_ending = true;
  // Cleared before the calls below, so that a nested FlashOff returns at once.
  SetState(nyEDIT_FLASHING, false);
  if (redraw.flash_timer) {
    redraw.flash_timer->Stop();
    redraw.flash_timer = nullptr;
  }
  refresh_range(redraw.flash_start, redraw.flash_end);
  // The flash never touched start_pos and end_pos, so the real selection is set again from them,
  // scrolling only if the flash did.
  set_selection(false, 0, start_pos, end_pos, PositionAtEol(), redraw.flash_scroll);
  refresh_range(start_pos, end_pos);
}

// Ends only a flash that was started with a timeout; one without, such as a clickback's highlight,
// stays.
void nyMediaEdit::end_auto_flash() {
  if (State(nyEDIT_FLASHING) && State(nyEDIT_FLASH_AUTO_OFF) && !redraw.flash_ending) FlashOff();
}

/* ----------------------------------------------------------- word breaks */

void nyMediaEdit::SetWordbreakFunc(nyWordbreakFunc f, void *data) {
  wordbreak_func = f;
  wordbreak_data = weak_cell(data);
}

// Either pointer may be null if that side is not wanted. While the editor is read locked, both
// positions are left as they were.
void nyMediaEdit::FindWordbreak(int *start, int *end, int reason) {
  if (State(nyEDIT_READ_LOCKED)) return;
  int s0 = start ? *start : 0, e0 = end ? *end : 0;
  if (wordbreak_func)
    wordbreak_func(this, start, end, reason, wordbreak_data ? *wordbreak_data : nullptr);
  else
    DefaultWordbreak(this, start, end, reason, nullptr);
  // Whatever the function answers, the start can only move back and the end only forward.
  if (start && *start > s0) *start = s0;
  if (end && *end < e0) *end = e0;
}

/* The default start of the word at pos, looking back no further than
   floor (nor than the paragraph's start). */
int nyMediaEdit::word_start(int a, int floor, int reason) {
  nyWordbreakMap *map = wordbreak_map ? wordbreak_map : the_editor_wordbreak_map();
  auto word = [&](int pos) { return map->IsWordChar(GetCharacter(pos), reason); };
  if (a > len) a = len;
  if (a < 0) a = 0;
  int para = PositionParagraph(a);
  int limit = ParagraphStartPosition(para, true);
  // For caret movement the search may go back into the previous paragraph, not just to the start
  // of this one.
  if (reason & nyWORDBREAK_CARET) limit = para > 0 ? ParagraphStartPosition(para - 1, true) : 0;
  if (limit < floor) limit = floor;
  if (limit > a) limit = a;
  int q = a;  // the character examined
  // Steps off the character at the position, so that a position already at a word's start looks at
  // what precedes it. In "foo bar", 4 gives 0 normally, but stays 4 for a selection, which does
  // not skip the space.
  if (q < len && word(q)) q--;
  if (!(reason & nyWORDBREAK_SELECTION))
    while (q >= limit && !word(q)) q--;
  while (q >= limit && word(q)) q--;
  return q < limit ? limit : q + 1;
}

void nyMediaEdit::DefaultWordbreak(nyMediaEdit *e, int *start, int *end, int reason, void *) {
  nyWordbreakMap *map = e->wordbreak_map ? e->wordbreak_map : the_editor_wordbreak_map();
  auto word = [&](int pos) { return map->IsWordChar(e->GetCharacter(pos), reason); };
  if (start) *start = e->word_start(*start, 0, reason);
  if (end) {
    int a = *end;
    if (a < 0) a = 0;
    // Skips non-word characters, then the word, without stopping at paragraph ends. In "foo bar",
    // 1 gives 3 and 3 gives 7.
    int q = a;
    while (q < e->len && !word(q)) q++;
    while (q < e->len && word(q)) q++;
    *end = q;
  }
}
