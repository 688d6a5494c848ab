// The choice and the list box: strings, selections, client values,
// horizontal extent, layout and their command events.
#include "toolkit/windows/list_controls.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/control_internal.h"
#include "toolkit/windows/event.h"

// Wraps the native combo box and list box as panel items, each with a label window to its left or
// above it. The constructors make the control at size zero, add label, font and strings, and only
// then call SetSize, which measures them to lay the item out. The native control holds the
// strings; string_count mirrors their number and, in the list box, client_data keeps one slot per
// string at the same index, so code that adds or removes strings must change them together. User
// actions enter through OnNativeCommand and leave as command events through ProcessCommand.
int nyChoiceDropDownOpen;

namespace {

// Measures the text the label window holds at this moment, in the label font; at most 1000
// characters count. With plain set, the text goes through nyLabelToPlainLabel first.
TextMeasure label_measure(nyItem *item, bool plain) {
  char text[1001] = "", bare[1001];
  ::GetWindowTextA(item->label_window, text, sizeof text);
  return nyMeasureText(item->label_window, item->label_font,
                       plain ? nyLabelToPlainLabel(text, bare, sizeof bare) : text);
}

// The rectangle around control and label together. GetSize and GetPosition answer from it, so a
// label to the left or above moves the reported origin away from the control's own.
RECT item_union(nyItem *item) {
  const HWND windows[] = {item->control_handle, item->label_window};
  return nyUnionOfWindows(item, windows, 2);
}

}  // namespace

// ---- choice ----

nyChoice::nyChoice(nyWindow *parent, nyCommandProc callback, const char *label, int x, int y, int width, int height,
                   int count, const char *const *strings, long style, const char *name)
    : nyChoiceBase(parent, 0) {
  if (name) SetName(name);
  // Size zero is provisional, since the real size depends on strings and label that do not exist
  // yet. If creation fails, the constructor stops before anything that needs the control.
  if (!CreateControl("nyCOMBOBOX", "", x, y, 0, 0,
                     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_BORDER | CBS_DROPDOWNLIST))
    return;
  label_window = nyMakeLabelWindow(this, label, style);
  nySendControlFont(control_handle, control_font);
  if (count < 0 || !strings) count = 0;
  for (int i = 0; i < count; i++)
    ::SendMessageA(control_handle, CB_INSERTSTRING, i, (LPARAM)(strings[i] ? strings[i] : ""));
  string_count = count;
  ::SendMessageA(control_handle, CB_SETCURSEL, count, 0);
  // Must follow the font, the label and string_count: without a given width, the layout reads back
  // string_count strings and measures them in the control font.
  SetSize(-1, -1, width, height, 3);
  SetCallback(callback);
  // Comes after SetSize, so the layout has measured whatever text nyMakeLabelWindow put in the
  // label window, not the text written here.
  if ((style & kFixedLengthLabel) && label) SetLabel(label);
  SetSelection(0);
}

nyChoice::~nyChoice() {
  // Raised before the label window goes, so that whatever runs during its destruction already
  // finds the flag set.
  being_destroyed = 1;
  nyDestroyLabelWindow(&label_window);
}

void nyChoice::Append(const char *text) {
  if (!control_handle) return;
  ::SendMessageA(control_handle, CB_ADDSTRING, 0, (LPARAM)(text ? text : ""));
  // The first string added to an empty choice becomes the selection; later ones leave the
  // selection alone.
  if (++string_count == 1) SetSelection(0);
}

void nyChoice::Clear() {
  ::SendMessageA(control_handle, CB_RESETCONTENT, 0, 0);
  string_count = 0;
}

// An empty choice answers 0, not -1. GetStringSelection still yields null then, because GetString
// rejects position 0 when string_count is 0.
int nyChoice::GetSelection() { return string_count ? (int)::SendMessageA(control_handle, CB_GETCURSEL, 0, 0) : 0; }

