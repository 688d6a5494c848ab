/* The type tree and its standard entries. */
#include "toolkit/draw/type_tree.h"

#include "gc.h"
#include "toolkit/draw/string_utils.h"

/* In registration order. "icon" under the font's number stands behind
   "font" and is never found; "panel device context" hangs under the canvas. */
namespace {

// Maps type numbers to names and parent numbers, and answers whether one type descends from
// another by walking the parent links. A single tree, a hash table keyed by number, is shared by
// all callers; it is made and filled from this array on first need, and nyAddTypes puts further
// entries into it. Lookups never create the tree: without one, only equal numbers are of a kind
// and only "any" has a name.
const nyTypeEntry kStandardTypes[] = {
    {nyTYPE_WINDOW, "window", nyTYPE_ANY},
    {nyTYPE_CANVAS, "canvas", nyTYPE_WINDOW},
    {nyTYPE_PANEL, "panel", nyTYPE_CANVAS},
    {nyTYPE_FRAME, "frame", nyTYPE_WINDOW},
    {nyTYPE_ITEM, "item", nyTYPE_WINDOW},
    {nyTYPE_DIALOG_BOX, "dialog box", nyTYPE_PANEL},
    {nyTYPE_BUTTON, "button", nyTYPE_ITEM},
    {nyTYPE_MESSAGE, "message", nyTYPE_ITEM},
    {nyTYPE_CHOICE, "choice", nyTYPE_ITEM},
    {nyTYPE_LIST_BOX, "list box", nyTYPE_ITEM},
    {nyTYPE_CHECK_BOX, "check box", nyTYPE_ITEM},
    {nyTYPE_SLIDER, "slider", nyTYPE_ITEM},
    {nyTYPE_MENU, "menu", nyTYPE_ITEM},
    {nyTYPE_MENU_BAR, "menu bar", nyTYPE_ITEM},
    {nyTYPE_RADIO_BOX, "radio box", nyTYPE_ITEM},
    {nyTYPE_GROUP_BOX, "group box", nyTYPE_ITEM},
    {nyTYPE_GAUGE, "gauge", nyTYPE_ITEM},
    {nyTYPE_SCROLLBAR, "scrollbar", nyTYPE_ITEM},
    {nyTYPE_VIRTUAL_LIST_BOX, "virtual list box", nyTYPE_ITEM},
    {nyTYPE_EVENT, "event", nyTYPE_ANY},
    {nyTYPE_MOUSE_EVENT, "mouse event", nyTYPE_EVENT},
    {nyTYPE_KEY_EVENT, "key event", nyTYPE_EVENT},
    {nyTYPE_COMMAND_EVENT, "command event", nyTYPE_EVENT},
    {nyTYPE_DC, "device context", nyTYPE_ANY},
    {nyTYPE_CANVAS_DC, "canvas device context", nyTYPE_DC},
    {nyTYPE_PANEL_DC, "panel device context", nyTYPE_CANVAS},
    {nyTYPE_POSTSCRIPT_DC, "PostScript device context", nyTYPE_DC},
    {nyTYPE_PRINTER_DC, "printer device context", nyTYPE_DC},
    {nyTYPE_METAFILE_DC, "metafile device context", nyTYPE_DC},
    {nyTYPE_MEMORY_DC, "memory device context", nyTYPE_DC},
    {nyTYPE_PEN, "pen", nyTYPE_ANY},
    {nyTYPE_BRUSH, "brush", nyTYPE_ANY},
    {nyTYPE_FONT, "font", nyTYPE_ANY},
    {nyTYPE_BITMAP, "bitmap", nyTYPE_ANY},
    {nyTYPE_ICON, "icon", nyTYPE_BITMAP},
    {nyTYPE_CURSOR, "cursor", nyTYPE_BITMAP},
    {nyTYPE_METAFILE, "metafile", nyTYPE_ANY},
    {nyTYPE_TIMER, "timer", nyTYPE_ANY},
    {nyTYPE_COLOUR, "colour", nyTYPE_ANY},
    {nyTYPE_LIST, "list", nyTYPE_ANY},
    {nyTYPE_STRING_LIST, "string list", nyTYPE_LIST},
    {nyTYPE_NODE, "node", nyTYPE_ANY},
    {nyTYPE_HASH_TABLE, "hash table", nyTYPE_ANY},
    {nyTYPE_APPLICATION, "application", nyTYPE_ANY},
};

nyTypeTree *type_tree;

}  // namespace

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
    // The pointer leaves the node before its object is deleted, so the base destructor, which runs
    // after this body, finds null there and not a dead pointer.
    node->data = nullptr;
    delete info;
  }
}

void nyTypeTree::AddType(short number, short parent, const char *name)
{
  Put((long)number, new nyTypeInfo(number, parent, name));
}

nyTypeInfo *nyTypeTree::Lookup(short number) const { return (nyTypeInfo *)Get((long)number); }


void nyInitStandardTypes()
{
  // The early return also keeps the root registration below to a single one.
  if (type_tree) return;
  GC_add_root(type_tree);
  type_tree = new nyTypeTree;
  for (const nyTypeEntry &e : kStandardTypes) type_tree->AddType(e.number, e.parent, e.name);
}

void nyAddTypes(const nyTypeEntry *entries, size_t count)
{
  // Puts the standard entries in ahead of the caller's, even when this is the first call to need
  // the tree.
  nyInitStandardTypes();
  for (size_t i = 0; i < count; i++) type_tree->AddType(entries[i].number, entries[i].parent, entries[i].name);
}

nyTypeTree *nyGetTypeTree() { return type_tree; }

int nyIsKindOf(short a, short b)
{
  // Equal numbers match even when the type was never registered or there is no tree.
  if (a == b) return 1;
  if (!type_tree) return 0;
  /* Each step follows a parent link; a chain longer than the tree's
     entries can only be a cycle made by AddType, which ends the walk. */
  for (int steps = 0; steps < 1 << 16; steps++) {
    nyTypeInfo *info = type_tree->Lookup(a);
    if (!info) return 0;
    // For a dialog box (2) and a window (1) the walk goes 2, 4, 5, 1 and answers 1 on the third
    // step.
    a = info->parent;
    // Tested before the next lookup, so nyTYPE_ANY can match as an ancestor although it has no
    // standard entry; for any other b, the lookup of 0 then ends the walk.
    if (a == b) return 1;
  }
  return 0;
}

const char *nyGetTypeName(short number)
{
  if (number == 0) return "any";
  nyTypeInfo *info = type_tree ? type_tree->Lookup(number) : nullptr;
  // The text is the entry's own copy, not a fresh one; an unknown number gives null.
  return info ? info->name : nullptr;
}
