// Frames: the top-level windows of the toolkit. Plain frames, MDI parent
// frames (an MDI client area holding MDI child frames) and MDI child
// frames, with their styles, showing, iconising and maximising, the
// status line, icons, menu bars and the routing of menu commands.
#ifndef TOOLKIT_WINDOWS_FRAME_H
#define TOOLKIT_WINDOWS_FRAME_H

#include <windows.h>

#include "toolkit/windows/native_window.h"
#include "toolkit/windows/window.h"

class nyBitmap;
class nyMenuBar;
class nyNativeStatusWindow;
struct Eventspace;

// Frame style bits.
enum {
  nyFRAME_NO_CAPTION = 0x4,
  nyFRAME_STAY_ON_TOP = 0x8,
  nyFRAME_ICONIZE = 0x10,
  nyFRAME_MAXIMIZE = 0x20,
  nyFRAME_PLAIN = 0x40,
  nyFRAME_MDI_PARENT = 0x80,
  nyFRAME_MDI_CHILD = 0x100,
  nyFRAME_NO_THICK_FRAME = 0x200,
  nyFRAME_NO_SYSTEM_MENU = 0x400,
  nyFRAME_NO_RESIZE_BORDER = 0x800000,
};

// The status line holds at most this many panes; larger counts are cut.
const int kMaxStatusPanes = 5;

// The native style of a frame of the given kind (64, 128, 256) and style.
DWORD nyFrameNativeStyle(long kind, long style);

// Invariants: `status_panes[0 .. status_count - 1]` are the panes while
// `has_status_line` is set, the other slots null; `menu_bar`, when set,
// belongs to this frame (its `frame` is this one).
class nyFrameBase : public nyWindow {
 public:
  nyFrameBase();

  Eventspace *eventspace;
  nyMenuBar *menu_bar;
  long has_status_line;
  long frame_kind;
  long status_count;
  nyNativeStatusWindow *status_panes[kMaxStatusPanes];
  short maximize_on_show;
  short decoration_width, decoration_height;
};

class nyFrame : public nyFrameBase {
 public:
  nyFrame(nyFrame *parent, const char *title, int x, int y, int width, int height, long style, const char *name);
  ~nyFrame() override;

  void OnMenuSelect(long id) override;
  void OnSize(int width, int height) override;
  void GetSize(int *width, int *height) override;
  void GetPosition(int *x, int *y) override;
  void GetClientSize(int *width, int *height) override;
  using nyWindow::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void SetClientSize(int width, int height) override;
  int Show(int show) override;
  void SetTitle(const char *title) override;
  char *GetTitle() override;
  void Fit() override;
  void Centre(int direction) override;
  void OnGrayChange(int grayed) override;

  virtual void OnMenuClick() {}
  // Answers null when installed, else the frame that already holds the bar.
  virtual nyFrame *SetMenuBar(nyMenuBar *bar);
  virtual nyMenuBar *GetMenuBar() { return menu_bar; }
  virtual void SetIcon(nyBitmap *bitmap, nyBitmap *mask, int kind);
  virtual void CreateStatusLine(int count, const char *name);
  virtual void SetStatusText(const char *text, int pane);
  virtual int StatusLineExists() { return has_status_line; }
  virtual void Iconize(int flag);
  virtual int IsIconized();
  virtual void Maximize(int flag);
  virtual void LoadAccelerators(const char *table);
  virtual void Command(long id) { ProcessCommand(id); }
  virtual void ProcessCommand(long id) { OnMenuCommand(id); }

  void SystemMenu();
  void RedrawMenuBar();
  // The bar leaves the window (while it is still installed) before it is
  // destroyed; it is forgotten.
  void DetachMenuBar(nyMenuBar *bar);
  // Places the status panes along the bottom of the client area.
  void LayOutStatusLine();
  int StatusHeight();
  // The window that holds this frame's menu: the frame, or for an MDI
  // child its parent frame.
  HWND MenuWindow();
};

