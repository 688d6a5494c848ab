// nyDialogBox: creation from the templates, showing modally and not,
// geometry and centring.
#include "toolkit/windows/dialog_box.h"

#include "toolkit/draw/child_list.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/system.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window_helpers.h"

namespace {

// Where a dialog without a position opens.
const int kDefaultPosition = 300;
// Lower bound for the coordinates GetPosition reports: a minimised window, which Windows parks
// near -32000, is reported at -10000.
const int kLowestPosition = -10000;

// The condition yield_until waits for in Show; it turns true once EndModalRun has cleared
// in_modal_run.
int RunEnded(void *dialog) { return !((nyDialogBox *)dialog)->in_modal_run; }

void RaiseParent(nyWindowBase *parent) {
  HWND h = parent ? ((nyWindow *)parent)->GetHWND() : nullptr;
  if (h) ::BringWindowToTop(h);
}

}  // namespace

const char *nyDialogTemplate(long style) {
  // The two bits are independent: style 0x24 sets both and gives "nyNoCaptionResizeDialog", while
  // 0 gives "nyCaptionDialog".
  int resize = (style & nyDIALOG_RESIZE_BORDER) != 0, no_caption = (style & nyDIALOG_NO_CAPTION) != 0;
  if (resize) return no_caption ? "nyNoCaptionResizeDialog" : "nyCaptionResizeDialog";
  return no_caption ? "nyNoCaptionDialog" : "nyCaptionDialog";
}

nyDialogBoxBase::nyDialogBoxBase() {
  type_number = nyTYPE_DIALOG_BOX;
  modal = 0;
  eventspace = nullptr;
  in_modal_run = 0;
  disabled_windows = nullptr;
}

nyDialogBox::nyDialogBox(nyWindow *a_parent, const char *title, int a_modal, int x, int y, int width, int height,
                         long a_style, const char *a_name) {
  SetName(a_name);
  style = a_style;
  modal = a_modal ? 1 : 0;
  eventspace = get_current_eventspace();
  shown = 0;
  if (nyChildList *list = get_top_level_window_list(this)) {
    list->Append(this);
    // Listed as hidden until Show, so that another dialog's modal run, which disables only windows
    // listed as shown, passes over it.
    list->Show(this, 0);
  }
  UseDefaultFonts();
  if (a_parent && a_parent->type_number != -1) {
    a_parent->AddChild(this);
    SetParent(a_parent);
  }
  window_kind = nyWINDOW_KIND_WRAPPED;
  nyNativeWindow *parent_wrapper = a_parent ? a_parent->GetNativeWindow() : nullptr;
  // The wrapper is not kept here; the lines below already reach the window through GetHWND. A
  // negative x or y becomes 300 and a negative size 0, so (-1, 40, -1, -1) is passed on as 300,
  // 40, 0, 0.
  new nyNativeDialogWindow(parent_wrapper, this, nyDialogTemplate(a_style), x < 0 ? kDefaultPosition : x,
                           y < 0 ? kDefaultPosition : y, width < 0 ? 0 : width, height < 0 ? 0 : height);
  nyWriteWindowText(GetHWND(), title);
  MakeDC();
  on_top_level_window_created(this);
  cursor = nyStock.standard_cursor;
}

nyDialogBox::~nyDialogBox() {
  // A dialog destroyed in the middle of its modal run must end it first, or the windows it
  // disabled would stay disabled and the waiting Show would not be released.
  if (in_modal_run) Show(0);
  if (HWND h = GetHWND()) ::ShowWindow(h, SW_HIDE);
  on_top_level_window_destroyed(eventspace, this);
  if (nyChildList *list = get_top_level_window_list(this)) list->Remove(this);
}

void nyDialogBox::GetPosition(int *x, int *y) {
  RECT r = {0, 0, 0, 0};
  if (HWND h = GetHWND()) ::GetWindowRect(h, &r);
  *x = r.left < kLowestPosition ? kLowestPosition : r.left;
  *y = r.top < kLowestPosition ? kLowestPosition : r.top;
}

void nyDialogBox::SetSize(int x, int y, int width, int height, int) { nyWindow::SetSize(x, y, width, height, 3); }

void nyDialogBox::SetClientSize(int width, int height) {
  HWND h = GetHWND();
  if (!h) return;
  RECT wr;
  int w, ht;
  nyWindowSizeForClient(h, width, height, &w, &ht, &wr);
  ::MoveWindow(h, wr.left, wr.top, w, ht, TRUE);
  OnSize(w, ht);
}

