/* The editor base: construction, admin and style-list links, caret
   ownership, the edit-operation dispatcher and the change history. */
#include "editor/media_buffer.h"

#include "editor/editor_stream.h"

#include "editor/editor_snip.h"
#include "editor/editor_snip_admin.h"
#include "editor/editor_types.h"
#include "editor/keymap.h"
#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/snip_admin.h"
#include "editor/snip.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "editor/undo_record.h"
#include "gc.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/window.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/memory_dc.h"

// Holds the state that editors share and runs the parts of an editor that do not depend on its
// contents. Key events go to the keymap first and fall back to the default handler, while edit
// operations go to the snip that holds the caret, if there is one, and otherwise to the buffer.
// Change records arrive through AppendUndo, which files them in a private list, the redo ring or
// the undo ring according to the flags; Undo and Redo set those flags around PerformRing, so that
// reversing one history fills the other. The offscreen context is made by a constructor that finds
// none and dropped with the last buffer.
int nyMediaBuffer::buffer_count = 0;
nyMemoryDC *nyMediaBuffer::offscreen_dc = nullptr;
nyBitmap *nyMediaBuffer::offscreen_bitmap = nullptr;
int nyMediaBuffer::offscreen_width = 0, nyMediaBuffer::offscreen_height = 0;
// While this is set, ReadyOffscreen refuses to replace the bitmap, so a drawing in progress keeps
// the one it started with.
bool nyMediaBuffer::offscreen_in_use = false;
nyMediaBuffer *nyMediaBuffer::last_offscreen_user = nullptr;

// The roots are the addresses of the static pointers, not the objects, so registering them once is
// enough even when the context is dropped with the last buffer and made again later.
static void register_offscreen_roots()
{
  static bool done = false;
  if (done) return;
  done = true;
  GC_add_root(nyMediaBuffer::offscreen_dc);
  GC_add_root(nyMediaBuffer::offscreen_bitmap);
  GC_add_root(nyMediaBuffer::last_offscreen_user);
}

void nyEditorLibraryInit()
{
  // The flag is set before the steps run, so a call made during one of them returns at once
  // instead of starting over.
  static bool done = false;
  if (done) return;
  done = true;
  nyMediaLine::InitNil();
  nyInitTheStyleList();
  nyInitStandardSnipClasses();
  nyInitEditorTypes();
  nySetEditorStreamBigEndian(true);
}

// A history size of 0 still gets one slot, so the request is never for zero bytes.
static nyUndoRecord **new_ring(int n)
{
  return static_cast<nyUndoRecord **>(GC_native_new((n ? n : 1) * sizeof(nyUndoRecord *)));
}

nyMediaBuffer::nyMediaBuffer() : nyObject(false)
{
  nyEditorLibraryInit();
  nySetType(this, nyTYPE_MEDIA_BUFFER);
  keymap = new nyKeymap();
  style_list = new nyStyleList();
  // The style is named before the notice is registered: StyleHasChanged is still pure virtual
  // while this constructor runs, so no notice may reach this buffer yet.
  style_list->NewNamedStyle("Standard", style_list->BasicStyle());
  style_list_key = style_list->NotifyOnChange(StyleNotice, this, true, true);
  max_undos = 100;
  change_list = nullptr;
  undo_ring = new_ring(max_undos);
  redo_ring = new_ring(max_undos);
  flags = nyBUFFER_LOAD_OVERWRITES_STYLES;
  if (!offscreen_dc) {
    register_offscreen_roots();
    offscreen_bitmap = nullptr;
    offscreen_dc = new nyMemoryDC();
    // Zero sizes make the first ReadyOffscreen call with a real size create the bitmap.
    offscreen_width = offscreen_height = 0;
  }
  inactive_caret_threshold = 1;
  buffer_count++;
}

