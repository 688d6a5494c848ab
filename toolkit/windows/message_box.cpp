// The message box: its line items, its buttons and their answers.
#include "toolkit/windows/message_box.h"

#include <string.h>

#include "gc.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/windows/busy_cursor.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/item.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

constexpr int kButtonWidth = 75, kButtonHeight = 23;
constexpr int kTextMargin = 2;

// The extent of a label in the control font.
SIZE label_extent(const char *text) {
  // Measures on the screen's device context, since the control does not exist yet. The old font is
  // selected back before the context is released.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old =
      SelectObject(dc, nyDefaultControlFont ? (HGDIOBJ)nyDefaultControlFont : GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {0, 0};
  // An empty text is measured as one blank to get a real line height, and its width is then set to
  // 1. A blank line of the message thus keeps its height.
  GetTextExtentPoint32A(dc, *text ? text : " ", *text ? (int)strlen(text) : 1, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (!*text) size.cx = 1;
  return size;
}

// One line of the message.
class MessageLine : public nyMessageBase {
 public:
  MessageLine(nyWindow *parent, const char *text) : nyMessageBase(parent) {
    SetName("message");
    SIZE size = label_extent(text);
    CreateControl("STATIC", text, -1, -1, size.cx + kTextMargin, size.cy, WS_VISIBLE);
  }
};

// A push button whose click runs its callback.
class MessageButton : public nyButtonBase {
 public:
  MessageButton(nyWindow *parent, const char *label, nyCommandProc proc) : nyButtonBase(parent) {
    SetName("button");
    SIZE size = label_extent(label);
    // The label gets 16 pixels of room, with 75 as the least width: a 50 pixel label gives 66 and
    // so 75, a 70 pixel one gives 86.
    int width = size.cx + 16 > kButtonWidth ? size.cx + 16 : kButtonWidth;
    CreateControl("BUTTON", label, -1, -1, width, kButtonHeight, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON);
    SetCallback(proc);
  }
  int OnNativeCommand(int code, int) override {
    // Only a click runs the callback, but other notifications also answer 1 and so count as
    // handled.
    if (code == BN_CLICKED) Command(new nyCommandEvent(nyEVENT_BUTTON));
    return 1;
  }
  // The panel's default item, with the native default frame.
  void SetDefault() {
    nyPanel *panel = static_cast<nyPanel *>(GetParent());
    panel->SetDefaultItem(this);
    // Tells the native dialog which button Enter presses; SetDefaultItem records the same choice
    // in the toolkit's panel.
    SendMessageA(panel->GetHWND(), DM_SETDEFID, (WPARAM)control_id, 0);
  }
};

// Requires the button's parent to be the message box. An answer of 0 leaves the initial cancel
// result in place. Hiding the dialog lets the modal Show(1) in nyMessageBox return, after which
// the result is read, so it must be stored first.
long answer_with(nyWindowBase *button, long answer) {
  nyMessageBoxDialog *dialog = static_cast<nyMessageBoxDialog *>(button->GetParent());
  if (answer) dialog->result = answer;
  dialog->Show(0);
  return 0;
}

long nyMessageBoxOkCallback(nyWindowBase *b, nyEvent *) { return answer_with(b, nyMESSAGE_BOX_ANSWER_OK); }
long nyMessageBoxYesCallback(nyWindowBase *b, nyEvent *) { return answer_with(b, nyMESSAGE_BOX_ANSWER_YES); }
long nyMessageBoxNoCallback(nyWindowBase *b, nyEvent *) { return answer_with(b, nyMESSAGE_BOX_ANSWER_NO); }
long nyMessageBoxCancelCallback(nyWindowBase *b, nyEvent *) { return answer_with(b, 0); }

// One message item per piece between newlines, each followed by a new
// line; the items are collected in `lines`.
void nyMessageBoxAddLines(nyMessageBoxDialog *dialog, const char *message, nyList *lines) {
  if (!message || !*message) return;
  // The text is cut in place at each newline, so this works on a copy. "a\n\nb" gives the lines
  // "a", "" and "b", and a trailing newline adds an empty last line.
  char *copy = nyCopyString(message);
  for (char *piece = copy;;) {
    char *end = strchr(piece, '\n');
    if (end) *end = 0;
    lines->Append(new MessageLine(dialog, piece));
    dialog->NewLine();
    if (!end) break;
    piece = end + 1;
  }
}

void nyMessageBoxCentreLines(nyList *lines) {
  for (nyNode *node = lines->First(); node; node = node->Next()) static_cast<nyWindow *>(node->Data())->Centre(1);
}

}  // namespace

// The size of 1000 by 1000 is provisional, and Fit shrinks it once the items exist. Starting from
// the cancel answer means that closing the box without a button needs no code of its own.
nyMessageBoxDialog::nyMessageBoxDialog(nyWindow *parent, const char *caption, int x, int y)
    : nyDialogBox(parent, caption, 1, x, y, 1000, 1000, 0, "dialogBox"), result(nyMESSAGE_BOX_ANSWER_CANCEL) {}

int nyMessageBox(const char *message, const char *caption, long style, nyWindow *parent, int x, int y) {
  nyBeginBusyCursor(nyStock.hourglass_cursor);
  nyMessageBoxDialog *dialog = new nyMessageBoxDialog(parent, caption, x, y);
  nyList *lines = new nyList();
  nyMessageBoxAddLines(dialog, message, lines);
  dialog->NewLine();
  MessageButton *ok = nullptr, *yes = nullptr;
  if (style & nyMESSAGE_BOX_YES_NO) {
    yes = new MessageButton(dialog, "Yes", nyMessageBoxYesCallback);
    new MessageButton(dialog, "No", nyMessageBoxNoCallback);
  }
  if (style & nyMESSAGE_BOX_OK) ok = new MessageButton(dialog, "Ok", nyMessageBoxOkCallback);
  if (style & nyMESSAGE_BOX_CANCEL) new MessageButton(dialog, "Cancel", nyMessageBoxCancelCallback);
  // Ok is preferred over Yes when the style asks for both. A box with only a Cancel button has no
  // default.
  if (MessageButton *default_button = ok ? ok : yes) {
    default_button->SetDefault();
    default_button->SetFocus();
  }
  dialog->Fit();
  // Centring has to follow Fit, because it depends on the final width of the dialog.
  if (style & nyMESSAGE_BOX_CENTRE) nyMessageBoxCentreLines(lines);
  // The argument of Centre combines 1 for horizontal and 2 for vertical: x and y both -1 give 3,
  // while x = -1 with y = 40 gives 1 and keeps y.
  if (x < 0 && y < 0)
    dialog->Centre(3);
  else if (x < 0)
    dialog->Centre(1);
  else if (y < 0)
    dialog->Centre(2);
  nyEndBusyCursor();
  dialog->Show(1);
  // The answer is copied out before the dialog that holds it is deleted.
  int answer = (int)dialog->result;
  lines->Clear();
  delete lines;
  delete dialog;
  return answer;
}
