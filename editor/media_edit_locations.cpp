/* The text editor's layout queries: which line or position lies at a
   point, where a position, a line or a snip is drawn. Each brings the
   layout up to date first and answers 0 when it cannot. */
#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "editor/style.h"

// Turns points into lines and positions and back: the line tree finds the line, then the line's
// snips are measured from left to right until the wanted one is reached. FindPosition goes through
// FindLine and FindPositionInLine, which lets find_in_snip settle the item; for positions inside
// the text PositionLocation goes the other way through PositionLine. The empty line after a
// trailing newline, with index line_count, is worked out from last_line and total_height.
static bool invisible(nySnip *s) { return s->flags & SNIP_INVISIBLE; }

static float snip_width(nySnip *s, nyDC *dc, float x, float y) {
  float w = 0;
  s->GetExtent(dc, x, y, &w, nullptr, nullptr, nullptr, nullptr, nullptr);
  return w;
}

/* Moves pos, the end of snip s, back over invisible snips no further than
   the line start ls. */
static int back_over_invisible(nySnip *s, nySnip *first, int pos, int ls) {
  for (; s && invisible(s) && pos > ls; s = s->prev) {
    pos -= s->count;
    // Stopping at first keeps the walk from running on into the previous line. In a line from 10
    // to 18 whose last snip is invisible and 3 long, 18 becomes 15.
    if (s == first) break;
  }
  return pos;
}

/* Holds the flow and write locks while snips are measured, restoring
   what was set before. */
