// Sprucetop driven from outside on a 1024 x 768 display (run-at-size): its
// windows' places, icons and button panels, lines drawn by what is typed
// into the transcript (pixels of the screen and of the canvas's off-screen
// copy), /again, the help pages, Return on unbalanced input, and Break
// ending a long evaluation. A program started from the payload's
// libraries and the application's sources writes what cannot be seen from
// outside into a state file (app/payload/tests/sprucetop-driven.ss);
// tolvin.exe as shipped is checked for what shows on the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/windriver/driving.h"
#include "tests/windriver/window_search.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver, payload, sources, icons, assets, work;

using namespace driving;

const int kScreenWidth = 1024, kScreenHeight = 768;

const std::string kTranscript = "\"Direct - SpruceTop LOGO\"";
const std::string kPrompt = "\nsPrUcEtOp> ";

struct State {
  int origin_x = 0, origin_y = 0;  // the turtles' origin on the screen
  std::string back;                // back-dc's row: 20 pixels left of the origin to 140 right
  std::string text;                // the transcript's
};

// The last state the program wrote whole.
bool read_state(State *s) {
  std::string file = read_file(work + "\\state.txt");
  const std::string end = "\n<end>\n";
  if (file.size() < end.size() || file.compare(file.size() - end.size(), end.size(), end)) return false;
  size_t back = file.find("\nback "), text = file.find("\ntext\n");
  if (file.compare(0, 7, "origin ") || back == std::string::npos || text == std::string::npos) return false;
  if (sscanf(file.c_str() + 7, "%d %d", &s->origin_x, &s->origin_y) != 2) return false;
  s->back = file.substr(back + 6, text - back - 6);
  s->text = file.substr(text + 6, file.size() - end.size() - text - 6);
  return true;
}

// Pixels of the screen, a row after another.
std::vector<COLORREF> screen_pixels(int x, int y, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = {};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, dib);
  BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
  GdiFlush();
  std::vector<COLORREF> pixels((const DWORD *)bits, (const DWORD *)bits + width * height);
  for (COLORREF &p : pixels) p &= 0xFFFFFF;
  SelectObject(memory, old);
  DeleteObject(dib);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

RECT window_rect(const char *title) {
  RECT r = {};
  HWND w = FindWindowA(nullptr, title);
  if (w) GetWindowRect(w, &r);
  return r;
}

::testing::AssertionResult placed(const char *title, int x, int y, int width, int height) {
  RECT r = window_rect(title);
  if (r.left == x && r.top == y && r.right - r.left == width && r.bottom - r.top == height)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << title << " at (" << r.left << ", " << r.top << ") " << r.right - r.left
                                       << " x " << r.bottom - r.top;
}

// Starts the command line as a program that ends with this one, however
// this one ends.
HANDLE start_tied(const std::string &command) {
  HANDLE process = start(command);
  if (!process) return nullptr;
  static HANDLE job = nullptr;
  if (!job) {
    job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  AssignProcessToJobObject(job, process);
  return process;
}

// At 1024 x 768: the graphics window fills the right half, the transcript
// the lower left quarter, the first editor the upper left; the
// transcript's button panel lies above its status line; no console.
void expect_windows_in_place() {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), kScreenWidth);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), kScreenHeight);
  EXPECT_TRUE(placed("Graphics - Sprucetop LOGO", 514, 2, 508, 764));
  EXPECT_TRUE(placed("Direct - SpruceTop LOGO", 0, 384, 512, 384));
  EXPECT_TRUE(placed("Untitled - SpruceTop LOGO", 0, 0, 512, 384));
  HWND console = FindWindowA(nullptr, "Standard Output");
  EXPECT_FALSE(console && IsWindowVisible(console));

  HWND transcript = FindWindowA(nullptr, "Direct - SpruceTop LOGO");
  ASSERT_NE(transcript, nullptr);
  RECT client;
  GetClientRect(transcript, &client);
  MapWindowPoints(transcript, nullptr, (POINT *)&client, 2);
  // the status line: the frame's own child of the panel class
  HWND status = FindWindowExA(transcript, nullptr, "nyPanelClass", nullptr);
  ASSERT_NE(status, nullptr);
  RECT status_rect;
  GetWindowRect(status, &status_rect);
  EXPECT_EQ(status_rect.bottom, client.bottom);
  for (const char *label :
       {"Brea&k", "Allow Break", "Eval Log", "&Recalculate", "Eval Select&ion", "Environment Reset"}) {
    HWND child = window_search::find_child(transcript, {label, false, nullptr, nullptr});
    ASSERT_NE(child, nullptr) << label;
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_TRUE(r.left >= client.left && r.right <= client.right && r.top >= client.top && r.bottom <= status_rect.top)
        << label << " at (" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << "), client to ("
        << client.right << ", " << status_rect.top << ")";
  }
}

