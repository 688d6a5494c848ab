/* The editor base as a view sees it: a recording admin with a memory
   context, caret ownership between the editor and an embedded snip, the
   edit-operation dispatcher, style lists, keyboard moves. */
#include <gtest/gtest.h>

#include <string>

#include "editor/keymap.h"
#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/snip.h"
#include "editor/tests/editor_test_util.h"
#include "editor/snip_admin.h"
#include "editor/style_list.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/windows/event.h"

namespace {

/* An admin that shows the editor nowhere and records what it is asked. */
class RecordingAdmin : public nyMediaAdmin {
 public:
  RecordingAdmin() : dc(new nyMemoryDC()) { standard = 1; }
  // The origin is fixed at (7, 9): nonzero, so a conversion that forgets it fails, and different
  // per axis, so swapped axes fail too. Either pointer may be null, and that axis is then skipped.
  nyDC *GetDC(float *x, float *y) override {
    if (x) *x = 7;
    if (y) *y = 9;
    return dc;
  }
  void GetView(float *x, float *y, float *w, float *h, bool) override {
    if (x) *x = 0;
    if (y) *y = 0;
    if (w) *w = 300;
    if (h) *h = 200;
  }
  bool ScrollTo(float, float, float, float, bool, int) override { return false; }
  // Each entry ends in "; ", so a search for "grab 2; " cannot match an entry such as "grab 20; ".
  void GrabCaret(int distance) override { log += "grab " + std::to_string(distance) + "; "; }
  void Resized(bool) override {}
  void NeedsUpdate(float, float, float, float) override {}
  void UpdateCursor() override { log += "cursor; "; }
  void GetMaxView(float *x, float *y, float *w, float *h, bool full) override { GetView(x, y, w, h, full); }
  bool IsRefreshDelayed() override { return false; }
  bool PopupMenu(void *, float, float) override { return false; }
  nyDC *dc;
  std::string log;
};

class TestSnipClass : public nySnipClass {
 public:
  nySnip *Read(nyEditorStreamIn *) override { return nullptr; }
};

/* A snip that takes events and records caret and edit requests. */
class CaretSnip : public nySnip {
 public:
  // With events false the flag stays unset, and SetCaretOwner then refuses the snip as an owner.
  CaretSnip(nySnipClass *c, bool events) {
    snipclass = c;
    if (events) flags |= SNIP_HANDLES_EVENTS;
  }
  void OwnCaret(bool own) override { log += own ? "own; " : "lose; "; }
  void DoEditOperation(int op, bool, long) override { log += "op " + std::to_string(op) + "; "; }
  // The casts drop the fraction; a test that predicts this entry must cut its own coordinates the
  // same way.
  void OnChar(nyDC *, float x, float y, float, float, nyKeyEvent *) override {
    log += "char at " + std::to_string((int)x) + "," + std::to_string((int)y) + "; ";
  }
  // It agrees to every operation, so a yes where the editor itself would say no shows that the
  // question was passed on to the snip.
  bool CanDoEditOperation(int, bool) override { return true; }
  std::string log;
};

// Only the code and Shift are filled in; a caller that needs another modifier sets it on the
// result, as PendingSequence::Start does with Control.
nyKeyEvent *key(long code, bool shift = false) {
  nyKeyEvent *k = new nyKeyEvent(nyEVENT_CHAR);
  k->key_code = code;
  k->shift_down = shift;
  return k;
}

class BufferTest : public ::testing::Test {
 protected:
  // gtest runs this before every test of the fixture, so the library's initialisation must bear
  // being repeated within one process.
  void SetUp() override { nyEditorLibraryInit(); }
};

TEST_F(BufferTest, TheAdminGivesContextAndView) {
  nyMediaEdit *e = new nyMediaEdit();
  // Both start at -1, so the 0 expected below proves that GetViewSize writes its result even when
  // there is no admin to ask.
  float w = -1, h = -1;
  EXPECT_EQ(e->GetDC(), nullptr);
  e->GetViewSize(&w, &h);
  EXPECT_EQ(w, 0);
  RecordingAdmin *a = new RecordingAdmin();
  e->SetAdmin(a);
  EXPECT_EQ(e->GetDC(), a->dc);
  e->GetViewSize(&w, &h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  e->SetCursor(nullptr, true);
  // The whole log is compared, so attaching the admin and asking for the view's size must not
  // themselves have requested a caret grab or a cursor update.
  EXPECT_EQ(a->log, "cursor; ");
  e->OwnCaret(true);
  EXPECT_TRUE(e->flags & nyBUFFER_OWNS_CARET);
  // Detaching the admin also takes the caret: the ownership flag must not outlive the view in
  // which the caret was shown.
  e->SetAdmin(nullptr);
  EXPECT_FALSE(e->flags & nyBUFFER_OWNS_CARET);
}

TEST_F(BufferTest, CoordinatesAndTheSharedOffscreen) {
  nyMediaEdit *e = new nyMediaEdit();
  float x = 10, y = 10;
  e->GlobalToLocal(&x, &y);
  EXPECT_EQ(x, 10);
  e->SetAdmin(new RecordingAdmin());  // shows editor position (7, 9) at its origin
  // Each axis converts on its own, 10 + 7 = 17 and later 10 + 9 = 19, and a null pointer leaves
  // the other axis usable. LocalToGlobal subtracts the same origin and gets back to 10 and 10.
  e->GlobalToLocal(&x, nullptr);
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 10);
  e->GlobalToLocal(nullptr, &y);
  EXPECT_EQ(y, 19);
  e->LocalToGlobal(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);

  // The offscreen members are static and shared by all buffers, so the size is zeroed to make the
  // next request build a bitmap whatever ran earlier. A true result means that this call made one;
  // false can also mean that the present one suffices.
  nyMediaBuffer::offscreen_width = nyMediaBuffer::offscreen_height = 0;
  EXPECT_TRUE(nyMediaBuffer::ReadyOffscreen(2000, 2000));
  EXPECT_FALSE(nyMediaBuffer::ReadyOffscreen(2000.5f, 10));
  EXPECT_FALSE(nyMediaBuffer::ReadyOffscreen(100, 100));  // big enough already
  nyMediaBuffer::offscreen_width = nyMediaBuffer::offscreen_height = 0;
  EXPECT_TRUE(nyMediaBuffer::ReadyOffscreen(500, 100));
  // The second request is narrower but taller than 500 by 100, so the bitmap is replaced. The new
  // one has exactly the size asked for, 100 by 300, and not the 500 by 300 that would cover both
  // requests.
  EXPECT_TRUE(nyMediaBuffer::ReadyOffscreen(100, 300));
  ASSERT_NE(nyMediaBuffer::offscreen_bitmap, nullptr);
  EXPECT_EQ(nyMediaBuffer::offscreen_bitmap->GetWidth(), 100);
  EXPECT_EQ(nyMediaBuffer::offscreen_bitmap->GetHeight(), 300);
  EXPECT_EQ(nyMediaBuffer::offscreen_dc->GetBitmap(), nyMediaBuffer::offscreen_bitmap);
  // While the bitmap is in use it must not be exchanged under whoever draws into it, so even a
  // request larger than 100 by 300 is turned down. The flag is shared as well, and must be cleared
  // again or later requests would be refused.
  nyMediaBuffer::offscreen_in_use = true;
  EXPECT_FALSE(nyMediaBuffer::ReadyOffscreen(1000, 1000));
  nyMediaBuffer::offscreen_in_use = false;
}

TEST_F(BufferTest, CaretOwnershipMovesBetweenEditorAndSnip) {
  nyMediaEdit *e = new nyMediaEdit();
  RecordingAdmin *a = new RecordingAdmin();
  e->SetAdmin(a);
  TestSnipClass *c = new TestSnipClass();
  CaretSnip *outside = new CaretSnip(c, true), *inside = new CaretSnip(c, true), *plain = new CaretSnip(c, false);
  // The inserts build up plain, "a", inside, "b", which is four positions, as each snip counts for
  // one.
  e->Insert("ab");
  e->Insert(inside, 1);
  e->Insert(plain, 0);

  EXPECT_FALSE(e->SetCaretOwner(outside, 0));  // not in this editor
  EXPECT_EQ(e->GetFocusSnip(), nullptr);
  a->log.clear();
  e->OwnCaret(true);
  EXPECT_TRUE(e->SetCaretOwner(inside, 0));
  EXPECT_EQ(e->GetFocusSnip(), inside);
  EXPECT_EQ(inside->log, "own; ");
  // Losing the caret is passed on to the snip, but the snip stays the editor's focus snip. That is
  // why naming it again below answers false, for no change, while the grab with its distance still
  // reaches the admin.
  EXPECT_FALSE(e->OwnCaret(false));  // the snip shows the caret, not the editor
  EXPECT_EQ(inside->log, "own; lose; ");
  EXPECT_FALSE(e->SetCaretOwner(inside, 2));  // already the owner: only the grab
  EXPECT_NE(a->log.find("grab 2; "), std::string::npos);

  // Keys go to the snip that owns the caret, placed in the admin's context.
  float sx = 0, sy = 0;
  ASSERT_TRUE(e->GetSnipLocation(inside, &sx, &sy, false));
  EXPECT_GT(sx, 0);  // after the plain snip and "a"
  e->OnChar(key('q'));
  // GetSnipLocation answers in editor coordinates, while the snip is told its place in the drawing
  // context, which is the editor position less the admin's origin (7, 9).
  std::string at = "char at " + std::to_string((int)(sx - 7)) + "," + std::to_string((int)(sy - 9)) + "; ";
  EXPECT_NE(inside->log.find(at), std::string::npos) << inside->log;
  // Still four positions: the editor did not insert the "q" as well.
  EXPECT_EQ(e->LastPosition(), 4);

  // The dispatcher passes recursive operations to the caret owner.
  e->DoEditOperation(nyEDIT_SELECT_ALL, true);
  // The 11 is the value of nyEDIT_SELECT_ALL written out, so renumbering the edit operations
  // breaks this check.
  EXPECT_NE(inside->log.find("op 11; "), std::string::npos);
  EXPECT_NE(e->GetStartPosition(), 0);  // the editor itself selected nothing
  // With its history empty the editor has nothing to undo, so the yes to the recursive question
  // can only come from the snip, and the plain question gets the editor's own no.
  e->ClearUndos();
  EXPECT_TRUE(e->CanDoEditOperation(nyEDIT_UNDO, true));
  EXPECT_FALSE(e->CanDoEditOperation(nyEDIT_UNDO, false));

  // A snip without events is no owner: the editor takes the caret back.
  EXPECT_TRUE(e->SetCaretOwner(plain, 0));
  EXPECT_EQ(e->GetFocusSnip(), nullptr);
  EXPECT_FALSE(e->SetCaretOwner(nullptr, 0));

  // Deleting the owner takes the caret from it and updates the cursor.
  EXPECT_TRUE(e->SetCaretOwner(inside, 0));
  inside->log.clear();
  a->log.clear();
  e->Delete(0, e->LastPosition());
  EXPECT_EQ(e->GetFocusSnip(), nullptr);
  EXPECT_EQ(inside->log, "lose; ");
  EXPECT_NE(a->log.find("cursor; "), std::string::npos);
}

TEST_F(BufferTest, TheSnipAdminServesOnlyItsOwnSnips) {
  nyMediaEdit *a = new nyMediaEdit(), *b = new nyMediaEdit();
  TestSnipClass *c = new TestSnipClass();
  CaretSnip *mine = new CaretSnip(c, false), *theirs = new CaretSnip(c, false);
  a->Insert("xy");
  a->Insert(mine, 1);
  b->Insert(theirs, 0);
  nySnipAdmin *admin = mine->GetAdmin();
  ASSERT_EQ(admin->GetEditor(), a);
  // An admin must check that a snip belongs to its editor before acting on it; otherwise a call
  // made through one editor could change the text of another. The foreign snip's editor keeps its
  // one position.
  EXPECT_FALSE(admin->Recounted(theirs, true));
  EXPECT_FALSE(admin->ReleaseSnip(theirs));
  EXPECT_FALSE(admin->ScrollTo(theirs, 0, 0, 1, 1, true, 0));
  EXPECT_EQ(b->LastPosition(), 1);

  // An owned snip that changes its count: the editor recounts its line.
  mine->SetCount(4);
  // "xy" gives 2 and the snip now 4, so 6 in all. The root of the line tree must agree with the
  // editor's length, and releasing the snip takes all 4 away again.
  EXPECT_EQ(a->LastPosition(), 6);
  EXPECT_EQ(a->LineRoot()->positions, 6);
  EXPECT_TRUE(admin->ReleaseSnip(mine));
  EXPECT_EQ(a->LastPosition(), 2);
  EXPECT_FALSE(mine->IsOwned());
}

TEST_F(BufferTest, TheDefaultKeyTable) {
  nyMediaEdit *e = new nyMediaEdit();
  e->OnChar(key('a'));  // without an admin nothing happens
  EXPECT_EQ(e->LastPosition(), 0);
  e->SetAdmin(new RecordingAdmin());
  struct Case {
    long code;
    bool shift;
    const char *text;
    int caret;
  };
  // The cases build on each other: each starts from the text and caret the one before it left, so
  // their order matters. Codes 8 and 127 both delete backwards: with the caret at 5 in "a\n\t7-*",
  // 127 removes the "-" before it, not the "*" after it. Codes 337, 400 and 1 change nothing.
  const Case cases[] = {
      {'a', false, "a", 1},          {13, false, "a\n", 2},        {9, false, "a\n\t", 3},
      {325 + 7, false, "a\n\t7", 4}, {337, false, "a\n\t7", 4},    {338, false, "a\n\t7-", 5},
      {335, false, "a\n\t7-*", 6},   {340, false, "a\n\t7-*/", 7}, {8, false, "a\n\t7-*", 6},
      {315, false, "a\n\t7-*", 5},   {127, false, "a\n\t7*", 4},   {313, false, "a\n\t7*", 5},
      {314, true, "a\n\t7*", 0},     {400, false, "a\n\t7*", 0},   {1, false, "a\n\t7*", 0},
  };
  for (const Case &c : cases) {
    e->OnChar(key(c.code, c.shift));
    int n = 0;
    char *t = e->GetText(0, -1, false, false, &n);
    EXPECT_EQ(std::string(t, n), c.text) << c.code;
    EXPECT_EQ(e->GetStartPosition(), c.caret) << c.code;
  }
  // The two codes after shift+home also had to leave the selection 0 to 5 standing, and not
  // replace it.
  EXPECT_EQ(e->GetEndPosition(), 5);  // shift+home extended

  // Overwrite mode replaces the character after the caret; each
  // replacement's deletion starts a step of its own.
  e->SetPosition(0, 0);
  e->SetOverwriteMode(true);
  e->ClearUndos();
  e->OnChar(key('b'));
  e->OnChar(key('c'));
  int n = 0;
  char *t = e->GetText(0, -1, false, false, &n);
  EXPECT_EQ(std::string(t, n), "bc\t7*");
  // One undo takes back only the "c", which had overwritten the newline; the "b" stays.
  e->Undo();
  t = e->GetText(0, -1, false, false, &n);
  EXPECT_EQ(std::string(t, n), "b\n\t7*");
}

TEST_F(BufferTest, StyleListsAlwaysHoldStandard) {
  nyMediaEdit *e = new nyMediaEdit();
  nyStyleList *l = new nyStyleList();
  EXPECT_EQ(l->FindNamedStyle("Standard"), nullptr);
  e->SetStyleList(l);
  EXPECT_EQ(e->GetStyleList(), l);
  nyStyle *standard = l->FindNamedStyle("Standard");
  ASSERT_NE(standard, nullptr);
  // Counted after the first editor added the style. A second editor on the same list must find
  // that style and use it, not add another or put a new object in its place.
  int n = l->Number();
  nyMediaEdit *f = new nyMediaEdit();
  f->SetStyleList(l);
  EXPECT_EQ(l->Number(), n);
  EXPECT_EQ(l->FindNamedStyle("Standard"), standard);
}

TEST_F(BufferTest, MovesByPositionAndLineWithTheAnchorRules) {
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert("one two\nthree");
  struct Step {
    int code;
    bool extend;
    int kind;
    int start, end;
  };
  // The newline stands at position 7, the second line starts at 8 and the text ends at 13. The
  // steps run on from this selection, each from where the last one ended. Plain Home and End go to
  // the ends of the whole text: Home from 8 gives 0, not the line's start. Moves past either end
  // stay put.
  e->SetPosition(2, 5);
  const Step steps[] = {
      {nyKEY_LEFT, false, nyMOVE_SIMPLE, 2, 2},  // collapses to the start
      {nyKEY_LEFT, false, nyMOVE_SIMPLE, 1, 1},    {nyKEY_RIGHT, true, nyMOVE_SIMPLE, 1, 2},
      {nyKEY_RIGHT, false, nyMOVE_SIMPLE, 2, 2},  // collapses to the end
      {nyKEY_RIGHT, false, nyMOVE_LINE, 7, 7},    // before the newline
      {nyKEY_RIGHT, false, nyMOVE_SIMPLE, 8, 8},   {nyKEY_RIGHT, false, nyMOVE_LINE, 13, 13},
      {nyKEY_LEFT, false, nyMOVE_LINE, 8, 8},      {nyKEY_HOME, false, nyMOVE_SIMPLE, 0, 0},
      {nyKEY_LEFT, false, nyMOVE_SIMPLE, 0, 0},    {nyKEY_END, false, nyMOVE_SIMPLE, 13, 13},
      {nyKEY_RIGHT, false, nyMOVE_SIMPLE, 13, 13},
  };
  for (const Step &s : steps) {
    e->MovePosition(s.code, s.extend, s.kind);
    EXPECT_EQ(e->GetStartPosition(), s.start) << s.code;
    EXPECT_EQ(e->GetEndPosition(), s.end) << s.code;
  }

  // Shift+End, then Shift+Home twice: back to the old range, then to 0.
  e->SetPosition(2, 5);
  e->MovePosition(nyKEY_END, true);
  EXPECT_EQ(e->GetStartPosition(), 2);
  EXPECT_EQ(e->GetEndPosition(), 13);
  // The range held when extending began, 2 to 5, serves as the anchor. Going back first undoes the
  // extension at the far side, and only the next move grows the range at the near side, keeping 5
  // as its end.
  e->MovePosition(nyKEY_HOME, true);
  EXPECT_EQ(e->GetStartPosition(), 2);
  EXPECT_EQ(e->GetEndPosition(), 5);
  e->MovePosition(nyKEY_HOME, true);
  EXPECT_EQ(e->GetStartPosition(), 0);
  EXPECT_EQ(e->GetEndPosition(), 5);

  // With the anchor on, plain moves extend.
  e->SetPosition(3, 3);
  // The anchor holds the caret's place, 3. Two moves right give 3 to 5, the first Home falls back
  // to 3 alone, and the second extends to 0. Moves do not switch the anchor off.
  e->SetAnchor(true);
  e->MovePosition(nyKEY_RIGHT);
  e->MovePosition(nyKEY_RIGHT);
  EXPECT_EQ(e->GetStartPosition(), 3);
  EXPECT_EQ(e->GetEndPosition(), 5);
  EXPECT_TRUE(e->GetAnchor());
  e->MovePosition(nyKEY_HOME);
  EXPECT_EQ(e->GetStartPosition(), 3);
  EXPECT_EQ(e->GetEndPosition(), 3);
  e->MovePosition(nyKEY_HOME);
  EXPECT_EQ(e->GetStartPosition(), 0);
  EXPECT_EQ(e->GetEndPosition(), 3);
}

TEST_F(BufferTest, EveryNewBufferHasAKeymapOfItsOwn) {
  nyMediaEdit *a = new nyMediaEdit(), *b = new nyMediaEdit();
  nyMediaPasteboard *p = new nyMediaPasteboard();
  ASSERT_NE(a->GetKeymap(), nullptr);
  ASSERT_NE(p->GetKeymap(), nullptr);
  // With a shared keymap, a mapping or break callback set for one editor would act in the others
  // too.
  EXPECT_NE(a->GetKeymap(), b->GetKeymap());
  EXPECT_NE(a->GetKeymap(), p->GetKeymap());
}

TEST_F(BufferTest, TheEditorKeymapFunctions) {
  nyKeymap *k = new nyKeymap();
  nyAddEditorKeymapFunctions(k);
  nyMediaEdit *e = editor_with("one two");
  struct Case {
    const char *name;
    int start, end;
    const char *text;
  };
  // These cases also run on from each other. Undoing the deletion brings the text back with the
  // caret at 7 and no selection, so "select-all" must come again before "clear-selection", which
  // removes the selected text.
  const Case cases[] = {
      {"select-all", 0, 7, "one two"}, {"delete-selection", 0, 0, ""},
      {"undo", 7, 7, "one two"},       {"redo", 0, 0, ""},
      {"undo", 7, 7, "one two"},       {"select-all", 0, 7, "one two"},
      {"clear-selection", 0, 0, ""},
  };
  for (const Case &c : cases) {
    EXPECT_TRUE(k->CallFunction(c.name, e, nullptr, false)) << c.name;
    EXPECT_EQ(text_of(e), c.text) << c.name;
    EXPECT_EQ(e->GetStartPosition(), c.start) << c.name;
    EXPECT_EQ(e->GetEndPosition(), c.end) << c.name;
  }
  // Each of the eleven is there; none acts on what is not an editor.
  const char *names[] = {"copy-clipboard",
                         "copy-append-clipboard",
                         "cut-clipboard",
                         "cut-append-clipboard",
                         "paste-clipboard",
                         "delete-selection",
                         "clear-selection",
                         "delete-to-end-of-line",
                         "undo",
                         "redo",
                         "select-all"};
  nyKeymap *probe = new nyKeymap();
  // The probe has no functions of its own, so a name it finds must come from k through the chain.
  // True means that the name was found, even though the null object gave the function nothing to
  // act on; the unknown name shows that true is not the answer to everything.
  probe->ChainToKeymap(k, false);
  for (const char *name : names) EXPECT_TRUE(probe->CallFunction(name, nullptr, nullptr, true)) << name;
  EXPECT_FALSE(probe->CallFunction("no-such-function", nullptr, nullptr, true));

  // The text functions bring the editor functions with them.
  nyKeymap *t = new nyKeymap();
  nyMediaEdit::AddTextKeymapFunctions(t);
  e = editor_with("one two");
  e->SetPosition(0);
  EXPECT_TRUE(t->CallFunction("select-all", e, nullptr, false));
  EXPECT_EQ(e->GetEndPosition(), 7);
}

/* A keymap in the middle of a sequence, with a break callback that counts. */
struct PendingSequence {
  // The sequence goes into the editor's own keymap, because that is the one the editor has to
  // break off.
  explicit PendingSequence(nyMediaEdit *e) : keymap(e->GetKeymap()) {
    keymap->AddFunction(
        "save", [](void *, nyEvent *, void *) { return true; }, nullptr);
    keymap->MapFunction("c:x;c:s", "save");
  }
  /* True when c:x left the keymap waiting for the rest. */
  bool Start() {
    // The callback keeps the address of breaks, so this object must stay in place while the keymap
    // can still call it. The count is zeroed afterwards, so each start counts afresh.
    keymap->SetBreakSequenceCallback([](void *data) { ++*static_cast<int *>(data); }, &breaks);
    breaks = 0;
    nyKeyEvent *e = key('x');
    e->control_down = true;
    return keymap->HandleKeyEvent(nullptr, e) && keymap->HasPendingPrefix();
  }
  nyKeymap *keymap;
  int breaks = 0;
};

TEST_F(BufferTest, LosingTheCaretOrMovingTheSelectionBreaksAPendingSequence) {
  nyMediaEdit *e = editor_with("abc");
  e->SetAdmin(new RecordingAdmin());
  PendingSequence seq(e);
  struct Case {
    const char *what;
    void (*act)(nyMediaEdit *);
  };
  // The editor never held the caret before the first case, and being told to give it up must break
  // the sequence all the same.
  const Case cases[] = {
      {"losing the caret", [](nyMediaEdit *e) { e->OwnCaret(false); }},
      {"setting the selection", [](nyMediaEdit *e) { e->SetPosition(1); }},
      {"a move", [](nyMediaEdit *e) { e->MovePosition(nyKEY_LEFT); }},
  };
  for (const Case &c : cases) {
    // Each action ends the sequence, so it is begun anew for every case. The count must be exactly
    // 1: an action that breaks it off twice on its way fails as well.
    ASSERT_TRUE(seq.Start()) << c.what;
    c.act(e);
    EXPECT_FALSE(seq.keymap->HasPendingPrefix()) << c.what;
    EXPECT_EQ(seq.breaks, 1) << c.what;
  }
  // Gaining the caret leaves the sequence pending.
  ASSERT_TRUE(seq.Start());
  e->OwnCaret(true);
  EXPECT_TRUE(seq.keymap->HasPendingPrefix());
}

}  // namespace
