/* The colour and font dialogs. */
#include "runtime/user_dialogs.h"

#include <commdlg.h>
#include <string.h>

#include "scheme.h"
#include "toolkit/draw/font.h"
#include "toolkit/windows/modal_dialog.h"

namespace {

/* Kept for the colour dialog from one call to the next. */
COLORREF custom_colours[16];

// Runs as the callback of nyRunModalDialog, so the owner is only known here and is filled in just
// before the dialog opens.
int choose_colour(void *record, HWND owner) {
  ((CHOOSECOLORA *)record)->hwndOwner = owner;
  return ChooseColorA((CHOOSECOLORA *)record);
}

int choose_font(void *record, HWND owner) {
  ((CHOOSEFONTA *)record)->hwndOwner = owner;
  return ChooseFontA((CHOOSEFONTA *)record);
}

// These values share the byte layout that chosen_font decodes: 0x31 for nyMODERN becomes 0x30 once
// the low two bits are masked off. An unlisted family gives 0, which comes back as nySWISS.
int pitch_and_family(int family) {
  switch (family) {
    case nyDECORATIVE: return 0x50;
    case nyROMAN: return 0x10;
    case nySCRIPT: return 0x40;
    case nySWISS: return 0x20;
    case nyMODERN: return 0x31;
    default: return 0;
  }
}

/* The dialog's records live in collector memory, not on this thread's
   stack, which a thread switch may copy away while the dialog runs. */
struct ColourCall {
  CHOOSECOLORA record;
};
struct FontCall {
  CHOOSEFONTA record;
  LOGFONTA font;
};

}  // namespace

void fill_colour_record(const ColourChoice &in, CHOOSECOLORA *record, COLORREF *custom) {
  memset(record, 0, sizeof *record);
  record->lStructSize = sizeof *record;
  record->lpCustColors = custom;
  // Without a given colour the zeroed record has no CC_RGBINIT, so the dialog starts from black.
  if (in.given) {
    record->rgbResult = RGB(in.red, in.green, in.blue);
    record->Flags = CC_RGBINIT;
  }
}

void fill_font_record(const FontChoice *in, CHOOSEFONTA *record, LOGFONTA *font) {
  memset(font, 0, sizeof *font);
  memset(record, 0, sizeof *record);
  font->lfWeight = 400;
  font->lfCharSet = 255;
  record->iPointSize = 100;
  if (in) {
    // Copying one byte less than the zeroed array holds keeps the terminator; a longer face name
    // is cut.
    strncpy(font->lfFaceName, in->face, sizeof font->lfFaceName - 1);
    font->lfWeight = in->weight == nyLIGHT ? 300 : in->weight == nyBOLD ? 700 : 400;
    font->lfItalic = in->style == nyITALIC || in->style == nySLANT;
    font->lfUnderline = in->underlined;
    font->lfPitchAndFamily = (BYTE)pitch_and_family(in->family);
    // The record counts tenths of a point, so 12 points is stored as 120.
    record->iPointSize = in->point_size * 10;
    /* the dialog starts from the height, not from iPointSize */
    HDC screen = GetDC(nullptr);
    // A negative height asks for character height without internal leading: 12 points at 96 dots
    // per inch gives -16.
    font->lfHeight = -MulDiv(in->point_size, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
  }
  record->lStructSize = sizeof *record;
  record->lpLogFont = font;
  record->Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
}

FontChoice chosen_font(const LOGFONTA &font, int tenths) {
  FontChoice c = {};
  // Integer division drops a fraction of a point, so 105 tenths becomes 10.
  c.point_size = tenths / 10;
  switch (font.lfPitchAndFamily & ~3) {
    case 0x10: c.family = nyROMAN; break;
    case 0x30: c.family = nyMODERN; break;
    case 0x40: c.family = nySCRIPT; break;
    case 0x50: c.family = nyDECORATIVE; break;
    default: c.family = nySWISS;
  }
  // Only exactly 300 and 700 map to light and bold; a weight such as 600 comes back as nyNORMAL.
  c.weight = font.lfWeight == 300 ? nyLIGHT : font.lfWeight == 700 ? nyBOLD : nyNORMAL;
  c.style = font.lfItalic ? nyITALIC : nyNORMAL;
  c.underlined = font.lfUnderline != 0;
  strncpy(c.face, font.lfFaceName, sizeof c.face - 1);
  return c;
}

bool ask_user_colour(const ColourChoice &in, ColourChoice *out) {
  // This memory is not cleared on allocation, so the fill function must zero the record before the
  // dialog reads it.
  ColourCall *call = (ColourCall *)GC_alloc_ptrfree(sizeof(ColourCall));
  fill_colour_record(in, &call->record, custom_colours);
  if (!nyRunModalDialog(choose_colour, &call->record)) return false;
  COLORREF c = call->record.rgbResult;
  *out = {true, GetRValue(c), GetGValue(c), GetBValue(c)};
  return true;
}

bool ask_user_font(const FontChoice *in, FontChoice *out) {
  // The record points at the font in the same block, so keeping the block alive keeps both, though
  // the collector does not trace pointers inside it.
  FontCall *call = (FontCall *)GC_alloc_ptrfree(sizeof(FontCall));
  fill_font_record(in, &call->record, &call->font);
  // When the dialog yields no choice, the caller's output stays untouched.
  if (!nyRunModalDialog(choose_font, &call->record)) return false;
  *out = chosen_font(call->font, call->record.iPointSize);
  return true;
}