// Every window shows the application's icon in its title bar: the green
// turtle of icona.jpg (the window system's own icon has no green). A
// window just shown may not have painted its title bar yet.
int green_in_title_bar(const char *title) {
  RECT r = window_rect(title);
  int green = 0;
  for (COLORREF p : screen_pixels(r.left, r.top, 28, 28)) {
    int red = (p >> 16) & 255, g = (p >> 8) & 255, blue = p & 255;
    green += g > red + 40 && g > blue + 40;
  }
  return green;
}

void expect_icons() {
  for (const char *title : {"Graphics - Sprucetop LOGO", "Direct - SpruceTop LOGO", "Untitled - SpruceTop LOGO"})
    EXPECT_TRUE(WaitUntil([&] { return green_in_title_bar(title) > 10; })) << title;
}

// The turtles' origin on the screen, found from outside: the middle of
// the graphics window's canvas: the largest of its children of the canvas
// class that hold none (panels have that class too).
POINT turtle_origin() {
  HWND graphics = FindWindowA(nullptr, "Graphics - Sprucetop LOGO"), canvas = nullptr;
  RECT r = {}, best = {};
  for (int n = 0; HWND next = window_search::find_of_class(graphics, "nyCanvasClass", n); n++) {
    GetClientRect(next, &r);
    if (!FindWindowExA(next, nullptr, "nyCanvasClass", nullptr) && r.right * r.bottom > best.right * best.bottom)
      canvas = next, best = r;
  }
  POINT at = {best.right / 2, best.bottom / 2};
  if (canvas) ClientToScreen(canvas, &at);
  return at;
}

// Whether the screen shows the line of a new turtle's (forward tu 100):
// black from 1 to 98 pixels right of the origin, nothing black 3 pixels
// above or below it.
::testing::AssertionResult line_on_screen(POINT origin) {
  std::vector<COLORREF> row = screen_pixels(origin.x, origin.y - 3, 141, 7);
  auto at = [&](int dx, int dy) { return row[(dy + 3) * 141 + dx]; };
  for (int dx = 1; dx <= 98; dx++)
    if (at(dx, 0) != 0 || at(dx, -3) == 0 || at(dx, 3) == 0)
      return ::testing::AssertionFailure() << "no line at +" << dx;
  return ::testing::AssertionSuccess();
}

class Sprucetop : public ::testing::Test {
 protected:
  static HANDLE process;
  State state;

  // Starts the program and waits for the first prompt.
  static void SetUpTestSuite() {
    DeleteFileA((work + "\\state.txt").c_str());
    process = start_tied(quote(tolvin) + " -mv -f " + quote(sources + "\\..\\tests\\sprucetop-driven.ss") + " -- " +
                         quote(payload) + " " + quote(sources) + " " + quote(work) + " " + quote(icons) + " " +
                         quote(assets) + " " + quote(work + "\\state.txt"));
    ASSERT_NE(process, nullptr);
    State s;
    ASSERT_TRUE(WaitUntil([&] { return read_state(&s) && ends_with(s.text, kPrompt); }, 60000)) << s.text;
  }

  static void TearDownTestSuite() {
    if (process) finish(process, 0);
    process = nullptr;
  }

  void SetUp() override { ASSERT_NE(process, nullptr); }

  bool wait_state(bool (*done)(const State &)) {
    return WaitUntil([&] { return read_state(&state) && done(state); });
  }

  // Runs the windriver command until done() holds, a few times at most:
  // now and then the window system passes over a click of the pointer.
  bool drive_until(const std::string &command, const std::function<bool()> &done) {
    for (int attempt = 0; attempt < 5; attempt++) {
      EXPECT_EQ(drive(windriver, command).first, 0u) << command;
      // (more than the double-click time between two clicks)
      if (WaitUntil(done, 3000)) return true;
    }
    return false;
  }

