/* The pasteboard: an editor whose snips lie freely on a plane, one above
   the other, each at its own location, with a selection shown by eight
   handles and mouse interaction (select, rubber band, move, resize).

   Invariants: every snip of the stacking list (first_snip is front-most)
   has exactly one location record in the location table and this
   pasteboard's snip admin; a snip that left has neither and no links.
   A location's r, b, hm and vm always follow its x, y, w and h.
   hook_lock is positive while a can-/on-/after- hook runs and negative
   while drawing; no operation changes the content while it is not 0. */
#ifndef EDITOR_MEDIA_PASTEBOARD_H
#define EDITOR_MEDIA_PASTEBOARD_H

#include <stdio.h>

#include "editor/media_buffer.h"

class nyMediaSnipAdmin;
class nySnipAdmin;
class nyStyleDelta;
class nyUndoSnipDeleteRecord;
class nyUndoSnipStyleRecord;

/* Where a snip lies: its box, where a drag began, and its state. */
class nySnipLocation : public nyObject {
 public:
  nySnipLocation(nySnip *s, float x, float y);
  void SetPosition(float nx, float ny);
  void SetSize(float nw, float nh);

  float x, y, w, h;
  float r, b, hm, vm;  // right, bottom, horizontal and vertical middle
  float start_x, start_y;
  bool selected;
  bool needs_resize;  // the size must be asked from the snip
  bool unmeasured;    // on the pasteboard's list of sizes to ask
  nySnip *snip;
  nySnipLocation *made_prev, *made_next;  // the order the locations were made
  nySnipLocation *unmeasured_prev, *unmeasured_next;
};

class nyMediaPasteboard : public nyMediaBuffer {
 public:
  nyMediaPasteboard();
  ~nyMediaPasteboard() override;

  // Base operations.
  bool ReadInsert(nySnip *snip) override;
  void InsertPasteSnip(nySnip *snip, void *data) override;
  void InsertPasteString(char *text) override;
  void InitNewAdmin() override;
  void OnChar(nyKeyEvent *e) override;
  void OnDefaultChar(nyKeyEvent *e) override;
  bool OwnCaret(bool own) override;
  bool ScrollTo(nySnip *snip, float x, float y, float w, float h, bool refresh, int bias) override;
  bool SetCaretOwner(nySnip *snip, int distance) override;
  void Resized(nySnip *snip, bool redraw_now) override;
  bool Recounted(nySnip *snip, bool redraw_now) override;
  void NeedsUpdate(nySnip *snip, float x, float y, float w, float h) override;
  bool ReleaseSnip(nySnip *snip) override;
  char *GetFlattenedText(int *length, bool *complete = nullptr) override;
  bool CheckEditOperation(int op) override;
  void Clear() override;
  void SelectAll() override;
  void Insert(nySnip *snip) override;
  bool GetSnipLocation(nySnip *snip, float *x, float *y, bool bottom_right) override;
  void StyleHasChanged(nyStyle *style) override;
  int BeginEditSequence(bool undoable = true) override;
  void EndEditSequence() override;
  bool IsRefreshDelayed() override;
  nySnip *FindFirstSnip() override;
  void *GetSnipData(nySnip *snip) override;
  void SetSnipData(nySnip *snip, void *data) override;

  // Events (media_pasteboard_events.cpp).
  void OnEvent(nyMouseEvent *e) override;
  void OnDefaultEvent(nyMouseEvent *e) override;
  nyCursor *AdjustCursor(nyMouseEvent *e) override;
  virtual void OnDoubleClick(nySnip *snip, nyMouseEvent *e);
  void BlinkCaret() override;

  // Interaction hooks.
  virtual bool CanInteractiveMove(nyMouseEvent *) { return true; }
  virtual void OnInteractiveMove(nyMouseEvent *) {}
  virtual void AfterInteractiveMove(nyMouseEvent *) {}
  virtual bool CanInteractiveResize(nySnip *) { return true; }
  virtual void OnInteractiveResize(nySnip *) {}
  virtual void AfterInteractiveResize(nySnip *) {}
  virtual void InteractiveAdjustMouse(float *x, float *y);
  virtual void InteractiveAdjustMove(nySnip *snip, float *x, float *y);
  virtual void InteractiveAdjustResize(nySnip *, float *, float *) {}

  // Selection.
  void SetSelected(nySnip *snip);
  void AddSelected(nySnip *snip);
  void AddSelected(float x, float y, float w, float h);
  void RemoveSelected(nySnip *snip);
  void NoSelected();
  bool IsSelected(nySnip *snip);
  /* The first selected snip behind snip (from the front when null). */
  nySnip *FindNextSelectedSnip(nySnip *snip);
  virtual bool CanSelect(nySnip *, bool) { return true; }
  virtual void OnSelect(nySnip *, bool) {}
  virtual void AfterSelect(nySnip *, bool) {}

