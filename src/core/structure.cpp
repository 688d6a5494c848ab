/* Structures: types, instances, generated procedures and names, the
   structure primitives and the built-in structure types. */
#include <stdio.h>
#include <string.h>

#include "scheme_value.h"
#include "core/structure.h"
#include "core/code_check.h"
#include "core/compile.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/syntax.h"
#include "core/type.h"
#include "data/list.h"
#include "data/number.h"
#include "data/symbol.h"
#include "data/vector.h"
#include "io/print.h"

// Creates record types, interns the names of their procedures and builds the closed primitives
// that construct, test, read and change instances. A type comes first, then an array of names,
// then an array of values whose entries match the names by position; the same flags must go to
// both array builders. The `struct` form is checked and compiled into a Struct_Info, linked, and
// run by scheme_struct_execute, which takes those three steps and returns the values. The built-in
// types take the same path once, in scheme_init_struct, and their names and values are kept in
// static arrays to be bound in each environment passed in.
Scheme_Object *scheme_arity_at_least, *scheme_date, *scheme_unit_with_signature;

/* Names and values of the built-in types, rebound in every namespace. */
static Scheme_Object **arity_names, **arity_values;
static Scheme_Object **date_names, **date_values;
static Scheme_Object **uws_names, **uws_values;
// Lengths of the name and value arrays above. With no flags a type gives 3 + 2 * fields entries,
// so arity-at-least has 5, date 23 and unit-with-signature 9.
static int arity_count, date_count, uws_count;

/* Data of an accessor or mutator. */
typedef struct Struct_Proc_Info {
  // The type that declares the field. Instances of its subtypes are accepted too.
  Scheme_Struct_Type *stype;
  // Symbol of the procedure itself, used in its error messages.
  Scheme_Object *func_name;
  // Index into the instance's whole slot array, with inherited slots counted, so access needs no
  // further offset.
  short field;
} Struct_Proc_Info;

/* ------------------------------------------------------------------ types */

Scheme_Object *scheme_make_struct_type(Scheme_Object *base_name, Scheme_Object *parent, int num_fields) {
  // The parent is either 0 or a struct type; it is cast without a test, so callers check it first,
  // as scheme_struct_execute does.
  Scheme_Struct_Type *pt = (Scheme_Struct_Type *)parent;
  int depth = pt ? pt->depth + 1 : 0;
  // The struct already declares one parent_types entry, so adding depth more gives the depth + 1
  // entries required.
  Scheme_Struct_Type *t =
      (Scheme_Struct_Type *)scheme_malloc(sizeof(Scheme_Struct_Type) + sizeof(Scheme_Struct_Type *) * depth);
  t->so.type = scheme_struct_type_type;
  t->depth = (short)depth;
  t->num_slots = (short)(num_fields + (pt ? pt->num_slots : 0));
  // The parent's array has exactly depth entries, the last being the parent itself. For a type at
  // depth 2, entries 0 and 1 are copied and entry 2 becomes the new type.
  for (int i = 0; i < depth; i++) t->parent_types[i] = pt->parent_types[i];
  t->parent_types[depth] = t;

  long len = SCHEME_SYM_LEN(base_name);
  char small[256];
  // Seven bytes hold the prefix and one is spare, so base names of up to 248 bytes use the stack
  // buffer and longer ones go to the heap. No terminator is written because the length is passed
  // explicitly.
  char *buf = (len + 8 <= (long)sizeof(small)) ? small : (char *)scheme_malloc_atomic(len + 8);
  memcpy(buf, "struct:", 7);
  memcpy(buf + 7, SCHEME_SYM_VAL(base_name), len);
  // Interning makes equal names the same object, which lets check_field_target compare type names
  // by pointer.
  t->name = scheme_intern_exact_symbol(buf, (int)(len + 7));
  return (Scheme_Object *)t;
}

Scheme_Object *scheme_make_struct_type_from_string(const char *base_name, Scheme_Object *parent, int num_fields) {
  return scheme_make_struct_type(scheme_intern_exact_symbol(base_name, (int)strlen(base_name)), parent, num_fields);
}

/* ---------------------------------------------------------------- names */

