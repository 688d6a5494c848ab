/* Reading and writing an editor's body in the editor stream format: the
   pass header and footer, header and footer blocks, the style list, the
   class header section, the snip section and the editor-data chains. */
#include "editor/buffer_stream.h"

#include <cstdio>
#include <cstring>

#include "editor/editor_stream.h"
#include "editor/media_buffer.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style_list.h"
#include "editor/style_list_stream.h"
#include "gc.h"
#include "toolkit/draw/list.h"
#include "toolkit/runtime_services.h"

// The underread text goes to Report, after which the read carries on. The overread text goes to
// Fail, and the code that raises it gives up at once.
static const char *const underread_message = "Warning: underread caused by file corruption or unknown internal error.";
static const char *const overread_message = "Overread caused by file corruption or unknown internal error.";

/* ------------------------------------------------------------ the pass */

bool nyWriteEditorGlobalHeader(nyEditorStreamOut *out) {
  // Writer and reader keep the same order: reset the maps, then the snip class table, then the
  // data class table. Changing the order on one side alone would make the other read one table as
  // the other.
  nySnipClassList::ResetMaps(out);
  if (!out->snip_classes->Write(out)) return false;
  out->ClearStyleListMap();
  return out->data_classes->Write(out);
}

bool nyReadEditorGlobalHeader(nyEditorStreamIn *in) {
  nySnipClassList::ResetMaps(in);
  if (!in->snip_classes->Read(in)) return false;
  in->ClearStyleListMap();
  return in->data_classes->Read(in) && in->IsOk();
}

// Shared by both directions, because the footer has no bytes of its own: ending a pass only clears
// the state kept for the stream.
static bool end_pass(nyEditorStream *s) {
  s->ClearStyleListMap();
  nySnipClassList::ResetMaps(s);
  return true;
}

bool nyWriteEditorGlobalFooter(nyEditorStreamOut *out) { return end_pass(out); }
bool nyReadEditorGlobalFooter(nyEditorStreamIn *in) { return end_pass(in); }

bool nyCheckEditorFileVersion(nyEditorStreamIn *in) {
  // The numbers are compared as text, so "1" is refused where "01" is taken. One format is
  // accepted, with versions "01" to "03".
  if (strcmp(in->read_format, "01")) {
    in->Report("Unknown format number.");
    return false;
  }
  const char *v = in->read_version;
  if (strcmp(v, "01") && strcmp(v, "02") && strcmp(v, "03")) {
    in->Report("Unknown version number.");
    return false;
  }
  return true;
}

/* ------------------------------------------------- records with lengths */

/* Reserves a fixed length at the current position. */
static long begin_length(nyEditorStreamOut *out) {
  // Writes zero as a placeholder and returns its position, which the caller hands to end_length
  // once the body is out. If nothing is patched in, the zero stays and reads as an empty length or
  // count.
  long at = out->Tell();
  out->PutFixed(0);
  return at;
}

/* Writes the bytes after the fixed at `at` into it. */
static void end_length(nyEditorStreamOut *out, long at) {
  long end = out->Tell();
  out->JumpTo(at);
  // The fixed takes four bytes, which are not part of the length. With the fixed at 100 and the
  // body ending at 130, the stored value is 130 - 104 = 26.
  out->PutFixed(end - (at + 4));
  // Goes back to the end, or the next write would land on the body just measured.
  out->JumpTo(end);
}

/* A record of `length` bytes from `start` that its reader left short is
   passed over with the warning. */
static void finish_record(nyEditorStreamIn *in, long start, long length) {
  // Works from the start position and not from what the reader claims to have used. For a record
  // of 40 bytes of which 28 were read, it warns and skips 12, so the next record is read from
  // start + 40. After a stream error it skips nothing.
  in->RemoveBoundary();
  long used = in->Tell() - start;
  if (in->IsOk() && used < length) {
    in->Report(underread_message);
    in->Skip(length - used);
  }
}

/* A stored length must fit in what is left to read. */
static bool valid_length(nyEditorStreamIn *in, long length) {
  // A length of zero passes; callers that give zero a meaning test for it themselves. Checking
  // against the remaining bytes here means that later skips and boundaries stay inside the stream.
  if (!in->IsOk()) return false;
  if (length < 0 || length > in->Remaining()) {
    in->Fail(overread_message);
    return false;
  }
  return true;
}

/* ------------------------------------------------- header and footer blocks */

