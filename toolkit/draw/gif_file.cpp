// GIF files: the first image, decoded by the toolkit's own LZW decoder
// into palette indices and handed to GDI as one 8-bit DIB.
#include <stdlib.h>
#include <string.h>

#include <new>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/image_files_internal.h"

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;
constexpr int kBadCodeSize = -20;  // minimum code size outside 2..9
constexpr int kNoMemory = -10;

// A cursor over the file's bytes; reads past the end give -1.
struct Input {
  const unsigned char *data;
  size_t size, at;
  int Byte() { return at < size ? data[at++] : -1; }
  bool Skip(size_t n) {
    if (size - at < n) return false;
    at += n;
    return true;
  }
};

// Codes of the image data, least significant bit first, across sub-blocks.
// Invariant: prefix[c] < c for every table code c >= first_free, so a
// string never holds more than kTableSize bytes.
struct Decoder {
  Input *in;
  int block_left = 0;  // bytes left in the current sub-block
  bool ended = false;  // the terminating sub-block or the file's end
  unsigned bits = 0;   // pending bits, the oldest lowest
  int bit_count = 0;
  unsigned short prefix[kTableSize];
  unsigned char suffix[kTableSize];
  unsigned char stack[kTableSize + 1];

  int NextByte() {
    while (block_left == 0) {
      if (ended) return -1;
      int n = in->Byte();
      if (n <= 0) {
        ended = true;
        return -1;
      }
      block_left = n;
    }
    int b = in->Byte();
    if (b < 0) {
      ended = true;
      return -1;
    }
    block_left--;
    return b;
  }

  // The next code of `size` bits, or -1 when the data ends.
  int Code(int size) {
    while (bit_count < size) {
      int b = NextByte();
      if (b < 0) return -1;
      bits |= (unsigned)b << bit_count;
      bit_count += 8;
    }
    int code = (int)(bits & ((1u << size) - 1));
    bits >>= size;
    bit_count -= size;
    return code;
  }
};

// Row numbers in the order an image's rows arrive.
void row_order(int *order, int height, bool interlaced) {
  if (!interlaced) {
    for (int i = 0; i < height; i++) order[i] = i;
    return;
  }
  static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  int k = 0;
  for (int pass = 0; pass < 4; pass++)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) order[k++] = y;
}

// Decodes the image data at the input into `image` (width x height
// indices, cleared). 0 also for data that ends early or holds a bad code:
// the rows not reached stay index 0.
int decode(Input *in, unsigned char *image, int width, int height, bool interlaced) {
  int min_size = in->Byte();
  if (min_size < 2 || min_size > 9) return kBadCodeSize;
  int *order = static_cast<int *>(malloc(sizeof(int) * (size_t)height));
  unsigned char *row = static_cast<unsigned char *>(malloc((size_t)width + 1));
  Decoder *d = static_cast<Decoder *>(malloc(sizeof(Decoder)));
  if (!order || !row || !d) {
    free(order);
    free(row);
    free(d);
    return kNoMemory;
  }
  new (d) Decoder();
  d->in = in;
  row_order(order, height, interlaced);
  const int clear = 1 << min_size, end = clear + 1;
  int size = min_size + 1, limit = 1 << size, next_free = clear + 2;
  int last = -1, first_byte = 0, column = 0, rows = 0;
  auto emit = [&](const unsigned char *bytes, int n) {
    for (int i = 0; i < n && rows < height; i++) {
      row[column++] = bytes[i];
      if (column == width) {
        memcpy(image + (size_t)order[rows++] * width, row, (size_t)width);
        column = 0;
      }
    }
  };
  for (int code; rows < height && (code = d->Code(size)) >= 0;) {
    if (code == end) break;
    if (code == clear) {
      size = min_size + 1;
      limit = 1 << size;
      next_free = clear + 2;
      last = -1;
      continue;
    }
    if (last < 0) {
      // The first code after a clear must be a root.
      if (code >= clear) break;
      last = code;
      first_byte = code;
      unsigned char b = (unsigned char)code;
      emit(&b, 1);
      continue;
    }
    // Codes above the next free one cannot be decoded: the data ends here.
    if (code > next_free) break;
    int top = kTableSize + 1, c = code;
    if (code == next_free) {
      d->stack[--top] = (unsigned char)first_byte;
      c = last;
    }
    while (c >= clear) {
      if (top == 0) break;
      d->stack[--top] = d->suffix[c];
      c = d->prefix[c];
    }
    if (top == 0) break;
    d->stack[--top] = (unsigned char)c;
    first_byte = c;
    if (next_free < kTableSize) {
      d->prefix[next_free] = (unsigned short)last;
      d->suffix[next_free] = (unsigned char)first_byte;
      next_free++;
      if (next_free == limit && size < kMaxCodeBits) {
        size++;
        limit <<= 1;
      }
    }
    last = code;
    emit(d->stack + top, kTableSize + 1 - top);
  }
  if (column > 0 && rows < height) memcpy(image + (size_t)order[rows] * width, row, (size_t)column);
  free(order);
  free(row);
  free(d);
  return 0;
}

