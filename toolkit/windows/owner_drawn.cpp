// The owner-drawn control library: shared pens and brushes, the window
// procedures of "QuibButton", "QuibCheck", "QuibCont", "QuibStatic" and
// "QuibDialog", their input handling, radio groups and painting.
#include "toolkit/windows/owner_drawn.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Window extra bytes of the four control classes.
enum {
  EXTRA_STATE = 2,     // 16 bits of State
  EXTRA_MNEMONIC = 4,  // virtual key after the first '&', 0 for none
  // This slot and the next are four bytes wide and hold handles as 32-bit values; the others are
  // 16-bit words.
  EXTRA_FONT = 6,
  EXTRA_BITMAP = 10,
  EXTRA_BITMAP_WIDTH = 14,
  EXTRA_BITMAP_HEIGHT = 16,
  EXTRA_BYTES = 18,
};

// Bits of one word, combined freely. Mouse and key presses have separate bits so that a release
// can be matched to the kind of press it ends.
enum State { PRESSED = 1 /* QuibCheck: checked */, MOUSE_HELD = 2, FOCUS = 4, KEY_HELD = 8, INSIDE = 0x10 };

enum Kind { KIND_BUTTON = 0, KIND_STATIC = 1, KIND_CHECK = 2, KIND_CONT = 3 };

const UINT kRepeatTimer = 1;
const UINT kRepeatMs = 20;
const int kRepeatDelayTicks = 8;  // 160 ms before the second notification
const int kFaceBase = 9000, kPatternBitmap = 9100;

// Shared by all the controls. build_colours makes everything that depends on the system colours;
// pattern is made once by quibInit and survives a colour change.
struct Library {
  HINSTANCE instance;
  HPEN frame, shadow, highlight, mid, dark, light;
  HBRUSH highlight_brush, face, workspace, window, mid_brush, pattern;
  COLORREF button_text, window_text;
  COLORREF made_from[8];  // the system colours below, when they were made
} lib;

// The order matters: made_from holds the colours under the same indexes, and quibRebuildColours
// compares them entry by entry.
const int kSystemColours[] = {COLOR_WINDOW,  COLOR_WINDOWFRAME, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT,
                              COLOR_BTNTEXT, COLOR_WINDOWTEXT,  COLOR_BTNFACE,   COLOR_APPWORKSPACE};
static_assert(sizeof kSystemColours / sizeof *kSystemColours == sizeof lib.made_from / sizeof *lib.made_from);

// One auto-repeat at a time for the whole process.
struct Repeat {
  // The control being tracked, or null when none is.
  HWND window;
  // In screen coordinates, to be compared with GetCursorPos.
  RECT rect;
  // Timer ticks left before repeating starts; at 0 each tick may notify.
  int countdown;
} repeat;

unsigned state(HWND h) { return (unsigned short)GetWindowWord(h, EXTRA_STATE); }
void set_state(HWND h, unsigned s) { SetWindowWord(h, EXTRA_STATE, (WORD)s); }
unsigned style(HWND h) { return (unsigned)GetWindowLongA(h, GWL_STYLE); }
HFONT font_of(HWND h) { return (HFONT)GetWindowLongA(h, EXTRA_FONT); }
HBITMAP bitmap_of(HWND h) { return (HBITMAP)GetWindowLongA(h, EXTRA_BITMAP); }
unsigned mnemonic(HWND h) { return (unsigned short)GetWindowWord(h, EXTRA_MNEMONIC); }

// Paints at once instead of waiting for the message queue, so a pressed look is visible before a
// notification handler starts its work.
void redraw_now(HWND h, BOOL erase) {
  InvalidateRect(h, nullptr, erase);
  UpdateWindow(h);
}

// Sends a notification to the parent; false when the window is gone after it.
bool notify(HWND h, int code) {
  // Sent and not posted, so the parent's handler has finished on return and may have destroyed the
  // control. Callers that go on using h must check the result.
  SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
  return IsWindow(h) != FALSE;
}

