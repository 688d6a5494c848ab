// Bitmaps, colour maps and the display queries.
#include "toolkit/draw/bitmap.h"

#include <stdlib.h>
#include <string.h>

extern "C" {
#include <X11/xpm.h>
}

#include "gc.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/image_files_internal.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/runtime_services.h"

namespace {


// A screen-compatible memory context for the XPM library's calls.
struct ScreenCompatibleDC {
  HDC dc;
  // A null argument asks GDI for a context matching the screen. Creation can fail, so users of dc
  // test it first.
  ScreenCompatibleDC() : dc(CreateCompatibleDC(nullptr)) {}
  ~ScreenCompatibleDC() {
    if (dc) DeleteDC(dc);
  }
};

// Planes times bits per pixel as GDI reports them, or 0 when the handle cannot be described.
int bitmap_depth(HBITMAP bitmap) {
  BITMAP info;
  if (!GetObjectA(bitmap, sizeof info, &info)) return 0;
  return info.bmPlanes * info.bmBitsPixel;
}

// A monochrome bitmap from X bitmap rows of (w + 7) / 8 bytes, bit 0 the
// leftmost pixel, a set bit black.
HBITMAP monochrome_from_x_bits(const unsigned char *bits, int w, int h) {
  int in_row = (w + 7) / 8;
  // A width of 17 gives 3 bytes per X row and 4 per GDI row, while a width of 10 gives 2 for both.
  int out_row = (in_row + 1) & ~1;  // rows of monochrome bitmaps are word-aligned
  unsigned char *data = static_cast<unsigned char *>(malloc((size_t)out_row * h));
  if (!data) return nullptr;
  // Starting from all ones leaves the padding byte of an odd-length row white, since the loop
  // below writes just in_row bytes per row.
  memset(data, 0xff, (size_t)out_row * h);
  for (int y = 0; y < h; y++)
    for (int i = 0; i < in_row; i++) {
      // X bitmaps put the leftmost pixel in bit 0; GDI in bit 7.
      unsigned char b = bits[(size_t)y * in_row + i], r = 0;
      for (int k = 0; k < 8; k++)
        if (b & (1 << k)) r |= (unsigned char)(0x80 >> k);
      // Inverted because a set X bit is black, while black in a GDI monochrome bitmap is a clear
      // bit. An input byte of 0x01 is mirrored to 0x80 and stored as 0x7F.
      data[(size_t)y * out_row + i] = (unsigned char)~r;
    }
  nyCountBitmapMemory(w, h, 1);
  HBITMAP made = nyMakeNative([&] { return CreateBitmap(w, h, 1, 1, data); });
  free(data);
  return made;
}

// An XBM file's pixels (one byte each, non-zero black) as a monochrome
// bitmap.
HBITMAP monochrome_from_pixels(const unsigned char *pixels, int w, int h) {
  int in_row = (w + 7) / 8;
  // Zeroed, because the loop only sets bits for black pixels and never clears any.
  unsigned char *bits = static_cast<unsigned char *>(calloc((size_t)in_row * h, 1));
  if (!bits) return nullptr;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (pixels[(size_t)y * w + x]) bits[(size_t)y * in_row + x / 8] |= (unsigned char)(1 << (x % 8));
  // Going through X bit order keeps the mirroring, inversion and row padding in one function.
  HBITMAP made = monochrome_from_x_bits(bits, w, h);
  free(bits);
  return made;
}

// One byte per pixel of the bitmap, 1 where it is not black; a malloc
// block or null.
unsigned char *non_black_pixels(HBITMAP bitmap, int w, int h) {
  // The words come back with their top byte cleared, so comparing one with 0 tests the colour
  // alone.
  unsigned *colours = nyReadBitmapPixels(bitmap, w, h);
  unsigned char *pixels = colours ? static_cast<unsigned char *>(malloc((size_t)w * h)) : nullptr;
  if (pixels)
    for (size_t i = 0; i < (size_t)w * h; i++) pixels[i] = colours[i] != 0;
  free(colours);
  return pixels;
}

// Frees the bitmap together with its XImage, for failed attempts. After a success adopt_xpm frees
// the XImage alone, because the bitmap then belongs to the nyBitmap.
void free_ximage(XImage *image) {
  if (!image) return;
  if (image->bitmap) DeleteObject(image->bitmap);
  XpmFree(image);
}

// The parsed XPM image as a screen bitmap, with its shape as the mask
// when it has one; refused when larger than the other readers allow.
int adopt_xpm(nyBitmap *b, XpmImage *xpm) {
  if (!nyImageSizeToRead(xpm->width, xpm->height)) return 0;
  ScreenCompatibleDC screen;
  if (!screen.dc) return 0;
  XImage *image = nullptr, *shape = nullptr;
  // libXpm makes its bitmaps without checking them.
  HBITMAP made = nyMakeNative([&]() -> HBITMAP {
    // A shape without a bitmap counts as failure too, so an image is never adopted with its mask
    // silently lost.
    if (XpmCreateImageFromXpmImage(&screen.dc, xpm, &image, &shape, nullptr) == XpmSuccess && image && image->bitmap &&
        (!shape || shape->bitmap))
      return image->bitmap;
    free_ximage(image);
    free_ximage(shape);
    // nyMakeNative may run this lambda a second time, so the pointers must not still name what was
    // just freed.
    image = shape = nullptr;
    return nullptr;
  });
  if (!made) return 0;
  // The handles are taken over here, before the XImage structures that carry them are freed.
  b->AdoptImage(image->bitmap, image->width, image->height, shape ? shape->bitmap : nullptr, shape ? shape->width : 0,
                shape ? shape->height : 0);
  XpmFree(image);
  if (shape) XpmFree(shape);
  return 1;
}

// The context a bitmap's pixels are read through: the memory context it
// is selected into, or a screen-compatible one of its own.
struct ReadingDC {
  // Must stay declared before dc: members are initialised in declaration order, and dc's
  // initialiser reads own.dc.
  ScreenCompatibleDC own;
  HDC dc;
  // GDI lets a bitmap be selected into one context at a time, so a bitmap already in use is read
  // through the context that holds it.
  explicit ReadingDC(nyBitmap *b) : own(), dc(b->GetSelectedIn() ? b->GetSelectedIn()->GetHDC() : own.dc) {}
};

}  // namespace

