// The start-up expression builders (exact texts, and file names that the
// reader gives back unchanged), the number test of the switch loop, the
// checks of embedded-code offsets and the collection paths.
#include "app/embedded_code.h"
#include "app/startup_exprs.h"
#include "app/tests/app_files.h"
#include "tests/support.h"

using namespace test_support;

namespace {

// The accepted texts are digits with at most one point and nothing else, so the empty text and a
// lone "." count as numbers, while a sign, an exponent or a second point does not.
TEST(StartupExprs, NumberArgumentIsDigitsWithAtMostOnePoint) {
  const struct {
    const char *text;
    bool number;
  } cases[] = {{"", true},       {"5", true},   {"5.", true},  {".5", true}, {".", true},    {"12.50", true},
               {"1.2.3", false}, {"5a", false}, {"-5", false}, {"e", false}, {"1e3", false}, {"..", false}};
  for (auto &c : cases) EXPECT_EQ(is_number_argument(c.text), c.number) << '"' << c.text << '"';
}

TEST(StartupExprs, BuildersWriteTheirArgumentsAsStringLiterals) {
  env();
  // Each result is copied into a std::string while the table is built, so no row depends on a
  // builder's buffer outliving the next call.
  const struct {
    std::string built, text;
  } cases[] = {
      {make_require_library_expr("awk.ss", "kvlib"), "(require-library \"awk.ss\" \"kvlib\")"},
      {make_load_cd_expr("dir/f.ss"), "(load/cd \"dir/f.ss\")"},
      {make_load_cd_expr("C:\\dir\\f.ss"), "(load/cd \"C:\\\\dir\\\\f.ss\")"},
      {make_load_cd_expr("a\") (exit 3) (\""), "(load/cd \"a\\\") (exit 3) (\\\"\")"},
      {make_require_library_expr("x\\\"y", "c\\"), "(require-library \"x\\\\\\\"y\" \"c\\\\\")"},
      {make_load_cd_expr(""), "(load/cd \"\")"},
  };
  for (auto &c : cases) EXPECT_EQ(c.built, c.text);
  // Counted by hand: 17 characters through the first blank, 8 for "awk.ss" with its quotes, a
  // blank, 7 for "kvlib" and the closing parenthesis make 34.
  EXPECT_EQ(std::string(make_require_library_expr("awk.ss", "kvlib")).size(), 34u);

  // read back, every argument is one string equal to what was given
  const char *names[] = {"C:\\dir\\f.ss", "a\") (exit 3) (\"", "\\", "\"", "plain.ss"};
  // Both sides pass through the same writer, so equal texts mean equal data. Without escaping, the
  // second name would close the literal early and the first datum read back would be just (load/cd
  // "a").
  for (const char *n : names) {
    EXPECT_EQ(written(read_text(make_load_cd_expr(n))), "(load/cd " + written(str(n)) + ")") << n;
    EXPECT_EQ(written(read_text(make_require_library_expr(n, n))),
              "(require-library " + written(str(n)) + " " + written(str(n)) + ")")
        << n;
  }
}

TEST(StartupExprs, LoaderTextHoldsTheOffsetsBetweenItsPieces) {
  env();
  std::string e = make_embedded_code_loader_expr("10", "20");
  // rfind with position 0 can match only at the very start, so this is a prefix test.
  EXPECT_EQ(e.rfind("(#%let* ([sp (#%find-system-path 'exec-file)] [exe (#%find-executable-path sp #f)][s "
                    "(#%with-input-from-file exe (#%lambda () (#%file-position (#%current-input-port) 10 ) "
                    "(#%read-string (-  20 10 ))))][p (#%open-input-string s)])",
                    0),
            0u)
      << e;
  // The starting offset goes in twice, for the seek and for the subtraction that gives the length,
  // and the ending offset once: 482 + 6 = 488.
  EXPECT_EQ(e.size(), 482 + 3 * 2u);  // the fixed text with its five blanks, three offsets
  const std::string tail = "(#%unless (#%eof-object? e) (#%eval e) (loop)))))";
  EXPECT_EQ(e.compare(e.size() - tail.size(), tail.size(), tail), 0) << e;

  // an offset that is not digits stays one string datum
  std::string bad = make_embedded_code_loader_expr("1) (exit 3", "2\"");
  EXPECT_NE(bad.find("(#%current-input-port) \"1) (exit 3\" ) (#%read-string (-  \"2\\\"\" \"1) (exit 3\" ))))]"),
            std::string::npos)
      << bad;
  // The text is only read here, not evaluated, so string operands where numbers belong raise
  // nothing; an unbalanced quote or parenthesis would.
  Raised r = catch_error([&] { read_text(bad); });
  EXPECT_FALSE(r.raised) << r.message;
}

// The file is taken to be 100 bytes long. An empty range at the very end (100 to 100) is good, 101
// is not, and a number too long for 64 bits has to be reported as past the end instead of wrapping
// round to a small value.
TEST(EmbeddedCode, OffsetsMustBeDigitsInOrderWithinTheFile) {
  const struct {
    const char *start, *end;
    const char *why;  // nullptr: good
  } cases[] = {
      {"0", "100", nullptr},
      {"100", "100", nullptr},
      {"7", "50", nullptr},
      {"x", "10", "the starting offset is not a decimal byte offset"},
      {"-5", "10", "the starting offset is not a decimal byte offset"},
      {"", "10", "the starting offset is not a decimal byte offset"},
      {"1.5", "10", "the starting offset is not a decimal byte offset"},
      {"5", "1e3", "the ending offset is not a decimal byte offset"},
      {"5", "-1", "the ending offset is not a decimal byte offset"},
      {"50", "49", "the ending offset is before the starting offset"},
      {"0", "101", "the ending offset is past the end of the file (100 bytes)"},
      {"0", "99999999999999999999999999", "the ending offset is past the end of the file (100 bytes)"},
  };
  for (auto &c : cases) {
    // The returned reason may lie in this buffer, as the one naming the file size is put together
    // at run time, so it must live until the comparison.
    char buf[96];
    const char *why = check_embedded_code_offsets(c.start, c.end, 100, buf, sizeof buf);
    EXPECT_STREQ(why, c.why) << c.start << " " << c.end;
  }
  // The exact size changes with the build, so only a floor is tested.
  EXPECT_GT(executable_file_size(), 10000u);
}

// ------------------------------------------------------ collection paths

std::string make_dir(const std::string &name) {
  // Only the last folder of the path is created, so a parent has to be made before its child, as
  // home is before home\collects. The result is ignored because the folder may remain from an
  // earlier run.
  std::string d = app_files::temp_dir() + "\\" + name;
  CreateDirectoryA(d.c_str(), nullptr);
  return d;
}

// A null value removes the variable from both copies: SetEnvironmentVariableA deletes on a null
// pointer, and _putenv does so when nothing follows the equals sign.
void set_env(const char *name, const std::string *value) {
  SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
  // the interpreter's getenv reads the C runtime's copy
  _putenv((std::string(name) + "=" + (value ? *value : "")).c_str());
}

TEST(CollectionPaths, FromTheEnvironmentAndBesideTheExecutable) {
  std::string one = make_dir("one");
  std::string bare_home = make_dir("bare_home");
  std::string home = make_dir("home");
  std::string home_collects = make_dir("home\\collects");
  std::string exe_dir = make_dir("bin");
  std::string exe_collects = make_dir("bin\\collects");
  std::string exe = exe_dir + "\\x.exe";
  // An empty file will do, since the test never starts it and needs only its path, from which
  // bin\collects is found.
  FILE *f = fopen(exe.c_str(), "wb");
  ASSERT_TRUE(f);
  fclose(f);
  ASSERT_TRUE(run(("(define program " + written(str(exe.c_str())) + ")").c_str()));

  std::string semi = ";", one_semi = one + ";";
  // A null pointer means the variable is unset. In the last row "one;" splits into the folder and
  // one empty element, and the empty element becomes the default list, here home\collects.
  const struct {
    const std::string *collects, *vklhome;
    std::vector<std::string> paths;
  } cases[] = {
      {nullptr, &bare_home, {exe_collects}},  // VKLHOME without "collects": beside the executable
      {nullptr, &home, {home_collects}},
      {nullptr, nullptr, {exe_collects}},
      {&semi, &bare_home, {exe_collects, exe_collects}},  // two empty elements: the default list twice
      {&one, &home, {one}},                               // no empty element: no default list
      {&one_semi, &home, {one, home_collects}},
  };
  for (auto &c : cases) {
    set_env("VKLCOLLECTS", c.collects);
    set_env("VKLHOME", c.vklhome);
    // Emptied before each row, so that the paths left by the row before cannot pass for this row's
    // result.
    ASSERT_TRUE(run("(current-library-collection-paths '())"));
    set_collection_paths(env());
    std::string want = "(";
    for (size_t i = 0; i < c.paths.size(); i++) want += (i ? " " : "") + written(str(c.paths[i].c_str()));
    want += ")";
    EXPECT_EQ(eval_text("(current-library-collection-paths)"), want)
        << (c.collects ? *c.collects : "-") << " / " << (c.vklhome ? *c.vklhome : "-");
  }
  // With VKLHOME unset, the defaults must come from program, which the check below relies on;
  // later tests in this process also find both variables gone.
  set_env("VKLCOLLECTS", nullptr);
  set_env("VKLHOME", nullptr);

  // an error inside is swallowed: the paths stay as they were
  ASSERT_TRUE(run("(current-library-collection-paths (list (current-directory)))"));
  std::string before = eval_text("(current-library-collection-paths)");
  // A number is no path, so looking beside the executable raises an error inside
  // set_collection_paths.
  ASSERT_TRUE(run("(define program 5)"));
  set_collection_paths(env());
  EXPECT_EQ(eval_text("(current-library-collection-paths)"), before);
}

}  // namespace
