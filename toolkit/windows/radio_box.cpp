// The radio box: group box and buttons, the radio-button procedure and its
// table of records, selection, layout and the buttons' life.
#include "toolkit/windows/radio_box.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/system.h"
#include "toolkit/windows/command_ids.h"
#include "toolkit/windows/control_internal.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/owner_drawn.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window_procs.h"

namespace {

// One per live button window; collector memory, so the box stays visible.
struct RadioButtonRecord {
  // The procedure the button had before nyRadioButtonProc took its place. Messages that the radio
  // box does not use up itself are passed on to it.
  WNDPROC prior;
  nyRadioBox *box;
  // Index of the button in the box's parallel arrays, counted from 0.
  long position;
};

// Made on the first use by records(), so it is null until then.
nyIntMap *radio_records;  // button handle -> record; a registered root

nyIntMap *records() {
  if (!radio_records) {
    // The pointer is registered before the map is allocated, so the collector can find the map
    // through it from the start.
    GC_add_root(radio_records);
    radio_records = new nyIntMap;
  }
  return radio_records;
}

// A null handle gives null, so callers need not test for a button that was never made. The cast
// keeps 32 bits, which is enough because Windows window handles carry no more than that.
RadioButtonRecord *record_of(HWND h) { return h ? (RadioButtonRecord *)records()->Get((unsigned long)h) : nullptr; }

// Gives the button its own procedure back and forgets its record.
void release_button(HWND h) {
  RadioButtonRecord *r = record_of(h);
  if (!r) return;
  // The old procedure goes back only while ours is still the one installed. If something else has
  // replaced it since, putting the old one back would cut that procedure out.
  if ((WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC) == nyRadioButtonProc)
    ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)r->prior);
  records()->Delete((unsigned long)h);
}

// Gives a zeroed array with room for at least one element, so a null result means that memory ran
// out, even for a count of 0. The flag is true for arrays of object pointers, which the collector
// must follow; handles and numbers go into pointer-free memory.
template <class T>
T *array_of(int count, bool pointers) {
  const size_t bytes = (count > 0 ? count : 1) * sizeof(T);
  T *array = (T *)(pointers ? GC_alloc(bytes) : GC_alloc_ptrfree(bytes));
  if (array) memset(array, 0, bytes);
  return array;
}

}  // namespace

LRESULT CALLBACK nyRadioButtonProc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
  nyOsCallback callback;
  // Answered before the record is looked up. It tells the dialog keyboard handling to leave all
  // keys, arrows and Tab included, to the button.
  if (m == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  RadioButtonRecord *r = record_of(h);
  // Once release_button has run there is no box to speak to, so the message gets default handling.
  if (!r) return ::DefWindowProcA(h, m, wp, lp);
  // The record's fields are copied first, because the WM_NCDESTROY branch deletes the record
  // before it uses them.
  WNDPROC prior = r->prior;
  nyRadioBox *box = r->box;
  const int position = (int)r->position;
  if (m == WM_NCDESTROY) {
    // Destroyed from outside (with the parent): the box forgets the window.
    release_button(h);
    // The handle is compared as well as the index, so the slot is cleared only if it still holds
    // this very window.
    if (box->Valid(position) && box->buttons[position] == h) box->buttons[position] = nullptr;
    // The earlier procedure must still see this last message so that it can free what it keeps for
    // the window.
    return ::CallWindowProcA(prior, h, m, wp, lp);
  }
  // Keys and the mouse go to the pre-handlers first, as for every item.
  int pass = 1;
  LRESULT answer = nyFilterItemMessage(box, m, wp, lp, &pass);
  // A handler may have destroyed the button or the whole box. Without a window and a record the
  // box pointer must not be used any more, so the answer is returned at once.
  if (!pass || !::IsWindow(h) || !record_of(h)) return answer;
  // The press is used up here and does not reach the native button, so the command event has to be
  // made here. The selection is changed before the event is sent, so the callback reads the new
  // one. A press on the button already selected changes nothing but still sends the event. A press
  // on a disabled button is swallowed.
  if (m == WM_LBUTTONDOWN) {
    if (box->being_destroyed) return 1;
    if (box->button_enabled[position] && !box->IsDisabled()) {
      box->SetSelection(position);
      box->SetButtonFocus(position);
      box->ProcessCommand(new nyCommandEvent(nyEVENT_RADIO_BOX));
    }
    return 1;
  }
  return ::CallWindowProcA(prior, h, m, wp, lp);
}

