/* Compiled code names built-ins by their registration index, so the order in
   which the initialisations register them is part of the compiled-code
   format. This test holds that order against the committed list
   (core/builtins.list, one name a line, index 1 first). */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support.h"

namespace {

/* Names by registration index, from the "#%" buckets of the built-in namespace. */
std::vector<std::string> registered_names() {
  test_support::env();
  std::vector<std::string> names(scheme_builtin_count + 1);
  Scheme_Hash_Table *t = scheme_builtin_env->globals;
  for (int i = 0; i < t->size; i++) {
    Scheme_Bucket *b = t->buckets[i];
    if (!b || (intptr_t)b == 1 || !(SCHEME_BUCKET_FLAGS(b) & GLOB_HAS_REF_ID)) continue;
    int id = SCHEME_BUCKET_ID(b);
    if (id <= 0 || id > scheme_builtin_count) continue;
    Scheme_Object *sym = (Scheme_Object *)b->key;
    names[id] = std::string(SCHEME_SYM_VAL(sym) + 2, SCHEME_SYM_LEN(sym) - 2);
  }
  return names;
}

std::vector<std::string> committed_names() {
  std::vector<std::string> names(1);
  std::ifstream in(BUILTINS_LIST);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line);
  return names;
}

/* After a deliberate change of the built-ins (which changes compiled code
   too), BUILTINS_LIST_OUT names a file to receive the new list. */
void write_names_if_asked(const std::vector<std::string> &names) {
  const char *out = getenv("BUILTINS_LIST_OUT");
  if (!out) return;
  std::ofstream o(out, std::ios::binary);
  for (size_t i = 1; i < names.size(); i++) o << names[i] << "\n";
}

TEST(BuiltinOrder, RegistrationFollowsTheCommittedList) {
  std::vector<std::string> want = committed_names(), got = registered_names();
  write_names_if_asked(got);
  ASSERT_GT(want.size(), 1u) << "cannot read " << BUILTINS_LIST;
  for (size_t i = 1; i < want.size() && i < got.size(); i++)
    ASSERT_EQ(want[i], got[i]) << "built-in " << i << " moved: the list has \"" << want[i]
                               << "\", registration gives \"" << got[i] << "\"";
  EXPECT_EQ(want.size(), got.size()) << "the list and the registration differ in length";
  EXPECT_EQ(EXPECTED_PRIM_COUNT + 1, (int)got.size());
}

TEST(BuiltinOrder, EveryIndexNamesOneBuiltin) {
  std::vector<std::string> got = registered_names();
  for (size_t i = 1; i < got.size(); i++) EXPECT_FALSE(got[i].empty()) << "index " << i << " has no built-in";
}

}  // namespace
