/* Style deltas, styles and style lists: the arithmetic of every field,
   collapsing, sharing by content, named styles, conversion between lists,
   observers and styles following their base. */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "editor/media_buffer.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/toolkit_glue.h"
#include "editor/tests/collected_vector.h"
#include "editor/tests/temp_settings.h"
#include "gc.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/settings.h"
#include "toolkit/tests/runtime_stand_in.h"

namespace {

// Checks how deltas turn into resolved styles and how a list shares, names, converts and watches
// them. The fixture makes a new list for each test and puts a named style of 10 points in it, from
// which tests derive others and read back sizes, weights and colours that can be worked out by
// hand. Tests about the contents of a list make further lists of their own. Tables drive the
// fields of a delta and the folding of two deltas into one, while observers are checked through
// the calls they record.
class StyleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nyEditorLibraryInit();
    list = new nyStyleList();
    // A base of 10 points whatever the settings say.
    // Named, so that styles derived from it keep it as their base.
    ten = list->NewNamedStyle("Ten", list->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_SIZE, 10)));
  }
  nyStyle *Derive(nyStyle *base, nyStyleDelta *d) { return list->FindOrCreateStyle(base, d); }
  nyStyle *Derive(nyStyle *base, int cmd, int param = 0) { return Derive(base, new nyStyleDelta(cmd, param)); }
  static std::string Rgb(nyColour *c) {
    unsigned char r, g, b;
    c->Get(&r, &g, &b);
    // to_string takes the bytes as integers, so the components appear as decimal numbers and not
    // as characters.
    return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
  }

  nyStyleList *list;
  nyStyle *ten;
};

struct DeltaCase {
  int command, param;
  // An on/off pair is untouched at -1, or at 0 for the underline. Equal values in both halves make
  // a toggle: with 92 in both, a style of weight 92 goes back to 90 and one of another weight
  // becomes 92.
  int weight_on, weight_off, style_on, style_off, underlined_on, underlined_off;
  // The new size is the old one times size_mult plus size_add. Setting 14 is thus 0 and 14,
  // whatever the base has, and 3 bigger is 1 and 3.
  float size_mult;
  int size_add, family;
};

