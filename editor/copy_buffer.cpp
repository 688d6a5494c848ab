/* The copy buffer and copy ring, the editor clipboard client and the
   common paste. */
#include "editor/copy_buffer.h"

#include <cstring>

#include "editor/buffer_stream.h"
#include "editor/editor_stream.h"
#include "editor/image_snip.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "gc.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/string_list.h"

// Holds the editor's current copy as a list of snips with a parallel list of their data, plus
// styles and region data, and a ring of earlier copies. A copy is bracketed by nyBeginCopy and
// nyEndCopy, filled by nyAddToCopy and offered to the clipboard by nyInstallCopyBuffer. The
// clipboard client turns the current copy into text or a stream when asked for data. Pasting takes
// the snips straight from this state while the editor still owns the clipboard, and otherwise
// reads what the clipboard offers.
static nyCopyState *state = nullptr;
static nyMediaClipboardClient *the_editor_client = nullptr;

nyCopyState *nyTheCopyState()
{
  if (!state) {
    GC_add_root(state);
    state = static_cast<nyCopyState *>(GC_native_new(sizeof(nyCopyState)));
    state->snips = new nyList();
    state->data = new nyList();
  }
  return state;
}

nyMediaClipboardClient *nyTheEditorClient()
{
  if (!the_editor_client) {
    GC_add_root(the_editor_client);
    the_editor_client = new nyMediaClipboardClient();
  }
  return the_editor_client;
}

// Makes new lists instead of emptying the old ones, because a ring slot may now hold those. A null
// style list marks the copy as empty.
static void start_empty_copy(nyCopyState *s)
{
  s->snips = new nyList();
  s->data = new nyList();
  s->style_list = nullptr;
  s->region_data = nullptr;
}

void nyCopyRingNext()
{
  nyCopyState *s = nyTheCopyState();
  if (!s->style_list) return;
  // Inside a nested copy the current contents are dropped and not saved, so one outer operation
  // does not fill several slots.
  if (s->depth > 1) {
    start_empty_copy(s);
    return;
  }
  int p = s->ring_pos;
  s->ring_snips[p] = s->snips;
  s->ring_data[p] = s->data;
  s->ring_styles[p] = s->style_list;
  s->ring_regions[p] = s->region_data;
  start_empty_copy(s);
  s->ring_pos++;
  // The count is raised before the position wraps. Filling the last slot therefore brings the
  // count to nyCOPY_RING_SIZE, and later copies overwrite from slot 0 while the count stays.
  if (s->ring_count < s->ring_pos) s->ring_count = s->ring_pos;
  if (s->ring_pos == nyCOPY_RING_SIZE) s->ring_pos = 0;
}

void nyBeginCopy() { nyTheCopyState()->depth++; }
void nyEndCopy() { nyTheCopyState()->depth--; }

void nyAddToCopy(nySnip *snip, nyBufferData *data)
{
  nyCopyState *s = nyTheCopyState();
  // Both lists grow together, since pasting and streaming walk them in step.
  s->snips->Append(snip);
  s->data->Append(data);
}

void nyInstallCopyBuffer(long, nyStyleList *styles)
{
  nyCopyState *s = nyTheCopyState();
  s->style_list = styles;
  // At the quiet depth the copy is kept here but the system clipboard is left alone.
  if (s->quiet_depth == s->depth) return;
  nyInitClipboard();
  nyTheClipboard->SetClipboardClient(nyTheEditorClient());
}

void nyCopyRingRotate()
{
  nyCopyState *s = nyTheCopyState();
  if (!s->ring_count) return;
  // Steps back one slot and wraps within the filled ones: with three saved copies, position 0 goes
  // to 2.
  if (--s->ring_pos < 0) s->ring_pos = s->ring_count - 1;
  int p = s->ring_pos;
  nyList *snips = s->snips, *data = s->data;
  nyStyleList *styles = s->style_list;
  nyBufferData *region = s->region_data;
  // Swaps the current copy with the slot, so nothing is lost and repeated calls go round the ring.
  s->snips = s->ring_snips[p], s->ring_snips[p] = snips;
  s->data = s->ring_data[p], s->ring_data[p] = data;
  s->style_list = s->ring_styles[p], s->ring_styles[p] = styles;
  s->region_data = s->ring_regions[p], s->ring_regions[p] = region;
}

/* ------------------------------------------------------- the client */

nyMediaClipboardClient::nyMediaClipboardClient()
{
  formats->Add("TEXT");
  formats->Add("NYME");
}

