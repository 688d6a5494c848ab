/* Units: the `unit`, `compound-unit` and `invoke-unit` forms, unit values
   with their atomic and compound runners, and `unit?`.

   A unit body is procedure code over cells laid out as
     imports, exports (in export order), internal definitions
   whose steps run the body's clauses in order. */
#include <string.h>

#include "scheme_value.h"
#include "core/unit.h"
#include "core/cell_body.h"
#include "core/code_check.h"
#include "core/compile.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/symbol.h"
#include "data/vector.h"
// Compiles, links, runs and stores units, whose variables are shared as value cells. The syntax
// functions check a form and fill a data record, the link functions copy it with run-stack
// positions, and the execute functions make or run a Scheme_Unit. A unit carries a runner that
// receives import cells followed by export cells: atomic_run applies a body's closure to them, and
// compound_run wires cells between sub-units and runs these in turn. Writers, readers and checks
// handle the same records in compiled code. scheme_init_unit must run first, as it interns the
// keywords and registers the functions.
#define BAD_SYNTAX(name, sub, whole, ...) scheme_raise_bad_syntax(name, sub, whole, __VA_ARGS__)

// Interned symbols, compared by pointer. They are NULL until scheme_init_unit runs, and
// import_symbol also tells it whether the one-time setup is done.
static Scheme_Object *import_symbol, *export_symbol, *link_symbol, *unit_symbol, *compound_unit_symbol,
    *invoke_unit_symbol, *define_values_symbol;

static Scheme_Object *cons(Scheme_Object *a, Scheme_Object *b) { return scheme_make_pair(a, b); }
static Scheme_Object *list2(Scheme_Object *a, Scheme_Object *b) { return cons(a, cons(b, scheme_null)); }

/* Collects a list front to back. */
typedef struct List_Builder {
  // An empty builder has first at the empty list and last NULL; afterwards last is the final pair,
  // whose cdr the next addition overwrites.
  Scheme_Object *first, *last;
} List_Builder;
static void lb_init(List_Builder *b) {
  b->first = scheme_null;
  b->last = NULL;
}
static void lb_add(List_Builder *b, Scheme_Object *v) {
  Scheme_Object *pr = cons(v, scheme_null);
  if (b->last)
    SCHEME_CDR(b->last) = pr;
  else
    b->first = pr;
  b->last = pr;
}

// The result points into the symbol's own characters, so it must not be freed. A non-unit or an
// unnamed unit gives NULL and leaves *len unset.
extern "C" const char *scheme_get_unit_name(Scheme_Object *u, int *len) {
  if (!SCHEME_UNITP(u) || !((Scheme_Unit *)u)->name) return NULL;
  Scheme_Object *n = ((Scheme_Unit *)u)->name;
  if (len) *len = SCHEME_SYM_LEN(n);
  return SCHEME_SYM_VAL(n);
}

static Scheme_Unit *make_unit_record(int ni, int ne, Scheme_Object **exports, Scheme_Unit_Runner run,
                                     Scheme_Object *data, Scheme_Object *name) {
  Scheme_Unit *u = MALLOC_ONE(Scheme_Unit);
  u->so.type = scheme_unit_type;
  // The counts are kept as shorts; the readers' limit of 32000 fits them.
  u->num_imports = (short)ni;
  u->num_exports = (short)ne;
  // The array is shared with the code record, not copied, so it must stay unchanged.
  u->exports = exports;
  u->run = run;
  u->data = data;
  u->name = name;
  return u;
}

/* ====================================================== atomic units */

/* type 86 "<unit-body-code>" */
typedef struct Unit_Body_Data {
  Scheme_Object so;
  // Together these give the number of cells, which is also the parameter count of body.
  short num_imports, num_exports, num_internal;
  Scheme_Object **exports; /* external names */
  Scheme_Object *body;     /* procedure code over the cells */
  // A symbol, or NULL for an unnamed unit.
  Scheme_Object *name;
  /* compile time */
  Scheme_Object *ct_steps;
  // What the frame captures from outside, as scheme_frame_captures reports it; unit_link uses it
  // and clears it in its copy.
  short *ct_map;
  int ct_count, depth;
} Unit_Body_Data;

/* The unit value of an atomic unit: the closure over its body. */
typedef struct Atomic_Data {
  Scheme_Object so;
  Scheme_Object *closure;
  Scheme_Env *env;
  // Cells that atomic_run must add by itself, since its callers pass only imports and exports.
  int num_internal;
} Atomic_Data;

static Scheme_Object *atomic_run(Scheme_Unit *u, Scheme_Object **cells, int tail) {
  Atomic_Data *ad = (Atomic_Data *)u->data;
  SCHEME_USE_FUEL(1);
  // With 2 imports, 1 export and 3 internal definitions the caller passes 3 cells and total is 6,
  // so cells 3 to 5 are made here.
  int n = u->num_imports + u->num_exports;
  int total = n + ad->num_internal;
  Scheme_Object **all = MALLOC_N(Scheme_Object *, total ? total : 1);
  memcpy(all, cells, n * sizeof(Scheme_Object *));
  // New internal cells for each run keep the definitions of two invocations of one unit apart.
  // They hold the undefined value until their definition has run.
  for (int i = n; i < total; i++) all[i] = scheme_make_value_cell(scheme_undefined);
  // In tail position the application may still be pending when this returns, so the array has to
  // be on the heap and not on the C stack.
  if (tail) return scheme_tail_apply_no_copy(ad->closure, total, all);
  return scheme_eval_loop(ad->closure, total, all, -1);
}

/* Steps: #(0 code cell-position ...) a definition, #(1 code) an expression. */
static void raise_def_count(Scheme_Object *step, int got) {
  // The first three slots are the kind, the code and the first name; the rest are the cells to be
  // set.
  int n = SCHEME_VEC_SIZE(step) - 3;
  const char *a = "", *b = "", *c = "";
  // Builds the names for the message: nothing for no names, (x) for one, (x, ...) for more. Three
  // values for two names read as returned 3 values to a definition context (x, ...) expecting 2
  // values.
  if (n >= 1) {
    a = " (";
    b = scheme_symbol_name(SCHEME_VEC_ELS(step)[2]);
    c = n > 1 ? ", ...)" : ")";
  }
  scheme_raise_exn(MZEXN_APPLICATION_ARITY, scheme_make_integer(got), scheme_make_integer(n),
                   "define-values (in unit): returned %d value%s to a definition context%s%s%s expecting %d value%s",
                   got, got == 1 ? "" : "s", a, b, c, n, n == 1 ? "" : "s");
}

// Runs the steps in order as the code of the body closure. The result is that of a final
// expression, or void when the body is empty or ends in a definition.
static Scheme_Object *unit_body_execute(Scheme_Object *data) {
  int count = SCHEME_VEC_SIZE(data);
  for (int i = 0; i < count; i++) {
    Scheme_Object *step = SCHEME_VEC_ELS(data)[i];
    Scheme_Object **st = SCHEME_VEC_ELS(step);
    if (SCHEME_INT_VAL(st[0]) == 1) {
      // The last expression is evaluated as a tail call, so its result, multiple values included,
      // becomes the result of the unit.
      if (i == count - 1) return scheme_tail_eval(st[1]);
      (void)scheme_eval_loop(st[1], -1, NULL, -1);
      continue;
    }
    /* #(0 code name pos ...) */
    int n = SCHEME_VEC_SIZE(step) - 3;
    Scheme_Object *v = scheme_eval_loop(st[1], -1, NULL, -1);
    Scheme_Thread *p = scheme_current_thread;
    // Multiple values lie in the thread's own array, so they are stored before the next step is
    // evaluated.
    if (v == SCHEME_MULTIPLE_VALUES) {
      int got = (int)SCHEME_MULTIPLE_COUNT(p);
      // Checked before the first store, so a mismatch leaves the cells of this definition as they
      // were.
      if (got != n) raise_def_count(step, got);
      Scheme_Object **a = SCHEME_MULTIPLE_ARRAY(p);
      // A run-stack slot holds a cell, and the cell's first word is its value; a store through it
      // is seen by the units linked to that cell.
      for (int k = 0; k < n; k++) *(Scheme_Object **)MZ_RUNSTACK[SCHEME_INT_VAL(st[3 + k])] = a[k];
    } else {
      // A single value suits exactly one name; a definition of no names needs zero values and is
      // turned down here too.
      if (n != 1) raise_def_count(step, 1);
      *(Scheme_Object **)MZ_RUNSTACK[SCHEME_INT_VAL(st[3])] = v;
    }
  }
  return scheme_void;
}

/* The "m" node: a unit value. */
static Scheme_Object *make_unit_execute(Scheme_Object *data) {
  Unit_Body_Data *d = (Unit_Body_Data *)data;
  Atomic_Data *ad = MALLOC_ONE(Atomic_Data);
  ad->so.type = scheme_internal_type;
  // The closure is made at this moment over the variables it captures, so each evaluation of the
  // form gives a separate unit.
  ad->closure = scheme_make_closure_now((Scheme_Closure_Compilation_Data *)d->body);
  ad->env = scheme_current_namespace();
  ad->num_internal = d->num_internal;
  return (Scheme_Object *)make_unit_record(d->num_imports, d->num_exports, d->exports, atomic_run, (Scheme_Object *)ad,
                                           d->name);
}

