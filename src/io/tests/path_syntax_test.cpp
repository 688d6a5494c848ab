/* Path syntax over plain texts: classification, device names, expansion,
   completion against explicit bases, roots, splitting and normal case. */
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "scheme.h"

namespace {

// Feeds literal path texts to the scheme path functions and compares what comes back with expected
// texts and flags. SetUp runs ahead of each test and calls env(), which creates the one Scheme_Env
// on first use and hands out the same one afterwards. Most tests loop over a local table of rows
// and stream the input path into the failure message, so a bad row can be told from the others.
// The variable here exists only for its initialiser, which sets GC_registered_statics_only during
// static initialisation, before a test can reach scheme_basic_env.
int statics_only = (GC_registered_statics_only = 1);

Scheme_Env *env() {
  static Scheme_Env *e = nullptr;
  if (!e) e = scheme_basic_env();
  return e;
}

class PathSyntax : public ::testing::Test {
 protected:
  void SetUp() override { env(); }
};

TEST_F(PathSyntax, Classes) {
  // Absolute and complete differ: "\a" is absolute but names no drive, so it is not complete, and
  // "\\srv" lacks the share that would complete it. "c:a" counts as complete even without a
  // separator, while "1:" is relative because a digit is no drive letter.
  struct Case {
    const char *path;
    bool relative, absolute, complete;
  } cases[] = {
      {"a", true, false, false},
      {"a\\b", true, false, false},
      {"..", true, false, false},
      {"\\a", false, true, false},
      {"/a", false, true, false},
      {"c:", false, true, true},
      {"c:a", false, true, true},
      {"Z:\\x", false, true, true},
      {"\\\\srv\\share", false, true, true},
      {"\\\\\\srv\\\\share\\x", false, true, true},
      {"//srv/share", false, true, true},
      {"\\\\srv", false, true, false},
      {"\\\\srv\\", false, true, false},
      {"", false, false, false},
      {"1:", true, false, false},
  };
  for (const Case &c : cases) {
    long n = (long)strlen(c.path);
    EXPECT_EQ(c.relative, !!scheme_is_relative_path(c.path, n)) << c.path;
    // Absolute is derived here as non-empty and not relative. Without the n > 0 test the empty
    // path, which is not relative either, would count as absolute.
    EXPECT_EQ(c.absolute, n > 0 && !scheme_is_relative_path(c.path, n)) << c.path;
    EXPECT_EQ(c.complete, !!scheme_is_complete_path(c.path, n)) << c.path;
  }
}

TEST_F(PathSyntax, UncShare) {
  long p = -1;
  EXPECT_TRUE(scheme_is_unc_share("\\\\srv\\share\\dir", 16, &p, 0));
  // The offset is that of the first character after the share name: 2 + 3 + 1 + 5 = 11 for
  // "\\srv\share".
  EXPECT_EQ(11, p);
  // With a last argument of 1 nothing but a separator may follow the share, so "\dir" fails here
  // and the bare trailing backslash of the next call passes.
  EXPECT_FALSE(scheme_is_unc_share("\\\\srv\\share\\dir", 16, &p, 1));
  EXPECT_TRUE(scheme_is_unc_share("\\\\srv\\share\\", 12, &p, 1));
  EXPECT_TRUE(scheme_is_unc_share("\\\\srv\\\\share", 12, &p, 1));
  // The doubled separator between server and share is accepted and counted, which moves the end
  // from 11 to 12.
  EXPECT_EQ(12, p);
  EXPECT_FALSE(scheme_is_unc_share("\\\\srv\\", 6, &p, 0));
  EXPECT_FALSE(scheme_is_unc_share("\\srv\\share", 10, &p, 0));
}

TEST_F(PathSyntax, DeviceNames) {
  // Names match in either case, behind a drive or directory, and with a trailing colon, dot or
  // spaces. One extension of up to three characters is allowed, so "prn.abcd" and "aux.txt.bak"
  // are ordinary files. The NUL rows are the ones where the two device sets differ.
  struct Case {
    const char *path;
    bool all, from_con;
  } cases[] = {
      {"AUX.txt", true, true},       {"c:\\dir\\aux.TXT", true, true},
      {"COM1", true, true},          {"con:", true, true},
      {"CON.", true, true},          {"NUL   ", true, false},
      {"c:nul", true, false},        {"d\\lpt9.a b", true, true},
      {"CLOCK$", true, true},        {"CONSOLE", false, false},
      {"COM10", false, false},       {"con:x", false, false},
      {"aux.txt.bak", false, false}, {"prn.abcd", false, false},
      {"com1.a|", false, false},     {"nul\\x", false, false},
      {"xnul", false, false},        {"", false, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.all, !!scheme_is_device_name(c.path, SCHEME_DEVICES_ALL)) << c.path;
    EXPECT_EQ(c.from_con, !!scheme_is_device_name(c.path, SCHEME_DEVICES_FROM_CON)) << c.path;
  }
}

TEST_F(PathSyntax, ExpansionWithoutCompletion) {
  // A run of separators shrinks to its first one, whichever slash that is: "a//b\/\c" gives
  // "a/b\c". The leading pair survives only before a full server and share, so "\\srv" falls to
  // "\srv". A drive followed directly by a name gains a backslash.
  struct Case {
    const char *in, *out;
    bool changed;
  } cases[] = {
      {"c:foo", "c:\\foo", true},
      {"c:foo\\bar", "c:\\foo\\bar", true},
      {"c:\\foo", "c:\\foo", false},
      {"a\\\\b", "a\\b", true},
      {"a//b\\/\\c", "a/b\\c", true},
      {"\\\\srv\\share\\x", "\\\\srv\\share\\x", false},
      {"\\\\srv\\share\\\\x", "\\\\srv\\share\\x", true},
      {"\\\\\\srv\\share", "\\\\srv\\share", true},
      {"\\\\srv", "\\srv", true},
      {"rel\\x", "rel\\x", false},
      {"c:", "c:", false},
  };
  for (const Case &c : cases) {
    // Starting at -1, which reads as true, makes the unchanged rows fail if the function does not
    // write the flag.
    int changed = -1;
    char *r = scheme_expand_filename_general(c.in, -1, nullptr, &changed, 0);
    ASSERT_TRUE(r) << c.in;
    EXPECT_STREQ(c.out, r) << c.in;
    EXPECT_EQ(c.changed, !!changed) << c.in;
  }
}

TEST_F(PathSyntax, NulWithoutNameGivesNull) {
  const char text[] = {'a', 0, 'b'};
  // With no operation name to report, an embedded NUL gives a null result instead of an error.
  EXPECT_EQ(nullptr, scheme_expand_filename(text, 3, nullptr, nullptr));
  EXPECT_TRUE(scheme_path_has_null(text, 3));
  // Only the given length is searched, so the NUL at index 1 is out of range here.
  EXPECT_FALSE(scheme_path_has_null(text, 1));
}

TEST_F(PathSyntax, CompletionAgainstBase) {
  // A path that starts with one backslash keeps only the root of the base, "d:\" or
  // "\\srv\share\", and drops its directories. A path with its own drive ignores the base, and
  // "e:y" does not gain a backslash as it would in expansion.
  struct Case {
    const char *path, *base, *out;
  } cases[] = {
      {"x", "d:\\dir", "d:\\dir\\x"},
      {"x\\y", "d:\\dir\\", "d:\\dir\\x\\y"},
      {"\\x", "d:\\dir\\sub", "d:\\x"},
      {"\\x", "\\\\srv\\share\\dir", "\\\\srv\\share\\x"},
      {"x", "\\\\srv\\share", "\\\\srv\\share\\x"},
      {"e:\\y", "d:\\dir", "e:\\y"},
      {"e:y", "d:\\dir", "e:y"},
  };
  for (const Case &c : cases) {
    char *r = scheme_complete_path(c.path, (long)strlen(c.path), c.base, (long)strlen(c.base));
    EXPECT_STREQ(c.out, r) << c.path << " against " << c.base;
  }
}

TEST_F(PathSyntax, DriveOf) {
  long n;
  EXPECT_STREQ("c:\\", scheme_get_drive_of("c:\\a\\b", &n));
  EXPECT_EQ(3, n);
  // The root of "c:a" gets a backslash that the input does not have, while a share root is
  // returned without one.
  EXPECT_STREQ("c:\\", scheme_get_drive_of("c:a", &n));
  EXPECT_STREQ("\\\\srv\\share", scheme_get_drive_of("\\\\srv\\share\\a", &n));
  EXPECT_EQ(11, n);
  EXPECT_EQ(nullptr, scheme_get_drive_of("\\a", &n));
}

// Strings are quoted and symbols are not, so a directory named "up" cannot pass for the symbol up.
std::string show(Scheme_Object *v) {
  if (SCHEME_STRINGP(v)) return std::string("\"") + SCHEME_STR_VAL(v) + "\"";
  if (SCHEME_SYMBOLP(v)) return SCHEME_SYM_VAL(v);
  return SCHEME_FALSEP(v) ? "#f" : "?";
}

TEST_F(PathSyntax, Split) {
  // The base keeps its separators as written ("a//"), while the name loses its trailing one. A
  // base of #f marks a root that cannot be split further, and the symbol relative marks a single
  // element without a directory. "c:foo" is treated as such a root, so "c:foo\bar" splits after
  // it.
  struct Case {
    const char *path, *base, *name;
    bool isdir;
  } cases[] = {
      {"c:\\", "#f", "\"c:\\\"", true},
      {"c:\\foo", "\"c:\\\"", "\"foo\"", false},
      {"c:\\foo\\bar\\", "\"c:\\foo\\\"", "\"bar\"", true},
      {"c:foo", "#f", "\"c:foo\"", true},
      {"c:foo\\bar", "\"c:foo\\\"", "\"bar\"", false},
      {"c:", "#f", "\"c:\"", true},
      {"a\\b\\", "\"a\\\"", "\"b\"", true},
      {"a//b", "\"a//\"", "\"b\"", false},
      {"a", "relative", "\"a\"", false},
      {"a\\", "relative", "\"a\"", true},
      {"..", "relative", "up", true},
      {".", "relative", "same", true},
      {"x\\..", "\"x\\\"", "up", true},
      {"x\\.\\", "\"x\\\"", "same", true},
      {"\\", "#f", "\"\\\"", true},
      {"\\foo", "\"\\\"", "\"foo\"", false},
      {"\\\\srv\\share", "#f", "\"\\\\srv\\share\"", true},
      {"\\\\srv\\share\\", "#f", "\"\\\\srv\\share\\\"", true},
      {"\\\\srv\\share\\d", "\"\\\\srv\\share\\\"", "\"d\"", false},
  };
  for (const Case &c : cases) {
    Scheme_Object *base = nullptr;
    int isdir = -1;
    Scheme_Object *name = scheme_split_pathname(c.path, (long)strlen(c.path), &base, &isdir);
    EXPECT_EQ(c.base, show(base)) << c.path;
    EXPECT_EQ(c.name, show(name)) << c.path;
    EXPECT_EQ(c.isdir, !!isdir) << c.path;
  }
}

TEST_F(PathSyntax, NormalCase) {
  // The length goes in and comes out: 12 counts the two trailing spaces, and 10 remains once they
  // are stripped.
  long n = 12;
  char *r = scheme_normal_case_path("C:/Foo/BAR  ", &n);
  EXPECT_STREQ("c:\\foo\\bar", r);
  EXPECT_EQ(10, n);
  n = 3;
  EXPECT_STREQ("", scheme_strip_trailing_spaces("   ", &n));
  EXPECT_EQ(0, n);
}

}  // namespace
