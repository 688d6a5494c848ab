// The printer context: fonts sized for the printer, points as units.
#ifndef TOOLKIT_DRAW_PRINTER_DC_H
#define TOOLKIT_DRAW_PRINTER_DC_H

#include "toolkit/draw/dc.h"

class nyPrinterDC : public nyDC {
 public:
  // With interactive set the user picks the printer; otherwise driver,
  // device and output name it, or, when any is missing, the default
  // printer. Not ok when no printer context could be made.
  nyPrinterDC(HWND parent, const char *driver, const char *device, const char *output, int interactive);
  // Wraps a printer context made elsewhere (by the print dialog).
  explicit nyPrinterDC(HDC native_context);
};

#endif
