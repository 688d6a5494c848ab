// The print loop: print data and dialog, printouts, and the printer that
// asks a printout for its pages with a "Printing" window to cancel by.
#include "toolkit/draw/printing.h"

#include <string.h>

#include "toolkit/draw/dc.h"
#include "toolkit/draw/message_hook.h"
#include "toolkit/draw/printer_dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/window.h"

// Six 4-byte fields, five WORDs and eight more 4-byte fields make 24 + 10 + 32 = 66. Default
// alignment would pad this to 68, a size PrintDlgA does not accept in lStructSize.
static_assert(sizeof(PRINTDLGA) == 66, "the print dialog record is packed");

namespace {

// The job running now. The window is a native one; no collected object.
int abort_flag = 0;
HWND abort_window = nullptr;

const char kAbortClass[] = "nyPrintAbortClass";
const int kMargin = 10;

HWND NativeOf(nyWindowBase* parent) {
  // Null for a null parent and for one that is not an nyWindow; the dialog or window then simply
  // has no owner.
  nyWindow* window = dynamic_cast<nyWindow*>(parent);
  return window ? window->GetHWND() : nullptr;
}

// Cancel (the button, or closing the window) sets the flag and hides the
// window; the print loop ends and destroys it afterwards.
LRESULT CALLBACK AbortWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_CLOSE must not reach DefWindowProcA, which would destroy the window while abort_window
  // still holds its handle.
  if ((message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) || message == WM_CLOSE) {
    abort_flag = 1;
    ShowWindow(hwnd, SW_HIDE);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

BOOL CALLBACK AbortProcedure(HDC, int) {
  if (!abort_window) return TRUE;
  // GDI calls this while a job prints. Yielding first lets a waiting click on Cancel set the flag
  // before it is read; returning 0 stops the job.
  nyYield();
  return !abort_flag;
}

void DestroyAbortWindow() {
  if (!abort_window) return;
  ShowWindow(abort_window, SW_HIDE);
  DestroyWindow(abort_window);
  abort_window = nullptr;
}

}  // namespace

HWND nyGetAbortWindow() { return abort_window; }

// ------------------------------------------------------------ print data

nyPrintData::nyPrintData() {
  memset(&record, 0, sizeof record);
  record.lStructSize = sizeof record;
  // PD_RETURNDC makes the dialog hand back the context that ShowModal wraps. The page range stays
  // disabled until EnablePageNumbers(1).
  record.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE;
  record.nCopies = 1;
}

nyPrintData::~nyPrintData() {
  if (record.hDevMode) GlobalFree(record.hDevMode);
  if (record.hDevNames) GlobalFree(record.hDevNames);
  record.hDevMode = record.hDevNames = nullptr;
}

int nyPrintData::GetFromPage() {
  // The stored number counts only when a selection or page range is chosen. Otherwise this getter
  // and GetToPage answer for all pages, 1 to 32000.
  return (record.Flags & (PD_SELECTION | PD_PAGENUMS)) ? record.nFromPage : 1;
}

int nyPrintData::GetToPage() {
  return (record.Flags & (PD_SELECTION | PD_PAGENUMS)) ? record.nToPage : 32000;
}

void nyPrintData::EnablePageNumbers(int flag) {
  // The Windows flag is a negative one, so enabling means clearing it.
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

nyPrintDialog::nyPrintDialog(nyWindowBase* parent, nyPrintData* data_) : data(data_) {
  data->record.hwndOwner = NativeOf(parent);
}

nyPrintDialog::~nyPrintDialog() {
  // A context handed out by GetPrintDC has owns_dc at 0 and is left to its new owner.
  if (owns_dc && printer_dc) delete printer_dc;
  printer_dc = nullptr;
}

int nyPrintDialog::ShowModal() {
  // Zero on Cancel as well as on failure; printer_dc then stays as it was.
  if (!PrintDlgA(&data->record)) return 0;
  if (owns_dc && printer_dc) delete printer_dc;
  printer_dc = new nyPrinterDC(data->record.hDC);
  // The wrapper holds the handle from here on, so the record must not keep a second reference to
  // it.
  data->record.hDC = nullptr;
  return 1;
}

nyDC* nyPrintDialog::GetPrintDC() {
  owns_dc = 0;
  return printer_dc;
}

// -------------------------------------------------------------- printout

nyPrintout::nyPrintout(const char* title_) : title(title_ ? nyCopyString(title_) : nullptr) {}
nyPrintout::~nyPrintout() { title = nullptr; }
int nyPrintout::OnBeginDocument(int, int) { return dc ? dc->StartDoc("Printing") : 0; }
void nyPrintout::OnEndDocument() {
  if (dc) dc->EndDoc();
}
void nyPrintout::OnBeginPrinting() {}
void nyPrintout::OnEndPrinting() {}
void nyPrintout::OnPreparePrinting() {}
// The default printout has one page: HasPage(2) is 0, which ends the forward loop in Print.
int nyPrintout::HasPage(int page) { return page == 1; }
void nyPrintout::GetPageInfo(int* min_page, int* max_page, int* from_page, int* to_page) {
  *min_page = 1, *max_page = 32000, *from_page = 1, *to_page = 1;
}

// --------------------------------------------------------------- printer

nyPrinter::nyPrinter() : data(new nyPrintData()), abort_procedure(AbortProcedure) { abort_flag = 0; }

int nyPrinter::Abort() { return abort_flag; }

void nyPrinter::ReportError(nyWindowBase*, nyPrintout*, const char* message) {
  nyShowMessage(message, "Printing Error");
}

nyDC* nyPrinter::MakeContext(nyWindowBase* parent, int prompt) {
  // With no names given, nyPrinterDC takes the default printer. The result can be a context that
  // is not ok, which Print checks for.
  if (!prompt) return new nyPrinterDC(nullptr, nullptr, nullptr, nullptr, 0);
  nyPrintDialog dialog(parent, data);
  if (!dialog.ShowModal()) return nullptr;
  // Takes the context out of the dialog before the dialog's destructor runs, which would otherwise
  // delete it.
  return dialog.GetPrintDC();
}

HWND nyPrinter::CreateAbortWindow(nyWindowBase* parent, nyPrintout*) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc;
  // The class is registered for the first window and found again for later ones; registering the
  // same name twice would fail.
  if (!GetClassInfoA(instance, kAbortClass, &wc)) {
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = AbortWindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = kAbortClass;
    if (!RegisterClassA(&wc)) return nullptr;
  }
  HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME, kAbortClass, "Printing",
                                WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 400, 400,
                                NativeOf(parent), nullptr, instance, nullptr);
  if (!window) return nullptr;
  const char* text = "Please wait, printing...";
  HFONT font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
  SIZE text_size = {150, 16};
  if (HDC dc = GetDC(window)) {
    // The text is measured in the font the controls get below, and the old font goes back before
    // the context is released.
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32A(dc, text, (int)strlen(text), &text_size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
  }
  const int button_w = 75, button_h = 23;
  // For a text of 150 x 16 the inside is 150 + 20 = 170 wide and 10 + 16 + 10 + 23 + 10 = 69 high,
  // with the button at 47, 36.
  int inner_w = (text_size.cx > button_w ? text_size.cx : button_w) + 2 * kMargin;
  int inner_h = kMargin + text_size.cy + kMargin + button_h + kMargin;
  HWND message = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE, kMargin, kMargin,
                                 text_size.cx, text_size.cy, window, nullptr, instance, nullptr);
  HWND button = CreateWindowExA(0, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                (inner_w - button_w) / 2, 2 * kMargin + text_size.cy, button_w,
                                button_h, window, (HMENU)(INT_PTR)IDCANCEL, instance, nullptr);
  if (!message || !button) {
    DestroyWindow(window);
    return nullptr;
  }
  SendMessageA(message, WM_SETFONT, (WPARAM)font, 0);
  SendMessageA(button, WM_SETFONT, (WPARAM)font, 0);
  // Fit the frame to the contents and centre it on the screen.
  RECT frame = {0, 0, inner_w, inner_h};
  AdjustWindowRectEx(&frame, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE, WS_EX_DLGMODALFRAME);
  // Adjusting moves left and top below zero, so the outer size is the difference, not right and
  // bottom alone.
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  return window;
}

