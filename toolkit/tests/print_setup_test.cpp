/* Print setup and the paper database. */
#include <string.h>

#include "toolkit/draw/print_setup.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/toolkit_fixture.h"

// Nothing is added here; the toolkit start that the first test relies on for its current setup
// comes from the base fixture.
class PrintSetupTest : public ToolkitTest {};

TEST_F(PrintSetupTest, ANewSetupHasTheDefaults) {
  nyPsSetup *s = new nyPsSetup();
  EXPECT_STREQ("print", s->GetCommand());
  EXPECT_STREQ("ghostview", s->GetPreviewCommand());
  EXPECT_STREQ("", s->GetOptions());
  EXPECT_EQ(nullptr, s->GetFile());
  EXPECT_STREQ("Letter 8 1/2 x 11 in", s->GetPaperName());
  EXPECT_EQ(nyPS_PORTRAIT, s->GetOrientation());
  EXPECT_EQ(nyPS_FILE, s->GetMode());
  EXPECT_EQ(1, s->GetLevel2());
  float x, y;
  s->GetScaling(&x, &y);
  EXPECT_EQ(1, x);
  EXPECT_EQ(1, y);
  s->GetMargin(&x, &y);
  EXPECT_EQ(16, x);
  EXPECT_EQ(16, y);
  int ex, ey;
  s->GetEditorMargin(&ex, &ey);
  EXPECT_EQ(20, ex);
  EXPECT_EQ(20, ey);
  /* The toolkit's start made the current one. */
  ASSERT_NE(nullptr, get_current_ps_setup());
  EXPECT_STREQ("Letter 8 1/2 x 11 in", get_current_ps_setup()->GetPaperName());
}

