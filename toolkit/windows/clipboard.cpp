// The clipboard object, clipboard clients and the platform layer under
// them.
#include "toolkit/windows/clipboard.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/string_list.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/window.h"

// Puts text, bitmaps and client formats on the Windows clipboard and copies them back out. The
// methods of nyClipboard rest on the free functions above them, which turn format names into
// numbers, build the global memory blocks and keep the open flag. A writer opens, empties, sets
// and closes; a reader opens, copies out and closes. While a client or own string is held,
// GetClipboardData answers from it before trying the system clipboard.
nyClipboard* nyTheClipboard = nullptr;

namespace {

// Guards against nesting: a second nyOpenClipboard returns 0 while this is set, so an inner caller
// does not go on to close the outer one's session.
int clipboard_open = 0;

// Copies a bitmap through two screen-compatible memory contexts; the copy
// has the description of the source. Null when it cannot be made.
const char kClientDataNotPut[] = "Cannot open the clipboard: the data offered was not put there.";

// The palette may be null. The new bitmap belongs to the caller.
HBITMAP copy_bitmap(HBITMAP source, HPALETTE palette) {
  BITMAP description;
  if (!source || !GetObjectA(source, sizeof description, &description)) return nullptr;
  HDC to = CreateCompatibleDC(nullptr), from = CreateCompatibleDC(nullptr);
  HGDIOBJ old_from = SelectObject(from, source);
  HPALETTE old_palette = palette ? SelectPalette(from, palette, TRUE) : nullptr;
  // For a DIB section GetObject fills in a pointer to the source's pixels; with null the new
  // bitmap starts without data and BitBlt supplies it.
  description.bmBits = nullptr;
  HBITMAP copy = CreateBitmapIndirect(&description);
  if (copy) {
    HGDIOBJ old_to = SelectObject(to, copy);
    BOOL blitted = BitBlt(to, 0, 0, description.bmWidth, description.bmHeight, from, 0, 0, SRCCOPY);
    // The copy must leave the context before it is deleted or handed on, since GDI does not delete
    // a bitmap that is still selected.
    SelectObject(to, old_to);
    if (!blitted) {
      DeleteObject(copy);
      copy = nullptr;
    }
  }
  if (old_palette) SelectPalette(from, old_palette, TRUE);
  SelectObject(from, old_from);
  DeleteDC(to);
  DeleteDC(from);
  return copy;
}

}  // namespace

// A top window is required because EmptyClipboard makes the opening window the owner, and
// SetClipboardData fails when there is none.
int nyOpenClipboard() {
  if (!nyTheApp || clipboard_open) return 0;
  nyWindow* top = static_cast<nyWindow*>(nyTheApp->GetTopWindow());
  if (!top) return 0;
  clipboard_open = OpenClipboard(top->GetHWND()) ? 1 : 0;
  return clipboard_open;
}

void nyCloseClipboard() {
  clipboard_open = 0;
  CloseClipboard();
}

// Registering the same name again yields the same number, so writer and reader agree without
// sharing a table.
UINT nyClipboardFormat(const char* name) {
  if (strcmp(name, "TEXT") == 0) return CF_TEXT;
  return RegisterClipboardFormatA(name);
}

// Needs an open clipboard. On success the system owns the handle; on failure it is freed here, and
// the caller's data is untouched either way.
HANDLE nySetClipboardData(UINT format, const void* data, long length, int element_size) {
  if (!data) return nullptr;
  if (format == CF_OEMTEXT) format = CF_TEXT;
  if (format == CF_TEXT) {
    // The length passed in is ignored for text: "abc" gives 4 bytes, the NUL included, which is
    // why SetClipboardString can pass 0.
    length = (long)strlen(static_cast<const char*>(data)) + 1;
    element_size = 1;
  }
  if (format == CF_BITMAP) {
    const nyBitmap* bitmap = static_cast<const nyBitmap*>(data);
    HPALETTE palette = bitmap->colour_map ? bitmap->colour_map->palette : nullptr;
    HBITMAP copy = copy_bitmap(bitmap->native, palette);
    if (!copy) return nullptr;
    HANDLE put = SetClipboardData(CF_BITMAP, copy);
    if (!put) DeleteObject(copy);
    return put;
  }
  // The predefined formats 4 to 9 are refused; OEM text, number 7, has already become CF_TEXT by
  // here.
  if (format >= 4 && format <= 9 && format != CF_METAFILEPICT) return nullptr;
  if (length < 0 || element_size <= 0) return nullptr;
  // Multiplied in 64 bits so the limit test sees the true size: 0x40000000 elements of 4 bytes
  // would wrap to 0 in 32 bits.
  unsigned long long bytes = (unsigned long long)length * (unsigned)element_size;
  if (bytes > 0x7FFFFFFF) return nullptr;
  // SetClipboardData wants movable memory, and a movable request for 0 bytes yields a discarded
  // block, hence at least 1 byte.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (SIZE_T)(bytes ? bytes : 1));
  if (!block) return nullptr;
  memcpy(GlobalLock(block), data, (size_t)bytes);
  GlobalUnlock(block);
  HANDLE put = SetClipboardData(format, block);
  if (!put) GlobalFree(block);
  return put;
}

