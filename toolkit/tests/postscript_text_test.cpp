/* PostScript text, font metrics from AFM files or guessed, and images
   written as hexadecimal data. */
#include <string.h>

#include <string>
#include <vector>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/windows/message_hook.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/image_fixtures.h"
#include "toolkit/tests/postscript_fixture.h"

namespace {

// The hook is a plain function without a context argument, so it reaches the running test's list
// through this pointer, which is null between tests.
std::vector<std::string> *messages;
void Record(const char *text, const char *title) { messages->push_back(std::string(title) + ": " + text); }

class PostScriptTextTest : public PostScriptTest {
 protected:
  // The list is in place before the hook is installed, so Record has somewhere to write from the
  // first message on. The metrics are reset because the guess warning comes once; without that, a
  // test's result could depend on the tests run before it.
  void SetUp() override {
    PostScriptTest::SetUp();
    messages = &recorded;
    saved_hook = nySetMessageHook(Record);
    nyResetPostScriptMetrics();
  }
  // Undoes SetUp in reverse: the old hook is back before the pointer is cleared, so no message can
  // reach Record while it is null.
  void TearDown() override {
    nySetMessageHook(saved_hook);
    messages = nullptr;
    PostScriptTest::TearDown();
  }
  /* Writes an AFM file for the font into the temporary folder and makes
     that folder the setup's metrics path. */
  void WriteAFM(nyFont *font, const std::string &text) {
    const char *name = nyStock.font_directory->GetPostScriptName(font->font_id, font->weight, font->style);
    // A failed assertion here leaves this helper alone; the calling test goes on without the file.
    ASSERT_NE(nullptr, name);
    // The file is named after the font's PostScript name, which does not include the size, so
    // fonts that differ in size alone share one file and a later call overwrites it.
    WriteFileBytes(TempPath((std::string(name) + ".afm").c_str()), text);
    PsSetup()->SetAFMPath(TempDir().c_str());
  }
  struct Extent {
    float w, h, descent, leading;
  };
  Extent Measure(nyPostScriptDC *dc, const char *text, nyFont *font) {
    Extent e;
    dc->GetTextExtent(text, &e.w, &e.h, &e.descent, &e.leading, font, 0, 0);
    return e;
  }
  std::vector<std::string> recorded;
  nyMessageHook saved_hook = nullptr;
};

const char kGuessWarning[] =
    "Tolvin Warning: Cannot open AFM file for Times-Roman; guessing font sizes.\n"
    "(Silently guessing fonts for future AFM failures.)";

}  // namespace

// A guessed character is half the point size wide and the descent is 0.15 of it: "abc" at 10
// points gives 3 * 5 = 15 wide and 10 + 1.5 = 11.5 high, and "abcd" at 20 points gives 40. The
// second font has no metrics either but must add no second warning.
TEST_F(PostScriptTextTest, WithoutMetricsTheSizesAreGuessedAndOneWarningShown) {
  nyFont *font = new nyFont(10, nyROMAN, nyNORMAL, nyNORMAL, 0);
  nyFont *bigger = new nyFont(20, nyROMAN, nyNORMAL, nyNORMAL, 0);
  nyPostScriptDC *dc = Open();
  Extent e = Measure(dc, "abc", font);
  EXPECT_FLOAT_EQ(15, e.w);
  EXPECT_FLOAT_EQ(11.5f, e.h);
  EXPECT_FLOAT_EQ(1.5f, e.descent);
  EXPECT_FLOAT_EQ(0, e.leading);
  e = Measure(dc, "abcd", bigger);
  EXPECT_FLOAT_EQ(40, e.w);
  ASSERT_EQ(1u, recorded.size());
  EXPECT_EQ(kGuessWarning, recorded[0]);
  dc->EndDoc();
  /* Without an open document nothing is measured. */
  e = Measure(dc, "abc", font);
  EXPECT_EQ(0, e.w);
  EXPECT_EQ(0, e.h);
}

