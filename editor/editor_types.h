/* The editor engine's numbers in the toolkit's type tree, their entries,
   and the one place that stamps them on an object. */
#ifndef EDITOR_EDITOR_TYPES_H
#define EDITOR_EDITOR_TYPES_H

#include "toolkit/draw/object.h"
#include "toolkit/draw/type_tree.h"

enum nyEditorType : short {
  nyTYPE_MEDIA_CANVAS = 344,
  nyTYPE_MEDIA_BUFFER = 345,
  nyTYPE_MEDIA_EDIT = 346,
  nyTYPE_MEDIA_PASTEBOARD = 347,
  nyTYPE_SNIP = 348,
  nyTYPE_TEXT_SNIP = 349,
  nyTYPE_TAB_SNIP = 350,
  nyTYPE_MEDIA_SNIP = 351,
  nyTYPE_SNIP_CLASS = 352,
  nyTYPE_MEDIA_ADMIN = 353,
  nyTYPE_MEDIA_SNIP_ADMIN = 354,
  nyTYPE_MEDIA_SNIP_MEDIA_ADMIN = 355,
  nyTYPE_CANVAS_MEDIA_ADMIN = 356,
  nyTYPE_KEYMAP = 365,
  nyTYPE_STYLE = 368,
  nyTYPE_STYLE_DELTA = 369,
  nyTYPE_STYLE_LIST = 370,
  nyTYPE_IMAGE_SNIP = 371,
  nyTYPE_BUFFER_DATA = 372,
  nyTYPE_BUFFER_DATA_CLASS = 373,
  nyTYPE_BUFFER_DATA_CLASS_LIST = 374,
  nyTYPE_WORDBREAK_MAP = 375,
  nyTYPE_SNIP_CLASS_LIST = 376,
};

/* Adds the editor engine's entries (editor_types.cpp) to the toolkit's
   type tree, once; the editor's first buffer calls it. */
void nyInitEditorTypes();

inline void nySetType(nyObject *o, short type) { o->type_number = type; }
inline short nyGetType(const nyObject *o) { return o->type_number; }


#endif
