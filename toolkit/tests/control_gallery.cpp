/* A frame with one of every control in the default font, for looking at
   them as a user would: `control_gallery [seconds]` shows it until the
   time is up (10 seconds without an argument) or the frame is closed. */
#include <windows.h>

#include <stdlib.h>

#include "gc.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/list_controls.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/radio_box.h"
#include "toolkit/windows/simple_controls.h"
#include "toolkit/windows/slider.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

// Holds the pointers that outlive a function in one static object, so the single GC_add_root call
// in main covers both of them. A further static pointer to a collected object belongs in here too,
// or needs a root of its own.
struct Windows {
  nyFrame *frame;
  nyBitmap *face;
} windows;

/* A 16 x 12 picture: a dark frame around a light face. */
nyBitmap *picture()
{
  nyBitmap *b = new nyBitmap();
  unsigned *bits;
  b->CreateDIB(16, 12, &bits);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) bits[y * 16 + x] = x == 0 || y == 0 || x == 15 || y == 11 ? 0x204080 : 0xC0E0FF;
  return b;
}

// Needs windows.face set beforehand, since three of the controls take it as their label. Positions
// and most sizes are -1, which leaves them to the panel; NewLine ends a row, so the order of these
// statements is the layout.
void fill(nyPanel *p)
{
  static const char *const kChoices[] = {"First", "Second", "Third"};
  new nyButton(p, nullptr, "&Button", -1, -1, -1, -1, 0, "button");
  new nyButton(p, nullptr, windows.face, -1, -1, -1, -1, 0, "bitmap button");
  new nyCheckBox(p, nullptr, "Check box", -1, -1, -1, -1, 0, "check");
  new nyCheckBox(p, nullptr, windows.face, -1, -1, -1, -1, 0, "bitmap check");
  p->NewLine();
  new nyMessage(p, "A message", -1, -1, 0, "message");
  new nyMessage(p, windows.face, -1, -1, 0, "bitmap message");
  new nyGauge(p, "Gauge", 100, -1, -1, -1, -1, 1, "gauge");
  p->NewLine();
  new nySlider(p, nullptr, "Speed", 40, 0, 100, 150, -1, -1, 1, "slider");
  new nySlider(p, nullptr, "Volume", 7, 0, 10, 100, -1, -1, 2, "vertical slider");
  p->NewLine();
  new nyChoice(p, nullptr, "Choice", -1, -1, -1, -1, 3, kChoices, 0, "choice");
  new nyListBox(p, nullptr, "List box", 0, -1, -1, 120, 60, 3, kChoices, 0, "list box");
  new nyRadioBox(p, nullptr, "Radio box", -1, -1, -1, -1, 3, kChoices, 1, 0, "radio box");
}

} // namespace

int main(int argc, char **argv)
{
  GC_registered_statics_only = 1;
  GC_add_root(windows);
  stand_in::install();
  nyInitializeToolkit(GetModuleHandleA(nullptr));
  stand_in::create_app_object();
  // An argument that atoi cannot read counts as 0 seconds, so the loop below ends at once.
  int seconds = argc > 1 ? atoi(argv[1]) : 10;
  windows.face = picture();
  windows.frame = new nyFrame(nullptr, "Controls", 10, 10, 620, 420, 0, "gallery");
  fill(new nyPanel(windows.frame, 0, 0, 600, 380, 0, "panel"));
  windows.frame->Show(1);
  DWORD end = GetTickCount() + seconds * 1000;
  MSG message;
  while (GetTickCount() < end && windows.frame->shown) {
    // Waits at most 100 ms, so that the time limit and a closed frame are noticed even when no
    // input comes.
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT) != WAIT_OBJECT_0) continue;
    // The queue has to be emptied here: the wait above wakes for new input only, not for messages
    // it has already reported.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return 0;
}