  // A click into the transcript's editor just above its lower scroll bar,
  // until the editor has the keyboard focus.
  void click_into_transcript() {
    HWND transcript = FindWindowA(nullptr, "Direct - SpruceTop LOGO");
    HWND button = window_search::find_child(transcript, {"Brea&k", false, nullptr, nullptr});
    ASSERT_NE(button, nullptr);
    RECT r;
    GetWindowRect(button, &r);
    POINT at = {r.left + 100, r.top - 40};
    HWND editor = WindowFromPoint(at);
    ScreenToClient(transcript, &at);
    EXPECT_TRUE(drive_until("click-at " + kTranscript + " " + std::to_string(at.x) + " " + std::to_string(at.y), [&] {
      GUITHREADINFO info = {sizeof info};
      return GetGUIThreadInfo(GetWindowThreadProcessId(transcript, nullptr), &info) && info.hwndFocus == editor;
    }));
  }

  void keys(const std::string &s) { EXPECT_EQ(drive(windriver, "keys " + kTranscript + " " + quote(s)).first, 0u); }

  // Types the keys and Return after the prompt; what the transcript
  // shows from the input on, up to the next prompt.
  std::string enter(const std::string &typed) {
    read_state(&state);
    std::string before = state.text;
    keys(typed + "\n");
    bool shown = WaitUntil([&] {
      return read_state(&state) && state.text.size() > before.size() && !state.text.compare(0, before.size(), before) &&
             ends_with(state.text, kPrompt);
    });
    EXPECT_TRUE(shown) << typed << "\n" << state.text;
    return state.text.size() > before.size() ? state.text.substr(before.size()) : "";
  }
};

HANDLE Sprucetop::process = nullptr;

TEST_F(Sprucetop, WindowsTakeTheirPlacesOnTheDisplay) { expect_windows_in_place(); }

TEST_F(Sprucetop, WindowsShowTheApplicationsIcon) { expect_icons(); }

// A new turtle's pen goes 100 pixels right of the centre: on the screen
// and in back-dc; /again goes on another 100.
TEST_F(Sprucetop, ForwardDrawsALineFromTheCentreToTheRight) {
  ASSERT_TRUE(wait_state([](const State &s) { return s.back.size() == 161; })) << state.back;
  EXPECT_EQ(state.back, std::string(161, '.'));
  EXPECT_EQ(enter("(maketurtle tu)"), "(maketurtle tu)\n(a turtle named tu is born!)" + kPrompt);
  EXPECT_EQ(enter("(pendown tu)"), "(pendown tu)\nok" + kPrompt);
  EXPECT_EQ(enter("(forward tu 100)"), "(forward tu 100)\nok" + kPrompt);

  // x - 20 for x from 20 left of the origin: the line's pixels from 1 to
  // 98 right of it; the ends may or may not take the last pixel
  EXPECT_EQ(state.back.substr(0, 19), std::string(19, '.')) << state.back;
  EXPECT_EQ(state.back.substr(21, 98), std::string(98, '#')) << state.back;
  EXPECT_EQ(state.back.substr(122), std::string(39, '.')) << state.back;

  // on the screen: the line, then the dotted axis beyond it; the origin
  // found from outside is the program's
  POINT origin = {state.origin_x, state.origin_y}, outside = turtle_origin();
  EXPECT_EQ(std::make_pair(outside.x, outside.y), std::make_pair(origin.x, origin.y));
  EXPECT_TRUE(WaitUntil([&] { return line_on_screen(origin); })) << line_on_screen(origin).message();
  std::vector<COLORREF> row = screen_pixels(origin.x, origin.y, 141, 1);
  int black_on_axis = 0;
  for (int dx = 102; dx <= 140; dx++) black_on_axis += row[dx] == 0;
  EXPECT_GT(black_on_axis, 0);
  EXPECT_LT(black_on_axis, 39);

  // (what the program drew reaches the screen a moment later)
  EXPECT_EQ(enter("/again"), "/again\nok" + kPrompt);
  EXPECT_EQ(state.back.substr(21), std::string(140, '#')) << state.back;
  auto line_to_140 = [&] {
    row = screen_pixels(state.origin_x, state.origin_y, 141, 1);
    for (int dx = 1; dx <= 140; dx++)
      if (row[dx] != 0) return false;
    return true;
  };
  WaitUntil(line_to_140);
  for (int dx = 1; dx <= 140; dx++) EXPECT_EQ(row[dx], 0u) << "line at +" << dx;
}

