/* Core syntactic forms: each has a compiler (producing compile-time code for
   the linker) and an expander (producing source with `#%` keywords). Also
   the registry of syntax-node executors by tag, and the let-family linker. */
#include <string.h>

#include "scheme_value.h"
#include "core/syntax.h"
#include "core/compile.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/parameter.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/symbol.h"
// Raises and does not come back. The checks in this file put it directly before code that assumes
// the test passed, so a replacement that returned would let malformed forms reach the unchecked
// SCHEME_CAR and SCHEME_CDR calls.
#define BAD_SYNTAX(name, sub, whole, ...) scheme_raise_bad_syntax(name, sub, whole, __VA_ARGS__)
#define SCHEME_CAAR(o) SCHEME_CAR(SCHEME_CAR(o))

// Ready-made code node that evaluates to void. scheme_init_syntax sets it last in its one-time
// block and tests it for NULL to decide whether that block has already run.
Scheme_Object *scheme_compiled_void_code;
// Built once and then installed by scheme_init_syntax in each environment it is given, so those
// environments share the same syntax objects for these forms.
Scheme_Object *scheme_define_values_syntax, *scheme_lambda_syntax, *scheme_begin_syntax, *scheme_define_macro_syntax,
    *scheme_define_id_macro_syntax, *scheme_define_expansion_time_syntax;

// Interned `#%` names that the expanders put at the head of their output. Expanded source then
// does not depend on plain names such as `if` or `let`, which a program may bind to something
// else.
static Scheme_Object *define_values_symbol, *lambda_symbol, *letrec_symbol, *let_star_symbol, *let_symbol,
    *letrec_values_symbol, *let_star_values_symbol, *let_values_symbol, *begin_symbol, *begin0_symbol, *quote_symbol,
    *if_symbol, *set_symbol, *case_lambda_symbol, *wcm_symbol, *define_macro_symbol, *define_id_macro_symbol,
    *define_exp_time_symbol, *let_macro_symbol, *let_id_macro_symbol, *let_exp_time_symbol;
static Scheme_Object *plain_letrec, *plain_let_star, *plain_let_values, *plain_let_star_values, *plain_letrec_values;
// The value `#%cond` had before scheme_init_cond_override replaced it. It is NULL until that call,
// which old_cond_apply tolerates because is_type accepts NULL.
static Scheme_Object *old_cond_syntax;

/* ------------------------------------------------------------ registry */

static Scheme_Syntax_Registry_Entry *registry;
// Used entries and allocated entries of the registry. Slots from registry_count up to
// registry_size are unfilled, so searches must stop at registry_count.
static int registry_count, registry_size;

// Appends one tag, executor and offset. The table grows 20 slots at a time: the first call
// allocates 20 and the 21st moves to 40. Nothing checks for a tag or function already present, and
// since both searches run from the front, the earliest entry wins.
void scheme_register_syntax(const char *tag, Scheme_Syntax_Executer f, int offset) {
  // The root has to be registered only once, and registry is NULL only before the first allocation
  // below.
  if (!registry) REGISTER_SO(registry);
  if (registry_count == registry_size) {
    int ns = registry_size + 20;
    Scheme_Syntax_Registry_Entry *r =
        (Scheme_Syntax_Registry_Entry *)GC_alloc_uncollectable(ns * sizeof(Scheme_Syntax_Registry_Entry));
    // On the first growth there is no earlier table, so the copy is skipped.
    if (registry) memcpy(r, registry, registry_count * sizeof(Scheme_Syntax_Registry_Entry));
    registry = r;
    registry_size = ns;
  }
  // Interning makes equal tags the same object, which is what lets scheme_find_syntax_executor
  // compare them by pointer.
  registry[registry_count].tag = scheme_intern_symbol(tag);
  registry[registry_count].f = f;
  registry[registry_count].offset = offset;
  registry_count++;
}

// Maps an executor back to its tag by a linear scan. A function that was never registered gives
// NULL and leaves *offset untouched; offset may itself be NULL when the caller does not need it.
Scheme_Object *scheme_find_syntax_name(Scheme_Syntax_Executer f, int *offset) {
  for (int i = 0; i < registry_count; i++)
    if (registry[i].f == f) {
      if (offset) *offset = registry[i].offset;
      return registry[i].tag;
    }
  return NULL;
}

// The inverse lookup. The tag must be an interned symbol, since the comparison is by identity and
// a string or uninterned symbol with the same spelling would not match. An unknown tag gives NULL.
Scheme_Syntax_Executer scheme_find_syntax_executor(Scheme_Object *tag) {
  for (int i = 0; i < registry_count; i++)
    if (registry[i].tag == tag) return registry[i].f;
  return NULL;
}

/* ------------------------------------------------------------- helpers */

Scheme_Object *scheme_make_syntax(Scheme_Syntax_Compiler c, Scheme_Syntax_Expander e) {
  // Objects made during start-up are never collected. Those made later are ordinary collectable
  // memory and live only as long as something reachable refers to them.
  Scheme_Syntax *s = (Scheme_Syntax *)(scheme_starting_up ? GC_alloc_uncollectable(sizeof(Scheme_Syntax))
                                                          : GC_alloc(sizeof(Scheme_Syntax)));
  s->so.type = scheme_syntax_compiler_type;
  s->compiler = c;
  s->expander = e;
  return (Scheme_Object *)s;
}

// One structure serves macros, id macros and expansion-time values; the type passed in is the only
// thing that tells them apart. The value is not checked here, so callers that need a procedure
// test it with procedure_value_p first.
Scheme_Object *scheme_make_macro(short type, Scheme_Object *val) {
  Scheme_Macro *m = (Scheme_Macro *)GC_alloc(sizeof(Scheme_Macro));
  m->so.type = type;
  m->val = val;
  return (Scheme_Object *)m;
}

// Short constructors for building code data and expanded source.
static Scheme_Object *cons(Scheme_Object *a, Scheme_Object *b) { return scheme_make_pair(a, b); }
static Scheme_Object *list2(Scheme_Object *a, Scheme_Object *b) { return cons(a, cons(b, scheme_null)); }
static Scheme_Object *list3(Scheme_Object *a, Scheme_Object *b, Scheme_Object *c) {
  return cons(a, cons(b, cons(c, scheme_null)));
}

/* Number of parts after the keyword; raises for an improper form. */
static int check_form(const char *name, Scheme_Object *form) {
  // A negative length marks an improper list, so a caller that gets a result back can take the
  // form apart with unchecked accessors up to that count. For `(if a b)` the length is 3 and the
  // result 2.
  int n = scheme_proper_list_length(form);
  if (n < 0) BAD_SYNTAX(name, NULL, form, "bad syntax (illegal use of `.')");
  return n - 1;
}

// Reports the part count that check_form returned, with the plural chosen to suit: "has 1 part"
// but "has 4 parts".
static void bad_form(const char *name, Scheme_Object *form, int parts) {
  BAD_SYNTAX(name, NULL, form, "bad syntax (has %d part%s after keyword)", parts, parts != 1 ? "s" : "");
}

// Raises if a symbol occurs twice among the n given, naming `what` in the message. Fewer than two
// symbols cannot clash, so the checker is not even set up for them.
static void dup_check(const char *name, Scheme_Object **syms, int n, const char *what, Scheme_Object *form) {
  if (n < 2) return;
  Scheme_Dup_Check c;
  // The checker state lives on the stack and must be cleared before scheme_begin_dup_symbol_check
  // sees it.
  memset(&c, 0, sizeof(c));
  scheme_begin_dup_symbol_check(&c);
  for (int i = 0; i < n; i++) scheme_dup_symbol_check(&c, name, syms[i], what, form, 0);
}

// Type test that tolerates NULL and fixnums. A fixnum is encoded in the pointer itself and has no
// header, so it must be ruled out before _SCHEME_TYPE reads memory.
static int is_type(Scheme_Object *o, short t) { return o && !SCHEME_INTP(o) && _SCHEME_TYPE(o) == t; }

// Executor that ignores its data; scheme_compiled_void_code is built on it.
Scheme_Object *scheme_void_executer(Scheme_Object *data) {
  (void)data;
  return scheme_void;
}

// Raises when the node is executed, not when it is compiled, so a clauseless `cond` in a branch
// that never runs causes no error.
static Scheme_Object *no_clause_executer(Scheme_Object *data) {
  (void)data;
  scheme_raise_exn(MZEXN_ELSE, "cond or case: no matching clause");
}

/* ---------------------------------------------- scheme_set_global_bucket */

void scheme_set_global_bucket(const char *who, Scheme_Bucket *b, Scheme_Object *val, int set_undef) {
  int flags = SCHEME_BUCKET_FLAGS(b);
  // The flags protect a bucket only once it holds a value, so the first definition of a constant
  // or keyword still goes through.
  if ((flags & (GLOB_IS_CONST | GLOB_IS_KEYWORD)) && b->val)
    scheme_raise_exn(MZEXN_VARIABLE_KEYWORD, SCHEME_BUCKET_SYM(b), "%s: cannot redefine %s: %S", who,
                     (flags & GLOB_IS_CONST) ? "constant" : "keyword", SCHEME_BUCKET_SYM(b));
  // A NULL val means the variable is undefined, and writing to it is allowed only when set_undef
  // is nonzero.
  if (b->val || set_undef) {
    b->val = val;
    return;
  }
  scheme_raise_exn(MZEXN_VARIABLE, SCHEME_BUCKET_SYM(b), "%s: cannot set undefined identifier: %S", who,
                   SCHEME_BUCKET_SYM(b));
}

/* ---------------------------------------------------------------- lambda */

