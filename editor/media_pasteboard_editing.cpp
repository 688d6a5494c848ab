/* The pasteboard's editing operations: inserting, deleting and removing
   snips, moving and resizing them, the stacking order, style changes,
   giving snips their admin, and the reports snips make through it. Each
   operation runs inside one edit sequence and brackets its hooks with
   hook_lock. */
#include "editor/editor_snip.h"
#include "editor/image_snip.h"
#include "editor/media_admin.h"
#include "editor/media_pasteboard.h"
#include "editor/media_pasteboard_undo.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/style_list.h"
#include "toolkit/runtime_services.h"

/* ----------------------------------------------------- stacking links */

void nyMediaPasteboard::LinkBefore(nySnip *snip, nySnip *before) {
  nyLinkSnipBefore(&first_snip, &last_snip, snip, before);
  snip_count++;
}

// Clears the snip's links, so a walk that deletes must read next before it does.
void nyMediaPasteboard::Unlink(nySnip *snip) {
  nyUnlinkSnip(&first_snip, &last_snip, snip);
  snip->prev = snip->next = nullptr;
  snip_count--;
}

/* -------------------------------------------------------------- helpers */

void nyMediaPasteboard::MeasureLocation(nySnipLocation *loc, nyDC *dc) {
  float w = 0, h = 0;
  loc->snip->GetExtent(dc, loc->x, loc->y, &w, &h, nullptr, nullptr, nullptr, nullptr);
  // A snip that went away while it was measured takes no room.
  if (LocationOf(loc->snip) != loc) return;
  // The location stays marked as unmeasured until here, so a Resized report that the snip makes
  // from within GetExtent is ignored. BoxLeaving must see the old box and BoxArrived the new one,
  // hence their places around SetSize.
  DropUnmeasured(loc);
  BoxLeaving(loc);
  loc->SetSize(w, h);
  BoxArrived(loc);
}

void nyMediaPasteboard::MoveLocation(nySnipLocation *loc, float x, float y) {
  // The edges are checked against the old box before it changes and against the new one
  // afterwards; setting a position without this pair would leave edge_right and edge_bottom wrong.
  BoxLeaving(loc);
  loc->SetPosition(x, y);
  BoxArrived(loc);
}

void nyMediaPasteboard::NeedMeasure(nySnipLocation *loc) {
  loc->needs_resize = true;
  // A location already on the list must not be linked again, which would corrupt the chain.
  if (loc->unmeasured) return;
  loc->unmeasured = true;
  loc->unmeasured_prev = nullptr;
  loc->unmeasured_next = first_unmeasured;
  if (first_unmeasured) first_unmeasured->unmeasured_prev = loc;
  first_unmeasured = loc;
}

void nyMediaPasteboard::DropUnmeasured(nySnipLocation *loc) {
  loc->needs_resize = false;
  if (!loc->unmeasured) return;
  if (loc->unmeasured_prev)
    loc->unmeasured_prev->unmeasured_next = loc->unmeasured_next;
  else
    first_unmeasured = loc->unmeasured_next;
  if (loc->unmeasured_next) loc->unmeasured_next->unmeasured_prev = loc->unmeasured_prev;
  loc->unmeasured_prev = loc->unmeasured_next = nullptr;
  loc->unmeasured = false;
}

/* A box about to change or go: the largest edges shrink only when it
   holds one of them, and then they are found again. */
void nyMediaPasteboard::BoxLeaving(nySnipLocation *loc) {
  // With edge_right at 102, a box ending at 100 holds the edge and makes it stale, while one
  // ending at 50 can leave without a new search, provided it does not hold the bottom edge either.
  if (!edges_stale && (loc->r + 2 >= edge_right || loc->b + 2 >= edge_bottom)) edges_stale = true;
}

void nyMediaPasteboard::BoxArrived(nySnipLocation *loc) {
  size_stale = true;
  // Stale edges are found again from all the boxes, this one included, so there is nothing to keep
  // up here.
  if (edges_stale) return;
  if (loc->r + 2 > edge_right) edge_right = loc->r + 2;
  if (loc->b + 2 > edge_bottom) edge_bottom = loc->b + 2;
}

void nyMediaPasteboard::RedrawLocation(nySnipLocation *loc) {
  // The area is computed from the box, so a missing size is asked first. Without a drawing context
  // the old size serves and the location stays on the unmeasured list.
  if (loc->needs_resize && admin) {
    if (nyDC *dc = admin->GetDC(nullptr, nullptr)) MeasureLocation(loc, dc);
  }
  // The handles reach 2 units left and above the box and 3 beyond it.
  UpdateNeeded(loc->x - 2, loc->y - 2, loc->w + 5, loc->h + 5);
}

