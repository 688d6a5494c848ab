/* The font name directory with its settings keys and macros, and fonts as
   the platform makes them. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "toolkit/draw/font.h"
#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/tests/draw_fixture.h"

namespace {

/* Runs the body with standard output going into a file; answers what was
   written. */
template <typename F> std::string capture_stdout(const std::string &path, F body)
{
  // Text already buffered must leave before descriptor 1 changes, or it would be written into the
  // file.
  fflush(stdout);
  int saved = _dup(1);
  int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0600);
  // The redirection works on the descriptor, so the stdout stream itself stays as it is and prints
  // made by the body's callees are caught too.
  _dup2(fd, 1);
  body();
  // The body's text may still sit in the stream's buffer. It has to be flushed while descriptor 1
  // is still the file, otherwise it would come out on the restored output and be missing from the
  // answer.
  fflush(stdout);
  _dup2(saved, 1);
  _close(saved);
  _close(fd);
  return ReadFileBytes(path);
}

// Gives each test a fresh standard directory and a settings file of its own in the temporary
// place, so that new identifiers start at 100 and no setting from elsewhere changes a name.
class FontNameTest : public ToolkitTest {
protected:
  void SetUp() override
  {
    ToolkitTest::SetUp();
    // The collector must see the directory and the saved file name, which nothing but this member
    // holds for the length of the test.
    GC_add_root(roots);
    const char *old = nyGetResourceFile();
    // Copied before the setting is replaced just below. A null name stays null and is put back as
    // null in TearDown.
    roots.saved_file = old ? nyCopyString(old) : nullptr;
    ini = TempPath("tolvin.ini");
    nySetResourceFile(ini.c_str());
    roots.directory = new nyFontNameDirectory();
    roots.directory->InitializeStandard();
  }
  void TearDown() override
  {
    // The saved name is used before roots is cleared, and the root is removed only after that.
    nySetResourceFile(roots.saved_file);
    roots = {};
    GC_remove_root(roots);
    ToolkitTest::TearDown();
  }
  // A key must be written before the name it affects is first asked for, because the directory
  // keeps the names it has computed.
  void Setting(const char *key, const char *value) { nyWriteResource("tolvin", key, value, ini.c_str()); }
  nyFontNameDirectory *dir() { return roots.directory; }

  struct Roots {
    nyFontNameDirectory *directory;
    char *saved_file;
  } roots{};
  std::string ini;
};

} // namespace

TEST_F(FontNameTest, IdentifiersOfFacesAndFamilies)
{
  EXPECT_EQ(100, dir()->FindOrCreateFontId("Arial", nySWISS));
  EXPECT_EQ(100, dir()->FindOrCreateFontId("Arial", nySWISS));
  // The family is part of the key: the same face under another family is a new entry and takes the
  // next number, 101.
  EXPECT_EQ(101, dir()->FindOrCreateFontId("Arial", nyROMAN));
  EXPECT_EQ(101, dir()->GetFontId("Arial", nyROMAN));
  // GetFontId only looks up. It answers 0 for a pair that was not created, where
  // FindOrCreateFontId would add it.
  EXPECT_EQ(0, dir()->GetFontId("Arial", nyMODERN));
  EXPECT_EQ(0, dir()->GetFontId("Swiss", nySWISS)); /* family entries never match */
  EXPECT_EQ(nullptr, dir()->GetFaceName(nySWISS));
  EXPECT_STREQ("Arial", dir()->GetFaceName(100));
  EXPECT_EQ(nullptr, dir()->GetFaceName(555));
  EXPECT_EQ(nyROMAN, dir()->GetFamily(101));
  EXPECT_EQ(nySYMBOL, dir()->GetFamily(nySYMBOL));
  // An unknown identifier gives nyDEFAULT here, but null from the functions that answer names.
  EXPECT_EQ(nyDEFAULT, dir()->GetFamily(555));
  EXPECT_EQ(nullptr, dir()->GetScreenName(555, nyNORMAL, nyNORMAL));
}

// A family's default identifier is its own entry's, wherever that entry is,
// and never a face entry of the family.
TEST_F(FontNameTest, FamilyDefaultIdentifiers)
{
  dir()->FindOrCreateFontId("Arial", nySWISS);
  EXPECT_EQ(nySWISS, dir()->FindFamilyDefaultFontId(nySWISS));
  // Not initialised with the standard entries, so it holds just the ones added below.
  nyFontNameDirectory *bare = new nyFontNameDirectory();
  bare->Initialize(120, nyROMAN, "@Times");
  // The leading @ marks a face entry, so 120 does not answer for its family and the search gives
  // 0.
  EXPECT_EQ(0, bare->FindFamilyDefaultFontId(nyROMAN));
  bare->Initialize(121, nyROMAN, "Roman");
  // The family's own entry is found by its name, and its identifier 121 is answered although it
  // differs from nyROMAN.
  EXPECT_EQ(121, bare->FindFamilyDefaultFontId(nyROMAN));
  EXPECT_EQ(0, bare->FindFamilyDefaultFontId(nySWISS));
}

