// Dialog boxes: top-level panels made from the dialog templates of the
// program's resources. A modal dialog box, when shown, disables the other
// shown top-level windows of its eventspace and returns from Show only
// once it is hidden again, handling events meanwhile.
#ifndef TOOLKIT_WINDOWS_DIALOG_BOX_H
#define TOOLKIT_WINDOWS_DIALOG_BOX_H

#include "toolkit/windows/panel.h"

class nyList;
struct Eventspace;

// Dialog style bits that choose the template.
enum {
  nyDIALOG_NO_CAPTION = 0x4,
  nyDIALOG_RESIZE_BORDER = 0x20,
};

// The template of a style: "nyNoCaptionResizeDialog", "nyCaptionResizeDialog",
// "nyNoCaptionDialog" or "nyCaptionDialog".
const char *nyDialogTemplate(long style);

// Invariants: `disabled_windows` is non-null exactly while a modal run is
// in progress (`in_modal_run`); it lists the windows this run disabled,
// each once, and the run enables exactly those again.
class nyDialogBoxBase : public nyPanel {
 public:
  nyDialogBoxBase();

  long modal;
  Eventspace *eventspace;
  long in_modal_run;
  nyList *disabled_windows;
};

class nyDialogBox : public nyDialogBoxBase {
 public:
  nyDialogBox(nyWindow *parent, const char *title, int modal, int x, int y, int width, int height, long style,
              const char *name);
  ~nyDialogBox() override;

  void GetPosition(int *x, int *y) override;
  using nyPanel::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void SetClientSize(int width, int height) override;
  int Show(int show) override;
  void SetTitle(const char *title) override;
  char *GetTitle() override;
  void Centre(int flags) override;

  virtual int IsModal() { return modal; }
  virtual void SetModal(int flag) { modal = flag ? 1 : 0; }

  void SystemMenu();

 private:
  void EndModalRun();
};

class nyNativeDialogWindow : public nyNativeSubWindow {
 public:
  nyNativeDialogWindow(nyNativeWindow *parent, nyWindow *dialog, const char *template_name, int x, int y, int width,
                       int height);
  int ProcessMessage(MSG *) override { return 0; }
  int OnEraseBackground(HDC dc) override { return nyFillBackground(this, dc); }
  int OnClose() override;
};

#endif
