/* Text editing: inserting text and snips, deleting, splitting and merging
   snips, and reading text back out. Every change keeps the snip chain,
   the line tree, the selection and the change history consistent. */
#include <cstring>
#include <initializer_list>
#include <typeinfo>

#include "editor/editor_snip.h"
#include "editor/editor_types.h"
#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "editor/snip_admin.h"
#include "editor/style.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "editor/undo_record.h"
#include "gc.h"
#include "toolkit/runtime_services.h"

// Text snips hold at most this many positions; longer runs are cut into
// pieces of SPLIT_RUN.
static const int MAX_TEXT_SNIP = 500;
// Ten below the limit, so that a full piece can still take a few typed characters; 490 + 490 also
// exceeds what mergeable allows, so pieces stay apart.
static const int SPLIT_RUN = 490;

/* ------------------------------------------------- splitting, merging */

void nyMediaEdit::split_at(int p) {
  if (p <= 0 || p >= len) return;
  int s = 0;
  nySnip *snip = FindSnip(p, 1, &s);
  if (s == p) return;
  nyMediaLine *line = snip->line;
  bool was_first = line->first_snip == snip, was_last = line->last_snip == snip;
  nySnip *next = snip->next;
  nyStyle *style = snip->style;
  int total = snip->count;
  unlink_snip(snip);
  release(snip, true);
  nySnip *a = nullptr, *b = nullptr;
  snip->flags |= SNIP_SPLITTING;
  snip->Split(p - s, &a, &b);
  snip->flags &= ~SNIP_SPLITTING;
  // A half that is missing, owned, or the other half too would break the chain.
  if (!a || a->IsOwned()) a = new nySnip();
  if (!b || b->IsOwned() || b == a) b = new nySnip();
  // The counts are set from the split point, whatever Split put there: 10 positions from 20 split
  // at 23 give 3 and 7.
  a->count = p - s;
  b->count = total - (p - s);
  a->style = b->style = style;
  // Linked from right to left, as each link needs the following snip already in the chain.
  link_before(b, next);
  link_before(a, b);
  adopt(a);
  adopt(b);
  a->line = b->line = line;
  if (was_first) line->first_snip = a;
  if (was_last) line->last_snip = b;
}

static bool mergeable(nySnip *a, nySnip *b) {
  // The sum must stay below 500: 489 + 10 merge, 490 + 10 do not. The newline test on a keeps a
  // snip that ends a line from taking in the next line's text.
  return a->snipclass && nyGetType(a) == nyGetType(b) && a->snipclass == b->snipclass && a->style == b->style &&
         !(a->flags & SNIP_NEWLINE) && (a->flags & SNIP_CAN_APPEND) && (b->flags & SNIP_CAN_APPEND) &&
         a->count + b->count < MAX_TEXT_SNIP;
}

