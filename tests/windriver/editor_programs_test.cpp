// Scheme editor programs driven from outside: tolvin.exe shows a
// pasteboard of two Scheme snips whose snips windriver drags, resizes by
// a handle and puts back with Ctrl+Z; and texts holding the snips of a
// Scheme snip class travel through the system clipboard from one program
// to two others, one of which does not know the class.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/windriver/driving.h"
#include "toolkit/tests/wait_until.h"

namespace {

std::string tolvin, windriver;

using namespace driving;

// Two boxes drawn by a Scheme snip% subclass that resizes itself (and
// tells its admin, as a snip that accepts a size does); the
// pasteboard notes each snip's box after a drag and on the key w, and
// pins dragged snips at (300, 200) once p is pressed. The first note
// gives where the pasteboard's origin lies in the frame's client area.
std::string pasteboard_program(const std::string &log) {
  return note_definition(log) +
         "(define f (make-object frame% \"Dragged Snips\" #f 500 360 40 40))"
         "(define box-snip% (class snip% (name w h)"
         "  (public (label (lambda () name)))"
         "  (override"
         "    (get-extent (lambda (dc x y wb hb db sb lb rb)"
         "      (when wb (set-box! wb w)) (when hb (set-box! hb h)) (when db (set-box! db 0)) (when sb (set-box! sb 0))))"
         "    (resize (lambda (nw nh) (set! w nw) (set! h nh)"
         "      (let ((admin (send this get-admin))) (when admin (send admin resized this #t))) #t))"
         "    (draw (lambda (dc x y l t r b dx dy caret) (send dc draw-rectangle x y w h))))"
         "  (sequence (super-init))))"
         "(define pin #f)"
         "(define noting-pasteboard% (class pasteboard% args"
         "  (inherit get-snip-location)"
         "  (public (where (lambda (s) (let ((x (box 0)) (y (box 0)) (r (box 0)) (b (box 0)))"
         "    (get-snip-location s x y #f) (get-snip-location s r b #t)"
         "    (list (send s label) (unbox x) (unbox y) (- (unbox r) (unbox x)) (- (unbox b) (unbox y)))))))"
         "  (override"
         "    (interactive-adjust-move (lambda (s x y) (when pin (set-box! x 300) (set-box! y 200))))"
         "    (after-interactive-move (lambda (e) (note (list 'moved (where a) (where b)))))"
         "    (after-interactive-resize (lambda (s) (note (list 'resized (where s))))))"
         "  (sequence (apply super-init args))))"
         "(define p (make-object noting-pasteboard%))"
         "(define a (make-object box-snip% \"a\" 40 30))"
         "(define b (make-object box-snip% \"b\" 40 30))"
         "(send p insert a 20 20)"
         "(send p insert b 150 40)"
         "(send p clear-undos)"
         "(define km (send p get-keymap))"
         "(add-editor-keymap-functions km)"
         "(send km map-function \"c:z\" \"undo\")"
         "(send km add-function \"where\" (lambda (r e) (note (list 'where (send p where a) (send p where b))) #t))"
         "(send km map-function \"w\" \"where\")"
         "(send km add-function \"pin\" (lambda (r e) (set! pin #t) (note 'pinned) #t))"
         "(send km map-function \"p\" \"pin\")"
         "(define c (make-object editor-canvas% f p))"
         "(send f show #t)"
         "(send c focus)"
         "(let-values (((dx dy) (send p editor-location-to-dc-location 0 0)))"
         "  (let-values (((sx sy) (send c client->screen (inexact->exact (round dx)) (inexact->exact (round dy)))))"
         "    (let-values (((fx fy) (send f screen->client sx sy))) (note (list 'origin fx fy)))))";
}

struct DragStep {
  const char *command;  // windriver's, after the title; a drag names editor points
  int x1, y1, x2, y2;   // the drag's editor points
  const char *state;    // the note it leads to
};

TEST(EditorPrograms, PasteboardSnipsDraggedResizedUndoneAndPinned) {
  std::string log = temp_log("dragged_snips");
  const std::string title = "\"Dragged Snips\"";
  std::string text;
  HANDLE p = start_ready(tolvin, windriver, pasteboard_program(log), title, log, "", &text);
  ASSERT_NE(p, nullptr) << text;
  int ox = 0, oy = 0;
  ASSERT_TRUE(WaitUntil([&] {
    text = read_file(log);
    return sscanf(text.c_str(), "(origin %d %d)", &ox, &oy) == 2;
  })) << text;
  const DragStep steps[] = {
      // a's middle, 100 right and 80 down
      {"drag-at", 40, 35, 140, 115, "(moved (\"a\" 120.0 100.0 40.0 30.0) (\"b\" 150.0 40.0 40.0 30.0))"},
      // a's bottom right handle keeps its top left corner
      {"drag-at", 160, 130, 200, 160, "(resized (\"a\" 120.0 100.0 80.0 60.0))"},
      {"ctrl-key z", 0, 0, 0, 0, nullptr},
      {"keys w", 0, 0, 0, 0, "(where (\"a\" 120.0 100.0 40.0 30.0) (\"b\" 150.0 40.0 40.0 30.0))"},
      {"ctrl-key z", 0, 0, 0, 0, nullptr},
      {"keys w", 0, 0, 0, 0, "(where (\"a\" 20.0 20.0 40.0 30.0) (\"b\" 150.0 40.0 40.0 30.0))"},
      {"keys p", 0, 0, 0, 0, "pinned"},
      // interactive-adjust-move holds b wherever the mouse goes
      {"drag-at", 170, 55, 100, 100, "(moved (\"a\" 20.0 20.0 40.0 30.0) (\"b\" 300.0 200.0 40.0 30.0))"},
  };
  for (const DragStep &s : steps) {
    size_t seen = text.size();
    std::string command = s.command;
    size_t blank = command.find(' ');
    std::string args = blank == std::string::npos ? "" : command.substr(blank);
    if (command == "drag-at") {
      std::ostringstream points;
      points << " " << ox + s.x1 << " " << oy + s.y1 << " " << ox + s.x2 << " " << oy + s.y2;
      args = points.str();
    }
    EXPECT_EQ(drive(windriver, command.substr(0, blank) + " " + title + args).first, 0u) << command;
    if (!s.state) continue;
    EXPECT_TRUE(WaitUntil([&] {
      text = read_file(log);
      return text.find(std::string(s.state) + "\n", seen) != std::string::npos;
    })) << command
        << " " << s.x1 << " " << s.y1 << "\n"
        << text.substr(seen);
  }
  drive(windriver, "close " + title);
  finish(p, 5000);
  DeleteFileA(log.c_str());
}

// A text of a, the number snip 5, b, 6 and c; with KNOWN the program adds
// the snips' class "probe:number" to its list. Every change of the text
// is noted with the numbers its snips hold.
std::string number_text_program(const std::string &log, const std::string &title, bool known, bool filled, int y) {
  return note_definition(log) +
         "(define number-class #f)"
         "(define number-snip% (class snip% (n) (public (value (lambda () n)))"
         "  (override"
         "    (write (lambda (out) (send out put n)))"
         "    (copy (lambda () (make-object number-snip% n)))"
         "    (get-extent (lambda (dc x y wb hb db sb lb rb) (when wb (set-box! wb 20)) (when hb (set-box! hb 12))))"
         "    (get-text (lambda (offset num flat) (number->string n))))"
         "  (sequence (super-init) (send this set-snipclass number-class))))"
         "(define number-class% (class snip-class% ()"
         "  (override (read (lambda (in) (make-object number-snip% (send in get-exact)))))"
         "  (sequence (super-init) (send this set-classname \"probe:number\"))))"
         "(set! number-class (make-object number-class%))" +
         (known ? "(send (get-the-snip-class-list) add number-class)" : "") + "(define f (make-object frame% " +
         scheme_text(title) + " #f 360 120 40 " + std::to_string(y) +
         "))"
         "(define (numbers e) (let walk ((s (send e find-first-snip)) (acc '()))"
         "  (cond ((not s) (reverse acc)) ((is-a? s number-snip%) (walk (send s next) (cons (send s value) acc)))"
         "        (else (walk (send s next) acc)))))"
         "(define t (make-object (class text% args (inherit get-text)"
         "  (override (after-insert (lambda (s l) (note (list (get-text 0 'eof #t) (numbers this))))))"
         "  (sequence (apply super-init args)))))"
         "((current-text-keymap-initializer) (send t get-keymap))" +
         (filled ? "(send t insert \"a\") (send t insert (make-object number-snip% 5)) (send t insert \"b\")"
                   "(send t insert (make-object number-snip% 6)) (send t insert \"c\")"
                 : "") +
         "(define c (make-object editor-canvas% f t))"
         "(send f show #t)"
         "(send c focus)"
         "(note 'ready)";
}

TEST(EditorPrograms, SchemeSnipsThroughTheClipboardToAnotherProgram) {
  struct Program {
    const char *title;
    bool known, filled;
    std::string log;
    HANDLE process;
  } programs[] = {
      {"\"Copied Numbers\"", true, true, temp_log("copied_numbers"), nullptr},
      {"\"Pasted Numbers\"", true, false, temp_log("pasted_numbers"), nullptr},
      {"\"Unknown Numbers\"", false, false, temp_log("unknown_numbers"), nullptr},
  };
  int y = 40;
  for (Program &p : programs) {
    std::string text, title = p.title;
    p.process = start_ready(tolvin, windriver,
                            number_text_program(p.log, title.substr(1, title.size() - 2), p.known, p.filled, y),
                            p.title, p.log, "ready", &text);
    ASSERT_NE(p.process, nullptr) << p.title << "\n" << text;
    y += 160;
  }
  const std::string from = programs[0].title;
  empty_clipboard();
  drive(windriver, "ctrl-key " + from + " a");
  drive(windriver, "ctrl-key " + from + " c");
  ASSERT_TRUE(WaitUntil([] { return clipboard_text() == "a56c" || clipboard_text() == "a5b6c"; })) << clipboard_text();
  struct Paste {
    const Program &into;
    const char *state;  // the text and the numbers of its snips
  } pastes[] = {
      {programs[1], "(\"a5b6c\" (5 6))"},
      // the snips of a class the program does not know are left out
      {programs[2], "(\"abc\" ())"},
  };
  for (const Paste &paste : pastes) {
    drive(windriver, "ctrl-key " + std::string(paste.into.title) + " v");
    std::string text;
    EXPECT_TRUE(WaitUntil([&] { return has_line(text = read_file(paste.into.log), paste.state); }))
        << paste.into.title << "\n"
        << text;
  }
  // the unknown class is reported once for the pasted stream
  const std::string report = "Unknown snip class or version: \"probe:number\".";
  std::string console = console_text_ending(windriver, report);
  EXPECT_EQ(console.find(report), console.rfind(report)) << console;
  EXPECT_NE(console.find(report), std::string::npos) << console;
  drive(windriver, "close " + CONSOLE);
  for (Program &p : programs) {
    drive(windriver, "close " + std::string(p.title));
    finish(p.process, 5000);
    DeleteFileA(p.log.c_str());
  }
}

}  // namespace

int main(int argc, char **argv) { return driving::test_main(argc, argv, "editor_programs_test", &tolvin, &windriver); }