nyMediaBuffer::~nyMediaBuffer()
{
  keymap = nullptr;
  // The list holds a bare pointer to this buffer as the notice's data; without this it would call
  // StyleNotice on a destroyed object.
  if (style_list) style_list->ForgetNotification(style_list_key);
  if (--buffer_count == 0 && offscreen_dc) {
    offscreen_dc->SetBitmap(nullptr);
    delete offscreen_dc;
    offscreen_dc = nullptr;
    delete offscreen_bitmap;
    offscreen_bitmap = nullptr;
    last_offscreen_user = nullptr;
  }
  ClearUndos();
}

bool nyMediaBuffer::ReadyOffscreen(float w, float h)
{
  if (w > 2000 || h > 2000 || offscreen_in_use || !offscreen_dc) return false;
  // Both dimensions have to fit. The replacement takes the requested size, not the larger of old
  // and new: a 300 by 200 bitmap asked for 250 by 250 becomes 250 by 250.
  if (offscreen_height >= h && offscreen_width >= w) return false;
  offscreen_width = (int)w;
  offscreen_height = (int)h;
  nyBitmap *fresh = new nyBitmap(offscreen_width, offscreen_height, 0);
  // The context lets go of the old bitmap before it is deleted, so it is not left holding a dead
  // one.
  offscreen_dc->SetBitmap(nullptr);
  delete offscreen_bitmap;
  offscreen_bitmap = fresh;
  if (fresh->Ok()) offscreen_dc->SetBitmap(fresh);
  return true;
}

// Finds where the buffer's point (0, 0) lies in the outermost view. For nested editors it recurses
// through the outer buffer's LocalToGlobal, one level per call, until an admin of another kind
// ends the chain. A snip at (10, 20) with margins of 3, in an outer buffer whose origin is (0,
// -5), gives (13, 18).
void nyMediaBuffer::DisplayOrigin(float *x, float *y)
{
  float ox = 0, oy = 0;
  if (admin && nyGetType(admin) == nyTYPE_MEDIA_SNIP_MEDIA_ADMIN) {
    // Inside an editor snip: the outer editor's origin plus the snip's place.
    nyMediaSnip *snip = static_cast<nyMediaSnipMediaAdmin *>(admin)->snip;
    nySnipAdmin *sa = snip ? snip->GetAdmin() : nullptr;
    nyMediaBuffer *outer = sa ? sa->GetEditor() : nullptr;
    float sx = 0, sy = 0;
    if (outer && outer->GetSnipLocation(snip, &sx, &sy, false)) {
      outer->LocalToGlobal(&sx, &sy);
      *x = sx + snip->left_margin;
      *y = sy + snip->top_margin;
      return;
    }
    *x = *y = 0;
    // A snip that has no admin, or that the outer buffer cannot locate, leaves the origin at zero.
    return;
  }
  // The origin is the negated offset from GetDC: with a y offset of 40 the origin is -40, and
  // local y 100 becomes global 60. Without an admin both systems coincide.
  if (admin) admin->GetDC(&ox, &oy);
  *x = -ox;
  *y = -oy;
}

void nyMediaBuffer::GlobalToLocal(float *x, float *y)
{
  float ox, oy;
  DisplayOrigin(&ox, &oy);
  if (x) *x -= ox;
  if (y) *y -= oy;
}

void nyMediaBuffer::LocalToGlobal(float *x, float *y)
{
  float ox, oy;
  DisplayOrigin(&ox, &oy);
  if (x) *x += ox;
  if (y) *y += oy;
}

void nyMediaBuffer::StyleNotice(nyStyle *s, void *data)
{
  if (data) static_cast<nyMediaBuffer *>(data)->StyleHasChanged(s);
}

void nyMediaBuffer::SetAdmin(nyMediaAdmin *a)
{
  // The hook runs before the field changes, so GetAdmin still answers the old admin inside it,
  // while InitNewAdmin below already sees the new one.
  SettingAdmin(a);
  admin = a;
  if (a)
    InitNewAdmin();
  else
    SetFlag(nyBUFFER_OWNS_CARET, false);
}

