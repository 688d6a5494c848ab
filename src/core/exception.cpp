/* Exceptions: the fixed hierarchy, scheme_raise_exn, the raise core with
   its guards, the display-and-escape protocol and the exception handler
   parameters. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "core/exception.h"
#include "core/continuation.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/structure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/string.h"
#include "data/symbol.h"

// Builds the table of exception structure types, makes instances of them, and takes a raised value
// to a handler and on to the thread's escape point. scheme_raise_exn formats a message, makes the
// instance and enters do_raise, which runs the current handler inside a dynamic wind. The default
// handler turns the value into text for scheme_display_error_and_escape, which runs the display
// and escape handlers and then jumps to error_buf. Two per-thread states, error_display_state and
// exception_handler_state, tell a nested failure from a first one, so handlers are not re-entered
// without end. scheme_init_exn must have built the table before an instance can be made.
Scheme_Exn_Info *scheme_exn_table;

// Set by make_exn_table. do_raise falls back on it when the thread has no config or the parameter
// slot is empty.
static Scheme_Object *default_exn_handler;

// One row of the hierarchy. parent is an index into the same table, -1 for the root, and
// num_fields counts only the fields the type adds to its parent.
typedef struct Exn_Def {
  const char *name;
  int parent;
  int num_fields;
  const char *fields[2];
} Exn_Def;

/* Index order; every parent comes before its children. */
static const Exn_Def exn_defs[MZEXN_COUNT] = {
    {"exn", -1, 2, {"message", "continuation-marks"}},
    {"exn:user", MZEXN, 0, {}},
    {"exn:variable", MZEXN, 1, {"id"}},
    {"exn:variable:keyword", MZEXN_VARIABLE, 0, {}},
    {"exn:application", MZEXN, 1, {"value"}},
    {"exn:application:arity", MZEXN_APPLICATION, 1, {"expected"}},
    {"exn:application:type", MZEXN_APPLICATION, 1, {"expected"}},
    {"exn:application:mismatch", MZEXN_APPLICATION, 0, {}},
    {"exn:application:divide-by-zero", MZEXN_APPLICATION, 0, {}},
    {"exn:application:continuation", MZEXN_APPLICATION, 0, {}},
    {"exn:else", MZEXN, 0, {}},
    {"exn:struct", MZEXN, 0, {}},
    {"exn:object", MZEXN, 0, {}},
    {"exn:unit", MZEXN, 0, {}},
    {"exn:syntax", MZEXN, 1, {"expr"}},
    {"exn:read", MZEXN, 1, {"port"}},
    {"exn:read:eof", MZEXN_READ, 0, {}},
    {"exn:i/o", MZEXN, 0, {}},
    {"exn:i/o:port", MZEXN_I_O, 1, {"port"}},
    {"exn:i/o:port:read", MZEXN_I_O_PORT, 0, {}},
    {"exn:i/o:port:write", MZEXN_I_O_PORT, 0, {}},
    {"exn:i/o:port:closed", MZEXN_I_O_PORT, 0, {}},
    {"exn:i/o:port:user", MZEXN_I_O_PORT, 0, {}},
    {"exn:i/o:filesystem", MZEXN_I_O, 2, {"pathname", "detail"}},
    {"exn:i/o:tcp", MZEXN_I_O, 0, {}},
    {"exn:thread", MZEXN, 0, {}},
    {"exn:misc", MZEXN, 0, {}},
    {"exn:misc:unsupported", MZEXN_MISC, 0, {}},
    {"exn:misc:user-break", MZEXN_MISC, 1, {"continuation"}},
    {"exn:misc:out-of-memory", MZEXN_MISC, 0, {}},
};

// Sums the new fields along the parent chain up to the root. For exn:i/o:filesystem that is 2 of
// its own, 0 from exn:i/o and 2 from exn, so 4.
static int total_fields(int id) {
  int n = 0;
  for (; id >= 0; id = exn_defs[id].parent) n += exn_defs[id].num_fields;
  return n;
}

// Gives 0 while the table does not exist, so it can be called during early start-up.
int scheme_is_exn(Scheme_Object *v) {
  return scheme_exn_table && scheme_is_struct_instance(scheme_exn_table[MZEXN].type, v);
}

// extra must hold one value for each field after the first two; for a plain exn it is not read.
// The marks slot starts as void, and do_raise replaces it when it is asked to record marks.
Scheme_Object *scheme_make_exn(int exnid, Scheme_Object *message, Scheme_Object **extra) {
  int n = scheme_exn_table[exnid].args;
  Scheme_Object *a[2 + MZEXN_MAXARGS];
  a[0] = message;
  a[1] = scheme_void;
  for (int i = 2; i < n; i++) a[i] = extra[i - 2];
  return scheme_make_struct_instance(scheme_exn_table[exnid].type, n, a);
}

