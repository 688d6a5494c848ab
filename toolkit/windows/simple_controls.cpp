// The gauge, push button, check box and message controls: construction in
// a panel, labels, sizing and their command events.
#include "toolkit/windows/simple_controls.h"

#include <string.h>

#include <algorithm>

#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/system.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/control_internal.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/gauge_window.h"
#include "toolkit/windows/owner_drawn.h"
#include "toolkit/windows/panel.h"

// Passed as the text by the bitmap constructors, so it becomes the visible label when the bitmap
// can't be used.
const char nyBadImageLabel[] = "<bad-image>";

namespace {

const int kTextLimit = 1000;

// The height a string check box needs for the whole check glyph: the glyph
// the system draws is 12 pixels and one per 96 dots per inch (13 on a plain
// screen), or the menu check mark when that is larger, and it is centred a
// row high, so one row more.
int check_glyph_height(HWND control) {
  HDC dc = ::GetDC(control);
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  ::ReleaseDC(control, dc);
  // At 144 dots per inch the glyph counts as 12 * 144 / 96 + 1 = 19 pixels, so the result is 20
  // unless the menu check mark is larger.
  return std::max(12 * dpi / 96 + 1, ::GetSystemMetrics(SM_CYMENUCHECK)) + 1;
}

// The window's text as it stands, in buf.
const char *text_of(HWND h, char *buf, int size) {
  // Emptied first, so a null handle gives an empty string.
  buf[0] = 0;
  if (h) ::GetWindowTextA(h, buf, size);
  return buf;
}

// The control's own window text, up to the label limit, in the scratch buffer.
char *scratch_text(HWND h) {
  // The buffer is shared: the next call that uses it overwrites the text.
  char *buffer = nyScratchBuffer();
  buffer[0] = 0;
  if (h) ::GetWindowTextA(h, buffer, kLabelReadLimit + 1);
  return buffer;
}

// Swaps a control's label bitmap for a usable new one.
bool swap_label_bitmap(HWND h, nyBitmap **label, nyBitmap *bitmap) {
  // Returns false and changes nothing if the control has a text label, the new bitmap is unusable
  // or it is the one already shown. Callers use the result to decide whether to refresh sizes or
  // repaint.
  if (!*label || !nyUsableLabelBitmap(bitmap) || bitmap == *label) return false;
  (*label)->use_mark--;
  *label = bitmap;
  nyInstallLabelBitmap(h, bitmap);
  return true;
}

// A text label; ignored by a control with a bitmap label.
void set_text_label(HWND h, nyBitmap *bitmap_label, const char *text) {
  if (!bitmap_label && h) ::SetWindowTextA(h, text ? text : "");
}

// Gives up the control's use of its bitmap. The pointer is cleared, so releasing twice lowers the
// mark once.
void release_label_bitmap(nyBitmap **label) {
  if (*label) (*label)->use_mark--;
  *label = nullptr;
}

// Replaces a width or height below 0 by the one a push button's text
// needs in the font; the text is measured as far as a label is read back.
void button_size(nyFont *font, const char *text, int *width, int *height) {
  char cut[kTextLimit + 1];
  // Cuts the text to kTextLimit characters and ends it with a null, however long it is.
  lstrcpynA(cut, text, sizeof cut);
  const TextMeasure m = nyMeasureText(nullptr, font, cut);
  // For a text 40 wide and 16 high with 6-pixel characters this gives 40 + 18 = 58 by 26, as 26.4
  // is cut down.
  if (*width < 0) *width = m.width + 3 * m.char_width;
  if (*height < 0) *height = (int)(m.height * 1.65);
}

// Builds the event and hands it to the item, which runs the command handling.
long make_command(nyItem *item, int type) {
  nyCommandEvent *event = new nyCommandEvent(type);
  return item->ProcessCommand(event);
}

}  // namespace

// ---- gauge ----

nyGauge::nyGauge(nyWindow *parent, const char *label, int range, int x, int y, int width, int height, long style_word,
                 const char *name)
    : nyGaugeBase(parent), style(style_word) {
  if (name) SetName(name);
  // Made with no size; SetSize below gives it its place once the label window exists and can be
  // measured.
  if (!CreateControl("kTkGauge", label ? label : "", x, y, 0, 0, WS_VISIBLE | WS_TABSTOP)) return;
  label_window = nyMakeLabelWindow(this, label, style);
  nySendControlFont(control_handle, control_font);
  ::SendMessageA(control_handle, GAUGE_SET_ORIENTATION, (style & nyGAUGE_HORIZONTAL) ? 0 : 2, 0);
  SetRange(range);
  SetSize(-1, -1, width, height, 3);
  ::ShowWindow(control_handle, SW_SHOW);
  // For a fixed-length label the text is written again once the layout is done.
  if ((style & kFixedLengthLabel) && label) SetLabel(label);
}

