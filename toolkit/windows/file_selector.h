// The file selector: the platform's open or save dialog, filled from the
// toolkit's arguments and run by the modal dialog runner.
#ifndef TOOLKIT_WINDOWS_FILE_SELECTOR_H
#define TOOLKIT_WINDOWS_FILE_SELECTOR_H

class nyWindowBase;

// Style bits.
enum {
  nyFILE_SELECTOR_GET = 0x01,
  nyFILE_SELECTOR_PUT = 0x02,               // the save dialog, which asks before overwriting
  nyFILE_SELECTOR_OVERWRITE_PROMPT = 0x04,  // no effect of its own
  nyFILE_SELECTOR_HIDE_READONLY = 0x08,
  nyFILE_SELECTOR_MULTI = 0x10,  // several files; the length-prefixed answer
};

// The chosen path, or with nyFILE_SELECTOR_MULTI one entry per chosen file,
// each its length as "%5d " followed by the full path; null when the user
// cancelled. Every text argument may be null; x and y are not used.
char *nyFileSelector(const char *message, const char *directory, const char *file, const char *extension,
                     const char *filter, int style, nyWindowBase *parent, int x, int y);
// Shortcuts for one extension ("ps" or ".ps"): open and save dialogs.
char *nyLoadFileSelector(const char *text, const char *extension, const char *file);
char *nySaveFileSelector(const char *text, const char *extension, const char *file);

#endif