nyRadioBox::nyRadioBox(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
                       int count, const char *const *choices, int major, long style_word, const char *name)
    : nyRadioBoxBase(parent) {
  // Set before Make, which reads it for the label and the buttons.
  style = style_word;
  Make(callback, label, x, y, width, height, count, choices, nullptr, major, name);
}

nyRadioBox::nyRadioBox(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
                       int count, nyBitmap *const *choices, int major, long style_word, const char *name)
    : nyRadioBoxBase(parent) {
  style = style_word;
  Make(callback, label, x, y, width, height, count, nullptr, choices, major, name);
}

void nyRadioBox::Make(nyCommandProc callback, const char *label, int x, int y, int width, int height, int count,
                      const char *const *texts, nyBitmap *const *images, int major, const char *name) {
  // These fields are cleared first because Make can return early, and the destructor reads them
  // whatever happened.
  buttons = nullptr;
  bitmaps = nullptr;
  widths = heights = button_enabled = button_ids = nullptr;
  end_button = nullptr;
  end_button_id = 0;
  bitmap_faces = images != nullptr;
  has_label = label != nullptr;
  if (name) SetName(name);
  if (count < 0 || (!texts && !images)) count = 0;
  // Without a major dimension all buttons go into one line: five choices give a major dimension of
  // 5 and a single row or column.
  major_dimension = major > 0 ? major : count;
  // Must not be 0 here, or SetSelection(0) below would see no change and leave the first button
  // unchecked.
  selection = -1;
  std::string group_text;
  // A fixed-length label is laid out as a run of zeros, so "Size" is measured as "0000". The real
  // text replaces it at the end of Make, after the layout.
  if (label) group_text = (style & kFixedLengthLabel) ? std::string(strlen(label), '0') : label;
  if (!CreateControl("nyBUTTON", group_text.c_str(), x, y, 0, 0, WS_VISIBLE | BS_GROUPBOX)) return;
  nySendControlFont(control_handle, label_font);
  // The buttons become children of the parent, beside the group box and not inside it. That is why
  // showing, graying and destroying have to be done for each of them separately.
  nyWindow *p = (nyWindow *)GetParent();
  buttons = array_of<HWND>(count, false);
  widths = array_of<int>(count, false);
  heights = array_of<int>(count, false);
  button_enabled = array_of<int>(count, false);
  button_ids = array_of<int>(count, false);
  if (images) bitmaps = array_of<nyBitmap *>(count, true);
  if (!buttons || !widths || !heights || !button_enabled || !button_ids || (images && !bitmaps)) return;
  for (int i = 0; i < count; i++) {
    button_enabled[i] = 1;
    // -1 means not known: button_size then measures the button's text. Bitmap buttons get their
    // real size below.
    widths[i] = heights[i] = -1;
    DWORD native = WS_CHILD | WS_VISIBLE | (i == 0 && style == 0 ? WS_GROUP : 0);
    const int id = nyNewCommandId(nyControlIdTable(), this);
    // Stored before the window is made, so the destructor releases the id even if this button is
    // skipped below.
    button_ids[i] = id;
    HWND b = nullptr;
    if (images) {
      nyBitmap *bitmap = images[i];
      // A skipped choice keeps its position with a null window, so the later choices keep their
      // numbers.
      if (!nyUsableLabelBitmap(bitmap)) continue;
      char text[24];
      snprintf(text, sizeof text, "Toggle%d", i);
      b = ::CreateWindowExA(0, "QuibCheck", text, native | 0xC1, 0, 0, 0, 0, p->GetHWND(), (HMENU)(INT_PTR)id,
                            nyInstance, nullptr);
      if (!b) continue;
      // Recorded only once the window exists. The destructor lowers use_mark for each bitmap found
      // in this array.
      bitmaps[i] = bitmap;
      nyInstallLabelBitmap(b, bitmap);
      // Five pixels are added each way: a 16 by 16 bitmap gives a 21 by 21 button.
      widths[i] = bitmap->GetWidth() + 5;
      heights[i] = bitmap->GetHeight() + 5;
    } else {
      // BS_RADIOBUTTON, unlike the automatic kind, does not change its own check mark;
      // SetSelection does that.
      b = ::CreateWindowExA(0, "nyBUTTON", texts[i] ? texts[i] : "", native | BS_RADIOBUTTON, 0, 0, 0, 0, p->GetHWND(),
                            (HMENU)(INT_PTR)id, nyInstance, nullptr);
      if (!b) continue;
    }
    buttons[i] = b;
    RadioButtonRecord *r = (RadioButtonRecord *)GC_alloc(sizeof(RadioButtonRecord));
    if (r) {
      // Read before the procedure is replaced, and the record is entered in the table first too,
      // so nyRadioButtonProc finds it from its first message on.
      r->prior = (WNDPROC)::GetWindowLongPtrA(b, GWLP_WNDPROC);
      r->box = this;
      r->position = i;
      records()->Put((unsigned long)b, r);
      ::SetWindowLongPtrA(b, GWLP_WNDPROC, (LONG_PTR)nyRadioButtonProc);
    }
    nySendControlFont(b, control_font);
  }
  end_button_id = nyNewCommandId(nyControlIdTable(), this);
  // WS_GROUP on this empty button starts a new group, which keeps arrow-key navigation from
  // running past the last choice. It has no size and stays out of the arrays, so layout and
  // selection pass it by.
  end_button = ::CreateWindowExA(0, "nyBUTTON", "", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_RADIOBUTTON, 0, 0, 0, 0,
                                 p->GetHWND(), (HMENU)(INT_PTR)end_button_id, nyInstance, nullptr);
  // Must come before SetSelection and SetSize: Valid and the layout loops go by this count.
  button_count = count;
  SetSelection(0);
  SetSize(-1, -1, width, height, 3);
  SetCallback(callback);
  if ((style & kFixedLengthLabel) && label) SetLabel(label);
}