bool nyMediaBuffer::ReadHeaderFromFile(nyEditorStreamIn *in, const char *name) {
  char text[200];
  // The name is cut at 100 characters, which with the 56 of the fixed text stays well inside the
  // buffer. Returning true lets ReadHeadersFooters go on and pass over the body of the block.
  snprintf(text, sizeof text, "Unknown header data: \"%.100s\". The file will be loaded anyway.", name);
  in->Report(text);
  return true;
}

bool nyMediaBuffer::ReadFooterFromFile(nyEditorStreamIn *in, const char *name) {
  // The qualified call picks this class's own version even when a derived class overrides
  // ReadHeaderFromFile, so an unknown footer never reaches code meant for headers.
  return nyMediaBuffer::ReadHeaderFromFile(in, name);
}

bool nyMediaBuffer::BeginWriteHeaderFooterToFile(nyEditorStreamOut *out, const char *name, long *position) {
  *position = begin_length(out);
  // The name is written after the reserved length and so counts as part of the block.
  // ReadHeadersFooters relies on this: it sets the boundary first and reads the name inside it.
  out->Put(name);
  return true;
}

bool nyMediaBuffer::EndWriteHeaderFooterToFile(nyEditorStreamOut *out, long position) {
  end_length(out, position);
  // A block is counted when it is closed. WriteHeadersFooters stores this count in front of the
  // section, so each Begin needs its End, with the position that Begin gave.
  num_extra_headers++;
  return true;
}

bool nyMediaBuffer::WriteHeadersFooters(nyEditorStreamOut *out, bool headers) {
  long at = begin_length(out);
  // The counter is a member shared by the header and the footer section, so it starts again for
  // each. The WriteHeadersToFile or WriteFootersToFile call below raises it through
  // EndWriteHeaderFooterToFile.
  num_extra_headers = 0;
  if (!(headers ? WriteHeadersToFile(out) : WriteFootersToFile(out))) return false;
  if (num_extra_headers) {
    long end = out->Tell();
    out->JumpTo(at);
    out->PutFixed(num_extra_headers);
    out->JumpTo(end);
  }
  return out->IsOk();
}

bool nyMediaBuffer::ReadHeadersFooters(nyEditorStreamIn *in, bool headers) {
  long n = 0;
  in->GetFixed(&n);
  if (!in->IsOk()) return false;
  // Each block starts with a fixed of four bytes, so 40 remaining bytes can hold 10 blocks at
  // most. A larger count is corrupt and is refused before the loop starts.
  if (n < 0 || n > in->Remaining() / 4) return in->Fail(overread_message), false;
  for (long i = 0; i < n; i++) {
    long length = 0;
    in->GetFixed(&length);
    if (!valid_length(in, length)) return false;
    if (!length) continue;
    long start = in->Tell();
    in->SetBoundary(length);
    char name[257];
    in->GetName(name, sizeof name);
    if (!in->IsOk()) return false;
    bool ok = headers ? ReadHeaderFromFile(in, name) : ReadFooterFromFile(in, name);
    if (!ok || !in->IsOk()) return false;
    in->RemoveBoundary();
    long used = in->Tell() - start;
    // The rest is skipped without the warning that finish_record gives, since a block with an
    // unknown name is normally left unread after its name.
    if (used < length) in->Skip(length - used);
  }
  return in->IsOk();
}

/* ------------------------------------------------------ editor-data chains */

bool nyWriteBufferDataList(nyEditorStreamOut *out, nyBufferData *item) {
  for (; item; item = item->next) {
    int position = out->DataClassPosition(item->dataclass);
    if (position <= 0) continue;  // a class outside the table cannot be read back
    out->Put(static_cast<short>(position));
    long at = -1;
    // A required class gets no length in front of its data. The reader decides by the same flag
    // whether to expect one, so both sides must agree on it.
    if (!item->dataclass->required) at = begin_length(out);
    if (!item->Write(out)) return false;
    if (at >= 0) end_length(out, at);
  }
  out->Put(0L);
  return out->IsOk();
}

static bool chain_holds(nyBufferData *chain, nyBufferData *item) {
  for (; chain; chain = chain->next)
    if (chain == item) return true;
  return false;
}

