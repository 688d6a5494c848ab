// What the image readers share: the size limit of an image, whole-file
// reads and handing a finished DIB to a bitmap.
#ifndef TOOLKIT_DRAW_IMAGE_FILES_INTERNAL_H
#define TOOLKIT_DRAW_IMAGE_FILES_INTERNAL_H

#include <windows.h>

#include <stddef.h>

class nyBitmap;

// The largest image a reader accepts: 2^25 pixels (a screen bitmap of
// 128 MB at 32 bits), which a 32-bit process can still hold twice over.
// Anything larger, or any size whose arithmetic overflows, is refused
// before memory is asked for.
constexpr long long kMaxImagePixels = 1LL << 25;
// Files larger than this are not read into memory.
constexpr long long kMaxImageFileBytes = 1LL << 28;

// 1 when width x height is a positive size within the limit.
int nyImageSizeOk(long long width, long long height);
// nyImageSizeOk, and when the size is good the screen bitmap it will take
// is counted toward the collector's next collection (which may run), so
// that dropped pictures give their memory back before this one is read.
int nyImageSizeToRead(long long width, long long height);
// Bytes of a DIB row of that width and bit count, padded to 4 bytes.
long long nyDIBRowBytes(long long width, int bits);

// The whole file in a malloc block (freed by the caller), or null when it
// cannot be opened or read or is too large.
unsigned char *nyReadWholeFile(const char *path, size_t *size);

// The bitmap takes a native screen bitmap made by a reader.
void nyAdoptImage(nyBitmap *bitmap, HBITMAP native, int width, int height);

// A screen-compatible bitmap made from a packed DIB (header, colour table,
// pixels), or null.
HBITMAP nyCreateScreenBitmap(const BITMAPINFO *info, const void *pixels);

#endif