/* ------------------------------------------------------------ output */

static void console_write(const char *s, long len) {
  // A negative length means that the text ends with a null character.
  if (len < 0) len = (long)strlen(s);
  if (scheme_console_output)
    scheme_console_output(s, len);
  else {
    fwrite(s, 1, len, stderr);
    fflush(stderr);
  }
}

/* A message buffer of the size every composed message fits. */
static char *message_buffer(long *size) {
  // The width is clamped to 0..100000 so that the buffer size below stays positive and bounded
  // whatever the parameter holds.
  long w = scheme_get_error_print_width();
  if (w < 0) w = 0;
  if (w > 100000) w = 100000;
  // With a longest symbol of 40 characters and a width of 256 this gives 120 + 512 + 500 = 1132
  // bytes.
  long s = 3 * scheme_longest_symbol_length + 2 * w + 500;
  *size = s;
  return (char *)scheme_malloc_atomic(s);
}

/* ------------------------------------------------------ display and escape */

/* The first pass of display and escape: error-display-handler, then
   error-escape-handler. */
static void show_and_escape(Scheme_Object *str) {
  // May return, either because no escape handler is set or because the handler came back. The
  // caller then finishes the escape itself.
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *h = p->config ? scheme_get_param(p->config, MZCONFIG_ERROR_DISPLAY_HANDLER) : NULL;
  if (h) {
    Scheme_Object *a[1];
    a[0] = str;
    // Runs while error_display_state is 1, so an error inside the display handler takes the nested
    // path of scheme_display_error_and_escape and does not call this handler again.
    scheme_apply(h, 1, a);
  } else {
    console_write(SCHEME_STR_VAL(str), SCHEME_STRLEN_VAL(str));
    console_write("\n", 1);
  }
  // The thread is read again because the handler ran arbitrary code. State 2 makes a later nested
  // error count as a failure to escape, not as a failure to display.
  p = scheme_current_thread;
  p->error_display_state = 2;
  h = p->config ? scheme_get_param(p->config, MZCONFIG_ERROR_ESCAPE_HANDLER) : NULL;
  if (h) {
    scheme_apply(h, 0, NULL);
    console_write("error escape handler did not escape; calling the default error escape handler\n", -1);
  }
}

// Nested calls are sorted out first by error_display_state; only a call in the normal state goes
// on to run the handlers.
void scheme_display_error_and_escape(const char *text, long len) {
  Scheme_Thread *p = scheme_current_thread;
  if (len < 0) len = (long)strlen(text);

  if (p->error_display_state == 5) scheme_longjmp(&p->error_buf, 1);
  // A nested call writes straight to the console. The error_buf it jumps to is the one set further
  // down by the outer call, which then resets the state and leaves through its own saved buffer.
  if (p->error_display_state == 1 || p->error_display_state == 2) {
    console_write(p->error_display_state == 1 ? "error trying to display error: "
                                              : "error trying to escape from error: ",
                  -1);
    console_write(text, len);
    console_write("\n", 1);
    scheme_longjmp(&p->error_buf, 1);
  }

  p->error_display_state = 1;
  Scheme_Object *str = scheme_make_immutable_sized_string(text, len, 1);
  Scheme_Jmp_Buf savebuf;
  // The caller's escape point is kept aside, since error_buf is about to be replaced by a local
  // one.
  scheme_jmpbuf_copy(&savebuf, &p->error_buf);

  // A normal return from show_and_escape and a jump out of a handler both arrive at the next
  // statement. savebuf is not changed after the setjmp, so its contents still hold after a jump.
  if (!scheme_setjmp(&scheme_current_thread->error_buf)) show_and_escape(str);

  p = scheme_current_thread;
  // The state must be back at 0 before leaving, or the next error on this thread would be taken
  // for a nested one.
  p->error_display_state = 0;
  scheme_jmpbuf_copy(&p->error_buf, &savebuf);
  scheme_longjmp(&p->error_buf, 1);
}

/* ------------------------------------------------------------ raise core */

static void eh_pre(void *data) {
  (void)data;
  // do_raise tests this flag to notice a raise made from inside a handler.
  scheme_current_thread->exception_handler_state = 1;
}

// As the post step of the dynamic wind it also runs when the handler escapes, which is how a
// handler normally ends.
static void eh_post(void *data) {
  (void)data;
  scheme_current_thread->exception_handler_state = 0;
}

