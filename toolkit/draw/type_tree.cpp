/* The type tree and its standard entries. */
#include "toolkit/draw/type_tree.h"

#include "gc.h"
#include "toolkit/draw/string_utils.h"

struct TypeEntry {
  short number;
  const char *name;
  short parent;
};

/* In registration order. "icon" under 42 stands behind "font" and is never
   found; "panel device context" hangs under the canvas. */
static const TypeEntry kStandardTypes[] = {
    {1, "window", 0},
    {5, "canvas", 1},
    {4, "panel", 5},
    {7, "frame", 1},
    {3, "item", 1},
    {2, "dialog box", 4},
    {8, "button", 3},
    {10, "message", 3},
    {11, "choice", 3},
    {12, "list box", 3},
    {14, "check box", 3},
    {13, "slider", 3},
    {15, "menu", 3},
    {16, "menu bar", 3},
    {18, "radio box", 3},
    {19, "group box", 3},
    {20, "gauge", 3},
    {21, "scrollbar", 3},
    {22, "virtual list box", 3},
    {25, "event", 0},
    {32, "mouse event", 25},
    {33, "key event", 25},
    {34, "command event", 25},
    {26, "device context", 0},
    {27, "canvas device context", 26},
    {35, "panel device context", 5},
    {28, "PostScript device context", 26},
    {29, "printer device context", 26},
    {30, "metafile device context", 26},
    {31, "memory device context", 26},
    {40, "pen", 0},
    {41, "brush", 0},
    {42, "font", 0},
    {43, "bitmap", 0},
    {42, "icon", 43},
    {48, "cursor", 43},
    {44, "metafile", 0},
    {45, "timer", 0},
    {46, "colour", 0},
    {70, "list", 0},
    {71, "string list", 70},
    {73, "node", 0},
    {72, "hash table", 0},
    {74, "application", 0},
};

/* The editor engine's entries; 5 is the canvas, 70 the list. */
static const TypeEntry kEditorTypes[] = {
    {344, "media-canvas", 5},
    {345, "media-buffer", 0},
    {346, "media-edit", 345},
    {347, "media-pasteboard", 345},
    {348, "snip", 0},
    {349, "text-snip", 348},
    {350, "tab-snip", 348},
    {371, "image-snip", 348},
    {351, "media-snip", 348},
    {353, "media-admin", 0},
    {356, "canvas-media-admin", 353},
    {355, "media-snip-media-admin", 353},
    {354, "media-snip-admin", 0},
    {352, "snip-class", 0},
    {372, "buffer-data", 0},
    {373, "buffer-data-class", 0},
    {365, "keymap", 0},
    {368, "style", 0},
    {369, "style-delta", 0},
    {370, "style-list", 0},
    {375, "wordbreak-map", 0},
    {376, "snip-class-list", 70},
    {374, "buffer-data-class-list", 70},
};

static nyTypeTree *type_tree;

nyTypeInfo::nyTypeInfo(short n, short p, const char *text)
    : name(nyCopyString(text)), number(n), parent(p)
{
}

nyTypeTree::nyTypeTree() : nyHashTable(nyKEY_INTEGER, kBuckets) {}

nyTypeTree::~nyTypeTree()
{
  BeginFind();
  while (nyNode *node = Next()) {
    nyTypeInfo *info = (nyTypeInfo *)node->data;
    node->data = nullptr;
    delete info;
  }
}

void nyTypeTree::AddType(short number, short parent, const char *name)
{
  Put((long)number, new nyTypeInfo(number, parent, name));
}

nyTypeInfo *nyTypeTree::Lookup(short number) const { return (nyTypeInfo *)Get((long)number); }

static void add_all(const TypeEntry *entries, size_t n)
{
  for (size_t i = 0; i < n; i++) type_tree->AddType(entries[i].number, entries[i].parent, entries[i].name);
}

void nyInitStandardTypes()
{
  if (type_tree) return;
  GC_add_root_range(&type_tree, &type_tree + 1);
  type_tree = new nyTypeTree;
  add_all(kStandardTypes, sizeof(kStandardTypes) / sizeof(kStandardTypes[0]));
}

void nyInitEditorTypes()
{
  static bool added;
  if (added) return;
  nyInitStandardTypes();
  add_all(kEditorTypes, sizeof(kEditorTypes) / sizeof(kEditorTypes[0]));
  added = true;
}

nyTypeTree *nyGetTypeTree() { return type_tree; }

int nyIsKindOf(short a, short b)
{
  if (a == b) return 1;
  if (!type_tree) return 0;
  /* Each step follows a parent link; a chain longer than the tree's
     entries can only be a cycle made by AddType, which ends the walk. */
  for (int steps = 0; steps < 1 << 16; steps++) {
    nyTypeInfo *info = type_tree->Lookup(a);
    if (!info) return 0;
    a = info->parent;
    if (a == b) return 1;
  }
  return 0;
}

const char *nyGetTypeName(short number)
{
  if (number == 0) return "any";
  nyTypeInfo *info = type_tree ? type_tree->Lookup(number) : nullptr;
  return info ? info->name : nullptr;
}
