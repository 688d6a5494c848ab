/* The toolkit services behind styles and measuring. */
#include "editor/toolkit_glue.h"

#include <cstdlib>

#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/application.h"

// Passes the editor's requests for colours, fonts, pens and brushes on to the toolkit's shared
// lists, and parses integer settings. Colour lookup and settings reading answer null or false
// while the colour database or the application object does not exist; the font, pen and brush
// lookups go straight through nyStock, so its lists must be set up before they are called.
nyColour *nyFindColour(const char *name) {
  return name && nyStock.colour_database ? nyStock.colour_database->FindColor(name) : nullptr;
}

nyColour *nyNewColour(int r, int g, int b) { return new nyColour(r, g, b); }

void nyColourGet(nyColour *c, unsigned char *r, unsigned char *g, unsigned char *b) { c->Get(r, g, b); }

void nyColourSet(nyColour *c, int r, int g, int b) { c->Set(r, g, b); }

// The braces fill nyFontSpec by position, so this order must match its fields.
nyFontSpec nyFontSpecOf(nyFont *f) {
  return {f->GetPointSize(), f->GetFontId(), f->GetFamily(), f->GetStyle(), f->GetWeight(), f->GetUnderlined() != 0};
}

const char *nyFontFace(nyFont *f) { return f->GetFace(); }

nyFont *nyFindFont(int size, int id, int style, int weight, bool underlined) {
  return nyStock.font_list->FindOrCreateFont(size, id, style, weight, underlined);
}

int nyFontIdForFace(const char *face, int family) { return nyStock.font_directory->FindOrCreateFontId(face, family); }

int nyFontIdFamily(int id) { return nyStock.font_directory->GetFamily(id); }

nyPen *nyFindPen(nyColour *c, float width, int style) { return nyStock.pen_list->FindOrCreatePen(c, width, style); }

nyBrush *nyFindBrush(nyColour *c, int style) { return nyStock.brush_list->FindOrCreateBrush(c, style); }

/* An empty text counts as absent, as does a file that is not there. */
bool nyReadSettingInt(const char *key, int *value) {
  if (!nyTheApp) return false;
  char *text = nullptr;
  if (!nyGetResource(nyTheApp->GetAppName(), key, &text) || !text || !*text) return false;
  char *end = nullptr;
  // Parsing stops at the first character that does not fit: "12pt" gives 12, while "abc" leaves
  // end at text, so the call fails and *value keeps its old content.
  long n = strtol(text, &end, 10);
  if (end == text) return false;
  *value = (int)n;
  return true;
}