// The window menu of an MDI frame is the toolkit's own, not one of the
// menu bar's menus: a system character that nothing used opens it when it
// is the menu's mnemonic, in the MDI parent of the window's frame (the
// frame itself or its parent). Answers whether it did.
bool nyOpenMDIWindowMenu(nyWindow *window, WORD character, LPARAM lparam);

// The wrapper of plain frames; MDI wrappers derive from it.
class nyNativeFrameWindow : public nyNativeWindow {
 public:
  nyNativeFrameWindow();
  // A plain frame window.
  nyNativeFrameWindow(nyNativeWindow *parent, nyFrame *frame, const char *title, int x, int y, int width, int height,
                      DWORD style, DWORD extended_style);
  ~nyNativeFrameWindow() override;

  void OnSize(int width, int height, WPARAM size_type) override;
  int OnPaint() override;
  int OnClose() override;
  int OnCommand(WORD id, WORD code, HWND control) override;
  void OnMenuSelect(WORD item, WORD flags, HMENU menu) override;
  void OnInitMenu() override;
  HICON OnQueryDragIcon() override;
  int ProcessMessage(MSG *message) override;

  long iconic;
  HICON small_icon, large_icon;  // owned
  HICON default_icon;            // not owned
  HACCEL accelerators;
};

class nyNativeMDIChildWindow;

class nyNativeMDIParentWindow : public nyNativeFrameWindow {
 public:
  nyNativeMDIParentWindow(nyFrame *frame, const char *title, int x, int y, int width, int height, DWORD style);
  ~nyNativeMDIParentWindow() override;

  void OnCreate(CREATESTRUCT *record) override;
  void OnSize(int width, int height, WPARAM size_type) override;
  int OnEraseBackground(HDC) override { return 1; }
  int OnCommand(WORD id, WORD code, HWND control) override;
  void OnMenuSelect(WORD item, WORD flags, HMENU menu) override;
  void OnInitMenu() override;
  LRESULT DefaultWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  int ProcessMessage(MSG *message) override;
  void DestroyNativeWindow() override;

  // Shows the menu in the frame (the window menu appended to it).
  void InstallMenu(HMENU menu);
  // The frame's own menu bar, or the shared empty menu.
  HMENU FrameMenu();
  // Removes the window menu from a menu, so that destroying the menu
  // leaves it alone.
  void DetachWindowMenu(HMENU menu);

  HWND client;
  nyNativeMDIChildWindow *active_child;  // weak
  HMENU window_menu;                     // the loaded resource; its first popup is the window menu
  long use_frame_menu;
};

class nyNativeMDIChildWindow : public nyNativeFrameWindow {
 public:
  nyNativeMDIChildWindow(nyNativeMDIParentWindow *parent, nyFrame *frame, const char *title, int x, int y, int width,
                         int height, DWORD style);

  void OnSize(int width, int height, WPARAM size_type) override;
  int OnMDIActivate(int activating, HWND activated, HWND deactivated) override;
  // The platform gives the child frame itself the focus when it becomes
  // the active child; the focus goes on to the frame's focus target, as a
  // plain frame's does when it is activated.
  int OnSetFocus(HWND previous) override;
  LRESULT DefaultWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  void DestroyNativeWindow() override;

  nyNativeMDIParentWindow *Parent();

  long active;
  long being_destroyed;
};

// One pane of a status line.
class nyNativeStatusWindow : public nyNativeWindow {
 public:
  nyNativeStatusWindow(nyNativeWindow *frame, int height);
  int OnPaint() override;
  // Draws the text now, without waiting for a paint.
  void DrawText();

  char *text;      // shown: owned copy or null
  char *own_text;  // the frame's own text, shown again when a menu closes
  long height;
  HBRUSH brush;  // system brush, not owned

 private:
  void Draw(HDC dc);
};

#endif
