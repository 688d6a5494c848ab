// The `class*/names` form: its checks, its compilation into a class
// template run by the "dc" node, and its expansion.
/* The body of a level is procedure code over cells laid out as
     init variables, this, super-init, public and override ivars (by group
     index), private ivars, inherit and rename references
   followed by two plain parameters: the argument count and the rest list.
   It runs the steps of the body: defaults of missing init variables, the
   rest variable, then every clause in source order. */
#include <string.h>

#include "scheme_value.h"
#include "core/class_syntax.h"
#include "core/cell_body.h"
#include "core/code_check.h"
#include "core/compile.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/memory.h"
#include "core/object.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/symbol.h"
#include "data/vector.h"
// Checks a class form, compiles it into a Scheme_Class_Data template, and runs, expands, writes,
// reads and checks that template. class_syntax and class_expand both start from parse_class, so
// they refuse the same forms and lay out the same body frame. class_syntax records the body as
// steps on compile-time cell numbers; class_link turns these into run-time positions and wraps the
// steps as procedure code. class_execute then makes the class from the template and a closure of
// that code, and class_body_execute runs the steps when the closure is applied to its cells.
#define BAD_SYNTAX(name, sub, whole, ...) scheme_raise_bad_syntax(name, sub, whole, __VA_ARGS__)

// Interned symbols, set by scheme_init_class_syntax; the parser recognises a clause keyword by
// comparing pointers with them.
static Scheme_Object *class_star_names_symbol, *public_symbol, *override_symbol, *private_symbol, *inherit_symbol,
    *rename_symbol, *sequence_symbol;

/* Step kinds of a level body. */
enum { STEP_ASSIGN = 0, STEP_EFFECT = 1, STEP_DEFAULT = 2, STEP_REST = 3 };

static Scheme_Object *cons(Scheme_Object *a, Scheme_Object *b) { return scheme_make_pair(a, b); }

/* ---------------------------------------------------------- run time */

/* data: vector of steps, each #(kind cell-position code index), then the
   run-time positions of the argument count and the rest list. */
static Scheme_Object *class_body_execute(Scheme_Object *data) {
  Scheme_Object **steps = SCHEME_VEC_ELS(data);
  int n = SCHEME_VEC_SIZE(data) - 2;
  int argc_pos = (int)SCHEME_INT_VAL(steps[n]);
  int rest_pos = (int)SCHEME_INT_VAL(steps[n + 1]);
  // Steps run strictly in order, so an expression sees the values that earlier steps have stored
  // in the cells.
  for (int i = 0; i < n; i++) {
    Scheme_Object **st = SCHEME_VEC_ELS(steps[i]);
    int kind = (int)SCHEME_INT_VAL(st[0]);
    int pos = (int)SCHEME_INT_VAL(st[1]);
    switch (kind) {
      // The stack slot holds a pointer to the cell, and the value goes through it into the cell. A
      // declaration without an expression has null code and sets its cell to void.
      case STEP_ASSIGN: {
        Scheme_Object *v = st[2] ? scheme_eval_loop(st[2], -1, NULL, 1) : scheme_void;
        *(Scheme_Object **)MZ_RUNSTACK[pos] = v;
        break;
      }
      // Evaluated for its effect alone: the result is dropped and the step's position is not used.
      case STEP_EFFECT: (void)scheme_eval_loop(st[2], -1, NULL, -1); break;
      case STEP_DEFAULT:
        // The index is the variable's place in the argument list. For (a [b 1] [c 2]) with two
        // arguments given, b has index 1 and keeps its argument, while c has index 2 and gets its
        // default.
        if (SCHEME_INT_VAL(st[3]) >= SCHEME_INT_VAL(MZ_RUNSTACK[argc_pos])) {
          Scheme_Object *v = scheme_eval_loop(st[2], -1, NULL, 1);
          *(Scheme_Object **)MZ_RUNSTACK[pos] = v;
        }
        break;
      case STEP_REST: *(Scheme_Object **)MZ_RUNSTACK[pos] = MZ_RUNSTACK[rest_pos]; break;
    }
  }
  return scheme_void;
}

static Scheme_Object *class_execute(Scheme_Object *data) {
  Scheme_Class_Data *d = (Scheme_Class_Data *)data;
  // The superclass is evaluated before the interfaces, and those from left to right.
  Scheme_Object *sup = scheme_eval_loop(d->super_expr, -1, NULL, 1);
  Scheme_Object **ins = MALLOC_N(Scheme_Object *, d->num_interfaces ? d->num_interfaces : 1);
  for (int i = 0; i < d->num_interfaces; i++) ins[i] = scheme_eval_loop(d->interface_exprs[i], -1, NULL, 1);
  // The closure captures the surrounding variables as they are now, so each evaluation of the form
  // makes a class with a body closure of its own.
  Scheme_Object *body = scheme_make_closure_now((Scheme_Closure_Compilation_Data *)d->body_code);
  return scheme_create_class(data, body, sup, ins);
}

/* --------------------------------------------------------- linking */

static Scheme_Object *link_steps(Scheme_Object *steps, Scheme_Cell_Link *cl) {
  int n = SCHEME_VEC_SIZE(steps);
  // The two slots after the steps take the positions of the argument count and the rest list,
  // where class_body_execute looks for them.
  Scheme_Object *v = scheme_make_vector(n + 2, scheme_false);
  for (int i = 0; i < n; i++) {
    Scheme_Object **st = SCHEME_VEC_ELS(SCHEME_VEC_ELS(steps)[i]);
    // Steps are copied into new vectors, which leaves the compile-time template as it was.
    Scheme_Object *ns = scheme_make_vector(4, scheme_false);
    SCHEME_VEC_ELS(ns)[0] = st[0];
    // With 2 captured values, cell 3 is at position 5. An effect step carries cell number 0 and so
    // gets the position of the first cell, which keeps it inside the range that read_class_data
    // accepts.
    SCHEME_VEC_ELS(ns)[1] = scheme_make_integer(SCHEME_CELL_POS(cl, SCHEME_INT_VAL(st[1])));
    SCHEME_VEC_ELS(ns)[2] = st[2] ? scheme_link_expr(st[2], cl->info) : NULL;
    SCHEME_VEC_ELS(ns)[3] = st[3];
    SCHEME_VEC_ELS(v)[i] = ns;
  }
  // These are the two extra parameters, right behind the cells: with 2 captures and 7 cells they
  // are at 9 and 10.
  SCHEME_VEC_ELS(v)[n] = scheme_make_integer(SCHEME_CELL_POS(cl, cl->num_cells));
  SCHEME_VEC_ELS(v)[n + 1] = scheme_make_integer(SCHEME_CELL_POS(cl, cl->num_cells + 1));
  return v;
}