static void check_formals(const char *name, Scheme_Object *formals, Scheme_Object *form) {
  int n = 0;
  Scheme_Object *l;
  for (l = formals; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    if (!SCHEME_SYMBOLP(SCHEME_CAR(l))) BAD_SYNTAX(name, SCHEME_CAR(l), form, "bad identifier");
    n++;
  }
  // Whatever remains after the pairs is either the empty list or the rest argument, which must
  // itself be a symbol.
  if (!SCHEME_NULLP(l)) {
    if (!SCHEME_SYMBOLP(l)) BAD_SYNTAX(name, l, form, "bad identifier");
    n++;
  }
  // At least one slot is requested, so `()` does not ask for a zero-size block.
  Scheme_Object **syms = MALLOC_N(Scheme_Object *, n ? n : 1);
  int i = 0;
  for (l = formals; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) syms[i++] = SCHEME_CAR(l);
  if (!SCHEME_NULLP(l)) syms[i++] = l;
  dup_check(name, syms, n, "argument", form);
}

static void lambda_check(Scheme_Object *form) {
  // The order of the tests matters: the length check proves the form is a proper list before its
  // cdr and cddr are taken. Together they require a formals part and at least one body expression.
  if (scheme_proper_list_length(form) < 0 || !SCHEME_PAIRP(SCHEME_CDR(form)) || !SCHEME_PAIRP(SCHEME_CDDR(form)))
    BAD_SYNTAX("lambda", NULL, form, NULL);
  check_formals("lambda", SCHEME_CADR(form), form);
}

static Scheme_Object *lambda_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  lambda_check(form);
  return scheme_compile_lambda(form, SCHEME_CADR(form), SCHEME_CDDR(form), env, rec, drec);
}

// Expands the body in a frame that holds the formals, so a parameter named like a macro or keyword
// hides it inside the body. The formals themselves are copied to the output unexpanded.
static Scheme_Object *lambda_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  lambda_check(form);
  Scheme_Object *formals = SCHEME_CADR(form);
  Scheme_Comp_Env *frame = scheme_new_frame_for_names(formals, env, SCHEME_LAMBDA_FRAME);
  return cons(lambda_symbol, cons(formals, scheme_expand_body(SCHEME_CDDR(form), frame, depth)));
}

/* ----------------------------------------------------------- case-lambda */

static Scheme_Object *case_lambda_execute(Scheme_Object *data) {
  Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)data;
  int n = c->so.keyex;
  Scheme_Case_Lambda *cl =
      (Scheme_Case_Lambda *)GC_alloc(sizeof(Scheme_Case_Lambda) + (n > 0 ? n - 1 : 0) * sizeof(Scheme_Object *));
  cl->so.type = scheme_case_closure_type;
  cl->so.keyex = (short)n;
  cl->name = c->name;
  for (int i = 0; i < n; i++) {
    Scheme_Object *code = c->array[i];
    cl->array[i] = SCHEME_HAS_TYPE(code, scheme_unclosed_procedure_type)
                       ? scheme_make_closure_now((Scheme_Closure_Compilation_Data *)code)
                       : code;
  }
  return (Scheme_Object *)cl;
}

// Links each clause into a fresh node and leaves the compiled one unchanged. The new node keeps
// the same layout, so case_lambda_execute reads its count from keyex in the same way.
static Scheme_Object *case_lambda_link(Scheme_Object *data, Scheme_Link_Info *info) {
  Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)data;
  int n = c->so.keyex;
  Scheme_Case_Lambda_Code *nc = (Scheme_Case_Lambda_Code *)GC_alloc(sizeof(Scheme_Case_Lambda_Code) +
                                                                    (n > 0 ? n - 1 : 0) * sizeof(Scheme_Object *));
  nc->so.type = scheme_case_lambda_sequence_type;
  nc->so.keyex = (short)n;
  nc->name = c->name;
  for (int i = 0; i < n; i++) nc->array[i] = scheme_link_expr(c->array[i], info);
  return scheme_make_syntax_compiled(case_lambda_execute, (Scheme_Object *)nc);
}

static void case_lambda_check(Scheme_Object *form) {
  if (scheme_proper_list_length(form) < 0) BAD_SYNTAX("case-lambda", NULL, form, "bad syntax (illegal use of `.')");
  // Each clause needs formals and at least one body expression, so a length below 2 is refused.
  // Clauses are not compared with one another, and ones with the same argument count pass.
  for (Scheme_Object *l = SCHEME_CDR(form); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *clause = SCHEME_CAR(l);
    if (!SCHEME_PAIRP(clause)) BAD_SYNTAX("case-lambda", clause, form, NULL);
    int len = scheme_proper_list_length(clause);
    if (len < 0) BAD_SYNTAX("case-lambda", clause, form, "bad syntax (%s)", "illegal use of `.'");
    if (len < 2) BAD_SYNTAX("case-lambda", clause, form, "bad syntax (%s)", "empty body");
    check_formals("case-lambda", SCHEME_CAR(clause), form);
  }
}

static Scheme_Object *case_lambda_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                         int drec) {
  case_lambda_check(form);
  Scheme_Object *clauses = SCHEME_CDR(form);
  int n = scheme_list_length(clauses);
  // The count is later stored in keyex, a short, so the limit must be enforced before the cast
  // below.
  if (n > SCHEME_MAX_CODE_COUNT) BAD_SYNTAX("case-lambda", NULL, form, "bad syntax (too many clauses)");
  // A single clause needs no dispatch on argument count, so it compiles exactly as a plain lambda
  // would.
  if (n == 1) {
    Scheme_Object *c = SCHEME_CAR(clauses);
    return scheme_compile_lambda(form, SCHEME_CAR(c), SCHEME_CDR(c), env, rec, drec);
  }
  // The inferred name is saved before it is cleared from the record, then handed to the whole node
  // and to every clause, so that each arm carries the name of the variable being bound.
  Scheme_Object *name = rec[drec].value_name;
  scheme_clear_value_name(rec, drec);
  Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)GC_alloc(sizeof(Scheme_Case_Lambda_Code) +
                                                                   (n > 0 ? n - 1 : 0) * sizeof(Scheme_Object *));
  c->so.type = scheme_case_lambda_sequence_type;
  c->so.keyex = (short)n;
  c->name = name;
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc((n ? n : 1) * sizeof(Scheme_Compile_Info));
  // One record per clause. The count given here and to scheme_merge_compile_recs must agree, as
  // the merge folds what the clauses recorded back into rec[drec].
  scheme_init_compile_recs(rec, drec, recs, n);
  int i = 0;
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++) {
    Scheme_Object *cl = SCHEME_CAR(l);
    recs[i].value_name = name;
    c->array[i] = scheme_compile_lambda(form, SCHEME_CAR(cl), SCHEME_CDR(cl), env, recs, i);
  }
  scheme_merge_compile_recs(rec, drec, recs, n);
  return scheme_make_syntax_link(case_lambda_link, (Scheme_Object *)c);
}

// Each clause gets its own frame because its formals are visible only in its own body. The result
// list is built in order by linking through `last`.
static Scheme_Object *case_lambda_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  case_lambda_check(form);
  Scheme_Object *first = scheme_null, *last = NULL;
  for (Scheme_Object *l = SCHEME_CDR(form); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *cl = SCHEME_CAR(l);
    Scheme_Comp_Env *frame = scheme_new_frame_for_names(SCHEME_CAR(cl), env, SCHEME_LAMBDA_FRAME);
    Scheme_Object *ncl = cons(SCHEME_CAR(cl), scheme_expand_body(SCHEME_CDR(cl), frame, depth));
    Scheme_Object *pr = cons(ncl, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  return cons(case_lambda_symbol, first);
}

/* ----------------------------------------------------------------- quote */

static Scheme_Object *quote_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  if (check_form("quote", form) != 1) BAD_SYNTAX("quote", NULL, form, "bad syntax (wrong number of parts)");
  return SCHEME_CADR(form);
}

static Scheme_Object *quote_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  if (check_form("quote", form) != 1) BAD_SYNTAX("quote", NULL, form, "bad syntax (wrong number of parts)");
  return list2(quote_symbol, SCHEME_CADR(form));
}

/* -------------------------------------------------------------------- if */

static Scheme_Object *if_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int n = check_form("if", form);
  if (n != 2 && n != 3) bad_form("if", form, n);
  Scheme_Compile_Info recs[3];
  scheme_init_compile_recs(rec, drec, recs, 3);
  Scheme_Object *test = scheme_compile_expr(SCHEME_CADR(form), env, recs, 0);
  // Both branches may supply the value of the whole `if`, so both inherit the name being bound;
  // the test does not. In `(define f (if x (lambda ...) (lambda ...)))` either lambda is named f.
  recs[1].value_name = recs[2].value_name = rec[drec].value_name;
  Scheme_Object *thn = scheme_compile_expr(SCHEME_CADDR(form), env, recs, 1);
  // A missing else branch yields void. The nested accessors pick the fourth element of the form,
  // which exists only when n is 3.
  Scheme_Object *els =
      (n == 3) ? scheme_compile_expr(SCHEME_CAR(SCHEME_CDR(SCHEME_CDDR(form))), env, recs, 2) : scheme_void;
  scheme_merge_compile_recs(rec, drec, recs, 3);
  return scheme_make_branch(test, thn, els);
}

static Scheme_Object *if_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  int n = check_form("if", form);
  if (n != 2 && n != 3) bad_form("if", form, n);
  return cons(if_symbol, scheme_expand_list(SCHEME_CDR(form), env, depth));
}

/* ---------------------------------------------------------- begin, begin0 */

static Scheme_Object *begin_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int n = check_form("begin", form);
  if (n == 0) {
    if (scheme_is_toplevel(env)) return scheme_void;
    BAD_SYNTAX("begin", NULL, form, "bad syntax (empty form)");
  }
  if (n == 1) return scheme_compile_expr(SCHEME_CADR(form), env, rec, drec);
  return scheme_compile_sequence(SCHEME_CDR(form), env, rec, drec);
}

// Applies the same emptiness rule as begin_syntax but keeps the `begin` wrapper even around a
// single expression.
static Scheme_Object *begin_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  int n = check_form("begin", form);
  if (n == 0 && !scheme_is_toplevel(env)) BAD_SYNTAX("begin", NULL, form, "bad syntax (empty form)");
  return cons(begin_symbol, scheme_expand_list(SCHEME_CDR(form), env, depth));
}

