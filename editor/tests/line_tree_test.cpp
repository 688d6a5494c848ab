/* The line tree against a plain model: a long random run of inserts,
   deletes and value changes, checked after every step. */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor/line_tree.h"
#include "editor/text_snip.h"
#include "editor/tests/collected_vector.h"
#include "gc.h"

namespace {

// Applies edits to a red-black tree of lines and to plain vectors, then compares the two.
// check_subtree recomputes each node's sums, widest line and marks from its children and holds
// them against what the node stores; check adds the root rules, the in-order walk, the prev and
// next links and the model's values. The random test calls check after each step's first edit and
// then tries the lookups, while the smaller tests pin down balance, range ends, ties, marks and
// recounting. Edits take root by reference because a rotation can put another line at the top.
struct ModelLine {
  int positions = 0, steps = 1;
  bool para = false;
  float height = 0, width = 0;
  bool calc = false, flow = false;
};

typedef nyMediaLine L;

/* Sums of a subtree, checked against every node's left sums. */
struct Sums {
  int lines = 0, positions = 0, steps = 0, paragraphs = 0;
  float height = 0;
  float max_width = 0;
  bool calc = false, flow = false;
  int black_height = 0;
};

// Recurses left, adds n to order, then recurses right, so order ends up holding the lines in text
// order. Problems are appended and the walk goes on; the returned sums let the parent check its
// own left sums.
Sums check_subtree(L *n, std::string &problems, CollectedVector<L> &order) {
  L *nil = L::Nil();
  Sums s;
  if (n == nil) {
    // An empty subtree counts as one black level, so a black leaf returns 2 and a red one 1.
    s.black_height = 1;
    return s;
  }
  // L::Nil() is a shared record that stands for a missing child, so its parent link says nothing
  // about n and is not checked here.
  if (n->left != nil && n->left->parent != n) problems += "bad parent link\n";
  if (n->right != nil && n->right->parent != n) problems += "bad parent link\n";
  Sums l = check_subtree(n->left, problems, order);
  order.push_back(n);
  Sums r = check_subtree(n->right, problems, order);
  // Exact comparison of float heights works because the tests that call check use whole numbers,
  // and their sums stay far below the range where a float loses integers.
  if (n->left_lines != l.lines || n->left_positions != l.positions || n->left_scroll_steps != l.steps ||
      n->left_paragraphs != l.paragraphs || n->left_height != l.height)
    problems += "left sums wrong at line " + std::to_string(order.size() - 1) + "\n";
  if (n->IsRed() && (n->left->IsRed() || n->right->IsRed())) problems += "red line with red child\n";
  if (l.black_height != r.black_height) problems += "black heights differ\n";
  float mw = n->width;
  unsigned from = L::MAX_WIDTH_HERE;
  // On equal widths the line itself wins, then the left subtree. With 30 here, 50 left and 50
  // right, the first test fails since 50 is not greater than 50, and the mark is MAX_WIDTH_LEFT;
  // with no left child the same right side gives MAX_WIDTH_RIGHT.
  if (n->right != nil && r.max_width > n->width && (n->left == nil || r.max_width > l.max_width))
    mw = r.max_width, from = L::MAX_WIDTH_RIGHT;
  else if (n->left != nil && l.max_width > n->width)
    mw = l.max_width, from = L::MAX_WIDTH_LEFT;
  if (n->subtree_max_width != mw || (n->flags & L::MAX_WIDTH_MASK) != from) problems += "max width wrong\n";
  if (!!(n->flags & L::CALC_LEFT) != l.calc || !!(n->flags & L::CALC_RIGHT) != r.calc)
    problems += "measure marks wrong\n";
  if (!!(n->flags & L::FLOW_LEFT) != l.flow || !!(n->flags & L::FLOW_RIGHT) != r.flow) problems += "wrap marks wrong\n";
  s.lines = l.lines + 1 + r.lines;
  s.positions = l.positions + n->positions + r.positions;
  s.steps = l.steps + n->scroll_steps + r.steps;
  s.paragraphs = l.paragraphs + (n->StartsParagraph() ? 1 : 0) + r.paragraphs;
  s.height = l.height + n->height + r.height;
  s.max_width = mw;
  s.calc = (n->flags & L::CALC_HERE) || l.calc || r.calc;
  s.flow = (n->flags & L::FLOW_HERE) || l.flow || r.flow;
  s.black_height = l.black_height + (n->IsRed() ? 0 : 1);
  return s;
}

/* Every structural invariant plus agreement with the model; "" when sound. */
std::string check(L *root, const CollectedVector<L> &lines, const std::vector<ModelLine> &model) {
  std::string problems;
  CollectedVector<L> order;
  if (root != L::Nil()) {
    if (root->IsRed()) problems += "red root\n";
    if (root->parent != L::Nil()) problems += "root has a parent\n";
  }
  check_subtree(root, problems, order);
  if (order != lines) return problems + "in-order walk differs from the model's order\n";
  for (int i = 0; i < lines.size(); i++) {
    L *l = lines[i];
    // The links between neighbouring lines end in nullptr, unlike the tree links, which end in
    // L::Nil().
    if (l->prev != (i ? lines[i - 1] : nullptr) || l->next != (i + 1 < lines.size() ? lines[i + 1] : nullptr))
      problems += "line order links wrong\n";
    if (l->positions != model[i].positions || l->height != model[i].height) problems += "values lost\n";
  }
  return problems;
}

class LineTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { L::InitNil(); }
};

