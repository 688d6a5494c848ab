/* Checks a text editor's line records against its snip chain: every
   line holds a run of snips that continues where the previous one ended,
   each snip links back to its line, positions and indexes agree with the
   tree, and a line ends exactly at a snip that carries a line end. */
#ifndef EDITOR_TESTS_LINE_CHECK_H
#define EDITOR_TESTS_LINE_CHECK_H

#include <string>

#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/snip.h"

/* "" when the records agree, else what is wrong. */
inline std::string line_problems(nyMediaEdit *e)
{
  std::string out;
  int index = 0, pos = 0;
  nySnip *expect = e->first_snip;
  nyMediaLine *line = e->FirstLine();
  for (; line; line = line->next, index++) {
    std::string at = "line " + std::to_string(index) + ": ";
    if (line->root_of() != e->LineRoot()) out += at + "not in the tree; ";
    if (line->line_index() != index) out += at + "wrong index; ";
    if (line->line_start_position() != pos) out += at + "wrong start; ";
    if (line->first_snip != expect) out += at + "does not start where the last one ended; ";
    int n = 0;
    for (nySnip *s = line->first_snip; s; s = s->next) {
      if (s->line != line) out += at + "a snip links to another line; ";
      n += s->count;
      bool ends = (s->flags & (SNIP_NEWLINE | SNIP_HARD_NEWLINE)) != 0;
      if (s == line->last_snip) {
        if (line->next && !ends) out += at + "ends at a snip without a line end; ";
        expect = s->next;
        break;
      }
      if (ends) out += at + "a line end inside the line; ";
      if (!s->next) out += at + "runs past the last snip; ";
    }
    if (n != line->positions) out += at + "positions differ from its snips; ";
    pos += n;
    if (!out.empty()) return out;
  }
  if (index != e->LineCount()) out += "line count " + std::to_string(e->LineCount()) + " but " + std::to_string(index) + " lines; ";
  if (expect) out += "snips after the last line; ";
  if (pos != e->LastPosition()) out += "the lines hold " + std::to_string(pos) + " positions; ";
  return out;
}

#endif