// Metrics are in thousandths of the point size. At 20 points "ab" is 944 * 0.02 = 18.88 wide, the
// negative Descender gives a positive descent of 4.14, and the leading is what CapHeight leaves of
// the full size, (1000 - 718) * 0.02 = 5.64. The carriage return and the entry with code -1 must
// not disturb the other values.
TEST_F(PostScriptTextTest, MetricsComeFromTheAFMFile) {
  nyFont *font = new nyFont(20, nyROMAN, nyNORMAL, nyNORMAL, 0);
  WriteAFM(font,
           "StartFontMetrics 2.0\n"
           "CapHeight 718\n"
           "Descender -207\r\n"
           "C 32 ; WX 250 ; N space ;\n"
           "C 97 ; WX 444 ; N a ; B 37 -10 442 460 ;\n"
           "C 98 ; WX 500 ; N b ;\n"
           "C -1 ; WX 999 ; N notdef ;\n"
           "EndFontMetrics\n");
  nyPostScriptDC *dc = Open();
  Extent e = Measure(dc, "ab", font);
  EXPECT_FLOAT_EQ((444 + 500) * 20 / 1000.0f, e.w);
  EXPECT_FLOAT_EQ(20 + 207 * 20 / 1000.0f, e.h);
  EXPECT_FLOAT_EQ(207 * 20 / 1000.0f, e.descent);
  EXPECT_FLOAT_EQ(0.282f * 20, e.leading);
  /* A character the file does not give measures as a space. */
  EXPECT_FLOAT_EQ((444 + 250) * 20 / 1000.0f, Measure(dc, "az", font).w);
  EXPECT_TRUE(recorded.empty());
  dc->EndDoc();
}

// Whatever else the file holds, a readable width for "a" is still used: the overlong token does
// not disturb the 300 before it, and the 700 is found after a line of 300,000 characters. The
// width counts even with WY in place of WX, while lines cut off before it give 0.
TEST_F(PostScriptTextTest, DamagedOrHugeAFMFilesAreReadSafely) {
  struct Case {
    const char *name;
    std::string text;
    float width_of_a; /* in a 10-point font */
  } cases[] = {
      {"long token",
       "C 97 ; WX 300 ; N a ;\nC " + std::string(5000, 'x') + " ; WX 1\n" + "Descender " + std::string(3000, '9') +
           "\n",
       3},
      {"bad words", "C 97 ; WY 400 ; N a ;\nCapHeight high\nDescender\n", 4},
      {"truncated lines", "C 97 ;\nC\nC 97", 0},
      {"huge", std::string(300000, 'C') + "\nC 97 ; WX 700 ;\n" + std::string(2000000, '\n'), 7},
      {"binary", std::string("C 97 ; WX 100 ;\n\0\0\xff\xfe C 98\n", 28), 1},
  };
  int size = 10;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The size grows with each case, so the font is none that an earlier case has measured. The
    // expected width grows with it: the second case, at 11 points, expects 4 * 11 / 10 = 4.4.
    nyFont *font = new nyFont(size++, nyROMAN, nyNORMAL, nyNORMAL, 0);
    WriteAFM(font, c.text);
    nyPostScriptDC *dc = Open();
    EXPECT_FLOAT_EQ(c.width_of_a * font->point_size / 10, Measure(dc, "a", font).w);
    dc->EndDoc();
  }
  // A damaged file still counts as found, so no guess warning may appear.
  EXPECT_TRUE(recorded.empty());
}

TEST_F(PostScriptTextTest, TextIsShownWithItsFontWrittenOnce) {
  nyFont *font = new nyFont(12, nyROMAN, nyNORMAL, nyNORMAL, 0);
  nyPostScriptDC *dc = Open();
  dc->SetFont(font);
  dc->StartPage();
  dc->DrawText("a(b)c\\", 10, 20, 0, 0);
  dc->EndPage();
  dc->StartPage();
  // The last argument is the index of the first character to show, so 1 leaves out the "x".
  dc->DrawText("xyz", 10, 20, 0, 1);
  dc->EndPage();
  dc->EndDoc();
  std::string out = Output();
  // The text is placed by its top edge, and the baseline lies one point size lower: 760 - 20 - 12
  // = 728. Parentheses and the backslash are escaped, as they have a meaning of their own inside a
  // PostScript string.
  size_t first = out.find(
      "/Times-Roman findfont\n12 scalefont setfont\n10 728 moveto\n"
      "(a\\(b\\)c\\\\) show\n");
  EXPECT_NE(std::string::npos, first) << out;
  // The first and last match are the same one, so the second page goes on with the font set on the
  // first.
  EXPECT_EQ(out.find("findfont"), out.rfind("findfont")); /* once */
  EXPECT_NE(std::string::npos, out.find("10 728 moveto\n(yz) show\n"));
  /* The guessed box of six characters: 36 wide, 12 + 1.8 high. */
  EXPECT_NE(std::string::npos, out.find("%%BoundingBox:  00026  00742  00062  00756"));
}

