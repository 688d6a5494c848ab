// Bitmaps, colour maps and the display queries.
#include "toolkit/draw/bitmap.h"

#include <stdlib.h>
#include <string.h>

extern "C" {
#include <X11/xpm.h>
}

#include "gc.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/runtime_services.h"

namespace {

constexpr short kBitmapType = 43;

// A screen-compatible memory context for the XPM library's calls.
struct ScreenCompatibleDC {
  HDC dc;
  ScreenCompatibleDC() : dc(CreateCompatibleDC(nullptr)) {}
  ~ScreenCompatibleDC() { if (dc) DeleteDC(dc); }
};

int bitmap_depth(HBITMAP bitmap) {
  BITMAP info;
  if (!GetObjectA(bitmap, sizeof info, &info)) return 0;
  return info.bmPlanes * info.bmBitsPixel;
}

}  // namespace

nyColourMap::~nyColourMap() {
  if (palette) delete_gdi_object(palette);
  palette = nullptr;
}

int nyColourMap::Create(int n, const unsigned char* reds, const unsigned char* greens,
                        const unsigned char* blues) {
  if (palette || n <= 0 || n > 256) return 0;
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } logical;
  logical.version = 0x300;
  logical.count = (WORD)n;
  for (int i = 0; i < n; i++) logical.entries[i] = {reds[i], greens[i], blues[i], 0};
  palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
  if (!palette) return 0;
  register_gdi_object(palette);
  return 1;
}

int nyColourMap::GetPixel(unsigned char red, unsigned char green, unsigned char blue) {
  return palette ? (int)GetNearestPaletteIndex(palette, RGB(red, green, blue)) : 0;
}

int nyColourMap::GetRGB(int index, unsigned char* red, unsigned char* green, unsigned char* blue) {
  PALETTEENTRY entry;
  if (!palette || index < 0 || index >= 256 || !GetPaletteEntries(palette, index, 1, &entry))
    return 0;
  *red = entry.peRed;
  *green = entry.peGreen;
  *blue = entry.peBlue;
  return 1;
}

nyBitmap::nyBitmap() { type_number = kBitmapType; }

nyBitmap::nyBitmap(const char* bits, int w, int h) {
  type_number = kBitmapType;
  if (!bits || w <= 0 || h <= 0) return;
  int in_row = (w + 7) / 8;
  int out_row = (in_row + 1) & ~1;  // rows of monochrome bitmaps are word-aligned
  unsigned char* data = static_cast<unsigned char*>(GC_alloc_ptrfree(out_row * h));
  memset(data, 0xff, out_row * h);
  for (int y = 0; y < h; y++)
    for (int i = 0; i < in_row; i++) {
      // X bitmaps put the leftmost pixel in bit 0; GDI in bit 7.
      unsigned char b = (unsigned char)bits[y * in_row + i], r = 0;
      for (int k = 0; k < 8; k++)
        if (b & (1 << k)) r |= (unsigned char)(0x80 >> k);
      data[y * out_row + i] = (unsigned char)~r;
    }
  Adopt(CreateBitmap(w, h, 1, 1, data));
  if (ok) {
    width = w;
    height = h;
    depth = 1;
  }
}

nyBitmap::nyBitmap(int w, int h, int monochrome) {
  type_number = kBitmapType;
  Create(w, h, monochrome ? 1 : -1);
}

nyBitmap::nyBitmap(const char* path, long type) {
  type_number = kBitmapType;
  LoadFile(path, type);
}

nyBitmap::nyBitmap(char** xpm_data) {
  type_number = kBitmapType;
  ScreenCompatibleDC screen;
  XImage *image = nullptr, *shape = nullptr;
  XpmAttributes attributes;
  memset(&attributes, 0, sizeof attributes);
  attributes.valuemask = XpmInfos;
  if (!xpm_data || !screen.dc ||
      XpmCreateImageFromData(&screen.dc, xpm_data, &image, &shape, &attributes) != XpmSuccess)
    return;
  width = image->width;
  height = image->height;
  Adopt(image->bitmap);
  depth = bitmap_depth(native);
  XpmFree(image);
  if (shape) {
    mask = new nyBitmap();
    mask->width = shape->width;
    mask->height = shape->height;
    mask->Adopt(shape->bitmap);
    mask->depth = 1;
    XpmFree(shape);
  }
  XpmFreeAttributes(&attributes);
}