// A position of -1 clears the selection; GetSelection then answers -1 as long as there are
// strings.
void nyChoice::SetSelection(int position) { ::SendMessageA(control_handle, CB_SETCURSEL, position, 0); }

int nyChoice::FindString(const char *text) {
  return (int)::SendMessageA(control_handle, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(text ? text : ""));
}

char *nyChoice::GetString(int position) {
  if (!control_handle || position < 0 || position >= string_count) return nullptr;
  char *text = nyWholeText(control_handle, CB_GETLBTEXTLEN, CB_GETLBTEXT, position);
  return text ? nyCopyString(text) : nullptr;
}

char *nyChoice::GetStringSelection() {
  const int selection = GetSelection();
  return selection < 0 ? nullptr : GetString(selection);
}

int nyChoice::SetStringSelection(const char *text) {
  const int position = FindString(text);
  if (position < 0) return 0;
  SetSelection(position);
  return 1;
}

// Returns 1 when the notification was turned into a command or posted for later, and 0 otherwise.
// Opening and closing the list only update the shared flag and count as unhandled.
int nyChoice::OnNativeCommand(int code, int id) {
  switch (code) {
    case CBN_DROPDOWN: nyChoiceDropDownOpen = 1; return 0;
    case CBN_CLOSEUP: nyChoiceDropDownOpen = 0; return 0;
    case CBN_SELENDOK: {
      nyWindow *p = (nyWindow *)GetParent();
      // Outside the main eventspace, or without a parent window to post to, the command is
      // processed at once, inside the native notification.
      if (in_main_eventspace() && p && p->GetHWND()) {
        // Handled when it comes back through the message loop, marked so
        // that it is not posted again.
        ::PostMessageA(p->GetHWND(), WM_COMMAND, MAKEWPARAM(id & 0xFFFF, nyCHOICE_REPOSTED_SELECTION),
                       (LPARAM)control_handle);
        return 1;
      }
      ProcessCommand(new nyCommandEvent(nyEVENT_CHOICE));
      return 1;
    }
    case nyCHOICE_REPOSTED_SELECTION: ProcessCommand(new nyCommandEvent(nyEVENT_CHOICE)); return 1;
    default: return 0;
  }
}

void nyChoice::SetSize(int x, int y, int width, int height, int flags) {
  if (!control_handle) return;
  nyKeepItemGeometry(this, &x, &y, &width, &height, flags);
  const TextMeasure c = nyMeasureText(control_handle, control_font, nullptr);
  // Remembered because width is overwritten below: a given width covers label and control
  // together, while a computed one is for the control alone and must not be reduced by a label on
  // the left.
  const bool width_given = width >= 1;
  if (!width_given) {
    int widest = 0;
    for (int i = 0; i < string_count; i++) {
      char *text = nyWholeText(control_handle, CB_GETLBTEXTLEN, CB_GETLBTEXT, i);
      const int w = text ? nyMeasureText(control_handle, control_font, text).width : 0;
      if (w > widest) widest = w;
    }
    // Room for the widest string plus five average characters: a widest string of 90 with a
    // character width of 8 gives 130.
    width = string_count ? widest + 5 * c.char_width : 100;
  }
  // The caller's height is not used. A combo box's height includes its dropped list, so it is
  // derived from the string count, held between 4 and 10 rows, plus one, at one and a half
  // character heights each. With a character height of 16, 2 strings give 5 * 16 * 1.5 = 120 and
  // 25 strings give 264.
  const long shown = string_count < 4 ? 4 : string_count > 10 ? 10 : string_count;
  height = (int)((shown + 1) * c.char_height * 1.5);
  int cx = x, cy = y;
  if (label_window) {
    const TextMeasure l = label_measure(this, false);
    // Position 1 puts the label to the left, any other value above. With a label width of 40 and a
    // character width of 8, the control starts at x + 44 and a given width of 200 leaves it 156.
    if (label_position == 1) {
      nyPlaceWindow(label_window, x, y + 4, l.width + l.char_width / 2, l.height);
      cx = x + l.width + l.char_width / 2;
      if (width_given) width -= l.width + l.char_width / 2;
    } else {
      nyPlaceWindow(label_window, x, y, l.width, l.height);
      cy = y + l.height + 3;
      height -= l.height + 3;
    }
  }
  if (height <= 0) height = (int)(c.char_height * 1.5);
  if (width <= 0) width = 100;
  nyPlaceWindow(control_handle, cx, cy, width, height);
  // Reports the control's own size, after the label's share has been taken off.
  OnSize(width, height);
}

