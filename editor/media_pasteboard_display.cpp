/* The pasteboard's display: the pending update rectangle and its flush
   to the admin, the total size and its limits, drawing the snips back to
   front with the selection handles, refreshing through the shared
   offscreen bitmap, and scroll lines. */
#include "editor/media_admin.h"
#include "editor/media_pasteboard.h"
#include "editor/media_pasteboard_internal.h"
#include "editor/saved_context.h"
#include "editor/snip.h"
#include "editor/style.h"
#include "editor/style_list.h"
#include "editor/toolkit_glue.h"
#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/dc.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"

namespace {

float max_of(float a, float b) { return a > b ? a : b; }
float min_of(float a, float b) { return a < b ? a : b; }

nyPasteboardDrawing *drawing = nullptr;

/* Merges an edge of a new rectangle into a pending one: a negative edge
   reaches the end of the pasteboard, at least its magnitude. */
float merge_edge(float pending, float size, float edge)
{
  // A pending edge of 50 merged with a size of -1 becomes -50: to the end, but at least 50.
  if (size < 0) return min_of(pending > 0 ? -pending : pending, size);
  if (pending >= 0) return max_of(pending, edge);
  // Once an edge reaches the end it stays negative and only its magnitude grows: -50 merged with
  // an edge of 80 gives -80.
  return min_of(pending, -edge);
}

const int kBlitCopy = nySOLID;  // the solid (copying) blit

}  // namespace

nyPasteboardDrawing *nyThePasteboardDrawing()
{
  if (!drawing) {
    // The static pointer is registered as a root before it is filled, so the collector can find
    // the object through it.
    GC_add_root(drawing);
    drawing = static_cast<nyPasteboardDrawing *>(GC_native_new(sizeof(nyPasteboardDrawing)));
    nyColour *black = nyFindColour("BLACK");
    drawing->handle_brush = nyFindBrush(black, nyXOR);
    drawing->white_brush = nyFindBrush(nyFindColour("WHITE"), nySOLID);
    drawing->clear_pen = nyFindPen(black, 1, nyTRANSPARENT);
    drawing->clear_brush = nyFindBrush(black, nyTRANSPARENT);
    drawing->band_pen = nyFindPen(black, 1, nyXOR_DOT);
  }
  return drawing;
}

void nyMediaPasteboard::MakeSharedObjects() { nyThePasteboardDrawing(); }

// The sizes were measured for the former admin's drawing context, so all of them are asked again.
void nyMediaPasteboard::InitNewAdmin() { SizeCacheInvalid(); }

/* ------------------------------------------------------ pending update */

void nyMediaPasteboard::UpdateNeeded(float x, float y, float w, float h)
{
  // Edges are held at 0 or above, because a negative right or bottom has the special meaning of
  // reaching the end.
  float right = max_of(x + w, 0), bottom = max_of(y + h, 0);
  x = max_of(x, 0);
  y = max_of(y, 0);
  if (!update_pending) {
    update_pending = true;
    update_left = x;
    update_top = y;
    update_right = w < 0 ? w : right;
    update_bottom = h < 0 ? h : bottom;
  } else {
    update_left = min_of(update_left, x);
    update_top = min_of(update_top, y);
    update_right = merge_edge(update_right, w, right);
    update_bottom = merge_edge(update_bottom, h, bottom);
  }
  // Inside a sequence, without an admin or while drawing, the rectangle only accumulates; a later
  // call sends it on.
  if (sequence_depth > 0 || !admin || hook_lock < 0) return;
  // The totals must be current before a negative edge is turned into a real one below.
  UpdateExtent();
  float l = update_left, t = update_top, r = update_right, b = update_bottom;
  if (b < 0) b = max_of(-b, total_height);
  if (r < 0) r = max_of(-r, total_width);
  // The rectangle is already copied, so an update asked for by OnChange or the admin starts a new
  // one instead of being lost.
  update_pending = false;
  if (changed) {
    // Cleared before the hook, so that an update from inside OnChange does not call it again for
    // the same change.
    changed = false;
    HookLock();
    OnChange();
    HookUnlock();
  }
  // A rectangle without width and height asks for no redraw. The admin is tested again because
  // OnChange ran in between. Edges 10 and 20 give a width of 11, so the last unit is covered.
  if ((t != b || l != r) && admin) admin->NeedsUpdate(l, t, r - l + 1, b - t + 1);
}

// Merges an empty rectangle at the pending corner, so nothing new is added to the area. With no
// update pending it still brings the extent up to date and reports a change, but asks for no
// redraw.
void nyMediaPasteboard::FlushPending() { UpdateNeeded(update_left, update_top, 0, 0); }

void nyMediaPasteboard::InvalidateBitmapCache(float x, float y, float w, float h) { UpdateNeeded(x, y, w, h); }

