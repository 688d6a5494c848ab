/* Making and showing a frame of 500 buttons: the class library (20
   horizontal panels of 25 buttons in a vertical panel, buttons.ss run by
   tolvin-image.exe) against a plain Win32 program that makes the same
   buttons, sizes each to its label and places them with MoveWindow, in one
   run. Prints the median of each over the rounds and their ratio (the
   goal: at most 2).

     library_buttons_bench [rounds]
*/
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string here() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

double now_ms() {
  LARGE_INTEGER f, c;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&c);
  return c.QuadPart * 1000.0 / f.QuadPart;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

/* One round of the plain program: milliseconds from the first window made
   to the frame shown. */
double plain_round() {
  double start = now_ms();
  HWND frame = CreateWindowExA(0, "PlainButtonsFrame", "Buttons", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  HDC dc = GetDC(frame);
  HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
  SelectObject(dc, font);
  int y = 0, width = 0;
  for (int r = 0; r < 20; r++) {
    int x = 0, height = 0;
    for (int b = 0; b < 25; b++) {
      std::string label = std::to_string(r * 25 + b);
      HWND button = CreateWindowExA(0, "BUTTON", label.c_str(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                                    frame, nullptr, GetModuleHandleA(nullptr), nullptr);
      SendMessageA(button, WM_SETFONT, (WPARAM)font, 0);
      SIZE s;
      GetTextExtentPoint32A(dc, label.c_str(), (int)label.size(), &s);
      int w = s.cx + 24, h = s.cy + 8;
      MoveWindow(button, x + 2, y + 2, w, h, FALSE);
      x += w + 4;
      height = std::max(height, h + 4);
    }
    width = std::max(width, x);
    y += height;
  }
  ReleaseDC(frame, dc);
  RECT rc = {0, 0, width, y};
  AdjustWindowRect(&rc, WS_OVERLAPPEDWINDOW, FALSE);
  MoveWindow(frame, 1, 1, rc.right - rc.left, rc.bottom - rc.top, FALSE);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  double ms = now_ms() - start;
  pump();
  DestroyWindow(frame);
  pump();
  return ms;
}

std::vector<double> library_rounds(int rounds) {
  std::vector<double> v;
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string out = std::string(dir) + "library_buttons_" + std::to_string(GetCurrentProcessId()) + ".txt";
  std::string cmd = "\"" + here() + "..\\..\\runtime\\tolvin-image.exe\" -mV -f \"" + here() +
                    "..\\..\\..\\bench\\library\\buttons.ss\" -- \"" + out + "\" " + std::to_string(rounds);
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return v;
  WaitForSingleObject(pi.hProcess, 600000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (FILE *f = fopen(out.c_str(), "r")) {
    double ms;
    while (fscanf(f, "%lf", &ms) == 1) v.push_back(ms);
    fclose(f);
  }
  DeleteFileA(out.c_str());
  return v;
}

}  // namespace

int main(int argc, char **argv) {
  int rounds = argc > 1 ? atoi(argv[1]) : 5;
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszClassName = "PlainButtonsFrame";
  RegisterClassA(&wc);
  std::vector<double> plain;
  for (int i = 0; i < rounds; i++) plain.push_back(plain_round());
  std::vector<double> library = library_rounds(rounds);
  if (library.empty()) {
    fprintf(stderr, "library_buttons_bench: the library program wrote no figures\n");
    return 1;
  }
  double p = median(plain), l = median(library);
  printf("500 buttons, %d rounds: plain Win32 median %.1f ms, class library median %.1f ms, ratio %.2f (goal <= 2)\n",
         rounds, p, l, p > 0 ? l / p : 0.0);
  return 0;
}
