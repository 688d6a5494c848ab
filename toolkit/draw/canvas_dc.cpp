// Canvas and screen contexts.
#include "toolkit/draw/canvas_dc.h"

#include "toolkit/draw/colour.h"
#include "toolkit/draw/stock.h"

namespace {

constexpr short kCanvasDCType = 27;

}  // namespace

nyCanvasDC::nyCanvasDC() { type_number = kCanvasDCType; }

nyCanvasDC::nyCanvasDC(HWND window) {
  type_number = kCanvasDCType;
  canvas = window;
  SetBrush(nyStock.white_brush);
  SetPen(nyStock.black_pen);
  native = window ? GetDC(window) : nullptr;
  ok = native != nullptr;
}

nyCanvasDC::~nyCanvasDC() {
  if (canvas && native) {
    SelectInitialObjects(native);
    ReleaseDC(canvas, native);
    native = nullptr;
  }
}

void nyCanvasDC::SetScrollPixels(int x, int y) {
  scroll_x = x;
  scroll_y = y;
}

void nyCanvasDC::GetSize(float* w, float* h) {
  RECT client = {0, 0, 0, 0};
  if (canvas) GetClientRect(canvas, &client);
  *w = (float)client.right;
  *h = (float)client.bottom;
}

void nyCanvasDC::TryColor(nyColour* colour, nyColour* colour_out) {
  COLORREF c = 0;
  if (HDC dc = Acquire()) {
    c = GetNearestColor(dc, colour->value);
    Release();
  }
  colour_out->Set(GetRValue(c), GetGValue(c), GetBValue(c));
}

nyScreenDC::nyScreenDC() {
  native = GetDC(nullptr);
  ok = native != nullptr;
  SetBrush(nyStock.white_brush);
  SetPen(nyStock.black_pen);
}

nyScreenDC::~nyScreenDC() {
  if (native) {
    SelectInitialObjects(native);
    ReleaseDC(nullptr, native);
    native = nullptr;
  }
}
