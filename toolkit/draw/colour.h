// Colours: the toolkit's colour value (red, green and blue bytes with an ok
// flag and a lock count) and the colour database that names 68 of them.
#ifndef TOOLKIT_DRAW_COLOUR_H
#define TOOLKIT_DRAW_COLOUR_H

#include "toolkit/draw/list.h"
#include "toolkit/draw/object.h"

// A colour. Invariant: value == red + green * 256 + blue * 65536 (the
// platform's COLORREF) after every constructor and setter; a colour that is
// not ok has every component and the value 0. The lock count counts holders
// that treat the colour as a constant (the database holds each of its own
// with count 1); the class bindings refuse to change a locked colour.
class nyColour : public nyObject {
 public:
  short ok = 0;
  short lock_count = 0;
  unsigned char red = 0, blue = 0, green = 0;
  unsigned long value = 0;

  nyColour();
  nyColour(unsigned char r, unsigned char g, unsigned char b);
  nyColour(const nyColour &other);
  explicit nyColour(const char *name);

  // The colour of that database name; unknown names give black, not ok.
  void Set(const char *name);
  void Set(unsigned char r, unsigned char g, unsigned char b);
  // Copies the components, ok and value; the lock count stays.
  void CopyFrom(const nyColour *other);
  void Get(unsigned char *r, unsigned char *g, unsigned char *b) const;
  bool Ok() const { return ok != 0; }
  unsigned long GetPixel() const { return value; }
  bool SameRGB(const nyColour *other) const {
    return red == other->red && green == other->green && blue == other->blue;
  }

  nyColour &operator=(const nyColour &) = delete;
};

// The colour database: a string-keyed list whose keys are upper-case names
// and whose data are colours locked by the database.
class nyColorDatabase : public nyList {
 public:
  nyColorDatabase();
  ~nyColorDatabase() override;
  // Adds the 68 standard colours in their order.
  void Fill();
  // The database's own colour of that name (case does not matter; at most
  // the first 255 characters count), or null.
  nyColour *FindColor(const char *name);
  // The name of the first entry with the same red, green and blue, or null.
  const char *FindName(const nyColour *colour);
};

// One entry of the standard colour table.
struct nyColourName {
  const char *name;
  unsigned char red, green, blue;
};
extern const nyColourName nyStandardColours[];
extern const int nyStandardColourCount;

#endif
