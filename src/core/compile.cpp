/* Compiler, expander and linker: compile-time frames, variable lookup,
   applications with constant folding, sequences, branches, bodies with
   internal definitions, lambda compilation and linking (with the clearing of
   frame slots that a branch arm no longer reads), and the compile and expand
   primitives.

   Compile-time code names a local by its position over all enclosing frames,
   innermost first. The linker maps those positions to value-stack positions
   through a chain of link infos, one per run-time frame. */
#include <string.h>

#include "scheme_value.h"
#include "core/compile.h"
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
#include "data/hash.h"
#include "data/list.h"
#include "data/symbol.h"
#include "data/vector.h"
#define BAD_SYNTAX(name, sub, whole, ...) scheme_raise_bad_syntax(name, sub, whole, __VA_ARGS__)
#define TOO_LARGE "bad syntax (too many arguments or local variables)"

Scheme_Object *scheme_local[MAX_CONST_LOCAL_POS][2];

// Heads of the forms that the compiler builds itself and then compiles again, such as the let made
// from a directly applied lambda. scheme_init_compile interns them once and registers each as a
// root before storing into it.
static Scheme_Object *lambda_symbol, *let_symbol, *letrec_values_symbol, *let_macro_symbol, *let_id_macro_symbol,
    *let_exp_time_symbol, *begin_symbol;

/* Procedure semi-code (type 14). */
typedef struct Closure_Semi {
  Scheme_Object so; /* keyex: CLOS_HAS_REST */
  // Counts the rest parameter as well, so (a . b) gives 2.
  short num_params;
  // Number of entries in closure_map, which is also the number of captured words at the start of
  // the run-time frame.
  short closure_size;
  // Value-stack words one call may need: parameters, captured values and the deepest use inside
  // the body. It is later stored in a short, which is why scheme_compile_lambda checks its range.
  int max_let_depth;
  int *param_flags;   /* SCHEME_BINDING_* of each parameter */
  short *closure_map; /* compile-time positions outside the lambda */
  Scheme_Object *code;
  Scheme_Object *name;
} Closure_Semi;

// Small positions give the shared node from scheme_local, so the result must not be changed by its
// receiver: the same node stands in many pieces of code. A larger position, or a call made before
// the table is filled, gets a fresh node. The position is kept in the short keyex, and the node
// holds no pointers, so pointer-free memory is enough.
Scheme_Object *scheme_make_local(short type, int pos) {
  if (pos < MAX_CONST_LOCAL_POS && scheme_local[pos][type - scheme_local_type])
    return scheme_local[pos][type - scheme_local_type];
  Scheme_Object *o = (Scheme_Object *)GC_alloc_ptrfree(sizeof(Scheme_Object));
  o->type = type;
  o->keyex = (short)pos;
  return o;
}

static void init_shared_locals(void) {
  for (int i = 0; i < MAX_CONST_LOCAL_POS; i++)
    for (int k = 0; k < 2; k++) {
      // Uncollectable memory keeps these nodes alive for the whole run without registering the
      // table as a root.
      Scheme_Object *o = (Scheme_Object *)GC_alloc_uncollectable(sizeof(Scheme_Object));
      o->type = scheme_local_type + k;
      o->keyex = (short)i;
      scheme_local[i][k] = o;
    }
}

// Builds the run-time kind of syntax node: f is called with data when the code is evaluated.
// scheme_make_syntax_link builds the compile-time kind, whose f is called by scheme_link_expr and
// whose result takes the node's place. The two differ only in type, so passing a function of the
// other kind would call it with the wrong arguments.
Scheme_Object *scheme_make_syntax_compiled(Scheme_Syntax_Executer f, Scheme_Object *data) {
  Scheme_Syntax_Node *n = (Scheme_Syntax_Node *)GC_alloc_stubborn(sizeof(Scheme_Syntax_Node));
  n->so.type = scheme_syntax_type;
  n->f = (void *)f;
  n->data = data;
  // The node counts as unchanging for the collector from here on, so all fields have to be stored
  // before this call.
  GC_end_stubborn_change(n);
  return (Scheme_Object *)n;
}

// The compile-time counterpart of scheme_make_syntax_compiled. Such a node must go through
// scheme_link_expr, which calls f with data and the current link info and puts the returned code
// in its place.
Scheme_Object *scheme_make_syntax_link(Scheme_Syntax_Linker f, Scheme_Object *data) {
  Scheme_Syntax_Node *n = (Scheme_Syntax_Node *)GC_alloc_stubborn(sizeof(Scheme_Syntax_Node));
  n->so.type = scheme_compiled_syntax_type;
  n->f = (void *)f;
  n->data = data;
  GC_end_stubborn_change(n);
  return (Scheme_Object *)n;
}

/* A pair, vector, box or structure literal wrapped as a quote node, so that
   code slots hold it as data; other values stand for themselves. */
Scheme_Object *scheme_quote_compound_literal(Scheme_Object *v) {
  if (SCHEME_PAIRP(v) || SCHEME_VECTORP(v) || SCHEME_BOXP(v) || SCHEME_HAS_TYPE(v, scheme_structure_type)) {
    // Two words: the object header lies in the first, the literal in the second.
    Scheme_Object *q = (Scheme_Object *)MALLOC_N(Scheme_Object *, 2);
    q->type = scheme_quote_compilation_type;
    q->keyex = 0;
    ((Scheme_Object **)q)[1] = v;
    return q;
  }
  return v;
}

// The test relies on the numbering of types: values have numbers from scheme_internal_type up,
// code nodes lie below. Fixnums are tested first because they are tagged words with no header to
// read. Constant folding and the removal of branch arms both depend on this answer.
int scheme_is_compiled_constant(Scheme_Object *code) {
  return SCHEME_INTP(code) || _SCHEME_TYPE(code) >= scheme_internal_type;
}

/* ------------------------------------------------- compile-time frames */

Scheme_Comp_Env *scheme_top_compile_env(Scheme_Env *genv) {
  // The outermost frame. Its next stays null, and that ends the walks over frames:
  // scheme_lookup_binding stops before searching it and turns to the globals of genv. Fields not
  // set here rely on MALLOC_ONE returning cleared memory.
  Scheme_Comp_Env *f = MALLOC_ONE(Scheme_Comp_Env);
  f->genv = genv;
  return f;
}

// Pushes a frame on base. The code that compiles the scope fills in the names afterwards, and
// lookups fill in use and binding_flags as the body is compiled, so those two can be read only
// once the body is done.
Scheme_Comp_Env *scheme_new_compilation_frame(int num_bindings, int flags, Scheme_Comp_Env *base) {
  Scheme_Comp_Env *f = MALLOC_ONE(Scheme_Comp_Env);
  f->num_bindings = (short)num_bindings;
  // The unit flag is handed down from base, so that code at any depth inside a unit body sees it.
  // The lambda and top-level flags describe one frame and are not inherited; an inherited lambda
  // flag would make lookups count too many levels.
  f->flags = (short)(flags | (base->flags & SCHEME_UNIT_FRAME));
  f->genv = base->genv;
  f->next = base;
  // A frame without bindings keeps null arrays. The loops over bindings do not run for it, and it
  // adds nothing to the positions of outer variables.
  if (num_bindings) {
    f->values = MALLOC_N(Scheme_Object *, num_bindings);
    f->use = MALLOC_N(char *, num_bindings);
    f->use_len = MALLOC_N_ATOMIC(int, num_bindings);
    f->binding_flags = MALLOC_N_ATOMIC(int, num_bindings);
    // Atomic memory is not cleared by the allocator. A stray use_len would make record_use write
    // through a null use entry, and stray flags would box or freeze variables at random.
    memset(f->use_len, 0, num_bindings * sizeof(int));
    memset(f->binding_flags, 0, num_bindings * sizeof(int));
  }
  f->constants = scheme_null;
  return f;
}

void scheme_add_compilation_binding(int index, Scheme_Object *val, Scheme_Comp_Env *frame) {
  if (index < 0 || index >= frame->num_bindings)
    scheme_raise_error("internal error: scheme_add_binding: index out of range: %d", index);
  frame->values[index] = val;
}

// Records a name that stands for a known value in this scope and takes no slot. The current
// binding count is stored with it, and the lookup visits constants of count i just before binding
// i - 1. In a frame with 2 bindings the constant gets count 2, so it is found before values[1] and
// values[0] and hides a binding of the same name.
void scheme_add_local_constant(Scheme_Object *name, Scheme_Object *val, Scheme_Comp_Env *env) {
  Scheme_Object *v = scheme_make_vector(3, scheme_false);
  SCHEME_VEC_ELS(v)[0] = name;
  SCHEME_VEC_ELS(v)[1] = val;
  SCHEME_VEC_ELS(v)[2] = scheme_make_integer(env->num_bindings);
  // New entries go to the front, so a later constant hides an earlier one of the same name and
  // scheme_pop_constant removes the latest. The null test covers the outermost frame, whose list
  // is not set at creation.
  env->constants = scheme_make_pair(v, env->constants ? env->constants : scheme_null);
}

// Undoes the latest scheme_add_local_constant on the same frame, so the two calls must nest like a
// stack.
void scheme_pop_constant(Scheme_Comp_Env *env) {
  if (!env->constants || SCHEME_NULLP(env->constants)) scheme_raise_error("internal error: scheme_pop_constant: empty");
  env->constants = SCHEME_CDR(env->constants);
}

// Accepts a proper list, a list with a dotted tail, or a lone symbol, as lambda parameters may be
// written. A dotted tail becomes the last binding: (a b . c) gives three bindings, with c at index
// 2, and a lone symbol gives one. The names are not checked here.
Scheme_Comp_Env *scheme_new_frame_for_names(Scheme_Object *names, Scheme_Comp_Env *env, int flags) {
  int n = 0;
  for (Scheme_Object *l = names; !SCHEME_NULLP(l); l = SCHEME_PAIRP(l) ? SCHEME_CDR(l) : scheme_null) n++;
  Scheme_Comp_Env *f = scheme_new_compilation_frame(n, flags, env);
  int i = 0;
  for (Scheme_Object *l = names; !SCHEME_NULLP(l); i++) {
    if (SCHEME_PAIRP(l)) {
      f->values[i] = SCHEME_CAR(l);
      l = SCHEME_CDR(l);
    } else {
      f->values[i] = l;
      l = scheme_null;
    }
  }
  return f;
}

int scheme_is_toplevel(Scheme_Comp_Env *env) { return !env->next || (env->flags & SCHEME_TOPLEVEL_FRAME); }

// Pushing an empty frame is enough to leave the top level: the new frame has a next and does not
// inherit the top-level flag. As it has no bindings, the positions of the variables outside it
// stay the same.
Scheme_Comp_Env *scheme_no_defines(Scheme_Comp_Env *env) {
  if (scheme_is_toplevel(env)) return scheme_new_compilation_frame(0, 0, env);
  return env;
}

// The flag takes effect in scheme_lookup_binding, where a lookup for assignment then raises a
// syntax error. It has to be set before the body is compiled.
void scheme_set_binding_immutable(Scheme_Comp_Env *frame, int index) {
  frame->binding_flags[index] |= SCHEME_BINDING_IMMUTABLE;
}

// Raises a syntax error unless id is a symbol that may be bound. The second half rejects names
// whose global bucket is flagged as a keyword, and is skipped when bit 0 of the global
// environment's keyex is set. With a null form the offending identifier is not passed as a
// separate detail.
void scheme_check_identifier(const char *formname, Scheme_Object *id, const char *where, Scheme_Comp_Env *env,
                             Scheme_Object *form) {
  if (!where) where = "";
  if (!SCHEME_SYMBOLP(id)) BAD_SYNTAX(formname, form ? id : NULL, form, "not an identifier%s", where);
  if (!(env->genv->so.keyex & 1)) {
    Scheme_Bucket *b = scheme_bucket_from_table(env->genv->globals, (const char *)id);
    if (b && (SCHEME_BUCKET_FLAGS(b) & GLOB_IS_KEYWORD))
      BAD_SYNTAX(formname, form ? id : NULL, form, "illegal use of keyword");
  }
}

