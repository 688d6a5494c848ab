/* The read-eval-print hooks: current-print and current-prompt-read with
   their default handlers, and the native entry to the loop procedure. */
#include "scheme_value.h"
#include "core/repl.h"
#include "core/environment.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/symbol.h"
#include "io/port.h"
#include "io/print.h"
#include "io/read.h"

// Supplies the print and prompt steps of the interactive loop as default parameter values, and
// enters the loop, which is itself a Scheme procedure. The two default handlers are made on first
// request and then shared through these statics. scheme_init_repl_hooks has to run after the loop
// procedure is defined and before the loop is entered; until then entering it just returns void.
static Scheme_Object *default_print_handler_prim, *default_prompt_read_prim;

static Scheme_Object *default_print_handler(int argc, Scheme_Object **argv) {
  // A void result prints nothing at all, not even the newline.
  if (SCHEME_VOIDP(argv[0])) return scheme_void;
  Scheme_Object *port = scheme_current_param(MZCONFIG_OUTPUT_PORT);
  // A `#%print` in the current namespace wins, then the built-in `print`; plain scheme_write is
  // the fallback when neither is found.
  Scheme_Object *print = scheme_lookup_global(scheme_intern_symbol("#%print"), scheme_current_namespace());
  if (!print && scheme_builtin_env) print = scheme_lookup_global(scheme_intern_symbol("print"), scheme_builtin_env);
  if (print) {
    Scheme_Object *a[2] = {argv[0], port};
    scheme_apply_multi(print, 2, a);
  } else
    scheme_write(argv[0], port);
  scheme_write_string("\n", 1, port);
  return scheme_void;
}

static Scheme_Object *default_prompt_read_handler(int argc, Scheme_Object **argv) {
  Scheme_Object *out = scheme_current_param(MZCONFIG_OUTPUT_PORT);
  scheme_write_string("> ", 2, out);
  // The prompt has no newline, so it is flushed before the read can block.
  scheme_flush_output_port(out);
  return scheme_read(scheme_current_param(MZCONFIG_INPUT_PORT));
}

Scheme_Object *scheme_default_print_handler(void) {
  if (!default_print_handler_prim) {
    // The static is registered as a root before it is filled, so the collector keeps the handler
    // alive.
    REGISTER_SO(default_print_handler_prim);
    default_print_handler_prim = scheme_make_primitive_with_arity(default_print_handler, "default-print-handler", 1, 1);
  }
  return default_print_handler_prim;
}

Scheme_Object *scheme_default_prompt_read_handler(void) {
  if (!default_prompt_read_prim) {
    REGISTER_SO(default_prompt_read_prim);
    default_prompt_read_prim =
        scheme_make_primitive_with_arity(default_prompt_read_handler, "default-prompt-read-handler", 0, 0);
  }
  return default_prompt_read_prim;
}

static Scheme_Object *current_print(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-print", scheme_make_integer(MZCONFIG_PRINT_HANDLER), argc, argv, 1, NULL,
                                  NULL, 0);
}

static Scheme_Object *current_prompt_read(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-prompt-read", scheme_make_integer(MZCONFIG_PROMPT_READ_HANDLER), argc, argv,
                                  0, NULL, NULL, 0);
}

/* ------------------------------------------------------------ loop entry */

void scheme_init_repl_hooks(void) {
  REGISTER_SO(scheme_read_eval_print_loop_proc);
  scheme_read_eval_print_loop_proc =
      scheme_lookup_global(scheme_intern_symbol("#%read-eval-print-loop"), scheme_builtin_env);
}

Scheme_Object *scheme_read_eval_print_loop(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf save;
  Scheme_Object *volatile v;
  if (!scheme_read_eval_print_loop_proc) return scheme_void;
  // The loop installs its own escape target, so the caller's is saved first and can be put back
  // afterwards.
  scheme_jmpbuf_copy(&save, &p->error_buf);
  // An escape lands here with a nonzero result. v is volatile so that its value is dependable
  // around the jump.
  if (scheme_setjmp(&p->error_buf))
    v = scheme_make_integer(0); /* the word 1 */
  else
    v = scheme_apply_multi(scheme_read_eval_print_loop_proc, 0, NULL);
  // Normal return and escape both pass through here, so the caller's target is restored either
  // way.
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &save);
  return v;
}

static const Scheme_Primitive_Def repl_prims[] = {
    SCHEME_PARAMETER_DEF("current-print", current_print, MZCONFIG_PRINT_HANDLER),
    SCHEME_PARAMETER_DEF("current-prompt-read", current_prompt_read, MZCONFIG_PROMPT_READ_HANDLER),
};

void scheme_init_repl(Scheme_Env *env) { scheme_add_primitives(repl_prims, env); }
