/* Pens and brushes with their native objects, and the shared pen, brush
   and font lists. */
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/draw_fixture.h"

namespace {

// GetObjectType gives 0 for a handle that no longer names an object.
bool handle_alive(HGDIOBJ h) { return GetObjectType(h) != 0; }

/* Makes a listed pen and forgets it, in a frame of its own. */
__attribute__((noinline)) HPEN listed_pen_handle(float width) {
  nyPen *pen = nyStock.pen_list->FindOrCreatePen("ORCHID", width, nySOLID);
  // Only the native handle goes back to the caller. A pointer to the pen left in the caller's
  // frame could keep the pen alive through a collection.
  return pen->GetNativePen();
}

}  // namespace

// The setters store values, and SetPen or SetBrush on a context compares them with the native
// object and rebuilds it when they differ. Comparing handles before and after shows whether a
// rebuild took place.
TEST_F(DrawTest, NativePensAreRebuiltOnlyWhenTheyChange) {
  nyPen *pen = new nyPen(nyStock.black, 0, nySOLID);
  HPEN made = pen->GetNativePen();
  ASSERT_NE(nullptr, made);
  dc()->SetPen(pen);
  EXPECT_EQ(made, pen->GetNativePen());

  pen->SetColour(0, 0, 0); /* the same value */
  pen->SetWidth(0);
  dc()->SetPen(pen);
  EXPECT_EQ(made, pen->GetNativePen());

  pen->SetColour(200, 0, 0);
  EXPECT_EQ(made, pen->GetNativePen()); /* setters only store */
  dc()->SetPen(pen);
  HPEN remade = pen->GetNativePen();
  EXPECT_NE(made, remade);
  // The rebuild deletes the native pen it replaces, so a handle kept from before SetPen must not
  // be used again.
  EXPECT_FALSE(handle_alive(made));
  EXTLOGPEN info;
  ASSERT_TRUE(GetObjectA(remade, sizeof info, &info));
  EXPECT_EQ(RGB(200, 0, 0), info.elpColor);
  dc()->DrawLine(0.0f, 5.0f, 10.0f, 5.0f);
  EXPECT_EQ(rgb(200, 0, 0), Pixel(3, 5));

  /* Changing the dashes of a user-dash pen is a change too. */
  pen->SetStyle(nyUSER_DASH);
  int dashes[2] = {2, 3};
  // The style and the dashes are both in place before SetPen, so a single rebuild takes them up;
  // the second SetPen then finds nothing new.
  pen->SetDashes(2, dashes);
  dc()->SetPen(pen);
  HPEN dashed = pen->GetNativePen();
  dc()->SetPen(pen);
  EXPECT_EQ(dashed, pen->GetNativePen());
  int other[2] = {4, 1};
  pen->SetDashes(2, other);
  dc()->SetPen(pen);
  EXPECT_NE(dashed, pen->GetNativePen());

  /* Brushes likewise. */
  nyBrush *brush = new nyBrush(nyStock.black, nySOLID);
  HBRUSH native = brush->GetNativeBrush();
  dc()->SetBrush(brush);
  EXPECT_EQ(native, brush->GetNativeBrush());
  brush->SetColour("GOLD");
  dc()->SetBrush(brush);
  // The handle has to differ as well as the old one being dead, so the brush cannot have kept its
  // black native object.
  EXPECT_NE(native, brush->GetNativeBrush());
  EXPECT_FALSE(handle_alive(native));

  /* A brush made from a name makes its native brush only when set. */
  nyBrush *named = new nyBrush("GOLD", nySOLID);
  EXPECT_EQ(nullptr, named->GetNativeBrush());
  dc()->SetBrush(named);
  EXPECT_NE(nullptr, named->GetNativeBrush());
}

