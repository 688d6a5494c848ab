// Panels: canvases that hold items and child panels and place them in
// flow order: left to right along a line, a new line below the tallest
// item of the line, explicit new lines and tabs moving the cursor.
#ifndef TOOLKIT_WINDOWS_PANEL_H
#define TOOLKIT_WINDOWS_PANEL_H

#include "toolkit/windows/canvas.h"

class nyFont;
class nyItem;
class nyMouseEvent;

// Panel style bits.
enum {
  nyPANEL_STATIC_EDGE = 0x40,
  nyPANEL_BORDER = 0x80,
};

// Placement invariants: the cursor is where the next automatically placed
// child goes once `last_item` (the child placed last, whose size is not
// yet accounted for) has been accounted for; `max_x`, `max_y` bound every
// accounted child; `row_height` is the tallest accounted child of the
// current line. Removing a child never moves the cursor back, so children
// placed later never overlap earlier ones.
class nyPanelBase : public nyCanvas {
 public:
  nyPanelBase();

  long has_border;
  long newline_pending;
  long label_position;
  nyWindow *default_item;  // weak
  long horizontal_spacing, vertical_spacing;
  long item_gap, line_gap;
  long left_margin, top_margin;
  long has_items;
  nyFont *label_font, *control_font;
  long settings[3];  // copied to child panels and items; the toolkit reads none
  long cursor_x, cursor_y;
  long max_x, max_y;
  long row_height;
  nyWindow *last_item;  // weak
  void *paint_record;

 protected:
  // Spacings, gaps and margins 8, cursor (4, 4), nothing placed.
  void ResetLayout();
};

class nyPanel : public nyPanelBase {
 public:
  // Refused (no native window) without a parent.
  nyPanel(nyWindow *parent, int x, int y, int width, int height, long style, const char *name);
  ~nyPanel() override;

  void OnPaint() override { OnPanelPaint(); }
  void OnEvent(nyMouseEvent *) override {}
  void OnHook20(long) override;  // the default action: the default item's command
  using nyCanvas::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void Fit() override;
  void Centre(int direction) override;
  void AddChild(nyWindowBase *child) override;
  void RemoveChild(nyWindowBase *child) override;
  void OnGrayChange(int grayed) override;

  virtual void SetLabelPosition(int position) { label_position = position; }
  virtual void SetControlFont(nyFont *f) { control_font = f; }
  virtual void SetLabelFont(nyFont *f) { label_font = f; }
  virtual void SetSetting(int which, long value);
  virtual nyFont *GetLabelFont() { return label_font; }
  virtual nyFont *GetControlFont() { return control_font; }
  virtual long GetSetting(int which);
  virtual void NewLine(int pixels);
  virtual void NewLine() { NewLine(vertical_spacing); }
  virtual void Tab(int pixels);
  virtual void Tab() { Tab(horizontal_spacing); }
  virtual void GetCursor(int *x, int *y);
  virtual void SetHorizontalSpacing(int value);
  virtual int GetHorizontalSpacing() { return horizontal_spacing; }
  virtual void SetVerticalSpacing(int value);
  virtual int GetVerticalSpacing() { return vertical_spacing; }
  virtual void SetLastItem(nyWindow *item) { last_item = item; }
  virtual void GetValidPosition(int *x, int *y);
  virtual nyWindow *GetDefaultItem() { return default_item; }
  virtual void OnItemEvent(nyWindow *item, nyMouseEvent *event);
  virtual void OnPanelEvent(nyWindow *, nyEvent *, int) {}
  virtual void OnPanelPaint() {}

  void SetDefaultItem(nyWindow *item) { default_item = item; }
  void SetItemCursor(int x, int y);
  nyWindowBase *GetChild(int index);
  // Moves the cursor past the last item and does a pending new line.
  void AccountForLastItem();

 protected:
  // Dialog boxes: the layout state only; they make their own native window.
  nyPanel();
  // The shared fonts of panels that have no panel parent.
  void UseDefaultFonts();
};

class nyNativePanelWindow : public nyNativeSubWindow {
 public:
  nyNativePanelWindow(nyNativeWindow *parent, nyWindow *panel, int x, int y, int width, int height,
                      DWORD extended_style);
  int ProcessMessage(MSG *) override { return 0; }
  int OnEraseBackground(HDC dc) override { return nyFillBackground(this, dc); }
};

#endif
