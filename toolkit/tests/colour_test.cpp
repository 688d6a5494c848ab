/* Colours, the colour database and the stock objects. */
#include <string.h>

#include <string>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/toolkit_fixture.h"

using ColourTest = ToolkitTest;

// Goes through the standard table by index and takes each name to the database and back: the name
// finds a colour object, its components match the entry, and the object leads back to the same
// name. The count is asserted first, so a table that grew or shrank stops the test before the
// loop.
TEST_F(ColourTest, EveryDatabaseNameFindsItsLockedColour) {
  ASSERT_EQ(68, nyStandardColourCount);
  EXPECT_EQ(68, nyStock.colour_database->Number());
  for (int i = 0; i < nyStandardColourCount; i++) {
    const nyColourName &entry = nyStandardColours[i];
    SCOPED_TRACE(entry.name);
    nyColour *c = nyStock.colour_database->FindColor(entry.name);
    ASSERT_NE(nullptr, c);
    EXPECT_TRUE(c->Ok());
    EXPECT_EQ(entry.red, c->red);
    EXPECT_EQ(entry.green, c->green);
    EXPECT_EQ(entry.blue, c->blue);
    // Red sits in the lowest byte, then green, then blue. RED with 248, 20, 64 gives 248 + 5120 +
    // 4194304 = 0x4014F8.
    EXPECT_EQ(entry.red + entry.green * 256UL + entry.blue * 65536UL, c->value);
    // Exactly one lock: code that locks a database colour and does not release it would make this
    // fail.
    EXPECT_EQ(1, c->lock_count);
    EXPECT_STREQ(entry.name, nyStock.colour_database->FindName(c));
  }
  /* Some table values to hold against the table itself. */
  nyColour *red = nyStock.colour_database->FindColor("RED");
  // The loop above takes its expected values from the table, so a changed entry would still pass
  // there. These literals notice it, and show that RED is not the pure 255, 0, 0.
  EXPECT_EQ(248, red->red);
  EXPECT_EQ(20, red->green);
  EXPECT_EQ(64, red->blue);
  nyColour *blue = nyStock.colour_database->FindColor("BLUE");
  EXPECT_EQ(80, blue->red);
  EXPECT_EQ(248, blue->blue);
}

