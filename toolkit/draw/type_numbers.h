/* The toolkit's type numbers, each named once: the numbers an object's
   type_number holds. The type tree (type_tree.cpp) gives their names and
   parents; the editor adds its own numbers and entries in
   editor/editor_types.h. */
#ifndef TOOLKIT_DRAW_TYPE_NUMBERS_H
#define TOOLKIT_DRAW_TYPE_NUMBERS_H

enum nyTypeNumber : short {
  nyTYPE_ANY = 0,
  nyTYPE_WINDOW = 1,
  nyTYPE_DIALOG_BOX = 2,
  nyTYPE_ITEM = 3,
  nyTYPE_PANEL = 4,
  nyTYPE_CANVAS = 5,
  nyTYPE_FRAME = 7,
  nyTYPE_BUTTON = 8,
  nyTYPE_POPUP_EVENT = 9, /* stamped on popup events; not in the tree */
  nyTYPE_MESSAGE = 10,
  nyTYPE_CHOICE = 11,
  nyTYPE_LIST_BOX = 12,
  nyTYPE_SLIDER = 13,
  nyTYPE_CHECK_BOX = 14,
  nyTYPE_MENU = 15,
  nyTYPE_MENU_BAR = 16,
  nyTYPE_RADIO_BOX = 18,
  nyTYPE_GROUP_BOX = 19,
  nyTYPE_GAUGE = 20,
  nyTYPE_SCROLLBAR = 21,
  nyTYPE_VIRTUAL_LIST_BOX = 22,
  nyTYPE_EVENT = 25,
  nyTYPE_DC = 26,
  nyTYPE_CANVAS_DC = 27,
  nyTYPE_POSTSCRIPT_DC = 28,
  nyTYPE_PRINTER_DC = 29,
  nyTYPE_METAFILE_DC = 30,
  nyTYPE_MEMORY_DC = 31,
  nyTYPE_MOUSE_EVENT = 32,
  nyTYPE_KEY_EVENT = 33,
  nyTYPE_COMMAND_EVENT = 34,
  nyTYPE_PANEL_DC = 35,
  nyTYPE_PEN = 40,
  nyTYPE_BRUSH = 41,
  nyTYPE_FONT = 42,
  nyTYPE_ICON = 42, /* shares the font's number; its entry is never found */
  nyTYPE_BITMAP = 43,
  nyTYPE_METAFILE = 44,
  nyTYPE_TIMER = 45,
  nyTYPE_COLOUR = 46,
  nyTYPE_CURSOR = 48,
  nyTYPE_LIST = 70,
  nyTYPE_STRING_LIST = 71,
  nyTYPE_HASH_TABLE = 72,
  nyTYPE_NODE = 73,
  nyTYPE_APPLICATION = 74,
};

#endif
