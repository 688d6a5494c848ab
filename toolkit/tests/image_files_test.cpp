/* Image files: every format written and read back pixel for pixel, the
   header forms of BMP, XBM's text, GIF's LZW data, JPEG through libjpeg,
   and damaged files refused without harm. */
#include <stdlib.h>

#include <random>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/tests/image_fixtures.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace {

constexpr unsigned kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kGreen = 0x00FF00,
                   kBlue = 0x0000FF, kTeal = 0x008080;

// One rooted bitmap serves all loads of a test, so a refused file must also clear what an earlier
// load left in it.
class ImageFileTest : public ToolkitTest {
protected:
  struct Roots {
    nyBitmap *bitmap;
  } roots{};

  void SetUp() override
  {
    ToolkitTest::SetUp();
    GC_add_root(roots);
    roots.bitmap = new nyBitmap();
  }
  void TearDown() override
  {
    GC_remove_root(roots);
    ToolkitTest::TearDown();
  }

  /* Loads the bytes from a file of that name, type 0: guessed. */
  std::vector<unsigned> Load(const std::string &bytes, const char *name, long type = 0)
  {
    std::string path = TempPath(name);
    WriteFileBytes(path, bytes);
    roots.bitmap->LoadFile(path.c_str(), type);
    // The loader's own answer is not looked at. A refused file shows as an empty list, which the
    // tests compare with.
    return BitmapPixels(roots.bitmap);
  }

  /* A colour bitmap of the given pixels. */
  nyBitmap *Colour(int w, int h, const std::vector<unsigned> &pixels)
  {
    nyBitmap *b = new nyBitmap();
    unsigned *bits;
    EXPECT_TRUE(b->CreateDIB(w, h, &bits));
    // One 0xRRGGBB number per pixel, row after row from the top.
    for (int i = 0; i < w * h; i++) bits[i] = pixels[i];
    return b;
  }
};

/* 7 x 3: odd widths exercise the row padding. */
const std::vector<unsigned> kSeven = {
    kRed,  kGreen, kBlue,  kWhite, kBlack, kTeal,   0x123456,
    kBlue, kRed,   kBlack, kGreen, kWhite, 0xFEDCBA, kTeal,
    kTeal, kWhite, kRed,   kRed,   kBlue,  kGreen,  kBlack,
};

TEST_F(ImageFileTest, WrittenFilesReadBackPixelForPixel)
{
  // XBM stores a single bit per pixel, so only black and white can survive the round trip.
  std::vector<unsigned> mono = {kBlack, kWhite, kWhite, kBlack, kBlack, kWhite, kBlack,
                                kWhite, kBlack, kWhite, kWhite, kWhite, kBlack, kBlack,
                                kBlack, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack};
  struct Case {
    const char *name;
    int type;
    const std::vector<unsigned> *pixels;
  } cases[] = {
      {"colour.bmp", nyBITMAP_TYPE_BMP, &kSeven},
      {"mono.xbm", nyBITMAP_TYPE_XBM, &mono},
      {"colour.xpm", nyBITMAP_TYPE_XPM, &kSeven},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    nyBitmap *source = Colour(7, 3, *c.pixels);
    std::string path = TempPath(c.name);
    ASSERT_EQ(1, source->SaveFile(path.c_str(), c.type, nullptr));
    // Type 0 makes the loader recognise the format from the file, so this checks the guess as
    // well.
    nyBitmap *again = new nyBitmap(path.c_str(), 0);
    ASSERT_TRUE(again->Ok());
    EXPECT_EQ(*c.pixels, BitmapPixels(again));
    if (c.type == nyBITMAP_TYPE_XBM) EXPECT_EQ(1, again->depth);
    /* What was read writes out to the same file again. */
    std::string second = TempPath("second");
    ASSERT_EQ(1, again->SaveFile(second.c_str(), c.type, nullptr));
    if (c.type != nyBITMAP_TYPE_XPM) EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(second));
  }
  /* A monochrome bitmap written as BMP is a 1-bit file. */
  nyBitmap *mono_bitmap = new nyBitmap(TempPath("mono.xbm").c_str(), nyBITMAP_TYPE_XBM);
  std::string path = TempPath("mono.bmp");
  ASSERT_EQ(1, mono_bitmap->SaveFile(path.c_str(), nyBITMAP_TYPE_BMP, nullptr));
  std::string bytes = ReadFileBytes(path);
  // Makes sure that the byte read next, the bit count at offset 28 (14 bytes of file header and 14
  // into the next one), is there.
  ASSERT_GE(bytes.size(), 30u);
  EXPECT_EQ(1, bytes[28]);
  EXPECT_EQ(mono, Load(bytes, "again.bmp"));
  // Loaded as BMP, the 1-bit file becomes a bitmap of the display's depth, unlike the XBM above,
  // which stays at depth 1.
  EXPECT_EQ(nyDisplayDepth(), roots.bitmap->depth);
}