// LOGPALETTE declares room for a single entry, so a local struct of the same layout with 256
// entries stands in for it. The range check on n also bounds the copy into that array.
HPALETTE nyCreatePalette(int n, const PALETTEENTRY *entries) {
  if (n <= 0 || n > 256) return nullptr;
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } logical;
  logical.version = 0x300;
  logical.count = (WORD)n;
  memcpy(logical.entries, entries, sizeof(PALETTEENTRY) * n);
  return CreatePalette(reinterpret_cast<LOGPALETTE *>(&logical));
}

BITMAPINFO nyTopDownInfo32(int w, int h) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A negative height marks the rows as running from the top down. The zeroed compression field
  // means plain BI_RGB.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  return info;
}

unsigned *nyReadBitmapPixels(HBITMAP bitmap, int w, int h) {
  if (!bitmap || w <= 0 || h <= 0) return nullptr;
  BITMAPINFO info = nyTopDownInfo32(w, h);
  unsigned *pixels = static_cast<unsigned *>(malloc((size_t)w * h * 4));
  HDC screen = GetDC(nullptr);
  // If malloc failed, rows is 0 and cannot equal the positive h, so the test below covers both
  // that and a failed or partial read.
  int rows = pixels ? GetDIBits(screen, bitmap, 0, h, pixels, &info, DIB_RGB_COLORS) : 0;
  ReleaseDC(nullptr, screen);
  if (rows != h) {
    free(pixels);
    return nullptr;
  }
  // The fourth byte of a 32-bit pixel carries no colour; clearing it lets callers compare whole
  // words.
  for (size_t i = 0; i < (size_t)w * h; i++) pixels[i] &= 0xFFFFFF;
  return pixels;
}

nyColourMap::~nyColourMap() {
  if (palette) delete_gdi_object(palette);
  palette = nullptr;
}

// A map is filled once: a call on one that already has a palette returns 0 and leaves that palette
// alone.
int nyColourMap::Create(int n, const unsigned char *reds, const unsigned char *greens, const unsigned char *blues) {
  if (palette || n <= 0 || n > 256) return 0;
  PALETTEENTRY entries[256];
  for (int i = 0; i < n; i++) entries[i] = {reds[i], greens[i], blues[i], 0};
  palette = nyCreatePalette(n, entries);
  if (!palette) return 0;
  // Pairs with delete_gdi_object in the destructor. A palette assigned to the field directly must
  // be registered as well, as nyLoadBMP does.
  register_gdi_object(palette);
  return 1;
}

// Gives the closest entry, not necessarily an exact match. Without a palette the answer is 0,
// which looks the same as the first entry.
int nyColourMap::GetPixel(unsigned char red, unsigned char green, unsigned char blue) {
  return palette ? (int)GetNearestPaletteIndex(palette, RGB(red, green, blue)) : 0;
}

int nyColourMap::GetRGB(int index, unsigned char *red, unsigned char *green, unsigned char *blue) {
  PALETTEENTRY entry;
  // GetPaletteEntries returns 0 for an index past the palette's own end, so a 16-entry map refuses
  // index 16. The outputs are untouched on failure.
  if (!palette || index < 0 || index >= 256 || !GetPaletteEntries(palette, index, 1, &entry)) return 0;
  *red = entry.peRed;
  *green = entry.peGreen;
  *blue = entry.peBlue;
  return 1;
}