/* -------------------------------------------------------------- inserting */

void nyMediaPasteboard::Insert(nySnip *snip, nySnip *before, float x, float y) {
  // A snip that is still owned is refused; it must be released by its owner before it can come
  // here.
  if (Blocked() || !snip || snip->IsOwned() || nyBoxWouldHoldItself(snip, this)) return;
  if (!snip->GetSnipclass())
    report_error_message("Inserting a snip without a class. Data will be lost if you try to save the file.");
  // The sequence opens before the hooks, so each way out from here on has to end it.
  BeginEditSequence();
  HookLock();
  bool ok = CanInsert(snip, before, x, y);
  if (ok) OnInsert(snip, before, x, y);
  HookUnlock();
  if (!ok) {
    EndEditSequence();
    return;
  }
  // A hook gave the snip to another editor: an empty image takes its place.
  if (snip->IsOwned()) snip = new nyImageSnip();
  if (before && !LocationOf(before)) before = nullptr;
  LinkBefore(snip, before);
  // The location must exist before SetSnipAdmin: reports the snip makes through its admin are
  // looked up by location, and a replaced snip hands its location on.
  nySnipLocation *loc = new nySnipLocation(snip, x, y);
  AddLocation(loc);
  // A style belongs to one list, so it is converted into this pasteboard's. The basic style gives
  // way to "Standard" when there is one.
  nyStyle *style = style_list->Convert(snip->style);
  if (style == style_list->BasicStyle())
    if (nyStyle *standard = style_list->FindNamedStyle("Standard")) style = standard;
  snip->style = style;
  snip->SizeCacheInvalid();
  // The snip may be replaced by another here; the undo record and AfterInsert must use the one
  // returned.
  snip = SetSnipAdmin(snip, snip_admin);
  nyUndoSnipInsertRecord *record = new nyUndoSnipInsertRecord(snip, false);
  record->cont = TakeContinue();
  AppendUndo(record);
  changed = true;
  MarkModified();
  HookLock();
  AfterInsert(snip, before, x, y);
  HookUnlock();
  size_stale = true;
  RedrawLocation(loc);
  EndEditSequence();
}

void nyMediaPasteboard::Insert(nySnip *snip, float x, float y) { Insert(snip, first_snip, x, y); }

void nyMediaPasteboard::Insert(nySnip *snip) {
  float x, y;
  GetCenter(&x, &y);
  Insert(snip, first_snip, x, y);
}

void nyMediaPasteboard::Insert(nySnip *snip, nySnip *before) {
  float x, y;
  GetCenter(&x, &y);
  Insert(snip, before, x, y);
}

/* --------------------------------------------------------------- deleting */

void nyMediaPasteboard::DeleteOne(nySnip *snip, nyUndoSnipDeleteRecord *record) {
  // Takes out one snip and, given a record, notes there how to put it back. It does not test
  // Blocked, which is left to the callers. A snip that is not here is passed over without any
  // hook.
  if (!LocationOf(snip)) return;
  BeginEditSequence();
  HookLock();
  bool ok = CanDelete(snip);
  if (ok) OnDelete(snip);
  HookUnlock();
  // Looked up again, since the hooks have run and the earlier answer may no longer hold.
  nySnipLocation *loc = LocationOf(snip);
  if (!ok || !loc) {
    EndEditSequence();
    return;
  }
  bool had_caret = caret_snip == snip;
  // The caret is taken away while the snip still has its admin and location.
  if (had_caret) SetCaretOwner(nullptr, 0);
  // Must come before the location is removed, as the area to redraw is read from it.
  RedrawLocation(loc);
  // Read before Unlink clears it; the record needs the neighbour to restore the stacking place.
  nySnip *behind = snip->next;
  Unlink(snip);
  RemoveLocation(loc);
  if (record) record->AddSnip(snip, behind, loc->x, loc->y);
  if (snip == resizing_snip) {
    // The snip whose handle is dragged is gone: the drag ends here.
    resizing_snip = nullptr;
    // Letting go of keep_size allows UpdateExtent to report size changes to the admin again.
    dragging = keep_size = false;
  }
  snip->flags |= SNIP_RELEASING;
  SetSnipAdmin(snip, nullptr);
  snip->flags &= ~SNIP_RELEASING;
  // Without a record nothing keeps the snip: it is free for good.
  if (!record) snip->flags &= ~SNIP_OWNED;
  MarkModified();
  HookLock();
  AfterDelete(snip);
  HookUnlock();
  changed = size_stale = true;
  if (had_caret && admin) admin->UpdateCursor();
  EndEditSequence();
}

