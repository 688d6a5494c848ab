/* Namespaces, global buckets and their protection flags, registration of
   built-ins with their "#%" aliases, copying of built-ins into new
   namespaces, the environment primitives, and the basic environment that
   runs every file's initialisation in a fixed order. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "scheme_value.h"
#include "core/environment.h"
#include "core/class_syntax.h"
#include "core/compile.h"
#include "core/continuation.h"
#include "core/custodian.h"
#include "core/error.h"
#include "core/error_primitives.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/macro_blocks.h"
#include "core/marshal.h"
#include "core/memory.h"
#include "core/namespace.h"
#include "core/object.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/promise.h"
#include "core/repl.h"
#include "core/semaphore.h"
#include "core/signed_unit.h"
#include "core/structure.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/time.h"
#include "core/type.h"
#include "core/unit.h"
#include "core/will_executor.h"
#include "data/arithmetic.h"
#include "data/character.h"
#include "data/comparison.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/number.h"
#include "data/number_text.h"
#include "data/random.h"
#include "data/regexp.h"
#include "data/string.h"
#include "data/symbol.h"
#include "data/vector.h"
#include "io/extension.h"
#include "io/file.h"
#include "io/format.h"
#include "io/image.h"
#include "io/load.h"
#include "io/port.h"
#include "io/port_primitives.h"
#include "io/print.h"
#include "io/read.h"
#include "io/subprocess.h"
#include "io/system.h"
#include "io/tcp.h"

// Builds one table of built-ins at start-up and copies it into the namespaces that programs use.
// Constants are stored under their plain name and a "#%" alias, and the alias carries the number
// by which compiled code finds the built-in. On the first call scheme_basic_env makes a thread,
// runs the initialisations with registering set, and then populates a fresh namespace. Later calls
// keep the built-in table and its numbers, and replace the thread and the namespace. A bucket
// whose value is null counts as undefined throughout.
int scheme_starting_up;
Scheme_Env *scheme_builtin_env;
// Indexed by built-in number. Numbers start at 1, because the counter is raised before it is used,
// so entry 0 is not filled.
Scheme_Bucket **scheme_builtin_buckets;
int scheme_builtin_count;
// These options are read while a namespace is populated, so a change affects namespaces populated
// afterwards and not existing ones.
int scheme_no_keywords, scheme_callcc_is_callec, scheme_hash_percent_syntax_only, scheme_hash_percent_globals_only;
Scheme_Object *scheme_read_eval_print_loop_proc;

// Set while the initialisations run. It decides whether a new constant gets a number and whether
// its plain name may be marked constant.
static int registering;
// Scratch space shared by calls of scheme_make_hash_percent_name. It holds one name at a time, and
// the next call overwrites it.
static char *hp_buffer;
static int hp_buffer_size;
static int builtin_buckets_size;

/* ------------------------------------------------------------ records */

Scheme_Env *scheme_make_namespace_record(void) {
  Scheme_Env *env = MALLOC_ONE(Scheme_Env);
  env->so.type = scheme_namespace_type;
  // The tables are keyed by symbol address, so a name has to be interned before it is looked up or
  // added.
  env->globals = scheme_make_hash_table(1500, SCHEME_hash_ptr, 1, 0);
  env->loaded_libraries = scheme_make_hash_table(3, SCHEME_hash_ptr, 0, 0);
  env->init = scheme_top_compile_env(env);
  return env;
}

Scheme_Object *scheme_make_value_cell(Scheme_Object *v) {
  // The cell is one bare word without a type tag, despite the cast on return. It must not reach
  // code that reads an object's type. It is allocated as traced memory, so it keeps the value
  // alive.
  Scheme_Object **c = (Scheme_Object **)GC_alloc(sizeof(Scheme_Object *));
  *c = v;
  return (Scheme_Object *)c;
}