// Evaluates the first expression, keeps its result, runs the rest for effect and then returns what
// was kept. The compiler gives this node at least one expression, so array[0] exists.
static Scheme_Object *begin0_execute(Scheme_Object *data) {
  Scheme_Sequence *s = (Scheme_Sequence *)data;
  int n = s->so.keyex;
  Scheme_Object *v = scheme_eval_loop(s->array[0], -1, NULL, -1);
  Scheme_Object **mv = NULL;
  long mc = 0;
  // Multiple values are delivered in an array that belongs to the thread, and evaluating the
  // remaining expressions can overwrite it. They are copied out now and delivered again through
  // scheme_return_values at the end.
  if (v == SCHEME_MULTIPLE_VALUES) {
    Scheme_Thread *p = scheme_current_thread;
    mc = SCHEME_MULTIPLE_COUNT(p);
    Scheme_Object **src = SCHEME_MULTIPLE_ARRAY(p);
    mv = MALLOC_N(Scheme_Object *, mc ? mc : 1);
    memcpy(mv, src, mc * sizeof(Scheme_Object *));
  }
  // The -1 places no demand on the number of values, since these results are dropped.
  for (int i = 1; i < n; i++) (void)scheme_eval_loop(s->array[i], -1, NULL, -1);
  if (mv) return scheme_return_values(mv, (int)mc);
  return v;
}

static Scheme_Object *begin0_link(Scheme_Object *data, Scheme_Link_Info *info) {
  return scheme_make_syntax_compiled(begin0_execute, scheme_link_expr(data, info));
}

static Scheme_Object *begin0_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int n = check_form("begin0", form);
  if (n == 0) BAD_SYNTAX("begin0", NULL, form, "bad syntax (empty form)");
  if (n == 1) return scheme_compile_expr(SCHEME_CADR(form), env, rec, drec);
  // The -1 selects the begin0 flavour of sequence, where the first value is the result. What comes
  // back need not be a sequence node, so the type is tested below and anything else is returned as
  // it is, without begin0_link.
  Scheme_Object *seq = scheme_make_sequence_compilation(scheme_compile_list(SCHEME_CDR(form), env, rec, drec), -1);
  if (!SCHEME_HAS_TYPE(seq, scheme_begin0_sequence_type)) return seq;
  return scheme_make_syntax_link(begin0_link, seq);
}

static Scheme_Object *begin0_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  int n = check_form("begin0", form);
  if (n == 0) BAD_SYNTAX("begin0", NULL, form, "bad syntax (empty form)");
  return cons(begin0_symbol, scheme_expand_list(SCHEME_CDR(form), env, depth));
}

/* ------------------------------------------------------------------ set! */

static Scheme_Object *set_execute(Scheme_Object *data) {
  Scheme_Bucket *b = (Scheme_Bucket *)SCHEME_CAR(data);
  Scheme_Object *val = scheme_eval_loop(SCHEME_CADR(data), -1, NULL, 1);
  scheme_set_global_bucket("set!", b, val, SCHEME_TRUEP(SCHEME_CADDR(data)));
  return scheme_void;
}

// Handles two data shapes: (var . val) for a local and (var val . allow) for a global, so the type
// of var decides where the value code sits. Locals become a let-value store with a void body,
// globals a node run by set_execute.
static Scheme_Object *set_link(Scheme_Object *data, Scheme_Link_Info *info) {
  Scheme_Object *var = SCHEME_CAR(data);
  Scheme_Object *val =
      scheme_link_expr(SCHEME_HAS_TYPE(var, scheme_local_type) ? SCHEME_CDR(data) : SCHEME_CADR(data), info);
  if (SCHEME_HAS_TYPE(var, scheme_local_type)) {
    int flags = 0;
    int pos = scheme_link_info_lookup(info, SCHEME_LOCAL_POS(var), &flags);
    // The store goes through the variable's box, so the binding form must have boxed it. The flag
    // comes from the binding marks that scheme_link_let_void turned into SCHEME_INFO_BOXED.
    if (!(flags & SCHEME_INFO_BOXED)) scheme_raise_error("internal error: set!: set!ed local variable is not boxed");
    // With autobox 1 the value is written into the box already in the slot rather than replacing
    // the slot, so everything that shares the box sees the new value.
    return scheme_make_let_value(1, pos, 1, val, scheme_void);
  }
  return scheme_make_syntax_compiled(set_execute, list3(var, val, SCHEME_CDR(SCHEME_CDR(data))));
}

static Scheme_Object *set_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int n = check_form("set!", form);
  if (n != 2) bad_form("set!", form, n);
  Scheme_Object *name = SCHEME_CADR(form);
  scheme_check_identifier("set!", name, NULL, env, form);
  // The lookup is told that the variable is being set, which lets the binding be marked as
  // assigned. Frames read those marks after the body is compiled, so this must happen during
  // compilation.
  Scheme_Object *var = scheme_lookup_binding(name, env, SCHEME_SETTING | SCHEME_GLOB_ALWAYS_REFERENCE);
  if (is_type(var, scheme_macro_type) || is_type(var, scheme_syntax_compiler_type) ||
      is_type(var, scheme_id_macro_type) || is_type(var, scheme_exp_time_type))
    BAD_SYNTAX("set!", name, form, "cannot mutate syntax identifier");
  if (SCHEME_HAS_TYPE(var, scheme_variable_type) && (env->flags & SCHEME_UNIT_FRAME))
    BAD_SYNTAX("set!", name, form, "cannot mutate a global from within a unit");
  Scheme_Object *valform = SCHEME_CADDR(form);
  // Assigning a local to itself changes nothing and compiles to void. A global is excluded,
  // because reading or setting it may have to raise an error when it is undefined.
  if (SCHEME_HAS_TYPE(var, scheme_local_type) && valform == name) return scheme_void;
  rec[drec].value_name = name;
  Scheme_Object *val = scheme_compile_expr(valform, env, rec, drec);
  if (SCHEME_HAS_TYPE(var, scheme_local_type)) return scheme_make_syntax_link(set_link, cons(var, val));
  // The parameter is read while compiling and its value is stored in the code. Changing it later
  // does not affect `set!` forms that are already compiled.
  Scheme_Object *allow = scheme_current_param(MZCONFIG_ALLOW_SET_UNDEFINED);
  return scheme_make_syntax_link(set_link, cons(var, cons(val, SCHEME_TRUEP(allow) ? scheme_true : scheme_false)));
}

static Scheme_Object *set_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  int n = check_form("set!", form);
  if (n != 2) bad_form("set!", form, n);
  scheme_check_identifier("set!", SCHEME_CADR(form), NULL, env, form);
  return list3(set_symbol, SCHEME_CADR(form), scheme_expand_expr(SCHEME_CADDR(form), env, depth));
}

/* --------------------------------------------------------- define-values */

static Scheme_Object *define_values_execute(Scheme_Object *data) {
  Scheme_Object *vars = SCHEME_CDR(data);
  int n = scheme_list_length(vars);
  Scheme_Object *v = scheme_eval_loop(SCHEME_CAR(data), -1, NULL, -1);
  Scheme_Thread *p = scheme_current_thread;
  if (v == SCHEME_MULTIPLE_VALUES) {
    int got = (int)SCHEME_MULTIPLE_COUNT(p);
    Scheme_Object **a = SCHEME_MULTIPLE_ARRAY(p);
    if (got == n) {
      for (int i = 0; i < n; i++, vars = SCHEME_CDR(vars))
        scheme_set_global_bucket("define-values", (Scheme_Bucket *)SCHEME_CAR(vars), a[i], 1);
      return scheme_void;
    }
    // With no names there is no first variable to quote, so that case has its own message. In
    // these calls a count of 1 goes with the value itself cast to an array pointer, which is why
    // a[0] is passed instead of a when got is 1.
    if (!n) scheme_raise_wrong_values("define-values", 0, got, a, "0 names");
    scheme_raise_wrong_values("define-values", n, got, got == 1 ? (Scheme_Object **)a[0] : a, "%s%s%s", "defining \"",
                              scheme_symbol_name(SCHEME_BUCKET_SYM(SCHEME_CAR(vars))), n > 1 ? "\", ..." : "\"");
  }
  // A plain result counts as one value, so it fits only a one-name definition.
  if (n == 1) {
    scheme_set_global_bucket("define-values", (Scheme_Bucket *)SCHEME_CAR(vars), v, 1);
    return scheme_void;
  }
  if (!n) scheme_raise_wrong_values("define-values", 0, 1, (Scheme_Object **)v, "0 names");
  scheme_raise_wrong_values("define-values", n, 1, (Scheme_Object **)v, "%s%s%s", "defining \"",
                            scheme_symbol_name(SCHEME_BUCKET_SYM(SCHEME_CAR(vars))), n > 1 ? "\", ..." : "\"");
}

// Only the value code needs linking; the buckets were resolved at compile time and are passed
// along unchanged.
static Scheme_Object *define_values_link(Scheme_Object *data, Scheme_Link_Info *info) {
  return scheme_make_syntax_compiled(define_values_execute,
                                     cons(scheme_link_expr(SCHEME_CAR(data), info), SCHEME_CDR(data)));
}

// Shared by the compiler and the expander. It requires top level, exactly two parts and a proper
// list of distinct identifiers, and returns that list. An empty list is accepted and means that
// zero values are expected.
static Scheme_Object *define_values_check(Scheme_Object *form, Scheme_Comp_Env *env) {
  if (!scheme_is_toplevel(env)) BAD_SYNTAX("define-values", NULL, form, "illegal use (not at top-level)");
  int n = check_form("define-values", form);
  if (n != 2) bad_form("define-values", form, n);
  Scheme_Object *vars = SCHEME_CADR(form);
  int len = scheme_proper_list_length(vars);
  if (len < 0) BAD_SYNTAX("define-values", vars, form, "bad variable list");
  Scheme_Object **syms = MALLOC_N(Scheme_Object *, len ? len : 1);
  int i = 0;
  for (Scheme_Object *l = vars; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    scheme_check_identifier("define-values", SCHEME_CAR(l), NULL, env, form);
    syms[i++] = SCHEME_CAR(l);
  }
  dup_check("define-values", syms, len, "argument", form);
  return vars;
}

