// Primitive classes as the class bindings make them: native methods and
// initialisation, overrides of inherited methods, the slot table, objects
// made natively, and classes derived from them in Scheme.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "scheme.h"

namespace {

// Drives the native class interface mostly through evaluated Scheme text, comparing the written
// result, so that one string comparison covers values and error messages alike. The suite set-up
// builds a few small classes and binds them as globals in env, where the tests reach them. The
// native initialiser leaves its arguments in primdata, from which the args method reads them back,
// and init_calls counts its runs. Classes, globals and counter are shared by the whole suite: a
// test that checks the counter resets it first, and definitions made by one test stay visible to
// later ones.
Scheme_Env *env;
// These keep collected objects in static storage, so the set-up registers each one as a root
// before storing a class in it. Another class pointer added here needs the same.
Scheme_Object *thing_class, *sub_class, *noinit_class;
int init_calls;

// The value of the text, or the message of the exception it raises.
std::string eval_text(const char *text) {
  // The handler turns an exception into the list (error "message"), which is why the expected
  // texts of failures begin with (error and carry escaped quotes.
  std::string wrapped = std::string("(with-handlers ((exn? (lambda (e) (list 'error (exn-message e))))) ") + text + ")";
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  // An escape that the exn? handler does not take lands here. Both ways out put the saved buffer
  // back, since error_buf would otherwise keep a jump target in a frame that has returned.
  if (scheme_setjmp(&scheme_current_thread->error_buf)) {
    scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
    return "<escaped>";
  }
  Scheme_Object *v = scheme_eval_string(wrapped.c_str(), env);
  long len;
  // The result is in written form, so strings keep their quotes. The length goes along to the
  // std::string constructor, which therefore does not stop at a null character.
  char *s = scheme_write_to_string(v, &len);
  scheme_jmpbuf_copy(&scheme_current_thread->error_buf, &saved);
  return std::string(s, len);
}

// The native object of a thing is the list of its initialisation arguments.
Scheme_Object *thing_init(void *obj, int argc, Scheme_Object **argv) {
  init_calls++;
  ((Scheme_Class_Object *)obj)->primdata = scheme_list_from_array(argc, argv);
  return scheme_void;
}

Scheme_Object *thing_args(void *obj, int, Scheme_Object **) {
  // A null primdata is answered as #f, so that a C null pointer is never handed to the evaluator
  // as a value.
  Scheme_Object *v = (Scheme_Object *)((Scheme_Class_Object *)obj)->primdata;
  return v ? v : scheme_false;
}

Scheme_Object *thing_name(void *, int, Scheme_Object **) { return scheme_intern_symbol("thing"); }
Scheme_Object *sub_name(void *, int, Scheme_Object **) { return scheme_intern_symbol("sub"); }
// The second argument is read only when argc says it is there, and counts as 0 otherwise: 40 and 2
// give 42, 40 alone would give 40. Reading argv[0] unchecked relies on the minimum of one argument
// given at registration.
Scheme_Object *sub_add(void *, int argc, Scheme_Object **argv) {
  long a = 0, b = 0;
  scheme_get_int_val(argv[0], &a);
  if (argc > 1) scheme_get_int_val(argv[1], &b);
  return scheme_make_integer(a + b);
}

// A method with a body answers which way it was called, and with how many
// arguments.
Scheme_Object *answer(const char *way, int argc) {
  // Builds a two-element list: answer("body", 2) is written (body 2). The first methods cons their
  // first argument in front, which gives (a body 2).
  return scheme_make_pair(scheme_intern_symbol(way), scheme_make_pair(scheme_make_integer(argc), scheme_null));
}
Scheme_Object *SCHEME_METHOD_BODY count_body(void *, int argc, Scheme_Object **) { return answer("body", argc); }
Scheme_Object *count_closed(void *, int argc, Scheme_Object **) { return answer("closure", argc); }
// Reads argv[0] without looking at argc, which holds because the method is registered for 2 to 3
// arguments.
Scheme_Object *SCHEME_METHOD_BODY first_body(void *, int argc, Scheme_Object **argv) {
  return scheme_make_pair(argv[0], answer("body", argc));
}
Scheme_Object *first_closed(void *, int argc, Scheme_Object **argv) {
  return scheme_make_pair(argv[0], answer("closure", argc));
}

// Native guards, reached from Scheme so that their messages can be seen.
Scheme_Object *bad_superclass(int, Scheme_Object **argv) { return scheme_make_prim_class("x%", argv[0], NULL, 0); }
// Declares room for one method and then adds two, so the second add is the call that must raise
// and the return is not reached.
Scheme_Object *too_many_methods(int, Scheme_Object **) {
  Scheme_Object *c = scheme_make_prim_class("full%", NULL, thing_init, 1);
  scheme_add_prim_method(c, "a", thing_args, 0, 0);
  scheme_add_prim_method(c, "b", thing_args, 0, 0);
  return c;
}
// Separates two kinds of failure: a name that is not found comes back as null and is shown as the
// symbol none, while a non-object or a non-symbol name raises inside scheme_find_ivar.
Scheme_Object *find_ivar(int, Scheme_Object **argv) {
  Scheme_Object *v = scheme_find_ivar(argv[0], argv[1], 0);
  return v ? v : scheme_intern_symbol("none");
}

class PrimClasses : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    GC_registered_statics_only = 1;
    env = scheme_basic_env();
    // The three registrations come before the first class is made, so a collection during the rest
    // of the set-up finds the classes through these statics even before they are bound as globals.
    REGISTER_SO(thing_class);
    REGISTER_SO(sub_class);
    REGISTER_SO(noinit_class);
    thing_class = scheme_make_prim_class("thing%", NULL, thing_init, 2);
    scheme_add_prim_method(thing_class, "args", thing_args, 0, 0);
    // Registered without argument counts, so a call with 1 2 3 succeeds where args, registered for
    // 0 to 0, refuses a single argument.
    scheme_add_prim_method_any_arity(thing_class, "name", thing_name);
    scheme_finish_prim_class(thing_class);
    scheme_set_class_interface_name(thing_class, "thing<%>");

