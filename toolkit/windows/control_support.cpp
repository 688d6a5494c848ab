// What the controls share: fonts, text measures, bitmap labels and label windows.
#include "toolkit/windows/control_internal.h"

#include <malloc.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/system.h"
#include "toolkit/windows/command_ids.h"
#include "toolkit/windows/item.h"
#include "toolkit/windows/toolkit_init.h"

// One context like the screen's, made once, serves every font lookup and
// measure: a window's own context would cost a get and release each time
// and measures the same.
static HDC measuring_dc() {
  // As the context is shared, nyMeasureText and nyMeasureDrawnText put back the font or bitmap
  // they replaced before returning.
  static HDC dc = ::CreateCompatibleDC(nullptr);
  return dc;
}

void nySendControlFont(HWND window, nyFont *font) {
  if (!window || !font) return;
  HFONT native = font->GetInternalFont(measuring_dc(), 1);
  // The last argument of 0 asks the control not to redraw at once.
  if (native) ::SendMessageA(window, WM_SETFONT, (WPARAM)native, 0);
}

// The native font a text is measured in: the font's, else the window's,
// else the toolkit's control font.
static HFONT measuring_font(HWND window, nyFont *font) {
  HFONT native = font ? font->GetInternalFont(measuring_dc(), 1) : nullptr;
  // A control that was given no font answers null, which leads to the toolkit's default below.
  if (!native && window) native = (HFONT)::SendMessageA(window, WM_GETFONT, 0, 0);
  return native ? native : nyDefaultControlFont;
}

// Null or empty text measures 0 wide but one line high, so an empty label still takes up a line.
TextMeasure nyMeasureText(HWND window, nyFont *font, const char *text) {
  TextMeasure m;
  HDC dc = measuring_dc();
  HFONT native = measuring_font(window, font);
  HGDIOBJ old = native ? ::SelectObject(dc, native) : nullptr;
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  m.char_width = tm.tmAveCharWidth;
  m.char_height = tm.tmHeight + tm.tmExternalLeading;
  if (text && *text) {
    SIZE s;
    ::GetTextExtentPoint32A(dc, text, (int)strlen(text), &s);
    m.width = s.cx;
    m.height = s.cy;
  } else {
    m.height = tm.tmHeight;
  }
  if (old) ::SelectObject(dc, old);
  return m;
}

// The text is drawn once, black on white, into a bitmap wide enough for
// twice its measure; its last inked column gives the drawn width.
TextMeasure nyMeasureDrawnText(HWND window, nyFont *font, const char *text) {
  TextMeasure m = nyMeasureText(window, font, text);
  const int length = text ? (int)strlen(text) : 0;
  if (!length || m.height <= 0) return m;
  // Leaves room for overrun: a text measured at 40 with average characters of 6 gets 2 * 40 + 2 *
  // 6 + 8 = 100 columns.
  const int width = 2 * m.width + 2 * m.char_width + 8, height = m.height;
  BITMAPINFO info = nyTopDownInfo32(width, height);
  void *bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) ::DeleteObject(bitmap);
    return m;
  }
  HDC dc = measuring_dc();
  HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
  HFONT native = measuring_font(window, font);
  HGDIOBJ old_font = native ? ::SelectObject(dc, native) : nullptr;
  RECT all = {0, 0, width, height};
  ::FillRect(dc, &all, (HBRUSH)::GetStockObject(WHITE_BRUSH));
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  ::TextOutA(dc, 0, 0, text, length);
  ::GdiFlush();
  // GDI may batch its drawing, so the flush above has to come before the pixels are read directly.
  const DWORD *pixels = (const DWORD *)bits;
  int last = -1;
  // Each row is scanned from the right and stops at the best column so far: after ink at 30 in one
  // row, the next looks no further left than 31. Rows of 32-bit pixels have no padding, so y *
  // width + x finds a pixel; the mask drops the unused top byte.
  for (int y = 0; y < height; y++)
    for (int x = width - 1; x > last; x--)
      if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
        last = x;
        break;
      }
  if (old_font) ::SelectObject(dc, old_font);
  ::SelectObject(dc, old_bitmap);
  ::DeleteObject(bitmap);
  // Columns count from 0, so ink last seen at 43 means a width of 44. The font's measure stands if
  // it is larger or nothing was inked.
  if (last + 1 > m.width) m.width = last + 1;
  return m;
}