// Asks the printout for its page range, makes the context, opens the cancel window and runs the
// page loop once for each copy. The result is 1 only when the job started, was not cancelled and
// left the context ok; leaving the print dialog with Cancel gives 0 without a message.
int nyPrinter::Print(nyWindowBase* parent, nyPrintout* p, int prompt) {
  // Cleared for each job, or a cancelled one would stop the next.
  abort_flag = 0;
  if (!p) return 0;
  printout = p;
  p->OnPreparePrinting();
  int min_page = 0, max_page = 0, from_page = 0, to_page = 0;
  p->GetPageInfo(&min_page, &max_page, &from_page, &to_page);
  // A max_page of 0 means nothing to print, so the job ends before a dialog or context appears.
  if (max_page == 0) return 0;
  data->SetMinPage(min_page);
  data->SetMaxPage(max_page);
  if (from_page) data->SetFromPage(from_page);
  if (to_page) data->SetToPage(to_page);
  // A min_page of 0 turns the range fields off. Otherwise both ends are clamped: within 2 to 5, a
  // from of 8 becomes 5 and a to of 1 becomes 2.
  if (min_page) {
    data->EnablePageNumbers(1);
    int from = data->GetFromPage(), to = data->GetToPage();
    if (from < min_page) from = min_page;
    else if (from > max_page) from = max_page;
    if (to > max_page) to = max_page;
    else if (to < min_page) to = min_page;
    data->record.nFromPage = (WORD)from;
    data->record.nToPage = (WORD)to;
  } else {
    data->EnablePageNumbers(0);
  }

  nyDC* dc = MakeContext(parent, prompt);
  if (!dc) return 0;
  if (!dc->IsOk()) {
    delete dc;
    return 0;
  }
  // The printout only borrows the context: Print deletes it, and clears p->dc first on each way
  // out below.
  p->dc = dc;
  nyBeginBusyCursor(nyStock.hourglass_cursor);

  HWND window = CreateAbortWindow(parent, p);
  nyYield();
  // Must come before StartDoc, which the default OnBeginDocument calls, for GDI to consult the
  // procedure during the job.
  if (dc->GetHDC()) SetAbortProc(dc->GetHDC(), abort_procedure);
  if (!window) {
    nyEndBusyCursor();
    nyShowMessage("Sorry, could not create an abort dialog.", "Print Error");
    p->dc = nullptr;
    delete dc;
    return 0;
  }
  abort_window = window;
  ShowWindow(window, SW_SHOWNOACTIVATE);
  nyYield();
  set_keep_alive_timer(0);

  p->OnBeginPrinting();
  int failed = 0;
  for (int copy = 1; copy <= data->GetNoCopies(); copy++) {
    // A document that did not begin is not ended, but OnEndPrinting and the cleanup after the loop
    // still run.
    if (!p->OnBeginDocument(data->GetFromPage(), data->GetToPage())) {
      nyShowMessage("Could not start printing.", "Print Error");
      failed = 1;
      break;
    }
    if (abort_flag) {
      p->OnEndDocument();
      break;
    }
    int from = data->GetFromPage(), to = data->GetToPage();
    // A to below from prints backwards: 3 to 1 gives pages 3, 2, 1 and stops at 0.
    int step = to < from ? -1 : 1;
    for (int page = from; page != to + step; page += step) {
      // Going forward, the first missing page ends the copy. Going backward, missing pages are
      // passed over until an existing one is reached.
      if (!p->HasPage(page)) {
        if (step > 0) break;
        continue;
      }
      if (abort_flag) break;
      dc->StartPage();
      p->OnPrintPage(page);
      dc->EndPage();
    }
    // Reached after a cancel too, so a document that began is ended before the copies stop.
    p->OnEndDocument();
    if (abort_flag) break;
  }
  p->OnEndPrinting();
  set_keep_alive_timer(1);

  DestroyAbortWindow();
  nyEndBusyCursor();
  // Worked out before the context is deleted, since it asks the context.
  int ok = !failed && !abort_flag && dc->IsOk();
  p->dc = nullptr;
  delete dc;
  printout = nullptr;
  return ok;
}