void nyChoice::GetSize(int *width, int *height) {
  const RECT r = item_union(this);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

void nyChoice::GetPosition(int *x, int *y) {
  const RECT r = item_union(this);
  *x = r.left;
  *y = r.top;
}

int nyChoice::Show(int show) {
  const int answer = nyItem::Show(show);
  nyShowCompanions(&label_window, 1, show);
  return answer;
}

void nyChoice::OnGrayChange(int grayed) { nyEnableCompanions(&label_window, 1, !grayed && !IsDisabled()); }
void nyChoice::SetLabel(const char *text) { nySetLabelWindowText(this, label_window, text); }
char *nyChoice::GetLabel() { return nyLabelWindowText(label_window); }

// ---- list box ----

nyListBox::nyListBox(nyWindow *parent, nyCommandProc callback, const char *label, int kind_arg, int x, int y, int width,
                     int height, int count, const char *const *strings, long style_word, const char *name)
    : nyListBoxBase(parent, kind_arg & 3), kind(kind_arg & 3), style(style_word), client_data(nullptr),
      selection_buffer(nullptr) {
  if (name) SetName(name);
  // LBS_NOTIFY is what makes the list send the selection and double-click notifications that
  // OnNativeCommand waits for. LBS_SORT must stay out: sorted insertion would break the match
  // between string positions and client_data slots.
  DWORD native = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY;
  if (kind == 1)
    native |= LBS_EXTENDEDSEL;
  else if (kind == 2)
    native |= LBS_MULTIPLESEL;
  // The scroll bar bit is accepted in the kind argument as well as in the style, and the mask of 3
  // keeps it out of kind: an argument of 9 means kind 1 with a scroll bar that is disabled, not
  // hidden, when everything fits.
  if ((kind_arg | style) & nyLIST_BOX_ALWAYS_VSCROLL) native |= LBS_DISABLENOSCROLL;
  if (style & nyLIST_BOX_HSCROLL) native |= WS_HSCROLL;
  if (!CreateControl("nyLISTBOX", "", x, y, 0, 0, native)) return;
  label_window = nyMakeLabelWindow(this, label, style);
  if (count < 0 || !strings) count = 0;
  if (count) client_data = (void **)GC_alloc(count * sizeof(void *));
  // Without slots no strings are added, so a string never exists without its client_data entry.
  if (count && !client_data) count = 0;
  for (int i = 0; i < count; i++)
    ::SendMessageA(control_handle, LB_ADDSTRING, 0, (LPARAM)(strings[i] ? strings[i] : ""));
  if (kind_arg == 0 && count) ::SendMessageA(control_handle, LB_SETCURSEL, 0, 0);
  ::ShowWindow(control_handle, SW_SHOW);
  string_count = count;
  nySendControlFont(control_handle, control_font);
  SetSize(-1, -1, width, height, 3);
  SetCallback(callback);
  if ((style & kFixedLengthLabel) && label) SetLabel(label);
}

nyListBox::~nyListBox() {
  being_destroyed = 1;
  nyDestroyLabelWindow(&label_window);
  // The arrays are collector memory: dropping the pointers is enough, and nothing is freed by
  // hand.
  client_data = nullptr;
  selection_buffer = nullptr;
}

void nyListBox::Append(const char *text, void *client_value) {
  if (!control_handle) return;
  // The larger array is made before the list is touched, so a failed allocation leaves strings,
  // slots and count as they were. Each call copies the existing slots, which makes long runs of
  // Append costlier than one Set.
  void **grown = (void **)GC_alloc((string_count + 1) * sizeof(void *));
  if (!grown) return;
  if (client_data) memcpy(grown, client_data, string_count * sizeof(void *));
  grown[string_count] = client_value;
  ::SendMessageA(control_handle, LB_ADDSTRING, 0, (LPARAM)(text ? text : ""));
  client_data = grown;
  string_count++;
  WidenExtent(text ? text : "");
}

void nyListBox::Set(int count, const char *const *strings) {
  // Clearing comes first, so a count of zero or a null array simply empties the list. Client
  // values of the former strings are dropped too.
  Clear();
  if (!control_handle || count <= 0 || !strings) return;
  ::ShowWindow(control_handle, SW_HIDE);
  void **values = (void **)GC_alloc(count * sizeof(void *));
  if (values) {
    for (int i = 0; i < count; i++)
      ::SendMessageA(control_handle, LB_ADDSTRING, 0, (LPARAM)(strings[i] ? strings[i] : ""));
    client_data = values;
    string_count = count;
  }
  // Needs the new string_count, since it walks that many strings.
  RecomputeExtent();
  ::ShowWindow(control_handle, SW_SHOW);
}

void nyListBox::Clear() {
  ::SendMessageA(control_handle, LB_RESETCONTENT, 0, 0);
  string_count = 0;
  client_data = nullptr;
  if (style & nyLIST_BOX_HSCROLL) ::SendMessageA(control_handle, LB_SETHORIZONTALEXTENT, 0, 0);
}

int nyListBox::FindString(const char *text) {
  return (int)::SendMessageA(control_handle, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(text ? text : ""));
}

void nyListBox::SetSelection(int position, int select, int exclusive) {
  // Also keeps -1 away from LB_SETSEL, which would take it to mean every string.
  if (!Valid(position)) return;
  if (kind == 0) {
    // LB_SETCURSEL -1 clears whichever string is selected: deselecting a
    // string that is not the selection must leave the selection alone.
    if (select)
      ::SendMessageA(control_handle, LB_SETCURSEL, position, 0);
    else if (::SendMessageA(control_handle, LB_GETCURSEL, 0, 0) == position)
      ::SendMessageA(control_handle, LB_SETCURSEL, (WPARAM)-1, 0);
    return;
  }
  // Multiple-selection kinds only: exclusive drops the present selection first, otherwise the
  // string is added to it or removed from it. These messages send no selection notification, so no
  // command event follows from a call here.
  if (exclusive) ::SendMessageA(control_handle, LB_SELITEMRANGE, FALSE, MAKELPARAM(0, string_count));
  ::SendMessageA(control_handle, LB_SETSEL, select ? TRUE : FALSE, position);
}

int nyListBox::Selected(int position) {
  // LB_GETSEL answers -1 on an error, so only a positive answer counts as selected.
  return Valid(position) ? ::SendMessageA(control_handle, LB_GETSEL, position, 0) > 0 : 0;
}

// Returns the number of selected positions. Callers must test it before using *out, which is left
// unwritten when nothing is selected.
int nyListBox::GetSelections(int **out) {
  if (!control_handle) return 0;
  // LB_GETSELCOUNT and LB_GETSELITEMS fail on a single-selection list, so kind 0 is answered
  // through LB_GETCURSEL below.
  if (kind != 0) {
    const int count = (int)::SendMessageA(control_handle, LB_GETSELCOUNT, 0, 0);
    if (count <= 0) return 0;
    int *buffer = (int *)GC_alloc_ptrfree(count * sizeof(int));
    if (!buffer) return 0;
    const int got = (int)::SendMessageA(control_handle, LB_GETSELITEMS, count, (LPARAM)buffer);
    // Holding the array in the item keeps it reachable for the collector until the next successful
    // call replaces it.
    selection_buffer = buffer;
    *out = buffer;
    return got < 0 ? 0 : got;
  }
  const int current = (int)::SendMessageA(control_handle, LB_GETCURSEL, 0, 0);
  if (current < 0) return 0;
  int *buffer = (int *)GC_alloc_ptrfree(sizeof(int));
  if (!buffer) return 0;
  buffer[0] = current;
  selection_buffer = buffer;
  *out = buffer;
  return 1;
}

int nyListBox::GetSelection() {
  int *selections = nullptr;
  return GetSelections(&selections) > 0 ? selections[0] : -1;
}

char *nyListBox::GetString(int position) {
  if (!Valid(position)) return nullptr;
  char *text = nyWholeText(control_handle, LB_GETTEXTLEN, LB_GETTEXT, position);
  return text ? nyCopyString(text) : nullptr;
}

void nyListBox::SetString(int position, const char *text) {
  if (!Valid(position)) return;
  // A list box cannot replace a string in place: the new one is inserted before the old, which is
  // then deleted one position further on. For position 2 the old string moves to 3 and goes from
  // there. The selected state belongs to the old string, so it is read first and restored at the
  // end, without disturbing other selections.
  const bool was_selected = Selected(position);
  void *value = client_data[position];
  ::SendMessageA(control_handle, LB_INSERTSTRING, position, (LPARAM)(text ? text : ""));
  ::SendMessageA(control_handle, LB_DELETESTRING, position + 1, 0);
  if (value) client_data[position] = value;
  if (was_selected) SetSelection(position, 1, 0);
}

void nyListBox::Delete(int position) {
  if (!Valid(position)) return;
  ::SendMessageA(control_handle, LB_DELETESTRING, position, 0);
  // Closes the gap in the slots as the list did with its strings. Deleting position 1 of 5 moves
  // three slots down, and slot 4 is then cleared so that it keeps no stale value alive.
  if (client_data)
    memmove(client_data + position, client_data + position + 1, (string_count - position - 1) * sizeof(void *));
  string_count--;
  if (client_data) client_data[string_count] = nullptr;
  // The deleted string may have been the widest, so the extent has to be measured afresh.
  RecomputeExtent();
}

void *nyListBox::GetClientData(int position) {
  return Valid(position) && client_data ? client_data[position] : nullptr;
}

void nyListBox::SetClientData(int position, void *value) {
  if (Valid(position) && client_data) client_data[position] = value;
}

void nyListBox::SetFirstItem(int position) { ::SendMessageA(control_handle, LB_SETTOPINDEX, position, 0); }

// Returns the position found, or -1 with the scroll position unchanged.
int nyListBox::SetFirstItem(const char *text) {
  const int position = FindString(text);
  if (position >= 0) SetFirstItem(position);
  return position;
}

int nyListBox::GetFirstItem() { return (int)::SendMessageA(control_handle, LB_GETTOPINDEX, 0, 0); }

int nyListBox::NumberOfVisibleItems() {
  if (!control_handle) return 1;
  RECT r;
  ::GetClientRect(control_handle, &r);
  const int item_height = (int)::SendMessageA(control_handle, LB_GETITEMHEIGHT, 0, 0);
  // Counts whole rows only: a client height of 100 with rows of 16 gives 6. The answer is at least
  // 1, even for a list too low to show a full row.
  const int n = item_height > 0 ? (r.bottom - r.top) / item_height : 1;
  return n < 1 ? 1 : n;
}

char *nyListBox::GetStringSelection() {
  const int selection = GetSelection();
  return selection < 0 ? nullptr : GetString(selection);
}

int nyListBox::SetStringSelection(const char *text) {
  const int position = FindString(text);
  if (position < 0) return 0;
  SetSelection(position, 1, 1);
  return 1;
}

int nyListBox::OnNativeCommand(int code, int) {
  if (code != LBN_SELCHANGE && code != LBN_DBLCLK) return 0;
  ProcessCommand(new nyCommandEvent(code == LBN_SELCHANGE ? nyEVENT_LIST_BOX : nyEVENT_LIST_BOX_DCLICK));
  return 1;
}

// Text width plus one average character, in the list's own window context.
static int extent_of(HWND list, const char *text) {
  HDC dc = ::GetWindowDC(list);
  SIZE s = {0, 0};
  ::GetTextExtentPoint32A(dc, text, (int)strlen(text), &s);
  TEXTMETRICA tm;
  ::GetTextMetricsA(dc, &tm);
  ::ReleaseDC(list, dc);
  return s.cx + tm.tmAveCharWidth;
}

// Only ever raises the extent, so an appended string needs just its own measurement. Removing
// strings calls for RecomputeExtent.
void nyListBox::WidenExtent(const char *text) {
  if (!(style & nyLIST_BOX_HSCROLL) || !control_handle) return;
  const int wanted = extent_of(control_handle, text);
  if (::SendMessageA(control_handle, LB_GETHORIZONTALEXTENT, 0, 0) < wanted)
    ::SendMessageA(control_handle, LB_SETHORIZONTALEXTENT, wanted > 0xFFFF ? 0xFFFF : wanted, 0);
}

void nyListBox::RecomputeExtent() {
  if (!(style & nyLIST_BOX_HSCROLL) || !control_handle) return;
  int widest = 0;
  for (int i = 0; i < string_count; i++) {
    char *text = nyWholeText(control_handle, LB_GETTEXTLEN, LB_GETTEXT, i);
    const int w = text ? extent_of(control_handle, text) : 0;
    if (w > widest) widest = w;
  }
  ::SendMessageA(control_handle, LB_SETHORIZONTALEXTENT, widest > 0xFFFF ? 0xFFFF : widest, 0);
}

// The given size covers label and list together. With a label above of height 16, a height of 100
// leaves the list 81, starting at y + 19.
void nyListBox::SetSize(int x, int y, int width, int height, int flags) {
  if (!control_handle) return;
  nyKeepItemGeometry(this, &x, &y, &width, &height, flags);
  if (width < 1) width = 80;
  if (height < 1) height = 80;
  int lx = x, ly = y;
  if (label_window) {
    const TextMeasure l = label_measure(this, true);
    if (label_position == 1) {
      nyPlaceWindow(label_window, x, y, l.width + l.char_width, l.height);
      // One character width pads the label window and a second separates it from the list, so the
      // list loses the label's width plus both.
      lx = x + l.width + 2 * l.char_width;
      width -= l.width + 2 * l.char_width;
    } else {
      nyPlaceWindow(label_window, x, y, l.width, l.height);
      ly = y + l.height + 3;
      height -= l.height + 3;
    }
  }
  // A label can use up the whole given size; the list then falls back to 80 instead of getting a
  // zero or negative size.
  if (height <= 0) height = 80;
  if (width <= 0) width = 80;
  nyPlaceWindow(control_handle, lx, ly, width, height);
  OnSize(width, height);
}

void nyListBox::GetSize(int *width, int *height) {
  const RECT r = item_union(this);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

void nyListBox::GetPosition(int *x, int *y) {
  const RECT r = item_union(this);
  *x = r.left;
  *y = r.top;
}

int nyListBox::Show(int show) {
  const int answer = nyItem::Show(show);
  nyShowCompanions(&label_window, 1, show);
  return answer;
}

// The label is enabled only when the item is neither grayed nor disabled in its own right, so
// ending the gray state does not revive the label of a disabled list.
void nyListBox::OnGrayChange(int grayed) { nyEnableCompanions(&label_window, 1, !grayed && !IsDisabled()); }
void nyListBox::SetLabel(const char *text) { nySetLabelWindowText(this, label_window, text); }
char *nyListBox::GetLabel() { return nyLabelWindowText(label_window); }