std::string page(const std::vector<std::string> &lines) {
  std::string text = std::string(52, '=') + "\n" + lines[0] + "\n" + std::string(52, '-');
  for (size_t n = 1; n < lines.size(); n++) text += "\n" + lines[n];
  return text + "\n" + std::string(52, '_');
}

TEST_F(Sprucetop, HelpShowsTheTopicsPage) {
  struct {
    const char *typed;
    std::string shown;
  } cases[] = {
      {"/help gohome", page({"[GOHOME] in Turtle Functions", "SYNTAX: (gohome <turtle>)",
                             "DESCRIPTION: Sets the turtle angle to 0 and position to 0,0", "RETURN VALUE: 'ok",
                             "EXAMPLE: (gohome my_turtle)", "         'ok"})},
      {"/help primitives", page({
                               "[RECOGNIZED SCHEME PRIMITIVES]",
                               "Note: no online help available for these topics",
                               std::string(52, '='),
                               "car, cdr, cadr, cddr, caddr",
                               "caar, error, cons, null?, pair?",
                               "set-car!, set-cdr!, list, length",
                               "list-tail, list-ref, append, reverse",
                               "memq, memv, member",
                               "assq, assv, assoc, not",
                               "eq?, eqv?, equal?, symbol?",
                               "max, min, positive?, negative?",
                               "number?, integer?, rational?, real?",
                               "complex?, exact?, inexact?, zero?, even?",
                               "odd?, modulo, remainder, quotient, gcd",
                               "lcm, numerator, denominator, floor",
                               "ceiling, truncate, round, exp, log",
                               "sqrt, expt, apply, abs, +, -, *, /, =",
                               ">, <, >=, <=, atom?, display, newline,",
                           })},
      {"/help hideturtle", "hideturtle\nTopic not found!"},
  };
  for (auto &c : cases) EXPECT_EQ(enter(c.typed), std::string(c.typed) + "\n" + c.shown + kPrompt);
}

// Return on an unbalanced input inserts nothing: the input goes on on the
// same line and is evaluated once complete.
TEST_F(Sprucetop, ReturnOnAnUnbalancedInputDoesNothing) { EXPECT_EQ(enter("(* 6\n 7)"), "(* 6 7)\n42" + kPrompt); }

// The transcript's Break button ends an evaluation that would run for
// minutes. What is typed meanwhile, Return included, waits for the next
// prompt and is evaluated then; the focus is back in the transcript after
// the click, and the next input evaluates as before. Environment Reset
// first leaves a short text, so that a click into the editor below it
// puts the caret at its end.
TEST_F(Sprucetop, BreakEndsALongRepeatAndWhatWasTypedMeanwhileComesNext) {
  EXPECT_EQ(drive(windriver, "press " + kTranscript + " \"Environment Reset\"").first, 0u);
  ASSERT_TRUE(wait_state([](const State &s) { return ends_with(s.text, "\nDONE: Reset" + kPrompt); })) << state.text;
  EXPECT_EQ(state.text.compare(0, 15, "SpruceTop v.1.0"), 0) << state.text;
  size_t before = state.text.size();
  click_into_transcript();
  keys("(begin (display 'started) (repeat 100000000 (+ 1 1)))\n");
  ASSERT_TRUE(wait_state([](const State &s) { return ends_with(s.text, "started"); })) << state.text;
  keys("(* 6 7)\n(+ 2");
  const std::string after_break = "started\nUser Break!" + kPrompt + "(* 6 7)\n42" + kPrompt + "(+ 2";
  EXPECT_TRUE(drive_until("click " + kTranscript + " Brea&k", [&] {
    return read_state(&state) && ends_with(state.text, after_break);
  })) << state.text;
  EXPECT_EQ(state.text.substr(before), "(begin (display 'started) (repeat 100000000 (+ 1 1)))" + after_break);
  EXPECT_EQ(enter(" 3)"), " 3)\n5" + kPrompt);
}

// A button's mnemonic (Alt+K presses Break) or a click on it runs its
// command, and then what is typed goes to the transcript again, not to
// the mnemonics of the buttons (r is Recalculate's, i Eval Selection's);
// so do keys typed while a button has the focus without having run.
TEST_F(Sprucetop, TypingAfterAPanelsControlGoesToTheTranscript) {
  click_into_transcript();
  for (const std::string command : {"alt-key " + kTranscript + " k", "click " + kTranscript + " Brea&k",
                                    "focus " + kTranscript + " nyBUTTON 0", "focus " + kTranscript + " nyBUTTON 1"}) {
    EXPECT_EQ(drive(windriver, command).first, 0u) << command;
    EXPECT_EQ(enter("(car (list 4 5))"), "(car (list 4 5))\n4" + kPrompt) << command;
  }
}