static Scheme_Object *unit_link(Scheme_Object *data, Scheme_Link_Info *info) {
  Unit_Body_Data *d = (Unit_Body_Data *)data;
  Unit_Body_Data *nd = MALLOC_ONE(Unit_Body_Data);
  // Works on a copy and builds new step vectors, so the compiled record is left as it was.
  memcpy(nd, d, sizeof(Unit_Body_Data));
  int ncells = d->num_imports + d->num_exports + d->num_internal;
  Scheme_Cell_Link cl;
  // Sets up the layout of captured variables and cells; cl.info then serves for the steps in place
  // of the outer info.
  scheme_cell_link_start(&cl, d->ct_map, d->ct_count, ncells, 0, info);
  int n = SCHEME_VEC_SIZE(d->ct_steps);
  Scheme_Object *steps = scheme_make_vector(n, scheme_false);
  for (int i = 0; i < n; i++) {
    Scheme_Object *st = SCHEME_VEC_ELS(d->ct_steps)[i];
    int len = SCHEME_VEC_SIZE(st);
    Scheme_Object *ns = scheme_make_vector(len, scheme_false);
    SCHEME_VEC_ELS(ns)[0] = SCHEME_VEC_ELS(st)[0];
    SCHEME_VEC_ELS(ns)[1] = scheme_link_expr(SCHEME_VEC_ELS(st)[1], cl.info);
    for (int k = 2; k < len; k++) {
      Scheme_Object *e = SCHEME_VEC_ELS(st)[k];
      // Slot 2 is a name and passes unchanged; from slot 3 on, frame indexes become run-stack
      // positions, as unit_body_execute expects them.
      SCHEME_VEC_ELS(ns)[k] = (k >= 3) ? scheme_make_integer(SCHEME_CELL_POS(&cl, SCHEME_INT_VAL(e))) : e;
    }
    SCHEME_VEC_ELS(steps)[i] = ns;
  }
  Scheme_Object *code = scheme_make_syntax_compiled(unit_body_execute, steps);
  // Wraps the steps as procedure code whose parameters are the cells. It follows the loop above
  // because linking the steps still works with cl.
  nd->body = scheme_cell_link_finish(&cl, code, d->depth, d->name);
  // The linked copy has no use for these, and clearing them means that it does not keep them
  // alive.
  nd->ct_steps = NULL;
  nd->ct_map = NULL;
  return scheme_make_syntax_compiled(make_unit_execute, (Scheme_Object *)nd);
}

/* ------------------------------------------------ parsing unit forms */

static const char *U = "unit";

// Checks an import clause for both unit and compound-unit and returns the names after the keyword,
// sharing the form's own list. *count is their number, 0 for an empty clause.
static Scheme_Object *check_imports(const char *who, Scheme_Object *clause, Scheme_Object *form, int *count) {
  if (!SCHEME_PAIRP(clause) || SCHEME_CAR(clause) != import_symbol)
    BAD_SYNTAX(who, clause, form, "expected `import' keyword");
  Scheme_Dup_Check dc = {};
  scheme_begin_dup_symbol_check(&dc);
  int n = 0;
  Scheme_Object *l;
  for (l = SCHEME_CDR(clause); SCHEME_PAIRP(l); l = SCHEME_CDR(l), n++) {
    if (!SCHEME_SYMBOLP(SCHEME_CAR(l))) BAD_SYNTAX(who, SCHEME_CAR(l), form, "bad syntax (import not an identifier)");
    scheme_dup_symbol_check(&dc, who, SCHEME_CAR(l), "import", form, 0);
  }
  // The loop stops at the first non-pair, so anything but the empty list here means a dotted
  // clause.
  if (!SCHEME_NULLP(l)) BAD_SYNTAX(who, clause, form, "bad syntax (illegal use of `.' for imports)");
  *count = n;
  return SCHEME_CDR(clause);
}

typedef struct Unit_Parse {
  Scheme_Object *imports;
  int num_imports, num_exports;
  // Parallel arrays in export order: (export a (b c)) gives a and b as internal names, a and c as
  // external ones.
  Scheme_Object **ex_internal, **ex_external;
  Scheme_Object *body; /* list of forms */
} Unit_Parse;

static void parse_unit_head(Scheme_Object *form, Unit_Parse *up) {
  int len = scheme_proper_list_length(form);
  if (len < 0) BAD_SYNTAX(U, NULL, form, "bad syntax (illegal use of `.')");
  // The count includes the keyword, so (unit (import) (export)) with an empty body is the shortest
  // form accepted.
  if (len < 3) BAD_SYNTAX(U, NULL, form, "bad syntax (requires at least 3 parts; had %d parts)", len);
  up->imports = check_imports(U, SCHEME_CADR(form), form, &up->num_imports);
  Scheme_Object *ex = SCHEME_CADDR(form);
  if (!SCHEME_PAIRP(ex) || SCHEME_CAR(ex) != export_symbol) BAD_SYNTAX(U, ex, form, "expected `export' keyword");
  int ne = scheme_proper_list_length(SCHEME_CDR(ex));
  if (ne < 0) BAD_SYNTAX(U, ex, form, "bad syntax (illegal use of `.' for exports)");
  up->num_exports = ne;
  up->ex_internal = MALLOC_N(Scheme_Object *, ne ? ne : 1);
  up->ex_external = MALLOC_N(Scheme_Object *, ne ? ne : 1);
  // Two separate checks: external names must differ, and so must internal ones, so one definition
  // cannot be exported under two names.
  Scheme_Dup_Check de = {}, di = {};
  scheme_begin_dup_symbol_check(&de);
  scheme_begin_dup_symbol_check(&di);
  int i = 0;
  for (Scheme_Object *l = SCHEME_CDR(ex); SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++) {
    Scheme_Object *s = SCHEME_CAR(l), *in, *out;
    if (SCHEME_SYMBOLP(s)) {
      in = out = s;
    } else {
      if (!SCHEME_PAIRP(s) || scheme_proper_list_length(s) != 2 || !SCHEME_SYMBOLP(SCHEME_CAR(s)) ||
          !SCHEME_SYMBOLP(SCHEME_CADR(s)))
        BAD_SYNTAX(U, s, form, "bad syntax (external id must be an identifier)");
      in = SCHEME_CAR(s);
      out = SCHEME_CADR(s);
    }
    scheme_dup_symbol_check(&de, U, out, "external", form, 0);
    scheme_dup_symbol_check(&di, U, in, "exported internal", form, 0);
    up->ex_internal[i] = in;
    up->ex_external[i] = out;
  }
  // What follows the keyword, the imports and the exports; it may be empty.
  up->body = SCHEME_CDR(SCHEME_CDDR(form));
}

/* Body forms expanded one level: #(define names expr form) or #(expr form). */
static Scheme_Object *unit_body_forms(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Object *whole) {
  List_Builder b;
  lb_init(&b);
  while (SCHEME_PAIRP(forms)) {
    Scheme_Object *hv;
    // Expands only the head of the form. The inner expressions wait for unit_syntax or
    // unit_expand, which handle them in the full frame.
    Scheme_Object *f = scheme_partial_expand(SCHEME_CAR(forms), env, &hv);
    forms = SCHEME_CDR(forms);
    if (hv == scheme_begin_syntax) {
      if (scheme_proper_list_length(f) < 0) BAD_SYNTAX(U, f, whole, "bad syntax (bad immediate `begin' form)");
      // The contents of begin go in front of the remaining forms and through this loop again, so
      // nested begins flatten in order and an empty one vanishes.
      forms = scheme_append_lists(SCHEME_CDR(f), forms);
      continue;
    }
    if (hv == scheme_define_values_syntax) {
      // The names are looked at only if the form has three parts and a proper name list; otherwise
      // ok is already 0.
      int ok = scheme_proper_list_length(f) == 3 && scheme_proper_list_length(SCHEME_CADR(f)) >= 0;
      for (Scheme_Object *l = ok ? SCHEME_CADR(f) : scheme_null; SCHEME_PAIRP(l); l = SCHEME_CDR(l))
        if (!SCHEME_SYMBOLP(SCHEME_CAR(l))) ok = 0;
      if (!ok) BAD_SYNTAX(U, f, whole, "bad syntax (bad `define' form)");
      // The size of the vector tells the kinds apart later: 3 slots for a definition, 2 for an
      // expression.
      Scheme_Object *v = scheme_make_vector(3, scheme_false);
      SCHEME_VEC_ELS(v)[0] = SCHEME_CADR(f);
      SCHEME_VEC_ELS(v)[1] = SCHEME_CADDR(f);
      SCHEME_VEC_ELS(v)[2] = f;
      lb_add(&b, v);
      continue;
    }
    Scheme_Object *v = scheme_make_vector(2, scheme_false);
    SCHEME_VEC_ELS(v)[0] = scheme_false;
    SCHEME_VEC_ELS(v)[1] = f;
    lb_add(&b, v);
  }
  return b.first;
}

/* The frame of a unit body: imports, exports, other definitions. */
typedef struct Unit_Frame {
  Scheme_Comp_Env *frame;
  // Held in cell order, so the index of a name is the index of its cell.
  Scheme_Object **names;
  int count, num_internal;
} Unit_Frame;

