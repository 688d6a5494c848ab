/* Image file fixtures: BMP writer, GIF encoder, JPEG compressor. */
#include "toolkit/tests/image_fixtures.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>

extern "C" {
#include <jpeglib.h>
}

#include "toolkit/draw/bitmap.h"

// Builds BMP, GIF and JPEG files in memory as byte strings, and reads a loaded bitmap's pixels
// back as a vector for comparison. The BMP and GIF writers append raw fields through put. For a
// GIF, pixel indices become LZW codes, pack turns those into length-prefixed blocks, and gif_file
// wraps them in headers and palette; GifWithCodes enters that path at pack, so a caller can supply
// its own codes. JPEG data comes from libjpeg. No state is kept between calls.
std::vector<unsigned> BitmapPixels(nyBitmap *bitmap) {
  std::vector<unsigned> out;
  if (!bitmap || !bitmap->Ok()) return out;
  unsigned *pixels = nyReadBitmapPixels(bitmap->native, bitmap->width, bitmap->height);
  if (pixels) out.assign(pixels, pixels + bitmap->width * bitmap->height);
  free(pixels);
  return out;
}

namespace {

// Appends the low bytes of v, lowest first: 0x1234 in 2 bytes gives 34 12. A negative int arrives
// as its two's complement, which is how a top-down BMP height is stored.
void put(std::string &s, unsigned v, int bytes) {
  for (int i = 0; i < bytes; i++) s += (char)(v >> (8 * i));
}

}  // namespace

std::string MakeBmp(const BmpSpec &b) {
  int colours = b.bits <= 8 ? (int)b.palette.size() : 0;
  // The 12-byte header goes with 3-byte palette entries; longer headers use 4, the last byte zero.
  int entry = b.header_size == 12 ? 3 : 4;
  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 72 bits, so (72 + 31) / 32 *
  // 4 = 12 bytes.
  int row = (b.width * b.bits + 31) / 32 * 4;
  std::string table, data;
  for (unsigned c : b.palette) {
    table += (char)c;
    table += (char)(c >> 8);
    table += (char)(c >> 16);
    if (entry == 4) table += '\0';
  }
  for (int r = 0; r < b.height && b.rle8; r++) {
    for (int x = 0; x < b.width; x++) {
      // A run is a count byte and an index byte; the count stays 1 even when neighbours are equal.
      data += '\x01';
      data += (char)b.pixels[(b.height - 1 - r) * b.width + x];
    }
    data += std::string("\0\0", 2); /* end of line */
  }
  if (b.rle8) data += std::string("\0\1", 2); /* end of bitmap */
  for (int r = 0; r < b.height && !b.rle8; r++) {
    int y = b.top_down ? r : b.height - 1 - r;
    std::string line(row, '\0');
    for (int x = 0; x < b.width; x++) {
      unsigned p = b.pixels[y * b.width + x];
      if (b.bits == 24) {
        line[3 * x] = (char)p;
        line[3 * x + 1] = (char)(p >> 8);
        line[3 * x + 2] = (char)(p >> 16);
      } else {
        int bit = x * b.bits;
        // The leftmost pixel takes the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0,
        // sharing byte 0.
        line[bit / 8] |= (char)(p << (8 - b.bits - bit % 8));
      }
    }
    data += line;
  }
  std::string header;
  put(header, b.header_size, 4);
  if (b.header_size == 12) {
    put(header, b.width, 2);
    put(header, b.height, 2);
    put(header, 1, 2);
    put(header, b.bits, 2);
  } else {
    put(header, b.width, 4);
    put(header, b.top_down ? -b.height : b.height, 4);
    put(header, 1, 2);
    put(header, b.bits, 2);
    put(header, b.rle8 ? BI_RLE8 : BI_RGB, 4);
    put(header, (unsigned)data.size(), 4);
    put(header, 2835, 4);
    put(header, 2835, 4);
    put(header, colours, 4);
    put(header, 0, 4);
    header.resize(b.header_size, '\0');
  }
  std::string file = "BM";
  // 14 is the size of the file header itself. A 3x2 24-bit file with a 40-byte header and no
  // palette has its data at 54 and is 54 + 24 = 78 bytes long.
  put(file, 14 + (unsigned)(header.size() + table.size() + data.size()), 4);
  put(file, 0, 4);
  put(file, b.zero_data_offset ? 0 : 14 + (unsigned)(header.size() + table.size()), 4);
  return file + header + table + data;
}

// Greedy LZW: current is the code of the longest known string, extended while the table holds it
// plus the next index. With m = 2, indices 1 1 1 1 give 4 1 6 1 5, where 4 is clear, 5 is end and
// 6 stands for 1 1. Empty input gives just clear and end.
std::vector<int> LzwCodes(const std::vector<unsigned char> &indices, int m) {
  const int clear = 1 << m, end = clear + 1;
  std::vector<int> codes{clear};
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2, current = -1;
  for (unsigned char c : indices) {
    if (current < 0) {
      current = c;
      continue;
    }
    auto found = table.find({current, c});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    codes.push_back(current);
    if (next < 4096) {
      table[{current, c}] = next++;
    } else {
      // Codes have at most 12 bits, so once 4095 is assigned the table restarts, and the clear
      // code tells the decoder to do the same.
      codes.push_back(clear);
      table.clear();
      next = clear + 2;
    }
    current = c;
  }
  if (current >= 0) codes.push_back(current);
  codes.push_back(end);
  return codes;
}