TEST_F(FontNameTest, BuiltInNames)
{
  struct Case {
    int id, weight, style;
    const char *screen, *postscript;
  };
  // The screen name ignores weight and style, while the PostScript name spells them out: Swiss,
  // bold and slant give Helvetica-BoldOblique. Light adds nothing, slant and italic count alike,
  // and plain Times takes the ending -Roman.
  const Case cases[] = {
      {nySWISS, nyNORMAL, nyNORMAL, "Arial", "Helvetica"},
      {nySWISS, nyBOLD, nySLANT, "Arial", "Helvetica-BoldOblique"},
      {nySWISS, nyLIGHT, nyITALIC, "Arial", "Helvetica-Oblique"},
      {nyROMAN, nyBOLD, nyITALIC, "Times New Roman", "Times-BoldItalic"},
      {nyROMAN, nyNORMAL, nyNORMAL, "Times New Roman", "Times-Roman"},
      {nyROMAN, nyNORMAL, nyITALIC, "Times New Roman", "Times-Italic"},
      {nyROMAN, nyBOLD, nyNORMAL, "Times New Roman", "Times-Bold"},
      {nyMODERN, nyNORMAL, nyNORMAL, "Courier New", "Courier"},
      {nyTELETYPE, nyBOLD, nyNORMAL, "Courier New", "Courier-Bold"},
      {nySYSTEM, nyNORMAL, nyNORMAL, "MS Sans Serif", "Times-Roman"},
      {nySYMBOL, nyNORMAL, nyNORMAL, "Symbol", "Symbol"},
      {nyDECORATIVE, 0, 0, "Arial", "Times-Roman"}, /* unknown weight and style count as normal */
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.weight << " " << c.style);
    EXPECT_STREQ(c.screen, dir()->GetScreenName(c.id, c.weight, c.style));
    EXPECT_STREQ(c.postscript, dir()->GetPostScriptName(c.id, c.weight, c.style));
  }
  /* A face of its own: the face itself on the screen, its family's name in
     PostScript. */
  int id = dir()->FindOrCreateFontId("Lucida Console", nySWISS);
  EXPECT_STREQ("Lucida Console", dir()->GetScreenName(id, nyNORMAL, nyNORMAL));
  EXPECT_STREQ("Helvetica-Bold", dir()->GetPostScriptName(id, nyBOLD, nyNORMAL));
}

TEST_F(FontNameTest, SettingsKeysOverrideTheBuiltInNames)
{
  // The ending __ serves every weight and style that has no key of its own, so bold Swiss also
  // gives Verdana, while the exact BoldItalic key below wins for bold italic.
  Setting("ScreenSwiss__", "Verdana");
  Setting("ScreenSwissBoldItalic", "Tahoma");
  // The inner $[weight] and $[style] are replaced first, and the name they complete is then looked
  // up. For bold and normal that yields -Bold, hence Prestige-Bold.
  Setting("PostScriptModern__", "Prestige${PostScript$[weight]$[style]}");
  int face = dir()->FindOrCreateFontId("Gill Sans", nyROMAN);
  // A face's key carries an @ before its name. Writing it after the face was created still counts,
  // because the name is computed at the first request.
  Setting("Screen@Gill Sans__", "Gill Sans MT");
  EXPECT_STREQ("Verdana", dir()->GetScreenName(nySWISS, nyNORMAL, nyNORMAL));
  EXPECT_STREQ("Verdana", dir()->GetScreenName(nySWISS, nyBOLD, nyNORMAL));
  EXPECT_STREQ("Tahoma", dir()->GetScreenName(nySWISS, nyBOLD, nyITALIC));
  EXPECT_STREQ("Prestige-Bold", dir()->GetPostScriptName(nyMODERN, nyBOLD, nyNORMAL));
  EXPECT_STREQ("Gill Sans MT", dir()->GetScreenName(face, nyNORMAL, nyNORMAL));
  /* Computed names stay; set names are copies. */
  Setting("ScreenSwiss__", "Changed");
  EXPECT_STREQ("Verdana", dir()->GetScreenName(nySWISS, nyNORMAL, nyNORMAL));
  char name[] = "Mine";
  dir()->SetScreenName(nySWISS, nyNORMAL, nyNORMAL, name);
  name[0] = 'X';
  EXPECT_STREQ("Mine", dir()->GetScreenName(nySWISS, nyNORMAL, nyNORMAL));
  // An unknown identifier has to be ignored; the call only needs to return.
  dir()->SetPostScriptName(555, nyNORMAL, nyNORMAL, "ignored");
}

