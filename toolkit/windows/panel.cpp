// nyPanel: flow placement of items and child panels, fitting, fonts and
// settings handed to children, and the default item.
#include "toolkit/windows/panel.h"

#include "gc.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/item.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window_helpers.h"

// Spacings, gaps and margins of a fresh layout; the cursor starts at
// kCursorStart until the first child fixes the margins.
static const int kSpacing = 8;
static const int kCursorStart = 4;

// Both item fields are weak. They are registered with the collector as disappearing links, so code
// that reads them has to test for null first.
nyPanelBase::nyPanelBase() {
  type_number = nyTYPE_PANEL;
  has_border = 0;
  default_item = nullptr;
  last_item = nullptr;
  label_font = control_font = nullptr;
  settings[0] = settings[1] = settings[2] = 0;
  paint_record = nullptr;
  GC_general_register_disappearing_link((void **)&default_item, nullptr);
  GC_general_register_disappearing_link((void **)&last_item, nullptr);
  ResetLayout();
}

// Clearing has_items makes the next AddChild take the margins and the cursor from the spacings in
// force at that time.
void nyPanelBase::ResetLayout() {
  newline_pending = 0;
  label_position = 1;
  horizontal_spacing = vertical_spacing = kSpacing;
  item_gap = line_gap = kSpacing;
  left_margin = top_margin = kSpacing;
  has_items = 0;
  cursor_x = cursor_y = kCursorStart;
  max_x = max_y = 0;
  row_height = 0;
  last_item = nullptr;
}

nyPanel::nyPanel() {}

// Both fields share one font object, and both are null when there is no font list.
void nyPanel::UseDefaultFonts() {
  nyFont *f = nyStock.font_list ? nyStock.font_list->FindOrCreateFont(8, 77, 90, 90, 0) : nullptr;
  label_font = control_font = f;
}

nyPanel::nyPanel(nyWindow *parent, int x, int y, int width, int height, long a_style, const char *a_name) {
  SetName(a_name);
  has_border = (a_style & nyPANEL_BORDER) != 0;
  style = a_style;
  window_kind = nyWINDOW_KIND_WRAPPED;
  // Name, border and style are already set here, but nothing has been attached to the parent yet.
  if (!parent || !parent->GetNativeWindow()) return;
  nyPanel *outer = nyIsKindOf(parent->type_number, nyTYPE_PANEL) ? (nyPanel *)parent : nullptr;
  if (outer) {
    // AddChild has to come before GetValidPosition. It accounts for the previous child and, for a
    // first child, moves the cursor from 4 to the spacing, so a position of (-1, -1) becomes (8,
    // 8) with the default spacing.
    outer->AddChild(this);
    outer->GetValidPosition(&x, &y);
    label_font = outer->label_font;
    control_font = outer->control_font;
    for (int i = 0; i < 3; i++) settings[i] = outer->settings[i];
  } else {
    UseDefaultFonts();
  }
  DWORD extended = (a_style & nyPANEL_STATIC_EDGE) ? WS_EX_STATICEDGE : 0;
  new nyNativePanelWindow(parent->GetNativeWindow(), this, x, y, width, height, extended);
  if (!outer) parent->AddChild(this);
  SetParent(parent);
  MakeDC();
  // Only the pointer is recorded. The panel's size is read when the outer panel next accounts for
  // it, so a resize before then still counts.
  if (outer) outer->SetLastItem(this);
}

nyPanel::~nyPanel() { default_item = last_item = nullptr; }

// The type test guards the cast: a default item that is null or not an item is ignored.
void nyPanel::OnHook20(long) {
  nyWindow *item = default_item;
  if (!item || !nyIsKindOf(item->type_number, nyTYPE_ITEM)) return;
  ((nyItemBase *)item)->Command(new nyCommandEvent(nyEVENT_BUTTON));
}

void nyPanel::SetSize(int x, int y, int width, int height, int) {
  HWND h = GetHWND();
  if (h) {
    nyKeepCurrentGeometry(this, &x, &y, &width, &height);
    ::MoveWindow(h, x, y, width, height, TRUE);
  }
  OnSize(width, height);
}

// The left and top margins are repeated at the right and bottom. One child at (8, 8) of 100 by 20
// gives max 108 and 28, so the client area becomes 116 by 36.
void nyPanel::Fit() {
  AccountForLastItem();
  SetClientSize(max_x + left_margin, max_y + top_margin);
}

// Bit 1 centres horizontally and bit 2 vertically, so 3 does both. A parent 400 wide and a panel
// 100 wide give x = 150.
void nyPanel::Centre(int direction) {
  nyWindowBase *p = GetParent();
  if (!p) return;
  int pw, ph, w, h;
  p->GetClientSize(&pw, &ph);
  GetSize(&w, &h);
  int x = (direction & 1) ? (pw - w) / 2 : -1;
  int y = (direction & 2) ? (ph - h) / 2 : -1;
  SetSize(x, y, -1, -1, 3);
}

