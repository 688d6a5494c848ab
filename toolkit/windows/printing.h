// Printing page by page: the print data and dialog, the printout that
// draws the pages, and the printer that runs the loop with its "Printing"
// window and Cancel button.
//
// One print job at a time: the abort flag and the abort window are
// process-wide.
#ifndef TOOLKIT_WINDOWS_PRINTING_H
#define TOOLKIT_WINDOWS_PRINTING_H

#include <windows.h>

#include <commdlg.h>

#include "toolkit/draw/object.h"

class nyDC;
class nyDialogBox;
class nyWindowBase;

class nyPrintData : public nyObject {
 public:
  PRINTDLGA record;  // owned: the device mode and names it may get

  nyPrintData();
  ~nyPrintData() override;

  // 1 and 32000 until a page range is chosen.
  int GetFromPage();
  int GetToPage();
  int GetMinPage() { return record.nMinPage; }
  int GetMaxPage() { return record.nMaxPage; }
  int GetNoCopies() { return record.nCopies; }
  int GetAllPages() { return 1; }
  void SetFromPage(int p) { record.nFromPage = (WORD)p; }
  void SetToPage(int p) { record.nToPage = (WORD)p; }
  void SetMinPage(int p) { record.nMinPage = (WORD)p; }
  void SetMaxPage(int p) { record.nMaxPage = (WORD)p; }
  void SetNoCopies(int n) { record.nCopies = (WORD)n; }
  void EnablePageNumbers(int flag);
  void SetSetupDialog(int flag);
};

// Not a toolkit object: lives on the stack of whoever shows it.
struct nyPrintDialog {
  nyPrintData *data;
  nyDC *printer_dc = nullptr;
  int owns_dc = 1;

  nyPrintDialog(nyWindowBase *parent, nyPrintData *data);
  ~nyPrintDialog();
  // 0 when the user cancels; else the chosen printer's context is ready.
  int ShowModal();
  // From now on the caller owns the context.
  nyDC *GetPrintDC();
};

class nyPrintout : public nyObject {
 public:
  char *title;
  nyDC *dc = nullptr;  // set by the printer while printing

  explicit nyPrintout(const char *title = nullptr);
  ~nyPrintout() override;
  virtual int OnBeginDocument(int start_page, int end_page);
  virtual void OnEndDocument();
  virtual void OnBeginPrinting();
  virtual void OnEndPrinting();
  virtual void OnPreparePrinting();
  virtual int HasPage(int page);
  virtual int OnPrintPage(int page) = 0;
  virtual void GetPageInfo(int *min_page, int *max_page, int *from_page, int *to_page);
  virtual const char *GetTitle() { return title; }
  nyDC *GetDC() { return dc; }
};

class nyPrinter : public nyObject {
 public:
  nyPrintData *data;
  nyPrintout *printout = nullptr;
  ABORTPROC abort_procedure;

  nyPrinter();
  // 1 when every page asked for was printed; 0 when nothing could be
  // printed or the user cancelled.
  virtual int Print(nyWindowBase *parent, nyPrintout *printout, int prompt);
  // The "Printing" window with its Cancel button, or null.
  virtual nyDialogBox *CreateAbortWindow(nyWindowBase *parent, nyPrintout *printout);
  virtual void ReportError(nyWindowBase *parent, nyPrintout *printout, const char *message);
  virtual int Abort();
  // The context to print on: the print dialog's (prompt) or the default
  // printer's; null when there is none or the user cancelled.
  virtual nyDC *MakeContext(nyWindowBase *parent, int prompt);
};

// The native window of the job running now's abort window, or null.
HWND nyGetAbortWindow();

#endif
