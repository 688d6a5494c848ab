// Fonts: the portable description (size, family, font identifier, style,
// weight, underline) and the native fonts made from it, one for screen
// contexts and one for printer contexts.
#ifndef TOOLKIT_DRAW_FONT_H
#define TOOLKIT_DRAW_FONT_H

#include <windows.h>

#include "toolkit/draw/object.h"

// Family, weight and style numbers shared by the drawing code.
enum {
  nyDEFAULT = 70,
  nyDECORATIVE = 71,
  nyROMAN = 72,
  nySCRIPT = 73,
  nySWISS = 74,
  nyMODERN = 75,
  nyTELETYPE = 76,
  nySYSTEM = 77,
  nySYMBOL = 78,
  nyNORMAL = 90,
  nyLIGHT = 91,
  nyBOLD = 92,
  nyITALIC = 93,
  nySLANT = 94,
};

class nyFontBase : public nyObject {
 public:
  int point_size = 12;
  int family = nyDEFAULT;
  int font_id = nyDEFAULT;  // an identifier of the font name directory
  int style = nyNORMAL;
  int weight = nyNORMAL;
  int underlined = 0;

  nyFontBase();
  int GetPointSize() const { return point_size; }
  int GetFamily() const { return family; }
  int GetFontId() const { return font_id; }
  int GetStyle() const { return style; }
  int GetWeight() const { return weight; }
  int GetUnderlined() const { return underlined; }
  // The texts "nySWISS", "nyITALIC", "nyBOLD" and their kin.
  const char *GetFamilyString() const;
  const char *GetStyleString() const;
  const char *GetWeightString() const;
};

// The two native fonts are made on first use and live until the font is
// destroyed; the screen font is made for the first screen context that
// asks, whatever its resolution.
class nyFont : public nyFontBase {
 public:
  nyFont();
  // The identifier is the family argument; the family is the directory's.
  nyFont(int point_size, int font_id, int style, int weight, int underlined);
  // The identifier comes from the directory for (face, family).
  nyFont(int point_size, const char *face, int family, int style, int weight, int underlined);
  ~nyFont() override;

  // Null for the families 71 to 78; otherwise the directory's face.
  const char *GetFace() const;
  HFONT GetInternalFont(HDC dc, int screen_font);

 private:
  HFONT screen_font_ = nullptr;
  HFONT printer_font_ = nullptr;
};

#endif