/* Interns the concatenation of up to four pieces exactly as built. */
static Scheme_Object *make_name(const char *a, int alen, const char *b, int blen, const char *c, int clen,
                                const char *d, int dlen) {
  char small[256];
  int len = alen + blen + clen + dlen;
  // Results of up to 255 bytes fit on the stack together with the terminator; longer ones are
  // built on the heap.
  char *buf = (len + 1 <= (int)sizeof(small)) ? small : (char *)scheme_malloc_atomic(len + 1);
  memcpy(buf, a, alen);
  memcpy(buf + alen, b, blen);
  memcpy(buf + alen + blen, c, clen);
  memcpy(buf + alen + blen + clen, d, dlen);
  buf[len] = 0;
  return scheme_intern_exact_symbol(buf, len);
}

// Must apply the same flag tests as names_from_texts, which sizes its array from this result. Two
// fields give 3 + 2 + 2 = 7 names with no flags, and 5 with SCHEME_STRUCT_NO_SET.
static int count_names(int num_fields, int flags) {
  int count = 0;
  if (!(flags & SCHEME_STRUCT_NO_TYPE)) count++;
  if (!(flags & SCHEME_STRUCT_NO_CONSTR)) count++;
  if (!(flags & SCHEME_STRUCT_NO_PRED)) count++;
  if (!(flags & SCHEME_STRUCT_NO_GET)) count += num_fields;
  if (!(flags & SCHEME_STRUCT_NO_SET)) count += num_fields;
  return count;
}

// The order of the names is a contract with scheme_make_struct_values, which walks the same
// positions. For base point with fields x and y it is struct:point, make-point, point?, point-x,
// set-point-x!, point-y, set-point-y!. Names left out by a flag leave no gap; later ones move up.
static Scheme_Object **names_from_texts(const char *base, int blen, int num_fields, const char **fields,
                                        const int *flens, int flags, int *count_out) {
  int count = count_names(num_fields, flags);
  // At least one entry is allocated, so the size is never zero even when the flags leave out
  // everything.
  Scheme_Object **names = MALLOC_N(Scheme_Object *, count ? count : 1);
  int pos = 0;
  if (!(flags & SCHEME_STRUCT_NO_TYPE)) names[pos++] = make_name("struct:", 7, base, blen, "", 0, "", 0);
  if (!(flags & SCHEME_STRUCT_NO_CONSTR)) names[pos++] = make_name("make-", 5, base, blen, "", 0, "", 0);
  if (!(flags & SCHEME_STRUCT_NO_PRED)) names[pos++] = make_name(base, blen, "?", 1, "", 0, "", 0);
  // Getter and setter alternate field by field; they are not grouped by kind.
  for (int i = 0; i < num_fields; i++) {
    if (!(flags & SCHEME_STRUCT_NO_GET)) names[pos++] = make_name(base, blen, "-", 1, fields[i], flens[i], "", 0);
    if (!(flags & SCHEME_STRUCT_NO_SET)) {
      // A setter name has five parts (set-, base, hyphen, field, !) but make_name takes four, so
      // base and hyphen are joined first. The joined text needs no terminator, as its length blen
      // + 1 is passed along.
      char *mid = (char *)scheme_malloc_atomic(blen + 2);
      memcpy(mid, base, blen);
      mid[blen] = '-';
      names[pos++] = make_name("set-", 4, mid, blen + 1, fields[i], flens[i], "!", 1);
    }
  }
  *count_out = count;
  return names;
}

// Takes the texts and lengths straight from the symbols, so each element of field_symbols must be
// a symbol; the `struct` form has checked this by the time it gets here.
Scheme_Object **scheme_make_struct_names(Scheme_Object *base_name, Scheme_Object *field_symbols, int flags,
                                         int *count_out) {
  int n = scheme_list_length(field_symbols);
  const char **fields = (const char **)scheme_malloc((n ? n : 1) * sizeof(char *));
  int *flens = (int *)scheme_malloc_atomic((n ? n : 1) * sizeof(int));
  Scheme_Object *l = field_symbols;
  for (int i = 0; i < n; i++, l = SCHEME_CDR(l)) {
    fields[i] = SCHEME_SYM_VAL(SCHEME_CAR(l));
    flens[i] = SCHEME_SYM_LEN(SCHEME_CAR(l));
  }
  return names_from_texts(SCHEME_SYM_VAL(base_name), SCHEME_SYM_LEN(base_name), n, fields, flens, flags, count_out);
}