// Linear search by pointer, which is enough for interned symbols; -1 when absent.
static int index_of(Scheme_Object **names, int n, Scheme_Object *s) {
  for (int i = 0; i < n; i++)
    if (names[i] == s) return i;
  return -1;
}

// Lays out the cells of a body: imports, then exports in export order, then the other definitions
// as they appear. The order must match the cells that atomic_run passes. With import a, export x
// and definitions y and x, the names are a, x, y and num_internal is 1.
static void unit_frame(Unit_Parse *up, Scheme_Object *clauses, Scheme_Comp_Env *env, Scheme_Object *form,
                       Unit_Frame *uf) {
  int ni = up->num_imports, ne = up->num_exports;
  int ndef = 0;
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *c = SCHEME_CAR(l);
    if (SCHEME_VEC_SIZE(c) == 3) ndef += scheme_list_length(SCHEME_VEC_ELS(c)[0]);
  }
  // An upper bound: a defined export is counted in both ne and ndef, so slots may remain unused.
  Scheme_Object **names = MALLOC_N(Scheme_Object *, ni + ne + ndef + 1);
  int n = 0;
  for (Scheme_Object *l = up->imports; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) names[n++] = SCHEME_CAR(l);
  for (int i = 0; i < ne; i++) names[n++] = up->ex_internal[i];
  Scheme_Dup_Check dc = {};
  scheme_begin_dup_symbol_check(&dc);
  // Imports enter the same check as definitions, so defining an imported name is reported as a
  // duplicate.
  for (int i = 0; i < ni; i++) scheme_dup_symbol_check(&dc, U, names[i], "internal", form, 0);
  char *defined = (char *)GC_alloc_ptrfree(ne + 1);
  memset(defined, 0, ne + 1);
  int internal = 0;
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *c = SCHEME_CAR(l);
    if (SCHEME_VEC_SIZE(c) != 3) continue;
    for (Scheme_Object *v = SCHEME_VEC_ELS(c)[0]; SCHEME_PAIRP(v); v = SCHEME_CDR(v)) {
      Scheme_Object *s = SCHEME_CAR(v);
      scheme_dup_symbol_check(&dc, U, s, "internal", form, 0);
      // An exported name already has its slot, wherever its definition stands in the body; other
      // names get the next free one.
      int k = index_of(up->ex_internal, ne, s);
      if (k >= 0)
        defined[k] = 1;
      else {
        names[n++] = s;
        internal++;
      }
    }
  }
  // Each export needs a definition in this body; merely importing a name does not make it
  // exportable.
  for (int i = 0; i < ne; i++)
    if (!defined[i]) BAD_SYNTAX(U, up->ex_internal[i], form, "cannot export undefined id `%S'", up->ex_internal[i]);
  uf->frame = scheme_new_cell_frame(names, n, SCHEME_UNIT_FRAME, env);
  // Imports are the first ni cells. They are shared with whoever supplied them, so the body's
  // bindings for them are marked immutable.
  for (int i = 0; i < ni; i++) scheme_set_binding_immutable(uf->frame, i);
  uf->names = names;
  uf->count = n;
  uf->num_internal = internal;
}

/* An environment to expand the heads of body forms in. */
static Scheme_Comp_Env *head_frame(Unit_Parse *up, Scheme_Comp_Env *env) {
  // Names of internal definitions are missing, as they come to light only through this expansion;
  // unit_frame builds the full frame afterwards.
  int n = up->num_imports + up->num_exports;
  Scheme_Object **names = MALLOC_N(Scheme_Object *, n ? n : 1);
  int i = 0;
  for (Scheme_Object *l = up->imports; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) names[i++] = SCHEME_CAR(l);
  for (int k = 0; k < up->num_exports; k++) names[i++] = up->ex_internal[k];
  return scheme_new_cell_frame(names, n, SCHEME_UNIT_FRAME, env);
}

// The order matters: the body forms are expanded first, because the frame needs all defined names,
// and the clauses are then compiled in that frame. The steps keep frame indexes until unit_link
// replaces them.
static Scheme_Object *unit_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  Unit_Parse up;
  parse_unit_head(form, &up);
  Scheme_Object *clauses = unit_body_forms(up.body, head_frame(&up, env), form);
  Unit_Frame uf;
  unit_frame(&up, clauses, env, form, &uf);

  Unit_Body_Data *d = MALLOC_ONE(Unit_Body_Data);
  d->so.type = scheme_unit_body_data_type;
  d->num_imports = (short)up.num_imports;
  d->num_exports = (short)up.num_exports;
  d->num_internal = (short)uf.num_internal;
  d->exports = up.ex_external;
  // The name is taken for the unit and then cleared, so that it is not passed on to the
  // expressions of the body.
  d->name = rec[drec].value_name;
  scheme_clear_value_name(rec, drec);

  int nc = scheme_list_length(clauses);
  Scheme_Compile_Info lam;
  // The body is compiled with a record of its own, like that of a procedure, since it later runs
  // as a closure.
  scheme_init_lambda_rec(rec, drec, &lam, 0);
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc((nc ? nc : 1) * sizeof(Scheme_Compile_Info));
  scheme_init_compile_recs(&lam, 0, recs, nc);
  Scheme_Object *steps = scheme_make_vector(nc, scheme_false);
  int i = 0;
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++) {
    Scheme_Object *c = SCHEME_CAR(l);
    if (SCHEME_VEC_SIZE(c) == 3) {
      Scheme_Object *vars = SCHEME_VEC_ELS(c)[0];
      int nv = scheme_list_length(vars);
      // A single name is offered to its expression, so that a unit form defined as x gets the name
      // x.
      if (nv == 1) recs[i].value_name = SCHEME_CAR(vars);
      Scheme_Object *st = scheme_make_vector(3 + nv, scheme_false);
      SCHEME_VEC_ELS(st)[0] = scheme_make_integer(0);
      SCHEME_VEC_ELS(st)[1] = scheme_compile_expr(SCHEME_VEC_ELS(c)[1], uf.frame, recs, i);
      // Kept for the message of raise_def_count; a definition of no names stores false.
      SCHEME_VEC_ELS(st)[2] = nv ? SCHEME_CAR(vars) : scheme_false;
      // Names x and y at cells 1 and 2 give the step #(0 code x 1 2).
      int k = 3;
      for (Scheme_Object *v = vars; SCHEME_PAIRP(v); v = SCHEME_CDR(v))
        SCHEME_VEC_ELS(st)[k++] = scheme_make_integer(index_of(uf.names, uf.count, SCHEME_CAR(v)));
      SCHEME_VEC_ELS(steps)[i] = st;
    } else {
      Scheme_Object *st = scheme_make_vector(2, scheme_false);
      SCHEME_VEC_ELS(st)[0] = scheme_make_integer(1);
      SCHEME_VEC_ELS(st)[1] = scheme_compile_expr(SCHEME_VEC_ELS(c)[1], uf.frame, recs, i);
      SCHEME_VEC_ELS(steps)[i] = st;
    }
  }
  scheme_merge_compile_recs(&lam, 0, recs, nc);
  d->ct_steps = steps;
  // The depth here and the captures below are read only after all clauses have been compiled and
  // merged, when they are complete.
  d->depth = lam.max_let_depth;
  int cs;
  scheme_frame_captures(uf.frame, &d->ct_map, &cs);
  d->ct_count = cs;
  return scheme_make_syntax_link(unit_link, (Scheme_Object *)d);
}

// Repeats the checks and the splitting done by unit_syntax, then rebuilds the form with expanded
// expressions. The import and export clauses are reused as written, and spliced begin forms do not
// come back.
static Scheme_Object *unit_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  Unit_Parse up;
  parse_unit_head(form, &up);
  Scheme_Object *clauses = unit_body_forms(up.body, head_frame(&up, env), form);
  Unit_Frame uf;
  unit_frame(&up, clauses, env, form, &uf);
  List_Builder b;
  lb_init(&b);
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *c = SCHEME_CAR(l);
    if (SCHEME_VEC_SIZE(c) == 3)
      lb_add(&b, cons(define_values_symbol,
                      list2(SCHEME_VEC_ELS(c)[0], scheme_expand_expr(SCHEME_VEC_ELS(c)[1], uf.frame, depth))));
    else
      lb_add(&b, scheme_expand_expr(SCHEME_VEC_ELS(c)[1], uf.frame, depth));
  }
  return cons(unit_symbol, cons(SCHEME_CADR(form), cons(SCHEME_CADDR(form), b.first)));
}

/* ==================================================== compound units */

/* type 88 "<compound-unit-code>" */
typedef struct Compound_Data {
  Scheme_Object so;
  short num_imports, num_exports, num_subs;
  short *export_tag;           /* per export: sub-unit index */
  Scheme_Object **export_name; /* per export: the sub-unit's name */
  Scheme_Object **export_ext;  /* per export: the compound's name */
  Scheme_Object **exprs;       /* sub-unit expressions */
  // Distinct symbols in link order; the index of a tag is the number of its sub-unit and its place
  // in the run order.
  Scheme_Object **tags;
  short *link_count;          /* per sub-unit */
  short **link_tag;           /* per sub-unit, per import: tag index or -1 */
  Scheme_Object ***link_name; /* the name, or the compound's import index as a fixnum */
  Scheme_Object *name;
} Compound_Data;