TEST_F(PostScriptTextTest, SolidTextPaintsItsBackgroundBox) {
  nyFont *font = new nyFont(10, nyROMAN, nyNORMAL, nyNORMAL, 0);
  std::string page = PageOf([&](nyPostScriptDC *dc) {
    dc->SetFont(font);
    dc->SetTextMode(nyTEXT_SOLID);
    dc->SetTextBackground(new nyColour(0, 0, 255));
    dc->SetTextForeground(new nyColour(255, 0, 0));
    dc->DrawText("ab", 0, 0, 0, 0);
  });
  // The box is the guessed size of "ab", 10 wide and 11.5 high, so it ends at 760 - 11.5 = 748.5.
  // It is painted between gsave and grestore, so its blue does not become the current colour for
  // the text.
  EXPECT_EQ(
      "gsave newpath\n0 0 1 setrgbcolor\n0 760 moveto\n10 760 lineto\n10 748.500000 lineto\n"
      "0 748.500000 lineto\nclosepath\nfill grestore\n1 0 0 setrgbcolor\n"
      "/Times-Roman findfont\n10 scalefont setfont\n0 750 moveto\n(ab) show\n",
      page);
}

namespace {

/* A 6 x 6 colour bitmap whose pixel (x, y) is (x * 40, y * 40, 200). */
nyBitmap *GradientBitmap(unsigned **bits) {
  nyBitmap *bitmap = MakeDibBitmap(6, 6, bits);
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) (*bits)[y * 6 + x] = rgb(x * 40, y * 40, 200);
  return bitmap;
}

}  // namespace

// Without level 2 a pixel is one grey byte, so a row of two needs a 2-byte string; with it a pixel
// is three bytes and the row needs 6. The grey is cut down to a whole number: (40, 0, 200) gives
// 117.8 and so 75 in hexadecimal, and (40, 40, 200) gives 120, or 78. The image is placed by its
// lower edge, 760 - 20 - 2 = 738.
TEST_F(PostScriptTextTest, BitmapsAreWrittenAsHexImages) {
  unsigned *bits;
  nyBitmap *bitmap = GradientBitmap(&bits);
  PsSetup()->SetLevel2(0);
  std::string grey =
      PageOf([&](nyPostScriptDC *dc) { EXPECT_EQ(1, dc->Blit(10, 20, 2, 2, bitmap, 0, 0, 97, nullptr)); });
  /* grey of (0, 0, 200): 255 * sqrt((200/255)^2 / 3) = 115 = 0x73 */
  EXPECT_EQ(
      "1 dict begin\n/DataString 2 string def\ngsave\n10 738 translate\n2 2 scale\n"
      "2 2 8 [ 2 0 0 -2 0 2 ]\n{\n  currentfile DataString readhexstring pop\n} bind image\n"
      "7375\n7578\ngrestore\nend\n",
      grey);

  PsSetup()->SetLevel2(1);
  // Reading starts at pixel (3, 4), which is (120, 160, 200), or 78a0c8. The next row differs in
  // its green alone, 200 or c8, so a mix-up of x and y would show.
  std::string colour = PageOf([&](nyPostScriptDC *dc) { dc->Blit(0, 0, 2, 2, bitmap, 3, 4, 97, nullptr); });
  EXPECT_NE(std::string::npos, colour.find("/DataString 6 string def\n"));
  EXPECT_NE(std::string::npos, colour.find(" false 3 colorimage\n78a0c8a0a0c8\n78c8c8a0c8c8\ngrestore\n"));

  /* A bitmap that cannot be selected writes nothing. */
  nyBitmap *empty = new nyBitmap();
  EXPECT_EQ("", PageOf([&](nyPostScriptDC *dc) { EXPECT_EQ(0, dc->Blit(0, 0, 2, 2, empty, 0, 0, 97, nullptr)); }));
}

