/* The baked argument area of the executable and its reader. */
#include "runtime/baked_area.h"

/* Unpatched: the "[" marker, blanks, the closing "]". */
extern "C" __attribute__((section(".tolvarg"), used)) const unsigned char tolvin_baked_area[BAKED_AREA_SIZE] = {
    '[', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ']'};

const unsigned char *volatile baked_area = tolvin_baked_area;

int read_baked_args(const unsigned char *area, size_t size, const char **texts, int max_texts) {
  if (size < 3 || area[size - 1] != ']') return -1;
  if (area[0] == '[') return 0;
  /* entries and the 0 length lie between the marker and the closing "]" */
  size_t end = size - 1, pos = 1;
  int count = 0;
  for (;;) {
    if (pos >= end) return -1; /* no 0 length before the end */
    signed char len = (signed char)area[pos];
    if (len == 0) break;
    if (len < 0 || (size_t)len > end - pos - 1) return -1;
    const char *text = (const char *)area + pos + 1;
    for (int i = 0; i < len - 1; i++)
      if (!text[i]) return -1; /* a NUL inside the counted text */
    if (text[len - 1]) return -1;
    if (texts && count < max_texts) texts[count] = text;
    count++;
    pos += 1 + (size_t)len;
  }
  return count;
}