bool strictly_inside(HWND h, LPARAM lp) {
  RECT r;
  GetClientRect(h, &r);
  // The casts to short keep the sign: while the mouse is captured, a point left of the control can
  // arrive as 0xFFFD, meaning -3. Edge pixels count as outside, so in a width of 50 the x values 1
  // to 49 are inside.
  const int x = (short)LOWORD(lp), y = (short)HIWORD(lp);
  return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

bool control_up() { return GetKeyState(VK_CONTROL) >= 0; }
// The first test keeps key 0 from matching a control that has no mnemonic.
bool is_mnemonic_key(HWND h, WPARAM key) { return mnemonic(h) && key == mnemonic(h) && control_up(); }
// Asked when the focus arrives: if the mnemonic key is still down, that key brought the focus here
// and must also act as the press.
bool mnemonic_down(HWND h) { return mnemonic(h) && GetKeyState(mnemonic(h)) < 0; }

// Clears the fields, then takes the key from the text: "&Open" gives the virtual key of O, while a
// text without '&', or with '&' at its very end, leaves 0.
void on_create(HWND h, const CREATESTRUCTA *cs) {
  for (int offset = EXTRA_STATE; offset < EXTRA_BYTES; offset += 2) SetWindowWord(h, offset, 0);
  // The name may be a resource number instead of a pointer, which must not be read as a string.
  const char *text = cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "";
  const char *amp = strchr(text, '&');
  if (amp && amp[1]) SetWindowWord(h, EXTRA_MNEMONIC, LOBYTE(VkKeyScanA(amp[1])));
}

// ---- pens and brushes ----

COLORREF scaled(COLORREF c, int (*f)(int)) { return RGB(f(GetRValue(c)), f(GetGValue(c)), f(GetBValue(c))); }
// Takes off 45 percent in whole numbers: 255 loses 114 and becomes 141.
int mid_channel(int c) { return c - 45 * c / 100; }
// Takes another 40 percent off the middle shade: 255 gives 141, which loses 56 and becomes 85.
int dark_channel(int c) {
  const int t = mid_channel(c);
  return t - 4 * t / 10;
}
// Adds 40 percent and stops at 255. Without the limit 200 would become 280, which RGB cuts to its
// low byte, 24.
int light_channel(int c) {
  const int v = c + 4 * c / 10;
  return v > 255 ? 255 : v;
}

// The handles are set to null, so calling it twice does no harm. No pen or brush may be selected
// into a DC at the time, as GDI does not delete an object in use.
void delete_colours() {
  for (HGDIOBJ *o : {(HGDIOBJ *)&lib.frame, (HGDIOBJ *)&lib.shadow, (HGDIOBJ *)&lib.highlight, (HGDIOBJ *)&lib.mid,
                     (HGDIOBJ *)&lib.dark, (HGDIOBJ *)&lib.light, (HGDIOBJ *)&lib.highlight_brush, (HGDIOBJ *)&lib.face,
                     (HGDIOBJ *)&lib.workspace, (HGDIOBJ *)&lib.window, (HGDIOBJ *)&lib.mid_brush}) {
    if (*o) DeleteObject(*o);
    *o = nullptr;
  }
}

// Overwrites the handles without deleting them, so an existing set must first go through
// delete_colours.
void build_colours() {
  for (int i = 0; i < (int)(sizeof kSystemColours / sizeof *kSystemColours); i++)
    lib.made_from[i] = GetSysColor(kSystemColours[i]);
  // The middle, dark and light shades derive from the window colour, not from the button colours.
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  lib.frame = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_WINDOWFRAME));
  lib.shadow = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNSHADOW));
  lib.highlight = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
  lib.highlight_brush = CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT));
  lib.button_text = GetSysColor(COLOR_BTNTEXT);
  lib.window_text = GetSysColor(COLOR_WINDOWTEXT);
  lib.face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  lib.workspace = CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE));
  lib.window = CreateSolidBrush(window);
  lib.mid = CreatePen(PS_SOLID, 0, scaled(window, mid_channel));
  lib.mid_brush = CreateSolidBrush(scaled(window, mid_channel));
  lib.dark = CreatePen(PS_SOLID, 0, scaled(window, dark_channel));
  lib.light = CreatePen(PS_SOLID, 0, scaled(window, light_channel));
}

// ---- painting ----

void line(HDC dc, HPEN pen, std::initializer_list<POINT> points) {
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, points.begin(), (int)points.size());
  SelectObject(dc, old);
}

void draw_bitmap(HDC dc, HBITMAP bitmap, int x, int y) {
  if (!bitmap) return;
  BITMAP info;
  if (!GetObjectA(bitmap, sizeof info, &info)) return;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  // The bitmap must leave the memory DC before the DC is deleted; callers delete resource bitmaps
  // right afterwards, and that fails while one is selected.
  SelectObject(memory, old);
  DeleteDC(memory);
}

