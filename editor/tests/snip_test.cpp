/* Snips and text snips: counts, flags, ownership, text storage, splitting
   and merging at every position, measuring, tab widths. */
#include <gtest/gtest.h>

#include <string>

#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/text_snip.h"
#include "toolkit/draw/memory_dc.h"

namespace {

/* A snip admin that records what snips ask of it and may refuse counts. */
class RecordingSnipAdmin : public nySnipAdmin {
 public:
  nyMediaBuffer *GetEditor() override { return nullptr; }
  nyDC *GetDC() override { return nullptr; }
  void GetViewSize(float *, float *) override {}
  void GetView(float *, float *, float *, float *, nySnip *) override {}
  bool ScrollTo(nySnip *, float, float, float, float, bool, int) override { return false; }
  void SetCaretOwner(nySnip *, int) override {}
  void Resized(nySnip *, bool) override { resized++; }
  // Counts the request whether or not it is accepted, so a test can tell a refusal from a question
  // that was never asked.
  bool Recounted(nySnip *, bool) override { return recounted++, accept; }
  void NeedsUpdate(nySnip *, float, float, float, float) override {}
  bool ReleaseSnip(nySnip *s) override {
    // Written straight into the flags, because SetFlags leaves ownership as it is.
    s->flags &= ~SNIP_OWNED;
    return true;
  }
  void UpdateCursor() override {}
  bool PopupMenu(void *, nySnip *, float, float) override { return false; }
  int resized = 0, recounted = 0;
  bool accept = true;
};

std::string text_of(nySnip *s) {
  int n = 0;
  char *t = s->GetText(0, s->GetCount(), false, &n);
  // Built from the reported length, so a NUL inside the text does not cut it short.
  return std::string(t, n);
}

class SnipTest : public ::testing::Test {
 protected:
  void SetUp() override { nyEditorLibraryInit(); }
};

TEST_F(SnipTest, CountsFlagsAndOwnership) {
  nySnip *s = new nySnip();
  EXPECT_EQ(s->GetCount(), 1);
  EXPECT_EQ(s->GetStyle(), nyTheStyleList()->BasicStyle());
  for (int n : {0, -5}) {
    // A snip takes up at least one position, so a count below 1 becomes 1.
    s->SetCount(n);
    EXPECT_EQ(s->GetCount(), 1);
  }
  // SNIP_NEWLINE cannot be set by itself; it comes only together with the hard newline.
  s->SetFlags(SNIP_NEWLINE);
  EXPECT_EQ(s->GetFlags(), 0);
  s->SetFlags(SNIP_HARD_NEWLINE);
  EXPECT_EQ(s->GetFlags(), SNIP_HARD_NEWLINE | SNIP_NEWLINE);

  RecordingSnipAdmin *a = new RecordingSnipAdmin(), *b = new RecordingSnipAdmin();
  EXPECT_TRUE(s->ReleaseFromOwner());  // free
  s->SetAdmin(a);
  EXPECT_TRUE(s->IsOwned());
  // Clears the ordinary flags but not the ownership, and the admin hears of it as one resize.
  s->SetFlags(0);
  EXPECT_TRUE(s->IsOwned());
  EXPECT_EQ(a->resized, 1);
  // While a snip is owned, neither another admin nor null replaces the one it has.
  s->SetAdmin(b);
  EXPECT_EQ(s->GetAdmin(), a);
  s->SetAdmin(nullptr);
  EXPECT_EQ(s->GetAdmin(), a);
  nyStyle *other = nyTheStyleList()->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_BOLD));
  // An owned snip also keeps its style, since this call does not come from its owner.
  s->SetStyle(other);
  EXPECT_EQ(s->GetStyle(), nyTheStyleList()->BasicStyle());

  s->SetCount(7);
  EXPECT_EQ(s->GetCount(), 7);
  a->accept = false;
  s->SetCount(9);
  EXPECT_EQ(s->GetCount(), 7);

  nySnip *copy = s->Copy();
  EXPECT_FALSE(copy->IsOwned());
  EXPECT_EQ(copy->GetCount(), 7);
  EXPECT_EQ(copy->GetStyle(), s->GetStyle());
  EXPECT_TRUE(copy->Match(s));
  // The copy has no owner to ask, so its count changes although the admin of the original now
  // refuses.
  copy->SetCount(3);
  EXPECT_FALSE(copy->Match(s));

  EXPECT_TRUE(s->ReleaseFromOwner());
  EXPECT_FALSE(s->IsOwned());
  s->flags |= SNIP_RELEASING;
  // Null was refused above; it is accepted now that the snip is released and marked as releasing.
  s->SetAdmin(nullptr);
  EXPECT_EQ(s->GetAdmin(), nullptr);
}

