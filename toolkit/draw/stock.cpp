// Making and destroying the stock objects.
#include "toolkit/draw/stock.h"

#include "gc.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/pen.h"

// Builds the toolkit's shared drawing objects into one global record and later destroys part of
// them. Each init function first makes the record known to the collector, then returns at once if
// its own marker field is already set, so a repeated call makes nothing new. The font directory
// and the colour database have their own init functions, which run at start-up before the fonts
// and the pens, brushes and colours made by name.
nyStockObjects nyStock;

namespace {

// All three init functions call this before they store anything, since whichever runs first must
// have the record registered; the flag keeps it to one registration.
void register_root() {
  static bool registered = false;
  if (registered) return;
  GC_add_root(nyStock);
  registered = true;
}

// Stock medium grey: halfway between black and white.
constexpr unsigned char kMediumGrey = 128;

nyPen* stock_pen(const char* name, int style = nySOLID) { return new nyPen(name, 0, style); }
nyBrush* stock_brush(const char* name, int style = nySOLID) { return new nyBrush(name, style); }

}  // namespace

void nyInitFontNameDirectory() {
  register_root();
  if (nyStock.font_directory) return;
  nyStock.font_directory = new nyFontNameDirectory();
  // The pointer is stored before the fill, so code run from here already finds the directory in
  // nyStock.
  nyStock.font_directory->InitializeStandard();
}

void nyInitColourDatabase() {
  register_root();
  if (nyStock.colour_database) return;
  nyStock.colour_database = new nyColorDatabase();
  nyStock.colour_database->Fill();
}

void nyInitStockObjects() {
  register_root();
  // The pen list stands for the whole set: while it exists, none of the objects below is made
  // again.
  if (nyStock.pen_list) return;
  nyStockObjects& s = nyStock;
  s.brush_list = new nyBrushList();
  s.pen_list = new nyPenList();
  s.font_list = new nyFontList();
  s.gdi_list = new nyList();
  s.gdi_list->DeleteContents(true);

  s.normal_font = new nyFont(12, nySYSTEM, nyNORMAL, nyNORMAL, 0);
  s.small_font = new nyFont(10, nySWISS, nyNORMAL, nyNORMAL, 0);
  s.italic_font = new nyFont(12, nyROMAN, nyITALIC, nyNORMAL, 0);
  s.swiss_font = new nyFont(12, nySWISS, nyNORMAL, nyNORMAL, 0);

  // A temporary, used as the source of the medium grey pen and brush and deleted once both exist.
  nyColour* medium_grey = new nyColour(kMediumGrey, kMediumGrey, kMediumGrey);
  s.red_pen = stock_pen("RED");
  s.cyan_pen = stock_pen("CYAN");
  s.green_pen = stock_pen("GREEN");
  s.black_pen = stock_pen("BLACK");
  s.white_pen = stock_pen("WHITE");
  s.transparent_pen = stock_pen("BLACK", nyTRANSPARENT);
  s.black_dashed_pen = stock_pen("BLACK", nySHORT_DASH);
  s.grey_pen = stock_pen("GRAY");
  s.medium_grey_pen = new nyPen(medium_grey, 0, nySOLID);
  s.light_grey_pen = stock_pen("LIGHT GRAY");
  // Only the solid pair is locked here; the transparent and dashed pens, though also made from
  // "BLACK", keep the count their constructor gave them.
  s.white_pen->lock_count = s.black_pen->lock_count = 1;

  s.blue_brush = stock_brush("BLUE");
  s.green_brush = stock_brush("GREEN");
  s.white_brush = stock_brush("WHITE");
  s.black_brush = stock_brush("BLACK");
  s.transparent_brush = stock_brush("BLACK", nyTRANSPARENT);
  s.cyan_brush = stock_brush("CYAN");
  s.red_brush = stock_brush("RED");
  s.grey_brush = stock_brush("GRAY");
  s.medium_grey_brush = new nyBrush(medium_grey, nySOLID);
  s.light_grey_brush = stock_brush("LIGHT GRAY");
  delete medium_grey;
  s.white_brush->lock_count = s.black_brush->lock_count = 1;

  s.black = new nyColour("BLACK");
  s.white = new nyColour("WHITE");
  s.red = new nyColour("RED");
  s.blue = new nyColour("BLUE");
  s.green = new nyColour("GREEN");
  s.cyan = new nyColour("CYAN");
  s.light_grey = new nyColour("LIGHT GRAY");

  s.standard_cursor = new nyCursor(nyCURSOR_ARROW);
  s.hourglass_cursor = new nyCursor(nyCURSOR_WAIT);
  s.cross_cursor = new nyCursor(nyCURSOR_CROSS);
  s.ibeam_cursor = new nyCursor(nyCURSOR_IBEAM);
}

void nyCleanupStockObjects() {
  nyStockObjects& s = nyStock;
  // The array holds the addresses of the fields, not their values, so the loop can delete each
  // object and also clear its field in nyStock.
  nyColour** colours[] = {&s.black, &s.white, &s.red, &s.blue, &s.green, &s.cyan, &s.light_grey};
  for (nyColour** c : colours) {
    if (*c) delete *c;
    *c = nullptr;
  }
  nyCursor** cursors[] = {&s.standard_cursor, &s.hourglass_cursor, &s.cross_cursor};
  for (nyCursor** c : cursors) {
    if (*c) delete *c;
    *c = nullptr;
  }
  if (s.brush_list) delete s.brush_list;
  if (s.pen_list) delete s.pen_list;
  if (s.font_list) delete s.font_list;
  if (s.gdi_list) delete s.gdi_list;
  if (s.colour_database) delete s.colour_database;
  // Cleared fields let a second clean-up find nothing to delete, and a null pen_list lets a later
  // nyInitStockObjects build a new set.
  s.brush_list = nullptr;
  s.pen_list = nullptr;
  s.font_list = nullptr;
  s.gdi_list = nullptr;
  s.colour_database = nullptr;
}
