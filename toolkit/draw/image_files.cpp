// Helpers shared by the image readers: size checks, whole-file reads and
// the hand-over of native bitmaps.
#include "toolkit/draw/image_files_internal.h"

#include <stdio.h>
#include <stdlib.h>

#include "toolkit/draw/bitmap.h"
#include "toolkit/runtime_services.h"

int nyImageSizeOk(long long width, long long height) {
  // Each side is checked before the product, which therefore stays within 2^50 and cannot
  // overflow. 8192 x 4096 is exactly the limit and passes.
  return width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
         width * height <= kMaxImagePixels;
}

int nyImageSizeToRead(long long width, long long height) {
  if (!nyImageSizeOk(width, height)) return 0;
  nyCountBitmapMemory(width, height, 0);
  return 1;
}

// Rounds the bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, so 4 words or 16
// bytes.
long long nyDIBRowBytes(long long width, int bits) { return (width * bits + 31) / 32 * 4; }

unsigned char *nyReadWholeFile(const char *path, size_t *size) {
  *size = 0;
  if (!path) return nullptr;
  HANDLE file =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER length;
  unsigned char *data = nullptr;
  // The size limit also keeps the length within a DWORD for the cast below.
  if (GetFileSizeEx(file, &length) && length.QuadPart <= kMaxImageFileBytes) {
    DWORD n = (DWORD)length.QuadPart, got = 0;
    // An empty file still gets a block, so its answer is non-null with size 0, unlike a failure.
    data = static_cast<unsigned char *>(malloc(n ? n : 1));
    // A short read counts as a failure, and the size stays 0.
    if (data && !(ReadFile(file, data, n, &got, nullptr) && got == n)) {
      free(data);
      data = nullptr;
    } else if (data) {
      *size = n;
    }
  }
  CloseHandle(file);
  return data;
}

void nyAdoptImage(nyBitmap *bitmap, HBITMAP native, int width, int height) {
  register_gdi_object(native);
  bitmap->native = native;
  bitmap->width = width;
  bitmap->height = height;
  // The depth is the display's, not the file's, since nyCreateScreenBitmap makes bitmaps in the
  // screen's format.
  bitmap->depth = nyDisplayDepth();
  bitmap->ok = 1;
}

HBITMAP nyCreateScreenBitmap(const BITMAPINFO *info, const void *pixels) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap =
      nyMakeNative([&] { return CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, pixels, info, DIB_RGB_COLORS); });
  ReleaseDC(nullptr, screen);
  return bitmap;
}
