/* Splines as the polylines they become, and text measured and drawn. */
#include <math.h>
#include <string.h>

#include <utility>
#include <vector>

#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/stock.h"
#include "toolkit/tests/draw_fixture.h"

namespace {

using Trail = std::vector<std::pair<float, float>>;

/* Records the polylines drawn through it. */
class RecordingDC : public nyMemoryDC {
 public:
  using nyMemoryDC::DrawLines;
  void DrawLines(int n, nyPoint *points, float dx, float dy) override {
    Trail line;
    for (int i = 0; i < n; i++) line.push_back({points[i].x + dx, points[i].y + dy});
    lines.push_back(line);
  }
  std::vector<Trail> lines;
};

/* The polyline of a spline through the points, drawn as an array. */
Trail spline_of(const std::vector<std::pair<float, float>> &control) {
  RecordingDC *dc = new RecordingDC();
  nyPoint *points = nyNewPointArray((int)control.size());
  for (size_t i = 0; i < control.size(); i++) points[i].x = control[i].first, points[i].y = control[i].second;
  dc->DrawSpline((int)control.size(), points);
  Trail out = dc->lines.size() == 1 ? dc->lines[0] : Trail();
  delete dc;
  return out;
}

float gap(const std::pair<float, float> &a, const std::pair<float, float> &b) {
  return hypotf(a.first - b.first, a.second - b.second);
}

}  // namespace

TEST_F(DrawTest, SplinePolylines) {
  /* Two points: one straight segment through their midpoint. */
  Trail two = spline_of({{0, 0}, {100, 40}});
  EXPECT_EQ((Trail{{0, 0}, {50, 20}, {100, 40}}), two);

  /* Pieces already smaller than 5 units give two points each. */
  Trail small = spline_of({{0, 0}, {2, 0}, {4, 0}, {6, 0}});
  EXPECT_EQ(1u + 2 * 2 + 2, small.size());
  EXPECT_EQ(std::make_pair(0.0f, 0.0f), small.front());
  EXPECT_EQ(std::make_pair(6.0f, 0.0f), small.back());

  /* The list form and the three-point form give the same polyline. */
  RecordingDC *dc = new RecordingDC();
  nyList *list = new nyList();
  nyPoint *points = nyNewPointArray(3);
  points[1].x = 40, points[1].y = 80, points[2].x = 120, points[2].y = 10;
  for (int i = 0; i < 3; i++) list->Append(&points[i]);
  dc->DrawSpline(list);
  dc->DrawSpline(0, 0, 40, 80, 120, 10);
  ASSERT_EQ(2u, dc->lines.size());
  EXPECT_EQ(dc->lines[0], dc->lines[1]);
  EXPECT_EQ(dc->lines[0], spline_of({{0, 0}, {40, 80}, {120, 10}}));
  delete dc;
}

TEST_F(DrawTest, DeepSplinesLoseNoPartOfTheCurve) {
  /* A curve millions of units across needs more than twenty halvings
     before its first piece is flat: no piece on the way may be dropped,
     so neighbouring points of the polyline stay close. (The curve starts
     and ends with straight segments to the end points.) */
  Trail line = spline_of({{0, 0}, {4e7f, 4e7f}, {8e7f, 0}});
  ASSERT_GT(line.size(), 1000u);
  for (size_t i = 2; i < 1000; i++)
    ASSERT_LT(gap(line[i - 1], line[i]), 15)
        << "after point " << i << " of " << line.size() << " at " << line[i - 1].first << "," << line[i - 1].second;

  /* A curve of moderate size is continuous from end to end. */
  Trail whole = spline_of({{0, 0}, {3000, 3000}, {6000, 0}, {9000, 3000}});
  ASSERT_GT(whole.size(), 100u);
  for (size_t i = 2; i + 1 < whole.size(); i++) ASSERT_LT(gap(whole[i - 1], whole[i]), 15) << "after point " << i;
  EXPECT_EQ(std::make_pair(9000.0f, 3000.0f), whole.back());
}

TEST_F(DrawTest, TextExtentsAndDrawing) {
  Resize(300, 60);
  nyFont *font = new nyFont(14, nySWISS, nyNORMAL, nyNORMAL, 0);
  dc()->SetFont(font);
  float w, h, descent, space;
  dc()->GetTextExtent("", &w, &h, &descent, &space, nullptr, 0, 0);
  EXPECT_EQ(0, w);
  float char_height = dc()->GetCharHeight();
  EXPECT_EQ(char_height, h);
  EXPECT_GT(h, 0);

  float w1, w2;
  dc()->GetTextExtent("Wide text", &w1, &h, nullptr, nullptr, nullptr, 0, 0);
  dc()->GetTextExtent("Wide text", &w2, &h, nullptr, nullptr, nullptr, 0, 5);
  float tail;
  dc()->GetTextExtent("text", &tail, &h, nullptr, nullptr, nullptr, 0, 0);
  EXPECT_GT(w1, w2);
  EXPECT_EQ(tail, w2); /* measured from the offset */

  /* A font given for one measurement is set back afterwards. */
  nyFont *big = new nyFont(30, nyROMAN, nyNORMAL, nyBOLD, 0);
  float big_w, big_h;
  dc()->GetTextExtent("Wide text", &big_w, &big_h, nullptr, nullptr, big, 0, 0);
  EXPECT_GT(big_h, h);
  EXPECT_EQ(font, dc()->GetFont());

  /* The text lands inside its measured box, in the foreground colour. */
  nyColour *red = new nyColour(200, 0, 0);
  dc()->SetTextForeground(red);
  dc()->DrawText("Wide text", 20, 10, 0, 0);
  int inside = Count(rgb(200, 0, 0), 20, 10, 20 + (int)w1, 10 + (int)h);
  EXPECT_GT(inside, 10);
  EXPECT_EQ(inside, Count(rgb(200, 0, 0), 0, 0, 300, 60));
  EXPECT_FLOAT_EQ(20 + w1, dc()->MaxX());
  EXPECT_FLOAT_EQ(10 + h, dc()->MaxY());

  /* Solid text mode paints the text background over the whole box. */
  Fill(kWhite);
  dc()->SetTextMode(nyTEXT_SOLID);
  dc()->SetTextBackground(new nyColour(0, 0, 120));
  dc()->DrawText("Wide text", 20, 10, 0, 0);
  EXPECT_EQ(0, Count(kWhite, 20, 10, 20 + (int)w1, 10 + (int)h));
  EXPECT_GT(Count(rgb(0, 0, 120), 20, 10, 20 + (int)w1, 10 + (int)h), 10);
  EXPECT_EQ(300 * 60 - (int)w1 * (int)h, Count(kWhite, 0, 0, 300, 60));
}

TEST_F(DrawTest, ContextsWithoutANativeContextUseDefaults) {
  /* A memory context whose native context is gone reports the defaults
     and draws nothing. */
  nyMemoryDC *dead = new nyMemoryDC();
  HDC native = dead->native;
  dead->native = nullptr;
  float w, h, descent = -1, space = -1;
  dead->GetTextExtent("abc", &w, &h, &descent, &space, nullptr, 0, 0);
  EXPECT_EQ(5, w);
  EXPECT_EQ(10, h);
  EXPECT_EQ(0, descent);
  EXPECT_EQ(0, space);
  EXPECT_EQ(10, dead->GetCharHeight());
  EXPECT_EQ(5, dead->GetCharWidth());
  EXPECT_EQ(0, dead->CheckOk());
  EXPECT_EQ(0, dead->IsOk());
  dead->native = native;
  delete dead;
}