nyWindowBase *nyMediaBuffer::GetTopLevelWindow()
{
  // Just the value 1 of standard passes, an admin alone on its editor; with several views there
  // would be no single window to answer.
  if (!admin || admin->standard <= 0) return nullptr;
  nyWindowBase *w = admin->GetWindow();
  while (w && !nyIsTopLevelWindow(w)) w = w->GetParent();
  return w;
}

void nyMediaBuffer::OnLocalChar(nyKeyEvent *e)
{
  if (keymap) {
    if (keymap->HandleKeyEvent(nyKeymapObjectOf(this), e)) return;
    // A key the keymap did not take ends any half-typed key sequence before the default handling
    // sees it.
    keymap->BreakSequence();
  }
  OnDefaultChar(e);
}

void nyMediaBuffer::OnEvent(nyMouseEvent *e)
{
  if (!keymap || keymap->HandleMouseEvent(nyKeymapObjectOf(this), e)) return;
  if (!e->Moving() || e->ButtonIsDown(-1)) keymap->BreakSequence();
}

void nyMediaBuffer::GetExtent(float *w, float *h)
{
  if (w) *w = 0;
  if (h) *h = 0;
}

nyDC *nyMediaBuffer::GetDC() { return admin ? admin->GetDC(nullptr, nullptr) : nullptr; }

void nyMediaBuffer::GetViewSize(float *w, float *h)
{
  float vw = 0, vh = 0;
  if (admin) admin->GetView(nullptr, nullptr, &vw, &vh, false);
  if (w) *w = vw;
  if (h) *h = vh;
}

void nyMediaBuffer::SetStyleList(nyStyleList *list)
{
  if (!list) return;
  // The old registration has to go first, because its key is overwritten below and could not be
  // forgotten afterwards.
  if (style_list) style_list->ForgetNotification(style_list_key);
  // Every editor that uses the list hears it after it is cleared or copied into.
  style_list_key = list->NotifyOnChange(StyleNotice, this, true, true);
  style_list = list;
  if (!list->FindNamedStyle("Standard")) list->NewNamedStyle("Standard", list->BasicStyle());
}

const char *nyMediaBuffer::GetFilename(bool *temporary)
{
  if (temporary) *temporary = flags & nyBUFFER_TEMP_FILENAME;
  return filename;
}

void nyMediaBuffer::SetCursor(nyCursor *c, bool override)
{
  custom_cursor = c;
  SetFlag(nyBUFFER_CUSTOM_CURSOR_OVERRIDES, override);
  if (admin) admin->UpdateCursor();
}

// Setting the flag touches nothing else. Clearing it outside an undo also walks both rings from
// newest to oldest and calls DropSetUnmodified on each record. An empty ring, including one of
// size 0, skips its loop, so the modulo never divides by zero.
void nyMediaBuffer::SetModified(bool modified)
{
  SetFlag(nyBUFFER_MODIFIED, modified);
  if (modified || (flags & nyBUFFER_UNDOING)) return;
  for (int i = undo_end; i != undo_start;) {
    i = (i - 1 + max_undos) % max_undos;
    undo_ring[i]->DropSetUnmodified();
  }
  for (int i = redo_end; i != redo_start;) {
    i = (i - 1 + max_undos) % max_undos;
    redo_ring[i]->DropSetUnmodified();
  }
}

/* ------------------------------------------------------ edit operations */

void nyMediaBuffer::DoEditOperation(int op, bool recursive, long time)
{
  if (recursive && caret_snip) {
    caret_snip->DoEditOperation(op, true, time);
    return;
  }
  switch (op) {
    case nyEDIT_UNDO: Undo(); break;
    case nyEDIT_REDO: Redo(); break;
    case nyEDIT_CLEAR: Clear(); break;
    case nyEDIT_CUT: Cut(false, time); break;
    case nyEDIT_COPY: Copy(false, time); break;
    case nyEDIT_PASTE: Paste(time); break;
    case nyEDIT_KILL: Kill(time); break;
    case nyEDIT_INSERT_TEXT_BOX: InsertBox(1); break;
    case nyEDIT_INSERT_PASTEBOARD_BOX: InsertBox(2); break;
    case nyEDIT_SELECT_ALL: SelectAll(); break;
    case nyEDIT_INSERT_IMAGE: InsertImage(nullptr, 0, false, true); break;
    default: break;
  }
}