// The first child fixes the margins, so later spacing changes leave them alone. The last item must
// be accounted for before the gaps are reset, because it still uses the gap a NewLine call set;
// the reset makes that gap apply once.
void nyPanel::AddChild(nyWindowBase *child) {
  if (!has_items) {
    left_margin = horizontal_spacing;
    top_margin = vertical_spacing;
    has_items = 1;
    cursor_x = horizontal_spacing;
    cursor_y = vertical_spacing;
  }
  AccountForLastItem();
  item_gap = horizontal_spacing;
  line_gap = vertical_spacing;
  children->Append(child);
}

// Both pointers are dropped before the base class removes the child, so no later layout step or
// default action reaches it.
void nyPanel::RemoveChild(nyWindowBase *child) {
  if (last_item == child) last_item = nullptr;
  if (default_item == child) default_item = nullptr;
  nyCanvas::RemoveChild(child);
}

// With gaps of 8, an item at (8, 8) of 100 by 20 moves the cursor to (116, 8). A pending new line
// then moves it to (8, 36).
void nyPanel::AccountForLastItem() {
  if (nyWindow *item = last_item) {
    int x, y, w, h;
    item->GetPosition(&x, &y);
    item->GetSize(&w, &h);
    if (x + w > max_x) max_x = x + w;
    if (y + h > max_y) max_y = y + h;
    if (h > row_height) row_height = h;
    cursor_x = x + w + item_gap;
    cursor_y = y;
    last_item = nullptr;
  }
  // This comes after the item so that row_height includes it. A line without items advances by
  // line_gap alone.
  if (newline_pending) {
    cursor_x = left_margin;
    cursor_y += row_height ? row_height + line_gap : line_gap;
    row_height = 0;
    newline_pending = 0;
  }
}

void nyPanel::OnGrayChange(int grayed) {
  for (nyChildNode *node = children->NextNode(nullptr); node; node = node->Next())
    ((nyWindow *)node->Data())->InternalEnable(!grayed, 1);
}

// An index outside 0 to 2 is ignored here and reads as 0 in GetSetting.
void nyPanel::SetSetting(int which, long value) {
  if (which >= 0 && which < 3) settings[which] = value;
}

long nyPanel::GetSetting(int which) { return which >= 0 && which < 3 ? settings[which] : 0; }

// The move itself waits for AccountForLastItem. Calls made before then add up: two with 8 pixels
// give one move with a gap of 16.
void nyPanel::NewLine(int pixels) {
  if (newline_pending)
    line_gap += pixels;
  else
    line_gap = pixels;
  newline_pending = 1;
}

void nyPanel::Tab(int pixels) {
  cursor_x += pixels;
  if (max_x < cursor_x) max_x = cursor_x;
}

void nyPanel::GetCursor(int *x, int *y) {
  AccountForLastItem();
  *x = cursor_x;
  *y = cursor_y;
}

// The current gap changes too, so the new value already applies after the item placed last.
void nyPanel::SetHorizontalSpacing(int value) { horizontal_spacing = item_gap = value; }
void nyPanel::SetVerticalSpacing(int value) { vertical_spacing = line_gap = value; }

// A negative coordinate asks for automatic placement, each axis on its own. The last item must
// already be accounted for, or the cursor is out of date.
void nyPanel::GetValidPosition(int *x, int *y) {
  if (*x < 0) *x = cursor_x;
  if (*y < 0) *y = cursor_y;
}

// The event is changed in place from item to panel coordinates: (3, 4) in an item at (10, 20)
// becomes (13, 24).
void nyPanel::OnItemEvent(nyWindow *item, nyMouseEvent *event) {
  int x, y;
  item->GetPosition(&x, &y);
  event->x += x;
  event->y += y;
  OnPanelEvent(item, event, 0);
}

// The last item and the pending new line are dropped because accounting for either would overwrite
// the position set here.
void nyPanel::SetItemCursor(int x, int y) {
  cursor_x = x;
  cursor_y = y;
  last_item = nullptr;
  newline_pending = 0;
}

// Counts from 0 in list order; an index that is negative or past the end gives null.
nyWindowBase *nyPanel::GetChild(int index) {
  int i = 0;
  for (nyChildNode *node = children->NextNode(nullptr); node; node = node->Next())
    if (i++ == index) return (nyWindowBase *)node->Data();
  return nullptr;
}

nyNativePanelWindow::nyNativePanelWindow(nyNativeWindow *parent, nyWindow *panel, int x, int y, int width, int height,
                                         DWORD extended_style) {
  Create(parent, kCanvasClass, panel, nullptr, x, y, width, height, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, nullptr,
         extended_style);
}
