// Brushes: the portable settings (style, stipple, colour) and the native
// brush made from them, rebuilt only when they change.
#ifndef TOOLKIT_DRAW_BRUSH_H
#define TOOLKIT_DRAW_BRUSH_H

#include <windows.h>

#include "toolkit/draw/object.h"
#include "toolkit/draw/pen.h"

class nyBrushBase : public nyObject {
 public:
  short lock_count = 0;
  short style = nySOLID;
  nyBitmap *stipple = nullptr;
  nyColour *colour;  // owned, lock count 1

  nyBrushBase();

  int GetStyle() const { return style; }
  nyBitmap *GetStipple() const { return stipple; }
  nyColour *GetColour() const { return colour; }
  void SetStyle(int s) { style = (short)s; }
  void SetColour(const nyColour *c);
  void SetColour(const char *name);
  void SetColour(unsigned char r, unsigned char g, unsigned char b);
  // A bitmap selected into a memory context is refused.
  void SetStipple(nyBitmap *bitmap);
  // Whether fills tile the stipple instead of using the native brush.
  bool HasOkStipple() const;
};

class nyBrush : public nyBrushBase {
 public:
  nyBrush();
  nyBrush(const nyColour *colour, int style);
  // Does not make the native brush until a context sets the brush.
  nyBrush(const char *colour_name, int style);
  ~nyBrush() override;

  void ChangeBrush();
  HBRUSH GetNativeBrush() const { return native_; }
  HBRUSH SelectableBrush() const;
  // The contexts that have the native brush selected.
  nyNativeUsers users;

 private:
  HBRUSH native_ = nullptr;
  int cached_style_ = -1;
  nyBitmap *cached_stipple_ = nullptr;
  unsigned long cached_value_ = 0;
};

#endif
