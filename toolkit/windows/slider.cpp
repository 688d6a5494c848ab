// The slider: construction, value display, layout and scroll notifications.
#include "toolkit/windows/slider.h"

#include <stdio.h>

#include <algorithm>

#include "toolkit/draw/int_map.h"
#include "toolkit/windows/control_internal.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/toolkit_init.h"

// Builds a slider from a native scroll bar plus, where wanted, a label window and a window showing
// the number, and treats them as one item. The scroll bar itself holds the current value, while
// the object keeps the limits, the page step and the style. User scrolling enters through
// OnControlScroll, which works out the new position, hands it to SetValue and then sends a command
// event; a direct SetValue call sends none. SetSize measures the texts and places the windows, so
// the constructor creates them before calling it.
nySlider::nySlider(nyWindow *parent, nyCommandProc callback, const char *label, int value, int minimum_value,
                   int maximum_value, int length, int x, int y, long style_word, const char *name)
    : nySliderBase(parent), value_window(nullptr), minimum(minimum_value), maximum(maximum_value),
      page_step(((long long)maximum_value - minimum_value) / 10), style(style_word) {
  if (name) SetName(name);
  const bool vertical = style & nySLIDER_VERTICAL;
  // Failure leaves before the companion windows, the table entry and the callback are set up.
  if (!CreateControl("SCROLLBAR", "", x, y, 0, 0, WS_VISIBLE | (vertical ? SBS_VERT : 0))) return;
  label_window = nyMakeLabelWindow(this, label, style);
  if (!(style & nySLIDER_PLAIN)) {
    value_window = nyMakeLabelWindow(this, "", 0);
    nySendControlFont(value_window, control_font);
  }
  if (nyScrollControlTable) nyScrollControlTable->Put((unsigned long)control_handle, this);
  // The range below must precede the position, because Windows clamps a scroll position to the
  // range in force.
  nySendControlFont(control_handle, control_font);
  ::SetScrollRange(control_handle, SB_CTL, minimum, maximum, FALSE);
  ::SetScrollPos(control_handle, SB_CTL, value, FALSE);
  if (vertical)
    SetSize(-1, -1, 1, -length, 3);
  else
    SetSize(-1, -1, length, -1, 3);
  ::ShowWindow(control_handle, SW_SHOW);
  SetCallback(callback);
  SetValue(value);
  if ((style & kFixedLengthLabel) && label) SetLabel(label);
}

nySlider::~nySlider() {
  being_destroyed = 1;
  // The entry is removed only if it still maps to this slider, so an entry that now belongs to
  // another object under the same handle survives.
  if (nyScrollControlTable && control_handle && nyScrollControlTable->Get((unsigned long)control_handle) == this)
    nyScrollControlTable->Delete((unsigned long)control_handle);
  nyDestroyLabelWindow(&value_window);
  nyDestroyLabelWindow(&label_window);
}

int nySlider::GetValue() { return control_handle ? ::GetScrollPos(control_handle, SB_CTL) : 0; }

void nySlider::SetValue(int value) {
  if (!control_handle) return;
  ::SetScrollPos(control_handle, SB_CTL, value, TRUE);
  if (value_window) {
    // The longest int, -2147483648, takes 11 characters and a terminator, so 16 bytes suffice.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    ::SetWindowTextA(value_window, text);
  }
}

// Codes not listed, such as the end-of-scroll notice, change nothing. The clamp needs minimum <=
// maximum. With limits 0 to 100 and a page step of 10, paging down from 95 gives 105, which
// becomes 100 and sends one event; paging down again stays at 100 and sends none.
void nySlider::OnControlScroll(int code, int position) {
  if (!control_handle) return;
  const long current = ::GetScrollPos(control_handle, SB_CTL);
  // The wider type lets a step beyond the limits of long be computed without overflow before it is
  // clamped.
  long long next = current;
  switch (code) {
    case SB_LINEUP: next = current - 1; break;
    case SB_LINEDOWN: next = current + 1; break;
    case SB_PAGEUP: next = current - page_step; break;
    case SB_PAGEDOWN: next = current + page_step; break;
    case SB_TOP: next = minimum; break;
    case SB_BOTTOM: next = maximum; break;
    case SB_THUMBTRACK: next = position; break;
    default: return;
  }
  // A step past either end stops at it.
  next = std::clamp<long long>(next, minimum, maximum);
  if (next == current) return;
  SetValue((int)next);
  ProcessCommand(new nyCommandEvent(nyEVENT_SLIDER));
}