    // The last argument counts the methods to be added, overrides included. Three are added here
    // although only add needs a new slot, so a count of new methods alone would be too small.
    sub_class = scheme_make_prim_class("sub%", thing_class, thing_init, 3);
    scheme_add_prim_method(sub_class, "name", sub_name, 0, 0);    // override
    scheme_add_prim_method(sub_class, "args", thing_args, 0, 0);  // override
    scheme_add_prim_method(sub_class, "add", sub_add, 1, 2);      // new
    scheme_finish_prim_class(sub_class);

    // Held by a local only until scheme_add_global binds it; from then on the global keeps it
    // reachable, so it needs no registered static.
    Scheme_Object *bodied = scheme_make_prim_class("bodied%", NULL, thing_init, 2);
    // The closure function comes before the body function. A maximum of -1 means no upper bound on
    // the arguments.
    scheme_add_prim_method_body(bodied, "count", count_closed, count_body, 0, -1);
    scheme_add_prim_method_body(bodied, "first", first_closed, first_body, 2, 3);
    scheme_finish_prim_class(bodied);
    scheme_add_global("bodied%", bodied, env);

    // A null initialiser is what makes a class that Scheme code can neither instantiate nor
    // extend.
    noinit_class = scheme_make_prim_class("noinit%", NULL, NULL, 0);
    scheme_finish_prim_class(noinit_class);

    scheme_add_global("thing%", thing_class, env);
    scheme_add_global("sub%", sub_class, env);
    scheme_add_global("noinit%", noinit_class, env);
    scheme_add_global("bad-superclass", scheme_make_primitive_with_arity(bad_superclass, "bad-superclass", 1, 1), env);
    scheme_add_global("too-many-methods", scheme_make_primitive_with_arity(too_many_methods, "too-many-methods", 0, 0),
                      env);
    scheme_add_global("find-ivar", scheme_make_primitive_with_arity(find_ivar, "find-ivar", 2, 2), env);
  }
};

TEST_F(PrimClasses, MethodsAreClosedOverTheObjectAndNamedByClassAndMethod) {
  // ivar/proc returns the method as a procedure already tied to the object, hence the second pair
  // of parentheses that calls it.
  EXPECT_EQ(eval_text("(let ((o (make-object thing% 1 2))) ((ivar/proc o 'args)))"), "(1 2)");
  EXPECT_EQ(eval_text("(ivar/proc (make-object thing%) 'name)"), "#<primitive:thing%::name>");
  EXPECT_EQ(eval_text("((ivar/proc (make-object thing%) 'name) 1 2 3)"), "thing");
  EXPECT_EQ(eval_text("((ivar/proc (make-object thing%) 'args) 1)"),
            "(error \"thing%::args: expects no arguments, given 1: 1\")");
  EXPECT_EQ(eval_text("(make-object thing%)"), "#<object:thing%>");
}

TEST_F(PrimClasses, OverridesKeepTheirSlotsAndNewMethodsGetTheNext) {
  Scheme_Class *t = (Scheme_Class *)thing_class, *s = (Scheme_Class *)sub_class;
  EXPECT_EQ(t->num_public_names, 2);
  // Two inherited slots plus one for add make 3; had the two overrides taken slots of their own,
  // the count would be 5.
  EXPECT_EQ(s->num_public_names, 3);
  // a generic of the superclass finds the override in the subclass
  EXPECT_EQ(eval_text("((make-generic/proc thing% 'name) (make-object sub%))"), "#<primitive:sub%::name>");
  EXPECT_EQ(eval_text("(((make-generic/proc thing% 'name) (make-object sub%)))"), "sub");
  EXPECT_EQ(eval_text("((ivar/proc (make-object sub% 5) 'add) 40 2)"), "42");
  EXPECT_EQ(eval_text("(list (subclass? sub% thing%) (is-a? (make-object sub%) thing%))"), "(#t #t)");
}

