/* The settings file, its "$$default" rules and bad contents, and the
   identity values with their environment fallbacks. */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "toolkit/draw/settings.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/tests/toolkit_fixture.h"

// Writes entries to a settings file and reads them back through the overloads for text, long, int
// and float, checking both the 0 or 1 answer and what is left in the caller's variable. The
// Settings fixture remembers the default file in SetUp and puts it back in TearDown, so a test is
// free to change it. Its Read helper plants a known old value to tell a failed read from a
// successful one. The Identity tests set environment variables and check the host, user and mail
// names made from them.
class Settings : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    const char *old = nyGetResourceFile();
    // A std::string cannot be made from a null pointer, so having no default file is stored in
    // another form, which TearDown turns back into null.
    saved_default_ = old ? old : "";
    ini_ = TempPath("tolvin.ini");
  }
  void TearDown() override {
    nySetResourceFile(saved_default_.empty() ? nullptr : saved_default_.c_str());
    ToolkitTest::TearDown();
  }
  /* The text read for the key, or "<absent>" with the old value kept. */
  std::string Read(const char *section, const char *key, const char *file) {
    char *value = nyCopyString("old");
    // "<changed>" means that the read answered 0 yet replaced the value. No test expects it, so
    // such a read fails the comparison.
    if (!nyGetResource(section, key, &value, file)) return strcmp(value, "old") == 0 ? "<absent>" : "<changed>";
    return value;
  }

  std::string ini_;
  std::string saved_default_;
};

TEST_F(Settings, WrittenValuesReadBackAndAbsentOnesKeepTheOldValue) {
  const char *f = ini_.c_str();
  EXPECT_EQ(nyWriteResource("tolvin", "name", "value", f), 1);
  // The write succeeds, but this text reads back as if the key were absent.
  EXPECT_EQ(nyWriteResource("tolvin", "literal", "$$default", f), 1);
  EXPECT_EQ(nyWriteResource("tolvin", "empty", "", f), 1);
  EXPECT_EQ(Read("tolvin", "name", f), "value");
  EXPECT_EQ(Read("tolvin", "literal", f), "<absent>");
  EXPECT_EQ(Read("tolvin", "empty", f), "<absent>");
  EXPECT_EQ(Read("tolvin", "missing", f), "<absent>");
  EXPECT_EQ(Read("other", "name", f), "<absent>");
  // The temporary path lives until the end of the full expression, so its pointer holds during the
  // call.
  EXPECT_EQ(Read("tolvin", "name", TempPath("none.ini").c_str()), "<absent>");
}

TEST_F(Settings, NumbersAreWrittenAndParsed) {
  const char *f = ini_.c_str();
  // The type of the value picks the overload: long here, then int, float and text.
  nyWriteResource("s", "long", 123456L, f);
  nyWriteResource("s", "int", -42, f);
  nyWriteResource("s", "float", 2.5f, f);
  nyWriteResource("s", "junk", "12abc", f);
  char *text = nullptr;
  nyGetResource("s", "float", &text, f);
  // Floats are stored as text with four decimals.
  EXPECT_STREQ(text, "2.5000");

  long l = 0;
  int i = 0;
  float x = 0;
  EXPECT_EQ(nyGetResource("s", "long", &l, f), 1);
  EXPECT_EQ(l, 123456);
  EXPECT_EQ(nyGetResource("s", "int", &i, f), 1);
  EXPECT_EQ(i, -42);
  EXPECT_EQ(nyGetResource("s", "float", &x, f), 1);
  EXPECT_FLOAT_EQ(x, 2.5f);
  // Leading digits are enough: "12abc" answers 1 and gives 12.
  EXPECT_EQ(nyGetResource("s", "junk", &i, f), 1);
  EXPECT_EQ(i, 12);
  // Stands for a caller's default. The key was never written, so the answer is 0 and 500 stays.
  i = 500;
  EXPECT_EQ(nyGetResource("s", "doubleClickTime", &i, f), 0);
  EXPECT_EQ(i, 500);
}

TEST_F(Settings, WritesWithoutAFileGoToTheDefaultFile) {
  nySetResourceFile(ini_.c_str());
  EXPECT_EQ(nyWriteResource("tolvin", "defaultFontSize", 14), 1);
  int size = 0;
  EXPECT_EQ(nyGetResource("tolvin", "defaultFontSize", &size), 1);
  EXPECT_EQ(size, 14);
  // Looks at the raw bytes, which shows that the entry went into this very file, with no spaces
  // around the equals sign.
  EXPECT_NE(ReadFileBytes(ini_).find("defaultFontSize=14"), std::string::npos);
}

