// The message box: a modal toolkit dialog box made on the fly from one
// message item per line of the message and a row of push buttons.
#ifndef TOOLKIT_WINDOWS_MESSAGE_BOX_H
#define TOOLKIT_WINDOWS_MESSAGE_BOX_H

#include "toolkit/windows/dialog_box.h"

// Style bits.
enum {
  nyMESSAGE_BOX_OK = 0x001,
  nyMESSAGE_BOX_YES_NO = 0x002,
  nyMESSAGE_BOX_CANCEL = 0x004,
  nyMESSAGE_BOX_CENTRE = 0x200,  // each line centred horizontally
};

// Answers.
enum {
  nyMESSAGE_BOX_ANSWER_OK = 1,
  nyMESSAGE_BOX_ANSWER_CANCEL = 4,  // also the close box
  nyMESSAGE_BOX_ANSWER_YES = 8,
  nyMESSAGE_BOX_ANSWER_NO = 16,
};

// `result` starts as the cancel answer; a button stores its own.
class nyMessageBoxDialog : public nyDialogBox {
 public:
  nyMessageBoxDialog(nyWindow *parent, const char *caption, int x, int y);
  int OnClose() override { return 1; }

  long result;
};

// Shows the message and answers the code of the button pressed. x or y
// below 0 centres the box on that axis.
int nyMessageBox(const char *message, const char *caption, long style, nyWindow *parent, int x, int y);

#endif
