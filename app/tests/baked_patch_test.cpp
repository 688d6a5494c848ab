// The baked-area patch on the real runtime image and on damaged copies of
// its section table, and the check of the finished tolvin.exe: its area,
// offsets and the layout of the payload behind the image.
#include "app/baked_patch.h"

#include <string.h>

#include "app/tests/app_files.h"
#include "tests/support.h"

using namespace app_files;

namespace {

const std::string &image() {
  static std::string s = read_file(image_path());
  return s;
}

/* The offset of section i's header, and the number of sections. */
size_t section_header(const std::string &img, int i, int *count = nullptr) {
  size_t pe = *(const unsigned *)(img.data() + 0x3c);
  const unsigned char *coff = (const unsigned char *)img.data() + pe + 4;
  if (count) *count = coff[2] | coff[3] << 8;
  return pe + 24 + (coff[16] | coff[17] << 8) + 40 * (size_t)i;
}

int section_index(const std::string &img, const char *name) {
  int count;
  section_header(img, 0, &count);
  for (int i = 0; i < count; i++)
    if (!img.compare(section_header(img, i), strlen(name), name)) return i;
  return -1;
}

void set32(std::string &s, size_t at, unsigned v) { memcpy(&s[at], &v, 4); }

std::string unpatched() { return "[" + std::string(62, ' ') + "]"; }

/* Where the compiled-code record at AT ends: its mark, count and bytes. */
size_t record_end(const std::string &payload, size_t at) {
  Scheme_Object *port = scheme_make_sized_string_input_port(payload.data() + at + 2, (long)(payload.size() - at - 2));
  long n = scheme_read_compiled_count(port);
  EXPECT_GT(n, 0);
  return at + 2 + scheme_input_port_position(port) + n;
}

/* The entries of a patched area, read by hand. */
std::vector<std::string> area_entries(const std::string &area) {
  std::vector<std::string> out;
  if (area.size() != 64 || area[0] == '[' || area[63] != ']') return out;
  size_t pos = 1;
  while (pos < 63 && area[pos] > 0) {
    size_t len = (size_t)area[pos];
    out.push_back(area.substr(pos + 1, len - 1));
    EXPECT_EQ(area[pos + len], '\0');
    pos += 1 + len;
  }
  EXPECT_EQ(area[pos], '\0');
  EXPECT_EQ(area.substr(pos + 1, 63 - pos - 1), std::string(63 - pos - 1, ' '));
  return out;
}

TEST(BakedPatch, PatchesTheOneAreaAndAppendsThePayload) {
  ASSERT_GT(image().size(), 100000u);
  baked_patch::Area_Place place;
  std::string error;
  ASSERT_TRUE(baked_patch::find_area(image(), &place, &error)) << error;
  EXPECT_EQ(place.image_end, image().size());
  EXPECT_EQ(image().substr(place.offset, 64), unpatched());

  std::string out, payload = "(exit 5)";
  ASSERT_TRUE(baked_patch::patch(image(), payload, &out, &error)) << error;
  ASSERT_EQ(out.size(), image().size() + payload.size());
  std::vector<std::string> want = {"-k", std::to_string(image().size()), std::to_string(out.size()), "-mvq-"};
  EXPECT_EQ(area_entries(out.substr(place.offset, 64)), want);
  EXPECT_EQ(out.substr(image().size()), payload);
  EXPECT_EQ(out.substr(0, place.offset), image().substr(0, place.offset));
  EXPECT_EQ(out.substr(place.offset + 64, image().size() - place.offset - 64), image().substr(place.offset + 64));
}

TEST(BakedPatch, RefusesImagesWithoutExactlyOneUnpatchedAreaOfSixtyFourBytes) {
  int area = section_index(image(), ".tolvarg"), other = section_index(image(), ".tls");
  ASSERT_GE(area, 0);
  ASSERT_GE(other, 0);
  std::string patched, error;
  ASSERT_TRUE(baked_patch::patch(image(), "", &patched, &error));
  std::string renamed = image(), twice = image(), longer = image(), shorter = image();
  renamed.replace(section_header(renamed, area), 8, ".tolvxx\0", 8);
  twice.replace(section_header(twice, other), 8, ".tolvarg", 8);
  set32(twice, section_header(twice, other) + 8, 64);
  set32(longer, section_header(longer, area) + 8, 65);
  const struct {
    std::string img;
    const char *error;
  } cases[] = {
      {"", "not an executable image (no MZ header)"},
      {image().substr(0, 1000), "the section table runs past the end of the file"},
      {image().substr(0, section_header(image(), area) + 4000), "a section runs past the end of the file"},
      {image().substr(0, image().size() - 1), "the symbol table runs past the end of the file"},
      {renamed, "no baked argument section"},
      {twice, "more than one baked argument section"},
      {longer, "the baked argument section is not 64 bytes"},
      {patched, "the baked argument area is not unpatched"},
      {image() + "payload", "the image already carries data after its end"},
  };
  for (auto &c : cases) {
    std::string out = "untouched";
    EXPECT_FALSE(baked_patch::patch(c.img, "(exit 5)", &out, &error)) << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(out, "untouched");
  }
}

TEST(BakedPatch, AreaEntriesMustFit) {
  std::string area;
  ASSERT_TRUE(baked_patch::build_area({"-k", "1523752", "2275353", "-mvq-"}, &area));
  EXPECT_EQ(area, std::string("!\3-k\0\x08"
                              "1523752\0\x08"
                              "2275353\0\6-mvq-\0\0",
                              31) +
                      std::string(32, ' ') + "]");
  EXPECT_TRUE(baked_patch::build_area({std::string(59, 'a')}, &area));  // marker, length, 60, 0 length, "]"
  EXPECT_FALSE(baked_patch::build_area({std::string(60, 'a')}, &area));
  EXPECT_FALSE(baked_patch::build_area({std::string("a\0b", 3)}, &area));
}

// ------------------------------------------------ the finished tolvin.exe

TEST(ShippedExe, AreaOffsetsAndPayloadLayout) {
  std::string exe = read_file(shipped_path());
  ASSERT_GT(exe.size(), image().size()) << shipped_path();
  baked_patch::Area_Place place;
  std::string error;
  ASSERT_TRUE(baked_patch::find_area(image(), &place, &error)) << error;
  std::vector<std::string> entries = area_entries(exe.substr(place.offset, 64));
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0], "-k");
  EXPECT_EQ(entries[3], "-mvq-");
  size_t start = std::stoul(entries[1]), end = std::stoul(entries[2]);
  // the image ends where the payload starts: everything before it but the area is the image's
  EXPECT_EQ(start, image().size());
  EXPECT_EQ(end, exe.size());
  std::string before = exe.substr(0, start);
  before.replace(place.offset, 64, unpatched());
  EXPECT_TRUE(before == image());

  // registrations: compiled records one after the other, then the version check and a line feed
  std::string payload = exe.substr(start);
  ASSERT_EQ(payload.compare(0, 2, "#`"), 0);
  size_t at = 0;
  int records = 0;
  while (!payload.compare(at, 2, "#`")) {
    at = record_end(payload, at);
    ASSERT_LE(at, payload.size());
    records++;
  }
  EXPECT_EQ(records, 150);
  const std::string check =
      "(#%if (#%not (#%string=? (#%version) \"103\")) (#%error (#%quote main.scm) "
      "\"compiled for Lumex version 103, not ~a\" (#%version)))\n";
  EXPECT_EQ(payload.substr(at, check.size()), check);
  at += check.size();
  // the payload the tests load is all of it up to the application's forms
  EXPECT_TRUE(payload.substr(0, at) == read_file(here() + "payload-libraries.bin"));

  // the application: a record then one line feed, two after a group's last
  // (the forms of main.ss and of each of Sprucetop's files), the last included
  int forms = 0, groups = 0;
  while (at < payload.size()) {
    ASSERT_EQ(payload.compare(at, 2, "#`"), 0) << "form " << forms;
    at = record_end(payload, at);
    ASSERT_LT(at, payload.size());
    ASSERT_EQ(payload[at], '\n');
    forms++;
    if (at + 1 < payload.size() && payload[at + 1] == '\n') {
      groups++;
      at++;
    }
    at++;
  }
  EXPECT_EQ(payload.compare(payload.size() - 2, 2, "\n\n"), 0);
  EXPECT_GT(groups, 2);  // the requests, each file's forms, the start
  EXPECT_GT(forms, groups);
}

}  // namespace