namespace {

/* Packs codes with the decoder's growing code size. */
std::string pack(const std::vector<int> &codes, int m, int fixed_size) {
  const int clear = 1 << m;
  std::string bytes;
  unsigned bits = 0;
  int count = 0, size = m + 1, next = clear + 2;
  bool first = true;
  for (int code : codes) {
    int s = fixed_size ? fixed_size : size;
    // Codes fill each byte from its low bit up. A code wider than s would spill into the bits of
    // the next one.
    bits |= (unsigned)code << count;
    count += s;
    while (count >= 8) {
      bytes += (char)bits;
      bits >>= 8;
      count -= 8;
    }
    if (fixed_size) continue;
    if (code == clear) {
      size = m + 1;
      next = clear + 2;
      first = true;
    } else if (first) {
      // The first code after a clear adds no decoder table entry, so next must not advance here.
      // For 4 1 6 1 5 with m = 2, next reaches 8 after the second 1, so 5 takes 4 bits and the
      // bytes are 8C 53.
      first = false;
    } else if (next < 4096) {
      /* The decoder grows the size once its table reaches the limit. */
      if (++next == 1 << size && size < 12) size++;
    }
  }
  if (count) bytes += (char)bits;
  std::string blocks;
  for (size_t i = 0; i < bytes.size(); i += 255) {
    std::string piece = bytes.substr(i, 255);
    blocks += (char)piece.size();
    blocks += piece;
  }
  // A zero length byte ends the chain of blocks, each of which holds at most 255 bytes.
  return blocks + '\0';
}

std::string gif_file(int width, int height, std::vector<unsigned> palette, bool local, bool interlaced, int m,
                     const std::string &data) {
  // Starts at 1 because the size field holds bits - 1 and the smallest table has 2 entries. Three
  // colours give bits = 2 and are padded to 4.
  int bits = 1;
  while ((1u << bits) < palette.size()) bits++;
  palette.resize(1u << bits, 0);
  std::string table;
  for (unsigned c : palette) {
    table += (char)(c >> 16);
    table += (char)(c >> 8);
    table += (char)c;
  }
  std::string f = "GIF89a";
  put(f, width, 2);
  put(f, height, 2);
  f += (char)(local ? 0 : 0x80 | (bits - 1));
  f += '\0';
  f += '\0';
  if (!local) f += table;
  /* A graphic control extension, which the reader skips. */
  f += std::string("!\xF9\x04\x01\x00\x00\x00\x00", 8);
  f += ',';
  put(f, 0, 2);
  put(f, 0, 2);
  put(f, width, 2);
  put(f, height, 2);
  f += (char)((local ? 0x80 | (bits - 1) : 0) | (interlaced ? 0x40 : 0));
  if (local) f += table;
  f += (char)m;
  return f + data + ';';
}

}  // namespace

std::string MakeGif(const GifSpec &g) {
  std::vector<unsigned char> ordered;
  if (g.interlaced) {
    // Rows go out in four passes: for height 8 that is 0, then 4, then 2 6, then 1 3 5 7.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; pass++)
      for (int y = start[pass]; y < g.height; y += step[pass])
        ordered.insert(ordered.end(), g.pixels.begin() + y * g.width, g.pixels.begin() + (y + 1) * g.width);
  } else {
    ordered = g.pixels;
  }
  std::string data = pack(LzwCodes(ordered, g.min_code_size), g.min_code_size, 0);
  return gif_file(g.width, g.height, g.palette, g.local_palette, g.interlaced, g.min_code_size, data);
}

// The minimum code size is fixed at 2, so clear is 4 and end is 5; neither is added to the codes.
// A code_size of 0 selects the growing size instead.
std::string GifWithCodes(int width, int height, const std::vector<unsigned> &palette, const std::vector<int> &codes,
                         int code_size) {
  return gif_file(width, height, palette, false, false, 2, pack(codes, 2, code_size));
}

std::string MakeJpeg(int width, int height, const std::vector<unsigned> &rgb, int components) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  // The error handler must be in place before jpeg_create_compress, which can already report
  // errors. The standard one exits the process on a fatal error.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  // Defaults depend on in_color_space, so it is set first; quality and sampling factors come
  // after, or they would be overwritten.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  /* No chroma subsampling: colours stay sharp at block edges. */
  for (int i = 0; i < info.num_components; i++) info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(width * components);
  while (info.next_scanline < info.image_height) {
    int y = info.next_scanline;
    for (int x = 0; x < width; x++) {
      unsigned p = rgb[y * width + x];
      unsigned char *sample = &row[components * x];
      if (components == 1) {
        sample[0] = (unsigned char)p;
      } else {
        sample[0] = (unsigned char)(p >> 16);
        sample[1] = (unsigned char)(p >> 8);
        sample[2] = (unsigned char)p;
        if (components == 4) sample[3] = 0x55;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  // buffer and size are final only after jpeg_finish_compress. Destroying the compressor does not
  // release the buffer, hence the separate free once the bytes are copied.
  std::string out((const char *)buffer, size);
  jpeg_destroy_compress(&info);
  free(buffer);
  return out;
}
