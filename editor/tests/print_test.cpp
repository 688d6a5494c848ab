/* Printing a text editor: whole lines per page within the editor margins,
   a three-page text and a box taller than a page written as PostScript
   (their pages are counted again by ghostscript in tests of their own). */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor/editor_snip.h"
#include "editor/media_edit.h"
#include "editor/tests/display_admin.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/postscript_dc.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/wait_until.h"

namespace {

/* Closes the warning that PostScript text without font metrics shows,
   from a thread of its own, while the box runs its modal loop. */
DWORD WINAPI close_metrics_warning(void *) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = FindWindowA(nullptr, "Tolvin Warning")) && IsWindowVisible(box); })) return 0;
  HWND ok = FindWindowExA(box, nullptr, "BUTTON", nullptr);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED), (LPARAM)ok);
  return 1;
}

/* A PostScript context writing to the file that the environment variable
   names (else to the fallback name), through a new current print setup. */
nyPostScriptDC *postscript_to(const char *variable, const char *fallback, std::string *out) {
  const char *path = std::getenv(variable);
  *out = path ? path : fallback;
  nyPsSetup *setup = new nyPsSetup();
  setup->SetFile(out->c_str());
  set_current_ps_setup(setup);
  return new nyPostScriptDC(0, nullptr);
}

/* Prints every page of e into the open document of dc, ends it, lets the
   warning closer finish (waiting at most `wait` ms) and answers the number
   of pages the PostScript file at out holds. */
int print_all_pages(nyMediaEdit *e, nyPostScriptDC *dc, const std::string &out, HANDLE closer, DWORD wait) {
  e->PrintToDC(dc, -1);
  dc->EndDoc();
  WaitForSingleObject(closer, wait);
  CloseHandle(closer);
  std::ifstream in(out, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string ps = s.str();
  int pages = 0;
  for (size_t at = ps.find("showpage"); at != std::string::npos; at = ps.find("showpage", at + 1)) pages++;
  return pages;
}

class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = get_current_ps_setup(); }
  void TearDown() override { set_current_ps_setup(saved); }
  nyPsSetup *saved = nullptr;
};

/* An editor of n lines, each exactly `height` high. */
nyMediaEdit *lines_of_height(int n, float height) {
  nyMediaEdit *probe = new nyMediaEdit(0);
  new DisplayAdmin(probe, 100, 100);
  probe->Insert("x");
  float h = 0;
  probe->GetExtent(nullptr, &h);
  nyMediaEdit *e = new nyMediaEdit(height - h);
  new DisplayAdmin(e, 100, 100);
  std::string text;
  for (int i = 0; i < n; i++) text += i ? "\nx" : "x";
  e->Insert(text.c_str());
  return e;
}

TEST_F(PrintTest, PagesTakeWholeLinesThatFitStrictly) {
  nyPsSetup *setup = new nyPsSetup();
  setup->SetEditorMargin(20, 20);
  set_current_ps_setup(setup);
  nyMemoryDC *dc = new nyMemoryDC();
  dc->SetBitmap(new nyBitmap(200, 140, 0));  // 100 units of room between the margins
  struct Case {
    int lines;
    float height;
    int pages;
  } cases[] = {
      {7, 30, 3},  // three lines (90) to a page, not four
      {6, 30, 2},
      {1, 500, 1},  // a line taller than the page still has its page
      {3, 50, 3},   // 50 leaves exactly 50: the next line does not fit
  };
  for (const Case &c : cases) {
    nyMediaEdit *e = lines_of_height(c.lines, c.height);
    EXPECT_TRUE(e->HasPrintPage(dc, c.pages)) << c.lines << " of " << c.height;
    EXPECT_FALSE(e->HasPrintPage(dc, c.pages + 1)) << c.lines << " of " << c.height;
    EXPECT_TRUE(e->HasPrintPage(dc, 0));
  }
}

