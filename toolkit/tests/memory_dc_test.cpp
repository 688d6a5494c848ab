/* Memory contexts: one bitmap at a time, a bitmap in one context at a
   time, stipples and selections excluding each other. */
#include <vector>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/region.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/draw_fixture.h"

class MemoryDCTest : public DrawTest {};

TEST_F(MemoryDCTest, ABitmapIsSelectedIntoOneMemoryContextAtATime) {
  unsigned *bits;
  nyBitmap *bitmap = MakeDibBitmap(8, 8, &bits);
  nyMemoryDC *first = new nyMemoryDC();
  nyMemoryDC *second = new nyMemoryDC();
  float w, h;
  first->GetSize(&w, &h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);

  first->SetBitmap(bitmap);
  EXPECT_EQ(bitmap, first->GetBitmap());
  EXPECT_EQ(-1, bitmap->use_mark);
  first->GetSize(&w, &h);
  EXPECT_EQ(8, w);
  EXPECT_EQ(8, h);

  second->SetBitmap(bitmap); /* refused */
  EXPECT_EQ(nullptr, second->GetBitmap());
  EXPECT_EQ(bitmap, first->GetBitmap());
  EXPECT_EQ(first, bitmap->GetSelectedIn());

  /* A selected bitmap cannot be loaded nor become a stipple. */
  EXPECT_EQ(0, bitmap->LoadFile("anything.xpm", 512));
  EXPECT_TRUE(bitmap->Ok());
  nyBrush *brush = new nyBrush(nyStock.black, nySOLID);
  brush->SetStipple(bitmap);
  EXPECT_EQ(nullptr, brush->GetStipple());
  nyPen *pen = new nyPen(nyStock.black, 0, nySOLID);
  pen->SetStipple(bitmap);
  EXPECT_EQ(nullptr, pen->GetStipple());

  /* Destroying the context frees the bitmap for another. */
  delete first;
  EXPECT_EQ(0, bitmap->use_mark);
  EXPECT_EQ(nullptr, bitmap->GetSelectedIn());
  second->SetBitmap(bitmap);
  EXPECT_EQ(bitmap, second->GetBitmap());

  /* Selecting another bitmap (or none) lets the first go. */
  nyBitmap *other = MakeDibBitmap(4, 4, &bits);
  second->SetBitmap(other);
  EXPECT_EQ(0, bitmap->use_mark);
  EXPECT_EQ(-1, other->use_mark);
  second->SetBitmap(nullptr);
  EXPECT_EQ(0, other->use_mark);
  EXPECT_EQ(nullptr, second->GetBitmap());
  delete second;
  delete other;
  delete bitmap;
}

TEST_F(MemoryDCTest, BitmapsThatAreNotOkOrUsedAsStipplesAreRefused) {
  nyMemoryDC *memory = new nyMemoryDC();
  nyBitmap *broken = new nyBitmap("no such resource", nyBITMAP_TYPE_RESOURCE);
  EXPECT_FALSE(broken->Ok());
  memory->SetBitmap(broken);
  EXPECT_EQ(nullptr, memory->GetBitmap());

  const char bits[2] = {0x01, 0x02};
  nyBitmap *stipple = new nyBitmap(bits, 2, 2);
  nyBrush *brush = new nyBrush(nyStock.black, nySOLID);
  nyPen *pen = new nyPen(nyStock.black, 0, nySOLID);
  brush->SetStipple(stipple);
  pen->SetStipple(stipple);
  EXPECT_EQ(2, stipple->use_mark);
  memory->SetBitmap(stipple);
  EXPECT_EQ(nullptr, memory->GetBitmap());
  EXPECT_EQ(0, stipple->LoadFile("x.xpm", nyBITMAP_TYPE_XPM));
  brush->SetStipple(nullptr);
  delete pen;
  EXPECT_EQ(0, stipple->use_mark);
  memory->SetBitmap(stipple);
  EXPECT_EQ(stipple, memory->GetBitmap());
  delete memory;
}

