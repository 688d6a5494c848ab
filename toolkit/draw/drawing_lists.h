// The pen, brush and font lists: find-or-create tables that share equal
// objects. Entries hold their objects weakly, so an object nothing else
// uses is collected and its entry disappears at the next search.
#ifndef TOOLKIT_DRAW_DRAWING_LISTS_H
#define TOOLKIT_DRAW_DRAWING_LISTS_H

#include "toolkit/draw/object.h"

class nyBrush;
class nyChildList;
class nyColour;
class nyFont;
class nyPen;

// Pens and brushes handed out are locked (lock count raised by one) so
// that no holder can change them under the others.
class nyPenList : public nyObject {
 public:
  nyPenList();
  nyPen *FindOrCreatePen(const nyColour *colour, float width, int style);
  nyPen *FindOrCreatePen(const char *colour_name, float width, int style);

 private:
  nyChildList *entries_;
};

class nyBrushList : public nyObject {
 public:
  nyBrushList();
  nyBrush *FindOrCreateBrush(const nyColour *colour, int style);
  nyBrush *FindOrCreateBrush(const char *colour_name, int style);

 private:
  nyChildList *entries_;
};

class nyFontList : public nyObject {
 public:
  nyFontList();
  nyFont *FindOrCreateFont(int point_size, int font_id, int style, int weight, int underlined);
  nyFont *FindOrCreateFont(int point_size, const char *face, int family, int style, int weight, int underlined);

 private:
  nyChildList *entries_;
};

#endif
