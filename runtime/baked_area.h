/* The baked argument area: 64 bytes in a PE section of their own (".tolvarg"),
   holding arguments that go before the user's. A patch tool finds the area
   from the section table and rewrites it in place.

   Layout: a marker byte ("[" means no arguments, any other byte means entries
   follow); entries of a signed length byte L (the text and its NUL) and the L
   bytes; a length byte 0; blanks; the last byte is "]". Every length is
   checked against the area: an entry that does not fit, a negative length, a
   text without its NUL at the end, or a missing 0 length makes the area bad. */
#ifndef RUNTIME_BAKED_AREA_H
#define RUNTIME_BAKED_AREA_H

#include <stddef.h>

#define BAKED_AREA_SIZE 64

/* The area the front end reads: this executable's own, through a pointer
   so that the compiler never folds its unpatched contents into the code
   (tests point it at areas of their own). */
extern const unsigned char *volatile baked_area;

/* Reads the entries of an area of `size` bytes: answers their number (0 for
   the "[" marker) and, when texts is not null, stores up to max_texts
   pointers into the area. Answers -1 when the area is bad. */
int read_baked_args(const unsigned char *area, size_t size, const char **texts, int max_texts);

#endif
