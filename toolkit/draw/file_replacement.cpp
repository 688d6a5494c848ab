// Whole-file replacement through a temporary file beside the target.
#define _CRT_RAND_S  // rand_s: random numbers from the system
#include "toolkit/draw/file_replacement.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Names tried before giving up: a clash means another file of that name
// exists, which is left alone.
constexpr int kAttempts = 16;
// "." and 16 hexadecimal digits and ".tmp" after the target's name.
constexpr size_t kSuffixBytes = 1 + 16 + 4 + 1;

unsigned random_word() {
  unsigned value = 0;
  if (rand_s(&value) != 0) value = GetTickCount() ^ (GetCurrentProcessId() << 16);
  return value;
}

// A new, empty file of a random name beside the target, opened for
// writing only by us; INVALID_HANDLE_VALUE when none can be made.
HANDLE create_temporary(const char *target, char *name) {
  size_t length = strlen(target);
  for (int i = 0; i < kAttempts; i++) {
    memcpy(name, target, length);
    snprintf(name + length, kSuffixBytes, ".%08x%08x.tmp", random_word(), random_word());
    HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

nyFileReplacement::nyFileReplacement(const char *target, bool text) {
  if (!target || !*target) return;
  size_t length = strlen(target);
  target_ = static_cast<char *>(malloc(length + 1));
  temporary_ = static_cast<char *>(malloc(length + kSuffixBytes));
  if (!target_ || !temporary_) return;
  memcpy(target_, target, length + 1);
  HANDLE file = create_temporary(target, temporary_);
  if (file == INVALID_HANDLE_VALUE) return;
  int fd = _open_osfhandle((intptr_t)file, (text ? _O_TEXT : _O_BINARY) | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(file);
    DeleteFileA(temporary_);
    return;
  }
  stream_ = _fdopen(fd, text ? "wt" : "wb");
  if (!stream_) {
    _close(fd);
    DeleteFileA(temporary_);
  }
}

nyFileReplacement::~nyFileReplacement() {
  Abandon();
  free(target_);
  free(temporary_);
}

void nyFileReplacement::Abandon() {
  if (!stream_) return;
  fclose(stream_);
  stream_ = nullptr;
  DeleteFileA(temporary_);
}

int nyFileReplacement::Commit() {
  if (!stream_) return 0;
  // On the disk before it takes the target's place.
  bool written = fflush(stream_) == 0 && !ferror(stream_) && FlushFileBuffers((HANDLE)_get_osfhandle(_fileno(stream_)));
  bool closed = fclose(stream_) == 0;
  stream_ = nullptr;
  if (written && closed && MoveFileExA(temporary_, target_, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 1;
  DeleteFileA(temporary_);
  return 0;
}
