/* Image snips: pictures from every image format, measuring and drawing
   with and without a picture, names relative to the editor's file, the
   stream record with its embedded chunks, the temporary files behind it,
   damaged and absurd images, and pasting a clipboard bitmap. */
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "editor/editor_stream.h"
#include "editor/editor_types.h"
#include "editor/image_snip.h"
#include "editor/image_snip_temp_file.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/snip_class_list.h"
#include "editor/tests/clipboard_owner.h"
#include "editor/tests/display_admin.h"
#include "editor/tests/editor_test_util.h"
#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/tests/image_fixtures.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/clipboard.h"
#include "toolkit/windows/frame.h"

namespace {

constexpr unsigned kWhite = 0xFFFFFF, kBlack = 0, kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

/* 5 x 3, every pixel different from its neighbours. */
const std::vector<unsigned> kPicture = {
    kRed,   kGreen, kBlue,  kWhite, 0x123456,  //
    kBlue,  kBlack, kRed,   kGreen, 0xFEDCBA,  //
    kWhite, kRed,   kGreen, kBlack, kBlue,
};

nyBitmap *colour_bitmap(int w, int h, const std::vector<unsigned> &pixels) {
  nyBitmap *b = new nyBitmap();
  unsigned *bits = nullptr;
  EXPECT_TRUE(b->CreateDIB(w, h, &bits));
  for (int i = 0; i < w * h; i++) bits[i] = pixels[i];
  return b;
}

/* The w x h window at (x, y) of what the snip draws at (x, y) on white. */
std::vector<unsigned> drawn(nySnip *s, float x, float y, int w, int h) {
  nyMemoryDC *dc = new nyMemoryDC();
  nyBitmap *target = colour_bitmap(40, 40, std::vector<unsigned>(1600, kWhite));
  dc->SetBitmap(target);
  dc->SetPen(nyStock.black_pen);
  dc->SetBrush(nyStock.white_brush);
  float sw = 0, sh = 0;
  s->GetExtent(dc, x, y, &sw, &sh, nullptr, nullptr, nullptr, nullptr);
  s->Draw(dc, x, y, 0, 0, 40, 40, 0, 0, SNIP_DRAW_NO_CARET);
  dc->SetBitmap(nullptr);
  std::vector<unsigned> all = BitmapPixels(target), out;
  for (int j = 0; j < h; j++)
    for (int i = 0; i < w; i++) out.push_back(all[(int(y) + j) * 40 + int(x) + i]);
  return out;
}

struct Extent {
  float w, h, descent;
};

Extent extent_of(nySnip *s) {
  Extent e{};
  float space = -1, lspace = -1, rspace = -1;
  s->GetExtent(nullptr, 0, 0, &e.w, &e.h, &e.descent, &space, &lspace, &rspace);
  EXPECT_EQ(space + lspace + rspace, 0);
  return e;
}

/* A temporary folder of the test's own, also the process's TMP and TEMP
   while the test runs, so that the image snips' temporary files can be
   counted. */
class ImageSnipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    nyEditorLibraryInit();
    stand_in::reported_errors().clear();
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    dir = std::string(base) + "image-snip-" + std::to_string(GetCurrentProcessId()) + "-" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(dir.c_str(), nullptr);
    tmp = dir + "\\tmp";
    CreateDirectoryA(tmp.c_str(), nullptr);
    for (const char *v : {"TMP", "TEMP"}) {
      char old[MAX_PATH] = "";
      saved.push_back(GetEnvironmentVariableA(v, old, sizeof old) ? old : "");
      SetEnvironmentVariableA(v, tmp.c_str());
    }
  }
  void TearDown() override {
    nySetImageTempRandomSource(nullptr);
    const char *vars[] = {"TMP", "TEMP"};
    for (int i = 0; i < 2; i++) SetEnvironmentVariableA(vars[i], saved[i].empty() ? nullptr : saved[i].c_str());
    remove_tree(dir);
  }

  static void remove_tree(const std::string &path) {
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &f);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::string n = f.cFileName;
        if (n == "." || n == "..") continue;
        if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          remove_tree(path + "\\" + n);
        else
          DeleteFileA((path + "\\" + n).c_str());
      } while (FindNextFileA(h, &f));
      FindClose(h);
    }
    RemoveDirectoryA(path.c_str());
  }

  std::string Path(const std::string &name) { return dir + "\\" + name; }

  /* The names in the temporary folder. */
  std::set<std::string> TempFiles() {
    std::set<std::string> names;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((tmp + "\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
      std::string n = f.cFileName;
      if (n != "." && n != "..") names.insert(n);
    } while (FindNextFileA(h, &f));
    FindClose(h);
    return names;
  }

  /* The snip's record as written. */
  std::string Record(nySnip *s) {
    nyEditorStreamOutStringBase *sink = new nyEditorStreamOutStringBase();
    nyEditorStreamOut *out = new nyEditorStreamOut(sink);
    s->Write(out);
    EXPECT_TRUE(out->IsOk());
    long n = 0;
    char *b = sink->GetString(&n);
    return std::string(b, n);
  }

  /* A reader over the bytes whose class table gives "nyimage" the
     version. */
  nyEditorStreamIn *Reader(const std::string &bytes, int version = 2) {
    char *copy = static_cast<char *>(GC_alloc_ptrfree(bytes.size() + 1));
    memcpy(copy, bytes.data(), bytes.size());
    nyEditorStreamIn *in = new nyEditorStreamIn(new nyEditorStreamInStringBase(copy, static_cast<long>(bytes.size())));
    in->AddSnipClassLink(nyTheImageSnipClass(), 0)->version = version;
    return in;
  }

  nyImageSnip *ReadBack(const std::string &bytes, int version = 2) {
    nyEditorStreamIn *in = Reader(bytes, version);
    nyImageSnip *s = static_cast<nyImageSnip *>(nyTheImageSnipClass()->Read(in));
    EXPECT_TRUE(in->IsOk());
    return s;
  }

  /* A record without file name holding the chunks under the given count. */
  static std::string EmbeddedRecord(long kind, long count, const std::vector<std::string> &chunks) {
    nyEditorStreamOutStringBase *sink = new nyEditorStreamOutStringBase();
    nyEditorStreamOut *out = new nyEditorStreamOut(sink);
    out->Put("")->Put(kind)->Put(-1.0)->Put(-1.0)->Put(0.0)->Put(0.0)->Put(0L)->PutFixed(count);
    for (const std::string &c : chunks) out->Put(static_cast<long>(c.size()), c.data());
    long n = 0;
    char *b = sink->GetString(&n);
    return std::string(b, n);
  }

  std::string dir, tmp;
  std::vector<std::string> saved;
};