TEST_F(DrawTest, APenRebuiltWhileAnotherContextHoldsItIsLetGoThere) {
  /* Contexts keep the pen they drew with selected; a rebuild through
     another context must not leave the old native pen stuck there. */
  unsigned *other_bits;
  nyBitmap *other_bitmap = MakeDibBitmap(16, 16, &other_bits);
  nyMemoryDC *other = new nyMemoryDC();
  other->SetBitmap(other_bitmap);
  nyPen *pen = new nyPen(nyStock.black, 0, nySOLID);
  nyBrush *brush = new nyBrush(nyStock.black, nySOLID);
  dc()->SetPen(pen);
  dc()->SetBrush(brush);
  // Drawing makes sure that the native pen and brush are really selected in this context before
  // the other one rebuilds them.
  dc()->DrawRectangle(0, 0, 4, 4);
  HPEN old_pen = pen->GetNativePen();
  HBRUSH old_brush = brush->GetNativeBrush();
  pen->SetColour(0, 0, 200);
  brush->SetColour(0, 200, 0);
  // The rebuild happens here while the first context still has the old pen selected. GDI does not
  // delete a pen that is selected somewhere, so it has to be taken out of that context first.
  other->SetPen(pen);
  other->SetBrush(brush);
  EXPECT_FALSE(handle_alive(old_pen));
  EXPECT_FALSE(handle_alive(old_brush));
  dc()->SetPen(pen);
  dc()->SetBrush(brush);
  // Pixel (10, 12) lies on the left edge and shows the pen; (12, 12) lies inside and shows the
  // brush. Both have the new colours in the context that did not do the rebuild.
  dc()->DrawRectangle(10, 10, 6, 6);
  EXPECT_EQ(rgb(0, 0, 200), Pixel(10, 12));
  EXPECT_EQ(rgb(0, 200, 0), Pixel(12, 12));

  /* A destroyed pen is let go by the context that held it. */
  nyPen *short_lived = new nyPen(new nyColour(200, 0, 0), 0, nySOLID);
  other->SetPen(short_lived);
  other->DrawLine(0.0f, 0.0f, 5.0f, 0.0f);
  HPEN native = short_lived->GetNativePen();
  // Nothing is drawn after this call, so the short-lived pen may still be selected natively when
  // it is deleted. Its destruction has to free it from the context.
  other->SetPen(nyStock.black_pen);
  delete short_lived;
  EXPECT_FALSE(handle_alive(native));
  other->DrawLine(0.0f, 2.0f, 5.0f, 2.0f);
  // GDI may still hold drawing calls back in a batch, so they are flushed before the bits are read
  // directly.
  GdiFlush();
  // The bitmap is 16 pixels wide, so the pixel at (3, 2) is number 2 * 16 + 3 = 35. The mask drops
  // the high byte, which holds no colour.
  EXPECT_EQ(kBlack, other_bits[2 * 16 + 3] & 0xFFFFFF);
  // The context goes before the bitmap that it draws into.
  delete other;
  delete other_bitmap;
}