// Marks binding i as referenced from code `level` lambdas in, counted as scheme_lookup_binding
// counts them. Each binding has a byte string with one mark per level, which scheme_frame_captures
// later reads and shifts.
static void record_use(Scheme_Comp_Env *frame, int i, int level) {
  if (frame->use_len[i] <= level) {
    // Grows with a few bytes to spare: level 0 on an unused binding allocates 4 bytes, and level 4
    // then needs 8. Old marks are copied over and the new part stays zero, since a stray mark
    // would make a lambda capture a variable that it does not use.
    int nl = level + 4;
    char *u = (char *)GC_alloc_ptrfree(nl);
    memset(u, 0, nl);
    if (frame->use[i]) memcpy(u, frame->use[i], frame->use_len[i]);
    frame->use[i] = u;
    frame->use_len[i] = nl;
  }
  frame->use[i][level] = 1;
}

static Scheme_Object *find_constant(Scheme_Comp_Env *frame, Scheme_Object *symbol, int count, int flags) {
  for (Scheme_Object *l = frame->constants; l && SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *c = SCHEME_CAR(l);
    // An entry matches only at the binding count it was recorded with; this keeps constants and
    // bindings in their order of scope within the frame.
    if (SCHEME_INT_VAL(SCHEME_VEC_ELS(c)[2]) == count && SCHEME_VEC_ELS(c)[0] == symbol) {
      if (flags & SCHEME_ENV_CONSTANTS_OK) return SCHEME_VEC_ELS(c)[1];
      BAD_SYNTAX("set!", NULL, symbol, "local constant cannot be mutated");
    }
  }
  return NULL;
}

// Resolves a symbol from the innermost frame outwards. A local gives a reference node whose
// position counts the bindings of all frames passed on the way; a local constant, syntax or macro
// gives its value; other globals give their bucket, or the value itself for a constant when
// SCHEME_ELIM_CONST is set. The lookup also has a side effect: it marks how the binding is used,
// and boxing and closure capture rest on those marks.
Scheme_Object *scheme_lookup_binding(Scheme_Object *symbol, Scheme_Comp_Env *env, int flags) {
  int level = 0, offset = 0;
  for (Scheme_Comp_Env *frame = env; frame->next; frame = frame->next) {
    // A lambda frame counts itself before its own bindings are searched. A parameter used directly
    // in its lambda's body is therefore marked at level 1, while a let variable used in the same
    // body as its let is marked at level 0. scheme_frame_captures counts in the same way, and the
    // two must stay in step.
    if (frame->flags & SCHEME_LAMBDA_FRAME) level++;
    // Runs down to 0 inclusive, so that constants recorded with a count of 0 are still examined in
    // a frame without bindings. Going downwards also means that of two equal names in one frame
    // the one with the higher index is found.
    for (int i = frame->num_bindings; i >= 0; i--) {
      if (frame->constants && !SCHEME_NULLP(frame->constants)) {
        Scheme_Object *c = find_constant(frame, symbol, i, flags);
        if (c) return c;
      }
      if (i == 0) break;
      int k = i - 1;
      if (frame->values[k] == symbol) {
        if ((flags & SCHEME_SETTING) && (frame->binding_flags[k] & SCHEME_BINDING_IMMUTABLE))
          BAD_SYNTAX("set!", NULL, symbol, "imported/inherited variable cannot be mutated");
        // The caller wants to know only that the symbol is local. The shared node stands for any
        // variable here, so its position means nothing, and no mark is left behind that would make
        // a lambda capture the variable or box it.
        if (flags & SCHEME_DONT_MARK_USE) return scheme_local[0][0];
        // An assigned variable, or one linked by reference, lives in a cell, so that closures that
        // captured it and the frame itself see the same value.
        if (flags & (SCHEME_SETTING | SCHEME_LINKING_REF)) frame->binding_flags[k] |= SCHEME_BINDING_BOXED;
        if (flags & (SCHEME_APP_POS | SCHEME_SETTING))
          frame->binding_flags[k] |= SCHEME_BINDING_OPERAND;
        else
          frame->binding_flags[k] |= SCHEME_BINDING_USED;
        record_use(frame, k, level);
        // For example, after an inner frame with 2 bindings, index 1 of the next frame has
        // position 2 + 1 = 3. The position stays relative to the place of use, so the same
        // variable has other positions elsewhere.
        return scheme_make_local(scheme_local_type, offset + k);
      }
    }
    offset += frame->num_bindings;
  }

  // Not a local. An undefined global has a bucket whose val is null, and then the bucket itself is
  // the result, so that the code refers to the cell and sees a later definition.
  Scheme_Bucket *b = scheme_global_bucket(symbol, env->genv);
  Scheme_Object *val = (Scheme_Object *)b->val;
  if (val && !(flags & SCHEME_GLOB_ALWAYS_REFERENCE)) {
    if ((flags & SCHEME_ELIM_CONST) && (SCHEME_BUCKET_FLAGS(b) & GLOB_IS_CONST)) return val;
    // Syntactic forms and macros are returned as values even without SCHEME_ELIM_CONST, because
    // callers need them to choose how to treat the form. Fixnums are excluded first, as they have
    // no type field to read.
    if (!SCHEME_INTP(val)) {
      short t = _SCHEME_TYPE(val);
      if (t == scheme_syntax_compiler_type || t == scheme_macro_type || t == scheme_id_macro_type ||
          t == scheme_exp_time_type)
        return val;
    }
  }
  return (Scheme_Object *)b;
}

/* Positions outside a lambda (or cell-body) frame that its body captures:
   a use marked at the level of this frame is captured, and its mark moves
   one level out so that an enclosing lambda captures it too. */
void scheme_frame_captures(Scheme_Comp_Env *frame, short **map_out, int *count_out) {
  // Traced for x, bound by a let around two nested lambdas and used in the inner one: the lookup
  // marks level 2. The inner lambda's call reaches the outer lambda frame, counts level 2,
  // captures x there and moves the mark to level 1. The outer lambda's call then finds level 1,
  // captures x and moves the mark to level 0, which means plain use in the frame of the let. This
  // needs inner lambdas to be finished before outer ones.
  int cap = 8, count = 0;
  short *map = (short *)GC_alloc_ptrfree(cap * sizeof(short));
  int level = 1, offset = 0;
  // The walk starts outside the given frame, so the positions in the map leave out the frame's own
  // bindings; scheme_link_closure_frame adds their number back. The outermost frame has no slots
  // and ends the loop.
  for (Scheme_Comp_Env *f = frame->next; f && f->next; f = f->next) {
    if (f->flags & SCHEME_LAMBDA_FRAME) level++;
    for (int i = 0; i < f->num_bindings; i++) {
      if (f->use && f->use[i] && level < f->use_len[i] && f->use[i][level]) {
        if (count == cap) {
          short *m2 = (short *)GC_alloc_ptrfree(2 * cap * sizeof(short));
          memcpy(m2, map, count * sizeof(short));
          map = m2;
          cap *= 2;
        }
        map[count++] = (short)(offset + i);
        // Clearing the old mark keeps a sibling lambda, compiled later at the same level, from
        // capturing this variable without using it.
        f->use[i][level] = 0;
        f->use[i][level - 1] = 1;
      }
    }
    offset += f->num_bindings;
  }
  *map_out = map;
  *count_out = count;
}

/* ------------------------------------------------------- compile infos */

void scheme_init_compile_recs(Scheme_Compile_Info *src, int drec, Scheme_Compile_Info *dest, int n) {
  // Each subexpression gets its own record, so that siblings do not disturb each other's results.
  // The inferred name is not passed down, since it belongs to the whole expression and not to its
  // parts.
  for (int i = 0; i < n; i++) {
    dest[i].is_top = src[drec].is_top;
    dest[i].dont_mark_local_use = src[drec].dont_mark_local_use;
    dest[i].max_let_depth = 0;
    dest[i].value_name = NULL;
  }
}

// Takes the maximum and not the sum, because sibling expressions run one after another and reuse
// the same stack words. It overwrites the parent's value, so callers add their own slots after
// this call, as compile_application does. With n at 0 the result is 0.
void scheme_merge_compile_recs(Scheme_Compile_Info *src, int drec, Scheme_Compile_Info *dest, int n) {
  int m = 0;
  for (int i = 0; i < n; i++)
    if (dest[i].max_let_depth > m) m = dest[i].max_let_depth;
  src[drec].max_let_depth = m;
}

void scheme_init_lambda_rec(Scheme_Compile_Info *src, int drec, Scheme_Compile_Info *lam, int dlrec) {
  lam[dlrec].is_top = 0;
  lam[dlrec].dont_mark_local_use = src[drec].dont_mark_local_use;
  lam[dlrec].max_let_depth = 0;
  lam[dlrec].value_name = NULL;
}

void scheme_compile_rec_done_local(Scheme_Compile_Info *rec, int drec) { rec[drec].max_let_depth = 0; }
void scheme_clear_value_name(Scheme_Compile_Info *rec, int drec) { rec[drec].value_name = NULL; }

/* ---------------------------------------------------- code constructors */

int scheme_omittable_expr(Scheme_Object *o) {
  // An expression counts as omittable when evaluating it can neither have an effect nor fail:
  // constants, local references, lambdas, and branches made of such parts. What is not listed,
  // such as an application, is kept. Sequences use the answer to drop elements whose value is not
  // needed, and linked_sequence uses it to see that a let-value's body does nothing.
  if (SCHEME_INTP(o)) return 1;
  short t = _SCHEME_TYPE(o);
  if (o == scheme_compiled_void_code) return 1;
  if (t >= scheme_internal_type) return 1;
  if (t == scheme_local_type || t == scheme_local_unbox_type || t == scheme_unclosed_procedure_type ||
      t == scheme_compiled_unclosed_procedure_type)
    return 1;
  if (t == scheme_branch_type) {
    Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)o;
    return scheme_omittable_expr(b->test) && scheme_omittable_expr(b->tbranch) && scheme_omittable_expr(b->fbranch);
  }
  return 0;
}

/* A sequence node; more elements than a count holds go into nested plain
   sequences (after the first element of a begin0, which gives the result). */
static Scheme_Object *make_sequence_node(short type, Scheme_Object **a, int count) {
  // The count is kept in the short keyex, hence the split. With a limit of M, a plain sequence of
  // 2M + 1 elements becomes chunks of M, M and 1, and the single last element is used bare. The
  // recursive call at the end splits again if the chunks themselves are too many.
  if (count > SCHEME_MAX_CODE_COUNT) {
    int first = (type == scheme_begin0_sequence_type) ? 1 : 0;
    int rest = count - first;
    int chunks = (rest + SCHEME_MAX_CODE_COUNT - 1) / SCHEME_MAX_CODE_COUNT;
    Scheme_Object **b = MALLOC_N(Scheme_Object *, first + chunks);
    if (first) b[0] = a[0];
    for (int c = 0; c < chunks; c++) {
      int from = first + c * SCHEME_MAX_CODE_COUNT;
      int n = count - from < SCHEME_MAX_CODE_COUNT ? count - from : SCHEME_MAX_CODE_COUNT;
      // Chunks are plain sequences even inside a begin0: their values are discarded, and only the
      // first element, which is kept out of the chunks, gives the result.
      b[first + c] = (n == 1) ? a[from] : make_sequence_node(scheme_sequence_type, a + from, n);
    }
    return make_sequence_node(type, b, first + chunks);
  }
  // The struct already holds one array element, so count - 1 more are added; count must be at
  // least 1.
  Scheme_Sequence *s =
      (Scheme_Sequence *)GC_alloc_stubborn(sizeof(Scheme_Sequence) + (count - 1) * sizeof(Scheme_Object *));
  s->so.type = type;
  s->so.keyex = (short)count;
  memcpy(s->array, a, count * sizeof(Scheme_Object *));
  GC_end_stubborn_change(s);
  return (Scheme_Object *)s;
}

