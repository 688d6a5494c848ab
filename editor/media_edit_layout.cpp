/* The text editor's layout: measuring lines, wrapping paragraphs to the
   maximum width, the extent, scroll lines, size constraints and the
   geometry of positions and snips. Layout is lazy: edits mark lines, and
   every query that needs geometry runs check_layout first. */
#include <algorithm>
#include <cctype>
#include <limits>
#include <vector>

#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/style.h"
#include "editor/wordbreak_map.h"
#include "gc.h"

namespace {

const float kNoWidth = std::numeric_limits<float>::infinity();

struct PassData {
  nyMediaEdit *editor;
  nyDC *dc;
  float width;
  bool any;
};

/* The scroll steps of all lines of the tree. */
int line_steps(nyMediaLine *root) {
  int n = 0;
  for (nyMediaLine *l = root; l != nyMediaLine::Nil(); l = l->right) n += l->left_scroll_steps + l->scroll_steps;
  return n;
}

bool hard_newline(nySnip *s) { return s && (s->flags & SNIP_HARD_NEWLINE); }

}  // namespace

void nyMediaEdit::init_display() {
  total_width = total_height = final_descent = initial_space = top_line_base = extra_line_height = 0;
  recalc_all_lines = reflow_all_lines = redraw.refresh_all = false;
  redraw.refresh_left = redraw.refresh_top = redraw.refresh_right = redraw.refresh_bottom = 0;
  caret_x = -1;
  caret_top = caret_bottom = 0;
  caret_drawn = false;
  redraw.last_view_x = redraw.last_view_y = 0;
  static bool root_registered = false;
  if (!root_registered) {
    GC_add_root(printing_editor);
    root_registered = true;
  }
}

bool nyMediaEdit::check_layout(bool need_graphic, bool need_write, bool no_display_ok) {
  if (State(nyEDIT_READ_LOCKED) || (need_write && State(nyEDIT_WRITE_LOCKED))) return false;
  if (!need_graphic) return true;
  if (!admin) return false;
  if (State(nyEDIT_GRAPHICS_INVALID)) {
    if (State(nyEDIT_FLOW_LOCKED)) return false;
    nyDC *dc = admin->GetDC(nullptr, nullptr);
    if (!dc) return no_display_ok;
    recalculate(dc);
  }
  return true;
}

void nyMediaEdit::SizeCacheInvalid() {
  state_flags |= nyEDIT_GRAPHICS_INVALID | nyEDIT_SNIP_SIZES_INVALID;
  recalc_all_lines = true;
  if (max_width > 0) reflow_all_lines = true;
}

/* ------------------------------------------------------------ measure */

float nyMediaEdit::line_start_x(nyMediaLine *line) {
  bool own = false;
  nyMediaParagraph *p = line->line_paragraph_record(&own);
  float x = line->StartsParagraph() ? p->first_left_margin : p->left_margin;
  if (p->alignment != 0 && max_width > 0) {
    float free = max_width - line->width;
    if (free < 0) free = 0;
    x += p->alignment == 2 ? free : free / 2;
  }
  return x;
}

void nyMediaEdit::measure_line(nyMediaLine *line, nyDC *dc) {
  float y = line->line_top(), x = 0;
  float ascent = 0, above_base = 0, above_bottom = 0, space = 0, descent = 0;
  int steps = 1;
  line->scroll_snip = nullptr;
  float w = 0, h = 0;
  for (nySnip *s = line->first_snip;; s = s->next) {
    float d = 0, sp = 0;
    w = h = 0;
    s->GetExtent(dc, x, y, &w, &h, &d, &sp, nullptr, nullptr);
    if (h - d - sp > ascent) ascent = h - d - sp;
    switch (s->style ? s->style->GetAlignment() : 1) {
      case 0:  // top
        if (h - sp > above_base) above_base = h - sp;
        if (sp > space) space = sp;
        break;
      case 2:  // centre
        if (h - sp > above_base) above_base = h - sp;
        if (h - d > above_bottom) above_bottom = h - d;
        break;
      default:  // bottom
        if (d > descent) descent = d;
        if (h - d > above_bottom) above_bottom = h - d;
        break;
    }
    int n = static_cast<int>(s->GetNumScrollSteps());
    if (n > steps) {
      steps = n;
      line->scroll_snip = s;
    }
    x += w;
    if (s == line->last_snip) break;
  }
  if (above_bottom - ascent > space) space = above_bottom - ascent;
  if (above_base - ascent > descent) descent = above_base - ascent;
  line->last_snip_height = h;
  line->last_snip_width = w;
  line->topbase = space;
  line->baseline = space + ascent;
  float height = space + ascent + descent + line_spacing;
  float redraw_width = (line->width > x ? line->width : x) + 2 + line_start_x(line);
  bool same_height = height == line->height;
  line->set_width(x);
  if (steps != line->scroll_steps) line->set_scroll_steps(steps);
  if (!same_height) line->set_height(height);
  if (same_height)
    add_refresh_box(0, y, redraw_width, y + height);
  else
    add_refresh_box(0, y, (total_width > 100000 ? total_width : 100000), y + height + total_height);
}