// data is the two-slot array made in do_raise: the handler, then the raised value, which serves as
// the one-element argument vector.
static Scheme_Object *eh_act(void *data) {
  Scheme_Object **a = (Scheme_Object **)data;
  return scheme_apply_multi(a[0], 1, a + 1);
}

// The order of the tests matters: a failure during error display is handled before one inside an
// exception handler, and only a raise outside both reaches the handler. Each path ends in a jump,
// so control does not come back to the caller.
static void __attribute__((noreturn)) do_raise(Scheme_Object *v, int with_marks) {
  Scheme_Thread *p = scheme_current_thread;
  int is_exn = scheme_is_exn(v);
  Scheme_Object *msg = is_exn ? SCHEME_EXN_MESSAGE(v) : NULL;

  if (p->error_display_state) {
    // This call does not return, so from here on the value is an exception and msg is not null.
    if (!is_exn) scheme_display_error_and_escape("raise called (with non-exception value)", -1);
    if (!SCHEME_STRINGP(msg)) scheme_display_error_and_escape("exception raised [message field is not a string]", -1);
    long size;
    char *buf = message_buffer(&size);
    // %t takes a pointer and an int length, hence the cast. In state 1 the console shows "error
    // trying to display error: exception raised: " and then the message.
    long len = scheme_sprintf(buf, size, "exception raised: %t", SCHEME_STR_VAL(msg), (int)SCHEME_STRLEN_VAL(msg));
    scheme_display_error_and_escape(buf, len);
  }

  if (p->exception_handler_state) {
    long size, len;
    char *buf = message_buffer(&size);
    if (!is_exn) {
      long vlen;
      char *vs = scheme_value_to_error_string(v, 0, &vlen);
      // Raising 5 inside a handler gives "raise called (with non-exception value) by exception
      // handler: 5".
      len = scheme_sprintf(buf, size, "%s by %s: %t", "raise called (with non-exception value)", "exception handler",
                           vs, (int)vlen);
    } else if (SCHEME_STRINGP(msg))
      len = scheme_sprintf(buf, size, "%s by %s: %t", "exception raised", "exception handler", SCHEME_STR_VAL(msg),
                           (int)SCHEME_STRLEN_VAL(msg));
    else
      len = scheme_sprintf(buf, size, "%s by %s: %t", "exception raised", "exception handler",
                           "[exception message field is not a string]", -1);
    scheme_display_error_and_escape(buf, len);
  }

  // Slot 1 is the marks field. A plain raise leaves it alone, so an exception that is raised again
  // keeps the marks it already had.
  if (with_marks && is_exn) scheme_struct_set(v, 1, scheme_current_continuation_marks());

  Scheme_Object *h = p->config ? scheme_get_param(p->config, MZCONFIG_EXN_HANDLER) : NULL;
  if (!h) h = default_exn_handler;
  if (h) {
    Scheme_Object **data = MALLOC_N(Scheme_Object *, 2);
    data[0] = h;
    data[1] = v;
    // Comes back only when the handler returned normally; the flag is then 0 again and the error
    // below is shown in the ordinary way.
    scheme_dynamic_wind(eh_pre, eh_act, eh_post, NULL, data);
  }
  scheme_display_error_and_escape("exception handler did not escape", -1);
}

void scheme_raise(Scheme_Object *v) { do_raise(v, 0); }

void scheme_raise_with_marks(Scheme_Object *exn) { do_raise(exn, 1); }

// The argument list depends on the index: exn:application:type has 4 fields in total, so 2 values
// (value, expected) come before the format. A caller must pass exactly that many, since the format
// is found by position.
void scheme_raise_exn(int exnid, ...) {
  va_list args;
  va_start(args, exnid);
  // An index out of range becomes exn:misc, which has no extra fields, so the first argument after
  // the index is then read as the format.
  if (exnid < 0 || exnid >= MZEXN_COUNT) exnid = MZEXN_MISC;
  Scheme_Object *extra[MZEXN_MAXARGS];
  int c = total_fields(exnid) - 2;
  for (int i = 0; i < c; i++) extra[i] = va_arg(args, Scheme_Object *);
  const char *fmt = va_arg(args, const char *);
  long len;
  char *buf = scheme_prepare_message(&len, fmt, args);
  va_end(args);

  if (!scheme_exn_table) {
    /* Before the hierarchy exists nothing can handle it. */
    console_write(buf, len);
    console_write("\n", 1);
    exit(1);
  }

  Scheme_Object *msg = scheme_make_immutable_sized_string(buf, len, 0);
  do_raise(scheme_make_exn(exnid, msg, extra), 1);
}

/* ------------------------------------------------------------ primitives */

