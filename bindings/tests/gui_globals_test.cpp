// The global GUI functions: the settings file read and written through a
// private file, the busy cursor, the display's figures, plain labels and
// the argument checks with their wordings.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bindings/tests/binding_fixture.h"
#include "tests/windriver/window_search.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/tests/wait_until.h"

namespace {

using binding_test::eval;

std::string scheme_path(std::string p) {
  for (char &c : p)
    if (c == '\\') c = '/';
  return p;
}

// A settings file of the test's own, gone before and after.
class PrivateSettings : public ::testing::Test {
 protected:
  // The process id in the name keeps two test runs on one machine from sharing the file. A file
  // left by an earlier run is deleted first, and the Scheme global ini is bound to the path for
  // the cases to use.
  void SetUp() override {
    char dir[MAX_PATH];
    // GetTempPathA ends its answer with a backslash, so the file name can be appended directly.
    GetTempPathA(sizeof dir, dir);
    path = std::string(dir) + "globals_" + std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(path.c_str());
    std::string define = "(define ini \"" + scheme_path(path) + "\")";
    ASSERT_EQ(eval(define.c_str()), "#<void>");
  }
  void TearDown() override { DeleteFileA(path.c_str()); }
  // Reads the file from disk without going through the bindings, so a test can check what was
  // really written. A missing file gives an empty string.
  std::string contents() {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Kept in the native form with backslashes, which the Win32 calls here use and which the file
  // selector test splits at the last one.
  std::string path;
};

TEST_F(PrivateSettings, WrittenValuesReadBackIntoTheirBoxes) {
  // The cases share one file and depend on their order: count is first written as 12 and later
  // replaced by the text 13. The value already in the box decides how an entry is read: a string
  // asks for text and a number for an integer. Reading Ada as a number therefore gives 0 and not
  // the 5 that was in the box, since the entry does exist.
  const binding_test::TextCase cases[] = {
      {"(list (write-resource \"Tests\" \"name\" \"Ada\" ini) (write-resource \"Tests\" \"count\" 12 ini))", "(#t #t)"},
      {"(let ((b (box \"\"))) (list (get-resource \"Tests\" \"name\" b ini) (unbox b)))", "(#t \"Ada\")"},
      {"(let ((b (box 0))) (list (get-resource \"Tests\" \"count\" b ini) (unbox b)))", "(#t 12)"},
      // a number read as text, and text that is not a number read as one
      {"(let ((b (box \"\"))) (get-resource \"Tests\" \"count\" b ini) (unbox b))", "\"12\""},
      {"(let ((b (box 5))) (get-resource \"Tests\" \"name\" b ini) (unbox b))", "0"},
      // a missing entry: #f, and the box keeps its value (a string as a fresh copy)
      {"(define old \"kept\") (define b (box old))"
       "(list (get-resource \"Tests\" \"none\" b ini) (unbox b) (eq? (unbox b) old))",
       "(#f \"kept\" #f)"},
      {"(let ((b (box 7))) (list (get-resource \"Elsewhere\" \"count\" b ini) (unbox b)))", "(#f 7)"},
      {"(write-resource \"Tests\" \"count\" \"13\" ini) (let ((b (box 0))) (get-resource \"Tests\" \"count\" b ini) (unbox b))",
       "13"},
      // a value beyond the fixnums comes back whole
      {"(write-resource \"Tests\" \"big\" 2000000000 ini) (let ((b (box 0))) (get-resource \"Tests\" \"big\" b ini) (unbox b))",
       "2000000000"},
  };
  binding_test::expect_cases(cases);
  // the number is written as its decimal text, the same as the string case
  EXPECT_NE(contents().find("count=13"), std::string::npos) << contents();
  EXPECT_NE(contents().find("name=Ada"), std::string::npos) << contents();
}

TEST_F(PrivateSettings, BadArgumentsChangeNoFile) {
  // The third argument picks the wording. A value of 1 selects the number case, so the bad entry
  // name 'count is reported there, while the value "x" selects the string case. With too few
  // arguments no case can be picked, and the error names get-resource alone.
  const binding_test::TextCase cases[] = {
      {"(get-resource \"Tests\" \"count\" (box #f) ini)",
       "<error: get-resource (number case), extracting boxed argument: expects argument of type <exact integer>; "
       "given #f>"},
      {"(get-resource \"Tests\" \"count\" 5 ini)",
       "<error: get-resource (number case): expects argument of type <box>; given 5>"},
      {"(write-resource \"Tests\" \"count\" 4294967296 ini)",
       "<error: write-resource (number case): argument integer is out of platform-specific bounds4294967296>"},
      {"(write-resource \"Tests\" 'count 1 ini)",
       "<error: write-resource (number case): expects argument of type <string>; given count>"},
      {"(write-resource \"Tests\" \"name\" \"x\" 'ini)",
       "<error: write-resource (string case): expects argument of type <pathname string or #f>; given ini>"},
      {"(get-resource \"Tests\" \"name\")",
       "<error: get-resource: expects 3 to 4 arguments, given 2: \"Tests\" \"name\">"},
  };
  binding_test::expect_cases(cases);
  // SetUp removed the file, so its absence here shows that none of the refused writes got as far
  // as creating it.
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// The count carries over from one eval to the next. Two begins and one end leave 1, which is busy,
// and the next end brings it to 0. If the extra end took it to -1, the following begin would only
// reach 0 and is-busy? would answer #f.
TEST(GuiGlobals, BusyCursorNests) {
  stand_in::reset_eventspace();
  EXPECT_EQ(eval("(begin-busy-cursor) (begin-busy-cursor) (end-busy-cursor) (is-busy?)"), "#t");
  EXPECT_EQ(eval("(end-busy-cursor) (is-busy?)"), "#f");
  // one end too many leaves the count at 0
  EXPECT_EQ(eval("(end-busy-cursor) (begin-busy-cursor) (begin0 (is-busy?) (end-busy-cursor))"), "#t");
  EXPECT_EQ(eval("(is-busy?)"), "#f");
}

TEST(GuiGlobals, DisplayFiguresAreTheScreens) {
  RECT work;
  // The work area is the screen without the taskbar, so display-size is expected to answer less
  // than the full screen when a taskbar takes up room.
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  std::string size = "(" + std::to_string(work.right - work.left) + " " + std::to_string(work.bottom - work.top) + ")";
  EXPECT_EQ(eval("(let ((w (box 0)) (h (box 0))) (display-size w h) (list (unbox w) (unbox h)))"), size);
  HDC dc = GetDC(nullptr);
  // Colour bits may be spread over planes, so the depth is the product of both figures: 1 plane of
  // 32 bits gives 32.
  int depth = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
  int colours = GetDeviceCaps(dc, NUMCOLORS);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(eval("(get-display-depth)"), std::to_string(depth));
  // Windows reports -1 colours for a device with more than 8 bits per pixel, so a negative count
  // means colour too. A count of 2 is a black and white display.
  EXPECT_EQ(eval("(is-color-display?)"), colours < 0 || colours > 2 ? "#t" : "#f");
}

TEST(GuiGlobals, ChecksAndTheirWordings) {
  // In the first label the single & is dropped, && becomes one &, and everything from the tab on
  // is cut off, which gives Open&Save. The second case checks that the caller's own string is not
  // changed. yield may be called with no argument, but an explicit #f is refused.
  const binding_test::TextCase cases[] = {
      {"(label->plain-label \"&Open&&Save\tCtrl+O\")", "\"Open&Save\""},
      {"(let ((l \"&File\")) (list (label->plain-label l) l))", "(\"File\" \"&File\")"},
      {"(label->plain-label 'x)", "<error: label->plain-label: expects argument of type <string>; given x>"},
      {"(display-size (box 'a) (box 0))",
       "<error: display-size, extracting boxed argument: expects argument of type <exact integer>; given a>"},
      {"(display-size 1 (box 0))", "<error: display-size: expects argument of type <box>; given 1>"},
      {"(yield #f)", "<error: yield: expects argument of type <semaphore or 'wait>; given #f>"},
      {"(yield)", "#<void>"},
      {"(make-meta-file-placeable \"x.wmf\" 1 2 'x 4 5)",
       "<error: make-meta-file-placeable: expects argument of type <real number>; given x>"},
      {"(make-meta-file-placeable 'f 1 2 3 4 5)",
       "<error: make-meta-file-placeable: expects argument of type <string>; given f>"},
      {"(make-meta-file-placeable \"x.wmf\" 1 2.5 3 4 5)", "#t"},
      {"(fill-private-color (make-object bitmap-dc%) (make-object color% 1 2 3))", "#<void>"},
      {"(fill-private-color (make-object color% 1 2 3) #f)",
       "<error: fill-private-color: expects argument of type <dc% object>; given #<object:color%>>"},
      {"(fill-private-color (make-object bitmap-dc%) #f)",
       "<error: fill-private-color: expects argument of type <color% object>; given #f>"},
      {"(list (flush-display) (bell))", "(#<void> #<void>)"},
      {"(file-selector \"Pick\" #f #f #f #f 'open)",
       "<error: file-selector: expects argument of type <fileSelMode symbol>; given open>"},
      {"(file-selector)", "<error: file-selector: expects 1 to 9 arguments, given 0>"},
  };
  binding_test::expect_cases(cases);
  // make-meta-file-placeable answered #t for a file that does not exist, and it must not have
  // created one.
  EXPECT_EQ(GetFileAttributesA("x.wmf"), INVALID_FILE_ATTRIBUTES);
}

// Answers the dialog titled so from a helper thread, as a person would:
// types the name (when given) into its edit field and presses the button.
class DialogAnswer {
 public:
  // The helper has to be started before the dialog is opened, because the eval that opens it does
  // not return until the dialog is closed. The fields that Run reads are set before the thread is
  // created. The strings are not copied, so they must outlive the object.
  DialogAnswer(const char *title, const char *name, const char *button) : title_(title), name_(name), button_(button) {
    helper_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  // Run works on this object through a plain pointer, so the object must not go away before the
  // thread has ended.
  ~DialogAnswer() {
    WaitForSingleObject(helper_, INFINITE);
    CloseHandle(helper_);
  }
  // Waiting for the thread to end first makes pressed_ final, so it can be read without a lock. A
  // finished thread's handle stays signalled, so the destructor can wait on it again.
  bool pressed() {
    WaitForSingleObject(helper_, INFINITE);
    return pressed_;
  }

 private:
  static DWORD WINAPI Run(void *data) {
    DialogAnswer *a = (DialogAnswer *)data;
    HWND w = nullptr, button = nullptr;
    // Waits for a visible window that already has the button, since the title can be found before
    // the dialog is fully built. The assignments inside the condition leave w and button set for
    // the steps below.
    bool found = WaitUntil([&] {
      return (w = FindWindowA(nullptr, a->title_)) && IsWindowVisible(w) &&
             (button = window_search::find_button(w, a->button_));
    });
    HWND edit = found && a->name_ ? window_search::find_edit(w) : nullptr;
    // A name was to be typed but there is no edit field, or the dialog or button never came.
    // pressed_ stays false, which the test reports.
    if (!found || (a->name_ && !edit)) {
      if (w) PostMessageA(w, WM_CLOSE, 0, 0); /* so that the test does not hang */
      return 0;
    }
    // Sent and not posted, so that the text is in place before the click is handled.
    if (edit) SendMessageA(edit, WM_SETTEXT, 0, (LPARAM)a->name_);
    // Posted, so the helper does not have to wait for whatever the click sets off in the dialog's
    // own thread.
    PostMessageA(button, BM_CLICK, 0, 0);
    a->pressed_ = true;
    return 0;
  }
  // name_ may be null, and then nothing is typed and no edit field is needed.
  const char *title_, *name_, *button_;
  bool pressed_ = false;
  HANDLE helper_;
};

// The file selector answers the path of the name typed into it, or #f
// when it is cancelled.
TEST_F(PrivateSettings, FileSelectorAnswersTheTypedPathOrFalse) {
  std::string dir = path.substr(0, path.rfind('\\'));
  std::string scheme_dir = "\"" + scheme_path(dir) + "\"";
  std::string expected_dir;
  // The answer is compared in its printed form, where each backslash of a string appears twice:
  // C:\Temp is expected as C:\\Temp.
  for (char c : dir) expected_dir += c == '\\' ? std::string("\\\\") : std::string(1, c);
  {
    // Each dialog has its own block, so that one helper is finished before the next begins to look
    // for its window.
    DialogAnswer answer("Pick a file", "chosen.txt", "Open");
    std::string text = "(file-selector \"Pick a file\" " + scheme_dir + ")";
    EXPECT_EQ(eval(text.c_str()), "\"" + expected_dir + "\\\\chosen.txt\"");
    EXPECT_TRUE(answer.pressed());
  }
  {
    // With 'put the dialog asks for a file to write, and its button is Save instead of Open.
    DialogAnswer answer("Save a file", "saved.txt", "Save");
    std::string text = "(file-selector \"Save a file\" " + scheme_dir + " #f #f #f 'put)";
    EXPECT_EQ(eval(text.c_str()), "\"" + expected_dir + "\\\\saved.txt\"");
    EXPECT_TRUE(answer.pressed());
  }
  {
    DialogAnswer answer("Cancel a file", nullptr, "Cancel");
    EXPECT_EQ(eval("(file-selector \"Cancel a file\")"), "#f");
    EXPECT_TRUE(answer.pressed());
  }
}

// The parent of the file selector must be a frame or a dialog box; the
// check comes before any dialog is shown.
TEST(GuiGlobals, FileSelectorParentIsAFrameOrADialog) {
  stand_in::reset_eventspace();
  // The first case defines sf, which the last one needs. A canvas is a window too, but it is not
  // accepted as a parent. In the last case sf passes the check, so the error falls on the argument
  // after it.
  const binding_test::TextCase cases[] = {
      {"(define sf (make-object frame% #f \"Selector parent\" 0 0 200 100))"
       "(define sc (make-object canvas% (make-object panel% sf)))"
       "(file-selector \"Pick\" #f #f #f #f 'get sc)",
       "<error: file-selector: expects argument of type <frame% or dialog%>; given #<object:canvas%>>"},
      {"(file-selector \"Pick\" #f #f #f #f 'get 'frame)",
       "<error: file-selector: expects argument of type <frame% or dialog%>; given frame>"},
      {"(file-selector \"Pick\" #f #f #f #f 'get sf 'x)",
       "<error: file-selector: expects argument of type <exact integer>; given x>"},
  };
  binding_test::expect_cases(cases);
}

}  // namespace
