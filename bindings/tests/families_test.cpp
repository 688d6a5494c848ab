// The families as set up: every method and constructor case with its
// arity and where text, against the classes' declarations.
#include <string.h>

#include <string>

#include "bindings/manifest.h"
#include "bindings/tests/binding_fixture.h"

namespace {

// One expected manifest entry. min and max bound the argument count, both inclusive, and are equal
// when the count is fixed; where is the text that opens the binding's own error messages.
struct Row {
  const char *class_name, *method;
  int min, max;
  const char *where;
};

// A selection of rows, not the whole manifest. Where a constructor has several cases, the lookup
// by name is expected to give the first: color% answers its name case with 1 argument, not the rgb
// case. An overloaded method's plain row spans its cases, so find-or-create-font runs from 4 to 6,
// covering 4 to 5 for a family and 5 to 6 for a face name.
const Row expected[] = {
    {"object%", "initialization", 0, 0, "initialization in object%"},
    {"point%", "initialization", 2, 2, "initialization in point% (xy values case)"},
    {"point%", "get-x", 0, 0, "get-x in point%"},
    {"point%", "set-x", 1, 1, "set-x in point%"},
    {"point%", "get-y", 0, 0, "get-y in point%"},
    {"point%", "set-y", 1, 1, "set-y in point%"},
    {"color%", "initialization", 1, 1, "initialization in color% (color name case)"},
    {"color%", "set", 3, 3, "set in color%"},
    {"color%", "copy-from", 1, 1, "copy-from in color%"},
    {"color-database%", "find-color", 1, 1, "find-color in color-database<%>"},
    {"font%", "initialization", 5, 6, "initialization in font% (font name case)"},
    {"font%", "get-face", 0, 0, "get-face in font%"},
    {"font-list%", "initialization", 0, 0, "initialization in font-list%"},
    {"font-list%", "find-or-create-font", 4, 6, "find-or-create-font in font-list%"},
    {"thing%", "poke", 1, 1, "poke in thing%"},
    {"thing%", "on-ping", 1, 1, "on-ping in thing%"},
    {"thing%", "busy?", 0, 0, "busy? in thing%"},
    {"thing%", "describe", 1, 2, "describe in thing%"},
};

// Every method row and constructor case of a class, by where text.
TEST(Families, ManifestListsEveryCaseOfAClass) {
  // Sets the bindings up first, as the manifest is read directly below without going through
  // Scheme.
  binding_test::env();
  std::string color, font_list;
  for (int i = 0; i < bind_manifest_count(); i++) {
    const BindManifestRow *r = bind_manifest_row(i);
    // Joining the rows into one string makes a missing, extra or reordered row fail alike, so the
    // expected text also fixes the order: methods before constructor cases.
    if (!strcmp(r->class_name, "color%")) color += std::string(r->where) + ";";
    if (!strcmp(r->class_name, "font-list%")) font_list += std::string(r->where) + ";";
  }
  EXPECT_EQ(color,
            "blue in color%;green in color%;red in color%;set in color%;ok? in color%;copy-from in color%;"
            "initialization in color% (color name case);initialization in color% (rgb values case);"
            "initialization in color% (no argument case);");
  // An overloaded method has a plain row followed by one for each case, while the constructor,
  // with a single form, has just one row.
  EXPECT_EQ(font_list,
            "find-or-create-font in font-list%;find-or-create-font in font-list% (family id case);"
            "find-or-create-font in font-list% (font name case);initialization in font-list%;");
}

TEST(Families, ManifestHoldsArityAndWhereOfEveryRow) {
  binding_test::env();
  for (const Row &r : expected) {
    const BindManifestRow *m = bind_manifest_find(r.class_name, r.method);
    // This must end the test on a missing row, because the checks after it read through m.
    ASSERT_NE(m, nullptr) << r.class_name << " " << r.method;
    EXPECT_EQ(m->min, r.min) << r.where;
    EXPECT_EQ(m->max, r.max) << r.where;
    EXPECT_STREQ(m->where, r.where);
  }
}

// An overloaded method: the first case whose leading arguments pass, the
// last as the fallback; a count that does not fit the chosen case names it.
TEST(Families, OverloadedMethodChoosesItsCase) {
  test_support::PrintWidth width(1000);
  // With the single argument 1 the number case is chosen by its type and then complains that it
  // needs 2. The symbol a fits neither case and falls to the last, the text case. Three arguments
  // exceed the overall maximum of 2, so the interpreter refuses them before a case is chosen, and
  // its message has the thing%::describe form.
  const binding_test::TextCase cases[] = {
      {"(send (make-object thing%) describe 1 2)", "\"numbers 1 2\""},
      {"(send (make-object thing%) describe \"a\")", "\"text a x1\""},
      {"(send (make-object thing%) describe \"a\" 3)", "\"text a x3\""},
      {"(send (make-object thing%) describe 1)",
       "<error: describe in thing% (number case): expects 2 arguments, given 1: 1>"},
      {"(send (make-object thing%) describe 'a)",
       "<error: describe in thing% (text case): expects argument of type <string>; given a>"},
      {"(send (make-object thing%) describe 1 2 3)",
       "<error: thing%::describe: expects 1 to 2 arguments, given 3: 1 2 3>"},
  };
  for (const auto &c : cases) EXPECT_EQ(binding_test::eval(c.text), c.expected) << c.text;
  // Three rows are expected: the plain one and one for each of the two cases. The count goes by
  // method name over all classes, so another class with a describe method would change it.
  int case_rows = 0;
  for (int i = 0; i < bind_manifest_count(); i++)
    if (!strcmp(bind_manifest_row(i)->method, "describe")) case_rows++;
  EXPECT_EQ(case_rows, 3);
}

// The interpreter checks method counts with the class and method names.
TEST(Families, MethodArityErrorsNameClassAndMethod) {
  test_support::PrintWidth width(1000);
  // A wrong count is caught by the interpreter and uses the :: form; a wrong type, as in the next
  // check, is caught by the binding and uses its where text.
  EXPECT_EQ(binding_test::eval("(send (make-object thing%) poke)"),
            "<error: thing%::poke: expects 1 argument, given 0>");
  EXPECT_EQ(binding_test::eval("(send (make-object thing%) poke 'x)"),
            "<error: poke in thing%: expects argument of type <exact integer>; given x>");
}

}  // namespace