/* Made when a compound unit value is made. */
typedef struct Linked_Compound {
  Scheme_Object so;
  int num_subs;
  // The evaluated unit values, indexed like the tags.
  Scheme_Unit **subs;
  short **export_src; /* per sub-unit export: -1 new cell, else the compound's export index */
  short **import_tag; /* per sub-unit import: -2 compound import, else tag index */
  short **import_pos; /* compound import index or position among the tag's exports */
} Linked_Compound;

// Searches by the external name the sub-unit gives its export, not by the name used inside its
// body.
static int export_index(Scheme_Unit *u, Scheme_Object *name) {
  for (int i = 0; i < u->num_exports; i++)
    if (u->exports[i] == name) return i;
  return -1;
}

// Runs the sub-units over cells wired from the tables of make_compound_execute. All export cells
// must exist before an import is filled in, because a sub-unit may import from a later one or from
// itself.
static Scheme_Object *compound_run(Scheme_Unit *u, Scheme_Object **cells, int tail) {
  Linked_Compound *lc = (Linked_Compound *)u->data;
  int n = lc->num_subs;
  int ni = u->num_imports;
  Scheme_Object ***sub_cells = MALLOC_N(Scheme_Object **, n ? n : 1);
  for (int j = 0; j < n; j++) {
    Scheme_Unit *s = lc->subs[j];
    Scheme_Object **c = MALLOC_N(Scheme_Object *, s->num_imports + s->num_exports + 1);
    for (int k = 0; k < s->num_exports; k++) {
      int src = lc->export_src[j][k];
      // A variable that the compound exports uses the caller's cell, so the caller sees its value;
      // other exports get a private cell for this run.
      c[s->num_imports + k] = src >= 0 ? cells[ni + src] : scheme_make_value_cell(scheme_undefined);
    }
    sub_cells[j] = c;
  }
  for (int j = 0; j < n; j++) {
    Scheme_Unit *s = lc->subs[j];
    for (int k = 0; k < s->num_imports; k++) {
      int t = lc->import_tag[j][k], pos = lc->import_pos[j][k];
      // An import shares the cell of its supplier. If it comes from sub-unit 0, which has 2
      // imports, at export position 1, it is cell 3 of sub-unit 0.
      sub_cells[j][k] = (t == -2) ? cells[pos] : sub_cells[t][lc->subs[t]->num_imports + pos];
    }
  }
  for (int j = 0; j < n; j++) {
    Scheme_Unit *s = lc->subs[j];
    // Only the last sub-unit gives the compound's result and may run as a tail call. The earlier
    // ones must finish first, as later ones may read their definitions; a variable imported from a
    // later sub-unit stays undefined until that one defines it.
    if (j == n - 1) return s->run(s, sub_cells[j], tail);
    Scheme_Object *v = s->run(s, sub_cells[j], 0);
    (void)v;
  }
  // Reached only when there are no sub-units.
  return scheme_void;
}

// Evaluates the sub-unit expressions in link order and turns names into positions once, so that
// compound_run needs no lookups. The sub-units are not run here.
static Scheme_Object *make_compound_execute(Scheme_Object *data) {
  Compound_Data *d = (Compound_Data *)data;
  int n = d->num_subs;
  Linked_Compound *lc = MALLOC_ONE(Linked_Compound);
  lc->so.type = scheme_internal_type;
  lc->num_subs = n;
  lc->subs = MALLOC_N(Scheme_Unit *, n ? n : 1);
  for (int j = 0; j < n; j++) {
    Scheme_Object *v = scheme_eval_loop(d->exprs[j], -1, NULL, 1);
    if (!SCHEME_UNITP(v))
      scheme_raise_exn(MZEXN_UNIT, "compound-unit: not a unit for `%S' in compound unit; provided %V", d->tags[j], v);
    Scheme_Unit *s = (Scheme_Unit *)v;
    // The form gives only an expression for the sub-unit, so the import count can be compared no
    // earlier than here.
    if (s->num_imports != d->link_count[j])
      scheme_raise_exn(MZEXN_UNIT, "compound-unit: unit tagged `%S' expects %d imports, given %d", d->tags[j],
                       (int)s->num_imports, (int)d->link_count[j]);
    lc->subs[j] = s;
  }
  lc->export_src = MALLOC_N(short *, n ? n : 1);
  for (int j = 0; j < n; j++) {
    int ne = lc->subs[j]->num_exports;
    lc->export_src[j] = MALLOC_N_ATOMIC(short, ne ? ne : 1);
    // -1 marks an export that the compound keeps to itself; the next loop overwrites the entries
    // it passes on.
    for (int k = 0; k < ne; k++) lc->export_src[j][k] = -1;
  }
  for (int e = d->num_exports; e-- > 0;) {
    // Turns the table around: if compound export 1 is x of sub-unit 0, and x is at position 2
    // there, export_src[0][2] becomes 1.
    int t = d->export_tag[e];
    int k = export_index(lc->subs[t], d->export_name[e]);
    if (k < 0)
      scheme_raise_exn(MZEXN_UNIT, "compound-unit: compound unit exported variable not found for tag `%S', name `%S'",
                       d->tags[t], d->export_name[e]);
    lc->export_src[t][k] = (short)e;
  }
  lc->import_tag = MALLOC_N(short *, n ? n : 1);
  lc->import_pos = MALLOC_N(short *, n ? n : 1);
  for (int j = 0; j < n; j++) {
    int ni = d->link_count[j];
    lc->import_tag[j] = MALLOC_N_ATOMIC(short, ni ? ni : 1);
    lc->import_pos[j] = MALLOC_N_ATOMIC(short, ni ? ni : 1);
    for (int k = 0; k < ni; k++) {
      int t = d->link_tag[j][k];
      Scheme_Object *nm = d->link_name[j][k];
      // A negative tag means an import of the compound itself, and the name slot then holds its
      // index. It is recorded as -2, the value compound_run tests for.
      if (t < 0) {
        lc->import_tag[j][k] = -2;
        lc->import_pos[j][k] = (short)SCHEME_INT_VAL(nm);
      } else {
        // All sub-units are evaluated by now, so a link to a later one resolves as well.
        int pos = export_index(lc->subs[t], nm);
        if (pos < 0)
          scheme_raise_exn(MZEXN_UNIT, "%s: import at tag `%S' failed from tag `%S', name `%S'", "compound-unit",
                           d->tags[j], d->tags[t], nm);
        lc->import_tag[j][k] = (short)t;
        lc->import_pos[j][k] = (short)pos;
      }
    }
  }
  return (Scheme_Object *)make_unit_record(d->num_imports, d->num_exports, d->export_ext, compound_run,
                                           (Scheme_Object *)lc, d->name);
}

static Scheme_Object *compound_link(Scheme_Object *data, Scheme_Link_Info *info) {
  Compound_Data *d = (Compound_Data *)data;
  Compound_Data *nd = MALLOC_ONE(Compound_Data);
  memcpy(nd, d, sizeof(Compound_Data));
  // The copy gets its own expression array, so the compiled expressions are not overwritten; the
  // other tables do not change in linking and stay shared.
  nd->exprs = MALLOC_N(Scheme_Object *, d->num_subs ? d->num_subs : 1);
  // A compound has no frame of its own, so its expressions are linked in the surrounding info.
  for (int j = 0; j < d->num_subs; j++) nd->exprs[j] = scheme_link_expr(d->exprs[j], info);
  return scheme_make_syntax_compiled(make_compound_execute, (Scheme_Object *)nd);
}

static const char *CU = "compound-unit";

static int tag_index(Scheme_Object **tags, int n, Scheme_Object *t) { return index_of(tags, n, t); }

