/* The built-in macro blocks at start-up (their table is core/blocks). */
#ifndef CORE_MACRO_BLOCKS_H
#define CORE_MACRO_BLOCKS_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Built-in macro blocks compiled at build time: a table that ends with a
   null name, linked into executables that carry compiled blocks. */
typedef struct Scheme_Compiled_Block {
  const char *name;
  const unsigned char *bytes;
  long size;
} Scheme_Compiled_Block;
extern const Scheme_Compiled_Block scheme_compiled_macro_blocks[];

/* Evaluates one built-in macro block: its compiled bytes when the
   executable carries them, else its source text (each expression compiled
   and evaluated in env; when scheme_macro_block_capture is set, each
   compiled record is handed to it as well). Returns 0 when the block has
   neither form. */
int scheme_eval_macro_block(const char *name, const char *source, Scheme_Env *env);
extern void (*scheme_macro_block_capture)(const char *name, const char *bytes, long len);

/* Evaluates every block in order and gives its names their "#%" twins. */
void scheme_init_macro_blocks(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