TEST_F(LineTreeTest, RandomEditsAgreeWithAPlainModelAfterEveryStep) {
  std::mt19937 rng(12345);
  L *root = L::Nil();
  CollectedVector<L> lines;
  std::vector<ModelLine> model;
  lines.push_back(L::insert_first(root));
  model.push_back({});
  model[0].calc = true;

  for (int step = 0; step < 4000; step++) {
    int n = (int)lines.size();
    int i = rng() % n;
    int op = rng() % 10;
    // Four in ten steps insert and two delete, so the text tends to grow. Below three lines it
    // inserts whatever op says, so a delete never empties the tree and rng() % n never divides by
    // zero.
    if (op < 4 || n < 3) {
      bool before = rng() % 2;
      L *l = lines[i]->insert_line(root, before);
      int at = before ? i : i + 1;
      lines.insert(at, l);
      ModelLine m;
      m.calc = true;
      model.insert(model.begin() + at, m);
    } else if (op < 6) {
      lines[i]->delete_line(root);
      lines.erase(i);
      model.erase(model.begin() + i);
    } else if (op == 6) {
      int p = rng() % 80;
      lines[i]->set_positions(p);
      model[i].positions = p;
      float h = (float)(rng() % 20);
      lines[i]->set_height(h);
      model[i].height = h;
    } else if (op == 7) {
      float w = (float)(rng() % 50);
      lines[i]->set_width(w);
      model[i].width = w;
    } else if (op == 8) {
      bool on = rng() % 2;
      lines[i]->set_starts_paragraph(on);
      model[i].para = on;
    } else {
      if (rng() % 2)
        lines[i]->mark_measure();
      else
        lines[i]->mark_wrap();
    }
    if (step % 500 == 0) GC_collect_now();  // the records live in collected memory
    std::string problems = check(root, lines, model);
    ASSERT_EQ(problems, "") << "after step " << step;

    // Lookups by line, position, paragraph and height, and the ranks.
    int q = rng() % lines.size();
    int start = 0, para = 0;
    float top = 0;
    for (int k = 0; k < q; k++) {
      start += model[k].positions;
      top += model[k].height;
      para += model[k].para;
    }
    ASSERT_EQ(L::find_by_line(root, q), lines[q]);
    ASSERT_EQ(lines[q]->line_index(), q);
    ASSERT_EQ(lines[q]->line_start_position(), start);
    ASSERT_EQ(lines[q]->line_top(), top);
    ASSERT_EQ(lines[q]->line_paragraph(), model[q].para ? para : para - 1);
    // An empty line holds no position, so a search by position cannot be expected to land on it.
    if (model[q].positions > 0) {
      int p = start + (int)(rng() % model[q].positions);
      ASSERT_EQ(L::find_by_position(root, p), lines[q]);
      int index = -1, line_start = -1;
      ASSERT_EQ(L::locate(root, p, false, &index, &line_start), lines[q]);
      ASSERT_EQ(index, q);
      ASSERT_EQ(line_start, start);
    }
    ASSERT_EQ(L::locate(root, q, true, nullptr, nullptr), L::find_by_line(root, q));
    if (model[q].height > 0) {
      ASSERT_EQ(L::find_by_y(root, top), lines[q]);
    }
    if (model[q].para) {
      ASSERT_EQ(L::find_paragraph_start(root, para), lines[q]);
    }
    if (model[q].positions > 0) {
      // A change of the located line's positions, right after the descent
      // or after the shape changed elsewhere: the next check sees the sums.
      int then = rng() % 3, at = q;
      if (then == 1) {  // a new line beside it, which rotations may lift above it
        bool before = rng() % 2;
        L *l = lines[q]->insert_line(root, before);
        lines.insert(before ? q : q + 1, l);
        ModelLine m;
        m.calc = true;
        model.insert(model.begin() + (before ? q : q + 1), m);
        // The new line took index q, so the located line now sits one further on.
        if (before) at++;
      }
      if (then < 2) {
        int n = rng() % 80;
        lines[at]->set_positions(n);
        model[at].positions = n;
      }
    }
  }
}

