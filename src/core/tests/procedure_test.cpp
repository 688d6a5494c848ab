/* Procedure records, arity values and tests, names, values, and the
   compiled form of procedure code. */
#include "tests/support.h"

using test_support::catch_error;
using test_support::env;
using test_support::Raised;
using test_support::sym;
using test_support::written;

// Builds procedure records natively and checks their fields, arities, names, error messages and
// compiled form. make_code and make_case_lambda fill in records by hand, so a test can choose
// parameters, rest flag, name and captures without compiling any Scheme. Most arity results are
// compared in written form, while small integers and shared objects are compared by identity.
// Tests that change runtime state, such as the value stack pointer or the start-up flag, restore
// it at once, because the tests after them run on the same runtime.
static Scheme_Object *ret_first(int argc, Scheme_Object **argv) { return argc ? argv[0] : scheme_void; }
// Returns the data bound when the closed primitive was made. Some tests bind NULL, which is fine
// while they only inspect the record; a test that applies one must bind a real value.
static Scheme_Object *closed_ret(void *data, int argc, Scheme_Object **argv) { return (Scheme_Object *)data; }

// Makes procedure code whose body is the constant 5. When rest is set, params includes the rest
// parameter, so 2 with rest means at least 1 argument.
static Scheme_Closure_Compilation_Data *make_code(int params, int rest, Scheme_Object *name, int closure_size) {
  Scheme_Closure_Compilation_Data *c = MALLOC_ONE(Scheme_Closure_Compilation_Data);
  c->so.type = scheme_unclosed_procedure_type;
  c->so.keyex = rest ? CLOS_HAS_REST : 0;
  c->num_params = params;
  // Leaves two slots beyond the parameters; the round-trip test relies on this when it expects 4
  // for 2 parameters.
  c->max_let_depth = params + 2;
  c->closure_size = closure_size;
  // Allocates at least one entry, so that a closure without captures still has a map to point to.
  // The memory is pointer-free because it holds only shorts.
  c->closure_map = (short *)scheme_malloc_atomic(sizeof(short) * (closure_size ? closure_size : 1));
  // Three captures get the positions 0, 2 and 4. The gaps let a test tell a capture that follows
  // the map from one that copies neighbouring slots.
  for (int i = 0; i < closure_size; i++) c->closure_map[i] = 2 * i;
  c->code = scheme_make_integer(5);
  c->name = name;
  return c;
}

