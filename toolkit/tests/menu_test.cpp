// Menus and menu bars: command ids, titles, submenus and changes to their
// entries, deletion, bars installed in frames with their command routing,
// and popup menus that deliver a choice or "no choice" without letting
// control notifications steal it.
#include <gtest/gtest.h>

#include <set>

#include "toolkit/draw/int_map.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/command_ids.h"
#include "toolkit/windows/menu.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

using MenuTest = FramesTest;

// Reads by position, not by command id, and returns at most 63 characters. The buffer starts
// empty, so a failed read yields an empty string.
std::string Text(HMENU menu, int position) {
  char text[64] = "";
  ::GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST_F(MenuTest, CommandIdsAreUniqueAndClearOfSystemIds) {
  nyMenu *a = new nyMenu(nullptr, nullptr);
  nyMenu *b = new nyMenu(nullptr, nullptr);
  std::set<int> ids;
  for (int i = 0; i < 200; i++) {
    // Odd entries go to a and even ones to b, so the ids must be unique across menus and not just
    // within one.
    nyMenu *m = i % 2 ? a : b;
    m->Append(i, "entry", nullptr, 0);
    nyMenu *holder;
    int position;
    // Finds an entry by the caller's id and also fills in the menu that holds it and its position
    // there. The position has to match the native menu, as GetMenuItemID checks below.
    nyMenuEntry *entry = m->FindEntry(i, &holder, &position);
    ASSERT_TRUE(entry);
    EXPECT_GE(entry->command_id, kFirstCommandId);
    EXPECT_LE(entry->command_id, kLastCommandId);
    EXPECT_EQ(entry->command_id, ::GetMenuItemID(m->Native(), position));
    ids.insert(entry->command_id);
  }
  EXPECT_EQ(200u, ids.size());
  nyMenu *holder;
  int position;
  // Entry 1 is odd and so lies in a. Its command id is copied because the entry goes away with the
  // menu.
  int id = a->FindEntry(1, &holder, &position)->command_id;
  EXPECT_EQ(a, nyMenuIdTable()->Get(id));
  delete a;
  EXPECT_EQ(nullptr, nyMenuIdTable()->Get(id));
  delete b;
}

TEST_F(MenuTest, TitlesSitInFrontOfTheEntries) {
  nyMenu *titled = new nyMenu("Tools", nullptr);
  // A title takes up two positions, a greyed text at 0 and a separator at 1, and Number counts
  // both.
  EXPECT_EQ(2, titled->Number());
  HMENU native = titled->Native();
  EXPECT_EQ("Tools", Text(native, 0));
  EXPECT_TRUE(::GetMenuState(native, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_TRUE(::GetMenuState(native, 1, MF_BYPOSITION) & MF_SEPARATOR);
  titled->SetTitle("Gear");
  EXPECT_EQ(2, titled->Number());
  EXPECT_EQ("Gear", Text(native, 0));

  // A menu without a title gets one; its entries stay as they are.
  nyMenu *plain = new nyMenu(nullptr, nullptr);
  plain->Append(5, "&Open", nullptr, 0);
  plain->SetTitle("File");
  // The new title and separator push "&Open" from position 0 to 2, which makes three entries.
  EXPECT_EQ(3, plain->Number());
  EXPECT_EQ("File", Text(plain->Native(), 0));
  EXPECT_EQ("&Open", Text(plain->Native(), 2));
  // The 5 is the entry's id, so the lookup still works after the entry has moved.
  char *label = plain->GetLabel(5);
  EXPECT_STREQ("&Open", label);
  EXPECT_STREQ("File", plain->GetTitle());
  delete titled;
  delete plain;
}

TEST_F(MenuTest, SubmenuEntriesChangeInTheSubmenu) {
  nyMenu *outer = new nyMenu(nullptr, nullptr);
  nyMenu *sub = new nyMenu(nullptr, nullptr);
  outer->Append(1, "First", nullptr, 0);
  sub->Append(2, "Inner", nullptr, 1);
  // The answer is 2 for this second entry, while a refused submenu gets 0 below.
  EXPECT_EQ(2, outer->Append(3, "&More", sub, "more things"));
  // A held submenu gives up its own handle, and this is how another menu can tell that it is
  // taken. Native still finds the native menu.
  EXPECT_EQ(nullptr, sub->control_handle);
  HMENU sub_native = sub->Native();
  EXPECT_EQ(sub_native, ::GetSubMenu(outer->Native(), 1));

  // A submenu already held somewhere is refused.
  nyMenu *other = new nyMenu(nullptr, nullptr);
  EXPECT_EQ(0, other->Append(4, "Again", sub, nullptr));
  EXPECT_EQ(0, other->Number());

  // Entry 2 is looked up by id through the submenu. Both menus have a position 0, so a change made
  // by position in the wrong menu would hit "First"; the checks on the outer menu rule that out.
  outer->Check(2, 1);
  EXPECT_TRUE(outer->IsChecked(2));
  EXPECT_TRUE(::GetMenuState(sub_native, 0, MF_BYPOSITION) & MF_CHECKED);
  EXPECT_FALSE(::GetMenuState(outer->Native(), 0, MF_BYPOSITION) & MF_CHECKED);
  outer->SetLabel(2, "Renamed");
  EXPECT_EQ("Renamed", Text(sub_native, 0));
  EXPECT_EQ("First", Text(outer->Native(), 0));
  outer->Enable(2, 0);
  EXPECT_TRUE(::GetMenuState(sub_native, 0, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_FALSE(::GetMenuState(outer->Native(), 0, MF_BYPOSITION) & MF_GRAYED);
  outer->Check(1, 1);  // not checkable
  EXPECT_FALSE(outer->IsChecked(1));
  EXPECT_STREQ("more things", outer->GetHelpString(3));

  // Deleting the submenu entry gives the submenu its handle back.
  EXPECT_EQ(1, outer->Delete(3));
  // The cast is needed because control_handle is typed as a window handle although a menu keeps
  // its menu handle there.
  EXPECT_EQ((HWND)sub_native, sub->control_handle);
  EXPECT_EQ(1, other->Append(4, "Again", sub, nullptr));
  EXPECT_EQ(0, outer->Delete(99));
  // Entry 3 is already deleted, so "First" is the only one left and removing it empties the menu.
  EXPECT_EQ(1, outer->DeleteByPosition(0));
  EXPECT_EQ(0, outer->Number());
  // The submenu is held by other by now, so the test does not delete it itself.
  delete outer;
  delete other;
}

// Records menu commands of a frame.
class MenuFrame : public nyFrame {
 public:
  MenuFrame() : nyFrame(nullptr, "Menus", 10, 10, 300, 200, 0, "f") {}
  // Receives the ids given to Append, such as 12, not the command ids that travel in WM_COMMAND.
  void OnMenuCommand(long id) override { commands.push_back(id); }
  std::vector<long> commands;
};

TEST_F(MenuTest, BarsRouteCommandsToTheirFrame) {
  MenuFrame *f = Hold(new MenuFrame());
  nyMenu *file = new nyMenu(nullptr, nullptr);
  file->Append(11, "&Open", "opens", 0);
  file->Append(12, "&Wrap", nullptr, 1);
  nyMenu *view = new nyMenu(nullptr, nullptr);
  view->Append(21, "&Zoom", nullptr, 0);
  nyMenuBar *bar = new nyMenuBar();
  bar->EnableTop(0, 0);  // not installed: nothing
  bar->Append(file, "&File");
  EXPECT_EQ(1, bar->Number());
  f->SetMenuBar(bar);
  // One menu is appended before the bar is installed and one after; the native bar must show both.
  bar->Append(view, "&View");
  HMENU native = ::GetMenu(f->GetHWND());
  EXPECT_EQ(2, ::GetMenuItemCount(native));
  EXPECT_STREQ("&View", bar->GetLabelTop(1));
  bar->SetLabelTop(1, "&Look");
  EXPECT_EQ("&Look", Text(native, 1));
  // The bar has positions 0 and 1, so 7 changes nothing.
  bar->SetLabelTop(7, "nothing");
  bar->EnableTop(1, 0);
  EXPECT_TRUE(::GetMenuState(native, 1, MF_BYPOSITION) & MF_GRAYED);
  EXPECT_STREQ("opens", bar->GetHelpString(11));

  nyMenu *holder;
  int position;
  // WM_COMMAND carries the toolkit's command id, so the entries are looked up to translate 12 and
  // 21.
  int wrap = file->FindEntry(12, &holder, &position)->command_id;
  int zoom = view->FindEntry(21, &holder, &position)->command_id;
  ::SendMessageA(f->GetHWND(), WM_COMMAND, MAKEWPARAM(wrap, 0), 0);
  // Choosing a checkable entry toggles its mark, so the second wrap command below clears it again.
  EXPECT_TRUE(bar->IsChecked(12));
  ::SendMessageA(f->GetHWND(), WM_COMMAND, MAKEWPARAM(zoom, 1), 0);
  ::SendMessageA(f->GetHWND(), WM_COMMAND, MAKEWPARAM(wrap, 0), 0);
  EXPECT_FALSE(bar->IsChecked(12));
  ::SendMessageA(f->GetHWND(), WM_COMMAND, MAKEWPARAM(kFirstCommandId - 1, 0), 0);
  // The high word of 1 marks zoom as an accelerator command, and it is routed like a menu choice.
  // The id just below the command range reaches no handler and leaves no record.
  EXPECT_EQ((std::vector<long>{12, 21, 12}), f->commands);

  // A menu leaves the bar with its native menu.
  EXPECT_EQ(1, bar->Delete(view, -1));
  EXPECT_EQ(1, ::GetMenuItemCount(native));
  // The menu keeps a native menu of its own after leaving the bar, and the test has to delete it.
  EXPECT_TRUE(view->control_handle);
  EXPECT_EQ(0, bar->Delete(nullptr, 5));
  delete view;
}

// Deletes itself from inside its own menu command.
class SelfDeletingFrame : public nyFrame {
 public:
  SelfDeletingFrame() : nyFrame(nullptr, "Gone", 10, 10, 300, 200, 0, "f") {}
  // Runs while the frame's WM_COMMAND is still being handled, so nothing on the way back may touch
  // the frame.
  void OnMenuCommand(long) override { delete this; }
};

TEST_F(MenuTest, MenuSelectionShowsHelpAndAFrameMayCloseFromItsCommand) {
  MenuFrame *f = Hold(new MenuFrame());
  nyMenu *file = new nyMenu(nullptr, nullptr);
  file->Append(11, "&Open", "Opens a file", 0);
  file->Append(12, "&Save", nullptr, 0);
  nyMenuBar *bar = new nyMenuBar();
  bar->Append(file, "&File");
  f->SetMenuBar(bar);
  f->CreateStatusLine(1, nullptr);
  nyMenu *holder;
  int position;
  int open = file->FindEntry(11, &holder, &position)->command_id;
  int save = file->FindEntry(12, &holder, &position)->command_id;
  HWND h = f->GetHWND();
  ::SendMessageA(h, WM_MENUSELECT, MAKEWPARAM(open, MF_STRING), (LPARAM)file->Native());
  EXPECT_STREQ("Opens a file", f->status_panes[0]->text);
  ::SendMessageA(h, WM_MENUSELECT, MAKEWPARAM(save, MF_STRING), (LPARAM)file->Native());
  // An entry without help must clear the pane, or the text of the entry before would stay.
  EXPECT_STREQ("", f->status_panes[0]->text);

  SelfDeletingFrame *gone = new SelfDeletingFrame();
  nyMenu *menu = new nyMenu(nullptr, nullptr);
  // Checkable, so the command also toggles a mark on its way to the handler that deletes the
  // frame.
  menu->Append(1, "&Close", nullptr, 1);
  nyMenuBar *gone_bar = new nyMenuBar();
  gone_bar->Append(menu, "&File");
  gone->SetMenuBar(gone_bar);
  // Window handle and command id are saved first; frame, bar and menu are gone once the command
  // returns.
  HWND gone_window = gone->GetHWND();
  int close = menu->FindEntry(1, &holder, &position)->command_id;
  ::SendMessageA(gone_window, WM_COMMAND, MAKEWPARAM(close, 0), 0);
  EXPECT_FALSE(::IsWindow(gone_window));
  EXPECT_EQ(nullptr, nyFindNativeWindow(gone_window));
  EXPECT_EQ(nullptr, nyMenuIdTable()->Get(close));
}

// Steps inside the popup's modal loop.
nyMenu *popup;
TestButton *bystander;
// Starts at -1 to tell a callback that never ran from one that saw the entry unchecked.
int checked_at_callback = -1;

// Reads the mark while the callback runs, then passes the event on so that it is recorded as
// usual.
long CheckingCallback(nyWindowBase *window, nyEvent *event) {
  checked_at_callback = popup->IsChecked(7);
  return RecordCallback(window, event);
}

// "#32768" is the system's window class for menus.
HWND PopupWindow() { return ::FindWindowA("#32768", nullptr); }

// The keys are posted because the menu's modal loop takes its input from the message queue. Down
// highlights the first entry and Return chooses it.
void ChooseFirst(void *) {
  HWND m = PopupWindow();
  ::PostMessageA(m, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageA(m, WM_KEYDOWN, VK_RETURN, 0);
}

// The click is sent while the popup waits for its command, the moment at which it could be taken
// for the menu's choice. EndMenu then closes the popup with nothing chosen.
void NotifyThenClose(void *) {
  // A notification of another control while the menu is up.
  HWND parent = ::GetParent(bystander->control_handle);
  ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(bystander->control_id, BN_CLICKED), (LPARAM)bystander->control_handle);
  ::EndMenu();
}

TEST_F(MenuTest, PopupMenusDeliverTheirChoice) {
  nyFrame *f = Frame();
  f->Show(1);
  nyPanel *p = new nyPanel(f, 0, 0, 300, 200, 0, "panel");
  bystander = new TestButton(p, "b");
  popup = new nyMenu(nullptr, CheckingCallback);
  popup->Append(7, "&Check me", nullptr, 1);
  popup->Append(8, "&Other", nullptr, 0);

  // Has to be scheduled beforehand, because PopupMenu does not return until the menu is closed.
  RunSoon(ChooseFirst, nullptr);
  EXPECT_EQ(1, p->PopupMenu(popup, 10, 10));
  EXPECT_EQ((std::vector<std::string>{"menu 7"}), TakeCallbacks());
  EXPECT_EQ(1, checked_at_callback);  // toggled before the callback
  // A target left set would make the next PopupMenu refuse, as the check further down shows.
  EXPECT_EQ(nullptr, nyTracking.pending_command_target);

  RunSoon(NotifyThenClose, nullptr);
  EXPECT_EQ(1, p->PopupMenu(popup, 10, 10));
  // "menu 0" reports that nothing was chosen. The bystander's click still counts as its own press.
  EXPECT_EQ((std::vector<std::string>{"menu 0"}), TakeCallbacks());
  EXPECT_EQ(1, bystander->presses);

  // Refused while another is pending, and for a menu held elsewhere.
  nyTracking.pending_command_target = popup;
  // The pending target is set by hand to imitate an open popup. The refusal comes before any modal
  // loop, so no step is scheduled to close a menu.
  EXPECT_EQ(0, p->PopupMenu(popup, 0, 0));
  nyTracking.pending_command_target = nullptr;
  nyMenu *outer = new nyMenu(nullptr, nullptr);
  outer->Append(1, "sub", popup, nullptr);
  EXPECT_EQ(0, p->PopupMenu(popup, 0, 0));
  // A refused popup reports nothing at all, not even "no choice".
  EXPECT_TRUE(TakeCallbacks().empty());
  delete outer;
}

}  // namespace
