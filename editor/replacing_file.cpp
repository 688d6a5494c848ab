/* A new file beside its target that replaces the target once complete. */
#include "editor/replacing_file.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>

#include "editor/image_snip_temp_file.h"
#include "toolkit/runtime_services.h"

// Makes a temporary file in the target's directory, hands it to the caller as a stdio stream and,
// in Finish, closes it and moves it over the target or deletes it. A null file after construction
// means none was made, and Finish then answers NOT_WRITTEN. The path is kept as a pointer, so it
// must stay alive until Finish.
nyReplacingFile::nyReplacingFile(const char *path) : file(nullptr), target(path)
{
  temporary[0] = 0;
  // The target's directory, with its separator.
  char dir[MAX_PATH];
  size_t n = strlen(path), cut = 0;
  for (size_t i = 0; i < n; i++)
    if (path[i] == '\\' || path[i] == '/' || (i == 1 && path[i] == ':')) cut = i + 1;
  if (cut >= sizeof dir) return;
  memcpy(dir, path, cut);
  dir[cut] = 0;
  HANDLE h = nyCreateExclusiveFile(dir, "~ny", temporary, FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return;
  // Once this succeeds the descriptor owns the handle, and the stream later owns the descriptor,
  // so each failure closes just the outermost layer.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(h);
  } else if (!(file = _fdopen(fd, "wb"))) {
    _close(fd);
  }
  if (!file) {
    DeleteFileA(temporary);
    temporary[0] = 0;
  }
}

nyReplacingFile::Outcome nyReplacingFile::Finish(bool written)
{
  if (!file) return NOT_WRITTEN;
  // ferror has to be read before fclose, which ends the stream; it catches failed writes that the
  // caller did not notice.
  written = written && !ferror(file);
  bool closed = fclose(file) == 0;
  file = nullptr;
  Outcome outcome = !closed ? CLOSE_FAILED : !written ? NOT_WRITTEN : REPLACED;
  if (outcome == REPLACED && !MoveFileExA(temporary, target, MOVEFILE_REPLACE_EXISTING))
    outcome = REPLACE_FAILED;
  if (outcome != REPLACED) DeleteFileA(temporary);
  return outcome;
}

bool nyReportReplacing(nyReplacingFile::Outcome outcome, bool show_errors)
{
  if (outcome == nyReplacingFile::REPLACED) return true;
  if (show_errors)
    report_error_message(outcome == nyReplacingFile::CLOSE_FAILED ? "There was an error closing the file."
                                                                  : "There was an error writing the file.");
  return false;
}
