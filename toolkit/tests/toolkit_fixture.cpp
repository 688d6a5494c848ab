/* The shared fixture and the test program's main: the collector in its
   registered-statics mode, the toolkit initialised and an application
   object made, as start-up does. */
#include "toolkit/tests/toolkit_fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/toolkit_init.h"

void __attribute__((noinline)) scrub_stack() {
  // Volatile keeps the stores from being dropped, and noinline gives the buffer a frame of its
  // own, over the stack that earlier calls used.
  volatile char buf[48 * 1024];
  for (size_t i = 0; i < sizeof buf; i++) buf[i] = 0;
  __asm__ volatile("xorl %%eax, %%eax\n\txorl %%ecx, %%ecx\n\txorl %%edx, %%edx"
                   :
                   : "r"(buf)
                   : "eax", "ecx", "edx", "memory");
}

MemoryCanvas::MemoryCanvas(int w, int h) : width(w), height(h) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h; /* top-down */
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a pixel is one unsigned and rows need no padding: with a width of 200, pixel (3, 2)
  // is bits[403].
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  dc = CreateCompatibleDC(nullptr);
  void *p = nullptr;
  bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
  bits = (unsigned *)p;
  old = SelectObject(dc, bitmap);
}

MemoryCanvas::~MemoryCanvas() {
  // A bitmap cannot be deleted properly while it is selected, so the old one goes back first. The
  // pixel memory goes with the bitmap.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void ToolkitTest::SetUp() { stand_in::reset_eventspace(); }

namespace {

void remove_tree(const std::string &dir) {
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = found.cFileName;
      // Following ".." would climb out and delete the parent's contents.
      if (name == "." || name == "..") continue;
      std::string path = dir + "\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        remove_tree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &found));
    // An open search handle would keep the directory from being removed.
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}

}  // namespace

void ToolkitTest::TearDown() {
  for (HWND w : windows_)
    if (IsWindow(w)) DestroyWindow(w);
  windows_.clear();
  // Undone newest first, so a variable set twice ends at its first value: "1" changed to "2" and
  // then "3" saved "1" and "2", and is set to "2", then "1". The "\x01" entry marks a variable
  // that did not exist.
  for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
    if (it->second == "\x01")
      SetEnvironmentVariableA(it->first.c_str(), nullptr), _putenv((it->first + "=").c_str());
    else
      SetEnvironmentVariableA(it->first.c_str(), it->second.c_str()), _putenv((it->first + "=" + it->second).c_str());
  }
  saved_env_.clear();
  // With an empty name remove_tree would search "\*", the root of the current drive.
  if (!temp_dir_.empty()) remove_tree(temp_dir_);
  temp_dir_.clear();
  stand_in::reset_eventspace();
}

const std::string &ToolkitTest::TempDir() {
  if (temp_dir_.empty()) {
    char base[MAX_PATH + 1], name[MAX_PATH + 1];
    GetTempPathA(sizeof(base), base);
    GetTempFileNameA(base, "tkt", 0, name); /* a unique name, made as a file */
    // The file has to go before a directory can take its name.
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    temp_dir_ = name;
  }
  return temp_dir_;
}

std::string ToolkitTest::TempPath(const char *name) { return TempDir() + "\\" + name; }

void ToolkitTest::SetEnv(const char *name, const char *value) {
  const char *old = getenv(name);
  // The old value is copied before either write, as the pointer from getenv may not outlive them.
  saved_env_.push_back({name, old ? old : "\x01"});
  /* Both the C runtime's copy (getenv) and the process's block. */
  SetEnvironmentVariableA(name, value);
  _putenv((std::string(name) + "=" + (value ? value : "")).c_str());
}

void ToolkitTest::UsePrivateHome() {
  const std::string &dir = TempDir();
  // "C:\Temp\x" is split into "C:" and "\Temp\x", so the directory must begin with a drive letter.
  SetEnv("HOMEDRIVE", dir.substr(0, 2).c_str());
  SetEnv("HOMEPATH", dir.substr(2).c_str());
}

HWND ToolkitTest::MakeWindow(const char *class_name, int w, int h) {
  HWND hwnd = CreateWindowExA(0, class_name, "toolkit test", WS_OVERLAPPEDWINDOW, 10, 10, w, h, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
  if (hwnd) {
    windows_.push_back(hwnd);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  }
  return hwnd;
}

void ToolkitTest::PumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void WriteFileBytes(const std::string &path, const std::string &bytes) {
  // Binary mode keeps line ends as given. A failed open is silent and leaves no file written.
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::string ReadFileBytes(const std::string &path) {
  FILE *f = fopen(path.c_str(), "rb");
  // A file that cannot be opened reads the same as an empty one.
  if (!f) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

int main(int argc, char **argv) {
  GC_registered_statics_only = 1;
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  stand_in::create_app_object();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
