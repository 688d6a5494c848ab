/* Change records: each knows how to reverse one change of an editor.
   A record lives in exactly one place (a history ring, a private change
   list, or nowhere while it runs) and owns what it saved. */
#ifndef EDITOR_UNDO_RECORD_H
#define EDITOR_UNDO_RECORD_H

#include <cstddef>

class nyClickback;
class nyList;
class nyMediaBuffer;
class nySnip;
class nyStyle;
struct Scheme_Object;

class nyUndoRecord {
 public:
  virtual ~nyUndoRecord() {}
  /* Reverses the change; true when the next older record belongs to the
     same step. */
  virtual bool Undo(nyMediaBuffer *b);
  virtual void DropSetUnmodified() {}

  /* Destroyed records are kept by size and their memory given to the
     next records of that size (see undo_record.cpp). */
  static void *operator new(std::size_t n);
  static void operator delete(void *p, std::size_t n);
};

/* A Scheme procedure of no arguments from "add-undo"; the step goes on
   to older records unless it answers #f. */
class nyUndoProcedureRecord : public nyUndoRecord {
 public:
  explicit nyUndoProcedureRecord(Scheme_Object *p) : procedure(p) {}
  bool Undo(nyMediaBuffer *b) override;
  Scheme_Object *procedure;
};

/* Applies an "add-undo" procedure to no arguments: its result, or null
   when an escape ended it. The engine's own absorbs every escape; the
   Scheme classes put in one under the escape rules of their overrides. */
extern Scheme_Object *(*nyApplyUndoProcedure)(Scheme_Object *procedure);

class nyUndoUnmodifyRecord : public nyUndoRecord {
 public:
  bool Undo(nyMediaBuffer *b) override;
  void DropSetUnmodified() override { valid = false; }
  bool valid = true;
};

class nyUndoTextInsertRecord : public nyUndoRecord {
 public:
  nyUndoTextInsertRecord(int s, int e, bool c) : start(s), end(e), cont(c) {}
  bool Undo(nyMediaBuffer *b) override;
  int start, end;
  bool cont;
};

/* Holds the removed snips in the order they were removed (last first),
   and the clickbacks the deletion removed, with their ranges before it.
   A range cut out of one plain text snip is held as its text and style
   instead, and made into its snip again when undone. */
class nyUndoTextDeleteRecord : public nyUndoRecord {
 public:
  nyUndoTextDeleteRecord(int s, int e, bool c) : cont(c), start(s), end(e) {}
  ~nyUndoTextDeleteRecord() override;
  bool Undo(nyMediaBuffer *b) override;
  void AddSnip(nySnip *s);
  void AddClickback(nyClickback *c);
  void SetCutText(const char *text, int n, nyStyle *style);
  bool cont;
  int start, end;
  nySnip **snips = nullptr;
  int snip_count = 0, snip_capacity = 0;
  nyList *clickbacks = nullptr;
  bool undone = false;
  // The cut text: cut_count bytes of cut_bytes when they fit, else of
  // cut_text (pointer-free collector memory).
  static const int CUT_BYTES = 8;
  int cut_count = 0;
  nyStyle *cut_style = nullptr;
  char *cut_text = nullptr;
  char cut_bytes[CUT_BYTES];
};

#endif
