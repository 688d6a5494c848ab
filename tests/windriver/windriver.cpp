/* windriver: drives another program's windows from outside, for tests.
     windriver wait TITLE [ms]          a visible top-level window TITLE exists
     windriver type TITLE TEXT          types TEXT into the window's first child
                                        (a newline is the Return key)
     windriver close TITLE              asks the window to close
     windriver close-child TITLE LABEL  asks the window's child window LABEL (an
                                        MDI child frame, by its title) to close
     windriver resize TITLE W H         asks the window to take the outer size W x H
                                        (without waiting for its program)
     windriver ctrl TITLE LETTER        types Ctrl+LETTER into the first child
     windriver keys TITLE TEXT          brings the window to the front and presses
                                        the keys of TEXT into the focused window
     windriver ctrl-key TITLE LETTER    likewise presses Ctrl+LETTER
     windriver alt-key TITLE LETTER     likewise presses Alt+LETTER
     windriver select-all TITLE         brings the window to the front and
                                        presses End, then Shift+Home
     windriver click TITLE LABEL        clicks with the mouse into the middle
                                        of the window's child labelled LABEL
     windriver click-at TITLE X Y       clicks at X, Y of the window's client area
     windriver drag-at TITLE X1 Y1 X2 Y2  presses the left button at X1, Y1 of the
                                        window's client area, moves the pointer in
                                        steps to X2, Y2 and releases it there
     windriver click-class TITLE CLASS N X Y
                                        clicks at X, Y from the top left corner of
                                        the Nth (from 0) visible child of window
                                        class CLASS (Y may lie below the child, as
                                        on a drop-down list)
     windriver focus TITLE CLASS N      gives the keyboard focus to the Nth (from 0)
                                        visible child of window class CLASS, as
                                        the Tab key of a dialog would
     windriver strokes TITLE KEY...     brings the window to the front and presses
                                        each named key into the focused window: up,
                                        down, left, right, space, return, tab, home,
                                        end, or a letter or digit
     windriver press TITLE LABEL        presses the window's button LABEL (its
                                        mnemonic marks "&" are not compared)
     windriver fill TITLE TEXT          sets the text of the window's first
                                        visible edit field
     windriver menu KEYS                gives the popup menu that is up the keys
                                        KEYS: d down, u up, r Return, e Escape
     windriver keep-desktop             keeps the desktop's manager running until
                                        the Wine server ends (prints "ready" once
                                        it runs)
   Exit status 0 on success, 1 when the window is not there, 2 for
   a bad command line. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <ctype.h>
#include <string.h>

#include "tests/windriver/window_search.h"
#include "toolkit/tests/wait_until.h"

namespace {

/* A visible top-level window TITLE: hidden ones of the same title (a
   program's earlier dialogs) are passed over. */
HWND visible_window(const char *title) {
  for (HWND w = FindWindowExA(nullptr, nullptr, nullptr, title); w; w = FindWindowExA(nullptr, w, nullptr, title))
    if (IsWindowVisible(w)) return w;
  return nullptr;
}

HWND find_window(const char *title, DWORD ms) {
  HWND w = nullptr;
  return WaitUntil([&] { return (w = visible_window(title)) != nullptr; }, ms) ? w : nullptr;
}

int usage() {
  fputs("usage: windriver wait|type|close|close-child|resize|ctrl|select-all|click|click-at|drag-at|click-class|focus|strokes|press|fill|keys|ctrl-key|"
        "alt-key "
        "TITLE ...\n"
        "       windriver menu KEYS\n"
        "       windriver keep-desktop\n",
        stderr);
  return 2;
}

/* The window's first child, else the window itself. */
HWND first_child(HWND w) {
  HWND child = FindWindowExA(w, nullptr, nullptr, nullptr);
  return child ? child : w;
}

void press(WORD key, bool up) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = key;
  bool extended = key == VK_HOME || key == VK_END || (key >= VK_LEFT && key <= VK_DOWN);
  in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &in, sizeof in);
}

void to_front(HWND w) {
  SetForegroundWindow(w);
  WaitUntil([&] { return GetForegroundWindow() == w; });
}

void select_all(HWND w) {
  to_front(w);
  const struct {
    WORD key;
    bool up;
  } steps[] = {{VK_END, false}, {VK_END, true}, {VK_SHIFT, false}, {VK_HOME, false}, {VK_HOME, true}, {VK_SHIFT, true}};
  for (auto &s : steps) {
    press(s.key, s.up);
    Sleep(20);
  }
}

/* A key press and release, with Shift, Control and Alt held as asked. */
void stroke(WORD key, bool shift, bool control, bool alt = false) {
  if (shift) press(VK_SHIFT, false);
  if (control) press(VK_CONTROL, false);
  if (alt) press(VK_MENU, false);
  press(key, false);
  press(key, true);
  if (alt) press(VK_MENU, true);
  if (control) press(VK_CONTROL, true);
  if (shift) press(VK_SHIFT, true);
  Sleep(20);
}