TEST_F(SnipTest, BaseTextIsDots) {
  nySnip *s = new nySnip();
  s->count = 5;
  struct Case {
    int offset, num;
    const char *text;
  };
  // Out of 5 dots, offset 2 leaves 3 however many are asked for. Offset 6 lies past the end and
  // gives none, and -3 counts as 0.
  for (Case c : {Case{2, 10, "..."}, Case{6, 1, ""}, Case{-3, 2, ".."}, Case{0, 0, ""}}) {
    int n = -1;
    char *t = s->GetText(c.offset, c.num, false, &n);
    EXPECT_STREQ(t, c.text);
    EXPECT_EQ(n, (int)strlen(c.text));
  }
}

TEST_F(SnipTest, TextSnipStorage) {
  // Short texts live in the snip itself; longer ones get twice what is asked.
  const int in = nyTextSnip::INLINE_TEXT;
  struct Case {
    int size, capacity;
    bool inside;
  };
  // The doubling stops at 10000: 5000 gets exactly that, and 6000 gets no more. Sizes of 0 and
  // below use the inline room.
  for (Case c : {Case{0, in, true}, Case{-4, in, true}, Case{3, in, true}, Case{in, in, true},
                 Case{in + 1, 2 * (in + 1), false}, Case{5000, 10000, false}, Case{6000, 10000, false}}) {
    nyTextSnip *t = new nyTextSnip(c.size);
    EXPECT_EQ(t->capacity, c.capacity) << c.size;
    EXPECT_EQ(t->buffer == t->inline_text, c.inside) << c.size;
  }

  nyTextSnip *t = new nyTextSnip(10);
  t->Insert("0123456789", 10, 0);
  t->Insert("abcde", 5, 3);
  EXPECT_EQ(text_of(t), "012abcde3456789");
  EXPECT_EQ(t->capacity, in);
  t->Insert("ABCDEFGHIJKLMNO", 15, 100);  // past the end: appended
  EXPECT_EQ(text_of(t), "012abcde3456789ABCDEFGHIJKLMNO");
  std::string more(in - 30 + 1, '+');  // one past the inline room
  t->Insert(more.data(), (int)more.size(), 30);
  EXPECT_EQ(t->capacity, 2 * (in + 1));
  EXPECT_NE(t->buffer, t->inline_text);
  EXPECT_EQ(text_of(t), "012abcde3456789ABCDEFGHIJKLMNO" + more);
  // Cuts back to the 30 characters from before, so the two insertions of no length can be seen to
  // add nothing.
  t->CutText(30, (int)more.size());
  t->Insert("x", 0, 0);
  t->Insert("x", -1, 0);
  EXPECT_EQ(t->GetCount(), 30);

  RecordingSnipAdmin *a = new RecordingSnipAdmin();
  t->SetAdmin(a);
  a->accept = false;
  t->Insert("zz", 2, -7);
  EXPECT_EQ(text_of(t), "012abcde3456789ABCDEFGHIJKLMNO");
  // The admin was asked once, and its refusal left the text as it was.
  EXPECT_EQ(a->recounted, 1);
}

TEST_F(SnipTest, CopyOfATextLargerThanTheLargestFirstCapacity) {
  std::string big(25000, 'q');
  // Marks both ends, so a copy that is cut short or shifted does not compare equal.
  big[0] = 'a';
  big[24999] = 'z';
  nyTextSnip *t = new nyTextSnip(10);
  t->Insert(big.data(), (int)big.size(), 0);
  nyTextSnip *c = static_cast<nyTextSnip *>(t->Copy());
  // A first capacity stops at 10000, so the copy needs room by the length of the text.
  EXPECT_GE(c->capacity, 25000);
  EXPECT_EQ(text_of(c), big);
}

TEST_F(SnipTest, SplitFarIntoATextLargerThanTheLargestFirstCapacity) {
  std::string big(25000, 'q');
  // Different letters on either side of the cut make a split that is off by one show.
  big[19999] = 'y';
  big[20000] = 'z';
  nyTextSnip *t = new nyTextSnip(10);
  t->Insert(big.data(), (int)big.size(), 0);
  nySnip *a = nullptr, *b = nullptr;
  t->Split(20000, &a, &b);
  EXPECT_GE(static_cast<nyTextSnip *>(a)->capacity, 20000);
  EXPECT_EQ(text_of(a), big.substr(0, 20000));
  EXPECT_EQ(text_of(b), big.substr(20000));
}