TEST_F(MemoryDCTest, BitmapsFromBitsAndMemoryData) {
  /* X bitmap rows: 9 pixels take two bytes; bit 0 is the leftmost pixel. */
  const char bits[2] = {0x01, 0x01};
  nyBitmap *row = new nyBitmap(bits, 9, 1);
  ASSERT_TRUE(row->Ok());
  EXPECT_EQ(1, row->depth);
  EXPECT_EQ(9, row->width);
  dc()->Blit(0, 0, 9, 1, row, 0, 0, nyOPAQUE, nullptr);
  EXPECT_EQ(kBlack, Pixel(0, 0));
  EXPECT_EQ(kWhite, Pixel(1, 0));
  EXPECT_EQ(kBlack, Pixel(8, 0));

  static const char *xpm[] = {"3 2 3 1", "  c None", ". c #FF0000", "+ c #0000FF", ". +", "+. "};
  nyBitmap *image = new nyBitmap(const_cast<char **>(xpm));
  ASSERT_TRUE(image->Ok());
  EXPECT_EQ(3, image->width);
  EXPECT_EQ(2, image->height);
  ASSERT_NE(nullptr, image->mask);
  EXPECT_EQ(1, image->mask->depth);
  Fill(kWhite);
  dc()->Blit(10, 10, 3, 2, image, 0, 0, nySOLID, nullptr);
  EXPECT_EQ(rgb(255, 0, 0), Pixel(10, 10));
  EXPECT_EQ(rgb(0, 0, 255), Pixel(12, 10));
  EXPECT_EQ(rgb(255, 0, 0), Pixel(11, 11));

  /* Written as XPM and read back. */
  std::string path = TempPath("image.xpm");
  EXPECT_EQ(1, image->SaveFile(path.c_str(), nyBITMAP_TYPE_XPM, nullptr));
  nyBitmap *again = new nyBitmap(path.c_str(), 0);
  ASSERT_TRUE(again->Ok());
  EXPECT_EQ(3, again->width);
  Fill(kWhite);
  dc()->Blit(0, 0, 3, 2, again, 0, 0, nySOLID, nullptr);
  EXPECT_EQ(rgb(0, 0, 255), Pixel(0, 1));

  /* Formats without a reader leave the bitmap not ok. */
  WriteFileBytes(TempPath("plain.bmp"), "BM not really");
  nyBitmap *bmp = new nyBitmap(TempPath("plain.bmp").c_str(), 0);
  EXPECT_FALSE(bmp->Ok());
  EXPECT_EQ(0, image->SaveFile(TempPath("out.gif").c_str(), nyBITMAP_TYPE_GIF, nullptr));
}

TEST_F(MemoryDCTest, ClearFillsWithTheBackgroundAndClippingLimitsDrawing) {
  nyColour *teal = new nyColour(0, 128, 128);
  dc()->SetBackground(teal);
  dc()->SetScale(2, 2);
  dc()->Clear();
  EXPECT_EQ(64 * 64, Count(rgb(0, 128, 128), 0, 0, 64, 64));
  EXPECT_EQ(2, dc()->LogicalToDeviceX(1)); /* the mapping is back */
  dc()->SetScale(1, 1);

  dc()->SetClippingRect(10, 10, 20, 20);
  dc()->SetPen(nyStock.transparent_pen);
  dc()->SetBrush(nyStock.black_brush);
  dc()->DrawRectangle(0, 0, 64, 64);
  EXPECT_EQ(400, Count(kBlack, 0, 0, 64, 64));
  EXPECT_EQ(kBlack, Pixel(10, 10));
  EXPECT_EQ(kBlack, Pixel(29, 29));

  nyRegion *copy = dc()->GetClippingRegion();
  ASSERT_NE(nullptr, copy);
  float x, y, w, h;
  copy->GetBoundingBox(&x, &y, &w, &h);
  EXPECT_EQ(10, x);
  EXPECT_EQ(20, w);

  /* A region of another context changes nothing; none lifts the clip. */
  nyMemoryDC *other = new nyMemoryDC();
  nyRegion *foreign = new nyRegion(other);
  foreign->SetRectangle(0, 0, 5, 5);
  dc()->SetClippingRegion(foreign);
  Fill(kWhite);
  dc()->DrawRectangle(0, 0, 64, 64);
  EXPECT_EQ(400, Count(kBlack, 0, 0, 64, 64));
  dc()->SetClippingRegion(nullptr);
  EXPECT_EQ(nullptr, dc()->GetClippingRegion());
  dc()->DrawRectangle(0, 0, 64, 64);
  EXPECT_EQ(64 * 64, Count(kBlack, 0, 0, 64, 64));
  delete other;
}

namespace {

bool __attribute__((noinline)) make_and_drop_memory_dc() { return (new nyMemoryDC())->IsOk() != 0; }

}  // namespace

/* Every memory context holds a handle of the system's, of which a process
   has a limited number: when the system refuses a new context, those
   dropped without a collection are reclaimed and the context is made. */
TEST_F(DrawTest, DroppedMemoryContextsAreReclaimedWhenTheSystemRunsOut) {
  /* All but a hundred handles taken, as by a program that holds many. */
  std::vector<HDC> held;
  while (HDC taken = CreateCompatibleDC(nullptr)) held.push_back(taken);
  for (int i = 0; i < 100 && !held.empty(); i++) {
    DeleteDC(held.back());
    held.pop_back();
  }
  int refused_at = 0;
  for (int i = 1; i <= 300 && !refused_at; i++)
    if (!make_and_drop_memory_dc()) refused_at = i;
  for (HDC taken : held) DeleteDC(taken);
  GC_collect_now();
  EXPECT_EQ(0, refused_at);
}
