/* The text editor's model: a chain of snips laid out in lines (the line
   tree) and paragraphs, with a selection, a caret, edit sequences, the
   can-/on-/after- hooks and the editing operations.

   Invariants: the chain holds at least one snip (an empty editor holds one
   empty text snip); len is the sum of the snip counts; every snip points
   at its line and every line at its first and last snip; a line ends with
   a snip carrying the newline flag, or with the last snip;
   0 <= start_pos <= end_pos <= len. */
#ifndef EDITOR_MEDIA_EDIT_H
#define EDITOR_MEDIA_EDIT_H

#include <stdio.h>

#include <vector>

#include "editor/edit_redraw.h"
#include "editor/media_buffer.h"
#include "toolkit/windows/input.h"

struct nyMediaLine;
struct nyMediaParagraph;
class nyMediaSnipAdmin;
class nyTextSnip;
class nyTabSnip;
class nyStyleDelta;
class nyStyleChangeRecord;
class nyBufferData;
class nyWordbreakMap;
class nyList;
class nyTimer;
class nyMediaEdit;
class nyUndoTextDeleteRecord;

/* Called with the range of a clicked clickback. */
typedef void (*nyClickbackFunc)(nyMediaEdit *editor, int start, int end, void *data);
/* Moves *start (when given) back to a word start and *end (when given)
   on to a word end, for the reason (a word-break map class bit). */
typedef void (*nyWordbreakFunc)(nyMediaEdit *editor, int *start, int *end, int reason, void *data);

/* A range that calls a function when clicked. */
class nyClickback : public nyObject {
 public:
  nyClickback();
  void *Data() const { return *data; }
  int start, end;
  nyClickbackFunc function;
  void **data;  // a weak cell in pointer-free memory
  bool call_on_down;
  nyStyleDelta *highlight_delta;  // a private copy
  bool highlighted;
  nyStyleChangeRecord *highlight_undo;  // what the highlight changed
};

enum {
  nyEDIT_READ_LOCKED = 1 << 0,
  nyEDIT_FLOW_LOCKED = 1 << 1,
  nyEDIT_WRITE_LOCKED = 1 << 2,
  nyEDIT_CARET_SHOWN = 1 << 3,
  nyEDIT_CHANGED = 1 << 4,
  nyEDIT_FLASHING = 1 << 5,
  nyEDIT_FLASH_AUTO_OFF = 1 << 6,
  nyEDIT_POS_AT_EOL = 1 << 8,
  nyEDIT_SNIP_SIZES_INVALID = 1 << 13,
  nyEDIT_GRAPHICS_INVALID = 1 << 14,
  nyEDIT_SIZE_CHANGED = 1 << 15,
  nyEDIT_TYPING_STREAK = 1 << 16,
  nyEDIT_DELETE_STREAK = 1 << 17,
  nyEDIT_CHANGED_IN_SEQUENCE = 1 << 18,
  nyEDIT_VERTICAL_STREAK = 1 << 19,
  nyEDIT_KILL_STREAK = 1 << 20,
  nyEDIT_ANCHOR = 1 << 21,
  nyEDIT_EXTEND_STREAK = 1 << 22,
  nyEDIT_INSERT_CONTINUES = 1 << 23,
  nyEDIT_DELETE_CONTINUES = 1 << 24,
  nyEDIT_KEEP_ANCHOR = 1 << 25,
  nyEDIT_TRAILING_NEWLINE = 1 << 28,
  nyEDIT_DELAYED_SCROLL_AT_EOL = 1 << 29,
  nyEDIT_DELAYED_SCROLL_TO_SNIP = 1 << 30,
};