// Joins the text of the snips in two passes, one to measure and one to copy. Texts of 3 and 4
// characters need 8 bytes, the second starts at offset 3, and the length reported is 7, without
// the closing zero.
static char *copy_text(long *length)
{
  nyCopyState *s = nyTheCopyState();
  long n = 0;
  for (nyNode *node = s->snips->First(); node; node = node->Next()) {
    nySnip *snip = static_cast<nySnip *>(node->Data());
    int k = 0;
    snip->GetText(0, snip->count, true, &k);
    n += k;
  }
  char *text = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  long at = 0;
  for (nyNode *node = s->snips->First(); node; node = node->Next()) {
    nySnip *snip = static_cast<nySnip *>(node->Data());
    int k = 0;
    char *t = snip->GetText(0, snip->count, true, &k);
    memcpy(text + at, t, k);
    at += k;
  }
  text[n] = 0;
  *length = n;
  return text;
}

static char *copy_stream(long *length)
{
  nyCopyState *s = nyTheCopyState();
  nyEditorStreamOutStringBase *sink = new nyEditorStreamOutStringBase();
  nyEditorStreamOut *out = new nyEditorStreamOut(sink);
  bool ok = nyWriteEditorGlobalHeader(out);
  out->PutFixed(0);
  // Without a style list nothing has been installed, so no snips are written and the result is
  // null.
  ok = ok && s->style_list &&
       nyWriteSnipsToFile(out, s->style_list, s->snips, nullptr, nullptr, s->data, nullptr);
  out->PutFixed(0);
  ok = ok && nyWriteBufferDataList(out, s->region_data);
  nyWriteEditorGlobalFooter(out);
  if (!ok || !out->IsOk()) return nullptr;
  return sink->GetString(length);
}

char *nyMediaClipboardClient::GetData(char *format, long *length)
{
  *length = 0;
  if (!strcmp(format, "TEXT")) return copy_text(length);
  if (!strcmp(format, "NYME")) return copy_stream(length);
  // An unknown format gets an empty string of length 0, not null.
  char *none = static_cast<char *>(GC_alloc_ptrfree(1));
  none[0] = 0;
  return none;
}

/* ------------------------------------------------------------ pasting */

/* Reads a "NYME" clipboard entry into b at its paste position. */
static void paste_stream(nyMediaBuffer *b, char *bytes, long length)
{
  nyEditorStreamIn *in = new nyEditorStreamIn(new nyEditorStreamInStringBase(bytes, length));
  // Set by hand because this path does not go through nyCheckEditorFileVersion.
  strcpy(in->read_format, "01");
  strcpy(in->read_version, "03");
  if (!nyReadEditorGlobalHeader(in) || !in->IsOk()) return;
  nyMediaEdit *text = b->buffer_type == 1 ? static_cast<nyMediaEdit *>(b) : nullptr;
  bool ok = text ? text->ReadFromFile(in, text->ReadPosition(), false) : b->ReadFromFile(in, false);
  if (ok) {
    // Region data follows the snips in the stream, in the order copy_stream wrote them. It is read
    // even for a buffer that is not text, so that the footer comes next.
    nyBufferData *region = nyReadBufferDataList(in);
    if (region && text && in->IsOk()) text->SetRegionData(text->PasteStart(), text->ReadPosition(), region);
  }
  nyReadEditorGlobalFooter(in);
}

void nyPasteFromClipboard(nyMediaBuffer *b, long, bool from_buffer)
{
  nyCopyState *s = nyTheCopyState();
  nyInitClipboard();
  // The last test matters when no editor client was ever made: a clipboard without a client would
  // otherwise compare equal to null and pass for our own.
  bool own = !b->GetPasteTextOnly() && nyTheClipboard->GetClipboardClient() == the_editor_client &&
             the_editor_client;
  // With from_buffer the internal copy is used, even if the buffer takes only text.
  if (!from_buffer && !own) {
    if (!b->GetPasteTextOnly()) {
      long n = 0;
      char *bytes = nyTheClipboard->GetClipboardData(const_cast<char *>("NYME"), &n);
      if (bytes && n > 0) {
        paste_stream(b, bytes, n);
        return;
      }
      // The richest form wins: first the editor stream, then an image, and plain text last.
      if (nySnip *image = nyImageSnipFromClipboard()) {
        b->InsertPasteSnip(image, nullptr);
        return;
      }
    }
    b->InsertPasteString(nyTheClipboard->GetClipboardString());
    return;
  }
  // Counts the paste as one level of copying, so a copy begun during it is nested and
  // nyCopyRingNext leaves the ring alone.
  s->depth++;
  nyNode *d = s->data->First();
  for (nyNode *n = s->snips->First(); n; n = n->Next()) {
    nySnip *snip = static_cast<nySnip *>(n->Data());
    // Inserts a copy of each snip, so the originals stay in the copy buffer for the next paste.
    b->InsertPasteSnip(snip->Copy(), d ? d->Data() : nullptr);
    if (d) d = d->Next();
  }
  s->depth--;
  nyMediaEdit *text = b->buffer_type == 1 ? static_cast<nyMediaEdit *>(b) : nullptr;
  if (s->region_data && text) text->SetRegionData(text->PasteStart(), text->ReadPosition(), s->region_data);
}
