/* The editor base shared by text editors and pasteboards: the admin, the
   keymap, the style list, the file name, the change history, the caret
   owner, the edit-operation dispatcher and the hooks' defaults.

   Invariants: caret_snip, when set, is a snip of this buffer with the
   handles-events flag; undo_start == undo_end exactly when the undo ring
   is empty (likewise for redo); owns_caret records the last ownership
   passed to the buffer. */
#ifndef EDITOR_MEDIA_BUFFER_H
#define EDITOR_MEDIA_BUFFER_H

#include <cstdio>

#include "toolkit/draw/object.h"

class nyBitmap;
class nyList;
class nyDC;
class nyCursor;
class nyMemoryDC;
class nyKeymap;
class nyKeyEvent;
class nyMouseEvent;
class nyMediaAdmin;
class nyMediaBuffer;
class nyEditorStreamIn;
class nyEditorStreamOut;
class nySnip;
class nyStyle;
class nyStyleList;
class nyUndoRecord;
class nyWindowBase;
struct Scheme_Object;

/* Adds the eleven named editing functions every editor takes
   ("copy-clipboard" ... "select-all") to a keymap. */
void nyAddEditorKeymapFunctions(nyKeymap *keymap);

/* The value a buffer hands its keymap for itself, and the buffer back from
   such a value (null for any other). The engine's own are the buffer
   itself; the Scheme classes put in the buffer's Scheme object. */
extern void *(*nyKeymapObjectOf)(nyMediaBuffer *b);
extern nyMediaBuffer *(*nyKeymapObjectBuffer)(void *object);

enum {
  nyBUFFER_OWNS_CARET = 1 << 0,
  nyBUFFER_TEMP_FILENAME = 1 << 1,
  nyBUFFER_LOCKED = 1 << 2,
  nyBUFFER_MODIFIED = 1 << 3,
  nyBUFFER_UNDOING = 1 << 4,
  nyBUFFER_REDOING = 1 << 5,
  nyBUFFER_COLLECTING_CHANGES = 1 << 6,
  nyBUFFER_LOAD_OVERWRITES_STYLES = 1 << 7,
  nyBUFFER_CUSTOM_CURSOR_OVERRIDES = 1 << 8,
  nyBUFFER_PASTE_TEXT_ONLY = 1 << 9,
};

/* Edit operation codes. */
enum {
  nyEDIT_UNDO = 1,
  nyEDIT_REDO,
  nyEDIT_CLEAR,
  nyEDIT_CUT,
  nyEDIT_COPY,
  nyEDIT_PASTE,
  nyEDIT_KILL,
  nyEDIT_INSERT_TEXT_BOX,
  nyEDIT_INSERT_PASTEBOARD_BOX,
  nyEDIT_INSERT_IMAGE,
  nyEDIT_SELECT_ALL,
};

class nyMediaBuffer : public nyObject {
 public:
  ~nyMediaBuffer() override;

