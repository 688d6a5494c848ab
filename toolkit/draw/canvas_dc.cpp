// Canvas and screen contexts.
#include "toolkit/draw/canvas_dc.h"

#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/dc_source.h"

namespace {}  // namespace

nyCanvasDC::nyCanvasDC() { type_number = nyTYPE_CANVAS_DC; }

nyCanvasDC::nyCanvasDC(nyDCSource *window) {
  type_number = nyTYPE_CANVAS_DC;
  SetSource(window);
  on_window_ = true;
  SetBrush(nyStock.white_brush);
  SetPen(nyStock.black_pen);
  nyDCSource *source = Source();
  // Because native is set for good, Acquire in the base class returns it directly and does not
  // borrow again for each drawing call. The destructor gives this one use back.
  native = source ? source->BorrowDC() : nullptr;
  ok = native != nullptr;
}

nyCanvasDC::~nyCanvasDC() {
  nyDCSource *source = Source();
  if (source && native) {
    // The window's context outlives this object, so the original pen, brush and font go back into
    // it before it is returned.
    SelectInitialObjects(native);
    source->ReturnDC();
  }
  // The window's context is the window's, even once the window is gone:
  // the context forgets it and deletes nothing.
  if (on_window_) native = nullptr;
}

void nyCanvasDC::SetBackground(nyColour *colour) {
  nyDC::SetBackground(colour);
  nyDCSource *source = Source();
  if (!colour || !source) return;
  window_background_ = nyStock.brush_list->FindOrCreateBrush(colour, nySOLID);
  source->SetDCBackground(window_background_ ? window_background_->GetNativeBrush() : nullptr, colour->value);
}

void nyCanvasDC::GetSize(float *w, float *h) {
  int iw = 0, ih = 0;
  // Without a window the size stays 0 by 0.
  if (nyDCSource *source = Source()) source->GetDCSize(&iw, &ih);
  *w = (float)iw;
  *h = (float)ih;
}

void nyCanvasDC::TryColor(nyColour *colour, nyColour *colour_out) {
  // If no context can be had, c stays 0 and the result is black.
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
    // The base destructor calls DeleteDC on a native context that is not null. This one came from
    // GetDC and has been given back with ReleaseDC, so it must be forgotten here.
    native = nullptr;
  }
}
