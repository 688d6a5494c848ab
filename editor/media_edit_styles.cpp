/* Style changes of the text editor: giving a range a style or a delta,
   the change record that gives the old styles back, and moving the editor
   to another style list. */
#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/pointer_array.h"
#include "editor/snip.h"
#include "editor/style_change_record.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "gc.h"

// Changes styles over a range of snips and remembers the old ones as runs in a change record,
// which Undo hands back to ChangeStyle. Both ChangeStyle forms resolve their default range and
// meet in change_style_core, which asks permission, splits snips at the range ends, restyles whole
// snips, records undo data and merges the snips again. SetStyleList instead maps every snip to a
// counterpart style in another list and makes no change record.
void nyStyleChangeRecord::Add(int start, int end, nyStyle *style) {
  if (count == capacity) {
    int cap = capacity ? 2 * capacity : 4;
    Run *a = static_cast<Run *>(GC_native_new(cap * sizeof(Run)));
    for (int i = 0; i < count; i++) a[i] = runs[i];
    runs = a;
    capacity = cap;
  }
  runs[count++] = Run{start, end, style};
}

bool nyStyleChangeRecord::Undo(nyMediaBuffer *b) {
  nyMediaEdit *e = static_cast<nyMediaEdit *>(b);
  // Runs go back latest first, because a shared record can hold several changes of one range. If a
  // snip went from A to B and then to C, the replay sets B and then A.
  for (int i = count - 1; i >= 0; i--) e->ChangeStyle(runs[i].style, runs[i].start, runs[i].end);
  if (!cont) e->SetPosition(start, end);
  return cont;
}

void nyMediaEdit::ChangeStyle(nyStyleDelta *delta, int start, int end) {
  // The end is resolved before the start, since its default depends on whether start was given.
  // With -1 and -1 the range is the selection; with 5 and -1 it runs from 5 to len.
  if (end < 0) end = start < 0 ? end_pos : len;
  if (start < 0) start = start_pos;
  change_style_core(start, end, nullptr, delta);
}

void nyMediaEdit::ChangeStyle(nyStyle *style, int start, int end) {
  if (end < 0) end = start < 0 ? end_pos : len;
  if (start < 0) start = start_pos;
  if (style && style->list != style_list) return;
  change_style_core(start, end, style, nullptr);
}