TEST(Primitives, ConstructorsAndFlags) {
  env();
  Scheme_Object *p = scheme_make_primitive_with_arity(ret_first, "my-prim", 1, 2);
  EXPECT_EQ(SCHEME_TYPE(p), scheme_prim_type);
  Scheme_Primitive_Proc *pp = (Scheme_Primitive_Proc *)p;
  EXPECT_STREQ(pp->name, "my-prim");
  EXPECT_EQ(pp->mina, 1);
  EXPECT_EQ(pp->maxa, 2);
  EXPECT_EQ(p->keyex, 0) << "made after start-up: not built in, not folding, one result";
  EXPECT_EQ(GC_object_start(p), p) << "made after start-up: collected";

  Scheme_Object *f = scheme_make_folding_primitive(ret_first, "f", 1, 1, 1);
  EXPECT_EQ(f->keyex, SCHEME_PRIM_IS_FOLDING);
  // A result range of 0 to -1, with no upper bound, is not exactly one value. That sets the
  // multi-result flag, and the range can be read through the record type with result counts.
  Scheme_Object *m = scheme_make_primitive_full(ret_first, 1, "m", 0, -1, 0, 0, -1);
  EXPECT_EQ(m->keyex, SCHEME_PRIM_IS_MULTI_RESULT);
  EXPECT_EQ(((Scheme_Prim_W_Result_Arity *)m)->minr, 0);
  EXPECT_EQ(((Scheme_Prim_W_Result_Arity *)m)->maxr, -1);

  // Given neither name nor counts, a primitive has a null name and accepts 0 or more arguments.
  Scheme_Object *u = scheme_make_primitive(ret_first);
  EXPECT_EQ(((Scheme_Primitive_Proc *)u)->name, nullptr);
  EXPECT_EQ(((Scheme_Primitive_Proc *)u)->mina, 0);
  EXPECT_EQ(((Scheme_Primitive_Proc *)u)->maxa, -1);

  // The flag is up only while the two primitives are made. Left set, it would have primitives made
  // by later tests marked as built in and, with the ordinary constructor, placed outside the
  // collected heap.
  scheme_starting_up = 1;
  Scheme_Object *perm = scheme_make_primitive_with_arity(ret_first, "perm", 0, 0);
  // Gets the same built-in mark as perm, but its memory comes from the collected heap.
  Scheme_Object *coll = scheme_make_collected_primitive_with_arity(ret_first, "coll", 0, 0);
  scheme_starting_up = 0;
  EXPECT_TRUE(perm->keyex & SCHEME_PRIM_IS_PRIMITIVE);
  EXPECT_TRUE(coll->keyex & SCHEME_PRIM_IS_PRIMITIVE);
  EXPECT_NE(GC_object_start(perm), perm) << "permanent start-up primitives live outside the collected heap";
  EXPECT_EQ(GC_object_start(coll), coll);

  Scheme_Object *c = scheme_make_closed_primitive_with_arity(closed_ret, scheme_true, "cp", 2, 3);
  EXPECT_EQ(SCHEME_TYPE(c), scheme_closed_prim_type);
  EXPECT_EQ(((Scheme_Closed_Primitive_Proc *)c)->data, scheme_true);
  EXPECT_EQ(((Scheme_Closed_Primitive_Proc *)c)->mina, 2);
  EXPECT_EQ(GC_object_start(c), c);
  Scheme_Object *cu = scheme_make_closed_primitive(closed_ret, NULL);
  EXPECT_EQ(((Scheme_Closed_Primitive_Proc *)cu)->maxa, -1);
  EXPECT_EQ(((Scheme_Closed_Primitive_Proc *)cu)->name, nullptr);
}

// The evaluator applies a direct or folding primitive in place, and the
// structure predicates read a closed primitive's kind from the same flags
// half-word: each procedure is read as what it is and nothing more.
TEST(Primitives, DirectAndStructureKindsHaveBitsOfTheirOwn) {
  // Defining the structure creates the four procedures that the table looks up by name:
  // constructor, predicate, getter and setter.
  test_support::run("(define-struct flag-pt (x))");
  const struct {
    const char *name;
    bool direct;
    int kind;
  } cases[] = {
      {"car", true, 0},
      {"vector-set!", true, 0},
      {"make-flag-pt", false, SCHEME_PRIM_STRUCT_PROC | SCHEME_PRIM_STRUCT_CONSTR},
      {"flag-pt?", false, SCHEME_PRIM_STRUCT_PROC | SCHEME_PRIM_STRUCT_PRED},
      {"flag-pt-x", false, SCHEME_PRIM_STRUCT_PROC | SCHEME_PRIM_STRUCT_GETTER},
      {"set-flag-pt-x!", false, SCHEME_PRIM_STRUCT_PROC | SCHEME_PRIM_STRUCT_SETTER},
  };
  for (auto &c : cases) {
    Scheme_Object *p = test_support::global(c.name);
    EXPECT_EQ((p->keyex & SCHEME_PRIM_IS_DIRECT) != 0, c.direct) << c.name;
    // The mask drops unrelated flags, and the equality then demands exactly the listed structure
    // bits: car must show none, and a getter must not also pass for a setter.
    EXPECT_EQ(p->keyex & SCHEME_PRIM_STRUCT_FLAGS, c.kind) << c.name;
  }
  EXPECT_EQ(test_support::eval_text("(list (flag-pt-x (make-flag-pt 7)) (struct-getter-procedure? flag-pt-x) "
                                    "(struct-getter-procedure? car))"),
            "(7 #t #f)");
}