TEST_F(SnipTest, SplitAndMergeAtEveryPosition) {
  const std::string hello = "hello world";
  // Both ends are included, so each piece is empty once.
  for (int p = 0; p <= (int)hello.size(); p++) {
    nyTextSnip *t = new nyTextSnip(hello.c_str(), (int)hello.size());
    EXPECT_EQ(t->buffer, t->inline_text);
    nySnip *a = nullptr, *b = nullptr;
    t->Split(p, &a, &b);
    // The snip that is split becomes the second piece; only the first piece is new.
    ASSERT_EQ(b, t);
    EXPECT_EQ(text_of(a), hello.substr(0, p)) << p;
    EXPECT_EQ(text_of(b), hello.substr(p)) << p;
    EXPECT_EQ(t->buffer, t->inline_text) << p;
    // The text of the argument goes in front, which makes this the reverse of the split.
    EXPECT_EQ(b->MergeWith(a), b);
    EXPECT_EQ(text_of(b), hello) << p;
  }
  // A long text keeps the room it no longer needs only up to four times
  // its length, and comes back into the snip once it fits there.
  const int in = nyTextSnip::INLINE_TEXT;
  std::string long_text;
  for (int i = 0; i < 400; i++) long_text += (char)('a' + i % 26);
  struct Cut {
    int at, capacity;
    bool inside;
  };
  // A cut at 100 leaves 300 characters, and 804 is below 4 × 300, so the room stays. A cut at 250
  // leaves 150, and 804 is above 600, so the room shrinks to just 150. The last two leave no more
  // than the inline room holds.
  for (Cut c : {Cut{100, 804, false}, Cut{250, 150, false}, Cut{400 - in, in, true}, Cut{400, in, true}}) {
    nyTextSnip *t = new nyTextSnip(long_text.c_str(), (int)long_text.size());
    EXPECT_EQ(t->capacity, 804);
    nySnip *a = nullptr, *b = nullptr;
    t->Split(c.at, &a, &b);
    EXPECT_EQ(t->capacity, c.capacity) << c.at;
    EXPECT_EQ(t->buffer == t->inline_text, c.inside) << c.at;
    EXPECT_EQ(text_of(a), long_text.substr(0, c.at)) << c.at;
    EXPECT_EQ(text_of(b), long_text.substr(c.at)) << c.at;
    EXPECT_EQ(b->MergeWith(a), b);
    EXPECT_EQ(text_of(b), long_text) << c.at;
  }
  nyTextSnip *t = new nyTextSnip("abc", 3);
  nySnip *a = nullptr, *b = nullptr;
  for (int bad : {-1, 4}) {
    // For a text of 3, only cuts from 0 to 3 are valid; others hand out no pieces.
    t->Split(bad, &a, &b);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
  }
  nyTabSnip *tab = new nyTabSnip();
  tab->Insert("\t", 1, 0);
  // A tab snip is not merged into a plain text snip; the answer is the snip itself, unchanged.
  EXPECT_EQ(t->MergeWith(tab), t);
  EXPECT_EQ(text_of(t), "abc");

  nyTextSnip *nl = new nyTextSnip("\n", 1);
  nl->flags |= SNIP_HARD_NEWLINE | SNIP_NEWLINE;
  int n = 0;
  // With the third argument true, a hard newline is written as two characters, so the length
  // returned can exceed the snip's count of 1.
  EXPECT_STREQ(nl->GetText(0, 5, true, &n), "\r\n");
  EXPECT_EQ(n, 2);
  EXPECT_STREQ(nl->GetText(0, 5, false, &n), "\n");
  EXPECT_STREQ(nl->GetText(1, 5, true, &n), "");
}

