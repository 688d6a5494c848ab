/* Marshal forms of code nodes. A writer turns a node into a list whose code
   slots are compact (data literals wrapped as quote nodes); a reader checks
   the list it is given, copies what it keeps (the outermost cells are the
   reader's reusable block) and rebuilds the node, or returns 0 for a
   malformed form. */
#include <string.h>

#include "scheme_value.h"
#include "core/marshal.h"
#include "core/code_check.h"
#include "core/compile.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/procedure.h"
#include "core/syntax.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"
#include "data/symbol.h"
#include "io/compiled_code.h"

namespace {

// Turns compiled code nodes into list forms and back, with one writer and one reader per node
// type. Writers pass the code slots that may hold literals through Q, while numbers, flags and
// procedures go in as they are. Readers check lengths, ranges and element types before they build
// a node, and return nullptr for a malformed form; only an unknown syntax tag raises an exception.
// Counts are held to MAX_SHORT because nodes keep them in the short field keyex.
// scheme_install_compiled_forms interns the tags and registers the pairs, and must run before
// syntax forms are written or read.
#define MAX_SHORT 32767

// Interned once at installation, so tags can be compared by pointer. A non-null unknown_symbol
// also marks that the tags are set up.
Scheme_Object *unknown_symbol, *void_tag_symbol;

/* Tags whose data the reader checks, so that a damaged record cannot make
   an executor walk the wrong shape. */
enum Data_Shape {
  SHAPE_ANY,
  SHAPE_DEFINE,   /* (code bucket ...) */
  SHAPE_SET,      /* (bucket code flag) */
  SHAPE_MACRO,    /* (code . bucket) */
  SHAPE_CASE,     /* case-lambda code */
  SHAPE_BEGIN0,   /* begin0 sequence */
  SHAPE_POS_CODE, /* (position . code) */
  SHAPE_STRUCT    /* structure definition */
};

// sym stays null until installation interns tag; data_ok compares against sym and not against the
// text.
struct Tag_Shape {
  const char *tag;
  Data_Shape shape;
  Scheme_Object *sym;
};

// Not const, because installation fills in the symbols. A tag that is not listed here has its data
// accepted unchecked.
Tag_Shape tag_shapes[] = {
    {"d", SHAPE_DEFINE, nullptr}, {"!", SHAPE_SET, nullptr},       {"dm", SHAPE_MACRO, nullptr},
    {"di", SHAPE_MACRO, nullptr}, {"dn", SHAPE_MACRO, nullptr},    {"cl", SHAPE_CASE, nullptr},
    {"0", SHAPE_BEGIN0, nullptr}, {"be", SHAPE_POS_CODE, nullptr}, {"b", SHAPE_POS_CODE, nullptr},
    {"k", SHAPE_STRUCT, nullptr},
};

// Used on slots that hold code, so that a data literal there is stored as a quote node and cannot
// be mistaken for code.
inline Scheme_Object *Q(Scheme_Object *v) { return scheme_quote_compound_literal(v); }
inline Scheme_Object *cons(Scheme_Object *a, Scheme_Object *d) { return scheme_make_pair(a, d); }
inline bool is_bucket(Scheme_Object *o) { return o && SCHEME_HAS_TYPE(o, scheme_variable_type); }
// Both bounds are included. The type test comes first because the value may be read only from a
// fixnum. With 0..32767, 32768 is refused, which would turn negative when stored in a short.
inline bool fixnum_in(Scheme_Object *o, long lo, long hi) {
  return SCHEME_INTP(o) && SCHEME_INT_VAL(o) >= lo && SCHEME_INT_VAL(o) <= hi;
}

/* The first n elements of a list into items and the rest into *rest; false
   when the list has fewer than n pairs. */
bool take(Scheme_Object *l, int n, Scheme_Object **items, Scheme_Object **rest) {
  for (int i = 0; i < n; i++) {
    if (!SCHEME_PAIRP(l)) return false;
    items[i] = SCHEME_CAR(l);
    l = SCHEME_CDR(l);
  }
  // The rest need not be a list: for (key val . body) with n = 2 it is the body itself. Callers
  // that want an exact length must test it for null.
  if (rest) *rest = l;
  return true;
}

// exn:read has one field after message and marks, so the port goes before the format; exn:misc has
// none, so the format comes first. tag is passed only for a message with a directive that uses it.
[[noreturn]] void raise_syntax_read(const char *msg, Scheme_Object *tag) {
  Scheme_Object *port = scheme_current_thread->compiled_read_port;
  if (port) {
    if (tag) scheme_raise_exn(MZEXN_READ, port, msg, tag);
    scheme_raise_exn(MZEXN_READ, port, msg);
  }
  if (tag) scheme_raise_exn(MZEXN_MISC, msg, tag);
  scheme_raise_exn(MZEXN_MISC, msg);
}

/* ------------------------------------------------------- syntax nodes */

/* (tag . data): the first offset elements of data are code, the rest a
   quoted literal. */
Scheme_Object *write_syntax(Scheme_Object *obj) {
  Scheme_Syntax_Node *n = (Scheme_Syntax_Node *)obj;
  int offset = 0;
  // Sets offset to the number of leading data elements that are code.
  Scheme_Object *tag = scheme_find_syntax_name((Scheme_Syntax_Executer)n->f, &offset);
  // The node is still written, but read_syntax raises an error when it meets this tag.
  if (!tag) tag = unknown_symbol;
  Scheme_Object *data = n->data;
  Scheme_Object *head = scheme_null, *last = nullptr;
  // Appends through last so that the order is kept. With offset 1, data (c x y) becomes (tag c .
  // tail), where the tail is the literal (x y) passed through Q.
  for (int i = 0; i < offset && SCHEME_PAIRP(data); i++, data = SCHEME_CDR(data)) {
    Scheme_Object *c = cons(Q(SCHEME_CAR(data)), scheme_null);
    if (last)
      SCHEME_CDR(last) = c;
    else
      head = c;
    last = c;
  }
  // A null tail stays bare, so data made up only of code is written as a proper list.
  Scheme_Object *tail = SCHEME_NULLP(data) ? scheme_null : Q(data);
  // When no code cells were made, the whole data is the tail and the form is (tag . literal).
  if (last)
    SCHEME_CDR(last) = tail;
  else
    head = tail;
  return cons(tag, head);
}

// Checks only the outer shape an executor relies on, not the code inside.
bool data_ok(Scheme_Object *tag, Scheme_Object *data) {
  for (const Tag_Shape &s : tag_shapes) {
    if (s.sym != tag) continue;
    Scheme_Object *items[3], *rest;
    switch (s.shape) {
      case SHAPE_DEFINE:
        // A negative length means an improper list, which is refused before the elements are
        // looked at.
        if (!SCHEME_PAIRP(data) || scheme_proper_list_length(SCHEME_CDR(data)) < 0) return false;
        for (Scheme_Object *l = SCHEME_CDR(data); SCHEME_PAIRP(l); l = SCHEME_CDR(l))
          if (!is_bucket(SCHEME_CAR(l))) return false;
        return true;
      // Exactly three elements, the first a bucket; the other two are not checked.
      case SHAPE_SET: return take(data, 3, items, &rest) && SCHEME_NULLP(rest) && is_bucket(items[0]);
      // The bucket is the cdr itself, not a second list element.
      case SHAPE_MACRO: return SCHEME_PAIRP(data) && is_bucket(SCHEME_CDR(data));
      case SHAPE_CASE: return SCHEME_HAS_TYPE(data, scheme_case_lambda_sequence_type);
      // begin0 returns the value of its first expression, so an empty sequence is refused.
      case SHAPE_BEGIN0: return SCHEME_HAS_TYPE(data, scheme_begin0_sequence_type) && data->keyex > 0;
      case SHAPE_POS_CODE: return SCHEME_PAIRP(data) && fixnum_in(SCHEME_CAR(data), 0, MAX_SHORT);
      case SHAPE_STRUCT: return SCHEME_HAS_TYPE(data, scheme_struct_info_type);
      default: return true;
    }
  }
  return true;
}

// Finds the executor for the tag, copies the list cells, checks the copy and builds the node from
// it.
Scheme_Object *read_syntax(Scheme_Object *form) {
  if (!SCHEME_PAIRP(form) || !SCHEME_SYMBOLP(SCHEME_CAR(form))) return nullptr;
  Scheme_Object *tag = SCHEME_CAR(form);
  // This tag stands for the void value itself and not for a syntax node.
  if (tag == void_tag_symbol) return scheme_void;
  if (tag == unknown_symbol) raise_syntax_read("unknown (at write time) compiled syntax", nullptr);
  Scheme_Syntax_Executer f = scheme_find_syntax_executor(tag);
  if (!f) raise_syntax_read("unknown compiled syntax: %S", tag);
  int offset = 0;
  // Called only for offset, the count of leading code elements; the returned name is not needed.
  scheme_find_syntax_name(f, &offset);
  /* the cells before the literal tail are the reader's; a list of buckets
     is copied whole, in case it was not written as a literal */
  Scheme_Object *data = SCHEME_CDR(form);
  int n = scheme_proper_list_length(data);
  // A proper list (a b c) has all 3 cells copied. For a dotted (a . literal) the length is
  // negative, so only the offset leading cells are copied and the tail is shared.
  data = scheme_copy_list_cells(data, (n >= 0 && n <= MAX_SHORT) ? n : offset);
  if (!data_ok(tag, data)) return nullptr;
  return scheme_make_syntax_compiled(f, data);
}

/* -------------------------------------------------------- applications */

Scheme_Object *write_application(Scheme_Object *obj) {
  Scheme_App_Rec *app = (Scheme_App_Rec *)obj;
  Scheme_Object *l = scheme_null;
  // args holds the operator and keyex operands, hence the + 1. For (f a b) keyex is 2 and i runs
  // 2, 1, 0; building from the back gives the list in order.
  for (int i = app->so.keyex + 1; i-- > 0;) l = cons(Q(app->args[i]), l);
  return l;
}

/* Made as the compiler makes it (folding constant applications), then
   given its evaluation kinds as the linker does. */
Scheme_Object *read_application(Scheme_Object *form) {
  int len = scheme_proper_list_length(form);
  // An application needs at least an operator. The limit keeps the operand count, len - 1, within
  // a short.
  if (len < 1 || len > MAX_SHORT) return nullptr;
  // A call of void without operands is replaced by its value.
  if (len == 1 && SCHEME_CAR(form) == scheme_void_prim) return scheme_void;
  Scheme_Object *v = scheme_make_application(form);
  // Folding may have produced something other than an application, which is returned as it is.
  if (!SCHEME_HAS_TYPE(v, scheme_application_type)) return v;
  Scheme_App_Rec *app = (Scheme_App_Rec *)v;
  int n = app->so.keyex;
  // The linked form has its own size because it carries one evaluation kind for each of the n + 1
  // entries besides the pointers.
  Scheme_App_Rec *linked = (Scheme_App_Rec *)GC_alloc_stubborn(scheme_linked_app_size(n));
  linked->so.type = scheme_application_type;
  linked->so.keyex = (short)n;
  unsigned char *kinds = SCHEME_APP_EVAL_KINDS(linked);
  for (int i = 0; i <= n; i++) {
    linked->args[i] = app->args[i];
    kinds[i] = (unsigned char)scheme_eval_kind_of(app->args[i]);
  }
  // Needs the arguments and kinds in place, and must come before the next line, which promises the
  // collector that the object will not change any more.
  scheme_settle_app_plan(linked);
  GC_end_stubborn_change(linked);
  return (Scheme_Object *)linked;
}

/* ------------------------------------------------- sequences, branches */

Scheme_Object *write_sequence(Scheme_Object *obj) {
  // Serves both sequence and begin0 nodes, which share this layout; the type under which the form
  // is stored picks the reader.
  Scheme_Sequence *s = (Scheme_Sequence *)obj;
  Scheme_Object *l = scheme_null;
  for (int i = s->so.keyex; i-- > 0;) l = cons(Q(s->array[i]), l);
  return l;
}

Scheme_Object *read_sequence(Scheme_Object *form) {
  if (scheme_proper_list_length(form) < 1) return nullptr;
  return scheme_make_sequence_compilation(form, 1);
}

// Differs from read_sequence only in the -1, which asks for a begin0 sequence instead of a plain
// one.
Scheme_Object *read_begin0(Scheme_Object *form) {
  if (scheme_proper_list_length(form) < 1) return nullptr;
  return scheme_make_sequence_compilation(form, -1);
}

Scheme_Object *write_branch(Scheme_Object *obj) {
  Scheme_Branch_Rec *b = (Scheme_Branch_Rec *)obj;
  return cons(Q(b->test), cons(Q(b->tbranch), cons(Q(b->fbranch), scheme_null)));
}

Scheme_Object *read_branch(Scheme_Object *form) {
  Scheme_Object *items[3], *rest;
  // Exactly three elements; a missing or an extra one makes the form malformed.
  if (!take(form, 3, items, &rest) || !SCHEME_NULLP(rest)) return nullptr;
  return scheme_make_branch(items[0], items[1], items[2]);
}

Scheme_Object *write_wcm(Scheme_Object *obj) {
  Scheme_With_Continuation_Mark *w = (Scheme_With_Continuation_Mark *)obj;
  // The body is the tail of the list and not a third element, so the reader takes two items and
  // uses whatever is left.
  return cons(Q(w->key), cons(Q(w->val), Q(w->body)));
}

Scheme_Object *read_wcm(Scheme_Object *form) {
  Scheme_Object *items[2], *body;
  if (!take(form, 2, items, &body)) return nullptr;
  Scheme_With_Continuation_Mark *w =
      (Scheme_With_Continuation_Mark *)GC_alloc_stubborn(sizeof(Scheme_With_Continuation_Mark));
  w->so.type = scheme_with_cont_mark_type;
  w->so.keyex = 0;
  w->key = items[0];
  w->val = items[1];
  w->body = body;
  // The fields must all be set before this call, since a stubborn object may not be changed
  // afterwards.
  GC_end_stubborn_change(w);
  return (Scheme_Object *)w;
}

/* ------------------------------------------------------------ let forms */

/* 8: (count position boxes value . body) */
Scheme_Object *write_let_value(Scheme_Object *obj) {
  Scheme_Let_Value *lv = (Scheme_Let_Value *)obj;
  return cons(scheme_make_integer(lv->so.keyex),
              cons(scheme_make_integer(lv->position),
                   cons(lv->autobox ? scheme_true : scheme_false, cons(Q(lv->value), Q(lv->body)))));
}

Scheme_Object *read_let_value(Scheme_Object *form) {
  Scheme_Object *items[4], *body;
  if (!take(form, 4, items, &body)) return nullptr;
  // The ranges are checked before the narrowing casts below, and the flag must be exactly true or
  // false, not just any true value.
  if (!fixnum_in(items[0], 0, MAX_SHORT) || !fixnum_in(items[1], 0, MAX_SHORT) ||
      !(items[2] == scheme_true || items[2] == scheme_false))
    return nullptr;
  return scheme_make_let_value((int)SCHEME_INT_VAL(items[0]), (int)SCHEME_INT_VAL(items[1]),
                               SCHEME_TRUEP(items[2]) ? 1 : 0, items[3], body);
}

/* 9: (count boxes . body) */
Scheme_Object *write_let_void(Scheme_Object *obj) {
  Scheme_Let_Void *lv = (Scheme_Let_Void *)obj;
  return cons(scheme_make_integer(lv->so.keyex), cons(lv->autobox ? scheme_true : scheme_false, Q(lv->body)));
}

Scheme_Object *read_let_void(Scheme_Object *form) {
  Scheme_Object *items[2], *body;
  if (!take(form, 2, items, &body)) return nullptr;
  // The count is checked here because it is cast to a short when stored.
  if (!fixnum_in(items[0], 0, MAX_SHORT) || !(items[1] == scheme_true || items[1] == scheme_false)) return nullptr;
  Scheme_Let_Void *lv = (Scheme_Let_Void *)GC_alloc(sizeof(Scheme_Let_Void));
  lv->so.type = scheme_let_void_type;
  lv->so.keyex = (short)SCHEME_INT_VAL(items[0]);
  lv->autobox = SCHEME_TRUEP(items[1]) ? 1 : 0;
  lv->body = body;
  return (Scheme_Object *)lv;
}

/* 10: (count body procedure ...) */
Scheme_Object *write_letrec(Scheme_Object *obj) {
  Scheme_Letrec *lr = (Scheme_Letrec *)obj;
  Scheme_Object *l = scheme_null;
  // Not passed through Q: these are procedure nodes, and the reader accepts no other type here.
  for (int i = lr->so.keyex; i-- > 0;) l = cons(lr->procs[i], l);
  return cons(scheme_make_integer(lr->so.keyex), cons(Q(lr->body), l));
}

Scheme_Object *read_letrec(Scheme_Object *form) {
  Scheme_Object *items[2], *procs;
  if (!take(form, 2, items, &procs) || !SCHEME_INTP(items[0])) return nullptr;
  long n = SCHEME_INT_VAL(items[0]);
  // The stated count must match the list, so a count of 2 with three procedures is refused. An
  // improper list has a negative length and never equals n.
  if (n < 0 || n > MAX_SHORT || scheme_proper_list_length(procs) != n) return nullptr;
  Scheme_Letrec *lr = (Scheme_Letrec *)GC_alloc(sizeof(Scheme_Letrec));
  lr->so.type = scheme_letrec_type;
  lr->so.keyex = (short)n;
  // Asks for at least one slot, so that an empty letrec does not request zero bytes.
  lr->procs = MALLOC_N(Scheme_Object *, n ? n : 1);
  for (long i = 0; i < n; i++, procs = SCHEME_CDR(procs)) {
    Scheme_Object *p = SCHEME_CAR(procs);
    /* the evaluator closes each one over the frame */
    if (!SCHEME_HAS_TYPE(p, scheme_unclosed_procedure_type)) return nullptr;
    lr->procs[i] = p;
  }
  lr->body = items[1];
  return (Scheme_Object *)lr;
}

/* 11: (value . body); the evaluation kind follows from the value */
Scheme_Object *write_let_one(Scheme_Object *obj) {
  Scheme_Let_One *lo = (Scheme_Let_One *)obj;
  return cons(Q(lo->value), Q(lo->body));
}

Scheme_Object *read_let_one(Scheme_Object *form) {
  if (!SCHEME_PAIRP(form)) return nullptr;
  Scheme_Let_One *lo = (Scheme_Let_One *)GC_alloc(sizeof(Scheme_Let_One));
  lo->so.type = scheme_let_one_type;
  lo->value = SCHEME_CAR(form);
  // In this node keyex holds the evaluation kind of the value, not a count. It is worked out again
  // from the value, so the form does not carry it.
  lo->so.keyex = (short)scheme_eval_kind_of(lo->value);
  lo->body = SCHEME_CDR(form);
  return (Scheme_Object *)lo;
}

/* ------------------------------------------ top level and case-lambda */

/* 74: (max-let-depth . code) */
Scheme_Object *write_top(Scheme_Object *obj) {
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)obj;
  // The cast keeps the written depth from being negative: a stored -25536 is written as 40000.
  return cons(scheme_make_integer((unsigned short)top->so.keyex), Q(top->code));
}