// Needs an open clipboard. The handles read belong to the clipboard and are not to be used after
// closing, so the result is a copy.
void* nyGetClipboardData(UINT format, long* length) {
  if (length) *length = 0;
  if (format == CF_BITMAP) {
    HBITMAP held = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    BITMAP size;
    if (held && GetObjectA(held, sizeof size, &size))
      nyCountBitmapMemory(size.bmWidth, size.bmHeight, size.bmPlanes * size.bmBitsPixel);
    HBITMAP copy = copy_bitmap(held, nullptr);
    if (!copy) return nullptr;
    BITMAP description;
    GetObjectA(copy, sizeof description, &description);
    register_gdi_object(copy);
    nyBitmap* bitmap = new nyBitmap();
    bitmap->native = copy;
    bitmap->width = description.bmWidth;
    bitmap->height = description.bmHeight;
    bitmap->depth = -1;
    bitmap->ok = 1;
    return bitmap;
  }
  if (format == CF_OEMTEXT) format = CF_TEXT;
  if (format >= 3 && format <= 9) return nullptr;
  HANDLE block = GetClipboardData(format);
  if (!block) return nullptr;
  const char* p = static_cast<const char*>(GlobalLock(block));
  if (!p) return nullptr;
  // GlobalSize may exceed the size first asked for, so data other than text can come back with
  // trailing padding.
  size_t size = GlobalSize(block);
  // Text ends at its first NUL, whatever the block's size; one more byte
  // always terminates the copy.
  if (format == CF_TEXT) size = strnlen(p, size);
  char* copy = static_cast<char*>(GC_alloc_ptrfree(size + 1));
  if (copy) {
    memcpy(copy, p, size);
    copy[size] = 0;
    // Text counts its NUL and other formats do not: "abc" reports 4, three bytes of a private
    // format report 3.
    if (length) *length = (long)(format == CF_TEXT ? size + 1 : size);
  }
  GlobalUnlock(block);
  return copy;
}

int nyIsClipboardFormatAvailable(UINT format) { return IsClipboardFormatAvailable(format); }
UINT nyEnumClipboardFormats(UINT format) { return EnumClipboardFormats(format); }
UINT nyRegisterClipboardFormat(const char* name) { return RegisterClipboardFormatA(name); }
// Predefined formats such as CF_TEXT have no name to fetch and give 0.
int nyGetClipboardFormatName(UINT format, char* name, int size) {
  return GetClipboardFormatNameA(format, name, size) > 0;
}

nyClipboardClient::nyClipboardClient() : formats(new nyStringList()) {}

nyClipboardClient::~nyClipboardClient() {
  if (formats) delete formats;
  formats = nullptr;
}

nyClipboard::~nyClipboard() {
  if (client) client->OnReplaced();
  client = nullptr;
  own_string = nullptr;
}