TEST_F(ColourTest, NamesAreFoundWhateverTheirCase) {
  struct Case {
    const char *name;
    const char *found; /* null: not found */
  };
  // Case is ignored but spacing is not: a doubled inner space or a trailing one makes another
  // name.
  const Case cases[] = {
      {"dark gray", "DARK GRAY"},
      {"Dark Gray", "DARK GRAY"},
      {"DARK  GRAY", nullptr},
      {"MEDIUM GRAY", nullptr},
      {"", nullptr},
      {"white ", nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    nyColour *colour = nyStock.colour_database->FindColor(c.name);
    // Hits are compared as pointers, so a differently cased name has to lead to the same database
    // object, not to an equal copy.
    if (c.found)
      EXPECT_EQ(nyStock.colour_database->FindColor(c.found), colour);
    else
      EXPECT_EQ(nullptr, colour);
  }
  /* Names longer than 255 characters are cut, not overrun. */
  std::string long_name(300, 'a');
  EXPECT_EQ(nullptr, nyStock.colour_database->FindColor(long_name.c_str()));
  EXPECT_EQ(nullptr, nyStock.colour_database->FindColor(nullptr));
}

TEST_F(ColourTest, ColourValues) {
  nyColour *c = new nyColour(1, 2, 3);
  EXPECT_EQ(1 + 2 * 256UL + 3 * 65536UL, c->value);
  EXPECT_TRUE(c->Ok());

  // An unknown name leaves the value 0, which is also the value of black, so Ok() is what tells a
  // failed lookup from a real black.
  nyColour *unknown = new nyColour("no such colour");
  EXPECT_FALSE(unknown->Ok());
  EXPECT_EQ(0UL, unknown->value);

  nyColour *named = new nyColour("sky blue");
  EXPECT_TRUE(named->Ok());
  EXPECT_EQ(135 + 206 * 256UL + 235 * 65536UL, named->value);
  // Setting an unknown name does not keep the earlier colour: red falls from 135 to 0 and the
  // object is no longer Ok.
  named->Set("nothing");
  EXPECT_FALSE(named->Ok());
  EXPECT_EQ(0, named->red);

  /* Copies keep their own lock count. */
  nyColour *database_white = nyStock.colour_database->FindColor("WHITE");
  nyColour *copy = new nyColour(*database_white);
  EXPECT_EQ(0, copy->lock_count);
  EXPECT_EQ(database_white->value, copy->value);
  c->lock_count = 3;
  // Copying into an existing colour replaces its components but not its lock count, since the
  // locks belong to those who hold this object. Here the 3 stays while the value becomes white.
  c->CopyFrom(database_white);
  EXPECT_EQ(3, c->lock_count);
  EXPECT_EQ(0xFFFFFFUL, c->value);
}

TEST_F(ColourTest, StockPensBrushesFontsColoursAndCursors) {
  const nyStockObjects &s = nyStock;
  struct PenCase {
    nyPen *pen;
    unsigned char r, g, b;
    int style, lock;
  };
  // The transparent pen has the same black components as the black pen, so the style column is
  // what separates them. The last column is the least lock count expected, not the exact one.
  const PenCase pens[] = {
      {s.red_pen, 248, 20, 64, nySOLID, 0},           {s.cyan_pen, 0, 255, 255, nySOLID, 0},
      {s.green_pen, 60, 248, 52, nySOLID, 0},         {s.black_pen, 0, 0, 0, nySOLID, 1},
      {s.white_pen, 255, 255, 255, nySOLID, 1},       {s.transparent_pen, 0, 0, 0, nyTRANSPARENT, 0},
      {s.black_dashed_pen, 0, 0, 0, nySHORT_DASH, 0}, {s.grey_pen, 190, 190, 190, nySOLID, 0},
      {s.medium_grey_pen, 128, 128, 128, nySOLID, 0}, {s.light_grey_pen, 211, 211, 211, nySOLID, 0},
  };
  for (const PenCase &p : pens) {
    // The casts matter: an unsigned char sent to the message would be printed as a character, not
    // as a number.
    SCOPED_TRACE(testing::Message() << "pen " << (int)p.r << "," << (int)p.g << "," << (int)p.b);
    ASSERT_NE(nullptr, p.pen);
    EXPECT_TRUE(p.pen->colour->Ok());
    EXPECT_EQ(p.r, p.pen->colour->red);
    EXPECT_EQ(p.g, p.pen->colour->green);
    EXPECT_EQ(p.b, p.pen->colour->blue);
    EXPECT_EQ(p.style, p.pen->style);
    EXPECT_EQ(0, p.pen->width);
    EXPECT_LE(p.lock, p.pen->lock_count); /* contexts holding it add theirs */
  }
  struct BrushCase {
    nyBrush *brush;
    unsigned char r, g, b;
    int style;
  };
  const BrushCase brushes[] = {
      {s.blue_brush, 80, 80, 248, nySOLID},          {s.green_brush, 60, 248, 52, nySOLID},
      {s.white_brush, 255, 255, 255, nySOLID},       {s.black_brush, 0, 0, 0, nySOLID},
      {s.transparent_brush, 0, 0, 0, nyTRANSPARENT}, {s.cyan_brush, 0, 255, 255, nySOLID},
      {s.red_brush, 248, 20, 64, nySOLID},           {s.grey_brush, 190, 190, 190, nySOLID},
      {s.medium_grey_brush, 128, 128, 128, nySOLID}, {s.light_grey_brush, 211, 211, 211, nySOLID},
  };
  for (const BrushCase &b : brushes) {
    SCOPED_TRACE(testing::Message() << "brush " << (int)b.r << "," << (int)b.g << "," << (int)b.b);
    ASSERT_NE(nullptr, b.brush);
    EXPECT_TRUE(b.brush->colour->Ok());
    EXPECT_EQ(b.r, b.brush->colour->red);
    EXPECT_EQ(b.g, b.brush->colour->green);
    EXPECT_EQ(b.b, b.brush->colour->blue);
    EXPECT_EQ(b.style, b.brush->style);
  }
  // White and black carry at least one lock, and more holders may add to it. Red must have none,
  // so a test that leaves it locked breaks this line.
  EXPECT_LE(1, s.white_brush->lock_count);
  EXPECT_LE(1, s.black_brush->lock_count);
  EXPECT_EQ(0, s.red_brush->lock_count);

  struct FontCase {
    nyFont *font;
    int size, family, style;
  };
  const FontCase fonts[] = {{s.normal_font, 12, nySYSTEM, nyNORMAL},
                            {s.small_font, 10, nySWISS, nyNORMAL},
                            {s.italic_font, 12, nyROMAN, nyITALIC},
                            {s.swiss_font, 12, nySWISS, nyNORMAL}};
  for (const FontCase &f : fonts) {
    EXPECT_EQ(f.size, f.font->point_size);
    EXPECT_EQ(f.family, f.font->family);
    // The stock fonts use the family number itself as their font id.
    EXPECT_EQ(f.family, f.font->font_id);
    EXPECT_EQ(f.style, f.font->style);
    EXPECT_EQ(nyNORMAL, f.font->weight);
  }

  nyColour *colours[] = {s.black, s.white, s.red, s.blue, s.green, s.cyan, s.light_grey};
  const char *names[] = {"BLACK", "WHITE", "RED", "BLUE", "GREEN", "CYAN", "LIGHT GRAY"};
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(names[i]);
    // Stock colours equal the database entries in value but are objects of their own, so changing
    // or locking one leaves the database entry alone.
    EXPECT_EQ(nyStock.colour_database->FindColor(names[i])->value, colours[i]->value);
    EXPECT_NE(nyStock.colour_database->FindColor(names[i]), colours[i]); /* copies */
  }

  struct CursorCase {
    nyCursor *cursor;
    LPCSTR system;
  };
  const CursorCase cursors[] = {{s.standard_cursor, IDC_ARROW},
                                {s.hourglass_cursor, IDC_WAIT},
                                {s.cross_cursor, IDC_CROSS},
                                {s.ibeam_cursor, IDC_IBEAM}};
  for (const CursorCase &c : cursors) {
    EXPECT_TRUE(c.cursor->Ok());
    // Windows shares its predefined cursors and returns the same handle for each load, which is
    // why handles can be compared here.
    EXPECT_EQ(LoadCursorA(nullptr, c.system), c.cursor->GetHCURSOR());
    EXPECT_EQ(32, c.cursor->width);
  }
}

