/* The editor canvas: a toolkit canvas that shows one editor through its
   canvas admin, with an inset of 5, scrolling by the editor's scroll
   lines (vertical) and fixed steps (horizontal), caret blinking, drag
   scrolling, and several canvases sharing one editor through a chain of
   admins.

   Invariants: admin->canvas is this canvas; when editor is set, the
   editor's admin is this admin or an admin of the same chain; a
   direction is faked (fake_*scroll) exactly when its scroll bar record
   exists. */
#ifndef EDITOR_MEDIA_CANVAS_H
#define EDITOR_MEDIA_CANVAS_H

#include "editor/media_admin.h"
#include "toolkit/windows/canvas.h"

class nyMediaBuffer;
class nyMediaCanvas;
class nyBlinkTimer;
class nyCursorUpdateTimer;
class nyAutoDragTimer;
class nyCursor;

enum {
  nyMCANVAS_NO_HSCROLL = 1,
  nyMCANVAS_NO_VSCROLL = 2,
  nyMCANVAS_HIDE_HSCROLL = 4,
  nyMCANVAS_HIDE_VSCROLL = 8,
};

struct nyFakeScrollbar {
  bool horizontal;
  int range, page, position;
  void SetValues(int r, int p, int pos);
  void SetPos(int pos);
};

class nyCanvasMediaAdmin : public nyMediaAdmin {
 public:
  explicit nyCanvasMediaAdmin(nyMediaCanvas *c);
  ~nyCanvasMediaAdmin() override;
  nyDC *GetDC(float *x, float *y) override;
  void GetView(float *x, float *y, float *w, float *h, bool full) override;
  bool ScrollTo(float x, float y, float w, float h, bool refresh, int bias) override;
  void GrabCaret(int distance) override;
  void Resized(bool redraw_now) override;
  void NeedsUpdate(float x, float y, float w, float h) override;
  void UpdateCursor() override;
  void GetMaxView(float *x, float *y, float *w, float *h, bool full) override;
  bool IsRefreshDelayed() override { return false; }
  bool PopupMenu(void *menu, float x, float y) override;
  nyWindowBase *GetWindow() override;
  void ComputeStandard();

  nyMediaCanvas *canvas;
  nyCanvasMediaAdmin *prev, *next;
  bool reset_pending, updating, resizing;
  nyCursorUpdateTimer *cursor_timer;
};

class nyMediaCanvas : public nyCanvas {
 public:
  nyMediaCanvas(nyWindow *parent, int x, int y, int width, int height, const char *name, long style,
                int scrolls_per_page, nyMediaBuffer *editor);
  ~nyMediaCanvas() override;

  void OnScroll(nyScrollEvent *event) override;
  void OnPaint() override;
  void OnSize(int width, int height) override;
  void OnEvent(nyMouseEvent *event) override;
  void OnChar(nyKeyEvent *event) override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  void SetScrollbars(int, int, int, int, int, int, int, int, int) override {}
  void Scroll(int, int) override {}

  virtual void SetFocusState(bool on);
  virtual void ScrollToPositions(int h, int v, bool refresh);
  virtual void *PopupForEditor(nyMediaBuffer *, void *) { return nullptr; }

  void SetEditor(nyMediaBuffer *editor, bool redraw = true);
  nyMediaBuffer *GetEditor() const { return editor; }
  void *CallAsPrimaryOwner(void *(*f)(void *), void *data);
  void SetLazyRefresh(bool on);
  bool GetLazyRefresh() const { return lazy_refresh; }
  void ForceDisplayFocus(bool on);
  bool IsFocusOn() const { return focus_on; }
  void AllowScrollToLast(bool on);
  void ScrollWithBottomBase(bool on);

  nyDC *GetDCAndOffset(float *x, float *y);
  void GetView(float *x, float *y, float *w, float *h);
  void Redraw(float x, float y, float w, float h);
  bool ScrollTo(float x, float y, float w, float h, bool refresh, int bias);
  bool ResetScrollbars(bool to_top);
  void Repaint() override;
  void UpdateCursorNow();
  bool BlinkCaretNow();
  void SetCustomCursor(nyCursor *cursor);
  void GetScroll(int *h, int *v);

  nyCanvasMediaAdmin *admin;
  nyMediaBuffer *editor;
  nyBlinkTimer *blink_timer;
  bool no_scroll_reset;
  int hscroll_step;
  int scrolls_per_page;
  int last_hpage, last_vpage, last_vrange, last_hrange;
  bool focus_on, forced_focus;
  bool lazy_refresh, need_refresh;
  nyAutoDragTimer *auto_drag_timer;
  nyCursor *custom_cursor;
  bool custom_cursor_on;
  bool scroll_to_last, scroll_bottom_based;
  int vscroll_offset;
  int last_width, last_height;
  float last_mouse_x, last_mouse_y;
  bool allow_hscroll, allow_vscroll;
  bool fake_hscroll, fake_vscroll;
  nyFakeScrollbar *hscrollbar, *vscrollbar;

 private:
  /* Runs f with this canvas's admin installed as the editor's. */
  template <typename F>
  void AsOwner(F f);
};

#endif