  // Queries.
  nySnip *FindSnip(float x, float y);
  void GetCenter(float *x, float *y);
  int NumberOfSnips() const { return snip_count; }
  nySnipLocation *LocationOf(nySnip *snip) const;

  // Editing (media_pasteboard_editing.cpp).
  /* In front of before (at the back when before is null or not here). */
  void Insert(nySnip *snip, nySnip *before, float x, float y);
  void Insert(nySnip *snip, float x, float y);
  void Insert(nySnip *snip, nySnip *before);
  virtual bool CanInsert(nySnip *, nySnip *, float, float) { return true; }
  virtual void OnInsert(nySnip *, nySnip *, float, float) {}
  virtual void AfterInsert(nySnip *, nySnip *, float, float) {}
  void Delete();
  void Delete(nySnip *snip);
  void Remove(nySnip *snip);
  void Erase();
  virtual bool CanDelete(nySnip *) { return true; }
  virtual void OnDelete(nySnip *) {}
  virtual void AfterDelete(nySnip *) {}
  void MoveTo(nySnip *snip, float x, float y);
  void Move(nySnip *snip, float dx, float dy);
  void Move(float dx, float dy);
  virtual bool CanMoveTo(nySnip *, float, float, bool) { return true; }
  virtual void OnMoveTo(nySnip *, float, float, bool) {}
  virtual void AfterMoveTo(nySnip *, float, float, bool) {}
  bool Resize(nySnip *snip, float w, float h);
  virtual bool CanResize(nySnip *, float, float) { return true; }
  virtual void OnResize(nySnip *, float, float) {}
  virtual void AfterResize(nySnip *, float, float, bool) {}
  void Raise(nySnip *snip);
  void Lower(nySnip *snip);
  void SetBefore(nySnip *snip, nySnip *before);
  void SetAfter(nySnip *snip, nySnip *after);
  void ChangeStyle(nyStyleDelta *delta);
  void ChangeStyle(nyStyle *style, nySnip *snip);
  void ChangeStyle(nyStyleDelta *delta, nySnip *snip);
  /* The snip that now holds the place. */
  nySnip *SetSnipAdmin(nySnip *snip, nySnipAdmin *a);

  // Display (media_pasteboard_display.cpp).
  void Refresh(float left, float top, float width, float height, int caret_mode) override;
  void Draw(nyDC *dc, float dx, float dy, float left, float top, float right, float bottom, int caret_mode);
  virtual void OnPaint(bool, nyDC *, float, float, float, float, float, float, int) {}
  void GetExtent(float *w, float *h) override;
  float GetDescent() override { return 0; }
  float GetSpace() override { return 0; }
  void SizeCacheInvalid() override;
  void InvalidateBitmapCache(float x, float y, float w, float h) override;
  /* A negative w or h reaches the right or bottom end, at least |w| or |h|. */
  void UpdateNeeded(float x, float y, float w, float h);
  void UpdateExtent();
  int NumScrollLines() override;
  float ScrollLineLocation(int line) override;
  int FindScrollLine(float y) override;
  void SetScrollStep(float step);
  float GetScrollStep() const { return scroll_step; }
  void SetMinWidth(float w) override;
  void SetMaxWidth(float w) override;
  void SetMinHeight(float h);
  void SetMaxHeight(float h);
  float GetMinWidth() const { return min_width; }
  float GetMaxWidth() const { return max_width; }
  float GetMinHeight() const { return min_height; }
  float GetMaxHeight() const { return max_height; }

  // Printing (media_pasteboard_print.cpp).
  void *BeginPrint(nyDC *dc, bool fit) override;
  void EndPrint(nyDC *dc, void *saved) override;
  bool HasPrintPage(nyDC *dc, int page) override;
  void PrintToDC(nyDC *dc, int page = -1) override;

  // Clipboard (media_pasteboard_clipboard.cpp).
  void Copy(bool extend, long time);
  virtual void DoCopy(long time, bool extend);
  void Cut(bool extend, long time);
  void Kill(long time);
  void Paste(long time);
  virtual void DoPaste(long time);

