// The colour and font dialogs: the records they are given, the font read
// back from a confirmed dialog, and the dialogs themselves answered by a
// helper thread that presses their buttons.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include "runtime/tests/dialog_presser.h"
#include "runtime/tests/runtime_fixture.h"
#include "runtime/user_dialogs.h"
#include "toolkit/draw/font.h"

namespace {

class UserDialogs : public ::testing::Test {
 protected:
  void SetUp() override { runtime_fixture::env(); }
};

// Runs the dialog call while a helper presses the button; the helper must
// have found a dialog.
template <class F>
bool answered(int button, F call) {
  // The helper must exist before the call: the call doesn't return until the dialog is closed, and
  // the helper is what presses the button.
  DialogPresser presser(button);
  bool confirmed = call();
  EXPECT_TRUE(presser.Pressed());
  return confirmed;
}

}  // namespace

TEST_F(UserDialogs, ColourRecordStartsFromTheGivenColour) {
  COLORREF custom[16];
  CHOOSECOLORA r;
  fill_colour_record({true, 255, 0, 128}, &r, custom);
  // Nine fields of four bytes, so this holds for a 32-bit build.
  EXPECT_EQ(r.lStructSize, 36u);
  EXPECT_EQ(r.rgbResult, RGB(255, 0, 128));
  EXPECT_EQ(r.Flags, (DWORD)CC_RGBINIT);
  EXPECT_EQ(r.lpCustColors, custom);
  // Refills the same record without a starting colour: both the old colour and the init flag must
  // be gone.
  fill_colour_record({}, &r, custom);
  EXPECT_EQ(r.rgbResult, 0u);
  EXPECT_EQ(r.Flags, 0u);
}

TEST_F(UserDialogs, FontRecordFieldsFollowTheFont) {
  // The family is in the upper four bits of pitch_family, and nyMODERN also sets the fixed-pitch
  // bit, giving 0x31. Slant and italic both come out as italic 1. Sizes are in tenths of a point,
  // so 12 becomes 120.
  struct {
    FontChoice font;
    LONG weight;
    BYTE italic, underline, pitch_family;
    INT tenths;
  } cases[] = {
      {{12, nyROMAN, nyNORMAL, nyLIGHT, false, "Times"}, 300, 0, 0, 0x10, 120},
      {{9, nyMODERN, nySLANT, nyBOLD, true, ""}, 700, 1, 1, 0x31, 90},
      {{20, nyDECORATIVE, nyITALIC, nyNORMAL, false, ""}, 400, 1, 0, 0x50, 200},
      {{10, nySCRIPT, nyNORMAL, nyNORMAL, false, ""}, 400, 0, 0, 0x40, 100},
      {{10, nySWISS, nyNORMAL, nyNORMAL, false, ""}, 400, 0, 0, 0x20, 100},
      {{10, nyDEFAULT, nyNORMAL, nyNORMAL, false, ""}, 400, 0, 0, 0, 100},
      {{10, nySYSTEM, nyNORMAL, nyNORMAL, false, ""}, 400, 0, 0, 0, 100},
  };
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  for (auto &c : cases) {
    CHOOSEFONTA r;
    LOGFONTA lf;
    fill_font_record(&c.font, &r, &lf);
    EXPECT_EQ(r.lStructSize, 60u);
    // CF_SCREENFONTS (1) with CF_INITTOLOGFONTSTRUCT (0x40); the latter makes the dialog start
    // from the LOGFONT.
    EXPECT_EQ(r.Flags, 0x41u);
    EXPECT_EQ(r.lpLogFont, &lf);
    EXPECT_EQ(r.iPointSize, c.tenths);
    EXPECT_STREQ(lf.lfFaceName, c.font.face);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    EXPECT_EQ(lf.lfUnderline, c.underline);
    EXPECT_EQ(lf.lfPitchAndFamily, c.pitch_family) << c.font.family;
    EXPECT_EQ(lf.lfCharSet, 255);
    // A negative height asks for character height rather than cell height. 12 points at 96 dpi
    // give -(12 * 96 / 72) = -16.
    EXPECT_EQ(lf.lfHeight, -MulDiv(c.tenths / 10, dpi, 72));
    // The OR is 0 just when all four fields are 0.
    EXPECT_EQ(lf.lfWidth | lf.lfEscapement | lf.lfOrientation | lf.lfStrikeOut, 0);
  }
  CHOOSEFONTA r;
  LOGFONTA lf;
  // Without a font the size is 10 points and the weight normal, but the height stays 0 instead of
  // being worked out from the size.
  fill_font_record(nullptr, &r, &lf);
  EXPECT_EQ(r.iPointSize, 100);
  EXPECT_EQ(lf.lfWeight, 400);
  EXPECT_EQ(lf.lfFaceName[0], 0);
  EXPECT_EQ(lf.lfHeight | lf.lfPitchAndFamily | lf.lfItalic | lf.lfUnderline, 0);
}

