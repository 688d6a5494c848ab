/* Line and paragraph queries of the text editor that need only its
   structure (the line tree), not its layout. With a trailing newline the
   empty line after it counts as line line_count, and its paragraph as
   one past the last line's. */
#include "editor/line_tree.h"
#include "editor/media_admin.h"
#include "editor/media_edit.h"
#include "editor/snip.h"

// Turns line and paragraph numbers into positions and back through the line tree: a number is
// looked up as an nyMediaLine, which then gives its own start position, index or paragraph. The
// paragraph queries build on the line queries, so the handling of out-of-range numbers and of the
// empty line after a trailing newline sits mostly in the latter. The two visible-range queries
// differ from the rest, since they run a layout check and convert view corners with FindPosition
// and FindLine.
static bool invisible(nySnip *s) { return s->flags & SNIP_INVISIBLE; }

int nyMediaEdit::LastLine() { return line_count - 1 + (State(nyEDIT_TRAILING_NEWLINE) ? 1 : 0); }

int nyMediaEdit::LastParagraph() {
  int p = nyMediaLine::find_by_line(line_root, line_count - 1)->line_paragraph();
  return p + (State(nyEDIT_TRAILING_NEWLINE) ? 1 : 0);
}

// A negative line gives 0. A line past the end gives len when a trailing newline exists, and is
// otherwise taken as the last real line. With visible set, the start moves right over leading
// invisible snips but stops after the line's own last snip, so it cannot run into the next line.
int nyMediaEdit::LineStartPosition(int line, bool visible) {
  if (line < 0) return 0;
  if (line >= line_count) {
    if (State(nyEDIT_TRAILING_NEWLINE)) return len;
    line = line_count - 1;
  }
  nyMediaLine *l = nyMediaLine::find_by_line(line_root, line);
  int pos = l->line_start_position();
  if (visible)
    for (nySnip *s = l->first_snip; s && invisible(s); s = s->next) {
      pos += s->count;
      if (s == l->last_snip) break;
    }
  return pos;
}

int nyMediaEdit::LineEndPosition(int line, bool visible) {
  if (line < 0) return 0;
  if (line >= line_count) {
    if (State(nyEDIT_TRAILING_NEWLINE)) return len;
    line = line_count - 1;
  }
  nyMediaLine *l = nyMediaLine::find_by_line(line_root, line);
  int start = l->line_start_position();
  int pos = start + l->positions;
  if (visible)
    for (nySnip *s = l->last_snip; s && invisible(s) && pos > start; s = s->prev) {
      pos -= s->count;
      if (s == l->first_snip) break;
    }
  return pos;
}

// Unlike the position queries this does not clamp: a number past the last real line has length 0.
int nyMediaEdit::LineLength(int line) {
  if (line < 0 || line >= line_count) return 0;
  return nyMediaLine::find_by_line(line_root, line)->positions;
}

int nyMediaEdit::LineParagraph(int line) {
  if (line < 0) return 0;
  if (line >= line_count)
    return nyMediaLine::find_by_line(line_root, line_count - 1)->line_paragraph() +
           (State(nyEDIT_TRAILING_NEWLINE) ? 1 : 0);
  return nyMediaLine::find_by_line(line_root, line)->line_paragraph();
}

int nyMediaEdit::ParagraphStartLine(int paragraph) {
  if (paragraph < 0) paragraph = 0;
  nyMediaLine *l = nyMediaLine::find_paragraph_start(line_root, paragraph);
  return l ? l->line_index() : LastLine();
}

int nyMediaEdit::ParagraphEndLine(int paragraph) {
  if (paragraph < 0) paragraph = 0;
  nyMediaLine *l = nyMediaLine::find_paragraph_start(line_root, paragraph);
  if (!l) return LastLine();
  int line = l->line_index();
  // The paragraph ends on the line before the next one that starts a paragraph, or on the last
  // line of the tree.
  for (l = l->next; l && !l->StartsParagraph(); l = l->next) line++;
  return line;
}

int nyMediaEdit::ParagraphStartPosition(int paragraph, bool visible) {
  if (paragraph < 0) paragraph = 0;
  nyMediaLine *l = nyMediaLine::find_paragraph_start(line_root, paragraph);
  if (!l) {
    if (State(nyEDIT_TRAILING_NEWLINE)) return len;
    // Recurses once at most, because without a trailing newline LastParagraph is the paragraph of
    // a real line.
    return ParagraphStartPosition(LastParagraph(), visible);
  }
  return LineStartPosition(l->line_index(), visible);
}

int nyMediaEdit::ParagraphEndPosition(int paragraph, bool visible) {
  if (paragraph < 0) paragraph = 0;
  if (!nyMediaLine::find_paragraph_start(line_root, paragraph))
    return State(nyEDIT_TRAILING_NEWLINE) ? len : LineEndPosition(line_count - 1, visible);
  return LineEndPosition(ParagraphEndLine(paragraph), visible);
}

int nyMediaEdit::find_newline(int start, int end) {
  // The search runs backward to the visible start of the paragraph holding start. A non-negative
  // end is the lowest position accepted: a paragraph starting at 3 gives 3 for end 2, but -1 for
  // end 5.
  int p = ParagraphStartPosition(PositionParagraph(start), true);
  return end >= 0 && p < end ? -1 : p;
}

/* The corners of the admin's largest view, after a layout check. */
static bool visible_corners(nyMediaEdit *e, float *x, float *y, float *w, float *h) {
  *x = *y = *w = *h = 0;
  if (!e->check_layout(true, false, true) || !e->admin) return false;
  e->admin->GetMaxView(x, y, w, h, false);
  return true;
}

void nyMediaEdit::GetVisiblePositionRange(int *start, int *end) {
  float x, y, w, h;
  bool ok = visible_corners(this, &x, &y, &w, &h);
  if (start) *start = ok ? FindPosition(x, y) : 0;
  if (end) *end = ok ? FindPosition(x + w, y + h) : 0;
}

void nyMediaEdit::GetVisibleLineRange(int *start, int *end) {
  float x, y, w, h;
  bool ok = visible_corners(this, &x, &y, &w, &h);
  if (start) *start = ok ? FindLine(y) : 0;
  if (end) *end = ok ? FindLine(y + h) : 0;
}