  // Files (media_pasteboard_files.cpp).
  bool LoadFile(const char *name, int format = 0, bool show_errors = true);
  bool InsertFile(const char *name, int format = 0, bool show_errors = true);
  bool SaveFile(const char *name, int format = 1, bool show_errors = true);
  bool ReadFromFile(nyEditorStreamIn *in, bool overwrite_styles) override;
  bool WriteToFile(nyEditorStreamOut *out) override;
  void SetFilename(const char *name, bool temporary) override;

  // Settings and copies.
  bool GetDragable() const { return dragable; }
  void SetDragable(bool on) { dragable = on; }
  bool GetSelectionVisible() const { return selection_visible; }
  void SetSelectionVisible(bool on) { selection_visible = on; }
  nyMediaPasteboard *CopySelf() override;
  void CopySelfTo(nyMediaBuffer *dest);

  nySnip *first_snip, *last_snip;
  int snip_count;
  nyMediaSnipAdmin *snip_admin;
  bool dragable, selection_visible;
  float scroll_step;
  float min_width, max_width, min_height, max_height;  // -1: none; 0 limits nothing
  // The largest right and bottom edge of any box plus two units (the
  // handles), exact unless edges_stale; total_width and total_height are
  // these within the limits unless size_stale.
  float edge_right, edge_bottom;
  bool edges_stale;
  float total_width, total_height;
  float real_width, real_height;  // last reported to the admin
  // The pending update; a negative right or bottom reaches the end.
  float update_left, update_top, update_right, update_bottom;
  bool update_pending;
  bool size_stale, all_sizes_stale, keep_size, changed, undo_continue;
  int sequence_depth;
  int hook_lock;
  bool printing;
  // While a paste runs: pasted snips go in front of paste_front, at the
  // paste point.
  bool pasting;
  nySnip *paste_front;
  float paste_x, paste_y;
  // Interaction.
  long last_click_time;
  float start_x, start_y, last_x, last_y;
  bool dragging, rubber_band;
  nySnip *resizing_snip;
  int size_dx, size_dy;
  float orig_x, orig_y, orig_w, orig_h;

 private:
  // The location table: open addressing over snip identities, in
  // collector memory; loc_capacity is a power of two.
  nySnipLocation **loc_slots;
  int loc_capacity, loc_count;
  nySnipLocation *first_made, *last_made;
  // Every live location with needs_resize set, and none other.
  nySnipLocation *first_unmeasured;
  void AddLocation(nySnipLocation *loc);
  void RemoveLocation(nySnipLocation *loc);
  int SlotOf(nySnip *snip) const;

  bool Blocked() const;
  void HookLock() { hook_lock++; }
  void HookUnlock() { hook_lock--; }
  void MarkModified();
  void RedrawLocation(nySnipLocation *loc);
  void FlushPending();
  void SetLimit(float *limit, float v);
  void MeasureLocation(nySnipLocation *loc, nyDC *dc);
  void MoveLocation(nySnipLocation *loc, float x, float y);
  void NeedMeasure(nySnipLocation *loc);
  void DropUnmeasured(nySnipLocation *loc);
  void BoxLeaving(nySnipLocation *loc);
  void BoxArrived(nySnipLocation *loc);
  void ChangeSelection(nySnip *snip, bool on);
  void LinkBefore(nySnip *snip, nySnip *before);
  void Unlink(nySnip *snip);
  void DeleteOne(nySnip *snip, nyUndoSnipDeleteRecord *record);
  void ChangeStyleOf(nySnipLocation *loc, nyStyle *style, nyStyleDelta *delta, nyUndoSnipStyleRecord *rec);
  void ChangeStyleCore(nyStyle *style, nyStyleDelta *delta, nySnip *snip);
  void RecordDeletion(nyUndoSnipDeleteRecord *record);
  void Restack(nySnip *snip, nySnip *before);
  void RekeyLocation(nySnipLocation *loc, nySnip *fresh);
  void DropSlot(nySnipLocation *loc);
  bool TakeContinue();
  // Interaction steps.
  void EndInteraction(nyMouseEvent *e);
  void BeginInteraction(nyMouseEvent *e, float x, float y);
  void InteractiveStart(nyMouseEvent *e);
  void MoveStep(float x, float y);
  void ResizeStep(float x, float y);
  bool FindHandle(nySnipLocation *loc, float px, float py, int *dx, int *dy);
  void DrawRubberBand(float x, float y, float w, float h);
  void DrawHandles(nyDC *dc, nySnipLocation *loc, float dx, float dy);
  bool ReadFile(FILE *f, bool overwrite_styles, bool show_errors);
  static void MakeSharedObjects();
};

/* Registers the pasteboard's keymap functions: there are none. */
void nyAddPasteboardKeymapFunctions(nyKeymap *keymap);

#endif
