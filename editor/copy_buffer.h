/* The process-wide copy buffer (the snips of the current copy with their
   data, style list and region data), the ring of the 30 copies before it,
   and the one clipboard client that offers a copy to other programs as
   "TEXT" and "NYME".

   Invariants: copy_snips and copy_data run in step (an entry of copy_data
   may be null); copy_style_list is null exactly when nothing has been
   copied since the buffer was last emptied; ring slots at or beyond the
   ring count are empty. */
#ifndef EDITOR_COPY_BUFFER_H
#define EDITOR_COPY_BUFFER_H

#include "toolkit/windows/clipboard.h"

class nyBufferData;
class nyList;
class nyMediaBuffer;
class nySnip;
class nyStyleList;

enum { nyCOPY_RING_SIZE = 30 };

struct nyCopyState {
  nyList *snips;
  nyList *data;
  nyStyleList *style_list;
  nyBufferData *region_data;
  nyList *ring_snips[nyCOPY_RING_SIZE];
  nyList *ring_data[nyCOPY_RING_SIZE];
  nyStyleList *ring_styles[nyCOPY_RING_SIZE];
  nyBufferData *ring_regions[nyCOPY_RING_SIZE];
  int ring_pos, ring_count;
  int depth, quiet_depth;
};

/* The state, made (and registered as a root) on first use. */
nyCopyState *nyTheCopyState();

class nyMediaClipboardClient : public nyClipboardClient {
 public:
  nyMediaClipboardClient();
  void OnReplaced() override {}
  char *GetData(char *format, long *length) override;
};

nyMediaClipboardClient *nyTheEditorClient();

void nyCopyRingNext();
void nyBeginCopy();
void nyEndCopy();
/* Appends a snip and its data to the current copy. */
void nyAddToCopy(nySnip *snip, nyBufferData *data);
/* Stores the style list and, unless copying quietly, gives the clipboard
   to the editor client. */
void nyInstallCopyBuffer(long time, nyStyleList *styles);
void nyCopyRingRotate();
/* The common paste of the editors: the system clipboard's "NYME" data,
   else its bitmap as an image snip, else its text; with from_buffer the
   copy buffer itself. */
void nyPasteFromClipboard(nyMediaBuffer *b, long time, bool from_buffer);

#endif