// Variant for C strings, used for the built-in types; lengths come from strlen, so the field names
// must be terminated.
Scheme_Object **scheme_make_struct_names_from_array(const char *base_name, int num_fields, const char **field_names,
                                                    int flags, int *count_out) {
  int *flens = (int *)scheme_malloc_atomic((num_fields ? num_fields : 1) * sizeof(int));
  for (int i = 0; i < num_fields; i++) flens[i] = (int)strlen(field_names[i]);
  return names_from_texts(base_name, (int)strlen(base_name), num_fields, field_names, flens, flags, count_out);
}

/* ------------------------------------------------------------- instances */

Scheme_Object *scheme_make_struct_instance(Scheme_Object *type, int argc, Scheme_Object **argv) {
  Scheme_Struct_Type *t = (Scheme_Struct_Type *)type;
  int n = t->num_slots;
  // One slot is part of Scheme_Structure, so only n - 1 more are added. A type without slots still
  // gets the full struct, not a smaller one.
  Scheme_Structure *s =
      (Scheme_Structure *)scheme_malloc(sizeof(Scheme_Structure) + sizeof(Scheme_Object *) * (n ? n - 1 : 0));
  s->so.type = scheme_structure_type;
  s->stype = t;
  // Missing arguments leave their slots at #f and surplus ones are ignored. Inherited slots come
  // first, so argv starts with the values for the topmost ancestor's fields.
  for (int i = 0; i < n; i++) s->slots[i] = (i < argc) ? argv[i] : scheme_false;
  return (Scheme_Object *)s;
}

int scheme_is_struct_instance(Scheme_Object *type, Scheme_Object *v) {
  if (!SCHEME_STRUCTP(v)) return 0;
  Scheme_Struct_Type *t = (Scheme_Struct_Type *)type;
  Scheme_Struct_Type *vt = SCHEME_STRUCT_TYPE(v);
  // The depth test has to come first, since a shallower type's array has no entry at t->depth.
  // With t at depth 1 and an instance of a depth 3 type, entry 1 of the instance's type is
  // compared with t; any subtype of t holds t there.
  return vt->depth >= t->depth && vt->parent_types[t->depth] == t;
}

// Neither the kind of s nor the range of i is tested here; the caller must know both are right.
// The primitive struct-ref does its own tests instead.
Scheme_Object *scheme_struct_ref(Scheme_Object *s, int i) { return ((Scheme_Structure *)s)->slots[i]; }

// Like scheme_struct_ref, relies on the caller for a real instance and an index below its slot
// count.
void scheme_struct_set(Scheme_Object *s, int i, Scheme_Object *v) { ((Scheme_Structure *)s)->slots[i] = v; }

// Instances are equal only if they have the very same type object, so an instance of a subtype
// never equals one of its parent type. Slots are then compared with scheme_equal from the last to
// the first, stopping at the first difference.
int scheme_struct_equal(Scheme_Object *a, Scheme_Object *b) {
  if (!SCHEME_STRUCTP(a) || !SCHEME_STRUCTP(b)) return 0;
  if (SCHEME_STRUCT_TYPE(a) != SCHEME_STRUCT_TYPE(b)) return 0;
  for (int i = SCHEME_STRUCT_NUM_SLOTS(a); i--;)
    if (!scheme_equal(((Scheme_Structure *)a)->slots[i], ((Scheme_Structure *)b)->slots[i])) return 0;
  return 1;
}

/* ---------------------------------------------------- generated procedures */

static Scheme_Object *struct_constructor(void *data, int argc, Scheme_Object **argv) {
  // The arity was fixed at num_slots when the procedure was made, so each slot receives an
  // argument.
  return scheme_make_struct_instance((Scheme_Object *)data, argc, argv);
}

static Scheme_Object *struct_predicate(void *data, int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(scheme_is_struct_instance((Scheme_Object *)data, argv[0]));
}

