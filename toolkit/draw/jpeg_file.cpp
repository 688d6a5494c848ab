// JPEG files, decompressed by libjpeg into a 24-bit DIB and handed to GDI.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
#include <jpeglib.h>
}

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/image_files_internal.h"
#include "toolkit/runtime_services.h"

int nyImageReportsQuiet;

namespace {

void report(const char *text) {
  if (!nyImageReportsQuiet) report_error_message(text);
}

// libjpeg's error manager with an exit that jumps back to the reader.
struct ErrorManager {
  jpeg_error_mgr library;
  jmp_buf escape;
};

char message[JMSG_LENGTH_MAX + 300];

void error_exit(j_common_ptr info) {
  ErrorManager *errors = reinterpret_cast<ErrorManager *>(info->err);
  (*info->err->format_message)(info, message);
  longjmp(errors->escape, 1);
}

// Warnings about damaged data are not errors: the image is still read.
void emit_message(j_common_ptr, int) {}

// The state that must survive a jump out of the library.
struct Reading {
  jpeg_decompress_struct info;
  ErrorManager errors;
  FILE *file;
  unsigned char *pixels;  // malloc block, bottom-up BGR rows
};

// One CMYK sample as blue, green and red: each of C, M, Y takes its share
// of the light that K leaves. Files with Adobe's marker store the inks
// inverted (255 is no ink), as Adobe's programs write them.
void CmykToBgr(const unsigned char *in, bool inverted, unsigned char *out) {
  int light[4];
  for (int i = 0; i < 4; i++) light[i] = inverted ? in[i] : 255 - in[i];
  for (int i = 0; i < 3; i++) out[2 - i] = (unsigned char)((light[i] * light[3] + 127) / 255);
}

// Decompresses into r->pixels; answers the DIB's header. Returns 0 after a
// library error, with the message formatted.
int decompress(Reading *r, BITMAPINFOHEADER *header) {
  if (setjmp(r->errors.escape)) return 0;
  jpeg_read_header(&r->info, TRUE);
  // Grey and colour images come as grey or RGB samples; CMYK and YCCK as
  // CMYK samples, turned into RGB below; the others as their own
  // components, whose first three are taken for red, green and blue.
  switch (r->info.num_components) {
    case 1: r->info.out_color_space = JCS_GRAYSCALE; break;
    case 3: r->info.out_color_space = JCS_RGB; break;
    default: r->info.out_color_space = r->info.jpeg_color_space == JCS_YCCK ? JCS_CMYK : r->info.jpeg_color_space;
  }
  if (!nyImageSizeToRead(r->info.image_width, r->info.image_height)) {
    snprintf(message, sizeof message, "image too large: %u x %u", r->info.image_width, r->info.image_height);
    return 0;
  }
  jpeg_start_decompress(&r->info);
  int width = (int)r->info.output_width, height = (int)r->info.output_height;
  int components = r->info.output_components;
  size_t stride = (size_t)nyDIBRowBytes(width, 24);
  r->pixels = static_cast<unsigned char *>(calloc(stride * height, 1));
  if (!r->pixels) {
    snprintf(message, sizeof message, "not enough memory for a %d x %d image", width, height);
    return 0;
  }
  JSAMPARRAY samples = (*r->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&r->info), JPOOL_IMAGE,
                                                    (JDIMENSION)(width * components), 1);
  while (r->info.output_scanline < r->info.output_height) {
    int y = (int)r->info.output_scanline;
    if (jpeg_read_scanlines(&r->info, samples, 1) != 1) break;
    unsigned char *out = r->pixels + stride * (height - 1 - y);
    const unsigned char *in = samples[0];
    bool cmyk = r->info.out_color_space == JCS_CMYK;
    for (int x = 0; x < width; x++, in += components, out += 3) {
      if (cmyk) {
        CmykToBgr(in, r->info.saw_Adobe_marker, out);
        continue;
      }
      bool grey = components < 3;
      out[0] = in[grey ? 0 : 2];
      out[1] = in[grey ? 0 : 1];
      out[2] = in[0];
    }
  }
  jpeg_finish_decompress(&r->info);
  memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = width;
  header->biHeight = height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  return 1;
}

}  // namespace

int nyLoadJPEG(const char *path, nyBitmap *bitmap) {
  FILE *file = path ? fopen(path, "rb") : nullptr;
  if (!file) {
    snprintf(message, sizeof message, "can't open %.255s\n", path ? path : "");
    report(message);
    return 0;
  }
  Reading *r = static_cast<Reading *>(calloc(1, sizeof(Reading)));
  if (!r) {
    fclose(file);
    return 0;
  }
  r->file = file;
  r->info.err = jpeg_std_error(&r->errors.library);
  r->errors.library.error_exit = error_exit;
  r->errors.library.emit_message = emit_message;
  jpeg_create_decompress(&r->info);
  jpeg_stdio_src(&r->info, file);
  BITMAPINFOHEADER header;
  int done = decompress(r, &header);
  HBITMAP native = nullptr;
  if (done) {
    native = nyCreateScreenBitmap(reinterpret_cast<BITMAPINFO *>(&header), r->pixels);
    if (!native) snprintf(message, sizeof message, "cannot make a %ld x %ld bitmap", header.biWidth, header.biHeight);
  }
  if (!native) report(message);
  jpeg_destroy_decompress(&r->info);
  fclose(file);
  free(r->pixels);
  free(r);
  if (!native) return 0;
  nyAdoptImage(bitmap, native, header.biWidth, header.biHeight);
  return 1;
}