  /* Insert at the running read or paste position, which advances. */
  virtual bool ReadInsert(nySnip *snip) = 0;
  virtual void InsertPasteSnip(nySnip *snip, void *data) = 0;
  virtual void InsertPasteString(char *text) = 0;
  virtual void SettingAdmin(nyMediaAdmin *) {}
  virtual void InitNewAdmin() {}
  virtual void OnChar(nyKeyEvent *e) = 0;
  virtual bool OwnCaret(bool own) = 0;
  virtual nyDC *GetDC();
  virtual void GetViewSize(float *w, float *h);
  /* True when the view scrolled to show the rectangle of the snip. */
  virtual bool ScrollTo(nySnip *snip, float x, float y, float w, float h, bool refresh, int bias) = 0;
  virtual bool SetCaretOwner(nySnip *snip, int distance) = 0;
  virtual void Resized(nySnip *snip, bool redraw_now) = 0;
  virtual bool Recounted(nySnip *snip, bool redraw_now) = 0;
  virtual void NeedsUpdate(nySnip *snip, float x, float y, float w, float h) = 0;
  virtual bool ReleaseSnip(nySnip *snip) = 0;
  /* `complete` (when given) becomes false when a snip had no text to give. */
  virtual char *GetFlattenedText(int *length, bool *complete = nullptr) = 0;
  virtual bool CheckEditOperation(int op) = 0;
  virtual void Clear() = 0;
  virtual void SelectAll() = 0;
  /* The selection to the copy buffer and the clipboard; extend adds it to
     the current copy. */
  virtual void Copy(bool extend, long time) = 0;
  virtual void Cut(bool extend, long time) = 0;
  virtual void Paste(long time) = 0;
  /* Cuts to the end of the line (a text editor) or the selection. */
  virtual void Kill(long time) = 0;
  virtual void Insert(nySnip *snip) = 0;
  /* False when the snip is not in the buffer. */
  virtual bool GetSnipLocation(nySnip *snip, float *x, float *y, bool bottom_right) = 0;
  virtual void OnDefaultChar(nyKeyEvent *e) = 0;
  /* The keymap first, then OnDefaultChar; without a keymap only the latter. */
  virtual void OnLocalChar(nyKeyEvent *e);
  virtual void SetStyleList(nyStyleList *list);
  virtual void StyleHasChanged(nyStyle *style) = 0;
  virtual int BeginEditSequence(bool undoable = true) = 0;
  virtual void EndEditSequence() = 0;
  virtual bool IsRefreshDelayed() = 0;
  virtual nySnip *FindFirstSnip() = 0;
  virtual void *GetSnipData(nySnip *) { return nullptr; }
  virtual void SetSnipData(nySnip *, void *) {}
  virtual void OnChange() {}
  virtual bool OnFocus(bool) { return false; }
  virtual void OnEditSequence() {}
  virtual void AfterEditSequence() {}
  /* A view showing the editor was resized (the editor canvas tells it). */
  virtual void OnDisplaySize() {}
  virtual void SetModified(bool modified);
  // What a view asks of the editor it shows.
  virtual void Refresh(float, float, float, float, int) {}
  virtual void BlinkCaret() {}
  /* The keymap first; without a keymap, or when it does not take the
     event, the sequence is broken unless the mouse only moved. */
  virtual void OnEvent(nyMouseEvent *e);
  virtual nyCursor *AdjustCursor(nyMouseEvent *) { return nullptr; }
  /* The keymap first, then OnDefaultEvent (media_edit_mouse.cpp). */
  virtual void OnLocalEvent(nyMouseEvent *e);
  virtual void OnDefaultEvent(nyMouseEvent *) {}
  virtual void GetExtent(float *w, float *h);
  // What an editor snip asks of the editor it shows.
  virtual float GetDescent() { return 0; }
  virtual float GetSpace() { return 0; }
  virtual void SizeCacheInvalid() {}
  virtual void SetMaxWidth(float) {}
  virtual void SetMinWidth(float) {}
  /* A new editor of the same kind with the same contents; null when it
     cannot be made. */
  virtual nyMediaBuffer *CopySelf() { return nullptr; }
  /* The settings every copy of a whole editor takes: the file name and
     its temporary flag, the undo history size, the keymap (shared), the
     inactive caret threshold and whether loading overwrites styles. */
  void CopyBufferSettingsTo(nyMediaBuffer *dest);
  /* Type 1 wraps a new text editor, any other a new pasteboard, in a new
     editor snip (editor_snip_boxes.cpp); null makes InsertBox do nothing. */
  virtual nySnip *OnNewBox(int type);
  void InsertBox(int type);
  virtual int NumScrollLines() { return 1; }
  virtual float ScrollLineLocation(int) { return 0; }
  virtual int FindScrollLine(float) { return 0; }