nyBitmap::nyBitmap() { type_number = nyTYPE_BITMAP; }

nyBitmap::nyBitmap(const char *bits, int w, int h) {
  type_number = nyTYPE_BITMAP;
  if (!bits || w <= 0 || h <= 0) return;
  Adopt(monochrome_from_x_bits(reinterpret_cast<const unsigned char *>(bits), w, h));
  // The size and depth are recorded only on success, unlike Create, which sets width and height
  // before it tries.
  if (ok) {
    width = w;
    height = h;
    depth = 1;
  }
}

nyBitmap::nyBitmap(int w, int h, int monochrome) {
  type_number = nyTYPE_BITMAP;
  // A depth of -1 selects Create's screen-depth branch. Called from a constructor, the virtual
  // Create is this class's own, not an override.
  Create(w, h, monochrome ? 1 : -1);
}

nyBitmap::nyBitmap(const char *path, long type) {
  type_number = nyTYPE_BITMAP;
  LoadFile(path, type);
}

nyBitmap::nyBitmap(char **xpm_data) {
  type_number = nyTYPE_BITMAP;
  XpmImage image;
  if (!xpm_data || XpmCreateXpmImageFromData(xpm_data, &image, nullptr) != XpmSuccess) return;
  adopt_xpm(this, &image);
  // Freed whether or not adoption worked, as the native bitmap holds its own pixels by then.
  XpmFreeXpmImage(&image);
}


// Overwrites native without releasing it, so the bitmap must be empty beforehand: LoadFile calls
// Release first, and the XPM constructor starts with nothing.
void nyBitmap::AdoptImage(HBITMAP image, int w, int h, HBITMAP shape, int shape_w, int shape_h) {
  width = w;
  height = h;
  Adopt(image);
  // Read back from the native bitmap, because the caller passes no depth.
  depth = bitmap_depth(native);
  if (shape) {
    mask = new nyBitmap();
    mask->width = shape_w;
    mask->height = shape_h;
    mask->Adopt(shape);
    mask->depth = 1;
  }
}

nyBitmap::~nyBitmap() {
  // The context must let go first, since GDI does not delete a bitmap that is still selected into
  // a device context.
  if (nyMemoryDC *dc = GetSelectedIn()) dc->SetBitmap(nullptr);
  Release();
  if (colour_map) delete colour_map;
  colour_map = nullptr;
}

// Accepts null, which simply leaves ok at 0, so callers can pass the result of a creation call
// straight in.
void nyBitmap::Adopt(HBITMAP bitmap) {
  native = bitmap;
  ok = bitmap != nullptr;
  if (bitmap) register_gdi_object(bitmap);
}

// Clears just the handle and ok. Width, height, depth and the colour map keep their values, so
// callers reset what they need to.
void nyBitmap::Release() {
  if (native) delete_gdi_object(native);
  native = nullptr;
  ok = 0;
}

// Sets link and mark together to keep the class invariant. It overwrites use_mark, so it must not
// be called while a positive stipple count is held there.
void nyBitmap::SetSelectedIn(nyMemoryDC *dc) {
  selected_in.Set(dc);
  use_mark = dc ? -1 : 0;
}

int nyBitmap::Create(int w, int h, int d) {
  // The old bitmap goes before the new one is tried, so a failure leaves this object without an
  // image but with the requested width and height.
  Release();
  width = w;
  height = h;
  if (w <= 0 || h <= 0) return 0;
  nyCountBitmapMemory(w, h, d);
  if (d <= 0) {
    // The screen's own context is needed here: a fresh memory context holds a monochrome bitmap,
    // and a bitmap compatible with that would be monochrome too.
    HDC screen = GetDC(nullptr);
    Adopt(nyMakeNative([&] { return CreateCompatibleBitmap(screen, w, h); }));
    ReleaseDC(nullptr, screen);
    depth = nyDisplayDepth();
  } else {
    Adopt(nyMakeNative([&] { return CreateBitmap(w, h, d, 1, nullptr); }));
    depth = d;
  }
  return ok;
}

// The pointer returned in bits refers to memory owned by the DIB section, so it is valid only
// until this bitmap is released. On failure it is null.
int nyBitmap::CreateDIB(int w, int h, unsigned **bits) {
  Release();
  width = w;
  height = h;
  *bits = nullptr;
  if (w <= 0 || h <= 0) return 0;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *p = nullptr;
  nyCountBitmapMemory(w, h, 32);
  // p is captured by reference, so after a second attempt it belongs to the section that was
  // actually made.
  Adopt(nyMakeNative([&] { return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0); }));
  depth = 32;
  *bits = static_cast<unsigned *>(p);
  return ok;
}

