/* Small helpers the editor tests share: an editor's text, a new editor
   holding a text, and whole files read and written as bytes. */
#ifndef EDITOR_TESTS_EDITOR_TEST_UTIL_H
#define EDITOR_TESTS_EDITOR_TEST_UTIL_H

#include <cstdio>
#include <string>

#include "editor/media_edit.h"

inline std::string text_of(nyMediaEdit *e) {
  int n = 0;
  char *t = e->GetText(0, -1, false, false, &n);
  return std::string(t, n);
}

inline nyMediaEdit *editor_with(const char *text) {
  nyMediaEdit *e = new nyMediaEdit();
  e->Insert(text);
  return e;
}

inline std::string read_file(const std::string &path) {
  std::string s;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return "<missing>";
  char b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
  fclose(f);
  return s;
}

inline void write_file(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

#endif
