// Colours and the colour database.
#include "toolkit/draw/colour.h"

#include <ctype.h>

#include "toolkit/draw/stock.h"

namespace {


// Red is the lowest byte. For 255, 127, 80 the sum is 255 + 32512 + 5242880 = 5275647, or
// 0x507FFF.
unsigned long rgb_value(unsigned char r, unsigned char g, unsigned char b) { return r + g * 256UL + b * 65536UL; }

}  // namespace

// Names must be upper case, because FindColor raises its argument to upper case before the lookup.
// Some values are the toolkit's own: GREEN is 60, 248, 52 and not 0, 255, 0.
const nyColourName nyStandardColours[] = {
    {"AQUAMARINE", 112, 216, 144},
    {"BLACK", 0, 0, 0},
    {"BLUE", 80, 80, 248},
    {"BLUE VIOLET", 138, 43, 226},
    {"BROWN", 132, 60, 36},
    {"CADET BLUE", 96, 160, 160},
    {"CORAL", 255, 127, 80},
    {"CORNFLOWER BLUE", 68, 64, 108},
    {"CYAN", 0, 255, 255},
    {"DARK GRAY", 169, 169, 169},
    {"DARK GREEN", 0, 100, 0},
    {"DARK OLIVE GREEN", 85, 107, 47},
    {"DARK ORCHID", 153, 50, 204},
    {"DARK SLATE BLUE", 72, 61, 139},
    {"DARK SLATE GRAY", 47, 79, 79},
    {"DARK TURQUOISE", 0, 206, 209},
    {"DIM GRAY", 105, 105, 105},
    {"FIREBRICK", 178, 34, 34},
    {"FOREST GREEN", 34, 139, 34},
    {"GOLD", 255, 215, 0},
    {"GOLDENROD", 218, 165, 32},
    {"GRAY", 190, 190, 190},
    {"GREEN", 60, 248, 52},
    {"GREEN YELLOW", 173, 255, 47},
    {"INDIAN RED", 205, 92, 92},
    {"KHAKI", 240, 230, 140},
    {"LIGHT BLUE", 173, 216, 230},
    {"LIGHT GRAY", 211, 211, 211},
    {"LIGHT STEEL BLUE", 176, 196, 222},
    {"LIME GREEN", 50, 205, 50},
    {"MAGENTA", 255, 0, 255},
    {"MAROON", 176, 48, 96},
    {"MEDIUM AQUAMARINE", 102, 205, 170},
    {"MEDIUM BLUE", 0, 0, 205},
    {"MEDIUM FOREST GREEN", 107, 142, 35},
    {"MEDIUM GOLDENROD", 234, 234, 173},
    {"MEDIUM ORCHID", 186, 85, 211},
    {"MEDIUM SEA GREEN", 60, 179, 113},
    {"MEDIUM SLATE BLUE", 123, 104, 238},
    {"MEDIUM SPRING GREEN", 0, 250, 154},
    {"MEDIUM TURQUOISE", 72, 209, 204},
    {"MEDIUM VIOLET RED", 199, 21, 133},
    {"MIDNIGHT BLUE", 25, 25, 112},
    {"NAVY", 36, 36, 140},
    {"ORANGE", 255, 165, 0},
    {"ORANGE RED", 255, 69, 0},
    {"ORCHID", 218, 112, 214},
    {"PALE GREEN", 152, 251, 152},
    {"PINK", 255, 192, 203},
    {"PLUM", 221, 160, 221},
    {"PURPLE", 160, 32, 240},
    {"RED", 248, 20, 64},
    {"SALMON", 250, 128, 114},
    {"SEA GREEN", 46, 139, 87},
    {"SIENNA", 160, 82, 45},
    {"SKY BLUE", 135, 206, 235},
    {"SLATE BLUE", 106, 90, 205},
    {"SPRING GREEN", 0, 255, 127},
    {"STEEL BLUE", 70, 130, 180},
    {"TAN", 210, 180, 140},
    {"THISTLE", 216, 191, 216},
    {"TURQUOISE", 64, 224, 208},
    {"VIOLET", 238, 130, 238},
    {"VIOLET RED", 208, 32, 144},
    {"WHEAT", 245, 222, 179},
    {"WHITE", 255, 255, 255},
    {"YELLOW", 255, 255, 0},
    {"YELLOW GREEN", 154, 205, 50},
};
// Computed from the table, so a new row needs no other change for Fill to pick it up.
const int nyStandardColourCount = sizeof nyStandardColours / sizeof nyStandardColours[0];