void nyMediaEdit::measure_proc(nyMediaLine *line, void *data) {
  PassData *p = static_cast<PassData *>(data);
  p->editor->measure_line(line, p->dc);
}

/* --------------------------------------------------------------- wrap */

/* The room for the text of a paragraph's line: the wrap width less its
   left margin (the first line's own, or the other lines') and the right
   margin; at least 1. */
float nyMediaEdit::wrap_width(nyMediaParagraph *p, bool first_line) {
  float margin = first_line ? p->first_left_margin : p->left_margin;
  float w = max_width - 2 - margin - p->right_margin;
  return w > 0 ? w : 1;
}

/* How many of snip s's positions, drawn at (x, y), fit in `room` (its
   whole width w does not). The search starts where the snip's mean width per
   position puts the room and widens from there, so that a snip of even
   characters is measured two or three times, not once per halving. */
int nyMediaEdit::fitting_count(nySnip *s, nyDC *dc, float x, float y, float w, float room) {
  auto fits = [&](int k) { return k == 0 || s->PartialOffset(dc, x, y, k) <= room; };
  int n = s->count;
  int guess = w > 0 && room > 0 ? static_cast<int>(n * (room / w)) : 0;
  if (guess > n) guess = n;
  if (guess < 0) guess = 0;
  // lo fits and no count above hi does; steps double away from the guess
  // until they pass the answer.
  int lo = 0, hi = n;
  if (fits(guess)) {
    lo = guess;
    for (int step = 1; lo < hi; step *= 2) {
      int probe = lo + step < hi ? lo + step : hi;
      if (!fits(probe)) {
        hi = probe - 1;
        break;
      }
      lo = probe;
    }
  } else {
    hi = guess - 1;
    for (int step = 1; lo < hi; step *= 2) {
      int probe = hi - step + 1 > lo ? hi - step + 1 : lo;
      if (fits(probe)) {
        lo = probe;
        break;
      }
      hi = probe - 1;
    }
  }
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (fits(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

/* Where a line starting at line_start breaks when snip s, at p, overflows
   after fit of its positions: before the word that holds the first
   position that does not fit (the word-break function's line reason), so
   that a word may wrap after a hyphen; inside a word wider than the line
   at what fits; and never leaving the line empty. With the default
   function a blank that overflows stays at the end of its line. */
int nyMediaEdit::wrap_break(nySnip *s, int p, int fit, int line_start) {
  int over = p + fit;
  if (!wordbreak_func && fit < s->count) {
    nyWordbreakMap *map = wordbreak_map ? wordbreak_map : the_editor_wordbreak_map();
    unsigned char c = GetCharacter(over);
    if (std::isspace(c) && !map->IsWordChar(c, nyWORDBREAK_LINE)) return over + 1;
  }
  int b = over + 1 < len ? over + 1 : len;
  // A word that starts before the line breaks where it overflows: the
  // default rule need not look further back than the line's start.
  if (wordbreak_func || State(nyEDIT_READ_LOCKED))
    FindWordbreak(&b, nullptr, nyWORDBREAK_LINE);
  else
    b = word_start(b, line_start, nyWORDBREAK_LINE);
  int keep = b - p < fit ? b - p : fit;
  if (keep > 0) return p + keep;
  if (b > line_start) return b;
  if (fit > 0) return over;
  return p > line_start ? p : p + 1;
}

/* Wraps the lines from `from` on, which starts a line of a paragraph, at
   the editor's width. ends holds the end positions the lines from `from`
   to the paragraph's end have now, and marked whether any line after each
   one is marked for wrapping. The new line ends go into breaks, up to the
   first that falls on an old line end with no marked line after it (the
   lines from there on would come out as they are), else up to the
   paragraph's end; the answer is the index of that old line. Snips are
   split where a break falls inside one; the line records stay as they
   are. */
int nyMediaEdit::paragraph_breaks(nyMediaLine *from, nyDC *dc, const std::vector<int> &ends,
                                  const std::vector<char> &marked, std::vector<int> &breaks) {
  nyMediaParagraph *para = from->line_paragraph_record();
  float limit = wrap_width(para, from->StartsParagraph()), rest = wrap_width(para, false);
  int line_start = from->line_start_position(), p = line_start;
  int last = static_cast<int>(ends.size()) - 1, end = ends[last], old = 0;
  nySnip *last_snip = FindSnip(end, -1);
  // The paragraph's last position that may end a line: before its newline.
  int last_break = hard_newline(last_snip) ? end - 1 : end;
  float x = 0, y = from->line_top();
  for (nySnip *s = from->first_snip;;) {
    float w = 0;
    s->GetExtent(dc, x, y, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
    int brk = -1;
    if (x + w > limit && s->count > 0 && !hard_newline(s)) {
      int lo = fitting_count(s, dc, x, y, w, limit - x - 0.1f);
      brk = wrap_break(s, p, lo, line_start);
      if (brk >= last_break) brk = -1;  // the rest is the newline itself
    }
    if (brk < 0) {
      x += w;
      p += s->count;
      if (p >= end || s == last_snip) break;
      s = s->next;
      continue;
    }
    split_at(brk);
    breaks.push_back(brk);
    while (old < last && ends[old] < brk) old++;
    if (ends[old] == brk && !marked[old]) return old;
    int at = 0;
    s = FindSnip(brk, 1, &at);
    line_start = p = brk;
    x = 0;
    limit = rest;
  }
  breaks.push_back(end);
  return last;
}

/* Gives the lines from `from` to `last` the snips between the breaks
   (the last break is the end of `last`; snips are split at every one):
   the records are used again in order, made after them or removed as the
   count of lines changes, and each line walks only its own snips, so that
   the work follows the lines that are broken. */
void nyMediaEdit::relink_lines(nyMediaLine *from, nyMediaLine *last, const std::vector<int> &breaks) {
  nySnip *end_snip = last->last_snip;
  nyMediaLine *after = last->next;
  bool soft_end = !hard_newline(end_snip) && after;
  int pos = from->line_start_position();
  nySnip *s = from->first_snip;
  nyMediaLine *cur = from;
  for (size_t i = 0; i < breaks.size(); i++) {
    bool final_line = i + 1 == breaks.size();  // takes the rest
    if (i > 0) {
      if (cur->next != after) {
        cur = cur->next;
      } else {
        nyMediaLine *fresh = cur->insert_line(line_root, false);
        line_count++;
        if (last_line == cur) last_line = fresh;
        fresh->paragraph = nullptr;
        cur = fresh;
      }
    }
    cur->first_snip = s;
    for (;; s = s->next) {
      s->line = cur;
      if (!(s->flags & SNIP_HARD_NEWLINE)) s->flags &= ~SNIP_NEWLINE;
      pos += s->count;
      if (s == end_snip || (!final_line && pos >= breaks[i])) break;
    }
    cur->last_snip = s;
    bool region_end = s == end_snip;
    if (!region_end || soft_end) s->flags |= SNIP_NEWLINE;
    s = s->next;
    cur->recount();
    cur->mark_measure();
    if (region_end) break;
  }
  // Records the lines no longer need.
  while (cur->next != after) {
    nyMediaLine *spare = cur->next;
    if (last_line == spare) last_line = cur;
    spare->delete_line(line_root);
    line_count--;
  }
}

/* Wraps the lines of a paragraph from the line before line (the first
   line marked in it, so that the line before may take words back) until
   the breaks fall as they fell. When they fall where they fell, no line
   record changes and the answer is false; otherwise the lines between are
   made again from the breaks and the answer is true: the tree changed, and
   the walk that called must start again. */
bool nyMediaEdit::wrap_paragraph(nyMediaLine *line, nyDC *dc) {
  nyMediaLine *from = line->prev && !hard_newline(line->prev->last_snip) ? line->prev : line;
  std::vector<int> ends;
  std::vector<char> marked;
  int pos = from->line_start_position();
  for (nyMediaLine *l = from;; l = l->next) {
    pos += l->positions;
    ends.push_back(pos);
    // The walk has cleared line's own mark already.
    marked.push_back(l == line || (l->flags & nyMediaLine::FLOW_HERE) != 0);
    if (hard_newline(l->last_snip) || !l->next) break;
  }
  // marked[k]: a line after line k is marked.
  for (int k = static_cast<int>(marked.size()) - 1, after = 0; k >= 0; k--) {
    int here = marked[k];
    marked[k] = static_cast<char>(after);
    after |= here;
  }
  std::vector<int> breaks;
  int upto = paragraph_breaks(from, dc, ends, marked, breaks);
  nyMediaLine *last = from;
  from->clear_wrap();
  for (int k = 0; k < upto; k++) {
    last = last->next;
    last->clear_wrap();
  }
  if (static_cast<int>(breaks.size()) == upto + 1 && std::equal(breaks.begin(), breaks.end(), ends.begin()))
    return false;
  relink_lines(from, last, breaks);
  redraw.refresh_all = true;
  return true;
}

bool nyMediaEdit::wrap_proc(nyMediaLine *line, void *data) {
  PassData *p = static_cast<PassData *>(data);
  bool changed = p->editor->wrap_paragraph(line, p->dc);
  p->any |= changed;
  return changed;
}

/* --------------------------------------------------------- recalculate */

void nyMediaEdit::recalculate(nyDC *dc) {
  bool sizes = State(nyEDIT_SNIP_SIZES_INVALID);
  if (sizes)
    for (nySnip *s = first_snip; s; s = s->next) s->SizeCacheInvalid();
  float saved_width = max_width;
  if (reflow_all_lines && max_width <= 0) max_width = kNoWidth;  // joins wrapped lines again
  if (recalc_all_lines || reflow_all_lines || sizes)
    for (nyMediaLine *l = first_line; l; l = l->next) {
      l->mark_measure();
      if (reflow_all_lines) l->mark_wrap();
    }
  PassData pass{this, dc, 0, false};
  if (max_width > 0) {
    int locks = state_flags & (nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED);
    state_flags |= nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
    while (nyMediaLine::wrap_marked(line_root, wrap_proc, &pass)) {}
    first_line = nyMediaLine::leftmost(line_root);
    last_line = nyMediaLine::rightmost(line_root);
    state_flags = (state_flags & ~(nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | locks;
    if (pass.any) redraw.refresh_all = true;
  } else {
    // Wrap marks mean nothing without a width.
    while (nyMediaLine::wrap_marked(
        line_root, [](nyMediaLine *, void *) { return false; }, nullptr)) {}
  }
  max_width = saved_width;
  bool measured = nyMediaLine::measure_marked(line_root, measure_proc, &pass);
  recalc_all_lines = reflow_all_lines = false;
  SetState(nyEDIT_SNIP_SIZES_INVALID, false);
  if (!measured && !pass.any && !State(nyEDIT_SIZE_CHANGED)) {
    SetState(nyEDIT_GRAPHICS_INVALID, false);
    return;
  }
  state_flags &= ~(nyEDIT_GRAPHICS_INVALID | nyEDIT_SIZE_CHANGED);
  float w = line_root->subtree_max_width + 2;
  if (min_width > 0 && min_width > w) w = min_width;
  float h = last_line->line_top() + last_line->height;
  extra_line_height = last_line->last_snip_height + line_spacing;
  if (State(nyEDIT_TRAILING_NEWLINE)) h += extra_line_height;
  if (min_height > 0 && h < min_height) h = min_height;
  if (max_height > 0 && h > max_height) h = max_height;
  float descent = last_line->height - last_line->baseline;
  float space = first_line->topbase, base = first_line->baseline;
  if (w != total_width || h != total_height || descent != final_descent || space != initial_space ||
      base != top_line_base) {
    total_width = w;
    total_height = h;
    final_descent = descent;
    initial_space = space;
    top_line_base = base;
    if (admin) admin->Resized(false);
  }
}

/* ---------------------------------------------------- size constraints */

void nyMediaEdit::SetMaxWidth(float w) {
  if (State(nyEDIT_FLOW_LOCKED)) return;
  if (autowrap_bitmap && w > 0) {
    w -= autowrap_bitmap_width;
    if (w <= 0) w = 3;
  }
  if (w == max_width || (w <= 0 && max_width <= 0) || !CanSetSizeConstraint()) return;
  OnSetSizeConstraint();
  if (w > 0 && w < 3) w = 3;
  max_width = w;
  reflow_all_lines = true;
  state_flags |= nyEDIT_GRAPHICS_INVALID | nyEDIT_CHANGED;
  redraw.refresh_all = true;
  need_refresh(0, -1);
  AfterSetSizeConstraint();
}

float nyMediaEdit::GetMaxWidth() const { return max_width > 0 ? max_width + autowrap_bitmap_width : 0; }

void nyMediaEdit::set_constraint(nyMediaEdit *e, float *field, float value) {
  if ((e->state_flags & nyEDIT_FLOW_LOCKED) || *field == value || !e->CanSetSizeConstraint()) return;
  e->OnSetSizeConstraint();
  *field = value;
  e->state_flags |= nyEDIT_GRAPHICS_INVALID | nyEDIT_SIZE_CHANGED | nyEDIT_CHANGED;
  e->redraw.refresh_all = true;
  e->need_refresh(0, -1);
  e->AfterSetSizeConstraint();
}

void nyMediaEdit::SetMinWidth(float w) { set_constraint(this, &min_width, w); }
void nyMediaEdit::SetMinHeight(float h) { set_constraint(this, &min_height, h); }
void nyMediaEdit::SetMaxHeight(float h) { set_constraint(this, &max_height, h); }

void nyMediaEdit::SetLineSpacing(float s) {
  if (State(nyEDIT_FLOW_LOCKED) || s == line_spacing) return;
  line_spacing = s;
  SizeCacheInvalid();
  SetState(nyEDIT_CHANGED, true);
  redraw.refresh_all = true;
  need_refresh(0, -1);
}

/* ---------------------------------------------------------- paragraphs */

nyMediaLine *nyMediaEdit::own_paragraph(nyMediaEdit *e, int paragraph) {
  if (paragraph < 0) paragraph = 0;
  nyMediaLine *start = nyMediaLine::find_paragraph_start(e->line_root, paragraph);
  if (!start || start == nyMediaLine::Nil()) return nullptr;
  nyMediaParagraph *copy = new nyMediaParagraph(*start->line_paragraph_record());
  start->paragraph = copy;
  return start;
}

void nyMediaEdit::paragraph_changed(nyMediaEdit *e, nyMediaLine *start, bool rewrap) {
  int from = start->line_start_position(), to = from;
  for (nyMediaLine *l = start;; l = l->next) {
    l->mark_measure();
    if (rewrap && e->max_width > 0) l->mark_wrap();
    to += l->positions;
    if (!l->next || l->next->StartsParagraph()) break;
  }
  e->state_flags |= nyEDIT_GRAPHICS_INVALID;
  e->need_refresh(from, to);
}

void nyMediaEdit::SetParagraphMargins(int paragraph, float first_left, float left, float right) {
  nyMediaLine *start = own_paragraph(this, paragraph);
  if (!start) return;
  start->paragraph->first_left_margin = first_left;
  start->paragraph->left_margin = left;
  start->paragraph->right_margin = right;
  paragraph_changed(this, start, true);
}

void nyMediaEdit::SetParagraphAlignment(int paragraph, int align) {
  nyMediaLine *start = own_paragraph(this, paragraph);
  if (!start) return;
  start->paragraph->alignment = align == 0 ? 1 : align == 1 ? 2 : 0;
  paragraph_changed(this, start, false);
}

/* ------------------------------------------------------------- queries */

void nyMediaEdit::GetExtent(float *w, float *h) {
  check_layout(true, false, true);
  if (w) *w = total_width;
  if (h) *h = total_height;
}

float nyMediaEdit::GetDescent() { return check_layout(true, false, true), final_descent; }
float nyMediaEdit::GetSpace() { return check_layout(true, false, true), initial_space; }
float nyMediaEdit::GetTopLineBase() { return check_layout(true, false, true), top_line_base; }

int nyMediaEdit::NumScrollLines() {
  if (State(nyEDIT_READ_LOCKED)) return 0;
  check_layout(true, false, true);
  return line_steps(line_root) + (State(nyEDIT_TRAILING_NEWLINE) ? 1 : 0);
}

float nyMediaEdit::ScrollLineLocation(int step) {
  if (State(nyEDIT_READ_LOCKED)) return 0;
  check_layout(true, false, true);
  int all = line_steps(line_root);
  if (step == all) return State(nyEDIT_TRAILING_NEWLINE) ? last_line->line_top() + last_line->height : total_height;
  if (step > all) return total_height;
  if (step < 0) step = 0;
  nyMediaLine *l = nyMediaLine::find_by_scroll_step(line_root, step);
  return l->line_top() + l->step_offset(step - l->line_start_scroll_step());
}

int nyMediaEdit::FindScrollLine(float y) {
  if (State(nyEDIT_READ_LOCKED)) return 0;
  check_layout(true, false, true);
  float trailing_top = last_line->line_top() + last_line->height;
  if (State(nyEDIT_TRAILING_NEWLINE) && y >= trailing_top) return NumScrollLines() - 1;
  if (y < 0) y = 0;
  nyMediaLine *l = nyMediaLine::find_by_y(line_root, y);
  if (l == nyMediaLine::Nil() || !l) l = last_line;
  int s = l->line_start_scroll_step();
  if (l->scroll_steps > 1) s += l->step_at(y - l->line_top());
  return s;
}

/* ------------------------------------------------- positions and snips */

void nyMediaEdit::position_box(int pos, bool at_eol, float *x, float *top, float *bottom) {
  check_layout(true, false, true);
  if (pos < 0) pos = 0;
  if (pos > len) pos = len;
  nyMediaLine *line = nyMediaLine::find_by_position(line_root, pos);
  if (!line || line == nyMediaLine::Nil()) line = last_line;
  int ls = line->line_start_position();
  if (at_eol && pos == ls && line->prev && !hard_newline(line->prev->last_snip)) {
    line = line->prev;
    ls = line->line_start_position();
  }
  float lx = line_start_x(line), ly = line->line_top();
  if (State(nyEDIT_TRAILING_NEWLINE) && pos == len && !at_eol && hard_newline(last_snip)) {
    if (x) *x = 0;
    if (top) *top = last_line->line_top() + last_line->height;
    if (bottom) *bottom = (top ? *top : 0) + extra_line_height;
    if (bottom && !top) *bottom = last_line->line_top() + last_line->height + extra_line_height;
    return;
  }
  int p = ls;
  nyDC *dc = admin ? admin->GetDC(nullptr, nullptr) : nullptr;
  for (nySnip *s = line->first_snip;; s = s->next) {
    if (pos < p + s->count || s == line->last_snip) {
      int k = pos - p;
      if (k > 0) lx += s->PartialOffset(dc, lx, ly, k);
      break;
    }
    float w = 0;
    s->GetExtent(dc, lx, ly, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
    lx += w;
    p += s->count;
  }
  if (x) *x = lx;
  if (top) *top = ly;
  if (bottom) *bottom = ly + line->height;
}

bool nyMediaEdit::GetSnipLocation(nySnip *snip, float *x, float *y, bool bottom_right) {
  if (!snip || snip->admin != snip_admin || !snip->line) return false;
  if (!x && !y) return true;
  if (!check_layout(true, false, true)) {
    if (x) *x = 0;
    if (y) *y = 0;
    return true;
  }
  nyMediaLine *line = snip->line;
  nyDC *dc = admin->GetDC(nullptr, nullptr);
  float lx = line_start_x(line), top = line->line_top();
  for (nySnip *s = line->first_snip; s != snip; s = s->next) {
    float w = 0;
    s->GetExtent(dc, lx, top, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
    lx += w;
  }
  float w = 0, h = 0, d = 0, sp = 0;
  snip->GetExtent(dc, lx, top, &w, &h, &d, &sp, nullptr, nullptr);
  float sy;
  switch (snip->style ? snip->style->GetAlignment() : 1) {
    case 0: sy = top + line->topbase - sp; break;
    case 2: sy = top + (line->topbase + line->baseline) / 2 - (h - d - sp) / 2 - sp; break;
    default: sy = top + line->baseline - h + d; break;
  }
  if (x) *x = lx + (bottom_right ? w : 0);
  if (y) *y = sy + (bottom_right ? h : 0);
  return true;
}
