/* String and path helpers. */
#include "toolkit/draw/string_utils.h"

#include <ctype.h>
#include <string.h>
#include <time.h>

#include "gc.h"

// Makes collected copies of text and takes apart paths, labels and the time text. New text comes
// from the two nyCopyString forms, except that the one-argument nyLabelToPlainLabel allocates its
// own buffer and lets the other form fill it. The path functions accept both kinds of slash and
// look for a drive letter only when there is no separator.
char *nyCopyString(const char *s, size_t n) {
  char *copy = (char *)GC_alloc_ptrfree(n + 1);
  if (n) memcpy(copy, s, n);
  copy[n] = 0;
  return copy;
}

char *nyCopyString(const char *s) {
  if (!s) s = "";
  return nyCopyString(s, strlen(s));
}

static bool is_separator(char c) { return c == '/' || c == '\\'; }

// The second byte is read only after a letter, so an empty path is never read past its terminator.
static bool has_drive(const char *path) { return isalpha((unsigned char)path[0]) && path[1] == ':'; }

const char *nyFileNameFromPath(const char *path) {
  if (!path) return nullptr;
  const char *after = nullptr;
  for (const char *p = path; *p; p++)
    if (is_separator(*p)) after = p + 1;
  if (after) return after;
  if (has_drive(path)) return path + 2;
  return path;
}

char *nyFileNameFromPath(char *path) { return const_cast<char *>(nyFileNameFromPath(static_cast<const char *>(path))); }

char *nyPathOnly(const char *path) {
  if (!path || !*path) return nullptr;
  const char *last = nullptr;
  for (const char *p = path; *p; p++)
    if (is_separator(*p)) last = p;
  // "dir/sub/a.txt" gives "dir/sub", and "/a.txt" gives "", not null.
  if (last) return nyCopyString(path, (size_t)(last - path));
  if (has_drive(path)) {
    char drive[4] = {path[0], ':', '.', 0};
    return nyCopyString(drive);
  }
  return nullptr;
}

void nyStripExtension(char *name) {
  if (!name) return;
  char *dot = strrchr(name, '.');
  if (dot && dot != name) *dot = 0;
}

char *nyNow() {
  time_t now = time(nullptr);
  const char *text = ctime(&now);
  if (!text) return nyCopyString("");
  size_t n = strlen(text);
  while (n && (text[n - 1] == '\n' || text[n - 1] == '\r')) n--;
  return nyCopyString(text, n);
}

char *nyLabelToPlainLabel(const char *label, char *buffer, size_t size) {
  if (!label) return nullptr;
  if (!buffer || size == 0) return buffer;
  size_t out = 0;
  for (const char *p = label; *p && *p != '\t' && out + 1 < size; p++) {
    // "&Save && E&xit" becomes "Save & Exit"; a single mark at the very end sees the terminator in
    // p[1] and is dropped.
    if (*p == '&') {
      if (p[1] != '&') continue;
      p++;
    }
    buffer[out++] = *p;
  }
  buffer[out] = 0;
  return buffer;
}

char *nyLabelToPlainLabel(const char *label) {
  if (!label) return nullptr;
  size_t size = strlen(label) + 1;
  char *copy = (char *)GC_alloc_ptrfree(size);
  return nyLabelToPlainLabel(label, copy, size);
}