int nyDialogBox::Show(int show) {
  show = show ? 1 : 0;
  HWND h = GetHWND();
  // A repeated call changes no state: showing again only raises the window, so a modal dialog that
  // is already up does not start a second run and this call returns at once.
  if (show == shown) {
    if (show && h) ::BringWindowToTop(h);
    return 1;
  }
  shown = show;
  if (nyChildList *list = get_top_level_window_list(this)) list->Show(this, show);
  nyWindowBase *p = GetParent();
  if (p && p->children) p->children->Show(this, show);
  if (!modal) {
    if (show) {
      if (h) ::ShowWindow(h, SW_SHOW);
      if (h) ::BringWindowToTop(h);
    } else {
      RaiseParent(p);
      if (h) ::ShowWindow(h, SW_HIDE);
    }
    return 1;
  }
  if (!show) {
    EndModalRun();
    return 1;
  }
  if (in_modal_run) return 1;
  in_modal_run = 1;
  if (h) {
    ::ShowWindow(h, SW_SHOW);
    ::BringWindowToTop(h);
  }
  push_modal_window(this, this);
  disabled_windows = new nyList();
  if (nyChildList *list = get_top_level_window_list(this)) {
    for (nyChildNode *node = list->NextNode(nullptr); node; node = node->Next()) {
      nyWindow *other = (nyWindow *)node->Data();
      // Hidden windows are left out, and so is the dialog itself; only windows put on
      // disabled_windows are enabled again at the end.
      if (!other || other == this || !node->IsShown()) continue;
      disabled_windows->Append(other);
      other->InternalEnable(0, 0);
    }
  }
  // Waits here, handling events, until one of them leads to Show(0), which runs EndModalRun inside
  // this wait.
  yield_until(RunEnded, this);
  return 1;
}

// Ends the run that shows this dialog: every window it disabled is enabled
// again, and the waiting Show returns.
void nyDialogBox::EndModalRun() {
  HWND h = GetHWND();
  if (in_modal_run) pop_modal_window(this, this);
  if (nyList *list = disabled_windows) {
    // Taken off the dialog before the loop, so a nested call finds no list and enables nothing
    // twice.
    disabled_windows = nullptr;
    for (nyNode *node = list->First(); node; node = node->Next()) {
      nyWindow *other = (nyWindow *)node->Data();
      // A window may have been destroyed during the run; type_number -1 marks it, and it is
      // skipped.
      if (other->type_number != -1) other->InternalEnable(1, 0);
    }
    list->Clear();
  }
  // Hidden only after the others are enabled: were they still disabled, Windows would have to
  // activate some other window instead.
  if (h) ::ShowWindow(h, SW_HIDE);
  RaiseParent(GetParent());
  // Cleared last, since this is what lets the waiting Show return.
  in_modal_run = 0;
}

void nyDialogBox::SetTitle(const char *title) { nyWriteWindowText(GetHWND(), title); }
char *nyDialogBox::GetTitle() { return nyReadWindowText(GetHWND()); }

void nyDialogBox::Centre(int flags) {
  int rx = 0, ry = 0, rw, rh;
  nyWindowBase *p = GetParent();
  if ((flags & 4) && p) {
    p->GetPosition(&rx, &ry);
    p->GetSize(&rw, &rh);
  } else {
    RECT area = nyWorkArea();
    rw = area.right;
    rh = area.bottom;
  }
  int x, y, w, h;
  GetPosition(&x, &y);
  GetSize(&w, &h);
  if (flags & 1) x = rx + (rw - w) / 2;
  if (flags & 2) y = ry + (rh - h) / 2;
  SetSize(x, y, w, h, 3);
}

void nyDialogBox::SystemMenu() { nyOpenSystemMenu(native_window); }

nyNativeDialogWindow::nyNativeDialogWindow(nyNativeWindow *parent, nyWindow *dialog, const char *template_name, int x,
                                           int y, int width, int height) {
  Create(parent, nullptr, dialog, nullptr, x, y, width, height, 0, template_name, 0);
}

int nyNativeDialogWindow::OnClose() {
  if (!window || !hwnd) return 0;
  nyWindowBase *modal_window = get_modal_window(window);
  // While another window is modal the close request is refused; the modal dialog itself may close.
  if (modal_window && modal_window != window) return 0;
  return window->OnClose();
}
