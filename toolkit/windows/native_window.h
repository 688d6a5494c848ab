// nyNativeWindow, the owner of one native window: it receives the window's
// messages through its handlers and turns them into toolkit events for its
// nyWindow; nyNativeSubWindow adds painting, scrolling and command routing
// for canvases, panels and dialog boxes.
#ifndef TOOLKIT_WINDOWS_NATIVE_WINDOW_H
#define TOOLKIT_WINDOWS_NATIVE_WINDOW_H

#include <windows.h>

#include "toolkit/draw/object.h"

class nyFont;
class nyWindow;

// Invariants: while the native window exists, the window-handle table maps
// `hwnd` to this wrapper (and the window's extra bytes hold it, unless made
// from a dialog template). `window` is a weak field. `hwnd` is null while
// the native window is being destroyed: messages then go to the default
// procedure only.
class nyNativeWindow : public nyObject {
 public:
  nyNativeWindow();
  ~nyNativeWindow() override;

  virtual void LogicalToDevice(int x, int y, int *out_x, int *out_y);
  // Client to logical coordinates. Wrappers with logical_coordinates
  // override it to convert through their drawing context first.
  virtual void DeviceToLogical(float x, float y, float *out_x, float *out_y);
  virtual void OnCreate(CREATESTRUCT *record);
  virtual int OnPaint();
  virtual HICON OnQueryDragIcon();
  virtual void OnSize(int width, int height, WPARAM size_type);
  virtual void OnHScroll(WORD code, WORD position, HWND control);
  virtual void OnVScroll(WORD code, WORD position, HWND control);
  virtual int OnCommand(WORD id, WORD code, HWND control);
  virtual HBRUSH OnCtlColor(HDC dc, HWND control, int kind, UINT message, WPARAM wparam, LPARAM lparam);
  virtual LRESULT OnSysColorChange(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual int OnEraseBackground(HDC dc);
  virtual void OnMenuSelect(WORD item, WORD flags, HMENU menu);
  virtual void OnInitMenu();
  virtual int OnClose();
  virtual int OnDestroy();
  virtual int OnSetFocus(HWND previous);
  virtual int OnKillFocus(HWND next);
  virtual void OnDropFiles(WPARAM drop);
  virtual void OnLButtonDown(int x, int y, UINT flags);
  virtual void OnLButtonUp(int x, int y, UINT flags);
  virtual void OnLButtonDClick(int x, int y, UINT flags);
  virtual void OnMButtonDown(int x, int y, UINT flags);
  virtual void OnMButtonUp(int x, int y, UINT flags);
  virtual void OnMButtonDClick(int x, int y, UINT flags);
  virtual void OnRButtonDown(int x, int y, UINT flags);
  virtual void OnRButtonUp(int x, int y, UINT flags);
  virtual void OnRButtonDClick(int x, int y, UINT flags);
  virtual void OnMouseMove(int x, int y, UINT flags);
  virtual void OnMouseEnter(int x, int y, UINT flags);
  virtual void OnMouseLeave(int x, int y, UINT flags);
  virtual void OnChar(WORD key, LPARAM lparam, int is_character);
  virtual int OnActivate(int state, int minimised, HWND other);
  virtual int OnMDIActivate(int activating, HWND activated, HWND deactivated);
  virtual LRESULT DefaultWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  virtual int ProcessMessage(MSG *message);
  virtual void DestroyNativeWindow();

  // Makes the native window; the derived wrapper constructors call it.
  void Create(nyNativeWindow *parent, const char *class_name, nyWindow *for_window, const char *title, int x, int y,
              int width, int height, DWORD native_style, const char *template_name, DWORD extended_style);
  HDC GetHDC();
  void ReleaseHDC();
  void SetBackgroundBrush(HBRUSH brush, int owned, long extra = 0);

  // Mouse buttons: press (kind 0), release (1) or double click (2) of
  // button 1 left, 2 middle or 3 right.
  void OnButton(int button, int action, int x, int y, UINT flags);
  // Position of a client point in the window's logical coordinates.
  void EventPosition(int x, int y, float *out_x, float *out_y);

  UINT last_message;
  WPARAM last_wparam;
  LPARAM last_lparam;
  long auto_scroll;  // the toolkit scrolls the window itself
  long pixels_per_unit_x, pixels_per_unit_y;
  long units_x, units_y;
  long page_units_x, page_units_y;
  long position_x, position_y;
  float last_mouse_x, last_mouse_y;  // logical position of the last mouse event
  long last_mouse_kind;              // its kind (presses of any button, double clicks: a press)
  HWND hwnd;
  HMENU menu_handle;
  long logical_coordinates;  // canvases: positions go through the drawing context
  long from_template;
  long own_colours;
  HDC paint_dc;
  HBRUSH background_brush;
  COLORREF background_colour;
  long transparent_background;
  long brush_owned;
  long brush_extra;
  nyWindow *window;  // weak
  HDC shared_dc;
  long dc_use_count;
};

class nyNativeSubWindow : public nyNativeWindow {
 public:
  nyNativeSubWindow() {}
  int OnPaint() override;
  void OnSize(int width, int height, WPARAM size_type) override;
  void OnHScroll(WORD code, WORD position, HWND control) override;
  void OnVScroll(WORD code, WORD position, HWND control) override;
  int OnCommand(WORD id, WORD code, HWND control) override;

  // Applies one scroll code to a direction (1 horizontal, 2 vertical).
  void Scroll(int direction, int code, int thumb);
};

// The wrapper registered for a native handle, else null.
nyNativeWindow *nyFindNativeWindow(HWND hwnd);

// Average character width and line height (font height plus external
// leading) of a fresh window DC, with the font selected when given.
void nyGetCharSize(HWND hwnd, int *width, int *height, nyFont *font);

// Re-creates the class background of a window after a colour change.
HBRUSH nyRefreshBackgroundBrushes(HWND hwnd);

#endif