/* --------------------------------------------------- files and formats */

TEST_F(ImageSnipTest, PicturesFromEveryFormat) {
  BmpSpec bmp;
  bmp.width = 5;
  bmp.height = 3;
  bmp.pixels = kPicture;
  write_file(Path("p.bmp"), MakeBmp(bmp));
  ASSERT_EQ(1, colour_bitmap(5, 3, kPicture)->SaveFile(Path("p.xpm").c_str(), nyBITMAP_TYPE_XPM, nullptr));
  GifSpec gif;
  gif.width = 5;
  gif.height = 3;
  gif.palette = {kRed, kGreen, kBlue, kWhite};
  gif.pixels = {0, 1, 2, 3, 0, 2, 1, 0, 1, 3, 3, 0, 1, 2, 2};
  std::vector<unsigned> gif_pixels;
  for (unsigned char i : gif.pixels) gif_pixels.push_back(gif.palette[i]);
  write_file(Path("p.gif"), MakeGif(gif));
  // JPEG is lossy: one flat colour comes back within a few steps.
  write_file(Path("p.jpg"), MakeJpeg(5, 3, std::vector<unsigned>(15, 0x3366CC)));

  struct Case {
    const char *file;
    long type;
    const std::vector<unsigned> *pixels;  // null: the flat JPEG colour
  } cases[] = {
      {"p.bmp", nyBITMAP_TYPE_BMP, &kPicture},
      {"p.xpm", nyBITMAP_TYPE_XPM, &kPicture},
      {"p.gif", nyBITMAP_TYPE_GIF, &gif_pixels},
      {"p.jpg", nyBITMAP_TYPE_JPEG, nullptr},
      {"p.bmp", 0, &kPicture},
      {"p.jpg", 0, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as type " + std::to_string(c.type));
    std::string path = Path(c.file);
    nyImageSnip *s = new nyImageSnip(path.c_str(), c.type, false, false);
    ASSERT_NE(s->GetBitmap(), nullptr);
    Extent e = extent_of(s);
    EXPECT_EQ(e.w, 5);
    EXPECT_EQ(e.h, 3);
    EXPECT_EQ(e.descent, 0);
    EXPECT_STREQ(s->GetFilename(), path.c_str());
    EXPECT_EQ(s->GetFiletype(), c.type);
    std::vector<unsigned> got = drawn(s, 3, 2, 5, 3);
    if (c.pixels) {
      EXPECT_EQ(got, *c.pixels);
    } else {
      for (unsigned p : got)
        for (int shift : {0, 8, 16}) EXPECT_NEAR(int(p >> shift & 0xFF), int(0x3366CC >> shift & 0xFF), 8);
    }
    // Around the picture the context is left alone.
    EXPECT_EQ(drawn(s, 3, 2, 6, 4).back(), kWhite);

    // A name stored as given is written as the record, with its type.
    nyImageSnip *back = ReadBack(Record(s));
    EXPECT_STREQ(back->GetFilename(), path.c_str());
    EXPECT_EQ(back->GetFiletype(), c.type);
    EXPECT_EQ(BitmapPixels(back->GetBitmap()), BitmapPixels(s->GetBitmap()));
  }
  // The name goes through the editors' file-name expansion; the name as
  // given is what is kept.
  static std::string alias_dir;
  alias_dir = dir + "\\";
  nyExpandFileNameFunc was = nyExpandFileNameHook;
  nyExpandFileNameHook = [](const char *name) -> const char * {
    return strncmp(name, "alias:", 6) ? name : nyCopyString((alias_dir + (name + 6)).c_str());
  };
  nyImageSnip *aliased = new nyImageSnip("alias:p.gif", 0, false, false);
  nyExpandFileNameHook = was;
  EXPECT_EQ(BitmapPixels(aliased->GetBitmap()), gif_pixels);
  EXPECT_STREQ(aliased->GetFilename(), "alias:p.gif");

  // Loaded inline, the name is not kept.
  nyImageSnip *s = new nyImageSnip(Path("p.bmp").c_str(), nyBITMAP_TYPE_BMP, false, true);
  EXPECT_NE(s->GetBitmap(), nullptr);
  EXPECT_EQ(s->GetFilename(), nullptr);
  EXPECT_EQ(s->GetFiletype(), 0);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ImageSnipTest, WithoutPictureAFallbackBoxIsMeasuredAndDrawn) {
  std::string missing = Path("none-such.bmp");
  write_file(Path("not-an-image.bmp"), "BM, but nothing after it");
  // A pipe that someone serves: a reader would wait on it forever.
  const char *pipe = "\\\\.\\pipe\\image-snip-test";
  HANDLE server = CreateNamedPipeA(pipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  struct Case {
    const char *what;
    nyImageSnip *snip;
  } cases[] = {
      {"no name", new nyImageSnip()},
      {"a missing file", new nyImageSnip(missing.c_str(), 0, false, false)},
      {"a damaged file", new nyImageSnip(Path("not-an-image.bmp").c_str(), 2, false, false)},
      {"a folder", new nyImageSnip(dir.c_str(), 0, false, false)},
      {"a device", new nyImageSnip("NUL", nyBITMAP_TYPE_XBM, false, false)},
      {"the console", new nyImageSnip("CONIN$", nyBITMAP_TYPE_XPM, false, false)},
      {"a pipe", new nyImageSnip(pipe, nyBITMAP_TYPE_XPM, false, false)},
      {"a bitmap that is not ok", new nyImageSnip(new nyBitmap())},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    nyImageSnip *s = c.snip;
    EXPECT_EQ(s->GetBitmap(), nullptr);
    s->Resize(50, 60);  // the target size does not count without a picture
    Extent e = extent_of(s);
    EXPECT_EQ(e.w, 20);
    EXPECT_EQ(e.h, 20);
    EXPECT_EQ(e.descent, 1);
    // A box from (1, 1) to (18, 18) with both diagonals.
    std::vector<unsigned> p = drawn(s, 0, 0, 20, 20);
    auto at = [&](int x, int y) { return p[y * 20 + x]; };
    for (auto xy : {std::pair{1, 1}, {18, 1}, {1, 18}, {1, 10}, {10, 1}, {5, 5}, {14, 5}, {5, 14}})
      EXPECT_EQ(at(xy.first, xy.second), kBlack) << xy.first << "," << xy.second;
    for (auto xy : {std::pair{0, 0}, {19, 19}, {10, 5}, {5, 10}, {19, 10}})
      EXPECT_EQ(at(xy.first, xy.second), kWhite) << xy.first << "," << xy.second;
  }
  CloseHandle(server);
  EXPECT_EQ(stand_in::reported_errors(), "");
}

TEST_F(ImageSnipTest, NamesBeyondThisMachinesDisksAreNotOpened) {
  // A pipe served here, named the way a remote name is written: whether
  // a reader so much as connected shows in the server's overlapped wait.
  const char *pipe = "\\\\.\\pipe\\image-snip-remote";
  HANDLE server =
      CreateNamedPipeA(pipe, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED, PIPE_TYPE_BYTE, 4, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  OVERLAPPED wait = {};
  wait.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ConnectNamedPipe(server, &wait);
  ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  BmpSpec bmp;
  bmp.width = 5;
  bmp.height = 3;
  bmp.pixels = kPicture;
  write_file(Path("local.bmp"), MakeBmp(bmp));
  const std::string local = Path("local.bmp");
  const char *names[] = {
      "\\\\.\\pipe\\image-snip-remote",
      "//./pipe/image-snip-remote",
      "\\\\server\\share\\picture.bmp",
      "\\\\?\\UNC\\server\\share\\picture.bmp",
  };
  for (const char *name : names) {
    nyImageSnip *s = new nyImageSnip(name, nyBITMAP_TYPE_BMP, false, false);
    EXPECT_EQ(s->GetBitmap(), nullptr) << name;
    EXPECT_STREQ(s->GetFilename(), name);
  }
  EXPECT_EQ(WaitForSingleObject(wait.hEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the pipe was opened";
  CancelIo(server);
  CloseHandle(wait.hEvent);
  CloseHandle(server);
  // A file on this machine's disk still loads.
  EXPECT_NE((new nyImageSnip(local.c_str(), nyBITMAP_TYPE_BMP, false, false))->GetBitmap(), nullptr);
  EXPECT_EQ(stand_in::reported_errors(), "");
}

TEST_F(ImageSnipTest, ExtentsTargetsAndScrollSteps) {
  nyImageSnip *s = new nyImageSnip(colour_bitmap(5, 3, kPicture));
  struct Case {
    float tw, th, w, h;
  } cases[] = {
      {-1, -1, 5, 3}, {0, 0, 20, 20}, {30, -1, 30, 3}, {-1, 7, 5, 7}, {2.5f, 0, 2.5f, 20},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.tw) + " x " + std::to_string(c.th));
    EXPECT_TRUE(s->Resize(c.tw, c.th));
    Extent e = extent_of(s);
    EXPECT_EQ(e.w, c.w);
    EXPECT_EQ(e.h, c.h);
  }
  struct Steps {
    float height;
    long steps;
  } steps[] = {{100, 5}, {10, 1}, {39, 1}, {40, 2}, {0, 1}};
  for (const Steps &c : steps) {
    s->Resize(5, c.height);
    extent_of(s);
    EXPECT_EQ(s->GetNumScrollSteps(), c.steps) << c.height;
  }
  // Targets from a damaged record measure and draw without harm.
  for (double t : {1e30, -1e30, std::nan(""), 1e9}) {
    s->Resize(static_cast<float>(t), static_cast<float>(t));
    drawn(s, 0, 0, 1, 1);
    EXPECT_GE(s->GetNumScrollSteps(), 1);
  }
  EXPECT_EQ(s->FindScrollStep(59), 2);
  EXPECT_EQ(s->FindScrollStep(0), 0);
  EXPECT_EQ(s->FindScrollStep(std::nanf("")), 0);
  EXPECT_EQ(s->FindScrollStep(1e30f), 1000000000L);
  EXPECT_EQ(s->GetScrollStepOffset(3), 60);
}

TEST_F(ImageSnipTest, BitmapsCopiesAndOffsets) {
  nyBitmap *picture = colour_bitmap(5, 3, kPicture);
  write_file(Path("p.bmp"), "");
  ASSERT_EQ(1, picture->SaveFile(Path("p.bmp").c_str(), nyBITMAP_TYPE_BMP, nullptr));
  nyImageSnip *s = new nyImageSnip(Path("p.bmp").c_str(), nyBITMAP_TYPE_BMP, false, false);
  s->Resize(8, 9);
  s->SetOffset(1.5f, -2);
  nyImageSnip *c = static_cast<nyImageSnip *>(s->Copy());
  EXPECT_EQ(c->GetBitmap(), s->GetBitmap());  // shared, not copied
  EXPECT_STREQ(c->GetFilename(), s->GetFilename());
  EXPECT_NE(c->GetFilename(), s->GetFilename());
  EXPECT_EQ(c->GetFiletype(), nyBITMAP_TYPE_BMP);
  EXPECT_EQ(c->GetSnipclass(), nyTheImageSnipClass());
  EXPECT_EQ(c->offset_x, 1.5f);
  EXPECT_EQ(c->offset_y, -2);
  EXPECT_EQ(extent_of(c).w, 8);
  EXPECT_EQ(extent_of(c).h, 9);
  int kind = 0;
  char *text = c->GetText(0, 1, false, &kind);
  EXPECT_STREQ(text, ".");

  // A bitmap selected into a memory context is refused, the name stays.
  nyBitmap *other = colour_bitmap(2, 2, {kRed, kRed, kRed, kRed});
  nyMemoryDC *dc = new nyMemoryDC();
  dc->SetBitmap(other);
  s->SetBitmap(other);
  EXPECT_EQ(s->GetBitmap(), c->GetBitmap());
  dc->SetBitmap(nullptr);
  s->SetBitmap(other);
  EXPECT_EQ(s->GetBitmap(), other);
  EXPECT_STREQ(s->GetFilename(), Path("p.bmp").c_str());
  s->SetBitmap(new nyBitmap());
  EXPECT_EQ(s->GetBitmap(), nullptr);
}

TEST_F(ImageSnipTest, AnEditorLaysOutAndDrawsItsPictures) {
  // 6 x 40: taller than a line of text.
  std::vector<unsigned> tall;
  for (int i = 0; i < 6 * 40; i++) tall.push_back(i % 6 < 3 ? kRed : kBlue);
  nyMediaEdit *e = new nyMediaEdit();
  DisplayAdmin *a = new DisplayAdmin(e, 200, 100);
  e->Insert("ab");
  nyImageSnip *s = new nyImageSnip(colour_bitmap(6, 40, tall));
  e->Insert(s);
  e->Refresh(0, 0, 200, 100, SNIP_DRAW_NO_CARET);
  float x = -1, y = -1, right = -1, bottom = -1;
  ASSERT_TRUE(e->GetSnipLocation(s, &x, &y, false));
  ASSERT_TRUE(e->GetSnipLocation(s, &right, &bottom, true));
  EXPECT_EQ(right - x, 6);
  EXPECT_EQ(bottom - y, 40);
  float w = 0, h = 0;
  e->GetExtent(&w, &h);
  EXPECT_GE(h, 40);
  nyColour *c = new nyColour;
  for (int j = 0; j < 40; j += 13)
    for (int i = 0; i < 6; i++) {
      a->dc->GetPixel(x + i, y + j, c);
      EXPECT_EQ(unsigned(c->red << 16 | c->green << 8 | c->blue), tall[j * 6 + i]) << i << "," << j;
    }
}

/* A text editor whose file dialog answers a set name and whose image
   snips can be refused. */
class ImageEditor : public nyMediaEdit {
 public:
  char *GetFile(const char *) override {
    asked++;
    return answer ? nyCopyString(answer) : nullptr;
  }
  nySnip *OnNewImageSnip(const char *name, long type, bool relative, bool inline_image) override {
    return refuse ? nullptr : nyMediaEdit::OnNewImageSnip(name, type, relative, inline_image);
  }
  const char *answer = nullptr;
  bool refuse = false;
  int asked = 0;
};

TEST_F(ImageSnipTest, EditorsInsertImages) {
  ASSERT_EQ(1, colour_bitmap(5, 3, kPicture)->SaveFile(Path("p.bmp").c_str(), nyBITMAP_TYPE_BMP, nullptr));
  std::string path = Path("p.bmp");
  ImageEditor *e = new ImageEditor();
  e->Insert("ab");
  e->InsertImage(path.c_str(), nyBITMAP_TYPE_BMP, false, false);
  EXPECT_EQ(e->asked, 0);
  nyImageSnip *s = static_cast<nyImageSnip *>(e->FindSnip(3, -1));
  ASSERT_EQ(s->GetSnipclass(), nyTheImageSnipClass());
  EXPECT_EQ(BitmapPixels(s->GetBitmap()), kPicture);
  EXPECT_STREQ(s->GetFilename(), path.c_str());

  // The edit operation asks for the file and embeds the picture.
  e->answer = path.c_str();
  e->DoEditOperation(nyEDIT_INSERT_IMAGE, false, 0);
  EXPECT_EQ(e->asked, 1);
  EXPECT_EQ(text_of(e), "ab..");
  s = static_cast<nyImageSnip *>(e->FindSnip(4, -1));
  ASSERT_EQ(s->GetSnipclass(), nyTheImageSnipClass());
  EXPECT_EQ(BitmapPixels(s->GetBitmap()), kPicture);
  EXPECT_EQ(s->GetFilename(), nullptr);

  // Cancelled, or refused by OnNewImageSnip: nothing is inserted.
  e->answer = nullptr;
  e->DoEditOperation(nyEDIT_INSERT_IMAGE, false, 0);
  e->answer = path.c_str();
  e->refuse = true;
  e->InsertImage(nullptr, 0, false, true);
  EXPECT_EQ(e->asked, 3);
  EXPECT_EQ(text_of(e), "ab..");
}

/* -------------------------------------------------------- relative names */

TEST_F(ImageSnipTest, RelativeNamesLoadAgainstTheEditorsFile) {
  struct Case {
    const char *name;
    bool relative;
  } cases[] = {
      {"pics/a.bmp", true}, {"a.bmp", true},    {"/a.bmp", false},
      {"\\a.bmp", false},   {"c:a.bmp", false}, {"c:\\a.bmp", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    nyImageSnip *s = new nyImageSnip(c.name, 0, true, false);
    int relative = -1;
    EXPECT_STREQ(s->GetFilename(&relative), c.name);
    EXPECT_EQ(relative, c.relative ? 1 : 0);
    EXPECT_EQ((s->GetFlags() & SNIP_USES_BUFFER_PATH) != 0, c.relative);
    // Asked for an absolute name, no name is relative.
    s->LoadFile(c.name, 0, false, false);
    EXPECT_EQ(s->GetFlags() & SNIP_USES_BUFFER_PATH, 0);
    EXPECT_EQ(s->GetFilename(&relative), std::string(c.name));
    EXPECT_EQ(relative, 0);
  }

  CreateDirectoryA(Path("pics").c_str(), nullptr);
  ASSERT_EQ(1, colour_bitmap(5, 3, kPicture)->SaveFile(Path("pics\\a.bmp").c_str(), nyBITMAP_TYPE_BMP, nullptr));
  // Read from a stream before insertion, a relative image shows nothing.
  std::string record = Record(new nyImageSnip("pics\\a.bmp", nyBITMAP_TYPE_BMP, true, false));
  nyImageSnip *s = ReadBack(record);
  EXPECT_EQ(s->GetBitmap(), nullptr);
  EXPECT_STREQ(s->GetFilename(), "pics\\a.bmp");

  // Inserted into an editor with a file, it loads from that file's folder
  // and keeps no name, so it is embedded when written again.
  nyMediaEdit *e = new nyMediaEdit();
  e->SetFilename(Path("doc.nyme").c_str(), false);
  e->Insert(s);
  ASSERT_NE(s->GetBitmap(), nullptr);
  EXPECT_EQ(BitmapPixels(s->GetBitmap()), kPicture);
  EXPECT_EQ(s->GetFilename(), nullptr);
  std::string again = Record(s);
  EXPECT_EQ(again[1], 0);  // the empty name: length 1, the NUL
  EXPECT_EQ(again[2], nyIMAGE_EMBEDDED_COLOUR);

  // In an editor without a file the name itself is used: relative to the
  // current folder, where the picture is not.
  nyImageSnip *lost = ReadBack(record);
  (new nyMediaEdit())->Insert(lost);
  EXPECT_EQ(lost->GetBitmap(), nullptr);
  EXPECT_EQ(lost->GetFilename(), nullptr);
}

/* ------------------------------------------------------ embedded pictures */

/* The parts of an embedded record. */
struct Parsed {
  std::string name;
  long kind = -1, relative = -1, count = -1;
  double target_w = 0, target_h = 0, dx = 0, dy = 0;
  std::vector<std::string> chunks;
};

TEST_F(ImageSnipTest, EmbeddedPicturesAreWrittenInChunksAndReadBackPixelForPixel) {
  // 40 x 30 in 40 colours: an XPM file of several chunks.
  std::vector<unsigned> big;
  for (int i = 0; i < 40 * 30; i++) big.push_back(((i % 40) * 0x060402) ^ (i / 40 % 3) * 0x400000);
  // 9 x 2 monochrome: bit 0 the leftmost pixel.
  const char mono_bits[] = {0x05, 0x01, 0x1A, 0x00};
  std::vector<unsigned> mono_pixels;
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 9; x++) mono_pixels.push_back(mono_bits[y * 2 + x / 8] >> (x % 8) & 1 ? kBlack : kWhite);

  struct Case {
    const char *what;
    nyBitmap *bitmap;
    long kind;
    const char *starts;
    const std::vector<unsigned> *pixels;
  } cases[] = {
      {"colour", colour_bitmap(40, 30, big), nyIMAGE_EMBEDDED_COLOUR, "/* XPM */", &big},
      {"monochrome", new nyBitmap(mono_bits, 9, 2), nyIMAGE_EMBEDDED_MONO, "#define", &mono_pixels},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    nyImageSnip *s = new nyImageSnip(c.bitmap);
    s->Resize(-1, 12);
    s->SetOffset(3, 4);
    std::string record = Record(s);

    Parsed p;
    nyEditorStreamIn *in = Reader(record);
    long n = 0;
    char *name = in->GetString(&n);
    p.name = std::string(name, n);
    in->Get(&p.kind)->Get(&p.target_w)->Get(&p.target_h)->Get(&p.dx)->Get(&p.dy)->Get(&p.relative);
    in->GetFixed(&p.count);
    std::string joined;
    for (long i = 0; i < p.count && in->IsOk(); i++) {
      char *chunk = in->GetString(&n);
      p.chunks.emplace_back(chunk, n);
      joined += p.chunks.back();
    }
    EXPECT_TRUE(in->IsOk());
    EXPECT_EQ(in->Remaining(), 0);
    EXPECT_EQ(p.name, std::string(1, '\0'));
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.target_w, -1);
    EXPECT_EQ(p.target_h, 12);
    EXPECT_EQ(p.dx, 3);
    EXPECT_EQ(p.dy, 4);
    EXPECT_EQ(p.relative, 0);
    EXPECT_EQ(joined.rfind(c.starts, 0), 0u) << joined.substr(0, 40);
    EXPECT_EQ(p.count, long((joined.size() + 499) / 500));
    for (size_t i = 0; i < p.chunks.size(); i++)
      EXPECT_EQ(p.chunks[i].size(), i + 1 < p.chunks.size() ? 500u : joined.size() - 500 * i);
    if (c.kind == nyIMAGE_EMBEDDED_COLOUR) {
      EXPECT_GT(p.count, 2);
    }

    nyImageSnip *back = ReadBack(record);
    ASSERT_NE(back->GetBitmap(), nullptr);
    EXPECT_EQ(BitmapPixels(back->GetBitmap()), *c.pixels);
    EXPECT_EQ(back->GetBitmap()->GetDepth() == 1, c.kind == nyIMAGE_EMBEDDED_MONO);
    EXPECT_EQ(back->GetFilename(), nullptr);
    EXPECT_EQ(back->offset_x, 3);
    EXPECT_EQ(extent_of(back).h, 12);
    EXPECT_TRUE(TempFiles().empty());
  }

  // A version-1 record has no chunk part.
  nyImageSnip *old = ReadBack(EmbeddedRecord(2, 0, {}).substr(0, 1 + 1 + 1 + 32 + 1), 1);
  EXPECT_EQ(old->GetBitmap(), nullptr);
  // A snip without picture writes kind 0 and no chunks.
  std::string none = Record(new nyImageSnip());
  EXPECT_EQ(none.size(), 1u + 1 + 1 + 32 + 1);
  EXPECT_EQ(none[2], nyIMAGE_NONE);
}

TEST_F(ImageSnipTest, AnEmbeddedColourPictureGivesTheSameBytesEverySave) {
  std::vector<unsigned> many;
  for (int i = 0; i < 30 * 20; i++) many.push_back(i * 0x030201 & 0xFFFFFF);
  nyMediaEdit *e = editor_with("a picture: ");
  e->Insert(new nyImageSnip(colour_bitmap(30, 20, many)));
  // Two saves through two temporary names.
  nySetImageTempRandomSource([](void *bytes, size_t n) { return memset(bytes, 0x5a, n), true; });
  ASSERT_TRUE(e->SaveFile(Path("first.nyme").c_str(), 1));
  nySetImageTempRandomSource([](void *bytes, size_t n) { return memset(bytes, 0x3c, n), true; });
  ASSERT_TRUE(e->SaveFile(Path("second.nyme").c_str(), 1));
  nySetImageTempRandomSource(nullptr);
  std::string first = read_file(Path("first.nyme")), second = read_file(Path("second.nyme"));
  EXPECT_EQ(first, second);
  // Neither the temporary folder nor the temporary file's name is kept.
  std::string folder = tmp;
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  EXPECT_EQ(first.find(folder), std::string::npos);
  EXPECT_EQ(first.find("5a5a5a5a"), std::string::npos);
  EXPECT_EQ(second.find("3c3c3c3c"), std::string::npos);
  EXPECT_NE(first.find("static char * image[]"), std::string::npos);
  nyMediaEdit *back = new nyMediaEdit();
  ASSERT_TRUE(back->LoadFile(Path("second.nyme").c_str(), 0));
  nyImageSnip *image = static_cast<nyImageSnip *>(back->FindSnip(back->LastPosition(), -1));
  ASSERT_EQ(image->GetSnipclass(), nyTheImageSnipClass());
  EXPECT_EQ(BitmapPixels(image->GetBitmap()), many);
}

TEST_F(ImageSnipTest, EmbeddedPicturesTravelInEditorFiles) {
  // 40 x 30 in many colours: several chunks.
  std::vector<unsigned> big;
  for (int i = 0; i < 40 * 30; i++) big.push_back(i * 0x010203 & 0xFFFFFF);
  nyMediaEdit *e = editor_with("before ");
  e->Insert(new nyImageSnip(colour_bitmap(40, 30, big)));
  e->Insert(" after");
  ASSERT_TRUE(e->SaveFile(Path("doc.nyme").c_str(), 1));
  EXPECT_TRUE(TempFiles().empty());

  nyMediaEdit *back = new nyMediaEdit();
  ASSERT_TRUE(back->LoadFile(Path("doc.nyme").c_str(), 0));
  EXPECT_EQ(text_of(back), "before . after");
  nyImageSnip *image = nullptr;
  for (nySnip *s = back->FindFirstSnip(); s; s = s->Next())
    if (s->GetSnipclass() == nyTheImageSnipClass()) image = static_cast<nyImageSnip *>(s);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(BitmapPixels(image->GetBitmap()), big);
  EXPECT_EQ(stand_in::reported_errors(), "");
  EXPECT_TRUE(TempFiles().empty());

  // Without a temporary file the picture is passed over and the rest of
  // the document still arrives.
  nySetImageTempRandomSource([](void *bytes, size_t n) {
    memset(bytes, 0xAA, n);
    return true;
  });
  write_file(tmp + "\\img" + std::string(16, 'a') + ".tmp", "taken");
  nyMediaEdit *blind = new nyMediaEdit();
  ASSERT_TRUE(blind->LoadFile(Path("doc.nyme").c_str(), 0)) << stand_in::reported_errors();
  EXPECT_EQ(text_of(blind), "before . after");
  EXPECT_EQ(blind->FindSnip(8, -1)->GetSnipclass(), nyTheImageSnipClass());
  EXPECT_EQ(static_cast<nyImageSnip *>(blind->FindSnip(8, -1))->GetBitmap(), nullptr);
  EXPECT_EQ(stand_in::reported_errors(), "");
  EXPECT_EQ(TempFiles().size(), 1u);
  nySetImageTempRandomSource(nullptr);

  // A chunk count that lies: too large, the chunks there are make the
  // picture; too small, the record cannot be read and the load fails with
  // the editor as it was.
  std::string bytes = read_file(Path("doc.nyme"));
  size_t first = bytes.find("/* XPM */");
  ASSERT_NE(first, std::string::npos);
  size_t count_at = first - 2 - 4;  // before the first chunk's two-byte length
  for (unsigned count : {1000u, 0x7FFFFFFFu, 1u}) {
    SCOPED_TRACE(count);
    std::string lie = bytes;
    for (int i = 0; i < 4; i++) lie[count_at + i] = char(count >> (8 * (3 - i)));
    write_file(Path("lie.nyme"), lie);
    stand_in::reported_errors().clear();
    nyMediaEdit *lied = editor_with("kept");
    bool loaded = lied->LoadFile(Path("lie.nyme").c_str(), 0);
    EXPECT_EQ(loaded, count > 1);
    if (loaded) {
      EXPECT_EQ(text_of(lied), "before . after");
      EXPECT_EQ(BitmapPixels(static_cast<nyImageSnip *>(lied->FindSnip(8, -1))->GetBitmap()), big);
      EXPECT_EQ(stand_in::reported_errors(), "");
    } else {
      EXPECT_EQ(text_of(lied), "kept");
      EXPECT_EQ(stand_in::reported_errors(),
                "Overread caused by file corruption or unknown internal error.\n"
                "There was an error loading the file.\n");
    }
    EXPECT_EQ(TempFiles().size(), 1u);
  }
}

/* ---------------------------------------------------- the temporary files */

/* Random bytes from a script: each draw gives the next value in every
   byte, the last one again once the script is used up. */
std::vector<unsigned char> script;
size_t draws = 0;
bool scripted(void *bytes, size_t n) {
  memset(bytes, script[draws < script.size() ? draws : script.size() - 1], n);
  draws++;
  return true;
}
std::string scripted_name(unsigned char v) {
  char hex[3];
  snprintf(hex, sizeof hex, "%02x", v);
  std::string name = "img";
  for (int i = 0; i < 8; i++) name += hex;
  return name + ".tmp";
}

TEST_F(ImageSnipTest, TemporaryFilesAreNewUnpredictableAndRemoved) {
  // Two names from the system's source differ and look like nothing else.
  char a[MAX_PATH], b[MAX_PATH];
  HANDLE ha = nyCreateImageTempFile("img", a), hb = nyCreateImageTempFile("img", b);
  ASSERT_NE(ha, INVALID_HANDLE_VALUE);
  ASSERT_NE(hb, INVALID_HANDLE_VALUE);
  CloseHandle(ha);
  CloseHandle(hb);
  EXPECT_STRNE(a, b);
  EXPECT_EQ(std::string(a).rfind(tmp + "\\img", 0), 0u);
  EXPECT_EQ(std::string(a).size(), tmp.size() + 1 + 3 + 16 + 4);
  DeleteFileA(a);
  DeleteFileA(b);

  // Someone made a file under the first name drawn: it is neither used
  // nor removed, by the writer or by the reader.
  std::string taken = tmp + "\\" + scripted_name(0xAA);
  const std::string planted = "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #00FF00\",\n\"a\"\n};\n";
  write_file(taken, planted);
  nySetImageTempRandomSource(scripted);
  script = {0xAA, 0xBB};
  draws = 0;
  std::string record = Record(new nyImageSnip(colour_bitmap(5, 3, kPicture)));
  EXPECT_EQ(draws, 2u);
  draws = 0;
  nyImageSnip *back = ReadBack(record);
  EXPECT_EQ(draws, 2u);
  EXPECT_EQ(BitmapPixels(back->GetBitmap()), kPicture);
  EXPECT_EQ(read_file(taken), planted);
  EXPECT_EQ(TempFiles(), std::set<std::string>{scripted_name(0xAA)});

  // A reader that cannot make its file shows no picture; the record is
  // still read to its end.
  script = {0xAA};
  nyEditorStreamIn *in = Reader(record);
  nyImageSnip *blind = static_cast<nyImageSnip *>(nyTheImageSnipClass()->Read(in));
  EXPECT_TRUE(in->IsOk());
  EXPECT_EQ(in->Remaining(), 0);
  EXPECT_EQ(blind->GetBitmap(), nullptr);
  EXPECT_EQ(extent_of(blind).w, 20);
  // A writer that cannot make its file writes no chunks.
  std::string empty = Record(new nyImageSnip(colour_bitmap(5, 3, kPicture)));
  EXPECT_EQ(empty.substr(empty.size() - 4), std::string(4, '\0'));
  EXPECT_EQ(read_file(taken), planted);
  EXPECT_EQ(TempFiles(), std::set<std::string>{scripted_name(0xAA)});

  // A failed read leaves nothing behind either.
  nySetImageTempRandomSource(nullptr);
  DeleteFileA(taken.c_str());
  nyImageSnip *bad = ReadBack(EmbeddedRecord(2, 1, {"not a picture"}));
  EXPECT_EQ(bad->GetBitmap(), nullptr);
  EXPECT_TRUE(TempFiles().empty());
}

/* ---------------------------------------------------------- bad input */

std::string patched(std::string bytes, size_t at, const std::string &with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}
std::string le32(unsigned v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string le16(unsigned v) { return {char(v), char(v >> 8)}; }
std::string be16(unsigned v) { return {char(v >> 8), char(v)}; }

TEST_F(ImageSnipTest, AbsurdAndDamagedPicturesLoadAndDrawWithoutHarm) {
  BmpSpec bmp;
  bmp.width = 2;
  bmp.height = 2;
  bmp.pixels = {kRed, kGreen, kBlue, kWhite};
  std::string good_bmp = MakeBmp(bmp);
  GifSpec gif;
  gif.width = 2;
  gif.height = 2;
  gif.palette = {kRed, kGreen, kBlue, kWhite};
  gif.pixels = {0, 1, 2, 3};
  std::string good_gif = MakeGif(gif);
  size_t descriptor = good_gif.find(',', 13);
  std::string good_jpeg = MakeJpeg(2, 2, {kRed, kRed, kRed, kRed});
  size_t frame = good_jpeg.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  std::string xpm_head = "/* XPM */\nstatic char *x[] = {\n\"100000 100000 1 1\",\n\"a c #FF0000\",\n";

  struct Case {
    const char *what;
    std::string bytes;
    long type;
  } cases[] = {
      {"BMP of 10^5 x 10^5", patched(patched(good_bmp, 18, le32(100000)), 22, le32(100000)), nyBITMAP_TYPE_BMP},
      {"BMP cut short", good_bmp.substr(0, good_bmp.size() - 5), nyBITMAP_TYPE_BMP},
      {"GIF of 65535 x 65535",
       patched(patched(patched(good_gif, 6, le16(65535) + le16(65535)), descriptor + 5, le16(65535)), descriptor + 7,
               le16(65535)),
       nyBITMAP_TYPE_GIF},
      {"GIF cut short", good_gif.substr(0, descriptor + 12), nyBITMAP_TYPE_GIF},
      {"JPEG of 65000 x 65000", patched(patched(good_jpeg, frame + 5, be16(65000)), frame + 7, be16(65000)),
       nyBITMAP_TYPE_JPEG},
      {"JPEG cut short", good_jpeg.substr(0, good_jpeg.size() / 2), nyBITMAP_TYPE_JPEG},
      {"XPM of 10^5 x 10^5", xpm_head + "\"aaaa\"\n};\n", nyBITMAP_TYPE_XPM},
      {"XPM of 20000 x 20000, data missing",
       "/* XPM */\nstatic char *x[] = {\n\"20000 20000 1 1\",\n\"a c #FF0000\",\n\"aa\"\n};\n", nyBITMAP_TYPE_XPM},
      {"XPM without colours", "/* XPM */\nstatic char *x[] = {\n\"2 1 0 1\",\n\"aa\"\n};\n", nyBITMAP_TYPE_XPM},
      {"XBM of 10^5 x 10^5", "#define x_width 100000\n#define x_height 100000\nstatic char x_bits[] = {0x01,};\n",
       nyBITMAP_TYPE_XBM},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // By its absolute name, as a document may store it.
    write_file(Path("bad"), c.bytes);
    nyImageSnip *named = new nyImageSnip(Path("bad").c_str(), c.type, false, false);
    // The GIF reader keeps what arrived of a picture cut short.
    if (named->GetBitmap()) {
      EXPECT_EQ(c.type, nyBITMAP_TYPE_GIF);
      EXPECT_EQ(extent_of(named).w, 2);
    } else {
      EXPECT_EQ(extent_of(named).w, 20);
    }
    EXPECT_EQ(drawn(named, 0, 0, 20, 20)[19], kWhite);
    // Embedded, in chunks of 7 bytes, with a count that tells the truth,
    // one that promises more and one that promises less.
    if (c.type != nyBITMAP_TYPE_XPM && c.type != nyBITMAP_TYPE_XBM) continue;
    std::vector<std::string> chunks;
    for (size_t i = 0; i < c.bytes.size(); i += 7) chunks.push_back(c.bytes.substr(i, 7));
    long kind = c.type == nyBITMAP_TYPE_XBM ? nyIMAGE_EMBEDDED_MONO : nyIMAGE_EMBEDDED_COLOUR;
    for (long count : {long(chunks.size()), 1000000L, 2L}) {
      nyImageSnip *s = ReadBack(EmbeddedRecord(kind, count, chunks));
      EXPECT_EQ(s->GetBitmap(), nullptr) << count;
      drawn(s, 0, 0, 1, 1);
    }
    EXPECT_TRUE(TempFiles().empty());
  }
  stand_in::reported_errors().clear();

  // A count that promises more chunks than the record holds reads those
  // there are and leaves the stream good.
  std::string xpm =
      "/* XPM */\nstatic char *x[] = {\n\"2 1 2 1\",\n\"a c #FF0000\",\n"
      "\"b c #0000FF\",\n\"ab\"\n};\n";
  nyImageSnip *s = ReadBack(EmbeddedRecord(2, 0x7FFFFFFF, {xpm.substr(0, 20), xpm.substr(20)}));
  EXPECT_EQ(BitmapPixels(s->GetBitmap()), (std::vector<unsigned>{kRed, kBlue}));
  // A chunk longer than 500 bytes keeps 501 of them.
  std::string padded = "/* XPM */\nstatic char *x[] = {\n\"2 1 2 1\"," + std::string(600, ' ');
  ReadBack(EmbeddedRecord(2, 2, {padded, "\"a c #FF0000\",\n\"b c #0000FF\",\n\"ab\"\n};\n"}));
  EXPECT_TRUE(TempFiles().empty());
}

// A document whose picture does not decode, loaded without showing errors,
// keeps the decoder's message to itself as well; shown, the message comes.
TEST_F(ImageSnipTest, APictureOfADocumentLoadedQuietlyReportsNothing) {
  std::string jpeg = MakeJpeg(2, 2, {kRed, kRed, kRed, kRed});
  write_file(Path("cut.jpg"), jpeg.substr(0, jpeg.size() / 2));
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert(new nyImageSnip(Path("cut.jpg").c_str(), nyBITMAP_TYPE_JPEG, false, false));
  nyMediaPasteboard *board = new nyMediaPasteboard();
  board->Insert(new nyImageSnip(Path("cut.jpg").c_str(), nyBITMAP_TYPE_JPEG, false, false), 0, 0);
  ASSERT_TRUE(e->SaveFile(Path("cut.nyme").c_str(), 1));
  ASSERT_TRUE(board->SaveFile(Path("cut-board.nyme").c_str(), 1));
  for (bool show : {false, true}) {
    SCOPED_TRACE(show);
    stand_in::reported_errors().clear();
    ASSERT_TRUE((new nyMediaEdit())->LoadFile(Path("cut.nyme").c_str(), 1, show));
    EXPECT_EQ(stand_in::reported_errors().empty(), !show) << stand_in::reported_errors();
    stand_in::reported_errors().clear();
    ASSERT_TRUE((new nyMediaPasteboard())->LoadFile(Path("cut-board.nyme").c_str(), 1, show));
    EXPECT_EQ(stand_in::reported_errors().empty(), !show) << stand_in::reported_errors();
  }
}

/* ----------------------------------------------------------- pasting */

class ImagePasteTest : public ImageSnipTest {
 protected:
  void SetUp() override {
    ImageSnipTest::SetUp();
    owner.SetUp();
  }
  void TearDown() override {
    owner.TearDown();
    ImageSnipTest::TearDown();
  }
  ClipboardOwner owner;
};

TEST_F(ImagePasteTest, AClipboardBitmapIsPastedAsAnImageSnip) {
  nyTheClipboard->SetClipboardBitmap(colour_bitmap(5, 3, kPicture));
  nyMediaEdit *e = editor_with("ab");
  e->Paste(0);
  EXPECT_EQ(text_of(e), "ab.");
  nySnip *last = e->FindSnip(3, -1);
  ASSERT_NE(last, nullptr);
  ASSERT_EQ(last->GetSnipclass(), nyTheImageSnipClass());
  nyImageSnip *image = static_cast<nyImageSnip *>(last);
  EXPECT_EQ(BitmapPixels(image->GetBitmap()), kPicture);
  // Written, it is embedded in colour and comes back whole.
  std::string record = Record(image);
  EXPECT_EQ(record[2], nyIMAGE_EMBEDDED_COLOUR);
  EXPECT_EQ(BitmapPixels(ReadBack(record)->GetBitmap()), kPicture);

  // Text only: the bitmap is passed over and the (empty) text pasted.
  nyMediaEdit *plain = editor_with("ab");
  plain->SetPasteTextOnly(true);
  plain->Paste(0);
  EXPECT_EQ(text_of(plain), "ab");
  EXPECT_NE(plain->FindSnip(2, -1)->GetSnipclass(), nyTheImageSnipClass());

  // The function the editors share answers null without a bitmap.
  nyTheClipboard->SetClipboardString(const_cast<char *>("text"));
  EXPECT_EQ(nyImageSnipFromClipboard(), nullptr);
  EXPECT_TRUE(TempFiles().empty());
}

TEST_F(ImageSnipTest, TheStandardClassListHoldsTheImageClass) {
  nySnipClassList *list = nyMakeTheSnipClassList();
  EXPECT_EQ(list->Find("nyimage"), nyTheImageSnipClass());
  EXPECT_EQ(nyTheImageSnipClass()->GetVersion(), 2);
  EXPECT_EQ(nyTheImageSnipClass()->required, 0);
  EXPECT_EQ(nyGetType(new nyImageSnip()), 371);
}

}  // namespace