enum {
  nyDISPLAY_OFFSCREEN_VALID = 1 << 0,
  nyDISPLAY_REFRESH_RANGE_EMPTY = 1 << 1,
  nyDISPLAY_REFRESH_BOX_EMPTY = 1 << 2,
  nyDISPLAY_TABS_IN_UNITS = 1 << 4,
  nyDISPLAY_OVERWRITE = 1 << 5,
  nyDISPLAY_STYLES_STICKY = 1 << 6,
  nyDISPLAY_CARET_BLINK_OFF = 1 << 7,
};

/* The moves' names of the toolkit's page keys (the other keys of the moves
   are the toolkit's own), and the kinds of move. */
enum { nyKEY_PAGE_UP = nyKEY_PRIOR, nyKEY_PAGE_DOWN = nyKEY_NEXT };
enum { nyMOVE_SIMPLE = 1, nyMOVE_LINE, nyMOVE_PAGE, nyMOVE_WORD };

/* Adds the text editor's named functions and then those of every editor
   to a keymap. */
void nyAddTextKeymapFunctions(nyKeymap *keymap);

class nyMediaEdit : public nyMediaBuffer {
 public:
  explicit nyMediaEdit(float line_spacing = 1.0f, float *tabs = nullptr, int tab_count = 0);
  ~nyMediaEdit() override;

  // Base operations.
  bool ReadInsert(nySnip *snip) override;
  void InsertPasteSnip(nySnip *snip, void *data) override;
  void InsertPasteString(char *text) override;
  void OnChar(nyKeyEvent *e) override;
  void OnDefaultChar(nyKeyEvent *e) override;
  // The mouse (media_edit_mouse.cpp).
  void OnEvent(nyMouseEvent *e) override;
  void OnDefaultEvent(nyMouseEvent *e) override;
  nyCursor *AdjustCursor(nyMouseEvent *e) override;
  bool OwnCaret(bool own) override;
  bool ScrollTo(nySnip *snip, float x, float y, float w, float h, bool refresh, int bias) override;
  bool SetCaretOwner(nySnip *snip, int distance) override;
  void SettingAdmin(nyMediaAdmin *a) override;
  void InitNewAdmin() override;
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

  // Hooks.
  bool HasPlainInsertHooks() const { return plain_insert_hooks; }
  virtual bool CanInsert(int start, int len);
  virtual void OnInsert(int start, int len);
  virtual void AfterInsert(int start, int len);
  virtual bool CanDelete(int start, int len);
  virtual void OnDelete(int start, int len);
  virtual void AfterDelete(int start, int len);
  virtual void AfterSetPosition();
  virtual void SetAnchor(bool on);
  virtual nyTextSnip *OnNewStringSnip();
  virtual nyTabSnip *OnNewTabSnip();

  // Insertion.
  void Insert(const char *text, int start, int end = -1, bool scroll = true);
  void Insert(const char *text);
  void Insert(int length, const char *text, int start, int end = -1, bool scroll = true);
  void Insert(int length, const char *text);
  void Insert(char ch, int start, int end);
  void Insert(char ch);
  void Insert(nySnip *snip, int start, int end = -1, bool scroll = true);

  // Deletion.
  void Delete(int start, int end = -1, bool scroll = true);
  void Delete();
  void Erase();

  // Reading.
  /* With `complete`, false there when a snip had no text to give (a
     snip whose own reading failed answers none): the answer lacks it. */
  char *GetText(int start = 0, int end = -1, bool flat = false, bool force_cr = false, int *length = nullptr,
                bool *complete = nullptr);
  unsigned char GetCharacter(int pos);
  void SplitSnip(int pos);