Scheme_Object *read_top(Scheme_Object *form) {
  if (!SCHEME_PAIRP(form) || !fixnum_in(SCHEME_CAR(form), 0, MAX_SHORT)) return nullptr;
  Scheme_Compilation_Top *top = (Scheme_Compilation_Top *)GC_alloc(sizeof(Scheme_Compilation_Top));
  top->so.type = scheme_compilation_top_type;
  top->so.keyex = (short)SCHEME_INT_VAL(SCHEME_CAR(form));
  top->code = SCHEME_CDR(form);
  // Checks the code against the declared depth, which is known only in this outermost form.
  if (!scheme_check_top_code(top->code, top->so.keyex)) return nullptr;
  return (Scheme_Object *)top;
}

/* 83: (name clause ...), name () when there is none */
Scheme_Object *write_case_lambda(Scheme_Object *obj) {
  Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)obj;
  Scheme_Object *l = scheme_null;
  // The clauses are procedures or closures and go in without Q, matching the type test in the
  // reader.
  for (int i = (unsigned short)c->so.keyex; i-- > 0;) l = cons(c->array[i], l);
  return cons(c->name ? c->name : scheme_null, l);
}

Scheme_Object *read_case_lambda(Scheme_Object *form) {
  if (!SCHEME_PAIRP(form)) return nullptr;
  Scheme_Object *name = SCHEME_CAR(form), *clauses = SCHEME_CDR(form);
  // Null stands for a missing name; otherwise only a symbol will do.
  if (!SCHEME_NULLP(name) && !SCHEME_SYMBOLP(name)) return nullptr;
  int n = scheme_proper_list_length(clauses);
  if (n < 0 || n > MAX_SHORT) return nullptr;
  // The struct already includes one array slot, so three clauses add two pointers, and zero or one
  // add none.
  Scheme_Case_Lambda_Code *c = (Scheme_Case_Lambda_Code *)GC_alloc(sizeof(Scheme_Case_Lambda_Code) +
                                                                   (n > 0 ? n - 1 : 0) * sizeof(Scheme_Object *));
  c->so.type = scheme_case_lambda_sequence_type;
  c->so.keyex = (short)n;
  c->name = SCHEME_NULLP(name) ? nullptr : name;
  for (int i = 0; i < n; i++, clauses = SCHEME_CDR(clauses)) {
    Scheme_Object *cl = SCHEME_CAR(clauses);
    /* a clause that captures nothing reads back as its closure */
    if (!SCHEME_HAS_TYPE(cl, scheme_unclosed_procedure_type) && !SCHEME_CLOSUREP(cl)) return nullptr;
    c->array[i] = cl;
  }
  return (Scheme_Object *)c;
}

