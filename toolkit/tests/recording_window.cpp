// The recording window of the window tests.
#include "toolkit/tests/recording_window.h"

#include <stdarg.h>
#include <stdio.h>

#include "gc.h"

#include "toolkit/draw/child_list.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/event.h"

// Turns what a test window receives into text lines in one shared vector, so that tests compare
// strings instead of event objects. The handlers write through Log, with Describe and Modifiers
// spelling out the events. A window joins its parent or the top-level list as it is built, and
// WindowTest keeps it reachable. A test pumps messages to have them delivered, then takes the log,
// which empties it.
std::vector<std::string> event_log;

// The attribute lets the compiler check calls: the format is parameter 2, its values start at 3.
// It may stand here on a declaration but not on the definition.
static void Log(int id, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void Log(int id, const char *format, ...)
{
  char text[1200];
  // For id 12, n is 3 and the formatted text continues at offset 3. Text past 1199 characters is
  // cut.
  int n = snprintf(text, sizeof text, "%d ", id);
  va_list args;
  va_start(args, format);
  vsnprintf(text + n, sizeof text - n, format, args);
  va_end(args);
  event_log.push_back(text);
}

static std::string Modifiers(long shift, long control, long meta, long alt)
{
  std::string s;
  if (shift) s += " shift";
  if (control) s += " control";
  if (meta) s += " meta";
  if (alt) s += " alt";
  return s;
}

static std::string Describe(nyMouseEvent *e)
{
  char text[100];
  // %g drops trailing zeros: 3.0 and 4.5 read "3,4.5".
  snprintf(text, sizeof text, "%d %g,%g", e->event_type, e->x, e->y);
  std::string s = text;
  if (e->left_down) s += " left";
  if (e->middle_down) s += " middle";
  if (e->right_down) s += " right";
  return s + Modifiers(e->shift_down, e->control_down, e->meta_down, e->alt_down);
}

static std::string Describe(nyKeyEvent *e)
{
  return std::to_string(e->key_code) +
         Modifiers(e->shift_down, e->control_down, e->meta_down, e->alt_down);
}

RecordingWindow::RecordingWindow(int id_, RecordingWindow *parent_window, int type, int x,
                                 int y, int width, int height)
    : id(id_)
{
  window_kind = nyWINDOW_KIND_WRAPPED;
  RecordingWrapper *wrapper = new RecordingWrapper();
  if (!parent_window) {
    // Any type but a dialog box becomes a frame here, the default canvas type included.
    type_number = type == nyTYPE_DIALOG_BOX ? nyTYPE_DIALOG_BOX : nyTYPE_FRAME;
    eventspace = get_current_eventspace();
    wrapper->Create(nullptr, "nyFrameClass", this, "recording", x, y, width, height,
                    WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0);
    get_top_level_window_list(this)->Append(this);
  } else {
    type_number = (short)type;
    wrapper->Create(parent_window->native_window, "nyCanvasClass", this, nullptr, x, y, width,
                    height, WS_CHILD | WS_VISIBLE, nullptr, 0);
    // The destructor and TearDown tell a child from a top-level window by its parent.
    parent_window->AddChild(this);
    SetParent(parent_window);
  }
}

// Top-level windows leave their eventspace's list, as frames do.
RecordingWindow::~RecordingWindow()
{
  if (!parent) get_top_level_window_list(this)->Remove(this);
}

void RecordingWindow::OnEvent(nyMouseEvent *event)
{
  last_time = event->time_stamp;
  Log(id, "event %s", Describe(event).c_str());
  // Has to stay last, as no member may be touched after the delete.
  if (destroy_on_event == event->event_type) delete this;
}

void RecordingWindow::OnChar(nyKeyEvent *event)
{
  last_time = event->time_stamp;
  Log(id, "char %s", Describe(event).c_str());
}

void RecordingWindow::OnScroll(nyScrollEvent *event)
{
  Log(id, "scroll %ld %ld %ld", event->scroll_type, event->direction, event->position);
}

void RecordingWindow::OnDropFile(char *file) { Log(id, "drop %s", file); }
void RecordingWindow::OnActivate(int active) { Log(id, "activate %d", active); }
void RecordingWindow::OnGrayChange(int grayed) { Log(id, "gray %d", grayed); }

int RecordingWindow::PreOnEvent(nyWindow *target, nyMouseEvent *event)
{
  // The cast needs the target to be a RecordingWindow too.
  Log(id, "pre-event %d %d", ((RecordingWindow *)target)->id, event->event_type);
  return consume_pre;
}

int RecordingWindow::PreOnChar(nyWindow *target, nyKeyEvent *event)
{
  Log(id, "pre-char %d %ld", ((RecordingWindow *)target)->id, event->key_code);
  return consume_pre;
}

nyWindow *RecordingWindow::FindFocusTarget()
{
  if (focusable && shown) return this;
  return nyWindow::FindFocusTarget();
}

int RecordingWindow::OnNativeCommand(int code, int command_id)
{
  Log(id, "command %d %d", code, command_id);
  return 1;
}

void RecordingWindow::OnControlScroll(int code, int position)
{
  Log(id, "control-scroll %d %d", code, position);
}

// Without a window the answer is 0, as from a window whose allow_close is 0.
int RecordingWrapper::OnClose() { return window ? window->OnClose() : 0; }

WindowTest::WindowTest() { GC_add_root(held); }
WindowTest::~WindowTest() { GC_remove_root(held); }

void WindowTest::TearDown()
{
  for (RecordingWindow *&w : held) {
    // A type_number of -1 stands for a window already destroyed. Children are left to their
    // top-level window.
    if (w && w->type_number != -1 && !w->parent) delete w;
    w = nullptr;
  }
  // Pumping may log more lines, so the log is emptied after it.
  PumpMessages();
  TakeLog();
}

RecordingWindow *WindowTest::Hold(RecordingWindow *window)
{
  // Slots are freed in TearDown only, so windows destroyed earlier still count. With no slot left
  // the test fails, but the caller still gets its window, unrooted.
  for (RecordingWindow *&w : held)
    if (!w) return w = window;
  ADD_FAILURE() << "a test holds at most " << kHeld << " windows";
  return window;
}

void PumpMessages()
{
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) dispatch_native_message(&msg);
}

std::vector<std::string> Lines(const std::vector<std::string> &log, const char *word)
{
  std::vector<std::string> picked;
  // A plain substring match: "event" also picks the "pre-event" lines.
  for (const std::string &line : log)
    if (line.find(word) != std::string::npos) picked.push_back(line);
  return picked;
}

std::vector<std::string> TakeLog()
{
  std::vector<std::string> log;
  log.swap(event_log);
  return log;
}