static Scheme_Object *define_values_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                           int drec) {
  Scheme_Object *vars = define_values_check(form, env);
  Scheme_Object *buckets = scheme_null, *last = NULL;
  // The buckets are obtained while compiling, in source order, because define_values_execute pairs
  // them with the values by position.
  for (Scheme_Object *l = vars; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *pr = cons((Scheme_Object *)scheme_global_bucket(SCHEME_CAR(l), env->genv), scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      buckets = pr;
    last = pr;
  }
  // A name can be inferred only when exactly one variable is defined. Otherwise it is reset to
  // NULL so that a name left in the record does not end up on the value.
  if (SCHEME_PAIRP(vars) && SCHEME_NULLP(SCHEME_CDR(vars)))
    rec[drec].value_name = SCHEME_CAR(vars);
  else
    rec[drec].value_name = NULL;
  Scheme_Object *val = scheme_compile_expr(SCHEME_CADDR(form), env, rec, drec);
  return scheme_make_syntax_link(define_values_link, cons(val, buckets));
}

static Scheme_Object *define_values_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  Scheme_Object *vars = define_values_check(form, env);
  return list3(define_values_symbol, vars, scheme_expand_expr(SCHEME_CADDR(form), env, depth));
}

/* ------------------------------------------------ with-continuation-mark */

static Scheme_Object *wcm_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int n = check_form("with-continuation-mark", form);
  if (n != 3) bad_form("with-continuation-mark", form, n);
  Scheme_Compile_Info recs[3];
  scheme_init_compile_recs(rec, drec, recs, 3);
  Scheme_With_Continuation_Mark *w = (Scheme_With_Continuation_Mark *)GC_alloc(sizeof(Scheme_With_Continuation_Mark));
  w->so.type = scheme_with_cont_mark_type;
  w->key = scheme_compile_expr(SCHEME_CADR(form), env, recs, 0);
  w->val = scheme_compile_expr(SCHEME_CADDR(form), env, recs, 1);
  recs[2].value_name = rec[drec].value_name;
  w->body = scheme_compile_expr(SCHEME_CAR(SCHEME_CDR(SCHEME_CDDR(form))), env, recs, 2);
  scheme_merge_compile_recs(rec, drec, recs, 3);
  return (Scheme_Object *)w;
}

static Scheme_Object *wcm_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  int n = check_form("with-continuation-mark", form);
  if (n != 3) bad_form("with-continuation-mark", form, n);
  return cons(wcm_symbol, scheme_expand_list(SCHEME_CDR(form), env, depth));
}

/* ------------------------------------------------------------ let family */

/* let-void-semi-code (type 16) and let-value-semi-code (type 15) */
typedef struct Let_Clause {
  Scheme_Object so;
  int position; /* first variable's index in the frame */
  int count;
  int *flags; /* binding flags, filled after the body is compiled */
  Scheme_Object *value;
  struct Let_Clause *next;
} Let_Clause;

// Compiled form of a whole let, passed from compile_let_values to scheme_link_let_void, which
// chooses the run-time shape. `count` is the number of variables over all clauses and so can
// differ from num_clauses.
typedef struct Let_Header {
  Scheme_Object so;
  int num_clauses;
  int count;
  int recursive;
  Let_Clause *clauses;
  Scheme_Object *body;
} Let_Header;

// Evaluates the code in the cdr and puts the value at the index in the car into a fresh cell. The
// linker wraps a clause once per assigned variable, so with two of them the inner call boxes one
// position and the outer call the other.
static Scheme_Object *box_value_execute(Scheme_Object *data) {
  int index = (int)SCHEME_INT_VAL(SCHEME_CAR(data));
  Scheme_Object *v = scheme_eval_loop(SCHEME_CDR(data), -1, NULL, -1);
  if (v == SCHEME_MULTIPLE_VALUES) {
    Scheme_Thread *p = scheme_current_thread;
    int n = (int)SCHEME_MULTIPLE_COUNT(p);
    // If too few values arrived there is nothing to box at this index. They are passed on
    // unchanged, so the original count reaches the code that consumes them.
    if (index < n) {
      /* the array may be shared (a continuation can deliver it again) */
      Scheme_Object **src = SCHEME_MULTIPLE_ARRAY(p);
      Scheme_Object **a = MALLOC_N(Scheme_Object *, n);
      memcpy(a, src, n * sizeof(Scheme_Object *));
      a[index] = scheme_make_value_cell(a[index]);
      return scheme_return_values(a, n);
    }
    return v;
  }
  return scheme_make_value_cell(v);
}

// Node that stores the result of `value` into `count` slots from `position` on and then continues
// with `body`. With autobox set, the stores go into boxes already sitting in the slots. Counts and
// positions are narrowed to short.
Scheme_Object *scheme_make_let_value(int count, int position, int autobox, Scheme_Object *value, Scheme_Object *body) {
  Scheme_Let_Value *lv = (Scheme_Let_Value *)GC_alloc(sizeof(Scheme_Let_Value));
  lv->so.type = scheme_let_value_type;
  lv->so.keyex = (short)count;
  lv->position = (short)position;
  lv->autobox = (short)autobox;
  lv->value = value;
  lv->body = body;
  return (Scheme_Object *)lv;
}

// Node that makes room for `count` slots, each with a box when autobox is set, and then runs
// `body`. The let-value nodes inside it fill those slots.
static Scheme_Object *make_let_void(int count, int autobox, Scheme_Object *body) {
  Scheme_Let_Void *lv = (Scheme_Let_Void *)GC_alloc(sizeof(Scheme_Let_Void));
  lv->so.type = scheme_let_void_type;
  lv->so.keyex = (short)count;
  lv->autobox = (short)autobox;
  lv->body = body;
  return (Scheme_Object *)lv;
}