TEST_F(StyleTest, DeltaCommandsSetTheirFields) {
  const DeltaCase cases[] = {
      {nyCHANGE_NOTHING, 0, -1, -1, -1, -1, 0, 0, 1.0f, 0, -1},
      {nyCHANGE_STYLE, 94, -1, -1, 94, -1, 0, 0, 1.0f, 0, -1},
      {nyCHANGE_WEIGHT, 91, 91, -1, -1, -1, 0, 0, 1.0f, 0, -1},
      {nyCHANGE_UNDERLINE, 1, -1, -1, -1, -1, 1, 0, 1.0f, 0, -1},
      {nyCHANGE_UNDERLINE, 0, -1, -1, -1, -1, 0, 1, 1.0f, 0, -1},
      {nyCHANGE_SIZE, 14, -1, -1, -1, -1, 0, 0, 0.0f, 14, -1},
      {nyCHANGE_FAMILY, 75, -1, -1, -1, -1, 0, 0, 1.0f, 0, 75},
      {nyCHANGE_BOLD, 0, 92, -1, -1, -1, 0, 0, 1.0f, 0, -1},
      {nyCHANGE_ITALIC, 0, -1, -1, 93, -1, 0, 0, 1.0f, 0, -1},
      {nyCHANGE_TOGGLE_STYLE, 94, -1, -1, 94, 94, 0, 0, 1.0f, 0, -1},
      {nyCHANGE_TOGGLE_WEIGHT, 92, 92, 92, -1, -1, 0, 0, 1.0f, 0, -1},
      {nyCHANGE_TOGGLE_UNDERLINE, 0, -1, -1, -1, -1, 1, 1, 1.0f, 0, -1},
      {nyCHANGE_BIGGER, 3, -1, -1, -1, -1, 0, 0, 1.0f, 3, -1},
      {nyCHANGE_SMALLER, 3, -1, -1, -1, -1, 0, 0, 1.0f, -3, -1},
      {nyCHANGE_NORMAL, 0, 90, -1, 90, -1, 0, 1, 0.0f, nyDefaultFontSize, 70},
      {99, 5, -1, -1, -1, -1, 0, 0, 1.0f, 0, -1},
  };
  // The last row has a command that is not known; it must leave the delta as untouched as the
  // first row does.
  for (const DeltaCase &c : cases) {
    nyStyleDelta *d = new nyStyleDelta(c.command, c.param);
    SCOPED_TRACE("command " + std::to_string(c.command));
    EXPECT_EQ(d->weight_on, c.weight_on);
    EXPECT_EQ(d->weight_off, c.weight_off);
    EXPECT_EQ(d->style_on, c.style_on);
    EXPECT_EQ(d->style_off, c.style_off);
    EXPECT_EQ(d->underlined_on, c.underlined_on);
    EXPECT_EQ(d->underlined_off, c.underlined_off);
    EXPECT_EQ(d->size_mult, c.size_mult);
    EXPECT_EQ(d->size_add, c.size_add);
    EXPECT_EQ(d->family, c.family);
  }
  nyStyleDelta *n = new nyStyleDelta(nyCHANGE_NORMAL);
  EXPECT_EQ(n->alignment_on, 1);
  EXPECT_EQ(n->background_add->r, 255);
  // A multiplier of 0 drops the colour of the base, so only the addition counts.
  EXPECT_EQ(n->foreground_mult->g, 0.0f);
  EXPECT_EQ(n->transparent_text_backing_on, 0);
  EXPECT_EQ(n->transparent_text_backing_off, 0);
}

TEST_F(StyleTest, SizeWeightAndColourArithmetic) {
  EXPECT_EQ(ten->GetSize(), 10);
  EXPECT_EQ(Derive(ten, nyCHANGE_BIGGER, 2)->GetSize(), 12);
  // A size never falls below 1: neither a set size of 0 nor 10 - 20 gets through.
  EXPECT_EQ(Derive(ten, nyCHANGE_SIZE, 0)->GetSize(), 1);
  EXPECT_EQ(Derive(ten, nyCHANGE_SMALLER, 20)->GetSize(), 1);

  nyStyle *bold = Derive(ten, nyCHANGE_BOLD);
  nyStyle *light = Derive(ten, nyCHANGE_WEIGHT, 91);
  EXPECT_EQ(Derive(bold, nyCHANGE_TOGGLE_WEIGHT, 92)->GetWeight(), 90);
  EXPECT_EQ(Derive(ten, nyCHANGE_TOGGLE_WEIGHT, 92)->GetWeight(), 92);
  // Weight 91 is not the 92 of the toggle, so it is switched to 92 and not back to 90.
  EXPECT_EQ(Derive(light, nyCHANGE_TOGGLE_WEIGHT, 92)->GetWeight(), 92);
  EXPECT_EQ(Derive(bold, nyCHANGE_BOLD)->GetWeight(), 92);
  EXPECT_EQ(Derive(Derive(ten, nyCHANGE_ITALIC), nyCHANGE_TOGGLE_STYLE, 93)->GetStyle(), 90);
  EXPECT_TRUE(Derive(ten, nyCHANGE_TOGGLE_UNDERLINE)->GetUnderlined());
  EXPECT_EQ(Derive(ten, nyCHANGE_ALIGNMENT, 2)->GetAlignment(), 2);

  // Foreground: component × multiplier + addition, clamped to 0..255.
  nyStyleDelta *d = new nyStyleDelta();
  d->foreground_mult->Set(0.5f, 0.5f, 0.5f);
  d->foreground_add->Set(200, 200, -300);
  nyStyle *white_text = Derive(ten, (new nyStyleDelta())->SetDeltaForeground(new nyColour(255, 0, 9)));
  EXPECT_EQ(Rgb(white_text->GetForeground()), "255,0,9");
  // Red is 255 × 0.5 + 200, which is cut to 255. Green is 0 + 200. Blue is 9 × 0.5 - 300, which is
  // raised to 0.
  EXPECT_EQ(Rgb(Derive(white_text, d)->GetForeground()), "255,200,0");

  nyStyle *normal = Derive(white_text, nyCHANGE_NORMAL_COLOR);
  EXPECT_EQ(Rgb(normal->GetForeground()), "0,0,0");
  EXPECT_EQ(Rgb(normal->GetBackground()), "255,255,255");

  nyStyle *backed = Derive(ten, (new nyStyleDelta())->SetDeltaBackground(new nyColour(1, 2, 3)));
  EXPECT_TRUE(ten->GetTransparentTextBacking());
  // Giving a background also turns the transparent backing off, since the colour would not show
  // behind the text otherwise.
  EXPECT_FALSE(backed->GetTransparentTextBacking());
  EXPECT_EQ(Rgb(backed->GetBackground()), "1,2,3");
  nyStyle *named = Derive(ten, (new nyStyleDelta())->SetDeltaForeground("RED"));
  EXPECT_EQ(Rgb(named->GetForeground()), Rgb(new nyColour("RED")));
  // A name that is not known leaves the colour alone, but the backing still becomes opaque.
  nyStyle *unknown = Derive(ten, (new nyStyleDelta())->SetDeltaBackground("NO SUCH COLOUR"));
  EXPECT_FALSE(unknown->GetTransparentTextBacking());
  EXPECT_EQ(Rgb(unknown->GetBackground()), "255,255,255");

  nyStyle *face = Derive(ten, (new nyStyleDelta())->SetDeltaFace("Courier New", 70));
  EXPECT_STREQ(face->GetFace(), "Courier New");
  EXPECT_EQ(face->GetFamily(), 70);
}