TEST(Primitives, BuiltInsAreMarked) {
  Scheme_Object *car = test_support::global("car");
  EXPECT_TRUE(car->keyex & SCHEME_PRIM_IS_PRIMITIVE);
  EXPECT_TRUE(test_support::global("void")->keyex & SCHEME_PRIM_IS_FOLDING);
  // Compared by identity: the global must be the very object that native code holds as
  // scheme_void_prim.
  EXPECT_EQ(test_support::global("void"), scheme_void_prim);
  Scheme_Object *values = test_support::global("values");
  // These three can deliver other than one value, so they must carry the multi-result flag.
  EXPECT_TRUE(values->keyex & SCHEME_PRIM_IS_MULTI_RESULT);
  EXPECT_TRUE(test_support::global("apply")->keyex & SCHEME_PRIM_IS_MULTI_RESULT);
  EXPECT_TRUE(test_support::global("call-with-values")->keyex & SCHEME_PRIM_IS_MULTI_RESULT);
}

TEST(Closures, CaptureFromTheValueStack) {
  env();
  // Stands in for the value stack. With the map 0, 2, 4 the closure must capture 10, 12 and 14.
  Scheme_Object *stack[5] = {scheme_make_integer(10), scheme_make_integer(11), scheme_make_integer(12),
                             scheme_make_integer(13), scheme_make_integer(14)};
  Scheme_Object **saved = MZ_RUNSTACK;
  // The stack pointer refers to this five-slot array only while the closure is made. It is put
  // back before anything else runs, since other code would push past the array's start.
  MZ_RUNSTACK = stack;
  Scheme_Closure *c = (Scheme_Closure *)scheme_make_closure(make_code(1, 0, NULL, 3), 1);
  MZ_RUNSTACK = saved;
  EXPECT_EQ(c->so.type, scheme_closure_type);
  EXPECT_EQ(c->so.keyex, 0);
  EXPECT_EQ(c->vals[0], stack[0]);
  EXPECT_EQ(c->vals[1], stack[2]);
  EXPECT_EQ(c->vals[2], stack[4]);
  Scheme_Closure *e = (Scheme_Closure *)scheme_make_closure(make_code(1, 0, NULL, 0), 0);
  EXPECT_EQ(e->so.keyex, 1) << "captures nothing";
}

static Scheme_Object *make_case_lambda(std::initializer_list<Scheme_Object *> clauses, Scheme_Object *name) {
  int n = clauses.size();
  // The record type already has room for one clause, so n - 1 more are added.
  Scheme_Case_Lambda *cl =
      (Scheme_Case_Lambda *)scheme_malloc(sizeof(Scheme_Case_Lambda) + (n - 1) * sizeof(Scheme_Object *));
  cl->so.type = scheme_case_closure_type;
  // The clause count is kept in keyex, and the clauses follow in the order given.
  cl->so.keyex = n;
  cl->name = name;
  int i = 0;
  for (auto c : clauses) cl->array[i++] = c;
  return (Scheme_Object *)cl;
}

