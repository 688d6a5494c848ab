// nyItem: control ids, the control table, subclassing and the input
// filter of every control, labels, and the portable control bases.
#include "toolkit/windows/item.h"

#include "toolkit/draw/int_map.h"
#include "toolkit/draw/system.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/control_internal.h"
#include "toolkit/windows/command_ids.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/window_procs.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window_helpers.h"
#include "toolkit/windows/window_internal.h"

namespace {

// The property of a control window that holds its procedure from before
// the subclassing.
const char kPriorProcProperty[] = "nyPriorProc";

// Armed by a Return that a choice's open list takes; the Return character
// that follows is swallowed.
bool swallow_return;

// Null for a missing or destroyed window and for one that is no panel, so callers can pass a
// parent unchecked.
nyPanel *PanelOf(nyWindowBase *w) {
  return w && w->type_number != -1 && nyIsKindOf(w->type_number, nyTYPE_PANEL) ? (nyPanel *)w : nullptr;
}

// Tests for the exact choice type and asks the native combo box, since no flag for the open list
// is kept here.
int ChoiceListOpen(nyItem *item) {
  return item->type_number == nyTYPE_CHOICE && item->control_handle &&
         ::SendMessageA(item->control_handle, CB_GETDROPPEDSTATE, 0, 0);
}

// A key event for the item; *pass tells whether the control sees the key.
LRESULT KeyEvent(nyItem *item, int code, int force_control, LPARAM lparam, int *pass) {
  POINT at;
  nyKeyEvent *event = nyMakeKeyEvent(code, force_control, lparam, item->control_handle, &at);
  event->x = (float)at.x;
  event->y = (float)at.y;
  // Return belongs to the open list, so no pre-handler sees it and *pass stays set.
  if (code == 13 && ChoiceListOpen(item)) return 0;
  if (nyOfferKey(item, event)) {
    *pass = 0;
    return 0;
  }
  // With Alt down the control does not see the key, even when no pre-handler took it.
  if (event->meta_down) *pass = 0;
  return 0;
}

// 0 marks a message that is no button or motion event, the wheel included; the filter lets it
// through untouched.
int MouseKind(UINT message) {
  switch (message) {
    case WM_MOUSEMOVE: return nyEVENT_MOTION;
    case WM_LBUTTONDOWN: return nyEVENT_LEFT_DOWN;
    case WM_LBUTTONUP: return nyEVENT_LEFT_UP;
    case WM_LBUTTONDBLCLK: return nyEVENT_LEFT_DCLICK;
    case WM_RBUTTONDOWN: return nyEVENT_RIGHT_DOWN;
    case WM_RBUTTONUP: return nyEVENT_RIGHT_UP;
    case WM_RBUTTONDBLCLK: return nyEVENT_RIGHT_DCLICK;
    case WM_MBUTTONDOWN: return nyEVENT_MIDDLE_DOWN;
    case WM_MBUTTONUP: return nyEVENT_MIDDLE_UP;
    case WM_MBUTTONDBLCLK: return nyEVENT_MIDDLE_DCLICK;
    default: return 0;
  }
}

// When neither the item nor an ancestor has a valid cursor, none is set and the control's own
// choice stands.
void ShowNearestCursor(nyWindow *item) {
  if (nyIsBusy()) return;
  for (nyWindowBase *w = item; w; w = w->GetParent()) {
    if (w->cursor && nyCursorIsValid(w->cursor)) {
      ::SetCursor(nyNativeCursorHandle(w->cursor));
      return;
    }
  }
}

}  // namespace

