// Cursors: stock cursors by identifier and cursor resources by name.
#ifndef TOOLKIT_DRAW_CURSOR_H
#define TOOLKIT_DRAW_CURSOR_H

#include "toolkit/draw/bitmap.h"

// Stock cursor identifiers with a Scheme name.
enum {
  nyCURSOR_ARROW = 1,
  nyCURSOR_BULLSEYE = 2,
  nyCURSOR_CROSS = 4,
  nyCURSOR_HAND = 5,
  nyCURSOR_IBEAM = 6,
  nyCURSOR_MAGNIFIER = 8,
  nyCURSOR_WAIT = 23,
  nyCURSOR_WATCH = 24,
};

class nyCursor : public nyBitmap {
 public:
  HCURSOR cursor = nullptr;
  int flag = 0;

  explicit nyCursor(int stock_id);
  // A cursor resource of that name when the type has bit 0x40 (as "pict"
  // does); otherwise not ok.
  nyCursor(const char *name, long type);
  // Cursors from raw bits are not made: not ok.
  nyCursor(const char *bits, int width, int height, int x_hotspot, int y_hotspot);

  HCURSOR GetHCURSOR() const { return cursor; }
  // Shows the cursor (SetCursor) when it has a native cursor.
  void Show() const;
};

#endif