/* Appends a deletion record that holds snips; an empty one is dropped. */
void nyMediaPasteboard::RecordDeletion(nyUndoSnipDeleteRecord *record) {
  if (!record->count) return;
  record->cont = TakeContinue();
  AppendUndo(record);
}

// Deletes the selected snips into one shared record, so that a single undo record covers them all.
// Snips that CanDelete refuses stay where they are.
void nyMediaPasteboard::Delete() {
  if (Blocked()) return;
  BeginEditSequence();
  nyUndoSnipDeleteRecord *record = new nyUndoSnipDeleteRecord(false);
  for (nySnipLocation *loc = first_made; loc;) {
    // Read first, because DeleteOne removes the location from this list.
    nySnipLocation *next = loc->made_next;
    if (loc->selected) DeleteOne(loc->snip, record);
    loc = next;
  }
  RecordDeletion(record);
  EndEditSequence();
}

// Works like Delete but ignores the selection and walks the stacking order. Each snip is recorded
// with the one behind it, which is usually the next to go.
void nyMediaPasteboard::Erase() {
  if (Blocked()) return;
  BeginEditSequence();
  nyUndoSnipDeleteRecord *record = new nyUndoSnipDeleteRecord(false);
  for (nySnip *s = first_snip; s;) {
    nySnip *next = s->next;
    DeleteOne(s, record);
    s = next;
  }
  RecordDeletion(record);
  EndEditSequence();
}

void nyMediaPasteboard::Delete(nySnip *snip) {
  if (Blocked()) return;
  BeginEditSequence();
  nyUndoSnipDeleteRecord *record = new nyUndoSnipDeleteRecord(false);
  DeleteOne(snip, record);
  RecordDeletion(record);
  EndEditSequence();
}

// Passes no record, so the removal cannot be undone and the snip loses its owned mark.
void nyMediaPasteboard::Remove(nySnip *snip) {
  if (Blocked()) return;
  DeleteOne(snip, nullptr);
}

void nyMediaPasteboard::Clear() { Delete(); }

/* ----------------------------------------------------- moving and resizing */

void nyMediaPasteboard::MoveTo(nySnip *snip, float x, float y) {
  if (Blocked()) return;
  nySnipLocation *loc = LocationOf(snip);
  // A move to the present place ends here, with no hooks, undo record or modified mark.
  if (!loc || (loc->x == x && loc->y == y)) return;
  BeginEditSequence();
  HookLock();
  bool ok = CanMoveTo(snip, x, y, dragging);
  if (ok) OnMoveTo(snip, x, y, dragging);
  HookUnlock();
  if (!ok) {
    EndEditSequence();
    return;
  }
  // Redraws the old area here and the new one after the move, so that no image of the snip is left
  // behind.
  RedrawLocation(loc);
  // Must run before MoveLocation, while the location still holds the old place. The steps of a
  // drag add no record and do not mark the content as modified.
  if (!dragging) AppendUndo(new nyUndoSnipMoveRecord(snip, loc->x, loc->y, false, TakeContinue()));
  MoveLocation(loc, x, y);
  RedrawLocation(loc);
  if (!dragging) MarkModified();
  HookLock();
  AfterMoveTo(snip, x, y, dragging);
  HookUnlock();
  size_stale = changed = true;
  EndEditSequence();
}

void nyMediaPasteboard::Move(nySnip *snip, float dx, float dy) {
  nySnipLocation *loc = LocationOf(snip);
  if (loc) MoveTo(snip, loc->x + dx, loc->y + dy);
}

// One sequence surrounds all the moves, so their areas are merged into one update. CanMoveTo is
// still asked for each snip, and some may stay behind.
void nyMediaPasteboard::Move(float dx, float dy) {
  if (Blocked()) return;
  BeginEditSequence();
  for (nySnipLocation *loc = first_made; loc; loc = loc->made_next)
    if (loc->selected) Move(loc->snip, dx, dy);
  EndEditSequence();
}