static Scheme_Object *class_link(Scheme_Object *data, Scheme_Link_Info *info) {
  Scheme_Class_Data *d = (Scheme_Class_Data *)data;
  Scheme_Class_Data *nd = MALLOC_ONE(Scheme_Class_Data);
  // Starts from a copy so that the fields that need no linking carry over; those that do are
  // replaced below.
  memcpy(nd, d, sizeof(Scheme_Class_Data));
  // The superclass and interface expressions were compiled outside the body frame, so they are
  // linked with the surrounding info and not with cl.info.
  nd->super_expr = scheme_link_expr(d->super_expr, info);
  nd->interface_exprs = MALLOC_N(Scheme_Object *, d->num_interfaces ? d->num_interfaces : 1);
  for (int i = 0; i < d->num_interfaces; i++) nd->interface_exprs[i] = scheme_link_expr(d->interface_exprs[i], info);
  Scheme_Cell_Link cl;
  // This has to come before link_steps, which reads the info and closure size that it fills in.
  // The 2 stands for the argument count and the rest list.
  scheme_cell_link_start(&cl, d->ct_map, d->ct_count, d->num_cells, 2, info);
  Scheme_Object *steps = link_steps(d->ct_body, &cl);
  Scheme_Object *code = scheme_make_syntax_compiled(class_body_execute, steps);
  nd->body_code = scheme_cell_link_finish(&cl, code, d->body_depth, d->defname);
  // The compile-time steps and capture map have served their purpose: from here on body_code
  // stands for the body.
  nd->ct_body = NULL;
  nd->ct_map = NULL;
  /* values are only needed at compile time */
  nd->values = NULL;
  return scheme_make_syntax_compiled(class_execute, (Scheme_Object *)nd);
}

/* ------------------------------------------------------------ parsing */

typedef struct Decl {
  // The body refers to the variable by its internal name; the external name is the one recorded
  // for the class. Both are null for a sequence expression.
  Scheme_Object *internal, *external, *expr; /* expr 0: none */
  int has_expr;
  short kind;
  // Links the declarations of all clauses in source order, across clause borders.
  struct Decl *next;
} Decl;

static const char *FORM = "class*";

// Callers count on this not returning: the code after a call takes the car or cdr that the failed
// test was about.
static void bad_decl(Scheme_Object *kw, Scheme_Object *decl, Scheme_Object *form, const char *what) {
  BAD_SYNTAX(FORM, decl, form, "badly formed %S clause (%s)", kw, what);
}

/* identifier, (identifier), (identifier expr), with an internal-external
   pair in place of the identifier when pairs_ok. */
static Decl *parse_value_decl(Scheme_Object *kw, Scheme_Object *decl, Scheme_Object *form, int pairs_ok) {
  Decl *d = MALLOC_ONE(Decl);
  if (SCHEME_SYMBOLP(decl)) {
    // A bare identifier serves as both internal and external name.
    d->internal = d->external = decl;
    return d;
  }
  if (!SCHEME_PAIRP(decl)) bad_decl(kw, decl, form, "declaration not an identifier or pair");
  Scheme_Object *head = SCHEME_CAR(decl);
  if (SCHEME_SYMBOLP(head)) {
    d->internal = d->external = head;
  } else if (pairs_ok && SCHEME_PAIRP(head)) {
    // Here the declaration looks like ((in out) expr). Private variables have no external name to
    // give, so their clause is parsed with pairs_ok 0 and such a head is refused.
    if (scheme_proper_list_length(head) != 2) bad_decl(kw, decl, form, "bad internal-external identifier pair form");
    if (!SCHEME_SYMBOLP(SCHEME_CAR(head))) bad_decl(kw, decl, form, "internal name not an identifier");
    if (!SCHEME_SYMBOLP(SCHEME_CADR(head))) bad_decl(kw, decl, form, "external name not an identifier");
    d->internal = SCHEME_CAR(head);
    d->external = SCHEME_CADR(head);
  } else
    bad_decl(kw, decl, form, "name not an identifier");
  Scheme_Object *rest = SCHEME_CDR(decl);
  // (x) means the same as a bare x: declared, with no expression.
  if (SCHEME_NULLP(rest)) return d;
  if (!SCHEME_PAIRP(rest)) bad_decl(kw, decl, form, "identifier declaration is improper");
  // Something follows the expression. (x 1 . 2) is reported as improper, (x 1 2) as having too
  // many parts.
  if (!SCHEME_NULLP(SCHEME_CDR(rest))) {
    if (scheme_proper_list_length(rest) < 0) bad_decl(kw, decl, form, "identifier declaration is improper");
    bad_decl(kw, decl, form, "identifier declaration not a pair");
  }
  d->expr = SCHEME_CAR(rest);
  d->has_expr = 1;
  return d;
}

// Parses one inherit or rename entry, which never has an expression. Inherit takes a bare
// identifier or an (internal external) pair; rename takes the pair only.
static Decl *parse_ref_decl(Scheme_Object *kw, Scheme_Object *decl, Scheme_Object *form, int is_rename) {
  Decl *d = MALLOC_ONE(Decl);
  if (SCHEME_SYMBOLP(decl)) {
    if (is_rename) BAD_SYNTAX(FORM, decl, form, "%S clause must contain pairs", kw);
    d->internal = d->external = decl;
    return d;
  }
  if (!SCHEME_PAIRP(decl)) bad_decl(kw, decl, form, "declaration not an identifier or pair");
  if (scheme_proper_list_length(decl) != 2) bad_decl(kw, decl, form, "bad internal-external identifier pair form");
  if (!SCHEME_SYMBOLP(SCHEME_CAR(decl)) || !SCHEME_SYMBOLP(SCHEME_CADR(decl))) {
    if (is_rename) BAD_SYNTAX(FORM, decl, form, "association in %S clause must be an identifier", kw);
    BAD_SYNTAX(FORM, decl, form, "%S clause must contain only identifiers", kw);
  }
  d->internal = SCHEME_CAR(decl);
  d->external = SCHEME_CADR(decl);
  return d;
}

// What parse_class finds out, used alike by the compiler and the expander. The names and
// expressions are pieces of the source form itself, not yet compiled or expanded.
typedef struct Parsed {
  Scheme_Object *this_id, *super_init_id, *super_expr, *interfaces;
  Scheme_Object *init_vars;     /* list of identifiers */
  Scheme_Object *init_defaults; /* list parallel to init_vars: expr or #f marker list */
  int num_required, num_init, has_rest;
  Scheme_Object *rest_id;
  Decl *decls, *last;
  // num_public counts public and override declarations together, and num_ref counts inherit and
  // rename together, as each pair shares one group of cells.
  int num_public, num_private, num_ref;
  int num_interfaces;
} Parsed;

