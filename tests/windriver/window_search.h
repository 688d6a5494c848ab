/* Finding a window's child by its label or its window class, and the
   popup menu that is up, for the
   programs and tests that drive windows: windriver, and tests that answer
   their own process's dialogs from a helper thread. */
#ifndef TESTS_WINDRIVER_WINDOW_SEARCH_H
#define TESTS_WINDRIVER_WINDOW_SEARCH_H

#include <windows.h>

#include <string.h>

namespace window_search {

struct ChildSearch {
  const char *label;
  bool plain;       /* compare labels without their "&" marks */
  const char *kind; /* else: a child of this window class */
  HWND found;
  int skip; /* matches passed over first */
};

/* The label without its mnemonic marks: "&&" stays one "&". */
inline void plain_label(const char *label, char *out, size_t n) {
  size_t k = 0;
  for (const char *p = label; *p && k + 1 < n; p++) {
    if (*p == '&' && *++p == 0) break;
    out[k++] = *p;
  }
  out[k] = 0;
}

inline bool same_label(const char *text, const ChildSearch *search) {
  if (!search->plain) return !strcmp(text, search->label);
  char a[256], b[256];
  plain_label(text, a, sizeof a);
  plain_label(search->label, b, sizeof b);
  return !strcmp(a, b);
}

inline BOOL CALLBACK match_child(HWND child, LPARAM data) {
  ChildSearch *search = (ChildSearch *)data;
  char text[256];
  if (search->kind)
    GetClassNameA(child, text, sizeof text);
  else
    GetWindowTextA(child, text, sizeof text);
  bool match = search->kind ? !strcasecmp(text, search->kind) : same_label(text, search);
  if (!match || !IsWindowVisible(child) || search->skip-- > 0) return TRUE;
  search->found = child;
  return FALSE;
}

/* The first visible child that matches, or null. */
inline HWND find_child(HWND w, ChildSearch search) {
  EnumChildWindows(w, match_child, (LPARAM)&search);
  return search.found;
}

/* The button labelled so, ignoring mnemonic marks. */
inline HWND find_button(HWND w, const char *label) { return find_child(w, {label, true, nullptr, nullptr}); }
/* The first visible edit field. */
inline HWND find_edit(HWND w) { return find_child(w, {nullptr, false, "Edit", nullptr}); }

/* The Nth (from 0) visible child of window class kind. */
inline HWND find_of_class(HWND w, const char *kind, int n) { return find_child(w, {nullptr, false, kind, nullptr, n}); }

/* The popup menu that is up, or null. Its tracking loop reads the keys
   posted to any window of its thread. */
inline HWND find_popup_menu() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu && IsWindowVisible(menu) ? menu : nullptr;
}

inline void post_key(HWND w, WPARAM key) {
  PostMessageA(w, WM_KEYDOWN, key, 1);
  PostMessageA(w, WM_KEYUP, key, 0xC0000001);
}

}  // namespace window_search

#endif
