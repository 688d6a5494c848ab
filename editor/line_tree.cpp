/* The line tree: lookups, ranks, updates with sum propagation, red-black
   insertion and deletion, and the layout drivers. */
#include "editor/line_tree.h"

#include <cstdint>

#include "editor/snip.h"
#include "gc.h"

static nyMediaLine *nil_line = nullptr;
unsigned nyMediaLine::generation = 0;
static nyMediaParagraph *default_paragraph = nullptr;

void *nyMediaParagraph::operator new(std::size_t n) { return GC_native_new(n); }

nyMediaParagraph *nyMediaParagraph::Default()
{
  if (!default_paragraph) {
    GC_add_root(default_paragraph);
    default_paragraph = new nyMediaParagraph();
  }
  return default_paragraph;
}

void *nyMediaLine::operator new(std::size_t n) { return GC_native_new(n); }

void nyMediaLine::InitNil()
{
  if (nil_line) return;
  GC_add_root(nil_line);
  nyMediaLine *n = static_cast<nyMediaLine *>(GC_native_new(sizeof(nyMediaLine)));
  n->parent = n->left = n->right = n;
  n->flags = BLACK;
  nil_line = n;
}

nyMediaLine *nyMediaLine::Nil()
{
  if (!nil_line) InitNil();
  return nil_line;
}

nyMediaLine *nyMediaLine::Make()
{
  nyMediaLine *nil = Nil();
  nyMediaLine *l = new nyMediaLine();
  l->parent = l->left = l->right = nil;
  l->flags = BLACK | MAX_WIDTH_HERE | CALC_HERE;
  l->scroll_steps = 1;
  return l;
}

/* ------------------------------------------------------------ lookups */

/* Descends by one kind of sum: left subtree while v lies in it, this line
   while v lies in its own part, else the right subtree; the last line
   reached when v lies beyond. */
template <typename T, typename Left, typename Own>
static nyMediaLine *find_by(nyMediaLine *node, T v, Left left_sum, Own own)
{
  nyMediaLine *nil = nyMediaLine::Nil();
  while (node != nil) {
    if (v < left_sum(node)) {
      if (node->left == nil) return node;
      node = node->left;
      continue;
    }
    v -= left_sum(node);
    if (v < own(node)) return node;
    v -= own(node);
    if (node->right == nil) return node;
    node = node->right;
  }
  return nullptr;
}

nyMediaLine *nyMediaLine::find_by_line(nyMediaLine *root, int n)
{
  return find_by(root, n, [](nyMediaLine *l) { return l->left_lines; }, [](nyMediaLine *) { return 1; });
}

nyMediaLine *nyMediaLine::find_by_position(nyMediaLine *root, int p)
{
  return find_by(root, p, [](nyMediaLine *l) { return l->left_positions; },
                 [](nyMediaLine *l) { return l->positions; });
}

/* The lines at which the descent to the line last located from a root
   went left: a change of that line's positions is added to them, without
   climbing the tree. Valid while
   `generation` is the one it was taken at: every change of shape bumps it,
   and a line record enters a tree only through a change of shape, so the
   records here are followed only while they are still that line's
   ancestors (and so alive with it). */
namespace {
// A red-black tree is at most twice as deep as log2 of its lines, and
// fewer than 2^26 line records fit in this address space.
const int path_capacity = 64;
struct DescentPath {
  nyMediaLine *line;
  unsigned generation;
  int depth;
  nyMediaLine *nodes[path_capacity];
};
DescentPath descent_path;
}  // namespace

/* One descent by line index or by position, keeping count of the lines
   and positions before the subtree it is in. The way down is chosen by
   selects, not branches: the next line's address is known as soon as this
   line is read, whichever way the position lies. */