nyRadioBox::~nyRadioBox() {
  // Set first, so that a mouse press arriving during the teardown is answered without touching the
  // selection.
  being_destroyed = 1;
  nyDestroyLabelWindow(&label_window);
  for (int i = 0; i < button_count && buttons; i++) {
    if (HWND b = buttons[i]) {
      // Released before the window is destroyed, so nyRadioButtonProc no longer finds a record
      // that leads to this box.
      release_button(b);
      ::DestroyWindow(b);
      buttons[i] = nullptr;
    }
    // Ids are released even for positions without a window, since each position was given one.
    if (button_ids[i]) nyReleaseCommandId(nyControlIdTable(), button_ids[i]);
    button_ids[i] = 0;
    if (bitmaps && bitmaps[i]) bitmaps[i]->use_mark--;
  }
  if (end_button) ::DestroyWindow(end_button);
  end_button = nullptr;
  if (end_button_id) nyReleaseCommandId(nyControlIdTable(), end_button_id);
  end_button_id = 0;
  button_count = 0;
  buttons = nullptr;
  bitmaps = nullptr;
}

// The caller must pass a valid position. A disabled button is enabled for the length of the
// message and then disabled again, so its state is the same afterwards.
void nyRadioBox::SetCheck(int position, int checked) {
  HWND b = buttons[position];
  if (!b) return;
  const bool lift = IsDisabled() || !button_enabled[position];
  if (lift) ::EnableWindow(b, TRUE);
  ::SendMessageA(b, bitmap_faces ? QUIB_SET_CHECK : BM_SETCHECK, checked, 0);
  if (lift) ::EnableWindow(b, FALSE);
}

// Sends no command event. A position out of range is ignored, so -1 does not clear the selection.
// Going from 1 to 3 unchecks button 1, checks button 3 and then stores 3.
void nyRadioBox::SetSelection(int position) {
  if (!Valid(position) || position == selection) return;
  if (Valid((int)selection)) SetCheck((int)selection, 0);
  SetCheck(position, 1);
  selection = position;
}

// Compares the exact window text, case included, and returns the first match when texts are
// repeated. Positions without a window are skipped; -1 means not found.
int nyRadioBox::FindString(const char *text) {
  if (!text) return -1;
  char buffer[1001];
  for (int i = 0; i < button_count; i++) {
    buffer[0] = 0;
    if (buttons[i]) ::GetWindowTextA(buttons[i], buffer, sizeof buffer);
    if (buttons[i] && strcmp(buffer, text) == 0) return i;
  }
  return -1;
}

// The text sits in a shared scratch buffer, so copy it before the next call that uses the buffer.
// A valid position whose window is gone gives an empty string, not null.
char *nyRadioBox::GetString(int position) {
  if (!Valid(position)) return nullptr;
  char *buffer = nyScratchBuffer();
  buffer[0] = 0;
  if (buttons[position]) ::GetWindowTextA(buttons[position], buffer, 1001);
  return buffer;
}

