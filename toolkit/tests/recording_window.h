// A window that writes what it receives into one shared log, for the
// tests of window procedures, input and the window tree.
#ifndef TOOLKIT_TESTS_RECORDING_WINDOW_H
#define TOOLKIT_TESTS_RECORDING_WINDOW_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/windows/frame.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/window.h"

// One line per delivery, for example "2 event 10030 3,4 shift" or
// "1 pre-char 2 97 control" (the first number is the receiving window's
// id). Plain text: no collected pointer lives in the log.
extern std::vector<std::string> event_log;

class RecordingWindow : public nyFrameBase {
 public:
  // A frame (type 7, top level, its eventspace the current one) when
  // parent is null, else a child window of the given type (a canvas unless
  // said otherwise).
  RecordingWindow(int id, RecordingWindow *parent = nullptr, int type = nyTYPE_CANVAS, int x = 0, int y = 0,
                  int width = 200, int height = 150);
  ~RecordingWindow() override;

  void OnEvent(nyMouseEvent *event) override;
  void OnChar(nyKeyEvent *event) override;
  void OnScroll(nyScrollEvent *event) override;
  void OnDropFile(char *file) override;
  int OnClose() override { return allow_close; }
  void OnActivate(int active) override;
  void OnGrayChange(int grayed) override;
  int PreOnEvent(nyWindow *target, nyMouseEvent *event) override;
  int PreOnChar(nyWindow *target, nyKeyEvent *event) override;
  nyWindow *FindFocusTarget() override;
  int OnNativeCommand(int code, int id) override;
  void OnControlScroll(int code, int position) override;

  int id;
  int allow_close = 1;
  int consume_pre = 0;       // the pre-handlers answer this
  int focusable = 0;         // FindFocusTarget answers the window itself
  int destroy_on_event = 0;  // deletes itself inside OnEvent of this kind
  long last_time = 0;        // time stamp of the last event
};

// Its wrapper; closing asks the window.
class RecordingWrapper : public nyNativeSubWindow {
 public:
  int OnClose() override;
};

// Tests of windows. The windows a test holds are reachable for the
// collector (the fixture itself lives where it does not look); at the end
// every held top-level window still alive is destroyed with its children.
class WindowTest : public testing::Test {
 protected:
  WindowTest();
  ~WindowTest() override;
  void TearDown() override;
  RecordingWindow *Hold(RecordingWindow *window);

  static const int kHeld = 16;
  RecordingWindow *held[kHeld] = {};
};

// Runs the thread's messages until none is left.
void PumpMessages();

// The lines of a log that hold a word.
std::vector<std::string> Lines(const std::vector<std::string> &log, const char *word);

// The log since the last call, cleared.
std::vector<std::string> TakeLog();

#endif
