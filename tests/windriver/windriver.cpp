/* windriver: drives another program's windows from outside, for tests.
     windriver wait TITLE [ms]          a visible top-level window TITLE exists
     windriver type TITLE TEXT          types TEXT into the window's first child
                                        (a newline is the Return key)
     windriver close TITLE              asks the window to close
   Exit status 0 on success, 1 when the window is not there, 2 for
   a bad command line. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

HWND find_window(const char *title, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    HWND w = FindWindowA(nullptr, title);
    if (w && IsWindowVisible(w)) return w;
    if (GetTickCount() - start >= ms) return nullptr;
    Sleep(50);
  }
}

int usage() {
  fputs("usage: windriver wait|type|close TITLE ...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) return usage();
  const char *command = argv[1];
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
  if (!strcmp(command, "type") && argc == 4) {
    HWND target = FindWindowExA(w, nullptr, nullptr, nullptr);
    if (!target) target = w;
    for (const char *p = argv[3]; *p; p++) {
      WPARAM ch = *p == '\n' ? '\r' : (WPARAM)(unsigned char)*p;
      SendMessageA(target, WM_CHAR, ch, 1);
    }
    return 0;
  }
  return usage();
}