/* A bitmap still selected into a memory context is read through that
   context, and what was drawn there is what is saved. */
TEST_F(ImageFileTest, ABitmapHeldByAMemoryContextSavesWhatWasDrawn)
{
  const struct {
    const char *name;
    int type;
  } cases[] = {{"held.bmp", nyBITMAP_TYPE_BMP}, {"held.xbm", nyBITMAP_TYPE_XBM}, {"held.xpm", nyBITMAP_TYPE_XPM}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    nyBitmap *held = Colour(7, 3, std::vector<unsigned>(21, kWhite));
    nyMemoryDC *dc = new nyMemoryDC();
    dc->SetBitmap(held);
    ASSERT_EQ(held, dc->GetBitmap());
    // Drawn through the context after the bitmap was filled, so a writer that saved some earlier
    // copy would miss it. Column 2 of row 1 is element 7 + 2 = 9 of the expected list.
    SetPixel(dc->GetHDC(), 2, 1, RGB(0, 0, 0));
    std::string path = TempPath(c.name);
    ASSERT_EQ(1, held->SaveFile(path.c_str(), c.type, nullptr));
    std::vector<unsigned> expected(21, kWhite);
    expected[7 + 2] = kBlack;
    EXPECT_EQ(expected, BitmapPixels(new nyBitmap(path.c_str(), 0)));
    // The writer may have to take the bitmap out of the context to read it, but must leave it
    // selected there.
    EXPECT_EQ(held, dc->GetBitmap());
    delete dc;
  }
}

/* The writers replace the target whole and touch no other file beside it,
   whatever its name. */
TEST_F(ImageFileTest, SavingReplacesOnlyTheTarget)
{
  const struct {
    const char *name;
    int type;
  } cases[] = {{"saved.bmp", nyBITMAP_TYPE_BMP}, {"saved.xbm", nyBITMAP_TYPE_XBM}};
  const std::vector<unsigned> pixels = {kBlack, kWhite, kWhite, kBlack};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(c.name);
    WriteFileBytes(path, "old");
    // A neighbour under a name that a writer might pick for a temporary file; it has to keep its
    // contents.
    WriteFileBytes(path + ".new", "another file");
    ASSERT_EQ(1, Colour(2, 2, pixels)->SaveFile(path.c_str(), c.type, nullptr));
    EXPECT_EQ(pixels, BitmapPixels(new nyBitmap(path.c_str(), 0)));
    EXPECT_EQ("another file", ReadFileBytes(path + ".new"));
  }
}

TEST_F(ImageFileTest, BmpFileLayoutAsWritten)
{
  std::string path = TempPath("layout.bmp");
  ASSERT_EQ(1, Colour(7, 3, kSeven)->SaveFile(path.c_str(), nyBITMAP_TYPE_BMP, nullptr));
  std::string f = ReadFileBytes(path);
  // Reads a little-endian number. The casts to unsigned char matter: a plain char of 0x80 or more
  // would be negative and spill ones into the higher bytes.
  auto u32 = [&](int at) { return (unsigned char)f[at] | (unsigned char)f[at + 1] << 8 |
                                  (unsigned char)f[at + 2] << 16 | (unsigned)(unsigned char)f[at + 3] << 24; };
  /* Rows of 21 bytes padded to 24. */
  ASSERT_EQ(14u + 40 + 3 * 24, f.size());
  EXPECT_EQ("BM", f.substr(0, 2));
  // 14 + 40 + 72 = 126 bytes. The pixels start at 54, directly after the two headers, because a
  // 24-bit file has no colour table.
  EXPECT_EQ(f.size(), u32(2));
  EXPECT_EQ(54u, u32(10));
  EXPECT_EQ(40u, u32(14));
  EXPECT_EQ(24, f[28]);
  EXPECT_EQ(72u, u32(34));
  /* Bottom-up: the file's first pixel is the last row's first, blue-green-red. */
  EXPECT_EQ(std::string("\x80\x80\x00", 3), f.substr(54, 3));
}

/* One 16-colour image in every header form the reader knows. */
BmpSpec sixteen_colours()
{
  BmpSpec s;
  // At 4 bits, a row of 5 pixels takes two and a half bytes and is padded to 4, so a reader that
  // skips the padding goes wrong in the second row.
  s.bits = 4;
  s.width = 5;
  s.height = 2;
  // Odd entries have their red byte inverted, so red and blue differ and a swapped byte order
  // shows. Entry 1 is 0x0F0F0F ^ 0xFF0000 = 0xF00F0F, and entry 15 is 0x1EE1E1.
  for (unsigned i = 0; i < 16; i++) s.palette.push_back(i * 0x0F0F0F ^ (i & 1 ? 0xFF0000 : 0));
  s.pixels = {0, 1, 2, 15, 7, 9, 3, 14, 1, 0};
  return s;
}

