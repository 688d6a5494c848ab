/* Style lists in editor streams: the style list record (numbered once per
   pass, so that nested editors can share a list), and the lookup of a
   snip's style by its index in the list read for its editor. */
#ifndef EDITOR_STYLE_LIST_STREAM_H
#define EDITOR_STYLE_LIST_STREAM_H

class nyEditorStreamIn;
class nyEditorStreamOut;
class nyStyle;
class nyStyleList;

bool nyWriteStyleListToStream(nyStyleList *list, nyEditorStreamOut *out);
/* Reads into list (or answers the list already read under the same
   number in this pass); null on failure. */
nyStyleList *nyReadStyleListFromStream(nyStyleList *list, nyEditorStreamIn *in, bool replace, int *number_out);
nyStyleList *nyReadNewStyleListFromStream(nyEditorStreamIn *in);
/* The style at index in the list read under number; the basic style, with
   a report, when it cannot be resolved. */
nyStyle *nyStyleFromStreamIndex(nyStyleList *list, nyEditorStreamIn *in, int index, int number);

/* The stored form of the font enumerations; -1 (keep the base's value)
   is kept as it is. */
int nyFamilyToStream(int family);
int nyWeightToStream(int weight);
int nyStyleToStream(int style);
int nyAlignToStream(int align);

#endif