// Appends at the end. The source order kept here decides both the order of the steps and the
// numbering of cells within a group.
static void add_decl(Parsed *p, Decl *d) {
  if (p->last)
    p->last->next = d;
  else
    p->decls = d;
  p->last = d;
}

static void parse_class(Scheme_Object *form, Scheme_Comp_Env *env, Parsed *p) {
  // The clearing matters: add_decl relies on a null last, and the counters below start from 0.
  memset(p, 0, sizeof(Parsed));
  // With the whole form known to be a proper list, the code below needs to test only whether
  // another element is there.
  if (scheme_proper_list_length(form) < 0) BAD_SYNTAX(FORM, NULL, form, "bad syntax (illegal use of `.')");
  Scheme_Object *l = SCHEME_CDR(form);
  if (!SCHEME_PAIRP(l)) BAD_SYNTAX("class*/names", NULL, form, "missing this/super-init specification");
  Scheme_Object *ts = SCHEME_CAR(l);
  if (!SCHEME_PAIRP(ts) || !SCHEME_SYMBOLP(SCHEME_CAR(ts)) || !SCHEME_PAIRP(SCHEME_CDR(ts)) ||
      !SCHEME_SYMBOLP(SCHEME_CADR(ts)))
    BAD_SYNTAX("class*/names", ts, form, "bad this/super-init specification");
  // Catches a third name as well as a dotted tail, since either leaves something other than the
  // empty list.
  if (!SCHEME_NULLP(SCHEME_CDDR(ts)))
    BAD_SYNTAX("class*/names", ts, form, "bad this/super-init specification (extra syntax after %s)",
               scheme_symbol_name(SCHEME_CADR(ts)));
  p->this_id = SCHEME_CAR(ts);
  p->super_init_id = SCHEME_CADR(ts);
  l = SCHEME_CDR(l);
  if (!SCHEME_PAIRP(l)) BAD_SYNTAX(FORM, NULL, form, "missing superclass specification");
  p->super_expr = SCHEME_CAR(l);
  l = SCHEME_CDR(l);
  if (!SCHEME_PAIRP(l)) BAD_SYNTAX(FORM, NULL, form, "missing interfaces specification");
  p->interfaces = SCHEME_CAR(l);
  // The length is negative for an improper list or a non-list; an empty list of interfaces is
  // fine.
  p->num_interfaces = scheme_proper_list_length(p->interfaces);
  if (p->num_interfaces < 0) BAD_SYNTAX(FORM, p->interfaces, form, "bad interfaces specification");
  l = SCHEME_CDR(l);
  if (!SCHEME_PAIRP(l)) BAD_SYNTAX(FORM, NULL, form, "missing argument list");

  /* initialisation variables */
  Scheme_Object *args = SCHEME_CAR(l);
  Scheme_Object *vars = scheme_null, *defs = scheme_null, *vlast = NULL, *dlast = NULL;
  // Set by the first variable with a default; from then on a bare identifier is refused. (a [b 1]
  // c) fails at c, because arguments are matched by position and c could not be required after an
  // optional b.
  int optional = 0;
  while (SCHEME_PAIRP(args)) {
    Scheme_Object *a = SCHEME_CAR(args);
    Scheme_Object *id, *def;
    if (SCHEME_SYMBOLP(a) && !optional) {
      id = a;
      def = scheme_null;
      p->num_required++;
    } else if (SCHEME_PAIRP(a) && SCHEME_SYMBOLP(SCHEME_CAR(a)) && scheme_proper_list_length(a) == 2) {
      optional = 1;
      id = SCHEME_CAR(a);
      // The default is wrapped in a one-element list, so that any expression, even an empty list,
      // differs from the plain empty list that marks a required variable.
      def = cons(SCHEME_CADR(a), scheme_null);
    } else
      BAD_SYNTAX(FORM, a, form, "bad syntax in argument list");
    // The two lists grow in step, each by its last pair, so entry k of one belongs to entry k of
    // the other.
    Scheme_Object *vp = cons(id, scheme_null), *dp = cons(def, scheme_null);
    if (vlast) {
      SCHEME_CDR(vlast) = vp;
      SCHEME_CDR(dlast) = dp;
    } else {
      vars = vp;
      defs = dp;
    }
    vlast = vp;
    dlast = dp;
    p->num_init++;
    args = SCHEME_CDR(args);
  }
  // What ends the argument list is either the empty list or the rest variable: (a . r) gives one
  // init variable and r as rest. A bare symbol in place of the list makes it the rest variable
  // with no others.
  if (!SCHEME_NULLP(args)) {
    if (!SCHEME_SYMBOLP(args)) BAD_SYNTAX(FORM, args, form, "bad syntax in argument list");
    p->has_rest = 1;
    p->rest_id = args;
  }
  p->init_vars = vars;
  p->init_defaults = defs;

  /* clauses */
  for (l = SCHEME_CDR(l); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *clause = SCHEME_CAR(l);
    if (!SCHEME_PAIRP(clause) || !SCHEME_SYMBOLP(SCHEME_CAR(clause)))
      BAD_SYNTAX(FORM, clause, form, "bad syntax (clause keyword missing)");
    Scheme_Object *kw = SCHEME_CAR(clause);
    int kind;
    if (kw == public_symbol)
      kind = SCHEME_CLAUSE_PUBLIC;
    else if (kw == override_symbol)
      kind = SCHEME_CLAUSE_OVERRIDE;
    else if (kw == private_symbol)
      kind = SCHEME_CLAUSE_PRIVATE;
    else if (kw == inherit_symbol)
      kind = SCHEME_CLAUSE_INHERIT;
    else if (kw == rename_symbol)
      kind = SCHEME_CLAUSE_RENAME;
    else if (kw == sequence_symbol)
      kind = SCHEME_CLAUSE_SEQUENCE;
    else
      BAD_SYNTAX(FORM, clause, form, "bad syntax (bad clause keyword)");
    Scheme_Object *body = SCHEME_CDR(clause);
    // A clause can be improper although the form around it is not, so each is tested before its
    // entries are walked.
    if (scheme_proper_list_length(body) < 0) {
      if (kind == SCHEME_CLAUSE_SEQUENCE)
        BAD_SYNTAX(FORM, clause, form, "bad syntax in sequence clause (illegal use of `.')");
      BAD_SYNTAX(FORM, clause, form, "badly formed %S clause (illegal use of `.' for identifiers)", kw);
    }
    // An empty clause such as (public) is accepted and adds nothing.
    for (Scheme_Object *b = body; SCHEME_PAIRP(b); b = SCHEME_CDR(b)) {
      Decl *d;
      switch (kind) {
        case SCHEME_CLAUSE_PUBLIC:
        case SCHEME_CLAUSE_OVERRIDE: d = parse_value_decl(kw, SCHEME_CAR(b), form, 1); break;
        case SCHEME_CLAUSE_PRIVATE: d = parse_value_decl(kw, SCHEME_CAR(b), form, 0); break;
        case SCHEME_CLAUSE_INHERIT:
        case SCHEME_CLAUSE_RENAME: d = parse_ref_decl(kw, SCHEME_CAR(b), form, kind == SCHEME_CLAUSE_RENAME); break;
        // Each expression of a sequence clause becomes a declaration of its own without names, so
        // it keeps its place among the variables around it.
        default:
          d = MALLOC_ONE(Decl);
          d->expr = SCHEME_CAR(b);
          d->has_expr = 1;
          break;
      }
      d->kind = (short)kind;
      add_decl(p, d);
      // These comparisons depend on the numbering of the clause kinds: public and override lowest,
      // then private, then inherit and rename, then sequence. frame_names, expand_decls and
      // read_class_data depend on it too.
      if (kind <= SCHEME_CLAUSE_OVERRIDE)
        p->num_public++;
      else if (kind == SCHEME_CLAUSE_PRIVATE)
        p->num_private++;
      else if (kind <= SCHEME_CLAUSE_RENAME)
        p->num_ref++;
    }
  }

  /* duplicates */
  Scheme_Dup_Check dc = {};
  // The first check covers the names that share the body frame: init variables, the rest variable,
  // internal names, super-init and this. Two equal names there would leave one cell out of reach.
  scheme_begin_dup_symbol_check(&dc);
  for (Scheme_Object *v = vars; SCHEME_PAIRP(v); v = SCHEME_CDR(v))
    scheme_dup_symbol_check(&dc, FORM, SCHEME_CAR(v), "internal ivar or initialization variable", form, 0);
  if (p->has_rest) scheme_dup_symbol_check(&dc, FORM, p->rest_id, "internal ivar or initialization variable", form, 0);
  for (Decl *d = p->decls; d; d = d->next)
    if (d->kind != SCHEME_CLAUSE_SEQUENCE)
      scheme_dup_symbol_check(&dc, FORM, d->internal, "internal ivar or initialization variable", form, 0);
  scheme_dup_symbol_check(&dc, FORM, p->super_init_id, "internal ivar or `super-init' variable", form, 0);
  scheme_dup_symbol_check(&dc, FORM, p->this_id, "internal ivar or `this' variable", form, 0);
  Scheme_Dup_Check de = {};
  // The second check covers external names of public and override variables only. (public [(a x)
  // 1]) and (override [(b x) 2]) clash on x, while a rename of f beside an override of f is
  // allowed as long as the internal names differ.
  scheme_begin_dup_symbol_check(&de);
  for (Decl *d = p->decls; d; d = d->next)
    if (d->kind <= SCHEME_CLAUSE_OVERRIDE) scheme_dup_symbol_check(&de, FORM, d->external, "external ivar", form, 0);
  (void)env;
}

