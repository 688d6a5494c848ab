/* The PostScript tests' fixture. */
#include "toolkit/tests/postscript_fixture.h"

#include "gc.h"
#include "toolkit/runtime_services.h"

void PostScriptTest::SetUp()
{
  DrawTest::SetUp();
  UsePrivateHome();
  // The field is made a root before the old setup is stored in it, so the collector sees that
  // setup while the test's own one is current.
  GC_add_root(saved_setup_);
  saved_setup_ = get_current_ps_setup();
  nyPsSetup *setup = new nyPsSetup();
  setup->SetFile(OutputPath().c_str());
  set_current_ps_setup(setup);
}

void PostScriptTest::TearDown()
{
  set_current_ps_setup(saved_setup_);
  saved_setup_ = nullptr;
  GC_remove_root(saved_setup_);
  DrawTest::TearDown();
}

nyPsSetup *PostScriptTest::PsSetup() { return get_current_ps_setup(); }

nyPostScriptDC *PostScriptTest::Open(const char *title)
{
  nyPostScriptDC *dc = new nyPostScriptDC(0, nullptr);
  EXPECT_TRUE(dc->IsOk());
  EXPECT_EQ(1, dc->StartDoc(title));
  return dc;
}

std::string PostScriptTest::Output()
{
  std::string in = ReadFileBytes(OutputPath()), out;
  size_t at = 0;
  while (at < in.size()) {
    size_t end = in.find('\n', at);
    // A line keeps its newline, and a last line without one runs to the end of the data.
    end = end == std::string::npos ? in.size() : end + 1;
    std::string line = in.substr(at, end - at);
    if (line.rfind("%%CreationDate: ", 0) != 0 && line.rfind("%%For: ", 0) != 0) out += line;
    at = end;
  }
  return out;
}

// The bytes come back unfiltered, so a golden file must itself lack the date and user lines that
// Output drops.
std::string PostScriptTest::Golden(const char *name)
{
  return ReadFileBytes(std::string(GOLDEN_DIR) + "/" + name);
}