// A null bitmap counts as 0 by 0, so the layout code works without a test for a missing one.
SIZE bitmap_size(HBITMAP bitmap) {
  BITMAP info = {};
  if (bitmap) GetObjectA(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

// Each call loads a bitmap that the caller has to delete. lib.instance must have been set by
// quibInit.
HBITMAP load_resource_bitmap(int number) { return LoadBitmapA(lib.instance, MAKEINTRESOURCEA(number)); }

// A resource bitmap centred in r (or placed at x, y when given); nothing when missing.
void draw_resource_centred(HDC dc, int number, const RECT &r) {
  HBITMAP b = load_resource_bitmap(number);
  if (!b) return;
  const SIZE s = bitmap_size(b);
  draw_bitmap(dc, b, r.left + (r.right - r.left - s.cx) / 2, r.top + (r.bottom - r.top - s.cy) / 2);
  DeleteObject(b);
}

// The buffer is emptied first, so a failed call leaves an empty string. Longer texts are cut to
// fit, which is 511 characters for the callers here.
int window_text(HWND h, char *buffer, int size) {
  buffer[0] = 0;
  return GetWindowTextA(h, buffer, size);
}

void button_face(HDC dc, const RECT &r, bool pressed) {
  FillRect(dc, &r, lib.face);
  const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
  // The four frame lines leave out the corner pixels, which keep the face colour and make the
  // button look rounded. Polyline does not draw its last point, so in a width of 40 the top line
  // covers x 1 to 38.
  line(dc, lib.frame, {{l + 1, t}, {rr - 1, t}});
  line(dc, lib.frame, {{l + 1, b - 1}, {rr - 1, b - 1}});
  line(dc, lib.frame, {{l, t + 1}, {l, b - 1}});
  line(dc, lib.frame, {{rr - 1, t + 1}, {rr - 1, b - 1}});
  // A raised button has two shadow lines at the bottom and right and a highlight at the top and
  // left. A pressed one has a single shadow line at the top and left.
  if (!pressed) {
    line(dc, lib.shadow, {{l + 1, b - 2}, {rr - 2, b - 2}, {rr - 2, t}});
    line(dc, lib.shadow, {{l + 2, b - 3}, {rr - 3, b - 3}, {rr - 3, t + 1}});
    line(dc, lib.highlight, {{l + 1, b - 2}, {l + 1, t + 1}, {rr - 2, t + 1}});
  } else {
    line(dc, lib.shadow, {{l + 1, b - 2}, {l + 1, t + 1}, {rr - 2, t + 1}});
  }
}

void centred_text(HDC dc, const char *text, RECT r, COLORREF colour) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

// Measures with the font selected in dc, so the control's font has to be selected first, as paint
// does. DT_CALCRECT sets the rectangle without drawing.
SIZE text_extent(HDC dc, const char *text) {
  RECT r = {0, 0, 0, 0};
  if (*text) DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  return {r.right, r.bottom};
}

// Kinds 2 and 3: "number;text" gives a resource bitmap and a text.
void bitmap_and_text(HDC dc, const char *text, const RECT &r, bool beside) {
  // In "120;Open", atoi stops at the semicolon and gives 120, and the label is "Open". Without a
  // semicolon the label is empty and the number is still used.
  const char *semicolon = strchr(text, ';');
  const char *label = semicolon ? semicolon + 1 : "";
  HBITMAP b = load_resource_bitmap(atoi(text));
  const SIZE bs = bitmap_size(b), ts = text_extent(dc, label);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, lib.button_text);
  if (beside) {
    // The free width is split into three equal gaps. In a width of 100, a 16-pixel bitmap and a
    // 42-pixel text leave 14 each: the bitmap starts at 14 and the text at 44.
    const int gap = (w - bs.cx - ts.cx) / 3;
    const int bx = r.left + gap, by = r.top + (h - bs.cy) / 2;
    draw_bitmap(dc, b, bx, by);
    TextOutA(dc, bx + bs.cx + gap, by + (bs.cy - ts.cy) / 2, label, (int)strlen(label));
  } else {
    const int gap = (h - bs.cy - ts.cy) / 3;
    const int bx = r.left + (w - bs.cx) / 2, by = r.top + gap;
    draw_bitmap(dc, b, bx, by);
    TextOutA(dc, bx + (bs.cx - ts.cx) / 2, by + bs.cy + gap, label, (int)strlen(label));
  }
  if (b) DeleteObject(b);
}

// Laid over a finished drawing, so it has to come last. The inset spares a rim: with 2, an area of
// 60 by 20 is covered in its inner 56 by 16.
void disabled_pattern(HDC dc, const RECT &r, int inset) {
  HGDIOBJ old = SelectObject(dc, lib.pattern);
  PatBlt(dc, r.left + inset, r.top + inset, r.right - r.left - 2 * inset, r.bottom - r.top - 2 * inset, 0xFA0089);
  SelectObject(dc, old);
}

// "QuibButton", "QuibCont" and bitmap toggles.
void paint_button(HWND h, HDC dc, unsigned kind, bool pressed) {
  RECT r;
  GetClientRect(h, &r);
  char text[512];
  window_text(h, text, sizeof text);
  // A pressed control moves its contents and focus rectangle by one pixel right and down.
  const int shift = pressed ? 1 : 0;
  if (kind == 4) {
    HGDIOBJ old = SelectObject(dc, pressed ? lib.highlight_brush : lib.face);
    RoundRect(dc, r.left, r.top, r.right, r.bottom, 8, 8);
    SelectObject(dc, old);
    centred_text(dc, text, r, lib.button_text);
  } else if (kind <= 5) {
    button_face(dc, r, pressed);
    RECT content = r;
    OffsetRect(&content, shift, shift);
    switch (kind) {
      case 0:
        content.left += 5;
        content.right -= 5;
        centred_text(dc, text, content, lib.button_text);
        break;
      case 1:
        if (HBITMAP b = bitmap_of(h)) {
          const SIZE s = bitmap_size(b);
          // The origin comes from the shifted rectangle and the size from the unshifted one, so
          // the bitmap is centred and still moves when pressed. This bitmap was set by message and
          // is not deleted here.
          draw_bitmap(dc, b, content.left + (r.right - r.left - s.cx) / 2, content.top + (r.bottom - r.top - s.cy) / 2);
        } else {
          draw_resource_centred(dc, atoi(text), content);
        }
        break;
      // The pressed picture is the next resource number: the text "300" shows 300 when up and 301
      // when pressed.
      case 5: draw_resource_centred(dc, atoi(text) + shift, content); break;
      default: bitmap_and_text(dc, text, content, kind == 2); break;
    }
  }
  // A disabled control shows the pattern and no focus rectangle.
  if (style(h) & WS_DISABLED) {
    disabled_pattern(dc, r, 2);
  } else if (state(h) & FOCUS) {
    RECT f = r;
    InflateRect(&f, -2, -2);
    OffsetRect(&f, shift, shift);
    DrawFocusRect(dc, &f);
  }
}

void paint_check(HWND h, HDC dc) {
  const unsigned s = style(h), checked = state(h) & PRESSED;
  // A toggle with a bitmap face is painted as a button that stays pressed while it is checked.
  if (s & QUIB_CHECK_BITMAP_FACE) return paint_button(h, dc, s & QUIB_KIND_MASK, checked);
  RECT r;
  GetClientRect(h, &r);
  const unsigned face_kind = s & QUIB_KIND_MASK;
  if (face_kind < 4) {
    // checked is 0 or 1, because PRESSED is bit 0, and picks the second picture of each pair: kind
    // 2 checked loads 9005. Kinds from 4 up have no picture.
    HBITMAP face = load_resource_bitmap(kFaceBase + 2 * face_kind + checked);
    const SIZE fs = bitmap_size(face);
    draw_bitmap(dc, face, 0, (r.bottom - fs.cy) / 2);
    if (face) DeleteObject(face);
  }
  char text[512];
  window_text(h, text, sizeof text);
  const SIZE ts = text_extent(dc, text);
  // The text starts at x 20, to the right of the picture, and is centred vertically: 16 pixels of
  // text in a height of 24 run from 4 to 20.
  RECT t = {20, (r.bottom - ts.cy) / 2, 20 + ts.cx, (r.bottom - ts.cy) / 2 + ts.cy};
  if (*text) {
    FillRect(dc, &t, lib.window);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, lib.button_text);
    TextOutA(dc, t.left, t.top, text, (int)strlen(text));
  }
  if (s & WS_DISABLED) {
    disabled_pattern(dc, r, 0);
  } else if (state(h) & FOCUS) {
    InflateRect(&t, 2, 2);
    DrawFocusRect(dc, &t);
  }
}