char *nyRadioBox::GetStringSelection() { return selection < 0 ? nullptr : GetString((int)selection); }

// Returns 1 when the text exists, even if that button was selected already. No command event is
// sent.
int nyRadioBox::SetStringSelection(const char *text) {
  const int position = FindString(text);
  if (position < 0) return 0;
  SetSelection(position);
  return 1;
}

void nyRadioBox::EnableButton(int position, int enable) {
  if (!Valid(position)) return;
  // The wish is recorded even while the whole box is disabled; OnGrayChange applies it later.
  button_enabled[position] = enable ? 1 : 0;
  if (!IsDisabled() && buttons[position]) ::EnableWindow(buttons[position], enable ? TRUE : FALSE);
}

// A negative position means the whole box. Hiding one button does not move the others, so its
// place stays empty.
void nyRadioBox::ShowButton(int position, int show) {
  if (position < 0)
    Show(show);
  else if (Valid(position) && buttons[position])
    ::ShowWindow(buttons[position], show ? SW_SHOW : SW_HIDE);
}

// Two uses in one: a negative position asks which button has the focus and returns its index, or
// -1 if none has. Any other position moves the focus there and returns -1.
int nyRadioBox::SetButtonFocus(int position) {
  if (position < 0) {
    const HWND focus = ::GetFocus();
    for (int i = (int)button_count - 1; i >= 0; i--)
      if (buttons[i] && buttons[i] == focus) return i;
    return -1;
  }
  if (Valid(position) && buttons[position]) ::SetFocus(buttons[position]);
  return -1;
}

void nyRadioBox::SetButtonLabel(int position, const char *text) {
  if (!Valid(position) || bitmap_faces || !buttons[position]) return;
  // Forgets the old size so that the next SetSize measures the new text. Until then the window
  // keeps its size.
  widths[position] = heights[position] = -1;
  ::SetWindowTextA(buttons[position], text ? text : "");
}

void nyRadioBox::SetButtonBitmap(int position, nyBitmap *bitmap) {
  if (!Valid(position) || !bitmap_faces || !buttons[position] || !nyUsableLabelBitmap(bitmap)) return;
  // The old bitmap's use mark is lowered before its pointer is overwritten.
  if (bitmaps[position]) bitmaps[position]->use_mark--;
  bitmaps[position] = bitmap;
  nyInstallLabelBitmap(buttons[position], bitmap);
  widths[position] = bitmap->GetWidth() + 5;
  heights[position] = bitmap->GetHeight() + 5;
}

// The focus goes to the first button, whichever one is selected.
void nyRadioBox::SetFocus() {
  if (button_count > 0 && buttons[0]) ::SetFocus(buttons[0]);
}

// A button is enabled only if the box is neither grayed nor disabled and the button's own flag is
// set, so one turned off by EnableButton stays off.
void nyRadioBox::OnGrayChange(int grayed) {
  for (int i = 0; i < button_count; i++)
    if (buttons[i]) ::EnableWindow(buttons[i], !grayed && !IsDisabled() && button_enabled[i]);
}

int nyRadioBox::Show(int show) {
  const int answer = nyItem::Show(show);
  nyShowCompanions(&label_window, 1, show);
  nyShowCompanions(buttons, (int)button_count, show);
  return answer;
}

// The box's extent is that of the group box, the label window and the buttons together, as the
// buttons are separate windows.
static RECT radio_union(nyRadioBox *box) {
  RECT all = {0, 0, 0, 0};
  const HWND own[] = {box->label_window, box->control_handle};
  all = nyUnionOfWindows(box, own, 2);
  if (box->button_count > 0) {
    const RECT b = nyUnionOfWindows(box, box->buttons, (int)box->button_count);
    if (!::IsRectEmpty(&b)) ::UnionRect(&all, &all, &b);
  }
  return all;
}