struct CollapseCase {
  const char *what;
  // A function and not a delta, because Collapse changes its object and the test needs a second,
  // untouched one to compare with.
  nyStyleDelta *(*this_delta)();
  // The delta that is applied first; the one above comes on top of it.
  nyStyleDelta *(*other)();
  bool folds;
};

TEST_F(StyleTest, CollapseFoldsExactlyOrRefuses) {
  const CollapseCase cases[] = {
      {"bigger over bigger", [] { return new nyStyleDelta(nyCHANGE_BIGGER, 3); },
       [] { return new nyStyleDelta(nyCHANGE_BIGGER, 2); }, true},
      {"half size over an addition",
       [] {
         auto d = new nyStyleDelta();
         // Half of (size + 2) would need the addition halved as well, so this pair is refused.
         d->size_mult = 0.5f;
         return d;
       },
       [] { return new nyStyleDelta(nyCHANGE_BIGGER, 2); }, false},
      {"weight toggle over untouched weight", [] { return new nyStyleDelta(nyCHANGE_TOGGLE_WEIGHT, 92); },
       [] { return new nyStyleDelta(); }, false},
      {"style toggle over untouched style", [] { return new nyStyleDelta(nyCHANGE_TOGGLE_STYLE, 93); },
       [] { return new nyStyleDelta(); }, true},
      {"colour scale over colour addition",
       [] {
         auto d = new nyStyleDelta();
         // Green would be (g + 7) × 0.5, again a scaled addition, and is refused.
         d->foreground_mult->Set(1, 0.5f, 1);
         return d;
       },
       [] {
         auto d = new nyStyleDelta();
         d->foreground_add->Set(0, 7, 0);
         return d;
       },
       false},
      {"underline toggle over underline set", [] { return new nyStyleDelta(nyCHANGE_TOGGLE_UNDERLINE); },
       [] { return new nyStyleDelta(nyCHANGE_UNDERLINE, 1); }, false},
      {"alignment set over another alignment",
       [] {
         auto d = new nyStyleDelta();
         d->alignment_on = 2, d->alignment_off = 0;
         return d;
       },
       [] { return new nyStyleDelta(nyCHANGE_ALIGNMENT, 0); }, false},
      {"alignment over untouched alignment", [] { return new nyStyleDelta(nyCHANGE_ALIGNMENT, 2); },
       [] { return new nyStyleDelta(); }, true},
      {"backing toggle over backing off",
       [] {
         auto d = new nyStyleDelta();
         // On and off alike make this a toggle of the backing.
         d->transparent_text_backing_on = d->transparent_text_backing_off = 1;
         return d;
       },
       [] { return (new nyStyleDelta())->SetDeltaBackground(new nyColour(0, 0, 0)); }, false},
      {"colour scale of a channel the other leaves alone",
       [] {
         auto d = new nyStyleDelta();
         // Only red is scaled, and the other delta adds nothing to red. Green and blue are added
         // to but multiplied by 1, so no addition has to be scaled and the two fold.
         d->background_mult->Set(0.5f, 1, 1);
         return d;
       },
       [] {
         auto d = new nyStyleDelta();
         d->background_add->Set(0, 9, 9);
         return d;
       },
       true},
  };
  for (const CollapseCase &c : cases) {
    SCOPED_TRACE(c.what);
    nyStyleDelta *t = c.this_delta(), *before = c.this_delta();
    EXPECT_EQ(t->Collapse(c.other()), c.folds);
    if (!c.folds) {
      // A refusal must leave the delta whole; one that was half folded would no longer mean what
      // the caller gave.
      EXPECT_TRUE(t->Equal(before));
    }
  }
  nyStyleDelta *b = new nyStyleDelta(nyCHANGE_BIGGER, 3);
  ASSERT_TRUE(b->Collapse(new nyStyleDelta(nyCHANGE_BIGGER, 2)));
  EXPECT_EQ(b->size_mult, 1.0f);
  EXPECT_EQ(b->size_add, 5);

  nyStyleDelta *other = new nyStyleDelta(nyCHANGE_NORMAL);
  other->SetDeltaFace("Arial", 74);
  nyStyleDelta *nothing = new nyStyleDelta();
  // An empty delta on top changes nothing, so the result must be the other delta in each field.
  ASSERT_TRUE(nothing->Collapse(other));
  EXPECT_TRUE(nothing->Equal(other));

  nyStyleDelta *tw = new nyStyleDelta(nyCHANGE_TOGGLE_WEIGHT, 92);
  // The same toggle twice cancels out, which leaves the weight untouched.
  ASSERT_TRUE(tw->Collapse(new nyStyleDelta(nyCHANGE_TOGGLE_WEIGHT, 92)));
  EXPECT_EQ(tw->weight_on, -1);
  EXPECT_EQ(tw->weight_off, -1);
}