// Returns whether the snip took the new size. The box is not set here: a snip that changes reports
// it through Resized, which has the box measured again.
bool nyMediaPasteboard::Resize(nySnip *snip, float w, float h) {
  if (!admin) return false;
  nySnipLocation *loc = LocationOf(snip);
  if (!loc) return false;
  BeginEditSequence();
  HookLock();
  bool ok = CanResize(snip, w, h);
  if (ok) OnResize(snip, w, h);
  HookUnlock();
  if (!ok) {
    EndEditSequence();
    return false;
  }
  // The size kept for undo must be the real one, so a stale size is asked before it is read.
  if (loc->needs_resize)
    if (nyDC *dc = admin->GetDC(nullptr, nullptr)) MeasureLocation(loc, dc);
  float old_w = loc->w, old_h = loc->h;
  bool accepted = snip->Resize(w, h);
  if (accepted && !dragging) {
    AppendUndo(new nyUndoSnipResizeRecord(snip, old_w, old_h, TakeContinue()));
    MarkModified();
  }
  HookLock();
  AfterResize(snip, w, h, accepted);
  HookUnlock();
  changed = true;
  EndEditSequence();
  return accepted;
}

/* --------------------------------------------------------- snip reports */

void nyMediaPasteboard::Resized(nySnip *snip, bool redraw_now) {
  nySnipLocation *loc = LocationOf(snip);
  // A location already waiting to be measured needs no second mark, and its area is redrawn when
  // the measuring caller asks for it.
  if (!loc || loc->needs_resize) return;
  changed = true;
  // Without redraw_now the update waits for the caller's own sequence.
  if (redraw_now)
    BeginEditSequence();
  else
    sequence_depth++;
  // This call covers the old box. The one after NeedMeasure asks the snip for its new size first
  // and covers the new box, so both growing and shrinking are repainted.
  RedrawLocation(loc);
  NeedMeasure(loc);
  RedrawLocation(loc);
  if (redraw_now)
    EndEditSequence();
  else
    sequence_depth--;
}

bool nyMediaPasteboard::Recounted(nySnip *snip, bool redraw_now) {
  Resized(snip, redraw_now);
  return true;
}

void nyMediaPasteboard::NeedsUpdate(nySnip *snip, float x, float y, float w, float h) {
  // Turns the snip's own coordinates into the pasteboard's: for a snip at 100, 50 the point 5, 5
  // becomes 105, 55.
  if (nySnipLocation *loc = LocationOf(snip)) UpdateNeeded(loc->x + x, loc->y + y, w, h);
}

/* Takes a snip of this pasteboard out without undo; it is then free to
   go elsewhere. */
bool nyMediaPasteboard::ReleaseSnip(nySnip *snip) {
  if (!snip || !LocationOf(snip) || Blocked()) return false;
  DeleteOne(snip, nullptr);
  // CanDelete can refuse, so the answer comes from a fresh lookup: true only when the snip has
  // really gone.
  return !LocationOf(snip);
}

/* -------------------------------------------------------------- stacking */

/* Puts snip directly in front of before (at the back when null). */
void nyMediaPasteboard::Restack(nySnip *snip, nySnip *before) {
  // Nothing is done when the snip already stands there, which includes a null before for the snip
  // at the back. Both snips must be in this list, as the callers check.
  if (before == snip || snip->next == before) return;
  BeginEditSequence();
  Unlink(snip);
  LinkBefore(snip, before);
  changed = true;
  MarkModified();
  // Only the moved snip's overlaps change, so redrawing its own box is enough.
  RedrawLocation(LocationOf(snip));
  EndEditSequence();
}

void nyMediaPasteboard::Raise(nySnip *snip) {
  // Moves one step forward: with A, B, C from the front, raising C puts it before B and gives A,
  // C, B. The front-most snip stays.
  if (!Blocked() && LocationOf(snip) && snip->prev) Restack(snip, snip->prev);
}

void nyMediaPasteboard::Lower(nySnip *snip) {
  // Moves one step back: with A, B, C, lowering A puts it before C and gives B, A, C. When only
  // one snip lies behind, next->next is null and the snip goes to the back.
  if (!Blocked() && LocationOf(snip) && snip->next) Restack(snip, snip->next->next);
}

void nyMediaPasteboard::SetBefore(nySnip *snip, nySnip *before) {
  if (Blocked() || !LocationOf(snip)) return;
  // A null before means the front of the whole stack, unlike in Restack, where it means the back.
  if (!before) before = first_snip;
  if (LocationOf(before)) Restack(snip, before);
}

void nyMediaPasteboard::SetAfter(nySnip *snip, nySnip *after) {
  if (Blocked() || !LocationOf(snip)) return;
  if (!after) after = last_snip;
  // Standing behind a snip is the same as standing in front of its successor; behind the last one
  // the successor is null, which Restack takes as the back.
  if (after != snip && LocationOf(after)) Restack(snip, after->next);
}

/* ---------------------------------------------------------------- styles */