  // Selection and caret.
  void GetPosition(int *start, int *end) const;
  int GetStartPosition() const { return start_pos; }
  int GetEndPosition() const { return end_pos; }
  void SetPosition(int start, int end = -1, bool at_eol = false, bool scroll = true, int kind = 0);
  void SetPositionBiasScroll(int bias, int start, int end = -1, bool at_eol = false, bool scroll = true, int kind = 0);
  /* Moves by position, line, page or word (kinds 1 to 4); extend keeps
     the other end. */
  void MovePosition(int code, bool extend = false, int kind = nyMOVE_SIMPLE);
  bool GetAnchor() const { return state_flags & nyEDIT_ANCHOR; }
  /* Scrolls the range into view (bias -1 its start, 0 all, 1 its end). */
  void ScrollToPosition(int start, bool at_eol = false, int end = -1, int bias = 0);
  /* The positions (lines) at the corners of the admin's largest view;
     either out-parameter may be null. */
  void GetVisiblePositionRange(int *start, int *end);
  void GetVisibleLineRange(int *start, int *end);
  void HideCaret(bool hide);
  bool IsCaretHidden() const { return !(state_flags & nyEDIT_CARET_SHOWN); }
  bool PositionAtEol() const { return state_flags & nyEDIT_POS_AT_EOL; }

  // Files and streams.
  bool ReadFromFile(nyEditorStreamIn *in, bool overwrite_styles) override;
  bool ReadFromFile(nyEditorStreamIn *in, int start, bool overwrite_styles);
  bool WriteToFile(nyEditorStreamOut *out) override;
  bool WriteToFile(nyEditorStreamOut *out, int start, int end);
  /* Formats: 0 guess, 1 standard, 2 text, 3 text with wrapped line ends
     written as newlines, 4 the current one, 5 (saving) a copy. */
  bool LoadFile(const char *name, int format = 0, bool show_errors = true);
  bool InsertFile(const char *name, int format = 0, bool show_errors = true);
  bool SaveFile(const char *name, int format = 4, bool show_errors = true);
  int GetFileFormat() const { return file_format; }
  void SetFileFormat(int format);
  /* Also gives the snips that use the editor's path their admin again. */
  void SetFilename(const char *name, bool temporary) override;

  // Search (media_edit_search.cpp). Direction -1 backward, else forward;
  // -1 for start means the selection start, for end the end of the search.
  int FindString(const char *str, int direction = 1, int start = -1, int end = -1, bool get_start = true,
                 bool case_sensitive = true);
  /* A new array of the match positions; null with *count 0 when the search
     cannot run. */
  int *FindStringAll(const char *str, int *count, int direction = 1, int start = -1, int end = -1,
                     bool get_start = true, bool case_sensitive = true);

  // Style changes (media_edit_styles.cpp).
  void SetStyleList(nyStyleList *list) override;
  void ChangeStyle(nyStyleDelta *delta, int start = -1, int end = -1);
  void ChangeStyle(nyStyle *style, int start = -1, int end = -1);
  virtual bool CanChangeStyle(int, int) { return true; }
  virtual void OnChangeStyle(int, int) {}
  virtual void AfterChangeStyle(int, int) {}

  // Line and paragraph queries by structure (media_edit_queries.cpp).
  int LineStartPosition(int line, bool visible);
  int LineEndPosition(int line, bool visible = true);
  int LineLength(int line);
  int LastLine();
  int LastParagraph();
  int ParagraphStartPosition(int paragraph, bool visible);
  int ParagraphEndPosition(int paragraph, bool visible = true);
  int LineParagraph(int line);
  int ParagraphStartLine(int paragraph);
  int ParagraphEndLine(int paragraph);
  int find_newline(int start, int end);