template <bool by_line, bool count_lines>
static nyMediaLine *descend(nyMediaLine *node, int v, int *index, int *start)
{
  nyMediaLine *nil = nyMediaLine::Nil();
  if (node == nil) return nullptr;
  DescentPath &path = descent_path;
  bool from_root = node->parent == nil;
  int depth = 0;
  int lines = 0, positions = 0;  // in the lines before node's subtree
  for (;;) {
    // Both children start coming in while the way is worked out.
    __builtin_prefetch(node->left);
    __builtin_prefetch(node->right);
    int before = by_line ? node->left_lines : node->left_positions;
    int own = by_line ? 1 : node->positions;
    int rest = v - before - own;
    int left = -(int)(v < before);  // all ones to go left, else zero
    if ((~left & rest) < 0) break;  // v lies in this line
    nyMediaLine *next = reinterpret_cast<nyMediaLine *>((reinterpret_cast<uintptr_t>(node->left) & left) |
                                                        (reinterpret_cast<uintptr_t>(node->right) & ~left));
    if (next == nil) break;
    path.nodes[depth] = node;  // kept only when the descent goes left
    depth -= left;
    v = (v & left) | (rest & ~left);
    if (count_lines) lines += ~left & (node->left_lines + 1);
    positions += ~left & (by_line ? node->left_positions + node->positions : before + own);
    node = next;
  }
  path.line = from_root ? node : nullptr;
  path.depth = depth;
  path.generation = nyMediaLine::generation;
  if (index) *index = lines + node->left_lines;
  if (start) *start = positions + node->left_positions;
  return node;
}

nyMediaLine *nyMediaLine::locate(nyMediaLine *node, int v, bool by_line, int *index, int *start)
{
  if (by_line) return descend<true, true>(node, v, index, start);
  return index ? descend<false, true>(node, v, index, start) : descend<false, false>(node, v, nullptr, start);
}

nyMediaLine *nyMediaLine::find_by_scroll_step(nyMediaLine *root, int s)
{
  return find_by(root, s, [](nyMediaLine *l) { return l->left_scroll_steps; },
                 [](nyMediaLine *l) { return l->scroll_steps; });
}

nyMediaLine *nyMediaLine::find_by_y(nyMediaLine *root, float y)
{
  return find_by(root, y, [](nyMediaLine *l) { return l->left_height; }, [](nyMediaLine *l) { return l->height; });
}

nyMediaLine *nyMediaLine::find_paragraph_start(nyMediaLine *node, int k, int *left_over)
{
  nyMediaLine *nil = Nil();
  while (node != nil) {
    if (k < node->left_paragraphs) {
      node = node->left;
      continue;
    }
    k -= node->left_paragraphs;
    if (node->StartsParagraph()) {
      if (k == 0) return node;
      k--;
    }
    node = node->right;
  }
  if (left_over) *left_over = k;
  return nullptr;
}

/* -------------------------------------------------------------- ranks */

/* The sum over all earlier lines: the line's left sum plus, for every
   ancestor that holds it on the right, that ancestor's left sum and own
   value. */
template <typename T, typename Left, typename Own>
static T rank(nyMediaLine *line, Left left_sum, Own own)
{
  nyMediaLine *nil = nyMediaLine::Nil();
  T n = left_sum(line);
  for (nyMediaLine *node = line; node->parent != nil; node = node->parent)
    if (node == node->parent->right) n += left_sum(node->parent) + own(node->parent);
  return n;
}

int nyMediaLine::line_index()
{
  return rank<int>(this, [](nyMediaLine *l) { return l->left_lines; }, [](nyMediaLine *) { return 1; });
}

int nyMediaLine::line_start_position()
{
  return rank<int>(this, [](nyMediaLine *l) { return l->left_positions; }, [](nyMediaLine *l) { return l->positions; });
}

int nyMediaLine::line_start_scroll_step()
{
  return rank<int>(this, [](nyMediaLine *l) { return l->left_scroll_steps; },
                   [](nyMediaLine *l) { return l->scroll_steps; });
}

float nyMediaLine::line_top()
{
  return rank<float>(this, [](nyMediaLine *l) { return l->left_height; }, [](nyMediaLine *l) { return l->height; });
}

int nyMediaLine::line_paragraph()
{
  int n = rank<int>(this, [](nyMediaLine *l) { return l->left_paragraphs; },
                    [](nyMediaLine *l) { return l->StartsParagraph() ? 1 : 0; });
  return StartsParagraph() ? n : n - 1;
}

nyMediaParagraph *nyMediaLine::line_paragraph_record(bool *own)
{
  if (own) *own = StartsParagraph();
  if (StartsParagraph()) return paragraph;
  int k = line_paragraph();
  nyMediaLine *start = k >= 0 ? find_paragraph_start(root_of(), k) : nullptr;
  return start ? start->paragraph : nyMediaParagraph::Default();
}