TEST_F(UserDialogs, ChosenFontReadsTheLogfont) {
  // The low pitch bits don't affect the family: 0x12 still reads as nyROMAN. A record with no
  // family reads as nySWISS, and weight 600 counts as normal, not bold.
  struct {
    BYTE pitch_family;
    LONG weight;
    BYTE italic;
    int family, weight_code, style;
  } cases[] = {
      {0x12, 300, 0, nyROMAN, nyLIGHT, nyNORMAL},   {0x31, 700, 1, nyMODERN, nyBOLD, nyITALIC},
      {0x42, 400, 0, nySCRIPT, nyNORMAL, nyNORMAL}, {0x50, 600, 0, nyDECORATIVE, nyNORMAL, nyNORMAL},
      {0x22, 400, 0, nySWISS, nyNORMAL, nyNORMAL},  {0x00, 400, 0, nySWISS, nyNORMAL, nyNORMAL},
  };
  for (auto &c : cases) {
    LOGFONTA lf = {};
    lf.lfPitchAndFamily = c.pitch_family;
    lf.lfWeight = c.weight;
    lf.lfItalic = c.italic;
    lf.lfUnderline = 1;
    strcpy(lf.lfFaceName, "Tahoma");
    // The size comes in tenths of a point and the fraction is dropped: 125 gives 12.
    FontChoice f = chosen_font(lf, 125);
    EXPECT_EQ(f.point_size, 12);
    EXPECT_EQ(f.family, c.family) << (int)c.pitch_family;
    EXPECT_EQ(f.weight, c.weight_code);
    EXPECT_EQ(f.style, c.style);
    EXPECT_TRUE(f.underlined);
    EXPECT_STREQ(f.face, "Tahoma");
  }
}

TEST_F(UserDialogs, ColourDialogAnswersTheColourOrCancel) {
  ColourChoice out = {};
  EXPECT_FALSE(answered(IDCANCEL, [&] { return ask_user_colour({true, 10, 20, 30}, &out); }));
  // An assertion, because out means something only after a confirmed dialog. OK is pressed with
  // nothing changed, so the starting colour must come back.
  ASSERT_TRUE(answered(IDOK, [&] { return ask_user_colour({true, 10, 20, 30}, &out); }));
  EXPECT_EQ(out.red, 10);
  EXPECT_EQ(out.green, 20);
  EXPECT_EQ(out.blue, 30);
}

TEST_F(UserDialogs, FontDialogAnswersTheFontOrCancel) {
  FontChoice in = {14, nySWISS, nyNORMAL, nyNORMAL, false, "DejaVu Sans"}, out = {};
  EXPECT_FALSE(answered(IDCANCEL, [&] { return ask_user_font(&in, &out); }));
  ASSERT_TRUE(answered(IDOK, [&] { return ask_user_font(&in, &out); }));
  // confirmed unchanged, the dialog answers the font it was given
  EXPECT_STREQ(out.face, "DejaVu Sans");
  EXPECT_EQ(out.point_size, 14);
  EXPECT_EQ(out.weight, nyNORMAL);
  EXPECT_EQ(out.style, nyNORMAL);
  EXPECT_FALSE(out.underlined);
  // (without the effects flag the dialog offers no underline)
  FontChoice mono = {12, nyMODERN, nyITALIC, nyBOLD, false, "DejaVu Sans Mono"};
  ASSERT_TRUE(answered(IDOK, [&] { return ask_user_font(&mono, &out); }));
  EXPECT_STREQ(out.face, "DejaVu Sans Mono");
  EXPECT_EQ(out.family, nyMODERN);
  EXPECT_EQ(out.weight, nyBOLD);
  EXPECT_EQ(out.style, nyITALIC);
}
