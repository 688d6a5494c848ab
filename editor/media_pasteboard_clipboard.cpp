/* The pasteboard's copy, cut, kill and paste through the copy buffer and
   the clipboard, and its flattened text. Pasted snips go in front of all
   the snips that were there, keep their places relative to one another,
   are selected and are centred together on the view's centre point. */
#include <cstring>

#include "editor/copy_buffer.h"
#include "editor/media_pasteboard.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "gc.h"

// The ring moves on before DoCopy runs, so a plain copy starts a new entry while an extending one
// stays on the current entry.
void nyMediaPasteboard::Copy(bool extend, long time) {
  nyBeginCopy();
  if (!extend) nyCopyRingNext();
  DoCopy(time, extend);
  nyEndCopy();
}

// Walks the snips front to back, so the copies keep the stacking order. When extending, styles are
// converted into the style list the buffer already uses, so that old and new copies share one
// list.
void nyMediaPasteboard::DoCopy(long time, bool extend) {
  nyCopyState *copy = nyTheCopyState();
  copy->region_data = nullptr;
  nyStyleList *target = extend && copy->style_list ? copy->style_list : style_list;
  for (nySnip *s = first_snip; s; s = s->next) {
    if (!IsSelected(s)) continue;
    nySnip *c = s->Copy();
    if (!c) continue;
    c->admin = nullptr;
    c->flags &= ~SNIP_OWNER_BITS;
    c->style = target->Convert(s->style);
    nyAddToCopy(c, static_cast<nyBufferData *>(GetSnipData(s)));
  }
  nyInstallCopyBuffer(time, target);
}

// Copy must run first: Clear deletes the very snips that DoCopy finds by their selection.
void nyMediaPasteboard::Cut(bool extend, long time) {
  Copy(extend, time);
  Clear();
}

void nyMediaPasteboard::Kill(long time) { Cut(false, time); }

void nyMediaPasteboard::Paste(long time) {
  if (Blocked()) return;
  BeginEditSequence();
  NoSelected();
  DoPaste(time);
  EndEditSequence();
}

void nyMediaPasteboard::DoPaste(long time) {
  if (Blocked() || pasting) return;
  // Everything that later stands before this snip was pasted. On an empty pasteboard it is null,
  // and the walks below then run to the end of the list.
  nySnip *front = first_snip;
  pasting = true;
  paste_front = front;
  GetCenter(&paste_x, &paste_y);
  BeginEditSequence();
  nyPasteFromClipboard(this, time, false);
  pasting = false;
  paste_front = nullptr;
  if (first_snip != front) {
    NoSelected();
    for (nySnip *s = first_snip; s && s != front; s = s->next) AddSelected(s);
  }
  if (admin && first_snip != front) {
    // Centre the pasted group's bounding box on the paste point.
    UpdateExtent();
    bool any = false;
    float l = 0, t = 0, r = 0, b = 0;
    for (nySnip *s = first_snip; s && s != front; s = s->next) {
      nySnipLocation *loc = LocationOf(s);
      if (!loc) continue;
      if (!any || loc->x < l) l = loc->x;
      if (!any || loc->y < t) t = loc->y;
      if (!any || loc->r > r) r = loc->r;
      if (!any || loc->b > b) b = loc->b;
      any = true;
    }
    // Move works on the selection, which is why the pasted snips were selected first. With l 90, r
    // 130 and a paste point at 100, the group's middle is 110 and it moves by -10.
    if (any) Move(paste_x - (l + r) / 2, paste_y - (t + b) / 2);
  }
  EndEditSequence();
}

// Each pasted snip goes directly in front of the same paste_front, hence behind those pasted
// before it: pasting A, then B in front of F gives A, B, F.
void nyMediaPasteboard::InsertPasteSnip(nySnip *snip, void *data) {
  nySnip *before = pasting ? paste_front : first_snip;
  float x = paste_x, y = paste_y;
  if (!pasting) GetCenter(&x, &y);
  Insert(snip, before, x, y);
  // CanInsert may have refused the snip, so its data is set only when it has a location.
  if (data && LocationOf(snip)) SetSnipData(snip, data);
}

void nyMediaPasteboard::InsertPasteString(char *text) {
  if (!text || !*text) return;
  nyTextSnip *snip = new nyTextSnip(text, static_cast<int>(strlen(text)));
  nyStyle *standard = style_list->FindNamedStyle("Standard");
  snip->style = standard ? standard : style_list->BasicStyle();
  InsertPasteSnip(snip, nullptr);
}

char *nyMediaPasteboard::GetFlattenedText(int *length, bool *complete) {
  if (complete) *complete = true;
  int capacity = 100, used = 0;
  char *buffer = static_cast<char *>(GC_alloc_ptrfree(capacity));
  for (nySnip *s = first_snip; s; s = s->next) {
    int n = 0;
    char *t = s->GetText(0, s->count, true, &n);
    if (!t && complete) *complete = false;
    // The extra one keeps room for the closing zero. With 90 bytes used and 20 to add, 111 exceeds
    // 100 and the buffer grows to 222.
    if (used + n + 1 > capacity) {
      capacity = 2 * (used + n + 1);
      char *bigger = static_cast<char *>(GC_alloc_ptrfree(capacity));
      memcpy(bigger, buffer, used);
      buffer = bigger;
    }
    if (n > 0) memcpy(buffer + used, t, n);
    used += n;
  }
  buffer[used] = 0;
  if (length) *length = used;
  return buffer;
}
