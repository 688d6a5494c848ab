// The pen, brush and font lists.
#include "toolkit/draw/drawing_lists.h"

#include "toolkit/draw/brush.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/stock.h"

namespace {

// Appends the object and makes its entry weak.
void add_weakly(nyChildList *list, nyObject *object) {
  list->Append(object);
  list->Show(object, -1);
}

// Calls found(object) for each live entry until it answers true; the
// object it stopped at, or null.
template <typename T, typename Pred>
T *find_entry(nyChildList *list, Pred found) {
  for (nyChildNode *node = list->NextNode(nullptr); node; node = list->NextNode(node)) {
    T *object = static_cast<T *>(node->Data());
    // A weak entry whose object was collected answers null here. The null test must come first,
    // because the predicates below read the object's fields at once.
    if (object && found(object)) return object;
  }
  return nullptr;
}

}  // namespace

nyPenList::nyPenList() : nyObject(false), entries_(new nyChildList()) {}

nyPen *nyPenList::FindOrCreatePen(const nyColour *colour, float width, int style) {
  if (!colour) return nullptr;
  // The width is compared exactly, so 1 and 1.5 give two pens. The colour is compared by RGB, so
  // two distinct colour objects of equal RGB share one pen.
  nyPen *pen = find_entry<nyPen>(entries_, [&](nyPen *p) {
    return p->width == width && p->style == style && p->colour->SameRGB(colour);
  });
  if (pen) return pen;
  pen = new nyPen(colour, width, style);
  // Raised once, when the pen is made, and not again when a later search finds it: the count marks
  // the pen as shared and does not count its callers.
  pen->lock_count++;
  add_weakly(entries_, pen);
  return pen;
}

nyPen *nyPenList::FindOrCreatePen(const char *colour_name, float width, int style) {
  // When the database answers null, so does this method. Otherwise the search goes by the colour
  // found, so a name and an equal nyColour lead to the same pen.
  nyColour *colour = nyStock.colour_database->FindColor(colour_name);
  return colour ? FindOrCreatePen(colour, width, style) : nullptr;
}

nyBrushList::nyBrushList() : nyObject(false), entries_(new nyChildList()) {}

nyBrush *nyBrushList::FindOrCreateBrush(const nyColour *colour, int style) {
  if (!colour) return nullptr;
  nyBrush *brush =
      find_entry<nyBrush>(entries_, [&](nyBrush *b) { return b->style == style && b->colour->SameRGB(colour); });
  if (brush) return brush;
  brush = new nyBrush(colour, style);
  brush->lock_count++;
  add_weakly(entries_, brush);
  return brush;
}

nyBrush *nyBrushList::FindOrCreateBrush(const char *colour_name, int style) {
  nyColour *colour = nyStock.colour_database->FindColor(colour_name);
  return colour ? FindOrCreateBrush(colour, style) : nullptr;
}

nyFontList::nyFontList() : nyObject(false), entries_(new nyChildList()) {}

nyFont *nyFontList::FindOrCreateFont(int size, int font_id, int style, int weight, int underlined) {
  // The family is not compared, because nyFont derives it from font_id through the directory.
  nyFont *font = find_entry<nyFont>(entries_, [&](nyFont *f) {
    return f->point_size == size && f->style == style && f->weight == weight && f->font_id == font_id &&
           f->underlined == underlined;
  });
  if (font) return font;
  font = new nyFont(size, font_id, style, weight, underlined);
  // Unlike pens and brushes, fonts are handed out without raising a lock count.
  add_weakly(entries_, font);
  return font;
}

nyFont *nyFontList::FindOrCreateFont(int size, const char *face, int family, int style, int weight, int underlined) {
  int id = nyStock.font_directory->FindOrCreateFontId(face, family);
  return FindOrCreateFont(size, id, style, weight, underlined);
}