  // Copying and pasting (media_edit_clipboard.cpp); negative positions
  // mean the selection.
  void Copy(bool extend, long time) override { Copy(extend, time, -1, -1); }
  void Copy(bool extend, long time, int start, int end);
  virtual void DoCopy(int start, int end, long time, bool extend);
  void Cut(bool extend, long time) override { Cut(extend, time, -1, -1); }
  void Cut(bool extend, long time, int start, int end);
  /* Replaces the selection; with positions, a negative end means start
     (or the selection end when start is negative too). */
  void Paste(long time) override;
  void Paste(long time, int start, int end = -1);
  /* Cuts the range, or without one (both negative) from the caret to the
     visible end of its paragraph (the newline when nothing is before it,
     and the newline too after only white space); successive kills add to
     one copy. Nothing when exactly one end is negative. */
  void Kill(long time) override { Kill(time, -1, -1); }
  void Kill(long time, int start, int end);
  virtual void DoPaste(int start, long time);
  void PasteNext();
  /* Gives dest a copy of the whole content, styles and settings, leaving
     the clipboard and the copy buffer as they were. */
  void CopySelfTo(nyMediaBuffer *dest);
  /* A new text editor with the same line spacing, no tabs, and a copy of
     everything else (editor_snip_boxes.cpp). */
  nyMediaBuffer *CopySelf() override;
  virtual nyBufferData *GetRegionData(int, int) { return nullptr; }
  virtual void SetRegionData(int, int, nyBufferData *) {}

  // Clickbacks, flashing and word breaks (media_edit_clickbacks.cpp).
  /* Answers the clickback record it made. */
  nyClickback *SetClickback(int start, int end, nyClickbackFunc f, void *data, nyStyleDelta *highlight = nullptr,
                            bool call_on_down = false);
  void RemoveClickback(int start, int end);
  void CallClickback(int start, int end);
  nyClickback *clickback_at(int pos, float y);
  void set_highlight(nyClickback *c, bool on);
  /* Keeps the clickbacks in step with a change of [a, b) by delta. */
  void adjust_clickbacks(int a, int b, int delta);
  /* The same; records that a deletion removes go into its change record
     (when there is one) so that undoing it restores them. */
  void adjust_clickbacks(int a, int b, int delta, nyUndoTextDeleteRecord *removed);
  /* Puts back the clickbacks a deletion removed (its undo). */
  void restore_clickbacks(nyList *removed);
  void FlashOn(int start, int end, bool at_eol = false, bool scroll = true, int timeout = 0);
  void FlashOff();
  bool IsFlashing() const { return State(nyEDIT_FLASHING); }
  /* Ends an automatic flash (the selection was set). */
  void end_auto_flash();
  void SetWordbreakFunc(nyWordbreakFunc f, void *data);
  void FindWordbreak(int *start, int *end, int reason);
  nyWordbreakMap *GetWordbreakMap() const { return wordbreak_map; }
  void SetWordbreakMap(nyWordbreakMap *map) { wordbreak_map = map; }
  static void DefaultWordbreak(nyMediaEdit *e, int *start, int *end, int reason, void *data);

  // The named text-editing functions for keymaps (text_keymap_functions.cpp).
  static void AddTextKeymapFunctions(nyKeymap *keymap);

  // Settings.
  float *GetTabs(int *count, float *tab_width, bool *in_units);
  /* Keeps the array itself; a width below 1 means 20. */
  void SetTabs(float *tabs, int count, float tab_width = 20, bool in_units = true);
  /* A negative w or h reaches the right or bottom of the extent. */
  void InvalidateBitmapCache(float x, float y, float w, float h);
  /* Drawn at the right end of soft-broken lines; the wrap width keeps its
     visible size. Answers the previous bitmap. */
  nyBitmap *SetAutowrapBitmap(nyBitmap *bitmap);
  nyBitmap *GetAutowrapBitmap() const { return autowrap_bitmap; }
  void SetStylesSticky(bool on);
  bool GetStylesSticky() const { return display_flags & nyDISPLAY_STYLES_STICKY; }
  void SetOverwriteMode(bool on);
  bool GetOverwriteMode() const { return display_flags & nyDISPLAY_OVERWRITE; }
  /* Pixels from a character's right edge within which a click counts as
     after it. */
  float GetBetweenThreshold() const { return between_threshold; }
  void SetBetweenThreshold(float t) { between_threshold = t; }

