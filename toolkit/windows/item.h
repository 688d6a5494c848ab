// Items: the controls that sit in panels and dialog boxes (and menus).
// nyItemBase is the portable part, nyItem the Win32 item whose native
// window is a subclassed system control with a random control id; the
// portable bases of each kind of control follow.
#ifndef TOOLKIT_WINDOWS_ITEM_H
#define TOOLKIT_WINDOWS_ITEM_H

#include <windows.h>

#include "toolkit/windows/window.h"

class nyFont;
class nyIntMap;

class nyItemBase : public nyWindow {
 public:
  // Copies the fonts, settings and label position of a panel parent.
  explicit nyItemBase(nyWindowBase *parent);
  ~nyItemBase() override;

  using nyWindow::SetSize;
  void SetClientSize(int width, int height) override { SetSize(-1, -1, width, height, 3); }
  void Centre(int flags) override;

  virtual void SetLabel(const char *text) = 0;
  virtual long Command(nyEvent *event) { return ProcessCommand(event); }
  virtual long ProcessCommand(nyEvent *event);
  virtual int GetLabelPosition() { return label_position; }
  virtual void SetLabelPosition(int position) { label_position = position; }
  virtual nyFont *GetLabelFont() { return label_font; }
  virtual nyFont *GetControlFont() { return control_font; }
  virtual long GetSetting(int which) { return which >= 0 && which < 3 ? settings[which] : 0; }

  nyFont *control_font, *label_font;
  long settings[3];
  long label_position;
};

// Invariants: while the control exists, the control table maps its handle
// to this item and the control's window procedure is the toolkit's; the
// procedure it had before stays with the control window itself (a window
// property), so the control is answered even when no item is found. The
// control-id table maps control_id to this item while it is live.
class nyItem : public nyItemBase {
 public:
  explicit nyItem(nyWindowBase *parent);
  ~nyItem() override;

  void GetPosition(int *x, int *y) override;
  int Show(int show) override;
  int GetCharWidth() override;
  int GetCharHeight() override;
  char *GetLabel() override;
  char *GetTitle() override { return GetLabel(); }
  void SetLabel(const char *text) override;
  void SetTitle(const char *text) override { SetLabel(text); }

  // The placement protocol of a control in its parent: becomes a child
  // (a panel accounts for its last item), takes the panel's cursor for a
  // position of -1, makes the control with a fresh control id, sizes it,
  // subclasses it and becomes the panel's last item. False when the
  // parent has no native window, is gone, or the control cannot be made.
  bool CreateControl(const char *class_name, const char *label, int x, int y, int width, int height, DWORD native_style,
                     DWORD extended_style = 0);
  // Enters the control in the control table and makes the toolkit's
  // procedure its window procedure.
  void Subclass(HWND control);
  // The reverse; also when the control is gone already.
  void Unsubclass();

  nyIntMap *sub_ids;
  WNDPROC prior_proc;
  HWND label_window;
  long being_destroyed;
};

// The window procedure of every subclassed control.
LRESULT CALLBACK nySubclassedGenericControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// The item a control handle belongs to, or null.
nyItem *nyFindItem(HWND control);
// Offers a control's message to the item's key and mouse handling first:
// *pass set lets the control see it, otherwise the answer is the result.
LRESULT nyFilterItemMessage(nyItem *item, UINT message, WPARAM wparam, LPARAM lparam, int *pass);

// The portable bases of the kinds of control.
class nyButtonBase : public nyItem {
 public:
  explicit nyButtonBase(nyWindowBase *parent);
};
class nyCheckBoxBase : public nyItem {
 public:
  explicit nyCheckBoxBase(nyWindowBase *parent);
};
class nyMessageBase : public nyItem {
 public:
  explicit nyMessageBase(nyWindowBase *parent);
};
class nySliderBase : public nyItem {
 public:
  explicit nySliderBase(nyWindowBase *parent);
};
class nyGaugeBase : public nyItem {
 public:
  explicit nyGaugeBase(nyWindowBase *parent);
};
class nyChoiceBase : public nyItem {
 public:
  nyChoiceBase(nyWindowBase *parent, int count);
  long string_count;
};
class nyListBoxBase : public nyItem {
 public:
  nyListBoxBase(nyWindowBase *parent, int selection_mode);
  long selection;
  char **strings;
  long selection_mode;
  long string_count;
};
class nyRadioBoxBase : public nyItem {
 public:
  explicit nyRadioBoxBase(nyWindowBase *parent);
  long selection;
  long button_count;
};

#endif
