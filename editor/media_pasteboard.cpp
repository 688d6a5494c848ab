/* The pasteboard's model: construction, the location table, selection,
   hit tests, the caret owner, the centre point, edit sequences, snip
   data and copies of the whole pasteboard. */
#include "editor/media_pasteboard.h"

#include <cstdint>
#include <cstring>

#include "editor/editor_types.h"
#include "editor/media_admin.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/snip_class_list.h"
#include "editor/style_list.h"
#include "gc.h"

// Keeps the pasteboard's snips in a front-to-back list and, beside it, one location per snip with
// its box and selection state. Locations are found by snip pointer through an open-addressed hash
// table and are also chained in the order they were made. Selection, hit tests, caret drawing and
// copying go through LocationOf, so a snip without a location is ignored by them. Operations on
// several snips are wrapped in an edit sequence, whose outermost end flushes pending work.
nySnipLocation::nySnipLocation(nySnip *s, float nx, float ny) : nyObject(false), snip(s) {
  needs_resize = true;
  SetPosition(nx, ny);
}

// The single place where the far edges and midpoints are derived, which is why SetSize calls it
// too. With x 10 and w 40, r is 50 and hm is 30.
void nySnipLocation::SetPosition(float nx, float ny) {
  x = nx;
  y = ny;
  r = x + w;
  b = y + h;
  hm = x + w / 2;
  vm = y + h / 2;
}

void nySnipLocation::SetSize(float nw, float nh) {
  w = nw;
  h = nh;
  SetPosition(x, y);
}

nyMediaPasteboard::nyMediaPasteboard() {
  nySetType(this, nyTYPE_MEDIA_PASTEBOARD);
  buffer_type = 2;
  dragable = selection_visible = true;
  scroll_step = 16.0f;
  min_width = max_width = min_height = max_height = -1;
  MakeSharedObjects();
  snip_admin = new nyMediaSnipAdmin(this);
}

// The snips are detached, not deleted: each loses its admin, links and ownership flag, so one
// still referenced elsewhere carries no pointer into this pasteboard. The next snip is read first
// because the links are cleared.
nyMediaPasteboard::~nyMediaPasteboard() {
  for (nySnip *s = first_snip; s;) {
    nySnip *next = s->next;
    s->flags |= SNIP_RELEASING;
    s->SetAdmin(nullptr);
    s->flags &= ~(SNIP_RELEASING | SNIP_OWNED);
    s->prev = s->next = nullptr;
    s = next;
  }
  first_snip = last_snip = nullptr;
  snip_count = 0;
  loc_slots = nullptr;
  loc_capacity = loc_count = 0;
  first_made = last_made = first_unmeasured = nullptr;
  snip_admin = nullptr;
}

/* ---------------------------------------------------- the location table */

static unsigned snip_hash(const nySnip *s) {
  // The table index uses only the low bits, so the high bits of the product are folded down into
  // them.
  unsigned h = static_cast<unsigned>(reinterpret_cast<uintptr_t>(s) >> 3) * 2654435761u;
  return h ^ (h >> 15);
}

// Gives the snip's slot or, if it has none, the empty slot where it belongs. The capacity must be
// a non-zero power of two for the mask to work, and at least one slot must be empty or the probe
// would not end.
int nyMediaPasteboard::SlotOf(nySnip *snip) const {
  unsigned mask = loc_capacity - 1;
  unsigned i = snip_hash(snip) & mask;
  while (loc_slots[i] && loc_slots[i]->snip != snip) i = (i + 1) & mask;
  return static_cast<int>(i);
}

nySnipLocation *nyMediaPasteboard::LocationOf(nySnip *snip) const {
  // The count test also covers a table that has not been allocated yet, which SlotOf could not
  // handle.
  if (!snip || !loc_count) return nullptr;
  return loc_slots[SlotOf(snip)];
}