nyBufferData *nyReadBufferDataList(nyEditorStreamIn *in) {
  nyBufferData *chain = nullptr;
  for (;;) {
    short position = 0;
    in->Get(&position);
    if (!in->IsOk()) return nullptr;
    // Position zero ends the chain, which is why the writer leaves out items whose position is not
    // above zero.
    if (!position) return chain;
    nyBufferDataClass *c = in->data_classes->FindByPosition(in, position);
    // Stays -1 for a known required class, whose record has no length. The later tests for length
    // >= 0 therefore also tell whether a boundary was set and must be removed.
    long length = -1;
    if (!c || !c->required) {
      in->GetFixed(&length);
      if (!valid_length(in, length)) return nullptr;
    }
    if (!c) {
      in->Skip(length);
      continue;
    }
    long start = in->Tell();
    if (length >= 0) in->SetBoundary(length);
    nyBufferData *item = c->Read(in);
    if (!item || !in->IsOk()) return nullptr;
    // An item answered again is chained once: the chain must end.
    if (!chain_holds(chain, item)) {
      // Items are put in front, so records A, B, C come back as the chain C, B, A. Linking an item
      // that is already in the chain would make a loop, and walks along next would not end.
      item->next = chain;
      chain = item;
    }
    if (length >= 0) finish_record(in, start, length);
  }
}

/* ------------------------------------------------------------ writing snips */

/* Calls f for each snip of the run. */
template <typename F>
static void each_snip(nyList *snips, nySnip *first, nySnip *stop, F f) {
  // A list, when given, takes precedence over first and stop. Otherwise the run follows next and
  // leaves out stop itself; a null stop runs to the last snip.
  if (snips) {
    for (nyNode *n = snips->First(); n; n = n->Next()) f(static_cast<nySnip *>(n->Data()));
  } else {
    for (nySnip *s = first; s && s != stop; s = s->next) f(s);
  }
}

bool nyWriteSnipsToFile(nyEditorStreamOut *out, nyStyleList *styles, nyList *snips, nySnip *first, nySnip *stop,
                        nyList *datas, nyMediaBuffer *buffer) {
  // The styles go first because each snip record refers to its style by index. The snips are then
  // walked twice, once for the class headers and once for the records.
  if (!nyWriteStyleListToStream(styles, out)) return false;

  long at = begin_length(out);
  int headers = 0, count = 0;
  bool ok = true;
  each_snip(snips, first, stop, [&](nySnip *s) {
    // Counted before any test, since the second walk writes a record for each snip, even one
    // without a class. The reader takes exactly this number of records.
    count++;
    nySnipClass *c = s->snipclass;
    if (!ok) return;
    if (!c) {
      out->Report("There's a snip without a class. Data will be lost.");
      return;
    }
    // Several snips can share a class, but its header is written once: the done mark is set after
    // the first. Three snips of one class give a header count of 1 and a snip count of 3.
    if (out->IsClassHeaderDone(c) || out->SnipClassPosition(c) < 0) return;
    out->Put(static_cast<short>(out->SnipClassPosition(c)));
    long len_at = begin_length(out);
    if (!c->WriteHeader(out) || !out->IsOk()) {
      ok = false;
      return;
    }
    out->SetClassHeaderDone(c);
    end_length(out, len_at);
    headers++;
  });
  if (!ok) return false;
  long end = out->Tell();
  out->JumpTo(at);
  out->PutFixed(headers);
  out->JumpTo(end);
  out->Put(static_cast<long>(count));

  // When datas is given it runs in step with the snips, the first entry for the first snip and so
  // on. If it is shorter, the remaining snips get no data.
  nyNode *data_node = datas ? datas->First() : nullptr;
  each_snip(snips, first, stop, [&](nySnip *s) {
    if (!ok) return;
    nyBufferData *data;
    if (datas) {
      data = data_node ? static_cast<nyBufferData *>(data_node->Data()) : nullptr;
      if (data_node) data_node = data_node->Next();
    } else {
      data = buffer ? static_cast<nyBufferData *>(buffer->GetSnipData(s)) : nullptr;
    }
    nySnipClass *c = s->snipclass;
    int position = c ? out->SnipClassPosition(c) : -1;
    out->Put(static_cast<short>(position));
    long len_at = -1;
    // A snip with a negative position still gets a record: the position, then a length that ends
    // up as zero. The reader finds no class for it, reads the zero and moves on.
    if (position < 0 || !c->required) len_at = begin_length(out);
    if (position >= 0) {
      int index = styles->StyleToIndex(s->style);
      if (index < 0) {
        out->Report("Bad style discovered.");
        // Index 0 keeps the record well formed, so the snip is saved under the first style and the
        // save goes on.
        index = 0;
      }
      out->Put(static_cast<long>(index));
      s->Write(out);
      if (!nyWriteBufferDataList(out, data)) ok = false;
    }
    if (len_at >= 0) end_length(out, len_at);
    if (!out->IsOk()) ok = false;
  });
  return ok && out->IsOk();
}

