// nyMenu and nyMenuBar: entries, command ids, checks, labels and help
// texts, submenus, popup tracking, and bars installed in frames.
#include "toolkit/windows/menu.h"

#include <ctype.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/command_ids.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/toolkit_init.h"
#include "toolkit/windows/window_internal.h"
#include "toolkit/windows/window_procs.h"

namespace {

// Menu texts are read up to this many characters.
const int kMaxMenuText = 127;
// Menus and menu bars have no native window of their own.
const long kMenuWindowKind = 3;

// A null text stays null in the entry, so "no label" remains distinct from an empty one, while a
// real text is copied and the caller may reuse its buffer.
char *CopyOrNull(const char *s) { return s ? nyCopyString(s) : nullptr; }

// Reads into a stack buffer of 128 bytes, the last for the terminator, and answers a fresh copy.
// The buffer starts empty, so a null menu or a failed read gives "" rather than stray bytes.
char *NativeText(HMENU menu, UINT item, UINT flags) {
  char buffer[kMaxMenuText + 1];
  buffer[0] = 0;
  if (menu) ::GetMenuStringA(menu, item, buffer, sizeof buffer, flags);
  return nyCopyString(buffer);
}

// Changes only the text of a native item: its state, command id and
// submenu stay.
void SetNativeText(HMENU menu, UINT position, const char *text) {
  MENUITEMINFOA info;
  memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = (LPSTR)(text ? text : "");
  ::SetMenuItemInfoA(menu, position, TRUE, &info);
}

}  // namespace

nyMenuEntry::nyMenuEntry() {
  id = 0;
  label = help_string = nullptr;
  submenu = nullptr;
  checkable = 0;
  command_id = 0;
}

nyMenuEntry::~nyMenuEntry() {
  // The id goes back to the table here, so deleting an entry is enough to retire its command. Zero
  // means that none was taken. The submenu is not deleted here: ~nyMenu deletes it, and
  // DeleteEntry hands it back.
  if (command_id) nyReleaseCommandId(nyMenuIdTable(), command_id);
  command_id = 0;
}

nyMenuBase::nyMenuBase() : nyItem(nullptr) {
  type_number = nyTYPE_MENU;
  window_kind = kMenuWindowKind;
  count = 0;
  title = nullptr;
  top_menu = nullptr;
  owner_bar = nullptr;
  entries = new nyList();
  break_next = 0;
  bar_handle = nullptr;
  // The back pointers to the top menu and the bar are registered as disappearing links because
  // they are weak. Code that follows them has to expect null, as Select does with owner_bar.
  GC_general_register_disappearing_link((void **)&top_menu, nullptr);
  GC_general_register_disappearing_link((void **)&owner_bar, nullptr);
}

// The menu starts as a free-standing popup that owns its native handle and is its own top menu. A
// title takes the first two positions, itself and a separator, so the caller's first entry lands
// at position 2; without a title it lands at 0.
nyMenu::nyMenu(const char *a_title, nyCommandProc a_callback) {
  control_handle = (HWND)::CreatePopupMenu();
  top_menu = this;
  if (a_title) {
    title = nyCopyString(a_title);
    Append(nyMENU_TITLE_ID, a_title, nullptr, 0);
    AppendSeparator();
  }
  SetCallback(a_callback);
}

nyMenu::~nyMenu() {
  // Destroying a native menu also destroys the native submenus inside it. Held submenus have a
  // null control_handle, so deleting them below frees their entries without destroying a handle
  // twice. A menu held by a bar or parent skips this call for the same reason.
  if (control_handle) ::DestroyMenu((HMENU)control_handle);
  control_handle = nullptr;
  bar_handle = nullptr;
  for (nyNode *node = entries->First(); node; node = node->Next()) {
    nyMenuEntry *entry = (nyMenuEntry *)node->Data();
    if (entry->submenu) delete entry->submenu;
    entry->submenu = nullptr;
    delete entry;
  }
  entries->Clear();
  count = 0;
}