// Returns only if argv[0] is an instance of the procedure's type or a subtype. The raising calls
// are relied on not to return, because the code after the first one reads v as a structure.
static void check_field_target(Struct_Proc_Info *i, int argc, Scheme_Object **argv) {
  const char *name = SCHEME_SYM_VAL(i->func_name);
  const char *tname = SCHEME_SYM_VAL(i->stype->name);
  Scheme_Object *v = argv[0];
  if (!SCHEME_STRUCTP(v)) scheme_raise_wrong_type(name, tname, 0, argc, argv);
  if (scheme_is_struct_instance((Scheme_Object *)i->stype, v)) return;
  Scheme_Object *vname = SCHEME_STRUCT_TYPE(v)->name;
  // Names are interned, so a pointer test is enough. Equal names with different types arise when
  // the same `struct` form runs twice: both types are called struct:point, say, and the usual
  // message would seem to contradict itself, so a separate one says the instance is of a different
  // type.
  if (vname != i->stype->name) scheme_raise_wrong_type(name, tname, 0, argc, argv);
  scheme_raise_exn(MZEXN_APPLICATION_TYPE, v, i->stype->name,
                   "%s: expects args of type <%s>; given instance of a different <%s>", name, tname,
                   SCHEME_SYM_VAL(vname));
}

static Scheme_Object *struct_getter(void *data, int argc, Scheme_Object **argv) {
  Struct_Proc_Info *i = (Struct_Proc_Info *)data;
  check_field_target(i, argc, argv);
  // The field index needs no range test: a subtype keeps its ancestor's slots at the same
  // positions, so it is valid for whatever instance passed the check.
  return ((Scheme_Structure *)argv[0])->slots[i->field];
}

static Scheme_Object *struct_setter(void *data, int argc, Scheme_Object **argv) {
  Struct_Proc_Info *i = (Struct_Proc_Info *)data;
  check_field_target(i, argc, argv);
  ((Scheme_Structure *)argv[0])->slots[i->field] = argv[1];
  return scheme_void;
}

// Wraps f and its data as a closed primitive and marks it with the common bit and one kind bit,
// which struct_proc_kind reads later.
static Scheme_Object *make_struct_proc(Scheme_Closed_Prim f, void *data, Scheme_Object *name, int mina, int maxa,
                                       int kind) {
  Scheme_Object *p = scheme_make_closed_primitive_with_arity(f, data, SCHEME_SYM_VAL(name), mina, maxa);
  // The bits are added with |= so that flags already set on the new primitive survive.
  p->keyex |= SCHEME_PRIM_STRUCT_PROC | kind;
  return p;
}

static Scheme_Object *make_field_proc(Scheme_Struct_Type *t, Scheme_Object *name, int field, int setter) {
  // Each accessor or mutator gets its own record, as the name and slot differ for each.
  Struct_Proc_Info *i = MALLOC_ONE(Struct_Proc_Info);
  i->stype = t;
  i->func_name = name;
  i->field = (short)field;
  if (setter) return make_struct_proc(struct_setter, i, name, 2, 2, SCHEME_PRIM_STRUCT_SETTER);
  return make_struct_proc(struct_getter, i, name, 1, 1, SCHEME_PRIM_STRUCT_GETTER);
}

// The names must have been made with the same flags and for the same number of fields, because
// procedures take their names by position. The count bounds each write.
Scheme_Object **scheme_make_struct_values(Scheme_Object *type, Scheme_Object **names, int count, int flags) {
  Scheme_Struct_Type *t = (Scheme_Struct_Type *)type;
  Scheme_Object **values = MALLOC_N(Scheme_Object *, count ? count : 1);
  int pos = 0;
  if (!(flags & SCHEME_STRUCT_NO_TYPE) && pos < count) {
    values[pos] = type;
    pos++;
  }
  if (!(flags & SCHEME_STRUCT_NO_CONSTR) && pos < count) {
    // The constructor expects values for inherited slots as well: a type with 1 field under a
    // parent with 2 takes 3 arguments.
    values[pos] =
        make_struct_proc(struct_constructor, t, names[pos], t->num_slots, t->num_slots, SCHEME_PRIM_STRUCT_CONSTR);
    pos++;
  }
  if (!(flags & SCHEME_STRUCT_NO_PRED) && pos < count) {
    values[pos] = make_struct_proc(struct_predicate, t, names[pos], 1, 1, SCHEME_PRIM_STRUCT_PRED);
    pos++;
  }
  // Own fields start after all inherited slots. If the parent has 2 slots, the first own getter
  // and setter use slot 2; without a parent they use slot 0.
  int slot = t->depth ? t->parent_types[t->depth - 1]->num_slots : 0;
  // Zero when both getters and setters are left out; the loop must then be skipped, since pos
  // would never advance.
  int per_field = !(flags & SCHEME_STRUCT_NO_GET) + !(flags & SCHEME_STRUCT_NO_SET);
  while (per_field && pos < count) {
    if (!(flags & SCHEME_STRUCT_NO_GET) && pos < count) {
      values[pos] = make_field_proc(t, names[pos], slot, 0);
      pos++;
    }
    if (!(flags & SCHEME_STRUCT_NO_SET) && pos < count) {
      values[pos] = make_field_proc(t, names[pos], slot, 1);
      pos++;
    }
    // Moves on once per field, not once per procedure, so a getter and its setter share a slot.
    slot++;
  }
  return values;
}