void static_text(HDC dc, const char *text, const RECT &r, unsigned s) {
  if (!*text) return;
  const SIZE ext = text_extent(dc, text);
  // Style bits 4 and 5 place the text horizontally and bits 6 and 7 vertically. 0 keeps 6 pixels
  // from the left or top and 1 centres, so 0x50 centres both ways.
  const unsigned ha = (s >> 4) & 3, va = (s >> 6) & 3;
  int x = r.left, y = 0;
  if (ha == 0)
    x = r.left + 6;
  else if (ha == 1)
    x = r.left + (r.right - r.left - ext.cx) / 2;
  if (va == 0)
    y = 6;
  else if (va == 1)
    y = r.top + (r.bottom - r.top - ext.cy) / 2;
  RECT t = {x, y, x + ext.cx, y + ext.cy};
  // Only the area behind the text is filled. In a group frame this also wipes out the part of the
  // frame line that the title crosses.
  FillRect(dc, &t, lib.window);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, lib.window_text);
  DrawTextA(dc, text, -1, &t, DT_CENTER | DT_NOCLIP | DT_SINGLELINE);
}

void static_bitmap(HWND h, HDC dc, const char *text, const RECT &r, unsigned s) {
  HBITMAP b = bitmap_of(h);
  // A bitmap set by message takes precedence over the resource number in the text. Only one loaded
  // here is deleted below; the other still belongs to whoever set it.
  const bool resource = !b;
  if (resource) b = load_resource_bitmap(atoi(text));
  if (!b) return;
  const SIZE bs = bitmap_size(b);
  const unsigned ha = (s >> 4) & 3, va = (s >> 6) & 3;
  // In a width of 100, a 16-pixel bitmap starts at 6, 42 or 78 for left, centre or right.
  const int x = ha == 0 ? r.left + 6 : ha == 1 ? r.left + (r.right - r.left - bs.cx) / 2 : r.right - bs.cx - 6;
  const int y = va == 0 ? r.top + 6 : va == 1 ? r.top + (r.bottom - r.top - bs.cy) / 2 : r.bottom - bs.cy - 6;
  draw_bitmap(dc, b, x, y);
  if (resource) DeleteObject(b);
}

