/* Printing an editor through PostScript or the toolkit's printer, and the
   page it prints on. */
#include "editor/media_print.h"

#include "editor/media_buffer.h"
#include "toolkit/draw/dc.h"
#include "toolkit/draw/postscript_dc.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/runtime_services.h"

namespace {

const float kDefaultPageWidth = 612, kDefaultPageHeight = 792;  // a letter page in points

}  // namespace

nyPrintPage nyPrintPageOf(nyDC *dc) {
  nyPrintPage p{0, 0, 20, 20};
  dc->GetSize(&p.width, &p.height);
  nyPsSetup *setup = get_current_ps_setup();
  // One missing dimension is enough to replace both. Landscape turns the page to 792 wide by 612
  // high; without a setup it stays upright.
  if (p.width == 0 || p.height == 0) {
    bool landscape = setup && setup->GetOrientation() == nyPS_LANDSCAPE;
    p.width = landscape ? kDefaultPageHeight : kDefaultPageWidth;
    p.height = landscape ? kDefaultPageWidth : kDefaultPageHeight;
  }
  // The setup's margins replace the 20 set above, even when they are 0.
  if (setup) {
    p.margin_x = static_cast<float>(setup->editor_margin_x);
    p.margin_y = static_cast<float>(setup->editor_margin_y);
  }
  return p;
}

void nyGetEditorPrintMargin(int *h, int *v) {
  int x = 0, y = 0;
  if (nyPsSetup *setup = get_current_ps_setup()) setup->GetEditorMargin(&x, &y);
  if (h) *h = x;
  if (v) *v = y;
}

void nySetEditorPrintMargin(int h, int v) {
  if (nyPsSetup *setup = get_current_ps_setup()) setup->SetEditorMargin(h, v);
}

nyMediaPrintout::nyMediaPrintout(nyMediaBuffer *b, bool f)
    : nyPrintout("Printout"), buffer(b), print_data(nullptr), fit(f) {}

// A refusal by the base returns before print_dc is set or BeginPrint runs. print_data is kept for
// the matching EndPrint.
int nyMediaPrintout::OnBeginDocument(int start_page, int end_page) {
  if (!nyPrintout::OnBeginDocument(start_page, end_page)) return 0;
  buffer->print_dc = GetDC();
  print_data = buffer->BeginPrint(GetDC(), fit);
  return 1;
}

void nyMediaPrintout::OnEndDocument() {
  // The context is kept in a local because print_dc is cleared before EndPrint, which still takes
  // it.
  nyDC *dc = buffer->print_dc;
  buffer->print_dc = nullptr;
  buffer->EndPrint(dc, print_data);
  nyPrintout::OnEndDocument();
  buffer->InvalidateBitmapCache(0, 0, -1, -1);
}

int nyMediaPrintout::HasPage(int page) { return buffer->HasPrintPage(GetDC(), page); }

int nyMediaPrintout::OnPrintPage(int page) {
  buffer->PrintToDC(GetDC(), page);
  return 1;
}

void nyMediaBuffer::Print(bool interactive, bool fit, int method, nyWindowBase *parent) {
  if (!parent) parent = GetTopLevelWindow();
  if (method == 1) {
    nyPostScriptDC *dc = new nyPostScriptDC(interactive, parent);
    // When the context is not usable or StartDoc refuses, nothing is drawn and the context is just
    // deleted.
    if (dc->IsOk() && dc->StartDoc("Printing buffer")) {
      print_dc = dc;
      void *data = BeginPrint(dc, fit);
      // A negative page asks for the whole document in one call; the pasteboard then calls
      // StartPage and EndPage itself, which it leaves out for the single pages of OnPrintPage.
      PrintToDC(dc, -1);
      print_dc = nullptr;
      EndPrint(dc, data);
      dc->EndDoc();
      InvalidateBitmapCache(0, 0, -1, -1);
    }
    delete dc;
    return;
  }
  nyPrinter *printer = new nyPrinter();
  nyMediaPrintout *printout = new nyMediaPrintout(this, fit);
  // The printing runs through the printout's callbacks, so the printout is deleted only after
  // Print returns.
  printer->Print(parent, printout, interactive);
  delete printout;
  delete printer;
}