// Chooses one of four run-time shapes for a let: nested let-one nodes, an unboxed letrec, a fully
// boxed letrec, or slots filled clause by clause. The first scan collects the facts that decide:
// whether a variable is assigned, whether each clause binds exactly one variable, and whether the
// values are only lambdas or constants.
Scheme_Object *scheme_link_let_void(Scheme_Object *code, Scheme_Link_Info *info) {
  Let_Header *h = (Let_Header *)code;
  int total = h->count;
  int any_assigned = 0, all_single = 1, all_lambda_or_const = 1;
  for (Let_Clause *c = h->clauses; c; c = c->next) {
    if (c->count != 1) all_single = 0;
    for (int i = 0; i < c->count; i++)
      if (c->flags[i] & SCHEME_BINDING_BOXED) any_assigned = 1;
    // Evaluating a lambda or a constant runs no user code, so none of these values can read a
    // variable of the same letrec before it is stored. That is what makes the unboxed letrec shape
    // possible.
    if (!(SCHEME_HAS_TYPE(c->value, scheme_compiled_unclosed_procedure_type) || scheme_is_compiled_constant(c->value)))
      all_lambda_or_const = 0;
  }

  if (!h->recursive && all_single && !any_assigned) {
    /* nested let-one codes */
    Scheme_Link_Info *body_info = scheme_link_info_new(info, total, total, total);
    // Each let-one pushes one slot, so the variable bound last ends up nearest the top. With three
    // variables, indices 0, 1 and 2 map to positions 2, 1 and 0.
    for (int j = 0; j < total; j++) scheme_link_info_add_mapping(body_info, j, total - 1 - j, 0);
    Scheme_Object *body = scheme_link_expr(h->body, body_info);
    Scheme_Object **vals = MALLOC_N(Scheme_Object *, total);
    int i = 0;
    // Clause i is evaluated when i earlier slots and its own have been pushed, so its outer
    // references shift by i + 1. None of the new names is mapped, since a plain let's values
    // cannot see them.
    for (Let_Clause *c = h->clauses; c; c = c->next, i++)
      vals[i] = scheme_link_expr(c->value, scheme_link_info_new(info, i + 1, 0, 0));
    // Wraps from the last binding outwards, so the first clause becomes the outermost node and is
    // evaluated first.
    for (i = total; i-- > 0;) {
      Scheme_Let_One *lo = (Scheme_Let_One *)GC_alloc(sizeof(Scheme_Let_One));
      lo->so.type = scheme_let_one_type;
      // In a let-one node keyex holds the kind of the value expression, not a count as it does in
      // the other nodes here.
      lo->so.keyex = (short)scheme_eval_kind_of(vals[i]);
      lo->value = vals[i];
      lo->body = body;
      body = (Scheme_Object *)lo;
    }
    return body;
  }

  // Maps a variable's index in the compile-time frame to its run-time slot. It holds no pointers,
  // so atomic memory will do.
  short *pos = MALLOC_N_ATOMIC(short, total ? total : 1);
  if (h->recursive && !any_assigned && all_lambda_or_const) {
    /* capturing lambdas share one letrec code at positions 0..k-1 */
    int k = 0;
    // Capturing lambdas take the lowest slots in clause order, and the loop after this gives the
    // rest the slots from k on. If the first and third of three one-variable clauses capture and
    // the second does not, pos becomes 0, 2, 1 and k is 2.
    for (Let_Clause *c = h->clauses; c; c = c->next)
      if (scheme_is_capturing_lambda(c->value, 0)) pos[c->position] = (short)k++;
    int next = k;
    for (Let_Clause *c = h->clauses; c; c = c->next)
      if (!scheme_is_capturing_lambda(c->value, 0)) pos[c->position] = (short)next++;
    Scheme_Link_Info *li = scheme_link_info_new(info, total, total, total);
    for (int j = 0; j < total; j++) scheme_link_info_add_mapping(li, j, pos[j], 0);
    Scheme_Object *body = scheme_link_expr(h->body, li);
    // Without capturing lambdas no letrec node is needed, and the stores below lead straight to
    // the body.
    if (k) {
      Scheme_Letrec *lr = (Scheme_Letrec *)GC_alloc(sizeof(Scheme_Letrec));
      lr->so.type = scheme_letrec_type;
      lr->so.keyex = (short)k;
      lr->procs = MALLOC_N(Scheme_Object *, k);
      // Each procedure goes to the array index equal to its slot. All are linked with the same
      // mapping as the body, so siblings can refer to one another whatever their order.
      for (Let_Clause *c = h->clauses; c; c = c->next)
        if (scheme_is_capturing_lambda(c->value, 0)) lr->procs[pos[c->position]] = scheme_link_expr(c->value, li);
      lr->body = body;
      body = (Scheme_Object *)lr;
    }
    /* constants and closed lambdas are stored before the letrec captures them */
    Let_Clause *rev[64];
    int nrev = 0;
    Scheme_Object *chain = body;
    // The stack array covers up to 64 clauses; larger forms get a heap array sized by num_clauses,
    // which is an upper bound for the non-capturing ones.
    Let_Clause **others = (h->num_clauses > 64) ? MALLOC_N(Let_Clause *, h->num_clauses) : rev;
    for (Let_Clause *c = h->clauses; c; c = c->next)
      if (!scheme_is_capturing_lambda(c->value, 0)) others[nrev++] = c;
    // Wrapping backwards puts the first non-capturing clause outermost, so the stores run in
    // source order, all of them before the letrec node at the centre.
    while (nrev-- > 0) {
      Let_Clause *c = others[nrev];
      chain = scheme_make_let_value(1, pos[c->position], 0, scheme_link_expr(c->value, li), chain);
    }
    return make_let_void(total, 0, chain);
  }

  // Here a value may be an arbitrary expression, or a variable may be assigned. A closure created
  // by an early clause captures the box, so it sees the value that a later clause stores into it.
  if (h->recursive) {
    /* every slot boxed, clauses stored in order */
    Scheme_Link_Info *li = scheme_link_info_new(info, total, total, total);
    for (int j = 0; j < total; j++) scheme_link_info_add_mapping(li, j, j, SCHEME_INFO_BOXED);
    Scheme_Object *chain = scheme_link_expr(h->body, li);
    Let_Clause **cl = MALLOC_N(Let_Clause *, h->num_clauses ? h->num_clauses : 1);
    int n = 0;
    for (Let_Clause *c = h->clauses; c; c = c->next) cl[n++] = c;
    // Built from the last clause inwards to outwards, which makes evaluation follow source order.
    while (n-- > 0) {
      Let_Clause *c = cl[n];
      chain = scheme_make_let_value(c->count, c->position, 1, scheme_link_expr(c->value, li), chain);
    }
    return make_let_void(total, 1, chain);
  }

  /* non-recursive with assigned variables or several values per clause */
  Scheme_Link_Info *li = scheme_link_info_new(info, total, total, total);
  for (Let_Clause *c = h->clauses; c; c = c->next)
    for (int i = 0; i < c->count; i++)
      scheme_link_info_add_mapping(li, c->position + i, c->position + i,
                                   (c->flags[i] & SCHEME_BINDING_BOXED) ? SCHEME_INFO_BOXED : 0);
  Scheme_Object *chain = scheme_link_expr(h->body, li);
  // All slots are already in place when a value runs, so outer references shift by the full total.
  // Mapping none of the new names keeps the values from seeing the bindings they initialise.
  Scheme_Link_Info *outside = scheme_link_info_new(info, total, 0, 0);
  Let_Clause **cl = MALLOC_N(Let_Clause *, h->num_clauses ? h->num_clauses : 1);
  int n = 0;
  for (Let_Clause *c = h->clauses; c; c = c->next) cl[n++] = c;
  while (n-- > 0) {
    Let_Clause *c = cl[n];
    Scheme_Object *val = scheme_link_expr(c->value, outside);
    // Adds one boxing wrapper per assigned variable of the clause. If both variables of a
    // two-value clause are assigned, position 0 is boxed by the inner wrapper and position 1 by
    // the outer one.
    for (int i = 0; i < c->count; i++)
      if (c->flags[i] & SCHEME_BINDING_BOXED)
        val = scheme_make_syntax_compiled(box_value_execute, cons(scheme_make_integer(i), val));
    // Autobox is 0 here because the value is already a cell where one is needed; storing it must
    // fill the slot, not write through a box.
    chain = scheme_make_let_value(c->count, c->position, 0, val, chain);
  }
  return make_let_void(total, 0, chain);
}

/* Normalised clauses: list of ((id ...) expr). */
static Scheme_Object *parse_let_clauses(const char *name, Scheme_Object *form, Scheme_Object *bindings, int values,
                                        int star, Scheme_Comp_Env *env, int expanding) {
  if (scheme_proper_list_length(bindings) < 0) BAD_SYNTAX(name, bindings, form, NULL);
  Scheme_Object *first = scheme_null, *last = NULL;
  int total = 0;
  for (Scheme_Object *l = bindings; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *b = SCHEME_CAR(l);
    if (scheme_proper_list_length(b) != 2) BAD_SYNTAX(name, b, form, NULL);
    Scheme_Object *ids = SCHEME_CAR(b);
    if (values) {
      int n = scheme_proper_list_length(ids);
      if (n < 0) BAD_SYNTAX(name, b, form, NULL);
      // Names within one clause are bound together, so a repeat is an error even for the starred
      // forms, where the check across clauses is skipped.
      for (Scheme_Object *x = ids; SCHEME_PAIRP(x); x = SCHEME_CDR(x)) {
        scheme_check_identifier(name, SCHEME_CAR(x), NULL, env, form);
        for (Scheme_Object *y = SCHEME_CDR(x); SCHEME_PAIRP(y); y = SCHEME_CDR(y))
          if (SCHEME_CAR(y) == SCHEME_CAR(x)) {
            if (expanding) BAD_SYNTAX(name, SCHEME_CAR(x), form, "duplicate clause binding name");
            BAD_SYNTAX(name, SCHEME_CAR(x), form, "multiple bindings of `%S' in the same clause", SCHEME_CAR(x));
          }
      }
      total += n;
    } else {
      scheme_check_identifier(name, ids, NULL, env, form);
      ids = cons(ids, scheme_null);
      total++;
    }
    Scheme_Object *pr = cons(list2(ids, SCHEME_CADR(b)), scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  // In a starred form a later clause may rebind an earlier name, as in `(let* ((x 1) (x (+ x 1)))
  // x)`. For the others all names share one scope and must differ.
  if (!star && total > 1) {
    Scheme_Object **syms = MALLOC_N(Scheme_Object *, total);
    int i = 0;
    for (Scheme_Object *l = first; SCHEME_PAIRP(l); l = SCHEME_CDR(l))
      for (Scheme_Object *x = SCHEME_CAAR(l); SCHEME_PAIRP(x); x = SCHEME_CDR(x)) syms[i++] = SCHEME_CAR(x);
    dup_check(name, syms, total, "binding", form);
  }
  return first;
}

// Compiles normalised clauses and the body into a Let_Header. The steps depend on their order:
// bind all the names, compile the values, compile the body, and only then copy the binding flags,
// since compiling is what marks variables as assigned.
static Scheme_Object *compile_let_values(Scheme_Object *form, Scheme_Object *clauses, Scheme_Object *body,
                                         int recursive, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  // With no clauses there is nothing to store, so no header is made. The body still gets a frame
  // of its own, which keeps it apart from the enclosing scope.
  if (SCHEME_NULLP(clauses)) {
    Scheme_Comp_Env *frame = scheme_new_compilation_frame(0, 0, env);
    return scheme_make_sequence_compilation(scheme_compile_body(body, frame, rec, drec), 1);
  }
  int total = 0, nclauses = 0;
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    total += scheme_list_length(SCHEME_CAAR(l));
    nclauses++;
  }
  Scheme_Comp_Env *frame = scheme_new_compilation_frame(total, 0, env);
  int k = 0;
  // Indices are handed out in clause order. The loop below recomputes k in the same order, so
  // c->position + j later picks the flags of the right variable.
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l))
    for (Scheme_Object *x = SCHEME_CAAR(l); SCHEME_PAIRP(x); x = SCHEME_CDR(x))
      scheme_add_compilation_binding(k++, SCHEME_CAR(x), frame);

  // One record per clause and a last one, at index nclauses, for the body.
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc((nclauses + 1) * sizeof(Scheme_Compile_Info));
  scheme_init_compile_recs(rec, drec, recs, nclauses + 1);
  Let_Header *h = (Let_Header *)GC_alloc(sizeof(Let_Header));
  h->so.type = scheme_compiled_let_void_type;
  h->num_clauses = nclauses;
  h->count = total;
  h->recursive = recursive;
  Let_Clause *lastc = NULL;
  int i = 0;
  k = 0;
  // The tail clause's `next` is never written, so the walks over this list rely on GC_alloc
  // returning cleared memory.
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++) {
    Scheme_Object *ids = SCHEME_CAAR(l);
    Let_Clause *c = (Let_Clause *)GC_alloc(sizeof(Let_Clause));
    c->so.type = scheme_compiled_let_value_type;
    c->position = k;
    c->count = scheme_list_length(ids);
    c->flags = MALLOC_N_ATOMIC(int, c->count ? c->count : 1);
    // A clause that binds several names, or none, gives no single name for its value.
    if (c->count == 1) recs[i].value_name = SCHEME_CAR(ids);
    // Recursive forms compile their values inside the new frame, others outside it; apart from
    // this choice and the flag in the header, letrec and let are compiled alike.
    c->value = scheme_compile_expr(SCHEME_CADR(SCHEME_CAR(l)), recursive ? frame : env, recs, i);
    k += c->count;
    if (lastc)
      lastc->next = c;
    else
      h->clauses = c;
    lastc = c;
  }
  recs[nclauses].value_name = rec[drec].value_name;
  h->body = scheme_make_sequence_compilation(scheme_compile_body(body, frame, recs, nclauses), 1);
  // The flags are final only now. Copying them earlier would miss a `set!` in the body, and
  // scheme_link_let_void would leave that variable unboxed.
  for (Let_Clause *c = h->clauses; c; c = c->next)
    for (int j = 0; j < c->count; j++) c->flags[j] = frame->binding_flags[c->position + j];
  scheme_merge_compile_recs(rec, drec, recs, nclauses + 1);
  rec[drec].max_let_depth += total + 1;
  return (Scheme_Object *)h;
}