// Rectangle also fills the inside with brush, so a caller that wants just the lines passes the
// null brush. The old objects are put back to leave the shared pens and brushes free for deletion.
void outline(HDC dc, HPEN pen, HBRUSH brush, const RECT &r) {
  HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

// Kinds 0 and 1 are plain, 2 and 3 have an edge in two shades, and 4 and 5 are group frames with a
// title. In the first two pairs the even kind shows text and the odd one a bitmap.
void paint_static(HWND h, HDC dc) {
  const unsigned s = style(h), kind = s & QUIB_KIND_MASK;
  RECT r;
  GetClientRect(h, &r);
  char text[512];
  window_text(h, text, sizeof text);
  if (kind <= 1) {
    if (s & WS_BORDER) outline(dc, lib.dark, lib.window, r);
    if (kind == 0)
      static_text(dc, text, r, s);
    else
      static_bitmap(h, dc, text, r, s);
  } else if (kind <= 3) {
    outline(dc, lib.light, lib.window, r);
    // Drawn over the light outline, so the left and top edges end up in the middle shade and the
    // other two stay light.
    line(dc, lib.mid, {{r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}});
    if (kind == 2)
      static_text(dc, text, r, s);
    else
      static_bitmap(h, dc, text, r, s);
  } else if (kind <= 5) {
    const int th = text_extent(dc, text).cy;
    const unsigned va = (s >> 6) & 3;
    RECT frame = {4, 4, r.right - 2, r.bottom - 2};
    // Lowers the frame so that its top line runs through the middle of the title: with a height of
    // 16 the text spans 6 to 22, and the two lines lie at 15 and 14.
    if (*text && va == 0)
      frame.top = th / 2 + 7;
    else if (*text && va == 2)
      frame.bottom -= th / 2 + 5;
    HBRUSH hollow = (HBRUSH)GetStockObject(NULL_BRUSH);
    outline(dc, kind == 4 ? lib.light : lib.mid, hollow, frame);
    // The second outline, one pixel up and left in the other shade, gives the line its relief.
    // Kinds 4 and 5 swap the shades.
    OffsetRect(&frame, -1, -1);
    outline(dc, kind == 4 ? lib.mid : lib.light, hollow, frame);
    RECT area = r;
    InflateRect(&area, -3, 0);
    static_text(dc, text, area, s);
  }
  if (s & WS_DISABLED) disabled_pattern(dc, r, 2);
}

// Draws into the DC it is given, so it serves both WM_PAINT and WM_PRINTCLIENT. The font is
// selected before any text is measured.
void paint(HWND h, HDC dc, Kind kind) {
  HGDIOBJ old_font = font_of(h) ? SelectObject(dc, font_of(h)) : nullptr;
  switch (kind) {
    case KIND_CHECK: paint_check(h, dc); break;
    case KIND_STATIC: paint_static(h, dc); break;
    default: paint_button(h, dc, style(h) & QUIB_KIND_MASK, state(h) & PRESSED); break;
  }
  if (old_font) SelectObject(dc, old_font);
}

// ---- radio groups ----

bool is_radio_check(HWND h) {
  // A class name too long for the buffer is cut, but even then it is longer than "QuibCheck" and
  // does not match.
  char name[31];
  const int n = GetClassNameA(h, name, sizeof name);
  return n > 0 && strcmp(name, "QuibCheck") == 0 && (style(h) & QUIB_CHECK_RADIO);
}

// The parent is not notified of marks taken away here; it hears of the control that was chosen.
void uncheck(HWND h) {
  if (state(h) & PRESSED) {
    set_state(h, state(h) & ~PRESSED);
    InvalidateRect(h, nullptr, TRUE);
  }
}

// A group begins at a control with WS_GROUP and ends before the next one. In A (group), B, C, D
// (group), choosing B clears C and stops at D, then clears A and stops there because A begins the
// group. A window that is not a radio check also ends the walk, and h itself is not changed.
void uncheck_group(HWND h) {
  if (!(style(h) & QUIB_CHECK_RADIO)) return;
  for (HWND w = GetWindow(h, GW_HWNDNEXT); w && is_radio_check(w) && !(style(w) & WS_GROUP);
       w = GetWindow(w, GW_HWNDNEXT))
    uncheck(w);
  for (HWND w = h; !(style(w) & WS_GROUP);) {
    w = GetWindow(w, GW_HWNDPREV);
    if (!w || !is_radio_check(w)) break;
    uncheck(w);
  }
}

// ---- messages every class shares ----

bool common_message(HWND h, UINT message, WPARAM wp, LPARAM lp, Kind kind, LRESULT *result) {
  *result = 0;
  // True means the message is answered and *result is to be returned; false leaves it to the
  // class's own procedure.
  switch (message) {
    case QUIB_GET_KIND: *result = kind; return true;
    case QUIB_SET_BITMAP: {
      if (kind == KIND_CONT) return false;
      HBITMAP b = (HBITMAP)lp;
      // The low byte is the width and the next one the height: 0x2010 means 16 by 32. A low byte
      // of 0xFF asks for the dimensions recorded with the bitmap, which GDI reports as 0 if none
      // were set.
      int w = wp & 0xFF, ht = (wp >> 8) & 0xFF;
      if ((wp & 0xFF) == 0xFF) {
        SIZE s = {0, 0};
        if (b) GetBitmapDimensionEx(b, &s);
        w = s.cx;
        ht = s.cy;
      }
      SetWindowLongA(h, EXTRA_BITMAP, (LONG)(LONG_PTR)b);
      SetWindowWord(h, EXTRA_BITMAP_WIDTH, (WORD)w);
      SetWindowWord(h, EXTRA_BITMAP_HEIGHT, (WORD)ht);
      unsigned s = style(h);
      if (kind == KIND_CHECK) {
        s &= ~(QUIB_KIND_MASK | QUIB_CHECK_BITMAP_FACE);
        // Without a bitmap the control returns to a picture face, 0 for a radio check and 2 for
        // any other. The old bits were cleared above so that these can simply be added.
        s |= b ? 0x81 : (s & QUIB_CHECK_RADIO) ? 0 : 2;
      } else {
        s = (s & ~QUIB_KIND_MASK) | (b ? 1 : 0);
      }
      SetWindowLongA(h, GWL_STYLE, (LONG)s);
      redraw_now(h, TRUE);
      return true;
    }
    case WM_SETFONT:
      // Only the handle is kept, so the font must outlive its use by the control.
      SetWindowLongA(h, EXTRA_FONT, (LONG)(LONG_PTR)wp);
      if (kind != KIND_CONT) redraw_now(h, TRUE);
      return true;
    case WM_GETFONT: *result = (LRESULT)font_of(h); return true;
    case WM_ENABLE: InvalidateRect(h, nullptr, FALSE); return true;
    case WM_SYSCOLORCHANGE: quibRebuildColours(); return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      paint(h, dc, kind);
      EndPaint(h, &ps);
      return true;
    }
    case WM_PRINTCLIENT: paint(h, (HDC)wp, kind); return true;
    default: return false;
  }
}

// ---- "QuibButton" ----

bool button_down(UINT m, unsigned s) { return m == WM_LBUTTONDOWN || (m == WM_RBUTTONDOWN && (s & QUIB_RIGHT_BUTTON)); }
bool button_up(UINT m, unsigned s) { return m == WM_LBUTTONUP || (m == WM_RBUTTONUP && (s & QUIB_RIGHT_BUTTON)); }
bool button_double(UINT m, unsigned s) {
  return m == WM_LBUTTONDBLCLK || (m == WM_RBUTTONDBLCLK && (s & QUIB_RIGHT_BUTTON));
}
// A key pressed together with Alt arrives as a system key message, so both forms count.
bool key_down(UINT m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN; }
bool key_up(UINT m) { return m == WM_KEYUP || m == WM_SYSKEYUP; }

// Shows a whole click at once: down, notification, up. No held bit is set, so no key release is
// awaited. If the parent destroyed the control, its state must not be touched again.
void mnemonic_click(HWND h) {
  set_state(h, state(h) | PRESSED);
  redraw_now(h, FALSE);
  if (!notify(h, QUIB_CLICKED)) return;
  set_state(h, state(h) & ~PRESSED);
  redraw_now(h, FALSE);
}

