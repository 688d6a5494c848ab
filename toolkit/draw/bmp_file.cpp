// BMP files: reading into a screen bitmap and writing a bitmap out, through
// a normalised DIB block.
#include <stdlib.h>
#include <string.h>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/file_replacement.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/image_files_internal.h"
#include "toolkit/runtime_services.h"

namespace {

constexpr unsigned kBMType = 0x4D42;  // "BM"
constexpr int kFileHeaderBytes = 14;
constexpr int kCoreHeaderBytes = 12;
constexpr int kInfoHeaderBytes = 40;
constexpr int kMaskBytes = 12;  // the three colour masks of a bit-field DIB

unsigned u16(const unsigned char *p) { return p[0] | p[1] << 8; }
// Bytes are combined one by one because file fields may be unaligned. The top byte is made
// unsigned before its shift, as it could otherwise reach an int's sign bit.
unsigned u32(const unsigned char *p) { return p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24; }

void put16(unsigned char *p, unsigned v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
}
void put32(unsigned char *p, unsigned v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}

// A stated count of 0 means a full table: 4 bits per pixel gives 16 entries and 8 bits gives 256.
// Deeper images have no table here.
int colour_table_entries(const BITMAPINFOHEADER *h) {
  if (h->biBitCount > 8) return 0;
  return h->biClrUsed ? (int)h->biClrUsed : 1 << h->biBitCount;
}

int mask_bytes(const BITMAPINFOHEADER *h) { return h->biCompression == BI_BITFIELDS ? kMaskBytes : 0; }

// The file's header, table and pixels checked against each other and the
// file's length, laid out as a DIB block; null for anything inconsistent.
HGLOBAL dib_from_file(const unsigned char *f, size_t n) {
  // The smallest acceptable file is 14 + 12 = 26 bytes. This covers the reads of the header size
  // and of every core header field, the last of which ends at byte 26.
  if (n < kFileHeaderBytes + kCoreHeaderBytes || u16(f) != kBMType) return nullptr;
  unsigned data_offset = u32(f + 10);
  unsigned header_size = u32(f + 14);
  const unsigned char *h = f + kFileHeaderBytes;
  BITMAPINFOHEADER info = {};
  info.biSize = kInfoHeaderBytes;
  long long width, height;
  unsigned planes, bits, stated_colours = 0, stated_size = 0;
  int entry_bytes;
  // The core header has 16-bit sizes, three-byte table entries and no compression field, so
  // biCompression stays at its zero value, BI_RGB.
  if (header_size == kCoreHeaderBytes) {
    width = u16(h + 4);
    height = u16(h + 6);
    planes = u16(h + 8);
    bits = u16(h + 10);
    entry_bytes = 3;
    if (bits == 16 || bits == 32) return nullptr;
  } else {
    // The whole stated header must lie in the file. The subtraction cannot wrap, because n is
    // already known to be at least 26.
    if (header_size < kInfoHeaderBytes || header_size > n - kFileHeaderBytes) return nullptr;
    width = (int)u32(h + 4);
    height = (int)u32(h + 8);
    planes = u16(h + 12);
    bits = u16(h + 14);
    info.biCompression = u32(h + 16);
    stated_size = u32(h + 20);
    info.biXPelsPerMeter = (LONG)u32(h + 24);
    info.biYPelsPerMeter = (LONG)u32(h + 28);
    stated_colours = u32(h + 32);
    entry_bytes = 4;
  }
  bool top_down = height < 0;
  // A negative height means top-down rows. Negating in long long keeps even the smallest 32-bit
  // height from overflowing.
  long long rows = top_down ? -height : height;
  // Done before any size arithmetic, so the products below start from accepted dimensions.
  if (planes != 1 || !nyImageSizeToRead(width, rows)) return nullptr;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
  switch (info.biCompression) {
    case BI_RGB: break;
    case BI_RLE8:
      // Run-length coded DIBs exist only in bottom-up form, so a negative height is refused here
      // and for RLE4.
      if (bits != 8 || top_down) return nullptr;
      break;
    case BI_RLE4:
      if (bits != 4 || top_down) return nullptr;
      break;
    case BI_BITFIELDS:
      if (bits != 16 && bits != 32) return nullptr;
      break;
    default: return nullptr;
  }
  info.biWidth = (LONG)width;
  // The sign is kept, so a top-down file stays top-down in the block and its rows are copied
  // without reordering.
  info.biHeight = (LONG)height;
  info.biPlanes = 1;
  info.biBitCount = (WORD)bits;

  // The colour table follows the whole header; the masks of a 40-byte
  // bit-field header follow it, those of larger headers are inside it.
  long long masks_at = kFileHeaderBytes + kInfoHeaderBytes;
  long long table_at = kFileHeaderBytes + (long long)header_size;
  if (info.biCompression == BI_BITFIELDS) {
    if (masks_at + kMaskBytes > (long long)n) return nullptr;
    // With a 40-byte header the masks occupy bytes 54 to 65 and the table would start at 66. A
    // larger header already contains those bytes, so the table follows it directly.
    if (header_size == kInfoHeaderBytes) table_at += kMaskBytes;
  }
  long long colours = 0;
  if (bits <= 8) {
    long long most = 1LL << bits;
    // At 8 bits a stated 20 gives 20 entries, while 0 or 300 gives the full 256.
    colours = stated_colours && stated_colours < most ? stated_colours : most;
  }
  // Always the real count, never 0 for a full table: nyMakeDIBPalette and nyDIBToBitmap use this
  // field to size the table.
  info.biClrUsed = (DWORD)colours;
  long long table_bytes = colours * entry_bytes;
  if (table_at + table_bytes > (long long)n) return nullptr;

  long long image_bytes = nyDIBRowBytes(width, bits) * rows;
  // Compressed length cannot be worked out from the dimensions, so the header's figure is used. A
  // stated size of 0 is then refused below.
  if (info.biCompression == BI_RLE8 || info.biCompression == BI_RLE4) image_bytes = stated_size;
  // A zero offset is taken to mean that the pixels follow the colour table directly.
  long long data_at = data_offset ? (long long)data_offset : table_at + table_bytes;
  // The sums are in long long, so a large offset or size from the file cannot wrap past the length
  // check.
  if (image_bytes <= 0 || data_at < kFileHeaderBytes + kCoreHeaderBytes || data_at + image_bytes > (long long)n)
    return nullptr;
  info.biSizeImage = (DWORD)image_bytes;

  // The block holds header, masks, four-byte entries and pixels in that order. An RLE8 image with
  // 16 colours and 500 data bytes needs 40 + 0 + 64 + 500 = 604 bytes.
  long long total = kInfoHeaderBytes + mask_bytes(&info) + colours * 4 + image_bytes;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)total);
  if (!block) return nullptr;
  unsigned char *out = static_cast<unsigned char *>(GlobalLock(block));
  memcpy(out, &info, sizeof info);
  unsigned char *p = out + kInfoHeaderBytes;
  if (info.biCompression == BI_BITFIELDS) {
    memcpy(p, f + masks_at, kMaskBytes);
    p += kMaskBytes;
  }
  for (long long i = 0; i < colours; i++, p += 4) {
    const unsigned char *e = f + table_at + i * entry_bytes;
    // Both table formats start with blue, green and red. Core entries have no fourth byte, so it
    // is set to 0 instead of being read.
    p[0] = e[0];
    p[1] = e[1];
    p[2] = e[2];
    p[3] = 0;
  }
  memcpy(p, f + data_at, (size_t)image_bytes);
  GlobalUnlock(block);
  return block;
}

}  // namespace

