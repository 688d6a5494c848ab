/* The console window and the console ports. */
#include "runtime/console.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "editor/keymap.h"
#include "editor/media_canvas.h"
#include "editor/media_edit.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/gdi_registry.h"
#include "runtime/runtime_state.h"
#include "toolkit/draw/font.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/menu.h"
#include "toolkit/windows/window_procs.h"

// Shows the interpreter's output in an editor window made by the first write, and feeds the lines
// typed there to Scheme readers. Printf and port writes meet in output(), which makes or reopens
// the window and inserts the text at output_end. Return moves output_end past the typed line and
// writes that line to a pipe, from which the input port's callbacks read. The window and the pipe
// ends are kept in the runtime state, so key callbacks, the redraw timer and the ports look them
// up there at each call.
void (*console_construction_hook)(void);

namespace {

int busy;  // the console is being made
int exit_status_kept;
int ending;  // the process is ending: no more output
/* Output that arrived while the console was being made: characters only. */
std::string *held_output;

bool copy_clipboard(void *, nyEvent *event, void *) {
  if (ConsoleFrame *console = runtime_state().console) console->editor->Copy(false, event ? event->time_stamp : 0);
  return true;
}

bool record_input(void *, nyEvent *, void *) {
  if (ConsoleFrame *console = runtime_state().console) console->RecordInput();
  return true;
}

// state.console stays null until the constructor returns, so busy is what stops output written
// during construction from making a second console. An override that was already set is left as it
// was.
void make_console() {
  busy = 1;
  RuntimeState &state = runtime_state();
  bool override = !state.startup_override;
  if (override) state.startup_override = state.main_eventspace;
  state.console = new ConsoleFrame;
  if (override) state.startup_override = nullptr;
  busy = 0;
}

/* Makes or shows the console, then writes; output that comes while the
   console is being made waits and follows the output that made it. */
void output(const char *text, long length, bool counted) {
  if (ending) return;
  if (busy) {
    if (!held_output) held_output = new std::string;
    held_output->append(text, length);
    return;
  }
  RuntimeState &state = runtime_state();
  if (!state.console) make_console();
  ConsoleFrame *console = state.console;
  if (console->closed) {
    console->closed = 0;
    state.console_shown = 1;
    console->Show(1);
  }
  console->Output(text, length, counted);
  if (held_output && !held_output->empty()) {
    std::string held;
    // Emptied before it is inserted, so a write that comes in meanwhile cannot insert the same
    // text twice.
    held.swap(*held_output);
    console->Output(held.data(), (long)held.size(), false);
  }
}

// The empty write inserts nothing but makes or reopens the window, so the user has somewhere to
// type before the read blocks.
int console_get_char(Scheme_Input_Port *) {
  console_write("", 0);
  return scheme_get_port_char(runtime_state().console_pipe_input);
}

int console_peek_char(Scheme_Input_Port *) {
  console_write("", 0);
  return scheme_peek_port_char(runtime_state().console_pipe_input);
}

int console_char_ready(Scheme_Input_Port *) {
  console_write("", 0);
  return scheme_char_ready(runtime_state().console_pipe_input);
}

void console_close_input(Scheme_Input_Port *) { scheme_close_input_port(runtime_state().console_pipe_input); }

void console_port_write(const char *s, long offset, long len, Scheme_Output_Port *) { console_write(s + offset, len); }

/* A read waiting on a console the user closed would wait for ever, with
   nothing on the screen: it answers end of file, and later reads wait on a
   new pipe (and show the console again). Lines typed and not yet read are
   kept: only an empty pipe is ended. */
void end_waiting_read() {
  RuntimeState &state = runtime_state();
  if (!state.console_pipe_output || scheme_char_ready(state.console_pipe_input)) return;
  Scheme_Object *ended = state.console_pipe_output;
  // The new pipe is in place before the old one is closed: the reader blocked on the old pipe gets
  // end of file, while reads that start later find the new one in the state.
  scheme_make_pipe(&state.console_pipe_input, &state.console_pipe_output);
  scheme_close_output_port(ended);
}

}  // namespace

namespace {

/* The console's text: what lies before the frame's output_end (output, and
   input already sent) is read-only; the user edits only after it. */
class ConsoleEdit : public nyMediaEdit {
 public:
  explicit ConsoleEdit(ConsoleFrame *frame) : nyMediaEdit(1.0f, nullptr, 0), frame(frame) {}
  // The boundary itself is editable: with output_end at 10, an insertion at 10 is allowed and one
  // at 9 is refused. Output relies on this, since it inserts exactly there.
  bool CanInsert(int start, int) override { return start >= frame->output_end; }
  bool CanDelete(int start, int) override { return start >= frame->output_end; }

 private:
  ConsoleFrame *frame;
};

}  // namespace