void nyMediaEdit::merge_at(int p) {
  // The loop repeats only after an empty snip is dropped; a real merge, or a pair that cannot
  // merge, ends it.
  while (p > 0 && p < len) {
    int s = 0;
    nySnip *a = FindSnip(p, -1, &s);
    nySnip *b = a->next;
    if (s + a->count != p || !b || a == b || !mergeable(a, b)) return;
    nyMediaLine *line = a->line;
    if (a->count == 0 || b->count == 0) {
      // An empty snip is unlinked rather than merged, after its place as first or last of its line
      // has passed to the neighbour.
      nySnip *gone = a->count == 0 ? a : b;
      if (gone == a && line->first_snip == a) line->first_snip = b;
      if (gone == b && b->line->last_snip == b) {
        b->line->last_snip = a;
        line->mark_measure();
        SetState(nyEDIT_GRAPHICS_INVALID, true);
      }
      unlink_snip(gone);
      release(gone, true);
      continue;
    }
    int locks = state_flags & (nyEDIT_READ_LOCKED | nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED);
    state_flags |= nyEDIT_READ_LOCKED | nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
    b->flags |= SNIP_SPLITTING;
    int total = a->count + b->count;
    // b takes in the text before it, so the result stands in b's place and only a has to be
    // unlinked.
    nySnip *merged = b->MergeWith(a);
    b->flags &= ~SNIP_SPLITTING;
    state_flags = (state_flags & ~(nyEDIT_READ_LOCKED | nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | locks;
    if (!merged) return;
    // Tested here because replace_snip moves the line's last_snip from b to merged.
    bool b_last = line->last_snip == b;
    if (merged != b) {
      if (merged->IsOwned()) merged = new nySnip();
      merged->count = total;
      merged->style = b->style;
      replace_snip(b, merged);
    }
    if (line->first_snip == a) line->first_snip = merged;
    unlink_snip(a);
    release(a, true);
    if (b_last) {
      line->mark_measure();
      SetState(nyEDIT_GRAPHICS_INVALID, true);
    }
    return;
  }
}

void nyMediaEdit::SplitSnip(int pos) {
  if (State(nyEDIT_FLOW_LOCKED) || pos <= 0 || pos >= len) return;
  // The old lock bits are restored rather than cleared, so a caller's own lock survives.
  int locks = state_flags & (nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED);
  state_flags |= nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
  split_at(pos);
  state_flags = (state_flags & ~(nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | locks;
}

/* ----------------------------------------------------------- linking */

/* The line's positions after delta positions changed at snip (inside one
   of its text snips, or a snip linked in) with no line end added or
   removed; marks as recount_line. */
static void recount_within(nySnip *snip, int delta, bool wrapping) {
  nyMediaLine *line = snip->line;
  line->shift_after(snip, delta);
  line->mark_measure();
  if (wrapping) line->mark_wrap();
}


/* Puts a free snip in the place of one of the chain, in its line roles too. */
void nyMediaEdit::replace_snip(nySnip *old, nySnip *fresh) {
  nySnip *next = old->next;
  nyMediaLine *line = old->line;
  bool was_first = line->first_snip == old, was_last = line->last_snip == old;
  unlink_snip(old);
  release(old, true);
  link_before(fresh, next);
  adopt(fresh);
  fresh->line = line;
  if (was_first) line->first_snip = fresh;
  if (was_last) line->last_snip = fresh;
}

/* Links a free snip in at start, where a snip boundary falls, and gives it
   its line: a hard newline ends the line it joins; after a last snip that
   ends a line it starts a new last line; otherwise it joins the line of
   its neighbour. */
void nyMediaEdit::link_snip(nySnip *snip, int start) {
  // An empty editor still holds one snip of count 0; the first real snip replaces it, so that it
  // does not linger among text.
  if (len == 0 && snip_count == 1 && first_snip->count == 0) {
    nyMediaLine *line = first_snip->line;
    replace_snip(first_snip, snip);
    recount_line(line);
    return;
  }
  bool hard = snip->flags & SNIP_HARD_NEWLINE;
  nySnip *next = start < len ? FindSnip(start, 1) : nullptr;
  if (next) {
    nyMediaLine *line = next->line;
    link_before(snip, next);
    adopt(snip);
    // The newline ends a new line put before this one. With line "abcd" split at 2, the new line
    // takes "ab" and the newline, and the old line keeps "cd".
    if (hard) {
      nyMediaLine *n = line->insert_line(line_root, true);
      line_count++;
      if (!n->prev) first_line = n;
      n->first_snip = next == line->first_snip ? snip : line->first_snip;
      n->last_snip = snip;
      for (nySnip *x = n->first_snip;; x = x->next) {
        x->line = n;
        if (x == snip) break;
      }
      line->first_snip = next;
      recount_line(n);
      recount_line(line);
    } else {
      snip->line = line;
      if (next == line->first_snip) line->first_snip = snip;
      if (snip->flags & SNIP_NEWLINE)
        recount_line(line);
      else
        recount_within(snip, snip->count, max_width > 0);
    }
    return;
  }
  nyMediaLine *line = last_line;
  nySnip *prev = last_snip;
  link_before(snip, nullptr);
  adopt(snip);
  if (prev->flags & SNIP_NEWLINE) {
    nyMediaLine *n = line->insert_line(line_root, false);
    line_count++;
    last_line = n;
    n->first_snip = n->last_snip = snip;
    snip->line = n;
    recount_line(n);
  } else {
    line->last_snip = snip;
    snip->line = line;
    if (snip->flags & SNIP_NEWLINE)
      recount_line(line);
    else
      recount_within(snip, snip->count, max_width > 0);
  }
}

nySnip *nyMediaEdit::plain_new_text_snip(nyStyle *style) {
  nyTextSnip *t = OnNewStringSnip();
  // A snip from the hook is used only if it is free and empty; otherwise a plain one stands in, as
  // the callers insert from offset 0.
  if (!t || t->IsOwned() || t->count != 0) t = new nyTextSnip();
  t->style = style;
  return t;
}


/* Inserts characters other than newline and tab at pos, which advances. */
void nyMediaEdit::insert_run(const char *text, int n, int &pos) {
  if (n <= 0) return;
  bool sticky = display_flags & nyDISPLAY_STYLES_STICKY;
  int s = 0;
  nySnip *p = pos > 0 ? FindSnip(pos, -1, &s) : nullptr;
  // The run joins the snip before it only if type, style and size allow it. The result also steers
  // the style choice below when that snip cannot append.
  bool takes = p && (!caret_style || caret_style == p->style) && nyGetType(p) == nyTYPE_TEXT_SNIP &&
               p->count + n <= MAX_TEXT_SNIP && (sticky || p->style == StandardStyle());
  // Growing the snip in place spares a new snip and a merge; no line end is involved, so
  // recount_within is enough.
  if (takes && (p->flags & SNIP_CAN_APPEND)) {
    nyTextSnip *t = static_cast<nyTextSnip *>(p);
    t->flags |= SNIP_SPLITTING;
    t->Insert(text, n, pos - s);
    t->flags &= ~SNIP_SPLITTING;
    recount_within(t, n, max_width > 0);
    len += n;
    pos += n;
    return;
  }
  nyStyle *style;
  if (takes)
    style = sticky ? p->style : StandardStyle();
  else if (caret_style)
    style = caret_style;
  else if (sticky)
    style = p ? p->style : first_snip->style;
  else
    style = StandardStyle();
  int run_start = pos;
  nySnip *snip = plain_new_text_snip(style);
  static_cast<nyTextSnip *>(snip)->Insert(text, n, 0);
  // Splitting first makes pos a snip boundary, which link_snip requires.
  split_at(pos);
  link_snip(snip, pos);
  len += n;
  pos += n;
  // For a run of 1200 at 0 this splits at 490 and 980, leaving 490, 490 and 220; the last piece is
  // within the limit, so the loop stops.
  for (int k = run_start; pos - k > MAX_TEXT_SNIP; k += SPLIT_RUN) split_at(k + SPLIT_RUN);
}

/* A newline becomes an invisible one-position snip that ends its line and
   its paragraph; a tab becomes a tab snip. */
void nyMediaEdit::insert_special(char c, int &pos) {
  nyStyle *style;
  if (caret_style) {
    style = caret_style;
  } else if (display_flags & nyDISPLAY_STYLES_STICKY) {
    style = pos > 0 ? FindSnip(pos, -1)->style : first_snip->style;
  } else {
    style = StandardStyle();
  }
  nyTextSnip *snip;
  if (c == '\n') {
    snip = static_cast<nyTextSnip *>(plain_new_text_snip(style));
    snip->Insert("\n", 1, 0);
    // Without SNIP_CAN_APPEND, neither insert_run nor merge_at adds text to the newline snip, so
    // the line end stays its last position.
    snip->flags = (snip->flags | SNIP_NEWLINE | SNIP_HARD_NEWLINE | SNIP_INVISIBLE) & ~SNIP_CAN_APPEND;
  } else {
    nyTabSnip *t = OnNewTabSnip();
    if (!t || t->IsOwned() || t->count != 0) t = new nyTabSnip();
    t->style = style;
    t->Insert("\t", 1, 0);
    snip = t;
  }
  split_at(pos);
  link_snip(snip, pos);
  len += 1;
  pos += 1;
}

/* ---------------------------------------------------------- insertion */

bool nyMediaEdit::insert_core(nySnip *isnip, const char *text, int length, int start, int end, bool scroll) {
  if (State(nyEDIT_WRITE_LOCKED) || IsLocked() || start < 0) return false;
  if (start > len) start = len;
  // caret_style holds only for an insertion exactly at the caret with nothing selected; anywhere
  // else it is dropped before it can style the text.
  if (caret_style && !(start == start_pos && end_pos == start_pos && (end < 0 || end == start))) caret_style = nullptr;
  bool replace = end >= 0 && start < end;
  if (replace) {
    // A replacement is one edit sequence: deletion, then insertion, with cont set on the insert
    // record.
    BeginEditSequence(true);
    delete_core(start, end, true, scroll);
    if (start > len) start = len;
  }
  int count = isnip ? isnip->count : length;
  // Leaving early must undo the bracketing: it drops the locks taken so far and closes the
  // sequence a replacement opened.
  auto refuse = [&](int locks) {
    state_flags &= ~locks;
    if (replace) EndEditSequence();
    return false;
  };
  SetState(nyEDIT_WRITE_LOCKED, true);
  if (isnip ? (isnip->count <= 0 || isnip->IsOwned() || nyBoxWouldHoldItself(isnip, this)) : length <= 0)
    return refuse(nyEDIT_WRITE_LOCKED);
  const bool hooks = !plain_insert_hooks;
  if (hooks && !CanInsert(start, count)) return refuse(nyEDIT_WRITE_LOCKED);
  if (hooks) OnInsert(start, count);
  SetState(nyEDIT_FLOW_LOCKED, true);
  const int locks = nyEDIT_WRITE_LOCKED | nyEDIT_FLOW_LOCKED;
  // CanInsert and OnInsert may have run in between, and they may have emptied the snip or given it
  // an owner.
  if (isnip && (isnip->count <= 0 || isnip->IsOwned())) return refuse(locks);

  int old_len = len, old_lines = line_count;
  if (isnip) {
    if (!isnip->snipclass)
      report_error_message("Inserting a snip without a class. Data will be lost if you try to save the file.");
    // A newline flag without the hard flag is dropped, so the snip does not end a line just by
    // being inserted.
    if (!(isnip->flags & SNIP_HARD_NEWLINE)) isnip->flags &= ~SNIP_NEWLINE;
    isnip->style = style_list->Convert(isnip->style);
    isnip->SizeCacheInvalid();
    split_at(start);
    link_snip(isnip, start);
    len += isnip->count;
  } else {
    int pos = start, run = 0;
    // Newlines, returns and tabs cut the text: "ab\ncd" becomes run "ab", a newline snip and run
    // "cd". Empty runs are ignored by insert_run, and a return is stored as a newline.
    for (int i = 0; i < length; i++) {
      char c = text[i];
      if (c != '\n' && c != '\r' && c != '\t') continue;
      insert_run(text + run, i - run, pos);
      insert_special(c == '\t' ? '\t' : '\n', pos);
      run = i + 1;
    }
    insert_run(text + run, length - run, pos);
  }
  count = len - old_len;
  adjust_clickbacks(start, start, count);

  bool was_modified = IsModified();
  // cont tells the record whether it continues the one before it: so for replacements, running
  // streaks, later edits of a sequence, and after an unmodify record.
  bool cont = replace || State(nyEDIT_TYPING_STREAK) || State(nyEDIT_CHANGED_IN_SEQUENCE) ||
              State(nyEDIT_INSERT_CONTINUES) || !was_modified;
  // (the records of an insertion own nothing: none is made to be dropped)
  if (no_undo_depth == 0 && KeepsChanges()) {
    // Appended first, so that undoing in reverse takes the text out before the unmodified state
    // returns.
    if (!was_modified) AppendUndo(new nyUndoUnmodifyRecord());
    AppendUndo(new nyUndoTextInsertRecord(start, start + count, cont));
  }
  if (sequence_depth > 0) SetState(nyEDIT_CHANGED_IN_SEQUENCE, true);

  // Read before the positions move. A position at the insertion point moves too: inserting 3
  // characters at a caret of 5 leaves it at 8, after the new text.
  bool at_caret = start == start_pos;
  if (start_pos >= start) start_pos += count;
  if (end_pos >= start) end_pos += count;
  SetState(nyEDIT_TRAILING_NEWLINE, last_snip->flags & SNIP_NEWLINE);
  // The locks go before any refresh, because flush returns at once while the flow is locked.
  state_flags &= ~locks;

  if (at_caret) {
    display_flags &= ~nyDISPLAY_CARET_BLINK_OFF;
    if (scroll) record_scroll(start_pos);
  }
  caret_style = nullptr;
  SetState(nyEDIT_CHANGED, true);
  // A changed number of lines moves all that follows, so the refresh runs to the end; otherwise
  // the inserted range will do.
  if (line_count != old_lines) {
    SetState(nyEDIT_GRAPHICS_INVALID, true);
    refresh_range(start, -1);
  } else {
    refresh_range(start, start + count);
  }
  if (replace) EndEditSequence();
  if (!IsModified()) SetModified(true);
  changed_contents();
  if (hooks) AfterInsert(start, count);
  return true;
}

void nyMediaEdit::Insert(const char *text, int start, int end, bool scroll) {
  insert_core(nullptr, text, text ? (int)strlen(text) : 0, start, end, scroll);
}

void nyMediaEdit::Insert(const char *text) { Insert(text, start_pos, end_pos, true); }

// Taking an explicit length lets the text hold zero bytes; null text counts as length 0 and is
// refused by insert_core.
void nyMediaEdit::Insert(int length, const char *text, int start, int end, bool scroll) {
  insert_core(nullptr, text, text ? length : 0, start, end, scroll);
}

void nyMediaEdit::Insert(int length, const char *text) { Insert(length, text, start_pos, end_pos, true); }

void nyMediaEdit::Insert(char ch, int start, int end) {
  // The streak is read before end_streaks and lent to insert_core as nyEDIT_INSERT_CONTINUES, so a
  // typed run makes continuing undo records; the old flag is put back afterwards.
  bool typing = State(nyEDIT_TYPING_STREAK);
  end_streaks(0);
  bool old = State(nyEDIT_INSERT_CONTINUES);
  SetState(nyEDIT_INSERT_CONTINUES, typing);
  insert_core(nullptr, &ch, 1, start, end, true);
  SetState(nyEDIT_INSERT_CONTINUES, old);
  SetState(nyEDIT_TYPING_STREAK, true);
}

void nyMediaEdit::Insert(char ch) { Insert(ch, start_pos, end_pos); }

void nyMediaEdit::Insert(nySnip *snip, int start, int end, bool scroll) {
  if (snip) insert_core(snip, nullptr, 0, start, end, scroll);
}

void nyMediaEdit::Insert(nySnip *snip) { Insert(snip, start_pos, end_pos, true); }

/* ------------------------------------------------------- paste slots */

bool nyMediaEdit::ReadInsert(nySnip *snip) {
  int n = snip ? snip->GetCount() : 0;
  if (!snip || !insert_core(snip, nullptr, 0, read_pos, -1, true)) return false;
  read_pos += n;
  return true;
}

void nyMediaEdit::InsertPasteSnip(nySnip *snip, void *data) {
  int at = read_pos;
  if (ReadInsert(snip) && data) SetSnipData(FindSnip(at, 1), data);
}

/* CR LF pairs fold into LF, in place. */
void nyMediaEdit::InsertPasteString(char *text) {
  if (!text) return;
  // k never passes i, so the text can be rewritten in place: "a\r\nb" becomes "a\nb". A lone
  // return is kept here and turned into a newline by insert_core.
  int k = 0;
  for (int i = 0; text[i]; i++) {
    if (text[i] == '\r' && text[i + 1] == '\n') continue;
    text[k++] = text[i];
  }
  text[k] = 0;
  int before = len;
  insert_core(nullptr, text, k, read_pos, -1, true);
  read_pos += len - before;
}

/* ----------------------------------------------------------- deletion */

/* A snip whose split pieces are plain text snips that merge back into it
   after count of its positions are taken out. */
static bool cuttable_text(nySnip *snip, int count) {
  // typeid demands the exact class, not one derived from it; the limit on what remains mirrors
  // mergeable, which would otherwise refuse to join the ends.
  return typeid(*snip) == typeid(nyTextSnip) && snip->snipclass == the_text_snip_class &&
         (snip->flags & SNIP_CAN_APPEND) && !(snip->flags & (SNIP_NEWLINE | SNIP_HARD_NEWLINE)) &&
         snip->count - count < MAX_TEXT_SNIP;
}

void nyMediaEdit::delete_core(int start, int end, bool with_undo, bool scroll) {
  if (State(nyEDIT_WRITE_LOCKED) || IsLocked()) return;
  bool one = end < 0;
  // A negative end means the one position before start: 5 becomes the range 4..5, and at 0 nothing
  // happens.
  if (one) {
    if (start <= 0) return;
    end = start;
    start--;
  }
  bool selection = one || (start == start_pos && end == end_pos);
  if (start >= end || start < 0 || start >= len) return;
  if (end > len) end = len;
  int count = end - start, old_len = len, old_lines = line_count;
  SetState(nyEDIT_WRITE_LOCKED, true);
  if (!CanDelete(start, count)) {
    SetState(nyEDIT_WRITE_LOCKED, false);
    return;
  }
  OnDelete(start, count);
  SetState(nyEDIT_FLOW_LOCKED, true);

  // A range inside one plain text snip is cut out of its text in place:
  // the same result as splitting around it, removing the middle piece and
  // merging the two ends again, without making the pieces.
  int within_start = 0;
  nySnip *within = FindSnip(start, 1, &within_start);
  // Text must remain on both sides, so the snip cannot become empty: in a snip at 10..20, 12..15
  // is cut in place, 10..15 is not.
  bool in_place = within_start < start && end < within_start + within->count && cuttable_text(within, count);
  if (!in_place) {
    split_at(start);
    split_at(end);
  }
  bool was_modified = IsModified();
  // deletion_kept, when set, receives what is removed instead of a new record, and is not appended
  // to the history here.
  nyUndoTextDeleteRecord *rec = deletion_kept;
  if (!rec && with_undo && no_undo_depth == 0) {
    if (!was_modified) AppendUndo(new nyUndoUnmodifyRecord());
    bool cont = State(nyEDIT_DELETE_STREAK) || State(nyEDIT_CHANGED_IN_SEQUENCE) || State(nyEDIT_DELETE_CONTINUES) ||
                !was_modified;
    rec = new nyUndoTextDeleteRecord(start, end, cont);
  }
  bool removed_caret = false;
  if (in_place) {
    nyTextSnip *t = static_cast<nyTextSnip *>(within);
    if (selection && (display_flags & nyDISPLAY_STYLES_STICKY)) caret_style = t->style;
    // The record makes the middle piece again, as splitting would have left it.
    if (rec) rec->SetCutText(t->Text() + (start - within_start), count, t->style);
    t->CutText(start - within_start, count);
    len -= count;
    adjust_clickbacks(start, end, -count, rec);
    recount_within(t, -count, max_width > 0);
    if (t->line->last_snip == t) SetState(nyEDIT_GRAPHICS_INVALID, true);
    if (rec && rec != deletion_kept) AppendUndo(rec);
    if (sequence_depth > 0) SetState(nyEDIT_CHANGED_IN_SEQUENCE, true);
  }
  nySnip *first = in_place ? nullptr : FindSnip(start, 1);
  nySnip *last = in_place ? nullptr : FindSnip(end, -1);
  if (!in_place && selection && (display_flags & nyDISPLAY_STYLES_STICKY)) caret_style = first->style;
  nySnip *before = in_place ? nullptr : first->prev, *after = in_place ? nullptr : last->next;

  // Runs from the last snip back to the first, reading prev before unlinking; it is skipped when
  // the range was cut in place, as last is then null.
  for (nySnip *snip = last; snip;) {
    nySnip *prev = snip->prev;
    bool done = snip == first;
    nyMediaLine *line = snip->line;
    if (snip == caret_snip) {
      snip->OwnCaret(false);
      caret_snip = nullptr;
      removed_caret = true;
    }
    // A line whose only snip goes is deleted whole; otherwise its first or last snip role moves to
    // a neighbour.
    if (line->first_snip == snip && line->last_snip == snip) {
      if (first_line == line) first_line = line->next;
      if (last_line == line) last_line = line->prev;
      line->delete_line(line_root);
      line_count--;
    } else if (line->first_snip == snip) {
      line->first_snip = snip->next;
    } else if (line->last_snip == snip) {
      // Losing the last snip removes the line break, so the next line's snips join this one:
      // deleting the newline between "ab" and "cd" gives one line "abcd".
      if (nyMediaLine *next = line->next) {
        line->last_snip = next->last_snip;
        for (nySnip *x = next->first_snip;; x = x->next) {
          x->line = line;
          if (x == next->last_snip) break;
        }
        if (last_line == next) last_line = line;
        next->delete_line(line_root);
        line_count--;
      } else {
        line->last_snip = snip->prev;
      }
    }
    unlink_snip(snip);
    // With a record the snip passes to it for undo; without one, release is told that no record
    // keeps the snip.
    release(snip, rec == nullptr);
    if (rec) rec->AddSnip(snip);
    if (done) break;
    snip = prev;
  }
  if (!in_place) {
    len -= count;
    adjust_clickbacks(start, end, -count, rec);
    // The chain must not stay empty, since code here reads first_snip and last_snip without a
    // test.
    if (!first_snip) {
      MakeInitialContents(caret_style);
    } else {
      if (before) recount_line(before->line);
      if (after && (!before || after->line != before->line)) recount_line(after->line);
    }
    if (rec && rec != deletion_kept) AppendUndo(rec);
    if (sequence_depth > 0) SetState(nyEDIT_CHANGED_IN_SEQUENCE, true);
    // Joins the pieces that split_at made at the two ends, now neighbours.
    merge_at(start);
  }

  int old_start = start_pos;
  // After deleting 3..6, a position of 8 becomes 5, one of 4 falls back to 3, and one of 3 stays.
  for (int *p : {&start_pos, &end_pos}) {
    if (*p >= end)
      *p -= count;
    else if (*p > start)
      *p = start;
  }
  if (start_pos != old_start) display_flags &= ~nyDISPLAY_CARET_BLINK_OFF;
  SetState(nyEDIT_TRAILING_NEWLINE, last_snip->flags & SNIP_NEWLINE);
  state_flags &= ~(nyEDIT_WRITE_LOCKED | nyEDIT_FLOW_LOCKED);

  if (scroll && start == start_pos) record_scroll(start);
  SetState(nyEDIT_CHANGED, true);
  if (!selection) caret_style = nullptr;
  if (end == old_len) state_flags |= nyEDIT_GRAPHICS_INVALID | nyEDIT_SIZE_CHANGED;
  if (line_count != old_lines) {
    SetState(nyEDIT_GRAPHICS_INVALID, true);
    refresh_range(start, -1);
  } else {
    refresh_range(start, start);
  }
  if (!IsModified()) SetModified(true);
  changed_contents();
  AfterDelete(start, count);
  if (removed_caret && admin) admin->UpdateCursor();
}

void nyMediaEdit::Delete(int start, int end, bool scroll) { delete_core(start, end, true, scroll); }

void nyMediaEdit::Delete() {
  // Only deletions of single positions, with nothing selected, form a streak; deleting a selection
  // ends it.
  bool deleting = State(nyEDIT_DELETE_STREAK);
  end_streaks(0);
  bool old = State(nyEDIT_DELETE_CONTINUES);
  SetState(nyEDIT_DELETE_CONTINUES, deleting);
  bool empty = start_pos == end_pos;
  if (empty)
    delete_core(start_pos, -1, true, true);
  else
    delete_core(start_pos, end_pos, true, true);
  SetState(nyEDIT_DELETE_STREAK, empty);
  SetState(nyEDIT_DELETE_CONTINUES, old);
}

void nyMediaEdit::Clear() {
  if (start_pos < end_pos) delete_core(start_pos, end_pos, true, true);
}

void nyMediaEdit::Erase() { delete_core(0, len, true, true); }

bool nyMediaEdit::ReleaseSnip(nySnip *snip) {
  if (!snip || snip->admin != snip_admin || !snip->line) return false;
  int s = SnipStartPosition(snip);
  // No undo record is wanted, as it would keep the snip that the caller is to receive.
  delete_core(s, s + snip->count, false, false);
  if (snip->admin == snip_admin) return false;
  if (!snip->admin) snip->flags &= ~SNIP_OWNED;
  return true;
}

bool nyMediaEdit::CheckEditOperation(int op) {
  if (State(nyEDIT_READ_LOCKED)) return false;
  // Copying is allowed while the text is locked against change; only a read lock stops it.
  if (op != nyEDIT_COPY && (State(nyEDIT_FLOW_LOCKED) || State(nyEDIT_WRITE_LOCKED))) return false;
  switch (op) {
    case nyEDIT_CLEAR:
    case nyEDIT_CUT:
    case nyEDIT_COPY: return start_pos != end_pos;
    case nyEDIT_KILL: return end_pos < len;
    case nyEDIT_SELECT_ALL: return len > 0;
    default: return true;
  }
}

/* ------------------------------------------------------------ reading */

char *nyMediaEdit::GetText(int start, int end, bool flat, bool force_cr, int *length, bool *complete) {
  if (complete) *complete = true;
  // A read lock gives a new empty string rather than null, so callers can use the result untested.
  if (State(nyEDIT_READ_LOCKED)) {
    if (length) *length = 0;
    char *e = static_cast<char *>(GC_alloc_ptrfree(1));
    e[0] = 0;
    return e;
  }
  if (start < 0) start = 0;
  if (end < 0) end = len;
  if (start > len) start = len;
  if (end < start) end = start;
  if (end > len) end = len;
  int n = end - start;
  int locks = state_flags & (nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED);
  state_flags |= nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
  // Plain text has one character per position; flattened text may need more, so it starts at
  // double and grows when needed.
  int cap = flat ? (2 * n > 2 ? 2 * n : 2) : n;
  char *out = static_cast<char *>(GC_alloc_ptrfree(cap + 1));
  int k = 0, s = 0;
  nySnip *snip = n ? FindSnip(start, 1, &s) : nullptr;
  for (; snip && s < end; s += snip->count, snip = snip->next) {
    // A snip at 4 of count 6 read for 6..8 gives off 2 and num 4, cut to 2 because 10 lies past
    // the end.
    int off = start > s ? start - s : 0;
    int num = snip->count - off;
    if (s + off + num > end) num = end - (s + off);
    if (num <= 0) continue;
    if (!flat) {
      snip->GetTextInto(out + k, off, num);
      k += num;
      continue;
    }
    int got = 0;
    const char *t = snip->GetText(off, num, !(snip->flags & SNIP_HARD_NEWLINE), &got);
    if (!t && complete) *complete = false;
    // force_cr writes a newline where a line is only wrapped; hard newlines are already in the
    // snip's text.
    bool extra = force_cr && (snip->flags & SNIP_NEWLINE) && !(snip->flags & SNIP_HARD_NEWLINE);
    int need = k + got + (extra ? 1 : 0);
    if (need > cap) {
      cap = 2 * need;
      char *bigger = static_cast<char *>(GC_alloc_ptrfree(cap + 1));
      memcpy(bigger, out, k);
      out = bigger;
    }
    memcpy(out + k, t, got);
    k += got;
    if (extra) out[k++] = '\n';
  }
  out[k] = 0;
  state_flags = (state_flags & ~(nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | locks;
  if (length) *length = k;
  return out;
}

char *nyMediaEdit::GetFlattenedText(int *length, bool *complete) {
  return GetText(0, len, true, false, length, complete);
}

unsigned char nyMediaEdit::GetCharacter(int pos) {
  if (State(nyEDIT_READ_LOCKED) || pos < 0 || pos >= len) return 0;
  int s = 0;
  nySnip *snip = FindSnip(pos, 1, &s);
  // Stays 0 if the snip writes no character.
  char c = 0;
  snip->GetTextInto(&c, pos - s, 1);
  return (unsigned char)c;
}
