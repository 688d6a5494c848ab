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

/* Every change makes a record and, once the history is full, destroys the
   oldest one. Handing the destroyed record's memory to the next record of
   its size keeps an editing session inside the memory its history already
   holds, instead of streaming through fresh memory that pushes the text
   and its line tree out of the cache. A destroyed record is in no ring and
   no list (each record lives in one place), so nothing reaches it. */
namespace {

const std::size_t word_size = sizeof(void *);
// Sizes up to this many words are kept; every record class fits.
const int KEPT_SIZES = 24;
// Per size at most this many, a little more than the default history of
// 100, so that a full default history reuses all it destroys.
const int KEPT_PER_SIZE = 128;

struct FreeRecords {
  void *first[KEPT_SIZES];  // linked through their first word
  int count[KEPT_SIZES];
};
FreeRecords *free_records = nullptr;

}  // namespace

void *nyUndoRecord::operator new(std::size_t n)
{
  std::size_t k = (n + word_size - 1) / word_size;
  if (free_records && k < (std::size_t)KEPT_SIZES && free_records->first[k]) {
    void **p = static_cast<void **>(free_records->first[k]);
    free_records->first[k] = *p;
    free_records->count[k]--;
    *p = nullptr;
    return p;
  }
  return GC_native_new(k * word_size);
}

void nyUndoRecord::operator delete(void *p, std::size_t n)
{
  std::size_t k = (n + word_size - 1) / word_size;
  if (!p || k >= (std::size_t)KEPT_SIZES) return;
  if (!free_records) {
    GC_add_root_range(&free_records, &free_records + 1);
    free_records = static_cast<FreeRecords *>(GC_native_new(sizeof(FreeRecords)));
  }
  if (free_records->count[k] >= KEPT_PER_SIZE) return;
  // What the record pointed at is let go while it waits.
  memset(p, 0, k * word_size);
  *static_cast<void **>(p) = free_records->first[k];
  free_records->first[k] = p;
  free_records->count[k]++;
}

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