Scheme_Object *scheme_make_hash_percent_name(const char *name, int len) {
  if (len < 0) len = (int)strlen(name);
  // The 3 extra bytes are the two prefix characters and the closing zero. Starting from an empty
  // buffer, "car" needs 6 bytes and gets 0 + 3 + 3 = 6; "lambda" then needs 9 and gets 12 + 6 + 3
  // = 21.
  if (len + 3 > hp_buffer_size) {
    int ns = 2 * hp_buffer_size + len + 3;
    hp_buffer = (char *)GC_alloc_ptrfree(ns);
    hp_buffer_size = ns;
  }
  hp_buffer[0] = '#';
  hp_buffer[1] = '%';
  memcpy(hp_buffer + 2, name, len);
  hp_buffer[len + 2] = 0;
  return scheme_intern_exact_symbol(hp_buffer, len + 2);
}

/* ------------------------------------------------------------ globals */

Scheme_Bucket *scheme_global_bucket(Scheme_Object *symbol, Scheme_Env *env) {
  // The last argument asks for the bucket to be made when the name has none, so callers can store
  // through the result without a check.
  return scheme_hash_find_bucket(env->globals, (const char *)symbol, 1);
}

Scheme_Object *scheme_lookup_global(Scheme_Object *symbol, Scheme_Env *env) {
  // This lookup does not add a bucket, so asking about an unknown name leaves the table as it was.
  // The caller gets null both for an unknown name and for one that was undefined.
  Scheme_Bucket *b = scheme_bucket_from_table(env->globals, (const char *)symbol);
  return b ? (Scheme_Object *)b->val : NULL;
}

void scheme_add_global_symbol(Scheme_Object *name, Scheme_Object *val, Scheme_Env *env) {
  scheme_global_bucket(name, env)->val = val;
}

void scheme_add_global(const char *name, Scheme_Object *val, Scheme_Env *env) {
  scheme_add_global_symbol(scheme_intern_symbol(name), val, env);
}

/* The numbered bucket of a built-in, kept by its index as it registers. */
static void note_builtin_bucket(Scheme_Bucket *b, int id) {
  // Room starts at 256 entries and doubles until id fits: number 256 is the first that does not
  // fit, and it raises the size to 512. The old entries are copied because numbers already handed
  // out must keep their buckets.
  if (id >= builtin_buckets_size) {
    int size = builtin_buckets_size ? 2 * builtin_buckets_size : 256;
    while (size <= id) size *= 2;
    Scheme_Bucket **fresh = MALLOC_N(Scheme_Bucket *, size);
    if (builtin_buckets_size) memcpy(fresh, scheme_builtin_buckets, sizeof(Scheme_Bucket *) * builtin_buckets_size);
    scheme_builtin_buckets = fresh;
    builtin_buckets_size = size;
  }
  scheme_builtin_buckets[id] = b;
}

void scheme_add_global_constant_symbol(Scheme_Object *name, Scheme_Object *val, Scheme_Env *env) {
  Scheme_Bucket *b = scheme_global_bucket(name, env);
  b->val = val;
  // The plain name is marked constant just during registration, and only in a table that supports
  // constants. The "#%" alias below is marked whenever this is called.
  if (registering && env->globals->has_constants) SCHEME_BUCKET_FLAGS(b) |= GLOB_IS_CONST;
  Scheme_Object *hp = scheme_make_hash_percent_name(SCHEME_SYM_VAL(name), SCHEME_SYM_LEN(name));
  Scheme_Bucket *hb = scheme_global_bucket(hp, env);
  hb->val = val;
  SCHEME_BUCKET_FLAGS(hb) |= GLOB_IS_CONST | GLOB_IS_KEYWORD | GLOB_IS_HASH_PERCENT;
  if (registering) {
    SCHEME_BUCKET_FLAGS(hb) |= GLOB_HAS_REF_ID;
    // The first constant registered gets number 1. The number is stored in a short, so the count
    // has to stay within that range.
    SCHEME_BUCKET_ID(hb) = (short)++scheme_builtin_count;
    if (env == scheme_builtin_env) note_builtin_bucket(hb, scheme_builtin_count);
  }
}