TEST_F(ColourTest, CursorsByIdentifierAndName) {
  struct Case {
    int id;
    LPCSTR system; /* null: a resource this program does not have */
  };
  // Two ids, 23 and 24, share the wait cursor. The id 99 falls back to the arrow, while 8 and 25
  // give a cursor that is not Ok.
  const Case cases[] = {{1, IDC_ARROW},   {4, IDC_CROSS},     {6, IDC_IBEAM},   {17, IDC_SIZENESW},
                        {18, IDC_SIZENS}, {19, IDC_SIZENWSE}, {20, IDC_SIZEWE}, {23, IDC_WAIT},
                        {24, IDC_WAIT},   {99, IDC_ARROW},    {8, nullptr},     {25, nullptr}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    nyCursor *cursor = new nyCursor(c.id);
    if (c.system) {
      EXPECT_TRUE(cursor->Ok());
      EXPECT_EQ(LoadCursorA(nullptr, c.system), cursor->GetHCURSOR());
    } else {
      EXPECT_FALSE(cursor->Ok());
    }
  }
  /* The hand and the bullseye are the program's own resources. */
  HINSTANCE self = GetModuleHandleA(nullptr);
  struct Own {
    int id;
    const char *name;
  };
  for (const Own &o : {Own{nyCURSOR_HAND, "nyCURSOR_HAND"}, Own{nyCURSOR_BULLSEYE, "nyCURSOR_BULLSEYE"}}) {
    SCOPED_TRACE(o.name);
    nyCursor *cursor = new nyCursor(o.id);
    EXPECT_TRUE(cursor->Ok());
    EXPECT_EQ(LoadCursorA(self, o.name), cursor->GetHCURSOR());
    // An id the constructor did not recognise could come back as the arrow, as 99 does above, and
    // still be Ok; this rules that out.
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), cursor->GetHCURSOR());
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(cursor->GetHCURSOR(), &info));
    EXPECT_FALSE(info.fIcon);
    // The hotspot tells the two resources apart: 7 across for the hand, 15 for the bullseye.
    EXPECT_EQ(o.id == nyCURSOR_HAND ? 7u : 15u, info.xHotspot);
    // GetIconInfo creates new bitmaps that the caller must delete. A monochrome cursor has no
    // colour bitmap, hence the null checks.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  // Loading by name depends on both arguments: the same name fails with the XPM type, and the same
  // type fails with a name that has no resource.
  EXPECT_TRUE((new nyCursor("nyCURSOR_HAND", nyBITMAP_TYPE_PICT))->Ok());
  EXPECT_FALSE((new nyCursor("nyCURSOR_HAND", nyBITMAP_TYPE_XPM))->Ok()); /* no 0x40 bit */
  EXPECT_FALSE((new nyCursor("absent", nyBITMAP_TYPE_PICT))->Ok());
  EXPECT_FALSE((new nyCursor("bits", 16, 16, 0, 0))->Ok());
}