// The member defaults stand: black, value 0 and not ok until a setter runs.
nyColour::nyColour() { type_number = nyTYPE_COLOUR; }

nyColour::nyColour(unsigned char r, unsigned char g, unsigned char b) {
  type_number = nyTYPE_COLOUR;
  Set(r, g, b);
}

// The copy starts with lock count 0 even when the source is locked, so a copy of a database colour
// can be changed.
nyColour::nyColour(const nyColour &other) : nyObject() {
  type_number = nyTYPE_COLOUR;
  CopyFrom(&other);
}

nyColour::nyColour(const char *name) {
  type_number = nyTYPE_COLOUR;
  Set(name);
}

void nyColour::Set(const char *name) {
  // While the stock has no database, every name counts as unknown.
  nyColour *found = nyStock.colour_database ? nyStock.colour_database->FindColor(name) : nullptr;
  if (found) {
    // The values are copied, so later changes to this colour do not reach the database's entry.
    CopyFrom(found);
  } else {
    ok = 0;
    red = green = blue = 0;
    value = 0;
  }
}

void nyColour::Set(unsigned char r, unsigned char g, unsigned char b) {
  red = r;
  green = g;
  blue = b;
  ok = 1;
  value = rgb_value(r, g, b);
}

// The source must not be null. The value is computed again from the bytes, so it agrees with them
// whatever the source held.
void nyColour::CopyFrom(const nyColour *other) {
  red = other->red;
  green = other->green;
  blue = other->blue;
  ok = other->ok;
  value = rgb_value(red, green, blue);
}

void nyColour::Get(unsigned char *r, unsigned char *g, unsigned char *b) const {
  *r = red;
  *g = green;
  *b = blue;
}

nyColorDatabase::nyColorDatabase() : nyList(nyKEY_STRING, true) {}

nyColorDatabase::~nyColorDatabase() {
  for (nyNode *node = First(); node; node = node->Next()) {
    nyColour *colour = static_cast<nyColour *>(node->Data());
    if (colour) delete colour;
  }
  // The nodes are dropped last, since the loop above needs them to reach the colours.
  Clear();
}

void nyColorDatabase::Fill() {
  for (int i = 0; i < nyStandardColourCount; i++) {
    const nyColourName &c = nyStandardColours[i];
    nyColour *colour = new nyColour(c.red, c.green, c.blue);
    // FindColor hands out this very object and not a copy, so the lock is what keeps a borrower
    // from changing the named colour for everyone.
    colour->lock_count = 1;
    Append(c.name, colour);
  }
}

nyColour *nyColorDatabase::FindColor(const char *name) {
  if (!name) return nullptr;
  // Room for 255 characters and the closing zero.
  char upper[256];
  int n = 0;
  // The cast matters because toupper is undefined for negative char values. Spaces are kept:
  // "Light Blue" becomes "LIGHT BLUE" and is found, while "lightblue" is not.
  for (; name[n] && n < 255; n++) upper[n] = (char)toupper((unsigned char)name[n]);
  upper[n] = 0;
  nyNode *node = Find(upper);
  return node ? static_cast<nyColour *>(node->Data()) : nullptr;
}

// The returned text is the node's own key, so the caller must not free it. The ok flag plays no
// part in the comparison: a colour that is not ok has zero components and matches BLACK in the
// standard set.
const char *nyColorDatabase::FindName(const nyColour *colour) {
  for (nyNode *node = First(); node; node = node->Next()) {
    nyColour *c = static_cast<nyColour *>(node->Data());
    if (c && c->SameRGB(colour)) return node->string_key;
  }
  return nullptr;
}
