// Frames: native styles by kind, maximising and iconising, status lines,
// the canvas that fills a frame, closing under a modal window, icons and
// MDI children with their menus.
#include <gtest/gtest.h>

#include "toolkit/draw/bitmap.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/frames_fixture.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/menu.h"

namespace {

using FrameTest = FramesTest;

// All bits of present must be set and none of absent; extended is tested against the extended
// style.
struct StyleCase {
  long style;
  DWORD present, absent, extended;
};

TEST_F(FrameTest, StylesBecomeNativeStyles) {
  const DWORD resizable = WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the row without a caption tests
  // WS_DLGFRAME alone: a resizable frame may keep its border. An MDI parent is an overlapped
  // window, not a popup, and keeps its thick frame even with nyFRAME_NO_RESIZE_BORDER, losing only
  // the minimise box.
  const StyleCase cases[] = {
      {0, WS_POPUP | WS_CAPTION | WS_SYSMENU | resizable, 0, 0},
      {nyFRAME_NO_CAPTION, WS_POPUP | WS_SYSMENU | resizable, WS_DLGFRAME, 0},
      {nyFRAME_NO_THICK_FRAME, WS_POPUP | WS_CAPTION, resizable, 0},
      {nyFRAME_NO_SYSTEM_MENU, WS_CAPTION | resizable, WS_SYSMENU, 0},
      {nyFRAME_NO_RESIZE_BORDER | nyFRAME_NO_CAPTION, WS_POPUP, WS_BORDER | resizable, 0},
      {nyFRAME_STAY_ON_TOP, WS_POPUP, 0, WS_EX_TOPMOST},
      {nyFRAME_MDI_PARENT, WS_CAPTION | resizable | WS_SYSMENU, WS_POPUP, 0},
      {nyFRAME_MDI_PARENT | nyFRAME_NO_RESIZE_BORDER, WS_THICKFRAME, WS_MINIMIZEBOX, 0},
  };
  for (const StyleCase &c : cases) {
    nyFrame *f = Frame(c.style);
    HWND h = f->GetHWND();
    ASSERT_TRUE(h);
    DWORD s = ::GetWindowLongA(h, GWL_STYLE);
    // Comparing with the whole mask demands every bit; a plain truth test would pass with just one
    // of them.
    EXPECT_EQ(c.present, s & c.present) << "style " << std::hex << c.style;
    EXPECT_EQ(0u, s & c.absent) << "style " << std::hex << c.style;
    EXPECT_EQ(c.extended, ::GetWindowLongA(h, GWL_EXSTYLE) & c.extended);
    EXPECT_EQ(c.style & nyFRAME_MDI_PARENT ? 128 : 64, f->frame_kind);
    delete f;
  }
}

TEST_F(FrameTest, AHiddenFrameRemembersMaximising) {
  nyFrame *f = Frame();
  HWND h = f->GetHWND();
  // Maximising a hidden window natively would show it, so the request is only recorded and Show
  // carries it out.
  f->Maximize(1);
  EXPECT_FALSE(::IsWindowVisible(h));
  EXPECT_FALSE(::IsZoomed(h));
  f->Show(1);
  EXPECT_TRUE(::IsWindowVisible(h));
  EXPECT_TRUE(::IsZoomed(h));
  // Hiding a maximised frame remembers it for the next showing.
  f->Show(0);
  f->Show(1);
  EXPECT_TRUE(::IsZoomed(h));
  f->Maximize(0);
  EXPECT_FALSE(::IsZoomed(h));

  f->Iconize(0);  // not minimised: nothing happens
  EXPECT_FALSE(f->IsIconized());
  f->Iconize(1);
  EXPECT_TRUE(f->IsIconized());
  f->Maximize(1);  // minimised: nothing happens
  EXPECT_TRUE(f->IsIconized());
  EXPECT_FALSE(::IsZoomed(h));
  int w, hgt;
  f->GetSize(&w, &hgt);  // the restored size
  // 300 is the default width of the fixture's Frame. A minimised window must report this, not the
  // size of its icon.
  EXPECT_EQ(300, w);
  f->Iconize(0);
  EXPECT_FALSE(f->IsIconized());
}

TEST_F(FrameTest, StatusPanesShareTheClientWidth) {
  nyFrame *f = Frame();
  f->Show(1);
  // An odd width on purpose: 301 / 2 gives two panes of 150, at 0 and 150, and the last pixel
  // stays unused.
  f->SetClientSize(301, 150);
  RECT client;
  ::GetClientRect(f->GetHWND(), &client);
  ASSERT_EQ(301, client.right);
  f->CreateStatusLine(2, "status");
  ASSERT_TRUE(f->StatusLineExists());
  ASSERT_EQ(2, f->status_count);
  int pane_height = f->status_panes[0]->height;
  EXPECT_GT(pane_height, 6);
  int xs[2];
  for (int i = 0; i < 2; i++) {
    RECT r;
    HWND pane = f->status_panes[i]->hwnd;
    ::GetWindowRect(pane, &r);
    // GetWindowRect answers in screen coordinates, so the corner is converted before it is
    // compared with the client area.
    POINT p = {r.left, r.top};
    ::ScreenToClient(f->GetHWND(), &p);
    xs[i] = p.x;
    EXPECT_EQ(150, r.right - r.left);
    EXPECT_EQ(client.bottom - pane_height, p.y);
  }
  EXPECT_EQ(0, xs[0]);
  EXPECT_EQ(150, xs[1]);
  int w, h;
  f->GetClientSize(&w, &h);
  // The toolkit's client size leaves out the status line, while the native client rectangle still
  // includes it.
  EXPECT_EQ(client.bottom - pane_height, h);

  f->SetStatusText("ready", 1);
  EXPECT_STREQ("ready", f->status_panes[1]->text);
  // An index outside the panes is dropped without touching any pane: pane 0 keeps its null text
  // and pane 1 its old one.
  f->SetStatusText("lost", 3);  // no such pane
  f->SetStatusText("lost", -1);
  EXPECT_EQ(nullptr, f->status_panes[0]->text);
  EXPECT_STREQ("ready", f->status_panes[1]->text);

  // Resizing lays the panes out again.
  f->SetClientSize(400, 150);
  RECT r;
  ::GetWindowRect(f->status_panes[1]->hwnd, &r);
  EXPECT_EQ(200, r.right - r.left);
}

TEST_F(FrameTest, StatusLineCountsAreClamped) {
  // The count is clamped to the range 0 to 5, so -3 makes none and 9 makes five.
  struct {
    int asked, made;
  } cases[] = {{0, 0}, {-3, 0}, {5, 5}, {9, 5}};
  for (auto c : cases) {
    nyFrame *f = Frame();
    f->Show(1);
    f->CreateStatusLine(c.asked, nullptr);
    EXPECT_EQ(c.made, f->status_count) << c.asked;
    for (int i = 0; i < kMaxStatusPanes; i++)
      EXPECT_EQ(i < c.made, f->status_panes[i] != nullptr) << c.asked << " pane " << i;
    f->SetSize(-1, -1, 250, 180, 0);  // lays out what there is
    // With no panes there is no pane 0 either, and the call must still return quietly.
    f->SetStatusText("x", 0);
    int w, h;
    f->GetClientSize(&w, &h);
    RECT client;
    ::GetClientRect(f->GetHWND(), &client);
    EXPECT_EQ(c.made ? client.bottom - f->status_panes[0]->height : client.bottom, h);
    delete f;
  }
}

TEST_F(FrameTest, TheOnlyCanvasFillsTheClientArea) {
  nyFrame *f = Frame();
  f->Show(1);
  // Its own position and size do not last: the next resize of the frame moves it to 0, 0 and gives
  // it the whole client area.
  nyCanvas *canvas = new nyCanvas(f, 5, 5, 50, 50, 0, "canvas");
  f->SetSize(-1, -1, 320, 240, 0);
  int cw, ch, w, h, x, y;
  f->GetClientSize(&cw, &ch);
  canvas->GetSize(&w, &h);
  canvas->GetPosition(&x, &y);
  EXPECT_EQ(0, x);
  EXPECT_EQ(0, y);
  EXPECT_EQ(cw, w);
  EXPECT_EQ(ch, h);

  // With two canvases neither is resized.
  nyCanvas *second = new nyCanvas(f, 5, 5, 40, 30, 0, "second");
  f->SetSize(-1, -1, 360, 260, 0);
  second->GetSize(&w, &h);
  EXPECT_EQ(40, w);
  EXPECT_EQ(30, h);
  canvas->GetSize(&w, &h);
  EXPECT_EQ(cw, w);
}

TEST_F(FrameTest, AModalWindowKeepsFramesOpen) {
  nyFrame *f = Frame();
  nyFrame *other = Frame();
  f->Show(1);
  // While a modal window is recorded, WM_CLOSE must leave the frame shown. SendMessage returns
  // after the handler has run, so no pumping is needed before the checks.
  push_modal_window(f, other);
  ::SendMessageA(f->GetHWND(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(f->IsShown());
  EXPECT_TRUE(::IsWindowVisible(f->GetHWND()));
  // Clears the modal record, after which the very same message hides the frame.
  stand_in::reset_eventspace();
  ::SendMessageA(f->GetHWND(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(f->IsShown());
}

TEST_F(FrameTest, TheMainFrameEndsTheLoopWhenDestroyed) {
  // Created directly and not through Frame, because the test itself destroys it and tear-down need
  // not know it.
  nyFrame *main_frame = new nyFrame(nullptr, "Main", 10, 10, 200, 100, 0, "main");
  nyTheApp->SetTopWindow(main_frame);
  delete main_frame;
  EXPECT_EQ(nullptr, nyTheApp->GetTopWindow());
  MSG message;
  // Destroying the top window posts WM_QUIT. PM_REMOVE also takes it off the thread's queue, so
  // that no later test finds it there.
  EXPECT_TRUE(::PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(FrameTest, IconsComeFromBitmaps) {
  nyFrame *f = Frame();
  HWND h = f->GetHWND();
  nyBitmap *picture = new nyBitmap(16, 16, 0);
  ASSERT_TRUE(picture->Ok());
  // A last argument of 0 sets the big and the small icon to one handle; 1, further down, changes
  // the small one only.
  f->SetIcon(picture, nullptr, 0);
  HICON big = (HICON)::SendMessageA(h, WM_GETICON, ICON_BIG, 0);
  EXPECT_TRUE(big);
  EXPECT_EQ(big, (HICON)::SendMessageA(h, WM_GETICON, ICON_SMALL, 0));
  ICONINFO info;
  // GetIconInfo hands out new copies of both bitmaps, which the caller has to delete.
  ASSERT_TRUE(::GetIconInfo(big, &info));
  ::DeleteObject(info.hbmColor);
  ::DeleteObject(info.hbmMask);
  f->SetIcon(nullptr, nullptr, 1);  // small only
  EXPECT_EQ(nullptr, (HICON)::SendMessageA(h, WM_GETICON, ICON_SMALL, 0));
  EXPECT_EQ(big, (HICON)::SendMessageA(h, WM_GETICON, ICON_BIG, 0));
}

// The native menu of a window as "title title ...".
std::string MenuTitles(HMENU menu) {
  std::string out;
  // A null menu gives an empty string, so a window without a menu can be compared like any other.
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); i++) {
    char text[64] = "";
    ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    out += (i ? " " : "") + std::string(text);
  }
  return out;
}

nyMenuBar *Bar(const char *title) {
  nyMenu *menu = new nyMenu(nullptr, nullptr);
  menu->Append(1, "Item", nullptr, 0);
  nyMenuBar *bar = new nyMenuBar();
  bar->Append(menu, title);
  return bar;
}

TEST_F(FrameTest, MDIChildrenBringTheirMenusAndTheWindowMenu) {
  nyFrame *parent = Frame(nyFRAME_MDI_PARENT, 500, 400);
  parent->Show(1);
  // The frame adds the Window menu behind the bar's own titles; Bar makes only the first one.
  parent->SetMenuBar(Bar("&File"));
  HWND frame_window = parent->GetHWND();
  EXPECT_EQ("&File &Window", MenuTitles(::GetMenu(frame_window)));

  nyFrame *plain = new nyFrame(parent, "Plain", 10, 10, 200, 150, nyFRAME_MDI_CHILD, "plain");
  nyFrame *edit = new nyFrame(parent, "Edit", 30, 30, 200, 150, nyFRAME_MDI_CHILD, "edit");
  ASSERT_EQ(nyWINDOW_KIND_MDI_CHILD, edit->window_kind);
  edit->SetMenuBar(Bar("&Edit"));
  plain->Show(1);
  edit->Show(1);
  // MDI children are children of the client window inside the frame, not of the frame's own
  // window. The activation messages below therefore go to that client.
  HWND client = ((nyNativeMDIParentWindow *)parent->native_window)->client;
  ASSERT_TRUE(client);
  EXPECT_EQ(client, ::GetParent(edit->GetHWND()));

  ::SendMessageA(client, WM_MDIACTIVATE, (WPARAM)edit->GetHWND(), 0);
  nyNativeMDIParentWindow *mdi = (nyNativeMDIParentWindow *)parent->native_window;
  EXPECT_EQ(edit->native_window, mdi->active_child);
  // 0 means that the active child's bar is shown. Activating a child without a bar, as plain is,
  // sets it to 1 and brings the frame's own bar back.
  EXPECT_EQ(0, mdi->use_frame_menu);
  EXPECT_EQ("&Edit &Window", MenuTitles(::GetMenu(frame_window)));
  // The window menu lists the children.
  HMENU window_menu = ::GetSubMenu(::GetMenu(frame_window), 1);
  EXPECT_GT(::GetMenuItemCount(window_menu), 4);

  ::SendMessageA(client, WM_MDIACTIVATE, (WPARAM)plain->GetHWND(), 0);
  EXPECT_EQ(1, mdi->use_frame_menu);
  EXPECT_EQ("&File &Window", MenuTitles(::GetMenu(frame_window)));

  int x, y;
  plain->GetPosition(&x, &y);  // in the client's coordinates
  EXPECT_EQ(10, x);
  EXPECT_EQ(10, y);

  // Destroying the active child with a menu leaves the frame's own menu.
  ::SendMessageA(client, WM_MDIACTIVATE, (WPARAM)edit->GetHWND(), 0);
  // The children are not held by the fixture, so the test deletes them itself before tear-down
  // deletes the parent.
  delete edit;
  EXPECT_EQ("&File &Window", MenuTitles(::GetMenu(frame_window)));
  delete plain;
  Pump();
}

TEST_F(FrameTest, ParentsThatAreGoneOrOfTheWrongKind) {
  nyFrame *plain_parent = Frame();
  nyFrame *child = Hold(new nyFrame(plain_parent, "c", 0, 0, 100, 80, nyFRAME_MDI_CHILD, "c"));
  // 64 is the kind of an ordinary frame: the child style is dropped when the parent is no MDI
  // parent, and the window is still made.
  EXPECT_EQ(64, child->frame_kind);  // an MDI child needs an MDI parent
  EXPECT_TRUE(child->GetHWND());
  nyFrame *gone = new nyFrame(nullptr, "gone", 0, 0, 100, 80, 0, "gone");
  delete gone;
  // A parent that was already destroyed is treated as no parent, so the frame becomes a top-level
  // window and tear-down deletes it as such.
  nyFrame *orphan = Hold(new nyFrame(gone, "o", 0, 0, 100, 80, 0, "o"));
  EXPECT_EQ(nullptr, orphan->GetParent());
  EXPECT_TRUE(orphan->GetHWND());
  nyCanvas *canvas = new nyCanvas(gone, 0, 0, 10, 10, 0, "c");
  // A canvas cannot stand alone, so without a living parent it gets no native window. The
  // scrolling and sizing calls after this must cope with that.
  EXPECT_EQ(nullptr, canvas->GetHWND());
  canvas->SetScrollbars(1, 1, 10, 10, 1, 1, 0, 0, 1);
  canvas->ScrollToFraction(0.5f, 0.5f);
  canvas->SetSize(0, 0, 10, 10, 0);
  delete canvas;
}

TEST_F(FrameTest, ABarBelongsToOneFrame) {
  nyFrame *a = Frame();
  nyFrame *b = Frame();
  nyMenuBar *bar = Bar("&File");
  EXPECT_EQ(nullptr, a->SetMenuBar(bar));
  // The answer is the frame that already owns the bar, and b stays without one; null means that
  // the bar was taken.
  EXPECT_EQ(a, b->SetMenuBar(bar));
  EXPECT_EQ(nullptr, b->GetMenuBar());
  EXPECT_EQ("&File", MenuTitles(::GetMenu(a->GetHWND())));
  // A new bar replaces (and destroys) the old one.
  a->SetMenuBar(Bar("&View"));
  EXPECT_EQ("&View", MenuTitles(::GetMenu(a->GetHWND())));
}

// What the first status pane shows, "(none)" for no text.
std::string StatusShown(nyFrame *f) {
  // The frame must have at least one status pane.
  const char *t = f->status_panes[0]->text;
  return t ? t : "(none)";
}

// Globals, because the step runs from a timer in the middle of the menu loop and leaves its result
// for the test to read afterwards.
std::string shown_while_tracking;
nyFrame *tracked_frame;

// Ending the menu is what lets the test go on: the message that opened it does not return before
// its loop ends.
void NoteStatusAndCloseMenu(void *) {
  shown_while_tracking = StatusShown(tracked_frame);
  ::EndMenu();
}

TEST_F(FrameTest, MenuHelpShowsWhileTrackingAndTheFramesTextComesBack) {
  nyFrame *f = Frame();
  f->Show(1);
  nyMenu *menu = new nyMenu(nullptr, nullptr);
  menu->Append(1, "&Item", "Help of the item", 0);
  menu->Append(2, "&Plain", nullptr, 0);
  nyMenuBar *bar = new nyMenuBar();
  bar->Append(menu, "&File");
  f->SetMenuBar(bar);
  f->CreateStatusLine(1, "status");
  f->SetStatusText("own text", 0);
  HWND w = f->GetHWND();
  HMENU file = ::GetSubMenu(::GetMenu(w), 0);

  // The messages of a menu loop: an item's help, an item without help,
  // then the loop's end.
  struct {
    // Flags of 0xFFFF together with a null menu are how Windows reports that the menu was closed.
    WORD item, flags;
    HMENU menu;
    const char *shown;
  } steps[] = {
      {(WORD)::GetMenuItemID(file, 0), MF_STRING, file, "Help of the item"},
      {(WORD)::GetMenuItemID(file, 1), MF_STRING, file, ""},
      {0, 0xFFFF, nullptr, "own text"},
  };
  for (auto s : steps) {
    ::SendMessageA(w, WM_MENUSELECT, MAKEWPARAM(s.item, s.flags), (LPARAM)s.menu);
    // Help covers the frame's own text without losing it. An item without help shows an empty
    // string, not the text beneath.
    EXPECT_EQ(s.shown, StatusShown(f)) << s.shown;
  }

  // A text set while the menu is open is the one that comes back.
  ::SendMessageA(w, WM_MENUSELECT, MAKEWPARAM(::GetMenuItemID(file, 0), MF_STRING), (LPARAM)file);
  // Set while help is showing, the text replaces the one kept for the end of the loop.
  f->SetStatusText("newer", 0);
  ::SendMessageA(w, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  EXPECT_EQ("newer", StatusShown(f));

  // The system's own menu loop, opened from the keyboard and closed
  // without a choice.
  tracked_frame = f;
  shown_while_tracking.clear();
  // Has to be arranged first, since the next call stays inside the menu loop until the step closes
  // it.
  RunSoon(NoteStatusAndCloseMenu, nullptr);
  ::SendMessageA(w, WM_SYSCOMMAND, SC_KEYMENU, 'f');
  Pump();
  EXPECT_NE("newer", shown_while_tracking) << "the menu's help shows while it is open";
  EXPECT_EQ("newer", StatusShown(f));
}

}  // namespace
