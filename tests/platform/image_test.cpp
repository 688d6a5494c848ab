// The two image libraries as built for the target: libjpeg (6b API) with
// the standard error manager escaping by longjmp, and libXpm (FOR_MSW),
// whose images are GDI bitmaps. Fixtures are in fixtures/, the working
// directory of this test.
#include <windows.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
#include <X11/xpm.h>
}
// simx.h maps a few POSIX names onto the C runtime's; keep them out of C++.
#undef open
#undef close
#undef index
#undef rindex
#undef strdup
#undef fdopen
#undef bzero

namespace {

// --- JPEG ------------------------------------------------------------------

struct JpegErrorJump {
  // Must stay the first member: the library knows only this part, and the two callbacks cast its
  // address back to the whole structure.
  jpeg_error_mgr mgr;
  jmp_buf back;
  char message[JMSG_LENGTH_MAX];
  char warning[JMSG_LENGTH_MAX];
};

// The library expects error_exit not to return. The message is formatted before the jump, while
// the error's code and parameters are still in the manager.
void jpeg_error_jump(j_common_ptr cinfo) {
  auto *err = reinterpret_cast<JpegErrorJump *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->back, 1);
}

// Keeps the last warning instead of printing it.
void jpeg_keep_warning(j_common_ptr cinfo) {
  auto *err = reinterpret_cast<JpegErrorJump *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->warning);
}

struct Decoded {
  bool ok = false;
  std::string error, warning;
  int width = 0, height = 0, components = 0;
  std::vector<unsigned char> rgb;
  // Assumes three bytes a pixel. In a picture 32 wide, green at (24, 8) is byte (8 * 32 + 24) * 3
  // + 1 = 841.
  unsigned char at(int x, int y, int c) const { return rgb[(size_t(y) * width + x) * 3 + c]; }
};

// Decodes from a file (path) or from memory (data, size) to RGB rows.
Decoded decode_jpeg(const char *path, const unsigned char *data = nullptr, size_t size = 0) {
  Decoded out;
  jpeg_decompress_struct cinfo;
  JpegErrorJump err;
  FILE *f = nullptr;
  // Fills in the standard callbacks, of which two are then replaced. This has to precede
  // jpeg_create_decompress, which can already report errors.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_error_jump;
  err.mgr.output_message = jpeg_keep_warning;
  // Cleared by hand, so that a decode without warnings returns an empty text.
  err.warning[0] = 0;
  // Returns 0 at first and 1 when jpeg_error_jump comes back here, from whichever library call
  // below failed.
  if (setjmp(err.back)) {
    out.error = err.message;
    jpeg_destroy_decompress(&cinfo);
    if (f) fclose(f);
    return out;
  }
  jpeg_create_decompress(&cinfo);
  if (path) {
    f = fopen(path, "rb");
    if (!f) {
      out.error = std::string("cannot open ") + path;
      jpeg_destroy_decompress(&cinfo);
      return out;
    }
    // The source manager only reads from the file; closing it remains this function's task.
    jpeg_stdio_src(&cinfo, f);
  } else {
    jpeg_mem_src(&cinfo, const_cast<unsigned char *>(data), static_cast<unsigned long>(size));
  }
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header sets a default here, and jpeg_start_decompress acts on the value, so the
  // choice must be made between the two calls.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The output sizes are settled by jpeg_start_decompress and must not be taken earlier.
  out.width = cinfo.output_width;
  out.height = cinfo.output_height;
  out.components = cinfo.output_components;
  out.rgb.resize(size_t(out.width) * out.height * out.components);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = &out.rgb[size_t(cinfo.output_scanline) * out.width * out.components];
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (f) fclose(f);
  out.warning = err.warning;
  // Set only at the very end, so an early return leaves it false.
  out.ok = true;
  return out;
}

TEST(Jpeg, Is6bApi) { EXPECT_EQ(JPEG_LIB_VERSION, 62); }

TEST(Jpeg, DecodesQuadrants) {
  // quad.jpg: 32x32, quadrants red, green / blue, white.
  Decoded d = decode_jpeg("quad.jpg");
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.width, 32);
  ASSERT_EQ(d.height, 32);
  ASSERT_EQ(d.components, 3);
  struct {
    int x, y, r, g, b;
  } const probes[] = {
      {8, 8, 255, 0, 0}, {24, 8, 0, 255, 0}, {8, 24, 0, 0, 255}, {24, 24, 255, 255, 255},
      {2, 2, 255, 0, 0}, {29, 29, 255, 255, 255},
  };
  for (const auto &p : probes) {
    // JPEG is lossy, so each channel may be off by up to 24. The points also keep away from the
    // borders between quadrants at 16, where colours may blend.
    EXPECT_NEAR(d.at(p.x, p.y, 0), p.r, 24) << "red at " << p.x << "," << p.y;
    EXPECT_NEAR(d.at(p.x, p.y, 1), p.g, 24) << "green at " << p.x << "," << p.y;
    EXPECT_NEAR(d.at(p.x, p.y, 2), p.b, 24) << "blue at " << p.x << "," << p.y;
  }
}