nyMediaLine *nyMediaLine::root_of()
{
  nyMediaLine *nil = Nil();
  nyMediaLine *node = this;
  while (node->parent != nil) node = node->parent;
  return node;
}

nyMediaLine *nyMediaLine::leftmost(nyMediaLine *node)
{
  nyMediaLine *nil = Nil();
  if (node == nil) return nullptr;
  while (node->left != nil) node = node->left;
  return node;
}

nyMediaLine *nyMediaLine::rightmost(nyMediaLine *node)
{
  nyMediaLine *nil = Nil();
  if (node == nil) return nullptr;
  while (node->right != nil) node = node->right;
  return node;
}

/* ------------------------------------------------------------ updates */

/* Adds the differences to every ancestor that has this line in its left
   subtree. A change of positions alone writes only what a descent reads,
   so that the rest of the ancestors' records stays out of the cache. */
void nyMediaLine::add_to_ancestors(int lines, int positions, int steps, int paragraphs, float h)
{
  nyMediaLine *nil = Nil();
  bool rest = lines || steps || paragraphs || h != 0;
  for (nyMediaLine *node = this; node->parent != nil; node = node->parent)
    if (node == node->parent->left) {
      nyMediaLine *p = node->parent;
      p->left_positions += positions;
      if (!rest) continue;
      p->left_lines += lines;
      p->left_scroll_steps += steps;
      p->left_paragraphs += paragraphs;
      p->left_height += h;
    }
}

void nyMediaLine::set_positions(int n)
{
  DescentPath &path = descent_path;
  bool on_path = path.line == this && path.generation == generation;
  generation++;
  int delta = n - positions;
  positions = n;
  if (!on_path) {
    add_to_ancestors(0, delta, 0, 0, 0);
    return;
  }
  // The same ancestors as the climb would find; the shape is unchanged.
  for (int i = 0; i < path.depth; i++) path.nodes[i]->left_positions += delta;
  path.generation = generation;
}

void nyMediaLine::set_scroll_steps(int n)
{
  add_to_ancestors(0, 0, n - scroll_steps, 0, 0);
  scroll_steps = n;
}

void nyMediaLine::set_height(float h)
{
  add_to_ancestors(0, 0, 0, 0, h - height);
  height = h;
}

void nyMediaLine::set_width(float w)
{
  width = w;
  nyMediaLine *nil = Nil();
  for (nyMediaLine *node = this; node != nil; node = node->parent) node->recompute_max_width();
}

void nyMediaLine::set_starts_paragraph(bool on)
{
  if (on == StartsParagraph()) {
    if (on && !paragraph) paragraph = nyMediaParagraph::Default();
    return;
  }
  if (on) {
    flags |= STARTS_PARAGRAPH;
    if (!paragraph) paragraph = nyMediaParagraph::Default();
    add_to_ancestors(0, 0, 0, 1, 0);
  } else {
    flags &= ~STARTS_PARAGRAPH;
    paragraph = nullptr;
    add_to_ancestors(0, 0, 0, -1, 0);
  }
}

static bool hard_newline(nySnip *s) { return s && (s->GetFlags() & SNIP_HARD_NEWLINE); }

void nyMediaLine::recount(bool paragraph_flags)
{
  int n = 0;
  for (nySnip *s = first_snip; s; s = s->Next()) {
    if (s->GetFlags() & SNIP_WIDTH_DEPENDS_ON_X) s->SizeCacheInvalid();
    n += s->GetCount();
    if (s == last_snip) break;
  }
  if (n != positions) set_positions(n);
  if (!paragraph_flags) return;
  if (next) next->set_starts_paragraph(hard_newline(last_snip));
  set_starts_paragraph(!prev || hard_newline(prev->last_snip));
}

void nyMediaLine::shift_after(nySnip *snip, int delta)
{
  if (snip != last_snip)
    for (nySnip *s = snip->Next(); s; s = s->Next()) {
      if (s->GetFlags() & SNIP_WIDTH_DEPENDS_ON_X) s->SizeCacheInvalid();
      if (s == last_snip) break;
    }
  if (delta) set_positions(positions + delta);
}