LRESULT CALLBACK button_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT result;
  if (m == WM_CREATE) {
    on_create(h, (const CREATESTRUCTA *)lp);
    return 0;
  }
  if (common_message(h, m, wp, lp, KIND_BUTTON, &result)) return result;
  const unsigned s = style(h), st = state(h);
  if (button_down(m, s)) {
    SetFocus(h);
    // The state is read again because SetFocus has run the WM_SETFOCUS case below; storing a value
    // based on st would lose the FOCUS bit.
    if (!(state(h) & KEY_HELD)) {
      SetCapture(h);
      set_state(h, state(h) | PRESSED | MOUSE_HELD);
      InvalidateRect(h, nullptr, FALSE);
    }
    return 0;
  }
  if (m == WM_MOUSEMOVE && (st & MOUSE_HELD)) {
    // Dragging off the button lifts it and dragging back presses it again. The capture taken on
    // the press delivers the moves made outside.
    const bool in = strictly_inside(h, lp);
    if (in != bool(st & PRESSED)) {
      set_state(h, st ^ PRESSED);
      redraw_now(h, FALSE);
    }
    return 0;
  }
  if (button_up(m, s) && (st & MOUSE_HELD)) {
    // The press is fully undone before the parent is told, as its handler may destroy the control.
    // A release outside ends the press without a click.
    set_state(h, st & ~(MOUSE_HELD | PRESSED));
    ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
    if (strictly_inside(h, lp)) notify(h, QUIB_CLICKED);
    return 0;
  }
  if (key_down(m) && wp == VK_SPACE) {
    // Key repeat sends further key-down messages while the space bar is held; the KEY_HELD test
    // ignores them. The click comes on release.
    if (!(st & (MOUSE_HELD | KEY_HELD))) {
      SetCapture(h);
      set_state(h, st | PRESSED | KEY_HELD);
      InvalidateRect(h, nullptr, FALSE);
    }
    return 0;
  }
  if (key_up(m) && wp == VK_SPACE && (st & KEY_HELD)) {
    set_state(h, st & ~(PRESSED | KEY_HELD));
    ReleaseCapture();
    InvalidateRect(h, nullptr, FALSE);
    notify(h, QUIB_CLICKED);
    return 0;
  }
  if (key_down(m) && is_mnemonic_key(h, wp)) {
    mnemonic_click(h);
    return 0;
  }
  if (button_double(m, s)) {
    // The second press of a quick pair arrives as a double click instead of a button down, so it
    // notifies at once. MOUSE_HELD stays clear, and the release that follows does nothing.
    if (!(s & QUIB_NO_DOUBLE_CLICK)) notify(h, QUIB_CLICKED);
    return 0;
  }
  switch (m) {
    case WM_SETFOCUS:
      set_state(h, st | FOCUS);
      InvalidateRect(h, nullptr, FALSE);
      if (mnemonic_down(h)) mnemonic_click(h);
      return 0;
    case WM_KILLFOCUS:
      // Losing the focus abandons a press without a click. The bits go before ReleaseCapture, so
      // messages caused by it find no press in progress.
      set_state(h, st & ~(FOCUS | PRESSED | MOUSE_HELD | KEY_HELD));
      if ((st & (MOUSE_HELD | KEY_HELD)) && GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND: return 1;
    // Marked for repainting before DefWindowProcA stores the text; the paint comes later and reads
    // the new one.
    case WM_SETTEXT: InvalidateRect(h, nullptr, FALSE); break;
  }
  return DefWindowProcA(h, m, wp, lp);
}

// ---- "QuibCheck" ----

bool check_button(UINT m, unsigned s, UINT left, UINT right) {
  return m == left || (m == right && (s & QUIB_CHECK_RIGHT_BUTTON));
}

// A checked radio control ignores further presses, so the user cannot leave the group without a
// choice.
bool checked_radio(HWND h) { return (style(h) & QUIB_CHECK_RADIO) && (state(h) & PRESSED); }

void check_key_press(HWND h) {
  if ((state(h) & (MOUSE_HELD | KEY_HELD)) || checked_radio(h)) return;
  // The mark changes on the key press, but the parent is told on the release, in check_proc.
  set_state(h, (state(h) ^ PRESSED) | KEY_HELD);
  InvalidateRect(h, nullptr, TRUE);
}

void check_follow(HWND h, LPARAM lp) {
  const unsigned st = state(h);
  if (strictly_inside(h, lp) != bool(st & INSIDE)) {
    // Both bits flip together, so leaving the control restores the old mark and coming back
    // restores the new one. An empty box shows its mark on the press, loses it when dragged off
    // and stays empty if released there.
    set_state(h, st ^ (INSIDE | PRESSED));
    InvalidateRect(h, nullptr, TRUE);
  }
}