/* Names of the body frame in cell order. */
static Scheme_Object **frame_names(Parsed *p, int *count) {
  // The rest variable takes a cell right after the init variables, and the 2 below is for this and
  // super-init.
  int ninit = p->num_init + p->has_rest;
  int n = ninit + 2 + p->num_public + p->num_private + p->num_ref;
  Scheme_Object **names = MALLOC_N(Scheme_Object *, n);
  int i = 0;
  for (Scheme_Object *v = p->init_vars; SCHEME_PAIRP(v); v = SCHEME_CDR(v)) names[i++] = SCHEME_CAR(v);
  if (p->has_rest) names[i++] = p->rest_id;
  names[i++] = p->this_id;
  names[i++] = p->super_init_id;
  // Three running indexes fill the groups in one walk, however the clauses are mixed in the
  // source. With 2 init variables and one public, one private and one inherited variable, cells 0
  // and 1 are the init variables, 2 is this, 3 is super-init, and 4, 5 and 6 are the three groups,
  // 7 in all.
  int pub = i, priv = pub + p->num_public, ref = priv + p->num_private;
  for (Decl *d = p->decls; d; d = d->next) {
    if (d->kind <= SCHEME_CLAUSE_OVERRIDE)
      names[pub++] = d->internal;
    else if (d->kind == SCHEME_CLAUSE_PRIVATE)
      names[priv++] = d->internal;
    else if (d->kind <= SCHEME_CLAUSE_RENAME)
      names[ref++] = d->internal;
  }
  *count = n;
  return names;
}

/* ------------------------------------------------------------ compiling */

static Scheme_Object *make_step(int kind, int pos, Scheme_Object *code, int index) {
  // The one layout of a step, shared by the compiler and the reader. The code may be null, and the
  // index matters to default steps only.
  Scheme_Object *v = scheme_make_vector(4, scheme_false);
  SCHEME_VEC_ELS(v)[0] = scheme_make_integer(kind);
  SCHEME_VEC_ELS(v)[1] = scheme_make_integer(pos);
  SCHEME_VEC_ELS(v)[2] = code;
  SCHEME_VEC_ELS(v)[3] = scheme_make_integer(index);
  return v;
}

