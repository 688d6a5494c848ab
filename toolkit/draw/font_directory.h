// The font name directory: font identifiers (70 to 78 the standard
// families, 100 upward one per face asked for) and, for each identifier,
// weight and style, the face used on the screen and the PostScript font
// name, from the settings file, a built-in table and name macros.
#ifndef TOOLKIT_DRAW_FONT_DIRECTORY_H
#define TOOLKIT_DRAW_FONT_DIRECTORY_H

#include "toolkit/draw/object.h"

class nyHashTable;

// One identifier. The name is the family's name ("Swiss"), or "@" and the
// face for a face entry. The two name tables are indexed by weight index
// * 3 + style index and filled on first use; their strings are owned copies.
class nyFontNameItem : public nyObject {
 public:
  int id;
  int family;
  char *name;
  char *screen_names[9];
  char *postscript_names[9];
  int is_family;

  nyFontNameItem(int id, int family, const char *name);
  const char *Face() const { return is_family ? nullptr : name + 1; }
};

class nyFontNameDirectory : public nyObject {
 public:
  nyFontNameDirectory();
  ~nyFontNameDirectory() override;

  // Adds an entry; a name that begins with "@" makes a face entry.
  void Initialize(int id, int family, const char *name);
  // The nine family entries the toolkit starts with.
  void InitializeStandard();

  int FindOrCreateFontId(const char *face, int family);
  int GetFontId(const char *face, int family);
  int GetFamily(int id);
  // The identifier of the family's own entry; 0 when it has none.
  int FindFamilyDefaultFontId(int family);
  const char *GetFaceName(int id);
  const char *GetScreenName(int id, int weight, int style);
  const char *GetPostScriptName(int id, int weight, int style);
  // Store a copy of the name in the slot; nothing for an unknown identifier.
  void SetScreenName(int id, int weight, int style, const char *name);
  void SetPostScriptName(int id, int weight, int style, const char *name);

 private:
  nyFontNameItem *Item(int id);
  nyFontNameItem *FindFace(const char *face, int family);
  const char *Name(int id, int weight, int style, bool screen);

  nyHashTable *table_;
  int next_font_id_;
};

// Weight and style indexes of the name tables: normal 0, bold 1, light 2;
// straight 0, italic 1, slant 2; anything else counts as 0.
int nyFontWeightIndex(int weight);
int nyFontStyleIndex(int style);

#endif
