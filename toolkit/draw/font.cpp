// Fonts and their native fonts.
#include "toolkit/draw/font.h"

#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/stock.h"
#include "toolkit/runtime_services.h"

namespace {


// The part of a CreateFont request that stays the same while GetInternalFont tries one face name
// after another.
struct FontRequest {
  int weight;
  BYTE italic, underline, family;
};

FontRequest request_of(const nyFontBase *f) {
  int weight = f->weight == nyNORMAL  ? FW_NORMAL
               : f->weight == nyLIGHT ? FW_LIGHT
               : f->weight == nyBOLD  ? FW_BOLD
                                      : FW_DONTCARE;
  // Italic and slant become the same native flag; they differ only in the face name the directory
  // may give for each.
  BYTE italic = f->style == nyITALIC || f->style == nySLANT;
  // nySYSTEM, nyDEFAULT and unknown numbers end up as FF_SWISS, like nySWISS itself.
  BYTE family = f->family == nyDECORATIVE                                                     ? FF_DECORATIVE
                : f->family == nyROMAN                                                        ? FF_ROMAN
                : f->family == nySCRIPT                                                       ? FF_SCRIPT
                : (f->family == nyMODERN || f->family == nyTELETYPE || f->family == nySYMBOL) ? FF_MODERN
                                                                                              : FF_SWISS;
  return {weight, italic, (BYTE)(f->underlined ? 1 : 0), family};
}

HFONT make_font(int height, const char *face, const FontRequest &r) {
  // A negative height asks GDI for the character height without internal leading, not the cell
  // height. With a null face GDI picks a font from the other attributes.
  return CreateFontA(-height, 0, 0, 0, r.weight, r.italic, r.underline, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, r.family, face && *face ? face : nullptr);
}

}  // namespace

nyFontBase::nyFontBase() { type_number = nyTYPE_FONT; }

const char *nyFontBase::GetFamilyString() const {
  switch (family) {
    case nyDECORATIVE: return "nyDECORATIVE";
    case nyROMAN: return "nyROMAN";
    case nySCRIPT: return "nySCRIPT";
    case nySWISS: return "nySWISS";
    case nyMODERN: return "nyMODERN";
    case nyTELETYPE: return "nyTELETYPE";
    case nySYSTEM: return "nySYSTEM";
    case nySYMBOL: return "nySYMBOL";
    default: return "nyDEFAULT";
  }
}

const char *nyFontBase::GetStyleString() const {
  return style == nyITALIC ? "nyITALIC" : style == nySLANT ? "nySLANT" : "nyNORMAL";
}

const char *nyFontBase::GetWeightString() const {
  return weight == nyLIGHT ? "nyLIGHT" : weight == nyBOLD ? "nyBOLD" : "nyNORMAL";
}

nyFont::nyFont() {}

nyFont::nyFont(int size, int id, int style_, int weight_, int underlined_) {
  point_size = size;
  font_id = id;
  // This constructor works without a directory and then uses nyDEFAULT; the one taking a face name
  // needs the directory to exist.
  family = nyStock.font_directory ? nyStock.font_directory->GetFamily(id) : nyDEFAULT;
  style = style_;
  weight = weight_;
  underlined = underlined_;
}

nyFont::nyFont(int size, const char *face, int family_, int style_, int weight_, int underlined_) {
  point_size = size;
  family = family_;
  font_id = nyStock.font_directory->FindOrCreateFontId(face, family_);
  style = style_;
  weight = weight_;
  underlined = underlined_;
}

nyFont::~nyFont() {
  if (screen_font_) delete_gdi_object(screen_font_);
  if (printer_font_) delete_gdi_object(printer_font_);
  screen_font_ = printer_font_ = nullptr;
}

const char *nyFont::GetFace() const {
  // The range test relies on the family numbers being contiguous in the enum. nyDEFAULT (70) lies
  // outside it and goes to the directory.
  if (family >= nyDECORATIVE && family <= nySYMBOL) return nullptr;
  return nyStock.font_directory->GetFaceName(font_id);
}

HFONT nyFont::GetInternalFont(HDC dc, int screen_font) {
  HFONT *cache = screen_font ? &screen_font_ : &printer_font_;
  if (*cache) return *cache;
  // Screen sizes go from points to pixels, multiplying before the integer division: 12 points at
  // 96 dpi give 96 * 12 / 72 = 16. Printer fonts use the point size as the height unchanged. Since
  // the result is cached, later changes to point_size have no effect on it.
  int height = screen_font ? GetDeviceCaps(dc, LOGPIXELSY) * point_size / 72 : point_size;
  nyFontNameDirectory *dir = nyStock.font_directory;
  FontRequest request = request_of(this);
  HFONT font = make_font(height, dir->GetScreenName(font_id, weight, style), request);
  // The family number serves as an identifier here, which works because InitializeStandard
  // registers each family under its own number. If this fails too, a plain 12-unit font without a
  // face name is the last resort.
  if (!font) font = make_font(height, dir->GetScreenName(family, weight, style), request);
  if (!font) font = make_font(12, nullptr, {FW_NORMAL, 0, 0, FF_SWISS});
  register_gdi_object(font);
  *cache = font;
  return font;
}