TEST_F(LineTreeTest, AppendingAThousandLinesKeepsIndexAndBalance) {
  L *root = L::Nil();
  L *last = L::insert_first(root);
  CollectedVector<L> lines{last};
  // Appending at the end each time is the case where a tree without rebalancing would become a
  // chain 1000 deep.
  for (int i = 1; i < 1000; i++) lines.push_back(last = last->insert_line(root, false));
  std::vector<ModelLine> model(lines.size());
  EXPECT_EQ(check(root, lines, model), "");
  for (int i = 0; i < 1000; i++) ASSERT_EQ(lines[i]->line_index(), i);
  // Height of the tree: at most twice the black height (about 2 log2 n).
  std::function<int(L *)> depth = [&](L *n) {
    return n == L::Nil() ? 0 : 1 + std::max(depth(n->left), depth(n->right));
  };
  // 2 * log2(1001) is about 19.9, the red-black limit for 1000 nodes.
  EXPECT_LE(depth(root), 20);
  EXPECT_EQ(L::leftmost(root), lines.front());
  EXPECT_EQ(L::rightmost(root), lines.back());
}

TEST_F(LineTreeTest, BoundariesOfLookups) {
  L *root = L::Nil();
  L *a = L::insert_first(root);
  EXPECT_EQ(L::find_by_line(root, 5), a);
  EXPECT_EQ(L::find_by_position(root, 0), a);
  EXPECT_EQ(a->line_top(), 0);
  L *b = a->insert_line(root, false);
  a->set_height(10);
  b->set_height(10);
  a->set_positions(4);
  b->set_positions(3);
  a->set_starts_paragraph(true);
  b->set_starts_paragraph(true);
  EXPECT_EQ(L::find_by_y(root, 0), a);
  EXPECT_EQ(L::find_by_y(root, 10), b);  // a line's bottom is the next line's top
  EXPECT_EQ(L::find_by_y(root, 100), b);
  EXPECT_EQ(L::find_by_position(root, 4), b);
  EXPECT_EQ(L::find_by_position(root, 7), b);  // the far end
  EXPECT_EQ(L::find_by_line(root, -1), a);
  int left = -1;
  // The two paragraphs are numbered 0 and 1, so 2 is the first miss. left then gets the request
  // minus the paragraphs present: 2 - 2 = 0, and further down 5 - 2 = 3.
  EXPECT_EQ(L::find_paragraph_start(root, 2, &left), nullptr);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(L::find_paragraph_start(root, 5, &left), nullptr);
  EXPECT_EQ(left, 3);
}

TEST_F(LineTreeTest, EqualWidthsNameTheLineItselfAndDeletingAMiddleLineKeepsStarts) {
  L *root = L::Nil();
  L *a = L::insert_first(root);
  L *b = a->insert_line(root, false);
  L *c = b->insert_line(root, false);  // b is the root, with two children
  ASSERT_EQ(root, b);
  a->set_width(30);
  b->set_width(30);
  c->set_width(30);
  EXPECT_EQ(b->flags & L::MAX_WIDTH_MASK, (unsigned)L::MAX_WIDTH_HERE);
  a->set_positions(5), b->set_positions(7), c->set_positions(9);
  // b has a child on each side, so its place in the tree must be refilled while the records a and
  // c stay valid. The start of c falls from 5 + 7 = 12 to 5.
  b->delete_line(root);
  EXPECT_EQ(a->line_start_position(), 0);
  EXPECT_EQ(c->line_start_position(), 5);
  EXPECT_EQ(check(root, {a, c}, std::vector<ModelLine>{{5}, {9}}), "");
}

