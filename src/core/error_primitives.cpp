/* Error primitives (error, raise-syntax-error, raise-type-error,
   raise-mismatch-error), the error and exit handler parameters, their
   default handlers, and exit. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "core/error_primitives.h"
#include "core/continuation.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/string.h"
#include "io/format.h"
#include "io/port.h"
#include "io/port_primitives.h"
#include "io/print.h"

// While this is NULL, exiting goes through end_process. When a hook is set and returns, the exit
// call returns void and the program carries on.
void (*scheme_exit)(int status);
// Set by the default exit handler before the hook runs, so the hook and later code can read it.
// The path in exit_prim that has no handler leaves it alone.
int scheme_exit_status;

Scheme_Object *scheme_default_exit_handler;
Scheme_Object *scheme_default_error_escape_handler;

static void flush_outputs(void *) { scheme_flush_orig_outputs(); }

/* What is still buffered for the standard outputs is written before the
   process ends: a write that fails there (an output closed or gone) is
   reported like any error, and a status of 0 becomes 1. */
static void end_process(int status) {
  // Only a status of 0 is replaced after a failed flush: a status of 3 stays 3, so the program's
  // own failure code is not lost.
  if (!scheme_run_guarded(flush_outputs, nullptr) && status == 0) status = 1;
  fflush(NULL);
  exit(status);
}

/* ------------------------------------------------------------------ error */

/* The format text argv[1] filled with argv[2..] by the format engine, its
   errors named "error". */
static char *format_message(int argc, Scheme_Object **argv, long *len) {
  // The text is collected in a string port, so its length has no fixed bound, unlike messages
  // composed in the error buffer.
  Scheme_Object *port = scheme_make_string_output_port();
  scheme_do_format("error", port, SCHEME_STR_VAL(argv[1]), SCHEME_STRLEN_VAL(argv[1]), 1, 2, argc, argv);
  return scheme_get_string_output(port, len);
}

// Three call shapes are told apart by the first argument. A lone symbol foo gives "error: foo";
// foo with "bad ~a" and 5 gives "foo: bad 5"; a string "bad" followed by 5 and "x" gives bad 5
// "x".
static Scheme_Object *error_prim(int argc, Scheme_Object **argv) {
  Scheme_Object *first = argv[0];
  const char *text;
  long len;

  if (SCHEME_SYMBOLP(first)) {
    if (argc == 1) {
      // Eight extra bytes: seven for "error: " and one for the NUL.
      char *b = (char *)scheme_malloc_atomic(SCHEME_SYM_LEN(first) + 8);
      memcpy(b, "error: ", 7);
      memcpy(b + 7, SCHEME_SYM_VAL(first), SCHEME_SYM_LEN(first));
      len = SCHEME_SYM_LEN(first) + 7;
      b[len] = 0;
      text = b;
    } else {
      if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type("error", "string", 1, argc, argv);
      long flen;
      // Formatting comes before the allocation because its length decides the size: the name, two
      // characters for ": ", the text and the NUL.
      char *f = format_message(argc, argv, &flen);
      long slen = SCHEME_SYM_LEN(first);
      char *b = (char *)scheme_malloc_atomic(slen + flen + 3);
      memcpy(b, SCHEME_SYM_VAL(first), slen);
      memcpy(b + slen, ": ", 2);
      memcpy(b + slen + 2, f, flen);
      len = slen + 2 + flen;
      b[len] = 0;
      text = b;
    }
  } else if (SCHEME_STRINGP(first)) {
    Scheme_Object *port = scheme_make_string_output_port();
    // The leading string is displayed, without quotes, while the values after it are written, so
    // strings among them keep their quotes.
    scheme_display(first, port);
    for (int i = 1; i < argc; i++) {
      scheme_write_string(" ", 1, port);
      scheme_write(argv[i], port);
    }
    text = scheme_get_string_output(port, &len);
  } else
    scheme_raise_wrong_type("error", "string or symbol", 0, argc, argv);

  // The message is used as it stands and does not pass through the formatter of error.cpp, so
  // percent signs in it are kept and the print width does not cut it.
  Scheme_Object *msg = scheme_make_immutable_sized_string(text, len, 0);
  scheme_raise_with_marks(scheme_make_exn(MZEXN_USER, msg, NULL));
}