// Under Wine the static control lays its text out wider than the font's
// measures for some sizes, so a text sized to its measure loses its end.
// A one-line text is drawn here at the positions those measures give, with
// the static control's colours and mnemonic underline; other texts are
// left to the control.
bool nyPaintStaticText(HWND window) {
  // Both refusals come before BeginPaint, so the window's update region is still pending and the
  // control can paint itself.
  char cls[16];
  if (!::GetClassNameA(window, cls, sizeof cls) || strcmp(cls, "nySTATIC")) return false;
  // Holds 1000 characters and the NUL; longer text is drawn cut there.
  char text[1001];
  int n = ::GetWindowTextA(window, text, sizeof text);
  if (strpbrk(text, "\r\n\t")) return false;
  // the prefix marks: "&&" shows "&", "&x" underlines x
  char shown[1001];
  int length = 0, underlined = -1;
  // "A&&B &File" becomes "A&B File" with underlined = 4, the index of F in the shown text. A lone
  // "&" at the end is kept, and of several marks the last one wins.
  for (int i = 0; i < n; i++) {
    if (text[i] == '&' && i + 1 < n) {
      i++;
      if (text[i] != '&') underlined = length;
    }
    shown[length++] = text[i];
  }
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(window, &ps);
  RECT r;
  ::GetClientRect(window, &r);
  HWND parent = ::GetParent(window);
  // The parent may set text colours in the context while answering and returns the background
  // brush; without one the button face colour is used.
  HBRUSH brush = parent ? (HBRUSH)::SendMessageA(parent, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)window) : nullptr;
  ::FillRect(dc, &r, brush ? brush : ::GetSysColorBrush(COLOR_BTNFACE));
  HFONT font = (HFONT)::SendMessageA(window, WM_GETFONT, 0, 0);
  HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
  ::SetBkMode(dc, TRANSPARENT);
  // Must follow the parent's message, or the colour set there would replace the grey of a disabled
  // control.
  if (!::IsWindowEnabled(window)) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
  if (length > 0) {
    int *ends = (int *)::alloca(sizeof(int) * length), *advances = (int *)::alloca(sizeof(int) * length);
    int fit = 0;
    SIZE size;
    ::GetTextExtentExPointA(dc, shown, length, 1 << 30, &fit, ends, &size);
    // The extents are running totals, so differences give each character's advance: ends of 7, 12,
    // 20 become 7, 5, 8. Passing them explicitly fixes the positions.
    for (int i = 0; i < length; i++) advances[i] = ends[i] - (i ? ends[i - 1] : 0);
    ::ExtTextOutA(dc, 0, 0, ETO_CLIPPED, &r, shown, (UINT)length, advances);
    if (underlined >= 0) {
      TEXTMETRICA tm;
      ::GetTextMetricsA(dc, &tm);
      // A bar one pixel high from the end of the previous character to the end of this one: index
      // 2 with ends 7, 12, 20 spans 12 to 20.
      RECT line = {underlined ? ends[underlined - 1] : 0, tm.tmAscent + 1, ends[underlined], tm.tmAscent + 2};
      // Takes the current text colour, so the underline turns grey along with a disabled text.
      HBRUSH ink = ::CreateSolidBrush(::GetTextColor(dc));
      ::FillRect(dc, &line, ink);
      ::DeleteObject(ink);
    }
  }
  if (old) ::SelectObject(dc, old);
  ::EndPaint(window, &ps);
  return true;
}

bool nyUsableLabelBitmap(nyBitmap *bitmap) { return bitmap && bitmap->Ok() && bitmap->use_mark >= 0; }

void nyInstallLabelBitmap(HWND window, nyBitmap *bitmap) {
  // The mark goes up even when the window is null.
  bitmap->use_mark++;
  ::SetBitmapDimensionEx(bitmap->GetHBITMAP(), bitmap->GetWidth(), bitmap->GetHeight(), nullptr);
  if (window) ::SendMessageA(window, WM_USER + 258, 0xffff, (LPARAM)bitmap->GetHBITMAP());
}

// The window is made at 0, 0 with no size, so the caller has to place it. It gets the item's label
// font.
HWND nyMakeLabelWindow(nyItem *item, const char *label, long style) {
  nyWindow *parent = (nyWindow *)item->GetParent();
  if (!label || !parent || !parent->GetHWND()) return nullptr;
  const size_t n = strlen(label);
  char *text = (char *)HeapAlloc(GetProcessHeap(), 0, n + 1);
  if (!text) return nullptr;
  if (style & kFixedLengthLabel) {
    // A label of "Name" starts as "0000", so its length counts but its characters do not.
    memset(text, '0', n);
    text[n] = 0;
  } else {
    memcpy(text, label, n + 1);
  }
  // The label's id is taken for its window's life; the item releases it.
  const int id = nyNewCommandId(nyControlIdTable(), item);
  HWND h = ::CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent->GetHWND(),
                             (HMENU)(INT_PTR)id, nyInstance, nullptr);
  HeapFree(GetProcessHeap(), 0, text);
  // Without a window there is no later destroy to release the id, so it goes back here.
  if (!h) {
    nyReleaseCommandId(nyControlIdTable(), id);
    return nullptr;
  }
  ::SetPropA(h, "nyLabelId", (HANDLE)(INT_PTR)id);
  nySendControlFont(h, item->label_font);
  return h;
}

