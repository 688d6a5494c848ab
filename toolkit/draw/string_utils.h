/* Strings and paths shared by the toolkit, the editor engine and the
   bindings: collected copies, file-name and directory parts, extensions,
   the time text and the removal of mnemonic marks from labels.

   Every function that makes text hands out a fresh collected copy or
   writes a caller's buffer within the size it is given; none returns a
   pointer into shared storage. */
#ifndef TOOLKIT_DRAW_STRING_UTILS_H
#define TOOLKIT_DRAW_STRING_UTILS_H

#include <stddef.h>

/* A collected copy with its terminator; null is copied as "". */
char *nyCopyString(const char *s);
/* A collected copy of the first n bytes, terminated. */
char *nyCopyString(const char *s, size_t n);

/* The text after the last "/" or "\", else after a leading drive letter
   and colon, else the whole path; points into the argument. Null for null. */
const char *nyFileNameFromPath(const char *path);
char *nyFileNameFromPath(char *path);

/* A fresh copy of the directory part: the path cut at its last "/" or "\"
   (the separator removed); with none, "X:." for a path that starts with a
   drive letter and a colon, else null. Null for null or "". */
char *nyPathOnly(const char *path);

/* Cuts the text in place at its last ".", unless that is its first byte. */
void nyStripExtension(char *name);

/* The local time in the runtime library's ctime form without its line
   end, as a fresh copy. */
char *nyNow();

/* The label without mnemonic marks: each "&" dropped, "&&" kept as one
   "&", cut at the first tab. Written into buffer (at most size - 1 bytes,
   always terminated) and returning it; null for a null label. */
char *nyLabelToPlainLabel(const char *label, char *buffer, size_t size);
/* The same into a fresh copy. */
char *nyLabelToPlainLabel(const char *label);

#endif
