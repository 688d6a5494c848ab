/* Image snips: loading by file name, measuring and drawing, copying, the
   "nyimage" stream record with its embedded XBM or XPM chunks, the
   editors' "insert-image", and the paste of a clipboard bitmap. */
#include "editor/image_snip.h"

#include <windows.h>

#include <cstring>

#include "editor/editor_stream.h"
#include "editor/editor_types.h"
#include "editor/image_snip_temp_file.h"
#include "editor/media_buffer.h"
#include "editor/snip_admin.h"
#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/dc.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/clipboard.h"

nyImageSnipClass *the_image_snip_class = nullptr;

// Chunks of an embedded picture hold at most this many bytes; a reader
// keeps one more and skips the rest of a longer one.
static const long kChunkBytes = 500;
// The size that an image snip without picture, or with a size of 0,
// takes.
static const float kFallbackSize = 20;
// The toolkit's plain copy mode for Blit.
static const int kCopyMode = 5;
// The prefix of the temporary files of embedded pictures.
static const char kTempPrefix[] = "img";

nyImageSnipClass *nyTheImageSnipClass()
{
  if (!the_image_snip_class) {
    GC_add_root(the_image_snip_class);
    the_image_snip_class = new nyImageSnipClass();
  }
  return the_image_snip_class;
}

/* True for a file on a disk. Document names may point at devices, pipes
   or folders, which must not be handed to the readers (a device read can
   block forever), or at other machines (see is_remote). */
static bool is_disk_file(const char *path)
{
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool disk = GetFileType(h) == FILE_TYPE_DISK;
  CloseHandle(h);
  return disk;
}

static bool is_separator(char c) { return c == '\\' || c == '/'; }

/* True for a name that reaches beyond this machine's disks, checked before
   anything is opened: a UNC name (two separators first, which also takes
   in the device and long-name forms) or a name on a network drive. */