static Scheme_Object *raise_syntax_error(int argc, Scheme_Object **argv) {
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type("raise-syntax-error", "symbol", 0, argc, argv);
  if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type("raise-syntax-error", "string", 1, argc, argv);
  Scheme_Object *form = argc > 2 ? argv[2] : NULL;
  Scheme_Object *sub = argc > 3 ? argv[3] : NULL;
  // The third Scheme argument is the whole form and the fourth the part at fault, so they are
  // passed in swapped order. The result reads "name: message at: part in: form", or ends in "in:
  // form" when no part is given.
  scheme_raise_bad_syntax(SCHEME_SYM_VAL(argv[0]), sub, form, "%t", SCHEME_STR_VAL(argv[1]),
                          (int)SCHEME_STRLEN_VAL(argv[1]));
}

static Scheme_Object *raise_type_error(int argc, Scheme_Object **argv) {
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type("raise-type-error", "symbol", 0, argc, argv);
  if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type("raise-type-error", "string", 1, argc, argv);
  // argv + 2 serves as an array of one with the index -1, so the message names no argument
  // position: "name: expects argument of type <expected>; given value".
  scheme_raise_wrong_type(SCHEME_SYM_VAL(argv[0]), SCHEME_STR_VAL(argv[1]), -1, 1, argv + 2);
}

static Scheme_Object *raise_mismatch_error(int argc, Scheme_Object **argv) {
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type("raise-mismatch-error", "symbol", 0, argc, argv);
  if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type("raise-mismatch-error", "string", 1, argc, argv);
  // The value is printed directly after the message string, so the Scheme caller supplies any
  // space between them.
  scheme_raise_arg_mismatch(SCHEME_SYM_VAL(argv[0]), SCHEME_STR_VAL(argv[1]), argv[2]);
}

/* ------------------------------------------------------------------- exit */

static Scheme_Object *exit_prim(int argc, Scheme_Object **argv) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *h = p->config ? scheme_get_param(p->config, MZCONFIG_EXIT_HANDLER) : NULL;
  // Without an argument the exit value is 0.
  Scheme_Object *v = argc ? argv[0] : scheme_make_integer(0);
  if (h) {
    // A handler is allowed to return, in which case exit simply returns void to its caller.
    scheme_apply_multi(h, 1, &v);
    return scheme_void;
  }
  // Reached only when no handler is set. Any fixnum is then passed on, without the range of 1 to
  // 255 that def_exit_handler applies, and other values count as 0.
  int status = SCHEME_INTP(v) ? (int)SCHEME_INT_VAL(v) : 0;
  if (scheme_exit) {
    scheme_exit(status);
    return scheme_void;
  }
  end_process(status);
  return scheme_void;
}

static Scheme_Object *def_exit_handler(int argc, Scheme_Object **argv) {
  (void)argc;
  Scheme_Object *v = argv[0];
  int status = 0;
  // Only fixnums from 1 to 255 are kept as the status: 3 gives 3, while 256, -1 and #t give 0.
  if (SCHEME_INTP(v) && SCHEME_INT_VAL(v) >= 1 && SCHEME_INT_VAL(v) <= 255) status = (int)SCHEME_INT_VAL(v);
  scheme_exit_status = status;
  if (scheme_exit) {
    scheme_exit(status);
    return scheme_void;
  }
  end_process(status);
  return scheme_void;
}

/* ------------------------------------------------------- display, escape */

static Scheme_Object *def_error_display_handler(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("default-error-display-handler", "string", 0, argc, argv);
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *port = p->config ? scheme_get_param(p->config, MZCONFIG_ERROR_PORT) : NULL;
  // Before a configuration or error port exists, the text goes to stderr and is flushed at once.
  if (port) {
    scheme_write_string(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), port);
    scheme_write_string("\n", 1, port);
  } else {
    fwrite(SCHEME_STR_VAL(argv[0]), 1, SCHEME_STRLEN_VAL(argv[0]), stderr);
    fputc('\n', stderr);
    fflush(stderr);
  }
  return scheme_void;
}

static Scheme_Object *def_error_escape_handler(int argc, Scheme_Object **argv) {
  (void)argc;
  (void)argv;
  // This error_buf is the thread's jump buffer, not the message buffer of error.cpp. It must have
  // been set by a setjmp whose frame is still active; control resumes there with the value 1, and
  // nothing is returned to the caller.
  scheme_longjmp(&scheme_current_thread->error_buf, 1);
}

// Each call makes a new primitive, unlike the exit and escape handlers, which are created once and
// shared by all configurations.
Scheme_Object *scheme_make_default_error_display_handler(void) {
  return scheme_make_collected_primitive_with_arity(def_error_display_handler, "default-error-display-handler", 1, 1);
}