void nyMediaLine::mark_measure()
{
  if (flags & CALC_HERE) return;
  flags |= CALC_HERE;
  propagate_marks();
}

void nyMediaLine::mark_wrap()
{
  if (flags & FLOW_HERE) return;
  flags |= FLOW_HERE;
  propagate_marks();
}

void nyMediaLine::clear_wrap()
{
  if (!(flags & FLOW_HERE)) return;
  flags &= ~FLOW_HERE;
  propagate_marks();
}

/* Winner rule: the right subtree only when strictly greater than both the
   line and the left subtree; then the left when strictly greater than the
   line; else the line itself. */
void nyMediaLine::recompute_max_width()
{
  nyMediaLine *nil = Nil();
  unsigned from;
  if (right != nil && right->subtree_max_width > width &&
      (left == nil || right->subtree_max_width > left->subtree_max_width)) {
    subtree_max_width = right->subtree_max_width;
    from = MAX_WIDTH_RIGHT;
  } else if (left != nil && left->subtree_max_width > width) {
    subtree_max_width = left->subtree_max_width;
    from = MAX_WIDTH_LEFT;
  } else {
    subtree_max_width = width;
    from = MAX_WIDTH_HERE;
  }
  if ((flags & MAX_WIDTH_MASK) != from) flags = (flags & ~MAX_WIDTH_MASK) | from;
}

/* Recomputes the subtree marks; true when they changed. */
bool nyMediaLine::recompute_marks()
{
  nyMediaLine *nil = Nil();
  unsigned old = flags;
  unsigned f = flags & ~(CALC_LEFT | CALC_RIGHT | FLOW_LEFT | FLOW_RIGHT);
  if (left != nil) {
    if (left->flags & CALC_MASK) f |= CALC_LEFT;
    if (left->flags & FLOW_MASK) f |= FLOW_LEFT;
  }
  if (right != nil) {
    if (right->flags & CALC_MASK) f |= CALC_RIGHT;
    if (right->flags & FLOW_MASK) f |= FLOW_RIGHT;
  }
  flags = f;
  return f != old;
}

void nyMediaLine::propagate_marks()
{
  nyMediaLine *nil = Nil();
  for (nyMediaLine *node = parent; node != nil; node = node->parent)
    if (!node->recompute_marks()) break;
}

void nyMediaLine::recompute_path()
{
  nyMediaLine *nil = Nil();
  for (nyMediaLine *node = this; node != nil; node = node->parent) {
    node->recompute_max_width();
    node->recompute_marks();
  }
}

/* ---------------------------------------------------------- structure */

static void replace_child(nyMediaLine *parent, nyMediaLine *old, nyMediaLine *repl,
                          nyMediaLine *&root)
{
  if (parent == nyMediaLine::Nil())
    root = repl;
  else if (parent->left == old)
    parent->left = repl;
  else
    parent->right = repl;
}

/* x's right child r comes up: r's left sums gain x's left sums and own
   values. */
void nyMediaLine::rotate_left(nyMediaLine *x, nyMediaLine *&root)
{
  nyMediaLine *nil = Nil();
  nyMediaLine *r = x->right;
  r->left_lines += x->left_lines + 1;
  r->left_positions += x->left_positions + x->positions;
  r->left_scroll_steps += x->left_scroll_steps + x->scroll_steps;
  r->left_paragraphs += x->left_paragraphs + (x->StartsParagraph() ? 1 : 0);
  r->left_height += x->left_height + x->height;
  x->right = r->left;
  if (r->left != nil) r->left->parent = x;
  r->parent = x->parent;
  replace_child(x->parent, x, r, root);
  r->left = x;
  x->parent = r;
  x->recompute_max_width();
  x->recompute_marks();
  r->recompute_max_width();
  r->recompute_marks();
}

/* x's left child l comes up: x's left sums lose l's left sums and own
   values. */
void nyMediaLine::rotate_right(nyMediaLine *x, nyMediaLine *&root)
{
  nyMediaLine *nil = Nil();
  nyMediaLine *l = x->left;
  x->left_lines -= l->left_lines + 1;
  x->left_positions -= l->left_positions + l->positions;
  x->left_scroll_steps -= l->left_scroll_steps + l->scroll_steps;
  x->left_paragraphs -= l->left_paragraphs + (l->StartsParagraph() ? 1 : 0);
  x->left_height -= l->left_height + l->height;
  x->left = l->right;
  if (l->right != nil) l->right->parent = x;
  l->parent = x->parent;
  replace_child(x->parent, x, l, root);
  l->right = x;
  x->parent = l;
  x->recompute_max_width();
  x->recompute_marks();
  l->recompute_max_width();
  l->recompute_marks();
}

