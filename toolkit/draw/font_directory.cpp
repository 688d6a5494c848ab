// The font name directory and its name computation: keyed lookups in the
// settings file and the built-in table, then macro expansion.
#include "toolkit/draw/font_directory.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "toolkit/draw/hash_table.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/string_utils.h"

namespace {

// The order of both word lists must match nyFontWeightIndex and nyFontStyleIndex, whose results
// index them. The words are also parts of the lookup keys, so changing one breaks the table below
// and any settings keyed by it.
const char *const kWeightWords[3] = {"Medium", "Bold", "Light"};
const char *const kStyleWords[3] = {"Straight", "Italic", "Slant"};

// Macros may name settings that name further settings; a chain deeper
// than this is taken to loop (a setting that refers to itself).
constexpr int kMaxMacroDepth = 16;
// A lookup tries 2^pieces keys; more pieces than this is a bad name.
constexpr int kMaxLookupPieces = 6;

// A key is a context prefix followed by name, weight and style, with "_" for a piece that may be
// anything: "ScreenSwiss__" serves Swiss on the screen in every weight and style. A value may hold
// macros.
struct BuiltinName {
  const char *key;
  const char *value;
};

// Roman, bold, italic for PostScript runs like this: "PostScriptRoman__" matches and gives
// "${PostScriptTimes,Bold,Italic}" once its inner macros are filled. That finds
// "PostScriptTimes_Italic", whose "${PostScriptTimesBold}" becomes "Bold", so the result is
// "Times-BoldItalic".
const BuiltinName kBuiltinNames[] = {
    {"PostScriptMediumStraight", ""},
    {"PostScriptMediumItalic", "-Oblique"},
    {"PostScriptMediumSlant", "-Oblique"},
    {"PostScriptLightStraight", ""},
    {"PostScriptLightItalic", "-Oblique"},
    {"PostScriptLightSlant", "-Oblique"},
    {"PostScriptBoldStraight", "-Bold"},
    {"PostScriptBoldItalic", "-BoldOblique"},
    {"PostScriptBoldSlant", "-BoldOblique"},
    {"PostScript___", "${PostScript$[family],$[weight],$[style]}"},
    {"PostScriptSystem__", "${PostScriptTimes,$[weight],$[style]}"},
    {"PostScriptDefault__", "${PostScriptTimes,$[weight],$[style]}"},
    {"PostScriptRoman__", "${PostScriptTimes,$[weight],$[style]}"},
    {"PostScriptDecorative__", "${PostScriptTimes,$[weight],$[style]}"},
    {"PostScriptScript__", "${PostScriptTimes,$[weight],$[style]}"},
    {"PostScriptTimesMedium", ""},
    {"PostScriptTimesLight", ""},
    {"PostScriptTimesBold", "Bold"},
    {"PostScriptTimes__", "Times${PostScript$[weight]$[style]}"},
    {"PostScriptTimesMediumStraight", "Times-Roman"},
    {"PostScriptTimesLightStraight", "Times-Roman"},
    {"PostScriptTimes_Slant", "Times-${PostScriptTimes$[weight]}Italic"},
    {"PostScriptTimes_Italic", "Times-${PostScriptTimes$[weight]}Italic"},
    {"PostScriptSwiss__", "Helvetica${PostScript$[weight]$[style]}"},
    {"PostScriptModern__", "Courier${PostScript$[weight]$[style]}"},
    {"PostScriptSymbol__", "Symbol"},
    {"PostScriptTeletype__", "${PostScriptModern,$[weight],$[style]}"},
    {"ScreenSystem__", "MS Sans Serif"},
    {"ScreenDefault__", "MS Sans Serif"},
    {"ScreenRoman__", "Times New Roman"},
    {"ScreenDecorative__", "Arial"},
    {"ScreenModern__", "Courier New"},
    {"ScreenTeletype__", "${ScreenModern,$[weight],$[style]}"},
    {"ScreenSwiss__", "Arial"},
    {"ScreenScript__", "Arial"},
    {"ScreenSymbol__", "Symbol"},
};

const char *family_word(int family) {
  switch (family) {
    case 71: return "Decorative";
    case 72: return "Roman";
    case 73: return "Script";
    case 74: return "Swiss";
    case 75: return "Modern";
    case 76: return "Teletype";
    case 77: return "System";
    case 78: return "Symbol";
    default: return "Default";
  }
}

const char *builtin_value(const std::string &key) {
  for (const BuiltinName &b : kBuiltinNames)
    if (key == b.key) return b.value;
  return nullptr;
}

// The format must contain exactly one %s, which receives the text.
void report(const char *format, const std::string &text) {
  printf(format, text.c_str());
  fflush(stdout);
}

// One name computation: the entry's family, weight and style fill the
// macros.
struct NameContext {
  int family;
  int weight_index;
  int style_index;
};

// Keyed lookup: every key from the most to the least specific, settings
// values before built-in defaults. False when nothing was found. Only a
// value with text counts as found in the settings (without any settings
// file every read answers an empty text, which would hide every face).
bool keyed_lookup(const std::string &prefix, const std::vector<std::string> &pieces, std::string *out) {
  const char *section = nySettingsSection();
  const char *fallback = nullptr;
  int k = (int)pieces.size();
  // Bit j of m replaces piece j by "_". Counting up makes the first piece give way first: for
  // three pieces, m = 3 (first two wild) is tried before m = 4 (only the last wild), and m = 7 is
  // all wildcards.
  for (unsigned m = 0; m < (1u << k); m++) {
    std::string key = prefix;
    for (int j = 0; j < k; j++) key += (m & (1u << j)) ? std::string("_") : pieces[j];
    char *value = nullptr;
    if (nyGetResource(section, key.c_str(), &value, nullptr) && value && *value) {
      *out = value;
      return true;
    }
    // Only the first built-in match is kept, and the loop goes on, because a settings value under
    // a less specific key still wins over a more specific built-in one.
    if (!fallback) fallback = builtin_value(key);
  }
  if (!fallback) return false;
  *out = fallback;
  return true;
}

// Declared ahead because expand and expand_lookup_macro call each other.
std::string expand(std::string text, const NameContext &ctx, int depth);

std::string expand_name_macro(const std::string &name, const NameContext &ctx) {
  if (name == "weight") return kWeightWords[ctx.weight_index];
  if (name == "style") return kStyleWords[ctx.style_index];
  if (name == "family") return family_word(ctx.family);
  report("Bad font macro name \"%s\"\n", name);
  return "";
}

std::string expand_lookup_macro(const std::string &body, const NameContext &ctx, int depth) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    // The body always yields at least one piece; "PostScriptTimes,Bold,Italic" yields three. Inner
    // macros are already replaced at this point, so commas in their values split the body as well.
    size_t comma = body.find(',', start);
    pieces.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::string value;
  // The limits are tested before the lookup, so keyed_lookup never builds more than 2^6 = 64 keys
  // for a macro, and a setting that refers to itself ends at depth 16 with a report and an empty
  // text.
  if ((int)pieces.size() > kMaxLookupPieces || depth >= kMaxMacroDepth || !keyed_lookup("", pieces, &value)) {
    report("Bad resource name \"%s\" in font lookup\n", body);
    return "";
  }
  return expand(value, ctx, depth + 1);
}

