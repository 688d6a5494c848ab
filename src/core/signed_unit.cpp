/* Signed units: the keywords whose transformers come from the signed-unit
   library (loaded on first use), and `verify-signature-match`.

   A signature at run time is a vector of symbols (value names) and pairs
   (sub-unit name . signature). */
#include <string.h>

#include "scheme_value.h"
#include "core/signed_unit.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/type.h"

// Binds the signed-unit keywords to macros that hand expansion to Scheme procedures, and checks at
// run time that one signature provides what another requires. Each macro carries an index into one
// shared vector of transformers, which the first expansion gets by evaluating the library source
// and later ones reuse. The check walks the required signature level by level against a table of
// the provided one and raises an exception at the first mismatch.
extern "C" const char *const scheme_unitsig_library_source;

/* The library's six transformers, made on the first expansion. */
static Scheme_Object *unitsig_transformers;

static Scheme_Object *unitsig_transform(void *data, int argc, Scheme_Object **argv) {
  // The data pointer is not an address: it holds the small index that scheme_init_unitsig cast
  // into it.
  int index = (int)(intptr_t)data;
  if (!unitsig_transformers) {
    Scheme_Object *v = scheme_eval_string(scheme_unitsig_library_source, scheme_current_namespace());
    // The size is checked because the index, 0 to 5, is used below without a test. The static is
    // set only afterwards, so a failed load is tried again at the next expansion.
    if (!SCHEME_VECTORP(v) || SCHEME_VEC_SIZE(v) != 6) scheme_raise_error("unitsig: bad signed-unit library");
    unitsig_transformers = v;
  }
  Scheme_Object *proc = SCHEME_VEC_ELS(unitsig_transformers)[index];
  // The call gets an argument array of its own, with one slot even when argc is 0.
  Scheme_Object **a = MALLOC_N(Scheme_Object *, argc ? argc : 1);
  memcpy(a, argv, argc * sizeof(Scheme_Object *));
  return scheme_eval_loop(proc, argc, a, 1);
}

/* ---------------------------------------------- verify-signature-match */

/* One level of a source signature. */
typedef struct Sig_Table {
  int count;
  Scheme_Object **names;
  Scheme_Object **subs; /* signature of a sub-unit, or 0 for a value */
  char *marked;
} Sig_Table;

// Accepts a vector of symbols and (symbol . signature) pairs, checking nested signatures by
// recursion. A name may appear once per level, whether as value or sub-unit: in #(a (b . #()) b)
// the last b matches the pair at index 1, so the result is 0. The same name may recur at another
// level.
static int well_formed(Scheme_Object *sig) {
  if (!SCHEME_VECTORP(sig)) return 0;
  int n = SCHEME_VEC_SIZE(sig);
  for (int i = 0; i < n; i++) {
    Scheme_Object *e = SCHEME_VEC_ELS(sig)[i], *name;
    if (SCHEME_SYMBOLP(e))
      name = e;
    else if (SCHEME_PAIRP(e) && SCHEME_SYMBOLP(SCHEME_CAR(e))) {
      name = SCHEME_CAR(e);
      if (!well_formed(SCHEME_CDR(e))) return 0;
    } else
      return 0;
    for (int k = 0; k < i; k++) {
      Scheme_Object *o = SCHEME_VEC_ELS(sig)[k];
      if ((SCHEME_PAIRP(o) ? SCHEME_CAR(o) : o) == name) return 0;
    }
  }
  return 1;
}

// Expects a signature that well_formed has accepted, since elements are taken apart without tests.
// For a value, subs[i] is not written and relies on the allocation being zeroed.
static Sig_Table *make_table(Scheme_Object *sig) {
  Sig_Table *t = MALLOC_ONE(Sig_Table);
  int n = SCHEME_VEC_SIZE(sig);
  t->count = n;
  t->names = MALLOC_N(Scheme_Object *, n ? n : 1);
  t->subs = MALLOC_N(Scheme_Object *, n ? n : 1);
  t->marked = (char *)GC_alloc_ptrfree(n ? n : 1);
  // Pointer-free memory may come back with old contents, so the marks are cleared by hand.
  memset(t->marked, 0, n ? n : 1);
  for (int i = 0; i < n; i++) {
    Scheme_Object *e = SCHEME_VEC_ELS(sig)[i];
    if (SCHEME_PAIRP(e)) {
      t->names[i] = SCHEME_CAR(e);
      t->subs[i] = SCHEME_CDR(e);
    } else
      t->names[i] = e;
  }
  return t;
}

// Builds the name shown in error messages: prefix "a:b" and name c give "a:b:c", and a NULL or
// empty prefix gives just "c". The 2 extra bytes are for the colon and the final zero.
static char *join_path(const char *prefix, Scheme_Object *name) {
  const char *s = SCHEME_SYM_VAL(name);
  size_t pl = prefix ? strlen(prefix) : 0;
  char *r = (char *)GC_alloc_ptrfree(pl + strlen(s) + 2);
  r[0] = 0;
  if (pl) {
    strcpy(r, prefix);
    strcat(r, ":");
  }
  strcat(r, s);
  return r;
}

typedef struct Verify_Args {
  const char *who;
  int exact;
  Scheme_Object *dest_name, *src_name;
  int argc;
  Scheme_Object **argv;
} Verify_Args;