void scheme_add_global_constant(const char *name, Scheme_Object *val, Scheme_Env *env) {
  scheme_add_global_constant_symbol(scheme_intern_symbol(name), val, env);
}

// Unlike a constant, a keyword gets no number, and its "#%" name is not marked constant. The plain
// name receives the value without a flag, so for "lambda" it is "#%lambda" that is protected
// against undefine.
void scheme_add_global_keyword(const char *name, Scheme_Object *val, Scheme_Env *env) {
  Scheme_Bucket *hb = scheme_global_bucket(scheme_make_hash_percent_name(name, -1), env);
  hb->val = val;
  SCHEME_BUCKET_FLAGS(hb) |= GLOB_IS_KEYWORD;
  scheme_global_bucket(scheme_intern_symbol(name), env)->val = val;
}

void scheme_set_keyword(Scheme_Object *sym, Scheme_Env *env) {
  Scheme_Bucket *b = scheme_global_bucket(sym, env);
  SCHEME_BUCKET_FLAGS(b) |= GLOB_IS_KEYWORD;
  // A null value would make the name look undefined and would leave it out when a namespace is
  // populated, so a keyword without a value gets void.
  if (!b->val) b->val = scheme_void;
}

void scheme_remove_global_symbol(Scheme_Object *sym, Scheme_Env *env) {
  Scheme_Bucket *b = scheme_bucket_from_table(env->globals, (const char *)sym);
  if (!b) return;
  // The flags are tested in a fixed order, which decides the message. The alias of a constant is
  // both keyword and constant, so undefining "#%car" reports a keyword.
  int flags = SCHEME_BUCKET_FLAGS(b);
  if (flags & GLOB_IS_KEYWORD)
    scheme_raise_exn(MZEXN_VARIABLE_KEYWORD, sym, "undefine: can't undefine keyword %S", sym);
  if (flags & GLOB_IS_CONST) scheme_raise_exn(MZEXN_VARIABLE_KEYWORD, sym, "undefine: can't undefine constant %S", sym);
  if (flags & GLOB_IS_PERMANENT)
    scheme_raise_exn(MZEXN_VARIABLE_KEYWORD, sym, "undefine: can't undefine permanent global %S", sym);
  // The bucket stays in the table with a null value, because code that already refers to the
  // variable holds the bucket itself. A later definition fills the same bucket again.
  b->val = NULL;
}

void scheme_remove_global(const char *name, Scheme_Env *env) {
  scheme_remove_global_symbol(scheme_intern_symbol(name), env);
}

// Clears both the plain name and its "#%" alias without looking at the protection flags, unlike
// scheme_remove_global_symbol. Flags and number stay on the buckets.
void scheme_remove_global_constant(const char *name, Scheme_Env *env) {
  Scheme_Object *sym = scheme_intern_symbol(name);
  Scheme_Bucket *b = scheme_bucket_from_table(env->globals, (const char *)sym);
  if (b) b->val = NULL;
  b = scheme_bucket_from_table(env->globals, (const char *)scheme_make_hash_percent_name(name, -1));
  if (b) b->val = NULL;
}

/* --------------------------------------------------------- populating */

static int is_syntax_value(Scheme_Object *v) {
  // A small integer is encoded in the pointer itself and has no header, so it must be ruled out
  // before the type is read.
  if (SCHEME_INTP(v)) return 0;
  short t = _SCHEME_TYPE(v);
  return t == scheme_syntax_compiler_type || t == scheme_macro_type || t == scheme_id_macro_type ||
         t == scheme_exp_time_type;
}