void nyMediaEdit::change_style_core(int start, int end, nyStyle *style, nyStyleDelta *delta) {
  if (State(nyEDIT_WRITE_LOCKED) || IsLocked()) return;
  if (style && style->list != style_list) return;
  if (start < 0) start = 0;
  if (start > len) start = len;
  if (end > len) end = len;
  if (end < start) return;
  if (!style && !delta) {
    style = style_list->FindNamedStyle("Standard");
    if (!style) style = style_list->BasicStyle();
  }

  // An empty range at the caret has no snip to restyle. If styles are sticky, the style is kept in
  // caret_style instead, a delta being applied to the style of the snip before the caret. An empty
  // editor does not take this path.
  if (start == end && start == start_pos && end == end_pos && len) {
    if (GetStylesSticky()) {
      if (!style) {
        nySnip *before = FindSnip(start, -1);
        style = style_list->FindOrCreateStyle(before ? before->style : style_list->BasicStyle(), delta);
      }
      caret_style = style;
    }
    return;
  }

  // Held while CanChangeStyle and OnChangeStyle run, so they cannot start another style change.
  // The test at the top proved the lock was free, so plain clearing restores it.
  SetState(nyEDIT_WRITE_LOCKED, true);
  if (!CanChangeStyle(start, end - start)) {
    SetState(nyEDIT_WRITE_LOCKED, false);
    return;
  }
  OnChangeStyle(start, end - start);
  SetState(nyEDIT_FLOW_LOCKED, true);
  // Splitting at both ends lets the loop restyle whole snips without touching text outside the
  // range.
  split_at(start);
  split_at(end);

  // On an unmodified editor an unmodify record is appended just before this one, so this record
  // must count as a continuation for both to be undone in one step. IsModified must therefore be
  // read before SetModified below.
  bool cont = State(nyEDIT_CHANGED_IN_SEQUENCE) || !IsModified();
  nyStyleChangeRecord *record = collect_styles ? collect_styles : new nyStyleChangeRecord(cont, start, end);
  bool changed = false;
  int pos = start;
  nySnip *s = start < len ? FindSnip(start, 1) : nullptr;
  for (; s && pos < end; s = s->next) {
    nyStyle *fresh = style ? style : style_list->FindOrCreateStyle(s->style, delta);
    if (fresh != s->style) {
      record->Add(pos, pos + s->count, s->style);
      s->style = fresh;
      s->SizeCacheInvalid();
      if (s->line) {
        s->line->mark_measure();
        if (max_width > 0) s->line->mark_wrap();
      }
      changed = true;
    }
    pos += s->count;
  }

  SetState(nyEDIT_FLOW_LOCKED, false);
  SetState(nyEDIT_WRITE_LOCKED, false);
  if (changed) {
    // The line before may now take words from the first changed line.
    nyMediaLine *first = start < len ? FindSnip(start, 1)->line : nullptr;
    if (max_width > 0 && first && first->prev && !(first->prev->last_snip->flags & SNIP_HARD_NEWLINE))
      first->prev->mark_wrap();
    if (no_undo_depth == 0 && record != collect_styles) {
      if (!IsModified()) AppendUndo(new nyUndoUnmodifyRecord());
      AppendUndo(record);
    }
    if (sequence_depth > 0) SetState(nyEDIT_CHANGED_IN_SEQUENCE, true);
    merge_at(start);
    merge_at(end);
    SetModified(true);
    refresh_range(start, end);
    SetState(nyEDIT_CHANGED, true);
    changed_contents();
  } else {
    // Nothing changed, so the splits made above are joined again, without undo data or a modified
    // mark.
    merge_at(start);
    merge_at(end);
  }
  AfterChangeStyle(start, end - start);
}


/* Every style of the old list gets its counterpart in the new one, made
   by name or by content, before the snips move over. */
void nyMediaEdit::SetStyleList(nyStyleList *list) {
  if (!list || State(nyEDIT_WRITE_LOCKED)) return;
  nyStyleList *old = style_list;
  if (old && old != list) {
    int n = old->Number();
    // Indexed like the old list. At least one entry is allocated, because entry 0 is written even
    // when the list is empty.
    nyStyle **map = static_cast<nyStyle **>(GC_native_new((n ? n : 1) * sizeof(nyStyle *)));
    map[0] = list->BasicStyle();
    for (int i = 1; i < n; i++) {
      nyStyle *s = old->IndexToStyle(i);
      nyStyle *known = s->name ? list->FindNamedStyle(s->name) : nullptr;
      if (known) {
        map[i] = known;
        continue;
      }
      int b = old->StyleToIndex(s->base_style);
      // Only styles mapped earlier in the loop can serve as a base; one that is missing or comes
      // later is replaced by the basic style. The shift style of a join follows the same rule.
      nyStyle *base = b >= 0 && b < i ? map[b] : list->BasicStyle();
      nyStyle *made;
      if (s->IsJoin()) {
        int k = old->StyleToIndex(s->shift_style);
        made = list->FindOrCreateJoinStyle(base, k >= 0 && k < i ? map[k] : list->BasicStyle());
      } else {
        made = list->FindOrCreateStyle(base, s->delta);
      }
      map[i] = s->name ? list->NewNamedStyle(s->name, made) : made;
    }
    for (nySnip *s = first_snip; s; s = s->next) {
      int k = old->StyleToIndex(s->style);
      s->style = k >= 0 ? map[k] : list->BasicStyle();
      s->SizeCacheInvalid();
    }
    if (caret_style) {
      int k = old->StyleToIndex(caret_style);
      // A caret style unknown to the old list is dropped, whereas a snip in that position gets the
      // basic style.
      caret_style = k >= 0 ? map[k] : nullptr;
    }
  }
  nyMediaBuffer::SetStyleList(list);
  SizeCacheInvalid();
  SetState(nyEDIT_CHANGED, true);
  refresh_range(0, -1);
}
