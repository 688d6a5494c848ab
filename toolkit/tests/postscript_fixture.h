/* PostScript tests: a print setup of the test's own whose output file
   lies in the test's temporary folder, and the output read back with the
   lines that name the date and the user taken out. */
#ifndef TOOLKIT_TESTS_POSTSCRIPT_FIXTURE_H
#define TOOLKIT_TESTS_POSTSCRIPT_FIXTURE_H

#include <string>

#include "toolkit/draw/postscript_dc.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/tests/draw_fixture.h"

class PostScriptTest : public DrawTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  /* The current setup, writing to out.eps in the temporary folder. */
  nyPsSetup *PsSetup();
  std::string OutputPath() { return TempPath("out.eps"); }
  /* A file context on the current setup, its document started. */
  nyPostScriptDC *Open(const char *title = nullptr);
  /* The output without its "%%CreationDate:" and "%%For:" lines. */
  std::string Output();
  /* What one page with the drawing writes between "2 setlinecap\n" and
     "showpage\n". */
  template <class F>
  std::string PageOf(F draw) {
    nyPostScriptDC *dc = Open();
    dc->StartPage();
    draw(dc);
    dc->EndPage();
    dc->EndDoc();
    std::string out = Output();
    size_t from = out.find("2 setlinecap\n");
    size_t to = out.rfind("showpage\n");
    if (from == std::string::npos || to == std::string::npos) return "<no page>";
    from += 13;
    return out.substr(from, to - from);
  }
  /* A golden file of the tests. */
  static std::string Golden(const char *name);

 private:
  nyPsSetup *saved_setup_ = nullptr; /* a root range while the test runs */
};

#endif
