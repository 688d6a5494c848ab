/* make-namespace with its option symbols (and options added by other
   parts of the system), namespace? and the current-namespace parameter. */
#include <string.h>

#include "scheme_value.h"
#include "core/namespace.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/symbol.h"

// Builds namespaces from option symbols and gives access to the current one. Setup interns the
// built-in option names once, in the order of these constants, so a constant indexes both the name
// table and the symbol table. A call to make-namespace turns its built-in options into temporary
// settings of global flags, fills the new record while they hold, puts the old values back and
// then runs the callbacks of the added options it was given.
enum {
  OPT_KEYWORDS,
  OPT_NO_KEYWORDS,
  OPT_CALLCC_EC,
  OPT_CALLCC_NOT_EC,
  OPT_HP_SYNTAX,
  OPT_ALL_SYNTAX,
  OPT_HP_GLOBALS,
  OPT_ALL_GLOBALS,
  OPT_EMPTY,
  OPT_COUNT
};

static const char *const option_names[OPT_COUNT] = {"keywords",
                                                    "no-keywords",
                                                    "call/cc=call/ec",
                                                    "call/cc!=call/ec",
                                                    "hash-percent-syntax",
                                                    "all-syntax",
                                                    "hash-percent-globals",
                                                    "all-globals",
                                                    "empty"};

static Scheme_Object **option_symbols; /* OPT_COUNT symbols */

typedef struct Added_Option {
  Scheme_Object *symbol;
  Scheme_Namespace_Populate f;
} Added_Option;

// Replaced by a copy one entry longer at each addition, so the array is exactly added_count
// entries long.
static Added_Option *added_options;
static int added_count;

// Adding a symbol twice keeps both entries, but the lookup in scheme_make_namespace runs to the
// end of the table, so the later one wins. A symbol equal to a built-in option is matched there
// first and its callback is not reached.
void scheme_add_namespace_option(Scheme_Object *symbol, Scheme_Namespace_Populate f) {
  Added_Option *a = (Added_Option *)scheme_malloc(sizeof(Added_Option) * (added_count + 1));
  if (added_count) memcpy(a, added_options, sizeof(Added_Option) * added_count);
  a[added_count].symbol = symbol;
  a[added_count].f = f;
  added_options = a;
  added_count++;
}

Scheme_Object *scheme_make_namespace(int argc, Scheme_Object **argv) {
  int save_nk = scheme_no_keywords, save_ec = scheme_callcc_is_callec, save_hs = scheme_hash_percent_syntax_only,
      save_hg = scheme_hash_percent_globals_only;
  int empty = 0;
  Scheme_Namespace_Populate *chosen = NULL;
  int nchosen = 0;

  // Arguments apply from left to right, so of two opposite options the last holds: keywords
  // followed by no-keywords leaves scheme_no_keywords at 1.
  for (int i = 0; i < argc; i++) {
    Scheme_Object *v = argv[i];
    int k = -1;
    // Options are matched by pointer, which works because both tables are meant to hold interned
    // symbols.
    for (int j = 0; j < OPT_COUNT; j++)
      if (v == option_symbols[j]) k = j;
    switch (k) {
      // Here continue goes on to the next argument; only an unmatched symbol leaves the switch for
      // the added options.
      case OPT_KEYWORDS: scheme_no_keywords = 0; continue;
      case OPT_NO_KEYWORDS: scheme_no_keywords = 1; continue;
      case OPT_CALLCC_EC: scheme_callcc_is_callec = 1; continue;
      case OPT_CALLCC_NOT_EC: scheme_callcc_is_callec = 0; continue;
      case OPT_HP_SYNTAX: scheme_hash_percent_syntax_only = 1; continue;
      case OPT_ALL_SYNTAX: scheme_hash_percent_syntax_only = 0; continue;
      case OPT_HP_GLOBALS: scheme_hash_percent_globals_only = 1; continue;
      case OPT_ALL_GLOBALS: scheme_hash_percent_globals_only = 0; continue;
      case OPT_EMPTY: empty = 1; continue;
      default: break;
    }
    int found = -1;
    for (int j = 0; j < added_count; j++)
      if (v == added_options[j].symbol) found = j;
    if (found < 0) {
      // Earlier arguments may already have changed the flags, and the error does not come back
      // here to restore them.
      scheme_no_keywords = save_nk;
      scheme_callcc_is_callec = save_ec;
      scheme_hash_percent_syntax_only = save_hs;
      scheme_hash_percent_globals_only = save_hg;
      scheme_raise_wrong_type("make-namespace", "symbol-flag", i, argc, argv);
    }
    // Each argument adds at most one callback, so argc entries are enough.
    if (!chosen) chosen = (Scheme_Namespace_Populate *)scheme_malloc_atomic(sizeof(void *) * argc);
    chosen[nchosen++] = added_options[found].f;
  }

  Scheme_Env *env = scheme_make_namespace_record();
  if (!empty) scheme_populate_namespace(env);

  scheme_no_keywords = save_nk;
  scheme_callcc_is_callec = save_ec;
  scheme_hash_percent_syntax_only = save_hs;
  scheme_hash_percent_globals_only = save_hg;

  // Callbacks run in argument order, after the flags are back at the caller's values; a repeated
  // option runs its callback again, and empty suppresses them all, wherever it stands.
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

static const Scheme_Primitive_Def namespace_prims[] = {
    {"make-namespace", scheme_make_namespace, 0, -1},
    {"namespace?", namespace_p, 1, 1, SCHEME_PRIM_FOLDING},
    SCHEME_PARAMETER_DEF("current-namespace", current_namespace, MZCONFIG_ENV),
};

void scheme_init_namespace_prims(Scheme_Env *env) {
  // The tables are set up on the first call only, while the primitives are added to every env
  // passed in.
  if (!option_symbols) {
    REGISTER_SO(option_symbols);
    REGISTER_SO(added_options);
    Scheme_Object **s = (Scheme_Object **)GC_alloc_uncollectable(sizeof(Scheme_Object *) * OPT_COUNT);
    for (int i = 0; i < OPT_COUNT; i++) s[i] = scheme_intern_symbol(option_names[i]);
    option_symbols = s;
  }
  scheme_add_primitives(namespace_prims, env);
}
