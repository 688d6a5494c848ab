/* load: the front that fixes the load-relative directory, the default load
   handler that reads and evaluates a file, and the load parameters. */
#include <string.h>

#include "scheme_value.h"
#include "io/load.h"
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
#include "data/symbol.h"
#include "io/file.h"
#include "io/file_port.h"
#include "io/path.h"
#include "io/port.h"
#include "io/read.h"

extern "C" {
// Runs a source file form by form and sets the defaults of the parameters that steer this. A call
// goes from load_prim through scheme_load_through_handler, which binds the load directory around
// the handler, to default_load_handler, which opens the port and has load_run_act read and
// evaluate until end of file. Both stages use a dynamic wind, so the directory is restored and the
// port closed on an error too. init_statics must run before the handler or the kind symbols are
// used, and both init functions call it first.
Scheme_Object *scheme_default_load_handler;
}

namespace {

// Filled by init_statics and compared by pointer in compiled_kind_check; all_symbol is also the
// default kind.
Scheme_Object *all_symbol, *non_elaboration_symbol, *none_symbol;

/* ------------------------------------------------------------------ load */

struct Load_Dir {
  // An immutable string that ends in a separator, or #f when the path has no base.
  Scheme_Object *dir;
  // Written by load_dir_pre and put back by load_dir_post.
  Scheme_Object *saved;
  Scheme_Object *path;
  // Fixed before the wind starts, so the pre and post steps change the same parameterization even
  // if another one is current when they run.
  Scheme_Config *config;
  int handler_slot;
  Scheme_Object *default_handler;
};

void load_dir_pre(void *data) {
  Load_Dir *l = (Load_Dir *)data;
  l->saved = scheme_get_param(l->config, MZCONFIG_LOAD_DIRECTORY);
  scheme_set_param(l->config, MZCONFIG_LOAD_DIRECTORY, l->dir);
}

// The handler is looked up here, in the parameterization current at the call and not in l->config.
// A null slot means that no handler was set. Multiple results pass through unchanged.
Scheme_Object *load_dir_act(void *data) {
  Load_Dir *l = (Load_Dir *)data;
  Scheme_Object *handler = scheme_get_param(scheme_current_config(), l->handler_slot);
  if (!handler) handler = l->default_handler;
  return scheme_apply_multi(handler, 1, &l->path);
}

void load_dir_post(void *data) {
  Load_Dir *l = (Load_Dir *)data;
  scheme_set_param(l->config, MZCONFIG_LOAD_DIRECTORY, l->saved);
}

}  // namespace

/* Applies the handler in parameter slot handler_slot (default_handler when
   unset) to the expanded path, with current-load-relative-directory set to
   the path's directory for the call and restored on every exit. */
Scheme_Object *scheme_load_through_handler(const char *name, int argc, Scheme_Object **argv, int handler_slot,
                                           Scheme_Object *default_handler) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type(name, "string", 0, argc, argv);
  // Expansion completes the path and rejects null characters, so strlen below measures the whole
  // name.
  char *filename = scheme_expand_filename(SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), name, nullptr);
  Scheme_Object *base;
  int isdir;
  scheme_split_pathname(filename, (long)strlen(filename), &base, &isdir);
  Load_Dir *l = MALLOC_ONE(Load_Dir);
  // For "c:\a\b.ss" the base is "c:\a\". A path that is only a root has no string base and gives
  // #f.
  l->dir = SCHEME_STRINGP(base) ? scheme_make_immutable_sized_string(SCHEME_STR_VAL(base), SCHEME_STRLEN_VAL(base), 1)
                                : scheme_false;
  l->path = scheme_make_string(filename);
  l->config = scheme_current_config();
  l->handler_slot = handler_slot;
  l->default_handler = default_handler;
  return scheme_dynamic_wind(load_dir_pre, load_dir_act, load_dir_post, nullptr, l);
}