/* Checks the form; fills d (without compiling the expressions). */
static void parse_compound(Scheme_Object *form, Compound_Data *d, Scheme_Object **import_list) {
  // The keyword, imports, links and exports make four.
  if (scheme_proper_list_length(form) != 4) BAD_SYNTAX(CU, NULL, form, "bad syntax (requires 3 parts)");
  int ni;
  Scheme_Object *imports = check_imports(CU, SCHEME_CADR(form), form, &ni);
  *import_list = imports;
  Scheme_Object *links = SCHEME_CADDR(form);
  Scheme_Object *exports = SCHEME_CAR(SCHEME_CDR(SCHEME_CDDR(form)));
  if (!SCHEME_PAIRP(links) || SCHEME_CAR(links) != link_symbol) BAD_SYNTAX(CU, links, form, "expected `link' keyword");
  if (!SCHEME_PAIRP(exports) || SCHEME_CAR(exports) != export_symbol)
    BAD_SYNTAX(CU, exports, form, "expected `export' keyword");
  int nl = scheme_proper_list_length(SCHEME_CDR(links));
  if (nl < 0) BAD_SYNTAX(CU, links, form, "bad syntax (illegal use of `.')");
  int nx = scheme_proper_list_length(SCHEME_CDR(exports));
  if (nx < 0) BAD_SYNTAX(CU, exports, form, "bad syntax (illegal use of `.')");

  d->num_imports = (short)ni;
  d->num_subs = (short)nl;
  d->tags = MALLOC_N(Scheme_Object *, nl ? nl : 1);
  d->exprs = MALLOC_N(Scheme_Object *, nl ? nl : 1);
  d->link_count = MALLOC_N_ATOMIC(short, nl ? nl : 1);
  d->link_tag = MALLOC_N(short *, nl ? nl : 1);
  d->link_name = MALLOC_N(Scheme_Object **, nl ? nl : 1);

  /* tags first, so that links may refer to later sub-units */
  Scheme_Dup_Check dt = {};
  scheme_begin_dup_symbol_check(&dt);
  int j = 0;
  for (Scheme_Object *l = SCHEME_CDR(links); SCHEME_PAIRP(l); l = SCHEME_CDR(l), j++) {
    Scheme_Object *e = SCHEME_CAR(l);
    if (!SCHEME_PAIRP(e) || scheme_proper_list_length(e) < 0) BAD_SYNTAX(CU, e, form, "bad syntax (not a tagged set)");
    if (!SCHEME_SYMBOLP(SCHEME_CAR(e))) BAD_SYNTAX(CU, e, form, "bad syntax (tag is not an identifier)");
    // An entry has the shape (tag (expression link ...)), so its second part must be a non-empty
    // proper list.
    if (scheme_proper_list_length(e) != 2 || !SCHEME_PAIRP(SCHEME_CADR(e)) ||
        scheme_proper_list_length(SCHEME_CADR(e)) < 0)
      BAD_SYNTAX(CU, e, form, "bad syntax (tag must be followed by a single unit application)");
    scheme_dup_symbol_check(&dt, CU, SCHEME_CAR(e), "tag", form, 0);
    d->tags[j] = SCHEME_CAR(e);
  }
  j = 0;
  for (Scheme_Object *l = SCHEME_CDR(links); SCHEME_PAIRP(l); l = SCHEME_CDR(l), j++) {
    Scheme_Object *app = SCHEME_CADR(SCHEME_CAR(l));
    // Still source code here; compound_syntax replaces it with compiled code.
    d->exprs[j] = SCHEME_CAR(app);
    // First round: counts the imports, so that the arrays can be sized. A plain symbol counts as
    // one, (tag name ...) as many as it has names.
    int cnt = 0;
    for (Scheme_Object *k = SCHEME_CDR(app); SCHEME_PAIRP(k); k = SCHEME_CDR(k)) {
      Scheme_Object *item = SCHEME_CAR(k);
      if (SCHEME_SYMBOLP(item))
        cnt++;
      else {
        if (!SCHEME_PAIRP(item) || scheme_proper_list_length(item) < 0)
          BAD_SYNTAX(CU, item, form, "bad syntax (not a tagged set)");
        if (!SCHEME_SYMBOLP(SCHEME_CAR(item))) BAD_SYNTAX(CU, item, form, "bad syntax (tag is not an identifier)");
        int c = scheme_list_length(SCHEME_CDR(item));
        if (!c) BAD_SYNTAX(CU, item, form, "bad syntax (no identifiers provided for %s)", "linking");
        cnt += c;
      }
    }
    d->link_count[j] = (short)cnt;
    d->link_tag[j] = MALLOC_N_ATOMIC(short, cnt ? cnt : 1);
    d->link_name[j] = MALLOC_N(Scheme_Object *, cnt ? cnt : 1);
    // Second round: flattens the links in the order of the sub-unit's imports. With compound
    // imports (a b) and S as sub-unit 0, the links b (S x y) give link_tag -1 0 0 and link_name 1
    // x y.
    int m = 0;
    for (Scheme_Object *k = SCHEME_CDR(app); SCHEME_PAIRP(k); k = SCHEME_CDR(k)) {
      Scheme_Object *item = SCHEME_CAR(k);
      if (SCHEME_SYMBOLP(item)) {
        int ii = 0, found = -1;
        for (Scheme_Object *im = imports; SCHEME_PAIRP(im); im = SCHEME_CDR(im), ii++)
          if (SCHEME_CAR(im) == item) found = ii;
        if (found < 0) BAD_SYNTAX(CU, item, form, "bad syntax (not an imported identifier)");
        d->link_tag[j][m] = -1;
        d->link_name[j][m++] = scheme_make_integer(found);
      } else {
        // The tag may be a later one or the entry's own, because all tags were collected in the
        // loop before.
        int t = tag_index(d->tags, nl, SCHEME_CAR(item));
        if (t < 0) BAD_SYNTAX(CU, item, form, "bad syntax (unknown tag)");
        for (Scheme_Object *nm = SCHEME_CDR(item); SCHEME_PAIRP(nm); nm = SCHEME_CDR(nm)) {
          if (!SCHEME_SYMBOLP(SCHEME_CAR(nm))) BAD_SYNTAX(CU, item, form, "bad syntax (not an identifier)");
          d->link_tag[j][m] = (short)t;
          d->link_name[j][m++] = SCHEME_CAR(nm);
        }
      }
    }
  }

  /* exports */
  int count = 0;
  // Counts the exported names over all tags first, to size the three parallel arrays.
  for (Scheme_Object *l = SCHEME_CDR(exports); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *e = SCHEME_CAR(l);
    if (!SCHEME_PAIRP(e) || scheme_proper_list_length(e) < 0) BAD_SYNTAX(CU, e, form, "bad syntax (not a tagged set)");
    if (!SCHEME_SYMBOLP(SCHEME_CAR(e))) BAD_SYNTAX(CU, e, form, "bad syntax (tag is not an identifier)");
    int c = scheme_list_length(SCHEME_CDR(e));
    if (!c) BAD_SYNTAX(CU, e, form, "bad syntax (no identifiers provided for %s)", "exporting");
    count += c;
  }
  d->num_exports = (short)count;
  d->export_tag = MALLOC_N_ATOMIC(short, count ? count : 1);
  d->export_name = MALLOC_N(Scheme_Object *, count ? count : 1);
  d->export_ext = MALLOC_N(Scheme_Object *, count ? count : 1);
  // One check for all tags, because the external names together form the export list of the
  // compound.
  Scheme_Dup_Check dx = {};
  scheme_begin_dup_symbol_check(&dx);
  int e = 0;
  for (Scheme_Object *l = SCHEME_CDR(exports); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *set = SCHEME_CAR(l);
    int t = tag_index(d->tags, nl, SCHEME_CAR(set));
    if (t < 0) BAD_SYNTAX(CU, set, form, "bad syntax (unknown tag)");
    for (Scheme_Object *s = SCHEME_CDR(set); SCHEME_PAIRP(s); s = SCHEME_CDR(s)) {
      Scheme_Object *spec = SCHEME_CAR(s), *in, *out;
      if (SCHEME_SYMBOLP(spec))
        in = out = spec;
      else {
        // A pair must be (internal external), with the sub-unit's name first; a plain symbol above
        // serves as both.
        if (!SCHEME_PAIRP(spec) || scheme_proper_list_length(spec) != 2 || !SCHEME_SYMBOLP(SCHEME_CAR(spec)) ||
            !SCHEME_SYMBOLP(SCHEME_CADR(spec)))
          BAD_SYNTAX(CU, spec, form, "bad syntax (external id must be an identifier)");
        in = SCHEME_CAR(spec);
        out = SCHEME_CADR(spec);
      }
      // A sub-unit's variable has one cell and one export_src entry, so it cannot stand for two of
      // the compound's exports.
      for (int q = 0; q < e; q++)
        if (d->export_tag[q] == t && d->export_name[q] == in)
          BAD_SYNTAX(CU, spec, form, "`%S' of sub-unit tagged `%S' is exported twice", in, SCHEME_CAR(set));
      scheme_dup_symbol_check(&dx, CU, out, "external", form, 0);
      d->export_tag[e] = (short)t;
      d->export_name[e] = in;
      d->export_ext[e++] = out;
    }
  }
}

static Scheme_Object *compound_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  Compound_Data *d = MALLOC_ONE(Compound_Data);
  d->so.type = scheme_unit_compound_data_type;
  Scheme_Object *imports;
  parse_compound(form, d, &imports);
  d->name = rec[drec].value_name;
  scheme_clear_value_name(rec, drec);
  int n = d->num_subs;
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc((n ? n : 1) * sizeof(Scheme_Compile_Info));
  scheme_init_compile_recs(rec, drec, recs, n);
  for (int j = 0; j < n; j++) {
    // The tag serves as the name for its expression, so a unit form written in place is named
    // after its tag.
    recs[j].value_name = d->tags[j];
    // Compiles in the surrounding environment and overwrites the source that parse_compound left
    // in this slot.
    d->exprs[j] = scheme_compile_expr(d->exprs[j], env, recs, j);
  }
  scheme_merge_compile_recs(rec, drec, recs, n);
  return scheme_make_syntax_link(compound_link, (Scheme_Object *)d);
}

// parse_compound serves only for its checks here, and its record is dropped. The result is rebuilt
// from the form, with the sub-unit expressions expanded and the tags, links and exports as
// written.
static Scheme_Object *compound_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  Compound_Data d;
  memset(&d, 0, sizeof(d));
  Scheme_Object *imports;
  parse_compound(form, &d, &imports);
  List_Builder b;
  lb_init(&b);
  lb_add(&b, link_symbol);
  for (Scheme_Object *l = SCHEME_CDR(SCHEME_CADDR(form)); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *e = SCHEME_CAR(l);
    Scheme_Object *app = SCHEME_CADR(e);
    lb_add(&b, list2(SCHEME_CAR(e), cons(scheme_expand_expr(SCHEME_CAR(app), env, depth), SCHEME_CDR(app))));
  }
  return cons(compound_unit_symbol,
              cons(SCHEME_CADR(form), cons(b.first, cons(SCHEME_CAR(SCHEME_CDR(SCHEME_CDDR(form))), scheme_null))));
}