void nyMediaPasteboard::StyleHasChanged(nyStyle *style)
{
  // Only a null style leads to a redraw here, and then of the whole pasteboard.
  if (style) return;
  changed = true;
  UpdateNeeded(0, 0, -1, -1);
}

/* ----------------------------------------------------------- total size */

void nyMediaPasteboard::UpdateExtent()
{
  // The printer's context wins over the admin's while printing. With neither, the stale marks stay
  // set and the work is left to a later call. The steps below depend on their order: sizes, then
  // edges, then limits, then the report.
  nyDC *dc = print_dc ? print_dc : admin ? admin->GetDC(nullptr, nullptr) : nullptr;
  if (!dc) return;
  if (all_sizes_stale) {
    for (nySnipLocation *loc = first_made; loc; loc = loc->made_next) {
      loc->snip->SizeCacheInvalid();
      NeedMeasure(loc);
    }
    all_sizes_stale = false;
  }
  while (first_unmeasured) MeasureLocation(first_unmeasured, dc);
  if (edges_stale) {
    // Starting from 0 gives an empty pasteboard no extent, and a box ending at 98 an edge of 100.
    float w = 0, h = 0;
    for (nySnipLocation *loc = first_made; loc; loc = loc->made_next) {
      // Two units beyond every box keep its handles inside.
      w = max_of(w, loc->r + 2);
      h = max_of(h, loc->b + 2);
    }
    edge_right = w;
    edge_bottom = h;
    edges_stale = false;
    size_stale = true;
  }
  if (size_stale) {
    float w = edge_right, h = edge_bottom;
    // The maximum is applied after the minimum and so wins a conflict: a minimum of 200 with a
    // maximum of 100 gives 100.
    if (min_width > 0 && w < min_width) w = min_width;
    if (max_width > 0 && w > max_width) w = max_width;
    if (min_height > 0 && h < min_height) h = min_height;
    if (max_height > 0 && h > max_height) h = max_height;
    total_width = w;
    total_height = h;
    size_stale = false;
  }
  // keep_size holds back the report, and printing never makes one. The new size is stored before
  // the admin is told, so a nested call finds no difference and does not report again.
  if (!keep_size && admin && !print_dc && (total_width != real_width || total_height != real_height)) {
    real_width = total_width;
    real_height = total_height;
    admin->Resized(false);
  }
}

void nyMediaPasteboard::GetExtent(float *w, float *h)
{
  // Gives the size last reported to the admin, which may lag behind the total while keep_size is
  // set.
  UpdateExtent();
  if (w) *w = real_width;
  if (h) *h = real_height;
}

void nyMediaPasteboard::SizeCacheInvalid() { all_sizes_stale = size_stale = true; }

/* A negative limit is none (kept as -1); a limit of 0 limits nothing. */
void nyMediaPasteboard::SetLimit(float *limit, float v)
{
  *limit = v < 0 ? -1 : v;
  size_stale = true;
  UpdateNeeded(0, 0, -1, -1);
}

void nyMediaPasteboard::SetMinWidth(float w) { SetLimit(&min_width, w); }

void nyMediaPasteboard::SetMaxWidth(float w) { SetLimit(&max_width, w); }

void nyMediaPasteboard::SetMinHeight(float h) { SetLimit(&min_height, h); }

void nyMediaPasteboard::SetMaxHeight(float h) { SetLimit(&max_height, h); }

/* ------------------------------------------------------------- scrolling */

bool nyMediaPasteboard::ScrollTo(nySnip *snip, float, float, float, float, bool refresh, int)
{
  // Never scrolls, hence the false result; with refresh it only has the snip's area redrawn.
  nySnipLocation *loc = LocationOf(snip);
  if (refresh && loc) RedrawLocation(loc);
  return false;
}

float nyMediaPasteboard::ScrollLineLocation(int line) { return line * scroll_step; }

// Rounds up so that a partial last line counts: with a step of 10, a height of 100 gives 10 lines
// and 101 gives 11.
int nyMediaPasteboard::NumScrollLines() { return static_cast<int>((real_height + scroll_step - 1) / scroll_step); }

int nyMediaPasteboard::FindScrollLine(float y) { return static_cast<int>(y / scroll_step); }

void nyMediaPasteboard::SetScrollStep(float step)
{
  // A step must be positive: lines are found by dividing by it.
  if (step <= 0 || step == scroll_step) return;
  scroll_step = step;
  // The number of lines depends on the step, so the admin is told although the extent is the same.
  if (admin) admin->Resized(true);
}

/* --------------------------------------------------------------- drawing */

