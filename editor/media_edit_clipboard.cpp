/* The text editor's copy, cut, paste and paste-next over the copy buffer
   and the clipboard. */
#include <cstring>

#include "editor/copy_buffer.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style_list.h"
#include "gc.h"
#include "toolkit/draw/list.h"

// Moves ranges of text between the editor and the shared copy state. Copy settles the range and
// runs DoCopy between nyBeginCopy and nyEndCopy; Cut is Copy followed by Delete, and Kill is a Cut
// over a range it may work out itself. Paste and PasteNext delete a range, point read_pos at the
// gap and let nyPasteFromClipboard fill it, then keep the pasted range so that a later PasteNext
// can replace it. CopySelfTo reuses Copy to duplicate the whole editor, lending the copy state
// fresh lists and putting the old ones back.
void nyMediaEdit::Copy(bool extend, long time, int start, int end) {
  if (start < 0) start = start_pos;
  if (end < 0) end = end_pos;
  if (end > len) end = len;
  if (start >= end) return;
  nyBeginCopy();
  if (!extend) nyCopyRingNext();
  DoCopy(start, end, time, extend);
  nyEndCopy();
}

void nyMediaEdit::DoCopy(int start, int end, long time, bool extend) {
  if (start < 0) start = 0;
  if (end > len) end = len;
  if (start >= end) return;
  nyCopyState *copy = nyTheCopyState();
  // Splitting at both ends leaves only whole snips in the range, so the loop can copy snip by
  // snip; the merge_at calls below join the pieces again.
  split_at(start);
  split_at(end);
  // An extended copy converts styles into the list its earlier snips already use, so one list
  // serves them all.
  nyStyleList *target = extend && copy->style_list ? copy->style_list : style_list;
  copy->region_data = GetRegionData(start, end);
  int locks = state_flags & (nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED);
  state_flags |= nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
  int pos = start;
  for (nySnip *s = FindSnip(start, 1); s && pos < end; s = s->next) {
    pos += s->count;
    if (!s->count) continue;
    nySnip *c = s->Copy();
    if (!c) continue;  // a snip that made no copy is left out
    c->style = target->Convert(s->style);
    nyAddToCopy(c, static_cast<nyBufferData *>(GetSnipData(s)));
  }
  state_flags = (state_flags & ~(nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | locks;
  merge_at(start);
  merge_at(end);
  nyInstallCopyBuffer(time, target);
}

void nyMediaEdit::Cut(bool extend, long time, int start, int end) {
  if (start < 0) start = start_pos;
  if (end < 0) end = end_pos;
  if (end > len) end = len;
  if (start >= end) return;
  Copy(extend, time, start, end);
  Delete(start, end);
}

void nyMediaEdit::Paste(long time) { Paste(time, start_pos, end_pos); }

void nyMediaEdit::Kill(long time, int start, int end) {
  if ((start < 0) != (end < 0)) return;
  bool streak = State(nyEDIT_KILL_STREAK);
  BeginEditSequence();
  if (start < 0) {
    start = start_pos;
    end = ParagraphEndPosition(PositionParagraph(start), true);
    if (end <= start) {
      end = start < len ? start + 1 : start;
    } else {
      char *text = GetText(start, end);
      bool blank = true;
      for (char *c = text; *c && blank; c++) blank = *c == ' ' || *c == '\t';
      // If only blanks remain before the paragraph end, the newline goes too: with the caret after
      // b in "ab  \n", the range 2..4 becomes 2..5.
      if (blank && end < len) end++;
    }
    SetPosition(start, end);
  }
  // A running streak is passed on as extend, so successive kills gather in one ring entry.
  if (end > start) Cut(streak, time, start, end);
  EndEditSequence();
  // Only a kill that cut something starts a streak.
  SetState(nyEDIT_KILL_STREAK, streak || end > start);
}

void nyMediaEdit::Paste(long time, int start, int end) {
  if (end < 0) end = start < 0 ? end_pos : start;
  if (start < 0) start = end_pos;
  if (end > len) end = len;
  if (end < start) return;
  BeginEditSequence();
  if (end > start) Delete(start, end);
  DoPaste(start, time);
  // Saved across the end of the sequence, so that whatever it runs cannot change which range
  // PasteNext replaces.
  int paste_s = last_paste_start, paste_e = last_paste_end;
  EndEditSequence();
  last_paste_start = paste_s, last_paste_end = paste_e;
}

void nyMediaEdit::DoPaste(int start, long time) {
  read_pos = paste_start = start;
  int before = len;
  nyPasteFromClipboard(this, time, false);
  last_paste_start = start;
  // The pasted size is the growth of len: if 10 becomes 14 after a paste at 3, the range is 3..7.
  last_paste_end = start + (len - before);
}

void nyMediaEdit::PasteNext() {
  if (last_paste_start < 0) return;
  nyCopyRingRotate();
  int start = last_paste_start, end = last_paste_end;
  BeginEditSequence();
  if (end > start) Delete(start, end);
  read_pos = paste_start = start;
  int before = len;
  nyPasteFromClipboard(this, 0, true);
  EndEditSequence();
  last_paste_start = start;
  last_paste_end = start + (len - before);
}

void nyMediaEdit::CopySelfTo(nyMediaBuffer *dest) {
  if (!dest || dest == this || dest->buffer_type != 1) return;
  nyMediaEdit *e = static_cast<nyMediaEdit *>(dest);
  float *stops = nullptr;
  if (tab_count > 0 && tabs) {
    stops = static_cast<float *>(GC_alloc_ptrfree(tab_count * sizeof(float)));
    memcpy(stops, tabs, tab_count * sizeof(float));
  }
  e->SetTabs(stops, tab_count, tab_width, display_flags & nyDISPLAY_TABS_IN_UNITS);

  e->GetStyleList()->CopyFrom(style_list);
  nyCopyState *copy = nyTheCopyState();
  nyList *snips = copy->snips, *datas = copy->data;
  nyStyleList *styles = copy->style_list;
  nyBufferData *region = copy->region_data;
  int quiet = copy->quiet_depth;
  e->BeginEditSequence();
  copy->snips = new nyList();
  copy->data = new nyList();
  copy->style_list = nullptr;
  copy->region_data = nullptr;
  copy->quiet_depth = copy->depth + 1;
  // Extending skips nyCopyRingNext, so the ring stays where it is; with style_list null, DoCopy
  // still converts into this editor's own list.
  Copy(true, 0, 0, len);
  nyList *copied = copy->snips, *copied_data = copy->data;
  copy->snips = snips, copy->data = datas, copy->style_list = styles;
  copy->region_data = region, copy->quiet_depth = quiet;

  nyNode *d = copied_data->First();
  // Snips and their data run in parallel; the data list may end first, leaving the rest without.
  for (nyNode *n = copied->First(); n; n = n->Next(), d = d ? d->Next() : nullptr) {
    nySnip *snip = static_cast<nySnip *>(n->Data());
    e->Insert(snip);
    if (d && d->Data()) e->SetSnipData(snip, d->Data());
  }
  e->SizeCacheInvalid();
  e->SetMinWidth(min_width);
  e->SetMaxWidth(GetMaxWidth() > 0 ? GetMaxWidth() : -1);
  e->SetMinHeight(min_height);
  e->SetMaxHeight(max_height);
  CopyBufferSettingsTo(e);
  e->EndEditSequence();

  if (e->len == 0) e->first_snip->style = e->StandardStyle();
  e->SetFileFormat(file_format);
  e->wordbreak_func = wordbreak_func;
  e->wordbreak_data = wordbreak_data;
  e->wordbreak_map = wordbreak_map;
  e->between_threshold = between_threshold;
  e->HideCaret(IsCaretHidden());
  e->SetOverwriteMode(GetOverwriteMode());
  e->SetAutowrapBitmap(autowrap_bitmap);
  e->SetStylesSticky(GetStylesSticky());
  if (GetStylesSticky()) e->caret_style = nullptr;
}
