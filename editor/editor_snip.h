/* The editor snip: a whole editor (text editor or pasteboard) shown as one
   item of another editor, inside margins, with an optional border line at
   given insets and optional limits on the shown size; its snip class
   "nymedia"; and the makers through which the engine gets new editors and
   editor snips.

   Invariants: the inner editor's admin is media_admin exactly while the
   snip has an admin of its own; an inner editor shown elsewhere (with an
   admin of its own) is never taken over. A size limit is off when it is
   not positive. */
#ifndef EDITOR_EDITOR_SNIP_H
#define EDITOR_EDITOR_SNIP_H

#include "editor/snip.h"

class nyMediaBuffer;
class nyMediaSnipMediaAdmin;

enum {
  nyBOX_BORDER = 1 << 0,
  nyBOX_TIGHT_TEXT_FIT = 1 << 1,
  nyBOX_ALIGN_TOP_LINE = 1 << 2,
};

class nyMediaSnip : public nyInternalSnip {
 public:
  explicit nyMediaSnip(nyMediaBuffer *editor = nullptr, bool with_border = true, int left_margin = 5,
                       int top_margin = 5, int right_margin = 5, int bottom_margin = 5, int left_inset = 1,
                       int top_inset = 1, int right_inset = 1, int bottom_inset = 1, float min_width = -1,
                       float max_width = -1, float min_height = -1, float max_height = -1);
  ~nyMediaSnip() override;

  void SetAdmin(nySnipAdmin *a) override;
  void OnEvent(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override;
  void OnChar(nyDC *dc, float x, float y, float ex, float ey, nyKeyEvent *e) override;
  nyCursor *AdjustCursor(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override;
  void OwnCaret(bool own) override;
  void BlinkCaret(nyDC *dc, float x, float y) override;
  void DoEditOperation(int op, bool recursive, long time) override;
  bool CanDoEditOperation(int op, bool recursive) override;
  void ReservedOperation(int, int) override;
  bool Match(nySnip *other) override;
  void SizeCacheInvalid() override;
  void GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                 float *rspace) override;
  void Draw(nyDC *dc, float x, float y, float left, float top, float right, float bottom, float dx, float dy,
            int caret) override;
  char *GetText(int offset, int num, bool flat, int *length) override;
  nySnip *Copy() override;
  void Write(nyEditorStreamOut *out) override;
  bool Resize(float w, float h) override;
  long GetNumScrollSteps() override;
  long FindScrollStep(float y) override;
  float GetScrollStepOffset(long step) override;

  void SetEditor(nyMediaBuffer *e);
  nyMediaBuffer *GetEditor() const { return editor; }
  void SetMaxWidth(float w) { SetLimit(max_width, w); }
  void SetMinWidth(float w) { SetLimit(min_width, w); }
  void SetMaxHeight(float h) { SetLimit(max_height, h); }
  void SetMinHeight(float h) { SetLimit(min_height, h); }
  float GetMaxWidth() const { return max_width; }
  float GetMinWidth() const { return min_width; }
  float GetMaxHeight() const { return max_height; }
  float GetMinHeight() const { return min_height; }
  void SetTightTextFit(bool on) { SetBoxFlag(nyBOX_TIGHT_TEXT_FIT, on); }
  void SetAlignTopLine(bool on) { SetBoxFlag(nyBOX_ALIGN_TOP_LINE, on); }
  bool GetTightTextFit() const { return box_flags & nyBOX_TIGHT_TEXT_FIT; }
  bool GetAlignTopLine() const { return box_flags & nyBOX_ALIGN_TOP_LINE; }
  void ShowBorder(bool show);
  bool IsBorderVisible() const { return box_flags & nyBOX_BORDER; }
  void SetMargin(int left, int top, int right, int bottom);
  void GetMargin(int *left, int *top, int *right, int *bottom) const;
  void SetInset(int left, int top, int right, int bottom);
  void GetInset(int *left, int *top, int *right, int *bottom) const;

  nyMediaBuffer *editor;
  nyMediaSnipMediaAdmin *media_admin;
  int box_flags;
  int left_margin, top_margin, right_margin, bottom_margin;
  int left_inset, top_inset, right_inset, bottom_inset;
  float min_width, max_width, min_height, max_height;

 private:
  void SetLimit(float &limit, float value);
  void SetBoxFlag(int bit, bool on);
  void Notify();
  /* The inner editor's shown size: its extent, fitted and limited. */
  void InnerSize(nyMediaBuffer *inner, float *w, float *h, float *full_h);
  /* Asks the admin to redraw the box (x, y, w, h) when it has a context. */
  void Redraw(bool whole);
};

class nyMediaSnipClass : public nySnipClass {
 public:
  nyMediaSnipClass();
  nySnip *Read(nyEditorStreamIn *in) override;
};

/* The one "nymedia" class object, made on first use. */
nyMediaSnipClass *nyTheMediaSnipClass();
extern nyMediaSnipClass *the_media_snip_class;

/* The makers the engine uses for new editor snips and editors. The runtime
   may install its own (Scheme-level) makers; the defaults make the native
   objects, also when an installed maker answers null (it failed). */
typedef nyMediaSnip *(*nyEditorSnipMaker)(nyMediaBuffer *editor, bool with_border, int lm, int tm, int rm, int bm,
                                          int li, int ti, int ri, int bi, float min_w, float max_w, float min_h,
                                          float max_h);
typedef nyMediaBuffer *(*nyEditorMaker)();
void nySetEditorSnipMaker(nyEditorSnipMaker maker);
void nySetTextEditorMaker(nyEditorMaker maker);
void nySetPasteboardMaker(nyEditorMaker maker);
nyMediaSnip *create_editor_snip(nyMediaBuffer *editor, bool with_border, int lm, int tm, int rm, int bm, int li, int ti,
                                int ri, int bi, float min_w, float max_w, float min_h, float max_h);
nyMediaBuffer *create_text_editor();
nyMediaBuffer *create_pasteboard_editor();

/* True when snip is an editor box whose editor is e or holds e, at any
   depth, through editor boxes: put into e, the box would hold itself. */
bool nyBoxWouldHoldItself(nySnip *snip, nyMediaBuffer *e);

/* Editor boxes nest by recursion through reading, writing, measuring and
   drawing; a level is refused (not read or written, measured and drawn as
   an empty box) once less native stack than the reserve is left. The
   default reserve is 256 KB; the setter answers the previous one. */
unsigned long nySetEditorSnipStackReserve(unsigned long bytes);
/* Bytes of native stack left below the caller's frame. */
unsigned long nyStackRoom();

#endif
