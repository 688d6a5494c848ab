/* Answers a modal dialog box from outside: a helper thread waits for a
   dialog box of this process and presses one of its buttons. */
#ifndef RUNTIME_TESTS_DIALOG_PRESSER_H
#define RUNTIME_TESTS_DIALOG_PRESSER_H

#include <windows.h>

class DialogPresser {
 public:
  /* Starts waiting for a dialog box, then presses the button (IDOK, ...). */
  explicit DialogPresser(int button);
  /* Waits for the helper; true when it found a dialog box and pressed. */
  bool Pressed();

 private:
  static DWORD WINAPI Run(void *self);
  int button_;
  HWND found_ = nullptr;
  HANDLE helper_;
};

#endif