  // Serialisation: the buffer body, and the named header and footer
  // blocks that subclasses add.
  virtual bool ReadFromFile(nyEditorStreamIn *, bool) { return false; }
  virtual bool WriteToFile(nyEditorStreamOut *) { return false; }
  virtual bool ReadHeaderFromFile(nyEditorStreamIn *in, const char *name);
  virtual bool ReadFooterFromFile(nyEditorStreamIn *in, const char *name);
  virtual bool WriteHeadersToFile(nyEditorStreamOut *) { return true; }
  virtual bool WriteFootersToFile(nyEditorStreamOut *) { return true; }
  // The page protocol that printing runs (media_print.cpp).
  virtual void *BeginPrint(nyDC *, bool) { return nullptr; }
  virtual void EndPrint(nyDC *, void *) {}
  virtual bool HasPrintPage(nyDC *, int) { return false; }
  virtual void PrintToDC(nyDC *, int = -1) {}
  virtual void InvalidateBitmapCache(float, float, float, float) {}
  /* The frame or dialog box holding the canvas of a canvas admin that is
     alone on this buffer; null otherwise. */
  virtual nyWindowBase *GetTopLevelWindow();
  /* method 0: the standard printer; 1: PostScript ("Printing buffer"). */
  void Print(bool interactive, bool fit, int method, nyWindowBase *parent);
  // File hooks.
  virtual bool CanLoadFile(const char *, int) { return true; }
  virtual void OnLoadFile(const char *, int) {}
  virtual void AfterLoadFile(bool) {}
  virtual bool CanSaveFile(const char *, int) { return true; }
  virtual void OnSaveFile(const char *, int) {}
  virtual void AfterSaveFile(bool) {}
  bool BeginWriteHeaderFooterToFile(nyEditorStreamOut *out, const char *name, long *position);
  bool EndWriteHeaderFooterToFile(nyEditorStreamOut *out, long position);
  bool WriteHeadersFooters(nyEditorStreamOut *out, bool headers);
  bool ReadHeadersFooters(nyEditorStreamIn *in, bool headers);
  /* Headers, style list, class headers, snips (through ReadInsert), footers. */
  bool ReadSnipsFromFile(nyEditorStreamIn *in, bool overwrite_styles);
  virtual void SetFilename(const char *name, bool temporary);
  // File dialogs (media_buffer_files.cpp): the chosen path, or null when
  // the user cancelled.
  virtual char *GetFile(const char *directory);
  virtual char *PutFile(const char *directory, const char *default_name);
  // Image snips (image_snip.cpp): a new image snip for the four values of
  // LoadFile; InsertImage asks GetFile when given no name (and stops when
  // that gives none) and inserts what OnNewImageSnip makes.
  virtual nySnip *OnNewImageSnip(const char *name, long type, bool relative, bool inline_image);
  void InsertImage(const char *name, long type, bool relative, bool inline_image);

  void SetAdmin(nyMediaAdmin *a);
  nyMediaAdmin *GetAdmin() const { return admin; }
  void SetKeymap(nyKeymap *k) { keymap = k; }
  static void AddEditorKeymapFunctions(nyKeymap *k) { nyAddEditorKeymapFunctions(k); }
  nyKeymap *GetKeymap() const { return keymap; }
  nyStyleList *GetStyleList() const { return style_list; }
  nySnip *GetFocusSnip() const { return caret_snip; }
  void Lock(bool on) { SetFlag(nyBUFFER_LOCKED, on); }
  bool IsLocked() const { return flags & nyBUFFER_LOCKED; }
  bool IsModified() const { return flags & nyBUFFER_MODIFIED; }
  void SetPasteTextOnly(bool on) { SetFlag(nyBUFFER_PASTE_TEXT_ONLY, on); }
  bool GetPasteTextOnly() const { return flags & nyBUFFER_PASTE_TEXT_ONLY; }
  void SetLoadOverwritesStyles(bool on) { SetFlag(nyBUFFER_LOAD_OVERWRITES_STYLES, on); }
  bool GetLoadOverwritesStyles() const { return flags & nyBUFFER_LOAD_OVERWRITES_STYLES; }
  void SetInactiveCaretThreshold(int s) { inactive_caret_threshold = s; }
  int GetInactiveCaretThreshold() const { return inactive_caret_threshold; }
  const char *GetFilename(bool *temporary = nullptr);
  void SetCursor(nyCursor *c, bool override);

  void DoEditOperation(int op, bool recursive = true, long time = 0);
  bool CanDoEditOperation(int op, bool recursive = true);

