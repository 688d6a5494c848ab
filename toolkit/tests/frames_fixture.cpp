// The fixture of the frame, canvas, panel, dialog, item and menu tests.
#include "toolkit/tests/frames_fixture.h"

#include "gc.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/windows/event.h"

std::vector<std::string> callback_log;

long RecordCallback(nyWindowBase *window, nyEvent *event)
{
  // Popup events are logged with their menu identifier, others with their event type, so a test
  // can compare plain text.
  std::string line = window->type_number == 15 ? "menu " : "item ";
  if (event->type_number == nyTYPE_POPUP_EVENT)
    line += std::to_string(((nyPopupEvent *)event)->menu_id);
  else
    line += std::to_string(event->event_type);
  callback_log.push_back(line);
  return 1;
}

std::vector<std::string> TakeCallbacks()
{
  std::vector<std::string> out;
  // The swap hands over the entries and leaves the log empty, so the next call answers only what
  // came after.
  out.swap(callback_log);
  return out;
}

TestButton::TestButton(nyWindow *parent, const char *label, int x, int y, int width, int height)
    : nyButtonBase(parent)
{
  CreateControl("BUTTON", label, x, y, width, height, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP);
}

int TestButton::OnNativeCommand(int code, int)
{
  if (code == BN_CLICKED) presses++;
  return 1;
}

FramesTest::FramesTest() { GC_add_root(held); }
FramesTest::~FramesTest() { GC_remove_root(held); }

void FramesTest::HoldWindow(nyWindow *window)
{
  // Slots are not freed when a test deletes a window, so the limit counts every window held during
  // one test.
  for (nyWindow *&w : held)
    if (!w) {
      w = window;
      return;
    }
  ADD_FAILURE() << "a test holds at most " << kHeld << " windows";
}

void FramesTest::TearDown()
{
  for (nyWindow *&w : held) {
    // Windows the test has already deleted carry type number -1 and are passed over. Those with a
    // parent are left to that parent.
    if (w && w->type_number != -1 && !w->GetParent()) delete w;
    w = nullptr;
  }
  Pump();
  stand_in::reset_eventspace();
  callback_log.clear();
}

nyFrame *FramesTest::Frame(long style, int width, int height)
{
  return Hold(new nyFrame(nullptr, "Frame", 20, 20, width, height, style, "frame"));
}

void Pump()
{
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

namespace {

struct Soon {
  void (*step)(void *);
  void *data;
  UINT_PTR timer;
};
// There is one slot only: a second RunSoon before the first has fired replaces its step.
Soon soon;

// The timer is stopped before the step runs, because a step may dispatch messages itself and would
// otherwise be entered again.
void CALLBACK FireSoon(HWND, UINT, UINT_PTR, DWORD)
{
  ::KillTimer(nullptr, soon.timer);
  soon.timer = 0;
  if (soon.step) soon.step(soon.data);
}

}  // namespace

void RunSoon(void (*step)(void *), void *data, int delay_ms)
{
  soon.step = step;
  soon.data = data;
  soon.timer = ::SetTimer(nullptr, 0, delay_ms, FireSoon);
}