nyBitmap::~nyBitmap() {
  if (nyMemoryDC* dc = GetSelectedIn()) dc->SetBitmap(nullptr);
  Release();
  if (colour_map) delete colour_map;
  colour_map = nullptr;
}

void nyBitmap::Adopt(HBITMAP bitmap) {
  native = bitmap;
  ok = bitmap != nullptr;
  if (bitmap) register_gdi_object(bitmap);
}

void nyBitmap::Release() {
  if (native) delete_gdi_object(native);
  native = nullptr;
  ok = 0;
}

void nyBitmap::SetSelectedIn(nyMemoryDC* dc) {
  selected_in.Set(dc);
  use_mark = dc ? -1 : 0;
}

int nyBitmap::Create(int w, int h, int d) {
  Release();
  width = w;
  height = h;
  if (w <= 0 || h <= 0) return 0;
  if (d <= 0) {
    HDC screen = GetDC(nullptr);
    Adopt(CreateCompatibleBitmap(screen, w, h));
    ReleaseDC(nullptr, screen);
    depth = nyDisplayDepth();
  } else {
    Adopt(CreateBitmap(w, h, d, 1, nullptr));
    depth = d;
  }
  return ok;
}

int nyBitmap::CreateDIB(int w, int h, unsigned** bits) {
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
  void* p = nullptr;
  Adopt(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0));
  depth = 32;
  *bits = static_cast<unsigned*>(p);
  return ok;
}

int nyBitmap::LoadFile(const char* path, long type) {
  if (use_mark != 0 || !path) return 0;
  if (type == 0) type = guess_image_type(path);
  Release();
  width = height = depth = 0;
  if (type & nyBITMAP_TYPE_RESOURCE) {
    Adopt(LoadBitmapA(GetModuleHandleA(nullptr), path));
    if (ok) {
      BITMAP info;
      GetObjectA(native, sizeof info, &info);
      width = info.bmWidth;
      height = info.bmHeight;
      depth = info.bmPlanes * info.bmBitsPixel;
    }
  } else if (type & nyBITMAP_TYPE_XPM) {
    ScreenCompatibleDC screen;
    XImage *image = nullptr, *shape = nullptr;
    XpmAttributes attributes;
    memset(&attributes, 0, sizeof attributes);
    attributes.valuemask = XpmReturnPixels;
    if (screen.dc && XpmReadFileToImage(&screen.dc, const_cast<char*>(path), &image, &shape,
                                        &attributes) == XpmSuccess) {
      width = image->width;
      height = image->height;
      Adopt(image->bitmap);
      depth = bitmap_depth(native);
      XpmFree(image);
      if (shape) {
        mask = new nyBitmap();
        mask->width = shape->width;
        mask->height = shape->height;
        mask->Adopt(shape->bitmap);
        mask->depth = 1;
        XpmFree(shape);
      }
      XpmFreeAttributes(&attributes);
    }
  }
  // BMP, XBM, GIF and JPEG files need the image readers, which are not
  // built in: such files leave the bitmap not ok.
  return ok;
}

int nyBitmap::SaveFile(const char* path, int type, nyColourMap*) {
  if (!ok || !path) return 0;
  if (type == nyBITMAP_TYPE_XPM) {
    ScreenCompatibleDC screen;
    XImage image = {native, (unsigned)width, (unsigned)height, (unsigned)depth};
    return screen.dc &&
           XpmWriteFileFromImage(&screen.dc, const_cast<char*>(path), &image, nullptr, nullptr) ==
               XpmSuccess;
  }
  return 0;
}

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
  return n < 0 || n > 2;
}

void nyDisplaySize(int* width, int* height) {
  RECT area;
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