void nyMediaPasteboard::ChangeStyleOf(nySnipLocation *loc, nyStyle *style, nyStyleDelta *delta,
                                      nyUndoSnipStyleRecord *record) {
  nySnip *snip = loc->snip;
  // The old style is recorded before it is replaced. The area is redrawn on both sides of the
  // change, since the new style may give the snip another size.
  record->AddStyle(snip, snip->style);
  RedrawLocation(loc);
  // A given style replaces the old one outright, while a delta is applied to the snip's present
  // style, so a selection with mixed styles stays mixed where the delta leaves it alone.
  snip->style = style ? style_list->Convert(style) : style_list->FindOrCreateStyle(snip->style, delta);
  snip->SizeCacheInvalid();
  NeedMeasure(loc);
  RedrawLocation(loc);
}

void nyMediaPasteboard::ChangeStyleCore(nyStyle *style, nyStyleDelta *delta, nySnip *snip) {
  if (Blocked()) return;
  // With neither a style nor a delta, the snips are reset to "Standard", or to the basic style
  // when that name is not found.
  if (!style && !delta) {
    style = style_list->FindNamedStyle("Standard");
    if (!style) style = style_list->BasicStyle();
  }
  nyUndoSnipStyleRecord *record = new nyUndoSnipStyleRecord(false);
  BeginEditSequence();
  // A null snip means the selection. A snip that is not here changes nothing and leaves the record
  // empty.
  if (snip) {
    if (nySnipLocation *loc = LocationOf(snip)) ChangeStyleOf(loc, style, delta, record);
  } else {
    for (nySnipLocation *loc = first_made; loc; loc = loc->made_next)
      if (loc->selected) ChangeStyleOf(loc, style, delta, record);
  }
  // An empty record is dropped, so a call that reached no snip adds no undo step and no modified
  // mark.
  if (record->count) {
    record->cont = TakeContinue();
    AppendUndo(record);
    changed = true;
    MarkModified();
  }
  EndEditSequence();
}

void nyMediaPasteboard::ChangeStyle(nyStyleDelta *delta) { ChangeStyleCore(nullptr, delta, nullptr); }

void nyMediaPasteboard::ChangeStyle(nyStyle *style, nySnip *snip) { ChangeStyleCore(style, nullptr, snip); }

void nyMediaPasteboard::ChangeStyle(nyStyleDelta *delta, nySnip *snip) { ChangeStyleCore(nullptr, delta, snip); }

/* ----------------------------------------------------------- snip admins */

nySnip *nyMediaPasteboard::SetSnipAdmin(nySnip *snip, nySnipAdmin *a) {
  snip->SetAdmin(a);
  // SetAdmin may be overridden and the snip may not take the admin, so the result is checked
  // rather than assumed.
  if (snip->GetAdmin() == a) return snip;
  if (!a) {
    // A snip that keeps its old admin when leaving loses it all the same.
    snip->nySnip::SetAdmin(nullptr);
    snip->admin = nullptr;
    snip->prev = snip->next = nullptr;
    return snip;
  }
  // A snip that does not take the admin is replaced by a plain one with the same style, links and
  // location. Callers must go on with the returned snip, as the one they passed in is no longer in
  // the list.
  nySnip *fresh = new nySnip();
  fresh->style = snip->style;
  if (nySnipLocation *loc = LocationOf(snip)) {
    fresh->prev = snip->prev;
    fresh->next = snip->next;
    if (fresh->prev)
      fresh->prev->next = fresh;
    else
      first_snip = fresh;
    if (fresh->next)
      fresh->next->prev = fresh;
    else
      last_snip = fresh;
    snip->prev = snip->next = nullptr;
    // The table is keyed by the snip's identity, so the location must be filed again under the new
    // snip. This comes before its SetAdmin, so that reports made there find a location.
    RekeyLocation(loc, fresh);
  }
  fresh->SetAdmin(a);
  return fresh;
}

/* ---------------------------------------------------------- edit operations */

bool nyMediaPasteboard::CheckEditOperation(int op) {
  // While a hook runs or a drawing is under way only copying is allowed, as it leaves this
  // pasteboard's content alone.
  if (hook_lock != 0 && op != nyEDIT_COPY) return false;
  switch (op) {
    case nyEDIT_CLEAR:
    case nyEDIT_CUT:
    case nyEDIT_COPY:
    // These four work on selected snips, so at least one is needed.
    case nyEDIT_KILL: return FindNextSelectedSnip(nullptr) != nullptr;
    case nyEDIT_SELECT_ALL: return first_snip != nullptr;
    default: return true;
  }
}
