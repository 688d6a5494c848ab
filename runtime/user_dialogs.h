/* The colour and font dialogs of get-color-from-user and
   get-font-from-user: the platform's ChooseColor and ChooseFont, run by
   the toolkit's modal-dialog runner so that other eventspaces go on. */
#ifndef RUNTIME_USER_DIALOGS_H
#define RUNTIME_USER_DIALOGS_H

#include <windows.h>

struct ColourChoice {
  bool given; /* the dialog starts from red, green, blue */
  unsigned char red, green, blue;
};

/* A font by the toolkit's numbers (family 70-78, style and weight 90-94). */
struct FontChoice {
  int point_size;
  int family, style, weight;
  bool underlined;
  char face[32]; /* empty: the font is chosen by family */
};

/* The dialog records as the dialogs get them, from the given colour or
   font (null: none given). */
void fill_colour_record(const ColourChoice &in, CHOOSECOLORA *record, COLORREF *custom_colours);
void fill_font_record(const FontChoice *in, CHOOSEFONTA *record, LOGFONTA *font);
/* The font a confirmed font dialog chose. */
FontChoice chosen_font(const LOGFONTA &font, int tenths_of_points);

/* Each shows its dialog without an owner; false when it was cancelled. */
bool ask_user_colour(const ColourChoice &in, ColourChoice *out);
bool ask_user_font(const FontChoice *in, FontChoice *out);

#endif