TEST(Arity, QueriesOverEveryKindOfProcedure) {
  env();
  Scheme_Object *fixed = scheme_make_closure(make_code(2, 0, NULL, 0), 0);
  Scheme_Object *rest = scheme_make_closure(make_code(2, 1, NULL, 0), 0);
  // One clause takes exactly 1 argument, the other at least 1, so the arity is a list of both and
  // a count of 0 fits neither.
  Scheme_Object *cl = make_case_lambda({scheme_make_closure(make_code(1, 0, NULL, 0), 0), rest}, NULL);
  Scheme_Closed_Case_Primitive_Proc *cap = MALLOC_ONE(Scheme_Closed_Case_Primitive_Proc);
  cap->p.so.type = scheme_closed_prim_type;
  cap->p.prim_val = closed_ret;
  // Negative counts here do not form an ordinary range; the accepted counts are in the cases array
  // instead.
  cap->p.mina = -2;
  cap->p.maxa = -2;
  cap->cases = (short *)scheme_malloc_atomic(4 * sizeof(short));
  // The entries are pairs of minimum and maximum: 0 to 0 and 3 to 4, written (0 (3 4)). A count of
  // 1 falls between the pairs and is refused.
  cap->cases[0] = 0, cap->cases[1] = 0, cap->cases[2] = 3, cap->cases[3] = 4;
  // Only the type tag is set, so the arity of an escaping continuation has to follow from its type
  // alone.
  Scheme_Object *k = (Scheme_Object *)scheme_malloc(sizeof(Scheme_Object) * 4);
  k->type = scheme_escaping_cont_type;
  // A closure form that has not been evaluated to a closure must still report the arity of its
  // code.
  Scheme_Object *form = scheme_make_closure_form((Scheme_Object *)make_code(3, 0, NULL, 0), scheme_null);

  // In the n column, 0 or more asks whether that many arguments are accepted, and -2 asks whether
  // there is no upper bound: 1 to 3 answers no, at least 2 answers yes, and one open clause is
  // enough for a case-lambda.
  struct {
    Scheme_Object *p;
    const char *arity;
    long n;
    int yes;
  } cases[] = {
      {scheme_make_primitive_with_arity(ret_first, "a", 1, 1), "1", 1, 1},
      {scheme_make_primitive_with_arity(ret_first, "a", 1, 1), "1", 2, 0},
      {scheme_make_primitive_with_arity(ret_first, "a", 1, 3), "(1 2 3)", 3, 1},
      {scheme_make_primitive_with_arity(ret_first, "a", 1, 3), "(1 2 3)", -2, 0},
      {scheme_make_primitive_with_arity(ret_first, "a", 2, -1), "#<struct:arity-at-least>", -2, 1},
      {scheme_make_primitive_with_arity(ret_first, "a", 2, -1), "#<struct:arity-at-least>", 1, 0},
      {fixed, "2", 2, 1},
      {rest, "#<struct:arity-at-least>", 1, 1},
      {rest, "#<struct:arity-at-least>", 0, 0},
      {cl, "(1 #<struct:arity-at-least>)", 1, 1},
      {cl, "(1 #<struct:arity-at-least>)", 0, 0},
      {cl, "(1 #<struct:arity-at-least>)", -2, 1},
      {(Scheme_Object *)cap, "(0 (3 4))", 4, 1},
      {(Scheme_Object *)cap, "(0 (3 4))", 1, 0},
      {(Scheme_Object *)cap, "(0 (3 4))", -2, 0},
      {k, "#<struct:arity-at-least>", 7, 1},
      {form, "3", 3, 1},
  };
  for (auto &c : cases) {
    EXPECT_EQ(written(scheme_get_arity(c.p)), c.arity);
    EXPECT_EQ(scheme_get_or_check_arity(c.p, c.n), scheme_bool(c.yes)) << c.arity << " with " << c.n;
  }
  Scheme_Object *a = scheme_get_arity(rest);
  // Field 0 of the arity-at-least structure is the minimum. The code has 2 parameters, one of them
  // the rest list, which leaves 1.
  EXPECT_EQ(scheme_struct_ref(a, 0), scheme_make_integer(1));
}

TEST(Arity, MakeArity) {
  env();
  // Equal bounds give a plain integer, a bounded range gives the list of its counts, and a maximum
  // of -1 gives the structure.
  EXPECT_EQ(scheme_make_arity(2, 2), scheme_make_integer(2));
  EXPECT_EQ(written(scheme_make_arity(1, 3)), "(1 2 3)");
  Scheme_Object *a = scheme_make_arity(0, -1);
  EXPECT_TRUE(scheme_is_struct_instance(scheme_arity_at_least, a));
  EXPECT_EQ(scheme_struct_ref(a, 0), scheme_make_integer(0));
}

TEST(Arity, CheckProcedureArity) {
  env();
  Scheme_Object *args[2] = {scheme_make_integer(1), scheme_make_primitive_with_arity(ret_first, "one", 1, 1)};
  EXPECT_TRUE(scheme_check_procedure_arity("f", 1, 1, 2, args));
  // Without a name to report under, a failed check returns false instead of raising. The procedure
  // at index 1 takes exactly 1 argument, so 2 does not fit.
  EXPECT_FALSE(scheme_check_procedure_arity(NULL, 2, 1, 2, args));
  // Index 0 holds the integer, which fails for not being a procedure at all.
  EXPECT_FALSE(scheme_check_procedure_arity(NULL, 1, 0, 2, args));
  // The index counts from 0 and the message from 1, so index 1 is reported as the 2nd argument,
  // with the remaining argument listed after it.
  Raised r = catch_error([&] { scheme_check_procedure_arity("f", 2, 1, 2, args); });
  EXPECT_EQ(r.message,
            "f: expects type <procedure (arity 2)> as 2nd argument, given: #<primitive:one>; other "
            "arguments were: 1");
  EXPECT_EQ(r.exnid, MZEXN_APPLICATION_TYPE);
  // An index of -1 means that the single value given is the one at fault, so the message names no
  // position.
  r = catch_error([&] { scheme_check_procedure_arity("f", 0, -1, 1, args); });
  EXPECT_EQ(r.message, "f: expects argument of type <procedure (arity 0)>; given 1");
}