/* ======================================================== invoke-unit */

/* type 89 "<invoke-unit-code>" */
typedef struct Invoke_Data {
  Scheme_Object so;
  int num_imports;
  // Evaluates to the unit that is to be run.
  Scheme_Object *expr;
  Scheme_Object **refs; /* local nodes (boxed) or global buckets */
} Invoke_Data;

// The caller must have checked that ins holds as many cells as the unit has imports. The export
// cells are made for this run and are not handed back.
static Scheme_Object *run_unit(Scheme_Unit *u, Scheme_Object **ins, int tail) {
  int ne = u->num_exports, ni = u->num_imports;
  Scheme_Object **cells = MALLOC_N(Scheme_Object *, ni + ne + 1);
  memcpy(cells, ins, ni * sizeof(Scheme_Object *));
  for (int k = 0; k < ne; k++) cells[ni + k] = scheme_make_value_cell(scheme_undefined);
  return u->run(u, cells, tail);
}

static Scheme_Object *invoke_execute(Scheme_Object *data) {
  Invoke_Data *d = (Invoke_Data *)data;
  Scheme_Object *v = scheme_eval_loop(d->expr, -1, NULL, 1);
  if (!SCHEME_UNITP(v)) scheme_raise_exn(MZEXN_UNIT, "invoke-unit: not a unit; provided %V", v);
  Scheme_Unit *u = (Scheme_Unit *)v;
  // Must hold before run_unit, which copies as many cells as the unit asks for, not as many as
  // were given.
  if (u->num_imports != d->num_imports)
    scheme_raise_exn(MZEXN_UNIT, "%s: unit expects %d imports, given %d", "invoke-unit", (int)u->num_imports,
                     d->num_imports);
  Scheme_Object **cells = MALLOC_N(Scheme_Object *, d->num_imports + 1);
  for (int i = 0; i < d->num_imports; i++) {
    Scheme_Object *r = d->refs[i];
    // A global is a bucket; anything else is a local whose run-stack slot already holds a cell.
    if (SCHEME_HAS_TYPE(r, scheme_variable_type)) {
      Scheme_Bucket *b = (Scheme_Bucket *)r;
      // An undefined global has no value to share, so the invocation stops here and the unit never
      // finds a NULL in the cell at its start.
      if (!b->val)
        scheme_raise_exn(MZEXN_UNIT, "invoke-unit: cannot link to undefined identifier: %S", SCHEME_BUCKET_SYM(b));
      // The value word inside the bucket serves as the cell, so unit and global share one location
      // and later changes to the global show in the unit.
      cells[i] = (Scheme_Object *)&b->val;
    } else
      cells[i] = MZ_RUNSTACK[SCHEME_LOCAL_POS(r)];
  }
  // run_unit copies the import cells into a larger array; the unit itself runs as a tail call.
  return run_unit(u, cells, 1);
}

static Scheme_Object *invoke_link(Scheme_Object *data, Scheme_Link_Info *info) {
  Invoke_Data *d = (Invoke_Data *)data;
  Invoke_Data *nd = MALLOC_ONE(Invoke_Data);
  memcpy(nd, d, sizeof(Invoke_Data));
  nd->expr = scheme_link_expr(d->expr, info);
  nd->refs = MALLOC_N(Scheme_Object *, d->num_imports + 1);
  for (int i = 0; i < d->num_imports; i++) {
    Scheme_Object *r = d->refs[i];
    // The position of a local depends on the run-stack layout and is looked up anew, while global
    // buckets stay as they are.
    if (SCHEME_HAS_TYPE(r, scheme_local_type)) {
      int flags = 0;
      int pos = scheme_link_info_lookup(info, SCHEME_LOCAL_POS(r), &flags);
      // The slot is passed on as a cell, so a plain value in it would be taken for a cell address.
      if (!(flags & SCHEME_INFO_BOXED)) scheme_raise_error("internal error: invoke-unit: linked local is not boxed");
      nd->refs[i] = scheme_make_local(scheme_local_type, pos);
    } else
      nd->refs[i] = r;
  }
  return scheme_make_syntax_compiled(invoke_execute, (Scheme_Object *)nd);
}

// Returns the number of imports: (invoke-unit u a b) has 4 parts and gives 2. An improper list has
// a negative length and fails the same test.
static int invoke_check(Scheme_Object *form) {
  int len = scheme_proper_list_length(form);
  if (len < 2) BAD_SYNTAX("invoke-unit", NULL, form, "bad syntax (missing parts or illegal use of `.')");
  return len - 2;
}

static Scheme_Object *invoke_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int n = invoke_check(form);
  Invoke_Data *d = MALLOC_ONE(Invoke_Data);
  d->so.type = scheme_invoke_unit_data_type;
  d->num_imports = n;
  d->refs = MALLOC_N(Scheme_Object *, n + 1);
  int i = 0;
  for (Scheme_Object *l = SCHEME_CDDR(form); SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++) {
    Scheme_Object *id = SCHEME_CAR(l);
    scheme_check_identifier("invoke-unit", id, NULL, env, form);
    Scheme_Object *r = scheme_lookup_binding(id, env, SCHEME_LINKING_REF | SCHEME_GLOB_ALWAYS_REFERENCE);
    // When the innermost environment is a unit frame, an identifier that resolves to a global is
    // refused.
    if (SCHEME_HAS_TYPE(r, scheme_variable_type) && (env->flags & SCHEME_UNIT_FRAME))
      BAD_SYNTAX("invoke", id, form, "cannot access a global from within a unit");
    // Leaves out names bound to something other than a variable, such as syntax, which have no
    // cell to link.
    if (!SCHEME_HAS_TYPE(r, scheme_variable_type) && !SCHEME_HAS_TYPE(r, scheme_local_type))
      BAD_SYNTAX("invoke-unit", id, form, "bad syntax (not a variable)");
    d->refs[i] = r;
  }
  d->expr = scheme_compile_expr(SCHEME_CADR(form), env, rec, drec);
  return scheme_make_syntax_link(invoke_link, (Scheme_Object *)d);
}

// The import names are checked but not expanded, as they must stay identifiers.
static Scheme_Object *invoke_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  invoke_check(form);
  for (Scheme_Object *l = SCHEME_CDDR(form); SCHEME_PAIRP(l); l = SCHEME_CDR(l))
    scheme_check_identifier("invoke-unit", SCHEME_CAR(l), NULL, env, form);
  return cons(invoke_unit_symbol, cons(scheme_expand_expr(SCHEME_CADR(form), env, depth), SCHEME_CDDR(form)));
}

// Runs a unit for C code. cells must hold argc value cells, not plain values. With tail set the
// result is returned as it comes, possibly still pending, and multi is ignored.
extern "C" Scheme_Object *scheme_invoke_unit(Scheme_Object *unit, int argc, Scheme_Object **cells, int tail,
                                             int multi) {
  if (!SCHEME_UNITP(unit)) scheme_raise_exn(MZEXN_UNIT, "invoke-unit: not a unit; provided %V", unit);
  Scheme_Unit *u = (Scheme_Unit *)unit;
  if (u->num_imports != argc)
    scheme_raise_exn(MZEXN_UNIT, "%s: unit expects %d imports, given %d", "invoke-unit", (int)u->num_imports, argc);
  Scheme_Object *v = run_unit(u, cells, tail);
  if (tail) return v;
  // Outside tail position a pending result is completed first; unless multi is set it must then be
  // a single value.
  v = scheme_resolve_pending_result(v);
  if (!multi) scheme_check_single_value(v);
  return v;
}

/* ================================================ compiled-code forms */

/* Each form is a list; code in it is quoted when it is a compound literal,
   so that reading gives the code back. Readers check every count and
   position, and return null for a malformed form. */

static Scheme_Object *Q(Scheme_Object *v) { return scheme_cell_quote(v); }

// Takes the next element and moves *l past it. At the end of the list, or at a dotted tail, it
// returns 0 and changes neither argument.
static int take(Scheme_Object **l, Scheme_Object **out) {
  if (!SCHEME_PAIRP(*l)) return 0;
  *out = SCHEME_CAR(*l);
  *l = SCHEME_CDR(*l);
  return 1;
}

// Both bounds are allowed values. On failure *out is not set, but *l may have moved, so callers
// must give up on the form.
static int take_fixnum(Scheme_Object **l, long lo, long hi, long *out) {
  Scheme_Object *v;
  if (!take(l, &v) || !SCHEME_INTP(v)) return 0;
  long n = SCHEME_INT_VAL(v);
  if (n < lo || n > hi) return 0;
  *out = n;
  return 1;
}

static Scheme_Object *name_out(Scheme_Object *name) { return name ? name : scheme_null; }
// The counterpart of name_out: the empty list stands for NULL, and anything else must be a symbol.
static int name_in(Scheme_Object *v, Scheme_Object **out) {
  if (SCHEME_NULLP(v)) {
    *out = NULL;
    return 1;
  }
  *out = v;
  return SCHEME_SYMBOLP(v);
}