TEST_F(StyleTest, ListSharesStylesByContentAndFoldsUnnamedBases) {
  nyStyleList *l = new nyStyleList();
  EXPECT_EQ(l->Number(), 1);
  EXPECT_STREQ(l->IndexToStyle(0)->GetName(), "Basic");
  EXPECT_EQ(l->IndexToStyle(1), nullptr);
  // The style belongs to the fixture's list, and a list answers -1 for a style it does not hold.
  EXPECT_EQ(l->StyleToIndex(ten), -1);

  nyStyle *a = l->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_BIGGER, 2));
  nyStyle *b = l->FindOrCreateStyle(l->BasicStyle(), new nyStyleDelta(nyCHANGE_BIGGER, 2));
  // A null base means the basic style, so both calls ask for the same content and get the same
  // object.
  EXPECT_EQ(a, b);
  nyStyle *c = l->FindOrCreateStyle(a, new nyStyleDelta(nyCHANGE_BIGGER, 1));
  // The base a has no name, so 1 over its 2 folds into a single delta of 3 directly on the basic
  // style.
  EXPECT_EQ(c->GetBaseStyle(), l->BasicStyle());
  nyStyleDelta *got = new nyStyleDelta();
  c->GetDelta(got);
  EXPECT_TRUE(got->Equal(new nyStyleDelta(nyCHANGE_BIGGER, 3)));

  nyStyle *named = l->NewNamedStyle("Code", a);
  nyStyle *d = l->FindOrCreateStyle(named, new nyStyleDelta(nyCHANGE_BIGGER, 1));
  EXPECT_EQ(d->GetBaseStyle(), named);  // never folds through a name
  // The style d was added after it, so the named one is last but one.
  EXPECT_EQ(l->StyleToIndex(named), l->Number() - 2);

  EXPECT_EQ(l->FindOrCreateJoinStyle(a, nullptr), a);
  nyStyle *j = l->FindOrCreateJoinStyle(a, d);
  EXPECT_TRUE(j->IsJoin());
  EXPECT_EQ(l->FindOrCreateJoinStyle(a, d), j);
  // The shift's whole chain up to the basic style, on top of a.
  EXPECT_EQ(j->GetSize(), a->GetSize() + 3);

  // A join follows a new shift style; a shift that would lead back is refused.
  nyStyle *italic = l->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_ITALIC));
  j->SetShiftStyle(italic);
  EXPECT_EQ(j->GetShiftStyle(), italic);
  EXPECT_EQ(j->GetStyle(), 93);
  // The size is that of a again: nothing of the former shift stays behind.
  EXPECT_EQ(j->GetSize(), a->GetSize());
  nyStyle *on_j = l->FindOrCreateJoinStyle(l->BasicStyle(), j);
  // on_j takes j as its shift, so accepting it would make j depend on itself.
  j->SetShiftStyle(on_j);
  EXPECT_EQ(j->GetShiftStyle(), italic);
  // Starts out bold, so that GetDelta has to empty it; a join has no delta of its own to give.
  nyStyleDelta *nothing = new nyStyleDelta(nyCHANGE_BOLD);
  j->GetDelta(nothing);
  EXPECT_TRUE(nothing->Equal(new nyStyleDelta()));
  // A style that is no join answers with the basic style as its shift.
  EXPECT_EQ(a->GetShiftStyle(), l->BasicStyle());
}

