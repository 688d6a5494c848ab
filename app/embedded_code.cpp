/* Checks of the embedded-code offsets. */
#include "app/embedded_code.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "io/system.h"

namespace {

/* Digits only, at least one; the value saturates far above any file. */
bool read_offset(const char *text, unsigned long long *value) {
  if (!*text) return false;
  unsigned long long v = 0;
  for (const char *c = text; *c; c++) {
    if (*c < '0' || *c > '9') return false;
    // Below 2^60, ten times the value plus 9 still fits in 64 bits. Beyond that the value stays
    // put, while later characters are still checked to be digits.
    if (v < (1ull << 60)) v = v * 10 + (unsigned long long)(*c - '0');
  }
  *value = v;
  return true;
}

}  // namespace

const char *check_embedded_code_offsets(const char *start, const char *end, unsigned long long file_size, char *buf,
                                        size_t room) {
  unsigned long long s, e;
  if (!read_offset(start, &s)) return "the starting offset is not a decimal byte offset";
  if (!read_offset(end, &e)) return "the ending offset is not a decimal byte offset";
  if (e < s) return "the ending offset is before the starting offset";
  // The start is no later than the end, so this one test bounds both. Equal offsets pass as an
  // empty range.
  if (e > file_size) {
    snprintf(buf, room, "the ending offset is past the end of the file (%llu bytes)", file_size);
    return buf;
  }
  return nullptr;
}

// With a size of 0, the check above refuses every end offset except 0.
unsigned long long executable_file_size(void) {
  wchar_t *path = scheme_module_file_name_w();
  if (!path) return 0;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
  // The high half is widened before the shift, so sizes of 4 GB and more survive.
  return ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}