  // Structure queries.
  int LastPosition() const { return len; }
  int NumberOfSnips() const { return snip_count; }
  int LineCount() const { return line_count; }
  nyMediaLine *LineRoot() const { return line_root; }
  nyMediaLine *FirstLine() const { return first_line; }
  /* The snip holding pos and its start position: directions 1 and 2 the
     one starting at or containing pos, -1 and -2 the one ending at or
     containing it, 0 the one ending exactly there (null inside a snip);
     -2 gives null at 0 and 2 at the end. */
  nySnip *FindSnip(int pos, int direction, int *snip_start = nullptr);
  /* The snip's start, or -1 when it is not in this editor. */
  int GetSnipPosition(nySnip *snip);
  int SnipStartPosition(nySnip *snip);
  int LineStartPosition(int line);
  int PositionLine(int pos);
  int ParagraphStartPosition(int paragraph);
  int PositionParagraph(int pos);
  nyStyle *CaretStyle() const { return caret_style; }
  /* Where the running read or paste inserts, and where that paste began. */
  int ReadPosition() const { return read_pos; }
  int PasteStart() const { return paste_start; }

  // Layout (media_edit_layout.cpp).
  /* False when the layout cannot be brought up to date now (locks, no
     admin or drawing context); no_display_ok answers the latter case. */
  bool check_layout(bool need_graphic, bool need_write, bool no_display_ok);
  void recalculate(nyDC *dc);
  void SizeCacheInvalid();
  void SetMaxWidth(float w);
  float GetMaxWidth() const;
  void SetMinWidth(float w);
  void SetMinHeight(float h);
  void SetMaxHeight(float h);
  float GetMinWidth() const { return min_width; }
  float GetMinHeight() const { return min_height; }
  float GetMaxHeight() const { return max_height; }
  void SetLineSpacing(float s);
  float GetLineSpacing() const { return line_spacing; }
  virtual bool CanSetSizeConstraint() { return true; }
  virtual void OnSetSizeConstraint() {}
  virtual void AfterSetSizeConstraint() {}
  void GetExtent(float *w, float *h);
  float GetDescent();
  float GetSpace();
  float GetTopLineBase();
  int NumScrollLines();
  float ScrollLineLocation(int step);
  int FindScrollLine(float y);
  // Layout queries (media_edit_locations.cpp); out-parameters may be null.
  /* The line at y; *on_it tells whether y lies on a line of the text. */
  int FindLine(float y, bool *on_it = nullptr);
  /* The position at x in line; *how_close is negative left of the middle
     of the position's character, positive right of it. */
  int FindPositionInLine(int line, float x, bool *at_eol = nullptr, bool *on_it = nullptr, float *how_close = nullptr);
  int FindPosition(float x, float y, bool *at_eol = nullptr, bool *on_it = nullptr, float *how_close = nullptr);
  /* The offset in snip (drawn at x, y) of the position at dx from its left. */
  int find_in_snip(nyDC *dc, float x, float y, nySnip *snip, float dx, float *how_close);
  int PositionLine(int pos, bool at_eol);
  /* Where pos is drawn: its x and the top or bottom of its snip (or, with
     whole_line, of its line). */
  void PositionLocation(int pos, float *x, float *y, bool top = true, bool at_eol = false, bool whole_line = false);
  float LineLocation(int line, bool top = true);
  bool GetSnipPositionAndLocation(nySnip *snip, int *pos, float *x = nullptr, float *y = nullptr);
  /* The left x, top and bottom of the place of pos; at_eol puts a
     position at a soft break on the end of the line before. */
  void position_box(int pos, bool at_eol, float *x, float *top, float *bottom);
  /* A negative paragraph means the first; a missing one is ignored. */
  void SetParagraphMargins(int paragraph, float first_left, float left, float right);
  /* align -1 left, 0 centre, 1 right (anything else left). */
  void SetParagraphAlignment(int paragraph, int align);
  /* The line's left edge: its margin plus its alignment's free space. */
  float line_start_x(nyMediaLine *line);