// Usable only after scheme_init_struct has made the arity-at-least type.
Scheme_Object *scheme_make_arity_at_least(int n) {
  Scheme_Object *a[1];
  a[0] = scheme_make_integer(n);
  return scheme_make_struct_instance(scheme_arity_at_least, 1, a);
}

/* ------------------------------------------------------------ primitives */

static Scheme_Object *struct_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_STRUCTP(argv[0]));
}

static Scheme_Object *struct_type_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(SCHEME_STRUCT_TYPEP(argv[0]));
}

static Scheme_Object *struct_length(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRUCTP(argv[0])) scheme_raise_wrong_type("struct-length", "struct", 0, argc, argv);
  // Inherited slots are counted too.
  return scheme_make_integer(SCHEME_STRUCT_NUM_SLOTS(argv[0]));
}

static Scheme_Object *struct_ref(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRUCTP(argv[0])) scheme_raise_wrong_type("struct-ref", "struct", 0, argc, argv);
  Scheme_Object *k = argv[1];
  // Stays 0 for values that are not integers; the exact-integer test below rejects those.
  int neg = 0;
  if (SCHEME_INTP(k))
    neg = SCHEME_INT_VAL(k) < 0;
  else if (SCHEME_BIGNUMP(k))
    neg = !SCHEME_BIGPOS(k);
  if (!SCHEME_EXACT_INTEGERP(k) || neg)
    scheme_raise_wrong_type("struct-ref", "non-negative exact integer", 1, argc, argv);
  int n = SCHEME_STRUCT_NUM_SLOTS(argv[0]);
  // A bignum that gets this far is a non-negative exact integer, so it is reported as out of range
  // and not as a wrong type. With 3 slots, index 3 is refused and the message gives the range [0,
  // 2].
  if (!SCHEME_INTP(k) || SCHEME_INT_VAL(k) >= n) {
    char *text = scheme_write_to_string(k, NULL);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, k, "%s: index %s out of range [%d, %d]", "struct-ref", text, 0, n - 1);
  }
  return ((Scheme_Structure *)argv[0])->slots[SCHEME_INT_VAL(k)];
}

static Scheme_Object *struct_to_vector(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRUCTP(argv[0])) scheme_raise_wrong_type("struct->vector", "struct", 0, argc, argv);
  int n = SCHEME_STRUCT_NUM_SLOTS(argv[0]);
  // One extra element in front holds the type's name, so slot i lands at i + 1. An instance of
  // point with slots 1 and 2 becomes a vector of struct:point, 1, 2. Slot values are placed as
  // they are, without converting nested structures.
  Scheme_Object *v = scheme_make_vector(n + 1, scheme_false);
  SCHEME_VEC_ELS(v)[0] = SCHEME_STRUCT_TYPE(argv[0])->name;
  for (int i = 0; i < n; i++) SCHEME_VEC_ELS(v)[i + 1] = ((Scheme_Structure *)argv[0])->slots[i];
  return v;
}

// Gives 0 for everything but a closed primitive carrying the common structure bit, so the four
// predicates below can mask their kind bit without testing the object first.
static int struct_proc_kind(Scheme_Object *o) {
  if (!SCHEME_CLSD_PRIMP(o) || !(o->keyex & SCHEME_PRIM_STRUCT_PROC)) return 0;
  return o->keyex;
}

