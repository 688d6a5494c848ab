/* The read-eval-print hooks: the print and prompt-read handlers and the
   entry to the loop procedure of the built-in blocks. */
#ifndef CORE_REPL_H
#define CORE_REPL_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The shared default handlers, for the first parameterization. */
Scheme_Object *scheme_default_print_handler(void);
Scheme_Object *scheme_default_prompt_read_handler(void);

/* Finds `#%read-eval-print-loop` once the built-in blocks are in. */
void scheme_init_repl_hooks(void);
/* Runs the loop; an escape ends it with the word 1. */
Scheme_Object *scheme_read_eval_print_loop(void);

void scheme_init_repl(Scheme_Env *env); /* current-print, current-prompt-read */

#ifdef __cplusplus
}
#endif

#endif