  // Redraw (media_edit_draw.cpp).
  void need_refresh(int start, int end);
  void need_redraw();
  void flush();
  /* Draws a box of the editor (editor coordinates) into the admin's
     context; caret_state 0 none, 1 shown without focus, 2 with focus. */
  void Refresh(float left, float top, float width, float height, int caret_state);
  void draw(nyDC *dc, float top, float bottom, float left, float right, float dy, float dx, int caret_state);
  /* Toggles the blinking caret with an xor line, drawing nothing else. */
  void BlinkCaret();
  /* Draws the caret (draw) or erases a drawn one with an xor line, or
     redraws the selection when the caret cannot be drawn alone. */
  void caret_region_changed();
  virtual void OnPaint(bool, nyDC *, float, float, float, float, float, float, int) {}

  // Printing (media_edit_print.cpp).
  /* Lays out for the context; with fit, wraps at the page's width within
     the margins and answers the settings to restore (else null). */
  void *BeginPrint(nyDC *dc, bool fit);
  void EndPrint(nyDC *dc, void *saved);
  bool HasPrintPage(nyDC *dc, int page);
  /* One page (1-based), or every page when page is negative. */
  void PrintToDC(nyDC *dc, int page = -1);

  // Tests reach the fields below only through this checker.
  friend class nyMediaEditChecker;

 private:
  float total_width, total_height, final_descent, initial_space, top_line_base, extra_line_height;
  bool recalc_all_lines, reflow_all_lines;
  nyEditRedraw redraw;  // what the view is owed
  float caret_x, caret_top, caret_bottom;
  bool caret_drawn;
  // The box of this editor that the shared offscreen bitmap holds, the
  // caret state it was drawn with and where its caret went.
  float offscreen_left, offscreen_top, offscreen_right, offscreen_bottom;
  int offscreen_caret_state;
  float offscreen_caret_x, offscreen_caret_top, offscreen_caret_bottom;
  bool offscreen_caret_drawn;
  static nyMediaEdit *printing_editor;

  int state_flags;
  int display_flags;
  float line_spacing;
  float max_width;
  float min_width, min_height, max_height;
  int sequence_depth;
  int len;
  int start_pos, end_pos;
  int anchor_start, anchor_end;
  float vertical_x;  // the x that successive up and down moves keep
  nySnip *first_snip, *last_snip;
  int snip_count;
  nyMediaSnipAdmin *snip_admin;
  nyMediaLine *line_root, *first_line, *last_line;
  int line_count;
  nyStyle *caret_style;
  int file_format;
  float between_threshold;
  float *tabs;
  int tab_count;
  float tab_width;
  nyBitmap *autowrap_bitmap;  // null, or its width is in autowrap_bitmap_width
  float autowrap_bitmap_width;
  int read_pos, paste_start;
  int last_paste_start, last_paste_end;
  nyList *clickbacks;                   // of nyClickback, made on first use
  nyWordbreakFunc wordbreak_func;       // null: DefaultWordbreak
  void **wordbreak_data;                // a weak cell
  nyWordbreakMap *wordbreak_map;        // null: the default map
  nyStyleChangeRecord *collect_styles;  // style changes go here instead of the history
  int drag_anchor;
  bool dragging;                   // a press placed the selection and the button is down
  nyClickback *tracked_clickback;  // pressed and not yet released
  // The line last found by index or position, with its index and start;
  // it holds while finger_generation equals the line tree's generation.
  nyMediaLine *finger_line;
  int finger_index, finger_start;
  unsigned finger_generation;

 protected:
  /* Set by a subclass whose hooks that inserting text calls (CanInsert,
     OnInsert, AfterInsert, OnChange, SetModified, OnNewStringSnip,
     OnNewTabSnip) are known to act as this class's own (a binding peer
     whose Scheme class overrides none of them): insertion then skips the
     calls of the four that do nothing. */
  bool plain_insert_hooks = false;
  void end_streaks(int kind);
  bool set_selection(bool flash, int bias, int start, int end, bool at_eol, bool scroll);
  bool scroll_to_range(int start, bool at_eol, bool refresh, int end, int bias);