LRESULT CALLBACK check_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT result;
  if (m == WM_CREATE) {
    on_create(h, (const CREATESTRUCTA *)lp);
    if (style(h) & QUIB_CHECK_CHECKED) set_state(h, PRESSED);
    return 0;
  }
  if (common_message(h, m, wp, lp, KIND_CHECK, &result)) return result;
  const unsigned s = style(h), st = state(h);
  // A double click counts as another press, so two quick clicks toggle twice.
  if (check_button(m, s, WM_LBUTTONDOWN, WM_RBUTTONDOWN) || check_button(m, s, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK)) {
    SetFocus(h);
    if ((state(h) & KEY_HELD) || checked_radio(h)) return 0;
    SetCapture(h);
    set_state(h, (state(h) ^ PRESSED) | MOUSE_HELD | INSIDE);
    InvalidateRect(h, nullptr, TRUE);
    return 0;
  }
  if (m == WM_MOUSEMOVE && (st & MOUSE_HELD)) {
    check_follow(h, lp);
    return 0;
  }
  if (check_button(m, s, WM_LBUTTONUP, WM_RBUTTONUP) && (st & MOUSE_HELD)) {
    check_follow(h, lp);
    set_state(h, state(h) & ~(MOUSE_HELD | INSIDE));
    ReleaseCapture();
    // PRESSED is now the final mark. The rest of the group is cleared before the notification, so
    // the parent finds a consistent group. It is notified even when the release was outside and
    // the mark is unchanged.
    if (state(h) & PRESSED) uncheck_group(h);
    notify(h, QUIB_CLICKED);
    return 0;
  }
  if (key_down(m) && (wp == VK_SPACE || is_mnemonic_key(h, wp))) {
    check_key_press(h);
    return 0;
  }
  // Control is not tested on release, so a press still ends if Control went down in the meantime.
  if (key_up(m) && (wp == VK_SPACE || wp == mnemonic(h)) && (st & KEY_HELD)) {
    set_state(h, st & ~KEY_HELD);
    if (st & PRESSED) uncheck_group(h);
    notify(h, QUIB_CLICKED);
    return 0;
  }
  switch (m) {
    case QUIB_GET_CHECK: return st & PRESSED;
    case QUIB_SET_CHECK:
      // Setting the mark by message does not notify the parent, and setting the value it already
      // has does nothing at all.
      if (bool(wp) != bool(st & PRESSED)) {
        set_state(h, st ^ PRESSED);
        InvalidateRect(h, nullptr, TRUE);
        if (wp) uncheck_group(h);
      }
      return 0;
    case WM_SETFOCUS:
      if (!(st & FOCUS)) {
        set_state(h, st | FOCUS);
        InvalidateRect(h, nullptr, FALSE);
      }
      if (mnemonic_down(h)) check_key_press(h);
      return 0;
    case WM_KILLFOCUS:
      if (st & FOCUS) {
        // Only FOCUS is dropped, because PRESSED is the check mark here and has to stay.
        set_state(h, st & ~FOCUS);
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_SETTEXT: InvalidateRect(h, nullptr, TRUE); break;
  }
  return DefWindowProcA(h, m, wp, lp);
}

// ---- "QuibCont" ----

bool cursor_in_repeat_rect() {
  POINT p;
  GetCursorPos(&p);
  const RECT &r = repeat.rect;
  return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom;
}

void set_pressed_look(HWND h, bool pressed) {
  const unsigned st = state(h);
  if (bool(st & PRESSED) == pressed) return;
  set_state(h, pressed ? st | PRESSED : st & ~PRESSED);
  redraw_now(h, FALSE);
}

// One repeat step; false when the window is gone.
bool mouse_tick(HWND h) {
  // The count runs down even while the cursor is outside, but a notification needs the cursor
  // inside. From 8, seven ticks stay silent, the eighth notifies and so does each later one.
  if (repeat.countdown > 0) repeat.countdown--;
  const bool in = cursor_in_repeat_rect();
  set_pressed_look(h, in);
  return !(in && repeat.countdown == 0) || notify(h, QUIB_CLICKED);
}

bool key_tick(HWND h) {
  // Counts like mouse_tick but ignores the cursor.
  if (repeat.countdown > 0) return --repeat.countdown > 0 || notify(h, QUIB_CLICKED);
  return notify(h, QUIB_CLICKED);
}

// The caller sets MOUSE_HELD or KEY_HELD first, as WM_TIMER chooses the tick by them. With the
// count at 0 the first tick notifies at once; if the parent then destroys the control, no timer is
// started.
void start_tracking(HWND h, bool (*tick)(HWND)) {
  SetCapture(h);
  repeat.window = h;
  GetWindowRect(h, &repeat.rect);
  repeat.countdown = 0;
  // key_tick does not change the look, so the pressed state is set here; mouse_tick sets it from
  // the cursor.
  if (tick == key_tick) {
    set_state(h, state(h) | PRESSED);
    InvalidateRect(h, nullptr, FALSE);
  }
  if (!tick(h)) return;
  SetTimer(h, kRepeatTimer, kRepeatMs, nullptr);
  repeat.countdown = kRepeatDelayTicks;
}

// Timer, state and capture are all cleared before the last notification, after which the window
// may be gone.
void stop_tracking(HWND h) {
  const unsigned st = state(h);
  KillTimer(h, kRepeatTimer);
  if (repeat.window == h) repeat.window = nullptr;
  set_state(h, st & ~(PRESSED | MOUSE_HELD | KEY_HELD));
  ReleaseCapture();
  if (st & PRESSED) InvalidateRect(h, nullptr, FALSE);
  notify(h, QUIB_RELEASED);
}

void cont_key_press(HWND h) {
  if (state(h) & (MOUSE_HELD | KEY_HELD)) return;
  set_state(h, state(h) | KEY_HELD);
  start_tracking(h, key_tick);
}