// Skips data sub-blocks up to and including the empty one.
bool skip_sub_blocks(Input *in) {
  for (int n; (n = in->Byte()) != 0;)
    if (n < 0 || !in->Skip((size_t)n)) return false;
  return true;
}

unsigned u16(const unsigned char *p) { return p[0] | p[1] << 8; }

// The GIF's first image as width x height indices with its palette.
struct Picture {
  int width = 0, height = 0;
  unsigned char *indices = nullptr;  // malloc block
  RGBQUAD palette[256] = {};
};

bool read_picture(const unsigned char *file, size_t n, Picture *p) {
  Input in = {file, n, 0};
  if (n < 13 || memcmp(file, "GIF", 3) != 0) return false;
  in.at = 13;
  unsigned screen_flags = file[10];
  unsigned char rgb[3 * 256];
  auto read_palette = [&](int count) {
    if (n - in.at < (size_t)count * 3) return false;
    memcpy(rgb, file + in.at, (size_t)count * 3);
    in.at += (size_t)count * 3;
    for (int i = 0; i < count; i++) p->palette[i] = {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
    return true;
  };
  if ((screen_flags & 0x80) && !read_palette(2 << (screen_flags & 7))) return false;
  int b;
  while ((b = in.Byte()) == '!')
    if (in.Byte() < 0 || !skip_sub_blocks(&in)) return false;
  if (b < 0 || n - in.at < 9) return false;
  const unsigned char *descriptor = file + in.at;
  in.at += 9;
  int width = (int)u16(descriptor + 4), height = (int)u16(descriptor + 6);
  unsigned flags = descriptor[8];
  if ((flags & 0x80) && !read_palette(2 << (flags & 7))) return false;
  if (!nyImageSizeToRead(width, height)) return false;
  p->indices = static_cast<unsigned char *>(calloc((size_t)width * height, 1));
  if (!p->indices) return false;
  p->width = width;
  p->height = height;
  return decode(&in, p->indices, width, height, (flags & 0x40) != 0) >= 0;
}

}  // namespace

int nyLoadGIF(const char *path, nyBitmap *bitmap, nyColourMap **colour_map) {
  if (colour_map) *colour_map = nullptr;
  size_t n;
  unsigned char *file = nyReadWholeFile(path, &n);
  if (!file) return 0;
  Picture *p = new Picture();
  bool read = read_picture(file, n, p);
  free(file);
  HBITMAP native = nullptr;
  if (read) {
    // Rows of a DIB are padded to 4 bytes: repack the indices top-down.
    size_t stride = (size_t)nyDIBRowBytes(p->width, 8);
    unsigned char *pixels = static_cast<unsigned char *>(malloc(stride * p->height));
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } info = {};
    if (pixels) {
      for (int y = 0; y < p->height; y++)
        memcpy(pixels + stride * y, p->indices + (size_t)p->width * y, (size_t)p->width);
      info.header.biSize = sizeof info.header;
      info.header.biWidth = p->width;
      info.header.biHeight = -p->height;
      info.header.biPlanes = 1;
      info.header.biBitCount = 8;
      info.header.biClrUsed = 256;
      memcpy(info.colours, p->palette, sizeof info.colours);
      native = nyCreateScreenBitmap(reinterpret_cast<BITMAPINFO *>(&info), pixels);
      free(pixels);
    }
  }
  int width = p->width, height = p->height;
  free(p->indices);
  delete p;
  if (!native) return 0;
  nyAdoptImage(bitmap, native, width, height);
  return 1;
}