// Checks dest here, but src must already be well formed; verify_signature_match sees to that, and
// its check covers the nested signatures too.
static void verify_level(Verify_Args *va, Scheme_Object *dest, Scheme_Object *src, const char *prefix) {
  if (!well_formed(dest)) scheme_raise_wrong_type("verify-signature-match", "signature", 3, va->argc, va->argv);
  Sig_Table *t = make_table(src);
  int n = SCHEME_VEC_SIZE(dest);
  for (int i = 0; i < n; i++) {
    Scheme_Object *e = SCHEME_VEC_ELS(dest)[i];
    int is_sub = SCHEME_PAIRP(e);
    Scheme_Object *name = is_sub ? SCHEME_CAR(e) : e;
    char *path = join_path(prefix, name);
    int k;
    for (k = 0; k < t->count; k++)
      if (t->names[k] == name) break;
    // k equals count when no name matched. Raising does not return, so below this block k is a
    // valid index.
    if (k == t->count) {
      if (is_sub)
        scheme_raise_exn(MZEXN_UNIT, "%s: %Q is missing a sub-unit name `%q', required by %Q", va->who, va->src_name,
                         path, va->dest_name);
      scheme_raise_exn(MZEXN_UNIT, "%s: %Q is missing a value name `%q', required by %Q", va->who, va->src_name, path,
                       va->dest_name);
    }
    // Marks the name as required, for the search for extras after the loop.
    t->marked[k] = 1;
    if (!is_sub && t->subs[k])
      scheme_raise_exn(MZEXN_UNIT, "%s: %Q contains `%q' as a sub-unit name, but %Q contains `%q' as a value name",
                       va->who, va->src_name, path, va->dest_name, path);
    if (is_sub && !t->subs[k])
      scheme_raise_exn(MZEXN_UNIT, "%s: %Q contains `%q' as a value name, but %Q contains `%q' as a sub-unit name",
                       va->who, va->src_name, path, va->dest_name, path);
    // The path becomes the prefix of the next level, and va carries the exact flag down, so extras
    // are refused inside sub-units as well.
    if (is_sub) verify_level(va, SCHEME_CDR(e), t->subs[k], path);
  }
  // With dest #(a) and src #(a b), b is left unmarked: an exact match raises an exception for it,
  // otherwise the extra name is accepted.
  if (va->exact)
    for (int k = 0; k < t->count; k++)
      if (!t->marked[k])
        scheme_raise_exn(MZEXN_UNIT, "%s: %Q contains an extra %s name `%q' that is not required by %Q", va->who,
                         va->src_name, t->subs[k] ? "sub-unit" : "value", join_path(prefix, t->names[k]),
                         va->dest_name);
}

static Scheme_Object *verify_signature_match(int argc, Scheme_Object **argv) {
  // The arguments are the name to report, the exact flag, then name and signature of the required
  // side, then the same for the provided side. The flag may be any value, and argv[3] is checked
  // in verify_level.
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type("verify-signature-match", "symbol", 0, argc, argv);
  if (!SCHEME_STRINGP(argv[2])) scheme_raise_wrong_type("verify-signature-match", "string", 2, argc, argv);
  if (!SCHEME_STRINGP(argv[4])) scheme_raise_wrong_type("verify-signature-match", "string", 4, argc, argv);
  if (!well_formed(argv[5])) scheme_raise_wrong_type("verify-signature-match", "signature", 5, argc, argv);
  Verify_Args va;
  va.who = SCHEME_SYM_VAL(argv[0]);
  va.exact = SCHEME_TRUEP(argv[1]);
  va.dest_name = argv[2];
  va.src_name = argv[4];
  va.argc = argc;
  va.argv = argv;
  verify_level(&va, argv[3], argv[5], NULL);
  return scheme_void;
}

/* ---------------------------------------------------------------- init */

static const Scheme_Primitive_Def signed_unit_prims[] = {
    {"verify-signature-match", verify_signature_match, 6, 6},
};

extern "C" void scheme_init_unitsig(Scheme_Env *env) {
  // Keywords that are two spellings of one form share an index: "unit-with-signature" and
  // "unit/sig" both use transformer 2. The indexes must follow the order of the library's vector.
  static const struct {
    const char *name;
    int index;
  } keywords[] = {{"define-signature", 0},
                  {"let-signature", 1},
                  {"unit-with-signature", 2},
                  {"unit/sig", 2},
                  {"compound-unit-with-signature", 3},
                  {"compound-unit/sig", 3},
                  {"invoke-unit-with-signature", 4},
                  {"invoke-unit/sig", 4},
                  {"unit->unit-with-signature", 5},
                  {"unit->unit/sig", 5}};
  static int registered;
  // The keywords are added to each env passed in, but the root for the shared transformers is
  // registered just once.
  if (!registered) {
    REGISTER_SO(unitsig_transformers);
    registered = 1;
  }
  for (unsigned i = 0; i < sizeof(keywords) / sizeof(keywords[0]); i++) {
    // A maximum of -1 sets no upper limit, so the macro passes whatever arguments it gets on to
    // the transformer.
    Scheme_Object *p = scheme_make_closed_primitive_with_arity(unitsig_transform, (void *)(intptr_t)keywords[i].index,
                                                               "unitsig", 0, -1);
    scheme_add_global_keyword(keywords[i].name, scheme_make_macro(scheme_macro_type, p), env);
  }
  scheme_add_primitives(signed_unit_prims, env);
}