static Scheme_Object *symbol_list(Scheme_Object **a, int n) {
  Scheme_Object *l = scheme_null;
  // Built from the end, so the list keeps the order of the array.
  for (int i = n; i-- > 0;) l = cons(a[i], l);
  return l;
}

static Scheme_Object **symbol_array(Scheme_Object *l, int n) {
  // A dotted list has a negative length and so never matches.
  if (scheme_proper_list_length(l) != n) return NULL;
  Scheme_Object **a = MALLOC_N(Scheme_Object *, n ? n : 1);
  for (int i = 0; i < n; i++, l = SCHEME_CDR(l)) {
    if (!SCHEME_SYMBOLP(SCHEME_CAR(l))) return NULL;
    a[i] = SCHEME_CAR(l);
  }
  return a;
}

/* type 86: (imports exports internals name (export ...) fields step ...),
   a step (0 code name position ...) or (1 code) */
static Scheme_Object *write_unit_body(Scheme_Object *obj) {
  Unit_Body_Data *d = (Unit_Body_Data *)obj;
  Scheme_Closure_Compilation_Data *code = (Scheme_Closure_Compilation_Data *)d->body;
  // unit_link leaves the steps only inside the body, so they are fetched back through the
  // procedure code and its syntax node. The record must therefore be linked before it is written.
  Scheme_Object *steps = ((Scheme_Syntax_Node *)code->code)->data;
  List_Builder b;
  lb_init(&b);
  lb_add(&b, scheme_make_integer(d->num_imports));
  lb_add(&b, scheme_make_integer(d->num_exports));
  lb_add(&b, scheme_make_integer(d->num_internal));
  lb_add(&b, name_out(d->name));
  lb_add(&b, symbol_list(d->exports, d->num_exports));
  lb_add(&b, scheme_cell_code_fields(d->body));
  for (int i = 0; i < SCHEME_VEC_SIZE(steps); i++) {
    Scheme_Object **st = SCHEME_VEC_ELS(SCHEME_VEC_ELS(steps)[i]);
    int len = SCHEME_VEC_SIZE(SCHEME_VEC_ELS(steps)[i]);
    List_Builder sb;
    lb_init(&sb);
    lb_add(&sb, st[0]);
    lb_add(&sb, Q(st[1]));
    // The name in slot 2 and the run-stack positions are plain data and need no quoting.
    for (int k = 2; k < len; k++) lb_add(&sb, st[k]);
    lb_add(&b, sb.first);
  }
  return b.first;
}

static Scheme_Object *read_unit_body(Scheme_Object *form) {
  long ni, ne, nint;
  Scheme_Object *name, *exports, *fields, *v;
  // Each take moves form on, so the order of these tests is the order of the fields. The limit of
  // 32000 keeps the counts within a short.
  if (!take_fixnum(&form, 0, 32000, &ni) || !take_fixnum(&form, 0, 32000, &ne) ||
      !take_fixnum(&form, 0, 32000, &nint) || !take(&form, &v) || !name_in(v, &name) || !take(&form, &exports) ||
      !take(&form, &fields))
    return NULL;
  Scheme_Object **ex = symbol_array(exports, (int)ne);
  if (!ex) return NULL;
  // What remains of the form is the steps, possibly none.
  int nsteps = scheme_proper_list_length(form);
  if (nsteps < 0) return NULL;
  long limit = 32000;
  Scheme_Object *steps = scheme_make_vector(nsteps, scheme_false);
  for (int i = 0; i < nsteps; i++, form = SCHEME_CDR(form)) {
    Scheme_Object *st = SCHEME_CAR(form);
    int len = scheme_proper_list_length(st);
    if (len < 2) return NULL;
    long kind = scheme_cell_fixnum(SCHEME_CAR(st), 0, 1);
    // An expression is exactly (1 code). A definition needs the name slot too, so the cell count,
    // length minus 3, cannot be negative.
    if (kind < 0 || (kind == 1 && len != 2) || (kind == 0 && len < 3)) return NULL;
    Scheme_Object *nv = scheme_make_vector(len, scheme_false);
    for (int k = 0; k < len; k++, st = SCHEME_CDR(st)) {
      Scheme_Object *e = SCHEME_CAR(st);
      // A rough bound first; the exact range needs closure_size, which is known only after the
      // body is built.
      if (k >= 3 && scheme_cell_fixnum(e, 0, limit) < 0) return NULL;
      if (k == 2 && !SCHEME_SYMBOLP(e) && !SCHEME_FALSEP(e)) return NULL;
      SCHEME_VEC_ELS(nv)[k] = e;
    }
    SCHEME_VEC_ELS(steps)[i] = nv;
  }
  Scheme_Object *body =
      scheme_cell_code_from_fields(fields, scheme_make_syntax_compiled(unit_body_execute, steps), name);
  if (!body) return NULL;
  Scheme_Closure_Compilation_Data *cd = (Scheme_Closure_Compilation_Data *)body;
  // The parameters of the body are its cells, and atomic_run passes exactly this many.
  if (cd->num_params != ni + ne + nint) return NULL;
  // Captured variables lie below the cells on the run stack. With closure_size 2 and 3 cells, top
  // is 5 and a definition may store only through positions 2, 3 and 4.
  long top = cd->num_params + cd->closure_size;
  for (int i = 0; i < nsteps; i++) {
    Scheme_Object *st = SCHEME_VEC_ELS(steps)[i];
    for (int k = 3; k < SCHEME_VEC_SIZE(st); k++)
      if (SCHEME_INT_VAL(SCHEME_VEC_ELS(st)[k]) < cd->closure_size || SCHEME_INT_VAL(SCHEME_VEC_ELS(st)[k]) >= top)
        return NULL;
  }
  Unit_Body_Data *d = MALLOC_ONE(Unit_Body_Data);
  d->so.type = scheme_unit_body_data_type;
  d->num_imports = (short)ni;
  d->num_exports = (short)ne;
  d->num_internal = (short)nint;
  d->exports = ex;
  d->body = body;
  d->name = name;
  return (Scheme_Object *)d;
}

/* type 88: (imports exports subs name (tag name external ...) (code ...)
   (tag ...) (link ...) ...), a link the flat (tag name ...) of one
   sub-unit, tag -1 with the compound's import index */
static Scheme_Object *write_compound(Scheme_Object *obj) {
  Compound_Data *d = (Compound_Data *)obj;
  List_Builder b, x, c;
  lb_init(&b);
  lb_init(&x);
  lb_init(&c);
  lb_add(&b, scheme_make_integer(d->num_imports));
  lb_add(&b, scheme_make_integer(d->num_exports));
  lb_add(&b, scheme_make_integer(d->num_subs));
  lb_add(&b, name_out(d->name));
  // Flat triples of tag index, sub-unit name and compound name, so two exports make a list of six.
  for (int e = 0; e < d->num_exports; e++) {
    lb_add(&x, scheme_make_integer(d->export_tag[e]));
    lb_add(&x, d->export_name[e]);
    lb_add(&x, d->export_ext[e]);
  }
  lb_add(&b, x.first);
  for (int j = 0; j < d->num_subs; j++) lb_add(&c, Q(d->exprs[j]));
  lb_add(&b, c.first);
  lb_add(&b, symbol_list(d->tags, d->num_subs));
  for (int j = 0; j < d->num_subs; j++) {
    List_Builder l;
    lb_init(&l);
    // Flat pairs, one for each import, so read_compound halves the length to get link_count.
    for (int k = 0; k < d->link_count[j]; k++) {
      lb_add(&l, scheme_make_integer(d->link_tag[j][k]));
      lb_add(&l, d->link_name[j][k]);
    }
    lb_add(&b, l.first);
  }
  return b.first;
}