static Scheme_Object *def_exn_handler(int argc, Scheme_Object **argv) {
  (void)argc;
  Scheme_Object *v = argv[0];
  if (scheme_is_exn(v)) {
    Scheme_Object *msg = SCHEME_EXN_MESSAGE(v);
    // Does not return, so the next call is reached only when the message is not a string.
    if (SCHEME_STRINGP(msg)) scheme_display_error_and_escape(SCHEME_STR_VAL(msg), SCHEME_STRLEN_VAL(msg));
    scheme_display_error_and_escape("exception raised [message field is not a string]", -1);
  }
  long size, vlen;
  char *buf = message_buffer(&size);
  char *vs = scheme_value_to_error_string(v, 0, &vlen);
  // An uncaught raise of 5 reads "uncaught exception: 5".
  long len = scheme_sprintf(buf, size, "uncaught exception: %t", vs, (int)vlen);
  scheme_display_error_and_escape(buf, len);
}

// Goes in without recording marks, so the value reaches the handler unchanged.
static Scheme_Object *raise_prim(int argc, Scheme_Object **argv) {
  (void)argc;
  scheme_raise(argv[0]);
}

// This is the slot do_raise reads; the procedure in it is applied to one argument, the raised
// value.
static Scheme_Object *current_exn_handler(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-exception-handler", scheme_make_integer(MZCONFIG_EXN_HANDLER), argc, argv, 1,
                                  NULL, NULL, 0);
}

static Scheme_Object *initial_exn_handler(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("initial-exception-handler", scheme_make_integer(MZCONFIG_INIT_EXN_HANDLER), argc,
                                  argv, 1, NULL, NULL, 0);
}

// Needs default_exn_handler, so make_exn_table must have run first.
void scheme_init_exception_handler(Scheme_Config *c) {
  scheme_set_param(c, MZCONFIG_EXN_HANDLER, default_exn_handler);
  scheme_set_param(c, MZCONFIG_INIT_EXN_HANDLER, default_exn_handler);
}

static void make_exn_table(void) {
  REGISTER_SO(scheme_exn_table);
  REGISTER_SO(default_exn_handler);
  Scheme_Exn_Info *t = (Scheme_Exn_Info *)scheme_malloc(sizeof(Scheme_Exn_Info) * MZEXN_COUNT);
  // Published before the loop so that the registered root keeps the block, and the types stored in
  // it, alive through the allocations that follow.
  scheme_exn_table = t;
  for (int i = 0; i < MZEXN_COUNT; i++) {
    const Exn_Def *d = &exn_defs[i];
    // Already filled in, because parents come earlier in exn_defs.
    Scheme_Object *parent = d->parent >= 0 ? t[d->parent].type : NULL;
    t[i].args = total_fields(i);
    t[i].type = scheme_make_struct_type_from_string(d->name, parent, d->num_fields);
    // NO_SET leaves out setters. exn:read, with one new field, gets four names: type, constructor,
    // predicate and one accessor.
    t[i].names = scheme_make_struct_names_from_array(d->name, d->num_fields, (const char **)d->fields,
                                                     SCHEME_STRUCT_NO_SET, &t[i].count);
    // Made with the same count and flag as the names, because scheme_init_exn binds names[j] to
    // values[j] by index.
    t[i].values = scheme_make_struct_values(t[i].type, t[i].names, t[i].count, SCHEME_STRUCT_NO_SET);
  }
  default_exn_handler = scheme_make_primitive_with_arity(def_exn_handler, "default-exception-handler", 1, 1);
}

static const Scheme_Primitive_Def exception_prims[] = {
    SCHEME_PARAMETER_DEF("current-exception-handler", current_exn_handler, MZCONFIG_EXN_HANDLER),
    SCHEME_PARAMETER_DEF("initial-exception-handler", initial_exn_handler, MZCONFIG_INIT_EXN_HANDLER),
    {"raise", raise_prim, 1, 1},
};

void scheme_init_exn(Scheme_Env *env) {
  // Taken before the table is built, since the test would fail afterwards. Later calls only add
  // the bindings to another environment and leave the handler parameters as they are.
  int first = !scheme_exn_table;
  if (first) make_exn_table();

  for (int i = 0; i < MZEXN_COUNT; i++)
    for (int j = 0; j < scheme_exn_table[i].count; j++)
      scheme_add_global_constant_symbol(scheme_exn_table[i].names[j], scheme_exn_table[i].values[j], env);

  scheme_add_primitives(exception_prims, env);

  if (first && scheme_current_thread && scheme_current_thread->config)
    scheme_init_exception_handler(scheme_current_thread->config);
}
