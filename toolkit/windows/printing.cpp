// The print loop: print data and dialog, printouts, and the printer that
// asks a printout for its pages with a "Printing" window to cancel by.
#include "toolkit/windows/printing.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/dc.h"
#include "toolkit/draw/printer_dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/dialog_box.h"
#include "toolkit/windows/dialog_prompts.h"
#include "toolkit/windows/item.h"
#include "toolkit/windows/message_hook.h"
#include "toolkit/windows/modal_dialog.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window.h"
#include "toolkit/windows/window_procs.h"

// The record passes its own size to the system in lStructSize, and the system rejects a size it
// does not expect. A build with other packing has to stop here.
static_assert(sizeof(PRINTDLGA) == 66, "the print dialog record is packed");

namespace {

constexpr int kButtonWidth = 75, kButtonHeight = 23;

// Shared by all printers: CancelPrinting sets it, the abort procedure and the print loop read it,
// and both Print and the nyPrinter constructor clear it. Two jobs at once would therefore share
// one cancel state.
int abort_flag = 0;

// The abort window of the job running now; a registered root while it exists.
struct AbortRoots {
  nyDialogBox *window;
};
AbortRoots roots;
bool roots_registered = false;

// The variable is static, so one registration lasts for the life of the program and later jobs
// skip it.
void RegisterRoots() {
  if (roots_registered) return;
  roots_registered = true;
  GC_add_root(roots);
}

// Gives null for a null parent as well as for one that is not an nyWindow, so callers may pass
// either.
nyWindow *WindowOf(nyWindowBase *parent) { return dynamic_cast<nyWindow *>(parent); }

HWND NativeOf(nyWindowBase *parent) {
  nyWindow *window = WindowOf(parent);
  return window ? window->GetHWND() : nullptr;
}

// Cancel sets the flag and hides the window; the print loop ends and
// destroys it afterwards, never inside its own callback.
void CancelPrinting() {
  abort_flag = 1;
  if (roots.window) roots.window->Show(0);
}

class AbortDialog : public nyDialogBox {
 public:
  AbortDialog(nyWindow *parent) : nyDialogBox(parent, "Printing", 0, 0, 0, 400, 400, 0, "dialogBox") {}
  // Closing the window is Cancel.
  int OnClose() override {
    CancelPrinting();
    return 0;
  }
};

// Measures on the screen's device context with the default control font, or the stock GUI font
// when there is none. The old font is selected back before the context is released; if measuring
// fails the size stays 0 by 0.
SIZE LabelExtent(const char *text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old =
      SelectObject(dc, nyDefaultControlFont ? (HGDIOBJ)nyDefaultControlFont : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {0, 0};
  GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

class AbortMessage : public nyMessageBase {
 public:
  AbortMessage(nyWindow *parent, const char *text) : nyMessageBase(parent) {
    SetName("message");
    SIZE size = LabelExtent(text);
    // A constructor cannot return failure, so the result is kept for CreateAbortWindow to check.
    created = CreateControl("STATIC", text, -1, -1, size.cx + 2, size.cy, WS_VISIBLE);
  }
  bool created;
};

class AbortButton : public nyButtonBase {
 public:
  explicit AbortButton(nyWindow *parent) : nyButtonBase(parent) {
    SetName("button");
    created =
        CreateControl("BUTTON", "Cancel", -1, -1, kButtonWidth, kButtonHeight, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
  }
  // Only a click cancels; other notification codes get the same return value and do nothing.
  int OnNativeCommand(int code, int) override {
    if (code == BN_CLICKED) CancelPrinting();
    return 1;
  }
  bool created;
};

// GDI calls this while the job is being produced. Yielding lets waiting messages run, which is how
// a click on Cancel gets through during a long page; returning FALSE then stops the job. Without
// an abort window the job simply goes on.
BOOL CALLBACK AbortProcedure(HDC, int) {
  nyOsCallback callback;
  if (!roots.window) return TRUE;
  nyYield();
  return !abort_flag;
}

void DestroyAbortWindow() {
  nyDialogBox *window = roots.window;
  if (!window) return;
  // Cleared before the window is hidden and deleted, so a callback arriving meanwhile finds no
  // window instead of a dying one.
  roots.window = nullptr;
  window->Show(0);
  delete window;
}

}  // namespace

HWND nyGetAbortWindow() { return roots.window ? roots.window->GetHWND() : nullptr; }

// ------------------------------------------------------------ print data

nyPrintData::nyPrintData() {
  memset(&record, 0, sizeof record);
  record.lStructSize = sizeof record;
  // PD_RETURNDC is needed because ShowModal builds the printer context from the returned hDC. The
  // page range starts disabled until EnablePageNumbers clears its bit.
  record.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
  record.nCopies = 1;
}

// The print dialog hands over these two global memory blocks, and this object frees them.
nyPrintData::~nyPrintData() {
  if (record.hDevMode) GlobalFree(record.hDevMode);
  if (record.hDevNames) GlobalFree(record.hDevNames);
  record.hDevMode = record.hDevNames = nullptr;
}

// Unless the user chose a selection or a page range, the stored numbers are ignored and the range
// reads as 1 to 32000. The print loop then relies on HasPage to find the end.
int nyPrintData::GetFromPage() { return (record.Flags & (PD_SELECTION | PD_PAGENUMS)) ? record.nFromPage : 1; }

int nyPrintData::GetToPage() { return (record.Flags & (PD_SELECTION | PD_PAGENUMS)) ? record.nToPage : 32000; }

// The flag bit means "no page numbers", so enabling clears it.
void nyPrintData::EnablePageNumbers(int flag) {
  if (flag)
    record.Flags &= ~PD_NOPAGENUMS;
  else
    record.Flags |= PD_NOPAGENUMS;
}

void nyPrintData::SetSetupDialog(int flag) {
  if (flag)
    record.Flags |= PD_PRINTSETUP;
  else
    record.Flags &= ~PD_PRINTSETUP;
}

// ---------------------------------------------------------- print dialog

nyPrintDialog::nyPrintDialog(nyWindowBase *parent, nyPrintData *data_) : data(data_) {
  data->record.hwndOwner = NativeOf(parent);
}

// The context is deleted only while the dialog still owns it; GetPrintDC ends that ownership.
nyPrintDialog::~nyPrintDialog() {
  if (owns_dc && printer_dc) delete printer_dc;
  printer_dc = nullptr;
}

// Returns 0 when the dialog is cancelled or fails, leaving any earlier context in place. The
// handle is cleared from the record once it has been given to the new nyPrinterDC.
int nyPrintDialog::ShowModal() {
  if (!nyRunModalDialog(nyPrintDialogProc, &data->record)) return 0;
  if (owns_dc && printer_dc) delete printer_dc;
  printer_dc = new nyPrinterDC(data->record.hDC);
  data->record.hDC = nullptr;
  return 1;
}

// From here on the caller has to delete the context, as Print does at its end.
nyDC *nyPrintDialog::GetPrintDC() {
  owns_dc = 0;
  return printer_dc;
}

// -------------------------------------------------------------- printout

nyPrintout::nyPrintout(const char *title_) : title(title_ ? nyCopyString(title_) : nullptr) {}
nyPrintout::~nyPrintout() { title = nullptr; }
// Print sets dc only for the length of a job. The 0 returned without it, or a 0 from StartDoc,
// makes Print report that printing could not start.
int nyPrintout::OnBeginDocument(int, int) { return dc ? dc->StartDoc("Printing") : 0; }
void nyPrintout::OnEndDocument() {
  if (dc) dc->EndDoc();
}
void nyPrintout::OnBeginPrinting() {}
void nyPrintout::OnEndPrinting() {}
void nyPrintout::OnPreparePrinting() {}
int nyPrintout::HasPage(int page) { return page == 1; }
void nyPrintout::GetPageInfo(int *min_page, int *max_page, int *from_page, int *to_page) {
  *min_page = 1, *max_page = 32000, *from_page = 1, *to_page = 1;
}

// --------------------------------------------------------------- printer

nyPrinter::nyPrinter() : data(new nyPrintData()), abort_procedure(AbortProcedure) { abort_flag = 0; }

// Reports whether the job was cancelled; it does not cancel one.
int nyPrinter::Abort() { return abort_flag; }

void nyPrinter::ReportError(nyWindowBase *, nyPrintout *, const char *message) {
  nyShowMessage(message, "Printing Error");
}

// Null means the user cancelled or the dialog failed. Otherwise the caller owns the context, which
// GetPrintDC releases from the local dialog before its destructor runs.
nyDC *nyPrinter::MakeContext(nyWindowBase *parent, int prompt) {
  if (!prompt) return new nyPrinterDC(nullptr, nullptr, nullptr, nullptr, 0);
  nyPrintDialog dialog(parent, data);
  if (!dialog.ShowModal()) return nullptr;
  return dialog.GetPrintDC();
}

nyDialogBox *nyPrinter::CreateAbortWindow(nyWindowBase *parent, nyPrintout *) {
  AbortDialog *window = new AbortDialog(WindowOf(parent));
  if (!window->GetHWND()) {
    delete window;
    return nullptr;
  }
  AbortMessage *message = new AbortMessage(window, "Please wait, printing...");
  window->NewLine();
  AbortButton *button = new AbortButton(window);
  if (!message->created || !button->created) {
    delete window;
    return nullptr;
  }
  // The order matters: Fit sets the final width, the button is centred in that width, and only
  // then is the window itself centred.
  window->Fit();
  button->Centre(1);
  window->Centre(3);
  return window;
}

// Returns 1 only when the job ran to its end without a cancel and the context is still good. A
// maximum page of 0 means there is nothing to print, and a from or to page of 0 leaves the stored
// value as it is.
int nyPrinter::Print(nyWindowBase *parent, nyPrintout *p, int prompt) {
  abort_flag = 0;
  if (!p) return 0;
  printout = p;
  p->OnPreparePrinting();
  int min_page = 0, max_page = 0, from_page = 0, to_page = 0;
  p->GetPageInfo(&min_page, &max_page, &from_page, &to_page);
  if (max_page == 0) return 0;
  data->SetMinPage(min_page);
  data->SetMaxPage(max_page);
  if (from_page) data->SetFromPage(from_page);
  if (to_page) data->SetToPage(to_page);
  if (min_page) {
    data->EnablePageNumbers(1);
    // Clamps the range into the printout's limits before the dialog shows it. With limits 3 to 10
    // and no range chosen, 1 and 32000 become 3 and 10.
    int from = data->GetFromPage(), to = data->GetToPage();
    if (from < min_page)
      from = min_page;
    else if (from > max_page)
      from = max_page;
    if (to > max_page)
      to = max_page;
    else if (to < min_page)
      to = min_page;
    data->record.nFromPage = (WORD)from;
    data->record.nToPage = (WORD)to;
  } else {
    data->EnablePageNumbers(0);
  }

  nyDC *dc = MakeContext(parent, prompt);
  if (!dc) return 0;
  if (!dc->IsOk()) {
    delete dc;
    return 0;
  }
  p->dc = dc;
  nyBeginBusyCursor(nyStock.hourglass_cursor);

  nyDialogBox *window = CreateAbortWindow(parent, p);
  nyYield();
  // GDI needs the abort procedure before StartDoc, which OnBeginDocument calls by default.
  if (dc->GetHDC()) SetAbortProc(dc->GetHDC(), abort_procedure);
  if (!window) {
    nyEndBusyCursor();
    nyShowMessage("Sorry, could not create an abort dialog.", "Print Error");
    p->dc = nullptr;
    delete dc;
    return 0;
  }
  RegisterRoots();
  roots.window = window;
  window->Show(1);
  nyYield();
  // Switched back on after the loop. The loop is left only by break, never by return, so the
  // timer, the abort window and the context are always restored or released below.
  set_keep_alive_timer(0);

  p->OnBeginPrinting();
  int failed = 0;
  // Each copy is a document of its own, with its own begin and end calls.
  for (int copy = 1; copy <= data->GetNoCopies(); copy++) {
    if (!p->OnBeginDocument(data->GetFromPage(), data->GetToPage())) {
      // The busy cursor ends before the message waits for the user, and
      // only then: the outer busy count stays as it was.
      nyEndBusyCursor();
      nyShowMessage("Could not start printing.", "Print Error");
      failed = 1;
      break;
    }
    // The document has already begun, so it must be ended even though no page was printed.
    if (abort_flag) {
      p->OnEndDocument();
      break;
    }
    int from = data->GetFromPage(), to = data->GetToPage();
    // A reversed range prints backwards: 5 to 3 gives pages 5, 4, 3 and stops on reaching 2.
    int step = to < from ? -1 : 1;
    for (int page = from; page != to + step; page += step) {
      // Going forwards, the first missing page ends the copy. Going backwards it is skipped, since
      // lower pages may still exist.
      if (!p->HasPage(page)) {
        if (step > 0) break;
        continue;
      }
      // Tested before StartPage, so a page that was started also gets its EndPage.
      if (abort_flag) break;
      dc->StartPage();
      p->OnPrintPage(page);
      dc->EndPage();
    }
    p->OnEndDocument();
    if (abort_flag) break;
  }
  p->OnEndPrinting();
  set_keep_alive_timer(1);

  DestroyAbortWindow();
  // The failure path has already ended the busy cursor; a second call would upset the outer count.
  if (!failed) nyEndBusyCursor();
  // Worked out before the context is deleted, because IsOk needs it.
  int ok = !failed && !abort_flag && dc->IsOk();
  p->dc = nullptr;
  delete dc;
  printout = nullptr;
  return ok;
}