void nyRadioBox::GetSize(int *width, int *height) {
  const RECT r = radio_union(this);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

void nyRadioBox::GetPosition(int *x, int *y) {
  const RECT r = radio_union(this);
  *x = r.left;
  *y = r.top;
}

char *nyRadioBox::GetLabel() {
  if (label_window) return nyLabelWindowText(label_window);
  char *text = nyLabelWindowText(control_handle);
  // An empty group text is reported as null, the same as no label.
  return text && *text ? text : nullptr;
}

// Two characters are enough to tell whether the group box has any text. If it has none, nothing is
// set: a box made without a label stays so, and a label once set to "" can't be changed again
// here.
void nyRadioBox::SetLabel(const char *text) {
  if (label_window) return nySetLabelWindowText(this, label_window, text);
  char current[2] = "";
  if (control_handle) ::GetWindowTextA(control_handle, current, sizeof current);
  if (*current) ::SetWindowTextA(control_handle, text ? text : "");
}

// A string button is its text in the control font plus 20 wide; a bitmap
// button has its recorded size.
static void button_size(nyRadioBox *box, int i, int *w, int *h) {
  *w = box->widths[i];
  *h = box->heights[i];
  // A known size is used as it is. A position without a window keeps -1, which adds nothing to the
  // maxima in SetSize.
  if (*w >= 0 || !box->buttons[i]) return;
  char label[1001] = "";
  ::GetWindowTextA(box->buttons[i], label, sizeof label);
  const TextMeasure m = nyMeasureDrawnText(box->buttons[i], box->control_font, label);
  *w = m.width + 20;
  *h = m.height;
}

// The box takes its size from its label and buttons; the width and height passed in go only to
// OnSize. All cells share the size of the largest button.
void nyRadioBox::SetSize(int x, int y, int width, int height, int) {
  if (!control_handle) return;
  nyKeepItemPosition(this, &x, &y);
  const TextMeasure c = nyMeasureText(control_handle, control_font, nullptr);
  const int cw = c.char_width, ch = c.char_height;
  int min_width = cw, label_height = ch;
  char text[1001] = "";
  ::GetWindowTextA(control_handle, text, sizeof text);
  if (*text) {
    const TextMeasure l = nyMeasureText(control_handle, label_font, text);
    // The group box is kept wide enough for its label plus three average characters.
    min_width = l.width + 3 * l.char_width;
    label_height = l.height;
  }
  int max_w = 0, max_h = 0;
  for (int i = 0; i < button_count; i++) {
    int w, h;
    button_size(this, i, &w, &h);
    if (w > max_w) max_w = w;
    if (h > max_h) max_h = h;
  }
  // At least 1, because an empty box can have a major dimension of 0 and the next line divides by
  // it.
  const int n = (int)button_count, major = (int)(major_dimension > 0 ? major_dimension : 1);
  // Rounded up, so a part-filled line counts: 7 buttons with 3 to a line need (7 + 2) / 3 = 3
  // lines.
  const int other = (n + major - 1) / major;
  const bool horizontal = style & nyRADIO_BOX_HORIZONTAL;
  const int columns = horizontal ? major : other, rows = horizontal ? other : major;
  // Each column takes the widest button and one character, with a character of margin on both
  // sides: 2 columns, 60 wide, with 8-pixel characters give 2 * 68 + 16 = 152.
  int box_w = columns * (max_w + cw) + 2 * cw;
  if (box_w < min_width) box_w = min_width;
  // Rows are half a button apart. With 3 rows of 16 and a label 16 high this is 48 + 16 + 24 + 4 =
  // 92.
  const int box_h = (int)(rows * max_h + label_height + rows * max_h * 0.5 + max_h * 0.25);
  nyPlaceWindow(control_handle, x, y, box_w, box_h);
  const int first_x = x + cw, first_y = y + label_height + max_h / 4;
  int bx = first_x, by = first_y;
  for (int i = 0; i < n; i++) {
    // A new line starts after each full major count. With 3 to a line, button 3 goes back to the
    // first column of the next row, or to the top of the next column.
    if (i > 0 && i % major == 0) {
      if (horizontal) {
        bx = first_x;
        by += max_h + max_h / 2;
      } else {
        by = first_y;
        bx += cw + max_w;
      }
    }
    int w, h;
    button_size(this, i, &w, &h);
    nyPlaceWindow(buttons[i], bx, by, w, h);
    if (horizontal)
      bx += cw + max_w;
    else
      by += max_h + max_h / 2;
  }
  OnSize(width, height);
}

// A click is reported as handled but makes no command event here; for mouse presses
// nyRadioButtonProc has made it already.
int nyRadioBox::OnNativeCommand(int code, int) { return code == BN_CLICKED ? 1 : 0; }

// Only the low 16 bits are compared, the part of WM_COMMAND that carries the id. The group box,
// the end button and each choice all count as this item.
int nyRadioBox::MatchesCommandId(int id) {
  id &= 0xFFFF;
  if (id == control_id || (end_button_id && id == end_button_id)) return 1;
  for (int i = 0; i < button_count; i++)
    if (button_ids[i] == id) return 1;
  return 0;
}