TEST(Jpeg, ErrorsJumpBackWithTheLibraryMessage) {
  static const unsigned char not_jpeg[] = "GIF89a this is no JPEG";
  Decoded d = decode_jpeg(nullptr, not_jpeg, sizeof not_jpeg);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error, "Not a JPEG file: starts with 0x47 0x49");

  // An array needs at least one element; the size passed is 0, so this byte is not part of the
  // input.
  static const unsigned char empty[] = {0xff};
  d = decode_jpeg(nullptr, empty, 0);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error, "Empty input file");

  // The library is usable again after an escape.
  d = decode_jpeg("quad.jpg");
  EXPECT_TRUE(d.ok) << d.error;
}

TEST(Jpeg, TruncatedFileWarnsAndStillDecodes) {
  FILE *f = fopen("quad.jpg", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<unsigned char> bytes(4096);
  // Trims the buffer to what was read. The fixture must be smaller than the buffer, or the cut
  // below would not be 40 bytes before its end.
  bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  fclose(f);
  ASSERT_GT(bytes.size(), 200u);
  // Cut inside the entropy-coded data: libjpeg pads and warns, no escape.
  Decoded d = decode_jpeg(nullptr, bytes.data(), bytes.size() - 40);
  EXPECT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.width, 32);
  EXPECT_EQ(d.warning, "Premature end of JPEG file");
  // Each decode has an error manager of its own, so the warning does not carry over to the next
  // one.
  EXPECT_EQ(decode_jpeg("quad.jpg").warning, "");
}

// --- XPM -------------------------------------------------------------------

const char *const kArrow[] = {
    "6 4 4 1", "  c None", ". c #FF0000", "X c #0000FF", "o c white",
    ".XXXX ",  "..XX  ",   "ooooo ",      "o.X.o ",
};

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// Expected colour of kArrow's pixel; None is -1.
long arrow_colour(int x, int y) {
  // The pixel rows follow one header line and four colour lines, hence the 5. Pixel (1, 2) is
  // kArrow[7][1], an o, so white; (5, 0) is a blank, so -1. A COLORREF uses 24 bits and cannot
  // collide with -1.
  switch (kArrow[5 + y][x]) {
  case '.': return kRed;
  case 'X': return kBlue;
  case 'o': return kWhite;
  default: return -1;
  }
}

struct ScreenDC {
  // Members are initialised in this order, and the memory DC needs the screen DC. Their release
  // differs too: a created DC is deleted, one from GetDC is released.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  ~ScreenDC() {
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
  }
};

COLORREF pixel_of(HDC dc, HBITMAP bm, int x, int y) {
  HGDIOBJ old = SelectObject(dc, bm);
  COLORREF c = GetPixel(dc, x, y);
  // Puts the earlier bitmap back, which leaves bm free to be selected again or destroyed.
  SelectObject(dc, old);
  return c;
}

TEST(Xpm, CreatesBitmapAndMaskFromData) {
  ScreenDC dcs;
  XImage *image = nullptr, *mask = nullptr;
  int rc = XpmCreateImageFromData(&dcs.mem, const_cast<char **>(kArrow), &image, &mask, nullptr);
  ASSERT_EQ(rc, XpmSuccess) << XpmGetErrorString(rc);
  ASSERT_NE(image, nullptr);
  ASSERT_NE(mask, nullptr) << "None pixels must give a mask";
  EXPECT_EQ(image->width, 6u);
  EXPECT_EQ(image->height, 4u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      long want = arrow_colour(x, y);
      // The mask is white where the image is transparent, black elsewhere.
      EXPECT_EQ(pixel_of(dcs.mem, mask->bitmap, x, y), want < 0 ? kWhite : RGB(0, 0, 0))
          << "mask at " << x << "," << y;
      // Only the mask is checked for a transparent pixel; the colour that the image holds there is
      // left open.
      if (want >= 0) {
        EXPECT_EQ(pixel_of(dcs.mem, image->bitmap, x, y), COLORREF(want))
            << "image at " << x << "," << y;
      }
    }
  XDestroyImage(image);
  XDestroyImage(mask);
}

