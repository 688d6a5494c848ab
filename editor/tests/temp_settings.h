/* A settings file of the tests' own in the temporary folder. */
#ifndef EDITOR_TESTS_TEMP_SETTINGS_H
#define EDITOR_TESTS_TEMP_SETTINGS_H

#include <windows.h>

#include <cstdio>
#include <string>

/* Writes text to a file named after stem and the process; its path, or
   "" when it cannot be written. */
inline std::string write_temp_settings(const char *stem, const char *text) {
  char dir[MAX_PATH];
  GetTempPathA(sizeof dir, dir);
  std::string path = std::string(dir) + stem + std::to_string(GetCurrentProcessId()) + ".ini";
  FILE *f = std::fopen(path.c_str(), "w");
  if (!f) return "";
  std::fputs(text, f);
  std::fclose(f);
  return path;
}

#endif