void nyMediaPasteboard::DrawHandles(nyDC *dc, nySnipLocation *loc, float dx, float dy)
{
  // Three columns and three rows without the middle give the eight handles. A handle at 10 starts
  // at 8 and is 5 units wide, which is the margin RedrawLocation allows for.
  const float xs[3] = {loc->x, loc->hm, loc->r}, ys[3] = {loc->y, loc->vm, loc->b};
  for (int col = 0; col < 3; col++)
    for (int row = 0; row < 3; row++)
      if (col != 1 || row != 1) dc->DrawRectangle(xs[col] - 2 + dx, ys[row] - 2 + dy, 5, 5);
}

void nyMediaPasteboard::Draw(nyDC *dc, float dx, float dy, float left, float top, float right, float bottom,
                             int caret_mode)
{
  if (!admin && !print_dc) return;
  // The former value is put back at the end rather than 0, since a drawing may start while a
  // hook's lock is held.
  int saved_lock = hook_lock;
  hook_lock = -1;
  nyPasteboardDrawing *d = nyThePasteboardDrawing();
  nyPen *pen = dc->GetPen();
  nyBrush *brush = dc->GetBrush();
  if (!printing) {
    dc->SetBrush(d->white_brush);
    dc->SetPen(d->clear_pen);
    dc->DrawRectangle(left + dx, top + dy, right - left, bottom - top);
    if (pen) dc->SetPen(pen);
    if (brush) dc->SetBrush(brush);
  }
  // When a snip owns the caret, only that snip is told the caret mode; OnPaint gets 0.
  int paint_caret = caret_snip ? 0 : caret_mode;
  OnPaint(true, dc, left, top, right, bottom, dx, dy, paint_caret);
  nyStyle *current = nullptr;
  // Goes from the back to the front, so that nearer snips paint over those behind them.
  for (nySnip *s = last_snip; s; s = s->prev) {
    nySnipLocation *loc = LocationOf(s);
    if (!loc) continue;
    // The visibility test below needs the right and bottom edges, so a missing size is asked
    // first.
    if (loc->needs_resize) MeasureLocation(loc, dc);
    if (loc->x > right || loc->r < left || loc->y > bottom || loc->b < top) continue;
    if (s->style) {
      s->style->SwitchTo(dc, current);
      current = s->style;
    }
    s->Draw(dc, dx + loc->x, dy + loc->y, left + dx, top + dy, right + dx, bottom + dy, dx, dy,
            s == caret_snip ? caret_mode : 0);
  }
  // Handles are drawn in a pass of their own after all the snips, so that no snip can cover them.
  bool handles = caret_mode == 2 && (flags & nyBUFFER_OWNS_CARET) && !caret_snip && selection_visible && !printing;
  if (handles) {
    // Taken afresh, because the styles may have changed the pen and brush since the first pair was
    // read.
    pen = dc->GetPen();
    brush = dc->GetBrush();
    dc->SetBrush(d->handle_brush);
    dc->SetPen(d->clear_pen);
    for (nySnip *s = last_snip; s; s = s->prev) {
      nySnipLocation *loc = LocationOf(s);
      if (loc && loc->selected) DrawHandles(dc, loc, dx, dy);
    }
    if (pen) dc->SetPen(pen);
    if (brush) dc->SetBrush(brush);
  }
  style_list->BasicStyle()->SwitchTo(dc, current);
  OnPaint(false, dc, left, top, right, bottom, dx, dy, paint_caret);
  hook_lock = saved_lock;
}

void nyMediaPasteboard::Refresh(float left, float top, float width, float height, int caret_mode)
{
  if (!admin || hook_lock < 0 || width <= 0 || height <= 0) return;
  ReadyOffscreen(width, height);
  float ox = 0, oy = 0;
  nyDC *dc = admin->GetDC(&ox, &oy);
  if (!dc) return;
  float right = left + width, bottom = top + height;
  // The bitmap is shared, so a refresh that starts while another one is using it draws straight to
  // the screen below.
  if (!offscreen_in_use && offscreen_bitmap && offscreen_bitmap->Ok() && offscreen_width >= width &&
      offscreen_height >= height) {
    offscreen_in_use = true;
    // With these offsets the point at left and top lands on the bitmap's origin, from where the
    // blit takes it.
    Draw(offscreen_dc, -left, -top, left, top, right, bottom, caret_mode);
    dc->Blit(left - ox, top - oy, width, height, offscreen_bitmap, 0, 0, kBlitCopy, nullptr);
    offscreen_in_use = false;
    last_offscreen_user = this;
    return;
  }
  nySavedContext saved(dc);
  // Snips that only partly overlap the area draw beyond it, which the bitmap would have cut off;
  // here the clipping must do so.
  dc->SetClippingRect(left - ox, top - oy, width, height);
  Draw(dc, -ox, -oy, left, top, right, bottom, caret_mode);
  saved.Restore();
}
