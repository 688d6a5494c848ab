// Helpers shared by the window classes.
#include "toolkit/windows/window_helpers.h"

#include "toolkit/draw/system.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/window_base.h"

// Window texts are read up to this many characters.
static const int kMaxWindowText = 1000;
// lparam of a system key: the Alt bit.
static const LPARAM kAltDown = 0x20000000;

// A -1 cannot be asked for as a real position or size here. With a window at 10,20 sized 300 by
// 200, the request -1, 5, -1, 100 becomes 10, 5, 300, 100.
void nyKeepCurrentGeometry(nyWindowBase *window, int *x, int *y, int *width, int *height) {
  int cx, cy, cw, ch;
  window->GetPosition(&cx, &cy);
  window->GetSize(&cw, &ch);
  if (*x == -1) *x = cx;
  if (*y == -1) *y = cy;
  if (*width == -1) *width = cw;
  if (*height == -1) *height = ch;
}

// The frame is the window size minus the client size, and a client rectangle starts at 0,0. A
// window 316 wide with a client width of 300, asked for 400, gives 416.
void nyWindowSizeForClient(HWND hwnd, int width, int height, int *out_width, int *out_height, RECT *window_rect) {
  RECT client;
  ::GetWindowRect(hwnd, window_rect);
  ::GetClientRect(hwnd, &client);
  *out_width = width + (window_rect->right - window_rect->left) - client.right;
  *out_height = height + (window_rect->bottom - window_rect->top) - client.bottom;
}

char *nyReadWindowText(HWND hwnd) {
  char *buffer = nyScratchBuffer();
  buffer[0] = 0;
  // The count includes the terminating null, hence the + 1.
  if (hwnd) ::GetWindowTextA(hwnd, buffer, kMaxWindowText + 1);
  return buffer;
}

void nyWriteWindowText(HWND hwnd, const char *text) {
  if (hwnd) ::SetWindowTextA(hwnd, text ? text : "");
}

RECT nyWorkArea() {
  RECT area;
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
    area.left = area.top = 0;
    area.right = ::GetSystemMetrics(SM_CXSCREEN);
    area.bottom = ::GetSystemMetrics(SM_CYSCREEN);
  }
  return area;
}

void nyOpenSystemMenu(nyNativeWindow *wrapper) {
  if (!wrapper || !wrapper->hwnd) return;
  // Calling the default procedure directly bypasses WindowProcedure, which would hand the space
  // character to OnChar instead of opening the menu.
  wrapper->DefaultWindowProc(WM_SYSKEYDOWN, VK_SPACE, kAltDown);
  wrapper->DefaultWindowProc(WM_SYSCHAR, ' ', kAltDown);
}
