/* The pasteboard's change records. A deletion is put back newest entry
   first, so that every snip finds the neighbour it stood in front of. */
#include "editor/media_pasteboard_undo.h"

#include "editor/media_pasteboard.h"
#include "editor/snip.h"
#include "gc.h"

namespace {

/* Doubles an array of entries in scanned collector memory (2 when empty). */
template <typename E>
void grow(E *&entries, int count, int &capacity) {
  // Returns while a slot is free, so the caller can write entries[count] right after the call;
  // capacities run 0, 2, 4, 8.
  if (count < capacity) return;
  int cap = capacity ? 2 * capacity : 2;
  E *a = static_cast<E *>(GC_native_new(cap * sizeof(E)));
  for (int i = 0; i < count; i++) a[i] = entries[i];
  entries = a;
  capacity = cap;
}

nyMediaPasteboard *board(nyMediaBuffer *b) { return static_cast<nyMediaPasteboard *>(b); }

}  // namespace

bool nyUndoSnipInsertRecord::Undo(nyMediaBuffer *b) {
  board(b)->Delete(snip);
  if (!cont) board(b)->SetSelected(snip);
  return cont;
}

// Entries go in the order of removal. Taking A and then B out of A B C records A before B and B
// before C; undone backwards, B is in place again when A needs it.
void nyUndoSnipDeleteRecord::AddSnip(nySnip *snip, nySnip *before, float x, float y) {
  grow(entries, count, capacity);
  entries[count++] = Entry{snip, before, x, y};
}

bool nyUndoSnipDeleteRecord::Undo(nyMediaBuffer *b) {
  nyMediaPasteboard *p = board(b);
  if (!cont) p->NoSelected();
  for (int i = count - 1; i >= 0; i--) {
    Entry &e = entries[i];
    // SetAdmin refuses a new admin while SNIP_OWNED is set, so the flag has to go before the
    // insertion.
    e.snip->flags &= ~SNIP_OWNED;
    p->Insert(e.snip, e.before, e.x, e.y);
    if (!cont) p->AddSelected(e.snip);
  }
  // The snips are the pasteboard's again, so the destructor must not detach them.
  undone = true;
  return cont;
}

nyUndoSnipDeleteRecord::~nyUndoSnipDeleteRecord() {
  if (undone) return;
  for (int i = count - 1; i >= 0; i--) {
    // With SNIP_OWNED gone, SetAdmin(nullptr) goes through without SNIP_RELEASING and clears the
    // links too.
    entries[i].snip->flags &= ~SNIP_OWNED;
    entries[i].snip->SetAdmin(nullptr);
  }
}

void nyUndoSnipStyleRecord::AddStyle(nySnip *snip, nyStyle *style) {
  grow(entries, count, capacity);
  entries[count++] = Entry{snip, style};
}

bool nyUndoSnipStyleRecord::Undo(nyMediaBuffer *b) {
  nyMediaPasteboard *p = board(b);
  if (!cont) p->NoSelected();
  for (int i = 0; i < count; i++) {
    p->ChangeStyle(entries[i].style, entries[i].snip);
    if (!cont) p->AddSelected(entries[i].snip);
  }
  return cont;
}

bool nyUndoSnipMoveRecord::Undo(nyMediaBuffer *b) {
  // x and y are a distance when relative is set, a position otherwise.
  if (relative)
    board(b)->Move(snip, x, y);
  else
    board(b)->MoveTo(snip, x, y);
  return cont;
}

bool nyUndoSnipResizeRecord::Undo(nyMediaBuffer *b) {
  board(b)->Resize(snip, w, h);
  return cont;
}
