/* Printing any editor to a PostScript file: the page protocol's order, the
   print context while it runs, and the file written. */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/media_edit.h"
#include "editor/tests/editor_test_util.h"
#include "gc.h"
#include "toolkit/draw/dc.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/runtime_services.h"

namespace {

/* An editor whose page protocol draws a line on each of two pages and
   logs the protocol's calls. */
class PagedEdit : public nyMediaEdit {
 public:
  void *BeginPrint(nyDC *dc, bool fit) override
  {
    log += std::string("begin") + (fit ? " fit" : "") + (print_dc == dc ? " dc" : "") + ";";
    // This pointer comes back as the data argument of EndPrint, which lets the log show that it
    // was passed through.
    return this;
  }
  void PrintToDC(nyDC *dc, int page) override
  {
    log += "print " + std::to_string(page) + (print_dc == dc ? " dc" : "") + ";";
    // Draws both pages whatever page says; the test's Print call arrives here once, with -1.
    for (int p = 1; p <= 2; p++) {
      dc->StartPage();
      dc->DrawLine(72.0f, 72.0f, 72.0f + p, 100.0f);
      dc->EndPage();
    }
  }
  void EndPrint(nyDC *, void *data) override
  {
    log += std::string("end") + (data == this ? " data" : "") + (print_dc ? " dc" : "") + ";";
  }
  void InvalidateBitmapCache(float x, float y, float w, float h) override
  {
    char b[64];
    snprintf(b, sizeof b, "invalidate %g %g %g %g;", x, y, w, h);
    log += b;
  }
  std::string log;
};

TEST(MediaPrintTest, PostScriptInFileModeWritesTheFile)
{
  nyEditorLibraryInit();
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  std::string path = std::string(dir) + "editor_print_" + std::to_string(GetCurrentProcessId()) + ".ps";
  // Removes a leftover file so that the text read below can only come from this run.
  DeleteFileA(path.c_str());

  // The old setup is held in a static registered as a collector root, so it stays alive while
  // another setup is current and can be put back afterwards.
  static nyPsSetup *saved = nullptr;
  GC_add_root(saved);
  saved = get_current_ps_setup();
  nyPsSetup *setup = new nyPsSetup();
  setup->SetFile(path.c_str());
  setup->SetMode(nyPS_FILE);
  set_current_ps_setup(setup);

  PagedEdit *e = new PagedEdit();
  e->Insert("printed text");
  e->Print(false, true, 1, nullptr);
  set_current_ps_setup(saved);

  // print_dc is set during begin and print but already cleared when EndPrint runs, so the end
  // entry has no dc mark.
  EXPECT_EQ(e->log, "begin fit dc;print -1 dc;end data;invalidate 0 0 -1 -1;");
  EXPECT_EQ(e->print_dc, nullptr);
  std::string ps = read_file(path);
  EXPECT_EQ(ps.substr(0, 4), "%!PS");
  EXPECT_NE(ps.find("Printing buffer"), std::string::npos);

  // The count of 2 matches the two StartPage and EndPage pairs in PrintToDC.
  EXPECT_NE(ps.find("%%Pages:  00002"), std::string::npos);
  EXPECT_NE(ps.find("%%Page: 2"), std::string::npos);
  DeleteFileA(path.c_str());
}

}  // namespace
