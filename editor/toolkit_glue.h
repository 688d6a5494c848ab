/* The toolkit services the editor engine uses for styles and text
   measuring, gathered in one place: colours and the colour database,
   the font, pen and brush lists, the font name directory and settings. */
#ifndef EDITOR_TOOLKIT_GLUE_H
#define EDITOR_TOOLKIT_GLUE_H

class nyColour;
class nyFont;
class nyPen;
class nyBrush;

nyColour *ny_find_colour(const char *name);  // the database's own object, or null
nyColour *ny_new_colour(int r, int g, int b);
void ny_colour_get(nyColour *c, unsigned char *r, unsigned char *g, unsigned char *b);
void ny_colour_set(nyColour *c, int r, int g, int b);

struct nyFontSpec {
  int size, id, family, style, weight;
  bool underlined;
};
nyFontSpec ny_font_spec(nyFont *f);
const char *ny_font_face(nyFont *f);
/* The font list's font for these values (id is the font identifier). */
nyFont *ny_find_font(int size, int id, int style, int weight, bool underlined);
int ny_font_id_for_face(const char *face, int family);
int ny_font_id_family(int id);

nyPen *ny_find_pen(nyColour *c, float width, int style);
nyBrush *ny_find_brush(nyColour *c, int style);

/* The integer key of the application's section of the settings file. */
bool ny_read_setting_int(const char *key, int *value);

#endif
