/* Printing a text editor page by page: pagination by whole lines within
   the editor margins of the current print setup, and drawing each page
   into a printer or PostScript context; a line taller than a page is
   printed across pages, split at its scroll steps. */
#include "editor/line_tree.h"
#include "editor/media_edit.h"
#include "editor/media_print.h"
#include "gc.h"
#include "toolkit/draw/dc.h"

/* What BeginPrint changed for fitting the page. */
struct SavedPrintWidth {
  float max_width;
  nyBitmap *autowrap;
};

void *nyMediaEdit::BeginPrint(nyDC *dc, bool fit) {
  if (State(nyEDIT_FLOW_LOCKED)) return nullptr;
  check_layout(true, true, true);
  SizeCacheInvalid();
  if (!fit) return nullptr;
  SavedPrintWidth *saved = static_cast<SavedPrintWidth *>(GC_alloc(sizeof(SavedPrintWidth)));
  saved->max_width = GetMaxWidth();
  saved->autowrap = SetAutowrapBitmap(nullptr);
  nyPrintPage p = nyPrintPageOf(dc);
  SetMaxWidth(p.width - 2 * p.margin_x);
  return saved;
}

void nyMediaEdit::EndPrint(nyDC *, void *saved) {
  if (State(nyEDIT_FLOW_LOCKED)) return;
  SizeCacheInvalid();
  if (!saved) return;
  SavedPrintWidth *settings = static_cast<SavedPrintWidth *>(saved);
  SetMaxWidth(settings->max_width > 0 ? settings->max_width : -1);
  SetAutowrapBitmap(settings->autowrap);
}

/* The number of whole lines from `from` that the room takes: always one,
   then more while the room left is strictly greater than the next line. */
int nyMediaEdit::page_lines(nyMediaLine *from, float room) {
  int n = 1;
  room -= from->height;
  for (nyMediaLine *l = from->next; l && room > l->height; l = l->next) {
    room -= l->height;
    n++;
  }
  return n;
}

/* Lays the editor out for the context; the page and its room for lines. */
static nyPrintPage begin_pass(nyMediaEdit *e, nyDC *dc, float *room) {
  e->print_dc = dc;
  e->SizeCacheInvalid();
  e->recalculate(dc);
  nyPrintPage p = nyPrintPageOf(dc);
  *room = p.height - 2 * p.margin_y;
  return p;
}

bool nyMediaEdit::HasPrintPage(nyDC *dc, int page) {
  if (page < 1) page = 1;
  nyDC *saved = print_dc;
  float room;
  begin_pass(this, dc, &room);
  nyMediaLine *line = first_line;
  for (int k = 1; line && k < page; k++) {
    int n = page_lines(line, room);
    while (n-- && line) line = line->next;
  }
  print_dc = saved;
  SizeCacheInvalid();
  return line != nullptr && len > 0;
}

/* The last scroll-step boundary of line strictly after `from` and at most
   `limit` (editor coordinates), or -1 when the line has none there. */
static float last_step_boundary(nyMediaLine *line, float from, float limit) {
  float top = line->line_top(), best = -1;
  for (int k = 1; k < line->scroll_steps; k++) {
    float b = top + line->step_offset(k);
    if (b > from && b <= limit) best = b;
  }
  return best;
}

/* The bottom of the page that starts at `top` (inside or at the top of
   `line`), and the line where the next page starts. Whole lines as for
   HasPrintPage, except that a line taller than the page is split at its
   last scroll-step boundary inside the page. */
static float print_page_bottom(nyMediaLine *line, float top, float room, nyMediaLine **next) {
  float limit = top + room;
  float line_bottom = line->line_top() + line->height;
  if (line_bottom - top > room) {
    float b = last_step_boundary(line, top, limit);
    if (b > 0) {
      *next = b < line_bottom ? line : line->next;
      return b;
    }
  }
  float bottom = line_bottom;
  nyMediaLine *l = line->next;
  for (; l && limit - bottom > l->height; l = l->next) bottom += l->height;
  if (l && l->height > room) {
    float b = last_step_boundary(l, bottom, limit);
    if (b > 0) {
      *next = l;
      return b;
    }
  }
  *next = l;
  return bottom;
}

void nyMediaEdit::PrintToDC(nyDC *dc, int page) {
  if (State(nyEDIT_FLOW_LOCKED)) return;
  nyDC *saved = print_dc;
  float room;
  nyPrintPage p = begin_pass(this, dc, &room);
  bool all = page < 0;
  nyMediaEdit *outer = printing_editor;
  printing_editor = this;
  nyMediaLine *line = first_line;
  float top = line ? line->line_top() : 0;
  for (int k = 1; line; k++) {
    nyMediaLine *next = nullptr;
    float bottom = print_page_bottom(line, top, room, &next);
    if (all || k == page) {
      if (all) dc->StartPage();
      // Points at the corners make the page's bounding box the whole page.
      dc->DrawPoint(0.0f, 0.0f);
      dc->DrawPoint(p.width, p.height);
      // A page that starts or ends inside a line shows only its own part.
      bool split = top != line->line_top() || (next && bottom != next->line_top());
      nyRegion *clip = split ? dc->GetClippingRegion() : nullptr;
      if (split) dc->SetClippingRect(p.margin_x, p.margin_y, p.width - 2 * p.margin_x, bottom - top);
      draw(dc, top + 1, bottom, 0, p.width - 2 * p.margin_x, p.margin_y - top, p.margin_x, 0);
      if (split) dc->SetClippingRegion(clip);
      if (all) dc->EndPage();
      if (!all) break;
    }
    line = next;
    top = bottom;
  }
  printing_editor = outer;
  print_dc = saved;
  SizeCacheInvalid();
  need_refresh(0, -1);
}
