/* The application's top window, which the clipboard belongs to, for the
   tests that copy and paste: put up in a fixture's SetUp and taken down
   in its TearDown. */
#ifndef EDITOR_TESTS_CLIPBOARD_OWNER_H
#define EDITOR_TESTS_CLIPBOARD_OWNER_H

#include "gc.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/clipboard.h"
#include "toolkit/windows/frame.h"

class ClipboardOwner {
 public:
  void SetUp()
  {
    nyInitClipboard();
    // The fixture lives in the C heap: the frame is held through a root.
    GC_add_root(top);
    top = new nyFrame(nullptr, "Clipboard owner", 10, 10, 100, 60, 0, "owner");
    nyTheApp->SetTopWindow(top);
  }
  void TearDown()
  {
    nyTheApp->SetTopWindow(nullptr);
    delete top;
    top = nullptr;
    GC_remove_root(top);
  }

 private:
  nyFrame *top = nullptr;
};

#endif