void nySlider::SetSize(int x, int y, int width, int height, int) {
  if (!control_handle) return;
  nyKeepItemPosition(this, &x, &y);
  const TextMeasure c = nyMeasureText(control_handle, control_font, nullptr);
  const int cw = c.char_width, ch = c.char_height;
  // The value column takes the wider of the two limit texts, so its width stays the same as the
  // value changes; for -5 to 100 both "-5" and "100" are measured.
  int vw = 0;
  if (value_window) {
    char text[16];
    snprintf(text, sizeof text, "%ld", minimum);
    vw = nyMeasureText(control_handle, control_font, text).width;
    snprintf(text, sizeof text, "%ld", maximum);
    const int other = nyMeasureText(control_handle, control_font, text).width;
    if (other > vw) vw = other;
  }
  int lw = 0, lh = 0, lcw = 0, lch = 0;
  if (label_window) {
    char text[1001] = "";
    ::GetWindowTextA(label_window, text, sizeof text);
    const TextMeasure l = nyMeasureText(label_window, label_font, text);
    lw = l.width;
    lh = l.height;
    lcw = l.char_width;
    lch = l.char_height;
  }
  (void)lh;
  const bool left_label = label_window && label_position == 1;
  const bool above_label = label_window && label_position != 1;
  if (!(style & nySLIDER_VERTICAL)) {
    int bar_x = x, bar_y = y, label_x = x, label_y = y;
    if (left_label) {
      bar_x = x + lw + lcw;
      if (ch > lch)
        label_y += (ch - lch) / 2;
      else
        bar_y += (lch - ch) / 2;
    } else if (above_label) {
      bar_y = y + lch + 2;
    }
    // Half a character is kept free at each end of the bar when a value is shown. For width 200,
    // lw 40, lcw 8 and cw 8, a left label leaves 200 - 48 - 8 = 144 for the bar.
    const int inset = value_window ? cw / 2 : 0;
    bar_x += inset;
    int bar_w = width - (left_label ? lw + lcw : 0) - 2 * inset;
    if (width < 0 || bar_w < 0) bar_w = 100;
    // The value row costs its own height plus a third as a gap: ch 16 needs 16 + 16 + 5 = 37, so
    // without a label a height of 57 moves the bar down by 10.
    int needed = ch + (value_window ? ch + ch / 3 : 0) + (above_label ? lch + 1 : 0);
    if (left_label && needed < lch) needed = lch;
    if (height >= 0 && height > needed) bar_y += (height - needed) / 2;
    nyPlaceWindow(label_window, label_x, label_y, nyLabelWindowWidth(lw, lcw), lch);
    nyPlaceWindow(control_handle, bar_x, bar_y, bar_w, ch);
    nyPlaceWindow(value_window, bar_x + (bar_w - vw) / 2, bar_y + ch + ch / 3, vw, ch);
  } else {
    int length = height < 0 ? 100 : height;
    const int col = ch > vw ? ch : vw;
    const int h2 = value_window ? cw / 2 : 0;
    const int total = value_window ? h2 + col + vw : ch;
    int left = x, top = y, label_x, label_y = y, bar_top = y;
    // Spare width is split evenly on both sides; a label above counts only when it is wider than
    // the bar and value together.
    if (width > 0) {
      int spare = width - total;
      if (left_label)
        spare -= lw + 1;
      else if (above_label && lw > total)
        spare = width - lw;
      if (spare > 0) left += spare / 2;
    }
    label_x = left;
    int shift_x = 0, shift_y = 0;
    // The narrower of label and column is centred on the wider. With lw 60 and col 24 the bar side
    // moves right by 18, while the label stays at left.
    if (above_label) {
      if (lw <= col)
        label_x += (col - lw) / 2;
      else
        shift_x = (lw - col) / 2;
      bar_top = y + lch + 2;
      length -= lch + 2;
      if (length < 0) length = 0;
    } else if (left_label) {
      if (length >= lch)
        label_y += (length - lch) / 2;
      else
        shift_y = (lch - length) / 2;
      shift_x = lcw + lw;
    }
    left += shift_x;
    bar_top += shift_y;
    (void)top;
    const int bar_left = value_window ? left + (vw - ch) / 2 : left;
    // A label to the left stops short of a bar that reaches into its margin.
    int label_w = nyLabelWindowWidth(lw, lcw);
    // The text width lw is the floor, so only margin is cut. With lw 40, lcw 8, ch 16 and vw 8 the
    // bar starts 48 - 4 = 44 past label_x, which caps the label window at 44.
    if (left_label && label_w > bar_left - label_x) label_w = std::max(lw, bar_left - label_x);
    nyPlaceWindow(label_window, label_x, label_y, label_w, lch);
    nyPlaceWindow(control_handle, bar_left, bar_top, ch, length);
    nyPlaceWindow(value_window, left + total - vw + h2, bar_top + (length - ch) / 2, vw, ch);
  }
  // The handler gets the size as requested, negative values included, not the measured one.
  OnSize(width, height);
}

// The size spans the bar and its companions, and GetPosition returns the corner of the same union,
// so the two agree.
void nySlider::GetSize(int *width, int *height) {
  const HWND windows[] = {control_handle, label_window, value_window};
  const RECT r = nyUnionOfWindows(this, windows, 3);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

void nySlider::GetPosition(int *x, int *y) {
  const HWND windows[] = {control_handle, label_window, value_window};
  const RECT r = nyUnionOfWindows(this, windows, 3);
  *x = r.left;
  *y = r.top;
}

int nySlider::Show(int show) {
  const int answer = nyItem::Show(show);
  const HWND companions[] = {label_window, value_window};
  nyShowCompanions(companions, 2, show);
  return answer;
}

void nySlider::OnGrayChange(int grayed) {
  const HWND companions[] = {label_window, value_window};
  // Lifting the gray state does not enable the companions while the slider itself is disabled.
  nyEnableCompanions(companions, 2, !grayed && !IsDisabled());
}

void nySlider::SetLabel(const char *text) { nySetLabelWindowText(this, label_window, text); }
char *nySlider::GetLabel() { return nyLabelWindowText(label_window); }
