/* The pasteboard's change records: an insertion, a deletion of one or
   more snips, a style change, a move and a resize. Each reverses its
   change through the pasteboard's ordinary operations. */
#ifndef EDITOR_MEDIA_PASTEBOARD_UNDO_H
#define EDITOR_MEDIA_PASTEBOARD_UNDO_H

#include "editor/undo_record.h"

class nyStyle;

class nyUndoSnipInsertRecord : public nyUndoRecord {
 public:
  nyUndoSnipInsertRecord(nySnip *s, bool c) : snip(s), cont(c) {}
  bool Undo(nyMediaBuffer *b) override;
  nySnip *snip;
  bool cont;
};

/* Each entry: a deleted snip, the snip it stood in front of, and where it
   lay. Until undone the record owns the snips. */
class nyUndoSnipDeleteRecord : public nyUndoRecord {
 public:
  explicit nyUndoSnipDeleteRecord(bool c) : cont(c) {}
  ~nyUndoSnipDeleteRecord() override;
  bool Undo(nyMediaBuffer *b) override;
  void AddSnip(nySnip *snip, nySnip *before, float x, float y);
  struct Entry {
    nySnip *snip, *before;
    float x, y;
  };
  bool cont;
  Entry *entries = nullptr;
  int count = 0, capacity = 0;
  bool undone = false;
};

class nyUndoSnipStyleRecord : public nyUndoRecord {
 public:
  explicit nyUndoSnipStyleRecord(bool c) : cont(c) {}
  bool Undo(nyMediaBuffer *b) override;
  void AddStyle(nySnip *snip, nyStyle *style);
  struct Entry {
    nySnip *snip;
    nyStyle *style;
  };
  bool cont;
  Entry *entries = nullptr;
  int count = 0, capacity = 0;
};

class nyUndoSnipMoveRecord : public nyUndoRecord {
 public:
  nyUndoSnipMoveRecord(nySnip *s, float nx, float ny, bool rel, bool c)
      : cont(c), snip(s), x(nx), y(ny), relative(rel) {}
  bool Undo(nyMediaBuffer *b) override;
  bool cont;
  nySnip *snip;
  float x, y;
  bool relative;
};

class nyUndoSnipResizeRecord : public nyUndoRecord {
 public:
  nyUndoSnipResizeRecord(nySnip *s, float nw, float nh, bool c) : cont(c), snip(s), w(nw), h(nh) {}
  bool Undo(nyMediaBuffer *b) override;
  bool cont;
  nySnip *snip;
  float w, h;
};

#endif