TEST_F(StyleTest, NamedStylesAndConversion) {
  nyStyleList *l = new nyStyleList();
  nyStyle *big = l->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_BIGGER, 4));
  nyStyle *code = l->NewNamedStyle("Code", big);
  EXPECT_EQ(code->GetSize(), big->GetSize());
  // A name already in use wins: the call returns the existing style and ignores the definition
  // given.
  EXPECT_EQ(l->NewNamedStyle("Code", l->BasicStyle()), code);
  EXPECT_EQ(code->GetSize(), big->GetSize());
  // The basic style cannot be replaced, even by its name.
  EXPECT_EQ(l->ReplaceNamedStyle("Basic", big), l->BasicStyle());

  nyStyle *from_code = l->FindOrCreateStyle(code, new nyStyleDelta(nyCHANGE_BOLD));
  int size = code->GetSize();
  EXPECT_EQ(l->ReplaceNamedStyle("Code", from_code), code);  // derived from itself: refused
  EXPECT_EQ(code->GetSize(), size);
  EXPECT_EQ(l->ReplaceNamedStyle("Code", l->BasicStyle()), code);
  EXPECT_EQ(code->GetSize(), l->BasicStyle()->GetSize());
  EXPECT_EQ(from_code->GetSize(), l->BasicStyle()->GetSize());  // dependents follow

  nyStyleList *other = new nyStyleList();
  nyStyle *other_code =
      other->NewNamedStyle("Code", other->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_ITALIC)));
  EXPECT_EQ(other->Convert(code), other_code);  // the name wins over the definition
  // Without a name the style is rebuilt from its definition, so both the larger size and the
  // weight have to come across.
  nyStyle *conv = other->Convert(l->FindOrCreateStyle(big, new nyStyleDelta(nyCHANGE_BOLD)));
  EXPECT_EQ(conv->GetSize(), big->GetSize());
  EXPECT_EQ(conv->GetWeight(), 92);
  EXPECT_EQ(other->StyleToIndex(conv) > 0, true);

  nyStyleList *copy = new nyStyleList();
  copy->CopyFrom(l);
  EXPECT_EQ(copy->FindNamedStyle("Code")->GetSize(), code->GetSize());
}

