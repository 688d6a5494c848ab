/* The baked-area patch: PE section table, area checks, the patched image. */
#include "app/baked_patch.h"

#include <string.h>

namespace baked_patch {

namespace {

unsigned read16(const std::string &s, size_t at) {
  // Each byte goes through unsigned char first, so 0x80 and above is not sign-extended into the
  // higher bits.
  return (unsigned char)s[at] | (unsigned)(unsigned char)s[at + 1] << 8;
}
unsigned long read32(const std::string &s, size_t at) { return read16(s, at) | (unsigned long)read16(s, at + 2) << 16; }

constexpr size_t SECTION_HEADER = 40;
constexpr size_t COFF_SYMBOL = 18;

}  // namespace

bool find_area(const std::string &image, Area_Place *place, std::string *error) {
  auto fail = [&](const char *why) {
    *error = why;
    return false;
  };
  if (image.size() < 0x40 || image.compare(0, 2, "MZ")) return fail("not an executable image (no MZ header)");
  size_t pe = read32(image, 0x3c);
  // The size is at least 0x40 here, so the subtraction cannot wrap. The 24 bytes are the signature
  // and the COFF header, which keeps the header reads below in range.
  if (pe > image.size() - 24 || image.compare(pe, 4, std::string("PE\0\0", 4))) return fail("no PE header");
  size_t coff = pe + 4;
  unsigned sections = read16(image, coff + 2);
  unsigned long symbols_at = read32(image, coff + 8), symbols = read32(image, coff + 12);
  size_t table = coff + 20 + read16(image, coff + 16);
  // Dividing the remaining room avoids a product that could overflow; the first test keeps the
  // subtraction from wrapping.
  if (table > image.size() || (image.size() - table) / SECTION_HEADER < sections)
    return fail("the section table runs past the end of the file");
  size_t end = table + sections * SECTION_HEADER;
  int found = 0;
  for (unsigned i = 0; i < sections; i++) {
    size_t h = table + i * SECTION_HEADER;
    unsigned long virtual_size = read32(image, h + 8), raw_size = read32(image, h + 16), raw_at = read32(image, h + 20);
    if (raw_size && (raw_at > image.size() || raw_size > image.size() - raw_at))
      return fail("a section runs past the end of the file");
    // Keeps the furthest end seen, since sections need not lie in file order.
    if (raw_size && raw_at + raw_size > end) end = raw_at + raw_size;
    if (image.compare(h, 8, std::string(".tolvarg", 8))) continue;
    found++;
    // The raw size may exceed 64 because file alignment pads it; the virtual size must match
    // exactly.
    if (virtual_size != AREA_SIZE || raw_size < AREA_SIZE) return fail("the baked argument section is not 64 bytes");
    place->offset = raw_at;
  }
  if (found == 0) return fail("no baked argument section");
  if (found > 1) return fail("more than one baked argument section");
  if (symbols_at && symbols) {
    size_t strings = symbols_at + (size_t)symbols * COFF_SYMBOL;
    if (symbols_at > image.size() || strings > image.size() - 4)
      return fail("the symbol table runs past the end of the file");
    // The string table follows the symbol records and opens with its own length, which includes
    // those four bytes.
    size_t strings_end = strings + read32(image, strings);
    if (strings_end > image.size()) return fail("the symbol table runs past the end of the file");
    if (strings_end > end) end = strings_end;
  }
  if (end != image.size()) return fail("the image already carries data after its end");
  const std::string unpatched = "[" + std::string(AREA_SIZE - 2, ' ') + "]";
  // A patched area starts with "!", so it fails here.
  if (image.compare(place->offset, AREA_SIZE, unpatched)) return fail("the baked argument area is not unpatched");
  place->image_end = end;
  return true;
}

bool build_area(const std::vector<std::string> &entries, std::string *area) {
  std::string a = "!";
  for (const std::string &e : entries) {
    // The length byte counts the NUL and must stay positive in a signed char. A NUL inside the
    // text would end the entry early.
    if (e.size() + 1 > 127 || e.find('\0') != std::string::npos) return false;
    a += (char)(e.size() + 1);
    a += e;
    a += '\0';
  }
  a += '\0';
  // 63 bytes remain before the "]": one 59-character entry takes 1 + 1 + 59 + 1 + 1 = 63 and just
  // fits.
  if (a.size() > AREA_SIZE - 1) return false;
  a.append(AREA_SIZE - 1 - a.size(), ' ');
  *area = a + "]";
  return true;
}

bool patch(const std::string &image, const std::string &payload, std::string *out, std::string *error) {
  Area_Place place;
  if (!find_area(image, &place, error)) return false;
  std::string area;
  // The end is exclusive: a 1000-byte image with an 8-byte payload gives 1000 and 1008.
  size_t start = image.size(), end = start + payload.size();
  if (!build_area({"-k", std::to_string(start), std::to_string(end), "-mvq-"}, &area)) {
    *error = "the offsets do not fit the baked argument area";
    return false;
  }
  *out = image;
  // The new area is as long as the old one, so nothing shifts and the payload lands at start.
  out->replace(place.offset, AREA_SIZE, area);
  *out += payload;
  return true;
}

}  // namespace baked_patch