ConsoleFrame::ConsoleFrame() : nyFrame(nullptr, "Standard Output", -1, -1, 600, 400, 0, "stdout") {
  // Set before the editor exists, because ConsoleEdit's checks read it.
  output_end = 0;
  canvas = new nyMediaCanvas(this, -1, -1, -1, -1, "", 0, 100, nullptr);
  editor = new ConsoleEdit(this);
  canvas->SetEditor(editor, true);
  closed = 0;

  nyKeymap *keymap = editor->GetKeymap();
  if (!keymap) {
    keymap = new nyKeymap;
    editor->SetKeymap(keymap);
  }
  nyMediaEdit::AddTextKeymapFunctions(keymap);
  keymap->AddFunction("copy-clipboard", copy_clipboard, nullptr);
  keymap->MapFunction("c:c", "copy-clipboard");
  // Cut only copies, so the key removes no text.
  keymap->MapFunction("c:x", "copy-clipboard");
  keymap->AddFunction("record-input", record_input, nullptr);
  keymap->MapFunction("return", "record-input");

  nyStyleList *styles = editor->GetStyleList();
  nyStyle *standard = styles ? styles->FindNamedStyle("Standard") : nullptr;
  if (standard) standard->SetDelta(new nyStyleDelta(nyCHANGE_FAMILY, nyMODERN));

  nyMenuBar *bar = new nyMenuBar;
  file_menu = new nyMenu(nullptr, nullptr);
  file_menu->Append(CONSOLE_CLOSE_ID, "Close", nullptr, 0);
  nyMenu *edit_menu = new nyMenu(nullptr, nullptr);
  edit_menu->Append(CONSOLE_COPY_ID, "&Copy\tCmd+C", nullptr, 0);
  bar->Append(file_menu, "File");
  bar->Append(edit_menu, "Edit");
  SetMenuBar(bar);

  if (console_construction_hook) console_construction_hook();
  runtime_state().console_shown = 1;
  Show(1);
  edit_sequence_open = 0;
}

void ConsoleFrame::Output(const char *text, long length, bool counted) {
  if (length <= 0) return;
  if (counted && !edit_sequence_open) {
    editor->BeginEditSequence();
    edit_sequence_open = 1;
  }
  /* exit mode locks the editor against the user, not against output */
  bool locked = editor->IsLocked();
  if (locked) editor->Lock(false);
  // Output goes in ahead of input not yet sent. With output_end at 10 and "ab" typed after it,
  // five characters of output move output_end to 15 and "ab" now starts there, still editable.
  editor->Insert((int)length, text, (int)output_end, (int)output_end, true);
  if (locked) editor->Lock(true);
  output_end += length;
  // Uncounted text, such as messages, is displayed at once. Counted text starts the timer unless
  // it is a single character other than a newline: "a" waits for a later write, "ab" or "\n"
  // schedules the redraw.
  if (!counted)
    CloseOutputSequence();
  else if (length != 1 || text[0] == '\n')
    ScheduleRedraw();
}

namespace {
const UINT_PTR REDRAW_TIMER_ID = 0x636f;
bool redraw_timer;
void CALLBACK redraw_now(HWND hwnd, UINT, UINT_PTR, DWORD) {
  nyOsCallback callback;
  // A window timer repeats until it is killed; this one must fire once per scheduled redraw.
  KillTimer(hwnd, REDRAW_TIMER_ID);
  redraw_timer = false;
  if (ConsoleFrame *console = runtime_state().console) console->CloseOutputSequence();
}
}  // namespace

void ConsoleFrame::ScheduleRedraw() {
  // A running timer is not restarted, so steady output is still redrawn while it goes on.
  if (redraw_timer) return;
  HWND hwnd = GetHWND();
  redraw_timer = hwnd && SetTimer(hwnd, REDRAW_TIMER_ID, 30, redraw_now);
  // Without a window or a timer nothing would end the sequence later, so it is ended now.
  if (!redraw_timer) CloseOutputSequence();
}

void ConsoleFrame::CloseOutputSequence() {
  if (!edit_sequence_open) return;
  // Cleared first, so a nested call during EndEditSequence does not end the sequence twice.
  edit_sequence_open = 0;
  editor->EndEditSequence();
}

void ConsoleFrame::RecordInput() {
  if (editor->IsLocked()) return;
  /* Return pressed in the output ends the input line where it stands */
  if (editor->GetStartPosition() < output_end) editor->SetPosition(editor->LastPosition());
  editor->Insert("\n");
  // The caret now stands just after the newline, and only the text up to it is sent. With
  // output_end at 10 and "(+ 1 2)" typed, end is 18 and 8 characters go out; with the caret at 13,
  // "(+ " and the newline go out and "1 2)" stays as editable input.
  int end = editor->GetStartPosition();
  if (end <= output_end) return;
  char *text = editor->GetText((int)output_end, end);
  long n = end - output_end;
  // Moved before the write, so that output caused by this line lands after it.
  output_end = end;
  Scheme_Object *typed = runtime_state().console_pipe_output;
  if (typed && text) scheme_write_string(text, n, typed);
}

