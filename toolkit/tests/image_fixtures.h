/* Image files the tests make themselves: BMP files of every header form,
   GIFs from a small LZW encoder, JPEGs from libjpeg's compressor, and the
   pixels of a loaded bitmap. */
#ifndef TOOLKIT_TESTS_IMAGE_FIXTURES_H
#define TOOLKIT_TESTS_IMAGE_FIXTURES_H

#include <windows.h>

#include <string>
#include <vector>

class nyBitmap;

/* 0x00RRGGBB of every pixel of the bitmap, rows top-down; empty when the
   bitmap is not ok. */
std::vector<unsigned> BitmapPixels(nyBitmap *bitmap);

struct BmpSpec {
  int header_size = 40;      /* 12, 40 or larger (bytes after 40 are zero) */
  int bits = 24;             /* 1, 4, 8 or 24 */
  int width = 0, height = 0; /* pixels are palette indices for bits <= 8 */
  bool top_down = false;
  bool zero_data_offset = false;
  bool rle8 = false;             /* 8-bit run-length data, one run per pixel */
  std::vector<unsigned> palette; /* 0xRRGGBB */
  std::vector<unsigned> pixels;  /* width * height, rows top-down */
};
std::string MakeBmp(const BmpSpec &spec);

struct GifSpec {
  int width = 0, height = 0;
  int min_code_size = 2;
  bool interlaced = false;
  bool local_palette = false;
  std::vector<unsigned> palette;     /* 0xRRGGBB; padded to a power of two */
  std::vector<unsigned char> pixels; /* indices, rows top-down */
};
std::string MakeGif(const GifSpec &spec);
/* The LZW data of the indices as codes, before packing into sub-blocks. */
std::vector<int> LzwCodes(const std::vector<unsigned char> &indices, int min_code_size);
/* A GIF whose image data are the given codes, each of the given size. */
std::string GifWithCodes(int width, int height, const std::vector<unsigned> &palette, const std::vector<int> &codes,
                         int code_size);

/* A JPEG of rgb (0xRRGGBB, rows top-down) with 3 components; with 1, of
   one grey sample each (the low byte); with 4, a CMYK file whose samples
   are red, green, blue and 0x55. */
std::string MakeJpeg(int width, int height, const std::vector<unsigned> &rgb, int components = 3);

#endif
