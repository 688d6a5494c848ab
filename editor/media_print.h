/* Printing an editor: the printout that runs an editor's page protocol on
   the toolkit's printer. */
#ifndef EDITOR_MEDIA_PRINT_H
#define EDITOR_MEDIA_PRINT_H

#include "toolkit/draw/printing.h"

class nyMediaBuffer;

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