// Leaves a writer or reader that is already present in place, so installing twice changes nothing.
void install(short type, Scheme_Type_Writer w, Scheme_Type_Reader r) {
  if (w && !scheme_type_writers[type]) scheme_install_type_writer(type, w);
  if (r && !scheme_type_readers[type]) scheme_install_type_reader(type, r);
}

}  // namespace

// Can be called again: the symbols are set up once, and install skips the types that are done.
extern "C" void scheme_install_compiled_forms(void) {
  if (!unknown_symbol) {
    REGISTER_SO(unknown_symbol);
    REGISTER_SO(void_tag_symbol);
    for (Tag_Shape &s : tag_shapes) {
      // The symbol is held in a static array, so its address is registered to let the collector
      // see it.
      scheme_register_static(&s.sym, sizeof(s.sym));
      s.sym = scheme_intern_symbol(s.tag);
    }
    unknown_symbol = scheme_intern_symbol("unknown");
    void_tag_symbol = scheme_intern_symbol("-v");
  }
  // Without both tables there is nowhere to install into. The tags are ready by now, and a later
  // call can do the rest.
  if (!scheme_type_readers || !scheme_type_writers) return;
  install(scheme_syntax_type, write_syntax, read_syntax);
  install(scheme_application_type, write_application, read_application);
  install(scheme_sequence_type, write_sequence, read_sequence);
  // Shares the sequence writer but needs its own reader to get a begin0 node back.
  install(scheme_begin0_sequence_type, write_sequence, read_begin0);
  install(scheme_branch_type, write_branch, read_branch);
  install(scheme_with_cont_mark_type, write_wcm, read_wcm);
  install(scheme_let_value_type, write_let_value, read_let_value);
  install(scheme_let_void_type, write_let_void, read_let_void);
  install(scheme_letrec_type, write_letrec, read_letrec);
  install(scheme_let_one_type, write_let_one, read_let_one);
  install(scheme_compilation_top_type, write_top, read_top);
  install(scheme_case_lambda_sequence_type, write_case_lambda, read_case_lambda);
}