// Expands the innermost macro first, again and again, until none is left.
// A value found by "${...}" is expanded one level deeper before it goes in.
std::string expand(std::string text, const NameContext &ctx, int depth) {
  for (;;) {
    size_t begin = std::string::npos, end = std::string::npos;
    char kind = 0;
    // Each opening overwrites begin, so the first fitting close bracket belongs to the last
    // opening seen, the innermost macro. In "Times-${PostScriptTimes$[weight]}Italic" the
    // "$[weight]" is replaced first; the next pass then finds the "${...}" around it. A bracket of
    // the other kind is passed over.
    for (size_t i = 0; i < text.size(); i++) {
      if (text[i] == '$' && i + 1 < text.size() && (text[i + 1] == '[' || text[i + 1] == '{')) {
        begin = i;
        kind = text[i + 1];
        i++;
      } else if (begin != std::string::npos && ((kind == '[' && text[i] == ']') || (kind == '{' && text[i] == '}'))) {
        end = i;
        break;
      }
    }
    // An opening that is never closed is not an error: the text comes back with it left in place.
    if (end == std::string::npos) return text;
    std::string body = text.substr(begin + 2, end - begin - 2);
    std::string value = kind == '[' ? expand_name_macro(body, ctx) : expand_lookup_macro(body, ctx, depth);
    text = text.substr(0, begin) + value + text.substr(end + 1);
  }
}

char *compute_name(const nyFontNameItem *item, const char *context, int wi, int si) {
  std::string value;
  // A face name such as "@Arial" usually has no key of its own. For the screen, with no matching
  // setting, it then falls through to the bare name below. For PostScript the built-in
  // "PostScript___" matches every name and leads on to the entry of the item's family.
  if (!keyed_lookup(context, {item->name, kWeightWords[wi], kStyleWords[si]}, &value))
    return nyCopyString(item->name[0] == '@' ? item->name + 1 : item->name);
  NameContext ctx{item->family, wi, si};
  return nyCopyString(expand(value, ctx, 0).c_str());
}

}  // namespace

// These numbers are nyBOLD, nyLIGHT, nyITALIC and nySLANT from font.h. Other values count as
// medium or straight, so the index always stays within 0 to 2.
int nyFontWeightIndex(int weight) { return weight == 92 ? 1 : weight == 91 ? 2 : 0; }
int nyFontStyleIndex(int style) { return style == 93 ? 1 : style == 94 ? 2 : 0; }