// The client must not be null. It gets OnReplaced on every path out: data put, transfer aborted or
// clipboard not available.
void nyClipboard::SetClipboardClient(nyClipboardClient* new_client) {
  if (client) client->OnReplaced();
  client = new_client;
  own_string = nullptr;
  /* The client renders every format before the system clipboard is
     opened, so that its code never runs while the clipboard is open, and a
     transfer the client aborts leaves the previous contents in place. The
     first format without data ends the offer. */
  struct Rendered {
    char* name;
    char* data;  // a copy: the client's answer may be storage it reuses
    long length;
  };
  int count = 0;
  bool can_open = nyOpenClipboard();  // a client is asked nothing when the clipboard cannot be had
  if (can_open) nyCloseClipboard();
  for (nyNode* node = new_client->formats->First(); can_open && node; node = node->Next()) count++;
  // Stays null for a count of 0; the loop below then does not run, as ready < count fails at once.
  Rendered* rendered = count ? static_cast<Rendered*>(GC_alloc(sizeof(Rendered) * count)) : nullptr;
  int ready = 0;
  /* a client that adds formats while rendering offers the ones it had */
  for (nyNode* node = new_client->formats->First(); ready < count && node; node = node->Next()) {
    long length = 0;
    char* data = new_client->GetData(static_cast<char*>(node->Data()), &length);
    if (new_client->TransferAborted()) {
      new_client->OnReplaced();
      client = nullptr;
      return;
    }
    if (!data) break;
    char* name = static_cast<char*>(node->Data());
    // The client's own length is dropped for text, because nySetClipboardData measures the copy
    // again up to its NUL.
    if (nyClipboardFormat(name) == CF_TEXT) length = (long)strlen(data);
    if (length < 0) length = 0;
    char* copy = static_cast<char*>(GC_alloc_ptrfree(length + 1));
    memcpy(copy, data, length);
    copy[length] = 0;
    rendered[ready++] = {name, copy, length};
  }
  if (can_open && nyOpenClipboard()) {
    EmptyClipboard();
    // A format that fails ends the loop; those set before it stay, and the old contents are
    // already gone.
    for (int i = 0; i < ready; i++)
      if (!nySetClipboardData(nyClipboardFormat(rendered[i].name), rendered[i].data, rendered[i].length, 1)) break;
    nyCloseClipboard();
  } else if (can_open) {
    /* taken by another program while the client rendered */
    report_error_message(kClientDataNotPut);
  }
  new_client->OnReplaced();
  client = nullptr;
}

// Null text drops the held client but leaves the system clipboard as it was.
void nyClipboard::SetClipboardString(char* text) {
  if (client) client->OnReplaced();
  client = nullptr;
  own_string = text;
  if (text && nyOpenClipboard()) {
    EmptyClipboard();
    nySetClipboardData(CF_TEXT, text, 0, 1);
    nyCloseClipboard();
  }
  own_string = nullptr;
}

// The bitmap is copied, so the caller keeps its own. A null or not ok one leaves the system
// clipboard unchanged.
void nyClipboard::SetClipboardBitmap(nyBitmap* bitmap) {
  if (client) client->OnReplaced();
  client = nullptr;
  own_string = nullptr;
  if (bitmap && bitmap->ok && nyOpenClipboard()) {
    EmptyClipboard();
    nySetClipboardData(CF_BITMAP, bitmap, 0, 1);
    nyCloseClipboard();
  }
}

char* nyClipboard::GetClipboardData(char* format, long* length) {
  if (length) *length = 0;
  if (client) return client->formats->Member(format) ? client->GetData(format, length) : nullptr;
  if (own_string) {
    if (strcmp(format, "TEXT") != 0) return nullptr;
    // Counts the NUL, to match what the system clipboard path reports for text.
    if (length) *length = (long)strlen(own_string) + 1;
    return nyCopyString(own_string);
  }
  if (!nyOpenClipboard()) return nullptr;
  char* data = static_cast<char*>(nyGetClipboardData(nyClipboardFormat(format), length));
  nyCloseClipboard();
  return data;
}

// Without text the result is an empty string, so callers need no null test.
char* nyClipboard::GetClipboardString() {
  long length;
  char* text = GetClipboardData(const_cast<char*>("TEXT"), &length);
  return text ? text : nyCopyString("");
}

nyBitmap* nyClipboard::GetClipboardBitmap() {
  if (client || own_string || !nyOpenClipboard()) return nullptr;
  nyBitmap* bitmap = static_cast<nyBitmap*>(nyGetClipboardData(CF_BITMAP, nullptr));
  nyCloseClipboard();
  return bitmap;
}

// May be called repeatedly: the global is registered as a collector root once, before the object
// it keeps alive is made.
void nyInitClipboard() {
  static bool registered = false;
  if (!registered) {
    GC_add_root(nyTheClipboard);
    registered = true;
  }
  if (!nyTheClipboard) nyTheClipboard = new nyClipboard();
}