static void make_shared_handlers(void) {
  // The exit handler doubles as the mark that both handlers exist. Each initialiser calls this
  // first, so they may run in any order and more than once.
  if (scheme_default_exit_handler) return;
  // The statics become collector roots before objects are stored in them, so that the handlers are
  // not collected while only these variables hold them.
  REGISTER_SO(scheme_default_exit_handler);
  REGISTER_SO(scheme_default_error_escape_handler);
  scheme_default_exit_handler = scheme_make_primitive_with_arity(def_exit_handler, "default-exit-handler", 1, 1);
  scheme_default_error_escape_handler =
      scheme_make_primitive_with_arity(def_error_escape_handler, "default-error-escape-handler", 0, 0);
}

void scheme_init_error_escape_proc(Scheme_Thread *p) {
  make_shared_handlers();
  // Without a thread or configuration the shared handlers are still created; they are just not
  // installed.
  if (p && p->config) scheme_set_param(p->config, MZCONFIG_ERROR_ESCAPE_HANDLER, scheme_default_error_escape_handler);
}

// The configuration must exist: it is used without a test, and scheme_init_error_config checks it
// beforehand.
void scheme_init_error_handlers(Scheme_Config *c) {
  make_shared_handlers();
  scheme_set_param(c, MZCONFIG_EXIT_HANDLER, scheme_default_exit_handler);
  scheme_set_param(c, MZCONFIG_ERROR_DISPLAY_HANDLER, scheme_make_default_error_display_handler());
}

/* ------------------------------------------------------------ parameters */

static Scheme_Object *error_display_handler(int argc, Scheme_Object **argv) {
  // The 1 after argv corresponds to the single argument that the default display handler takes;
  // likewise the value printer has 2, the exit handler 1 and the escape handler 0.
  return scheme_parameter_get_set("error-display-handler", scheme_make_integer(MZCONFIG_ERROR_DISPLAY_HANDLER), argc,
                                  argv, 1, NULL, NULL, 0);
}

static Scheme_Object *error_value_string_handler(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("error-value->string-handler",
                                  scheme_make_integer(MZCONFIG_ERROR_PRINT_VALUE_HANDLER), argc, argv, 2, NULL, NULL,
                                  0);
}

static Scheme_Object *exit_handler(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("exit-handler", scheme_make_integer(MZCONFIG_EXIT_HANDLER), argc, argv, 1, NULL, NULL,
                                  0);
}

static Scheme_Object *check_exact_integer(int argc, Scheme_Object **argv) {
  (void)argc;
  // Returning the value accepts it and NULL rejects it. Bignums are accepted too;
  // scheme_get_error_print_width later reads them as a width of 10000.
  return SCHEME_EXACT_INTEGERP(argv[0]) ? argv[0] : NULL;
}

static Scheme_Object *error_print_width(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("error-print-width", scheme_make_integer(MZCONFIG_ERROR_PRINT_WIDTH), argc, argv,
                                  SCHEME_PARAM_USE_CHECK, check_exact_integer, "integer greater than three", 0);
}

static Scheme_Object *error_escape_handler(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("error-escape-handler", scheme_make_integer(MZCONFIG_ERROR_ESCAPE_HANDLER), argc,
                                  argv, 0, NULL, NULL, 0);
}

// The numbers are the least and greatest argument counts, with -1 for no upper limit. The
// functions rely on them when they read argv without testing argc: raise-type-error, for example,
// uses argv[2] because its row demands exactly 3.
static const Scheme_Primitive_Def error_primitives_prims[] = {
    {"error", error_prim, 1, -1},
    {"raise-syntax-error", raise_syntax_error, 2, 4},
    {"raise-type-error", raise_type_error, 3, 3},
    {"raise-mismatch-error", raise_mismatch_error, 3, 3},
    SCHEME_PARAMETER_DEF("error-display-handler", error_display_handler, MZCONFIG_ERROR_DISPLAY_HANDLER),
    SCHEME_PARAMETER_DEF("error-value->string-handler", error_value_string_handler, MZCONFIG_ERROR_PRINT_VALUE_HANDLER),
    SCHEME_PARAMETER_DEF("exit-handler", exit_handler, MZCONFIG_EXIT_HANDLER),
    SCHEME_PARAMETER_DEF("error-print-width", error_print_width, MZCONFIG_ERROR_PRINT_WIDTH),
    SCHEME_PARAMETER_DEF("error-escape-handler", error_escape_handler, MZCONFIG_ERROR_ESCAPE_HANDLER),
    {"exit", exit_prim, 0, 1},
};

void scheme_init_error_fun(Scheme_Env *env) {
  make_shared_handlers();
  scheme_add_primitives(error_primitives_prims, env);
}
