/* The editor's entries of the toolkit's type tree. */
#include <gtest/gtest.h>

#include "editor/editor_types.h"

// Registers the editor's types twice in a row, then walks a table of type pairs with the answer
// expected of nyIsKindOf. A media canvas must count as both a canvas and a window, while the rows
// with kind 0 are pairs that must not match.
TEST(EditorTypes, EntriesHangUnderTheToolkitsAndAreAddedOnce) {
  nyInitEditorTypes();
  nyInitEditorTypes();
  struct {
    short a, b;
    int kind;
  } cases[] = {
      {nyTYPE_MEDIA_CANVAS, nyTYPE_CANVAS, 1},          {nyTYPE_MEDIA_CANVAS, nyTYPE_WINDOW, 1},
      {nyTYPE_MEDIA_EDIT, nyTYPE_MEDIA_BUFFER, 1},      {nyTYPE_SNIP_CLASS_LIST, nyTYPE_LIST, 1},
      {nyTYPE_TEXT_SNIP, nyTYPE_MEDIA_BUFFER, 0},       {nyTYPE_CANVAS_MEDIA_ADMIN, nyTYPE_MEDIA_ADMIN, 1},
      {nyTYPE_MEDIA_SNIP_ADMIN, nyTYPE_MEDIA_ADMIN, 0},
  };
  for (auto &c : cases) EXPECT_EQ(nyIsKindOf(c.a, c.b), c.kind) << c.a << " kind of " << c.b;
  EXPECT_STREQ(nyGetTypeName(nyTYPE_IMAGE_SNIP), "image-snip");
  EXPECT_STREQ(nyGetTypeName(nyTYPE_BUFFER_DATA_CLASS_LIST), "buffer-data-class-list");
  EXPECT_STREQ(nyGetTypeName(nyTYPE_MEDIA_CANVAS), "media-canvas");
}