// Turns a list of compiled expressions into one. Mode 1 is a plain sequence, where the last value
// counts; mode -1 is a begin0, where the first value counts; mode 0 neither splices nor drops. In
// the first two, elements whose value is not wanted and that do nothing are left out. An empty
// result becomes the void code, and a single element of a plain sequence stands for itself.
Scheme_Object *scheme_make_sequence_compilation(Scheme_Object *seq, int mode) {
  /* splice nested sequences, drop omittable elements */
  int count = 0, total = 0;
  for (Scheme_Object *l = seq; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) total++;
  Scheme_Object **a = MALLOC_N(Scheme_Object *, total * 2 + 2);
  int cap = total * 2 + 2;
  int idx = 0;
  for (Scheme_Object *l = seq; SCHEME_PAIRP(l); l = SCHEME_CDR(l), idx++) {
    Scheme_Object *e = SCHEME_CAR(l);
    int last = SCHEME_NULLP(SCHEME_CDR(l));
    /* the first expression of a begin0 gives the result: kept whole */
    if (SCHEME_HAS_TYPE(e, scheme_sequence_type) && mode != 0 && !(mode == -1 && idx == 0)) {
      Scheme_Sequence *s = (Scheme_Sequence *)e;
      int sc = s->so.keyex;
      // The first allocation allows for two slots per list element, but a spliced sequence can
      // bring in more, so the array grows before its elements are copied.
      if (count + sc >= cap) {
        Scheme_Object **a2 = MALLOC_N(Scheme_Object *, (count + sc) * 2);
        memcpy(a2, a, count * sizeof(Scheme_Object *));
        a = a2;
        cap = (count + sc) * 2;
      }
      for (int i = 0; i < sc; i++) {
        Scheme_Object *se = s->array[i];
        int keep = 1;
        // Only the last element of the last list item gives the value of the whole, so the final
        // element of an earlier nested sequence may be dropped like the others.
        if (mode == 1 && !(last && i == sc - 1) && scheme_omittable_expr(se)) keep = 0;
        if (mode == -1 && count > 0 && scheme_omittable_expr(se)) keep = 0;
        if (keep) a[count++] = se;
      }
      continue;
    }
    int keep = 1;
    if (mode == 1 && !last && scheme_omittable_expr(e)) keep = 0;
    if (mode == -1 && idx > 0 && scheme_omittable_expr(e)) keep = 0;
    if (keep) {
      if (count >= cap) {
        Scheme_Object **a2 = MALLOC_N(Scheme_Object *, cap * 2);
        memcpy(a2, a, count * sizeof(Scheme_Object *));
        a = a2;
        cap *= 2;
      }
      a[count++] = e;
    }
  }
  if (count == 0) return scheme_compiled_void_code;
  if (count == 1 && mode != -1) return a[0];
  if (count == 1 && mode == -1) {
    // A lone constant or variable needs no begin0 around it. For other code a void is added as a
    // second element, so that the expression stays the first part of a begin0 and does not take
    // over the tail position.
    if (scheme_omittable_expr(a[0])) return a[0];
    a[count++] = scheme_void;
  }
  return make_sequence_node((mode == -1) ? scheme_begin0_sequence_type : scheme_sequence_type, a, count);
}

Scheme_Object *scheme_make_branch(Scheme_Object *test, Scheme_Object *tbranch, Scheme_Object *fbranch) {
  // A constant test picks its arm now, and the other arm vanishes from the code. Only the false
  // value selects fbranch, so (if 0 a b) becomes a.
  if (scheme_is_compiled_constant(test)) return SCHEME_FALSEP(test) ? fbranch : tbranch;
  Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)GC_alloc_stubborn(sizeof(Scheme_Branch_Rec));
  b->so.type = scheme_branch_type;
  // The kind of the test is kept in keyex, so it need not be worked out on each run. The linker
  // builds every branch anew through this function, so the stored kind then describes the linked
  // test.
  b->so.keyex = (short)scheme_eval_kind_of(test);
  // A two-operand application whose plan is a comparison, of a local with a local or with a
  // fixnum, gets a kind of its own. A nonzero outcomes field is what marks the primitive as a
  // comparison.
  if (b->so.keyex == SCHEME_EVAL_PLAIN_APP && test->keyex == 2) {
    const Scheme_App_Plan *plan = SCHEME_APP_PLAN(test);
    if (plan->outcomes && (plan->form == SCHEME_PLAN_LOCAL_LOCAL || plan->form == SCHEME_PLAN_LOCAL_FIXNUM))
      b->so.keyex = SCHEME_EVAL_COMPARISON_TEST;
  }
  b->test = test;
  b->tbranch = tbranch;
  b->fbranch = fbranch;
  GC_end_stubborn_change(b);
  return (Scheme_Object *)b;
}

// Its address serves as plan->prim when the operator is not a fixnum primitive. It is not null, so
// it cannot equal the value of an undefined global, and it is not the address of a procedure
// either.
Scheme_Object scheme_no_plan_primitive[1];

/* the self-call byte of two operands comes before the plan */
static_assert(sizeof(Scheme_Object) + 3 * sizeof(Scheme_Object *) + 4 <= SCHEME_APP_PLAN_OFFSET,
              "application plan overlaps the self-call byte");

// Bytes for a linked application of n operands: the header, n + 1 pointers for operator and
// operands, n + 1 kind bytes and one self-call byte. With 3 operands that is 4 pointers and 5
// bytes after the header. Applications of 1 or 2 operands carry a plan at a fixed offset, which
// the assertion above keeps clear of the longer of the two, with 3 pointers and 4 bytes.
size_t scheme_linked_app_size(int n) {
  /* the kinds and the self-call byte, before the plan */
  size_t size = sizeof(Scheme_Object) + (n + 1) * sizeof(Scheme_Object *) + (n + 2);
  if (n == 1 || n == 2) size = SCHEME_APP_PLAN_OFFSET + sizeof(Scheme_App_Plan);
  return size;
}

// Prepares an application of one or two operands for fixnum arithmetic and comparison. It looks at
// the value the operator's bucket has now and records that primitive in prim, so the plan is tied
// to that value. The evaluation kinds must already be filled in, because the operand form is
// derived from them, and args[0] is read as a bucket.
void scheme_settle_app_plan(Scheme_App_Rec *app) {
  if (!SCHEME_APP_HAS_PLAN(app)) return;
  Scheme_App_Plan *plan = SCHEME_APP_PLAN(app);
  const unsigned char *kinds = SCHEME_APP_EVAL_KINDS(app);
  int n = app->so.keyex;
  Scheme_Object *rator = (Scheme_Object *)((Scheme_Bucket *)app->args[0])->val;
  int op = 0;
  if (rator && !SCHEME_INTP(rator) && _SCHEME_TYPE(rator) == scheme_prim_type) op = SCHEME_PRIM_FIXNUM_OP(rator->keyex);
  plan->prim = op ? rator : scheme_no_plan_primitive;
  plan->op = (unsigned char)op;
  // The outcomes are a bit set over the result of comparing the first operand with the second: 1
  // for less, 2 for equal, 4 for greater. An operator that accepts several results has several
  // bits, so >= is 2 | 4 = 6; arithmetic has none.
  switch (op) {
    case SCHEME_FX_LT: plan->outcomes = 1; break;
    case SCHEME_FX_LE: plan->outcomes = 1 | 2; break;
    case SCHEME_FX_EQ: plan->outcomes = 2; break;
    case SCHEME_FX_GT: plan->outcomes = 4; break;
    case SCHEME_FX_GE: plan->outcomes = 2 | 4; break;
    default: plan->outcomes = 0;
  }
  plan->form = SCHEME_PLAN_NONE;
  plan->first = 0;
  plan->second = 0;
  /* positions from the node's top, above its n operand slots */
  int first = kinds[1] == SCHEME_EVAL_LOCAL ? SCHEME_LOCAL_POS(app->args[1]) - n : -1;
  if (first < 0 || first > 255) return;
  plan->first = (unsigned char)first;
  if (n == 1) {
    plan->form = SCHEME_PLAN_LOCAL;
  } else if (kinds[2] == SCHEME_EVAL_LOCAL) {
    plan->form = SCHEME_PLAN_LOCAL_LOCAL;
    plan->second = SCHEME_LOCAL_POS(app->args[2]) - n;
  } else if (kinds[2] == SCHEME_EVAL_CONSTANT) {
    intptr_t c = (intptr_t)app->args[2];
    plan->second = c;
    plan->form = (c & 1) ? SCHEME_PLAN_LOCAL_FIXNUM : SCHEME_PLAN_LOCAL_CONSTANT;
    /* a word plus (c - 1) adds c's value, minus it subtracts it; but not
       minus the least fixnum, whose negation leaves the range */
    if ((c & 1) && op == SCHEME_FX_ADD) {
      plan->form = SCHEME_PLAN_LOCAL_ADDEND;
      plan->second = c - 1;
    } else if ((c & 1) && op == SCHEME_FX_SUB && c - 1 != INTPTR_MIN) {
      plan->form = SCHEME_PLAN_LOCAL_ADDEND;
      plan->second = 1 - c;
    }
  }
}

// Linked nodes are allocated as stubborn, and the caller must end the change once operands, kinds
// and plan are stored. Compile-time nodes use ordinary memory. Both have the same size and layout,
// so the macros that find the kinds work on either.
static Scheme_App_Rec *alloc_app(int n, int stubborn) {
  size_t size = scheme_linked_app_size(n);
  Scheme_App_Rec *app = (Scheme_App_Rec *)(stubborn ? GC_alloc_stubborn(size) : GC_alloc(size));
  app->so.type = scheme_application_type;
  app->so.keyex = (short)n;
  return app;
}

// Primitives say by a flag that they may run at compile time. A closure may when link_lambda has
// found its body to be a constant, so that calling it cannot have an effect. The result is a flag
// bit and not 1, so test it only for being nonzero.
static int foldable_rator(Scheme_Object *rator) {
  if (SCHEME_INTP(rator)) return 0;
  short t = _SCHEME_TYPE(rator);
  if (t == scheme_prim_type || t == scheme_closed_prim_type) return rator->keyex & SCHEME_PRIM_IS_FOLDING;
  if (t == scheme_closure_type) return ((Scheme_Closure *)rator)->code->so.keyex & CLOS_FOLDABLE;
  return 0;
}

/* Applies a folding procedure to constants; 0 when it fails. */
static Scheme_Object *try_fold(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf save;
  // The state saved here is read again after a longjmp, and volatile keeps these locals out of
  // registers that the jump would restore to older contents.
  Scheme_Object **volatile save_rs = MZ_RUNSTACK, **volatile save_rs_start = MZ_RUNSTACK_START;
  volatile long save_ms = MZ_CONT_MARK_STACK, save_mp = MZ_CONT_MARK_POS;
  volatile long save_size = p->runstack_size;
  Scheme_Saved_Stack *volatile save_saved = p->runstack_saved;
  volatile unsigned char save_state = p->error_display_state;
  Scheme_Object *volatile v;
  scheme_jmpbuf_copy(&save, &p->error_buf);
  p->error_display_state = 5;
  // An error during the fold lands here and does not reach the user. The value stack and
  // continuation mark registers go back to what they were, since the failed call may have left
  // them deeper or on another stack segment. The null result makes scheme_make_application emit an
  // ordinary call, so the error shows up if and when that code runs.
  if (scheme_setjmp(&p->error_buf)) {
    p = scheme_current_thread;
    MZ_RUNSTACK = save_rs;
    MZ_RUNSTACK_START = save_rs_start;
    MZ_CONT_MARK_STACK = save_ms;
    MZ_CONT_MARK_POS = save_mp;
    p->runstack_size = save_size;
    p->runstack_saved = save_saved;
    p->runstack_start = save_rs_start;
    v = NULL;
  } else {
    v = scheme_eval_loop(rator, argc, argv, 1);
  }
  p = scheme_current_thread;
  p->error_display_state = save_state;
  // Needed on both paths: without it a later error would jump into this function after it had
  // returned.
  scheme_jmpbuf_copy(&p->error_buf, &save);
  p->cjs_jumping_to = NULL;
  return v;
}

// Takes a list of operator and operands, already compiled. If all are constants and the operator
// may be folded, the call is made now and its value replaces the application: (+ 1 2) becomes 3
// when + has been resolved to its constant primitive. Otherwise, or if the fold fails, a
// compile-time application node is built; the linker fills in kinds and plan later.
Scheme_Object *scheme_make_application(Scheme_Object *list) {
  int len = scheme_list_length(list);
  int n = len - 1;
  Scheme_Object **els = MALLOC_N(Scheme_Object *, len);
  int all_const = 1;
  for (int i = 0; i < len; i++, list = SCHEME_CDR(list)) {
    els[i] = SCHEME_CAR(list);
    if (!scheme_is_compiled_constant(els[i])) all_const = 0;
  }
  if (all_const && foldable_rator(els[0])) {
    // The call gets an argument array of its own, because els is still needed for the application
    // node when the fold fails.
    Scheme_Object **args = MALLOC_N(Scheme_Object *, n ? n : 1);
    memcpy(args, els + 1, n * sizeof(Scheme_Object *));
    Scheme_Object *v = try_fold(els[0], n, args);
    if (v) return v;
  }
  Scheme_App_Rec *app = alloc_app(n, 0);
  memcpy(app->args, els, len * sizeof(Scheme_Object *));
  return (Scheme_Object *)app;
}

