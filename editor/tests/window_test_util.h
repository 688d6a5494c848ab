/* What the tests of editors in real windows share: a message pump that
   runs for a while or until a condition holds, and the window's picture written as a bitmap file
   for a person to look at. */
#ifndef EDITOR_TESTS_WINDOW_TEST_UTIL_H
#define EDITOR_TESTS_WINDOW_TEST_UTIL_H

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/runtime_services.h"
#include "toolkit/tests/wait_until.h"

/* Dispatches the waiting messages as the runtime does (input events carry
   the message time); with ms, goes on for that long. */
inline void pump(int ms = 0) {
  DWORD end = GetTickCount() + ms;
  do {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) dispatch_native_message(&m);
    if (ms) Sleep(5);
  } while (ms && GetTickCount() < end);
}

/* Dispatches messages until done() holds; false when the shared
   deadline passed first. */
template <class F>
bool pump_until(F done) {
  return WaitUntilWith(done, [] {
    pump();
    Sleep(5);
  });
}

/* Writes the window's picture as a 24-bit bitmap file. */
inline void save_picture(HWND w, const std::string &path) {
  RECT r;
  GetWindowRect(w, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  HDC screen = GetWindowDC(w), mem = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void *bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  int stride = (width * 3 + 3) & ~3;
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + stride * height;
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
    std::fwrite(bits, stride * height, 1, f);
    std::fclose(f);
  }
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(w, screen);
}

/* After a failed test, or whenever EDITOR_SAVE_PICTURES is set, keeps the
   window's picture as <test name>.bmp in EDITOR_ARTEFACTS (else here). */
inline void keep_picture(HWND w, bool failed) {
  if (!failed && !std::getenv("EDITOR_SAVE_PICTURES")) return;
  const char *dir = std::getenv("EDITOR_ARTEFACTS");
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  save_picture(w, std::string(dir ? dir : ".") + "/" + name + ".bmp");
}

/* With EDITOR_SAVE_PICTURES set, keeps the window's picture as
   <test name>-<step>.bmp in EDITOR_ARTEFACTS (else here): a sequence a
   person can look through. */
inline void keep_step_picture(HWND w, const char *step) {
  if (!std::getenv("EDITOR_SAVE_PICTURES")) return;
  const char *dir = std::getenv("EDITOR_ARTEFACTS");
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  save_picture(w, std::string(dir ? dir : ".") + "/" + name + "-" + step + ".bmp");
}

#endif