// Decides what the control sees of a message: *pass set lets it through,
// otherwise the answer is the result.
LRESULT nyFilterItemMessage(nyItem *item, UINT message, WPARAM wparam, LPARAM lparam, int *pass) {
  *pass = 1;
  // An item without a parent, or in its destructor, is no longer filtered, so messages sent while
  // the window goes cannot reach its handlers.
  if (!item->GetParent() || item->being_destroyed) return 0;
  switch (message) {
    case WM_SETFOCUS:
      // Recorded before OnSetFocus runs, so the handler already finds this item as the focused
      // child.
      if (nyWindow *top = item->GetTopLevel()) top->focus_child = item;
      item->OnSetFocus();
      return 0;
    case WM_KILLFOCUS: item->OnKillFocus(); return 0;
    case WM_PAINT:
      // If the label is painted here, the control's own painting is withheld, as it would draw
      // over it.
      if (item->type_number == nyTYPE_MESSAGE && nyPaintStaticText(item->control_handle)) *pass = 0;
      return 0;
    // A static control may answer that it is transparent, and the mouse messages would then go to
    // the window behind it. Answering HTCLIENT brings them to the message item.
    case WM_NCHITTEST:
      if (item->type_number != nyTYPE_MESSAGE) return 0;
      *pass = 0;
      return HTCLIENT;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // Alt alone and F4 with Alt go straight to the control, so the system's menu key and Alt+F4
      // keep working.
      if (message == WM_SYSKEYDOWN && (wparam == VK_MENU || wparam == VK_F4)) return 0;
      switch (wparam) {
        case VK_RETURN:
          if (ChoiceListOpen(item)) {
            // The list takes this key-down to close, so by the time the Return character arrives
            // it may be shut; the flag tells the WM_CHAR case to drop that character.
            swallow_return = true;
            return 0;
          }
          [[fallthrough]];
        case VK_TAB:
        case VK_ESCAPE:
        case VK_SPACE:
        // These key-downs are neither reported nor shown to the control; for a key such as Return
        // or Tab the key event is made from the character message that follows.
        case VK_DELETE: *pass = 0; return 0;
      }
      int code = nyMapVirtualKey((int)wparam);
      // Letters and digits have no toolkit code here: the control gets the key-down, and the event
      // is made at WM_CHAR.
      if (!code) return 0;
      return KeyEvent(item, code, 0, lparam, pass);
    }
    case WM_SYSCHAR:
    case WM_CHAR: {
      if (message == WM_SYSCHAR && wparam == kAltCharacter) return 0;
      int code = (int)wparam, force_control = 0;
      if (code == 13 && swallow_return) {
        swallow_return = false;
        *pass = 0;
        return 0;
      }
      if (code >= 1 && code <= 26 && code != 8 && code != 9 && code != 13) {
        // Same rule as in nyNativeWindow::OnChar: Control+C arrives as 3 and is reported as 99,
        // 'c', with control set.
        code += 96;
        force_control = 1;
      }
      return KeyEvent(item, code, force_control, lparam, pass);
    }
  }
  int kind = MouseKind(message);
  if (!kind) return 0;
  if (message == WM_MOUSEMOVE) ShowNearestCursor(item);
  nyMouseEvent *event = new nyMouseEvent(kind);
  // Signed: a drag can go left of or above the control.
  event->x = (float)(short)LOWORD(lparam);
  event->y = (float)(short)HIWORD(lparam);
  event->shift_down = (wparam & MK_SHIFT) != 0;
  event->control_down = (wparam & MK_CONTROL) != 0;
  event->left_down = (wparam & MK_LBUTTON) != 0;
  event->middle_down = (wparam & MK_MBUTTON) != 0;
  event->right_down = (wparam & MK_RBUTTON) != 0;
  event->SetTimeStamp(last_message_time);
  // Enter and leave events go out before the event itself, so a window hears that it was entered
  // before it hears of a motion in it.
  nyTrackCrossing(item, (int)event->x, (int)event->y, (UINT)wparam);
  if (item->type_number == -1 || !item->control_handle) {
    *pass = 0;  // an enter or leave handler destroyed it
    return 0;
  }
  // An item's mouse events go just to the pre-handlers; the control's own procedure does the rest
  // unless one of them consumes the event.
  if (nyOfferMouse(item, event)) *pass = 0;
  return 0;
}

nyItem *nyFindItem(HWND control) { return control ? (nyItem *)nyControlTable()->Get((unsigned long)control) : nullptr; }

LRESULT CALLBACK nySubclassedGenericControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  nyOsCallback callback;
  // Read from the window and not from the item, so a control whose item has gone still finds its
  // old procedure. It is fetched before the filter runs, as a handler may remove the property.
  WNDPROC prior = (WNDPROC)::GetPropA(hwnd, kPriorProcProperty);
  // Claims Tab, Return, Escape and the arrows from the dialog manager, so they reach the filter as
  // ordinary key messages.
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_NCDESTROY) {
    // The control goes: it leaves the table and gets its procedure back.
    if (nyItem *item = nyFindItem(hwnd)) {
      // Unsubclass finds the table entry through control_handle, so the handle is cleared after it
      // and not before.
      item->Unsubclass();
      if (item->control_handle == hwnd) item->control_handle = nullptr;
    }
    ::RemovePropA(hwnd, kPriorProcProperty);
    // Repeated here for a control that has no item any more; the old procedure then gets the last
    // message itself, so it can release what it holds.
    if (prior) ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, (LONG_PTR)prior);
    return prior ? ::CallWindowProcA(prior, hwnd, message, wparam, lparam)
                 : ::DefWindowProcA(hwnd, message, wparam, lparam);
  }
  if (!prior) return ::DefWindowProcA(hwnd, message, wparam, lparam);
  nyItem *item = nyFindItem(hwnd);
  int pass = 1;
  LRESULT answer = 0;
  if (item) answer = nyFilterItemMessage(item, message, wparam, lparam, &pass);
  // A handler may have destroyed the control.
  if (!pass || !::IsWindow(hwnd)) return answer;
  return ::CallWindowProcA(prior, hwnd, message, wparam, lparam);
}

