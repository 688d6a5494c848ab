// XBM files: the text form of one-bit images, read into one byte per pixel
// and written from it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "toolkit/draw/file_replacement.h"
#include "toolkit/draw/image_files.h"
#include "toolkit/draw/image_files_internal.h"

namespace {

constexpr int kLineBytes = 256;  // longest line the header is looked for in
constexpr int kWrapColumn = 72;  // a written line breaks past this column

// A cursor over the file's bytes.
struct Text {
  const unsigned char *data;
  size_t size, at;
  int Next() { return at < size ? data[at++] : EOF; }
};

// The value of the next line that starts with "#define", or -1 when there
// is none or it does not end in a number.
long long define_value(Text *t) {
  while (t->at < t->size) {
    char line[kLineBytes];
    int n = 0, c;
    while ((c = t->Next()) != EOF && c != '\n' && c != '\r')
      if (n < kLineBytes - 1) line[n++] = (char)c;
    line[n] = 0;
    if (strncmp(line, "#define", 7) != 0) continue;
    long long value;
    return sscanf(line, "#define %*s %lld", &value) == 1 ? value : -1;
  }
  return -1;
}

// Moves past the next "0x"; 0 at the end of the file.
int skip_past_0x(Text *t) {
  int previous = 0, c;
  while ((c = t->Next()) != EOF) {
    if (previous == '0' && c == 'x') return 1;
    previous = c;
  }
  return 0;
}

int hex_digit(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

unsigned char *nyReadXBM(const char *path, int *width, int *height) {
  *width = *height = 0;
  size_t n;
  unsigned char *file = nyReadWholeFile(path, &n);
  if (!file) return nullptr;
  Text t = {file, n, 0};
  long long w = define_value(&t);
  long long h = w > 0 ? define_value(&t) : -1;
  unsigned char *pixels = nullptr;
  if (nyImageSizeOk(w, h)) pixels = static_cast<unsigned char *>(calloc((size_t)(w * h), 1));
  if (pixels && skip_past_0x(&t)) {
    bool more = true;
    for (long long y = 0; y < h && more; y++) {
      unsigned byte = 0;
      for (long long x = 0; x < w; x++) {
        if (x % 8 == 0) {
          int hi = t.Next(), lo = hi == EOF ? EOF : t.Next();
          if (lo == EOF) {
            more = false;
            break;
          }
          byte = hex_digit(hi) << 4 | hex_digit(lo);
          skip_past_0x(&t);
        }
        pixels[y * w + x] = byte & 1;
        byte >>= 1;
      }
    }
  }
  free(file);
  if (pixels) {
    *width = (int)w;
    *height = (int)h;
  }
  return pixels;
}

int nyWriteXBM(const char *path, const unsigned char *pixels, int width, int height) {
  if (!path || !pixels || width <= 0 || height <= 0) return 0;
  nyFileReplacement out(path, true);
  FILE *f = out.Stream();
  if (!f) return 0;
  const char *name = "tolvin";
  fprintf(f, "#define %s_width %d\n#define %s_height %d\nstatic char %s_bits[] = {\n ", name, width, name, height,
          name);
  long long count = (long long)height * ((width + 7) / 8), written = 0;
  int column = 1;
  auto put = [&](unsigned byte) {
    fprintf(f, "0x%02x", ~byte & 0xff);
    if (++written == count) {
      column += 4;
    } else {
      fputc(',', f);
      column += 5;
    }
    if (column > kWrapColumn) {
      fputs("\n ", f);
      column = 1;
    }
  };
  for (int y = 0; y < height; y++) {
    unsigned byte = 0;
    int bits = 0;
    for (int x = 0; x < width; x++) {
      byte = byte >> 1 | (pixels[(long long)y * width + x] ? 0x80 : 0);
      if (++bits == 8) {
        put(byte);
        byte = 0;
        bits = 0;
      }
    }
    if (bits) put(byte >> (8 - bits));
  }
  fputs("};\n", f);
  return out.Commit();
}
