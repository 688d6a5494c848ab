// What the window layer asks of drawing objects (fonts, cursors) and of
// scroll bars.
#include "toolkit/windows/window_internal.h"

#include "toolkit/draw/cursor.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window.h"

// Connects the window layer with the native handles of drawing objects and with the state of
// scroll bars. A scroll message for a control is matched to its slider through
// nyScrollControlTable and passed on, while the standard cursors resolve to the stock cursor or,
// when that has no handle, to the system one.
int nyThumbTrackPosition(HWND hwnd, int bar) {
  SCROLLINFO si;
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  if (!::GetScrollInfo(hwnd, bar, &si)) return 0;
  return si.nTrackPos;
}

void nyControlScroll(HWND control, int code, int position) {
  if (!nyScrollControlTable) return;
  nyWindow *slider = (nyWindow *)nyScrollControlTable->Get((unsigned long)control);
  if (!slider) return;
  // The message carries only 16 bits of thumb position, so during a drag the full value is asked
  // of the scroll bar.
  if (code == SB_THUMBTRACK) position = nyThumbTrackPosition(control, SB_CTL);
  slider->OnControlScroll(code, position);
}

HFONT nyNativeFontHandle(nyFont *font, HDC dc) { return font ? font->GetInternalFont(dc, 1) : nullptr; }

int nyCursorIsValid(nyCursor *cursor) { return cursor && cursor->Ok(); }

HCURSOR nyNativeCursorHandle(nyCursor *cursor) {
  HCURSOR native = cursor ? cursor->GetHCURSOR() : nullptr;
  return native ? native : nyStandardArrowCursor();
}

static HCURSOR StockOr(nyCursor *stock, LPCSTR system) {
  if (stock && stock->GetHCURSOR()) return stock->GetHCURSOR();
  return ::LoadCursorA(nullptr, system);
}

HCURSOR nyStandardArrowCursor() { return StockOr(nyStock.standard_cursor, IDC_ARROW); }
HCURSOR nyBusyCursor() { return StockOr(nyStock.hourglass_cursor, IDC_WAIT); }