  // Change history.
  void AppendUndo(nyUndoRecord *r);
  /* Records a Scheme procedure of no arguments as an undo step. */
  void AddUndo(Scheme_Object *procedure);
  void Undo();
  void Redo();
  void ClearUndos();
  void SetMaxUndoHistory(int n);
  int GetMaxUndoHistory() const { return max_undos; }
  /* False when a record appended now would be destroyed at once: no
     history is kept and no change list collects. */
  bool KeepsChanges() const { return max_undos > 0 || ((flags & nyBUFFER_COLLECTING_CHANGES) && change_list); }
  /* Records in the undo ring, oldest first (for inspection). */
  int UndoCount() const;
  nyUndoRecord *UndoAt(int i) const;
  /* While collecting, new change records go to a fresh private list
     instead of the history; stopping answers that list. */
  void CollectChanges();
  nyList *StopCollectingChanges();
  /* Reverses and deletes the list's records, first appended first, up to
     one that does not continue. */
  void PerformUndoList(nyList *list);

  /* Between the coordinates of the outermost view and the buffer's own;
     either coordinate may be null. */
  void GlobalToLocal(float *x, float *y);
  void LocalToGlobal(float *x, float *y);

  /* Makes the shared offscreen bitmap at least w by h (at most 2000 each);
     true only when it replaced the bitmap. */
  static bool ReadyOffscreen(float w, float h);

  /* True when no snip holds the caret (the buffer redraws its own). */
  bool DoOwnCaret(bool own);
  /* True when the buffer's own caret display changed hands. */
  bool DoSetCaretOwner(nySnip *snip, int distance);

  nyMediaAdmin *admin;
  nyKeymap *keymap;
  int flags;
  int no_undo_depth;
  nySnip *caret_snip;
  nyStyleList *style_list;
  void *style_list_key;
  char *filename;
  int max_undos;
  nyUndoRecord **undo_ring;
  int undo_start, undo_end;
  nyUndoRecord **redo_ring;
  int redo_start, redo_end;
  nyList *change_list;  // receives change records while collecting_changes
  nyCursor *custom_cursor;
  int inactive_caret_threshold;
  int buffer_type;  // 1 text editor, 2 pasteboard
  nyDC *print_dc;
  int num_extra_headers;  // header or footer blocks written in the current section

  static int buffer_count;
  // One memory context and bitmap shared by all buffers for flicker-free
  // drawing; made by the first buffer, dropped with the last.
  static nyMemoryDC *offscreen_dc;
  static nyBitmap *offscreen_bitmap;
  static int offscreen_width, offscreen_height;
  static bool offscreen_in_use;
  static nyMediaBuffer *last_offscreen_user;

 protected:
  nyMediaBuffer();
  void SetFlag(int bit, bool on) { flags = on ? flags | bit : flags & ~bit; }

 private:
  void DisplayOrigin(float *x, float *y);
  void PerformRing(nyUndoRecord **ring, int &start, int &end);
  static void StyleNotice(nyStyle *s, void *data);
};

/* Maps a file name to the one the editors' file operations open; the
   identity unless the runtime installs its path expansion. */
typedef const char *(*nyExpandFileNameFunc)(const char *name);
extern nyExpandFileNameFunc nyExpandFileNameHook;
/* The name through the hook (the name itself without one). */
const char *nyExpandFileName(const char *name);

class nyFileReplacement;
/* Ends a save written through target (written: every step succeeded):
   the target is replaced only then. Reports "There was an error writing
   the file." for a failed write and "There was an error closing the
   file." when the written file could not be closed and put in place (with
   show_errors); true when the target now holds the document. */
bool nySaveFinished(nyFileReplacement &target, bool written, bool show_errors);
/* The stream of a save's replacement of path, or null when path names a
   folder or a read-only file, which cannot be written. */
FILE *nySaveStream(nyFileReplacement &target, const char *path);

/* Does nothing on this platform. */
void nyEditorSetXSelectionMode(bool on);

/* The editor library's one-time set-up. */
void nyEditorLibraryInit();

#endif