static Scheme_Object *setter_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(struct_proc_kind(argv[0]) & SCHEME_PRIM_STRUCT_SETTER);
}

static Scheme_Object *getter_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(struct_proc_kind(argv[0]) & SCHEME_PRIM_STRUCT_GETTER);
}

static Scheme_Object *pred_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(struct_proc_kind(argv[0]) & SCHEME_PRIM_STRUCT_PRED);
}

static Scheme_Object *constr_p(int argc, Scheme_Object **argv) {
  (void)argc;
  return scheme_bool(struct_proc_kind(argv[0]) & SCHEME_PRIM_STRUCT_CONSTR);
}

/* ------------------------------------------------------- the struct form */

/* type 80 "<struct-info>": the compiled `struct` form. */
typedef struct Struct_Info {
  Scheme_Object so;
  Scheme_Object *name;        /* symbol */
  Scheme_Object *fields;      /* list of symbols */
  Scheme_Object *parent_expr; /* code, or 0 */
  // Own fields only; the parent's are added when the type is made.
  int num_fields;
  int count;                  /* generated names */
  // The names depend only on the form's name and fields, so they can be reused by later executions
  // although each of those makes a new type.
  Scheme_Object **memo_names; /* made on first execution */
} Struct_Info;

// Heads the forms that struct_expand returns.
static Scheme_Object *struct_symbol; /* #%struct */

// Runs each time the form is evaluated and makes a new type each time, so instances from one run
// fail the predicate and accessors from another.
Scheme_Object *scheme_struct_execute(Scheme_Object *data) {
  Struct_Info *info = (Struct_Info *)data;
  Scheme_Object *parent = NULL;
  if (info->parent_expr) {
    // The parent is known only now, as it may be any expression. Its value must be tested here
    // because scheme_make_struct_type casts it blindly.
    parent = scheme_eval_loop(info->parent_expr, -1, NULL, 1);
    if (!SCHEME_STRUCT_TYPEP(parent))
      scheme_raise_exn(MZEXN_STRUCT, "struct: supertype expression returned a value that is not a struct type value");
  }
  Scheme_Object *type = scheme_make_struct_type(info->name, parent, info->num_fields);
  if (!info->memo_names) {
    int count;
    info->memo_names = scheme_make_struct_names(info->name, info->fields, 0, &count);
    // Kept in step with the array just built, since both the value builder and the result use it
    // as a length.
    info->count = count;
  }
  Scheme_Object **values = scheme_make_struct_values(type, info->memo_names, info->count, 0);
  // Delivered in the order of the names: type, constructor, predicate, then a getter and setter
  // for each field.
  return scheme_values(info->count, values);
}

static int check_struct(Scheme_Object *data, Scheme_Code_Check *ck) {
  // The type is tested before the cast, so data of another kind is refused and not misread. After
  // that, only the parent expression holds code that needs checking.
  if (!SCHEME_HAS_TYPE(data, scheme_struct_info_type)) return 0;
  Struct_Info *info = (Struct_Info *)data;
  return !info->parent_expr || scheme_check_expr(ck, info->parent_expr);
}

static Scheme_Object *struct_link(Scheme_Object *data, Scheme_Link_Info *li) {
  Struct_Info *info = (Struct_Info *)data;
  // The linked expression replaces the old one in the same Struct_Info, which then becomes the
  // data handed to scheme_struct_execute.
  if (info->parent_expr) info->parent_expr = scheme_link_expr(info->parent_expr, li);
  return scheme_make_syntax_compiled(scheme_struct_execute, data);
}

/* Checks the form; gives the name, the parent expression (or 0) and the
   field list. */
