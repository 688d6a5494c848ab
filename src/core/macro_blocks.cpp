/* The built-in macro blocks at start-up: each block is evaluated from its
   compiled bytes when the executable carries them, else from its source,
   and the names it defines get their "#%" twins. */
#include <string.h>

#include "scheme_value.h"
#include "core/macro_blocks.h"
#include "core/blocks/blocks.h"
#include "core/compile.h"
#include "core/environment.h"
#include "core/eval.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/symbol.h"
#include "io/compiled_code.h"
#include "io/port_primitives.h"
#include "io/read.h"

extern "C" {

/* Only executables built after the blocks were compiled carry the table
   (lumex-stage0, which compiles them, and most tests do not). */
extern const Scheme_Compiled_Block scheme_compiled_macro_blocks[] __attribute__((weak));
void (*scheme_macro_block_capture)(const char *name, const char *bytes, long len);

int scheme_eval_macro_block(const char *name, const char *source, Scheme_Env *env) {
  if (scheme_compiled_macro_blocks) {
    for (const Scheme_Compiled_Block *blk = scheme_compiled_macro_blocks; blk->name; blk++)
      if (!strcmp(blk->name, name)) {
        scheme_eval_compiled_bytes(blk->bytes, blk->size);
        return 1;
      }
  }
  if (!source) return 0;
  Scheme_Object *port = scheme_make_string_input_port(source);
  for (;;) {
    Scheme_Object *expr = scheme_internal_read(port, 0, scheme_current_config());
    if (SCHEME_EOFP(expr)) break;
    Scheme_Object *code = scheme_compile(expr, env, 1);
    if (scheme_macro_block_capture) {
      long n;
      char *bytes = scheme_write_compiled(code, &n);
      scheme_macro_block_capture(name, bytes, n);
    }
    scheme_eval_compiled_multi(code);
  }
  return 1;
}

/* The table comes from src/core/blocks (blocks.list). M: the block defines
   "#%" NAME as a macro, NAME gets the same value and the "#%" twin becomes
   a keyword. P: the block defines NAME, the "#%" twin gets its value as a
   constant keyword. */
void scheme_init_macro_blocks(Scheme_Env *env) {
  for (const Scheme_Macro_Block *blk = scheme_macro_blocks; blk->file; blk++) {
    /* compiled bytes when the executable carries them, else the source */
    if (!scheme_eval_macro_block(blk->file, blk->source, env)) continue;
    for (int k = 0; k < SCHEME_MACRO_BLOCK_MAX_NAMES && blk->names[k]; k++) {
      const char *name = blk->names[k];
      Scheme_Bucket *plain = scheme_global_bucket(scheme_intern_symbol(name), env);
      Scheme_Bucket *hp = scheme_global_bucket(scheme_make_hash_percent_name(name, -1), env);
      if (blk->kind == 'M') {
        SCHEME_BUCKET_FLAGS(hp) |= GLOB_IS_KEYWORD;
        plain->val = hp->val;
      } else {
        hp->val = plain->val;
        SCHEME_BUCKET_FLAGS(hp) |= GLOB_IS_CONST | GLOB_IS_KEYWORD;
      }
    }
    if (!strcmp(blk->file, "04-cond")) scheme_init_cond_override(env);
  }
}

}  // extern "C"