namespace {

Scheme_Object *load_prim(int argc, Scheme_Object **argv) {
  return scheme_load_through_handler("load", argc, argv, MZCONFIG_LOAD_HANDLER, scheme_default_load_handler);
}

/* ------------------------------------------------------ the load handler */

struct Load_Run {
  Scheme_Object *port;
  Scheme_Config *config; /* reader flags from the caller's parameterization */
};

/* A first "#!" line is skipped, with each following line while the one
   just skipped ends in a backslash. */
void skip_script_header(Scheme_Object *port) {
  int c = scheme_get_port_char(port);
  if (c != '#') {
    scheme_unget_port_char(c, port);
    return;
  }
  int c2 = scheme_get_port_char(port);
  if (c2 != '!') {
    scheme_unget_port_char(c2, port);
    // Characters go back in reverse order of reading. For "#t" the "t" is returned first and then
    // "#", so the reader meets "#t" again.
    scheme_unget_port_char('#', port);
    return;
  }
  for (;;) {
    // Reset for each line, so an empty line ends the header.
    int last = 0;
    for (;;) {
      c = scheme_get_port_char(port);
      if (c < 0) return;
      if (c == '\r' || c == '\n') break;
      last = c;
    }
    // A CR LF pair counts as one line end; the character after a lone CR is put back.
    if (c == '\r') {
      int n = scheme_get_port_char(port);
      if (n != '\n') scheme_unget_port_char(n, port);
    }
    // With "#!/bin/sh\" and then "exec x", the first line ends in a backslash, so the second is
    // skipped too; that one ends in "x", and reading starts on the third.
    if (last != '\\') return;
  }
}

// Each form is evaluated before the next is read, so a form can change the eval handler or
// namespace used for those after it. The reader flags stay those of r->config. A file without
// forms gives void.
Scheme_Object *load_run_act(void *data) {
  Load_Run *r = (Load_Run *)data;
  Scheme_Object *last = scheme_void;
  Scheme_Object **vals = nullptr;
  long count = 0;
  for (;;) {
    Scheme_Object *datum = scheme_internal_read(r->port, 1, r->config);
    if (SCHEME_EOFP(datum)) break;
    Scheme_Object *eval = scheme_current_param(MZCONFIG_EVAL_HANDLER);
    Scheme_Object *v =
        eval ? scheme_apply_multi(eval, 1, &datum) : scheme_eval_multi(datum, scheme_current_namespace());
    if (v == SCHEME_MULTIPLE_VALUES) {
      /* The values buffer is reused by the next evaluation. */
      Scheme_Thread *p = scheme_current_thread;
      count = SCHEME_MULTIPLE_COUNT(p);
      // At least one slot is allocated, so vals is non-null even for zero values. Below, a
      // non-null vals is what marks a multiple result.
      vals = MALLOC_N(Scheme_Object *, count > 0 ? count : 1);
      memcpy(vals, SCHEME_MULTIPLE_ARRAY(p), count * sizeof(Scheme_Object *));
    } else {
      // Forgets the values of an earlier form. After (values 1 2) and then 5, vals is null and
      // last is 5, so the load returns 5.
      vals = nullptr;
      last = v;
    }
  }
  if (vals) return scheme_return_values(vals, (int)count);
  return last;
}

// Post step of the wind, so the port is closed after the last form and also when a form escapes.
void load_run_post(void *data) { scheme_close_input_port(((Load_Run *)data)->port); }

Scheme_Object *default_load_handler(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("default-load-handler", "string", 0, argc, argv);
  Load_Run *r = MALLOC_ONE(Load_Run);
  r->config = scheme_current_config();
  r->port = scheme_open_input_file("default-load-handler", 1, 1, argv);
  // Comes before the header is skipped, so that the skipped lines are counted in later source
  // positions.
  scheme_count_port_lines(r->port);
  skip_script_header(r->port);
  return scheme_dynamic_wind(nullptr, load_run_act, load_run_post, nullptr, r);
}

/* ------------------------------------------------------------ parameters */

Scheme_Object *current_load(int argc, Scheme_Object **argv) {
  // The arity of 1 matches load_dir_act, which applies the handler to the path alone.
  return scheme_parameter_get_set("current-load", scheme_make_integer(MZCONFIG_LOAD_HANDLER), argc, argv, 1, nullptr,
                                  nullptr, 0);
}

// Gives the value to store, or null for a value of the wrong type. Null characters are refused
// first, because the later steps and messages treat the text as a C string.
Scheme_Object *load_dir_check(int, Scheme_Object **argv) {
  Scheme_Object *v = argv[0];
  if (SCHEME_FALSEP(v)) return scheme_false;
  if (!SCHEME_STRINGP(v)) return nullptr;
  const char *s = SCHEME_STR_VAL(v);
  long len = SCHEME_STRLEN_VAL(v);
  if (scheme_path_has_null(s, len)) scheme_null_path_error("current-load-relative-directory", v, "");
  // Neither "a\b" nor "\a" is accepted, since both depend on a current directory or drive.
  if (!scheme_is_complete_path(s, len))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, v, scheme_ill_formed_path_symbol,
                     "current-load-relative-directory: not a complete path: \"%q\"", s);
  char *e = scheme_expand_filename(s, (int)len, "current-load-relative-directory", nullptr);
  if (!scheme_directory_exists(e))
    scheme_raise_exn(MZEXN_I_O_FILESYSTEM, v, scheme_false,
                     "current-load-relative-directory: directory not found or not a directory: \"%q\"", e);
  // The expanded text served the directory test; what is stored is an immutable string with the
  // text as given.
  return scheme_make_immutable_sized_string(s, len, 1);
}