static Scheme_Object *class_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  Parsed p;
  parse_class(form, env, &p);

  Scheme_Class_Data *d = MALLOC_ONE(Scheme_Class_Data);
  d->so.type = scheme_class_data_type;
  // The class takes the name it is being bound to. The name is cleared right after, so that the
  // superclass and interface expressions do not take it as theirs.
  d->defname = rec[drec].value_name;
  scheme_clear_value_name(rec, drec);

  /* superclass and interfaces outside the body */
  int ni = p.num_interfaces;
  // Record 0 is for the superclass and record i + 1 for interface i.
  Scheme_Compile_Info *orecs = (Scheme_Compile_Info *)GC_alloc((ni + 1) * sizeof(Scheme_Compile_Info));
  scheme_init_compile_recs(rec, drec, orecs, ni + 1);
  d->super_expr = scheme_compile_expr(p.super_expr, env, orecs, 0);
  d->num_interfaces = (short)ni;
  d->interface_exprs = MALLOC_N(Scheme_Object *, ni ? ni : 1);
  int i = 0;
  for (Scheme_Object *l = p.interfaces; SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++)
    d->interface_exprs[i] = scheme_compile_expr(SCHEME_CAR(l), env, orecs, i + 1);
  scheme_merge_compile_recs(rec, drec, orecs, ni + 1);

  /* the body */
  int ncells;
  Scheme_Object **names = frame_names(&p, &ncells);
  // Compiled in this frame, the body sees its own variables before the surrounding ones; the
  // superclass and interfaces above were compiled in env and do not see them.
  Scheme_Comp_Env *frame = scheme_new_cell_frame(names, ncells, 0, env);
  int ninit = p.num_init + p.has_rest;
  // These starts must agree with the order in which frame_names lays out the cells.
  int pub0 = ninit + 2, priv0 = pub0 + p.num_public, ref0 = priv0 + p.num_private;
  // The references come last in the frame, so this loop makes exactly the inherit and rename names
  // unassignable for the body.
  for (int k = ref0; k < ncells; k++) scheme_set_binding_immutable(frame, k);

  // An upper limit only: required variables and inherit or rename declarations use no step. The
  // vector is cut to the steps made further down.
  int nsteps = 0;
  for (Decl *x = p.decls; x; x = x->next) nsteps++;
  nsteps += p.num_init + p.has_rest;
  Scheme_Object *steps = scheme_make_vector(nsteps, scheme_false);
  // The body is compiled with a record of its own, like that of a lambda, and the records of the
  // single expressions branch off from it.
  Scheme_Compile_Info lam;
  scheme_init_lambda_rec(rec, drec, &lam, 0);
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc((nsteps ? nsteps : 1) * sizeof(Scheme_Compile_Info));
  scheme_init_compile_recs(&lam, 0, recs, nsteps);

  // s counts the steps made and picks the compile record too, so the records in use are always the
  // first s. k is both the cell number and the argument index, because the init variables are
  // first in the frame.
  int s = 0, k = 0;
  for (Scheme_Object *v = p.init_vars, *df = p.init_defaults; SCHEME_PAIRP(v);
       v = SCHEME_CDR(v), df = SCHEME_CDR(df), k++) {
    if (SCHEME_PAIRP(SCHEME_CAR(df))) {
      // Offers the variable's name to the expression, as a name for a value such as a procedure
      // made there.
      recs[s].value_name = SCHEME_CAR(v);
      Scheme_Object *c = scheme_compile_expr(SCHEME_CAR(SCHEME_CAR(df)), frame, recs, s);
      SCHEME_VEC_ELS(steps)[s++] = make_step(STEP_DEFAULT, k, c, k);
    }
  }
  // The rest cell directly follows the init variables, so its number is their count. It is filled
  // after the defaults, which therefore run before the rest variable has its list.
  if (p.has_rest) SCHEME_VEC_ELS(steps)[s++] = make_step(STEP_REST, p.num_init, NULL, 0);

  // The clause table has an entry for every init variable, the rest variable and each declaration,
  // sequence expressions included.
  int nclauses = p.num_init + p.has_rest + p.num_public + p.num_private + p.num_ref;
  for (Decl *x = p.decls; x; x = x->next)
    if (x->kind == SCHEME_CLAUSE_SEQUENCE) nclauses++;
  d->num_clauses = nclauses;
  d->names = MALLOC_N(Scheme_Object *, nclauses ? nclauses : 1);
  d->internal = MALLOC_N(Scheme_Object *, nclauses ? nclauses : 1);
  d->kinds = MALLOC_N_ATOMIC(short, nclauses ? nclauses : 1);
  d->index = MALLOC_N_ATOMIC(short, nclauses ? nclauses : 1);
  int c = 0;
  k = 0;
  for (Scheme_Object *v = p.init_vars; SCHEME_PAIRP(v); v = SCHEME_CDR(v), c++, k++) {
    d->names[c] = d->internal[c] = SCHEME_CAR(v);
    d->kinds[c] = SCHEME_CLAUSE_INIT;
    d->index[c] = (short)k;
  }
  if (p.has_rest) {
    d->names[c] = d->internal[c] = p.rest_id;
    d->kinds[c] = SCHEME_CLAUSE_INIT;
    // k has run past the init variables by now, which makes it the index of the rest cell.
    d->index[c++] = (short)k;
  }

  // The counters restart at 0 for each group and advance in the order of frame_names, so adding
  // the start of the group gives the cell that carries the same name. Public and override share
  // one counter.
  int pub = 0, priv = 0, ref = 0;
  for (Decl *x = p.decls; x; x = x->next, c++) {
    // A sequence entry has null names, which are recorded as false.
    d->names[c] = x->external ? x->external : scheme_false;
    d->internal[c] = x->internal ? x->internal : scheme_false;
    d->kinds[c] = x->kind;
    int pos = -1;
    switch (x->kind) {
      case SCHEME_CLAUSE_PUBLIC:
      case SCHEME_CLAUSE_OVERRIDE:
        d->index[c] = (short)pub;
        pos = pub0 + pub++;
        break;
      case SCHEME_CLAUSE_PRIVATE:
        d->index[c] = (short)priv;
        pos = priv0 + priv++;
        break;
      case SCHEME_CLAUSE_INHERIT:
      // The loop still moves on to the next entry, but no step is made: the body does not set
      // these cells itself.
      case SCHEME_CLAUSE_RENAME: d->index[c] = (short)ref++; continue;
      default: d->index[c] = 0; break;
    }
    if (x->kind == SCHEME_CLAUSE_SEQUENCE) {
      Scheme_Object *code = scheme_compile_expr(x->expr, frame, recs, s);
      // The 0 is a filler, since an effect step stores nothing.
      SCHEME_VEC_ELS(steps)[s++] = make_step(STEP_EFFECT, 0, code, 0);
    } else {
      // Null code stays in the step for a variable without an expression, which class_body_execute
      // sets to void.
      Scheme_Object *code = NULL;
      if (x->has_expr) {
        recs[s].value_name = x->external;
        code = scheme_compile_expr(x->expr, frame, recs, s);
      }
      SCHEME_VEC_ELS(steps)[s++] = make_step(STEP_ASSIGN, pos, code, 0);
    }
  }
  /* drop unused step slots (inherit and rename make none) */
  Scheme_Object *used = scheme_make_vector(s, scheme_false);
  for (int j = 0; j < s; j++) SCHEME_VEC_ELS(used)[j] = SCHEME_VEC_ELS(steps)[j];
  // Merging only the s records used brings their results into lam; body_depth below is read from
  // it and so has to come after this.
  scheme_merge_compile_recs(&lam, 0, recs, s);

  // For (a [b 1] . r) this gives 3 variables, a minimum of 1 and a maximum of -1, which stands for
  // no limit. Without r it gives 2, 1 and 2.
  d->num_init_vars = (short)(p.num_init + p.has_rest);
  d->min_init = (short)p.num_required;
  d->max_init = (short)(p.has_rest ? -1 : p.num_init);
  d->num_public = (short)p.num_public;
  d->num_private = (short)p.num_private;
  d->num_ref = (short)p.num_ref;
  d->super_init_name = p.super_init_id;
  d->ct_body = used;
  d->body_depth = lam.max_let_depth;
  d->num_cells = ncells;
  int cs;
  // Asked for after the body is compiled, when its references to the surrounding frames have been
  // met.
  scheme_frame_captures(frame, &d->ct_map, &cs);
  d->ct_count = cs;
  // The template is not runnable yet: class_link gets it at link time and puts the class_execute
  // node in its place.
  return scheme_make_syntax_link(class_link, (Scheme_Object *)d);
}