// The order carries meaning: let_names is indexed by these values, and kinds from LET_VALUES on
// are taken to bind lists of names.
enum { LET_PLAIN, LET_STAR, LET_REC, LET_VALUES, LET_STAR_VALUES, LET_REC_VALUES };
static const char *let_names[] = {"let", "let*", "letrec", "let-values", "let*-values", "letrec-values"};

// At least three elements are needed: the keyword, the bindings and one body expression.
static void let_shape_check(int kind, Scheme_Object *form) {
  const char *name = let_names[kind];
  int n = scheme_proper_list_length(form);
  if (n < 0) BAD_SYNTAX(name, NULL, form, "bad syntax (illegal use of `.')");
  if (n < 3) BAD_SYNTAX(name, NULL, form, NULL);
}

/* (let name ((id expr) ...) body ...) => ((letrec ((name (lambda (id ...) body ...))) name) expr ...) */
static Scheme_Object *named_let_rewrite(Scheme_Object *form) {
  int n = scheme_proper_list_length(form);
  // The form needs the keyword, the name, the bindings and at least one body expression.
  if (n < 4) BAD_SYNTAX("named let", NULL, form, NULL);
  Scheme_Object *name = SCHEME_CADR(form);
  Scheme_Object *bindings = SCHEME_CADDR(form);
  Scheme_Object *body = SCHEME_CDR(SCHEME_CDDR(form));
  if (scheme_proper_list_length(bindings) < 0) BAD_SYNTAX("named let", bindings, form, NULL);
  Scheme_Object *ids = scheme_null, *ilast = NULL, *exprs = scheme_null, *elast = NULL;
  // Splits the bindings into two parallel lists, names and expressions, both in source order so
  // that arguments match parameters.
  for (Scheme_Object *l = bindings; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *b = SCHEME_CAR(l);
    if (!SCHEME_PAIRP(b)) BAD_SYNTAX("named let", b, form, "bad syntax (non-symbol-value-pair)");
    if (!SCHEME_SYMBOLP(SCHEME_CAR(b))) BAD_SYNTAX("named let", b, form, "bad syntax (name not an identifier)");
    if (!SCHEME_PAIRP(SCHEME_CDR(b))) BAD_SYNTAX("named let", b, form, "bad syntax (non-identifier-value-pair)");
    if (!SCHEME_NULLP(SCHEME_CDDR(b)))
      BAD_SYNTAX("named let", b, form, "bad syntax (extra data in indentifier-value pair)");
    Scheme_Object *pi = cons(SCHEME_CAR(b), scheme_null), *pe = cons(SCHEME_CADR(b), scheme_null);
    if (ilast)
      SCHEME_CDR(ilast) = pi;
    else
      ids = pi;
    ilast = pi;
    if (elast)
      SCHEME_CDR(elast) = pe;
    else
      exprs = pe;
    elast = pe;
  }
  Scheme_Object *lam = cons(lambda_symbol, cons(ids, body));
  Scheme_Object *lr = list3(letrec_symbol, cons(list2(name, lam), scheme_null), name);
  return cons(lr, exprs);
}

// Common compiler for the six let forms. A symbol where `let` expects bindings selects the named
// form, which is rewritten and compiled again. The rest is normalised and goes to
// compile_let_values.
static Scheme_Object *let_compile(int kind, Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                  int drec) {
  const char *name = let_names[kind];
  if (kind == LET_PLAIN && SCHEME_PAIRP(SCHEME_CDR(form)) && SCHEME_SYMBOLP(SCHEME_CADR(form)))
    return scheme_compile_expr(named_let_rewrite(form), env, rec, drec);
  let_shape_check(kind, form);
  int values = kind >= LET_VALUES;
  int star = kind == LET_STAR || kind == LET_STAR_VALUES;
  int recursive = kind == LET_REC || kind == LET_REC_VALUES;
  Scheme_Object *clauses = parse_let_clauses(name, form, SCHEME_CADR(form), values, star, env, 0);
  Scheme_Object *body = SCHEME_CDDR(form);
  if (star && SCHEME_PAIRP(clauses) && SCHEME_PAIRP(SCHEME_CDR(clauses))) {
    /* one clause now, the rest in a nested let*-values */
    Scheme_Object *inner = cons(let_star_values_symbol, cons(SCHEME_CDR(clauses), body));
    return compile_let_values(form, cons(SCHEME_CAR(clauses), scheme_null), cons(inner, scheme_null), 0, env, rec,
                              drec);
  }
  return compile_let_values(form, clauses, body, recursive, env, rec, drec);
}

// Reduces the six forms to `#%let-values` and `#%letrec-values`. Starred forms are rewritten one
// clause at a time and expanded again; the others have their values and body expanded in place.
static Scheme_Object *let_expand(int kind, Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  const char *name = let_names[kind];
  if (kind == LET_PLAIN && SCHEME_PAIRP(SCHEME_CDR(form)) && SCHEME_SYMBOLP(SCHEME_CADR(form)))
    return scheme_expand_expr(named_let_rewrite(form), env, depth);
  let_shape_check(kind, form);
  int values = kind >= LET_VALUES;
  int star = kind == LET_STAR || kind == LET_STAR_VALUES;
  int recursive = kind == LET_REC || kind == LET_REC_VALUES;
  Scheme_Object *clauses = parse_let_clauses(name, form, SCHEME_CADR(form), values, star, env, 1);
  Scheme_Object *body = SCHEME_CDDR(form);
  if (star) {
    // End of the starred rewriting: an empty clause list leaves only the body, expanded in its own
    // frame.
    if (SCHEME_NULLP(clauses))
      return cons(let_values_symbol,
                  cons(scheme_null, scheme_expand_body(body, scheme_new_compilation_frame(0, 0, env), depth)));
    Scheme_Object *first = SCHEME_CAR(clauses);
    Scheme_Object *rest = SCHEME_CDR(clauses);
    // Peels off one clause. `(let* ((a 1) (b a)) b)` becomes `(#%let-values (((a) 1))
    // (#%let*-values (((b) a)) b))`; the inner form is then peeled in turn and ends in a
    // `#%let-values` with no clauses around the body.
    Scheme_Object *inner = SCHEME_NULLP(rest) ? cons(let_values_symbol, cons(scheme_null, body))
                                              : cons(let_star_values_symbol, cons(rest, body));
    Scheme_Object *outer = list3(let_values_symbol, cons(first, scheme_null), inner);
    return scheme_expand_expr(outer, env, depth);
  }
  Scheme_Object *names = scheme_null;
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l))
    for (Scheme_Object *x = SCHEME_CAAR(l); SCHEME_PAIRP(x); x = SCHEME_CDR(x)) names = cons(SCHEME_CAR(x), names);
  // Holds all the new names, so that they hide outer macros of the same name in the body and, for
  // letrec, in the values as well.
  Scheme_Comp_Env *frame = scheme_new_frame_for_names(names, env, 0);
  Scheme_Object *first = scheme_null, *last = NULL;
  for (Scheme_Object *l = clauses; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *c = SCHEME_CAR(l);
    Scheme_Object *nc = list2(SCHEME_CAR(c), scheme_expand_expr(SCHEME_CADR(c), recursive ? frame : env, depth));
    Scheme_Object *pr = cons(nc, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  return cons(recursive ? letrec_values_symbol : let_values_symbol,
              cons(first, scheme_expand_body(body, frame, depth)));
}

// Generates the compiler and expander pair for one kind. Both only pass the kind on, since the
// signatures scheme_make_syntax expects have no room for it.
#define LET_FORM(fn, kind)                                                                                           \
  static Scheme_Object *fn##_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) { \
    return let_compile(kind, form, env, rec, drec);                                                                  \
  }                                                                                                                  \
  static Scheme_Object *fn##_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {                          \
    return let_expand(kind, form, env, depth);                                                                       \
  }
LET_FORM(let, LET_PLAIN)
LET_FORM(let_star, LET_STAR)
LET_FORM(letrec, LET_REC)
LET_FORM(let_values, LET_VALUES)
LET_FORM(let_star_values, LET_STAR_VALUES)
LET_FORM(letrec_values, LET_REC_VALUES)

/* -------------------------------------------------- macro definitions */

static int procedure_value_p(Scheme_Object *v) {
  if (SCHEME_INTP(v)) return 0;
  short t = _SCHEME_TYPE(v);
  return t >= scheme_prim_type && t <= scheme_escaping_cont_type;
}

// Runs a macro definition: evaluates the value with during_expansion set to the current
// namespace's initial environment, puts the old setting back, then wraps the value with its type
// tag and stores it. Data is (linked code . bucket).
static Scheme_Object *do_define_macro_execute(Scheme_Object *data, short type, const char *who) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Comp_Env *save = p->during_expansion;
  p->during_expansion = scheme_current_namespace()->init;
  // Passes 1 where `begin0` and `define-values` pass -1 and then test for SCHEME_MULTIPLE_VALUES;
  // here the result is used directly as one value.
  Scheme_Object *v = scheme_eval_loop(SCHEME_CAR(data), -1, NULL, 1);
  scheme_current_thread->during_expansion = save;
  // Only true macros are applied to forms, so only they must be procedures. Id macros and
  // expansion-time values may be anything.
  if (type == scheme_macro_type && !procedure_value_p(v)) scheme_raise_exn(MZEXN_MISC, "define-macro: not a procedure");
  scheme_set_global_bucket(who, (Scheme_Bucket *)SCHEME_CDR(data), scheme_make_macro(type, v), 1);
  return scheme_void;
}

