// Pens: the portable settings (width, style, join, cap, stipple, dashes,
// colour) and the native pen made from them, rebuilt only when they change.
#ifndef TOOLKIT_DRAW_PEN_H
#define TOOLKIT_DRAW_PEN_H

#include <windows.h>

#include "toolkit/draw/native_users.h"
#include "toolkit/draw/object.h"

class nyBitmap;
class nyColour;

// Pen and brush styles, joins and caps.
enum {
  nyXOR = 1,
  nySOLID = 97,
  nyDOT = 98,
  nyLONG_DASH = 99,
  nySHORT_DASH = 100,
  nyDOT_DASH = 101,
  nyUSER_DASH = 102,
  nyXOR_DOT = 103,
  nyXOR_LONG_DASH = 104,
  nyXOR_SHORT_DASH = 105,
  nyXOR_DOT_DASH = 106,
  nyTRANSPARENT = 107,
  nyOPAQUE = 110,
  nyBDIAGONAL_HATCH = 111,
  nyCROSSDIAG_HATCH = 112,
  nyFDIAGONAL_HATCH = 113,
  nyCROSS_HATCH = 114,
  nyHORIZONTAL_HATCH = 115,
  nyVERTICAL_HATCH = 116,
  nyJOIN_BEVEL = 120,
  nyJOIN_MITER = 121,
  nyJOIN_ROUND = 122,
  nyCAP_ROUND = 130,
  nyCAP_PROJECTING = 131,
  nyCAP_BUTT = 132,
};

// Styles 1 and 103 to 106 draw by xor.
bool nyIsXorStyle(int style);
// The hatch kind (HS_...) of a hatch style, or -1.
int nyHatchKind(int style);
// Puts a bitmap into a pen's or brush's stipple slot, keeping the use
// marks true; a bitmap selected into a memory context is refused (false).
bool nyReplaceStipple(nyBitmap **slot, nyBitmap *bitmap);

class nyPenBase : public nyObject {
 public:
  float width = 0;  // 0: the thinnest line the device draws
  short lock_count = 0;
  short style = nySOLID;
  short join = nyJOIN_ROUND;
  short cap = nyCAP_ROUND;
  nyBitmap *stipple = nullptr;
  int dash_count = 0;
  int *dashes = nullptr;  // the pen's own copy
  nyColour *colour;       // owned, lock count 1

  nyPenBase();

  int GetWidth() const { return (int)width; }
  float GetWidthFloat() const { return width; }
  int GetStyle() const { return style; }
  int GetJoin() const { return join; }
  int GetCap() const { return cap; }
  nyBitmap *GetStipple() const { return stipple; }
  int GetDashes(int **out) const;
  nyColour *GetColour() const { return colour; }

  void SetWidth(float w) { width = w; }
  void SetStyle(int s) { style = (short)s; }
  void SetJoin(int j) { join = (short)j; }
  void SetCap(int c) { cap = (short)c; }
  // The dash lengths are copied.
  void SetDashes(int count, const int *lengths);
  void SetColour(const nyColour *c);
  void SetColour(const char *name);
  void SetColour(unsigned char r, unsigned char g, unsigned char b);
  // A bitmap selected into a memory context is refused.
  void SetStipple(nyBitmap *bitmap);
};

// The values the native pen was made from are kept beside it; a context
// that sets the pen remakes the native pen only when one of them differs.
class nyPen : public nyPenBase {
 public:
  nyPen();
  nyPen(const nyColour *colour, float width, int style);
  nyPen(const char *colour_name, float width, int style);
  ~nyPen() override;

  // Makes or reuses the native pen; nothing for a transparent pen.
  void ChangePen();
  HPEN GetNativePen() const { return native_; }
  // The native pen, or the stock null pen when there is none.
  HPEN SelectablePen() const;
  // The contexts that have the native pen selected.
  nyNativeUsers users;

 private:
  bool MatchesCache() const;

  HPEN native_ = nullptr;
  float cached_width_ = -1;
  int cached_style_ = 0, cached_join_ = 0, cached_cap_ = 0;
  nyBitmap *cached_stipple_ = nullptr;
  int cached_dash_count_ = 0;
  int *cached_dashes_ = nullptr;
  unsigned long cached_value_ = 0;
};

#endif
