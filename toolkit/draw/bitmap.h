// Bitmaps and colour maps: native bitmaps with their size and depth, the
// memory context they are selected into and their use as stipples.
#ifndef TOOLKIT_DRAW_BITMAP_H
#define TOOLKIT_DRAW_BITMAP_H

#include <windows.h>

#include "toolkit/draw/object.h"
#include "toolkit/draw/weak_link.h"

class nyMemoryDC;

// Bitmap file types; 0 means the type is found from the file's first bytes.
enum {
  nyBITMAP_TYPE_RESOURCE = 4,
  nyBITMAP_TYPE_BMP = 2,
  nyBITMAP_TYPE_XBM = 128,
  nyBITMAP_TYPE_XPM = 512,
  nyBITMAP_TYPE_GIF = 4096,
  nyBITMAP_TYPE_JPEG = 16384,
  nyBITMAP_TYPE_PICT = 101,
  nyBITMAP_TYPE_BMP_RESOURCE = 8192,
};

// A native palette.
class nyColourMap : public nyObject {
 public:
  HPALETTE palette = nullptr;

  ~nyColourMap() override;
  int Create(int n, const unsigned char *reds, const unsigned char *greens, const unsigned char *blues);
  int GetPixel(unsigned char red, unsigned char green, unsigned char blue);
  int GetRGB(int index, unsigned char *red, unsigned char *green, unsigned char *blue);
};

// Invariant of the selection: use_mark is -1 exactly while selected_in
// holds the (non-shared) memory context the bitmap is selected into;
// n > 0 while n pens or brushes use it as their stipple; 0 otherwise. A
// bitmap in use either way is not selected elsewhere, not made a stipple
// while selected, and not loaded.
class nyBitmap : public nyObject {
 public:
  int width = 0, height = 0;
  int depth = 0;  // 1 for monochrome, the screen's depth for colour
  int ok = 0;
  nyBitmap *mask = nullptr;
  nyColourMap *colour_map = nullptr;  // owned
  HBITMAP native = nullptr;
  nyWeakLink selected_in;  // the memory context, not kept alive by this
  int use_mark = 0;

  nyBitmap();
  // A monochrome bitmap from X bitmap data (rows of (width + 7) / 8 bytes,
  // bit 0 the leftmost pixel, a set bit black).
  nyBitmap(const char *bits, int width, int height);
  nyBitmap(int width, int height, int monochrome);
  nyBitmap(const char *path, long type);
  // From in-memory XPM data.
  explicit nyBitmap(char **xpm_data);
  ~nyBitmap() override;

  virtual int Create(int width, int height, int depth);
  // A 32-bit top-down DIB section whose pixels (0x00RRGGBB words) the
  // caller may read and write directly.
  int CreateDIB(int width, int height, unsigned **bits);
  virtual int LoadFile(const char *path, long type);
  virtual int SaveFile(const char *path, int type, nyColourMap *colour_map);

  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetDepth() const { return depth; }
  int Ok() const { return ok; }
  HBITMAP GetHBITMAP() const { return native; }

  // Takes a native image of w x h pixels, and a 1-bit shape as its mask
  // when one is given.
  void AdoptImage(HBITMAP image, int w, int h, HBITMAP shape, int shape_w, int shape_h);

  // Called by a memory context as it takes or lets go of the bitmap.
  void SetSelectedIn(nyMemoryDC *dc);
  nyMemoryDC *GetSelectedIn() const { return static_cast<nyMemoryDC *>(selected_in.Get()); }

 protected:
  void Release();
  void Adopt(HBITMAP bitmap);
};

// Native bitmaps and contexts live outside the collector's heap, and only
// their owners' cleanups give their memory and handles back. So that
// dropped pictures are reclaimed before that memory runs out, every maker
// of a native bitmap counts its bytes toward the collector's next
// collection before the memory is taken (nyCountBitmapMemory; a depth of 0
// or below is the screen's), and a bitmap or context that the system
// refuses is asked for once more after a collection (nyMakeNative). Both
// may collect.
void nyCountBitmapMemory(long long width, long long height, int depth);
void nyReclaimNativeMemory();
template <class Make>
auto nyMakeNative(Make make) -> decltype(make()) {
  auto made = make();
  if (!made) {
    nyReclaimNativeMemory();
    made = make();
  }
  return made;
}

// A logical palette of n (1 to 256) entries, or null.
HPALETTE nyCreatePalette(int n, const PALETTEENTRY *entries);
// The bitmap's w x h pixels as 0x00RRGGBB words, rows top-down, in a
// malloc block the caller frees; null when they cannot be read.
unsigned *nyReadBitmapPixels(HBITMAP bitmap, int w, int h);
// The header of a top-down 32-bit DIB of w by h pixels.
BITMAPINFO nyTopDownInfo32(int w, int h);

// The screen's depth: planes times bits per pixel.
int nyDisplayDepth();
int nyColourDisplay();
void nyDisplaySize(int *width, int *height);

#endif
