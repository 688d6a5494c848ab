/* Parameterizations: built-in slots with their initial values, the shared
   get/set body of parameter primitives, user parameters made by
   make-parameter, and copying between threads. */
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <direct.h>
#else
#include <unistd.h>
#endif

#include "scheme_value.h"
#include "core/parameter.h"
#include "core/custodian.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/repl.h"
#include "core/thread.h"
#include "core/time.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/random.h"
#include "data/string.h"
#include "data/symbol.h"

// Keeps parameter values in per-thread tables: an array of slots for built-in parameters and, made
// on first use, a hash table for those from make-parameter. Both kinds go through
// scheme_parameter_get_set, which works on the current thread's table, reading when it gets no
// argument and storing when it gets one. Slot numbers must be handed out before a table is made,
// since its array is sized once. A copied table has its own array and hash table, so a later
// setting in one does not show in the other.
int scheme_allow_set_undefined = 0;
int scheme_allow_cond_auto_else = 1;

// The next slot number to hand out, and also the array length of the tables made from now on.
static int config_slot_count = __MZCONFIG_BUILTIN_COUNT__;
static Scheme_Object **slot_prims; /* cached parameter primitive of each slot */
static int slot_prims_size;

extern "C" Scheme_Object *scheme_default_eval_handler(void);

int scheme_new_config_slot(void) { return config_slot_count++; }
// The record type already has room for one slot, so 50 slots need 49 more. The count goes into
// keyex, where copying reads it back.
static Scheme_Config *alloc_config(int count) {
  Scheme_Config *c = (Scheme_Config *)GC_alloc(sizeof(Scheme_Config) + (count - 1) * sizeof(Scheme_Object *));
  c->so.type = scheme_config_type;
  c->so.keyex = (short)count;
  return c;
}

// Falls back to "." when the path cannot be had, for example because it is longer than the buffer.
static Scheme_Object *current_directory_string(void) {
  char buf[1024];
  if (!getcwd(buf, sizeof(buf))) strcpy(buf, ".");
  return scheme_make_string(buf);
}

// Sets the slots whose value is known at this point. The namespace slot is not among them and has
// to be set by other code before scheme_config_namespace is useful.
Scheme_Config *scheme_make_parameterization(void) {
  Scheme_Config *c = alloc_config(config_slot_count);
  Scheme_Object **s = c->configs;
  s[MZCONFIG_ENABLE_BREAK] = scheme_false;
  s[MZCONFIG_EVAL_HANDLER] = scheme_default_eval_handler();
  s[MZCONFIG_PRINT_HANDLER] = scheme_default_print_handler();
  s[MZCONFIG_PROMPT_READ_HANDLER] = scheme_default_prompt_read_handler();
  s[MZCONFIG_CAN_READ_GRAPH] = scheme_true;
  s[MZCONFIG_CAN_READ_COMPILED] = scheme_false;
  s[MZCONFIG_CAN_READ_BOX] = scheme_true;
  s[MZCONFIG_CAN_READ_PIPE_QUOTE] = scheme_true;
  s[MZCONFIG_READ_DECIMAL_INEXACT] = scheme_true;
  s[MZCONFIG_PRINT_GRAPH] = scheme_false;
  s[MZCONFIG_PRINT_STRUCT] = scheme_false;
  s[MZCONFIG_PRINT_BOX] = scheme_true;
  s[MZCONFIG_PRINT_VEC_SHORTHAND] = scheme_true;
  // The global flag is read once, here and in the two similar lines below; changing it later
  // leaves existing tables as they are.
  s[MZCONFIG_CASE_SENS] = scheme_bool(scheme_case_sensitive);
  s[MZCONFIG_SQUARE_BRACKETS_ARE_PARENS] = scheme_true;
  s[MZCONFIG_CURLY_BRACES_ARE_PARENS] = scheme_true;
  s[MZCONFIG_ERROR_PRINT_WIDTH] = scheme_make_integer(40);
  s[MZCONFIG_ALLOW_SET_UNDEFINED] = scheme_bool(scheme_allow_set_undefined);
  s[MZCONFIG_COND_AUTO_ELSE] = scheme_bool(scheme_allow_cond_auto_else);
  s[MZCONFIG_COLLECTION_PATHS] = scheme_null;
  s[MZCONFIG_REQUIRE_COLLECTION] = scheme_false;
  s[MZCONFIG_LOAD_DIRECTORY] = scheme_false;
  s[MZCONFIG_CURRENT_DIRECTORY] = current_directory_string();
  s[MZCONFIG_MANAGER] = (Scheme_Object *)scheme_get_root_custodian();
  s[MZCONFIG_RANDOM_STATE] = scheme_make_random_state(scheme_get_milliseconds());
  return c;
}

