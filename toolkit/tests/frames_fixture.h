// The shared fixture of the frame, canvas, panel, dialog, item and menu
// tests: top-level windows held where the collector sees them and
// destroyed at the end, a plain button item, a recorder of callbacks and
// a timer that runs a step inside a modal loop.
#ifndef TOOLKIT_TESTS_FRAMES_FIXTURE_H
#define TOOLKIT_TESTS_FRAMES_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/windows/frame.h"
#include "toolkit/windows/item.h"

class nyEvent;

// A push button over the system "BUTTON" class, placed as every control is.
class TestButton : public nyButtonBase {
 public:
  TestButton(nyWindow *parent, const char *label, int x = -1, int y = -1, int width = 50, int height = 20);
  int OnNativeCommand(int code, int id) override;
  // Clicks the control reported.
  int presses = 0;
};

// What callbacks received, as text ("menu 7", "item 10001"); plain strings,
// no collected pointer.
extern std::vector<std::string> callback_log;
long RecordCallback(nyWindowBase *window, nyEvent *event);
std::vector<std::string> TakeCallbacks();

class FramesTest : public testing::Test {
 protected:
  FramesTest();
  ~FramesTest() override;
  void TearDown() override;

  // Remembers a window for the tear-down (top-level ones are deleted).
  template <class T>
  T *Hold(T *window) {
    HoldWindow(window);
    return window;
  }
  nyFrame *Frame(long style = 0, int width = 300, int height = 200);

  static const int kHeld = 16;
  nyWindow *held[kHeld] = {};

 private:
  void HoldWindow(nyWindow *window);
};

// Dispatches the queued messages.
void Pump();

// Runs step(data) once from a timer of the thread, within whatever loop
// runs messages by then (a modal dialog, a popup menu).
void RunSoon(void (*step)(void *data), void *data, int delay_ms = 30);

#endif