TEST_F(PrimClasses, NativeInitialisationRunsOnceWithTheArguments) {
  init_calls = 0;
  EXPECT_EQ(eval_text("((ivar/proc (make-object sub% 'a) 'args))"), "(a)");
  // Both sub% and thing% were given thing_init, so a count of 2 would mean that the superclass
  // level had been initialised separately as well.
  EXPECT_EQ(init_calls, 1);
  EXPECT_EQ(eval_text("(class-initialization-arity thing%)"), "-1");
}

TEST_F(PrimClasses, SchemeSubclassesInitialiseThePrimitiveLevelThroughSuperInit) {
  // The class takes one argument but passes it on twice. With 7, the override sees a as 7 and
  // answers (mine 7), while the native level receives two arguments and args answers (7 7).
  init_calls = 0;
  EXPECT_EQ(
      eval_text(
          "(let ((c (class*/names (this si) thing% () (a) (override (name (lambda () (list 'mine a)))) "
          "(sequence (si a a))))) (let ((o (make-object c 7))) (list ((ivar/proc o 'name)) ((ivar/proc o 'args)))))"),
      "((mine 7) (7 7))");
  EXPECT_EQ(init_calls, 1);
  EXPECT_EQ(eval_text("(make-object (class*/names (this si) thing% () () (sequence (si) (si))))"),
            "(error \"multiple intializations of superclass in class: derived from thing%\")");
}

TEST_F(PrimClasses, ClassesWithoutInitialisationCanNeitherMakeObjectsNorBeDerived) {
  EXPECT_EQ(eval_text("(make-object noinit%)"), "(error \"class*: can't create objects from the class noinit%\")");
  EXPECT_EQ(eval_text("(class*/names (this si) noinit% () ())"),
            "(error \"class*: can't derive from the class: #<class:noinit%>\")");
  // Making the object natively passes by the refusal that make-object gives. The object counts as
  // initialised from the start, there being no initialiser to run.
  Scheme_Object *o = scheme_make_prim_object(noinit_class);
  EXPECT_EQ(((Scheme_Class_Object *)o)->inited, 1);
  EXPECT_EQ(((Scheme_Class_Object *)o)->sclass, (Scheme_Class *)noinit_class);
}

TEST_F(PrimClasses, TheOwnInterfaceCarriesTheGivenName) {
  EXPECT_EQ(eval_text("(class->interface thing%)"), "#<interface:thing<%>>");
  EXPECT_EQ(eval_text("(is-a? (make-object sub%) (class->interface thing%))"), "#t");
  int len = 0;
  EXPECT_STREQ(scheme_get_interface_name(scheme_eval_string("(class->interface thing%)", env), &len), "thing<%>");
  // The length comes back through the pointer: thing<%> has 8 characters.
  EXPECT_EQ(len, 8);
  EXPECT_STREQ(scheme_get_class_name(sub_class, &len), "sub%");
  EXPECT_EQ(scheme_get_class_name(scheme_make_integer(5), &len), nullptr);
}