void nyMediaPasteboard::AddLocation(nySnipLocation *loc) {
  // Kept at most half full, so that probe runs stay short.
  if (2 * (loc_count + 1) > loc_capacity) {
    nySnipLocation **old = loc_slots;
    int old_capacity = loc_capacity;
    // The capacity changes before the old entries are placed, since SlotOf masks with it. A table
    // of 16 takes 8 locations, and the ninth doubles it to 32.
    loc_capacity = loc_capacity ? 2 * loc_capacity : 16;
    loc_slots = static_cast<nySnipLocation **>(GC_native_new(loc_capacity * sizeof(nySnipLocation *)));
    for (int i = 0; i < old_capacity; i++)
      if (old[i]) loc_slots[SlotOf(old[i]->snip)] = old[i];
  }
  // The snip must not have a location yet, or the old entry would be overwritten and counted
  // twice.
  loc_slots[SlotOf(loc->snip)] = loc;
  loc_count++;
  loc->made_prev = last_made;
  loc->made_next = nullptr;
  if (last_made)
    last_made->made_next = loc;
  else
    first_made = loc;
  last_made = loc;
  NeedMeasure(loc);
  BoxArrived(loc);
}

// Simply emptying a slot would cut a probe run and make later entries unreachable, so the run is
// repaired up to its next empty slot.
void nyMediaPasteboard::DropSlot(nySnipLocation *loc) {
  unsigned mask = loc_capacity - 1;
  unsigned i = SlotOf(loc->snip);
  if (loc_slots[i] != loc) return;
  loc_slots[i] = nullptr;
  // Shift later members of the probe run back into the hole.
  for (unsigned j = (i + 1) & mask; loc_slots[j]; j = (j + 1) & mask) {
    unsigned home = snip_hash(loc_slots[j]->snip) & mask;
    // An entry may move only if its home slot does not lie after the hole and up to the entry,
    // counted around the end of the table. With the hole at 3 and an entry at 5, home 2 moves and
    // home 4 stays. With 16 slots, the hole at 15 and an entry at 1, home 14 moves and home 0
    // stays.
    bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
    if (movable) {
      loc_slots[i] = loc_slots[j];
      loc_slots[j] = nullptr;
      i = j;
    }
  }
  loc_count--;
}

/* The location now stands for another snip, in the same place of the
   order the locations were made. */
void nyMediaPasteboard::RekeyLocation(nySnipLocation *loc, nySnip *fresh) {
  // Must come before the snip is replaced, because DropSlot finds the entry by the old snip. The
  // count ends where it began, so no growth check is needed.
  DropSlot(loc);
  loc->snip = fresh;
  loc_slots[SlotOf(fresh)] = loc;
  loc_count++;
}

void nyMediaPasteboard::RemoveLocation(nySnipLocation *loc) {
  unsigned i = SlotOf(loc->snip);
  if (loc_slots[i] != loc) return;
  DropSlot(loc);
  DropUnmeasured(loc);
  BoxLeaving(loc);
  size_stale = true;
  if (loc->made_prev)
    loc->made_prev->made_next = loc->made_next;
  else
    first_made = loc->made_next;
  if (loc->made_next)
    loc->made_next->made_prev = loc->made_prev;
  else
    last_made = loc->made_prev;
  loc->made_prev = loc->made_next = nullptr;
}

/* ------------------------------------------------------- common guards */

bool nyMediaPasteboard::Blocked() const { return IsLocked() || hook_lock != 0; }

void nyMediaPasteboard::MarkModified() {
  if (!IsModified()) SetModified(true);
}

/* ------------------------------------------------------------ selection */

void nyMediaPasteboard::ChangeSelection(nySnip *snip, bool on) {
  // Asking for the state a snip already has runs no hooks. CanSelect can refuse the change,
  // OnSelect still sees the old state and AfterSelect sees the new one.
  nySnipLocation *loc = LocationOf(snip);
  if (!loc || loc->selected == on) return;
  HookLock();
  bool ok = CanSelect(snip, on);
  if (ok) OnSelect(snip, on);
  HookUnlock();
  if (!ok) return;
  loc->selected = on;
  HookLock();
  AfterSelect(snip, on);
  HookUnlock();
  RedrawLocation(loc);
}

void nyMediaPasteboard::AddSelected(nySnip *snip) { ChangeSelection(snip, true); }

void nyMediaPasteboard::RemoveSelected(nySnip *snip) { ChangeSelection(snip, false); }

void nyMediaPasteboard::AddSelected(float x, float y, float w, float h) {
  // A negative size is turned into the same box with a positive one: x 10 and w -4 become x 6 and
  // w 4. Boxes that only touch an edge are selected as well.
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  float right = x + w, bottom = y + h;
  BeginEditSequence();
  for (nySnip *s = first_snip; s;) {
    nySnip *next = s->next;
    nySnipLocation *loc = LocationOf(s);
    if (loc && !loc->selected && loc->x <= right && loc->y <= bottom && loc->r >= x && loc->b >= y) AddSelected(s);
    s = next;
  }
  EndEditSequence();
}

