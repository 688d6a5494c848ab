/* The editor base's file dialogs, and the file-name expansion that the
   editors' file operations pass every name through before opening it. */
#include "editor/media_buffer.h"
#include "toolkit/windows/file_selector.h"

static const char *same_name(const char *name) { return name; }

nyExpandFileNameFunc nyExpandFileNameHook = same_name;

const char *nyExpandFileName(const char *name)
{
  if (!name || !nyExpandFileNameHook) return name;
  const char *expanded = nyExpandFileNameHook(name);
  return expanded ? expanded : name;
}

// Both dialogs offer every file and add no extension.
char *nyMediaBuffer::GetFile(const char *directory)
{
  return nyFileSelector("Choose a file", directory, nullptr, nullptr, "*.*", nyFILE_SELECTOR_GET,
                        GetTopLevelWindow(), 0, 0);
}

char *nyMediaBuffer::PutFile(const char *directory, const char *default_name)
{
  return nyFileSelector("Save file as", directory, default_name, nullptr, "*.*",
                        nyFILE_SELECTOR_PUT, GetTopLevelWindow(), 0, 0);
}
