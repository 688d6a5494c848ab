/* The text editor's lines: a red-black tree in line order whose nodes
   carry the sums of their left subtrees, so that a line is found by index,
   position, scroll step, height or paragraph in logarithmic time.

   Invariants (kept by every operation here):
   - In-order traversal visits the lines in line order; next/prev follow
     the same order.
   - left_lines, left_positions, left_scroll_steps, left_paragraphs and
     left_height are the sums over the left subtree of (1, positions,
     scroll_steps, starts-paragraph bit, height).
   - subtree_max_width is the largest width in the subtree; the
     MAX_WIDTH_* bits name where it comes from.
   - CALC_LEFT/RIGHT (FLOW_LEFT/RIGHT) are set exactly when a line of that
     subtree has CALC_HERE (FLOW_HERE) set.
   - Red-black: the root is black, no red line has a red child, every path
     from the root to the nil line crosses the same number of black lines.
   Links that point nowhere point at the one shared nil line, which is
   never part of a tree. Records live in collector memory. */
#ifndef EDITOR_LINE_TREE_H
#define EDITOR_LINE_TREE_H

#include <cstddef>

class nySnip;

/* Paragraph settings, shared copy-on-write between paragraphs. */
struct nyMediaParagraph {
  float first_left_margin;
  float left_margin;
  float right_margin;
  int alignment;  // 0 left, 1 centre, 2 right

  static void *operator new(std::size_t n);
  static void operator delete(void *) {}
  /* The shared record of all zeros. */
  static nyMediaParagraph *Default();
};

struct nyMediaLine {
  enum : unsigned {
    COLOR_MASK = 0x3,
    RED = 0x1,
    BLACK = 0x2,
    MAX_WIDTH_MASK = 0x1C,
    MAX_WIDTH_HERE = 0x4,
    MAX_WIDTH_LEFT = 0x8,
    MAX_WIDTH_RIGHT = 0x10,
    CALC_HERE = 0x20,
    CALC_LEFT = 0x40,
    CALC_RIGHT = 0x80,
    CALC_MASK = CALC_HERE | CALC_LEFT | CALC_RIGHT,
    FLOW_HERE = 0x100,
    FLOW_LEFT = 0x200,
    FLOW_RIGHT = 0x400,
    FLOW_MASK = FLOW_HERE | FLOW_LEFT | FLOW_RIGHT,
    STARTS_PARAGRAPH = 0x800,
  };

  // What every descent and every walk to the root reads comes first, so
  // that a lookup touches one cache line per level.
  nyMediaLine *left, *right;
  int left_positions;
  int positions;
  nyMediaLine *parent;
  unsigned flags;
  int left_lines;
  nySnip *first_snip;
  nyMediaLine *next, *prev;
  nySnip *last_snip;
  nyMediaParagraph *paragraph;
  int left_scroll_steps;
  int left_paragraphs;
  float left_height;
  float subtree_max_width;
  nySnip *scroll_snip;
  int scroll_steps;
  float last_snip_height, last_snip_width;
  float height;
  float width;
  float baseline;
  float topbase;

  static void *operator new(std::size_t n);
  static void operator delete(void *) {}

  /* Makes the shared nil line (once; registers it as a root). */
  static void InitNil();
  static nyMediaLine *Nil();

  /* A lone line: black, nil links, marked for measuring. */
  static nyMediaLine *Make();

  bool StartsParagraph() const { return (flags & STARTS_PARAGRAPH) != 0; }
  bool IsRed() const { return (flags & COLOR_MASK) == RED; }

  // Lookups from the root; each descends once.
  static nyMediaLine *find_by_line(nyMediaLine *root, int n);
  static nyMediaLine *find_by_position(nyMediaLine *root, int p);
  static nyMediaLine *find_by_scroll_step(nyMediaLine *root, int s);
  static nyMediaLine *find_by_y(nyMediaLine *root, float y);
  /* The line that starts paragraph k, or null with the paragraphs left
     over (k less the number of paragraphs) in *left_over. */
  static nyMediaLine *find_paragraph_start(nyMediaLine *root, int k, int *left_over = nullptr);
  /* find_by_position (or with by_line find_by_line), also answering the
     line's index and start position from the same descent. */
  static nyMediaLine *locate(nyMediaLine *root, int v, bool by_line, int *index, int *start);

  /* Bumped by every change of a line's positions and of the tree's shape,
     so that a remembered line, index and start can be checked. */
  static unsigned generation;

  // Ranks of this line.
  int line_index();
  int line_start_position();
  int line_start_scroll_step();
  float line_top();
  int line_paragraph();
  /* The paragraph record that holds for this line; *own tells whether
     the line starts the paragraph itself. */
  nyMediaParagraph *line_paragraph_record(bool *own = nullptr);

  nyMediaLine *root_of();
  static nyMediaLine *leftmost(nyMediaLine *root);
  static nyMediaLine *rightmost(nyMediaLine *root);

  // Updates of this line's values, propagated to the ancestors.
  void set_positions(int n);
  void set_scroll_steps(int n);
  void set_height(float h);
  void set_width(float w);
  void set_starts_paragraph(bool on);
  /* Positions from the snips, and the paragraph-start flags of this line
     and the next from the hard newlines. Without paragraph_flags only the
     positions: for a change inside one snip that leaves the snips of the
     lines and their newlines as they were. */
  void recount(bool paragraph_flags = true);
  /* The same for a change of delta positions at snip (inside it, or snip
     newly linked in) that adds or removes no line end: only the snips
     after it, whose x moved, are told their sizes are stale. */
  void shift_after(nySnip *snip, int delta);
  void mark_measure();
  void mark_wrap();
  /* Clears bit 8 (the line was wrapped with its paragraph). */
  void clear_wrap();

  // Structure.
  /* A new red line just before (or after) this one; root is updated. */
  nyMediaLine *insert_line(nyMediaLine *&root, bool before);
  /* The first line of an empty tree. */
  static nyMediaLine *insert_first(nyMediaLine *&root);
  void delete_line(nyMediaLine *&root);

  // Layout drivers: the callback measures (wraps) one line; the wrap
  // callback answers true when the line structure changed.
  typedef void (*MeasureProc)(nyMediaLine *line, void *data);
  typedef bool (*WrapProc)(nyMediaLine *line, void *data);
  static bool measure_marked(nyMediaLine *root, MeasureProc measure, void *data);
  /* One walk; true when the structure changed (walk again from the root). */
  static bool wrap_marked(nyMediaLine *root, WrapProc wrap, void *data);

  // Scroll steps inside a line.
  float step_offset(int k);
  int step_at(float dy);

 private:
  void add_to_ancestors(int lines, int positions, int steps, int paragraphs, float height);
  void recompute_max_width();
  bool recompute_marks();
  void recompute_path();
  void propagate_marks();
  static void rotate_left(nyMediaLine *x, nyMediaLine *&root);
  static void rotate_right(nyMediaLine *x, nyMediaLine *&root);
  static void insert_fixup(nyMediaLine *z, nyMediaLine *&root);
  static void delete_fixup(nyMediaLine *x, nyMediaLine *&root);
  static bool wrap_walk(nyMediaLine *node, WrapProc wrap, void *data);
};

// The record's layout is fixed: 96 bytes on this 32-bit platform.
static_assert(sizeof(void *) != 4 || sizeof(nyMediaLine) == 96, "line record layout");

#endif