static void set_color(nyMediaLine *l, unsigned c)
{
  l->flags = (l->flags & ~nyMediaLine::COLOR_MASK) | c;
}

void nyMediaLine::insert_fixup(nyMediaLine *z, nyMediaLine *&root)
{
  while (z->parent->IsRed()) {
    nyMediaLine *p = z->parent, *g = p->parent;
    if (p == g->left) {
      nyMediaLine *u = g->right;
      if (u->IsRed()) {
        set_color(p, BLACK);
        set_color(u, BLACK);
        set_color(g, RED);
        z = g;
        continue;
      }
      if (z == p->right) {
        z = p;
        rotate_left(z, root);
        p = z->parent;
      }
      set_color(p, BLACK);
      set_color(g, RED);
      rotate_right(g, root);
    } else {
      nyMediaLine *u = g->left;
      if (u->IsRed()) {
        set_color(p, BLACK);
        set_color(u, BLACK);
        set_color(g, RED);
        z = g;
        continue;
      }
      if (z == p->left) {
        z = p;
        rotate_right(z, root);
        p = z->parent;
      }
      set_color(p, BLACK);
      set_color(g, RED);
      rotate_left(g, root);
    }
  }
  set_color(root, BLACK);
}

nyMediaLine *nyMediaLine::insert_first(nyMediaLine *&root)
{
  generation++;
  nyMediaLine *l = Make();
  l->next = l->prev = nullptr;
  root = l;
  return l;
}

nyMediaLine *nyMediaLine::insert_line(nyMediaLine *&root, bool before)
{
  generation++;
  nyMediaLine *nil = Nil();
  nyMediaLine *l = Make();
  set_color(l, RED);
  if (before) {
    l->prev = prev;
    l->next = this;
    if (prev) prev->next = l;
    prev = l;
    if (left == nil) {
      left = l;
      l->parent = this;
    } else {
      nyMediaLine *p = rightmost(left);
      p->right = l;
      l->parent = p;
    }
  } else {
    l->next = next;
    l->prev = this;
    if (next) next->prev = l;
    next = l;
    if (right == nil) {
      right = l;
      l->parent = this;
    } else {
      nyMediaLine *p = leftmost(right);
      p->left = l;
      l->parent = p;
    }
  }
  l->add_to_ancestors(1, 0, 1, 0, 0);
  l->propagate_marks();
  insert_fixup(l, root);
  return l;
}

void nyMediaLine::delete_fixup(nyMediaLine *x, nyMediaLine *&root)
{
  while (x != root && !x->IsRed()) {
    nyMediaLine *p = x->parent;
    if (x == p->left) {
      nyMediaLine *w = p->right;
      if (w->IsRed()) {
        set_color(w, BLACK);
        set_color(p, RED);
        rotate_left(p, root);
        w = p->right;
      }
      if (!w->left->IsRed() && !w->right->IsRed()) {
        set_color(w, RED);
        x = p;
      } else {
        if (!w->right->IsRed()) {
          set_color(w->left, BLACK);
          set_color(w, RED);
          rotate_right(w, root);
          w = p->right;
        }
        set_color(w, p->flags & COLOR_MASK);
        set_color(p, BLACK);
        set_color(w->right, BLACK);
        rotate_left(p, root);
        x = root;
      }
    } else {
      nyMediaLine *w = p->left;
      if (w->IsRed()) {
        set_color(w, BLACK);
        set_color(p, RED);
        rotate_right(p, root);
        w = p->left;
      }
      if (!w->right->IsRed() && !w->left->IsRed()) {
        set_color(w, RED);
        x = p;
      } else {
        if (!w->left->IsRed()) {
          set_color(w->right, BLACK);
          set_color(w, RED);
          rotate_left(w, root);
          w = p->left;
        }
        set_color(w, p->flags & COLOR_MASK);
        set_color(p, BLACK);
        set_color(w->left, BLACK);
        rotate_right(p, root);
        x = root;
      }
    }
  }
  set_color(x, BLACK);
}