TEST(Xpm, RejectsBadData) {
  // Each set breaks one rule: a height that is no number, a second row of two pixels where the
  // header says four, and a pixel character that the colour table lacks.
  const char *const bad_header[] = {"6 four 1 1", "  c None", "      "};
  const char *const short_rows[] = {"4 2 1 1", ". c #FF0000", "....", ".."};
  const char *const unknown_colour[] = {"2 1 2 1", ". c #FF0000", "X c #0000FF", ".?"};
  struct {
    const char *const *data;
    int rc;
  } const cases[] = {
      {bad_header, XpmFileInvalid},
      {short_rows, XpmFileInvalid},
      {unknown_colour, XpmFileInvalid},
  };
  ScreenDC dcs;
  for (const auto &c : cases) {
    // Starts as null for each case, so the check after the call shows that a failure handed out no
    // image.
    XImage *image = nullptr;
    EXPECT_EQ(XpmCreateImageFromData(&dcs.mem, const_cast<char **>(c.data), &image, nullptr, nullptr),
              c.rc)
        << c.data[0];
    EXPECT_EQ(image, nullptr);
  }
}

// Checks arrow.xpm as parsed into an XpmImage.
void expect_arrow_image(const XpmImage &img) {
  // A failed ASSERT leaves only this helper, not the calling test, so callers still go on to free
  // the image.
  ASSERT_EQ(img.width, 6u);
  ASSERT_EQ(img.height, 4u);
  ASSERT_EQ(img.ncolors, 4u);
  ASSERT_EQ(img.cpp, 1u);
  std::string keys;
  // With one character a pixel, position i of keys is the character of colour i. A pixel value of
  // 1 therefore turns back into a dot below, and the rows can be compared as text.
  for (unsigned i = 0; i < img.ncolors; ++i) keys += img.colorTable[i].string;
  EXPECT_EQ(keys, " .Xo");
  EXPECT_STREQ(img.colorTable[0].c_color, "None");
  EXPECT_STREQ(img.colorTable[1].c_color, "#FF0000");
  EXPECT_STREQ(img.colorTable[3].c_color, "white");
  std::string rows;
  for (unsigned i = 0; i < img.width * img.height; ++i) rows += keys[img.data[i]];
  EXPECT_EQ(rows, ".XXXX ..XX  ooooo o.X.o ");
}

TEST(Xpm, ReadsFileToXpmImage) {
  XpmImage img;
  int rc = XpmReadFileToXpmImage(const_cast<char *>("arrow.xpm"), &img, nullptr);
  ASSERT_EQ(rc, XpmSuccess) << XpmGetErrorString(rc);
  expect_arrow_image(img);
  XpmFreeXpmImage(&img);

  EXPECT_EQ(XpmReadFileToXpmImage(const_cast<char *>("no-such-file.xpm"), &img, nullptr),
            XpmOpenFailed);
}

TEST(Xpm, ReadsFilesWithWindowsLineEnds) {
  // The same image with CR LF line ends, as an editor on Windows saves it.
  FILE *in = fopen("arrow.xpm", "rb");
  ASSERT_NE(in, nullptr);
  std::string text;
  // Kept as an int, so that EOF stays distinct from a byte 0xFF.
  for (int ch; (ch = fgetc(in)) != EOF;) {
    if (ch == '\n') text += '\r';
    text += char(ch);
  }
  fclose(in);
  char dir[MAX_PATH], path[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, dir), 0u);
  // With 0 as the number, the call picks an unused name and creates the file, which is why the
  // test deletes it at the end.
  ASSERT_NE(GetTempFileNameA(dir, "xpm", 0, path), 0u);
  // Binary mode keeps the line ends as built; text mode would write a second CR before each LF.
  FILE *out = fopen(path, "wb");
  ASSERT_NE(out, nullptr);
  fwrite(text.data(), 1, text.size(), out);
  fclose(out);

  XpmImage img;
  int rc = XpmReadFileToXpmImage(path, &img, nullptr);
  // An EXPECT, not an ASSERT, so that a failure still reaches the deletion of the temporary file.
  EXPECT_EQ(rc, XpmSuccess) << XpmGetErrorString(rc);
  if (rc == XpmSuccess) {
    expect_arrow_image(img);
    XpmFreeXpmImage(&img);
  }

  char *buffer = nullptr;
  // The second way in: the file is first loaded whole, then parsed from memory. The buffer belongs
  // to the caller and is released with XpmFree.
  rc = XpmReadFileToBuffer(path, &buffer);
  EXPECT_EQ(rc, XpmSuccess) << XpmGetErrorString(rc);
  if (rc == XpmSuccess) {
    rc = XpmCreateXpmImageFromBuffer(buffer, &img, nullptr);
    EXPECT_EQ(rc, XpmSuccess) << XpmGetErrorString(rc);
    if (rc == XpmSuccess) {
      expect_arrow_image(img);
      XpmFreeXpmImage(&img);
    }
    XpmFree(buffer);
  }
  DeleteFileA(path);
}

}  // namespace
