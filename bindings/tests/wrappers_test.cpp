// Wrapper states seen from Scheme, object% and point%.
#include "bindings/tests/binding_fixture.h"

namespace {

using binding_test::TextCase;

// The setup runs first because the cases may use its definitions. rfind with position 0 matches
// only at the start, so this asks whether the answer begins with "<error"; if it does, ASSERT_EQ
// leaves the function and no case runs.
void check_table(const char *setup, const TextCase *cases, size_t n) {
  test_support::PrintWidth width(1000);
  ASSERT_EQ(binding_test::eval(setup).rfind("<error", 0), std::string::npos) << binding_test::eval(setup);
  for (size_t i = 0; i < n; i++) EXPECT_EQ(binding_test::eval(cases[i].text), cases[i].expected) << cases[i].text;
}

// The states seen here are 1 for a thing made from Scheme, 0 for one made by native code, -1 after
// destroy and -2 after a shutdown.
TEST(WrapperStates, InvalidatedShutDownAndUninitialized) {
  const TextCase cases[] = {
      {"(thing-state (make-object thing%))", "1"},
      {"(thing-state (make-loud-thing))", "0"},
      {"(let ((t (make-object thing%))) (send t destroy) (list (thing-state t) (send t pings)))",
       "<error: attempt to use an invalidated object (class thing%)>"},
      {"(let ((t (make-object thing%))) (send t destroy) (thing-state t))", "-1"},
      {"(let ((t (make-object thing%))) (shut-down-thing t) (send t poke 1))",
       "<error: attempt to use an object shutdown by custodian (class thing%)>"},
      {"(let ((t (make-object thing%))) (shut-down-thing t) (thing-state t))", "-2"},
      {"(begin (with-handlers ((void void)) (make-object never-inited%)) (send leaked poke 1))",
       "<error: attempt to use an uninitialized object (class never-inited%)>"},
  };
  // The class stores this in leaked without ever calling super-init. make-object then fails, the
  // handler in the case swallows that error, and leaked is left holding an object that was never
  // initialized.
  check_table(
      "(define leaked #f)"
      "(define never-inited% (class*/names (this super-init) thing% () () (sequence (set! leaked this))))",
      cases, sizeof cases / sizeof *cases);
}

TEST(ObjectClass, MadeWithoutArgumentsOnly) {
  const TextCase cases[] = {
      {"(make-object object% 1)", "<error: initialization in object%: expects no arguments, given 1: 1>"},
      {"(make-object object%)", "#<object:object%>"},
      {"(thing-state (make-object object%))", "1"},
      {"(subclass? thing% object%)", "#t"},
  };
  // These cases need no definitions, so the setup is a form that does nothing.
  check_table("(void)", cases, sizeof cases / sizeof *cases);
}

TEST(PointClass, CasesAndFieldAccessors) {
  // Coordinates are kept in single precision, so 0.1 reads back as 0.10000000149011612, while 1/2
  // is exact as 0.5. With one argument its type picks the case named in the error: the number 1
  // selects xy values, the symbol a selects no argument.
  const TextCase cases[] = {
      {"(let ((p (make-object point% 1/2 3))) (list (send p get-x) (send p get-y)))", "(0.5 3.0)"},
      {"(let ((p (make-object point%))) (list (send p get-x) (send p get-y)))", "(0.0 0.0)"},
      {"(let ((p (make-object point%))) (send p set-x 0.1) (send p get-x))", "0.10000000149011612"},
      {"(make-object point% 1)", "<error: initialization in point% (xy values case): expects 2 arguments, given 1: 1>"},
      {"(make-object point% 1 'a)",
       "<error: initialization in point% (xy values case): expects argument of type <real number>; given a>"},
      {"(make-object point% 'a)",
       "<error: initialization in point% (no argument case): expects no arguments, given 1: a>"},
      {"(send (make-object point%) get-x 1)", "<error: get-x in point%: expects no arguments, given 1: 1>"},
      {"(send (make-object point%) set-y)", "<error: set-y in point%: expects 1 argument, given 0>"},
      {"(send (make-object point%) set-y \"1\")",
       "<error: set-y in point%: expects argument of type <real number>; given \"1\">"},
  };
  check_table("(void)", cases, sizeof cases / sizeof *cases);
}

}  // namespace
