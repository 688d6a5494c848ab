/* make-namespace with its option symbols (and options added by other
   parts of the system), the namespace parameter, and will executors. */
#include <string.h>

#include "scheme.h"
#include "core/primitive_table.h"
#include "core/thread.h"

/* ------------------------------------------------------------ namespaces */

enum { OPT_KEYWORDS, OPT_NO_KEYWORDS, OPT_CALLCC_EC, OPT_CALLCC_NOT_EC, OPT_HP_SYNTAX, OPT_ALL_SYNTAX,
       OPT_HP_GLOBALS, OPT_ALL_GLOBALS, OPT_EMPTY, OPT_COUNT };

static const char *const option_names[OPT_COUNT] = {
    "keywords",     "no-keywords",          "call/cc=call/ec", "call/cc!=call/ec", "hash-percent-syntax",
    "all-syntax", "hash-percent-globals", "all-globals",     "empty"};

static Scheme_Object **option_symbols; /* OPT_COUNT symbols */

typedef struct Added_Option {
  Scheme_Object *symbol;
  Scheme_Namespace_Populate f;
} Added_Option;

static Added_Option *added_options;
static int added_count;

void scheme_add_namespace_option(Scheme_Object *symbol, Scheme_Namespace_Populate f) {
  Added_Option *a = (Added_Option *)scheme_malloc(sizeof(Added_Option) * (added_count + 1));
  if (added_count) memcpy(a, added_options, sizeof(Added_Option) * added_count);
  a[added_count].symbol = symbol;
  a[added_count].f = f;
  added_options = a;
  added_count++;
}

Scheme_Object *scheme_make_namespace(int argc, Scheme_Object **argv) {
  int save_nk = scheme_no_keywords, save_ec = scheme_callcc_is_callec,
      save_hs = scheme_hash_percent_syntax_only, save_hg = scheme_hash_percent_globals_only;
  int empty = 0;
  Scheme_Namespace_Populate *chosen = NULL;
  int nchosen = 0;

  for (int i = 0; i < argc; i++) {
    Scheme_Object *v = argv[i];
    int k = -1;
    for (int j = 0; j < OPT_COUNT; j++)
      if (v == option_symbols[j]) k = j;
    switch (k) {
    case OPT_KEYWORDS:
      scheme_no_keywords = 0;
      continue;
    case OPT_NO_KEYWORDS:
      scheme_no_keywords = 1;
      continue;
    case OPT_CALLCC_EC:
      scheme_callcc_is_callec = 1;
      continue;
    case OPT_CALLCC_NOT_EC:
      scheme_callcc_is_callec = 0;
      continue;
    case OPT_HP_SYNTAX:
      scheme_hash_percent_syntax_only = 1;
      continue;
    case OPT_ALL_SYNTAX:
      scheme_hash_percent_syntax_only = 0;
      continue;
    case OPT_HP_GLOBALS:
      scheme_hash_percent_globals_only = 1;
      continue;
    case OPT_ALL_GLOBALS:
      scheme_hash_percent_globals_only = 0;
      continue;
    case OPT_EMPTY:
      empty = 1;
      continue;
    default:
      break;
    }
    int found = -1;
    for (int j = 0; j < added_count; j++)
      if (v == added_options[j].symbol) found = j;
    if (found < 0) {
      scheme_no_keywords = save_nk;
      scheme_callcc_is_callec = save_ec;
      scheme_hash_percent_syntax_only = save_hs;
      scheme_hash_percent_globals_only = save_hg;
      scheme_raise_wrong_type("make-namespace", "symbol-flag", i, argc, argv);
    }
    if (!chosen) chosen = (Scheme_Namespace_Populate *)scheme_malloc_atomic(sizeof(void *) * argc);
    chosen[nchosen++] = added_options[found].f;
  }

  Scheme_Env *env = scheme_make_namespace_record();
  if (!empty) scheme_populate_namespace(env);

  scheme_no_keywords = save_nk;
  scheme_callcc_is_callec = save_ec;
  scheme_hash_percent_syntax_only = save_hs;
  scheme_hash_percent_globals_only = save_hg;

  if (!empty)
    for (int i = 0; i < nchosen; i++) chosen[i](env);
  return (Scheme_Object *)env;
}

static Scheme_Object *namespace_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_namespace_type));
}