void scheme_populate_namespace(Scheme_Env *env) {
  Scheme_Hash_Table *t = scheme_builtin_env->globals;
  Scheme_Object *callec = NULL;
  if (scheme_callcc_is_callec) callec = scheme_lookup_global(scheme_intern_symbol("call/ec"), scheme_builtin_env);
  for (int i = t->size; i-- > 0;) {
    Scheme_Bucket *b = t->buckets[i];
    if (!b || !b->val || (intptr_t)b == 1) continue;
    int flags = SCHEME_BUCKET_FLAGS(b);
    Scheme_Object *val = (Scheme_Object *)b->val;
    Scheme_Object *name = SCHEME_BUCKET_SYM(b);
    // The filters drop plain names and leave the "#%" aliases, which carry the keyword flag. With
    // scheme_hash_percent_syntax_only, "lambda" is skipped and "#%lambda" is copied;
    // scheme_hash_percent_globals_only does the same for values that are not syntax, such as
    // "car".
    if (!(flags & GLOB_IS_KEYWORD)) {
      if (is_syntax_value(val)) {
        if (scheme_hash_percent_syntax_only) continue;
      } else if (scheme_hash_percent_globals_only)
        continue;
    }
    if (callec) {
      const char *s = SCHEME_SYM_VAL(name);
      // Skipping the prefix lets one comparison cover both names, so "call/cc" and "#%call/cc" are
      // both replaced by the value of call/ec.
      if (s[0] == '#' && s[1] == '%') s += 2;
      if (!strcmp(s, "call/cc") || !strcmp(s, "call-with-current-continuation")) val = callec;
    }
    Scheme_Bucket *nb = scheme_global_bucket(name, env);
    nb->val = val;
    // A plain name such as "car" has neither flag, so its constant mark is not carried over and
    // the copy can be redefined. The copy of "#%car" keeps its protection, unless
    // scheme_no_keywords is set.
    if (flags & (GLOB_IS_KEYWORD | GLOB_IS_HASH_PERCENT)) {
      int nf = SCHEME_BUCKET_FLAGS(nb) | GLOB_IS_HASH_PERCENT;
      if (!scheme_no_keywords) nf |= flags & (GLOB_IS_CONST | GLOB_IS_KEYWORD);
      if (flags & GLOB_HAS_REF_ID) {
        nf |= GLOB_HAS_REF_ID;
        // The copy keeps the number of the original, so a numbered reference means the same
        // built-in in either namespace.
        SCHEME_BUCKET_ID(nb) = SCHEME_BUCKET_ID(b);
      }
      SCHEME_BUCKET_FLAGS(nb) = (short)nf;
    }
  }
  if (scheme_no_keywords) env->so.keyex |= 1;
}

Scheme_Env *scheme_get_env(Scheme_Config *c) {
  return (Scheme_Env *)scheme_get_param(c ? c : scheme_current_thread->config, MZCONFIG_ENV);
}

/* --------------------------------------------------- environment prims */

static Scheme_Object *check_symbol(const char *who, int argc, Scheme_Object **argv) {
  // A wrong argument raises an error, so callers use the result directly as a symbol.
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type(who, "symbol", 0, argc, argv);
  return argv[0];
}

static Scheme_Object *keyword_name(int argc, Scheme_Object **argv) {
  scheme_set_keyword(check_symbol("keyword-name", argc, argv), scheme_current_namespace());
  return scheme_void;
}

static Scheme_Object *keyword_name_p(int argc, Scheme_Object **argv) {
  // The lookup does not create a bucket, so asking about an unknown name answers false and adds
  // nothing to the namespace.
  Scheme_Bucket *b = scheme_bucket_from_table(scheme_current_namespace()->globals,
                                              (const char *)check_symbol("keyword-name?", argc, argv));
  return scheme_bool(b && (SCHEME_BUCKET_FLAGS(b) & GLOB_IS_KEYWORD));
}

static Scheme_Object *undefine(int argc, Scheme_Object **argv) {
  scheme_remove_global_symbol(check_symbol("undefine", argc, argv), scheme_current_namespace());
  return scheme_void;
}