HPALETTE nyMakeDIBPalette(const BITMAPINFOHEADER *header) {
  int n = header->biBitCount <= 8 ? (int)header->biClrUsed : 0;
  // Without a colour table the shared stock palette is returned. It is not the caller's own, which
  // is why nyLoadBMP compares against it before taking ownership.
  if (n <= 0) return static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  if (n > 256) return nullptr;
  PALETTEENTRY entries[256];
  const RGBQUAD *table =
      reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const unsigned char *>(header) + header->biSize);
  // The table stores blue first and palette entries store red first, so the fields are matched by
  // name and not copied as a block.
  for (int i = 0; i < n; i++) entries[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
  return nyCreatePalette(n, entries);
}

int nyDIBToBitmap(HDC screen, HGLOBAL dib, HPALETTE *palette, HBITMAP *bitmap) {
  *palette = nullptr;
  *bitmap = nullptr;
  const BITMAPINFOHEADER *header = static_cast<const BITMAPINFOHEADER *>(GlobalLock(dib));
  if (!header) return 0;
  HPALETTE made = nyMakeDIBPalette(header);
  // Skips header, masks and table: for an 8-bit image with 256 colours the pixels start at 40 + 0
  // + 1024 = 1064. This relies on biClrUsed holding the true count.
  const unsigned char *pixels =
      reinterpret_cast<const unsigned char *>(header) + header->biSize + mask_bytes(header) + 4 * header->biClrUsed;
  // CBM_INIT makes GDI copy the pixels into a bitmap of the screen's format. The block must stay
  // locked until this returns, because header and pixels point into it.
  HBITMAP result = made ? nyMakeNative([&] {
    return CreateDIBitmap(screen, header, CBM_INIT, pixels, reinterpret_cast<const BITMAPINFO *>(header),
                          DIB_RGB_COLORS);
  })
                        : nullptr;
  GlobalUnlock(dib);
  if (!result) {
    // The outputs are still null here, so a failed call leaves the caller nothing to free.
    if (made) DeleteObject(made);
    return 0;
  }
  *palette = made;
  *bitmap = result;
  return 1;
}