static Scheme_Object *current_namespace(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-namespace", scheme_make_integer(MZCONFIG_ENV), argc, argv,
                                  SCHEME_PARAM_USE_CHECK, namespace_p, "namespace", 0);
}

static const Scheme_Primitive_Def will_executor_prims[] = {
    {"make-namespace", scheme_make_namespace, 0, -1},
    {"namespace?", namespace_p, 1, 1, SCHEME_PRIM_FOLDING},
    SCHEME_PARAMETER_DEF("current-namespace", current_namespace, MZCONFIG_ENV),
};

void scheme_init_namespace_prims(Scheme_Env *env) {
  if (!option_symbols) {
    REGISTER_SO(option_symbols);
    REGISTER_SO(added_options);
    Scheme_Object **s = (Scheme_Object **)GC_alloc_uncollectable(sizeof(Scheme_Object *) * OPT_COUNT);
    for (int i = 0; i < OPT_COUNT; i++) s[i] = scheme_intern_symbol(option_names[i]);
    option_symbols = s;
  }
  scheme_add_primitives(will_executor_prims, env);
}

/* ---------------------------------------------------------- will executors */

typedef struct Will {
  Scheme_Object *o;
  Scheme_Object *proc;
  struct Will *next;
} Will;

/* Type 68. */
typedef struct Will_Executor {
  Scheme_Object so;
  Scheme_Object *sema; /* counts the ready wills */
  Will *first, *last;
} Will_Executor;

typedef struct Will_Registration {
  Scheme_Object *proc;
  Will_Executor *w;
} Will_Registration;

static void activate_will(void *o, void *data) {
  Will_Registration *r = (Will_Registration *)data;
  Will_Executor *w = r->w;
  Will *a = MALLOC_ONE(Will);
  a->o = (Scheme_Object *)o;
  a->proc = r->proc;
  if (w->last)
    w->last->next = a;
  else
    w->first = a;
  w->last = a;
  scheme_post_semaphore(w->sema);
}

static Will_Executor *executor_arg(const char *who, int argc, Scheme_Object **argv) {
  if (!SCHEME_HAS_TYPE(argv[0], scheme_will_executor_type)) scheme_raise_wrong_type(who, "will-executor", 0, argc, argv);
  return (Will_Executor *)argv[0];
}

static Scheme_Object *make_will_executor(int argc, Scheme_Object **argv) {
  (void)argc;
  (void)argv;
  Will_Executor *w = MALLOC_ONE(Will_Executor);
  w->so.type = scheme_will_executor_type;
  w->sema = scheme_make_semaphore(0);
  return (Scheme_Object *)w;
}

static Scheme_Object *will_executor_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_will_executor_type));
}

static Scheme_Object *will_register(int argc, Scheme_Object **argv) {
  Will_Executor *w = executor_arg("will-register", argc, argv);
  scheme_check_procedure_arity("will-register", 1, 2, argc, argv);
  Will_Registration *r = MALLOC_ONE(Will_Registration);
  r->proc = argv[2];
  r->w = w;
  scheme_add_will_finalizer(argv[1], activate_will, r);
  return scheme_void;
}

static Scheme_Object *run_will(Will_Executor *w) {
  Will *a = w->first;
  w->first = a->next;
  if (!w->first) w->last = NULL;
  Scheme_Object *o = a->o;
  a->o = NULL;
  Scheme_Object *args[1] = {o};
  return scheme_tail_apply(a->proc, 1, args);
}

static Scheme_Object *will_try_execute(int argc, Scheme_Object **argv) {
  Will_Executor *w = executor_arg("will-try-execute", argc, argv);
  if (scheme_wait_semaphore(w->sema, 1)) return run_will(w);
  return scheme_false;
}

static Scheme_Object *will_execute(int argc, Scheme_Object **argv) {
  Will_Executor *w = executor_arg("will-execute", argc, argv);
  scheme_wait_semaphore(w->sema, 0);
  return run_will(w);
}

static const Scheme_Primitive_Def will_executor_prims_2[] = {
    {"make-will-executor", make_will_executor, 0, 0},
    {"will-executor?", will_executor_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"will-register", will_register, 3, 3},
    {"will-try-execute", will_try_execute, 1, 1, SCHEME_PRIM_MULTI_RESULT},
    {"will-execute", will_execute, 1, 1, SCHEME_PRIM_MULTI_RESULT},
};

void scheme_init_will(Scheme_Env *env) {
  scheme_add_primitives(will_executor_prims_2, env);
}