nyGauge::~nyGauge() {
  being_destroyed = 1;
  // The label is a window of its own beside the gauge, so it has to be destroyed separately.
  nyDestroyLabelWindow(&label_window);
}

// Keeps what is sent to the gauge window within 16 bits without sign: -5 becomes 0 and 70000
// becomes 65535. A value is not compared with the gauge's range here.
static int clamp_gauge(int v) { return v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v; }

void nyGauge::SetRange(int range) { ::SendMessageA(control_handle, GAUGE_SET_RANGE, clamp_gauge(range), 0); }
void nyGauge::SetValue(int value) { ::SendMessageA(control_handle, GAUGE_SET_POSITION, clamp_gauge(value), 0); }
void nyGauge::SetBezelWidth(int w) { ::SendMessageA(control_handle, GAUGE_SET_BEZEL_WIDTH, clamp_gauge(w), 0); }
void nyGauge::SetBezelFace(int w) { ::SendMessageA(control_handle, GAUGE_SET_BEZEL_FACE, clamp_gauge(w), 0); }

// A width or height that is given covers label and bar together, while the default sizes are for
// the bar alone, with the label added to them.
void nyGauge::SetSize(int x, int y, int width, int height, int flags) {
  if (!control_handle) return;
  nyKeepItemGeometry(this, &x, &y, &width, &height, flags);
  const bool horizontal = style & nyGAUGE_HORIZONTAL;
  const int default_w = horizontal ? 100 : 24, default_h = horizontal ? 24 : 100;
  // 0 counts as not given, just like a negative size.
  const bool w_given = width >= 1, h_given = height >= 1;
  int gx = x, gy = y, gw = w_given ? width : default_w, gh = h_given ? height : default_h;
  if (label_window) {
    char text[kTextLimit + 1], plain[kTextLimit + 1];
    // The label is measured in its plain form, not as the raw window text.
    nyLabelToPlainLabel(text_of(label_window, text, sizeof text), plain, sizeof plain);
    const TextMeasure m = nyMeasureText(label_window, label_font, plain);
    nyPlaceWindow(label_window, x, y, nyLabelWindowWidth(m.width, m.char_width), m.height);
    // Label on the left: with a total width of 200, a label 50 wide and 6-pixel characters, the
    // bar starts 56 to the right and is 144 wide.
    if (label_position == 1) {
      gx = x + m.width + m.char_width;
      gw = w_given ? width - (m.width + m.char_width) : default_w;
    } else {
      // Label above: the bar starts 3 pixels below it, so a total height of 60 with a label 16
      // high leaves 60 - 19 = 41 for the bar.
      gy = y + m.height + 3;
      gh = h_given ? height - (m.height + 3) : default_h;
    }
  }
  nyPlaceWindow(control_handle, gx, gy, gw, gh);
  OnSize(width, height);
}

