// The image file readers and writers behind nyBitmap::LoadFile and
// nyBitmap::SaveFile: BMP (read, write), XBM (read, write), GIF (read) and
// JPEG (read, through libjpeg). Every reader answers 1 with the bitmap
// holding the image, or 0 with the bitmap not ok; damaged files are
// refused, never read past their end.
#ifndef TOOLKIT_DRAW_IMAGE_FILES_H
#define TOOLKIT_DRAW_IMAGE_FILES_H

#include <windows.h>

class nyBitmap;
class nyColourMap;

// BMP. A DIB block is one GlobalAlloc block: a 40-byte info header, the
// colour table in 4-byte entries (or the three masks of a bit-field DIB)
// and the pixel data, in this order.
int nyLoadBMP(const char *path, nyBitmap *bitmap, nyColourMap **colour_map);
int nyReadDIB(const char *path, HBITMAP *bitmap, HPALETTE *palette);
int nyDIBToBitmap(HDC screen, HGLOBAL dib, HPALETTE *palette, HBITMAP *bitmap);
HPALETTE nyMakeDIBPalette(const BITMAPINFOHEADER *header);
int nySaveBMP(const char *path, nyBitmap *bitmap, nyColourMap *colour_map);
HGLOBAL nyBitmapToDIB(HBITMAP bitmap, HPALETTE palette);
int nyWriteDIB(const char *path, HGLOBAL dib);
void nyInitBitmapInfoHeader(BITMAPINFOHEADER *header, int width, int height, int depth);

// XBM. Pixels are one byte per pixel, row by row, 1 for a set bit; the
// answer of nyReadXBM is a malloc block the caller frees.
unsigned char *nyReadXBM(const char *path, int *width, int *height);
int nyWriteXBM(const char *path, const unsigned char *pixels, int width, int height);

// GIF: the first image of the file; no colour map is handed out.
int nyLoadGIF(const char *path, nyBitmap *bitmap, nyColourMap **colour_map);

// JPEG: errors are reported through the runtime's report_error_message,
// unless reports are quiet.
int nyLoadJPEG(const char *path, nyBitmap *bitmap);

// While above 0, the readers report nothing.
extern int nyImageReportsQuiet;

// Quiets the readers for its lifetime when `quiet` is set: the pictures of
// a document loaded without showing errors keep their messages too.
struct nyQuietImageReports {
  explicit nyQuietImageReports(bool quiet) : on(quiet) { nyImageReportsQuiet += on; }
  ~nyQuietImageReports() { nyImageReportsQuiet -= on; }
  nyQuietImageReports(const nyQuietImageReports &) = delete;
  nyQuietImageReports &operator=(const nyQuietImageReports &) = delete;
  const int on;
};

#endif
