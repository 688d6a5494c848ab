// Dialog boxes: the template of each style, the default geometry, showing
// again, centring, and modal runs that disable the other shown top-level
// windows and return only once the dialog is hidden.
#include <gtest/gtest.h>

#include "toolkit/runtime_services.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/dialog_box.h"

namespace {

using DialogTest = FramesTest;

// Creates real dialog boxes and compares the toolkit's answers with what Windows reports for the
// same handles. The modal tests queue a step with RunSoon before calling Show(1), because that
// call does not come back while the dialog is up. The step runs inside the modal run, finds its
// dialogs through the file-level pointer run, notes what it sees in a ModalRun and then hides or
// deletes the dialog. Once Show has returned, the test checks those notes and that the other
// windows are enabled as before. A step that left its dialog up would hang the test.
TEST_F(DialogTest, EachStyleHasItsTemplate) {
  struct {
    long style;
    const char *name;
    DWORD present, absent;
  } cases[] = {
      {0, "nyCaptionDialog", WS_CAPTION, WS_THICKFRAME},
      {nyDIALOG_NO_CAPTION, "nyNoCaptionDialog", 0, WS_THICKFRAME | WS_DLGFRAME},
      {nyDIALOG_RESIZE_BORDER, "nyCaptionResizeDialog", WS_CAPTION | WS_THICKFRAME, 0},
      {nyDIALOG_RESIZE_BORDER | nyDIALOG_NO_CAPTION, "nyNoCaptionResizeDialog", WS_THICKFRAME, WS_DLGFRAME},
  };
  for (auto c : cases) {
    EXPECT_STREQ(c.name, nyDialogTemplate(c.style));
    nyDialogBox *d = Hold(new nyDialogBox(nullptr, "Title", 0, 10, 10, 200, 100, c.style, "d"));
    HWND h = d->GetHWND();
    ASSERT_TRUE(h) << c.name;
    DWORD s = ::GetWindowLongA(h, GWL_STYLE);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the masked style is compared with the
    // whole value; a plain truth test would pass with a border alone. The rows without a caption
    // therefore ask for WS_DLGFRAME to be absent.
    EXPECT_EQ(c.present, s & c.present) << c.name;
    EXPECT_EQ(0u, s & c.absent) << c.name;
    EXPECT_STREQ("Title", d->GetTitle());
    EXPECT_FALSE(::IsWindowVisible(h));
  }
}

TEST_F(DialogTest, DefaultGeometryAndCentring) {
  nyDialogBox *d = Hold(new nyDialogBox(nullptr, "D", 0, -1, -1, -1, -1, 0, "d"));
  int x, y, w, h;
  d->GetPosition(&x, &y);
  d->GetSize(&w, &h);
  // A position of -1 becomes 300 and a size of -1 becomes 0, so the dialog needs a real size
  // before it can be centred.
  EXPECT_EQ(300, x);
  EXPECT_EQ(300, y);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
  d->SetSize(-1, -1, 200, 100, 0);
  d->Centre(3);
  RECT area;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  d->GetPosition(&x, &y);
  // With a work area ending at 1920, the 200 wide dialog must start at (1920 - 200) / 2 = 860.
  EXPECT_EQ((area.right - 200) / 2, x);
  EXPECT_EQ((area.bottom - 100) / 2, y);
  d->SetClientSize(150, 80);
  d->GetClientSize(&w, &h);
  EXPECT_EQ(150, w);
  EXPECT_EQ(80, h);
}

TEST_F(DialogTest, ShowingAgainOnlyRaises) {
  nyDialogBox *d = Hold(new nyDialogBox(nullptr, "D", 0, 10, 10, 100, 80, 0, "d"));
  EXPECT_EQ(1, d->Show(1));
  EXPECT_TRUE(::IsWindowVisible(d->GetHWND()));
  EXPECT_EQ(1, d->Show(1));
  EXPECT_TRUE(d->IsShown());
  d->Show(0);
  // Hiding a dialog that is already hidden must leave it hidden.
  d->Show(0);
  EXPECT_FALSE(::IsWindowVisible(d->GetHWND()));
}

// What the timer step saw while the dialog was up.
struct ModalRun {
  nyDialogBox *dialog;
  nyFrame *shown_frame;
  nyFrame *hidden_frame;
  nyDialogBox *inner;  // shown modally from inside the run, when set
  // The -1 makes EXPECT_FALSE(frame_enabled) fail if the step never ran. dialog_enabled becomes 2
  // when the outer dialog is found enabled after an inner run.
  int frame_enabled = -1, hidden_enabled = -1, dialog_enabled = -1;
  int modal_is_dialog = 0;
  int hidden_by_step = 0;
};
// The steps are queued with a null argument, so this is how they reach the test's state. It points
// at a local of the running test and must be set before the step runs.
ModalRun *run;

void HideInner(void *) {
  run->hidden_by_step++;
  run->inner->Show(0);
}

void LookAndHide(void *) {
  run->frame_enabled = ::IsWindowEnabled(run->shown_frame->GetHWND());
  run->hidden_enabled = ::IsWindowEnabled(run->hidden_frame->GetHWND());
  run->dialog_enabled = ::IsWindowEnabled(run->dialog->GetHWND());
  run->modal_is_dialog = get_modal_window(run->dialog) == run->dialog;
  if (run->inner) {
    // Queued before the inner Show, which blocks until HideInner has run from within it.
    RunSoon(HideInner, nullptr);
    run->inner->Show(1);
    // The outer dialog was disabled by the inner run and is enabled again.
    run->dialog_enabled = ::IsWindowEnabled(run->dialog->GetHWND()) ? 2 : 0;
    // Replaces the answer taken before the inner run, so the test sees whether the outer dialog
    // became the modal window again.
    run->modal_is_dialog = get_modal_window(run->dialog) == run->dialog;
  }
  run->hidden_by_step++;
  // Hiding ends the run, so this comes after the notes are taken.
  run->dialog->Show(0);
}

TEST_F(DialogTest, AModalShowReturnsOnceTheDialogIsHidden) {
  nyFrame *shown = Frame();
  nyFrame *hidden = Frame();
  shown->Show(1);
  nyDialogBox *d = Hold(new nyDialogBox(nullptr, "Modal", 1, 10, 10, 200, 100, 0, "d"));
  ModalRun state;
  state.dialog = d;
  state.shown_frame = shown;
  state.hidden_frame = hidden;
  state.inner = nullptr;
  run = &state;
  RunSoon(LookAndHide, nullptr);
  EXPECT_EQ(1, d->Show(1));
  EXPECT_EQ(1, state.hidden_by_step);  // Show returned only after the step hid it
  EXPECT_FALSE(state.frame_enabled);
  EXPECT_TRUE(state.hidden_enabled);  // hidden windows are left alone
  EXPECT_TRUE(state.dialog_enabled);
  EXPECT_TRUE(state.modal_is_dialog);
  EXPECT_TRUE(::IsWindowEnabled(shown->GetHWND()));
  EXPECT_EQ(1, shown->enabled);
  EXPECT_EQ(0, shown->disable_depth);
  EXPECT_EQ(nullptr, get_modal_window(d));
  EXPECT_FALSE(d->in_modal_run);
  EXPECT_FALSE(::IsWindowVisible(d->GetHWND()));
}

TEST_F(DialogTest, ModalRunsNest) {
  nyFrame *shown = Frame();
  nyFrame *hidden = Frame();
  shown->Show(1);
  shown->Enable(0);  // the program's own state survives the runs
  nyDialogBox *outer = Hold(new nyDialogBox(nullptr, "Outer", 1, 10, 10, 200, 100, 0, "o"));
  nyDialogBox *inner = Hold(new nyDialogBox(nullptr, "Inner", 1, 40, 40, 200, 100, 0, "i"));
  ModalRun state;
  state.dialog = outer;
  state.shown_frame = shown;
  state.hidden_frame = hidden;
  state.inner = inner;
  run = &state;
  RunSoon(LookAndHide, nullptr);
  outer->Show(1);
  EXPECT_EQ(2, state.hidden_by_step);
  // Only the check after the inner run writes 2; the first look alone would leave 1 here.
  EXPECT_EQ(2, state.dialog_enabled);
  EXPECT_TRUE(state.modal_is_dialog);  // the outer one again after the inner run
  EXPECT_EQ(0, stand_in::modal_stack_depth());
  EXPECT_EQ(nullptr, get_modal_window(outer));
  EXPECT_FALSE(::IsWindowEnabled(shown->GetHWND()));
  EXPECT_EQ(0, shown->enabled);
  EXPECT_EQ(0, shown->disable_depth);
  // Enabling must work at once, which shows that neither run still holds the frame disabled.
  shown->Enable(1);
  EXPECT_TRUE(::IsWindowEnabled(shown->GetHWND()));
}

void DestroyDialog(void *) { delete run->dialog; }

TEST_F(DialogTest, DestroyingTheDialogEndsItsRun) {
  nyFrame *shown = Frame();
  shown->Show(1);
  // Not given to Hold as the other dialogs are, because the step deletes it during its own Show.
  nyDialogBox *d = new nyDialogBox(nullptr, "Modal", 1, 10, 10, 200, 100, 0, "d");
  ModalRun state;
  state.dialog = d;
  run = &state;
  RunSoon(DestroyDialog, nullptr);
  d->Show(1);
  EXPECT_TRUE(::IsWindowEnabled(shown->GetHWND()));
  // The dialog is gone by now, so the question goes through the frame.
  EXPECT_EQ(nullptr, get_modal_window(shown));
}

}  // namespace