void nyMediaLine::delete_line(nyMediaLine *&root)
{
  generation++;
  nyMediaLine *nil = Nil();
  nyMediaLine *z = this;
  int para = StartsParagraph() ? 1 : 0;
  z->add_to_ancestors(-1, -positions, -scroll_steps, -para, -height);

  nyMediaLine *y = z;
  if (z->left != nil && z->right != nil) {
    // The successor leaves its place first; only the lines between it and
    // z hold it in their left subtrees (z itself holds it on the right).
    y = z->next;
    int ypara = y->StartsParagraph() ? 1 : 0;
    for (nyMediaLine *node = y; node->parent != z; node = node->parent)
      if (node == node->parent->left) {
        nyMediaLine *p = node->parent;
        p->left_lines -= 1;
        p->left_positions -= y->positions;
        p->left_scroll_steps -= y->scroll_steps;
        p->left_paragraphs -= ypara;
        p->left_height -= y->height;
      }
  }
  nyMediaLine *x = y->left != nil ? y->left : y->right;
  bool removed_black = !y->IsRed();
  x->parent = y->parent;
  replace_child(y->parent, y, x, root);
  nyMediaLine *fix = y->parent;
  if (y != z) {
    y->left = z->left;
    y->right = z->right;
    y->parent = z->parent;
    if (y->left != nil) y->left->parent = y;
    if (y->right != nil) y->right->parent = y;
    replace_child(z->parent, z, y, root);
    set_color(y, z->flags & COLOR_MASK);
    y->left_lines = z->left_lines;
    y->left_positions = z->left_positions;
    y->left_scroll_steps = z->left_scroll_steps;
    y->left_paragraphs = z->left_paragraphs;
    y->left_height = z->left_height;
    if (fix == z) fix = y;
    if (x->parent == z) x->parent = y;
  }
  if (fix != nil) fix->recompute_path();
  if (z->prev) z->prev->next = z->next;
  if (z->next) z->next->prev = z->prev;
  if (removed_black) delete_fixup(x, root);
  if (root != nil) root->parent = nil;
  nil->parent = nil->left = nil->right = nil;
  nil->flags = BLACK;
  z->parent = z->left = z->right = nil;
  z->next = z->prev = nullptr;
}

/* ---------------------------------------------------- layout drivers */

bool nyMediaLine::measure_marked(nyMediaLine *node, MeasureProc measure, void *data)
{
  if (node == Nil()) return false;
  unsigned f = node->flags;
  node->flags &= ~CALC_MASK;
  bool any = false;
  if (f & CALC_LEFT) any |= measure_marked(node->left, measure, data);
  if (f & CALC_HERE) {
    measure(node, data);
    any = true;
  }
  if (f & CALC_RIGHT) any |= measure_marked(node->right, measure, data);
  return any;
}

bool nyMediaLine::wrap_walk(nyMediaLine *node, WrapProc wrap, void *data)
{
  nyMediaLine *nil = Nil();
  if (node == nil) return false;
  if (node->flags & FLOW_LEFT) {
    if (wrap_walk(node->left, wrap, data)) return true;
    node->flags &= ~FLOW_LEFT;
  }
  if (node->flags & FLOW_HERE) {
    node->flags &= ~FLOW_HERE;
    if (wrap(node, data)) return true;
  }
  if (node->flags & FLOW_RIGHT) {
    if (wrap_walk(node->right, wrap, data)) return true;
    node->flags &= ~FLOW_RIGHT;
  }
  return false;
}

bool nyMediaLine::wrap_marked(nyMediaLine *root, WrapProc wrap, void *data)
{
  return wrap_walk(root, wrap, data);
}

/* --------------------------------------------------------- scroll steps */

float nyMediaLine::step_offset(int k)
{
  if (!scroll_snip) return 0;
  if (k >= scroll_steps) return height;
  return scroll_snip->GetScrollStepOffset(k);
}

int nyMediaLine::step_at(float dy)
{
  if (dy >= height) return scroll_steps;
  if (!scroll_snip) return 0;
  return scroll_snip->FindScrollStep(dy);
}
