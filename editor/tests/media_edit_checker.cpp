/* The text editor's invariants, checked whole for the tests. */
#include "editor/tests/media_edit_checker.h"

#include "editor/line_tree.h"
#include "editor/snip.h"

// Walks the lines and the snip chain in step: s is carried over from one line to the next, so each
// line must begin at the snip after the previous line's last. Faults that leave the walk possible
// are appended to the message, while a broken chain returns at once because nothing after it could
// be matched up. The totals gathered on the way are then compared with the editor's own counts and
// with the tree.
std::string nyMediaEditChecker::CheckInvariants() const
{
  std::string p;
  int pos = 0, snips = 0, lines = 0, paragraphs = 0;
  nyMediaLine *line = e->first_line, *last = nullptr;
  if (!line || line->prev) return "bad first line\n";
  nySnip *s = e->first_snip;
  if (!s || s->prev) return "bad first snip\n";
  for (; line; last = line, line = line->next, lines++) {
    std::string at = "line " + std::to_string(lines) + ": ";
    if (line->root_of() != e->line_root) p += at + "not in the tree\n";
    if (line->line_index() != lines) p += at + "wrong index\n";
    if (line->line_start_position() != pos) p += at + "wrong start\n";
    // The first line has no prev, so lines == 0 must be tested before the previous line's last
    // snip is looked at.
    bool starts = lines == 0 || (line->prev->last_snip->GetFlags() & SNIP_HARD_NEWLINE);
    if (line->StartsParagraph() != starts) p += at + "wrong paragraph start\n";
    if (starts) paragraphs++;
    if (line->first_snip != s) return p + at + "does not start where the last one ended\n";
    int in_line = 0;
    for (;; s = s->next) {
      if (!s) return p + at + "the chain ends inside the line\n";
      snips++;
      if (s->line != line) p += at + "a snip links to another line\n";
      if (s->GetAdmin() == nullptr || !s->IsOwned()) p += at + "a snip without admin\n";
      if ((s->GetFlags() & SNIP_IS_TEXT) && s->GetCount() > 500) p += at + "a text snip over 500\n";
      in_line += s->GetCount();
      if (s == line->last_snip) {
        // The last line alone may end without a newline flag.
        if (!(s->GetFlags() & SNIP_NEWLINE) && line->next) p += at + "ends at a snip without a line end\n";
        s = s->next;
        break;
      }
      if (s->GetFlags() & (SNIP_NEWLINE | SNIP_HARD_NEWLINE)) p += at + "a line end inside the line\n";
    }
    if (line->positions != in_line) p += at + "positions differ from its snips\n";
    pos += in_line;
  }
  if (s) p += "snips after the last line\n";
  if (last != e->last_line) p += "the last line is not the chain's last\n";
  if (pos != e->len) p += "len differs from the snips\n";
  if (snips != e->snip_count) p += "snip count wrong\n";
  if (lines != e->line_count) p += "line count wrong\n";
  nyMediaLine *root = e->line_root;
  if (root->IsRed()) p += "red root\n";
  if (nyMediaLine::rightmost(root)->line_index() + 1 != lines) p += "tree size wrong\n";
  // Paragraphs are numbered from 0, so asking for the number just counted must find nothing.
  if (nyMediaLine::find_paragraph_start(root, paragraphs) != nullptr) p += "too many paragraphs\n";
  if (e->start_pos < 0 || e->end_pos < e->start_pos || e->end_pos > e->len) p += "selection outside the text\n";
  return p;
}