TEST_F(SnipTest, MeasuringFollowsTheDrawingContext) {
  nyMemoryDC *dc = new nyMemoryDC();
  nyTextSnip *t = new nyTextSnip("Hello", 5);
  float w = -1, h = -1, ew = 0, eh = 0, d = 0, s = 0;
  t->GetExtent(dc, 0, 0, &w, &h, nullptr, nullptr, nullptr, nullptr);
  dc->GetTextExtent("Hello", &ew, &eh, &d, &s, t->GetStyle()->GetFont(), 0, 0);
  EXPECT_EQ(w, ew);
  EXPECT_EQ(h, t->GetStyle()->GetTextHeight(dc));
  float part = t->PartialOffset(dc, 0, 0, 2);
  dc->GetTextExtent("He", &ew, &eh, &d, &s, t->GetStyle()->GetFont(), 0, 0);
  EXPECT_EQ(part, ew);
  // An offset past the end counts as the whole text.
  EXPECT_EQ(t->PartialOffset(dc, 0, 0, 99), w);

  // A NUL and a non-breaking space each measure one space.
  const char odd[] = {'a', 0, 'b', (char)160, 'c'};
  nyTextSnip *o = new nyTextSnip(odd, 5);
  float space = o->GetStyle()->GetTextWidth(dc), abc = 0;
  dc->GetTextExtent("a", &ew, &eh, &d, &s, o->GetStyle()->GetFont(), 0, 0);
  abc += ew;
  dc->GetTextExtent("b", &ew, &eh, &d, &s, o->GetStyle()->GetFont(), 0, 0);
  abc += ew;
  dc->GetTextExtent("c", &ew, &eh, &d, &s, o->GetStyle()->GetFont(), 0, 0);
  abc += ew;
  // Each letter is measured by itself and the widths added, because the two odd characters are not
  // drawn as they stand.
  EXPECT_EQ(o->MeasureText(dc, 5), abc + 2 * space);

  struct Case {
    const char *text;
    bool invisible;
    bool space_wide;
  };
  // In a plain text snip a tab is as wide as one space; a newline and an invisible text take no
  // width.
  for (Case c : {Case{"\t", false, true}, Case{"\n", false, false}, Case{"x", true, false}}) {
    nyTextSnip *one = new nyTextSnip(c.text, 1);
    if (c.invisible) one->flags |= SNIP_INVISIBLE;
    one->GetExtent(dc, 0, 0, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(w, c.space_wide ? space : 0) << c.text;
  }
  // The snip was measured above, so this insertion has to drop the width it remembers.
  t->Insert("!", 1, 5);
  t->GetExtent(dc, 0, 0, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
  dc->GetTextExtent("Hello!", &ew, &eh, &d, &s, t->GetStyle()->GetFont(), 0, 0);
  EXPECT_EQ(w, ew);
}

TEST_F(SnipTest, TabWidthReachesTheNextStop) {
  nyMemoryDC *dc = new nyMemoryDC();
  auto width_at = [&](nyTabSnip *tab, float x) {
    // The width is remembered without regard to x, so it must be dropped before measuring at
    // another place.
    tab->SizeCacheInvalid();
    float w = 0;
    tab->GetExtent(dc, x, 0, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
    return w;
  };
  nyTabSnip *free_tab = new nyTabSnip();
  free_tab->Insert("\t", 1, 0);
  EXPECT_FALSE(free_tab->GetFlags() & SNIP_CAN_APPEND);
  EXPECT_TRUE(free_tab->GetFlags() & SNIP_WIDTH_DEPENDS_ON_X);
  // Without an editor the stops lie 20 apart: from 47 the next is 60, 13 away. A tab that starts
  // on a stop, as at 40, goes on to the one after it.
  EXPECT_EQ(width_at(free_tab, 47), 13);
  EXPECT_EQ(width_at(free_tab, 0), 20);
  EXPECT_EQ(width_at(free_tab, 40), 20);

  float stops[] = {30, 60};
  nyMediaEdit *e = new nyMediaEdit(1.0f, stops, 2);
  e->Insert("a\tb");
  nyTabSnip *tab = static_cast<nyTabSnip *>(e->FindSnip(1, 1));
  ASSERT_EQ(tab->GetText(0, 1, false, nullptr)[0], '\t');
  EXPECT_EQ(width_at(tab, 47), 13);
  EXPECT_EQ(width_at(tab, 10), 20);
  // Behind the last given stop the steps of 20 go on from there: 60 + 20 is 80, which is 5 from
  // 75.
  EXPECT_EQ(width_at(tab, 75), 5);
  float w = 0;
  tab->GetExtent(dc, 10, 0, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(w, 5);  // the width measured at 75 stays until the size cache is dropped
  EXPECT_EQ(tab->PartialOffset(dc, 10, 0, 0), 0);
}

}  // namespace