Scheme_Config *scheme_copy_parameterization(Scheme_Config *src) {
  if (!src) src = scheme_current_thread->config;
  // keyex is a signed short, and the cast recovers large counts: 40000 is held as -25536 and read
  // back as 40000.
  int n = (unsigned short)src->so.keyex;
  // Slots handed out since the source was made get room in the copy, but only the n old values are
  // copied.
  Scheme_Config *c = alloc_config(config_slot_count > n ? config_slot_count : n);
  memcpy(c->configs, src->configs, n * sizeof(Scheme_Object *));
  if (src->extensions) {
    Scheme_Hash_Table *t = src->extensions;
    Scheme_Hash_Table *nt = scheme_make_hash_table(t->size, SCHEME_hash_ptr, 0, 0);
    for (int i = 0; i < t->size; i++) {
      Scheme_Bucket *b = t->buckets[i];
      // A bucket pointer may be null or the marker 1, neither of which can be dereferenced;
      // entries without a value are dropped from the copy.
      if (b && (intptr_t)b != 1 && b->val) scheme_add_to_table(nt, b->key, b->val, 0);
    }
    c->extensions = nt;
  }
  return c;
}

Scheme_Config *scheme_copy_current_parameterization(void) { return scheme_copy_parameterization(NULL); }

Scheme_Env *scheme_config_namespace(Scheme_Config *c) { return (Scheme_Env *)c->configs[MZCONFIG_ENV]; }

// Gives one primitive per slot however often the slot is registered: the first function and name
// stay. This keeps parameter-procedure=?, which compares addresses, true across repeated
// registrations.
Scheme_Object *scheme_register_parameter(Scheme_Prim function, const char *name, int slot) {
  if (slot >= slot_prims_size) {
    if (!slot_prims) REGISTER_SO(slot_prims);
    // Leaves room to spare: registering slot 40 in an empty cache makes 56 entries, so slots up to
    // 55 need no new array.
    int ns = slot + 16;
    Scheme_Object **a = (Scheme_Object **)GC_alloc_uncollectable(ns * sizeof(Scheme_Object *));
    memset(a, 0, ns * sizeof(Scheme_Object *));
    if (slot_prims) memcpy(a, slot_prims, slot_prims_size * sizeof(Scheme_Object *));
    slot_prims = a;
    slot_prims_size = ns;
  }
  if (!slot_prims[slot]) {
    Scheme_Object *p = scheme_make_primitive_with_arity(function, name, 0, 1);
    p->keyex |= SCHEME_PRIM_IS_PARAMETER;
    slot_prims[slot] = p;
  }
  return slot_prims[slot];
}