struct MeasureLock {
  explicit MeasureLock(int &f) : flags(f), saved(f & (nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) {
    flags |= nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED;
  }
  // Puts back just the two lock bits, so other flags changed meanwhile survive and an inner lock
  // leaves an outer one's bits set.
  ~MeasureLock() { flags = (flags & ~(nyEDIT_FLOW_LOCKED | nyEDIT_WRITE_LOCKED)) | saved; }
  int &flags;
  int saved;
};

int nyMediaEdit::FindLine(float y, bool *on_it) {
  if (on_it) *on_it = false;
  if (!check_layout(true, false, true) || y <= 0) return 0;
  if (y >= total_height) return LastLine();
  // The strip from the last line's bottom to total_height is the empty line after a trailing
  // newline; on_it stays false for it.
  if (State(nyEDIT_TRAILING_NEWLINE) && y >= last_line->line_top() + last_line->height) return line_count;
  nyMediaLine *l = nyMediaLine::find_by_y(line_root, y);
  if (!l || l == nyMediaLine::Nil()) return LastLine();
  if (on_it) *on_it = true;
  return l->line_index();
}

int nyMediaEdit::find_in_snip(nyDC *dc, float x, float y, nySnip *snip, float dx, float *how_close) {
  if (dx < 0) {
    if (how_close) *how_close = -100;
    return 0;
  }
  if (dx >= snip_width(snip, dc, x, y)) {
    if (how_close) *how_close = 100;
    return snip->count;
  }
  // offset(lo) <= dx < offset(hi)
  int lo = 0, hi = snip->count;
  float lo_x = 0, hi_x = snip_width(snip, dc, x, y);
  // A binary search, which relies on PartialOffset not decreasing. With item edges at 0, 10, 20,
  // 30, 40 and dx 23, mid 2 moves lo to 2, mid 3 moves hi to 3, and 2 is returned.
  while (hi - lo > 1) {
    int mid = lo + (hi - lo) / 2;
    float mx = snip->PartialOffset(dc, x, y, mid);
    if (mx <= dx) {
      lo = mid;
      lo_x = mx;
    } else {
      hi = mid;
      hi_x = mx;
    }
  }
  // The sign names the nearer edge and a tie counts as left: between 20 and 30, dx 23 gives -3 and
  // dx 28 gives 2. OnDefaultEvent steps to the next position on a small positive value.
  if (how_close) *how_close = hi_x - dx >= dx - lo_x ? -(dx - lo_x) : hi_x - dx;
  return lo;
}

int nyMediaEdit::FindPositionInLine(int line, float x, bool *at_eol, bool *on_it, float *how_close) {
  if (at_eol) *at_eol = false;
  if (on_it) *on_it = false;
  if (how_close) *how_close = 100;
  if (!check_layout(true, false, true) || line < 0) return 0;
  if (line >= line_count) return len;
  nyMediaLine *l = nyMediaLine::find_by_line(line_root, line);
  int ls = l->line_start_position(), le = ls + l->positions;
  float lx = line_start_x(l), ly = l->line_top();
  x -= lx;
  int pos;
  if (x <= 0) {
    pos = LineStartPosition(line, true);
  } else if (x >= l->width) {
    pos = back_over_invisible(l->last_snip, l->first_snip, le, ls);
  } else {
    if (on_it) *on_it = true;
    nyDC *dc = admin->GetDC(nullptr, nullptr);
    MeasureLock lock(state_flags);
    int p = ls;
    float sx = 0;
    nySnip *s = l->first_snip;
    for (;; s = s->next) {
      float w = snip_width(s, dc, lx + sx, ly);
      // Stopping at the last snip even when x lies beyond the summed widths keeps the walk on this
      // line; find_in_snip then answers that snip's count.
      if (x < sx + w || s == l->last_snip) break;
      sx += w;
      p += s->count;
    }
    int k = find_in_snip(dc, lx + sx, ly, s, x - sx, how_close);
    pos = p + k;
    if (k == s->count) pos = back_over_invisible(s, l->first_snip, pos, ls);
  }
  // le is also where a following line starts, so at_eol tells which of the two lines is meant.
  if (at_eol) *at_eol = pos == le;
  return pos;
}

int nyMediaEdit::FindPosition(float x, float y, bool *at_eol, bool *on_it, float *how_close) {
  if (at_eol) *at_eol = false;
  if (on_it) *on_it = false;
  if (how_close) *how_close = 100;
  if (State(nyEDIT_READ_LOCKED)) return 0;
  bool on_line = false;
  int line = FindLine(y, &on_line);
  // Below the text the answer is its end. The y > 0 test matters for a one-line text, where a
  // point above it also yields the last line, 0, but must still be placed by its x.
  if (line == LastLine() && !on_line && y > 0) return len;
  bool on_pos = false;
  int pos = FindPositionInLine(line, x, at_eol, &on_pos, how_close);
  if (on_it) *on_it = on_line && on_pos;
  return pos;
}

int nyMediaEdit::PositionLine(int pos, bool at_eol) {
  // Without wrapping the lines follow from the structure alone.
  bool structural = max_width <= 0 && !State(nyEDIT_READ_LOCKED);
  if (!(check_layout(true, false, true) || structural) || pos <= 0) return 0;
  if (pos >= len) return State(nyEDIT_TRAILING_NEWLINE) && !at_eol ? line_count : line_count - 1;
  nyMediaLine *l = nyMediaLine::find_by_position(line_root, pos);
  if (at_eol && pos == l->line_start_position() && l->prev) l = l->prev;
  return l->line_index();
}

/* The top or bottom of a snip of height h, descent d and space s in line
   l, placed by its style's alignment as drawing places it. */
static float aligned_y(nyMediaLine *l, nySnip *snip, float h, float d, float s, bool top) {
  float ly = l->line_top();
  switch (snip->style ? snip->style->GetAlignment() : 1) {
    case 0: return ly + l->topbase - s + (top ? 0 : h);
    case 2: {
      // Top and bottom lie h apart, since s + d + 2m = h. With h 20, d 4, s 2 and mid 15, m is 7,
      // the top 6 and the bottom 26.
      float m = (h - d - s) / 2, mid = ly + (l->topbase + l->baseline) / 2;
      return top ? mid - s - m : mid + d + m;
    }
    default: return ly + l->baseline + d - (top ? h : 0);
  }
}

void nyMediaEdit::PositionLocation(int pos, float *x, float *y, bool top, bool at_eol, bool whole_line) {
  if (x) *x = 0;
  if (y) *y = 0;
  if (!check_layout(true, false, true)) return;
  nyMediaLine *l;
  if (pos >= len) {
    if (State(nyEDIT_TRAILING_NEWLINE) && !at_eol) {
      if (y) *y = top ? last_line->line_top() + last_line->height : total_height;
      return;
    }
    l = last_line;
    if (whole_line || len == 0) {
      if (x) *x = line_start_x(l) + l->width;
      if (y) *y = l->line_top() + (top ? 0 : l->height);
      return;
    }
  } else if (pos <= 0 && whole_line) {
    l = first_line;
    if (x) *x = line_start_x(l);
    if (y) *y = l->line_top() + (top ? 0 : l->height);
    return;
  } else {
    l = nyMediaLine::find_by_line(line_root, PositionLine(pos, at_eol));
  }
  // For a whole line y is the line's edge, not the snip's, and when x is not wanted nothing has to
  // be measured.
  if (whole_line) {
    if (y) *y = l->line_top() + (top ? 0 : l->height);
    if (!x) return;
  }
  float lx = line_start_x(l), ly = l->line_top();
  nyDC *dc = admin->GetDC(nullptr, nullptr);
  if (!dc) {
    if (x) *x = lx;
    if (y && !whole_line) *y = ly + (top ? 0 : l->height);
    return;
  }
  if (pos > len) pos = len;
  MeasureLock lock(state_flags);
  // The snip holding pos: at a boundary the one starting there, at the
  // line end the last one.
  int p = l->line_start_position();
  nySnip *s = l->first_snip;
  for (; s != l->last_snip && pos >= p + s->count; s = s->next) {
    lx += snip_width(s, dc, lx, ly);
    p += s->count;
  }
  float w = 0, h = 0, d = 0, sp = 0;
  s->GetExtent(dc, lx, ly, &w, &h, &d, &sp, nullptr, nullptr);
  if (pos >= p + s->count)
    lx += w;
  else if (pos > p)
    lx += s->PartialOffset(dc, lx, ly, pos - p);
  if (x) *x = lx;
  if (y && !whole_line) *y = aligned_y(l, s, h, d, sp, top);
}

float nyMediaEdit::LineLocation(int line, bool top) {
  if (line < 0 || !check_layout(true, false, true)) return 0;
  if (line > line_count) return total_height;
  if (line == line_count)
    return State(nyEDIT_TRAILING_NEWLINE) ? last_line->line_top() + last_line->height : total_height;
  nyMediaLine *l = nyMediaLine::find_by_line(line_root, line);
  return l->line_top() + (top ? 0 : l->height);
}

bool nyMediaEdit::GetSnipPositionAndLocation(nySnip *snip, int *pos, float *x, float *y) {
  if (!snip || snip->admin != snip_admin || !snip->line) return false;
  // Climbing to the root shows whether the snip's line belongs to this editor's current tree; a
  // line in any other tree is refused.
  nyMediaLine *root = snip->line;
  while (root->parent && root->parent != nyMediaLine::Nil()) root = root->parent;
  if (root != line_root) return false;
  if ((x || y) && !check_layout(true, false, true)) return false;
  int start = SnipStartPosition(snip);
  if (pos) *pos = start;
  if (x || y) PositionLocation(start, x, y, true);
  return true;
}
