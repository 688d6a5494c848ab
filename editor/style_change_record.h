/* The change record of a style change: the styles a change replaced, run
   by run; undoing gives each run its old style back. */
#ifndef EDITOR_STYLE_CHANGE_RECORD_H
#define EDITOR_STYLE_CHANGE_RECORD_H

#include "editor/undo_record.h"

class nyStyle;

class nyStyleChangeRecord : public nyUndoRecord {
 public:
  nyStyleChangeRecord(bool c, int from, int to) : cont(c), start(from), end(to) {}
  void Add(int start, int end, nyStyle *style);
  bool Undo(nyMediaBuffer *b) override;

  struct Run {
    int start, end;
    nyStyle *style;
  };
  Run *runs = nullptr;  // scanned collector memory
  int count = 0, capacity = 0;
  bool cont;
  int start, end;  // the changed range, selected again by an undo that ends
};

#endif