bool nyMediaBuffer::CanDoEditOperation(int op, bool recursive)
{
  if (recursive && caret_snip) return caret_snip->CanDoEditOperation(op, true);
  // Copying is the one operation that leaves the contents alone, so a lock does not forbid it.
  if (IsLocked() && op != nyEDIT_COPY) return false;
  if (op == nyEDIT_UNDO && undo_start == undo_end) return false;
  if (op == nyEDIT_REDO && redo_start == redo_end) return false;
  return CheckEditOperation(op);
}

/* ---------------------------------------------------------------- caret */

bool nyMediaBuffer::DoOwnCaret(bool own)
{
  SetFlag(nyBUFFER_OWNS_CARET, own);
  if (caret_snip) caret_snip->OwnCaret(own);
  if (keymap && !own && !caret_snip) keymap->BreakSequence();
  if (admin) admin->UpdateCursor();
  return !caret_snip;
}

bool nyMediaBuffer::DoSetCaretOwner(nySnip *snip, int distance)
{
  // Naming the present owner again has an effect just with an admin and a nonzero distance: the
  // view grabs the caret and the steps below tell the snip afresh.
  if (snip == caret_snip) {
    if (!admin || distance == 0) return false;
    admin->GrabCaret(distance);
  }
  if (snip && (snip->GetFlags() & SNIP_HANDLES_EVENTS)) {
    // A snip that is not in this buffer is refused before anything changes, which keeps caret_snip
    // pointing at a snip of this buffer.
    if (!GetSnipLocation(snip, nullptr, nullptr, false)) return false;
    nySnip *old = caret_snip;
    // The new owner is stored before the old one is told, so whatever the old snip calls back
    // already finds the change made.
    caret_snip = snip;
    BeginEditSequence(true);
    if (old) old->OwnCaret(false);
    snip->OwnCaret(flags & nyBUFFER_OWNS_CARET);
    EndEditSequence();
    if (admin && distance) admin->GrabCaret(distance);
    if (admin) admin->UpdateCursor();
    // From no snip to snip A the buffer's own caret gives way, so the answer is true; from A to B
    // it was not showing, so the answer is false.
    return !old;
  }
  // Reached for null and for a snip that does not handle events: either way the caret returns to
  // the buffer itself.
  nySnip *old = caret_snip;
  caret_snip = nullptr;
  if (old) old->OwnCaret(false);
  if (admin) admin->UpdateCursor();
  return old != nullptr;
}

/* -------------------------------------------------------------- history */

static void push(nyUndoRecord **ring, int &start, int &end, int max, nyUndoRecord *r)
{
  if (max == 0) {
    delete r;
    return;
  }
  ring[end] = r;
  if (++end == max) end = 0;
  if (end == start) {
    delete ring[start];
    ring[start] = nullptr;
    if (++start == max) start = 0;
    // The next change destroys this one: it has a change's time to come in.
    __builtin_prefetch(ring[start]);
  }
}

static void clear_ring(nyUndoRecord **ring, int &start, int &end, int max)
{
  for (int i = start; i != end; i = (i + 1) % max) {
    delete ring[i];
    ring[i] = nullptr;
  }
  start = end = 0;
}

// Takes ownership of r. The order of the tests matters: collecting wins over an undo in progress,
// and no_undo_depth counts just when neither applies.
void nyMediaBuffer::AppendUndo(nyUndoRecord *r)
{
  if ((flags & nyBUFFER_COLLECTING_CHANGES) && change_list) {
    change_list->Append(r);
  } else if (flags & nyBUFFER_UNDOING) {
    push(redo_ring, redo_start, redo_end, max_undos, r);
  } else if (no_undo_depth == 0) {
    // A new change makes the undone steps obsolete, so they are destroyed. A redo must not do
    // this, because it would wipe the steps it has yet to run.
    if (!(flags & nyBUFFER_REDOING)) clear_ring(redo_ring, redo_start, redo_end, max_undos);
    push(undo_ring, undo_start, undo_end, max_undos, r);
  } else {
    delete r;
  }
}