/* A character that no key of the keyboard layout gives, as the character
   itself (the system makes it a VK_PACKET key). */
void press_character(char c) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wScan = in[1].ki.wScan = (unsigned char)c;
  in[0].ki.dwFlags = KEYEVENTF_UNICODE;
  in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof in[0]);
  Sleep(20);
}

void press_text(HWND w, const char *text) {
  to_front(w);
  for (const char *p = text; *p; p++) {
    SHORT scan = *p == '\n' ? VK_RETURN : VkKeyScanA(*p);
    if (scan == -1 || LOBYTE(scan) == 0xFF)
      press_character(*p);
    else
      stroke(LOBYTE(scan), HIBYTE(scan) & 1, false);
  }
}

using window_search::find_child;

HWND reported(HWND found, const char *what) {
  if (!found) fprintf(stderr, "windriver: no child \"%s\"\n", what);
  return found;
}

/* The popup menu that is up gets the keys. */
int menu_keys(const char *keys) {
  HWND menu = nullptr;
  if (!WaitUntil([&] { return (menu = window_search::find_popup_menu()) != nullptr; }, 10000)) {
    fputs("windriver: no popup menu\n", stderr);
    return 1;
  }
  for (const char *k = keys; *k; k++) {
    WPARAM key = *k == 'd' ? VK_DOWN : *k == 'u' ? VK_UP : *k == 'r' ? VK_RETURN : *k == 'e' ? VK_ESCAPE : 0;
    if (!key) return usage();
    window_search::post_key(menu, key);
    Sleep(50);
  }
  return 0;
}

/* A real click at a point of the screen: the pointer moved there and the
   left button pressed and released; then the pointer moves away. */
void click_screen(HWND w, int x, int y) {
  SetForegroundWindow(w);
  Sleep(200);
  SetCursorPos(x, y);
  Sleep(50);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in[0], sizeof in[0]);
  Sleep(50);
  SendInput(1, &in[1], sizeof in[1]);
  Sleep(50);
  /* the pointer is parked in the screen's far corner, so that it enters no
     window that another test opens later */
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

/* A drag with the left button from one point of the screen to another,
   the pointer moving in ten steps between them. */
void drag_screen(HWND w, POINT from, POINT to) {
  SetForegroundWindow(w);
  Sleep(200);
  SetCursorPos(from.x, from.y);
  Sleep(50);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &in, sizeof in);
  Sleep(50);
  for (int step = 1; step <= 10; step++) {
    SetCursorPos(from.x + (to.x - from.x) * step / 10, from.y + (to.y - from.y) * step / 10);
    Sleep(30);
  }
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
  Sleep(50);
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
}

