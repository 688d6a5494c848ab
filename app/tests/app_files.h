// Files the app tests share: the built images beside them, whole-file
// reads and writes, and a private temporary folder.
#ifndef APP_TESTS_APP_FILES_H
#define APP_TESTS_APP_FILES_H

#include <windows.h>

#include <string>

namespace app_files {

inline std::string here() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  std::string p(path, n);
  return p.substr(0, p.find_last_of("\\/") + 1);
}

/* The runtime image without its payload, and the finished program. */
inline std::string image_path() { return here() + "..\\runtime\\tolvin-image.exe"; }
inline std::string shipped_path() { return here() + "tolvin.exe"; }

inline std::string read_file(const std::string &path) {
  std::string s;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return s;
  char buf[65536];
  DWORD got;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
  CloseHandle(h);
  return s;
}

inline bool write_file(const std::string &path, const std::string &s) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD n;
  bool ok = WriteFile(h, s.data(), (DWORD)s.size(), &n, nullptr) && n == s.size();
  CloseHandle(h);
  return ok;
}

/* A folder of this test process; also its private home. */
inline std::string temp_dir() {
  static std::string dir;
  if (dir.empty()) {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    dir = std::string(base) + "app_test_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    SetEnvironmentVariableA("HOMEDRIVE", "");
    SetEnvironmentVariableA("HOMEPATH", dir.c_str());
  }
  return dir;
}

}  // namespace app_files

#endif