// Collections do not nest: a second call before StopCollectingChanges replaces the list, and the
// records gathered so far are not handed to anyone.
void nyMediaBuffer::CollectChanges()
{
  change_list = new nyList();
  flags |= nyBUFFER_COLLECTING_CHANGES;
}

nyList *nyMediaBuffer::StopCollectingChanges()
{
  nyList *list = change_list;
  change_list = nullptr;
  flags &= ~nyBUFFER_COLLECTING_CHANGES;
  return list;
}

// This sets neither the undo nor the redo flag itself, so called on its own, the changes its
// records append count as ordinary ones. Records after one that stops the run stay in the list,
// which remains the caller's.
void nyMediaBuffer::PerformUndoList(nyList *list)
{
  if (!list) return;
  BeginEditSequence(true);
  while (nyNode *node = list->First()) {
    nyUndoRecord *r = static_cast<nyUndoRecord *>(node->Data());
    list->DeleteNode(node);
    bool cont = r->Undo(this);
    delete r;
    if (!cont) break;
  }
  EndEditSequence();
}

// Runs records from newest to oldest until one answers that it does not continue, so a group of
// records forms one step for the user.
void nyMediaBuffer::PerformRing(nyUndoRecord **ring, int &start, int &end)
{
  BeginEditSequence(true);
  while (start != end) {
    // Adding max_undos keeps the index from going negative: with 100 slots, end 0 steps back to
    // 99. The record leaves the ring before it runs, so clearing the history from inside its Undo
    // cannot delete it a second time.
    end = (end - 1 + max_undos) % max_undos;
    nyUndoRecord *r = ring[end];
    ring[end] = nullptr;
    bool cont = r->Undo(this);
    delete r;
    if (!cont) break;
  }
  EndEditSequence();
}

void nyMediaBuffer::Undo()
{
  // A nested call would walk a ring that is already being run, and would clear the flag by which
  // AppendUndo chooses the ring.
  if (flags & (nyBUFFER_UNDOING | nyBUFFER_REDOING)) return;
  SetFlag(nyBUFFER_UNDOING, true);
  PerformRing(undo_ring, undo_start, undo_end);
  SetFlag(nyBUFFER_UNDOING, false);
}

void nyMediaBuffer::Redo()
{
  if (flags & (nyBUFFER_UNDOING | nyBUFFER_REDOING)) return;
  SetFlag(nyBUFFER_REDOING, true);
  PerformRing(redo_ring, redo_start, redo_end);
  SetFlag(nyBUFFER_REDOING, false);
}

void nyMediaBuffer::ClearUndos()
{
  if (!undo_ring) return;
  clear_ring(undo_ring, undo_start, undo_end, max_undos);
  clear_ring(redo_ring, redo_start, redo_end, max_undos);
}

void nyMediaBuffer::SetMaxUndoHistory(int n)
{
  // Refused during an undo or redo because PerformRing holds the ring's address and would go on
  // using the replaced array.
  if ((flags & (nyBUFFER_UNDOING | nyBUFFER_REDOING)) || n == max_undos || n < 0) return;
  nyUndoRecord ***rings[2] = {&undo_ring, &redo_ring};
  int *starts[2] = {&undo_start, &redo_start}, *ends[2] = {&undo_end, &redo_end};
  for (int k = 0; k < 2; k++) {
    nyUndoRecord **old = *rings[k], **fresh = new_ring(n);
    int copied = 0;
    for (int i = *starts[k]; i != *ends[k]; i = (i + 1) % max_undos) {
      if (copied < n - 1)
        fresh[copied++] = old[i];
      else
        delete old[i];
    }
    *rings[k] = fresh;
    *starts[k] = 0;
    *ends[k] = copied;
  }
  // The size changes last, since the loops above wrap their indices by the old one.
  max_undos = n;
}