static void check_struct_form(Scheme_Object *form, Scheme_Object **name, Scheme_Object **parent,
                              Scheme_Object **fields) {
  // Two shapes pass: (struct name (field ...)) and (struct (name parent-expr) (field ...)). The
  // fields may be an empty list. Later steps take names and fields to be symbols without testing
  // again.
  Scheme_Object *rest = SCHEME_CDR(form);
  if (scheme_proper_list_length(rest) != 2) scheme_raise_bad_syntax("struct", NULL, form, NULL);
  Scheme_Object *head = SCHEME_CAR(rest);
  *parent = NULL;
  if (SCHEME_SYMBOLP(head))
    *name = head;
  else if (SCHEME_PAIRP(head) && scheme_proper_list_length(head) == 2) {
    *name = SCHEME_CAR(head);
    if (!SCHEME_SYMBOLP(*name)) scheme_raise_bad_syntax("struct", *name, form, "struct name must be an identifier");
    *parent = SCHEME_CADR(head);
  } else if (SCHEME_PAIRP(head))
    scheme_raise_bad_syntax("struct", head, form, "improper name-parent expression");
  else
    scheme_raise_bad_syntax("struct", head, form, "struct name must be an identifier");
  Scheme_Object *f = SCHEME_CADR(rest);
  // A negative length means the value is not a proper list; this also refuses a single symbol in
  // place of the list.
  if (scheme_proper_list_length(f) < 0) scheme_raise_bad_syntax("struct", f, form, "badly formed field list");
  for (Scheme_Object *l = f; SCHEME_PAIRP(l); l = SCHEME_CDR(l))
    if (!SCHEME_SYMBOLP(SCHEME_CAR(l)))
      scheme_raise_bad_syntax("struct", SCHEME_CAR(l), form, "field name must be an identifier");
  *fields = f;
}

static Scheme_Object *struct_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  Scheme_Object *name, *parent, *fields;
  check_struct_form(form, &name, &parent, &fields);
  // Without a parent, parent_expr is not assigned, and memo_names is not assigned at all. Later
  // code tests both against 0, so this depends on MALLOC_ONE giving zeroed memory.
  Struct_Info *info = MALLOC_ONE(Struct_Info);
  info->so.type = scheme_struct_info_type;
  info->name = name;
  info->fields = fields;
  info->num_fields = scheme_list_length(fields);
  // Type, constructor and predicate, plus a getter and a setter per field: 2 fields give 7.
  info->count = 3 + 2 * info->num_fields;
  if (parent) {
    // The parent expression is compiled with a record of its own, which is then merged back into
    // the caller's. With no subexpression, the caller's record is simply completed on the spot.
    Scheme_Compile_Info rec1;
    scheme_init_compile_recs(rec, drec, &rec1, 1);
    info->parent_expr = scheme_compile_expr(parent, env, &rec1, 0);
    scheme_merge_compile_recs(rec, drec, &rec1, 1);
  } else
    scheme_compile_rec_done_local(rec, drec);
  return scheme_make_syntax_link(struct_link, (Scheme_Object *)info);
}

// Only the parent expression is expanded; the name and fields are not expressions and pass through
// unchanged. The result has the same two shapes that check_struct_form accepts.
static Scheme_Object *struct_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  Scheme_Object *name, *parent, *fields;
  check_struct_form(form, &name, &parent, &fields);
  Scheme_Object *head = SCHEME_CADR(form);
  if (parent) head = scheme_make_pair(name, scheme_make_pair(scheme_expand_expr(parent, env, depth), scheme_null));
  return scheme_make_pair(struct_symbol, scheme_make_pair(head, scheme_make_pair(fields, scheme_null)));
}

/* Marshal form: (name-count field-count name parent-code field ...). */
static Scheme_Object *write_struct_info(Scheme_Object *obj) {
  // A point with fields x and y and no parent is written as (7 2 point () x y). The empty list
  // stands for the absent parent, and the field list is the tail itself, so it needs no end mark.
  Struct_Info *info = (Struct_Info *)obj;
  return scheme_make_pair(scheme_make_integer(info->count),
                          scheme_make_pair(scheme_make_integer(info->num_fields),
                                           scheme_make_pair(info->name,
                                                            scheme_make_pair(info->parent_expr ? info->parent_expr
                                                                                               : scheme_null,
                                                                             info->fields))));
}

// Takes the elements in exactly the order write_struct_info puts them; a change to one needs the
// same change in the other.
static Scheme_Object *read_struct_info(Scheme_Object *l) {
  Struct_Info *info = MALLOC_ONE(Struct_Info);
  info->so.type = scheme_struct_info_type;
  info->count = (int)SCHEME_INT_VAL(SCHEME_CAR(l));
  l = SCHEME_CDR(l);
  info->num_fields = (int)SCHEME_INT_VAL(SCHEME_CAR(l));
  l = SCHEME_CDR(l);
  info->name = SCHEME_CAR(l);
  l = SCHEME_CDR(l);
  // Turns the empty list back into 0, which the executer, linker and checker test for.
  info->parent_expr = SCHEME_NULLP(SCHEME_CAR(l)) ? NULL : SCHEME_CAR(l);
  info->fields = SCHEME_CDR(l);
  // Names are not marshalled, so the first execution after reading builds them again.
  info->memo_names = NULL;
  return (Scheme_Object *)info;
}