void nyMediaPasteboard::SetSelected(nySnip *snip) {
  BeginEditSequence();
  // The old selection goes even when the new snip is null or not in this pasteboard, which leaves
  // nothing selected.
  NoSelected();
  AddSelected(snip);
  EndEditSequence();
}

void nyMediaPasteboard::NoSelected() {
  BeginEditSequence();
  for (nySnip *s = first_snip; s;) {
    nySnip *next = s->next;
    RemoveSelected(s);
    s = next;
  }
  EndEditSequence();
}

void nyMediaPasteboard::SelectAll() {
  BeginEditSequence();
  for (nySnip *s = first_snip; s;) {
    nySnip *next = s->next;
    AddSelected(s);
    s = next;
  }
  EndEditSequence();
}

bool nyMediaPasteboard::IsSelected(nySnip *snip) {
  nySnipLocation *loc = LocationOf(snip);
  return loc && loc->selected;
}

// Null starts at the front. Otherwise the search begins after the given snip, so passing each
// result back in walks the whole selection.
nySnip *nyMediaPasteboard::FindNextSelectedSnip(nySnip *snip) {
  nySnip *s = first_snip;
  if (snip) {
    if (!LocationOf(snip)) return nullptr;
    s = snip->next;
  }
  for (; s; s = s->next)
    if (IsSelected(s)) return s;
  return nullptr;
}

/* -------------------------------------------------------------- queries */

nySnip *nyMediaPasteboard::FindSnip(float x, float y) {
  // The walk starts at the front, so the topmost snip wins. A selected snip also answers for its
  // handles, and these come before the body of a snip further back.
  for (nySnip *s = first_snip; s; s = s->next) {
    nySnipLocation *loc = LocationOf(s);
    if (!loc) continue;
    if (loc->x <= x && x <= loc->r && loc->y <= y && y <= loc->b) return s;
    int dx, dy;
    if (loc->selected && FindHandle(loc, x, y, &dx, &dy)) return s;
  }
  return nullptr;
}

bool nyMediaPasteboard::GetSnipLocation(nySnip *snip, float *x, float *y, bool bottom_right) {
  nySnipLocation *loc = LocationOf(snip);
  if (!loc) return false;
  // The corner depends on the snip's size, so the extent is brought up to date before w and h are
  // read.
  if (bottom_right) UpdateExtent();
  if (x) *x = loc->x + (bottom_right ? loc->w : 0);
  if (y) *y = loc->y + (bottom_right ? loc->h : 0);
  return true;
}

// Without an admin the pasteboard's own extent is used. The cut makes the result jump: a width of
// 1000 gives 500, while 1200 gives 250.
void nyMediaPasteboard::GetCenter(float *x, float *y) {
  float w = total_width, h = total_height;
  if (admin) admin->GetView(nullptr, nullptr, &w, &h, false);
  // A very large view centres on its first 500 units.
  if (x) *x = (w > 1000 ? 500 : w) / 2;
  if (y) *y = (h > 1000 ? 500 : h) / 2;
}

nySnip *nyMediaPasteboard::FindFirstSnip() { return first_snip; }

/* ---------------------------------------------------------------- caret */

bool nyMediaPasteboard::OwnCaret(bool own) {
  if (!DoOwnCaret(own)) return false;
  BeginEditSequence();
  for (nySnipLocation *loc = first_made; loc; loc = loc->made_next)
    if (loc->selected) RedrawLocation(loc);
  EndEditSequence();
  return OnFocus(own);
}

bool nyMediaPasteboard::SetCaretOwner(nySnip *snip, int distance) {
  nySnip *old = caret_snip;
  bool handed = DoSetCaretOwner(snip, distance);
  if (caret_snip != old) UpdateNeeded(0, 0, -1, -1);
  // If no hand-over is reported, the result still tells whether the owner changed. Otherwise
  // OnFocus receives true when no snip holds the caret, meaning the pasteboard has it itself.
  if (!handed) return caret_snip != old;
  OnFocus(caret_snip == nullptr);
  return true;
}

