// The class library's editor menus as the platform shows them: the items of
// append-editor-operation-menu-items in a frame's menu bar carry their
// shortcut texts, the editing popup of the standard keymap shows the same
// items without them, and the bar's items keep theirs after the popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "runtime/tests/runtime_fixture.h"
#include "tests/windriver/window_search.h"

namespace {

using runtime_fixture::eval;
using Texts = std::vector<std::string>;

// The texts of a native menu's items; "-" for a separator.
Texts menu_texts(HMENU menu) {
  Texts texts;
  for (int i = 0; menu && i < GetMenuItemCount(menu); i++) {
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(menu, i, TRUE, &info);
    char text[256] = "";
    if (!(info.fType & MFT_SEPARATOR)) GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
    texts.push_back(info.fType & MFT_SEPARATOR ? "-" : text);
  }
  return texts;
}

// A helper thread that reads the popup menu that comes up, then closes it.
struct PopupReader {
  Texts texts;
  HANDLE thread;
  PopupReader() { thread = CreateThread(nullptr, 0, Run, this, 0, nullptr); }
  static DWORD WINAPI Run(void *self) {
    PopupReader *r = (PopupReader *)self;
    HWND popup = nullptr;
    if (!WaitUntil([&] { return (popup = window_search::find_popup_menu()) != nullptr; })) return 0;
    r->texts = menu_texts((HMENU)SendMessageA(popup, MN_GETHMENU, 0, 0));
    window_search::post_key(popup, VK_ESCAPE);
    return 0;
  }
  Texts Wait() {
    WaitForSingleObject(thread, kWaitDeadlineMs);
    CloseHandle(thread);
    return texts;
  }
};

Texts edit_menu_texts() {
  HWND frame = FindWindowA(nullptr, "Editing menus");
  return frame ? menu_texts(GetSubMenu(GetMenu(frame), 0)) : Texts{"no frame"};
}

TEST(LibraryMenus, TheBarShowsShortcutTextsAndTheEditingPopupNone) {
  eval(
      "(define mf (make-object frame% \"Editing menus\" #f 300 200))"
      "(define mc (make-object editor-canvas% mf))"
      "(define mt (make-object text%))"
      "(send mc set-editor mt)"
      "(define edit (make-object menu% \"&Edit\" (make-object menu-bar% mf)))"
      "(append-editor-operation-menu-items edit #f)"
      "(define mk (make-object keymap%))"
      "((current-text-keymap-initializer) mk)"
      "(send mf show #t)");
  const Texts bar = {"&Undo\tCtl+Z", "Redo",          "-",       "&Copy\tCtl+C",          "Cu&t\tCtl+X",
                     "&Paste\tCtl+V", "Delete",       "Select &All\tCtl+A", "-", "Insert Text Box",
                     "Insert Pasteboard Box", "Insert Image..."};
  EXPECT_EQ(edit_menu_texts(), bar);

  PopupReader reader;
  // the right button pressed and released over the editor
  EXPECT_EQ(eval("(list (send mk handle-mouse-event mt (make-object mouse-event% 'right-down))"
                 "      (send mk handle-mouse-event mt (make-object mouse-event% 'right-up)))"),
            "(#t #t)");
  EXPECT_EQ(reader.Wait(), (Texts{"&Undo", "Redo", "-", "&Copy", "Cu&t", "&Paste", "Delete", "Select &All"}));
  EXPECT_EQ(edit_menu_texts(), bar) << "the bar's items keep their shortcut texts";
  EXPECT_EQ(eval("(map (lambda (i) (and (is-a? i selectable-menu-item<%>) (send i get-shortcut))) (send edit get-items))"),
            "(#\\z #f #f #\\c #\\x #\\v #f #\\a #f #f #f #f)");
  eval("(send mf show #f)");
}

}  // namespace
