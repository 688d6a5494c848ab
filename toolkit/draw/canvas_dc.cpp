// Canvas and screen contexts.
#include "toolkit/draw/canvas_dc.h"

#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/stock.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/window.h"

namespace {

constexpr short kCanvasDCType = 27;

}  // namespace

nyCanvasDC::nyCanvasDC() { type_number = kCanvasDCType; }

nyCanvasDC::nyCanvasDC(nyWindow* window) {
  type_number = kCanvasDCType;
  canvas.Set(window);
  on_window_ = true;
  SetBrush(nyStock.white_brush);
  SetPen(nyStock.black_pen);
  nyNativeWindow* native_window = CanvasNativeWindow();
  native = native_window ? native_window->GetHDC() : nullptr;
  ok = native != nullptr;
}

nyCanvasDC::~nyCanvasDC() {
  nyNativeWindow* native_window = CanvasNativeWindow();
  if (native_window && native) {
    SelectInitialObjects(native);
    native_window->ReleaseHDC();
  }
  // The window's context is the window's, even once the window is gone:
  // the context forgets it and deletes nothing.
  if (on_window_) native = nullptr;
}

void nyCanvasDC::SetBackground(nyColour* colour) {
  nyDC::SetBackground(colour);
  nyNativeWindow* native_window = CanvasNativeWindow();
  if (!colour || !native_window) return;
  window_background_ = nyStock.brush_list->FindOrCreateBrush(colour, nySOLID);
  if (window_background_) native_window->SetBackgroundBrush(window_background_->GetNativeBrush(), 0);
  native_window->background_colour = colour->value;
}

void nyCanvasDC::GetSize(float* w, float* h) {
  int iw = 0, ih = 0;
  if (nyWindow* window = GetCanvas()) window->GetClientSize(&iw, &ih);
  *w = (float)iw;
  *h = (float)ih;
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