/* ------------------------------------------------------------ expanding */

static Scheme_Object *expand_decls(Scheme_Object *body, int kind, Scheme_Comp_Env *frame, int depth) {
  Scheme_Object *first = scheme_null, *last = NULL;
  for (; SCHEME_PAIRP(body); body = SCHEME_CDR(body)) {
    Scheme_Object *d = SCHEME_CAR(body);
    // A sequence entry is an expression as a whole. In the other clauses only the expression of a
    // value declaration is expanded: in ((in out) e) the names stay and e is replaced. Bare names
    // and the pairs of inherit and rename are copied as they are.
    if (kind == SCHEME_CLAUSE_SEQUENCE)
      d = scheme_expand_expr(d, frame, depth);
    else if (kind <= SCHEME_CLAUSE_PRIVATE && SCHEME_PAIRP(d) && SCHEME_PAIRP(SCHEME_CDR(d)))
      d = cons(SCHEME_CAR(d), cons(scheme_expand_expr(SCHEME_CADR(d), frame, depth), scheme_null));
    Scheme_Object *pr = cons(d, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  return first;
}

static Scheme_Object *class_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  Parsed p;
  // The result is used for the frame's names, but the call also refuses malformed forms, which is
  // why the code below takes the form apart without tests.
  parse_class(form, env, &p);
  int ncells;
  Scheme_Object **names = frame_names(&p, &ncells);
  // The same frame as in class_syntax, so a body variable hides a macro of the same name outside
  // while the body is expanded.
  Scheme_Comp_Env *frame = scheme_new_cell_frame(names, ncells, 0, env);

  Scheme_Object *l = SCHEME_CDR(form);
  Scheme_Object *ts = SCHEME_CAR(l);
  l = SCHEME_CDR(l);
  // Expanded in env, outside the body frame, as class_syntax compiles it.
  Scheme_Object *sup = scheme_expand_expr(SCHEME_CAR(l), env, depth);
  l = SCHEME_CDR(l);
  Scheme_Object *ins = scheme_expand_list(SCHEME_CAR(l), env, depth);
  l = SCHEME_CDR(l);

  /* init variables with expanded defaults */
  Scheme_Object *args = SCHEME_CAR(l), *first = scheme_null, *last = NULL;
  for (; SCHEME_PAIRP(args); args = SCHEME_CDR(args)) {
    Scheme_Object *a = SCHEME_CAR(args);
    // Defaults belong to the body and are expanded in its frame. The pair is rebuilt, so the
    // source form is left unchanged.
    if (SCHEME_PAIRP(a)) a = cons(SCHEME_CAR(a), cons(scheme_expand_expr(SCHEME_CADR(a), frame, depth), scheme_null));
    Scheme_Object *pr = cons(a, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  // Puts the rest variable back as the tail; with no init variables before it, it is the whole
  // argument list.
  if (!SCHEME_NULLP(args)) {
    if (last)
      SCHEME_CDR(last) = args;
    else
      first = args;
  }
  Scheme_Object *vars = first;

  first = scheme_null;
  last = NULL;
  for (l = SCHEME_CDR(l); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *clause = SCHEME_CAR(l);
    Scheme_Object *kw = SCHEME_CAR(clause);
    // parse_class has refused unknown keywords, so what is none of the five tested here is a
    // sequence clause.
    int kind = (kw == public_symbol)     ? SCHEME_CLAUSE_PUBLIC
               : (kw == override_symbol) ? SCHEME_CLAUSE_OVERRIDE
               : (kw == private_symbol)  ? SCHEME_CLAUSE_PRIVATE
               : (kw == inherit_symbol)  ? SCHEME_CLAUSE_INHERIT
               : (kw == rename_symbol)   ? SCHEME_CLAUSE_RENAME
                                         : SCHEME_CLAUSE_SEQUENCE;
    Scheme_Object *nc = cons(kw, expand_decls(SCHEME_CDR(clause), kind, frame, depth));
    Scheme_Object *pr = cons(nc, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  return cons(class_star_names_symbol, cons(ts, cons(sup, cons(ins, cons(vars, first)))));
}

/* ------------------------------------------------ compiled-code forms */

/* type 78: (maximum minimum init-count public private references
   super-init-name name superclass-code (interface-code ...)
   (name internal kind index ...) fields step ...), a step
   (kind position index [code]); code is quoted when it is a compound
   literal. Reading checks every count and position. */
static Scheme_Object *write_class_data(Scheme_Object *obj) {
  Scheme_Class_Data *d = (Scheme_Class_Data *)obj;
  // Needs a linked template: the steps are found as the data of the syntax node that is the body's
  // code, and before class_link there is no body code.
  Scheme_Closure_Compilation_Data *code = (Scheme_Closure_Compilation_Data *)d->body_code;
  Scheme_Object *steps = ((Scheme_Syntax_Node *)code->code)->data;
  Scheme_Object *ins = scheme_null, *clauses = scheme_null, *rest = scheme_null;
  // This list and the ones below are built from the last element back, which leaves them in their
  // original order.
  for (int i = d->num_interfaces; i-- > 0;) ins = cons(scheme_cell_quote(d->interface_exprs[i]), ins);
  for (int i = d->num_clauses; i-- > 0;)
    clauses = cons(d->names[i], cons(d->internal[i], cons(scheme_make_integer(d->kinds[i]),
                                                          cons(scheme_make_integer(d->index[i]), clauses))));
  // The last two slots, the positions of the argument count and the rest list, are not written;
  // the reader works them out from the closure size and the number of cells.
  for (int i = SCHEME_VEC_SIZE(steps) - 2; i-- > 0;) {
    Scheme_Object **st = SCHEME_VEC_ELS(SCHEME_VEC_ELS(steps)[i]);
    // A step without code is written with three elements instead of four, which is how the reader
    // tells null code from any value.
    Scheme_Object *l = st[2] ? cons(scheme_cell_quote(st[2]), scheme_null) : scheme_null;
    rest = cons(cons(st[0], cons(st[1], cons(st[3], l))), rest);
  }
  // From here the fields are put in front one by one, so they are added in the reverse of their
  // written order and the six numbers come last.
  rest = cons(scheme_cell_code_fields(d->body_code), rest);
  rest = cons(clauses, rest);
  rest = cons(ins, rest);
  rest = cons(scheme_cell_quote(d->super_expr), rest);
  rest = cons(d->defname ? d->defname : scheme_null, rest);
  rest = cons(d->super_init_name, rest);
  short nums[6] = {d->max_init, d->min_init, d->num_init_vars, d->num_public, d->num_private, d->num_ref};
  for (int i = 6; i-- > 0;) rest = cons(scheme_make_integer(nums[i]), rest);
  return rest;
}

// Takes the first element off a list and moves the list on. At the end of the list it returns 0
// and changes neither argument, so the reader can chain calls with ||.
static int next(Scheme_Object **l, Scheme_Object **out) {
  if (!SCHEME_PAIRP(*l)) return 0;
  *out = SCHEME_CAR(*l);
  *l = SCHEME_CDR(*l);
  return 1;
}

// Rebuilds a linked template and returns null at the first thing that does not fit. No link step
// follows: the positions read are already run-time ones, so they are checked here against the cell
// layout.
static Scheme_Object *read_class_data(Scheme_Object *form) {
  long nums[6];
  for (int i = 0; i < 6; i++) {
    Scheme_Object *v;
    if (!next(&form, &v) || !SCHEME_INTP(v)) return NULL;
    nums[i] = SCHEME_INT_VAL(v);
    // Only the first number, the maximum, may be -1. The upper limit lets all six fit in a short.
    if (nums[i] < (i == 0 ? -1 : 0) || nums[i] > 32000) return NULL;
  }
  Scheme_Object *sname, *defname, *sup, *ins, *clauses, *fields;
  if (!next(&form, &sname) || !next(&form, &defname) || !next(&form, &sup) || !next(&form, &ins) ||
      !next(&form, &clauses) || !next(&form, &fields))
    return NULL;
  if (!SCHEME_SYMBOLP(sname) || !(SCHEME_NULLP(defname) || SCHEME_SYMBOLP(defname))) return NULL;
  int ni = scheme_proper_list_length(ins), nc4 = scheme_proper_list_length(clauses);
  // What is left of the form after the fixed fields is the list of steps.
  int nsteps = scheme_proper_list_length(form);
  if (ni < 0 || nc4 < 0 || nc4 % 4 || nsteps < 0) return NULL;
  // The minimum cannot exceed the number of init variables, and a maximum other than -1 has to
  // equal it, as class_syntax produces them: (a [b 1]) has maximum 2, minimum 1 and count 2.
  if (nums[1] > nums[2] || (nums[0] >= 0 && nums[0] != nums[2]) || (nums[0] < 0 && nums[1] >= nums[2] + 1)) return NULL;

  Scheme_Class_Data *d = MALLOC_ONE(Scheme_Class_Data);
  d->so.type = scheme_class_data_type;
  d->max_init = (short)nums[0];
  d->min_init = (short)nums[1];
  d->num_init_vars = (short)nums[2];
  d->num_public = (short)nums[3];
  d->num_private = (short)nums[4];
  d->num_ref = (short)nums[5];
  d->super_init_name = sname;
  d->defname = SCHEME_NULLP(defname) ? NULL : defname;
  d->super_expr = sup;
  d->num_interfaces = (short)ni;
  d->interface_exprs = MALLOC_N(Scheme_Object *, ni ? ni : 1);
  for (int i = 0; i < ni; i++, ins = SCHEME_CDR(ins)) d->interface_exprs[i] = SCHEME_CAR(ins);
  int nc = nc4 / 4;
  d->num_clauses = nc;
  d->names = MALLOC_N(Scheme_Object *, nc ? nc : 1);
  d->internal = MALLOC_N(Scheme_Object *, nc ? nc : 1);
  d->kinds = MALLOC_N_ATOMIC(short, nc ? nc : 1);
  d->index = MALLOC_N_ATOMIC(short, nc ? nc : 1);
  // One counter for each clause kind, 0 to 6.
  int counts[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < nc; i++) {
    Scheme_Object *n, *in, *k, *x;
    if (!next(&clauses, &n) || !next(&clauses, &in) || !next(&clauses, &k) || !next(&clauses, &x)) return NULL;
    long kind = scheme_cell_fixnum(k, 0, 6), index = scheme_cell_fixnum(x, 0, 32000);
    // A sequence entry may have anything for its names, as they are written as false; the other
    // kinds need two symbols.
    if (kind < 0 || index < 0 || (kind != SCHEME_CLAUSE_SEQUENCE && (!SCHEME_SYMBOLP(n) || !SCHEME_SYMBOLP(in))))
      return NULL;
    // The index has to lie within the clause's own group; a sequence entry, which has no group,
    // can only have index 0.
    long limit = (kind <= SCHEME_CLAUSE_OVERRIDE)                                  ? nums[3]
                 : (kind == SCHEME_CLAUSE_PRIVATE)                                 ? nums[4]
                 : (kind == SCHEME_CLAUSE_INHERIT || kind == SCHEME_CLAUSE_RENAME) ? nums[5]
                 : (kind == SCHEME_CLAUSE_INIT)                                    ? nums[2]
                                                                                   : 1;
    if (index >= limit) return NULL;
    counts[kind]++;
    d->names[i] = n;
    d->internal[i] = in;
    d->kinds[i] = (short)kind;
    d->index[i] = (short)index;
  }
  // The clause table has to agree with the six numbers, because the cell count below is worked out
  // from the numbers alone.
  if (counts[0] + counts[1] != nums[3] || counts[2] != nums[4] || counts[3] + counts[4] != nums[5] ||
      counts[6] != nums[2])
    return NULL;

  Scheme_Object *steps = scheme_make_vector(nsteps + 2, scheme_false);
  Scheme_Object *step_list = form;
  for (int i = 0; i < nsteps; i++, form = SCHEME_CDR(form)) {
    Scheme_Object *st = SCHEME_CAR(form), *kind, *pos, *index, *code = NULL;
    if (!next(&st, &kind) || !next(&st, &pos) || !next(&st, &index)) return NULL;
    // A fourth element is the code, and nothing may follow it.
    if (SCHEME_PAIRP(st)) {
      code = SCHEME_CAR(st);
      if (!SCHEME_NULLP(SCHEME_CDR(st))) return NULL;
    } else if (!SCHEME_NULLP(st))
      return NULL;
    long k = scheme_cell_fixnum(kind, 0, 3);
    if (k < 0 || scheme_cell_fixnum(index, 0, 32000) < 0 || scheme_cell_fixnum(pos, 0, 32000) < 0) return NULL;
    // These two kinds evaluate their code without looking for null, unlike an assignment, where
    // null means void.
    if (!code && (k == STEP_EFFECT || k == STEP_DEFAULT)) return NULL;
    SCHEME_VEC_ELS(steps)[i] = make_step((int)k, (int)SCHEME_INT_VAL(pos), code, (int)SCHEME_INT_VAL(index));
  }
  (void)step_list;
  Scheme_Object *body =
      scheme_cell_code_from_fields(fields, scheme_make_syntax_compiled(class_body_execute, steps), d->defname);
  if (!body) return NULL;
  Scheme_Closure_Compilation_Data *cd = (Scheme_Closure_Compilation_Data *)body;
  // The same sum as in frame_names: 2 init variables and one variable in each group give 2 + 2 + 1
  // + 1 + 1 = 7 cells, so the procedure has to have 9 parameters.
  int ncells = nums[2] + 2 + nums[3] + nums[4] + nums[5];
  if (cd->num_params != ncells + 2) return NULL;
  for (int i = 0; i < nsteps; i++) {
    // Checked in a second pass, since the closure size is known only once the body code is
    // rebuilt. Class steps store through the slot at this position, so it has to be one of the
    // cells and not a captured value, the argument count or the rest list.
    long p = SCHEME_INT_VAL(SCHEME_VEC_ELS(SCHEME_VEC_ELS(steps)[i])[1]);
    if (p < cd->closure_size || p >= cd->closure_size + ncells) return NULL;
  }
  // The same positions that link_steps gives: right behind the last cell.
  SCHEME_VEC_ELS(steps)[nsteps] = scheme_make_integer(cd->closure_size + ncells);
  SCHEME_VEC_ELS(steps)[nsteps + 1] = scheme_make_integer(cd->closure_size + ncells + 1);
  d->body_code = body;
  d->num_cells = ncells;
  return (Scheme_Object *)d;
}

/* ---------------------------------------------------------- code checks */

static int check_class_steps(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!data || !SCHEME_VECTORP(data) || SCHEME_VEC_SIZE(data) < 2) return 0;
  Scheme_Object **steps = SCHEME_VEC_ELS(data);
  int n = SCHEME_VEC_SIZE(data) - 2;
  // The argument count and rest list are read as plain values, so their slots are checked with 0;
  // the slots that steps store through are checked with 1 below.
  if (!SCHEME_INTP(steps[n]) || !SCHEME_INTP(steps[n + 1]) || !scheme_check_slot(ck, SCHEME_INT_VAL(steps[n]), 0) ||
      !scheme_check_slot(ck, SCHEME_INT_VAL(steps[n + 1]), 0))
    return 0;
  for (int i = 0; i < n; i++) {
    if (!steps[i] || !SCHEME_VECTORP(steps[i]) || SCHEME_VEC_SIZE(steps[i]) != 4) return 0;
    Scheme_Object **st = SCHEME_VEC_ELS(steps[i]);
    if (!SCHEME_INTP(st[0]) || !SCHEME_INTP(st[1]) || !SCHEME_INTP(st[3])) return 0;
    long kind = SCHEME_INT_VAL(st[0]);
    if (kind < STEP_ASSIGN || kind > STEP_REST) return 0;
    // Code is checked wherever the step would evaluate it. A rest step has none to run, and an
    // assignment may have null.
    if (kind != STEP_REST && (st[2] || kind != STEP_ASSIGN) && !scheme_check_expr(ck, st[2])) return 0;
    // An effect step does not touch its position, so that is left unchecked.
    if (kind != STEP_EFFECT && !scheme_check_slot(ck, SCHEME_INT_VAL(st[1]), 1)) return 0;
  }
  return 1;
}

/* the body's parameters are its cells, then the argument count and the
   rest list */
static int check_class(Scheme_Object *data, Scheme_Code_Check *ck) {
  // The type is tested before the cast, and likewise for the body code below.
  if (!SCHEME_HAS_TYPE(data, scheme_class_data_type)) return 0;
  Scheme_Class_Data *d = (Scheme_Class_Data *)data;
  if (!scheme_check_expr(ck, d->super_expr)) return 0;
  for (int i = 0; i < d->num_interfaces; i++)
    if (!scheme_check_expr(ck, d->interface_exprs[i])) return 0;
  Scheme_Object *body = d->body_code;
  if (!SCHEME_HAS_TYPE(body, scheme_unclosed_procedure_type)) return 0;
  int n = ((Scheme_Closure_Compilation_Data *)body)->num_params;
  // The first test keeps the cell count from going negative. The parameters before the last two
  // are cells; checking the closure code with that count is what lets check_class_steps tell cell
  // slots from plain ones.
  return n >= 2 && scheme_check_closure_code(ck, body, n - 2);
}

/* ----------------------------------------------------------------- init */

void scheme_init_class_syntax(Scheme_Env *env) {
  // The first symbol also serves as the mark that this part has run: symbols, node types, writer
  // and reader are set up once, while the keyword is added to every environment passed in.
  if (!class_star_names_symbol) {
    // The two arrays go in parallel, so a new keyword needs an entry at the same place in both.
    Scheme_Object **syms[] = {&class_star_names_symbol, &public_symbol, &override_symbol, &private_symbol,
                              &inherit_symbol,          &rename_symbol, &sequence_symbol};
    const char *names[] = {"#%class*/names", "public", "override", "private", "inherit", "rename", "sequence"};
    for (unsigned i = 0; i < sizeof(names) / sizeof(names[0]); i++) {
      scheme_register_static(syms[i], sizeof(Scheme_Object *));
      *syms[i] = scheme_intern_symbol(names[i]);
    }
    scheme_register_syntax("dc", class_execute, 1);
    // Both nodes get a checker: class_execute is the outer one with the template as data, and
    // class_body_execute is the one inside its body code, with the step vector.
    scheme_register_syntax_checker(class_execute, check_class);
    scheme_register_syntax_checker(class_body_execute, check_class_steps);
    scheme_install_type_writer(scheme_class_data_type, write_class_data);
    scheme_install_type_reader(scheme_class_data_type, read_class_data);
  }
  scheme_add_global_keyword("class*/names", scheme_make_syntax(class_syntax, class_expand), env);
}