// A leading "@" marks a face name; names without it are families.
nyFontNameItem::nyFontNameItem(int id_, int family_, const char *name_)
    : id(id_), family(family_), name(nyCopyString(name_)), is_family(name_[0] != '@') {
  // Nine slots are three weights times three styles. Null means not computed yet, which Name
  // relies on.
  for (int i = 0; i < 9; i++) screen_names[i] = postscript_names[i] = nullptr;
}

// Identifiers for faces start at 100, clear of the family numbers 70 to 78 that InitializeStandard
// uses as identifiers.
nyFontNameDirectory::nyFontNameDirectory() : table_(new nyHashTable(nyKEY_INTEGER, 20)), next_font_id_(100) {}

nyFontNameDirectory::~nyFontNameDirectory() {
  // The items are deleted while the table still exists, since the walk over them needs it.
  table_->BeginFind();
  while (nyNode *node = table_->Next()) delete static_cast<nyFontNameItem *>(node->Data());
  delete table_;
}

void nyFontNameDirectory::Initialize(int id, int family, const char *name) {
  table_->Put(id, new nyFontNameItem(id, family, name));
}

void nyFontNameDirectory::InitializeStandard() {
  static const int kFamilies[] = {77, 70, 71, 72, 75, 76, 74, 73, 78};
  for (int family : kFamilies) Initialize(family, family, family_word(family));
}

nyFontNameItem *nyFontNameDirectory::Item(int id) { return static_cast<nyFontNameItem *>(table_->Get(id)); }

nyFontNameItem *nyFontNameDirectory::FindFace(const char *face, int family) {
  if (!face) return nullptr;
  // The position of the walk is kept in the table, so the loop body must not start another walk
  // over it.
  table_->BeginFind();
  while (nyNode *node = table_->Next()) {
    nyFontNameItem *item = static_cast<nyFontNameItem *>(node->Data());
    // The comparison skips the "@" and is case-sensitive. The family must match too, so one face
    // under two families has two identifiers.
    if (!item->is_family && item->family == family && !strcmp(item->name + 1, face)) return item;
  }
  return nullptr;
}

int nyFontNameDirectory::FindOrCreateFontId(const char *face, int family) {
  if (nyFontNameItem *item = FindFace(face, family)) return item->id;
  int id = next_font_id_++;
  std::string name = std::string("@") + (face ? face : "");
  Initialize(id, family, name.c_str());
  return id;
}

int nyFontNameDirectory::GetFontId(const char *face, int family) {
  nyFontNameItem *item = FindFace(face, family);
  return item ? item->id : 0;
}

int nyFontNameDirectory::FindFamilyDefaultFontId(int family) {
  table_->BeginFind();
  while (nyNode *node = table_->Next()) {
    nyFontNameItem *item = static_cast<nyFontNameItem *>(node->Data());
    if (item->is_family && item->family == family) return item->id;
  }
  return 0;
}

int nyFontNameDirectory::GetFamily(int id) {
  nyFontNameItem *item = Item(id);
  return item ? item->family : 70;
}

const char *nyFontNameDirectory::GetFaceName(int id) {
  nyFontNameItem *item = Item(id);
  return item ? item->Face() : nullptr;
}

const char *nyFontNameDirectory::Name(int id, int weight, int style, bool screen) {
  nyFontNameItem *item = Item(id);
  if (!item) return nullptr;
  int wi = nyFontWeightIndex(weight), si = nyFontStyleIndex(style);
  // The slot is weight index times 3 plus style index: bold slant is 1 * 3 + 2 = 5.
  char **slot = &(screen ? item->screen_names : item->postscript_names)[wi * 3 + si];
  // Computed on first use and then kept, so a setting changed later does not alter a name already
  // asked for. The text stays in the item; callers must not free it.
  if (!*slot) *slot = compute_name(item, screen ? "Screen" : "PostScript", wi, si);
  return *slot;
}

const char *nyFontNameDirectory::GetScreenName(int id, int weight, int style) { return Name(id, weight, style, true); }

const char *nyFontNameDirectory::GetPostScriptName(int id, int weight, int style) {
  return Name(id, weight, style, false);
}

void nyFontNameDirectory::SetScreenName(int id, int weight, int style, const char *name) {
  // Filling the slot makes Name skip the computation, so the given name is used as it stands, with
  // no macro expansion. An unknown identifier is ignored.
  if (nyFontNameItem *item = Item(id))
    item->screen_names[nyFontWeightIndex(weight) * 3 + nyFontStyleIndex(style)] = nyCopyString(name);
}

void nyFontNameDirectory::SetPostScriptName(int id, int weight, int style, const char *name) {
  if (nyFontNameItem *item = Item(id))
    item->postscript_names[nyFontWeightIndex(weight) * 3 + nyFontStyleIndex(style)] = nyCopyString(name);
}