Scheme_Object *current_load_directory(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-load-relative-directory", scheme_make_integer(MZCONFIG_LOAD_DIRECTORY), argc,
                                  argv, -1, load_dir_check, "string or #f", 1);
}

// Interned symbols make pointer comparison enough; null refuses any other value.
Scheme_Object *compiled_kind_check(int, Scheme_Object **argv) {
  Scheme_Object *v = argv[0];
  if (v == all_symbol || v == non_elaboration_symbol || v == none_symbol) return v;
  return nullptr;
}

Scheme_Object *use_compiled_file_kinds(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("use-compiled-file-kinds", scheme_make_integer(MZCONFIG_USE_COMPILED_KIND), argc,
                                  argv, -1, compiled_kind_check, "compiled file kind symbol", 0);
}

// Does nothing after the first run. The guard is the handler, which is assigned last, so a set
// handler means the symbols are set as well. The variables are registered as collector roots
// before they receive values.
void init_statics() {
  if (scheme_default_load_handler) return;
  REGISTER_SO(scheme_default_load_handler);
  REGISTER_SO(all_symbol);
  REGISTER_SO(non_elaboration_symbol);
  REGISTER_SO(none_symbol);
  all_symbol = scheme_intern_symbol("all");
  non_elaboration_symbol = scheme_intern_symbol("non-elaboration");
  none_symbol = scheme_intern_symbol("none");
  scheme_default_load_handler =
      scheme_make_primitive_full(default_load_handler, 1, "default-load-handler", 1, 1, 0, 0, -1);
}

}  // namespace

extern "C" void scheme_init_load_config(void) {
  init_statics();
  Scheme_Thread *p = scheme_current_thread;
  // Without a thread or its parameterization there is nowhere to store defaults, and only the
  // statics are set up.
  if (!p || !p->config) return;
  if (!scheme_get_param(p->config, MZCONFIG_LOAD_HANDLER))
    scheme_set_param(p->config, MZCONFIG_LOAD_HANDLER, scheme_default_load_handler);
  if (!scheme_get_param(p->config, MZCONFIG_USE_COMPILED_KIND))
    scheme_set_param(p->config, MZCONFIG_USE_COMPILED_KIND, all_symbol);
  // Null means unset, while #f is a real value meaning no load directory. A slot that already
  // holds something is left alone.
  if (!scheme_get_param(p->config, MZCONFIG_LOAD_DIRECTORY))
    scheme_set_param(p->config, MZCONFIG_LOAD_DIRECTORY, scheme_false);
}

extern "C" Scheme_Object *scheme_load(const char *file) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  // Errors jump through the thread's error_buf, so the caller's buffer is saved and put back on
  // both ways out. The copy is made before scheme_setjmp and not changed afterwards, which keeps
  // it valid after the jump.
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (scheme_setjmp(&scheme_current_thread->error_buf)) {
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
    return nullptr;
  }
  Scheme_Object *arg = scheme_make_string(file);
  Scheme_Object *v = load_prim(1, &arg);
  if (v == SCHEME_MULTIPLE_VALUES) {
    Scheme_Thread *q = scheme_current_thread;
    // A C caller gets one value: the first of several, or void when the last form produced none.
    v = SCHEME_MULTIPLE_COUNT(q) > 0 ? SCHEME_MULTIPLE_ARRAY(q)[0] : scheme_void;
  }
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  return v;
}

// load carries the multiple-result flag because the last form's values are passed on as they are.
static const Scheme_Primitive_Def load_prims[] = {
    {"load", load_prim, 1, 1, SCHEME_PRIM_MULTI_RESULT},
    SCHEME_PARAMETER_DEF("current-load", current_load, MZCONFIG_LOAD_HANDLER),
    SCHEME_PARAMETER_DEF("current-load-relative-directory", current_load_directory, MZCONFIG_LOAD_DIRECTORY),
    SCHEME_PARAMETER_DEF("use-compiled-file-kinds", use_compiled_file_kinds, MZCONFIG_USE_COMPILED_KIND),
};

extern "C" void scheme_init_load(Scheme_Env *env) {
  init_statics();
  scheme_add_primitives(load_prims, env);
  scheme_note_load_registered(env);
}