// A break applies to one item only: Break sets the flag, and the next appended entry, separator or
// submenu uses it and clears it.
UINT nyMenu::BreakFlag() {
  UINT flag = break_next ? MF_MENUBREAK : 0;
  break_next = 0;
  return flag;
}

// Runs after the native append, so that list order, native order and count stay in step.
void nyMenu::AppendEntry(nyMenuEntry *entry) {
  entries->Append(entry);
  count++;
}

void nyMenu::Append(long id, const char *label, const char *help, int checkable) {
  HMENU native = Native();
  if (!native) return;
  nyMenuEntry *entry = new nyMenuEntry();
  entry->id = id;
  entry->label = CopyOrNull(label);
  entry->help_string = CopyOrNull(help);
  entry->checkable = checkable ? 1 : 0;
  // The id is taken before the native append because the native item must carry it. The title
  // takes none and keeps 0, the value FindCommand skips.
  if (id != nyMENU_TITLE_ID) entry->command_id = (unsigned short)nyNewCommandId(nyMenuIdTable(), this);
  ::AppendMenuA(native, MF_STRING | BreakFlag(), entry->command_id, label ? label : "");
  // AppendEntry has not yet raised count, so count is the position of the item just added: 0 for
  // the title of a new menu.
  if (id == nyMENU_TITLE_ID) ::EnableMenuItem(native, count, MF_BYPOSITION | MF_GRAYED);
  AppendEntry(entry);
}

void nyMenu::AppendSeparator() {
  HMENU native = Native();
  if (!native) return;
  ::AppendMenuA(native, MF_SEPARATOR | BreakFlag(), 0, nullptr);
  nyMenuEntry *entry = new nyMenuEntry();
  entry->id = nyMENU_SEPARATOR_ID;
  AppendEntry(entry);
}

// Hands the submenu's native menu over to this one and answers the new entry count, or 0 when
// refused. A submenu must still own its handle, so one already held by a bar or another menu is
// refused, as is the menu itself.
int nyMenu::Append(long id, const char *label, nyMenu *submenu, const char *help) {
  HMENU native = Native();
  if (!native || !submenu || submenu == this || !submenu->control_handle) return 0;
  submenu->top_menu = top_menu;
  nyMenuEntry *entry = new nyMenuEntry();
  entry->id = id;
  entry->label = CopyOrNull(label);
  entry->help_string = CopyOrNull(help);
  entry->submenu = submenu;
  HMENU handle = (HMENU)submenu->control_handle;
  ::AppendMenuA(native, MF_POPUP | MF_STRING | BreakFlag(), (UINT_PTR)handle, label ? label : "");
  // The handle moves to bar_handle. Native() still finds it, so the submenu can be changed while
  // attached, but its destructor no longer destroys it.
  submenu->bar_handle = handle;
  submenu->control_handle = nullptr;
  AppendEntry(entry);
  return count;
}

// Depth first in native order, with the entry itself tested before its submenu, so the first of
// several equal ids wins. The position counts within the holder and not across the whole tree;
// holder and position are left unset when nothing is found.
nyMenuEntry *nyMenu::FindEntry(long id, nyMenu **holder, int *position) {
  int i = 0;
  for (nyNode *node = entries->First(); node; node = node->Next(), i++) {
    nyMenuEntry *entry = (nyMenuEntry *)node->Data();
    if (entry->id == id) {
      *holder = this;
      *position = i;
      return entry;
    }
    if (entry->submenu)
      if (nyMenuEntry *found = entry->submenu->FindEntry(id, holder, position)) return found;
  }
  return nullptr;
}

nyMenuEntry *nyMenu::FindCommand(int command_id, nyMenu **holder, int *position) {
  // Native command ids are 16 bits wide, and one that arrives sign-extended would not equal the
  // unsigned field: -5536 becomes 60000 here.
  command_id &= 0xffff;
  int i = 0;
  for (nyNode *node = entries->First(); node; node = node->Next(), i++) {
    nyMenuEntry *entry = (nyMenuEntry *)node->Data();
    // Separators, submenu entries and the title all have command id 0, so without the first test
    // an id of 0 would match one of them.
    if (entry->command_id && entry->command_id == command_id) {
      *holder = this;
      *position = i;
      return entry;
    }
    if (entry->submenu)
      if (nyMenuEntry *found = entry->submenu->FindCommand(command_id, holder, position)) return found;
  }
  return nullptr;
}

