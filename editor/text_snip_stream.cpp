/* The stream records of text and tab snips: the flags, then the text as a
   counted string without terminator. */
#include "editor/text_snip.h"

#include "editor/editor_stream.h"
#include "gc.h"

void nyTextSnip::Write(nyEditorStreamOut *out) {
  out->Put(static_cast<long>(flags & ~SNIP_OWNER_BITS));
  out->Put(static_cast<long>(count), buffer + text_offset);
}

void nyTextSnip::Read(int length, nyEditorStreamIn *in) {
  if (length <= 0) return;
  // A stored string never holds more than the bytes left to read.
  long left = in->Remaining();
  if (length > left) length = left > 100 ? static_cast<int>(left) : 100;
  if (capacity < length) {
    int cap = 2 * length;
    if (cap < 0) {
      length = 100;
      cap = 200;
    }
    char *fresh = static_cast<char *>(GC_alloc_ptrfree(cap + 1));
    if (!fresh) {
      length = 100;
      cap = 200;
      fresh = static_cast<char *>(GC_alloc_ptrfree(cap + 1));
    }
    buffer = fresh;
    capacity = cap;
  }
  text_offset = 0;
  long kept = 0;
  in->GetIntoBuffer(&kept, buffer, length);
  width = -1;
  count = static_cast<int>(kept);
}

nySnip *nyTextSnipClass::ReadRecord(nyTextSnip *snip, nyEditorStreamIn *in) {
  long flags = 0, n = 0;
  in->Get(&flags);
  long at = in->Tell();
  in->Get(&n);
  in->JumpTo(at);
  if (n < 0) n = 10;
  snip->Read(static_cast<int>(n), in);
  // The owner's bits belong to the editor that takes the snip.
  snip->flags = static_cast<int>(flags) & ~SNIP_OWNER_BITS;
  return snip;
}

nySnip *nyTextSnipClass::Read(nyEditorStreamIn *in) { return ReadRecord(new nyTextSnip(0), in); }

nySnip *nyTabSnipClass::Read(nyEditorStreamIn *in) { return ReadRecord(new nyTabSnip(), in); }
