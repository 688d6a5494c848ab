// The toolkit's stock drawing objects and shared tables, made once at
// start: the font name directory, the colour database, the pen, brush and
// font lists, and the stock fonts, pens, brushes, colours and cursors that
// contexts and windows use as defaults.
#ifndef TOOLKIT_DRAW_STOCK_H
#define TOOLKIT_DRAW_STOCK_H

class nyBrush;
class nyBrushList;
class nyColorDatabase;
class nyColour;
class nyCursor;
class nyFont;
class nyFontList;
class nyFontNameDirectory;
class nyList;
class nyPen;
class nyPenList;

// Every field is a collected pointer; the whole record is a registered
// collector root from the first init call on. The white and black solid
// pens and brushes are locked.
struct nyStockObjects {
  nyFontNameDirectory *font_directory;
  nyColorDatabase *colour_database;
  nyPenList *pen_list;
  nyBrushList *brush_list;
  nyFontList *font_list;
  nyList *gdi_list;  // deletes its elements with itself

  nyFont *normal_font, *small_font, *italic_font, *swiss_font;

  nyPen *red_pen, *cyan_pen, *green_pen, *black_pen, *white_pen, *transparent_pen, *black_dashed_pen, *grey_pen,
      *medium_grey_pen, *light_grey_pen;

  nyBrush *blue_brush, *green_brush, *white_brush, *black_brush, *transparent_brush, *cyan_brush, *red_brush,
      *grey_brush, *medium_grey_brush, *light_grey_brush;

  nyColour *black, *white, *red, *blue, *green, *cyan, *light_grey;

  nyCursor *standard_cursor, *hourglass_cursor, *cross_cursor, *ibeam_cursor;
};

extern nyStockObjects nyStock;

// The start-up calls these in this order.
void nyInitFontNameDirectory();
void nyInitColourDatabase();
void nyInitStockObjects();
// Destroys the stock colours and cursors, the lists and the database.
void nyCleanupStockObjects();

#endif