int nyMenu::MatchesCommandId(int id) {
  nyMenu *holder;
  int position;
  return FindCommand(id, &holder, &position) != nullptr;
}

// The position must be the entry's own place in this menu, since the native item is removed by
// position and the list entry by pointer.
int nyMenu::DeleteEntry(nyMenuEntry *entry, int position) {
  HMENU native = Native();
  if (entry->submenu) {
    nyMenu *sub = entry->submenu;
    // RemoveMenu detaches the submenu and leaves it alive, where DeleteMenu would destroy it. The
    // submenu then gets its handle back and is a free-standing menu again, which can be popped up
    // or appended elsewhere.
    if (native) ::RemoveMenu(native, position, MF_BYPOSITION);
    sub->control_handle = (HWND)sub->bar_handle;
    sub->bar_handle = nullptr;
    sub->top_menu = sub;
    entry->submenu = nullptr;
  } else if (native) {
    ::DeleteMenu(native, position, MF_BYPOSITION);
  }
  entries->DeleteObject(entry);
  delete entry;
  count--;
  return 1;
}

// Looks at this menu's own entries only, unlike Enable or Check, which reach into submenus. It
// returns straight after the deletion because the node it stands on is gone by then.
int nyMenu::Delete(long id) {
  int i = 0;
  for (nyNode *node = entries->First(); node; node = node->Next(), i++)
    if (((nyMenuEntry *)node->Data())->id == id) return DeleteEntry((nyMenuEntry *)node->Data(), i);
  return 0;
}

int nyMenu::DeleteByPosition(int position) {
  if (position < 0 || position >= count) return 0;
  nyNode *node = entries->Nth(position);
  return node ? DeleteEntry((nyMenuEntry *)node->Data(), position) : 0;
}

// Changes to an entry of a submenu go to the submenu's own native menu.
void nyMenu::Enable(long id, int flag) {
  nyMenu *holder;
  int position;
  if (FindEntry(id, &holder, &position) && holder->Native())
    ::EnableMenuItem(holder->Native(), position, MF_BYPOSITION | (flag ? MF_ENABLED : MF_GRAYED));
}

void nyMenu::Check(long id, int flag) {
  nyMenu *holder;
  int position;
  nyMenuEntry *entry = FindEntry(id, &holder, &position);
  // Entries appended as not checkable are left alone, and so are submenu entries and separators,
  // whose checkable stays 0.
  if (entry && entry->checkable && holder->Native())
    ::CheckMenuItem(holder->Native(), position, MF_BYPOSITION | (flag ? MF_CHECKED : MF_UNCHECKED));
}

int nyMenu::IsChecked(long id) {
  nyMenu *holder;
  int position;
  if (!FindEntry(id, &holder, &position) || !holder->Native()) return 0;
  UINT state = ::GetMenuState(holder->Native(), position, MF_BYPOSITION);
  // GetMenuState reports failure as -1, which has every bit set and would otherwise read as
  // checked.
  return state != (UINT)-1 && (state & MF_CHECKED) ? 1 : 0;
}

void nyMenu::SetLabel(long id, const char *label) {
  nyMenu *holder;
  int position;
  nyMenuEntry *entry = FindEntry(id, &holder, &position);
  if (!entry) return;
  entry->label = CopyOrNull(label);
  if (holder->Native()) SetNativeText(holder->Native(), position, label);
}

// Answers a new copy of the native text, not the stored label, so a null label reads back as "".
// Null means that no entry has the id.
char *nyMenu::GetLabel(long id) {
  nyMenu *holder;
  int position;
  if (!FindEntry(id, &holder, &position)) return nullptr;
  return NativeText(holder->Native(), position, MF_BYPOSITION);
}

void nyMenu::SetHelpString(long id, const char *text) {
  nyMenu *holder;
  int position;
  if (nyMenuEntry *entry = FindEntry(id, &holder, &position)) entry->help_string = CopyOrNull(text);
}

