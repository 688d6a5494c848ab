/* Printing a pasteboard: the plane cut into pages of the context's size
   within the editor margins of the current print setup, counted across
   then down, each page drawn without background or caret. */
#include <cmath>

#include "editor/media_pasteboard.h"
#include "editor/media_print.h"
#include "toolkit/draw/dc.h"

namespace {

struct PageGrid {
  float page_w, page_h;  // the whole page
  float room_w, room_h;  // within the margins
  float margin_x, margin_y;
  int across, down;
};

PageGrid grid_of(nyDC *dc, float total_w, float total_h) {
  nyPrintPage page = nyPrintPageOf(dc);
  PageGrid g{page.width, page.height, 0, 0, page.margin_x, page.margin_y, 0, 0};
  g.room_w = g.page_w - 2 * g.margin_x;
  g.room_h = g.page_h - 2 * g.margin_y;
  if (g.room_w > 0 && g.room_h > 0) {
    g.across = static_cast<int>(std::ceil(total_w / g.room_w));
    g.down = static_cast<int>(std::ceil(total_h / g.room_h));
  }
  return g;
}

}  // namespace

void *nyMediaPasteboard::BeginPrint(nyDC *, bool) {
  SizeCacheInvalid();
  return nullptr;
}

void nyMediaPasteboard::EndPrint(nyDC *, void *) {
  SizeCacheInvalid();
  UpdateNeeded(0, 0, -1, -1);
}

bool nyMediaPasteboard::HasPrintPage(nyDC *dc, int page) {
  nyDC *saved = print_dc;
  print_dc = dc;
  UpdateExtent();
  PageGrid g = grid_of(dc, total_width, total_height);
  print_dc = saved;
  return page >= 1 && page <= g.across * g.down;
}

void nyMediaPasteboard::PrintToDC(nyDC *dc, int page) {
  nyDC *saved = print_dc;
  print_dc = dc;
  printing = true;
  UpdateExtent();
  PageGrid g = grid_of(dc, total_width, total_height);
  int count = g.across * g.down;
  bool all = page < 0;
  int first = all ? 1 : page, last = all ? count : page;
  for (int p = first; p >= 1 && p <= last && p <= count; p++) {
    if (all) dc->StartPage();
    float left = ((p - 1) % g.across) * g.room_w, top = ((p - 1) / g.across) * g.room_h;
    // Zero-length lines at the corners make the page's extent the whole page.
    dc->DrawLine(0.0f, 0.0f, 0.0f, 0.0f);
    dc->DrawLine(g.page_w, g.page_h, g.page_w, g.page_h);
    nyRegion *region = dc->GetClippingRegion();
    dc->SetClippingRect(g.margin_x, g.margin_y, g.room_w, g.room_h);
    Draw(dc, g.margin_x - left, g.margin_y - top, left, top, left + g.room_w, top + g.room_h, 0);
    dc->SetClippingRegion(region);
    if (all) dc->EndPage();
  }
  printing = false;
  print_dc = saved;
}