// The three executors differ only in tag and name. They have to be separate functions because a
// compiled node is identified by its executor, as the registry shows.
static Scheme_Object *define_macro_execute(Scheme_Object *data) {
  return do_define_macro_execute(data, scheme_macro_type, "define-macro");
}
static Scheme_Object *define_id_macro_execute(Scheme_Object *data) {
  return do_define_macro_execute(data, scheme_id_macro_type, "define-id-macro");
}
static Scheme_Object *define_exp_time_execute(Scheme_Object *data) {
  return do_define_macro_execute(data, scheme_exp_time_type, "define-expansion-time");
}

// Unpacks (executor, code . bucket), links the code and produces a node for that executor with
// data (code . bucket). One link function can thus serve all three definition forms.
static Scheme_Object *define_macro_link(Scheme_Object *data, Scheme_Link_Info *info) {
  // The car is a function pointer disguised as an object. It must be cast back before use and
  // never inspected as a Scheme value.
  Scheme_Syntax_Executer f = (Scheme_Syntax_Executer)(void *)SCHEME_CAR(data);
  Scheme_Object *rest = SCHEME_CDR(data);
  return scheme_make_syntax_compiled(f, cons(scheme_link_expr(SCHEME_CAR(rest), info), SCHEME_CDR(rest)));
}

// Shared compiler for the three top-level definition forms: checks place and shape, finds the
// bucket, compiles the value and defers the rest to define_macro_link. The macro is not in force
// until the resulting node has been executed.
static Scheme_Object *do_define_macro(const char *who, Scheme_Syntax_Executer f, Scheme_Object *form,
                                      Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  if (!scheme_is_toplevel(env)) BAD_SYNTAX(who, NULL, form, "illegal use (not at top-level)");
  int n = check_form(who, form);
  if (n != 2) bad_form(who, form, n);
  Scheme_Object *name = SCHEME_CADR(form);
  scheme_check_identifier(who, name, NULL, env, form);
  Scheme_Bucket *b = scheme_global_bucket(name, env->genv);
  scheme_compile_rec_done_local(rec, drec);
  Scheme_Object *code = scheme_compile_expr(SCHEME_CADDR(form), env, rec, drec);
  /* the executor rides in the data until linking */
  return scheme_make_syntax_link(define_macro_link, cons((Scheme_Object *)(void *)f, cons(code, (Scheme_Object *)b)));
}

static Scheme_Object *define_macro_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                          int drec) {
  return do_define_macro("define-macro", define_macro_execute, form, env, rec, drec);
}
static Scheme_Object *define_id_macro_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                             int drec) {
  return do_define_macro("define-id-macro", define_id_macro_execute, form, env, rec, drec);
}
static Scheme_Object *define_exp_time_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                             int drec) {
  return do_define_macro("define-expansion-time", define_exp_time_execute, form, env, rec, drec);
}

// Applies the same checks as do_define_macro and expands only the value expression. Nothing is
// evaluated or defined, so expanding a definition does not make its macro available.
static Scheme_Object *define_macro_expand_common(const char *who, Scheme_Object *kw, Scheme_Object *form,
                                                 Scheme_Comp_Env *env, int depth) {
  if (!scheme_is_toplevel(env)) BAD_SYNTAX(who, NULL, form, "illegal use (not at top-level)");
  int n = check_form(who, form);
  if (n != 2) bad_form(who, form, n);
  scheme_check_identifier(who, SCHEME_CADR(form), NULL, env, form);
  return list3(kw, SCHEME_CADR(form), scheme_expand_expr(SCHEME_CADDR(form), env, depth));
}
static Scheme_Object *define_macro_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  return define_macro_expand_common("define-macro", define_macro_symbol, form, env, depth);
}
static Scheme_Object *define_id_macro_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  return define_macro_expand_common("define-id-macro", define_id_macro_symbol, form, env, depth);
}
static Scheme_Object *define_exp_time_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  return define_macro_expand_common("define-expansion-time", define_exp_time_symbol, form, env, depth);
}

/* let-macro and kin: the value is computed now, in the namespace. */
static Scheme_Comp_Env *let_macro_frame(const char *who, short type, Scheme_Object *form, Scheme_Comp_Env *env) {
  int n = scheme_proper_list_length(form);
  if (n < 0) BAD_SYNTAX(who, NULL, form, "bad syntax (illegal use of `.')");
  // Four elements are the minimum: keyword, name, expression and one body expression.
  if (n < 4) BAD_SYNTAX(who, NULL, form, NULL);
  Scheme_Object *name = SCHEME_CADR(form);
  scheme_check_identifier(who, name, NULL, env, form);
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Comp_Env *save = p->during_expansion;
  // The local environment is published while the expression runs and the previous value is put
  // back afterwards, so nested expansions each see their own.
  p->during_expansion = env;
  Scheme_Object *code = scheme_compile(SCHEME_CADDR(form), env->genv, 0);
  Scheme_Object *v = scheme_eval_compiled_direct(code);
  scheme_current_thread->during_expansion = save;
  if (type == scheme_macro_type && !procedure_value_p(v)) scheme_raise_exn(MZEXN_MISC, "let-macro: not a procedure");
  // The frame has no variable slots, because the name is a compile-time constant and needs no
  // run-time storage. Passing on the top-level flag keeps definitions in the body legal when the
  // form itself is at top level.
  Scheme_Comp_Env *frame = scheme_new_compilation_frame(0, scheme_is_toplevel(env) ? SCHEME_TOPLEVEL_FRAME : 0, env);
  scheme_add_local_constant(name, scheme_make_macro(type, v), frame);
  return frame;
}

static Scheme_Object *let_macro_compile(const char *who, short type, Scheme_Object *form, Scheme_Comp_Env *env,
                                        Scheme_Compile_Info *rec, int drec) {
  Scheme_Comp_Env *frame = let_macro_frame(who, type, form, env);
  Scheme_Object *body = SCHEME_CDR(SCHEME_CDDR(form));
  // At top level the body is a plain sequence that may contain definitions; elsewhere it is
  // compiled as an inner body.
  if (frame->flags & SCHEME_TOPLEVEL_FRAME) return scheme_compile_sequence(body, frame, rec, drec);
  return scheme_make_sequence_compilation(scheme_compile_body(body, frame, rec, drec), 1);
}

static Scheme_Object *let_macro_expand_common(const char *who, short type, Scheme_Object *kw, Scheme_Object *form,
                                              Scheme_Comp_Env *env, int depth) {
  Scheme_Comp_Env *frame = let_macro_frame(who, type, form, env);
  Scheme_Object *body = SCHEME_CDR(SCHEME_CDDR(form));
  Scheme_Object *eb = (frame->flags & SCHEME_TOPLEVEL_FRAME) ? scheme_expand_list(body, frame, depth)
                                                             : scheme_expand_body(body, frame, depth);
  // With a nonnegative depth expansion may stop early and leave uses of the macro in the body, so
  // the binding is kept with its original expression. A negative depth means full expansion: the
  // binding is no longer needed and only the body remains, wrapped in `#%begin` unless it is a
  // single expression.
  if (depth >= 0) return cons(kw, cons(SCHEME_CADR(form), cons(SCHEME_CADDR(form), eb)));
  if (SCHEME_PAIRP(eb) && SCHEME_NULLP(SCHEME_CDR(eb))) return SCHEME_CAR(eb);
  return cons(begin_symbol, eb);
}

// Generates the compiler and expander pair for one local macro form. `type` decides how the bound
// value is tagged, and `kw` is the keyword kept in partly expanded output.
#define LET_MACRO_FORM(fn, who, type, kw)                                                                            \
  static Scheme_Object *fn##_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) { \
    return let_macro_compile(who, type, form, env, rec, drec);                                                       \
  }                                                                                                                  \
  static Scheme_Object *fn##_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {                          \
    return let_macro_expand_common(who, type, kw, form, env, depth);                                                 \
  }
LET_MACRO_FORM(let_macro, "let-macro", scheme_macro_type, let_macro_symbol)
LET_MACRO_FORM(let_id_macro, "let-id-macro", scheme_id_macro_type, let_id_macro_symbol)
LET_MACRO_FORM(let_exp_time, "let-expansion-time", scheme_exp_time_type, let_exp_time_symbol)

/* ------------------------------------------------- unquote guards, cond */

static void unquote_check(const char *who, Scheme_Object *form) {
  int n = check_form(who, form);
  if (n != 1) bad_form(who, form, n);
  BAD_SYNTAX(who, NULL, form, "not in quasiquote");
}

static Scheme_Object *unquote_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  unquote_check("unquote", form);
  return NULL;
}
static Scheme_Object *unquote_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  unquote_check("unquote", form);
  return NULL;
}
static Scheme_Object *unquote_splicing_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                              int drec) {
  unquote_check("unquote-splicing", form);
  return NULL;
}
static Scheme_Object *unquote_splicing_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  unquote_check("unquote-splicing", form);
  return NULL;
}