 private:
  void SetState(int bit, bool on) { state_flags = on ? state_flags | bit : state_flags & ~bit; }
  bool State(int bit) const { return state_flags & bit; }
  /* The line of index n (by_line) or holding position n, from the finger
     when it is on or next to it, else from the root; the finger moves
     there. */
  nyMediaLine *line_at(int n, bool by_line);
  nyStyle *StandardStyle();
  void MakeInitialContents(nyStyle *style);
  bool insert_core(nySnip *snip, const char *text, int length, int start, int end, bool scroll);
  void delete_core(int start, int end, bool with_undo, bool scroll);
  /* When set, a deletion hands its snips to this record instead of the
     undo history: a load keeps what it erased, to put back unchanged. */
  nyUndoTextDeleteRecord *deletion_kept = nullptr;
  void split_at(int p);
  void merge_at(int p);
  void link_snip(nySnip *snip, int start);
  void replace_snip(nySnip *old, nySnip *fresh);
  void insert_run(const char *text, int length, int &pos);
  void insert_special(char c, int &pos);
  void release(nySnip *snip, bool for_good);
  void adopt(nySnip *snip);
  void unlink_snip(nySnip *snip);
  void link_before(nySnip *snip, nySnip *next);
  void recount_line(nyMediaLine *line);
  void refresh_range(int start, int end);
  void init_display();
  /* After the pending range grew: lines marked for measuring make the
     graphics invalid; outside edit sequences and printing, a flush. */
  void refresh_requested();
  void add_refresh_box(float left, float top, float right, float bottom);
  /* The xor caret line drawn or erased; false when a pending redraw was
     flushed instead. */
  bool toggle_caret();
  bool draw_through_offscreen(nyDC *dc, float left, float top, float width, float height, float ox, float oy,
                              int caret_state);
  void measure_line(nyMediaLine *line, nyDC *dc);
  bool wrap_paragraph(nyMediaLine *line, nyDC *dc);
  void relink_lines(nyMediaLine *from, nyMediaLine *last, const std::vector<int> &breaks);
  int paragraph_breaks(nyMediaLine *from, nyDC *dc, const std::vector<int> &ends, const std::vector<char> &marked,
                       std::vector<int> &breaks);
  int wrap_break(nySnip *s, int p, int fit, int line_start);
  int fitting_count(nySnip *s, nyDC *dc, float x, float y, float w, float room);
  int word_start(int pos, int floor, int reason);
  float wrap_width(nyMediaParagraph *p, bool first_line);
  int page_lines(nyMediaLine *from, float room);
  static void measure_proc(nyMediaLine *line, void *data);
  static bool wrap_proc(nyMediaLine *line, void *data);
  void changed_contents();
  void record_scroll(int pos);
  nySnip *plain_new_text_snip(nyStyle *style);
  nySnip *snip_under(float x, float y);
  void change_style_core(int start, int end, nyStyle *style, nyStyleDelta *delta);
  int find_core(const char *str, int direction, int start, int end, int **results, int *count, bool first_only,
                bool get_start, bool case_sensitive);
  bool load_stream(FILE *f, int &format, bool overwrite_styles, bool show_errors);
  bool load_standard(FILE *f, bool overwrite_styles, bool show_errors);
  void load_text(FILE *f);
  static void set_constraint(nyMediaEdit *e, float *field, float value);
  /* The paragraph's first line with a record of its own to change, or null. */
  static nyMediaLine *own_paragraph(nyMediaEdit *e, int paragraph);
  /* Marks the paragraph's lines for measuring (and wrapping with a width)
     and its positions for redraw. */
  static void paragraph_changed(nyMediaEdit *e, nyMediaLine *start, bool rewrap);
};

#endif