LRESULT CALLBACK cont_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT result;
  if (m == WM_CREATE) {
    on_create(h, (const CREATESTRUCTA *)lp);
    return 0;
  }
  if (common_message(h, m, wp, lp, KIND_CONT, &result)) return result;
  const unsigned s = style(h), st = state(h);
  if (button_down(m, s)) {
    if (st & KEY_HELD) return 0;
    SetFocus(h);
    // SetFocus runs other handlers, which may have destroyed the control or begun a press already.
    if (!IsWindow(h) || (state(h) & MOUSE_HELD)) return 0;
    set_state(h, state(h) | MOUSE_HELD);
    start_tracking(h, mouse_tick);
    return 0;
  }
  if ((button_up(m, s) && (st & MOUSE_HELD)) ||
      (key_up(m) && (wp == VK_SPACE || wp == mnemonic(h)) && (st & KEY_HELD))) {
    stop_tracking(h);
    return 0;
  }
  if (key_down(m) && (wp == VK_SPACE || is_mnemonic_key(h, wp))) {
    cont_key_press(h);
    return 0;
  }
  if (button_double(m, s)) {
    // A double click notifies once and starts no repeating.
    if (!(s & QUIB_NO_DOUBLE_CLICK)) notify(h, QUIB_CLICKED);
    return 0;
  }
  switch (m) {
    case WM_TIMER:
      // KillTimer does not remove a timer message already in the queue; the test of repeat.window
      // drops such a late one.
      if (wp == kRepeatTimer && repeat.window == h) {
        if (st & MOUSE_HELD)
          mouse_tick(h);
        else if (st & KEY_HELD)
          key_tick(h);
      }
      return 0;
    case WM_SETFOCUS:
      set_state(h, st | FOCUS);
      InvalidateRect(h, nullptr, FALSE);
      if (mnemonic_down(h)) cont_key_press(h);
      return 0;
    case WM_KILLFOCUS:
      set_state(h, st & ~FOCUS);
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      // A control destroyed in mid-press must not stay recorded as the tracked window.
      if (repeat.window == h) {
        KillTimer(h, kRepeatTimer);
        repeat.window = nullptr;
      }
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: InvalidateRect(h, nullptr, FALSE); break;
  }
  return DefWindowProcA(h, m, wp, lp);
}

// ---- "QuibStatic" and "QuibDialog" ----

LRESULT CALLBACK static_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  LRESULT result;
  if (m == WM_CREATE) {
    for (int offset = EXTRA_STATE; offset < EXTRA_BYTES; offset += 2) SetWindowWord(h, offset, 0);
    return 0;
  }
  if (common_message(h, m, wp, lp, KIND_STATIC, &result)) return result;
  switch (m) {
    // Lets the mouse reach the windows beneath, such as controls that lie inside a group frame.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_SETTEXT: InvalidateRect(h, nullptr, TRUE); break;
  }
  return DefWindowProcA(h, m, wp, lp);
}

LRESULT CALLBACK dialog_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  switch (m) {
    // Goes past DefDlgProcA, so the class's background brush erases the dialog.
    case WM_ERASEBKGND: return DefWindowProcA(h, m, wp, lp);
    case WM_SYSCOLORCHANGE:
      // (the class's background is the system's window colour itself)
      quibRebuildColours();
      return 0;
    // The brush stays the library's property and must not be deleted by the receiver.
    case WM_CTLCOLORDLG: SetBkColor((HDC)wp, GetSysColor(COLOR_WINDOW)); return (LRESULT)lib.window;
  }
  return DefDlgProcA(h, m, wp, lp);
}

struct ClassSpec {
  const char *name;
  WNDPROC proc;
  UINT style;
  // Goes into cbWndExtra. The dialog class needs DLGWINDOWEXTRA because DefDlgProcA keeps its own
  // data there.
  int extra;
  const char *icon;
};

const ClassSpec kClasses[] = {
    {"QuibDialog", dialog_proc, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, DLGWINDOWEXTRA, "quib_icn"},
    {"QuibButton", button_proc, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, EXTRA_BYTES, nullptr},
    {"QuibCheck", check_proc, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, EXTRA_BYTES, nullptr},
    {"QuibCont", cont_proc, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, EXTRA_BYTES, nullptr},
    {"QuibStatic", static_proc, CS_VREDRAW | CS_HREDRAW, EXTRA_BYTES, nullptr},
};

}  // namespace

// Returns 1 when ready. If a class cannot be registered, the pens and brushes are deleted and the
// result is 0, but classes registered before it remain.
int quibInit(HINSTANCE instance) {
  lib.instance = instance;
  build_colours();
  for (const ClassSpec &spec : kClasses) {
    WNDCLASSA wc = {};
    // A class that is already registered is kept as it is.
    if (GetClassInfoA(instance, spec.name, &wc)) continue;
    wc.style = spec.style;
    wc.lpfnWndProc = spec.proc;
    wc.cbWndExtra = spec.extra;
    wc.hInstance = instance;
    wc.hIcon = spec.icon ? LoadIconA(instance, spec.icon) : nullptr;
    // A system colour number plus one stands for a brush here; it is not a handle and needs no
    // deletion.
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = spec.name;
    if (!RegisterClassA(&wc)) {
      delete_colours();
      return 0;
    }
  }
  if (!lib.pattern) {
    if (HBITMAP checker = load_resource_bitmap(kPatternBitmap)) {
      lib.pattern = CreatePatternBrush(checker);
      // The pattern brush keeps its own copy of the pixels, so the bitmap can go.
      DeleteObject(checker);
    }
  }
  return 1;
}

// No control may paint after this, since the shared pens and brushes are gone.
void quibExit() {
  if (lib.pattern) DeleteObject(lib.pattern);
  lib.pattern = nullptr;
  delete_colours();
}

void quibRebuildColours() {
  // Every window that the change reaches asks: the first one has them made.
  bool same = true;
  for (int i = 0; i < (int)(sizeof kSystemColours / sizeof *kSystemColours); i++)
    same = same && lib.made_from[i] == GetSysColor(kSystemColours[i]);
  // A null window brush means no set exists, so one is made even when the colours are unchanged.
  if (same && lib.window) return;
  delete_colours();
  build_colours();
}