static Scheme_Object *make_global_value_list(int argc, Scheme_Object **argv) {
  Scheme_Hash_Table *t = scheme_current_namespace()->globals;
  Scheme_Object *l = scheme_null;
  // The table is walked from its end while pairs go on the front, so the list comes out in table
  // order. Names without a value are left out.
  for (int i = t->size; i-- > 0;) {
    Scheme_Bucket *b = t->buckets[i];
    if (b && (intptr_t)b != 1 && b->val)
      l = scheme_make_pair(scheme_make_pair(SCHEME_BUCKET_SYM(b), (Scheme_Object *)b->val), l);
  }
  return l;
}

static Scheme_Object *defined_p(int argc, Scheme_Object **argv) {
  return scheme_bool(scheme_lookup_global(check_symbol("defined?", argc, argv), scheme_current_namespace()) != NULL);
}

static Scheme_Object *global_defined_value(int argc, Scheme_Object **argv) {
  Scheme_Object *sym = check_symbol("global-defined-value", argc, argv);
  Scheme_Env *env = scheme_current_namespace();
  // Two arguments set the variable and make its bucket if needed; one argument reads it, and
  // raises an error if it has no value.
  if (argc == 2) {
    scheme_set_global_bucket("global-defined-value", scheme_global_bucket(sym, env), argv[1], 1);
    return scheme_void;
  }
  Scheme_Object *v = scheme_lookup_global(sym, env);
  if (!v) scheme_raise_exn(MZEXN_VARIABLE, sym, "global-defined-value: %S is not defined", sym);
  return v;
}

static Scheme_Object *exp_time_value(const char *who, int global, int argc, Scheme_Object **argv) {
  Scheme_Object *sym = check_symbol(who, argc, argv);
  // This is null when no expansion is running, and the primitive then raises an error, since there
  // is no compile-time environment to search.
  Scheme_Comp_Env *env = scheme_current_thread->during_expansion;
  if (!env) scheme_raise_exn(MZEXN_MISC, "%s: illegal at run-time", who);
  Scheme_Object *v;
  if (global) {
    v = scheme_lookup_global(sym, env->genv);
  } else
    v = scheme_lookup_binding(sym, env, SCHEME_ENV_CONSTANTS_OK | SCHEME_DONT_MARK_USE);
  // The lookup may give a variable's bucket instead of its value. The value taken from the bucket
  // can be null, which is why the next test checks v again.
  if (v && SCHEME_HAS_TYPE(v, scheme_variable_type)) v = (Scheme_Object *)((Scheme_Bucket *)v)->val;
  if (!v || !SCHEME_HAS_TYPE(v, scheme_exp_time_type))
    scheme_raise_exn(MZEXN_MISC, "%s: %S is not defined as an expansion-time value", who, sym);
  return SCHEME_MACRO_VAL(v);
}

static Scheme_Object *local_exp_time_value(int argc, Scheme_Object **argv) {
  return exp_time_value("local-expansion-time-value", 0, argc, argv);
}

static Scheme_Object *global_exp_time_value(int argc, Scheme_Object **argv) {
  return exp_time_value("global-expansion-time-value", 1, argc, argv);
}

static Scheme_Object *local_exp_time_bound_p(int argc, Scheme_Object **argv) {
  Scheme_Object *sym = check_symbol("local-expansion-time-bound?", argc, argv);
  Scheme_Comp_Env *env = scheme_current_thread->during_expansion;
  if (!env) scheme_raise_exn(MZEXN_MISC, "local-expansion-time-bound?: illegal at run-time");
  Scheme_Object *v = scheme_lookup_binding(sym, env, SCHEME_ENV_CONSTANTS_OK | SCHEME_DONT_MARK_USE);
  // The answer is false just for the two kinds of local variable reference. Anything else the
  // lookup finds counts as bound, including a global variable.
  return scheme_bool(!SCHEME_HAS_TYPE(v, scheme_local_type) && !SCHEME_HAS_TYPE(v, scheme_local_unbox_type));
}