void ConsoleFrame::OnMenuCommand(long id) {
  if (id == CONSOLE_CLOSE_ID) {
    if (OnClose()) Show(0);
  } else if (id == CONSOLE_COPY_ID) {
    editor->Copy(false, 0);
  }
}

void ConsoleFrame::OnSize(int, int) {
  int width, height;
  GetClientSize(&width, &height);
  if (canvas) canvas->SetSize(0, 0, width, height, 0);
}

int ConsoleFrame::OnClose() {
  closed = 1;
  if (runtime_state().console_exit_mode) {
    int status = exit_status_kept;
    // Set before the exit hook runs: closed is already 1, so output written during the exit would
    // otherwise show the window again.
    ending = 1;
    runtime_state().console_shown = 0;
    if (scheme_exit) scheme_exit(status);
    // Reached when there is no exit hook or when the hook returns.
    delete_all_gdi_objects();
    exit(status);
  }
  runtime_state().console_shown = 0;
  end_waiting_read();
  return 1;
}

int ConsoleFrame::PreOnEvent(nyWindow *, nyMouseEvent *) {
  // Ends the held-back sequence first, so the click meets up-to-date text.
  CloseOutputSequence();
  return 0;
}

int ConsoleFrame::PreOnChar(nyWindow *, nyKeyEvent *) {
  CloseOutputSequence();
  return 0;
}

ConsoleFrame *the_console() { return runtime_state().console; }

void console_printf(const char *fmt, va_list args) {
  char buf[4096];
  int n = vsnprintf(buf, sizeof buf, fmt, args);
  if (n < 0) n = 0;
  // vsnprintf answers the full length even when it cuts the text: a message of 5000 characters is
  // written as its first 4095.
  if (n > (int)sizeof buf - 1) n = (int)sizeof buf - 1;
  if (n == 0 && !*fmt) {
    /* the empty format only makes and shows the console */
    output("", 0, false);
    return;
  }
  output(buf, n, false);
}

void console_write(const char *s, long len) { output(s, len, true); }

Scheme_Object *make_console_input_port(void) {
  RuntimeState &state = runtime_state();
  scheme_make_pipe(&state.console_pipe_input, &state.console_pipe_output);
  if (!state.console_port_kind) state.console_port_kind = scheme_make_port_type("tolvin-console-input-port");
  // The callbacks take the pipe from the runtime state and not from this port, because
  // end_waiting_read replaces it while the port lives on.
  return (Scheme_Object *)scheme_make_input_port(state.console_port_kind, state.console_pipe_input, console_get_char,
                                                 console_peek_char, console_char_ready, console_close_input, nullptr,
                                                 0);
}

namespace {
// Both output ports write through console_port_write to the one console and differ only in their
// type name.
Scheme_Object *make_output_port(const char *name) {
  Scheme_Object *kind = scheme_make_port_type(name);
  return (Scheme_Object *)scheme_make_output_port(kind, nullptr, console_port_write, nullptr, 0);
}
}  // namespace

Scheme_Object *make_console_output_port(void) { return make_output_port("stdout"); }
Scheme_Object *make_console_error_port(void) { return make_output_port("stderr"); }

void install_console_messages(void) {
  scheme_console_printf = console_printf;
  scheme_console_output = console_write;
  scheme_make_stderr = make_console_error_port;
}

void install_console(void) {
  install_console_messages();
  scheme_make_stdin = make_console_input_port;
  scheme_make_stdout = make_console_output_port;
}

bool console_enter_exit_mode(int status) {
  RuntimeState &state = runtime_state();
  // A repeated call succeeds but leaves the first status in place.
  if (state.console_exit_mode) return true;
  ConsoleFrame *console = state.console;
  if (!state.console_shown || !console) return false;
  state.console_exit_mode = 1;
  exit_status_kept = status;
  console->file_menu->Delete(CONSOLE_CLOSE_ID);
  // The new item keeps the Close id, so OnMenuCommand still leads to OnClose, which now ends the
  // process.
  console->file_menu->Append(CONSOLE_CLOSE_ID, "E&xit", nullptr, 0);
  console->CloseOutputSequence();
  nyMediaEdit *editor = console->editor;
  // Inserted before the lock, and output_end is not moved: output that still arrives goes in ahead
  // of this notice.
  editor->Insert("\n[Exited]", editor->LastPosition(), -1, true);
  editor->Lock(true);
  return true;
}