/* ------------------------------------------------------------ reading snips */

static bool read_class_headers(nyEditorStreamIn *in) {
  long n = 0;
  in->GetFixed(&n);
  if (!in->IsOk()) return false;
  // An entry takes at least one byte for the position and four for the length, so 25 remaining
  // bytes can hold no more than 5 entries.
  if (n < 0 || n > in->Remaining() / 5) return in->Fail(overread_message), false;
  for (long i = 0; i < n; i++) {
    short position = 0;
    long length = 0;
    in->Get(&position)->GetFixed(&length);
    if (!valid_length(in, length)) return false;
    if (!length) continue;
    nySnipClass *c = in->snip_classes->FindByPosition(in, position);
    if (!c) {
      in->Skip(length);
      continue;
    }
    long start = in->Tell();
    in->SetBoundary(length);
    if (!c->ReadHeader(in) || !in->IsOk()) return false;
    in->SetClassHeaderDone(c);
    finish_record(in, start, length);
  }
  return in->IsOk();
}

bool nyMediaBuffer::ReadSnipsFromFile(nyEditorStreamIn *in, bool overwrite_styles) {
  if (!ReadHeadersFooters(in, true)) return false;

  int list_number = 0;
  nyStyleList *list = nyReadStyleListFromStream(style_list, in, overwrite_styles, &list_number);
  if (!list) return false;
  // The new list must be in place before the records are read, because their style indexes are
  // resolved against style_list, together with list_number.
  if (list != style_list) SetStyleList(list);

  if (!read_class_headers(in)) return false;

  long n = 0;
  in->Get(&n);
  if (!in->IsOk()) return false;
  // A record takes at least one byte.
  if (n < 0 || n > in->Remaining()) return in->Fail(overread_message), false;
  for (long i = 0; i < n; i++) {
    short position = 0;
    in->Get(&position);
    if (!in->IsOk()) return false;
    nySnipClass *c = position < 0 ? nullptr : in->snip_classes->FindByPosition(in, position);
    long length = -1;
    if (!c || !c->required) {
      in->GetFixed(&length);
      if (!valid_length(in, length)) return false;
    }
    // Only zero is passed over here. The -1 of a required class counts as true and goes on to be
    // read.
    if (!length) continue;
    if (!c) {
      in->Skip(length);
      if (!in->IsOk()) return false;
      continue;
    }
    long start = in->Tell();
    if (length >= 0) in->SetBoundary(length);
    long style_index = 0;
    in->Get(&style_index);
    nySnip *snip = in->IsOk() ? c->Read(in) : nullptr;
    // A snip that an editor already holds (another one, or this one from an
    // earlier record) cannot come in too: the read fails as without a snip.
    if (!snip || !in->IsOk() || snip->IsOwned()) return false;
    snip->SetStyle(nyStyleFromStreamIndex(style_list, in, static_cast<int>(style_index), list_number));
    if (!ReadInsert(snip)) return false;
    // The data chain lies inside the record, so it is read before finish_record removes the
    // boundary and measures what was used. It is attached only after the insert has succeeded.
    nyBufferData *data = nyReadBufferDataList(in);
    if (!in->IsOk()) return false;
    if (data) SetSnipData(snip, data);
    if (length >= 0) finish_record(in, start, length);
    if (!in->IsOk()) return false;
  }

  return ReadHeadersFooters(in, false);
}

/* -------------------------------------------------------------- file name */

void nyMediaBuffer::SetFilename(const char *name, bool temporary) {
  if (name) {
    size_t n = strlen(name);
    // The name is copied, so the caller may reuse its buffer. The block holds characters and no
    // pointers, so the collector need not scan it, and the previous name is left for it to
    // reclaim.
    filename = static_cast<char *>(GC_alloc_ptrfree(n + 1));
    memcpy(filename, name, n + 1);
  } else {
    filename = nullptr;
  }
  SetFlag(nyBUFFER_TEMP_FILENAME, temporary);
}