TEST_F(Settings, WithNoFileAtAllTheReadIsEmpty) {
  nySetResourceFile(nullptr);
  char *value = nyCopyString("old");
  // Without a file a text read answers 1 and replaces the old value, unlike a key missing from a
  // named file, which answers 0 and keeps it.
  EXPECT_EQ(nyGetResource("tolvin", "key", &value), 1);
  EXPECT_STREQ(value, "");
  // With nowhere to write, the answer is 0.
  EXPECT_EQ(nyWriteResource("tolvin", "key", "lost"), 0);
  // Numbers are absent then: the caller's default stays.
  int size = 12;
  float scale = 1.5f;
  EXPECT_EQ(nyGetResource("tolvin", "defaultFontSize", &size), 0);
  EXPECT_EQ(nyGetResource("tolvin", "scale", &scale), 0);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(scale, 1.5f);
}

TEST_F(Settings, BadFilesAreReadWithoutHarm) {
  // Meant to exceed the read limit; the value comes back cut to kResourceRead - 1 characters.
  std::string longline(5000, 'x');
  std::string binary("\x01\x02\xff\xfe\x7f", 5);
  // The damaged lines stand before, between and after the good entries, which must still be found.
  WriteFileBytes(ini_,
                 "stray=before any section\r\n"
                 "[tolvin]\r\n"
                 "long=" +
                     longline +
                     "\r\n"
                     "binary=" +
                     binary +
                     "\r\n"
                     "\x80\x81 garbage line without equals\r\n"
                     "[broken section\r\n"
                     "last=end");
  const char *f = ini_.c_str();
  std::string value = Read("tolvin", "long", f);
  EXPECT_EQ(value.size(), kResourceRead - 1);
  EXPECT_EQ(value, std::string(kResourceRead - 1, 'x'));
  // The odd bytes come back unchanged.
  EXPECT_EQ(Read("tolvin", "binary", f), binary);
  EXPECT_EQ(Read("tolvin", "unknown", f), "<absent>");
  EXPECT_EQ(Read("nosuchsection", "long", f), "<absent>");
  int i = 7;
  EXPECT_EQ(nyGetResource("tolvin", "nothing", &i, f), 0);
  EXPECT_EQ(i, 7);
}

class Identity : public ToolkitTest {};

TEST_F(Identity, EnvironmentFirstThenProfileDefaults) {
  char buffer[64];
  SetEnv("SYSTEM_NAME", "hosty");
  // Without USER the id comes from LOGNAME.
  SetEnv("USER", nullptr);
  SetEnv("LOGNAME", "logger");
  EXPECT_EQ(nyGetHostName(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "hosty");
  EXPECT_EQ(nyGetUserId(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "logger");
  EXPECT_EQ(nyGetEmailAddress(buffer, sizeof buffer), 1);
  // Joined from the user id and the host name.
  EXPECT_STREQ(buffer, "logger@hosty");

  // LOGNAME is still set, so this shows that USER goes first.
  SetEnv("USER", "usr");
  EXPECT_EQ(nyGetUserId(buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "usr");

  // With all three variables gone the fixed fallback names appear.
  SetEnv("SYSTEM_NAME", nullptr);
  SetEnv("USER", nullptr);
  SetEnv("LOGNAME", nullptr);
  nyGetHostName(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "noname");
  nyGetUserId(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "anonymous");
  nyGetUserName(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Unknown User");
}

TEST_F(Identity, ResultsAreCutToTheBuffer) {
  SetEnv("SYSTEM_NAME", "averyveryverylonghostname");
  char buffer[6];
  // Filled so that a missing terminator cannot be hidden by a chance zero byte.
  memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(nyGetHostName(buffer, sizeof buffer), 1);
  // Six bytes hold five characters and the terminator. A cut result still answers 1.
  EXPECT_STREQ(buffer, "avery");
  SetEnv("USER", "someone");
  EXPECT_EQ(nyGetEmailAddress(buffer, sizeof buffer), 1);
  // The whole address is cut the same way, here before it reaches the "@".
  EXPECT_STREQ(buffer, "someo");
}
