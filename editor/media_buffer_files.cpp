/* The editor base's file dialogs, the file-name expansion that the
   editors' file operations pass every name through before opening it, and
   the end of a save that replaces its target only once it is complete. */
#include "editor/media_buffer.h"

#include <windows.h>

#include <cstdio>

#include "toolkit/draw/file_replacement.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/file_selector.h"

static const char *same_name(const char *name) { return name; }

nyExpandFileNameFunc nyExpandFileNameHook = same_name;

const char *nyExpandFileName(const char *name) {
  if (!name || !nyExpandFileNameHook) return name;
  const char *expanded = nyExpandFileNameHook(name);
  return expanded ? expanded : name;
}

bool nySaveFinished(nyFileReplacement &target, bool written, bool show_errors) {
  written = written && fflush(target.Stream()) == 0 && !ferror(target.Stream());
  if (!written) {
    if (show_errors) report_error_message("There was an error writing the file.");
    return false;  // the replacement, abandoned, leaves the target alone
  }
  if (target.Commit()) return true;
  if (show_errors) report_error_message("There was an error closing the file.");
  return false;
}

FILE *nySaveStream(nyFileReplacement &target, const char *path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return nullptr;
  return target.Stream();
}

// Both dialogs offer every file and add no extension.
char *nyMediaBuffer::GetFile(const char *directory) {
  return nyFileSelector("Choose a file", directory, nullptr, nullptr, "*.*", nyFILE_SELECTOR_GET, GetTopLevelWindow(),
                        0, 0);
}

char *nyMediaBuffer::PutFile(const char *directory, const char *default_name) {
  return nyFileSelector("Save file as", directory, default_name, nullptr, "*.*", nyFILE_SELECTOR_PUT,
                        GetTopLevelWindow(), 0, 0);
}