int nyBitmap::LoadFile(const char *path, long type) {
  // A bitmap that is selected or serving as a stipple is refused before anything is released, so
  // its users keep a live handle.
  if (use_mark != 0 || !path) return 0;
  if (type == 0) type = guess_image_type(path);
  // Past this point the old image is gone, even if the file then proves unreadable.
  Release();
  width = height = depth = 0;
  nyColourMap *loaded_map = nullptr;
  if (type & nyBITMAP_TYPE_RESOURCE) {
    // Here path is a resource name looked up in the running executable, not a file name.
    Adopt(LoadBitmapA(GetModuleHandleA(nullptr), path));
    if (ok) {
      BITMAP info;
      GetObjectA(native, sizeof info, &info);
      width = info.bmWidth;
      height = info.bmHeight;
      depth = info.bmPlanes * info.bmBitsPixel;
      // the size is known only once the resource is loaded
      nyCountBitmapMemory(width, height, depth);
    }
  } else if (type & nyBITMAP_TYPE_XBM) {
    int w, h;
    if (unsigned char *pixels = nyReadXBM(path, &w, &h)) {
      Adopt(monochrome_from_pixels(pixels, w, h));
      free(pixels);
      if (ok) {
        width = w;
        height = h;
        depth = 1;
      }
    }
  } else if (type & nyBITMAP_TYPE_XPM) {
    XpmImage image;
    if (XpmReadFileToXpmImage(path, &image, nullptr) == XpmSuccess) {
      adopt_xpm(this, &image);
      XpmFreeXpmImage(&image);
    }
  } else if (type & (nyBITMAP_TYPE_BMP | nyBITMAP_TYPE_BMP_RESOURCE)) {
    nyLoadBMP(path, this, &loaded_map);
  } else if (type & nyBITMAP_TYPE_GIF) {
    nyLoadGIF(path, this, &loaded_map);
  } else if (type & nyBITMAP_TYPE_JPEG) {
    nyLoadJPEG(path, this);
  }
  if (loaded_map) {
    if (colour_map) delete colour_map;
    colour_map = loaded_map;
  }
  return ok;
}

int nyBitmap::SaveFile(const char *path, int type, nyColourMap *map) {
  if (!ok || !path) return 0;
  // An explicit map wins over the bitmap's own; with neither, the file is written without
  // selecting a palette.
  if (type == nyBITMAP_TYPE_BMP) return nySaveBMP(path, this, map ? map : colour_map);
  if (type == nyBITMAP_TYPE_XBM) {
    unsigned char *pixels = non_black_pixels(native, width, height);
    int done = pixels && nyWriteXBM(path, pixels, width, height);
    free(pixels);
    return done;
  }
  if (type == nyBITMAP_TYPE_XPM) {
    ReadingDC reading(this);
    // A temporary description that borrows native; nothing here takes ownership or frees it.
    XImage image = {native, (unsigned)width, (unsigned)height, (unsigned)depth};
    return reading.dc &&
           XpmWriteFileFromImage(&reading.dc, const_cast<char *>(path), &image, nullptr, nullptr) == XpmSuccess;
  }
  return 0;
}

void nyCountBitmapMemory(long long w, long long h, int d) {
  if (w <= 0 || h <= 0) return;
  if (d <= 0) d = nyDisplayDepth();
  // Multiplied as long long and capped below, so a huge size is reported as 0x7FFFFFFF bytes
  // instead of wrapping to a small count.
  long long bytes = nyDIBRowBytes(w, d) * h;
  GC_note_native_bytes(bytes > 0x7FFFFFFF ? (size_t)0x7FFFFFFF : (size_t)bytes);
}

void nyReclaimNativeMemory() { GC_collect_now(); }

int nyDisplayDepth() {
  HDC screen = GetDC(nullptr);
  int d = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  return d;
}

int nyColourDisplay() {
  HDC screen = GetDC(nullptr);
  int n = GetDeviceCaps(screen, NUMCOLORS);
  ReleaseDC(nullptr, screen);
  // Windows reports -1 colours for devices deeper than 8 bits per pixel, so a negative count means
  // colour. Exactly 2 means monochrome.
  return n < 0 || n > 2;
}

void nyDisplaySize(int *width, int *height) {
  RECT area;
  // The work area leaves out the taskbar. The full screen size is the fallback when the query
  // fails.
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    return;
  }
  HDC screen = GetDC(nullptr);
  *width = GetDeviceCaps(screen, HORZRES);
  *height = GetDeviceCaps(screen, VERTRES);
  ReleaseDC(nullptr, screen);
}