TEST_F(DrawTest, NativePenKinds) {
  struct Case {
    const char *what;
    float width;
    int style, join, cap;
    DWORD kind; /* OBJ_PEN from CreatePen, OBJ_EXTPEN from ExtCreatePen */
  };
  // A plain pen comes out for the solid rows of width 0 or 1 with a round join and a butt cap.
  // Changing the cap, the style, or the width together with the join leads to an extended pen.
  const Case cases[] = {
      {"width 1, round cap", 1, nySOLID, nyJOIN_ROUND, nyCAP_ROUND, OBJ_EXTPEN},
      {"width 1, butt cap", 1, nySOLID, nyJOIN_ROUND, nyCAP_BUTT, OBJ_PEN},
      {"width 0 solid, butt cap", 0, nySOLID, nyJOIN_ROUND, nyCAP_BUTT, OBJ_PEN},
      {"width 0 dotted, butt cap", 0, nyDOT, nyJOIN_ROUND, nyCAP_BUTT, OBJ_EXTPEN},
      {"width 3, miter join", 3, nySOLID, nyJOIN_MITER, nyCAP_BUTT, OBJ_EXTPEN},
      {"hatched", 4, nyCROSS_HATCH, nyJOIN_ROUND, nyCAP_ROUND, OBJ_EXTPEN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    nyPen *pen = new nyPen(nyStock.black, c.width, c.style);
    pen->SetJoin(c.join);
    pen->SetCap(c.cap);
    // The join and cap were set after construction, so the native pen has to be brought up to date
    // before its type is checked.
    dc()->SetPen(pen);
    ASSERT_NE(nullptr, pen->GetNativePen());
    EXPECT_EQ(c.kind, GetObjectType(pen->GetNativePen()));
  }
  nyPen *clear = new nyPen(nyStock.black, 1, nyTRANSPARENT);
  EXPECT_EQ(nullptr, clear->GetNativePen());
  // A transparent pen has no native object, but a context still needs something to select, and
  // that is the stock null pen.
  EXPECT_EQ(GetStockObject(NULL_PEN), clear->SelectablePen());

  /* Wide pens draw wide lines. */
  nyPen *wide = new nyPen(nyStock.black, 5, nySOLID);
  wide->SetCap(nyCAP_BUTT);
  dc()->SetPen(wide);
  dc()->DrawLine(10.0f, 30.0f, 50.0f, 30.0f);
  // The counted strip is one column across the line, so the number of black pixels is the
  // thickness of the line.
  EXPECT_EQ(5, Count(kBlack, 30, 20, 31, 40));
}

TEST_F(DrawTest, DashArraysAreCopied) {
  nyPen *pen = new nyPen(nyStock.black, 2, nyUSER_DASH);
  int dashes[3] = {1, 2, 3};
  pen->SetDashes(3, dashes);
  // Changing the caller's array must not reach the pen, so the first stored dash stays 1.
  dashes[0] = 9;
  int *stored = nullptr;
  EXPECT_EQ(3, pen->GetDashes(&stored));
  EXPECT_NE(dashes, stored);
  EXPECT_EQ(1, stored[0]);
  EXPECT_EQ(3, stored[2]);
  // A count of 0 drops the dashes, and asking for them then also sets the caller's pointer to
  // null.
  pen->SetDashes(0, nullptr);
  EXPECT_EQ(0, pen->GetDashes(&stored));
  EXPECT_EQ(nullptr, stored);
}

TEST_F(DrawTest, ListsShareEqualPensAndBrushesAndLockThem) {
  nyPenList *pens = nyStock.pen_list;
  nyPen *a = pens->FindOrCreatePen("SALMON", 1, nySOLID);
  // A pen found by name and one found by an equal colour object are the same entry, since SALMON
  // is 250, 128, 114.
  nyPen *b = pens->FindOrCreatePen(new nyColour(250, 128, 114), 1, nySOLID);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  // The list locks a pen once, however many searches return it. A context adds one lock while the
  // pen is set, which gives 2, and takes it back when another pen is set.
  EXPECT_EQ(1, a->lock_count);
  // Widths are compared exactly, so even 1.0001 makes a separate pen.
  EXPECT_NE(a, pens->FindOrCreatePen("SALMON", 1.0001f, nySOLID));
  EXPECT_NE(a, pens->FindOrCreatePen("SALMON", 1, nyDOT));
  EXPECT_NE(a, pens->FindOrCreatePen("PINK", 1, nySOLID));
  EXPECT_EQ(nullptr, pens->FindOrCreatePen("no such colour", 1, nySOLID));
  EXPECT_EQ(nullptr, pens->FindOrCreatePen((nyColour *)nullptr, 1, nySOLID));
  dc()->SetPen(a);
  EXPECT_EQ(2, a->lock_count);
  dc()->SetPen(nyStock.black_pen);
  EXPECT_EQ(1, a->lock_count);

  nyBrushList *brushes = nyStock.brush_list;
  nyBrush *c = brushes->FindOrCreateBrush("TAN", nySOLID);
  ASSERT_NE(nullptr, c);
  // Colour names are matched without regard to case.
  EXPECT_EQ(c, brushes->FindOrCreateBrush("tan", nySOLID));
  EXPECT_EQ(1, c->lock_count);
  EXPECT_NE(c, brushes->FindOrCreateBrush("TAN", nyCROSS_HATCH));
  EXPECT_EQ(nullptr, brushes->FindOrCreateBrush("no such colour", nySOLID));
}

TEST_F(DrawTest, ListedObjectsNothingElseHoldsAreCollected) {
  HPEN first = listed_pen_handle(7);
  ASSERT_TRUE(handle_alive(first));
  // The lock of the list does not keep the pen in memory; with no other reference it is collected
  // and its native pen goes with it.
  collect_clean(3);
  /* The pen was destroyed with its native pen; a new search makes another. */
  EXPECT_FALSE(handle_alive(first));
  nyPen *again = nyStock.pen_list->FindOrCreatePen("ORCHID", 7, nySOLID);
  EXPECT_EQ(1, again->lock_count);
  EXPECT_TRUE(handle_alive(again->GetNativePen()));
}

TEST_F(DrawTest, FontListSharesEqualFonts) {
  nyFontList *fonts = nyStock.font_list;
  nyFont *a = fonts->FindOrCreateFont(11, nyROMAN, nyITALIC, nyBOLD, 0);
  EXPECT_EQ(a, fonts->FindOrCreateFont(11, nyROMAN, nyITALIC, nyBOLD, 0));
  EXPECT_NE(a, fonts->FindOrCreateFont(11, nyROMAN, nyITALIC, nyBOLD, 1));
  EXPECT_NE(a, fonts->FindOrCreateFont(12, nyROMAN, nyITALIC, nyBOLD, 0));
  EXPECT_EQ(nyROMAN, a->family);
  nyFont *face = fonts->FindOrCreateFont(11, "Courier New", nyMODERN, nyNORMAL, nyNORMAL, 0);
  EXPECT_EQ(face, fonts->FindOrCreateFont(11, "Courier New", nyMODERN, nyNORMAL, nyNORMAL, 0));
  EXPECT_GE(face->font_id, 100);
  EXPECT_EQ(nyMODERN, face->family);
}

namespace {

/* Sets a fresh pen, brush and font that only the context then holds. */
__attribute__((noinline)) void set_fresh_objects(nyDC *dc) {
  dc->SetPen(new nyPen(new nyColour(0, 0, 180), 0, nySOLID));
  dc->SetBrush(new nyBrush(new nyColour(180, 0, 0), nySOLID));
  dc->SetFont(new nyFont(11, nySWISS, nyNORMAL, nyNORMAL, 0));
}

}  // namespace

TEST_F(DrawTest, ObjectsAContextHoldsLiveThroughCollections) {
  set_fresh_objects(dc());
  collect_clean(3);
  // Drawing uses the native pen and brush again, which would be gone if the collection had
  // destroyed their owners.
  dc()->DrawRectangle(10, 10, 10, 10);
  EXPECT_EQ(rgb(0, 0, 180), Pixel(10, 15));
  EXPECT_EQ(rgb(180, 0, 0), Pixel(15, 15));
  float w, h;
  dc()->GetTextExtent("abc", &w, &h, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_GT(w, 0);
  EXPECT_EQ(11, dc()->GetFont()->point_size);
  /* Once the context lets them go, they go. */
  HPEN pen = dc()->GetPen()->GetNativePen();
  // From here on the test keeps just the native handle, which does not hold the pen in memory.
  dc()->SetPen(nyStock.black_pen);
  dc()->SetBrush(nyStock.white_brush);
  dc()->DrawRectangle(0, 0, 2, 2); /* selects the new ones natively */
  collect_clean(3);
  EXPECT_EQ(0u, GetObjectType(pen));
}