TEST_F(FontNameTest, BadMacrosAreReportedAndGiveNothing)
{
  // An unknown macro name expands to nothing and leaves the text around it, so the result is AB.
  Setting("ScreenRoman__", "A$[colour]B");
  Setting("ScreenScript__", "C${NoSuchKey,$[weight]}D");
  /* A setting that refers to itself stops at a depth limit. */
  Setting("ScreenDecorative__", "x${ScreenDecorative,$[weight],$[style]}y");
  std::string roman, script, loop;
  // The reports go to standard output. The expectations stand after the capture because a failure
  // message printed inside the body would land in the file.
  std::string out = capture_stdout(TempPath("out.txt"), [&] {
    roman = dir()->GetScreenName(nyROMAN, nyNORMAL, nyNORMAL);
    script = dir()->GetScreenName(nySCRIPT, nyBOLD, nyNORMAL);
    loop = dir()->GetScreenName(nyDECORATIVE, nyNORMAL, nyNORMAL);
  });
  EXPECT_EQ("AB", roman);
  EXPECT_EQ("CD", script);
  ASSERT_GT(loop.size(), 2u);
  // Each level of the self-reference puts one x in front and one y behind, so n levels give n of
  // each. An odd length fails too, since the two halves then add up to one less.
  EXPECT_EQ(std::string(loop.size() / 2, 'x') + std::string(loop.size() / 2, 'y'), loop);
  EXPECT_EQ("Bad font macro name \"colour\"\n"
            "Bad resource name \"NoSuchKey,Bold\" in font lookup\n"
            "Bad resource name \"ScreenDecorative,Medium,Straight\" in font lookup\n",
            out);
}

TEST_F(DrawTest, FontsAsThePlatformMakesThem)
{
  HDC screen = GetDC(nullptr);
  // Screen heights depend on the resolution: at 96 dots per inch, 20 points become 96 * 20 / 72 =
  // 26 pixels, rounded down. The height is negative because Windows then takes it as the character
  // height, not the cell height.
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  struct Case {
    int size, family, style, weight, underlined;
    const char *face;
    LONG weight_out;
    BYTE italic, pitch_family;
  };
  // Slant and italic both set the native italic flag, and weight 0 becomes FW_DONTCARE instead of
  // normal.
  const Case cases[] = {
      {12, nySWISS, nyNORMAL, nyNORMAL, 0, "Arial", FW_NORMAL, 0, FF_SWISS},
      {20, nyROMAN, nyITALIC, nyBOLD, 1, "Times New Roman", FW_BOLD, 1, FF_ROMAN},
      {9, nyMODERN, nySLANT, nyLIGHT, 0, "Courier New", FW_LIGHT, 1, FF_MODERN},
      {10, nyTELETYPE, nyNORMAL, 0, 0, "Courier New", FW_DONTCARE, 0, FF_MODERN},
      {10, nyDECORATIVE, nyNORMAL, nyNORMAL, 0, "Arial", FW_NORMAL, 0, FF_DECORATIVE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.face);
    nyFont *font = new nyFont(c.size, c.family, c.style, c.weight, c.underlined);
    HFONT native = font->GetInternalFont(dc()->GetHDC(), 1);
    LOGFONTA info;
    ASSERT_TRUE(GetObjectA(native, sizeof info, &info));
    EXPECT_EQ(-(dpi * c.size / 72), info.lfHeight);
    EXPECT_EQ(c.weight_out, info.lfWeight);
    EXPECT_EQ(c.italic, info.lfItalic);
    EXPECT_EQ(c.underlined, info.lfUnderline);
    // The high four bits hold the family; the low bits, masked out here, hold the pitch.
    EXPECT_EQ(c.pitch_family, info.lfPitchAndFamily & 0xF0);
    EXPECT_STREQ(c.face, info.lfFaceName);
    EXPECT_EQ(ANSI_CHARSET, info.lfCharSet);
    EXPECT_EQ(PROOF_QUALITY, info.lfQuality);
    EXPECT_EQ(native, font->GetInternalFont(dc()->GetHDC(), 1)); /* cached */
    /* Printer fonts are sized in points. */
    HFONT printer = font->GetInternalFont(dc()->GetHDC(), 0);
    ASSERT_TRUE(GetObjectA(printer, sizeof info, &info));
    EXPECT_EQ(-c.size, info.lfHeight);
  }

  /* A face: its own name; the families 71 to 78 report none. */
  nyFont *arial_swiss = new nyFont(10, "Arial", nySWISS, nyNORMAL, nyNORMAL, 0);
  EXPECT_EQ(nullptr, arial_swiss->GetFace());
  nyFont *arial = new nyFont(10, "Arial", nyDEFAULT, nyNORMAL, nyNORMAL, 0);
  EXPECT_STREQ("Arial", arial->GetFace());
  // With nyDEFAULT as the family, the face name alone decides what is put into the native font.
  nyFont *courier = new nyFont(10, "Courier New", nyDEFAULT, nyNORMAL, nyBOLD, 0);
  LOGFONTA info;
  ASSERT_TRUE(GetObjectA(courier->GetInternalFont(dc()->GetHDC(), 1), sizeof info, &info));
  EXPECT_STREQ("Courier New", info.lfFaceName);
  EXPECT_EQ(FW_BOLD, info.lfWeight);

  /* Two contexts share the font's first screen font. */
  nyFont *shared = new nyFont(15, nySWISS, nyNORMAL, nyNORMAL, 0);
  nyMemoryDC *other = new nyMemoryDC();
  other->SetFont(shared);
  dc()->SetFont(shared);
  EXPECT_EQ(shared->GetInternalFont(other->GetHDC(), 1), shared->GetInternalFont(dc()->GetHDC(), 1));
  delete other;
}