nyItemBase::nyItemBase(nyWindowBase *parent) {
  type_number = nyTYPE_ITEM;
  control_font = label_font = nullptr;
  settings[0] = settings[1] = settings[2] = 0;
  label_position = 1;
  // A destroyed parent is not linked.
  if (parent && parent->type_number != -1) SetParent(parent);
  // Fonts, settings and label position are copied from the panel, so later changes to the panel
  // leave existing items alone.
  if (nyPanel *panel = PanelOf(parent)) {
    control_font = panel->control_font;
    label_font = panel->label_font;
    for (int i = 0; i < 3; i++) settings[i] = panel->settings[i];
    label_position = panel->label_position;
  }
}

nyItemBase::~nyItemBase() {
  // Otherwise the panel would keep a pointer to a destroyed item as its default.
  if (nyPanel *panel = PanelOf(parent))
    if (panel->default_item == this) panel->default_item = nullptr;
}

void nyItemBase::Centre(int flags) {
  nyWindowBase *p = GetParent();
  if (!p) return;
  int pw, ph, w, h, x, y;
  p->GetClientSize(&pw, &ph);
  GetSize(&w, &h);
  GetPosition(&x, &y);
  // Bit 1 centres across and bit 2 down; the other coordinate is kept. An item 50 wide in a client
  // area of 200 goes to 75, and one wider than its parent gets a negative position.
  if (flags & 1) x = (pw - w) / 2;
  if (flags & 2) y = (ph - h) / 2;
  SetSize(x, y, w, h, 3);
}

long nyItemBase::ProcessCommand(nyEvent *event) { return callback ? callback(this, event) : 0; }

nyItem::nyItem(nyWindowBase *parent) : nyItemBase(parent) {
  sub_ids = nullptr;
  prior_proc = nullptr;
  label_window = nullptr;
  being_destroyed = 0;
  window_kind = nyWINDOW_KIND_CONTROL;
}

nyItem::~nyItem() {
  // Set first, so the filter ignores messages that arrive during the rest of the destruction.
  being_destroyed = 1;
  // The id is given back just when the table still names this item; another item may hold that
  // number by now.
  if (control_id && nyControlIdTable()->Get(control_id) == this) nyReleaseCommandId(nyControlIdTable(), control_id);
  control_id = 0;
  // The ids of a radio box's buttons go with it.
  if (nyIntMap *ids = sub_ids) {
    for (int i = 0; i < ids->Size(); i++) {
      nyIntMap::Slot &slot = ids->slots[i];
      // Empty slots and ids that now belong to another item are skipped.
      if (slot.key && slot.value && nyControlIdTable()->Get(slot.key) == this)
        nyReleaseCommandId(nyControlIdTable(), (int)slot.key);
    }
  }
  sub_ids = nullptr;
  Unsubclass();
  if (nyPanel *panel = PanelOf(parent)) panel->RemoveChild(this);
}

bool nyItem::CreateControl(const char *class_name, const char *label, int x, int y, int width, int height,
                           DWORD native_style, DWORD extended_style) {
  nyWindow *p = (nyWindow *)parent;
  // The native control needs a living parent with a window, so nothing is created without one.
  if (!p || p->type_number == -1 || !p->GetHWND()) return false;
  nyPanel *panel = PanelOf(p);
  p->AddChild(this);
  // The panel may replace the requested position, so the limits that follow are applied to its
  // answer.
  if (panel) panel->GetValidPosition(&x, &y);
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // The id is taken before the window exists because a child window receives it as its menu
  // argument at creation.
  int id = nyNewCommandId(nyControlIdTable(), this);
  HWND h = ::CreateWindowExA(extended_style, class_name, label, native_style | WS_CHILD | WS_CLIPSIBLINGS, x, y, width,
                             height, p->GetHWND(), (HMENU)(INT_PTR)id, nyInstance, nullptr);
  if (!h) {
    // control_id has not been set yet, so the destructor will not release the same id again.
    nyReleaseCommandId(nyControlIdTable(), id);
    return false;
  }
  control_id = id;
  control_handle = h;
  // Sent before the subclassing, so the font goes to the control's own procedure without passing
  // the filter; creation messages bypass it in the same way.
  if (nyDefaultControlFont) ::SendMessageA(h, WM_SETFONT, (WPARAM)nyDefaultControlFont, 0);
  Subclass(h);
  if (panel) panel->SetLastItem(this);
  return true;
}