/* --------------------------------------------------------- compiling */

typedef struct Compile_Park {
  Scheme_Object *form;
  Scheme_Comp_Env *env;
  Scheme_Compile_Info rec;
  int has_rec, depth, app_position;
} Compile_Park;

static Scheme_Object *compile_expand_expr(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec,
                                          int depth, int app_position);

static Scheme_Object *compile_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Compile_Park *park = (Compile_Park *)p->ku_extra[0];
  // The slot is emptied at once, so that a further overflow inside this call can use it for its
  // own park.
  p->ku_extra[0] = NULL;
  Scheme_Object *v =
      compile_expand_expr(park->form, park->env, park->has_rec ? &park->rec : NULL, 0, park->depth, park->app_position);
  /* keep the park reachable for the caller */
  scheme_current_thread->ku_extra[1] = (Scheme_Object *)park;
  return v ? v : scheme_null;
}

// Runs a macro's procedure on the unevaluated operands of the form. While it runs,
// during_expansion holds the compile-time frame, which is how local-expand-defmacro and its
// relative find the scope they work in. The earlier value is put back afterwards, because a macro
// may itself expand other macros.
static Scheme_Object *macro_expand_once(Scheme_Object *macro, Scheme_Object *form, Scheme_Comp_Env *env) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Comp_Env *save = p->during_expansion;
  p->during_expansion = env;
  Scheme_Object *r = scheme_apply_macro_to_list(SCHEME_MACRO_VAL(macro), form, SCHEME_CDR(form));
  scheme_current_thread->during_expansion = save;
  return r;
}

static Scheme_Object *id_macro_expand(Scheme_Object *macro, Scheme_Object *id, Scheme_Comp_Env *env) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Comp_Env *save = p->during_expansion;
  p->during_expansion = env;
  // An identifier macro receives the identifier itself as its single argument, as there are no
  // operands to pass.
  Scheme_Object *r = scheme_apply_macro_to_list(SCHEME_MACRO_VAL(macro), id, scheme_make_pair(id, scheme_null));
  scheme_current_thread->during_expansion = save;
  return r;
}

/* A global reference inside a unit body must name a built-in. */
static Scheme_Object *unit_builtin_check(Scheme_Object *sym, Scheme_Object *var, Scheme_Comp_Env *env, int flags) {
  if (!SCHEME_HAS_TYPE(var, scheme_variable_type)) return var;
  Scheme_Bucket *b = (Scheme_Bucket *)var;
  if (SCHEME_BUCKET_FLAGS(b) & GLOB_IS_HASH_PERCENT) return var;
  Scheme_Object *hp = scheme_make_hash_percent_name(SCHEME_SYM_VAL(sym), SCHEME_SYM_LEN(sym));
  Scheme_Bucket *b2 = scheme_bucket_from_table(env->genv->globals, (const char *)hp);
  if (b2 && (SCHEME_BUCKET_FLAGS(b2) & GLOB_IS_HASH_PERCENT)) {
    if ((flags & SCHEME_ELIM_CONST) && b2->val && (SCHEME_BUCKET_FLAGS(b2) & GLOB_IS_CONST))
      return (Scheme_Object *)b2->val;
    return (Scheme_Object *)b2;
  }
  BAD_SYNTAX("unit", NULL, sym, "used an unbound or non-primitive global");
}

// Unlike a direct type test it accepts null and fixnums, which lookups may give for undefined
// globals and constants.
static int is_type(Scheme_Object *o, short t) { return o && !SCHEME_INTP(o) && _SCHEME_TYPE(o) == t; }