int nyReadDIB(const char *path, HBITMAP *bitmap, HPALETTE *palette) {
  *bitmap = nullptr;
  *palette = nullptr;
  size_t n;
  unsigned char *file = nyReadWholeFile(path, &n);
  if (!file) return 0;
  HGLOBAL dib = dib_from_file(file, n);
  free(file);
  if (!dib) return 0;
  HDC screen = GetDC(nullptr);
  int done = nyDIBToBitmap(screen, dib, palette, bitmap);
  ReleaseDC(nullptr, screen);
  // The new bitmap has its own copy of the pixels, so the block can go whether or not the
  // conversion worked.
  GlobalFree(dib);
  return done;
}

int nyLoadBMP(const char *path, nyBitmap *bitmap, nyColourMap **colour_map) {
  if (colour_map) *colour_map = nullptr;
  HBITMAP native;
  HPALETTE palette;
  if (!nyReadDIB(path, &native, &palette)) return 0;
  BITMAP description;
  GetObjectA(native, sizeof description, &description);
  // A bitmap of the screen's depth, whatever the file's: blits copy its
  // colours rather than colouring it as a monochrome one.
  nyAdoptImage(bitmap, native, description.bmWidth, description.bmHeight);
  bool stock = palette == GetStockObject(DEFAULT_PALETTE);
  if (colour_map && !stock) {
    // The colour map's destructor uses delete_gdi_object, so the palette is registered as it
    // changes hands. With no map wanted it is deleted below, and the stock palette is left alone
    // either way.
    register_gdi_object(palette);
    *colour_map = new nyColourMap();
    (*colour_map)->palette = palette;
  } else if (!stock) {
    DeleteObject(palette);
  }
  return 1;
}

void nyInitBitmapInfoHeader(BITMAPINFOHEADER *header, int width, int height, int depth) {
  memset(header, 0, sizeof *header);
  // Rounds up to a depth the writer supports: 1 stays 1, 2 to 4 become 4, 5 to 8 become 8, and
  // anything deeper, such as 16 or 32, becomes 24.
  int bits = depth < 2 ? 1 : depth <= 4 ? 4 : depth < 9 ? 8 : 24;
  header->biSize = kInfoHeaderBytes;
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = (WORD)bits;
  header->biCompression = BI_RGB;
  header->biSizeImage = (DWORD)(nyDIBRowBytes(width, bits) * height);
}

