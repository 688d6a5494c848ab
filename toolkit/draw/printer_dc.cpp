// Printer contexts.
#include "toolkit/draw/printer_dc.h"

#include <commdlg.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/user_prompts.h"

namespace {

constexpr int kPointsMapMode = 7;

// The default printer's context, from the names the print dialog returns.
HDC default_printer_dc() {
  PRINTDLGA dialog;
  // PD_RETURNDEFAULT wants both handles null on entry; it then fills them for the default printer
  // without showing a dialog.
  memset(&dialog, 0, sizeof dialog);
  dialog.lStructSize = sizeof dialog;
  dialog.Flags = PD_RETURNDEFAULT;
  dialog.nCopies = 1;
  if (!PrintDlgA(&dialog)) return nullptr;
  HDC dc = nullptr;
  if (dialog.hDevNames) {
    DEVNAMES *names = static_cast<DEVNAMES *>(GlobalLock(dialog.hDevNames));
    // Without a DEVMODE, the null passed on makes CreateDCA use the driver's own defaults.
    DEVMODEA *mode = dialog.hDevMode ? static_cast<DEVMODEA *>(GlobalLock(dialog.hDevMode)) : nullptr;
    // The three name offsets count characters from the start of the block, which are bytes in the
    // ANSI record.
    const char *base = reinterpret_cast<const char *>(names);
    dc = CreateDCA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
    // Unlocked only now, since the names and the mode given to CreateDCA point into these blocks.
    if (mode) GlobalUnlock(dialog.hDevMode);
    GlobalUnlock(dialog.hDevNames);
  }
  // The dialog call allocated both blocks and leaves them to its caller, so they are freed even
  // when no context was made.
  if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
  return dc;
}

}  // namespace

nyPrinterDC::nyPrinterDC(HWND parent, const char *driver, const char *device, const char *output, int interactive) {
  type_number = nyTYPE_PRINTER_DC;
  screen_font = 0;
  output_file = output ? nyCopyString(output) : nullptr;
  if (interactive)
    native = nyPrompts().choose_printer(parent);
  else if (driver && device && output)
    native = CreateDCA(driver, device, output, nullptr);
  else
    native = default_printer_dc();
  ok = native != nullptr;
  // The mapping mode needs a native context; brush and pen are set even when there is none.
  if (native) SetMapMode(kPointsMapMode);
  SetBrush(nyStock.black_brush);
  SetPen(nyStock.black_pen);
}

nyPrinterDC::nyPrinterDC(HDC native_context) {
  type_number = nyTYPE_PRINTER_DC;
  screen_font = 0;
  native = native_context;
  ok = 1;
  if (native) SetMapMode(kPointsMapMode);
  SetBrush(nyStock.black_brush);
  SetPen(nyStock.black_pen);
}