static Scheme_Object *local_exp_top_level_p(int argc, Scheme_Object **argv) {
  Scheme_Comp_Env *env = scheme_current_thread->during_expansion;
  if (!env) scheme_raise_exn(MZEXN_MISC, "local-expansion-top-level?: illegal at run-time");
  return scheme_bool(scheme_is_toplevel(env));
}

static Scheme_Object *current_loaded_library_table(int argc, Scheme_Object **argv) {
  // Hands out the table itself and not a copy, so changes made by the program are seen by the
  // namespace.
  return (Scheme_Object *)scheme_current_namespace()->loaded_libraries;
}

static const Scheme_Primitive_Def environment_prims[] = {
    {"keyword-name", keyword_name, 1, 1},
    {"keyword-name?", keyword_name_p, 1, 1},
    {"undefine", undefine, 1, 1},
    {"make-global-value-list", make_global_value_list, 0, 0},
    {"defined?", defined_p, 1, 1},
    {"global-defined-value", global_defined_value, 1, 2},
    {"local-expansion-time-value", local_exp_time_value, 1, 1},
    {"global-expansion-time-value", global_exp_time_value, 1, 1},
    {"local-expansion-time-bound?", local_exp_time_bound_p, 1, 1},
    {"local-expansion-top-level?", local_exp_top_level_p, 0, 0},
};

static void init_env_primitives(Scheme_Env *env) { scheme_add_primitives(environment_prims, env); }

/* --------------------------------------- compiled forms of references */

static Scheme_Object *write_variable(Scheme_Object *obj) { return SCHEME_BUCKET_SYM(obj); }
// The written form is the bare symbol, so a reference binds to the namespace that is current when
// the code is read. A name not defined there yet gets an empty bucket, which a later definition
// fills.
static Scheme_Object *read_variable(Scheme_Object *obj) {
  return (Scheme_Object *)scheme_global_bucket(obj, scheme_current_namespace());
}
// Just the position is written. Both local types share this writer, and the reader installed for
// the type rebuilds the right kind, so writer and readers must agree on a plain integer.
static Scheme_Object *write_local(Scheme_Object *obj) { return scheme_make_integer(SCHEME_LOCAL_POS(obj)); }
static Scheme_Object *read_local(Scheme_Object *obj) {
  return scheme_make_local(scheme_local_type, (int)SCHEME_INT_VAL(obj));
}
static Scheme_Object *read_local_unbox(Scheme_Object *obj) {
  return scheme_make_local(scheme_local_unbox_type, (int)SCHEME_INT_VAL(obj));
}

/* ------------------------------------------------------ basic env */

/* Every file's initialisation, in registration order: compiled code names
   built-ins by their index, so this order is fixed (core/builtins.list). */
