/* Printing an editor: the printout that runs an editor's page protocol on
   the toolkit's printer, and the page an editor prints on. */
#ifndef EDITOR_MEDIA_PRINT_H
#define EDITOR_MEDIA_PRINT_H

#include "toolkit/windows/printing.h"

class nyDC;
class nyMediaBuffer;

/* A page in the context's units and the editor margins within it. */
struct nyPrintPage {
  float width, height;
  float margin_x, margin_y;
};

/* The context's size, a letter page in points (turned for landscape) when
   the context has none, with the margins of the current print setup (20
   units without one). */
nyPrintPage nyPrintPageOf(nyDC *dc);

/* The editor margins of the current print setup (both 0 without one);
   setting them without a setup does nothing. */
void nyGetEditorPrintMargin(int *h, int *v);
void nySetEditorPrintMargin(int h, int v);

class nyMediaPrintout : public nyPrintout {
 public:
  nyMediaPrintout(nyMediaBuffer *b, bool fit);
  int OnBeginDocument(int start_page, int end_page) override;
  void OnEndDocument() override;
  int HasPage(int page) override;
  int OnPrintPage(int page) override;

  nyMediaBuffer *buffer;
  void *print_data;  // what BeginPrint answered
  bool fit;
};

#endif