TEST_F(StyleTest, StylesFollowTheirBaseAndRefuseCycles) {
  nyStyle *bigger = list->NewNamedStyle("Bigger", Derive(ten, nyCHANGE_BIGGER, 2));
  nyStyle *biggest = Derive(bigger, nyCHANGE_BOLD);
  bigger->SetDelta(new nyStyleDelta(nyCHANGE_BIGGER, 5));
  EXPECT_EQ(bigger->GetSize(), 15);
  // The derived style was not touched itself; it is worked out again because its base changed to
  // 10 + 5.
  EXPECT_EQ(biggest->GetSize(), 15);
  EXPECT_EQ(biggest->GetWeight(), 92);

  nyStyle *base = biggest->GetBaseStyle();
  ten->SetBaseStyle(biggest);  // would make ten its own ancestor
  EXPECT_EQ(ten->GetBaseStyle(), list->BasicStyle());
  EXPECT_EQ(biggest->GetBaseStyle(), base);

  int basic_size = list->BasicStyle()->GetSize();
  // The basic style ignores a new delta and a new base, so the root of the tree keeps its size and
  // has nothing above it.
  list->BasicStyle()->SetDelta(new nyStyleDelta(nyCHANGE_SIZE, 40));
  list->BasicStyle()->SetBaseStyle(ten);
  EXPECT_EQ(list->BasicStyle()->GetSize(), basic_size);
  EXPECT_EQ(list->BasicStyle()->GetBaseStyle(), nullptr);

  // A new base that stands later in the list moves in front of the style.
  nyStyle *early = Derive(ten, nyCHANGE_ITALIC);
  nyStyle *late = Derive(ten, nyCHANGE_SMALLER, 1);
  early->SetBaseStyle(late);
  EXPECT_LT(list->StyleToIndex(late), list->StyleToIndex(early));
  // One smaller than 10 comes from the new base, and the italic from the style's own delta, which
  // is kept.
  EXPECT_EQ(early->GetSize(), 9);
  EXPECT_EQ(early->GetStyle(), 93);
}

struct Heard {
  CollectedVector<nyStyle> *styles;
};
void record_notice(nyStyle *s, void *data) { static_cast<Heard *>(data)->styles->push_back(s); }

TEST_F(StyleTest, ObserversHearEachChangeThenTheEndOfTheBatch) {
  CollectedVector<nyStyle> heard;
  Heard h{&heard};
  nyStyle *child = Derive(ten, nyCHANGE_BOLD);
  void *key = list->NotifyOnChange(record_notice, &h, false);
  ten->SetDelta(new nyStyleDelta(nyCHANGE_BIGGER, 1));
  // The dependent style is reported before the one that was changed, and a null style closes the
  // batch.
  EXPECT_TRUE(heard == (CollectedVector<nyStyle>{child, ten, nullptr}));

  heard.clear();
  list->ForgetNotification(key);
  list->ForgetNotification(&heard);  // never handed out: ignored
  ten->SetDelta(new nyStyleDelta(nyCHANGE_BIGGER, 2));
  EXPECT_TRUE(heard.empty());

  list->NotifyOnChange(record_notice, &h, false);
  // Clearing also ends the registrations: neither the clearing nor the use of the list after it
  // reaches the observer.
  list->Clear();
  list->BasicStyle();
  nyStyle *fresh = list->FindOrCreateStyle(nullptr, new nyStyleDelta(nyCHANGE_BOLD));
  EXPECT_NE(fresh, nullptr);
  EXPECT_TRUE(heard.empty());
}

