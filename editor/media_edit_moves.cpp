/* The keyboard: the default key table (typing, deleting, moving) and the
   moves by position, word, line and page, with the anchor rules. */
#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/media_admin.h"
#include "editor/snip.h"
#include "editor/wordbreak_map.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/input.h"

/* The line of a point that a move starts from. */
static int point_line(nyMediaEdit *e, int pos) { return e->PositionLine(pos, e->PositionAtEol()); }

/* The first scroll-line boundary at or below y. */
static float boundary_at_or_below(nyMediaEdit *e, float y) {
  int k = e->FindScrollLine(y);
  float at = e->ScrollLineLocation(k);
  return at < y ? e->ScrollLineLocation(k + 1) : at;
}

/* The target line of a page move and the top the view scrolls to. */
static int page_target(nyMediaEdit *e, bool up, float *new_top) {
  float vx = 0, y = 0, vw = 0, h = 0;
  e->admin->GetView(&vx, &y, &vw, &h, false);
  if (up) {
    int u = e->FindScrollLine(y);
    float b = boundary_at_or_below(e, e->ScrollLineLocation(u + 1) - h);
    // When a scroll line is as tall as the view, that sum would not move up, so the view goes back
    // one scroll line instead; at the very top b then equals y and the view stays.
    if (b >= y) b = e->ScrollLineLocation(u > 0 ? u - 1 : 0);
    *new_top = b;
    if (b == y) return e->FindLine(y);
    int t = e->FindLine(b + h);
    if (t > 0 && e->LineLocation(t - 1, true) > b) t--;
    return t;
  }
  int u = e->FindScrollLine(y + h);
  float v = e->ScrollLineLocation(e->ScrollLineLocation(u + 1) > y + h && u > 0 ? u - 1 : u);
  // Without this step a scroll line taller than the view would hold the page in place.
  if (v <= y) v = e->ScrollLineLocation(e->FindScrollLine(y) + 1);
  *new_top = v - 1;
  int t = e->FindLine(v);
  if (e->LineLocation(t, true) < v) t++;
  if (t + 1 <= e->LastLine() && e->LineLocation(t + 1, false) <= v + h) t++;
  return t;
}

// Moves one end of the selection, or both when not extending. The range b to p is the base an
// extension grew from; a side of the selection reaching beyond it is the active one, and moving
// back shrinks that side to the base before the other side can grow.
void nyMediaEdit::MovePosition(int code, bool extend, int kind) {
  if (State(nyEDIT_FLOW_LOCKED)) return;
  if (code == nyKEY_PAGE_UP || code == nyKEY_PAGE_DOWN) {
    code = code == nyKEY_PAGE_UP ? nyKEY_UP : nyKEY_DOWN;
    kind = nyMOVE_PAGE;
  }
  bool vertical = code == nyKEY_UP || code == nyKEY_DOWN;
  // Wrapped lines and vertical moves need the layout.
  if ((max_width > 0 || vertical) && !check_layout(true, false, false)) return;
  bool anchored = State(nyEDIT_ANCHOR) || State(nyEDIT_EXTEND_STREAK);
  bool vertical_before = State(nyEDIT_VERTICAL_STREAK);
  // The streak flags and anchors are read before end_streaks runs, since they tell whether this
  // move continues an earlier extension or starts a new one from the present selection.
  int b = anchored ? anchor_start : start_pos, p = anchored ? anchor_end : end_pos;
  bool old_keep = State(nyEDIT_KEEP_ANCHOR);
  SetState(nyEDIT_KEEP_ANCHOR, State(nyEDIT_ANCHOR));
  end_streaks(1);
  bool ext = State(nyEDIT_ANCHOR) || extend;
  bool left_active = ext && start_pos < b, right_active = ext && end_pos > p;
  int s = start_pos, e = end_pos;
  switch (code) {
    case nyKEY_HOME:
      // Home first takes back an extension to the right, leaving b to p; a second Home then
      // selects from 0 to p. End mirrors this.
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
      // A plain Left on a selected range just collapses it to its start, without a further step.
      if (!ext && s != e && kind == nyMOVE_SIMPLE) {
        set_selection(false, -2, s, s, false, true);
        break;
      }
      int point = right_active ? e : s;
      if (kind == nyMOVE_WORD)
        FindWordbreak(&point, nullptr, nyWORDBREAK_CARET);
      else if (kind == nyMOVE_LINE)
        point = LineStartPosition(point_line(this, point), true);
      else if (point > 0)
        point--;
      // Shrinking stops at the base: with base 5 to 8 and 5 to 12 selected, a word move to 3
      // leaves 5 to 8. Right passes true for at_eol where Left passes false, so the two differ at
      // a wrapped line's boundary.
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
      if (kind == nyMOVE_WORD)
        FindWordbreak(nullptr, &point, nyWORDBREAK_CARET);
      else if (kind == nyMOVE_LINE)
        point = LineEndPosition(point_line(this, point), true);
      else if (point < len)
        point++;
      if (!ext)
        set_selection(false, 2, point, point, true, true);
      else if (left_active)
        set_selection(false, 2, point < b ? point : b, e, true, true);
      else
        set_selection(false, 2, s, point, true, true);
      break;
    }
    case nyKEY_UP:
    case nyKEY_DOWN: {
      bool up = code == nyKEY_UP, page = kind == nyMOVE_PAGE;
      int from = up ? (right_active ? e : s) : (left_active ? s : e);
      // The column is taken at the first of a run of vertical moves and then reused, so passing
      // through a short line does not lose it.
      if (!vertical_before) PositionLocation(from, &vertical_x, nullptr, true, PositionAtEol(), false);
      float new_top = 0;
      int target = page ? page_target(this, up, &new_top) : point_line(this, from) + (up ? -1 : 1);
      bool at_eol = false;
      int point = target < 0 ? 0 : target > LastLine() ? len : FindPositionInLine(target, vertical_x, &at_eol);
      int a = point, z = point;
      if (ext) {
        // With base 5 to 8 and 5 to 30 selected, Up landing at 20 gives 5 to 20 and landing at 6
        // gives 5 to 8. Landing at 2 crosses over to 2 to 8 for a line move, but a page move stops
        // at 5 to 8.
        if (up && right_active) {
          if (point >= p)
            a = s, z = point;
          else if (page || point >= b)
            a = s, z = p;
          else
            a = point, z = p;
        } else if (up) {
          a = point, z = e;
        } else if (left_active) {
          if (point <= b)
            a = point, z = e;
          else if (page || point <= p)
            a = b, z = e;
          else
            a = b, z = point;
        } else {
          a = s, z = point;
        }
      }
      int bias = up ? (right_active ? 2 : -2) : (left_active ? -2 : 2);
      // A page move sets the selection without scrolling and then scrolls to new_top itself; one
      // that ends on the bare base leaves the scrolling to set_selection.
      if (page && !(ext && a == b && z == p)) {
        BeginEditSequence();
        set_selection(false, bias, a, z, at_eol, false);
        EndEditSequence();
        float vx = 0, vw = 0, vh = 0;
        admin->GetView(&vx, nullptr, &vw, &vh, false);
        // A view scrolled without refreshing is drawn again whole.
        if (ScrollTo(nullptr, vx, new_top, vw, vh, false, 0)) refresh_requested();
      } else {
        set_selection(false, bias, a, z, at_eol, true);
      }
      SetState(nyEDIT_VERTICAL_STREAK, true);
      break;
    }
    default: break;
  }
  SetState(nyEDIT_KEEP_ANCHOR, old_keep);
  // Together with the stored b and p, this lets the next extending move go on from the same base
  // even when no anchor is set.
  if (ext) SetState(nyEDIT_EXTEND_STREAK, true);
  if (State(nyEDIT_ANCHOR) || State(nyEDIT_EXTEND_STREAK)) {
    anchor_start = b;
    anchor_end = p;
  }
}

