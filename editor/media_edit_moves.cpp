/* The keyboard: the default key table (typing, deleting, moving) and the
   moves home, end, left and right by position or by line, with the anchor
   rules. */
#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/media_admin.h"
#include "editor/snip.h"
#include "toolkit/windows/event.h"

/* Where the line holding pos starts, and where its visible text ends
   (before its newline). */
static int line_start(nyMediaEdit *e, int pos)
{
  return nyMediaLine::find_by_position(e->line_root, pos)->line_start_position();
}

static int line_visible_end(nyMediaEdit *e, int pos)
{
  nyMediaLine *line = nyMediaLine::find_by_position(e->line_root, pos);
  int end = line->line_start_position() + line->positions;
  if (line->last_snip && (line->last_snip->GetFlags() & SNIP_NEWLINE) && end > line->line_start_position())
    end -= line->last_snip->GetCount();
  return end;
}

void nyMediaEdit::MovePosition(int code, bool extend, int kind)
{
  // Vertical and page moves and wrapped lines need the layout.
  if (State(nyEDIT_FLOW_LOCKED) || max_width > 0) return;
  if (code == nyKEY_UP || code == nyKEY_DOWN || code == nyKEY_PAGE_UP || code == nyKEY_PAGE_DOWN) return;
  if (kind != nyMOVE_SIMPLE && kind != nyMOVE_LINE) return;
  bool anchored = State(nyEDIT_ANCHOR) || State(nyEDIT_EXTEND_STREAK);
  int b = anchored ? anchor_start : start_pos, p = anchored ? anchor_end : end_pos;
  bool old_keep = State(nyEDIT_KEEP_ANCHOR);
  SetState(nyEDIT_KEEP_ANCHOR, State(nyEDIT_ANCHOR));
  end_streaks(1);
  bool ext = State(nyEDIT_ANCHOR) || extend;
  bool left_active = ext && start_pos < b, right_active = ext && end_pos > p;
  int s = start_pos, e = end_pos;
  switch (code) {
    case nyKEY_HOME:
      if (right_active)
        set_selection(false, -2, b, p, false, true);
      else
        set_selection(false, -2, 0, ext ? p : 0, false, true);
      break;
    case nyKEY_END:
      if (left_active)
        set_selection(false, 2, b, p, false, true);
      else
        set_selection(false, 2, ext ? b : len, len, false, true);
      break;
    case nyKEY_LEFT: {
      if (!ext && s != e && kind == nyMOVE_SIMPLE) {
        set_selection(false, -2, s, s, false, true);
        break;
      }
      int point = right_active ? e : s;
      if (kind == nyMOVE_LINE) {
        point = line_start(this, point);
      } else if (point > 0) {
        point--;
      }
      if (!ext)
        set_selection(false, -2, point, point, false, true);
      else if (right_active)
        set_selection(false, -2, s, point > p ? point : p, false, true);
      else
        set_selection(false, -2, point, e, false, true);
      break;
    }
    case nyKEY_RIGHT: {
      if (!ext && s != e && kind == nyMOVE_SIMPLE) {
        set_selection(false, 2, e, e, true, true);
        break;
      }
      int point = left_active ? s : e;
      if (kind == nyMOVE_LINE) {
        point = line_visible_end(this, point);
      } else if (point < len) {
        point++;
      }
      if (!ext)
        set_selection(false, 2, point, point, true, true);
      else if (left_active)
        set_selection(false, 2, point < b ? point : b, e, true, true);
      else
        set_selection(false, 2, s, point, true, true);
      break;
    }
    default:
      break;
  }
  SetState(nyEDIT_KEEP_ANCHOR, old_keep);
  if (ext) SetState(nyEDIT_EXTEND_STREAK, true);
  if (State(nyEDIT_ANCHOR) || State(nyEDIT_EXTEND_STREAK)) {
    anchor_start = b;
    anchor_end = p;
  }
}

/* ---------------------------------------------------------------- keys */

void nyMediaEdit::OnChar(nyKeyEvent *e)
{
  if (!admin) return;
  if (caret_snip && (caret_snip->GetFlags() & SNIP_HANDLES_EVENTS)) {
    float ox = 0, oy = 0, sx = 0, sy = 0;
    nyDC *dc = admin->GetDC(&ox, &oy);
    if (dc && GetSnipLocation(caret_snip, &sx, &sy, false)) caret_snip->OnChar(dc, sx - ox, sy - oy, sx, sy, e);
    return;
  }
  OnLocalChar(e);
}

void nyMediaEdit::OnDefaultChar(nyKeyEvent *e)
{
  if (!admin) return;
  long code = e->KeyCode();
  char ch;
  if (code == 8 || code == 127) {
    Delete();
    return;
  }
  if (code >= nyKEY_PAGE_UP && code <= nyKEY_DOWN) {
    MovePosition((int)code, e->ShiftDown(), nyMOVE_SIMPLE);
    return;
  }
  if (code >= 325 && code <= 334) {  // the numeric keypad's digits
    ch = (char)('0' + code - 325);
  } else if (code >= 335 && code <= 340 && code != 337) {  // its operators and point
    static const char keypad[] = "*+?-./";
    ch = keypad[code - 335];
  } else if (code == 9 || code == 13 || (code >= 32 && code <= 255)) {
    ch = (char)code;
  } else {
    return;
  }
  if ((display_flags & nyDISPLAY_OVERWRITE) && start_pos == end_pos && start_pos < len)
    Insert(ch, start_pos, start_pos + 1);
  else
    Insert(ch);
}