struct Seen {
  int calls = 0, with_data = 0;
};
// Global, and not reached through the datum, because the datum is the very thing that may be gone
// when the observer is called.
Seen seen_notices;
void count_notice(nyStyle *, void *data) {
  seen_notices.calls++;
  if (data) seen_notices.with_data++;
}

// Not inlined, so that the pointer to the new delta lives only in this frame and not in that of
// the test.
void __attribute__((noinline)) register_dropped_observer(nyStyleList *l) {
  // The datum is reachable from nothing but the registration.
  l->NotifyOnChange(count_notice, new nyStyleDelta(), true);
}

// Overwrites old stack space, where a leftover pointer could keep the datum alive for a collector
// that scans the stack. The volatile buffer stops the compiler from dropping the writes.
void __attribute__((noinline)) scrub() {
  volatile char buf[32 * 1024];
  for (size_t i = 0; i < sizeof buf; i++) buf[i] = 0;
}

TEST_F(StyleTest, AWeakRegistrationDoesNotKeepItsDatumAlive) {
  nyStyleList *l = new nyStyleList();
  register_dropped_observer(l);
  for (int i = 0; i < 3; i++) scrub(), GC_collect_now();
  // Reset after the collections, so that only the notice below is counted.
  seen_notices = Seen();
  l->NotifyChange(nullptr);
  // The registration outlives its datum: the observer is still called, but with null.
  EXPECT_EQ(seen_notices.calls, 1);
  EXPECT_EQ(seen_notices.with_data, 0);

  // A strong registration keeps it; the cleared one's place is reused.
  nyStyleDelta *kept = new nyStyleDelta();
  l->NotifyOnChange(count_notice, kept, false);
  for (int i = 0; i < 3; i++) scrub(), GC_collect_now();
  seen_notices = Seen();
  l->NotifyChange(nullptr);
  // One call and not two, so the registration whose datum is gone no longer counts.
  EXPECT_EQ(seen_notices.calls, 1);
  EXPECT_EQ(seen_notices.with_data, 1);
}

TEST_F(StyleTest, TheDefaultFontSizeSettingCountsOnlyWhenGiven) {
  std::string path = write_temp_settings("editor-settings-", "[tolvin]\ndefaultFontSize=14\nemptyKey=\nwordKey=big\n");
  ASSERT_NE(path, "");
  // Copied into a string, because the path is set anew below; the resource file is shared by the
  // whole program and has to be put back.
  std::string saved = nyGetResourceFile() ? nyGetResourceFile() : "";
  nySetResourceFile(path.c_str());
  int v = -1;
  EXPECT_TRUE(nyReadSettingInt("defaultFontSize", &v));
  EXPECT_EQ(v, 14);
  for (const char *key : {"emptyKey", "wordKey", "missingKey"}) {
    // Set back before each key, so that a failed read can be seen to leave the variable alone.
    v = -1;
    EXPECT_FALSE(nyReadSettingInt(key, &v)) << key;
    EXPECT_EQ(v, -1) << key;
  }
  nySetResourceFile(nullptr);
  EXPECT_FALSE(nyReadSettingInt("defaultFontSize", &v));  // no settings file at all
  nySetResourceFile(saved.empty() ? nullptr : saved.c_str());
  DeleteFileA(path.c_str());
}