/* A loaded 1-bit BMP is a bitmap of the screen's depth: a blit copies its
   two colours, on the screen and in print alike, rather than colouring
   it as a monochrome bitmap. */
TEST_F(PostScriptTextTest, ALoadedTwoColourBmpBlitsInItsOwnColours) {
  BmpSpec image;
  image.bits = 1;
  image.width = 2;
  image.height = 1;
  image.palette = {0x008080, 0xFF0000};
  image.pixels = {0, 1};
  std::string path = TempPath("two.bmp");
  WriteFileBytes(path, MakeBmp(image));
  nyBitmap *two = new nyBitmap(path.c_str(), 0);
  ASSERT_TRUE(two->Ok());
  EXPECT_EQ(nyDisplayDepth(), two->depth);

  // The green background is neither of the bitmap's colours, so the pixel checks cannot pass
  // unless the blit has painted.
  Fill(rgb(0, 200, 0));
  EXPECT_TRUE(dc()->Blit(0, 0, 2, 1, two, 0, 0, nySOLID, nyStock.black));
  EXPECT_EQ(0x008080u, Pixel(0, 0));
  EXPECT_EQ(0xFF0000u, Pixel(1, 0));

  PsSetup()->SetLevel2(1);
  // The lambda's dc is the PostScript context and hides the fixture's dc(), which the screen check
  // above draws on.
  std::string page = PageOf([&](nyPostScriptDC *dc) { dc->Blit(0, 0, 2, 1, two, 0, 0, nySOLID, nyStock.black); });
  EXPECT_NE(std::string::npos, page.find(" false 3 colorimage\n008080ff0000\n")) << page;
}

TEST_F(PostScriptTextTest, StipplesBecomePatternsWithTheirImage) {
  unsigned *bits;
  nyBitmap *stipple = MakeDibBitmap(2, 2, &bits);
  bits[0] = rgb(255, 0, 0), bits[1] = rgb(0, 255, 0), bits[2] = rgb(0, 0, 255), bits[3] = rgb(255, 255, 255);
  nyBrush *brush = new nyBrush(nyStock.black, nySOLID);
  brush->SetStipple(stipple);
  ASSERT_EQ(stipple, brush->GetStipple());
  std::string page = PageOf([&](nyPostScriptDC *dc) {
    dc->SetPen(nullptr);
    dc->SetBrush(brush);
    dc->DrawRectangle(0, 0, 20, 20);
  });
  // The exec reads the 2 * 2 * 3 = 12 bytes into DataString while the pattern is being defined.
  // PaintProc then paints from that string, since by the time it runs the current file has moved
  // past the data. DataString is also the eighth entry, where a hatch pattern needs a dictionary
  // of 7.
  const char *pattern =
      "8 dict\ndup\nbegin\n /PatternType 1 def\n /PaintType 1 def\n /TilingType 1 def\n"
      " /BBox [ 0 0 2 2 ] def\n /XStep 2 def\n /YStep 2 def\n/DataString 12 string def\n"
      " /PaintProc { begin \ngsave\n2 2 scale\n2 2 8 [ 2 0 0 -2 0 2 ]\n { DataString }  false 3 colorimage\n"
      "grestore\n } def \n { currentfile DataString readhexstring pop pop } exec\n"
      "ff000000ff00\n0000ffffffff\nend\n matrix makepattern setpattern\n";
  /* Made current, then again by the fill: the pattern twice. */
  EXPECT_EQ(std::string(pattern) + pattern +
                "newpath\n0 760 moveto\n20 760 lineto\n20 740 lineto\n0 740 lineto\nclosepath\nfill\n",
            page);
  /* Without level 2 operators the stipple is left out. */
  PsSetup()->SetLevel2(0);
  // The brush falls back to its own black. The first 26 characters are exactly the colour line and
  // newpath, which shows that no pattern comes before the path.
  EXPECT_EQ("0 0 0 setrgbcolor\nnewpath\n", PageOf([&](nyPostScriptDC *dc) {
                                              dc->SetPen(nullptr);
                                              dc->SetBrush(brush);
                                              dc->DrawRectangle(0, 0, 20, 20);
                                            }).substr(0, 26));
}