char *nyMenu::GetHelpString(long id) {
  nyMenu *holder;
  int position;
  nyMenuEntry *entry = FindEntry(id, &holder, &position);
  return entry ? entry->help_string : nullptr;
}

// A menu without a title gets one in front (title and separator), so
// that no entry of the caller's is overwritten.
void nyMenu::SetTitle(const char *text) {
  // A null title becomes one blank, so the title item always has some text.
  if (!text) text = " ";
  title = nyCopyString(text);
  HMENU native = Native();
  nyNode *first = entries->First();
  if (first && ((nyMenuEntry *)first->Data())->id == nyMENU_TITLE_ID) {
    ((nyMenuEntry *)first->Data())->label = nyCopyString(text);
    if (native) SetNativeText(native, 0, text);
    return;
  }
  if (!native) return;
  nyMenuEntry *title_entry = new nyMenuEntry();
  title_entry->id = nyMENU_TITLE_ID;
  title_entry->label = nyCopyString(text);
  nyMenuEntry *separator = new nyMenuEntry();
  separator->id = nyMENU_SEPARATOR_ID;
  ::InsertMenuA(native, 0, MF_BYPOSITION | MF_STRING | MF_GRAYED, 0, text);
  ::InsertMenuA(native, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  // The separator goes in first and the title in front of it, which gives title at 0 and separator
  // at 1, as in the native menu. The old entries move up by two; no positions are stored, so
  // nothing else needs updating.
  entries->Insert(separator);
  entries->Insert(title_entry);
  count += 2;
}

// Opens the menu by imitating Alt with its mnemonic: for a bar title "&File" the letter is f. It
// does nothing unless the menu's bar is in a frame with a window and the bar title has a character
// after its first ampersand.
void nyMenu::Select() {
  nyMenuBar *bar = owner_bar;
  nyFrame *frame = bar ? bar->frame : nullptr;
  HWND h = frame ? frame->GetHWND() : nullptr;
  if (!h) return;
  for (int i = 0; i < bar->count; i++) {
    if (bar->menus[i] != this) continue;
    const char *amp = bar->titles[i] ? strchr(bar->titles[i], '&') : nullptr;
    if (!amp || !amp[1]) return;
    int c = tolower((unsigned char)amp[1]);
    nyNativeWindow *wrapper = frame->GetNativeWindow();
    // The low byte of VkKeyScanA is the virtual key; the high byte holds the shift state and is
    // masked off. Bit 29 of the last argument, 0x20000000, tells Windows that Alt is down.
    wrapper->DefaultWindowProc(WM_SYSKEYDOWN, ::VkKeyScanA((char)c) & 0xff, 0x20000000);
    wrapper->DefaultWindowProc(WM_SYSCHAR, c, 0x20000000);
    return;
  }
}

long nyMenu::ProcessCommand(nyEvent *event) { return callback ? callback(this, event) : 0; }

int nyMenu::OnNativeCommand(int, int id) {
  nyMenu *holder;
  int position;
  nyMenuEntry *entry = FindCommand(id, &holder, &position);
  if (!entry) return 0;
  // The check mark flips before the callback runs, so a callback that asks IsChecked sees the new
  // state.
  if (entry->checkable) Check(entry->id, !IsChecked(entry->id));
  nyPopupEvent *event = new nyPopupEvent();
  event->menu_id = entry->id;
  ProcessCommand(event);
  return 1;
}

int nyDeliverPendingCommand(int code, int id, int *answer) {
  nyWindow *target = (nyWindow *)nyTracking.pending_command_target;
  if (!target || !target->MatchesCommandId(id)) return 0;
  // The target is cleared before the command runs. A callback may then pop up another menu, which
  // nyTrackPopupMenu refuses while one is pending, and the tracker can tell that this choice was
  // delivered.
  nyTracking.pending_command_target = nullptr;
  *answer = target->OnNativeCommand(code, id);
  return 1;
}

int nyTrackPopupMenu(nyWindow *window, nyMenu *menu, float x, float y) {
  HWND h = window ? window->GetHWND() : nullptr;
  // Only one popup can be pending at a time, and the menu must own its native handle, so a menu
  // held by an installed bar or a parent menu is refused.
  if (nyTracking.pending_command_target || !menu || !menu->control_handle || !h) return 0;
  POINT p = {(LONG)x, (LONG)y};
  ::ClientToScreen(h, &p);
  nyTracking.pending_command_target = menu;
  ::SetCursor(nyStandardArrowCursor());
  ::TrackPopupMenu((HMENU)menu->control_handle, TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, p.x, p.y, 0, h,
                   nullptr);
  nyUpdateCursor();
  // TrackPopupMenu posts the choice as a WM_COMMAND, so it is still queued when the call returns.
  // Yielding lets it reach nyDeliverPendingCommand; if the target is still set afterwards, nothing
  // was chosen and the callback gets id 0.
  nyYield();
  if (nyTracking.pending_command_target == menu) {
    nyTracking.pending_command_target = nullptr;
    nyPopupEvent *event = new nyPopupEvent();
    event->menu_id = 0;
    menu->ProcessCommand(event);
  }
  return 1;
}

// ------------------------------------------------------------ menu bars

nyMenuBarBase::nyMenuBarBase() : nyItem(nullptr) {
  type_number = nyTYPE_MENU_BAR;
  window_kind = kMenuWindowKind;
  count = 0;
  menus = nullptr;
  titles = nullptr;
  frame = nullptr;
  GC_general_register_disappearing_link((void **)&frame, nullptr);
}

nyMenuBar::nyMenuBar() {}

// Goes through Append, so null menus and menus held elsewhere are skipped and later ones move up.
// A null title array gives every menu a null title.
nyMenuBar::nyMenuBar(int n, nyMenu **the_menus, char **the_titles) {
  for (int i = 0; i < n; i++) Append(the_menus[i], the_titles ? the_titles[i] : nullptr);
}

nyMenuBar::~nyMenuBar() {
  // An installed bar leaves its frame first, so the window never holds a
  // destroyed menu.
  if (nyFrame *f = frame) f->DetachMenuBar(this);
  // An installed bar's native menu holds the menus' native menus.
  bool installed = control_handle != nullptr;
  if (installed) ::DestroyMenu((HMENU)control_handle);
  control_handle = nullptr;
  for (int i = 0; i < count; i++) {
    if (!menus[i]) continue;
    // Destroying the bar's native menu destroyed these handles as well, so they are forgotten
    // before the menu is deleted. In a bar that was not installed each menu still owns its handle
    // and destroys it itself.
    if (installed) menus[i]->bar_handle = nullptr;
    delete menus[i];
  }
  count = 0;
}

void nyMenuBar::RedrawFrame() {
  if (nyFrame *f = frame) f->RedrawMenuBar();
}

// Without a native bar the menu is only recorded and keeps its own handle. With one, the handle is
// attached at once and moves to bar_handle, and the frame redraws its bar.
int nyMenuBar::Append(nyMenu *menu, const char *title) {
  if (!menu || !menu->control_handle) return 0;
  if (control_handle) {
    HMENU handle = (HMENU)menu->control_handle;
    ::AppendMenuA((HMENU)control_handle, MF_POPUP | MF_STRING, (UINT_PTR)handle, title ? title : "");
    menu->bar_handle = handle;
    menu->control_handle = nullptr;
    RedrawFrame();
  }
  // Both arrays are replaced by copies one slot longer: with two menus, three slots are allocated
  // and the new menu goes to index 2. The same index in menus and titles belongs to one menu.
  nyMenu **grown_menus = (nyMenu **)GC_alloc(sizeof(nyMenu *) * (count + 1));
  char **grown_titles = (char **)GC_alloc(sizeof(char *) * (count + 1));
  for (int i = 0; i < count; i++) {
    grown_menus[i] = menus[i];
    grown_titles[i] = titles[i];
  }
  grown_menus[count] = menu;
  grown_titles[count] = CopyOrNull(title);
  menus = grown_menus;
  titles = grown_titles;
  count++;
  menu->owner_bar = this;
  menu->SetParent(this);
  return 1;
}

// Answers the bar's own menu even when the id sits in one of its submenus. The id-based methods
// below then call that menu's method, which searches again for the real holder; unknown ids are
// ignored or give 0 or null.
nyMenu *nyMenuBar::MenuWith(long id) {
  nyMenu *holder;
  int position;
  for (int i = 0; i < count; i++)
    if (menus[i]->FindEntry(id, &holder, &position)) return menus[i];
  return nullptr;
}

nyMenuEntry *nyMenuBar::FindCommand(int command_id, nyMenu **holder) {
  int position;
  for (int i = 0; i < count; i++)
    if (nyMenuEntry *entry = menus[i]->FindCommand(command_id, holder, &position)) return entry;
  return nullptr;
}

void nyMenuBar::Enable(long id, int flag) {
  if (nyMenu *m = MenuWith(id)) m->Enable(id, flag);
}

void nyMenuBar::Check(long id, int flag) {
  if (nyMenu *m = MenuWith(id)) m->Check(id, flag);
}

int nyMenuBar::IsChecked(long id) {
  nyMenu *m = MenuWith(id);
  return m ? m->IsChecked(id) : 0;
}

void nyMenuBar::SetHelpString(long id, const char *text) {
  if (nyMenu *m = MenuWith(id)) m->SetHelpString(id, text);
}

char *nyMenuBar::GetHelpString(long id) {
  nyMenu *m = MenuWith(id);
  return m ? m->GetHelpString(id) : nullptr;
}

void nyMenuBar::SetLabel(long id, const char *label) {
  if (nyMenu *m = MenuWith(id)) m->SetLabel(id, label);
}

char *nyMenuBar::GetLabel(long id) {
  nyMenu *m = MenuWith(id);
  return m ? m->GetLabel(id) : nullptr;
}

void nyMenuBar::EnableTop(int position, int flag) {
  if (!control_handle || position < 0 || position >= count) return;
  ::EnableMenuItem((HMENU)control_handle, position, MF_BYPOSITION | (flag ? MF_ENABLED : MF_GRAYED));
  RedrawFrame();
}

void nyMenuBar::SetLabelTop(int position, const char *title) {
  if (position < 0 || position >= count) return;
  // The title is stored even without a native bar, so the change is kept and Select finds the new
  // mnemonic.
  titles[position] = CopyOrNull(title);
  if (!control_handle) return;
  SetNativeText((HMENU)control_handle, position, title);
  RedrawFrame();
}

char *nyMenuBar::GetLabelTop(int position) {
  if (position < 0 || position >= count) return nullptr;
  // Without a native bar the stored title is copied and may be null; with one, the native text is
  // read and a null title comes back as "".
  if (!control_handle) return CopyOrNull(titles[position]);
  return NativeText((HMENU)control_handle, position, MF_BYPOSITION);
}

int nyMenuBar::Delete(nyMenu *menu, int position) {
  int at = -1;
  for (int i = 0; i < count && at < 0; i++)
    if (menu && menus[i] == menu) at = i;
  // The menu pointer takes precedence, and the position is used only when the pointer is null or
  // not in this bar.
  if (at < 0 && position >= 0 && position < count) at = position;
  if (at < 0) return 0;
  nyMenu *m = menus[at];
  if (control_handle) {
    // A failed native removal returns before anything changes, so the arrays still match the
    // native bar. On success the menu gets its handle back; it is not deleted and can be used
    // again.
    if (!::RemoveMenu((HMENU)control_handle, at, MF_BYPOSITION)) return 0;
    m->control_handle = (HWND)m->bar_handle;
    m->bar_handle = nullptr;
    RedrawFrame();
  }
  m->SetParent(nullptr);
  m->owner_bar = nullptr;
  // Closes the gap in both arrays: removing index 1 of three moves index 2 down and leaves a count
  // of 2.
  for (int i = at; i + 1 < count; i++) {
    menus[i] = menus[i + 1];
    titles[i] = titles[i + 1];
  }
  count--;
  return 1;
}
