// The families as set up: every method and constructor case with its
// arity and where text, against the classes' declarations.
#include "bindings/manifest.h"
#include "bindings/tests/binding_fixture.h"

namespace {

struct Row {
  const char *class_name, *method;
  int min, max;
  const char *where;
};

const Row expected[] = {
    {"object%", "initialization", 0, 0, "initialization in object%"},
    {"point%", "initialization", 2, 2, "initialization in point% (xy values case)"},
    {"point%", "get-x", 0, 0, "get-x in point%"},
    {"point%", "set-x", 1, 1, "set-x in point%"},
    {"point%", "get-y", 0, 0, "get-y in point%"},
    {"point%", "set-y", 1, 1, "set-y in point%"},
    {"thing%", "poke", 1, 1, "poke in thing%"},
    {"thing%", "on-ping", 1, 1, "on-ping in thing%"},
    {"thing%", "busy?", 0, 0, "busy? in thing%"},
};

TEST(Families, ManifestHoldsArityAndWhereOfEveryRow) {
  binding_test::env();
  for (const Row &r : expected) {
    const BindManifestRow *m = bind_manifest_find(r.class_name, r.method);
    ASSERT_NE(m, nullptr) << r.class_name << " " << r.method;
    EXPECT_EQ(m->min, r.min) << r.where;
    EXPECT_EQ(m->max, r.max) << r.where;
    EXPECT_STREQ(m->where, r.where);
  }
}

// The interpreter checks method counts with the class and method names.
TEST(Families, MethodArityErrorsNameClassAndMethod) {
  test_support::PrintWidth width(1000);
  EXPECT_EQ(binding_test::eval("(send (make-object thing%) poke)"), "<error: thing%::poke: expects 1 argument, given 0>");
  EXPECT_EQ(binding_test::eval("(send (make-object thing%) poke 'x)"),
            "<error: poke in thing%: expects argument of type <exact integer>; given x>");
}

}  // namespace