static void (*const initialisations[])(Scheme_Env *) = {
    scheme_init_type,              /* core/type.cpp */
    scheme_init_fun,               /* core/procedure.cpp */
    scheme_init_cont,              /* core/continuation.cpp */
    scheme_init_time,              /* core/time.cpp */
    scheme_init_repl,              /* core/repl.cpp */
    scheme_init_memory,            /* core/memory.cpp */
    scheme_init_symbol,            /* data/symbol.cpp */
    scheme_init_list,              /* data/list.cpp */
    scheme_init_hash,              /* data/hash.cpp */
    scheme_init_number,            /* data/number.cpp */
    scheme_init_numarith,          /* data/arithmetic.cpp */
    scheme_init_numcomp,           /* data/comparison.cpp */
    scheme_init_numstr,            /* data/number_text.cpp */
    scheme_init_random,            /* data/random.cpp */
    scheme_init_port,              /* io/port.cpp */
    scheme_init_subprocess,        /* io/subprocess.cpp */
    scheme_init_port_fun,          /* io/port_primitives.cpp */
    scheme_init_network,           /* io/tcp.cpp */
    scheme_init_string,            /* data/string.cpp */
    scheme_init_format,            /* io/format.cpp */
    scheme_init_system,            /* io/system.cpp */
    scheme_init_vector,            /* data/vector.cpp */
    scheme_init_char,              /* data/character.cpp */
    scheme_init_bool,              /* core/type.cpp */
    scheme_init_syntax,            /* core/syntax.cpp */
    scheme_init_eval,              /* core/eval.cpp */
    scheme_init_compile,           /* core/compile.cpp */
    scheme_init_error,             /* core/error.cpp */
    scheme_init_promise,           /* core/promise.cpp */
    scheme_init_struct,            /* core/structure.cpp */
    scheme_init_unit,              /* core/unit.cpp */
    scheme_init_unitsig,           /* core/signed_unit.cpp */
    scheme_init_exn,               /* core/exception.cpp */
    scheme_init_thread,            /* core/thread.cpp */
    scheme_init_custodian,         /* core/custodian.cpp */
    scheme_init_parameters,        /* core/parameter.cpp */
    scheme_init_namespace_prims,   /* core/namespace.cpp */
    scheme_init_will,              /* core/will_executor.cpp */
    scheme_init_sema,              /* core/semaphore.cpp */
    scheme_init_read,              /* io/read.cpp */
    scheme_init_print,             /* io/print.cpp */
    scheme_init_file,              /* io/file.cpp */
    scheme_init_dynamic_extension, /* io/extension.cpp */
    scheme_init_image,             /* io/image.cpp */
    scheme_init_regexp,            /* data/regexp.cpp */
    init_env_primitives,           /* core/environment.cpp */
    scheme_init_class_syntax,      /* core/class_syntax.cpp */
    scheme_init_object,            /* core/object.cpp */
};

static Scheme_Env *make_initial_namespace(void) {
  // Needs scheme_builtin_env to be complete, since its buckets are copied now and built-ins added
  // later would be missing. The namespace becomes current after it is filled.
  Scheme_Env *env = scheme_make_namespace_record();
  scheme_populate_namespace(env);
  scheme_set_param(scheme_current_thread->config, MZCONFIG_ENV, (Scheme_Object *)env);
  scheme_init_error_escape_proc(scheme_current_thread);
  return env;
}

static void build_builtin_namespace(void) {
  Scheme_Env *env = scheme_make_namespace_record();
  REGISTER_SO(scheme_builtin_env);
  REGISTER_SO(scheme_builtin_buckets);
  // Has to be set before the initialisations run, because a numbered bucket is recorded just when
  // its namespace is this one.
  scheme_builtin_env = env;
  scheme_set_param(scheme_current_thread->config, MZCONFIG_ENV, (Scheme_Object *)env);
  scheme_defining_primitives = 1;
  registering = 1;
  scheme_builtin_count = 0;

  // The symbol table has to exist before the loop below, as each built-in is registered under an
  // interned name.
  scheme_init_symbol_table();
  for (void (*init)(Scheme_Env *) : initialisations) init(env);

  scheme_install_type_writer(scheme_variable_type, write_variable);
  scheme_install_type_reader(scheme_variable_type, read_variable);
  scheme_install_type_writer(scheme_local_type, write_local);
  scheme_install_type_reader(scheme_local_type, read_local);
  scheme_install_type_writer(scheme_local_unbox_type, write_local);
  scheme_install_type_reader(scheme_local_unbox_type, read_local_unbox);
  scheme_install_compiled_forms(); /* code nodes no unit installed itself */

  // From here on new constants get no number, so whatever the later steps add cannot shift the
  // numbering.
  registering = 0;
  // Defined for the time the macro blocks are set up. Its value is cleared afterwards, so
  // scheme_populate_namespace skips the name.
  scheme_add_global("current-loaded-library-table",
                    scheme_make_primitive_with_arity(current_loaded_library_table, NULL, 0, -1), env);

#if USE_COMPILED_MACROS
  // Macros compiled ahead of time name built-ins by number. If the count differs, those numbers
  // may point at the wrong built-ins, so start-up stops here.
  if (scheme_builtin_count != EXPECTED_PRIM_COUNT) {
    printf("Primitive count %d doesn't match expected count %d\nTurn off USE_COMPILED_MACROS in src/schminc\n",
           scheme_builtin_count, EXPECTED_PRIM_COUNT);
    fflush(stdout);
    exit(1);
  }
#endif

  scheme_init_macro_blocks(env);
  scheme_global_bucket(scheme_intern_symbol("current-loaded-library-table"), env)->val = NULL;
  scheme_init_repl_hooks();
  scheme_defining_primitives = 0;
}

