// What the gauge window class keeps per window, and the allocator of it
// (replaceable so that a failed allocation can be shown).
#ifndef TOOLKIT_WINDOWS_GAUGE_WINDOW_INTERNAL_H
#define TOOLKIT_WINDOWS_GAUGE_WINDOW_INTERNAL_H

#include <windows.h>

#include <cstddef>

// One per gauge window, from the process heap, pointed to by the window's
// 4 extra bytes from WM_CREATE to WM_DESTROY. Range, position and the
// widths stay within 16 bits.
struct GaugeData {
  unsigned short range, position, orientation, bezel, face, unused;
  HFONT font;
  COLORREF fill, background;
};

// Allocates a gauge's data; null fails the window's creation.
extern void *(*kTkGaugeAllocate)(std::size_t size);

#endif