/* ---------------------------------------------------------------- keys */

void nyMediaEdit::OnChar(nyKeyEvent *e) {
  if (!admin) return;
  // While a snip that handles events owns the caret, keys never fall through to the editor, not
  // even when the snip cannot be located.
  if (caret_snip && (caret_snip->GetFlags() & SNIP_HANDLES_EVENTS)) {
    float ox = 0, oy = 0, sx = 0, sy = 0;
    nyDC *dc = admin->GetDC(&ox, &oy);
    if (dc && GetSnipLocation(caret_snip, &sx, &sy, false)) caret_snip->OnChar(dc, sx - ox, sy - oy, sx, sy, e);
    return;
  }
  OnLocalChar(e);
}

namespace {
// Key codes below the toolkit's own are the characters themselves.
enum : long { kBackspace = '\b', kTab = '\t', kReturn = '\r', kSpace = ' ', kRubout = 127, kLastCharacter = 255 };
}  // namespace

void nyMediaEdit::OnDefaultChar(nyKeyEvent *e) {
  if (!admin) return;
  long code = e->KeyCode();
  char ch;
  if (code == kBackspace || code == kRubout) {
    Delete();
    return;
  }
  // Relies on the toolkit's paging, Home, End and arrow codes being consecutive.
  if (code >= nyKEY_PAGE_UP && code <= nyKEY_DOWN) {
    MovePosition((int)code, e->ShiftDown(), nyMOVE_SIMPLE);
    return;
  }
  if (code >= nyKEY_NUMPAD0 && code <= nyKEY_NUMPAD0 + 9) {  // the numeric keypad's digits
    ch = (char)('0' + code - nyKEY_NUMPAD0);
  } else if (code >= nyKEY_MULTIPLY && code <= nyKEY_DIVIDE && code != nyKEY_ADD + 1) {  // its operators and point
    static const char keypad[] = "*+?-./";
    // Indexed by distance from nyKEY_MULTIPLY, so the order must match the key codes; the question
    // mark fills the slot of the code the condition leaves out.
    ch = keypad[code - nyKEY_MULTIPLY];
  } else if (code == kTab || code == kReturn || (code >= kSpace && code <= kLastCharacter)) {
    ch = (char)code;
  } else {
    return;
  }
  // Overwriting replaces one character and applies just to a bare caret before the end of the
  // text; with a range selected, or at the end, typing inserts as usual.
  if ((display_flags & nyDISPLAY_OVERWRITE) && start_pos == end_pos && start_pos < len)
    Insert(ch, start_pos, start_pos + 1);
  else
    Insert(ch);
}
