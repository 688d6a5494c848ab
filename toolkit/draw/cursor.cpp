// Cursors.
#include "toolkit/draw/cursor.h"

namespace {


// Resource names of the toolkit's own cursors by stock identifier, or a
// system cursor; identifiers not listed are the arrow.
struct StockCursor {
  int id;
  // Each row sets either this or system, and the constructor looks at this one first.
  const char *resource;
  // The IDC_ values are resource numbers cast to pointers, so they must not be read as text.
  LPCSTR system;
};

const StockCursor kStockCursors[] = {
    {2, "nyCURSOR_BULLSEYE", nullptr},
    {4, nullptr, IDC_CROSS},
    {5, "nyCURSOR_HAND", nullptr},
    {6, nullptr, IDC_IBEAM},
    {8, "nyCURSOR_MAGNIFIER", nullptr},
    {10, "nyCURSOR_NO_ENTRY", nullptr},
    {11, "nyCURSOR_PBRUSH", nullptr},
    {12, "nyCURSOR_PENCIL", nullptr},
    {13, "nyCURSOR_PLEFT", nullptr},
    {14, "nyCURSOR_PRIGHT", nullptr},
    {15, "nyCURSOR_QARROW", nullptr},
    {17, nullptr, IDC_SIZENESW},
    {18, nullptr, IDC_SIZENS},
    {19, nullptr, IDC_SIZENWSE},
    {20, nullptr, IDC_SIZEWE},
    {21, "nyCURSOR_SIZING", nullptr},
    {22, "nyCURSOR_ROLLER", nullptr},
    {23, nullptr, IDC_WAIT},
    {24, nullptr, IDC_WAIT},
    {25, "nyCURSOR_BLANK", nullptr},
};

}  // namespace

nyCursor::nyCursor(int stock_id) {
  type_number = nyTYPE_CURSOR;
  // The size is fixed and not read from the loaded cursor.
  width = height = 32;
  const StockCursor *entry = nullptr;
  for (const StockCursor &c : kStockCursors)
    if (c.id == stock_id) entry = &c;
  // The toolkit's own cursors come from the program's module, while system cursors need a null
  // module. Identifier 23 loads IDC_WAIT; identifier 1 has no row and loads IDC_ARROW.
  if (entry && entry->resource)
    cursor = LoadCursorA(GetModuleHandleA(nullptr), entry->resource);
  else
    cursor = LoadCursorA(nullptr, entry ? entry->system : IDC_ARROW);
  ok = cursor != nullptr;
}

nyCursor::nyCursor(const char *name, long type) {
  type_number = nyTYPE_CURSOR;
  width = height = 32;
  if ((type & 0x40) && name) cursor = LoadCursorA(GetModuleHandleA(nullptr), name);
  // A missing resource, a null name or a type without the bit all leave the cursor null and so not
  // ok.
  ok = cursor != nullptr;
}

nyCursor::nyCursor(const char *, int, int, int, int) {
  type_number = nyTYPE_CURSOR;
  width = height = 32;
}

void nyCursor::Show() const {
  // SetCursor with null would remove the pointer from the screen, so the present cursor stays
  // instead.
  if (cursor) SetCursor(cursor);
}