static void close_for_restart(Scheme_Object *o, Scheme_Close_Custodian_Client close, void *data) {
  // The walk has already taken the value out of its custodian, so the standard ports lose their
  // registration here but stay open. Values registered without a closer are dropped as well.
  if (!close || o == scheme_orig_stdin_port || o == scheme_orig_stdout_port || o == scheme_orig_stderr_port) return;
  close(o, data);
}

Scheme_Env *scheme_basic_env(void) {
  if (scheme_main_thread) {
    /* a fresh start over the same built-ins: what the previous generation
       opened is closed (the original standard ports stay open), and its
       finalizers no longer run */
    scheme_close_managed(NULL, close_for_restart);
    scheme_main_thread = NULL; /* the next thread made is the new main thread */
    scheme_reset_finalizations();
    scheme_stack_limit_init();
    scheme_reset_stack_registry();
    // The new thread has to exist before the namespace is made, because make_initial_namespace
    // stores it in the current thread's config.
    scheme_make_thread(NULL, NULL);
    Scheme_Env *env = make_initial_namespace();
    Scheme_Config *c = scheme_current_thread->config;
    // The new thread comes with a new config, so the settings made at first start-up are made
    // again for it. The initialisations are not run a second time.
    scheme_init_port_config();
    scheme_init_load_config();
    scheme_init_port_fun_config();
    scheme_init_error_config();
    scheme_init_exception_handler(c);
    // Clears the escape point of the new thread, so the caller has to set its own before it runs
    // Scheme code.
    memset(&scheme_current_thread->error_buf, 0, sizeof(Scheme_Jmp_Buf));
    return env;
  }

  scheme_starting_up = 1;
  scheme_init_stack_registry();
  // The buffer is collector memory held by a static variable. It is registered as a root before
  // the first built-in name is made, so a collection between two names cannot free it.
  REGISTER_SO(hp_buffer);
  scheme_stack_limit_init();
  scheme_make_thread(NULL, NULL);

  /* An escape during start-up cannot be handled by anyone. */
  Scheme_Thread *p = scheme_current_thread;
  // Reached a second time, with a nonzero result, when an error escapes from the build below. The
  // half-built environment cannot be used, so the process reports the failure and exits.
  if (scheme_setjmp(&p->error_buf)) {
    const char *msg = "start-up failed: an error escaped while the environment was built\n";
    if (scheme_console_output)
      scheme_console_output(msg, (long)strlen(msg));
    else
      fputs(msg, stderr);
    exit(1);
  }

  // The built-ins come first and the program's namespace second, as the second is a copy of the
  // first. Both run under the escape point set above.
  build_builtin_namespace();
  Scheme_Env *env = make_initial_namespace();
  scheme_make_memory_reserve();
  scheme_starting_up = 0;
  /* the caller sets its own escape point before running Scheme code */
  memset(&scheme_current_thread->error_buf, 0, sizeof(Scheme_Jmp_Buf));
  return env;
}