// Hands the form to the saved `cond`, for compiling when rec is given and for expanding when it is
// NULL. The saved value may be a macro, whose result is then processed further, or a built-in
// syntax object, which is called directly.
static Scheme_Object *old_cond_apply(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec,
                                     int depth) {
  Scheme_Object *c = old_cond_syntax;
  if (is_type(c, scheme_macro_type)) {
    Scheme_Thread *p = scheme_current_thread;
    Scheme_Comp_Env *save = p->during_expansion;
    // Macro code may consult the environment it is being expanded in, so that is set only for the
    // duration of the call.
    p->during_expansion = env;
    Scheme_Object *r = scheme_apply_macro_to_list(SCHEME_MACRO_VAL(c), form, SCHEME_CDR(form));
    scheme_current_thread->during_expansion = save;
    if (rec) return scheme_compile_expr(r, env, rec, drec);
    // A depth of 1 asks for a single step, and applying the macro was that step. A greater depth
    // is reduced by one, so 3 continues with 2, while a negative depth is passed on unchanged and
    // never runs out.
    if (depth == 1) return r;
    return scheme_expand_expr(r, env, depth > 0 ? depth - 1 : depth);
  }
  if (is_type(c, scheme_syntax_compiler_type)) {
    if (rec) return ((Scheme_Syntax *)c)->compiler(form, env, rec, drec);
    return ((Scheme_Syntax *)c)->expander(form, env, depth);
  }
  return rec ? scheme_void : form;
}

// True only for a bare `(cond)` while the auto-else parameter is false. With the parameter on, the
// form goes to the saved `cond` like any other.
static int cond_no_clauses(Scheme_Object *form) {
  return SCHEME_PAIRP(form) && SCHEME_NULLP(SCHEME_CDR(form)) &&
         SCHEME_FALSEP(scheme_current_param(MZCONFIG_COND_AUTO_ELSE));
}

static Scheme_Object *cond_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  // Compiles to a node that raises when it is run. The parameter has been consulted by then, so
  // changing it later has no effect on this code.
  if (cond_no_clauses(form)) return scheme_make_syntax_compiled(no_clause_executer, scheme_null);
  return old_cond_apply(form, env, rec, drec, 0);
}

static Scheme_Object *cond_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  // The form is returned untouched, which leaves the decision to cond_syntax when the result is
  // compiled.
  if (cond_no_clauses(form)) return form;
  return old_cond_apply(form, env, NULL, 0, depth);
}

// Wraps an existing `#%cond` with the clauseless check. It must run after `#%cond` has been
// defined, since without a value it does nothing. It is meant to run once per environment: a
// second call would save the wrapper itself as the old `cond`, and cond_syntax would then delegate
// to itself.
void scheme_init_cond_override(Scheme_Env *env) {
  Scheme_Object *sym = scheme_intern_symbol("#%cond");
  Scheme_Object *old = scheme_lookup_global(sym, env);
  if (!old) return;
  REGISTER_SO(old_cond_syntax);
  old_cond_syntax = old;
  Scheme_Object *s = scheme_make_syntax(cond_syntax, cond_expand);
  Scheme_Bucket *b = scheme_global_bucket(sym, env);
  // Written directly because scheme_set_global_bucket refuses to replace the value of a bucket
  // marked as a keyword or constant.
  b->val = s;
  Scheme_Bucket *pb = scheme_global_bucket(scheme_intern_symbol("cond"), env);
  // Plain `cond` is replaced only if it is still the same object as `#%cond`; a different
  // definition is left alone.
  if (pb->val == old) pb->val = s;
}

/* ---------------------------------------------------------------- init */

void scheme_init_syntax(Scheme_Env *env) {
  if (!scheme_compiled_void_code) {
    // The globals are registered as roots before they are filled, so the collector knows about
    // them from the first store on.
    REGISTER_SO(scheme_compiled_void_code);
    REGISTER_SO(scheme_define_values_syntax);
    REGISTER_SO(scheme_lambda_syntax);
    REGISTER_SO(scheme_begin_syntax);
    REGISTER_SO(scheme_define_macro_syntax);
    REGISTER_SO(scheme_define_id_macro_syntax);
    REGISTER_SO(scheme_define_expansion_time_syntax);
    // Runs parallel to names[] below: entry i here receives the symbol spelled by entry i there.
    // The loop takes its bound from names[] alone, so an addition must go into both arrays at the
    // same place.
    Scheme_Object **syms[] = {&define_values_symbol,
                              &lambda_symbol,
                              &letrec_symbol,
                              &let_star_symbol,
                              &let_symbol,
                              &letrec_values_symbol,
                              &let_star_values_symbol,
                              &let_values_symbol,
                              &begin_symbol,
                              &begin0_symbol,
                              &quote_symbol,
                              &if_symbol,
                              &set_symbol,
                              &case_lambda_symbol,
                              &wcm_symbol,
                              &define_macro_symbol,
                              &define_id_macro_symbol,
                              &define_exp_time_symbol,
                              &let_macro_symbol,
                              &let_id_macro_symbol,
                              &let_exp_time_symbol,
                              &plain_letrec,
                              &plain_let_star,
                              &plain_let_values,
                              &plain_let_star_values,
                              &plain_letrec_values};
    const char *names[] = {"#%define-values",
                           "#%lambda",
                           "#%letrec",
                           "#%let*",
                           "#%let",
                           "#%letrec-values",
                           "#%let*-values",
                           "#%let-values",
                           "#%begin",
                           "#%begin0",
                           "#%quote",
                           "#%if",
                           "#%set!",
                           "#%case-lambda",
                           "#%with-continuation-mark",
                           "#%define-macro",
                           "#%define-id-macro",
                           "#%define-expansion-time",
                           "#%let-macro",
                           "#%let-id-macro",
                           "#%let-expansion-time",
                           "letrec",
                           "let*",
                           "let-values",
                           "let*-values",
                           "letrec-values"};
    for (unsigned i = 0; i < sizeof(names) / sizeof(names[0]); i++) {
      scheme_register_static(syms[i], sizeof(Scheme_Object *));
      *syms[i] = scheme_intern_symbol(names[i]);
    }
    // Each executor used in compiled nodes is entered under a short tag, so that code can be
    // translated to a tag and back. An executor missing here makes scheme_find_syntax_name return
    // NULL. Tags must be unique, because the lookup stops at the first match.
    scheme_register_syntax("d", define_values_execute, 1);
    scheme_register_syntax("!", set_execute, 2);
    scheme_register_syntax("dm", define_macro_execute, 1);
    scheme_register_syntax("di", define_id_macro_execute, 1);
    scheme_register_syntax("dn", define_exp_time_execute, 1);
    scheme_register_syntax("cl", case_lambda_execute, 1);
    scheme_register_syntax("v", scheme_void_executer, 1);
    scheme_register_syntax("e", no_clause_executer, 1);
    scheme_register_syntax("0", begin0_execute, 1);
    scheme_register_syntax("be", scheme_box_arg_execute, 1);
    scheme_register_syntax("b", box_value_execute, 1);

    scheme_define_values_syntax = scheme_make_syntax(define_values_syntax, define_values_expand);
    scheme_define_macro_syntax = scheme_make_syntax(define_macro_syntax, define_macro_expand);
    scheme_define_id_macro_syntax = scheme_make_syntax(define_id_macro_syntax, define_id_macro_expand);
    scheme_define_expansion_time_syntax = scheme_make_syntax(define_exp_time_syntax, define_exp_time_expand);
    scheme_lambda_syntax = scheme_make_syntax(lambda_syntax, lambda_expand);
    scheme_begin_syntax = scheme_make_syntax(begin_syntax, begin_expand);
    // Kept as the last step of the block, since a non-NULL value here is the sign that the set-up
    // is complete.
    scheme_compiled_void_code = scheme_make_syntax_compiled(scheme_void_executer, scheme_null);
  }

  // Forms with a global handle reuse the object made above; the others get a fresh syntax object
  // on each call, so those are not identical between environments.
  scheme_add_global_keyword("define-values", scheme_define_values_syntax, env);
  scheme_add_global_keyword("lambda", scheme_lambda_syntax, env);
  scheme_add_global_keyword("case-lambda", scheme_make_syntax(case_lambda_syntax, case_lambda_expand), env);
  scheme_add_global_keyword("quote", scheme_make_syntax(quote_syntax, quote_expand), env);
  scheme_add_global_keyword("if", scheme_make_syntax(if_syntax, if_expand), env);
  scheme_add_global_keyword("begin", scheme_begin_syntax, env);
  scheme_add_global_keyword("begin0", scheme_make_syntax(begin0_syntax, begin0_expand), env);
  scheme_add_global_keyword("set!", scheme_make_syntax(set_syntax, set_expand), env);
  scheme_add_global_keyword("let", scheme_make_syntax(let_syntax, let_expand), env);
  scheme_add_global_keyword("let*", scheme_make_syntax(let_star_syntax, let_star_expand), env);
  scheme_add_global_keyword("letrec", scheme_make_syntax(letrec_syntax, letrec_expand), env);
  scheme_add_global_keyword("let-values", scheme_make_syntax(let_values_syntax, let_values_expand), env);
  scheme_add_global_keyword("let*-values", scheme_make_syntax(let_star_values_syntax, let_star_values_expand), env);
  scheme_add_global_keyword("letrec-values", scheme_make_syntax(letrec_values_syntax, letrec_values_expand), env);
  scheme_add_global_keyword("with-continuation-mark", scheme_make_syntax(wcm_syntax, wcm_expand), env);
  scheme_add_global_keyword("define-macro", scheme_define_macro_syntax, env);
  scheme_add_global_keyword("define-id-macro", scheme_define_id_macro_syntax, env);
  scheme_add_global_keyword("define-expansion-time", scheme_define_expansion_time_syntax, env);
  scheme_add_global_keyword("let-macro", scheme_make_syntax(let_macro_syntax, let_macro_expand), env);
  scheme_add_global_keyword("let-id-macro", scheme_make_syntax(let_id_macro_syntax, let_id_macro_expand), env);
  scheme_add_global_keyword("let-expansion-time", scheme_make_syntax(let_exp_time_syntax, let_exp_time_expand), env);
  scheme_add_global_keyword("unquote", scheme_make_syntax(unquote_syntax, unquote_expand), env);
  scheme_add_global_keyword("unquote-splicing", scheme_make_syntax(unquote_splicing_syntax, unquote_splicing_expand),
                            env);
}