Scheme_Object *scheme_parameter_get_set(const char *name, Scheme_Object *data, int argc, Scheme_Object **argv,
                                        int arity, Scheme_Prim check, const char *expected, int is_boolean) {
  Scheme_Config *c = scheme_current_thread->config;
  if (arity == SCHEME_PARAM_USER) {
    // For a user parameter, data is a pair of key and default instead of a slot number.
    Scheme_Object *key = SCHEME_CAR(data);
    if (!argc) {
      if (c->extensions) {
        Scheme_Bucket *b = scheme_bucket_from_table(c->extensions, (const char *)key);
        if (b && b->val) return (Scheme_Object *)b->val;
      }
      // Nothing was stored for this key in the current thread's table, so the default answers.
      return SCHEME_CDR(data);
    }
    if (!c->extensions) c->extensions = scheme_make_hash_table(7, SCHEME_hash_ptr, 0, 0);
    scheme_hash_find_bucket(c->extensions, (const char *)key, 1)->val = argv[0];
    return scheme_void;
  }
  int slot = (int)SCHEME_INT_VAL(data);
  if (!argc) {
    Scheme_Object *v = c->configs[slot];
    // The stored value is passed through check and its answer returned; the slot itself keeps the
    // old value.
    if (arity == SCHEME_PARAM_CHECK_ON_READ && check) {
      Scheme_Object *a[1] = {v};
      v = check(1, a);
    }
    return v;
  }
  Scheme_Object *v = argv[0];
  if (arity >= 0) {
    scheme_check_procedure_arity(name, arity, 0, argc, argv);
  } else if (check) {
    // For a boolean parameter the answer of check is what gets stored, so #f is a valid answer
    // there. For others check only accepts or refuses, and the argument is stored unchanged.
    Scheme_Object *r = check(1, argv);
    if (!r || (!is_boolean && SCHEME_FALSEP(r))) scheme_raise_wrong_type(name, expected, -1, argc, argv);
    if (is_boolean) v = r;
  } else if (is_boolean)
    v = scheme_bool(SCHEME_TRUEP(v));
  c->configs[slot] = v;
  return scheme_void;
}

/* ------------------------------------------------------ user parameters */

static Scheme_Object *do_user_param(void *data, int argc, Scheme_Object **argv) {
  Scheme_Object **d = (Scheme_Object **)data; /* key, guard, default */
  // The pair is new on each call, but its key d[0] is the same object each time, and the table
  // hashes by address.
  Scheme_Object *kd = scheme_make_pair(d[0], d[2]);
  if (argc && d[1]) {
    // The guard runs on setting only, and its result is stored. The default was never passed
    // through it.
    Scheme_Object *a[1] = {scheme_apply(d[1], 1, argv)};
    return scheme_parameter_get_set("parameter-procedure", kd, 1, a, SCHEME_PARAM_USER, NULL, NULL, 0);
  }
  return scheme_parameter_get_set("parameter-procedure", kd, argc, argv, SCHEME_PARAM_USER, NULL, NULL, 0);
}

static Scheme_Object *make_parameter(int argc, Scheme_Object **argv) {
  if (argc > 1) scheme_check_procedure_arity("make-parameter", 1, 1, argc, argv);
  Scheme_Object **d = MALLOC_N(Scheme_Object *, 3);
  // Only the address of this pair matters: it is the parameter's unique key, so two parameters
  // with equal defaults stay separate.
  d[0] = scheme_make_pair(scheme_true, scheme_false);
  d[1] = argc > 1 ? argv[1] : NULL;
  d[2] = argv[0];
  Scheme_Object *p = scheme_make_closed_primitive_with_arity(do_user_param, d, "parameter-procedure", 0, 1);
  p->keyex |= SCHEME_PRIM_IS_PARAMETER;
  return p;
}

static int is_parameter(Scheme_Object *v) {
  // The type is tested first because keyex has other meanings in other types, such as the slot
  // count in a parameterization.
  return (SCHEME_PRIMP(v) || SCHEME_CLSD_PRIMP(v)) && (v->keyex & SCHEME_PRIM_IS_PARAMETER);
}

static Scheme_Object *parameter_p(int argc, Scheme_Object **argv) { return scheme_bool(is_parameter(argv[0])); }

static Scheme_Object *parameter_procedure_eq(int argc, Scheme_Object **argv) {
  if (!is_parameter(argv[0])) scheme_raise_wrong_type("parameter-procedure=?", "parameter-procedure", 0, argc, argv);
  if (!is_parameter(argv[1])) scheme_raise_wrong_type("parameter-procedure=?", "parameter-procedure", 1, argc, argv);
  return scheme_bool(argv[0] == argv[1]);
}

static const Scheme_Primitive_Def parameter_prims[] = {
    {"make-parameter", make_parameter, 1, 2},
    {"parameter?", parameter_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"parameter-procedure=?", parameter_procedure_eq, 2, 2},
};

void scheme_init_parameters(Scheme_Env *env) { scheme_add_primitives(parameter_prims, env); }
