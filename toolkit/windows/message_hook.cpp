// Message boxes of printing and PostScript output, through a replaceable hook.
#include "toolkit/windows/message_hook.h"

#include "toolkit/windows/message_box.h"

namespace {
nyMessageHook the_hook = nullptr;  // a plain function, not a collected object
}

nyMessageHook nySetMessageHook(nyMessageHook hook) {
  nyMessageHook old = the_hook;
  the_hook = hook;
  return old;
}

void nyShowMessage(const char *text, const char *title) {
  if (the_hook)
    the_hook(text, title);
  else
    nyMessageBox(text, title, nyMESSAGE_BOX_OK, nullptr, -1, -1);
}