/* Layout drivers visit exactly the marked lines, in order, and clear the
   marks; a wrap that changes the structure stops the walk. */
TEST_F(LineTreeTest, MeasureAndWrapDriversVisitMarkedLinesInOrder) {
  L *root = L::Nil();
  CollectedVector<L> lines{L::insert_first(root)};
  for (int i = 1; i < 50; i++) lines.push_back(lines.back()->insert_line(root, false));
  std::vector<int> seen;
  // The drivers take a callback with a void * for its data, so the lambdas capture nothing and
  // reach the test's state through this struct.
  struct Ctx {
    CollectedVector<L> *lines;
    std::vector<int> *seen;
    int stop_at;
  };
  auto index_of = [](L *l) { return l->line_index(); };
  (void)index_of;
  Ctx ctx{&lines, &seen, -1};
  auto measure = [](L *l, void *d) { static_cast<Ctx *>(d)->seen->push_back(l->line_index()); };
  L::measure_marked(root, measure, &ctx);  // new lines are all marked
  ASSERT_EQ(seen.size(), 50u);
  for (int i = 0; i < 50; i++) EXPECT_EQ(seen[i], i);
  seen.clear();
  // The first pass cleared the marks, so nothing is visited and the result is false.
  EXPECT_FALSE(L::measure_marked(root, measure, &ctx));
  for (int i : {40, 3, 17}) lines[i]->mark_measure();
  EXPECT_TRUE(L::measure_marked(root, measure, &ctx));
  EXPECT_EQ(seen, (std::vector<int>{3, 17, 40}));

  seen.clear();
  for (int i : {30, 5, 12}) lines[i]->mark_wrap();
  auto wrap = [](L *l, void *d) {
    Ctx *c = static_cast<Ctx *>(d);
    c->seen->push_back(l->line_index());
    return l->line_index() == c->stop_at;
  };
  ctx.stop_at = 12;
  EXPECT_TRUE(L::wrap_marked(root, wrap, &ctx));
  EXPECT_FALSE(L::wrap_marked(root, wrap, &ctx));
  EXPECT_EQ(seen, (std::vector<int>{5, 12, 30}));
  EXPECT_EQ(check(root, lines, std::vector<ModelLine>(50)), "");
}

/* recount sums the snips of a line and takes the paragraph starts from the
   hard newlines. */
TEST_F(LineTreeTest, RecountTakesPositionsAndParagraphsFromSnips) {
  L *root = L::Nil();
  L *a = L::insert_first(root);
  L *b = a->insert_line(root, false);
  nyTextSnip *s1 = new nyTextSnip("abc", 3), *nl = new nyTextSnip("\n", 1), *s2 = new nyTextSnip("de", 2);
  s1->next = nl, nl->prev = s1, nl->next = s2, s2->prev = nl;
  a->first_snip = s1, a->last_snip = s1;
  // The chain is abc, newline, de, with the newline first given to b. No hard newline ends a yet,
  // so b does not start a paragraph.
  b->first_snip = nl, b->last_snip = s2;
  a->recount();
  EXPECT_EQ(a->positions, 3);
  EXPECT_TRUE(a->StartsParagraph());
  EXPECT_FALSE(b->StartsParagraph());
  a->last_snip = nl, b->first_snip = s2;
  // The newline now closes a, giving 3 + 1 = 4 positions. The flags must be set before the
  // recounts, because paragraph starts are taken from them.
  nl->flags |= SNIP_NEWLINE | SNIP_HARD_NEWLINE;
  a->recount();
  b->recount();
  EXPECT_EQ(a->positions, 4);
  EXPECT_EQ(b->positions, 2);
  EXPECT_TRUE(b->StartsParagraph());
  EXPECT_EQ(b->line_paragraph(), 1);
  bool own = false;
  EXPECT_EQ(b->line_paragraph_record(&own), nyMediaParagraph::Default());
  EXPECT_TRUE(own);
}

}  // namespace
