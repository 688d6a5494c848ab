/* The clipboard: text, bitmaps and client formats through the system
   clipboard, and reads that stay inside what the clipboard holds. */
#include <string.h>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/string_list.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/tests/image_fixtures.h"
#include "toolkit/tests/recording_window.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/clipboard.h"

namespace {

/* What the clients were asked, in order; plain text only. */
std::vector<std::string> client_log;

class LoggingClient : public nyClipboardClient {
public:
  const char *nyme_data = "\x01\x02\x00\x03";
  long nyme_length = 4;
  bool null_text = false;
  bool taken_meanwhile = false; /* another owner opens the clipboard while it renders */

  void OnReplaced() override { client_log.push_back("replaced"); }
  char *GetData(char *format, long *length) override
  {
    client_log.push_back(std::string("get ") + format);
    if (taken_meanwhile) OpenClipboard(nullptr);
    /* The client is current while it renders its formats. */
    if (nyTheClipboard->GetClipboardClient() != this) client_log.push_back("not current");
    if (strcmp(format, "TEXT") == 0) {
      if (null_text) return nullptr;
      *length = 6;
      return nyCopyString("hello");
    }
    *length = nyme_length;
    char *copy = (char *)GC_alloc_ptrfree(nyme_length);
    memcpy(copy, nyme_data, nyme_length);
    return copy;
  }
};

class ClipboardTest : public ToolkitTest {
protected:
  struct Roots {
    RecordingWindow *top;
    LoggingClient *client;
  } roots{};
  nyWindowBase *previous_top = nullptr;

  void SetUp() override
  {
    ToolkitTest::SetUp();
    GC_add_root(roots);
    nyInitClipboard();
    roots.top = new RecordingWindow(1);
    previous_top = nyTheApp->GetTopWindow();
    nyTheApp->SetTopWindow(roots.top);
    roots.client = new LoggingClient();
    client_log.clear();
  }
  void TearDown() override
  {
    nyTheApp->SetTopWindow(previous_top);
    delete roots.top;
    GC_remove_root(roots);
    ToolkitTest::TearDown();
  }

