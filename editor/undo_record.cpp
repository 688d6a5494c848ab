/* Change records of the text editor: reversing an insertion, a deletion
   and the first change of an unmodified buffer. */
#include "editor/undo_record.h"

#include <cstring>

#include "editor/media_edit.h"
#include "editor/pointer_array.h"
#include "editor/snip.h"
#include "editor/text_snip.h"
#include "gc.h"
#include "toolkit/draw/list.h"

void *nyUndoRecord::operator new(std::size_t n) { return GC_native_new(n); }

bool nyUndoRecord::Undo(nyMediaBuffer *) { return false; }

bool nyUndoUnmodifyRecord::Undo(nyMediaBuffer *b)
{
  if (valid) b->SetModified(false);
  return false;
}

bool nyUndoTextInsertRecord::Undo(nyMediaBuffer *b)
{
  nyMediaEdit *e = static_cast<nyMediaEdit *>(b);
  e->Delete(start, end, true);
  if (!cont) e->SetPosition(start, start, false, true);
  return cont;
}

void nyUndoTextDeleteRecord::AddSnip(nySnip *s) { nyArrayAppend(snips, snip_count, snip_capacity, s, 2); }

void nyUndoTextDeleteRecord::SetCutText(const char *text, int n, nyStyle *style)
{
  if (n <= 0) return;
  char *to = cut_bytes;
  if (n > CUT_BYTES) to = cut_text = static_cast<char *>(GC_alloc_ptrfree(n));
  memcpy(to, text, n);
  cut_count = n;
  cut_style = style;
}

void nyUndoTextDeleteRecord::AddClickback(nyClickback *c)
{
  if (!clickbacks) clickbacks = new nyList();
  clickbacks->Append(c);
}

bool nyUndoTextDeleteRecord::Undo(nyMediaBuffer *b)
{
  nyMediaEdit *e = static_cast<nyMediaEdit *>(b);
  if (cut_count) {
    nyTextSnip *piece = new nyTextSnip(cut_count);
    memcpy(piece->buffer, cut_text ? cut_text : cut_bytes, cut_count);
    piece->count = cut_count;
    piece->style = cut_style;
    e->Insert(piece, start, start, true);
  }
  for (int i = 0; i < snip_count; i++) {
    snips[i]->flags &= ~SNIP_OWNED;
    e->Insert(snips[i], start, start, true);
  }
  if (clickbacks) {
    // The text is back, so the removed ranges mean what they meant.
    e->restore_clickbacks(clickbacks);
    clickbacks = nullptr;
  }
  if (!cont) e->SetPosition(end, end, false, true);
  undone = true;
  return cont;
}

nyUndoTextDeleteRecord::~nyUndoTextDeleteRecord()
{
  if (undone) return;
  for (int i = snip_count - 1; i >= 0; i--) {
    snips[i]->flags &= ~SNIP_OWNED;
    snips[i]->SetAdmin(nullptr);
  }
}
