/* The table of the built-in macro blocks, generated from blocks.list and
   the block sources by embed.cmake, in evaluation order; it ends with a
   null file name. */
#ifndef CORE_BLOCKS_BLOCKS_H
#define CORE_BLOCKS_BLOCKS_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SCHEME_MACRO_BLOCK_MAX_NAMES 6

typedef struct Scheme_Macro_Block {
  const char *file;
  char kind; /* 'M' or 'P' */
  const char *names[SCHEME_MACRO_BLOCK_MAX_NAMES];
  const char *source;
} Scheme_Macro_Block;

extern const Scheme_Macro_Block scheme_macro_blocks[];

#ifdef __cplusplus
}
#endif

#endif