static Scheme_Object *read_compound(Scheme_Object *form) {
  long ni, ne, ns;
  Scheme_Object *name, *v, *exports, *codes, *tags;
  if (!take_fixnum(&form, 0, 32000, &ni) || !take_fixnum(&form, 0, 32000, &ne) || !take_fixnum(&form, 0, 32000, &ns) ||
      !take(&form, &v) || !name_in(v, &name) || !take(&form, &exports) || !take(&form, &codes) || !take(&form, &tags))
    return NULL;
  // By now form holds only the link lists, so its length must be the number of sub-units. With the
  // lengths settled, the loops below can walk codes and form without testing for their end.
  if (scheme_proper_list_length(exports) != 3 * ne || scheme_proper_list_length(codes) != ns ||
      scheme_proper_list_length(form) != ns)
    return NULL;
  Compound_Data *d = MALLOC_ONE(Compound_Data);
  d->so.type = scheme_unit_compound_data_type;
  d->num_imports = (short)ni;
  d->num_exports = (short)ne;
  d->num_subs = (short)ns;
  d->name = name;
  d->tags = symbol_array(tags, (int)ns);
  if (!d->tags) return NULL;
  d->export_tag = MALLOC_N_ATOMIC(short, ne ? ne : 1);
  d->export_name = MALLOC_N(Scheme_Object *, ne ? ne : 1);
  d->export_ext = MALLOC_N(Scheme_Object *, ne ? ne : 1);
  for (int e = 0; e < ne; e++) {
    long t;
    Scheme_Object *in, *out;
    // A tag must be the number of a sub-unit, because make_compound_execute indexes by it without
    // a test; without sub-units no export passes.
    if (!take_fixnum(&exports, 0, ns - 1, &t) || !take(&exports, &in) || !take(&exports, &out) || !SCHEME_SYMBOLP(in) ||
        !SCHEME_SYMBOLP(out))
      return NULL;
    d->export_tag[e] = (short)t;
    d->export_name[e] = in;
    d->export_ext[e] = out;
  }
  d->exprs = MALLOC_N(Scheme_Object *, ns ? ns : 1);
  // The code is stored as read; check_compound examines it.
  for (int j = 0; j < ns; j++, codes = SCHEME_CDR(codes)) d->exprs[j] = SCHEME_CAR(codes);
  d->link_count = MALLOC_N_ATOMIC(short, ns ? ns : 1);
  d->link_tag = MALLOC_N(short *, ns ? ns : 1);
  d->link_name = MALLOC_N(Scheme_Object **, ns ? ns : 1);
  for (int j = 0; j < ns; j++, form = SCHEME_CDR(form)) {
    Scheme_Object *l = SCHEME_CAR(form);
    int len = scheme_proper_list_length(l);
    // An odd length would leave a tag without its name.
    if (len < 0 || len % 2) return NULL;
    int n = len / 2;
    d->link_count[j] = (short)n;
    d->link_tag[j] = MALLOC_N_ATOMIC(short, n ? n : 1);
    d->link_name[j] = MALLOC_N(Scheme_Object *, n ? n : 1);
    for (int k = 0; k < n; k++) {
      long t;
      Scheme_Object *nm;
      if (!take_fixnum(&l, -1, ns - 1, &t) || !take(&l, &nm)) return NULL;
      // Tag -1 needs an index below the compound's import count, as compound_run applies it
      // directly to its cells; other tags need a symbol.
      if (t < 0 ? scheme_cell_fixnum(nm, 0, ni - 1) < 0 : !SCHEME_SYMBOLP(nm)) return NULL;
      d->link_tag[j][k] = (short)t;
      d->link_name[j][k] = nm;
    }
  }
  return (Scheme_Object *)d;
}

/* type 89: (imports code reference ...), a reference a local or a global */
static Scheme_Object *write_invoke(Scheme_Object *obj) {
  Invoke_Data *d = (Invoke_Data *)obj;
  Scheme_Object *l = scheme_null;
  // Built from the last reference, so that the list keeps import order.
  for (int i = d->num_imports; i-- > 0;) l = cons(d->refs[i], l);
  return cons(scheme_make_integer(d->num_imports), cons(Q(d->expr), l));
}

static Scheme_Object *read_invoke(Scheme_Object *form) {
  long n;
  Scheme_Object *expr;
  // The references are the rest of the form, and there must be exactly as many as the count says.
  if (!take_fixnum(&form, 0, 32000, &n) || !take(&form, &expr) || scheme_proper_list_length(form) != n) return NULL;
  Invoke_Data *d = MALLOC_ONE(Invoke_Data);
  d->so.type = scheme_invoke_unit_data_type;
  d->num_imports = (int)n;
  d->expr = expr;
  d->refs = MALLOC_N(Scheme_Object *, n + 1);
  for (int i = 0; i < n; i++, form = SCHEME_CDR(form)) {
    Scheme_Object *r = SCHEME_CAR(form);
    // invoke_execute takes whatever is not a global for a local and reads its position, so other
    // kinds are refused.
    if (!SCHEME_HAS_TYPE(r, scheme_variable_type) && !SCHEME_HAS_TYPE(r, scheme_local_type)) return NULL;
    d->refs[i] = r;
  }
  return (Scheme_Object *)d;
}

/* ===================================================== code checks */

static int is_vector(Scheme_Object *o) { return o && SCHEME_VECTORP(o); }

/* Steps of a body: each runs its code; a definition stores into cells. */
static int check_unit_steps(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!is_vector(data)) return 0;
  for (int i = 0; i < SCHEME_VEC_SIZE(data); i++) {
    Scheme_Object *step = SCHEME_VEC_ELS(data)[i];
    if (!is_vector(step) || SCHEME_VEC_SIZE(step) < 2) return 0;
    Scheme_Object **st = SCHEME_VEC_ELS(step);
    if (!SCHEME_INTP(st[0]) || !scheme_check_expr(ck, st[1])) return 0;
    // Kind 1 stores nothing. Other kinds count as definitions, as they do in unit_body_execute.
    if (SCHEME_INT_VAL(st[0]) == 1) continue;
    // Positions start at slot 3; the slots before hold the kind, the code and a name.
    for (int k = 3; k < SCHEME_VEC_SIZE(step); k++)
      if (!SCHEME_INTP(st[k]) || !scheme_check_slot(ck, SCHEME_INT_VAL(st[k]), 1)) return 0;
  }
  return 1;
}

// Checks the body as closure code that takes its own number of parameters, which are the cells.
// The steps have their own check, registered for unit_body_execute.
static int check_make_unit(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!SCHEME_HAS_TYPE(data, scheme_unit_body_data_type)) return 0;
  Unit_Body_Data *d = (Unit_Body_Data *)data;
  Scheme_Object *body = d->body;
  if (!SCHEME_HAS_TYPE(body, scheme_unclosed_procedure_type)) return 0;
  return scheme_check_closure_code(ck, body, ((Scheme_Closure_Compilation_Data *)body)->num_params);
}

// Only the sub-unit expressions are code. Whether they give units with fitting imports and exports
// is tested by make_compound_execute.
static int check_compound(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!SCHEME_HAS_TYPE(data, scheme_unit_compound_data_type)) return 0;
  Compound_Data *d = (Compound_Data *)data;
  for (int j = 0; j < d->num_subs; j++)
    if (!scheme_check_expr(ck, d->exprs[j])) return 0;
  return 1;
}

/* a local import reference is read as the cell it names */
static int check_invoke(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!SCHEME_HAS_TYPE(data, scheme_invoke_unit_data_type)) return 0;
  Invoke_Data *d = (Invoke_Data *)data;
  if (!scheme_check_expr(ck, d->expr)) return 0;
  for (int i = 0; i < d->num_imports; i++) {
    Scheme_Object *r = d->refs[i];
    // Globals need no slot check, as they are buckets; invoke_execute tests their value when it
    // runs.
    if (SCHEME_HAS_TYPE(r, scheme_local_type) && !scheme_check_slot(ck, SCHEME_LOCAL_POS(r), 1)) return 0;
  }
  return 1;
}

/* =========================================================== init */

static Scheme_Object *unit_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_UNITP(argv[0])); }

static const Scheme_Primitive_Def unit_prims[] = {
    {"unit?", unit_p, 1, 1, SCHEME_PRIM_FOLDING},
};

extern "C" void scheme_init_unit(Scheme_Env *env) {
  // This block runs once, while the keywords and the primitive at the end are added to each
  // environment passed in.
  if (!import_symbol) {
    // Must stay in the same order as names, since the loop pairs the two by index.
    Scheme_Object **syms[] = {&import_symbol,        &export_symbol,      &link_symbol,         &unit_symbol,
                              &compound_unit_symbol, &invoke_unit_symbol, &define_values_symbol};
    // The last four carry #% names, so a form rebuilt by the expanders starts with #%unit rather
    // than unit.
    const char *names[] = {"import", "export", "link", "#%unit", "#%compound-unit", "#%invoke-unit", "#%define-values"};
    for (unsigned i = 0; i < sizeof(names) / sizeof(names[0]); i++) {
      // The variable is registered before the symbol is stored in it, so the collector knows of
      // the reference from the start.
      scheme_register_static(syms[i], sizeof(Scheme_Object *));
      *syms[i] = scheme_intern_symbol(names[i]);
    }
    /* a global linked into a unit is the value word inside its bucket */
    GC_register_displacement(offsetof(Scheme_Bucket, val));
    scheme_register_syntax("m", make_unit_execute, 1);
    scheme_register_syntax("cm", make_compound_execute, 1);
    scheme_register_syntax("im", invoke_execute, 1);
    scheme_register_syntax_checker(make_unit_execute, check_make_unit);
    scheme_register_syntax_checker(make_compound_execute, check_compound);
    scheme_register_syntax_checker(invoke_execute, check_invoke);
    // The steps node gets a check but no name of its own, because write_unit_body stores the steps
    // as part of the unit body.
    scheme_register_syntax_checker(unit_body_execute, check_unit_steps);
    // These installers do nothing for a type number the table does not know yet, so the type table
    // must have been built before this point.
    scheme_install_type_writer(scheme_unit_body_data_type, write_unit_body);
    scheme_install_type_reader(scheme_unit_body_data_type, read_unit_body);
    scheme_install_type_writer(scheme_unit_compound_data_type, write_compound);
    scheme_install_type_reader(scheme_unit_compound_data_type, read_compound);
    scheme_install_type_writer(scheme_invoke_unit_data_type, write_invoke);
    scheme_install_type_reader(scheme_invoke_unit_data_type, read_invoke);
  }
  // Each keyword pairs the function that compiles the form with the one that expands it.
  scheme_add_global_keyword("unit", scheme_make_syntax(unit_syntax, unit_expand), env);
  scheme_add_global_keyword("compound-unit", scheme_make_syntax(compound_syntax, compound_expand), env);
  scheme_add_global_keyword("invoke-unit", scheme_make_syntax(invoke_syntax, invoke_expand), env);
  scheme_add_primitives(unit_prims, env);
}