// send remembers the slot of each class and name it met: the rows run in
// order, so each one meets what the rows before it left behind, and the
// classes below thing% and sub% are made after the first sends.
TEST_F(PrimClasses, SendCallsTheMethodOfTheObjectsOwnClassWhateverItMetBefore) {
  // send-name keeps a single send expression behind a procedure, so objects of different classes
  // pass through the same expression.
  scheme_eval_string_all(
      "(define sent-thing (make-object thing% 1))"
      "(define (send-name o) (send o name))",
      env, 1);
  EXPECT_EQ(eval_text("(list (send-name sent-thing) (send-name (make-object sub%)) (send sent-thing name 1 2 3))"),
            "(thing sub thing)");
  // late% overrides name, while plain% adds nothing, so plain% must find both name and add in
  // sub%.
  scheme_eval_string_all(
      "(define late% (class*/names (this super-init) thing% () () (override (name (lambda () 'late)))"
      "  (sequence (super-init))))"
      "(define plain% (class*/names (this super-init) sub% () () (sequence (super-init))))",
      env, 1);
  // The first row goes from late% to thing% to plain% and back to late%, so its last answer shows
  // that the classes met in between have not displaced the right method.
  const struct {
    const char *text, *expected;
  } cases[] = {
      {"(map send-name (list (make-object late%) sent-thing (make-object plain%) (make-object late%)))",
       "(late thing sub late)"},
      {"(send (make-object plain%) add 40 2)", "42"},
      // a count the method refuses: the error of its closure
      {"(send (make-object plain%) add)", "(error \"sub%::add: expects 1 to 2 arguments, given 0\")"},
      {"(send (make-object plain%) add 1 2 3)", "(error \"sub%::add: expects 1 to 2 arguments, given 3: 1 2 3\")"},
      {"(send sent-thing args 1)", "(error \"thing%::args: expects no arguments, given 1: 1\")"},
      {"(send (make-object late%) name 1)", "(error \"name: expects no arguments, given 1: 1\")"},
      // a name of another class, a non-object, a name that is no symbol
      {"(send sent-thing add 1)", "(error \"ivar: instance variable not found: add in class: thing%\")"},
      {"(send-name 5)",
       "(error \"ivar/proc: expects type <object> as 1st argument, given: 5; other arguments were: name\")"},
      {"(send/proc sent-thing 5)",
       "(error \"ivar/proc: expects type <symbol> as 2nd argument, given: 5; other arguments were: #<object:thing%>\")"},
      {"(send-name (make-object sub%))", "sub"},
  };
  for (const auto &c : cases) EXPECT_EQ(eval_text(c.text), c.expected) << c.text;
}

// send jumps to a method's body for the counts its cache entry holds,
// the first time (when it fills the entry) as after; any other count,
// and ivar/proc, go by the closure, with its count errors.
TEST_F(PrimClasses, SendCallsTheBodyOfAMethodThatHasOne) {
  // Each procedure holds one send expression, and the first two rows call it twice: the first call
  // fills the entry, the second finds it filled, and both must report body.
  scheme_eval_string_all(
      "(define bodied (make-object bodied%))"
      "(define (send-first o a b) (send o first a b))"
      "(define (send-count o a b c) (send o count a b c))",
      env, 1);
  const struct {
    const char *text, *expected;
  } cases[] = {
      {"(list (send-first bodied 'a 'b) (send-first bodied 'c 'd))", "((a body 2) (c body 2))"},
      {"(list (send-count bodied 1 2 3) (send-count bodied 4 5 6))", "((body 3) (body 3))"},
      {"(send bodied first 'a 'b 'c)", "(a body 3)"},
      {"(send bodied count)", "(body 0)"},
      {"((ivar/proc bodied 'count) 1 2)", "(closure 2)"},
      // past the counts an entry holds, on a method without an upper bound
      {"(apply send/proc bodied 'count (vector->list (make-vector 300 0)))", "(closure 300)"},
      {"(apply send/proc bodied 'count (vector->list (make-vector 255 0)))", "(body 255)"},
      {"(send bodied first 'a)", "(error \"bodied%::first: expects 2 to 3 arguments, given 1: a\")"},
      {"(send bodied first 1 2 3 4)", "(error \"bodied%::first: expects 2 to 3 arguments, given 4: 1 2 3 4\")"},
      // a Scheme subclass's override is its own
      {"(send (make-object (class*/names (this si) bodied% () () (override (count (lambda a 'mine)))"
       " (sequence (si)))) count 1)",
       "mine"},
  };
  for (const auto &c : cases) EXPECT_EQ(eval_text(c.text), c.expected) << c.text;
}

TEST_F(PrimClasses, NativeGuardsReportTheirErrors) {
  EXPECT_EQ(eval_text("(bad-superclass 5)"), "(error \"make-prim-class: bad superclass\")");
  // A class written in Scheme is refused with the same message as a non-class: the superclass has
  // to be a primitive one.
  EXPECT_EQ(eval_text("(bad-superclass (class*/names (t s) object% () ()))"),
            "(error \"make-prim-class: bad superclass\")");
  EXPECT_EQ(eval_text("(too-many-methods)"), "(error \"add-prim-method: added too many methods\")");
  EXPECT_EQ(eval_text("(find-ivar (make-object thing%) 'zz)"), "none");
  EXPECT_EQ(eval_text("(find-ivar 5 'zz)"), "(error \"ivar: not an object\")");
  EXPECT_EQ(eval_text("(find-ivar (make-object thing%) 5)"), "(error \"ivar: not an identifier\")");
  // With thing% the superclass check passes and x% is returned, but it has no initialiser, so the
  // refusal comes from make-object instead.
  EXPECT_EQ(eval_text("(make-object (bad-superclass thing%))"),
            "(error \"class*: can't create objects from the class x%\")");
  // a non-class is ignored
  scheme_add_prim_method(scheme_make_integer(3), "c", thing_args, 0, 0);
  // There is no result to compare; the two calls pass by returning normally.
  scheme_finish_prim_class(scheme_make_integer(3));
}

}  // namespace