void nyItem::Subclass(HWND control) {
  // A second subclassing would record our own procedure as the prior one, and it would then call
  // itself without end.
  if (!control || prior_proc) return;
  nyControlTable()->Put((unsigned long)control, this);
  // The property is set before the procedure is exchanged, since the new procedure looks there for
  // the old one from its first message on.
  prior_proc = (WNDPROC)::GetWindowLongPtrA(control, GWLP_WNDPROC);
  ::SetPropA(control, kPriorProcProperty, (HANDLE)prior_proc);
  ::SetWindowLongPtrA(control, GWLP_WNDPROC, (LONG_PTR)nySubclassedGenericControlProc);
}

// Can be called repeatedly: both the destructor and WM_NCDESTROY use it.
void nyItem::Unsubclass() {
  HWND h = control_handle;
  if (h && nyControlTable()->Get((unsigned long)h) == this) nyControlTable()->Delete((unsigned long)h);
  // The procedure is restored just while ours is the outermost. If another one has been put on
  // top, the property stays, so our procedure can still pass messages on.
  if (h && prior_proc && ::IsWindow(h) &&
      (WNDPROC)::GetWindowLongPtrA(h, GWLP_WNDPROC) == nySubclassedGenericControlProc) {
    ::SetWindowLongPtrA(h, GWLP_WNDPROC, (LONG_PTR)prior_proc);
    ::RemovePropA(h, kPriorProcProperty);
  }
  // Cleared in either case, which also allows a new Subclass.
  prior_proc = nullptr;
}

void nyItem::GetPosition(int *x, int *y) {
  RECT r = {0, 0, 0, 0};
  if (control_handle) ::GetWindowRect(control_handle, &r);
  POINT pt = {r.left, r.top};
  nyWindow *p = (nyWindow *)GetParent();
  // Turns the screen corner into the parent's client coordinates, the ones CreateControl takes.
  // Without a control the result is (0, 0).
  if (control_handle && p && p->GetHWND()) ::ScreenToClient(p->GetHWND(), &pt);
  *x = pt.x;
  *y = pt.y;
}

int nyItem::Show(int show) { return nyWindow::Show(show); }

int nyItem::GetCharWidth() {
  int width, height;
  nyGetCharSize(control_handle, &width, &height, nullptr);
  return width;
}

int nyItem::GetCharHeight() {
  if (!control_handle) return 0;
  HDC dc = ::GetDC(control_handle);
  TEXTMETRIC tm;
  ::GetTextMetrics(dc, &tm);
  ::ReleaseDC(control_handle, dc);
  return tm.tmHeight;
}

char *nyItem::GetLabel() { return nyReadWindowText(control_handle); }
void nyItem::SetLabel(const char *text) { nyWriteWindowText(control_handle, text); }

nyButtonBase::nyButtonBase(nyWindowBase *p) : nyItem(p) {
  // Replaces the item type set by nyItemBase. The filter compares type numbers for equality, so
  // the value set in these constructors decides the special handling of messages and choices.
  type_number = nyTYPE_BUTTON;
  // Overrides the label position just copied from the panel.
  label_position = 1;
}
nyCheckBoxBase::nyCheckBoxBase(nyWindowBase *p) : nyItem(p) { type_number = nyTYPE_CHECK_BOX; }
nyMessageBase::nyMessageBase(nyWindowBase *p) : nyItem(p) { type_number = nyTYPE_MESSAGE; }
nySliderBase::nySliderBase(nyWindowBase *p) : nyItem(p) { type_number = nyTYPE_SLIDER; }
nyGaugeBase::nyGaugeBase(nyWindowBase *p) : nyItem(p) {
  type_number = nyTYPE_GAUGE;
  label_position = 1;
}
nyChoiceBase::nyChoiceBase(nyWindowBase *p, int count) : nyItem(p), string_count(count) { type_number = nyTYPE_CHOICE; }
// Starts without a selection, for which -1 stands, because 0 is a valid index.
nyListBoxBase::nyListBoxBase(nyWindowBase *p, int mode)
    : nyItem(p), selection(-1), strings(nullptr), selection_mode(mode), string_count(0) {
  type_number = nyTYPE_LIST_BOX;
}
nyRadioBoxBase::nyRadioBoxBase(nyWindowBase *p) : nyItem(p), selection(-1), button_count(0) {
  type_number = nyTYPE_RADIO_BOX;
}
