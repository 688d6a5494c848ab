/* Word-break maps: for each of the 256 character codes the set of reasons
   (caret, line, selection, two of the user's) for which it belongs to a
   word. A character is a word character for a reason when its set shares
   a bit with it. */
#ifndef EDITOR_WORDBREAK_MAP_H
#define EDITOR_WORDBREAK_MAP_H

#include "toolkit/draw/object.h"

enum {
  nyWORDBREAK_CARET = 1,
  nyWORDBREAK_LINE = 2,
  nyWORDBREAK_SELECTION = 4,
  nyWORDBREAK_USER1 = 32,
  nyWORDBREAK_USER2 = 64,
};

class nyWordbreakMap : public nyObject {
 public:
  /* Letters and digits below 128: every reason; other non-space
     characters and all above 127: lines only; white space and "-": none. */
  nyWordbreakMap();
  void SetMap(int ch, int classes);
  int GetMap(int ch) const;
  bool IsWordChar(unsigned char ch, int reason) const { return (map[ch] & reason) != 0; }
  unsigned char map[256];
};

/* The editor library's shared default map. */
nyWordbreakMap *the_editor_wordbreak_map();

#endif