// A mode is granted only when its command is present. With a null print command, asking for
// nyPS_PRINTER gives nyPS_FILE, and a null preview command does the same to nyPS_PREVIEW. The
// value 7 is none of the modes and also ends as nyPS_FILE.
TEST_F(PrintSetupTest, ModesNeedTheirCommands) {
  struct Case {
    const char *printer, *preview;
    int asked, got;
  } cases[] = {
      {"print", "ghostview", nyPS_PRINTER, nyPS_PRINTER},
      {nullptr, "ghostview", nyPS_PRINTER, nyPS_FILE},
      {"print", "ghostview", nyPS_PREVIEW, nyPS_PREVIEW},
      {"print", nullptr, nyPS_PREVIEW, nyPS_FILE},
      {"print", "ghostview", 7, nyPS_FILE},
      {"print", "ghostview", nyPS_FILE, nyPS_FILE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    nyPsSetup *s = new nyPsSetup();
    // Both commands go in before the mode, so that each row is judged against its own commands and
    // not against the defaults of a new setup.
    s->SetCommand(c.printer);
    s->SetPreviewCommand(c.preview);
    s->SetMode(c.asked);
    EXPECT_EQ(c.got, s->GetMode());
  }
}

TEST_F(PrintSetupTest, StringsAreCopiesAndCopyFromLeavesFileAndMargins) {
  char name[] = "one.ps";
  nyPsSetup *a = new nyPsSetup();
  a->SetFile(name);
  // Changing the caller's buffer after the call must not reach the setup, which shows that SetFile
  // took a copy.
  name[0] = 'X';
  EXPECT_STREQ("one.ps", a->GetFile());
  // Handing the setup its own pointer is the risky case: a setter that freed the old text before
  // copying would read freed memory. The same address afterwards shows that the string was not
  // replaced.
  const char *held = a->GetFile();
  a->SetFile(held); /* the same text again: nothing happens */
  EXPECT_EQ(held, a->GetFile());
  a->SetFile(nullptr);
  EXPECT_EQ(nullptr, a->GetFile());

  // The values given here differ from the defaults of a new setup, so a member that CopyFrom
  // forgot would show up as its default in `to`.
  nyPsSetup *from = new nyPsSetup();
  from->SetCommand("lpr");
  from->SetPreviewCommand("gv");
  from->SetOptions("-x");
  from->SetOrientation(nyPS_LANDSCAPE);
  from->SetMode(nyPS_PREVIEW);
  from->SetPaperName("A4 210 x 297 mm");
  from->SetLevel2(0);
  from->SetTranslation(3, 4);
  from->SetScaling(2, 3);
  from->SetFile("from.ps");
  from->SetMargin(1, 2);
  from->SetEditorMargin(5, 6);
  nyPsSetup *to = new nyPsSetup();
  to->SetFile("to.ps");
  to->CopyFrom(from);
  EXPECT_STREQ("lpr", to->GetCommand());
  EXPECT_STREQ("gv", to->GetPreviewCommand());
  EXPECT_STREQ("-x", to->GetOptions());
  EXPECT_EQ(nyPS_LANDSCAPE, to->GetOrientation());
  EXPECT_EQ(nyPS_PREVIEW, to->GetMode());
  EXPECT_STREQ("A4 210 x 297 mm", to->GetPaperName());
  EXPECT_EQ(0, to->GetLevel2());
  float x, y;
  to->GetTranslation(&x, &y);
  EXPECT_EQ(3, x);
  EXPECT_EQ(4, y);
  to->GetScaling(&x, &y);
  EXPECT_EQ(2, x);
  EXPECT_EQ(3, y);
  // These are the members CopyFrom leaves alone: the file stays "to.ps", the margin stays at the
  // default 16 instead of 1, and the editor margin at 20 instead of 5.
  EXPECT_STREQ("to.ps", to->GetFile());
  to->GetMargin(&x, &y);
  EXPECT_EQ(16, x);
  int ex, ey;
  to->GetEditorMargin(&ex, &ey);
  EXPECT_EQ(20, ex);
}

TEST_F(PrintSetupTest, TheFirstMetricsPathBecomesEveryLaterSetupsDefault) {
  nyPsSetup *a = new nyPsSetup();
  // The default is shared by the whole process, so the expectation depends on which tests ran
  // earlier. It has to be read before this test sets a path.
  const char *before = a->GetAFMPath(); /* another test may have set one */
  a->SetAFMPath("C:\\afm-first");
  const char *expected = before ? before : "C:\\afm-first";
  EXPECT_STREQ("C:\\afm-first", a->GetAFMPath());
  // The second path changes only `a`. If no path was set before, a new setup answers
  // "C:\\afm-first"; otherwise it answers the older path.
  a->SetAFMPath("C:\\afm-second");
  EXPECT_STREQ(expected, (new nyPsSetup())->GetAFMPath());
}

// Sizes are whole millimetres and whole points of 1/72 inch. A4 is 210 / 25.4 * 72 = 595.3, kept
// as 595. The Letter height is 11 * 72 = 792, while the Legal height of 1009 matches 356 mm.
TEST_F(PrintSetupTest, ThePaperDatabaseHasFourPapers) {
  nyPaperDatabase *papers = nyGetPaperDatabase();
  ASSERT_NE(nullptr, papers);
  struct Case {
    const char *name;
    int wmm, hmm, wp, hp;
  } cases[] = {
      {"A4 210 x 297 mm", 210, 297, 595, 842},
      {"A3 297 x 420 mm", 297, 420, 842, 1191},
      {"Letter 8 1/2 x 11 in", 216, 279, 612, 792},
      {"Legal 8 1/2 x 14 in", 216, 356, 612, 1009},
  };
  ASSERT_EQ(4, papers->Number());
  int i = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    nyPaperType *p = papers->FindPaperType(c.name);
    ASSERT_NE(nullptr, p);
    // Nth counts from zero, and the lookup by name must give the very object held in the list, not
    // an equal one.
    EXPECT_EQ(p, papers->Nth(i++)->Data()); /* in this order */
    EXPECT_STREQ(c.name, p->name);
    EXPECT_EQ(c.wmm, p->width_mm);
    EXPECT_EQ(c.hmm, p->height_mm);
    EXPECT_EQ(c.wp, p->width_points);
    EXPECT_EQ(c.hp, p->height_points);
  }
  // A lookup needs the whole name in the same case; an unknown name or null answers null.
  EXPECT_EQ(nullptr, papers->FindPaperType("A5"));
  EXPECT_EQ(nullptr, papers->FindPaperType("a4 210 x 297 mm"));
  EXPECT_EQ(nullptr, papers->FindPaperType(nullptr));

  /* Clearing a database of its own leaves the paper types alive. */
  nyPaperDatabase *own = new nyPaperDatabase();
  own->Initialize();
  // The pointer is taken before the clearing, because afterwards the database can no longer find
  // the paper by name.
  nyPaperType *legal = own->FindPaperType("Legal 8 1/2 x 14 in");
  own->ClearDatabase();
  EXPECT_EQ(0, own->Number());
  EXPECT_EQ(nullptr, own->FindPaperType("Legal 8 1/2 x 14 in"));
  EXPECT_EQ(1009, legal->height_points);
  EXPECT_NE(-1, legal->type_number);
}