/* --------------------------------------------------------------- set-up */

static void make_builtin(const char *name, int n, const char **fields, Scheme_Object **type, Scheme_Object ***names,
                         Scheme_Object ***values, int *count) {
  *type = scheme_make_struct_type_from_string(name, NULL, n);
  *names = scheme_make_struct_names_from_array(name, n, fields, 0, count);
  *values = scheme_make_struct_values(*type, *names, *count, 0);
}

// Names and values are paired by index, so both arrays must come from the same make_builtin call.
static void bind_all(Scheme_Object **names, Scheme_Object **values, int count, Scheme_Env *env) {
  for (int i = 0; i < count; i++) scheme_add_global_constant_symbol(names[i], values[i], env);
}

// The entries marked for folding depend on an object's type and slot count, which no mutator
// changes, whereas struct-ref and struct->vector read slots that can change. Entries without a
// fifth value have it set to zero.
static const Scheme_Primitive_Def structure_prims[] = {
    {"struct?", struct_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"struct-type?", struct_type_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"struct-length", struct_length, 1, 1, SCHEME_PRIM_FOLDING},
    {"struct-ref", struct_ref, 2, 2},
    {"struct->vector", struct_to_vector, 1, 1},
    {"struct-setter-procedure?", setter_p, 1, 1},
    {"struct-getter-procedure?", getter_p, 1, 1},
    {"struct-predicate-procedure?", pred_p, 1, 1},
    {"struct-constructor-procedure?", constr_p, 1, 1},
};

void scheme_init_struct(Scheme_Env *env) {
  // The type doubles as the once-only flag: it is 0 until make_builtin sets it below. Later calls
  // skip this block and only bind into the given environment.
  if (!scheme_arity_at_least) {
    REGISTER_SO(struct_symbol);
    struct_symbol = scheme_intern_symbol("#%struct");
    scheme_register_syntax("k", scheme_struct_execute, 1);
    scheme_register_syntax_checker(scheme_struct_execute, check_struct);
    scheme_install_type_writer(scheme_struct_info_type, write_struct_info);
    scheme_install_type_reader(scheme_struct_info_type, read_struct_info);
    // The variables are registered as roots before make_builtin fills them, so the objects stay
    // reachable while further allocation goes on.
    REGISTER_SO(scheme_arity_at_least);
    REGISTER_SO(scheme_date);
    REGISTER_SO(scheme_unit_with_signature);
    REGISTER_SO(arity_names);
    REGISTER_SO(arity_values);
    REGISTER_SO(date_names);
    REGISTER_SO(date_values);
    REGISTER_SO(uws_names);
    REGISTER_SO(uws_values);
    static const char *arity_fields[] = {"value"};
    static const char *date_fields[] = {"second", "minute",   "hour",     "day",  "month",
                                        "year",   "week-day", "year-day", "dst?", "time-zone-offset"};
    static const char *uws_fields[] = {"unit", "imports", "exports"};
    make_builtin("arity-at-least", 1, arity_fields, &scheme_arity_at_least, &arity_names, &arity_values, &arity_count);
    make_builtin("date", 10, date_fields, &scheme_date, &date_names, &date_values, &date_count);
    make_builtin("unit-with-signature", 3, uws_fields, &scheme_unit_with_signature, &uws_names, &uws_values,
                 &uws_count);
  }

  scheme_add_primitives(structure_prims, env);

  scheme_add_global_keyword("struct", scheme_make_syntax(struct_syntax, struct_expand), env);

  // Each environment gets the same type and procedure objects, so a date made in one is recognised
  // by date? in another.
  bind_all(arity_names, arity_values, arity_count, env);
  bind_all(date_names, date_values, date_count, env);
  bind_all(uws_names, uws_values, uws_count, env);
}