TEST_F(PrintTest, FittingThePageWrapsAtItsWidthUntilTheEnd) {
  nyPsSetup *setup = new nyPsSetup();
  setup->SetEditorMargin(20, 20);
  set_current_ps_setup(setup);
  nyMemoryDC *dc = new nyMemoryDC();
  dc->SetBitmap(new nyBitmap(300, 400, 0));
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 100, 100);
  e->Insert("some text");
  e->SetMaxWidth(120);
  void *saved = e->BeginPrint(dc, true);
  ASSERT_NE(saved, nullptr);
  EXPECT_FLOAT_EQ(e->GetMaxWidth(), 260);
  e->EndPrint(dc, saved);
  EXPECT_FLOAT_EQ(e->GetMaxWidth(), 120);
  EXPECT_EQ(e->BeginPrint(dc, false), nullptr);
  EXPECT_FLOAT_EQ(e->GetMaxWidth(), 120);

  nyMediaEdit *unwrapped = new nyMediaEdit;
  new DisplayAdmin(unwrapped, 100, 100);
  saved = unwrapped->BeginPrint(dc, true);
  EXPECT_FLOAT_EQ(unwrapped->GetMaxWidth(), 260);
  unwrapped->EndPrint(dc, saved);
  EXPECT_FLOAT_EQ(unwrapped->GetMaxWidth(), 0);
}

TEST_F(PrintTest, ThreePagesOfPostScript) {
  std::string out;
  nyPostScriptDC *dc = postscript_to("EDITOR_PRINT_OUT", "three_pages.eps", &out);
  ASSERT_TRUE(dc->IsOk());
  HANDLE closer = CreateThread(nullptr, 0, close_metrics_warning, nullptr, 0, nullptr);
  nyMediaEdit *e = new nyMediaEdit;
  new DisplayAdmin(e, 300, 200);
  e->Insert("Line 1");
  // The document is open before measuring: text has its size only then.
  ASSERT_EQ(dc->StartDoc("Printing buffer"), 1);
  for (int i = 2; !e->HasPrintPage(dc, 3) && i < 2000; i++)
    e->Insert(("\nLine " + std::to_string(i)).c_str(), e->LastPosition());
  ASSERT_FALSE(e->HasPrintPage(dc, 4));
  EXPECT_EQ(print_all_pages(e, dc, out, closer, 6000), 3);
  // The editor shows itself on the screen again afterwards.
  EXPECT_EQ(e->print_dc, nullptr);
  float w = 0;
  e->GetExtent(&w, nullptr);
  EXPECT_GT(w, 0);
}

TEST_F(PrintTest, ABoxTallerThanAPageFillsThreePagesOfPostScript) {
  std::string out;
  nyPostScriptDC *dc = postscript_to("EDITOR_TALL_BOX_OUT", "tall_box.eps", &out);
  ASSERT_TRUE(dc->IsOk());
  HANDLE closer = CreateThread(nullptr, 0, close_metrics_warning, nullptr, 0, nullptr);
  // Twenty lines of 100 units, each a box of fixed size, in one box: 2010
  // units, split after inner lines 7 and 14 on a page of 752 or 802.
  nyMediaEdit *inner = new nyMediaEdit(0);
  for (int i = 0; i < 20; i++) {
    nyMediaSnip *cell = new nyMediaSnip(new nyMediaEdit(0));
    cell->Resize(100, 100);
    if (i) inner->Insert("\n", inner->LastPosition());
    inner->Insert(cell, inner->LastPosition());
  }
  nyMediaEdit *e = new nyMediaEdit(0);
  new DisplayAdmin(e, 300, 200);
  e->Insert(new nyMediaSnip(inner));
  ASSERT_EQ(dc->StartDoc("Printing buffer"), 1);
  EXPECT_TRUE(e->HasPrintPage(dc, 1));
  EXPECT_FALSE(e->HasPrintPage(dc, 2));
  EXPECT_EQ(print_all_pages(e, dc, out, closer, 200), 3);
}

}  // namespace