void nyMediaPasteboard::BlinkCaret() {
  float x = 0, y = 0;
  if (!caret_snip || !admin || !GetSnipLocation(caret_snip, &x, &y, false)) return;
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (dc) caret_snip->BlinkCaret(dc, x - ox, y - oy);
}

/* ------------------------------------------------------- edit sequences */

int nyMediaPasteboard::BeginEditSequence(bool undoable) {
  // Once undo is off, nested sequences add to the depth too, because each end takes one off.
  // Starting a non-undoable sequence and then an undoable one gives depth 2, and undo stays off
  // until the outer one ends.
  if (no_undo_depth > 0 || !undoable) no_undo_depth++;
  if (sequence_depth == 0 && hook_lock == 0) OnEditSequence();
  return ++sequence_depth;
}

void nyMediaPasteboard::EndEditSequence() {
  // An end without a matching begin is ignored here. The no-undo depth drops only after the flush
  // and AfterEditSequence, so both still run under the setting of the closing sequence.
  if (sequence_depth > 0 && --sequence_depth == 0 && hook_lock == 0) {
    undo_continue = false;
    FlushPending();
    AfterEditSequence();
  }
  if (no_undo_depth > 0) no_undo_depth--;
}

bool nyMediaPasteboard::IsRefreshDelayed() {
  if (sequence_depth > 0) return true;
  // Without an admin there is nowhere to draw, so refresh counts as delayed.
  return admin ? admin->IsRefreshDelayed() : true;
}

/* Answers whether a record made now continues the current step, and
   makes every later record of this sequence continue it. */
bool nyMediaPasteboard::TakeContinue() {
  // The old flag is read before it is set, so three records in one fresh sequence get false, true
  // and true. The end of the outermost sequence resets it.
  bool cont = undo_continue;
  if (sequence_depth > 0) undo_continue = true;
  return cont;
}


/* ------------------------------------------------------------ snip data */

void *nyMediaPasteboard::GetSnipData(nySnip *snip) {
  nySnipLocation *loc = LocationOf(snip);
  if (!loc) return nullptr;
  nyLocationBufferData *d = new nyLocationBufferData();
  d->x = loc->x;
  d->y = loc->y;
  // The location is put in front of the data chain that the base class supplies.
  d->next = static_cast<nyBufferData *>(nyMediaBuffer::GetSnipData(snip));
  return d;
}

void nyMediaPasteboard::SetSnipData(nySnip *snip, void *data) {
  for (nyBufferData *d = static_cast<nyBufferData *>(data); d; d = d->next) {
    // The chain can hold other kinds of data, so the class name is checked before the cast;
    // entries of other classes are passed over.
    if (d->dataclass && d->dataclass->classname && !strcmp(d->dataclass->classname, "nyloc")) {
      nyLocationBufferData *at = static_cast<nyLocationBufferData *>(d);
      MoveTo(snip, at->x, at->y);
    }
  }
}

/* ---------------------------------------------------------------- copies */

nyMediaPasteboard *nyMediaPasteboard::CopySelf() {
  nyMediaPasteboard *p = new nyMediaPasteboard();
  CopySelfTo(p);
  return p;
}

void nyMediaPasteboard::CopySelfTo(nyMediaBuffer *dest) {
  // The constructor sets buffer_type to 2, and the test on it is what makes the cast below valid.
  if (!dest || dest == this || dest->buffer_type != 2) return;
  nyMediaPasteboard *p = static_cast<nyMediaPasteboard *>(dest);
  // Styles are copied before the snips are inserted, so the destination's list already holds them
  // when the copies arrive.
  p->GetStyleList()->CopyFrom(style_list);
  p->BeginEditSequence();
  // Back to front, each in front of the ones before: the same stacking.
  for (nySnip *s = last_snip; s; s = s->prev) {
    nySnipLocation *loc = LocationOf(s);
    nySnip *c = s->Copy();
    if (c && loc) p->Insert(c, loc->x, loc->y);
  }
  p->min_width = min_width, p->max_width = max_width;
  p->min_height = min_height, p->max_height = max_height;
  p->size_stale = true;
  CopyBufferSettingsTo(p);
  p->dragable = dragable;
  p->selection_visible = selection_visible;
  p->scroll_step = scroll_step;
  p->EndEditSequence();
}

void nyAddPasteboardKeymapFunctions(nyKeymap *) {}