HGLOBAL nyBitmapToDIB(HBITMAP bitmap, HPALETTE palette) {
  BITMAP description;
  if (!bitmap || !GetObjectA(bitmap, sizeof description, &description)) return nullptr;
  if (!nyImageSizeOk(description.bmWidth, description.bmHeight)) return nullptr;
  BITMAPINFOHEADER header;
  nyInitBitmapInfoHeader(&header, description.bmWidth, description.bmHeight,
                         description.bmPlanes * description.bmBitsPixel);
  // biClrUsed is still 0 here, so this reserves the full table: 1024 bytes at 8 bits, none at 24.
  int table_bytes = 4 * colour_table_entries(&header);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoHeaderBytes + table_bytes + header.biSizeImage);
  if (!block) return nullptr;
  unsigned char *p = static_cast<unsigned char *>(GlobalLock(block));
  memcpy(p, &header, sizeof header);
  HDC screen = GetDC(nullptr);
  // GetDIBits takes its colours from the palette selected in the context. The previous palette is
  // put back before the shared screen context is released.
  HPALETTE old = palette ? SelectPalette(screen, palette, FALSE) : nullptr;
  if (palette) RealizePalette(screen);
  // Fills both parts of the block: the colour table straight after the header and the pixels at
  // the given address.
  int rows = GetDIBits(screen, bitmap, 0, description.bmHeight, p + kInfoHeaderBytes + table_bytes,
                       reinterpret_cast<BITMAPINFO *>(p), DIB_RGB_COLORS);
  if (old) SelectPalette(screen, old, FALSE);
  ReleaseDC(nullptr, screen);
  // The platform may have rewritten the header; the layout of the block
  // is the one allocated.
  memcpy(p, &header, sizeof header);
  // States the table size outright, since nyMakeDIBPalette reads a zero count as having no table.
  if (header.biBitCount <= 8) reinterpret_cast<BITMAPINFOHEADER *>(p)->biClrUsed = table_bytes / 4;
  GlobalUnlock(block);
  if (rows != description.bmHeight) {
    GlobalFree(block);
    return nullptr;
  }
  return block;
}

// Expects a block as nyBitmapToDIB lays it out, with a 40-byte header, no colour masks and
// biSizeImage filled in, because the length is computed from those parts.
int nyWriteDIB(const char *path, HGLOBAL dib) {
  const unsigned char *p = static_cast<const unsigned char *>(GlobalLock(dib));
  if (!p || !path) return 0;
  const BITMAPINFOHEADER *header = reinterpret_cast<const BITMAPINFOHEADER *>(p);
  DWORD block_bytes = kInfoHeaderBytes + 4 * colour_table_entries(header) + header->biSizeImage;
  unsigned char file_header[kFileHeaderBytes] = {};
  put16(file_header, kBMType);
  put32(file_header + 2, block_bytes + kFileHeaderBytes);
  // Offset of the pixels from the start of the file: 14 + 40 = 54 at 24 bits, or 1078 with a
  // 256-entry table.
  put32(file_header + 10, kFileHeaderBytes + kInfoHeaderBytes + 4 * colour_table_entries(header));
  nyFileReplacement out(path, false);
  FILE *f = out.Stream();
  // Commit is reached only after both writes have succeeded in full, so a short write is never
  // committed.
  int done = f && fwrite(file_header, sizeof file_header, 1, f) == 1 && fwrite(p, 1, block_bytes, f) == block_bytes &&
             out.Commit();
  GlobalUnlock(dib);
  return done;
}

int nySaveBMP(const char *path, nyBitmap *bitmap, nyColourMap *colour_map) {
  if (!bitmap || !bitmap->ok) return 0;
  // Without a colour map no palette is selected, and the colours are read through the screen
  // context's default one.
  HGLOBAL dib = nyBitmapToDIB(bitmap->native, colour_map ? colour_map->palette : nullptr);
  if (!dib) return 0;
  int done = nyWriteDIB(path, dib);
  GlobalFree(dib);
  return done;
}
