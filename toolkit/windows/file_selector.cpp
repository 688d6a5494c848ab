// The file selector over the platform's open and save dialogs.
#include "toolkit/windows/file_selector.h"

#include <windows.h>

#include <commdlg.h>
#include <stdio.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/modal_dialog.h"
#include "toolkit/windows/window.h"

namespace {

// The file buffer: the platform dialog fails when a path or a multiple
// selection does not fit.
constexpr size_t kFileBufferBytes = 4096;

bool directory_synced = false;

// Pointer-free collector memory, cleared.
char *cleared_text(size_t bytes) {
  char *p = static_cast<char *>(GC_alloc_ptrfree(bytes));
  if (p) memset(p, 0, bytes);
  return p;
}

// The platform's list of (description, pattern) pairs ending in an empty
// text: "*.txt" becomes "Files (*.txt)", "*.txt"; a filter with '|' is
// taken as its pairs.
char *filter_list(const char *filter) {
  if (!filter) filter = "*.*";
  size_t n = strlen(filter);
  bool pairs = strchr(filter, '|') != nullptr;
  size_t bytes = pairs ? n + 2 : 2 * n + sizeof "Files ()|" + 2;
  char *list = cleared_text(bytes);
  if (pairs)
    memcpy(list, filter, n);
  else
    snprintf(list, bytes - 1, "Files (%s)|%s", filter, filter);
  for (char *p = list; *p; p++)
    if (*p == '|') *p = 0;
  return list;
}

// One "%5d path" entry appended at out; answers the end.
char *put_entry(char *out, const char *directory, size_t directory_length, const char *name) {
  size_t name_length = strlen(name);
  bool slash = directory_length && directory[directory_length - 1] != '\\';
  size_t length = directory_length + slash + name_length;
  out += sprintf(out, "%5d ", (int)length);
  memcpy(out, directory, directory_length);
  out += directory_length;
  if (slash) *out++ = '\\';
  memcpy(out, name, name_length);
  return out + name_length;
}

// The length-prefixed answer for what the dialog left in the file buffer.
char *multiple_answer(const char *buffer, int file_offset) {
  if (file_offset == 0 || buffer[file_offset - 1] != 0) {
    char *answer = cleared_text(strlen(buffer) + 8);
    put_entry(answer, "", 0, buffer);
    return answer;
  }
  // The directory, then each name, each ending in a NUL, an empty name last.
  size_t directory_length = strlen(buffer), bytes = 1;
  for (const char *name = buffer + directory_length + 1; *name; name += strlen(name) + 1)
    bytes += 6 + directory_length + 1 + strlen(name) + 6;
  char *answer = cleared_text(bytes);
  char *out = answer;
  for (const char *name = buffer + directory_length + 1; *name; name += strlen(name) + 1)
    out = put_entry(out, buffer, directory_length, name);
  *out = 0;
  return answer;
}

char *nyExtensionFileSelector(const char *title, const char *extension, const char *file, int style) {
  if (extension && *extension == '.') extension++;
  if (!extension) extension = "";
  size_t bytes = strlen(extension) + 3;
  char *filter = cleared_text(bytes);
  snprintf(filter, bytes, "*.%s", extension);
  return nyFileSelector(title, nullptr, file, extension, filter, style, nullptr, -1, -1);
}

}  // namespace

char *nyFileSelector(const char *message, const char *directory, const char *file, const char *extension,
                     const char *filter, int style, nyWindowBase *parent, int, int) {
  HWND owner = parent ? static_cast<nyWindow *>(parent)->GetHWND() : nullptr;
  // A default name longer than the usual buffer widens it.
  size_t file_bytes = kFileBufferBytes;
  if (file && strlen(file) + 1 > file_bytes) file_bytes = strlen(file) + 1;
  char *file_buffer = cleared_text(file_bytes);
  if (file) strcpy(file_buffer, file);
  char *title_buffer = cleared_text(file_bytes);
  char *filters = filter_list(filter);
  if (!directory_synced) {
    directory_synced = true;
    sync_current_directory();
  }
  OPENFILENAMEA *record = static_cast<OPENFILENAMEA *>(GC_alloc(sizeof(OPENFILENAMEA)));
  memset(record, 0, sizeof *record);
  record->lStructSize = sizeof *record;
  record->hwndOwner = owner;
  record->lpstrFilter = filters;
  record->nFilterIndex = 1;
  record->lpstrFile = file_buffer;
  record->nMaxFile = (DWORD)file_bytes;
  record->lpstrFileTitle = title_buffer;
  record->nMaxFileTitle = (DWORD)file_bytes;
  char *initial = nullptr;
  if (directory) {
    initial = nyCopyString(directory);
    for (char *p = initial; *p; p++)
      if (*p == '/') *p = '\\';
  }
  record->lpstrInitialDir = initial;
  record->lpstrTitle = message;
  record->lpstrDefExt = extension;
  if (style & nyFILE_SELECTOR_PUT) record->Flags |= OFN_OVERWRITEPROMPT;
  if (style & nyFILE_SELECTOR_MULTI) record->Flags |= OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  if (style & nyFILE_SELECTOR_HIDE_READONLY) record->Flags |= OFN_HIDEREADONLY;
  if (directory) record->Flags |= OFN_NOCHANGEDIR;
  int confirmed = nyRunModalDialog(style & nyFILE_SELECTOR_PUT ? nySaveFileDialogProc : nyOpenFileDialogProc, record);
  if (!confirmed || !file_buffer[0]) return nullptr;
  file_buffer[file_bytes - 1] = 0;
  if (!(style & nyFILE_SELECTOR_MULTI)) return file_buffer;
  return multiple_answer(file_buffer, record->nFileOffset);
}

char *nyLoadFileSelector(const char *, const char *extension, const char *file) {
  return nyExtensionFileSelector("Select file", extension, file, 0);
}

// Saving runs the save dialog, which asks before overwriting a file.
char *nySaveFileSelector(const char *, const char *extension, const char *file) {
  return nyExtensionFileSelector("Save file", extension, file, nyFILE_SELECTOR_PUT);
}