// Compiles operator and operands from left to right, each with its own compile info, and joins
// them in scheme_make_application. The form must be a proper list, and its length is limited
// because operand counts are kept in a short.
static Scheme_Object *compile_application(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                          int drec) {
  int len = scheme_proper_list_length(form);
  if (len < 0) BAD_SYNTAX("application", NULL, form, NULL);
  if (len > SCHEME_MAX_CODE_COUNT) BAD_SYNTAX("application", NULL, form, TOO_LARGE);
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc(len * sizeof(Scheme_Compile_Info));
  scheme_init_compile_recs(rec, drec, recs, len);
  Scheme_Object *first = scheme_null, *last = NULL;
  int i = 0;
  for (Scheme_Object *l = form; !SCHEME_NULLP(l); l = SCHEME_CDR(l), i++) {
    // Operands are compiled with the application flag, so a variable in that place is marked as an
    // operand; the head is compiled without it and marked as used.
    Scheme_Object *c = compile_expand_expr(SCHEME_CAR(l), env, recs, i, 0, i > 0);
    Scheme_Object *pr = scheme_make_pair(c, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  scheme_merge_compile_recs(rec, drec, recs, len);
  // While any part is evaluated, the slots for the operands are already pushed. A form with 2
  // operands whose deepest part needs 4 words thus needs 4 + 2 = 6.
  rec[drec].max_let_depth += len - 1;
  return scheme_make_application(first);
}

/* Expands the head of a form until it is not a macro use. */
static Scheme_Object *partial_expand(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Object **head_val) {
  for (;;) {
    *head_val = NULL;
    if (!SCHEME_PAIRP(form) || !SCHEME_SYMBOLP(SCHEME_CAR(form))) return form;
    // The head will be looked up again when the form is compiled, so no use is marked here.
    Scheme_Object *v = scheme_lookup_binding(SCHEME_CAR(form), env,
                                             SCHEME_ENV_CONSTANTS_OK | SCHEME_DONT_MARK_USE | SCHEME_ELIM_CONST);
    if (is_type(v, scheme_macro_type)) {
      form = macro_expand_once(v, form, env);
      continue;
    }
    if (is_type(v, scheme_id_macro_type)) {
      // Only the head is replaced, and the loop then examines the new head, which may itself be a
      // macro or no longer a symbol.
      form = scheme_make_pair(id_macro_expand(v, SCHEME_CAR(form), env), SCHEME_CDR(form));
      continue;
    }
    *head_val = v;
    return form;
  }
}

// One walk serves both jobs. With rec it compiles and returns code; with a null rec it expands and
// returns a form. When expanding, depth is the number of macro steps still allowed: 0 leaves a
// macro use as it stands, and -1 expands without limit. Macro results go back to the label top and
// do not recurse, so long chains of macros do not use up the C stack.
static Scheme_Object *compile_expand_expr(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec,
                                          int depth, int app_position) {
  // Deeply nested source could exhaust the C stack, so the arguments are parked and the work goes
  // on in compile_k on a new stack.
  if (scheme_stack_too_deep()) {
    Compile_Park *park = MALLOC_ONE(Compile_Park);
    park->form = form;
    park->env = env;
    if (rec) {
      park->rec = rec[drec];
      park->has_rec = 1;
    }
    park->depth = depth;
    park->app_position = app_position;
    scheme_current_thread->ku_extra[0] = (Scheme_Object *)park;
    Scheme_Object *v = scheme_handle_stack_overflow(compile_k);
    // The continued call worked on the copy in the park, so its results, such as max_let_depth,
    // have to be copied back for the caller.
    if (rec) rec[drec] = park->rec;
    return v;
  }

  SCHEME_USE_FUEL(1);
  if (rec) rec[drec].max_let_depth = 0;

top:
  if (!SCHEME_PAIRP(form)) {
    if (rec && SCHEME_HAS_TYPE(form, scheme_closure_form_type)) {
      /* an extension's procedure code: a closure of it, like a lambda
         that captures nothing */
      Scheme_Closure_Compilation_Data *data = ((Scheme_Closure_Form *)form)->code;
      if (data && SCHEME_HAS_TYPE(data, scheme_unclosed_procedure_type) && !data->closure_size)
        return scheme_make_closure(data, 0);
      return form;
    }
    // Everything else that is neither a pair nor a symbol stands for itself.
    if (!SCHEME_SYMBOLP(form)) return form;
    int flags = SCHEME_ENV_CONSTANTS_OK;
    if (app_position) flags |= SCHEME_APP_POS;
    // Inside a unit the lookup must give the bucket and not the constant in it, because
    // unit_builtin_check reads the bucket's flags to tell built-ins from other globals.
    if (!(env->flags & SCHEME_UNIT_FRAME)) flags |= SCHEME_ELIM_CONST;
    if (rec && rec[drec].dont_mark_local_use) flags |= SCHEME_DONT_MARK_USE;
    Scheme_Object *var = scheme_lookup_binding(form, env, flags);
    if (is_type(var, scheme_id_macro_type)) {
      if (!rec) {
        // Each expansion of an identifier macro uses up one step. With depth 1 the count drops to
        // 0, the macro runs once and its result is returned as it is; with -1 the count is not
        // touched.
        if (depth == 0) return form;
        if (depth > 0) depth--;
      }
      form = id_macro_expand(var, form, env);
      if (!rec && depth == 0) return form;
      goto top;
    }
    if (rec) {
      // The lookup returns these values even for a plain reference. As code they would be
      // meaningless, so compiling one is an error, while the expander hands the symbol back.
      if (is_type(var, scheme_macro_type)) BAD_SYNTAX("compile", NULL, form, "illegal use of a macro name");
      if (is_type(var, scheme_syntax_compiler_type))
        BAD_SYNTAX("compile", NULL, form, "illegal use of a syntactic form name");
      if (is_type(var, scheme_exp_time_type))
        BAD_SYNTAX("compile", NULL, form, "illegal use of an expansion-time value name");
      if (env->flags & SCHEME_UNIT_FRAME) var = unit_builtin_check(form, var, env, flags);
      return var;
    }
    return form;
  }

  Scheme_Object *head = SCHEME_CAR(form);
  if (!SCHEME_SYMBOLP(head)) {
    if (!rec) return scheme_expand_list(form, env, depth);
    // A directly applied lambda such as ((lambda (x y) b) 1 2) is rewritten to (#%let ((x 1) (y
    // 2)) b), which binds the values without making a closure. The head is expanded first, so that
    // a macro that yields a lambda is recognised too.
    if (SCHEME_PAIRP(head) && SCHEME_SYMBOLP(SCHEME_CAR(head))) {
      Scheme_Object *hv;
      head = partial_expand(head, env, &hv);
      // The expanded head goes back into the form whether or not the rewrite applies, so that its
      // macros do not run a second time in compile_application.
      form = scheme_make_pair(head, SCHEME_CDR(form));
      if (hv == scheme_lambda_syntax && SCHEME_PAIRP(SCHEME_CDR(head))) {
        Scheme_Object *params = SCHEME_CADR(head);
        int np = scheme_proper_list_length(params);
        int na = scheme_proper_list_length(SCHEME_CDR(form));
        // The rewrite needs a proper parameter list, as many arguments as parameters, and a body.
        // In all other cases the form is compiled as an ordinary application of the lambda.
        if (np >= 0 && np == na && SCHEME_PAIRP(SCHEME_CDDR(head))) {
          Scheme_Object *bindings = scheme_null, *last = NULL;
          Scheme_Object *args = SCHEME_CDR(form);
          for (Scheme_Object *l = params; !SCHEME_NULLP(l); l = SCHEME_CDR(l), args = SCHEME_CDR(args)) {
            scheme_check_identifier("lambda", SCHEME_CAR(l), NULL, env, head);
            Scheme_Object *b = scheme_make_pair(SCHEME_CAR(l), scheme_make_pair(SCHEME_CAR(args), scheme_null));
            Scheme_Object *pr = scheme_make_pair(b, scheme_null);
            if (last)
              SCHEME_CDR(last) = pr;
            else
              bindings = pr;
            last = pr;
          }
          // The head is the #% name, so a local variable called let around the form does not
          // capture it.
          form = scheme_make_pair(let_symbol, scheme_make_pair(bindings, SCHEME_CDDR(head)));
          goto top;
        }
      }
    }
    return compile_application(form, env, rec, drec);
  }

  {
    int flags = SCHEME_ENV_CONSTANTS_OK | SCHEME_APP_POS;
    if (!(env->flags & SCHEME_UNIT_FRAME)) flags |= SCHEME_ELIM_CONST;
    if (rec && rec[drec].dont_mark_local_use) flags |= SCHEME_DONT_MARK_USE;
    // Expansion produces no code, and marks left by it would make an enclosing lambda capture
    // variables without need.
    if (!rec) flags |= SCHEME_DONT_MARK_USE;
    Scheme_Object *var = scheme_lookup_binding(head, env, flags);

    if (is_type(var, scheme_macro_type)) {
      if (!rec && depth == 0) return form;
      form = macro_expand_once(var, form, env);
      if (!rec) {
        // A positive depth is counted down after each macro step and expansion stops at 0. A
        // negative depth does not take part in the count, so full expansion goes on.
        if (depth > 0 && --depth == 0) return form;
      }
      goto top;
    }
    if (is_type(var, scheme_id_macro_type)) {
      if (!rec && depth == 0) return form;
      form = scheme_make_pair(id_macro_expand(var, head, env), SCHEME_CDR(form));
      if (!rec) {
        if (depth > 0 && --depth == 0) return form;
      }
      goto top;
    }
    if (is_type(var, scheme_syntax_compiler_type)) {
      Scheme_Syntax *s = (Scheme_Syntax *)var;
      // A syntactic form takes over completely: its own compiler or expander receives the whole
      // form, along with the scope, and its result is the result here.
      if (rec) return s->compiler(form, env, rec, drec);
      return s->expander(form, env, depth);
    }
    if (is_type(var, scheme_exp_time_type))
      BAD_SYNTAX("compile", NULL, form, "illegal use of an expansion-time value name");
    if (!rec) return scheme_expand_list(form, env, depth);
    if (SCHEME_NULLP(SCHEME_CDR(form))) {
      Scheme_Object *val = var;
      if (is_type(var, scheme_variable_type)) val = (Scheme_Object *)((Scheme_Bucket *)var)->val;
      // A call of the void primitive without arguments becomes the void constant. The variable may
      // have been resolved to its value or to its bucket, so both are looked through.
      if (val && val == scheme_void_prim) return scheme_void;
    }
    return compile_application(form, env, rec, drec);
  }
}

Scheme_Object *scheme_compile_expr(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  return compile_expand_expr(form, env, rec, drec, 0, 0);
}

Scheme_Object *scheme_expand_expr(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  return compile_expand_expr(form, env, NULL, 0, depth, 0);
}

// Compiles the forms from left to right and returns the list of their code in the same order. The
// parent's max_let_depth becomes the largest of the parts, as they run one after another. An empty
// list gives an empty list and a depth of 0.
Scheme_Object *scheme_compile_list(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int len = scheme_proper_list_length(forms);
  if (len < 0) len = 0;
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc((len ? len : 1) * sizeof(Scheme_Compile_Info));
  scheme_init_compile_recs(rec, drec, recs, len);
  Scheme_Object *first = scheme_null, *last = NULL;
  int i = 0;
  for (Scheme_Object *l = forms; SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++) {
    Scheme_Object *c = scheme_compile_expr(SCHEME_CAR(l), env, recs, i);
    Scheme_Object *pr = scheme_make_pair(c, scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  scheme_merge_compile_recs(rec, drec, recs, len);
  return first;
}

// Each element gets the full depth, so with a depth of 1 every element may take one macro step.
Scheme_Object *scheme_expand_list(Scheme_Object *forms, Scheme_Comp_Env *env, int depth) {
  if (scheme_proper_list_length(forms) < 0) BAD_SYNTAX("expand", NULL, forms, "bad syntax (illegal use of `.')");
  Scheme_Object *first = scheme_null, *last = NULL;
  for (Scheme_Object *l = forms; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    Scheme_Object *pr = scheme_make_pair(scheme_expand_expr(SCHEME_CAR(l), env, depth), scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  return first;
}

Scheme_Object *scheme_compile_sequence(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  return scheme_make_sequence_compilation(scheme_compile_list(forms, env, rec, drec), 1);
}

/* ------------------------------------------------------------ bodies */

static Scheme_Object *compile_expand_body(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Compile_Info *rec,
                                          int drec, int depth) {
  if (SCHEME_NULLP(forms)) return scheme_null;
  // Kept for error messages, as forms is replaced by spliced and expanded versions along the way.
  Scheme_Object *orig = scheme_make_pair(begin_symbol, forms);

  for (;;) {
    Scheme_Object *first = SCHEME_CAR(forms);
    Scheme_Object *hv;
    first = partial_expand(first, env, &hv);
    if (hv == scheme_begin_syntax) {
      Scheme_Object *contents = SCHEME_CDR(first);
      if (scheme_proper_list_length(contents) < 0) BAD_SYNTAX("begin", NULL, first, "bad syntax (illegal use of `.')");
      // The contents of a begin are spliced in front of the remaining forms and the loop starts
      // over, so definitions inside it count as definitions of the body.
      forms = scheme_append_lists(contents, SCHEME_CDR(forms));
      if (SCHEME_NULLP(forms)) BAD_SYNTAX("begin", NULL, first, "bad syntax (empty form)");
      continue;
    }
    if (hv == scheme_define_values_syntax) {
      // Gathers the run of definitions at the start into one letrec-values: (define-values (a) 1)
      // (define-values (b) a) e becomes (#%letrec-values (((a) 1) ((b) a)) e). The definitions can
      // thus refer to each other, and the first form that is not a definition starts the body.
      Scheme_Object *clauses = scheme_null, *last = NULL;
      Scheme_Object *rest = scheme_make_pair(first, SCHEME_CDR(forms)); /* already expanded */
      for (;;) {
        Scheme_Object *f = SCHEME_CAR(rest);
        Scheme_Object *fhv;
        f = partial_expand(f, env, &fhv);
        if (fhv == scheme_begin_syntax) {
          Scheme_Object *contents = SCHEME_CDR(f);
          if (scheme_proper_list_length(contents) < 0) BAD_SYNTAX("begin", NULL, f, "bad syntax (illegal use of `.')");
          rest = scheme_append_lists(contents, SCHEME_CDR(rest));
          if (SCHEME_NULLP(rest)) break;
          continue;
        }
        if (fhv != scheme_define_values_syntax) {
          /* the expanded form, so that its macros do not run twice */
          rest = scheme_make_pair(f, SCHEME_CDR(rest));
          break;
        }
        // What follows the define-values keyword, names and expression, already has the shape of a
        // letrec-values clause.
        Scheme_Object *clause = SCHEME_CDR(f);
        if (scheme_proper_list_length(clause) < 0)
          BAD_SYNTAX("define-values (internal)", NULL, f, "bad syntax (illegal use of `.')");
        /* a clause of the wrong length is reported by letrec-values */
        Scheme_Object *names = SCHEME_PAIRP(clause) ? SCHEME_CAR(clause) : scheme_null;
        for (Scheme_Object *l = names; !SCHEME_NULLP(l); l = SCHEME_CDR(l)) {
          if (!SCHEME_PAIRP(l) || !SCHEME_SYMBOLP(SCHEME_CAR(l)))
            BAD_SYNTAX("define-values (internal)", SCHEME_PAIRP(l) ? SCHEME_CAR(l) : l, f,
                       "name must be an identifier");
        }
        if (SCHEME_PAIRP(names)) {
          Scheme_Object *v =
              scheme_lookup_binding(SCHEME_CAR(names), env, SCHEME_ENV_CONSTANTS_OK | SCHEME_DONT_MARK_USE);
          if (is_type(v, scheme_macro_type) || is_type(v, scheme_syntax_compiler_type))
            BAD_SYNTAX("define-values (in unit or internal)", SCHEME_CAR(names), f,
                       "unit/internal binding cannot shadow syntax or macro names");
        }
        Scheme_Object *pr = scheme_make_pair(clause, scheme_null);
        if (last)
          SCHEME_CDR(last) = pr;
        else
          clauses = pr;
        last = pr;
        rest = SCHEME_CDR(rest);
        if (SCHEME_NULLP(rest)) break;
      }
      // The definitions used up all forms, so nothing is left to give the body a value.
      if (SCHEME_NULLP(rest))
        BAD_SYNTAX("begin (possibly implicit)", NULL, orig, "no expression after a sequence of internal definitions");
      Scheme_Object *letrec = scheme_make_pair(letrec_values_symbol, scheme_make_pair(clauses, rest));
      Scheme_Object *c = compile_expand_expr(letrec, env, rec, drec, depth, 0);
      return scheme_make_pair(c, scheme_null);
    }
    if (hv == scheme_define_macro_syntax || hv == scheme_define_id_macro_syntax ||
        hv == scheme_define_expansion_time_syntax) {
      const char *who = (hv == scheme_define_macro_syntax)      ? "define-macro (internal)"
                        : (hv == scheme_define_id_macro_syntax) ? "define-id-macro (internal)"
                                                                : "define-non-value (internal)";
      // A macro definition turns into the matching let form around everything after it: (let-macro
      // name expr rest ...). The later forms, further definitions among them, are then compiled in
      // the scope of the macro.
      Scheme_Object *parts = SCHEME_CDR(first);
      if (scheme_proper_list_length(parts) != 2) BAD_SYNTAX(who, NULL, first, NULL);
      if (SCHEME_NULLP(SCHEME_CDR(forms)))
        BAD_SYNTAX("begin (possibly implicit)", NULL, orig, "no expression after a macro or expansion-time definition");
      Scheme_Object *kw = (hv == scheme_define_macro_syntax)      ? let_macro_symbol
                          : (hv == scheme_define_id_macro_syntax) ? let_id_macro_symbol
                                                                  : let_exp_time_symbol;
      Scheme_Object *lm =
          scheme_make_pair(kw, scheme_make_pair(SCHEME_CAR(parts),
                                                scheme_make_pair(SCHEME_CADR(parts), SCHEME_CDR(forms))));
      Scheme_Object *c = compile_expand_expr(lm, env, rec, drec, depth, 0);
      return scheme_make_pair(c, scheme_null);
    }
    // The expanded first form replaces the written one, so compiling it does not run its macros
    // again.
    forms = scheme_make_pair(first, SCHEME_CDR(forms));
    break;
  }

  // No definition leads the body. The first form and the rest are compiled as plain expressions
  // with separate infos, and a definition further on is no longer collected into a letrec-values.
  if (rec) {
    Scheme_Compile_Info recs[2];
    scheme_init_compile_recs(rec, drec, recs, 2);
    Scheme_Object *a = scheme_compile_expr(SCHEME_CAR(forms), env, recs, 0);
    Scheme_Object *rest = SCHEME_CDR(forms);
    Scheme_Object *b = SCHEME_NULLP(rest) ? scheme_null : scheme_compile_list(rest, env, recs, 1);
    scheme_merge_compile_recs(rec, drec, recs, 2);
    return scheme_make_pair(a, b);
  }
  Scheme_Object *a = scheme_expand_expr(SCHEME_CAR(forms), env, depth);
  return scheme_make_pair(a, scheme_expand_list(SCHEME_CDR(forms), env, depth));
}

Scheme_Object *scheme_compile_body(Scheme_Object *forms, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  return compile_expand_body(forms, env, rec, drec, 0);
}

Scheme_Object *scheme_expand_body(Scheme_Object *forms, Scheme_Comp_Env *env, int depth) {
  return compile_expand_body(forms, env, NULL, 0, depth);
}

/* ------------------------------------------------------------ lambda */

Scheme_Object *scheme_compile_lambda(Scheme_Object *form, Scheme_Object *params, Scheme_Object *body,
                                     Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  int n = 0, rest = 0;
  Scheme_Object *l;
  for (l = params; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) n++;
  // A tail that is not null is the rest parameter. It counts as one more parameter and is flagged,
  // so (a . b) has n = 2 with rest set.
  if (!SCHEME_NULLP(l)) {
    n++;
    rest = 1;
  }
  Scheme_Comp_Env *frame = scheme_new_frame_for_names(params, env, SCHEME_LAMBDA_FRAME);
  if (SCHEME_NULLP(body)) BAD_SYNTAX("lambda", NULL, form, "bad syntax (empty body)");

  Scheme_Compile_Info lam;
  scheme_init_lambda_rec(rec, drec, &lam, 0);
  // The inferred name is for this procedure, so it is taken out of the caller's info before
  // anything else can use it.
  Scheme_Object *name = rec[drec].value_name;
  scheme_clear_value_name(rec, drec);

  Scheme_Object *code = scheme_make_sequence_compilation(scheme_compile_body(body, frame, &lam, 0), 1);

  Closure_Semi *semi = (Closure_Semi *)GC_alloc(sizeof(Closure_Semi));
  semi->so.type = scheme_compiled_unclosed_procedure_type;
  semi->so.keyex = rest ? CLOS_HAS_REST : 0;
  semi->num_params = (short)n;
  semi->param_flags = MALLOC_N_ATOMIC(int, n ? n : 1);
  for (int i = 0; i < n; i++) semi->param_flags[i] = frame->binding_flags[i];
  int cs;
  scheme_frame_captures(frame, &semi->closure_map, &cs);
  semi->closure_size = (short)cs;
  semi->code = code;
  semi->name = name;
  // For example, 2 parameters, 1 captured value and a body that needs 3 words make 6. The limit
  // checked below matters because link_lambda stores this number in a short.
  semi->max_let_depth = n + lam.max_let_depth + cs;
  if (semi->max_let_depth > SCHEME_MAX_CODE_COUNT) BAD_SYNTAX("lambda", NULL, form, TOO_LARGE);
  // The body runs in its own frame, so creating the closure takes no stack words from the
  // surrounding code.
  rec[drec].max_let_depth = 0;
  return (Scheme_Object *)semi;
}

// With a nonzero flag any lambda qualifies; with 0 it must capture at least one variable.
int scheme_is_capturing_lambda(Scheme_Object *code, int flag) {
  if (!is_type(code, scheme_compiled_unclosed_procedure_type)) return 0;
  return flag || ((Closure_Semi *)code)->closure_size > 0;
}

/* Boxes an argument slot, then runs the body. */
Scheme_Object *scheme_box_arg_execute(Scheme_Object *data) {
  int pos = (int)SCHEME_INT_VAL(SCHEME_CAR(data));
  // The value moves into a cell that takes its slot. Closures created later copy the cell and not
  // the value, so an assignment on either side is seen by both. This has to happen before the body
  // runs, since the body's references were linked to look inside the cell.
  MZ_RUNSTACK[pos] = scheme_make_value_cell(MZ_RUNSTACK[pos]);
  return scheme_tail_eval(SCHEME_CDR(data));
}

// A lambda that captures nothing gives the same closure each time, so link_lambda makes it once
// and the code holds it as a constant; no closure is allocated at run time.
static Scheme_Object *make_closure_constant(Scheme_Closure_Compilation_Data *data) {
  Scheme_Closure *c = (Scheme_Closure *)GC_alloc(sizeof(Scheme_Closure));
  c->so.type = scheme_closure_type;
  c->so.keyex = 1;
  c->code = data;
  return (Scheme_Object *)c;
}

// Builds the link info for code that runs in a frame of its own. The captured values come first,
// in slots 0 to cs - 1. *map_out receives the places in the surrounding frame from which the
// closure copies them when it is created. The caller adds the mappings for its own bindings, for
// which capacity is left.
Scheme_Link_Info *scheme_link_closure_frame(Scheme_Link_Info *outer, const short *captures, int cs, int bindings,
                                            int size, short **map_out) {
  short *map = (short *)GC_alloc_ptrfree((cs ? cs : 1) * sizeof(short));
  int *cflags = (int *)GC_alloc_ptrfree((cs ? cs : 1) * sizeof(int));
  // The flags travel with the position: if the variable is boxed outside, the closure captures the
  // cell, and references inside must unbox it too.
  for (int i = 0; i < cs; i++) map[i] = (short)scheme_link_info_lookup(outer, captures[i], &cflags[i]);
  Scheme_Link_Info *li = scheme_link_info_new(NULL, size + cs, bindings, bindings + cs);
  // Marked terminal, because the code cannot reach beyond its own frame; a variable that was not
  // captured then raises an internal error and does not link to a wrong slot.
  li->terminal = 1;
  // Inside the lambda its own bindings are counted first, so outer positions move up by their
  // number. With 2 parameters and a captured outer position 3, the body knows the variable as 5
  // and finds it in slot 0.
  for (int i = 0; i < cs; i++) scheme_link_info_add_mapping(li, bindings + captures[i], i, cflags[i]);
  *map_out = map;
  return li;
}

/* ------------------------------------------------- dead frame slots */

/* A branch arm that leaves a procedure's frame in place while it runs (a
   call whose operands are evaluated first) starts by clearing the slots of
   that frame it never reads, so that values only the other arm needed are
   not kept alive meanwhile. Nothing else reads a frame slot: code runs in
   its own frame, and closures, continuations and cells copy what they
   keep. Frames of more than 64 slots are left as they are. */
#define DEAD_SLOT_FRAME_MAX 64

/* Marks in *used the slots of a frame of fs words, at depth d below it,
   that code reads or writes; false when the code holds a node it does not
   know, which may reach any slot. */
static bool note_frame_slots(Scheme_Object *code, int d, int fs, unsigned long long *used) {
  if (SCHEME_INTP(code) || _SCHEME_TYPE(code) >= scheme_resurrected_type) return true;
  auto mark = [&](int pos) {
    // Positions count from the top of the stack, so the d words pushed since the frame began are
    // taken off. With d = 2, position 3 is slot 1 of the frame, while position 1 lies in the
    // pushed words and is ignored.
    int k = pos - d;
    if (k >= 0 && k < fs) *used |= 1ULL << k;
  };
  switch (_SCHEME_TYPE(code)) {
    case scheme_variable_type: return true;
    case scheme_local_type:
    case scheme_local_unbox_type: mark(SCHEME_LOCAL_POS(code)); return true;
    case scheme_application_type: {
      Scheme_App_Rec *app = (Scheme_App_Rec *)code;
      int n = app->so.keyex;
      // The n operand slots are pushed before the operator and the operands are evaluated, so all
      // of them are examined n words deeper.
      for (int i = 0; i <= n; i++)
        if (!note_frame_slots(app->args[i], d + n, fs, used)) return false;
      return true;
    }
    case scheme_sequence_type: {
      Scheme_Sequence *seq = (Scheme_Sequence *)code;
      for (int i = 0; i < seq->so.keyex; i++)
        if (!note_frame_slots(seq->array[i], d, fs, used)) return false;
      return true;
    }
    case scheme_branch_type: {
      Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)code;
      return note_frame_slots(b->test, d, fs, used) && note_frame_slots(b->tbranch, d, fs, used) &&
             note_frame_slots(b->fbranch, d, fs, used);
    }
    case scheme_unclosed_procedure_type: {
      Scheme_Closure_Compilation_Data *data = (Scheme_Closure_Compilation_Data *)code;
      // Only the creation of the closure touches this frame, by copying the captured slots; its
      // body runs in another frame and is not searched.
      for (int i = 0; i < data->closure_size; i++) mark(data->closure_map[i]);
      return true;
    }
    case scheme_let_value_type: {
      Scheme_Let_Value *lv = (Scheme_Let_Value *)code;
      // A let-value stores into slots that exist already, so the depth stays the same for its
      // value and body, and its targets count as used.
      for (int i = 0; i < lv->so.keyex; i++) mark(lv->position + i);
      return note_frame_slots(lv->value, d, fs, used) && note_frame_slots(lv->body, d, fs, used);
    }
    case scheme_let_void_type: {
      Scheme_Let_Void *lv = (Scheme_Let_Void *)code;
      return note_frame_slots(lv->body, d + lv->so.keyex, fs, used);
    }
    case scheme_letrec_type: {
      Scheme_Letrec *lr = (Scheme_Letrec *)code;
      for (int i = 0; i < lr->so.keyex; i++)
        if (!note_frame_slots(lr->procs[i], d, fs, used)) return false;
      return note_frame_slots(lr->body, d, fs, used);
    }
    case scheme_let_one_type: {
      Scheme_Let_One *lo = (Scheme_Let_One *)code;
      // The new slot is pushed before the value is computed, so value and body both lie one word
      // deeper.
      return note_frame_slots(lo->value, d + 1, fs, used) && note_frame_slots(lo->body, d + 1, fs, used);
    }
    case scheme_with_cont_mark_type: {
      Scheme_With_Continuation_Mark *w = (Scheme_With_Continuation_Mark *)code;
      return note_frame_slots(w->key, d, fs, used) && note_frame_slots(w->val, d, fs, used) &&
             note_frame_slots(w->body, d, fs, used);
    }
    default: return false;
  }
}

/* Whether evaluating code can run other code while the frame stays: an
   application with an operand that is not a constant or a variable. */
static bool calls_before_leaving(Scheme_Object *code) {
  if (!SCHEME_HAS_TYPE(code, scheme_application_type)) return false;
  Scheme_App_Rec *app = (Scheme_App_Rec *)code;
  // The kinds are filled in by the linker, so this works on linked code only. The operator at
  // index 0 is examined along with the operands.
  unsigned char *kinds = SCHEME_APP_EVAL_KINDS(app);
  for (int i = 0; i <= app->so.keyex; i++)
    if (SCHEME_EVAL_KIND_EVALUATES(kinds[i])) return true;
  return false;
}

static Scheme_Object *clear_dead_slots(Scheme_Object *body, int fs, int lo, int mark);

/* The slots from lo up; the let-values that clear them are of kind mark
   (0, or SCHEME_LET_CLEARS for those the written form leaves out). */
static Scheme_Object *clear_dead_slots_in_arm(Scheme_Object *arm, int fs, int lo, int mark) {
  // An arm that is itself a branch does no clearing at its head; each of its own arms is treated
  // separately and can clear more.
  if (SCHEME_HAS_TYPE(arm, scheme_branch_type)) return clear_dead_slots(arm, fs, lo, mark);
  if (!calls_before_leaving(arm)) return arm;
  unsigned long long used = 0;
  if (!note_frame_slots(arm, 0, fs, &used)) return arm;
  // Wraps the arm in one let-value for each unread slot, storing the fixnum 0, which keeps nothing
  // alive. In a frame of 3 words with lo = 1 and an arm that reads slot 1, only slot 2 is cleared:
  // slot 0 lies below lo and is left alone.
  for (int k = fs; k-- > lo;) {
    if (used & (1ULL << k)) continue;
    arm = scheme_make_let_value(1, k, mark, scheme_make_integer(0), arm);
  }
  return arm;
}

/* The body of a procedure whose frame is fs words, with the arms of the
   branches in its tail position clearing what they do not read. */
static Scheme_Object *clear_dead_slots(Scheme_Object *body, int fs, int lo, int mark) {
  if (fs <= 0 || fs > DEAD_SLOT_FRAME_MAX || !SCHEME_HAS_TYPE(body, scheme_branch_type)) return body;
  Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)body;
  Scheme_Object *t = clear_dead_slots_in_arm(b->tbranch, fs, lo, mark);
  Scheme_Object *f = clear_dead_slots_in_arm(b->fbranch, fs, lo, mark);
  // The same node comes back when nothing changed, which saves a copy and lets written_body detect
  // by address that there is nothing to rebuild.
  if (t == b->tbranch && f == b->fbranch) return body;
  return scheme_make_branch(b->test, t, f);
}

/* The body before clear_dead_slots with SCHEME_LET_CLEARS. */
static Scheme_Object *unclear_dead_slots(Scheme_Object *body) {
  if (!SCHEME_HAS_TYPE(body, scheme_branch_type)) return body;
  Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)body;
  Scheme_Object *arm[2] = {b->tbranch, b->fbranch};
  for (Scheme_Object *&a : arm) {
    // Only let-values marked SCHEME_LET_CLEARS are peeled off; those that belong to the program
    // have another mark and stay in place.
    while (SCHEME_HAS_TYPE(a, scheme_let_value_type) && ((Scheme_Let_Value *)a)->autobox == SCHEME_LET_CLEARS)
      a = ((Scheme_Let_Value *)a)->body;
    a = unclear_dead_slots(a);
  }
  if (arm[0] == b->tbranch && arm[1] == b->fbranch) return body;
  return scheme_make_branch(b->test, arm[0], arm[1]);
}

// The clearing done for running code begins above the captured slots. Here it is removed and done
// again from slot 0 with an ordinary mark, so that captured slots are cleared as well. Both steps
// work on a branch, so the function first descends through the nodes that box parameters, and
// rebuilds them only if the code beneath changed.
static Scheme_Object *written_body(Scheme_Object *body, int fs) {
  /* under the boxing of parameters */
  if (SCHEME_HAS_TYPE(body, scheme_syntax_type) && ((Scheme_Syntax_Node *)body)->f == (void *)scheme_box_arg_execute) {
    Scheme_Object *box = ((Scheme_Syntax_Node *)body)->data;
    Scheme_Object *inner = written_body(SCHEME_CDR(box), fs);
    if (inner == SCHEME_CDR(box)) return body;
    return scheme_make_syntax_compiled(scheme_box_arg_execute, scheme_make_pair(SCHEME_CAR(box), inner));
  }
  return clear_dead_slots(unclear_dead_slots(body), fs, 0, 0);
}

/* A running closure keeps its captured values itself (the loop holds it),
   so its body does not clear their slots; its written form clears them as
   it always has. */
Scheme_Object *scheme_written_procedure_body(Scheme_Closure_Compilation_Data *data) {
  return written_body(data->code, data->closure_size + data->num_params);
}

/* Marks the applications in tail position of a procedure's body that have
   its n parameters, whose operator may be the running closure itself (see
   SCHEME_APP_SELF_CALL); `depth` counts the words pushed above the frame of cs
   captured values and n parameters, and `restore` is set once the path
   has a node that may store into the slots of captured values. */
static void mark_self_calls(Scheme_Object *code, int n, int cs, int depth, bool restore) {
  // Follows the tail position down in a loop; only the first arm of a branch needs recursion.
  // Tests, operands and the earlier elements of a sequence are not in tail position and are passed
  // over. A node not handled below, such as a begin0, ends the search.
  for (;;) {
    if (SCHEME_INTP(code)) return;
    switch (_SCHEME_TYPE(code)) {
      case scheme_application_type: {
        Scheme_App_Rec *app = (Scheme_App_Rec *)code;
        int k = SCHEME_APP_EVAL_KINDS(app)[0];
        // The operator has to be a variable, global or local, since another kind of expression
        // cannot be told to be the running closure by looking at a slot or bucket. The operand
        // count must be exactly n.
        if (app->so.keyex == n && k >= SCHEME_EVAL_GLOBAL && k <= SCHEME_EVAL_LOCAL_UNBOX)
          SCHEME_APP_SELF_CALL(app) = restore ? SCHEME_SELF_CALL_RESTORE : SCHEME_SELF_CALL;
        return;
      }
      case scheme_branch_type:
        mark_self_calls(((Scheme_Branch_Rec *)code)->tbranch, n, cs, depth, restore);
        code = ((Scheme_Branch_Rec *)code)->fbranch;
        break;
      case scheme_sequence_type: {
        Scheme_Sequence *seq = (Scheme_Sequence *)code;
        code = seq->array[seq->so.keyex - 1];
        break;
      }
      case scheme_let_value_type: {
        Scheme_Let_Value *lv = (Scheme_Let_Value *)code;
        /* into a cell, or into slots of its own */
        if (!lv->autobox && lv->position < depth + cs && lv->position + lv->so.keyex > depth) restore = true;
        code = lv->body;
        break;
      }
      case scheme_let_void_type:
        depth += code->keyex;
        code = ((Scheme_Let_Void *)code)->body;
        break;
      case scheme_let_one_type:
        depth += 1;
        code = ((Scheme_Let_One *)code)->body;
        break;
      case scheme_letrec_type:
        /* its closures go to the slots at the top */
        if (code->keyex > depth && cs) restore = true;
        code = ((Scheme_Letrec *)code)->body;
        break;
      case scheme_with_cont_mark_type: code = ((Scheme_With_Continuation_Mark *)code)->body; break;
      default: return;
    }
  }
}

// Produces the run-time procedure data. The frame holds the captured values in slots 0 to cs - 1
// and the parameters from cs on. The order of steps matters: clearing and the marking of self
// calls both look at the bare body, and must come before the boxing nodes are wrapped around it.
static Scheme_Object *link_lambda(Closure_Semi *semi, Scheme_Link_Info *info) {
  int n = semi->num_params, cs = semi->closure_size;
  short *map;
  Scheme_Link_Info *li = scheme_link_closure_frame(info, semi->closure_map, cs, n, n, &map);
  for (int i = 0; i < n; i++)
    scheme_link_info_add_mapping(li, i, cs + i, (semi->param_flags[i] & SCHEME_BINDING_BOXED) ? SCHEME_INFO_BOXED : 0);

  Scheme_Object *body = clear_dead_slots(scheme_link_expr(semi->code, li), cs + n, cs, SCHEME_LET_CLEARS);
  // Procedures with a rest parameter are left out, because their arguments have to be gathered
  // into a list on each call.
  if (!(semi->so.keyex & CLOS_HAS_REST)) mark_self_calls(body, n, cs, 0, false);
  // Each assigned parameter gets a node that replaces its slot by a cell before the body runs.
  // Wrapping from the last to the first puts the lowest parameter outermost, so it is boxed first.
  for (int i = n; i-- > 0;)
    if (semi->param_flags[i] & SCHEME_BINDING_BOXED)
      body = scheme_make_syntax_compiled(scheme_box_arg_execute, scheme_make_pair(scheme_make_integer(cs + i), body));

  Scheme_Closure_Compilation_Data *data =
      (Scheme_Closure_Compilation_Data *)GC_alloc_stubborn(sizeof(Scheme_Closure_Compilation_Data));
  data->so.type = scheme_unclosed_procedure_type;
  data->so.keyex = semi->so.keyex & CLOS_HAS_REST;
  // A body that is already a value makes the procedure foldable: foldable_rator then lets a call
  // with constant arguments be replaced by that value.
  if (SCHEME_INTP(body) || _SCHEME_TYPE(body) >= scheme_prim_type) data->so.keyex |= CLOS_FOLDABLE;
  data->num_params = (short)n;
  data->max_let_depth = (short)semi->max_let_depth;
  data->closure_size = (short)cs;
  data->closure_map = map;
  data->code = body;
  data->name = semi->name;
  GC_end_stubborn_change(data);
  if (!cs) return make_closure_constant(data);
  return (Scheme_Object *)data;
}

/* -------------------------------------------------------------- linking */

Scheme_Link_Info *scheme_link_info_new(Scheme_Link_Info *next, int size, int ct_count, int capacity) {
  Scheme_Link_Info *li = MALLOC_ONE(Scheme_Link_Info);
  li->size = size;
  li->ct_count = ct_count;
  li->next = next;
  li->capacity = capacity;
  if (capacity) {
    li->old_pos = MALLOC_N_ATOMIC(short, capacity);
    li->new_pos = MALLOC_N_ATOMIC(short, capacity);
    li->flags = MALLOC_N_ATOMIC(int, capacity);
  }
  return li;
}

void scheme_link_info_add_mapping(Scheme_Link_Info *info, int oldp, int newp, int flags) {
  if (info->count >= info->capacity) scheme_raise_error("internal error: add_mapping: too many: %d", info->count);
  info->old_pos[info->count] = (short)oldp;
  info->new_pos[info->count] = (short)newp;
  info->flags[info->count] = flags;
  info->count++;
}

// Walks outwards until a frame maps the position. On leaving a frame, its compile-time bindings
// are taken off the position and its run-time words are added to the offset. For example, inside
// the 2 operand slots of an application (size 2, ct_count 0), a variable that the next frame maps
// from 1 to 4 is found at 2 + 4 = 6.
int scheme_link_info_lookup(Scheme_Link_Info *info, int pos, int *flags) {
  int orig = pos, offset = 0;
  while (info) {
    for (int j = 0; j < info->count; j++)
      if (info->old_pos[j] == pos) {
        if (flags) *flags = info->flags[j];
        return offset + info->new_pos[j];
      }
    if (info->terminal) break;
    pos -= info->ct_count;
    offset += info->size;
    info = info->next;
  }
  scheme_raise_error("internal error: scheme_link_info_lookup: variable %d not found", orig);
}

// Classifies linked code so that the evaluator can fetch simple operands directly. Constants and
// variables have kinds of their own. An application with a global operator and 1 to 3 operands is
// plain, and its kind also tells how deep such applications nest; all other code is general.
int scheme_eval_kind_of(Scheme_Object *v) {
  if (SCHEME_INTP(v)) return SCHEME_EVAL_CONSTANT;
  short t = _SCHEME_TYPE(v);
  if (t == scheme_variable_type) return SCHEME_EVAL_GLOBAL;
  if (t == scheme_local_type) return SCHEME_EVAL_LOCAL;
  if (t == scheme_local_unbox_type) return SCHEME_EVAL_LOCAL_UNBOX;
  if (t >= scheme_resurrected_type) return SCHEME_EVAL_CONSTANT;
  if (t == scheme_application_type) {
    Scheme_App_Rec *app = (Scheme_App_Rec *)v;
    int n = app->so.keyex;
    unsigned char *kinds = SCHEME_APP_EVAL_KINDS(app);
    if (n < 1 || n > 3 || kinds[0] != SCHEME_EVAL_GLOBAL) return SCHEME_EVAL_GENERAL;
    int kind = SCHEME_EVAL_PLAIN_APP;
    for (int i = 1; i <= n; i++) {
      // The kind is one above the deepest plain operand: with variables as operands it is
      // SCHEME_EVAL_PLAIN_APP, around such an application it is one more. Once the levels set by
      // SCHEME_EVAL_APP_DEPTH are used up, a further one makes the whole general.
      if (kinds[i] >= SCHEME_EVAL_PLAIN_APP && kinds[i] < SCHEME_EVAL_PLAIN_APP + SCHEME_EVAL_APP_DEPTH - 1) {
        if (kinds[i] + 1 > kind) kind = kinds[i] + 1;
      } else if (SCHEME_EVAL_KIND_EVALUATES(kinds[i])) {
        return SCHEME_EVAL_GENERAL;
      }
    }
    return kind;
  }
  return SCHEME_EVAL_GENERAL;
}

Scheme_Object *scheme_link_list(Scheme_Object *list, Scheme_Link_Info *info) {
  Scheme_Object *first = scheme_null, *last = NULL;
  for (; SCHEME_PAIRP(list); list = SCHEME_CDR(list)) {
    Scheme_Object *pr = scheme_make_pair(scheme_link_expr(SCHEME_CAR(list), info), scheme_null);
    if (last)
      SCHEME_CDR(last) = pr;
    else
      first = pr;
    last = pr;
  }
  return first;
}

/* A let-value whose body does nothing (a local set!) takes the elements
   after it as its body, so that they run without a nested evaluation. Built
   from the end, so that long bodies do not recurse. */
static Scheme_Object *linked_sequence(Scheme_Object **els, int n) {
  Scheme_Object *result = NULL;
  int hi = n;
  // Starts at the next to last element, as the last has nothing after it to take in. The extra
  // round at -1 groups whatever remains at the front and returns.
  for (int i = n - 2; i >= -1; i--) {
    if (i >= 0 &&
        !(SCHEME_HAS_TYPE(els[i], scheme_let_value_type) && scheme_omittable_expr(((Scheme_Let_Value *)els[i])->body)))
      continue;
    int count = hi - (i + 1) + (result ? 1 : 0);
    Scheme_Object *group;
    if (count == 1) {
      group = result ? result : els[i + 1];
    } else {
      Scheme_Object **g = MALLOC_N(Scheme_Object *, count);
      memcpy(g, els + i + 1, (hi - (i + 1)) * sizeof(Scheme_Object *));
      if (result) g[count - 1] = result;
      group = make_sequence_node(scheme_sequence_type, g, count);
    }
    if (i < 0) return group;
    // The new body goes into a copy, so that the linked node in els stays as it was for anyone
    // else who holds it.
    Scheme_Let_Value *lv = MALLOC_ONE(Scheme_Let_Value);
    *lv = *(Scheme_Let_Value *)els[i];
    lv->body = group;
    result = (Scheme_Object *)lv;
    hi = i;
  }
  return result;
}

// Turns compile-time code into code with run-time stack positions. It builds new nodes and leaves
// the compile-time ones alone. Node types that need a change have a case here; buckets, quoted
// literals and other constants are returned as they are.
Scheme_Object *scheme_link_expr(Scheme_Object *code, Scheme_Link_Info *info) {
  if (SCHEME_INTP(code)) return code;
  switch (_SCHEME_TYPE(code)) {
    case scheme_local_type: {
      int flags = 0;
      int pos = scheme_link_info_lookup(info, SCHEME_LOCAL_POS(code), &flags);
      // A boxed variable becomes a reference of the unboxing type, so whether a slot holds a cell
      // is settled here and not at run time.
      return scheme_make_local((flags & SCHEME_INFO_BOXED) ? scheme_local_unbox_type : scheme_local_type, pos);
    }
    case scheme_application_type: {
      Scheme_App_Rec *app = (Scheme_App_Rec *)code;
      int n = app->so.keyex;
      // The operand slots are pushed before the parts are evaluated, so everything inside lies n
      // words further from its variables. No compile-time names belong to these slots, hence a
      // ct_count of 0.
      Scheme_Link_Info *li = scheme_link_info_new(info, n, 0, 0);
      Scheme_App_Rec *na = alloc_app(n, 1);
      unsigned char *kinds = SCHEME_APP_EVAL_KINDS(na);
      for (int i = 0; i <= n; i++) {
        na->args[i] = scheme_link_expr(app->args[i], li);
        // The kind is that of the linked part, as linking may change it, for example from a plain
        // to an unboxing reference.
        kinds[i] = (unsigned char)scheme_eval_kind_of(na->args[i]);
      }
      // Must come after the loop, because the plan is derived from the linked arguments and their
      // kinds, and before the node is declared unchanging.
      scheme_settle_app_plan(na);
      GC_end_stubborn_change(na);
      return (Scheme_Object *)na;
    }
    case scheme_sequence_type:
    case scheme_begin0_sequence_type: {
      Scheme_Sequence *s = (Scheme_Sequence *)code;
      int n = s->so.keyex;
      Scheme_Object **els = MALLOC_N(Scheme_Object *, n);
      for (int i = 0; i < n; i++) els[i] = scheme_link_expr(s->array[i], info);
      if (s->so.type == scheme_sequence_type) return linked_sequence(els, n);
      return make_sequence_node(scheme_begin0_sequence_type, els, n);
    }
    case scheme_branch_type: {
      Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)code;
      // Building the branch through scheme_make_branch tests the condition again, so an arm also
      // disappears when linking has turned the test into a constant.
      return scheme_make_branch(scheme_link_expr(b->test, info), scheme_link_expr(b->tbranch, info),
                                scheme_link_expr(b->fbranch, info));
    }
    case scheme_with_cont_mark_type: {
      Scheme_With_Continuation_Mark *w = (Scheme_With_Continuation_Mark *)code;
      Scheme_With_Continuation_Mark *nw =
          (Scheme_With_Continuation_Mark *)GC_alloc_stubborn(sizeof(Scheme_With_Continuation_Mark));
      nw->so.type = scheme_with_cont_mark_type;
      nw->key = scheme_link_expr(w->key, info);
      nw->val = scheme_link_expr(w->val, info);
      nw->body = scheme_link_expr(w->body, info);
      GC_end_stubborn_change(nw);
      return (Scheme_Object *)nw;
    }
    case scheme_compiled_unclosed_procedure_type: return link_lambda((Closure_Semi *)code, info);
    case scheme_compiled_let_void_type: return scheme_link_let_void(code, info);
    case scheme_compiled_syntax_type: {
      Scheme_Syntax_Node *n = (Scheme_Syntax_Node *)code;
      // The node brings its own linker, so syntactic forms can be linked without a case here.
      return ((Scheme_Syntax_Linker)n->f)(n->data, info);
    }
    default: return code;
  }
}

/* ------------------------------------------------------ compile entry */

static Scheme_Object *compile_k_top(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *form = p->ku_p1;
  Scheme_Env *genv = (Scheme_Env *)p->ku_p2;
  p->ku_p1 = NULL;
  p->ku_p2 = NULL;
  Scheme_Compile_Info rec;
  rec.is_top = 1;
  rec.dont_mark_local_use = 0;
  rec.max_let_depth = 0;
  rec.value_name = NULL;
  Scheme_Object *code = scheme_compile_expr(form, genv->init, &rec, 0);
  // The depth is stored in the short keyex of the result, so it is checked before linking starts.
  if (rec.max_let_depth > SCHEME_MAX_CODE_COUNT) BAD_SYNTAX("compile", NULL, form, TOO_LARGE);
  // At the top there is no frame, so the link info is empty; a local that reached it without a
  // mapping would raise an internal error.
  code = scheme_link_expr(code, scheme_link_info_new(NULL, 0, 0, 0));
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
  top->so.type = scheme_compilation_top_type;
  top->so.keyex = (short)rec.max_let_depth;
  top->code = code;
  return (Scheme_Object *)top;
}

Scheme_Object *scheme_compile(Scheme_Object *form, Scheme_Env *env, int writeable) {
  (void)writeable;
  // Code that is already compiled comes back unchanged, so compiling twice does no harm.
  if (SCHEME_HAS_TYPE(form, scheme_compilation_top_type)) return form;
  Scheme_Thread *p = scheme_current_thread;
  p->ku_p1 = form;
  p->ku_p2 = (Scheme_Object **)env;
  return scheme_top_level_run(compile_k_top, 0);
}

static Scheme_Object *expand_k(void) {
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *form = p->ku_p1;
  Scheme_Comp_Env *env = (Scheme_Comp_Env *)p->ku_p2;
  int depth = (int)p->ku_i1;
  p->ku_p1 = NULL;
  p->ku_p2 = NULL;
  return scheme_expand_expr(form, env, depth);
}

// Despite its name it expands to any depth: scheme_expand passes -1 for full expansion and
// scheme_expand_once passes 1. The arguments go through the thread's slots to expand_k, which
// picks them up at once.
Scheme_Object *scheme_expand_once_expr(Scheme_Object *form, Scheme_Comp_Env *env, int depth, int barrier) {
  Scheme_Thread *p = scheme_current_thread;
  p->ku_p1 = form;
  p->ku_p2 = (Scheme_Object **)env;
  p->ku_i1 = depth;
  return scheme_top_level_run(expand_k, barrier);
}

Scheme_Object *scheme_expand(Scheme_Object *form, Scheme_Env *env) {
  return scheme_expand_once_expr(form, env->init, -1, 0);
}

Scheme_Object *scheme_expand_once(Scheme_Object *form, Scheme_Env *env) {
  return scheme_expand_once_expr(form, env->init, 1, 0);
}

/* ---------------------------------------------------------- primitives */

static Scheme_Object *compile_prim(int argc, Scheme_Object **argv) {
  return scheme_compile(argv[0], scheme_current_namespace(), 0);
}

static Scheme_Object *compiled_p(int argc, Scheme_Object **argv) {
  return scheme_bool(SCHEME_HAS_TYPE(argv[0], scheme_compilation_top_type));
}

static Scheme_Object *expand_prim(int argc, Scheme_Object **argv) {
  return scheme_expand(argv[0], scheme_current_namespace());
}

static Scheme_Object *expand_once_prim(int argc, Scheme_Object **argv) {
  return scheme_expand_once(argv[0], scheme_current_namespace());
}

// Gives the scope of the macro use being expanded, which exists only while a macro's procedure
// runs; at other times an exception is raised. An optional list of symbols is put in front as an
// extra frame, so these names count as local variables and hide macros and syntax of the same name
// during the expansion.
static Scheme_Comp_Env *expansion_env(const char *who, int argc, Scheme_Object **argv) {
  Scheme_Comp_Env *env = scheme_current_thread->during_expansion;
  if (!env) scheme_raise_exn(MZEXN_MISC, "%s: illegal at run-time", who);
  if (argc > 1) {
    Scheme_Object *l = argv[1];
    int n = scheme_proper_list_length(l);
    // A negative length means that the argument is not a proper list, which is reported in the
    // same way as an element that is not a symbol.
    int ok = n >= 0;
    for (Scheme_Object *x = l; ok && SCHEME_PAIRP(x); x = SCHEME_CDR(x))
      if (!SCHEME_SYMBOLP(SCHEME_CAR(x))) ok = 0;
    if (!ok) scheme_raise_wrong_type(who, "list of symbols", 1, argc, argv);
    if (n > 0) env = scheme_new_frame_for_names(l, env, 0);
  }
  return env;
}

static Scheme_Object *local_expand_prim(int argc, Scheme_Object **argv) {
  Scheme_Comp_Env *env = expansion_env("local-expand-defmacro", argc, argv);
  return scheme_expand_expr(argv[0], env, -1);
}

// Expands only the head of the form, as the compiler does for bodies, and returns two values: the
// form, and the symbol #%begin or #%define-values if it is one of these, else false. The head's
// binding is compared and not its name, so a renamed or macro-made definition is recognised.
static Scheme_Object *local_expand_body_prim(int argc, Scheme_Object **argv) {
  Scheme_Comp_Env *env = expansion_env("local-expand-body-expression", argc, argv);
  Scheme_Object *hv;
  Scheme_Object *form = partial_expand(argv[0], env, &hv);
  Scheme_Object *kind = scheme_false;
  if (hv == scheme_begin_syntax)
    kind = scheme_intern_symbol("#%begin");
  else if (hv == scheme_define_values_syntax)
    kind = scheme_intern_symbol("#%define-values");
  Scheme_Object **a = MALLOC_N(Scheme_Object *, 2);
  a[0] = form;
  a[1] = kind;
  return scheme_return_values(a, 2);
}

// Returns the argument if it already names a built-in, otherwise the name from
// scheme_make_hash_percent_name if that one does, otherwise false. In both cases the bucket must
// have a value and the GLOB_IS_HASH_PERCENT flag.
static Scheme_Object *built_in_name(int argc, Scheme_Object **argv) {
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type("built-in-name", "symbol", 0, argc, argv);
  Scheme_Env *env = scheme_current_namespace();
  Scheme_Bucket *b = scheme_bucket_from_table(env->globals, (const char *)argv[0]);
  if (b && b->val && (SCHEME_BUCKET_FLAGS(b) & GLOB_IS_HASH_PERCENT)) return argv[0];
  Scheme_Object *hp = scheme_make_hash_percent_name(SCHEME_SYM_VAL(argv[0]), SCHEME_SYM_LEN(argv[0]));
  b = scheme_bucket_from_table(env->globals, (const char *)hp);
  if (b && b->val && (SCHEME_BUCKET_FLAGS(b) & GLOB_IS_HASH_PERCENT)) return hp;
  return scheme_false;
}

static Scheme_Object *allow_set_undefined(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("compile-allow-set!-undefined", scheme_make_integer(MZCONFIG_ALLOW_SET_UNDEFINED),
                                  argc, argv, -1, NULL, NULL, 1);
}

static Scheme_Object *allow_cond_fallthrough(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("compile-auto-cond-else", scheme_make_integer(MZCONFIG_COND_AUTO_ELSE), argc, argv,
                                  -1, NULL, NULL, 1);
}

// Each entry gives a name, its function and the least and greatest number of arguments. The
// folding flag on compiled-expression? lets scheme_make_application run it at compile time when
// its argument is a constant.
static const Scheme_Primitive_Def compile_prims[] = {
    {"compile", compile_prim, 1, 1},
    {"compiled-expression?", compiled_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"expand-defmacro", expand_prim, 1, 1},
    {"expand-defmacro-once", expand_once_prim, 1, 1},
    {"local-expand-defmacro", local_expand_prim, 1, 2},
    SCHEME_RESULTS_DEF("local-expand-body-expression", local_expand_body_prim, 1, 2, 2),
    {"built-in-name", built_in_name, 1, 1},
    SCHEME_PARAMETER_DEF("compile-allow-cond-fallthrough", allow_cond_fallthrough, MZCONFIG_COND_AUTO_ELSE),
    SCHEME_PARAMETER_DEF("compile-allow-set!-undefined", allow_set_undefined, MZCONFIG_ALLOW_SET_UNDEFINED),
};

void scheme_init_compile(Scheme_Env *env) {
  // The shared nodes and symbols are set up on the first call only, while the primitives are added
  // to each environment passed in. init_shared_locals fills entry [0][0], which makes later calls
  // skip this block.
  if (!scheme_local[0][0]) {
    init_shared_locals();
    REGISTER_SO(lambda_symbol);
    REGISTER_SO(let_symbol);
    REGISTER_SO(letrec_values_symbol);
    REGISTER_SO(let_macro_symbol);
    REGISTER_SO(let_id_macro_symbol);
    REGISTER_SO(let_exp_time_symbol);
    REGISTER_SO(begin_symbol);
    lambda_symbol = scheme_intern_symbol("#%lambda");
    let_symbol = scheme_intern_symbol("#%let");
    letrec_values_symbol = scheme_intern_symbol("#%letrec-values");
    let_macro_symbol = scheme_intern_symbol("#%let-macro");
    let_id_macro_symbol = scheme_intern_symbol("#%let-id-macro");
    let_exp_time_symbol = scheme_intern_symbol("#%let-expansion-time");
    begin_symbol = scheme_intern_symbol("begin");
  }
  scheme_add_primitives(compile_prims, env);
}
