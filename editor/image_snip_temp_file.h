/* The temporary files through which image snips pass embedded pictures
   to the bitmap writers and readers. Each file is created exclusively
   (CREATE_NEW) under a name drawn from the system's strong random source,
   so a file that someone else made under a guessed name is never written,
   read or deleted; the maker removes it when the transfer is over. */
#ifndef EDITOR_IMAGE_SNIP_TEMP_FILE_H
#define EDITOR_IMAGE_SNIP_TEMP_FILE_H

#include <windows.h>

#include <stddef.h>

/* Creates a new empty file in the temporary directory named prefix, 16
   random hexadecimal digits and ".tmp"; a name that exists already is
   never opened: another name is drawn (a few times). Writes the path into
   name (MAX_PATH bytes) and answers the handle, open for reading and
   writing; INVALID_HANDLE_VALUE when no file was made (name is then ""). */
HANDLE nyCreateImageTempFile(const char *prefix, char *name);

/* Fills n bytes from the random source; false when it fails. The source
   is the system's (BCryptGenRandom); tests may put their own in its
   place and restore it with null. */
using nyRandomSource = bool (*)(void *bytes, size_t n);
void nySetImageTempRandomSource(nyRandomSource source);

#endif