// A procedure that calls itself without end, run with Allow Break off,
// fills the heap; the shortage ends the evaluation with the out-of-memory
// error in the transcript, as any error, and the program goes on: what was
// typed meanwhile comes next and the next input evaluates as before. (Run
// on its own: it takes the process to its largest heap.)
TEST_F(Sprucetop, OutOfMemoryEndsARecursionWithoutEndAndTheTranscriptGoesOn) {
  EXPECT_EQ(drive(windriver, "press " + kTranscript + " \"Environment Reset\"").first, 0u);
  ASSERT_TRUE(wait_state([](const State &s) { return ends_with(s.text, "\nDONE: Reset" + kPrompt); })) << state.text;
  EXPECT_EQ(drive(windriver, "click " + kTranscript + " \"Allow Break\"").first, 0u);
  size_t before = state.text.size();
  click_into_transcript();
  EXPECT_EQ(enter("(define (down n) (+ 1 (down (+ n 1))))"), "(define (down n) (+ 1 (down (+ n 1))))\ndown" + kPrompt);
  keys("(down 0)\n(* 6 7)\n");
  const std::string after = "(down 0)\nError: out of memory " + kPrompt + "(* 6 7)\n42" + kPrompt;
  EXPECT_TRUE(WaitUntil([&] { return read_state(&state) && ends_with(state.text, after); }, 480000))
      << state.text.substr(before);
  EXPECT_EQ(enter("(+ 2 3)"), "(+ 2 3)\n5" + kPrompt);
  EXPECT_EQ(drive(windriver, "click " + kTranscript + " \"Allow Break\"").first, 0u);
}

// Sprucetop as tolvin.exe opens it, in the folder of its pictures and
// sounds with a preferences folder of its own: what can be seen from
// outside.
class ShippedSprucetop : public ::testing::Test {
 protected:
  static HANDLE process;

  static void SetUpTestSuite() {
    std::string home = work + "-home";
    CreateDirectoryA(home.c_str(), nullptr);
    SetEnvironmentVariableA("HOMEDRIVE", home.substr(0, 2).c_str());
    SetEnvironmentVariableA("HOMEPATH", home.substr(2).c_str());
    SetCurrentDirectoryA(assets.c_str());
    process = start_tied(quote(assets + "\\tolvin.exe"));
    ASSERT_NE(process, nullptr);
    ASSERT_EQ(drive(windriver, "wait " + kTranscript + " 60000").first, 0u);
  }

  static void TearDownTestSuite() {
    if (process) finish(process, 0);
    process = nullptr;
  }

  void SetUp() override { ASSERT_NE(process, nullptr); }
};

HANDLE ShippedSprucetop::process = nullptr;

TEST_F(ShippedSprucetop, WindowsTakeTheirPlacesOnTheDisplay) { expect_windows_in_place(); }

TEST_F(ShippedSprucetop, WindowsShowTheApplicationsIcon) { expect_icons(); }

// Typed into the transcript, a new turtle's forward 100 shows on the
// screen.
TEST_F(ShippedSprucetop, ForwardDrawsALineFromTheCentreToTheRight) {
  POINT origin = turtle_origin();
  EXPECT_FALSE(line_on_screen(origin));
  std::string typed = "(begin (maketurtle tu) (pendown tu) (forward tu 100))\n";
  EXPECT_EQ(drive(windriver, "keys " + kTranscript + " " + quote(typed)).first, 0u);
  EXPECT_TRUE(WaitUntil([&] { return line_on_screen(origin); })) << line_on_screen(origin).message();
}

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 8) {
    fprintf(stderr, "usage: sprucetop_drive_test TOLVIN WINDRIVER PAYLOAD SOURCES ICONS ASSETS WORK-DIR\n");
    return 2;
  }
  std::string *paths[] = {&tolvin, &windriver, &payload, &sources, &icons, &assets, &work};
  for (int i = 0; i < 7; i++) *paths[i] = windows_path(argv[i + 1]);
  return RUN_ALL_TESTS();
}
