/* The whole text of a text editor, for the tests to compare. */
#ifndef EDITOR_TESTS_EDIT_TEXT_H
#define EDITOR_TESTS_EDIT_TEXT_H

#include <string>

#include "editor/media_edit.h"

inline std::string text_of(nyMediaEdit *e) {
  int n = -1;
  char *t = e->GetText(0, -1, false, false, &n);
  return std::string(t, n);
}

#endif
