// nyWindow, the Win32 layer of the window base: native handle, counted
// enabling, focus, capture, geometry, text metrics, scroll bars and the
// pre-handlers through which every ancestor sees input first.
#ifndef TOOLKIT_WINDOWS_WINDOW_H
#define TOOLKIT_WINDOWS_WINDOW_H

#include <windows.h>

#include "toolkit/draw/dc_source.h"
#include "toolkit/windows/window_base.h"

// window_kind values.
enum {
  nyWINDOW_KIND_NONE = 0,     // no native window of its own (menus)
  nyWINDOW_KIND_WRAPPED = 1,  // owned by a nyNativeWindow wrapper
  nyWINDOW_KIND_CONTROL = 2,  // a system control, control_handle
  nyWINDOW_KIND_MDI_CHILD = 4,
};

// Enabling. `enabled` is the state the program asked for; `disable_depth`
// counts internal disables (modal runs) and `gray_depth` the disables
// inherited from disabled ancestors. The native window is enabled exactly
// when `enabled` is set and `disable_depth` is 0; the window takes no input
// while IsDisabled().
class nyWindow : public nyWindowBase, public nyDCSource {
 public:
  nyWindow();
  ~nyWindow() override;

  void OnScroll(nyScrollEvent *event) override;
  void OnSize(int width, int height) override;
  void GetSize(int *width, int *height) override;
  void GetPosition(int *x, int *y) override;
  void GetClientSize(int *width, int *height) override;
  using nyWindowBase::SetSize;
  void SetSize(int x, int y, int width, int height, int flags) override;
  void SetClientSize(int width, int height) override;
  void ClientToScreen(int *x, int *y) override;
  void ScreenToClient(int *x, int *y) override;
  void Enable(int enable) override;
  void SetFocus() override;
  void CaptureMouse() override;
  void ReleaseMouse() override;
  void DragAcceptFiles(int accept) override;
  void MakeModal(int modal) override;
  int Show(int show) override;
  nyCursor *SetCursor(nyCursor *cursor) override;
  void SetColourMap(nyColourMap *map) override;
  int GetCharWidth() override;
  int GetCharHeight() override;
  void GetTextExtent(const char *text, float *width, float *height, float *descent, float *leading, nyFont *font,
                     int flag) override;
  void SetTitle(const char *title) override;
  void Fit() override;
  void Centre(int direction) override;
  int PopupMenu(nyMenu *menu, float x, float y) override;
  int SetScrollPos(int orientation, int position) override;
  int SetScrollRange(int orientation, int range) override;
  int GetScrollPos(int orientation) override;
  int GetScrollRange(int orientation) override;

  virtual int OnNativeCommand(int code, int id);
  virtual void ForgetDC(HDC dc);
  virtual void OnGrayChange(int grayed);
  virtual int PreOnEvent(nyWindow *target, nyMouseEvent *event);
  virtual int PreOnChar(nyWindow *target, nyKeyEvent *event);
  virtual nyWindow *FindFocusTarget();
  // Whether a WM_COMMAND id names this window (items with sub-items, such
  // as radio boxes, widen it). Default: the low word equals control_id.
  virtual int MatchesCommandId(int id);
  // A scroll notification from this window's scroll bar when it is in the
  // scroll-control table (sliders); default nothing.
  virtual void OnControlScroll(int code, int position);

  int SetScrollPage(int orientation, int page);
  int GetScrollPage(int orientation);

  void InternalEnable(int enable, int counted);
  int IsDisabled() { return !enabled || gray_depth != 0; }
  void Refresh();
  HWND GetHWND();
  nyWindow *GetTopLevel();

  // The source of a canvas context's device context: the native window's.
  HDC BorrowDC() override;
  void ReturnDC() override;
  bool ToDevice(int x, int y, int *device_x, int *device_y) override;
  void GetDCSize(int *width, int *height) override;
  void GetDCArea(RECT *area) override;
  void SetDCBackground(HBRUSH brush, COLORREF colour) override;

  HWND control_handle;
  long window_kind;
  long control_id;
  HDC dc_handle;
  long enabled;
  short gray_depth;
  long update_rect[4];    // left, top, right, bottom of the paint in progress
  nyWindow *focus_child;  // on a top-level window: who gets the focus next
  long modal;             // set between MakeModal(1) and MakeModal(0)
};

// Frames and dialog boxes are top-level windows.
int nyIsTopLevelWindow(nyWindowBase *window);

#endif
