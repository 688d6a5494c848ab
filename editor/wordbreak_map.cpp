/* Word-break maps and the library's default map. */
#include "editor/wordbreak_map.h"

#include <cctype>

#include "editor/editor_types.h"
#include "gc.h"

// Fills a 256-entry table of word-break classes and hands out one shared default, built on first
// request, so a SetMap on that default is seen by all its users.
nyWordbreakMap::nyWordbreakMap() : nyObject(false)
{
  nySetType(this, nyTYPE_WORDBREAK_MAP);
  for (int c = 0; c < 256; c++) {
    if (c < 128 && isalnum(c))
      map[c] = nyWORDBREAK_CARET | nyWORDBREAK_LINE | nyWORDBREAK_SELECTION;
    else if (c < 128 && isspace(c))
      map[c] = 0;
    else
      map[c] = nyWORDBREAK_LINE;
  }
  // Must follow the loop, which gives '-' the line class.
  map[static_cast<unsigned char>('-')] = 0;
}

void nyWordbreakMap::SetMap(int ch, int classes)
{
  if (ch >= 0 && ch < 256) map[ch] = static_cast<unsigned char>(classes);
}

int nyWordbreakMap::GetMap(int ch) const { return ch >= 0 && ch < 256 ? map[ch] : 0; }

static nyWordbreakMap *default_map = nullptr;

nyWordbreakMap *the_editor_wordbreak_map()
{
  if (!default_map) {
    // Rooted first, so the collector finds the map as soon as it is stored.
    GC_add_root(default_map);
    default_map = new nyWordbreakMap();
  }
  return default_map;
}
