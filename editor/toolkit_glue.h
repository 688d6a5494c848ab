/* The toolkit services the editor engine uses for styles and text
   measuring, gathered in one place: colours and the colour database,
   the font, pen and brush lists, the font name directory and settings. */
#ifndef EDITOR_TOOLKIT_GLUE_H
#define EDITOR_TOOLKIT_GLUE_H

class nyColour;
class nyFont;
class nyPen;
class nyBrush;

nyColour *nyFindColour(const char *name);  // the database's own object, or null
nyColour *nyNewColour(int r, int g, int b);
void nyColourGet(nyColour *c, unsigned char *r, unsigned char *g, unsigned char *b);
void nyColourSet(nyColour *c, int r, int g, int b);

struct nyFontSpec {
  int size, id, family, style, weight;
  bool underlined;
};
nyFontSpec nyFontSpecOf(nyFont *f);
const char *nyFontFace(nyFont *f);
/* The font list's font for these values (id is the font identifier). */
nyFont *nyFindFont(int size, int id, int style, int weight, bool underlined);
int nyFontIdForFace(const char *face, int family);
int nyFontIdFamily(int id);

nyPen *nyFindPen(nyColour *c, float width, int style);
nyBrush *nyFindBrush(nyColour *c, int style);

/* The integer key of the application's section of the settings file. */
bool nyReadSettingInt(const char *key, int *value);

#endif