TEST(Names, ProcedureNames) {
  env();
  int len;
  EXPECT_STREQ(scheme_get_procedure_name(test_support::global("car"), &len, 0), "car");
  EXPECT_EQ(len, 3);
  // The last argument asks for the form used in messages. The returned length includes the prefix:
  // 9 letters, a space and 3 letters make 13.
  EXPECT_STREQ(scheme_get_procedure_name(test_support::global("car"), &len, 1), "procedure car");
  EXPECT_EQ(len, 13);
  EXPECT_STREQ(scheme_get_procedure_name(scheme_make_closure(make_code(0, 0, sym("clo"), 0), 0), &len, 0), "clo");
  EXPECT_EQ(scheme_get_procedure_name(scheme_make_closure(make_code(0, 0, NULL, 0), 0), &len, 0), nullptr);
  // The case-lambda's own name is used, not that of its clause car.
  EXPECT_STREQ(scheme_get_procedure_name(make_case_lambda({test_support::global("car")}, sym("cl")), &len, 0), "cl");
  EXPECT_STREQ(scheme_get_procedure_name(scheme_make_closed_primitive_with_arity(closed_ret, NULL, "cp", 0, 0), &len,
                                         0),
               "cp");
  Scheme_Object *k = (Scheme_Object *)scheme_malloc(16);
  k->type = scheme_cont_type;
  EXPECT_EQ(scheme_get_procedure_name(k, &len, 0), nullptr);
}

TEST(Names, ArityMessageOfAProcedure) {
  env();
  long len;
  Scheme_Object *args[2] = {scheme_make_integer(1), scheme_make_integer(2)};
  // With no argument array the message stops after the count; when an array is given, the values
  // follow a colon.
  EXPECT_STREQ(scheme_make_arity_error_message(test_support::global("car"), 2, NULL, &len),
               "car: expects 1 argument, given 2");
  // Three parameters with a rest list mean a minimum of 2, so a single argument is too few.
  EXPECT_STREQ(scheme_make_arity_error_message(scheme_make_closure(make_code(3, 1, sym("r"), 0), 0), 1, args, &len),
               "r: expects at least 2 arguments, given 1: 1");
  // With no name of its own the procedure is shown in printed form, and since the clauses may
  // differ in arity the message says that none matches instead of stating a count.
  EXPECT_STREQ(scheme_make_arity_error_message(make_case_lambda({test_support::global("car")}, NULL), 2, args, &len),
               "#<case-lambda-procedure>: no clause matching 2 arguments: 1 2");
}

TEST(Values, OneValueOrTheMarker) {
  env();
  Scheme_Object *vals[3] = {scheme_make_integer(1), scheme_make_integer(2), scheme_make_integer(3)};
  // A single value is returned as it is, without the marker.
  EXPECT_EQ(scheme_values(1, vals), vals[0]);
  Scheme_Object *r = scheme_values(3, vals);
  EXPECT_EQ(r, SCHEME_MULTIPLE_VALUES);
  Scheme_Thread *p = scheme_current_thread;
  ASSERT_EQ(SCHEME_MULTIPLE_COUNT(p), 3);
  Scheme_Object **a = SCHEME_MULTIPLE_ARRAY(p);
  EXPECT_NE(a, vals) << "a fresh copy";
  EXPECT_EQ(a[2], vals[2]);
  // No values at all also count as multiple: the marker comes back with a count of 0.
  EXPECT_EQ(scheme_values(0, vals), SCHEME_MULTIPLE_VALUES);
  EXPECT_EQ(SCHEME_MULTIPLE_COUNT(p), 0);
  p->ku_p1 = NULL;
}