int nyMediaBuffer::UndoCount() const
{
  // Adding max_undos handles a wrapped ring: start 98 and end 2 of 100 slots give 4 records.
  // UndoAt wraps the same way, so its index 3 is slot 1 there.
  return max_undos ? (undo_end - undo_start + max_undos) % max_undos : 0;
}

nyUndoRecord *nyMediaBuffer::UndoAt(int i) const
{
  return i >= 0 && i < UndoCount() ? undo_ring[(undo_start + i) % max_undos] : nullptr;
}

void nyMediaBuffer::CopyBufferSettingsTo(nyMediaBuffer *dest)
{
  bool temporary = false;
  const char *name = GetFilename(&temporary);
  dest->SetFilename(name, temporary);
  dest->SetMaxUndoHistory(GetMaxUndoHistory());
  dest->SetKeymap(GetKeymap());
  dest->SetInactiveCaretThreshold(GetInactiveCaretThreshold());
  dest->SetLoadOverwritesStyles(GetLoadOverwritesStyles());
}

/* ------------------------------------------------- keymap functions */

namespace {

void *buffer_itself(nyMediaBuffer *b) { return b; }

// The object must really be an nyObject, since its type is read through the cast. The test relies
// on the type codes of all buffer kinds lying between these two.
nyMediaBuffer *native_buffer(void *object)
{
  nyObject *o = static_cast<nyObject *>(object);
  int t = o ? nyGetType(o) : 0;
  return t >= nyTYPE_MEDIA_BUFFER && t <= nyTYPE_MEDIA_PASTEBOARD ? static_cast<nyMediaBuffer *>(o) : nullptr;
}

// Reads the hook at each call, so replacing it also affects functions that keymaps already hold.
nyMediaBuffer *buffer_of(void *object) { return nyKeymapObjectBuffer(object); }

struct BufferFunction {
  const char *name;
  void (*act)(nyMediaBuffer *b, long time);
};

const BufferFunction buffer_functions[] = {
    {"copy-clipboard", [](nyMediaBuffer *b, long t) { b->Copy(false, t); }},
    {"copy-append-clipboard", [](nyMediaBuffer *b, long t) { b->Copy(true, t); }},
    {"cut-clipboard", [](nyMediaBuffer *b, long t) { b->Cut(false, t); }},
    {"cut-append-clipboard", [](nyMediaBuffer *b, long t) { b->Cut(true, t); }},
    {"paste-clipboard", [](nyMediaBuffer *b, long t) { b->Paste(t); }},
    {"delete-selection", [](nyMediaBuffer *b, long) { b->Clear(); }},
    {"clear-selection", [](nyMediaBuffer *b, long) { b->Clear(); }},
    {"delete-to-end-of-line", [](nyMediaBuffer *b, long t) { b->Kill(t); }},
    {"undo", [](nyMediaBuffer *b, long) { b->Undo(); }},
    {"redo", [](nyMediaBuffer *b, long) { b->Redo(); }},
    {"select-all", [](nyMediaBuffer *b, long) { b->SelectAll(); }},
};

// An object that is no buffer is declined with false; a call without an event passes time 0.
bool call_buffer_function(void *object, nyEvent *event, void *data)
{
  nyMediaBuffer *b = buffer_of(object);
  if (!b) return false;
  static_cast<const BufferFunction *>(data)->act(b, event ? event->time_stamp : 0);
  return true;
}

}  // namespace

void *(*nyKeymapObjectOf)(nyMediaBuffer *b) = buffer_itself;
nyMediaBuffer *(*nyKeymapObjectBuffer)(void *object) = native_buffer;

void nyAddEditorKeymapFunctions(nyKeymap *keymap)
{
  // The loop variable must stay a reference: the keymap is given the entry's address, which has to
  // point into the static table and not at a copy that ends with the iteration.
  for (const BufferFunction &f : buffer_functions)
    keymap->AddFunction(f.name, call_buffer_function, const_cast<BufferFunction *>(&f));
}

void nyEditorSetXSelectionMode(bool) {}
