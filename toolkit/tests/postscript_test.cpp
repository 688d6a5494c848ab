/* The PostScript drawing context: the file it writes (header, prolog,
   pages, the patched bounding box and page count), paint state, shapes,
   clipping, and failures to write. */
#include <io.h>

#include <string.h>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/region.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/system.h"
#include "toolkit/tests/postscript_fixture.h"

namespace {

std::string HeaderLine(const std::string &out, const char *key) {
  size_t at = out.find(key);
  if (at == std::string::npos) return "<none>";
  return out.substr(at, out.find('\n', at) - at);
}

int Occurrences(const std::string &text, const std::string &what) {
  int n = 0;
  // The search resumes one character after the last match, so overlapping matches would count too.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace

TEST_F(PostScriptTest, ALineDocumentIsWrittenAsTheGoldenFile) {
  nyPostScriptDC *dc = Open("Line");
  dc->StartPage();
  dc->DrawLine(10.0f, 20.0f, 30.0f, 40.0f);
  dc->EndPage();
  dc->EndDoc();
  EXPECT_TRUE(dc->IsOk());
  EXPECT_EQ(Golden("line.eps"), Output());
}

// With the default 16-point margins on 612 x 792 paper the drawing area is 760 high, so a point
// (x, y) lands at (16 + x, 776 - y). The line from (10, 20) to (30, 40) thus gives 26, 736, 46,
// 756. Fractions widen the box outwards: 26.5 becomes 26, 46.5 becomes 47 and 735.75 becomes 735.
// Values are held within -99999 to 99999, and a minus sign takes the place of one padding space,
// so the line keeps its length.
TEST_F(PostScriptTest, TheHeaderIsPatchedWithTheBoxAndPageCount) {
  struct Case {
    const char *name;
    int pages;
    float x1, y1, x2, y2; /* a line, none when x1 is -1 */
    const char *box, *count;
  } cases[] = {
      {"empty", 0, -1, 0, 0, 0, "%%BoundingBox:  00000  00000  00000  00000", "%%Pages:  00000"},
      {"two pages", 2, 10, 20, 30, 40, "%%BoundingBox:  00026  00736  00046  00756", "%%Pages:  00002"},
      {"fraction", 1, 10.5f, 20, 30.5f, 40.25f, "%%BoundingBox:  00026  00735  00047  00756", "%%Pages:  00001"},
      {"off the page", 1, -10, 900, 200000, 20, "%%BoundingBox:  00006 -00124  99999  00756", "%%Pages:  00001"},
      {"far off", 1, -300000, 0, 0, 0, "%%BoundingBox: -99999  00776  00016  00776", "%%Pages:  00001"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    nyPostScriptDC *dc = Open();
    for (int i = 0; i < c.pages; i++) {
      dc->StartPage();
      // The value -1 marks a case without a line; the negative coordinates of the other cases
      // differ from it, so they are drawn.
      if (c.x1 != -1) dc->DrawLine(c.x1, c.y1, c.x2, c.y2);
      dc->EndPage();
    }
    dc->EndDoc();
    std::string out = Output();
    EXPECT_EQ(c.box, HeaderLine(out, "%%BoundingBox:"));
    EXPECT_EQ(c.count, HeaderLine(out, "%%Pages:"));
    /* The patched lines take exactly the placeholders' room. */
    EXPECT_NE(std::string::npos, out.find(std::string(c.count) + "\n%%EndComments\n\n/ellipsedict"));
    for (int i = 1; i <= c.pages; i++) EXPECT_NE(std::string::npos, out.find("%%Page: " + std::to_string(i) + "\n"));
  }
}

// Landscape makes the 792-point side the width, so the size is 760 / 2 = 380 by 580 / 0.5 = 1160.
// The orientation and scaling are set before Open because the context has to be built on them.
TEST_F(PostScriptTest, LandscapeSwapsThePaperAndTheScales) {
  PsSetup()->SetOrientation(nyPS_LANDSCAPE);
  PsSetup()->SetScaling(2, 0.5f);
  nyPostScriptDC *dc = Open();
  float w, h;
  dc->GetSize(&w, &h);
  EXPECT_EQ((792 - 32) / 2, w);
  EXPECT_EQ((612 - 32) / 0.5f, h);
  dc->StartPage();
  dc->EndPage();
  dc->EndDoc();
  std::string out = Output();
  EXPECT_NE(std::string::npos, out.find("%%Pages:  00001\n%%Orientation: Landscape\n%%EndComments\n"));
  /* x: margin + scaling y * page height. */
  EXPECT_NE(std::string::npos, out.find("%%Page: 1\n596 16 translate\n0.500000 2 scale\n90 rotate\n"
                                        "2 setlinecap\n"));
}

// The page text has y turned over within the 760-point drawing area and leaves out the margin,
// while the box includes it. The ellipse at (10, 20) sized 30 x 40 has its centre at (25, 760 - 40
// = 720) and radii 15 and 20; its box runs from 16 + 10 = 26 to 56 and from 776 - 60 = 716 to 756.
TEST_F(PostScriptTest, ShapesWriteTheirPathsAndTheirTrueBox) {
  struct Case {
    const char *name;
    void (*draw)(nyPostScriptDC *);
    const char *page;
    const char *box;
  } cases[] = {
      {"ellipse", [](nyPostScriptDC *dc) { dc->DrawEllipse(10, 20, 30, 40); },
       "1 1 1 setrgbcolor\nnewpath\n25 720 15 20 0 360 ellipse\nfill\n"
       "0 setlinewidth\n[] 0 setdash\n0 0 0 setrgbcolor\nnewpath\n25 720 15 20 0 360 ellipse\nstroke\n",
       "%%BoundingBox:  00026  00716  00056  00756"},
      {"rectangle", [](nyPostScriptDC *dc) { dc->DrawRectangle(10, 20, 30, 40); },
       "1 1 1 setrgbcolor\nnewpath\n10 740 moveto\n40 740 lineto\n40 700 lineto\n10 700 lineto\n"
       "closepath\nfill\n0 setlinewidth\n[] 0 setdash\n0 0 0 setrgbcolor\nnewpath\n10 740 moveto\n"
       "40 740 lineto\n40 700 lineto\n10 700 lineto\nclosepath\nstroke\n",
       "%%BoundingBox:  00026  00716  00056  00756"},
      {"rounded rectangle, relative radius",
       [](nyPostScriptDC *dc) {
         // Without a brush there is no fill, so the expected text holds the stroked outline alone.
         dc->SetBrush(nullptr);
         // A negative radius is a fraction of the shorter side: 0.25 * 20 = 5, where the longer
         // side would have given 10.
         dc->DrawRoundedRectangle(0, 0, 40, 20, -0.25f);
       },
       "0 setlinewidth\n[] 0 setdash\n0 0 0 setrgbcolor\nnewpath\n5 760 moveto\n5 755 5 90 180 arc\n"
       "5 745 5 180 270 arc\n35 745 5 270 0 arc\n35 755 5 0 90 arc\nclosepath\nstroke\n",
       "%%BoundingBox:  00016  00756  00056  00776"},
      {"zero-length arc", [](nyPostScriptDC *dc) { dc->DrawArc(10, 10, 20, 20, 1, 1); }, "",
       "%%BoundingBox:  00000  00000  00000  00000"},
      {"flat arc", [](nyPostScriptDC *dc) { dc->DrawArc(10, 10, 20, 0, 0, 1); }, "",
       "%%BoundingBox:  00000  00000  00000  00000"},
      {"quarter arc",
       [](nyPostScriptDC *dc) {
         dc->SetBrush(nullptr);
         // The 40 x 20 ellipse is drawn as a circle of radius 10 under a 2 to 1 scale, inside
         // gsave and grestore so that the scale does not outlast the arc. The angle is a float,
         // hence 90.000003 degrees. The box covers the whole ellipse, not just the quarter.
         dc->DrawArc(0, 0, 40, 20, 0, 1.5707963267948966f);
       },
       "gsave\n20 750 translate\n2 1 scale\n0 setlinewidth\n[] 0 setdash\n0 0 0 setrgbcolor\n"
       "newpath\n10 0 moveto\n0 0 10 0 90.000003 arc\nstroke\ngrestore\n",
       "%%BoundingBox:  00016  00756  00056  00776"},
      {"point", [](nyPostScriptDC *dc) { dc->DrawPoint(5.0f, 10.0f); },
       "0 setlinewidth\n[] 0 setdash\n0 0 0 setrgbcolor\nnewpath\n5 750 moveto\n6 750 lineto\nstroke\n",
       "%%BoundingBox:  00021  00766  00022  00766"},
      {"scaled and moved line",
       [](nyPostScriptDC *dc) {
         dc->SetScale(2, 0.5f);
         dc->SetOrigin(100, 0);
         // Scaling comes first and the origin is added after it: x is 10 * 2 + 100 = 120 and 30 *
         // 2 + 100 = 160, y is 760 - 20 * 0.5 = 750 and 760 - 40 * 0.5 = 740.
         dc->DrawLine(10.0f, 20.0f, 30.0f, 40.0f);
       },
       "0 setlinewidth\n[] 0 setdash\n0 0 0 setrgbcolor\nnewpath\n120 750 moveto\n160 740 lineto\nstroke\n",
       "%%BoundingBox:  00136  00756  00176  00766"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.page, PageOf(c.draw));
    // PageOf has ended the document by now, so the patched box can be read from the same file
    // before the next case writes it anew.
    EXPECT_EQ(c.box, HeaderLine(Output(), "%%BoundingBox:"));
  }
}

/* Lines, points, polylines, splines and cross-hairs are strokes only: with
   a transparent pen or none they paint nothing, as on the screen. */
TEST_F(PostScriptTest, StrokesNeedAPenThatPaints) {
  struct Case {
    const char *name;
    void (*draw)(nyPostScriptDC *);
  } cases[] = {
      {"line", [](nyPostScriptDC *dc) { dc->DrawLine(10.0f, 20.0f, 30.0f, 40.0f); }},
      {"point", [](nyPostScriptDC *dc) { dc->DrawPoint(5.0f, 10.0f); }},
      {"polyline",
       [](nyPostScriptDC *dc) {
         nyPoint points[3] = {{0, 0}, {50, 10}, {20, 60}};
         dc->DrawLines(3, points, 5, 5);
       }},
      {"three-point spline", [](nyPostScriptDC *dc) { dc->DrawSpline(0, 0, 50, 80, 100, 0); }},
      {"spline through four points",
       [](nyPostScriptDC *dc) {
         nyPoint points[4] = {{0, 0}, {50, 80}, {100, 0}, {150, 80}};
         dc->DrawSpline(4, points);
       }},
      {"cross-hair", [](nyPostScriptDC *dc) { dc->DrawCrossHair(100, 200); }},
  };
  struct Pen {
    const char *name;
    nyPen *pen;
    bool strokes;
  } pens[] = {{"black", nyStock.black_pen, true},
              {"transparent", nyStock.transparent_pen, false},
              {"none", nullptr, false}};
  for (const Case &c : cases)
    for (const Pen &p : pens) {
      SCOPED_TRACE(std::string(c.name) + ", " + p.name + " pen");
      std::string page = PageOf([&](nyPostScriptDC *dc) {
        // The pen is set inside the page, just before the shape, so it replaces whatever pen the
        // new context starts with.
        dc->SetPen(p.pen);
        c.draw(dc);
      });
      EXPECT_EQ(p.strokes, page.find("stroke\n") != std::string::npos) << page;
      // Looking for moveto as well as stroke makes sure that an unpainted shape leaves no path
      // behind either.
      EXPECT_EQ(p.strokes, page.find("moveto") != std::string::npos) << page;
    }
}

TEST_F(PostScriptTest, PenAndBrushStateIsWrittenOnlyWhenItChanges) {
  nyPen *dot = new nyPen(nyStock.black, 2, nyDOT);
  nyBrush *red = new nyBrush(new nyColour(255, 0, 0), nySOLID);
  std::string page = PageOf([&](nyPostScriptDC *dc) {
    dc->SetPen(dot);
    dc->SetPen(dot);
    dc->SetBrush(red);
    dc->DrawLine(0.0f, 0.0f, 1.0f, 1.0f);
  });
  // The second SetPen repeats the width but not the dash or the colour. The red brush then changes
  // the current colour, so DrawLine has to write the pen's black again before its path, though the
  // dash still holds.
  EXPECT_EQ(
      "2 setlinewidth\n[2 5] 2 setdash\n0 0 0 setrgbcolor\n2 setlinewidth\n"
      "1 0 0 setrgbcolor\n2 setlinewidth\n0 0 0 setrgbcolor\nnewpath\n0 760 moveto\n"
      "1 759 lineto\nstroke\n",
      page);
}

TEST_F(PostScriptTest, BlackAndWhiteOutputTurnsPensBlackAndBrushesWhite) {
  nyPen *grey_pen = new nyPen(new nyColour(211, 211, 211), 0, nySOLID);
  nyBrush *grey_brush = new nyBrush(new nyColour(211, 211, 211), nySOLID);
  std::string page = PageOf([&](nyPostScriptDC *dc) {
    // The switch is made before the pen and brush are set, since setting them already writes their
    // colours.
    dc->colour = 0;
    dc->SetPen(grey_pen);
    dc->SetBrush(grey_brush);
    dc->DrawRectangle(0, 0, 1, 1);
    nyColour *out = new nyColour(), *grey = new nyColour(211, 211, 211);
    // TryColor writes its result into the second colour: the grey comes out black, while pure
    // white stays white.
    dc->TryColor(grey, out);
    EXPECT_TRUE(out->SameRGB(nyStock.black));
    dc->TryColor(nyStock.white, out);
    EXPECT_TRUE(out->SameRGB(nyStock.white));
  });
  // Position 0 means that the page begins with this text. The brush's white is written once, when
  // it is set, and the fill goes straight on to its path.
  EXPECT_EQ(0u, page.find("0 setlinewidth\n[] 0 setdash\n0 0 0 setrgbcolor\n1 1 1 setrgbcolor\n"
                          "newpath\n"))
      << page;
}

// Setting the brush is enough to write the pattern; nothing is drawn. The 8 x 8 cell has one line
// across its middle at y = 4 and one up its middle at x = 4. Its colour is set inside PaintProc
// because a pattern of PaintType 1 carries its own colours.
TEST_F(PostScriptTest, HatchBrushesWriteTheirPattern) {
  nyBrush *cross = new nyBrush(new nyColour(255, 0, 0), nyCROSS_HATCH);
  std::string page = PageOf([&](nyPostScriptDC *dc) { dc->SetBrush(cross); });
  EXPECT_EQ(
      "7 dict\ndup\nbegin\n /PatternType 1 def\n /PaintType 1 def\n /TilingType 1 def\n"
      " /BBox [ 0 0 8 8 ] def\n /XStep 8 def\n /YStep 8 def\n /PaintProc { begin gsave \n"
      " 0 setlinewidth\n [] 0 setdash\n 1 0 0 setrgbcolor\n  0 4 moveto 8 4 lineto closepath"
      " stroke 4 0 moveto 4 8 lineto closepath stroke \ngrestore\n } def \nend\n"
      " matrix makepattern setpattern\n",
      page);
}

TEST_F(PostScriptTest, EachClipHasASavedStateOfItsOwn) {
  std::string out;
  nyPostScriptDC *dc = Open();
  dc->SetClippingRect(0, 0, 10, 10); /* before the page: written again on it */
  dc->StartPage();
  dc->SetClippingRect(10, 20, 30, 40);
  dc->SetClippingRegion(nullptr);
  dc->SetClippingRect(0, 0, 5, 5);
  dc->EndPage();
  dc->StartPage();
  dc->EndPage();
  dc->EndDoc();
  out = Output();
  // Clips are undone by restoring a saved state. An initclip would also throw away the clip of a
  // document in which this file is embedded.
  EXPECT_EQ(std::string::npos, out.find("initclip"));
  // Equal counts show that no saved state is left open at the end of the file.
  EXPECT_EQ(Occurrences(out, "gsave\n"), Occurrences(out, "grestore\n"));
  const char *rect_clip =
      "gsave\nnewpath\n10.000000 740.000000 moveto\n40.000000 740.000000 lineto\n"
      "40.000000 700.000000 lineto\n10.000000 700.000000 lineto\nclosepath\n"
      "clip\nnewpath\ngrestore\n";
  // The grestore straight after the clip comes from SetClippingRegion(nullptr), which ends this
  // region's saved state. The corners follow from 760 - 20 = 740 and 760 - 60 = 700.
  EXPECT_NE(std::string::npos, out.find(rect_clip));
  /* Both pages clip with the last region; each page restores before it ends. */
  EXPECT_EQ(2, Occurrences(out, "0.000000 755.000000 lineto\nclosepath\nclip\nnewpath\n"));
  // The clip's state has to be restored ahead of showpage, or it would carry over into the next
  // page's own gsave.
  EXPECT_EQ(2, Occurrences(out, "grestore\nshowpage\n"));
}

TEST_F(PostScriptTest, AnUnwritablePathLeavesTheContextNotOk) {
  PsSetup()->SetFile(TempPath("no such folder\\out.eps").c_str());
  // The context is built here rather than by Open, whose expectations would fail when StartDoc
  // returns 0.
  nyPostScriptDC *dc = new nyPostScriptDC(0, nullptr);
  EXPECT_EQ(0, dc->StartDoc("x"));
  EXPECT_FALSE(dc->IsOk());
  dc->DrawLine(0.0f, 0.0f, 1.0f, 1.0f); /* does nothing */
  dc->EndDoc();
}

TEST_F(PostScriptTest, AFailedWriteRemovesTheFileAndIsReported) {
  nyPostScriptDC *dc = Open();
  dc->StartPage();
  // Closing the descriptor beneath the open FILE makes later flushes fail, although writes into
  // the buffer still seem to succeed.
  _close(_fileno(dc->stream->file)); /* the disk goes away */
  // A line writes at least 41 bytes here, so 2000 of them come to over 80,000, enough to overrun
  // an ordinary stdio buffer and force a real write before the document ends.
  for (int i = 0; i < 2000; i++) dc->DrawLine(0.0f, 0.0f, 1.0f, 1.0f);
  dc->EndPage();
  dc->EndDoc();
  EXPECT_FALSE(dc->IsOk());
  EXPECT_EQ(1, dc->write_failed);
  EXPECT_FALSE(nyFileExists(OutputPath().c_str()));
}

// Sizes are the paper less twice the margin, divided by the scaling. An unknown paper name falls
// back to 612 x 792. Legal without margins gives 1009 / 2 = 504.5. On A3, margins of 500 leave
// 1191 - 1000 = 191 in height but less than nothing in width, which is held at 1.
TEST_F(PostScriptTest, TheSettingsOfTheSetupShapeThePage) {
  struct Case {
    const char *paper;
    float margin, scaling;
    float w, h;
  } cases[] = {
      {"A4 210 x 297 mm", 16, 1, 595 - 32, 842 - 32},
      {"no such paper", 16, 1, 612 - 32, 792 - 32},
      {"Legal 8 1/2 x 14 in", 0, 2, 306, 504.5f},
      {"A3 297 x 420 mm", 500, 1, 1, 191},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.paper);
    PsSetup()->SetPaperName(c.paper);
    PsSetup()->SetMargin(c.margin, c.margin);
    PsSetup()->SetScaling(c.scaling, c.scaling);
    nyPostScriptDC *dc = new nyPostScriptDC(0, nullptr);
    // The size is already known after construction, so no document is started here.
    EXPECT_EQ(c.w, dc->page_width);
    EXPECT_EQ(c.h, dc->page_height);
  }
}

/* The same file that the ghostscript check renders (golden/shapes.eps). */
TEST_F(PostScriptTest, ShapesClipsAndAnImageAreWrittenAsTheGoldenFile) {
  unsigned *bits;
  nyBitmap *image = MakeDibBitmap(8, 8, &bits);
  // The index modulo 8 is the column, so the left four columns are blue and the right four green,
  // which would show a mirrored image.
  for (int i = 0; i < 64; i++) bits[i] = i % 8 < 4 ? rgb(0, 0, 255) : rgb(0, 255, 0);
  nyBrush *red = new nyBrush(new nyColour(255, 0, 0), nySOLID);
  nyPostScriptDC *dc = Open("Shapes");
  dc->StartPage();
  dc->SetPen(nullptr);
  dc->SetBrush(nyStock.black_brush);
  dc->DrawRectangle(0, 0, 100, 50);
  dc->SetBrush(red);
  dc->DrawEllipse(200, 0, 100, 100);
  dc->SetClippingRect(0, 200, 50, 50);
  dc->SetBrush(nyStock.black_brush);
  // The rectangle is twice as wide and high as the clip, so just its upper left quarter may show
  // when the file is rendered.
  dc->DrawRectangle(0, 200, 100, 100);
  // The clip is lifted before the blit, because the image at (300, 200) lies wholly outside it.
  dc->SetClippingRegion(nullptr);
  EXPECT_EQ(1, dc->Blit(300, 200, 8, 8, image, 0, 0, 97, nullptr));
  dc->EndPage();
  dc->EndDoc();
  EXPECT_EQ(Golden("shapes.eps"), Output());
}