  /* Puts a block of exactly these bytes as another program would. */
  void PutForeign(UINT format, const std::string &bytes)
  {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    SetClipboardData(format, block);
    CloseClipboard();
  }
};

TEST_F(ClipboardTest, StringRoundTrip)
{
  nyTheClipboard->SetClipboardString(nyCopyString("abc"));
  long length = 0;
  char *text = nyTheClipboard->GetClipboardData((char *)"TEXT", &length);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("abc", text);
  EXPECT_GE(length, 4);
  EXPECT_STREQ("abc", nyTheClipboard->GetClipboardString());
  EXPECT_EQ(nullptr, nyTheClipboard->GetClipboardClient());
  /* The platform holds the text with its NUL. */
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE block = GetClipboardData(CF_TEXT);
  ASSERT_NE(nullptr, block);
  EXPECT_GE(GlobalSize(block), 4u);
  EXPECT_STREQ("abc", (const char *)GlobalLock(block));
  GlobalUnlock(block);
  CloseClipboard();
  /* A name no program has put. */
  EXPECT_EQ(nullptr, nyTheClipboard->GetClipboardData((char *)"tolvin never-put format", &length));
  EXPECT_EQ(0, length);
}

TEST_F(ClipboardTest, ForeignDataIsBoundedAndTerminated)
{
  PutForeign(CF_TEXT, "xyz"); /* no NUL */
  long length = 0;
  /* The platform may pass it on whole or take its last byte for the end;
     either way the copy ends within it. */
  const char *text = nyTheClipboard->GetClipboardData((char *)"TEXT", &length);
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(std::string("xyz").substr(0, strlen(text)), text);
  EXPECT_GE(strlen(text), 2u);
  EXPECT_EQ((long)strlen(text) + 1, length);
  PutForeign(CF_TEXT, std::string("ab\0junk", 7));
  EXPECT_STREQ("ab", nyTheClipboard->GetClipboardString());

  UINT nyme = RegisterClipboardFormatA("NYME");
  PutForeign(nyme, std::string("\x05\x00\x07", 3));
  char *data = nyTheClipboard->GetClipboardData((char *)"NYME", &length);
  ASSERT_NE(nullptr, data);
  ASSERT_GE(length, 3);
  EXPECT_EQ(std::string("\x05\x00\x07", 3), std::string(data, 3));
  EXPECT_EQ(0, data[length]); /* one byte past the block */
}

TEST_F(ClipboardTest, ClientFormatsInOrderThenReplaced)
{
  roots.client->formats->Add("TEXT");
  roots.client->formats->Add("NYME");
  nyTheClipboard->SetClipboardClient(roots.client);
  EXPECT_EQ((std::vector<std::string>{"get TEXT", "get NYME", "replaced"}), client_log);
  EXPECT_EQ(nullptr, nyTheClipboard->GetClipboardClient());
  /* Both live on the system clipboard now. */
  EXPECT_STREQ("hello", nyTheClipboard->GetClipboardString());
  long length = 0;
  char *data = nyTheClipboard->GetClipboardData((char *)"NYME", &length);
  ASSERT_NE(nullptr, data);
  ASSERT_GE(length, 4);
  EXPECT_EQ(std::string("\x01\x02\x00\x03", 4), std::string(data, 4));

  /* A string replaces the client's data; a new client is told. */
  client_log.clear();
  nyTheClipboard->SetClipboardString(nyCopyString("plain"));
  EXPECT_EQ(nullptr, nyTheClipboard->GetClipboardData((char *)"NYME", &length));
  EXPECT_TRUE(client_log.empty());
}

TEST_F(ClipboardTest, ClientWithNullDataPutsNothingFromThere)
{
  nyTheClipboard->SetClipboardString(nyCopyString("before"));
  roots.client->null_text = true;
  roots.client->formats->Add("TEXT");
  roots.client->formats->Add("NYME");
  nyTheClipboard->SetClipboardClient(roots.client);
  /* The first format without data ends the putting. */
  EXPECT_EQ((std::vector<std::string>{"get TEXT", "replaced"}), client_log);
  long length;
  EXPECT_EQ(nullptr, nyTheClipboard->GetClipboardData((char *)"NYME", &length));
  EXPECT_STREQ("", nyTheClipboard->GetClipboardString());
}

// The clipboard taken by another owner while the client rendered: nothing
// is put, the clipboard keeps what it held, and the user is told.
TEST_F(ClipboardTest, ClipboardTakenWhileTheClientRendersIsReported)
{
  nyTheClipboard->SetClipboardString(nyCopyString("before"));
  stand_in::reported_errors().clear();
  roots.client->taken_meanwhile = true;
  roots.client->formats->Add("TEXT");
  nyTheClipboard->SetClipboardClient(roots.client);
  CloseClipboard();
  EXPECT_EQ((std::vector<std::string>{"get TEXT", "replaced"}), client_log);
  EXPECT_EQ("Cannot open the clipboard: the data offered was not put there.\n", stand_in::reported_errors());
  EXPECT_STREQ("before", nyTheClipboard->GetClipboardString());
}

TEST_F(ClipboardTest, BitmapRoundTrip)
{
  nyBitmap *source = new nyBitmap();
  unsigned *bits;
  ASSERT_TRUE(source->CreateDIB(5, 4, &bits));
  for (int i = 0; i < 20; i++) bits[i] = (unsigned)(i * 0x0B1D2F) & 0xFFFFFF;
  std::vector<unsigned> want = BitmapPixels(source);
  nyTheClipboard->SetClipboardBitmap(source);
  nyBitmap *back = nyTheClipboard->GetClipboardBitmap();
  ASSERT_NE(nullptr, back);
  EXPECT_EQ(5, back->width);
  EXPECT_EQ(4, back->height);
  EXPECT_EQ(-1, back->depth);
  EXPECT_EQ(want, BitmapPixels(back));
  /* No text while the clipboard holds a bitmap. */
  long length;
  EXPECT_EQ(nullptr, nyTheClipboard->GetClipboardData((char *)"TEXT", &length));
  EXPECT_STREQ("", nyTheClipboard->GetClipboardString());
}

// A bitmap read from the clipboard counts its bytes toward the next
// collection, as every maker of a native bitmap does: reading a large one
// often enough collects, though little else is allocated meanwhile.
TEST_F(ClipboardTest, BitmapsReadBackCountTowardCollection)
{
  nyBitmap *source = new nyBitmap();
  unsigned *bits;
  ASSERT_TRUE(source->CreateDIB(1024, 1024, &bits));
  nyTheClipboard->SetClipboardBitmap(source);
  GC_word before = GC_get_gc_no();
  for (int i = 0; i < 40; i++) ASSERT_NE(nullptr, nyTheClipboard->GetClipboardBitmap());
  EXPECT_GT(GC_get_gc_no(), before);
}

TEST_F(ClipboardTest, WithoutAMainFrameNothingHappens)
{
  nyTheClipboard->SetClipboardString(nyCopyString("kept"));
  nyTheApp->SetTopWindow(nullptr);
  nyTheClipboard->SetClipboardString(nyCopyString("lost"));
  roots.client->formats->Add("TEXT");
  nyTheClipboard->SetClipboardClient(roots.client);
  EXPECT_EQ((std::vector<std::string>{"replaced"}), client_log);
  EXPECT_STREQ("", nyTheClipboard->GetClipboardString());
  EXPECT_EQ(nullptr, nyTheClipboard->GetClipboardBitmap());
  nyTheApp->SetTopWindow(roots.top);
  EXPECT_STREQ("kept", nyTheClipboard->GetClipboardString());
}

} // namespace