static bool is_remote(const char *path)
{
  if (is_separator(path[0]) && is_separator(path[1])) return true;
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return true;
  if (is_separator(full[0]) && is_separator(full[1])) return true;
  if (!full[0] || full[1] != ':') return false;
  char root[4] = {full[0], ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_REMOTE;
}

static bool is_relative(const char *name)
{
  return name[0] != '/' && name[0] != '\\' && !(name[0] && name[1] == ':');
}

/* ------------------------------------------------------------ the snip */

nyImageSnip::nyImageSnip(const char *name, long type, bool relative, bool inline_image)
    : filename(nullptr),
      filetype(0),
      bitmap(nullptr),
      relative_path(0),
      shown_width(0),
      shown_height(0),
      target_width(-1),
      target_height(-1),
      offset_x(0),
      offset_y(0)
{
  nySetType(this, nyTYPE_IMAGE_SNIP);
  flags = 0;
  snipclass = nyTheImageSnipClass();
  if (name && name[0]) LoadFile(name, type, relative, inline_image);
}

nyImageSnip::nyImageSnip(nyBitmap *b) : nyImageSnip(nullptr, 0, false, true) { SetBitmap(b); }

void nyImageSnip::LoadFile(const char *name, long type, bool relative, bool inline_image)
{
  if (name && !name[0]) name = nullptr;
  bitmap = nullptr;
  relative_path = relative && name && is_relative(name);
  if (relative_path)
    flags |= SNIP_USES_BUFFER_PATH;
  else
    flags &= ~SNIP_USES_BUFFER_PATH;

  if (name && !(relative_path && !admin)) {
    const char *path = name;
    if (relative_path) {
      nyMediaBuffer *editor = admin->GetEditor();
      const char *own = editor ? editor->GetFilename() : nullptr;
      if (char *dir = own ? nyPathOnly(own) : nullptr) {
        size_t nd = strlen(dir), nn = strlen(name);
        char *joined = static_cast<char *>(GC_alloc_ptrfree(nd + nn + 2));
        memcpy(joined, dir, nd);
        joined[nd] = '\\';
        memcpy(joined + nd + 1, name, nn + 1);
        path = joined;
      }
    }
    path = nyExpandFileName(path);
    if (path && !is_remote(path) && is_disk_file(path)) {
      nyBeginBusyCursor(nyStock.hourglass_cursor);
      nyBitmap *b = new nyBitmap(path, type);
      nyEndBusyCursor();
      if (b->Ok())
        bitmap = b;
      else
        delete b;
    }
  }

  if (name && !inline_image) {
    filename = nyCopyString(name);
    filetype = type;
  } else {
    filename = nullptr;
  }
  if (admin) admin->Resized(this, true);
}

void nyImageSnip::SetAdmin(nySnipAdmin *a)
{
  nySnip::SetAdmin(a);
  if (admin && relative_path && filename)
    LoadFile(filename, filetype, true, true);
}

void nyImageSnip::SetBitmap(nyBitmap *b)
{
  if (b && b->GetSelectedIn()) return;
  bitmap = b && b->Ok() ? b : nullptr;
  if (admin) admin->Resized(this, true);
}

void nyImageSnip::SetOffset(float x, float y)
{
  offset_x = x;
  offset_y = y;
  if (admin) admin->NeedsUpdate(this, 0, 0, shown_width, shown_height);
}

const char *nyImageSnip::GetFilename(int *relative)
{
  if (relative) *relative = filename && relative_path ? 1 : 0;
  return filename;
}

long nyImageSnip::GetFiletype() { return filename ? filetype : 0; }

void nyImageSnip::SizeCacheInvalid() {}

void nyImageSnip::GetExtent(nyDC *, float, float, float *w, float *h, float *descent,
                            float *space, float *lspace, float *rspace)
{
  float width = 0, height = 0;
  if (bitmap) {
    width = target_width >= 0 ? target_width : static_cast<float>(bitmap->GetWidth());
    height = target_height >= 0 ? target_height : static_cast<float>(bitmap->GetHeight());
  }
  if (width == 0) width = kFallbackSize;
  if (height == 0) height = kFallbackSize;
  shown_width = width;
  shown_height = height;
  if (w) *w = width;
  if (h) *h = height;
  if (descent) *descent = bitmap ? 0 : 1;
  if (space) *space = 0;
  if (lspace) *lspace = 0;
  if (rspace) *rspace = 0;
}

void nyImageSnip::Draw(nyDC *dc, float x, float y, float, float, float, float, float, float, int)
{
  if (bitmap) {
    dc->Blit(x, y, shown_width, shown_height, bitmap, 0, 0, kCopyMode, nullptr);
    return;
  }
  float w = shown_width, h = shown_height;
  dc->DrawRectangle(x + 1, y + 1, w - 2, h - 2);
  dc->DrawLine(x + 1, y + 1, x + w - 2, y + h - 2);
  dc->DrawLine(x + 1, y + h - 2, x + w - 2, y + 1);
}

bool nyImageSnip::Resize(float w, float h)
{
  target_width = w;
  target_height = h;
  if (admin) admin->Resized(this, true);
  return true;
}

/* Truncated, kept within what a long holds (a NaN gives 0). */
static long whole_steps(float steps)
{
  if (!(steps > -1e9f)) return steps != steps ? 0 : -1000000000L;
  if (steps > 1e9f) return 1000000000L;
  return static_cast<long>(steps);
}

long nyImageSnip::GetNumScrollSteps()
{
  long n = whole_steps(shown_height * 0.05f);
  return n < 1 ? 1 : n;
}

long nyImageSnip::FindScrollStep(float y) { return whole_steps(y * 0.05f); }

float nyImageSnip::GetScrollStepOffset(long step) { return static_cast<float>(step * 20); }

nySnip *nyImageSnip::Copy()
{
  nyImageSnip *c = new nyImageSnip(nullptr, 0, false, true);
  CopySettingsTo(c);
  c->filename = filename ? nyCopyString(filename) : nullptr;
  c->filetype = filetype;
  c->relative_path = relative_path;
  c->target_width = target_width;
  c->target_height = target_height;
  c->offset_x = offset_x;
  c->offset_y = offset_y;
  c->bitmap = bitmap;
  return c;
}

/* ------------------------------------------------------- the record */

/* The name inside an embedded XPM picture. The writer names the picture
   after its file, which is a fresh temporary one each time and lies in
   the user's folders: documents get this name instead, so that the same
   picture always gives the same bytes. */
static const char kXpmName[] = "image";

/* The whole file, in collector memory; null when it cannot be read. */
static char *read_whole(const char *name, long *length)
{
  HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size;
  char *bytes = nullptr;
  DWORD n = 0;
  if (GetFileSizeEx(h, &size) && size.QuadPart < (1LL << 30)) {
    bytes = static_cast<char *>(GC_alloc_ptrfree(static_cast<size_t>(size.QuadPart) + 1));
    if (!ReadFile(h, bytes, static_cast<DWORD>(size.QuadPart), &n, nullptr) || n != size.QuadPart)
      bytes = nullptr;
  }
  CloseHandle(h);
  *length = bytes ? static_cast<long>(n) : 0;
  return bytes;
}

/* Puts bytes [from, to) of text as chunks of at most kChunkBytes, counting
   them into chunks. */
static void put_chunks(nyEditorStreamOut *out, const char *text, long from, long to, long &chunks, long &pending,
                       char *buffer)
{
  while (from < to) {
    long n = to - from < kChunkBytes - pending ? to - from : kChunkBytes - pending;
    memcpy(buffer + pending, text + from, n);
    pending += n;
    from += n;
    if (pending == kChunkBytes) {
      out->Put(pending, buffer);
      chunks++;
      pending = 0;
    }
  }
}

/* Saves the picture into a fresh temporary file and puts its bytes as
   chunks, an XPM picture under kXpmName; answers the number of chunks.
   The file is gone afterwards. */
static long put_embedded(nyEditorStreamOut *out, nyBitmap *bitmap, int kind)
{
  char name[MAX_PATH];
  HANDLE h = nyCreateImageTempFile(kTempPrefix, name);
  if (h == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(h);
  long chunks = 0;
  int type = kind == nyIMAGE_EMBEDDED_MONO ? nyBITMAP_TYPE_XBM : nyBITMAP_TYPE_XPM;
  long length = 0;
  char *text = bitmap->SaveFile(name, type, nullptr) ? read_whole(name, &length) : nullptr;
  DeleteFileA(name);
  if (!text) return 0;
  text[length] = 0;
  // The XPM header "static char * NAME[] = {": its NAME is replaced.
  long name_from = length, name_to = length;
  if (type == nyBITMAP_TYPE_XPM)
    if (char *header = strstr(text, "static char")) {
      char *star = strchr(header, '*'), *bracket = strchr(header, '[');
      if (star && bracket && star < bracket) {
        char *p = star + 1;
        while (p < bracket && *p == ' ') p++;
        name_from = p - text;
        name_to = bracket - text;
      }
    }
  char buffer[kChunkBytes];
  long pending = 0;
  put_chunks(out, text, 0, name_from, chunks, pending, buffer);
  if (name_from < length) put_chunks(out, kXpmName, 0, sizeof kXpmName - 1, chunks, pending, buffer);
  put_chunks(out, text, name_to, length, chunks, pending, buffer);
  if (pending > 0) {
    out->Put(pending, buffer);
    chunks++;
  }
  return chunks;
}

void nyImageSnip::Write(nyEditorStreamOut *out)
{
  out->Put(filename ? filename : "");
  long kind = filetype;
  if (!filename)
    kind = !bitmap ? nyIMAGE_NONE
                   : bitmap->GetDepth() == 1 ? nyIMAGE_EMBEDDED_MONO : nyIMAGE_EMBEDDED_COLOUR;
  out->Put(kind);
  out->Put(static_cast<double>(target_width))->Put(static_cast<double>(target_height));
  out->Put(static_cast<double>(offset_x))->Put(static_cast<double>(offset_y));
  out->Put(static_cast<long>(relative_path));
  if (filename || kind == nyIMAGE_NONE) return;
  long count_at = out->Tell();
  out->PutFixed(0);
  long chunks = put_embedded(out, bitmap, static_cast<int>(kind));
  long end = out->Tell();
  out->JumpTo(count_at);
  out->PutFixed(chunks);
  out->JumpTo(end);
}

nyImageSnipClass::nyImageSnipClass()
{
  SetClassname("nyimage");
  version = 2;
  required = 0;
}

/* Reads n chunks, into the file when there is one, stopping at the end of
   the record or of the stream, or before an empty chunk: a count larger
   than the chunks present leaves the rest of the stream readable. Without a file the chunks are
   still passed over, since the record goes on after them. False when a
   write to the file failed. */
static bool get_embedded(nyEditorStreamIn *in, long n, HANDLE file)
{
  char buffer[kChunkBytes + 1];
  bool written = true;
  for (long i = 0; i < n && in->Remaining() > 0; i++) {
    long at = in->Tell(), kept = 0;
    in->GetIntoBuffer(&kept, buffer, sizeof buffer);
    if (!in->IsOk()) break;
    // No chunk is ever empty: this is what follows the chunks in the
    // record (its data list), reached because the count was too large.
    if (kept == 0) {
      in->JumpTo(at);
      break;
    }
    DWORD done = 0;
    if (written && file != INVALID_HANDLE_VALUE && kept > 0)
      written = WriteFile(file, buffer, static_cast<DWORD>(kept), &done, nullptr) && done == DWORD(kept);
  }
  return written;
}

nySnip *nyImageSnipClass::Read(nyEditorStreamIn *in)
{
  bool chunked = in->ReadingVersion(this) > 1;
  char *name = in->GetString();
  long type = 0, relative = 0;
  float w = -1, h = -1, dx = 0, dy = 0;
  in->Get(&type)->Get(&w)->Get(&h)->Get(&dx)->Get(&dy)->Get(&relative);
  bool inline_image = false;
  char temp[MAX_PATH];
  temp[0] = 0;
  if ((!name || !name[0]) && chunked && type != 0) {
    long n = 0;
    in->GetFixed(&n);
    if (n > 0 && in->IsOk()) {
      HANDLE file = nyCreateImageTempFile(kTempPrefix, temp);
      bool written = get_embedded(in, n, file);
      if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        if (written) {
          name = temp;
          type = type == nyIMAGE_EMBEDDED_MONO ? nyBITMAP_TYPE_XBM : nyBITMAP_TYPE_XPM;
          inline_image = true;
        }
      }
    }
  }
  nyImageSnip *snip = new nyImageSnip(name, type, relative != 0, inline_image);
  if (temp[0]) DeleteFileA(temp);
  snip->Resize(w, h);
  snip->SetOffset(dx, dy);
  return snip;
}

/* ---------------------------------------------------------- editors */

nySnip *nyMediaBuffer::OnNewImageSnip(const char *name, long type, bool relative, bool inline_image)
{
  return new nyImageSnip(name, type, relative, inline_image);
}

void nyMediaBuffer::InsertImage(const char *name, long type, bool relative, bool inline_image)
{
  if (!name && !(name = GetFile(nullptr))) return;
  if (nySnip *snip = OnNewImageSnip(name, type, relative, inline_image)) Insert(snip);
}

/* ------------------------------------------------------------ pasting */

nyImageSnip *nyImageSnipFromClipboard()
{
  nyInitClipboard();
  nyBitmap *b = nyTheClipboard->GetClipboardBitmap();
  if (!b || !b->Ok()) return nullptr;
  // The clipboard hands out its bitmap without a depth; the stream record
  // tells monochrome from colour by it.
  if (b->depth <= 0) {
    BITMAP info;
    if (GetObjectA(b->GetHBITMAP(), sizeof info, &info))
      b->depth = info.bmPlanes * info.bmBitsPixel;
  }
  return new nyImageSnip(b);
}