TEST_F(StyleTest, SwitchToSetsOnlyWhatDiffers) {
  nyMemoryDC *dc = new nyMemoryDC();
  nyStyle *bold = Derive(ten, nyCHANGE_BOLD);
  bold->SwitchTo(dc, nullptr);
  // Without a previous style there is nothing to compare with, so font and pen are set in any
  // case.
  EXPECT_EQ(dc->GetFont(), bold->GetFont());
  EXPECT_EQ(dc->GetPen(), bold->GetPen());

  // Equal in everything but the brush: nothing is set.
  nyStyle *backed = Derive(bold, (new nyStyleDelta())->SetDeltaBackground(new nyColour(255, 255, 255)));
  // The delta also turned the backing off; it is put back so that the brush alone differs.
  backed->transparent_text_backing = bold->transparent_text_backing;
  // A font of neither style, so that any call that sets the font shows.
  nyFont *marker = new nyFont(30, 72, 90, 90, 0);
  dc->SetFont(marker);
  // The styles are compared with each other and not with the context, which really holds the
  // marker: bold is only said to be in force.
  backed->SwitchTo(dc, bold);
  EXPECT_EQ(dc->GetFont(), marker);
  Derive(ten, nyCHANGE_ITALIC)->SwitchTo(dc, bold);
  EXPECT_NE(dc->GetFont(), marker);

  // Missing arguments change nothing and measure nothing.
  bold->SwitchTo(nullptr, nullptr);
  bold->SetDelta(nullptr);
  bold->GetDelta(nullptr);
  EXPECT_EQ(bold->GetTextWidth(nullptr), 0);
  // A null name counts as the empty name, under which the style is then found.
  nyStyle *unnamed = list->NewNamedStyle(nullptr, bold);
  EXPECT_EQ(unnamed, list->FindNamedStyle(""));

  float w = bold->GetTextWidth(dc), h = bold->GetTextHeight(dc);
  float ew = 0, eh = 0, d = 0, s = 0;
  // The text width of a style is the width of one space in its font.
  dc->GetTextExtent(" ", &ew, &eh, &d, &s, bold->GetFont(), 0, 0);
  EXPECT_EQ(w, ew);
  EXPECT_EQ(h, eh);
  EXPECT_GT(w, 0);
}

}  // namespace

namespace {

TEST_F(StyleTest, AJoinWhoseShiftChainIsTooLongIsRefusedNotWalked) {
  // Each join doubles the deltas from the basic style: forty would take
  // 2^40 steps to compute.
  nyStyle *s = Derive(nullptr, nyCHANGE_BIGGER, 1);
  int size = s->GetSize();
  std::vector<nyStyle *> joins;
  // The fixture does not empty the reported errors, so text from an earlier test could still stand
  // in front.
  stand_in::reported_errors().clear();
  // Each step joins the style with itself, so join k has 2^(k+1) deltas. For k = 5 that is 64, one
  // of which is already in size, hence 63 more.
  for (int k = 0; k < 40; k++) joins.push_back(s = list->FindOrCreateJoinStyle(s, s));
  EXPECT_EQ(joins[5]->GetSize(), size + 63);
  EXPECT_EQ(joins[10]->chain_length, 2048) << "a shift of 1024 deltas is walked";
  EXPECT_EQ(joins[11], joins[10]) << "one of 2048 is refused";
  // A refused join returns its base, so from there on each step asks for the same join and is
  // refused again.
  EXPECT_EQ(joins[39], joins[10]);
  // Only the first message is compared, since later refusals may add more text behind it.
  EXPECT_EQ(stand_in::reported_errors().substr(0, 22), "Style chain too long.\n");

  // A shift chain that grows later is not walked either.
  nyStyle *small = Derive(nullptr, nyCHANGE_BOLD);
  nyStyle *join = list->FindOrCreateJoinStyle(ten, small);
  // The shift was short when the join was made; this base puts 2048 deltas under it, past what is
  // walked.
  small->SetBaseStyle(joins[10]);
  EXPECT_EQ(join->GetSize(), ten->GetSize()) << "the join keeps its base's values";
  EXPECT_EQ(list->FindOrCreateJoinStyle(join, join)->GetSize(), ten->GetSize());
}

}  // namespace
