/* The editor engine's entries of the type tree. */
#include "editor/editor_types.h"

namespace {

// Lists the editor's types as rows of number, name and parent type, which nyInitEditorTypes hands
// to the toolkit's type tree in one call. A parent is either a toolkit type or a type whose row
// stands earlier in the table.
const nyTypeEntry kEditorTypes[] = {
    {nyTYPE_MEDIA_CANVAS, "media-canvas", nyTYPE_CANVAS},
    {nyTYPE_MEDIA_BUFFER, "media-buffer", nyTYPE_ANY},
    {nyTYPE_MEDIA_EDIT, "media-edit", nyTYPE_MEDIA_BUFFER},
    {nyTYPE_MEDIA_PASTEBOARD, "media-pasteboard", nyTYPE_MEDIA_BUFFER},
    {nyTYPE_SNIP, "snip", nyTYPE_ANY},
    {nyTYPE_TEXT_SNIP, "text-snip", nyTYPE_SNIP},
    {nyTYPE_TAB_SNIP, "tab-snip", nyTYPE_SNIP},
    {nyTYPE_IMAGE_SNIP, "image-snip", nyTYPE_SNIP},
    {nyTYPE_MEDIA_SNIP, "media-snip", nyTYPE_SNIP},
    {nyTYPE_MEDIA_ADMIN, "media-admin", nyTYPE_ANY},
    {nyTYPE_CANVAS_MEDIA_ADMIN, "canvas-media-admin", nyTYPE_MEDIA_ADMIN},
    {nyTYPE_MEDIA_SNIP_MEDIA_ADMIN, "media-snip-media-admin", nyTYPE_MEDIA_ADMIN},
    {nyTYPE_MEDIA_SNIP_ADMIN, "media-snip-admin", nyTYPE_ANY},
    {nyTYPE_SNIP_CLASS, "snip-class", nyTYPE_ANY},
    {nyTYPE_BUFFER_DATA, "buffer-data", nyTYPE_ANY},
    {nyTYPE_BUFFER_DATA_CLASS, "buffer-data-class", nyTYPE_ANY},
    {nyTYPE_KEYMAP, "keymap", nyTYPE_ANY},
    {nyTYPE_STYLE, "style", nyTYPE_ANY},
    {nyTYPE_STYLE_DELTA, "style-delta", nyTYPE_ANY},
    {nyTYPE_STYLE_LIST, "style-list", nyTYPE_ANY},
    {nyTYPE_WORDBREAK_MAP, "wordbreak-map", nyTYPE_ANY},
    {nyTYPE_SNIP_CLASS_LIST, "snip-class-list", nyTYPE_LIST},
    {nyTYPE_BUFFER_DATA_CLASS_LIST, "buffer-data-class-list", nyTYPE_LIST},
};

}  // namespace

void nyInitEditorTypes() {
  static bool added; /* a plain flag: the entries live in the rooted tree */
  // Repeated calls return here, so the rows are added once.
  if (added) return;
  // The row count comes from the array's size, so a new row needs no other change here, only its
  // number in the enum.
  nyAddTypes(kEditorTypes, sizeof(kEditorTypes) / sizeof(kEditorTypes[0]));
  added = true;
}