int click(HWND w, const char *label) {
  HWND child = reported(find_child(w, {label, false, nullptr, nullptr}), label);
  if (!child) return 1;
  RECT r;
  GetWindowRect(child, &r);
  click_screen(w, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return 0;
}

HWND child_of_class(HWND w, const char *class_name, int n) {
  HWND child = window_search::find_of_class(w, class_name, n);
  if (!child) fprintf(stderr, "windriver: no child %d of class \"%s\"\n", n, class_name);
  return child;
}

int click_class(HWND w, const char *class_name, int n, int x, int y) {
  HWND child = child_of_class(w, class_name, n);
  if (!child) return 1;
  RECT r;
  GetWindowRect(child, &r);
  click_screen(w, r.left + x, r.top + y);
  return 0;
}

/* SetFocus works on windows of the caller's input queue: this thread
   shares the target's for the call. */
int focus_class(HWND w, const char *class_name, int n) {
  HWND child = child_of_class(w, class_name, n);
  if (!child) return 1;
  SetForegroundWindow(w);
  WaitUntil([&] { return GetForegroundWindow() == w; });
  DWORD mine = GetCurrentThreadId(), theirs = GetWindowThreadProcessId(child, nullptr);
  AttachThreadInput(mine, theirs, TRUE);
  SetFocus(child);
  AttachThreadInput(mine, theirs, FALSE);
  return 0;
}

/* The virtual key of a key name, or 0. */
WORD key_code(const char *name) {
  const struct {
    const char *name;
    WORD key;
  } keys[] = {{"up", VK_UP},       {"down", VK_DOWN},     {"left", VK_LEFT}, {"right", VK_RIGHT},
              {"space", VK_SPACE}, {"return", VK_RETURN}, {"tab", VK_TAB},   {"home", VK_HOME},
              {"end", VK_END}};
  for (auto &k : keys)
    if (!strcmp(k.name, name)) return k.key;
  if (name[0] && !name[1] && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
    return (WORD)toupper((unsigned char)name[0]);
  return 0;
}

int strokes(HWND w, int count, char **names) {
  for (int i = 0; i < count; i++)
    if (!key_code(names[i])) {
      fprintf(stderr, "windriver: no key \"%s\"\n", names[i]);
      return 2;
    }
  to_front(w);
  for (int i = 0; i < count; i++) stroke(key_code(names[i]), false, false);
  return 0;
}

/* Wine ends the desktop's manager process (explorer.exe) a moment after
   the last other program on the desktop ends, and the next program that
   needs the desktop starts it again with that program's standard error,
   which it then holds open for its whole life: a test whose output is a
   pipe never sees the pipe's end. Started first, with no pipe of anyone's,
   this program starts the manager and stays on the desktop so that it
   never ends. */
int keep_desktop() {
  GetDesktopWindow();
  puts("ready");
  fflush(stdout);
  Sleep(INFINITE);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && !strcmp(argv[1], "keep-desktop")) return keep_desktop();
  if (argc < 3) return usage();
  const char *command = argv[1];
  if (!strcmp(command, "menu")) return argc == 3 ? menu_keys(argv[2]) : usage();
  const char *title = argv[2];
  DWORD wait_ms = !strcmp(command, "wait") && argc > 3 ? (DWORD)atol(argv[3]) : 10000;
  HWND w = find_window(title, wait_ms);
  if (!w) {
    fprintf(stderr, "windriver: no window \"%s\"\n", title);
    return 1;
  }
  if (!strcmp(command, "wait")) return 0;
  if (!strcmp(command, "close")) {
    PostMessageA(w, WM_CLOSE, 0, 0);
    return 0;
  }
  if (!strcmp(command, "close-child") && argc == 4) {
    HWND child = reported(find_child(w, {argv[3], false, nullptr, nullptr}), argv[3]);
    if (!child) return 1;
    PostMessageA(child, WM_CLOSE, 0, 0);
    return 0;
  }
  if (!strcmp(command, "resize") && argc == 5) {
    SetWindowPos(w, nullptr, 0, 0, atoi(argv[3]), atoi(argv[4]),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    return 0;
  }
  if (!strcmp(command, "select-all") && argc == 3) {
    select_all(w);
    return 0;
  }
  if (!strcmp(command, "ctrl") && argc == 4 && argv[3][0] >= 'a' && argv[3][0] <= 'z' && !argv[3][1]) {
    SendMessageA(first_child(w), WM_CHAR, (WPARAM)(argv[3][0] - 'a' + 1), 1);
    return 0;
  }
  if (!strcmp(command, "keys") && argc == 4) {
    press_text(w, argv[3]);
    return 0;
  }
  bool ctrl_key = !strcmp(command, "ctrl-key");
  if ((ctrl_key || !strcmp(command, "alt-key")) && argc == 4 && argv[3][0] >= 'a' && argv[3][0] <= 'z' && !argv[3][1]) {
    to_front(w);
    stroke((WORD)(argv[3][0] - 'a' + 'A'), false, ctrl_key, !ctrl_key);
    return 0;
  }
  if (!strcmp(command, "click") && argc == 4) return click(w, argv[3]);
  if (!strcmp(command, "click-at") && argc == 5) {
    POINT at = {atoi(argv[3]), atoi(argv[4])};
    ClientToScreen(w, &at);
    click_screen(w, at.x, at.y);
    return 0;
  }
  if (!strcmp(command, "drag-at") && argc == 7) {
    POINT from = {atoi(argv[3]), atoi(argv[4])}, to = {atoi(argv[5]), atoi(argv[6])};
    ClientToScreen(w, &from);
    ClientToScreen(w, &to);
    drag_screen(w, from, to);
    return 0;
  }
  if (!strcmp(command, "click-class") && argc == 7)
    return click_class(w, argv[3], atoi(argv[4]), atoi(argv[5]), atoi(argv[6]));
  if (!strcmp(command, "focus") && argc == 5) return focus_class(w, argv[3], atoi(argv[4]));
  if (!strcmp(command, "strokes") && argc > 3) return strokes(w, argc - 3, argv + 3);
  if (!strcmp(command, "press") && argc == 4) {
    HWND button = reported(window_search::find_button(w, argv[3]), argv[3]);
    if (!button) return 1;
    PostMessageA(button, BM_CLICK, 0, 0);
    return 0;
  }
  if (!strcmp(command, "fill") && argc == 4) {
    HWND edit = reported(window_search::find_edit(w), "Edit");
    if (!edit) return 1;
    SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)argv[3]);
    return 0;
  }
  if (!strcmp(command, "type") && argc == 4) {
    HWND target = first_child(w);
    for (const char *p = argv[3]; *p; p++) {
      WPARAM ch = *p == '\n' ? '\r' : (WPARAM)(unsigned char)*p;
      SendMessageA(target, WM_CHAR, ch, 1);
    }
    return 0;
  }
  return usage();
}
