/* The one way tests reach a text editor's private state: its invariants
   checked whole, and the few fields a test reads or sets. */
#ifndef EDITOR_TESTS_MEDIA_EDIT_CHECKER_H
#define EDITOR_TESTS_MEDIA_EDIT_CHECKER_H

#include <string>

#include "editor/media_edit.h"

class nyMediaEditChecker {
 public:
  explicit nyMediaEditChecker(nyMediaEdit *e) : e(e) {}

  /* "" when the invariants hold, else what is wrong: the snip chain and
     the lines (each line a run of snips that goes on where the last one
     ended, every snip linking back to its line, a line ending exactly at a
     snip with a line end, text snips of at most 500 positions, owned),
     the line tree (one root, indexes, starts, paragraph starts, a black
     root), the counts and the selection within the text. */
  std::string CheckInvariants() const;

  nySnip *FirstSnip() const { return e->first_snip; }
  nyMediaLine *LastLine() const { return e->last_line; }
  nyList *Clickbacks() const { return e->clickbacks; }
  nyWordbreakFunc WordbreakFunc() const { return e->wordbreak_func; }
  const nyEditRedraw &Redraw() const { return e->redraw; }
  int SequenceDepth() const { return e->sequence_depth; }
  int LastPasteStart() const { return e->last_paste_start; }
  int LastPasteEnd() const { return e->last_paste_end; }
  float MaxWidth() const { return e->max_width; }
  /* The caret line as last placed, and whether it is drawn now. */
  float CaretX() const { return e->caret_x; }
  float CaretTop() const { return e->caret_top; }
  float CaretBottom() const { return e->caret_bottom; }
  bool CaretDrawn() const { return e->caret_drawn; }

  int StateFlags() const { return e->state_flags; }
  void SetStateFlags(int flags) { e->state_flags = flags; }
  void SetState(int bit, bool on) { e->SetState(bit, on); }
  void SetReadPosition(int pos) { e->read_pos = pos; }

 private:
  nyMediaEdit *e;
};

#endif
