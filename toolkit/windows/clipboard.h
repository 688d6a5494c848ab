// The clipboard: text, bitmaps and the formats of clipboard clients put on
// the system clipboard and read back by format name. Data is rendered at
// once: a client is asked for all its formats when it takes the clipboard
// and is let go right after.
#ifndef TOOLKIT_WINDOWS_CLIPBOARD_H
#define TOOLKIT_WINDOWS_CLIPBOARD_H

#include <windows.h>

#include "toolkit/draw/object.h"

class nyBitmap;
class nyStringList;

// Offers data in the formats of `formats`, in list order.
class nyClipboardClient : public nyObject {
 public:
  nyStringList *formats;

  nyClipboardClient();
  ~nyClipboardClient() override;
  virtual void OnReplaced() = 0;
  // The data of one format and its length in bytes; null offers nothing.
  virtual char *GetData(char *format, long *length) = 0;
  // True after a GetData that failed (rather than offering nothing): the
  // transfer stops and the system clipboard keeps what it held.
  virtual bool TransferAborted() { return false; }
};

// Invariant: client and own_string are null outside SetClipboardClient and
// SetClipboardString, so reads go to the system clipboard.
class nyClipboard : public nyObject {
 public:
  nyClipboardClient *client = nullptr;
  char *own_string = nullptr;

  ~nyClipboard() override;
  void SetClipboardClient(nyClipboardClient *client);
  nyClipboardClient *GetClipboardClient() { return client; }
  void SetClipboardString(char *text);
  char *GetClipboardString();
  void SetClipboardBitmap(nyBitmap *bitmap);
  nyBitmap *GetClipboardBitmap();
  // A copy of the format's data, NUL-terminated one byte past *length; null
  // when there is none.
  char *GetClipboardData(char *format, long *length);
};

extern nyClipboard *nyTheClipboard;
void nyInitClipboard();

// The platform layer. The open flag is set between a successful
// nyOpenClipboard and nyCloseClipboard.
int nyOpenClipboard();
void nyCloseClipboard();
UINT nyClipboardFormat(const char *name);
HANDLE nySetClipboardData(UINT format, const void *data, long length, int element_size);
void *nyGetClipboardData(UINT format, long *length);
int nyIsClipboardFormatAvailable(UINT format);
UINT nyEnumClipboardFormats(UINT format);
UINT nyRegisterClipboardFormat(const char *name);
int nyGetClipboardFormatName(UINT format, char *name, int size);

#endif