TEST(CompiledForm, ProcedureCodeRoundTrip) {
  env();
  Scheme_Type_Writer w = scheme_type_writers[scheme_unclosed_procedure_type];
  Scheme_Type_Reader r = scheme_type_readers[scheme_unclosed_procedure_type];
  ASSERT_NE(w, nullptr);
  ASSERT_NE(r, nullptr);

  Scheme_Closure_Compilation_Data *code = make_code(2, 1, sym("f"), 2);
  // Sets the flag although the body will be an application. The writer passes it on, but the
  // reader must decide from the body and drop it.
  code->so.keyex |= CLOS_FOLDABLE;
  // Only the type tag is filled in. That is enough because the body travels by identity, as the
  // comparisons with app show.
  Scheme_Object *app = (Scheme_Object *)scheme_malloc(16);
  app->type = scheme_application_type;
  code->code = app;
  Scheme_Object *form = w((Scheme_Object *)code);
  // The six elements are flags, parameter count, stack depth, name, capture map and body, in that
  // order.
  ASSERT_EQ(scheme_proper_list_length(form), 6);
  EXPECT_EQ(SCHEME_CAR(form), scheme_make_integer(CLOS_HAS_REST | CLOS_FOLDABLE));
  EXPECT_EQ(SCHEME_CADR(form), scheme_make_integer(2));
  EXPECT_EQ(SCHEME_CADDR(form), scheme_make_integer(4));
  Scheme_Object *rest = SCHEME_CDDR(SCHEME_CDR(form));
  EXPECT_EQ(SCHEME_CAR(rest), sym("f"));
  Scheme_Short_Vector *map = (Scheme_Short_Vector *)SCHEME_CADR(rest);
  ASSERT_EQ(map->so.type, scheme_svector_type);
  ASSERT_EQ(map->count, 2);
  // The second capture position is 2 * 1 = 2, as make_code set it.
  EXPECT_EQ(map->vals[1], 2);
  EXPECT_EQ(SCHEME_CADDR(rest), app);

  Scheme_Closure_Compilation_Data *back = (Scheme_Closure_Compilation_Data *)r(form);
  ASSERT_EQ(back->so.type, scheme_unclosed_procedure_type);
  EXPECT_EQ(back->so.keyex, CLOS_HAS_REST) << "an application body is not a plain value";
  EXPECT_EQ(back->num_params, 2);
  EXPECT_EQ(back->max_let_depth, 4);
  EXPECT_EQ(back->closure_size, 2);
  EXPECT_EQ(back->closure_map[1], 2);
  EXPECT_EQ(back->name, sym("f"));
  EXPECT_EQ(back->code, app);

  /* no captures: the shared closure; a constant body: foldable */
  Scheme_Closure_Compilation_Data *plain = make_code(0, 0, NULL, 0);
  // With nothing to capture, the reader returns a finished closure instead of code, so the code is
  // reached through it. Its constant body 5 makes the reader add the foldable flag, which plain
  // did not have.
  Scheme_Object *c = r(w((Scheme_Object *)plain));
  ASSERT_EQ(SCHEME_TYPE(c), scheme_closure_type);
  EXPECT_EQ(((Scheme_Closure *)c)->code->so.keyex, CLOS_FOLDABLE);
  EXPECT_EQ(((Scheme_Closure *)c)->code->name, nullptr);

  /* malformed forms are refused */
  EXPECT_EQ(r(scheme_null), nullptr);
  // Flags alone are too few elements for a form.
  EXPECT_EQ(r(scheme_make_pair(scheme_make_integer(0), scheme_null)), nullptr);
  Scheme_Object *bad = w((Scheme_Object *)plain);
  // Four steps down the list reach the fifth element, the capture map. The form still has six
  // elements, so the refusal must come from the type of that one.
  SCHEME_CAR(SCHEME_CDR(SCHEME_CDDR(SCHEME_CDR(bad)))) = scheme_null;
  EXPECT_EQ(r(bad), nullptr);
}