void nyDestroyLabelWindow(HWND *label_window) {
  if (!*label_window) return;
  // nyMakeLabelWindow stored the id as a window property, so it must be read before the window is
  // destroyed.
  const int id = (int)(INT_PTR)::GetPropA(*label_window, "nyLabelId");
  ::RemovePropA(*label_window, "nyLabelId");
  if (id) nyReleaseCommandId(nyControlIdTable(), id);
  ::DestroyWindow(*label_window);
  *label_window = nullptr;
}

void nySetLabelWindowText(nyItem *item, HWND label_window, const char *text) {
  if (!label_window || !text) return;
  RECT r;
  ::GetWindowRect(label_window, &r);
  // MoveWindow takes a child's position in the parent's client coordinates, while GetWindowRect
  // gives screen ones.
  POINT p = {r.left, r.top};
  ::ScreenToClient(::GetParent(label_window), &p);
  const TextMeasure m = nyMeasureText(label_window, item->label_font, text);
  ::MoveWindow(label_window, p.x, p.y, m.width + 10, m.height, TRUE);
  ::SetWindowTextA(label_window, text);
}

// The text is lost at the next use of the scratch buffer, so copy it to keep it.
char *nyLabelWindowText(HWND label_window) {
  if (!label_window) return nullptr;
  char *buffer = nyScratchBuffer();
  ::GetWindowTextA(label_window, buffer, kLabelReadLimit + 1);
  return buffer;
}

// With no usable window the result is all zeros and is not mapped.
RECT nyUnionOfWindows(nyItem *item, const HWND *windows, int count) {
  RECT all = {0, 0, 0, 0};
  bool any = false;
  for (int i = 0; i < count; i++) {
    RECT r;
    // Windows not yet sized (0 x 0) add nothing.
    if (!windows[i] || !::GetWindowRect(windows[i], &r) || (any && ::IsRectEmpty(&r))) continue;
    if (!any)
      all = r;
    else
      ::UnionRect(&all, &all, &r);
    any = true;
  }
  nyWindow *parent = (nyWindow *)item->GetParent();
  // The rectangle is mapped from the screen as two points, its top left and bottom right corners.
  if (any && parent && parent->GetHWND()) ::MapWindowPoints(nullptr, parent->GetHWND(), (POINT *)&all, 2);
  return all;
}

void nyPlaceWindow(HWND window, int x, int y, int width, int height) {
  if (window) ::MoveWindow(window, x, y, width, height, TRUE);
}

void nyShowCompanions(const HWND *windows, int count, int show) {
  for (int i = 0; i < count; i++)
    if (windows[i]) ::ShowWindow(windows[i], show ? SW_SHOW : SW_HIDE);
}

void nyEnableCompanions(const HWND *windows, int count, int enable) {
  for (int i = 0; i < count; i++)
    if (windows[i]) ::EnableWindow(windows[i], enable);
}

// Suits message pairs such as LB_GETTEXTLEN and LB_GETTEXT, which take an index and answer -1 on
// error; a negative length gives null.
char *nyWholeText(HWND window, UINT length_message, UINT text_message, int position) {
  const LRESULT length = ::SendMessageA(window, length_message, position, 0);
  if (length < 0) return nullptr;
  // The strict comparison keeps one byte for the NUL: a length of kScratchSize - 1 still fits the
  // scratch buffer.
  char *buffer = (size_t)length < kScratchSize ? nyScratchBuffer() : (char *)GC_alloc_ptrfree(length + 1);
  if (!buffer) return nullptr;
  buffer[0] = 0;
  const LRESULT got = ::SendMessageA(window, text_message, position, (LPARAM)buffer);
  // Ends the text at the count reported; an error or a count above the length yields an empty
  // string.
  buffer[got >= 0 && got <= length ? got : 0] = 0;
  return buffer;
}

// Each axis is handled alone, so -1 cannot be used as a real coordinate.
void nyKeepItemPosition(nyWindow *item, int *x, int *y) {
  int cx, cy;
  item->GetPosition(&cx, &cy);
  if (*x == -1) *x = cx;
  if (*y == -1) *y = cy;
}

void nyKeepItemGeometry(nyWindow *item, int *x, int *y, int *width, int *height, int flags) {
  nyKeepItemPosition(item, x, y);
  // A single -1 is left as it is. With flags of 1 a pair of -1 becomes the current size; with 3 it
  // stays for the caller to compute.
  if (*width == -1 && *height == -1 && (flags & 3) != 3) item->GetSize(width, height);
}