std::vector<unsigned> expected_of(const BmpSpec &s)
{
  std::vector<unsigned> out;
  // Up to 8 bits the pixels are indices into the palette; above that they are the colours
  // themselves.
  for (unsigned p : s.pixels) out.push_back(s.bits <= 8 ? s.palette[p] : p);
  return out;
}

TEST_F(ImageFileTest, BmpHeaderFormsLoadAlike)
{
  struct Case {
    const char *what;
    // Alters a fresh copy of the 16-colour image, so a row only states what differs from it.
    void (*change)(BmpSpec &);
  } cases[] = {
      {"40-byte header", [](BmpSpec &) {}},
      {"12-byte header, 3-byte colours", [](BmpSpec &s) { s.header_size = 12; }},
      {"124-byte header: colours after all of it", [](BmpSpec &s) { s.header_size = 124; }},
      {"data offset 0", [](BmpSpec &s) { s.zero_data_offset = true; }},
      {"12-byte header, data offset 0", [](BmpSpec &s) { s.header_size = 12; s.zero_data_offset = true; }},
      {"top-down rows", [](BmpSpec &s) { s.top_down = true; }},
      {"8-bit", [](BmpSpec &s) { s.bits = 8; }},
      {"8-bit run-length", [](BmpSpec &s) { s.bits = 8; s.rle8 = true; }},
      {"1-bit", [](BmpSpec &s) {
         // The pixels change along with the palette, since with two colours only the indices 0 and
         // 1 exist.
         s.bits = 1;
         s.palette = {kTeal, kRed};
         s.pixels = {0, 1, 1, 0, 1, 1, 1, 0, 0, 0};
       }},
      {"24-bit", [](BmpSpec &s) {
         // Without a palette the pixels have to be real colours; expected_of then takes them as
         // they are.
         s.bits = 24;
         s.palette.clear();
         s.pixels = {kRed, kGreen, kBlue, kTeal, 0x010203, kWhite, kBlack, 0x7F7F7F, 0xABCDEF, kRed};
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BmpSpec s = sixteen_colours();
    c.change(s);
    EXPECT_EQ(expected_of(s), Load(MakeBmp(s), "image.bmp"));
    EXPECT_EQ(5, roots.bitmap->width);
    EXPECT_EQ(2, roots.bitmap->height);
    /* A screen bitmap, whatever the file's depth. */
    EXPECT_EQ(nyDisplayDepth(), roots.bitmap->depth);
  }
}

TEST_F(ImageFileTest, BmpColourMapOnlyWithAColourTable)
{
  std::string path = TempPath("map.bmp");
  WriteFileBytes(path, MakeBmp(sixteen_colours()));
  nyColourMap *map = nullptr;
  nyBitmap *b = new nyBitmap();
  ASSERT_EQ(1, nyLoadBMP(path.c_str(), b, &map));
  ASSERT_NE(nullptr, map);
  unsigned char r, g, bl;
  ASSERT_EQ(1, map->GetRGB(15, &r, &g, &bl));
  // Index 15 is the last entry, so a table read short or shifted by one would show here.
  EXPECT_EQ(sixteen_colours().palette[15], (unsigned)(r << 16 | g << 8 | bl));

  BmpSpec rgb = sixteen_colours();
  rgb.bits = 24;
  rgb.palette.clear();
  WriteFileBytes(path, MakeBmp(rgb));
  // The variable still points to the first file's map. The loader has to set it to null for a file
  // without a colour table, not leave it alone.
  ASSERT_EQ(1, nyLoadBMP(path.c_str(), b, &map));
  EXPECT_EQ(nullptr, map);
}

/* Offsets of the 40-byte header's fields in the file. */
enum { kWidthAt = 18, kHeightAt = 22, kBitsAt = 28, kSizeAt = 34, kColoursAt = 46, kOffsetAt = 10 };

// Stores the number low byte first, as BMP files do. The string must already reach to at + 4.
void poke32(std::string &f, int at, unsigned v)
{
  for (int i = 0; i < 4; i++) f[at + i] = (char)(v >> (8 * i));
}

TEST_F(ImageFileTest, BmpHeadersAreCheckedAgainstTheFile)
{
  const std::string good = MakeBmp(sixteen_colours());
  // The sizes are picked to defeat careless arithmetic. 0x10000 times 0x10001 is 0x100010000,
  // whose low 32 bits are a harmless-looking 65536, and the height 0x80000000 has no positive
  // counterpart in 32 bits. Cutting the file to 14 + 40 + 30 bytes leaves 30 of the 64 that
  // sixteen colours need.
  struct Case {
    const char *what;
    void (*change)(std::string &);
    // True where the wrong field can be worked out from the others and the picture must still come
    // out whole.
    bool loads;
  } cases[] = {
      {"stated image size far too large is not trusted", [](std::string &f) { poke32(f, kSizeAt, 0xFFFFFFF0); }, true},
      {"stated image size 0 is computed", [](std::string &f) { poke32(f, kSizeAt, 0); }, true},
      {"colour count above the bit count's", [](std::string &f) { poke32(f, kColoursAt, 0xFFFF); }, true},
      {"65535 x 65535", [](std::string &f) { poke32(f, kWidthAt, 65535); poke32(f, kHeightAt, 65535); }, false},
      {"width times height overflows", [](std::string &f) { poke32(f, kWidthAt, 0x10000); poke32(f, kHeightAt, 0x10001); }, false},
      {"most negative height", [](std::string &f) { poke32(f, kHeightAt, 0x80000000); }, false},
      {"zero width", [](std::string &f) { poke32(f, kWidthAt, 0); }, false},
      {"pixel data cut short", [](std::string &f) { f.resize(f.size() - 1); }, false},
      {"data offset past the end", [](std::string &f) { poke32(f, kOffsetAt, (unsigned)f.size()); }, false},
      {"data offset wraps", [](std::string &f) { poke32(f, kOffsetAt, 0xFFFFFFFF); }, false},
      {"colour table cut short", [](std::string &f) { f.resize(14 + 40 + 30); }, false},
      {"header size past the end", [](std::string &f) { poke32(f, 14, 0x7FFFFFFF); }, false},
      {"header size between the forms", [](std::string &f) { poke32(f, 14, 20); }, false},
      {"bit count 3", [](std::string &f) { f[kBitsAt] = 3; }, false},
      {"not BM", [](std::string &f) { f[1] = 'A'; }, false},
      {"header only", [](std::string &f) { f.resize(20); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string f = good;
    c.change(f);
    Load(f, "damaged.bmp", nyBITMAP_TYPE_BMP);
    // The bitmap may hold the picture of the row before, so a refusal must also take away its Ok
    // state.
    EXPECT_EQ(c.loads, roots.bitmap->Ok() != 0);
    if (c.loads) EXPECT_EQ(expected_of(sixteen_colours()), BitmapPixels(roots.bitmap));
  }
}

TEST_F(ImageFileTest, XbmTextAsWrittenAndRead)
{
  /* 10 x 1: two numbers on one line, the second with its top six bits set. */
  std::vector<unsigned char> row = {1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
  std::string path = TempPath("row.xbm");
  // The writer takes nonzero as white, while a set bit in the file is black, with the leftmost
  // pixel in the lowest bit. The first eight pixels 1 0 0 1 0 0 0 0 thus become binary 11110110,
  // 0xf6; the last two give 01 under six unused ones, 0xfd.
  ASSERT_EQ(1, nyWriteXBM(path.c_str(), row.data(), 10, 1));
  std::string text = ReadFileBytes(path);
  // Carriage returns are taken out so that the comparison holds whether or not the file was
  // written with Windows line ends.
  for (size_t i; (i = text.find('\r')) != std::string::npos;) text.erase(i, 1);
  EXPECT_EQ("#define tolvin_width 10\n#define tolvin_height 1\n"
            "static char tolvin_bits[] = {\n 0xf6,0xfd};\n",
            text);
  int w, h;
  unsigned char *back = nyReadXBM(path.c_str(), &w, &h);
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(10, w);
  EXPECT_EQ(1, h);
  // The reader answers 1 for black, the reverse of what the writer was given.
  for (int x = 0; x < 10; x++) EXPECT_EQ(!row[x], back[x]) << x;
  // The array comes from the C heap and belongs to the caller.
  free(back);

  /* The line breaks after the byte that takes the column past 72. */
  std::vector<unsigned char> wide(128, 0);
  ASSERT_EQ(1, nyWriteXBM(path.c_str(), wide.data(), 128, 1));
  text = ReadFileBytes(path);
  for (size_t i; (i = text.find('\r')) != std::string::npos;) text.erase(i, 1);
  size_t start = text.find("{\n") + 2, end = text.find('\n', start);
  std::string first_line = text.substr(start, end - start);
  std::string expected_line = " ";
  for (int i = 0; i < 15; i++) expected_line += "0xff,";
  EXPECT_EQ(expected_line, first_line);
}

TEST_F(ImageFileTest, XbmFilesOfOtherProgramsLoad)
{
  struct Case {
    const char *what;
    std::string text;
    int width, height;
    // Bits count from the lowest: in the first row 0x02 blackens the tenth pixel. In the second,
    // 0x05 gives black, white, black and 0xFA gives white, black, white, with its spare high bits
    // ignored; the 0X0 before them, with its capital X, supplies no pixels.
    std::vector<unsigned> pixels; /* empty: refused */
  } cases[] = {
      {"one row of 10", "#define a_width 10\n#define a_height 1\nstatic char a_bits[] = {\n  0x01, 0x02};\n", 10, 1,
       {kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack}},
      {"upper-case digits, comments between", "/* x */\n#define b_width 3\n#define b_height 2\n{ 0X0, 0x05, 0xFA };\n", 3, 2,
       {kBlack, kWhite, kBlack, kWhite, kBlack, kWhite}},
      {"data ends early: the rest stays white", "#define c_width 2\n#define c_height 2\n{0x03", 2, 2,
       {kBlack, kBlack, kWhite, kWhite}},
      {"no height", "#define d_width 4\nstatic char d_bits[] = {0x01};\n", 0, 0, {}},
      {"65535 x 65535", "#define e_width 65535\n#define e_height 65535\n{0x00};\n", 0, 0, {}},
      {"negative width", "#define f_width -8\n#define f_height 1\n{0x00};\n", 0, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.pixels, Load(c.text, "other.xbm", nyBITMAP_TYPE_XBM));
    // A refused file has no size to compare.
    if (c.pixels.empty()) continue;
    EXPECT_EQ(c.width, roots.bitmap->width);
    EXPECT_EQ(c.height, roots.bitmap->height);
  }
  /* A file of another type starting with #define is taken as XBM. */
  EXPECT_EQ(cases[0].pixels, Load(cases[0].text, "guessed.img"));
}

std::vector<unsigned char> pattern(int w, int h, int colours)
{
  std::vector<unsigned char> p(w * h);
  // The remainder keeps each index inside a palette of that many colours. With width 3 and 4
  // colours the first row is 0, 3, 2 and the next begins with (3 * 7 + 1) % 4 = 2.
  for (int i = 0; i < w * h; i++) p[i] = (unsigned char)((i * 7 + i / w) % colours);
  return p;
}

std::vector<unsigned> colours_of(const GifSpec &g)
{
  std::vector<unsigned> out;
  for (unsigned char i : g.pixels) out.push_back(g.palette[i]);
  return out;
}

TEST_F(ImageFileTest, GifImagesDecode)
{
  // A fixed seed, so that a failure comes back with the same picture.
  std::mt19937 random(7);
  std::vector<unsigned> grey256;
  // The low two bits of the index are mixed into red, so the entries are not pure greys and a
  // swapped channel shows. Entry 3 is 0x030303 ^ 0x030000 = 0x000303.
  for (unsigned i = 0; i < 256; i++) grey256.push_back(i * 0x010101 ^ (i & 3) << 16);
  struct Case {
    const char *what;
    // Interlaced rows are stored in four passes, starting at rows 0, 4, 2 and 1. At height 3 the
    // pass from row 4 is empty and must be skipped, giving the stored order 0, 2, 1; at height 19
    // all four have rows. A single repeated colour makes the encoder use codes the decoder is only
    // just completing.
    GifSpec gif;
  } cases[] = {
      {"four colours", {5, 3, 2, false, false, {kRed, kGreen, kBlue, kWhite}, pattern(5, 3, 4)}},
      {"local palette", {5, 3, 2, false, true, {kTeal, kBlack, kWhite, kRed}, pattern(5, 3, 4)}},
      {"interlaced, height 3", {4, 3, 2, true, false, {kRed, kGreen, kBlue, kBlack}, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}}},
      {"interlaced, height 19", {3, 19, 2, true, false, {kRed, kGreen, kBlue, kBlack}, pattern(3, 19, 4)}},
      {"one colour repeated: codes just made", {64, 64, 2, false, false, {kTeal, kRed}, std::vector<unsigned char>(64 * 64, 0)}},
      {"white twice", {4, 1, 2, false, false, {kWhite, kRed, kWhite, kBlue}, {0, 1, 2, 3}}},
      {"256 colours, table full and cleared", {120, 120, 8, false, false, grey256, {}}},
  };
  // 14400 random indices hardly repeat, so the table of 4096 codes fills up and has to be cleared
  // on the way. The index 6 must go on naming the last row of the table.
  cases[6].gif.pixels.resize(120 * 120);
  for (unsigned char &p : cases[6].gif.pixels) p = (unsigned char)random();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(colours_of(c.gif), Load(MakeGif(c.gif), "image.gif"));
    EXPECT_EQ(c.gif.width, roots.bitmap->width);
    EXPECT_EQ(c.gif.height, roots.bitmap->height);
  }
}

TEST_F(ImageFileTest, GifDamagedDataDecodesWhatItCan)
{
  const std::vector<unsigned> palette = {kRed, kGreen, kBlue, kWhite};
  /* Clear 4, end 5, first free 6; codes are three bits wide at first. */
  struct Case {
    const char *what;
    std::vector<int> codes;
    // Pixels the codes do not reach keep colour 0, red here. In the first row, 1 paints green, but
    // then 7 arrives while 6 is the next free code, so decoding stops and three reds remain.
    std::vector<unsigned> pixels; /* of a 4 x 1 image */
  } cases[] = {
      {"code above the next free one stops the image", {4, 1, 7, 2, 2, 5}, {kGreen, kRed, kRed, kRed}},
      {"end before the image is full", {4, 2, 3, 5}, {kBlue, kWhite, kRed, kRed}},
      {"first code after a clear not a root", {4, 6, 1, 5}, {kRed, kRed, kRed, kRed}},
      {"repeated clears", {4, 4, 4, 1, 1, 4, 2, 3, 5}, {kGreen, kGreen, kBlue, kWhite}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.pixels, Load(GifWithCodes(4, 1, palette, c.codes, 3), "bad.gif"));
  }
  /* A stale prefix chain made of self-referring codes stays in bounds. */
  std::vector<int> codes = {4, 1};
  // Each code names the entry that is about to be made, so each string is built on the one before.
  // The minimum stops the series at 6 + 4089 = 4095, the highest code that fits in 12 bits, which
  // then repeats.
  for (int i = 0; i < 5000; i++) codes.push_back(6 + std::min(i, 4089));
  codes.push_back(5);
  Load(GifWithCodes(300, 300, palette, codes, 12), "chain.gif");
  // Only success is asked for; what such a chain paints is left open.
  EXPECT_TRUE(roots.bitmap->Ok());

  GifSpec g = {4, 1, 2, false, false, palette, {0, 1, 2, 3}};
  struct Refused {
    const char *what;
    // The header and screen descriptor take 13 bytes, the four colours 12, and 8 more precede the
    // image descriptor. The width is 5 bytes into that descriptor, at 38, and the minimum code
    // size follows its 10 bytes, at 43.
    int at;  /* from the end of the header; -1 for the minimum code size */
    std::string bytes;
  } refused[] = {
      {"minimum code size 10", -1, "\x0A"},
      {"minimum code size 1", -1, "\x01"},
      {"not GIF", 0, "JIF"},
      {"65535 x 65535", 13 + 12 + 8 + 5, std::string("\xFF\xFF\xFF\xFF", 4)},
      {"zero width", 13 + 12 + 8 + 5, std::string("\x00\x00", 2)},
  };
  for (const Refused &r : refused) {
    SCOPED_TRACE(r.what);
    std::string f = MakeGif(g);
    // Each change overwrites as many bytes as it brings, so everything behind it stays in place.
    size_t at = r.at < 0 ? 13 + 12 + 8 + 10 : (size_t)r.at;
    f.replace(at, r.bytes.size(), r.bytes);
    Load(f, "refused.gif", nyBITMAP_TYPE_GIF);
    EXPECT_FALSE(roots.bitmap->Ok());
  }
}

/* An XPM of w x h pixels of one colour. */
std::string one_colour_xpm(long w, long h)
{
  std::string row = "\"" + std::string(w, '.') + "\",\n";
  std::string f = "/* XPM */\nstatic char *a[] = {\n\"" + std::to_string(w) + " " + std::to_string(h) +
                  " 1 1\",\n\". c #FF0000\",\n";
  // The large file has over eight thousand rows of some four thousand characters; reserving avoids
  // copying that text again and again as it grows.
  f.reserve(f.size() + row.size() * h);
  for (long y = 0; y < h; y++) f += row;
  return f + "};\n";
}

TEST_F(ImageFileTest, XpmFilesTakeTheSameLimitAsTheOtherReaders)
{
  // The small file shows that the generator's text is valid, so the refusal below is due to the
  // size alone. 4097 x 8193 is 33566721 pixels, against 33547264 for the 5792 x 5792 image
  // accepted further down.
  EXPECT_EQ(std::vector<unsigned>(6, kRed), Load(one_colour_xpm(3, 2), "small.xpm"));
  /* Just over the limit. */
  Load(one_colour_xpm(4097, 8193), "large.xpm", nyBITMAP_TYPE_XPM);
  EXPECT_FALSE(roots.bitmap->Ok());
  // The bitmap held the 3 x 2 picture before, so its width must have been reset as well.
  EXPECT_EQ(0, roots.bitmap->width);
}

/* Solid 8 x 8 blocks come back within a few levels of what was written. */
void expect_near(const std::vector<unsigned> &want, const std::vector<unsigned> &got)
{
  // The sizes have to agree before the loop, which indexes both lists by the length of the first.
  ASSERT_EQ(want.size(), got.size());
  for (size_t i = 0; i < want.size(); i++)
    for (int shift = 0; shift < 24; shift += 8) {
      // The shifts 0, 8 and 16 pick out blue, green and red, so each channel is held to the
      // tolerance by itself.
      int a = want[i] >> shift & 255, b = got[i] >> shift & 255;
      ASSERT_LE(abs(a - b), 6) << "pixel " << i << ": " << std::hex << want[i] << " read as " << got[i];
    }
}

TEST_F(ImageFileTest, JpegThroughTheLibrary)
{
  // JPEG works in blocks of 8 x 8, so every block here has a single colour and loses little in the
  // coding.
  const int w = 16, h = 16;
  std::vector<unsigned> blocks(w * h), greys(w * h);
  const unsigned block_colours[4] = {0xC03020, 0x20C040, 0x3040C0, 0xF0F0F0};
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Numbers the quarters 0 and 1 on top, 2 and 3 below: x = 9, y = 3 lies in quarter 1 and is
      // grey 40 + 60 = 100.
      int b = (y / 8) * 2 + x / 8;
      blocks[y * w + x] = block_colours[b];
      greys[y * w + x] = 40 + 60 * b;
    }
  expect_near(blocks, Load(MakeJpeg(w, h, blocks), "colour.jpg"));
  std::vector<unsigned> grey_rgb;
  // A grey sample comes back in all three channels: 100 becomes 0x646464.
  for (unsigned g : greys) grey_rgb.push_back(g * 0x010101);
  expect_near(grey_rgb, Load(MakeJpeg(w, h, greys, 1), "grey.jpg", nyBITMAP_TYPE_JPEG));
  /* CMYK, with Adobe's marker (the library writes it) and so read as
     inverted inks: the first three samples are the light that C, M and Y
     leave, and K's sample (0x55) leaves a third of it. */
  std::vector<unsigned> under_k;
  for (unsigned p : blocks)
    under_k.push_back(((p >> 16 & 0xFF) * 0x55 / 255) << 16 | ((p >> 8 & 0xFF) * 0x55 / 255) << 8 |
                      (p & 0xFF) * 0x55 / 255);
  expect_near(under_k, Load(MakeJpeg(w, h, blocks, 4), "cmyk.jpg", nyBITMAP_TYPE_JPEG));

  // Emptied so that the text compared below can only come from this load.
  stand_in::reported_errors().clear();
  std::string missing = TempPath("missing.jpg");
  EXPECT_EQ(0, roots.bitmap->LoadFile(missing.c_str(), nyBITMAP_TYPE_JPEG));
  EXPECT_EQ("can't open " + missing + "\n\n", stand_in::reported_errors());

  stand_in::reported_errors().clear();
  // Forty bytes start like a JPEG but hold no picture. The library ends the process on such an
  // error unless its handler is replaced, so reaching the checks below is part of the test.
  std::string cut = MakeJpeg(w, h, blocks).substr(0, 40);
  Load(cut, "cut.jpg", nyBITMAP_TYPE_JPEG);
  EXPECT_FALSE(roots.bitmap->Ok());
  EXPECT_NE("", stand_in::reported_errors());
}

/* A 1-bit BMP of w x h (w a multiple of 32), every pixel the first colour. */
std::string blank_mono_bmp(int w, int h)
{
  BmpSpec s;
  s.bits = 1;
  s.width = s.height = 1;
  s.palette = {kTeal, kRed};
  s.pixels = {0};
  // A 1 x 1 image is built only for its first 62 bytes: both headers and two colours of four
  // bytes. Its pixel data is cut off and replaced below.
  std::string f = MakeBmp(s).substr(0, 14 + 40 + 8);
  poke32(f, kWidthAt, w);
  poke32(f, kHeightAt, h);
  // With 0 as the stated size, the reader computes it from width and height.
  poke32(f, kSizeAt, 0);
  // A width that is a multiple of 32 fills its rows to the 4-byte boundary, so no padding is
  // needed. At 5792 this is 724 bytes a row and about 4 MB in all.
  f.append((size_t)w / 8 * h, '\0');
  poke32(f, 2, (unsigned)f.size());
  return f;
}

// Kept out of line so that the only pointer to the bitmap lives in this call's frame. Inlined, it
// could linger in the caller's frame and keep the picture from being collected.
bool __attribute__((noinline)) load_and_drop(const std::string &path, int side)
{
  nyBitmap *b = new nyBitmap(path.c_str(), 0);
  return b->Ok() && b->width == side && b->height == side;
}

/* Each of these small files makes a screen bitmap of 128 MB, and twelve
   of them are more than the process's 2 GB: loaded one after the other
   and dropped, with nothing else allocated that would collect, they are
   reclaimed before the memory runs out. */
TEST_F(ImageFileTest, DroppedPicturesAreReclaimedBeforeMemoryRunsOut)
{
  // 5792 x 5792 pixels of four bytes are 134189056 bytes, just under 128 MB.
  const int side = 5792; /* the largest square the readers take */
  struct Case {
    const char *name;
    // The GIF holds no more than a clear code and an end code, so a tiny file asks for the full
    // picture, all in colour 0.
    std::string bytes;
  } cases[] = {
      {"large.gif", GifWithCodes(side, side, {kRed, kGreen, kBlue, kWhite}, {4, 5}, 3)},
      {"large.bmp", blank_mono_bmp(side, side)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(c.name);
    WriteFileBytes(path, c.bytes);
    for (int i = 1; i <= 12; i++) ASSERT_TRUE(load_and_drop(path, side)) << "load " << i;
  }
}

/* Damaged copies of every fixture: each read gives a bitmap or the
   failure result. */
TEST_F(ImageFileTest, DamagedFilesNeverCrashAReader)
{
  GifSpec gif = {12, 9, 2, false, false, {kRed, kGreen, kBlue, kWhite}, pattern(12, 9, 4)};
  // The same picture with its rows in the other order, which takes the decoder through its
  // interlaced path.
  GifSpec interlaced = gif;
  interlaced.interlaced = true;
  BmpSpec core = sixteen_colours();
  core.header_size = 12;
  BmpSpec rgb = sixteen_colours();
  rgb.bits = 24;
  rgb.palette.clear();
  rgb.pixels = std::vector<unsigned>(10, kTeal);
  BmpSpec rle = sixteen_colours();
  rle.bits = 8;
  rle.rle8 = true;
  std::vector<unsigned> blocks(16 * 16, 0x804020);
  struct Fixture {
    const char *name;
    long type;
    std::string bytes;
  } fixtures[] = {
      {"a.bmp", nyBITMAP_TYPE_BMP, MakeBmp(sixteen_colours())},
      {"b.bmp", nyBITMAP_TYPE_BMP, MakeBmp(core)},
      {"c.bmp", nyBITMAP_TYPE_BMP, MakeBmp(rgb)},
      {"d.bmp", nyBITMAP_TYPE_BMP, MakeBmp(rle)},
      {"a.xbm", nyBITMAP_TYPE_XBM, "#define a_width 10\n#define a_height 3\n{0x01,0x02,0x13,0xFF,0x7e,0x00};\n"},
      {"a.gif", nyBITMAP_TYPE_GIF, MakeGif(gif)},
      {"b.gif", nyBITMAP_TYPE_GIF, MakeGif(interlaced)},
      {"a.jpg", nyBITMAP_TYPE_JPEG, MakeJpeg(16, 16, blocks)},
  };
  // The fixed seed gives the same damage in every run, so a crash can be repeated.
  std::mt19937 random(20261226);
  // Every seventh round takes its reader from this list in turn, whatever the fixture: rounds 0,
  // 7, 14 and 21 use BMP, XBM, GIF and JPEG, and 28 starts over.
  const long types[] = {nyBITMAP_TYPE_BMP, nyBITMAP_TYPE_XBM, nyBITMAP_TYPE_GIF, nyBITMAP_TYPE_JPEG};
  std::string path = TempPath("fuzz");
  int loaded = 0, refused = 0;
  for (const Fixture &f : fixtures) {
    SCOPED_TRACE(f.name);
    for (int round = 0; round < 500; round++) {
      std::string bytes = f.bytes;
      switch (round % 5) {
        case 0: /* truncated */
          // The new length runs from 0 to one less than the whole, so empty files occur too.
          bytes.resize(random() % bytes.size());
          break;
        case 1: /* a huge 16- or 32-bit number somewhere */
          bytes.replace(random() % (bytes.size() - 4), 4, round % 2 ? "\xFF\xFF\xFF\x7F" : "\xFF\xFF\x00\x00");
          break;
        default: /* flipped bytes */
          // One to four bytes are changed. The mask is never 0, so each step really alters the
          // byte it hits.
          for (int k = 1 + random() % 4; k > 0; k--) bytes[random() % bytes.size()] ^= (char)(1 + random() % 255);
      }
      WriteFileBytes(path, bytes);
      /* Every reader, also on the other formats' files. */
      long type = round % 7 == 0 ? types[round / 7 % 4] : f.type;
      // The same bitmap is used in all rounds, so a failure right after a success must leave it
      // not Ok and not holding the earlier picture.
      int answer = roots.bitmap->LoadFile(path.c_str(), type);
      ASSERT_TRUE(answer == 0 || answer == 1);
      if (answer) {
        ASSERT_TRUE(roots.bitmap->Ok());
        ASSERT_GT(roots.bitmap->width, 0);
        loaded++;
      } else {
        ASSERT_FALSE(roots.bitmap->Ok());
        refused++;
      }
    }
  }
  /* Both outcomes occur: the damage reaches past the checks. */
  EXPECT_GT(loaded, 0);
  // Without refusals the damage would be too mild to test anything, just as without loads it would
  // never get past the header checks.
  EXPECT_GT(refused, 0);
}

} // namespace