// Size and position cover the bar and its label window together, in line with what SetSize
// accepts.
void nyGauge::GetSize(int *width, int *height) {
  const HWND windows[] = {control_handle, label_window};
  const RECT r = nyUnionOfWindows(this, windows, 2);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

void nyGauge::GetPosition(int *x, int *y) {
  const HWND windows[] = {control_handle, label_window};
  const RECT r = nyUnionOfWindows(this, windows, 2);
  *x = r.left;
  *y = r.top;
}

int nyGauge::Show(int show) {
  // The base class deals with the gauge itself; the separate label window has to follow it.
  const int answer = nyItem::Show(show);
  nyShowCompanions(&label_window, 1, show);
  return answer;
}

// The label is enabled only when the gauge is neither grayed nor disabled.
void nyGauge::OnGrayChange(int grayed) { nyEnableCompanions(&label_window, 1, !grayed && !IsDisabled()); }

void nyGauge::SetLabel(const char *text) { nySetLabelWindowText(this, label_window, text); }

// ---- button ----

nyButton::nyButton(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
                   long style_word, const char *name)
    : nyButtonBase(parent), bitmap_label(nullptr), style(style_word) {
  Make(callback, label, nullptr, x, y, width, height, name);
}

nyButton::nyButton(nyWindow *parent, nyCommandProc callback, nyBitmap *label, int x, int y, int width, int height,
                   long style_word, const char *name)
    : nyButtonBase(parent), bitmap_label(nullptr), style(style_word) {
  Make(callback, nyBadImageLabel, label, x, y, width, height, name);
}

void nyButton::Make(nyCommandProc callback, const char *text, nyBitmap *bitmap, int x, int y, int width, int height,
                    const char *name) {
  if (name) SetName(name);
  // An unusable bitmap turns this into an ordinary text button that shows nyBadImageLabel.
  if (bitmap && !nyUsableLabelBitmap(bitmap)) bitmap = nullptr;
  if (!text) text = "";
  // The button is made visible at its final size at once: the size is
  // the one SetSize would give it afterwards.
  if (bitmap) {
    // Five pixels are added even to a size the caller gave: a 32-wide bitmap gives 37 by default,
    // and a requested 40 gives 45.
    width = (width < 0 ? bitmap->GetWidth() : width) + 5;
    height = (height < 0 ? bitmap->GetHeight() : height) + 5;
  }
  // Copies are measured so that width and height stay as requested for the OnSize call below. For
  // a bitmap both are already set at this point unless a size is negative even after the addition.
  int w = width, h = height;
  if (w < 0 || h < 0) button_size(control_font, text, &w, &h);
  const bool made =
      bitmap ? CreateControl("QuibButton", "?", x, y, w, h, WS_VISIBLE | WS_TABSTOP | 1)
             : CreateControl("nyBUTTON", text, x, y, w, h,
                             WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | ((style & nyBUTTON_BORDER) ? WS_BORDER : 0));
  if (!made) return;
  nySendControlFont(control_handle, control_font);
  if (bitmap) {
    // Recorded only after the control was made. Otherwise the destructor would lower the use mark
    // of a bitmap that was never installed.
    bitmap_label = bitmap;
    nyInstallLabelBitmap(control_handle, bitmap);
  }
  // With both sizes left at -1 the caller asked for nothing, and OnSize is not called.
  if (width != -1 || height != -1) OnSize(width, height);
  SetCallback(callback);
}

nyButton::~nyButton() {
  being_destroyed = 1;
  release_label_bitmap(&bitmap_label);
}

// Ignored when the button shows a bitmap; the overload for bitmaps is likewise ignored by a text
// button. Neither of them resizes the button.
void nyButton::SetLabel(const char *text) { set_text_label(control_handle, bitmap_label, text); }

void nyButton::SetLabel(nyBitmap *bitmap) { swap_label_bitmap(control_handle, &bitmap_label, bitmap); }

// Returns the shared scratch buffer, so the text must be copied to be kept.
char *nyButton::GetLabel() { return scratch_text(control_handle); }

void nyButton::SetDefault() {
  nyWindowBase *p = GetParent();
  // The cast below is valid only for a panel, so any other parent, or one whose type number is -1,
  // is left alone.
  if (!p || p->type_number == -1 || !nyIsKindOf(p->type_number, nyTYPE_PANEL)) return;
  nyPanel *panel = (nyPanel *)p;
  // The panel remembers the button itself, and the native window is then told its id so that Enter
  // goes to it.
  panel->default_item = this;
  if (HWND h = panel->GetHWND()) ::SendMessageA(h, DM_SETDEFID, control_id, 0);
}

void nyButton::SetSize(int x, int y, int width, int height, int flags) {
  if (!control_handle) return;
  int cw, ch;
  nyKeepItemPosition(this, &x, &y);
  // The current size is read first; it stands in for any size that is neither given nor to be
  // measured.
  GetSize(&cw, &ch);
  char text[kTextLimit + 1];
  // A negative width is measured from the text if bit 1 of flags is set, and otherwise stays as it
  // is. Bit 2 does the same for the height. So (80, -1) with flags 2 gives width 80 and a height
  // that fits the text.
  int w = width >= 0 ? width : (flags & 1) ? -1 : cw;
  int h = height >= 0 ? height : (flags & 2) ? -1 : ch;
  if (w < 0 || h < 0) button_size(control_font, text_of(control_handle, text, sizeof text), &w, &h);
  nyPlaceWindow(control_handle, x, y, w, h);
  if (width != -1 || height != -1) OnSize(width, height);
}

int nyButton::OnNativeCommand(int code, int) {
  if (code != BN_CLICKED) return 0;
  // A disabled button makes no event, yet the click still counts as handled.
  if (!IsDisabled()) make_command(this, nyEVENT_BUTTON);
  return 1;
}

// ---- check box ----

nyCheckBox::nyCheckBox(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
                       long style_word, const char *name)
    : nyCheckBoxBase(parent), bitmap_label(nullptr), bitmap_face(0), label_width(-1), label_height(-1) {
  (void)style_word;
  Make(callback, label, nullptr, x, y, width, height, name);
}

nyCheckBox::nyCheckBox(nyWindow *parent, nyCommandProc callback, nyBitmap *label, int x, int y, int width, int height,
                       long style_word, const char *name)
    : nyCheckBoxBase(parent), bitmap_label(nullptr), bitmap_face(0), label_width(-1), label_height(-1) {
  (void)style_word;
  Make(callback, nyBadImageLabel, label, x, y, width, height, name);
}

void nyCheckBox::Make(nyCommandProc callback, const char *text, nyBitmap *bitmap, int x, int y, int width, int height,
                      const char *name) {
  if (name) SetName(name);
  if (bitmap && !nyUsableLabelBitmap(bitmap)) bitmap = nullptr;
  // A text check box is created hidden and shown after SetSize, so it doesn't appear at zero size.
  // An empty label is replaced by a single space.
  const bool made =
      bitmap ? CreateControl("QuibCheck", "toggle", x, y, 0, 0, WS_VISIBLE | WS_TABSTOP | 0x81)
             : CreateControl("nyBUTTON", text && *text ? text : " ", x, y, 0, 0, WS_TABSTOP | BS_AUTOCHECKBOX);
  if (!made) return;
  nySendControlFont(control_handle, label_font);
  if (bitmap) {
    bitmap_label = bitmap;
    // Decides which messages set and read the check mark, and makes SetSize use the stored bitmap
    // size instead of measuring text.
    bitmap_face = 1;
    label_width = bitmap->GetWidth();
    label_height = bitmap->GetHeight();
    nyInstallLabelBitmap(control_handle, bitmap);
    // The margin of 5 is added here because SetSize takes sizes that are given as they are and
    // adds it only when it works them out itself.
    width = (width < 0 ? label_width : width) + 5;
    height = (height < 0 ? label_height : height) + 5;
  }
  SetSize(-1, -1, width, height, 3);
  ::ShowWindow(control_handle, SW_SHOW);
  SetCallback(callback);
}

nyCheckBox::~nyCheckBox() {
  being_destroyed = 1;
  release_label_bitmap(&bitmap_label);
}

// Any value other than 0 checks the box. No command event is made. The bitmap kind has its own
// message for this.
void nyCheckBox::SetValue(int checked) {
  ::SendMessageA(control_handle, bitmap_face ? QUIB_SET_CHECK : BM_SETCHECK, checked ? 1 : 0, 0);
}

int nyCheckBox::GetValue() {
  // The mask keeps the check state: for a native box 0 is unchecked, 1 checked and 2 undetermined.
  return (int)::SendMessageA(control_handle, bitmap_face ? QUIB_GET_CHECK : BM_GETCHECK, 0, 0) & 3;
}

void nyCheckBox::SetLabel(const char *text) {
  if (bitmap_label) return;
  label_width = label_height = -1;
  set_text_label(control_handle, bitmap_label, text);
}

void nyCheckBox::SetLabel(nyBitmap *bitmap) {
  // The stored size is refreshed only if the bitmap was really swapped. The window itself keeps
  // its size until the next SetSize.
  if (swap_label_bitmap(control_handle, &bitmap_label, bitmap)) {
    label_width = bitmap->GetWidth();
    label_height = bitmap->GetHeight();
  }
}

// Unlike the button's, this is a copy, so later use of the scratch buffer doesn't change it.
char *nyCheckBox::GetLabel() { return nyCopyString(scratch_text(control_handle)); }

// The flags are not looked at: a negative size is worked out from the label each time, and the
// current size is not kept as it is for a button.
void nyCheckBox::SetSize(int x, int y, int width, int height, int) {
  if (!control_handle) return;
  nyKeepItemPosition(this, &x, &y);
  int w = width, h = height;
  if (width >= 0 && height >= 0) {
    // both given: nothing to measure
  } else if (bitmap_face) {
    w = label_width + 5;
    h = label_height + 5;
  } else {
    char text[kTextLimit + 1], plain[kTextLimit + 1];
    nyLabelToPlainLabel(text_of(control_handle, text, sizeof text), plain, sizeof plain);
    const TextMeasure m = nyMeasureDrawnText(control_handle, label_font, plain);
    // 20 pixels are added beside the text for the check mark, so a text 48 wide gives 68.
    w = m.width + 20;
    // A small font must not cut off the check mark, so the height is at least that of the glyph.
    h = std::max(m.height, check_glyph_height(control_handle));
  }
  // A size that was given wins over the measured one, each way on its own: (100, -1) keeps 100 and
  // takes the height from the label.
  if (width >= 0) w = width;
  if (height >= 0) h = height;
  nyPlaceWindow(control_handle, x, y, w, h);
  // OnSize gets the final size here, not the requested one.
  OnSize(w, h);
}

int nyCheckBox::OnNativeCommand(int, int) {
  // A native automatic check box has changed its mark before it notifies, so a handler that calls
  // GetValue reads the new state.
  if (!IsDisabled()) make_command(this, nyEVENT_CHECK_BOX);
  return 1;
}

// ---- message ----

nyMessage::nyMessage(nyWindow *parent, const char *label, int x, int y, long, const char *name)
    : nyMessageBase(parent), bitmap_label(nullptr) {
  Make(label, nullptr, x, y, name);
}

nyMessage::nyMessage(nyWindow *parent, nyBitmap *label, int x, int y, long, const char *name)
    : nyMessageBase(parent), bitmap_label(nullptr) {
  Make(nyBadImageLabel, label, x, y, name);
}

void nyMessage::Make(const char *text, nyBitmap *bitmap, int x, int y, const char *name) {
  if (name) SetName(name);
  if (bitmap && !nyUsableLabelBitmap(bitmap)) bitmap = nullptr;
  const bool made = bitmap ? CreateControl("QuibStatic", "", x, y, 0, 0, WS_VISIBLE | WS_GROUP | 0x51)
                           : CreateControl("nySTATIC", text ? text : "", x, y, 0, 0, WS_VISIBLE);
  if (!made) return;
  nySendControlFont(control_handle, label_font);
  // Left at -1 for a text, which makes SetSize measure it; a bitmap message takes exactly the size
  // of its bitmap, with no margin.
  int width = -1, height = -1;
  if (bitmap) {
    // As with the other controls, recorded only once the window exists, so the destructor releases
    // only what was installed.
    bitmap_label = bitmap;
    nyInstallLabelBitmap(control_handle, bitmap);
    width = bitmap->GetWidth();
    height = bitmap->GetHeight();
  }
  SetSize(-1, -1, width, height, 3);
}

nyMessage::~nyMessage() {
  being_destroyed = 1;
  release_label_bitmap(&bitmap_label);
}

void nyMessage::SetLabel(const char *text) { set_text_label(control_handle, bitmap_label, text); }

void nyMessage::SetLabel(nyBitmap *bitmap) {
  // Nothing needs repainting if the bitmap was not changed.
  if (!swap_label_bitmap(control_handle, &bitmap_label, bitmap)) return;
  nyWindow *p = (nyWindow *)GetParent();
  if (!p || !p->GetHWND()) return;
  // The message's place is turned from screen into parent coordinates, and the parent is told to
  // erase and redraw that area, so nothing of the old picture remains. The size is not adapted to
  // the new bitmap.
  RECT r;
  ::GetWindowRect(control_handle, &r);
  ::MapWindowPoints(nullptr, p->GetHWND(), (POINT *)&r, 2);
  ::InvalidateRect(p->GetHWND(), &r, TRUE);
}

void nyMessage::SetSize(int x, int y, int width, int height, int flags) {
  if (!control_handle) return;
  int cw, ch;
  nyKeepItemPosition(this, &x, &y);
  GetSize(&cw, &ch);
  char text[kTextLimit + 1];
  // Measured on each call, but used only for a negative size whose flag bit is set.
  const TextMeasure m = nyMeasureText(control_handle, label_font, text_of(control_handle, text, sizeof text));
  // Same rule as for a button: a given size wins, then the measured text if bit 1 is set, then the
  // current size. No margin is added, so a text 48 wide gives exactly 48.
  const int w = width >= 0 ? width : (flags & 1) ? m.width : cw;
  const int h = height >= 0 ? height : (flags & 2) ? m.height : ch;
  nyPlaceWindow(control_handle, x, y, w, h);
  if (width != -1 || height != -1) OnSize(width, height);
}
