/* The console window "Standard Output" (an editor in a frame) and the
   console ports: the interpreter's console hooks, its three standard
   ports, the error report of the editor engine and exit mode. */
#ifndef RUNTIME_CONSOLE_H
#define RUNTIME_CONSOLE_H

#include <stdarg.h>

#include "scheme.h"
#include "toolkit/windows/frame.h"

class nyMediaCanvas;
class nyMediaEdit;
class nyMenu;

enum { CONSOLE_CLOSE_ID = 77, CONSOLE_COPY_ID = 79 };

/* Invariants: text before output_end is output or input already sent to
   the input port; it is never read again and the user cannot change it; edit_sequence_open is set
   exactly while an edit sequence of the editor is open for output. */
class ConsoleFrame : public nyFrame {
 public:
  ConsoleFrame();

  void OnMenuCommand(long id) override;
  void OnSize(int width, int height) override;
  int OnClose() override;
  int PreOnEvent(nyWindow *target, nyMouseEvent *event) override;
  int PreOnChar(nyWindow *target, nyKeyEvent *event) override;

  /* Inserts output at output_end. Counted output stays in one open edit
     sequence that a timer closes 30 ms after the last whole write (or a
     click or key in the window), so a stream of lines is redrawn a few
     times a second instead of once per line. */
  void Output(const char *text, long length, bool counted);
  void ScheduleRedraw();
  void CloseOutputSequence();
  /* The Return key: sends the text typed since output_end to the input
     port, newline included (with the caret in the output, all of it). */
  void RecordInput();

  nyMediaCanvas *canvas;
  nyMediaEdit *editor;
  nyMenu *file_menu;
  long closed;
  long edit_sequence_open;
  long output_end;
};

/* The console; null until the first output made it. */
ConsoleFrame *the_console();
/* Called inside the console's construction, before the window is shown;
   null unless a test sets it to write from there. */
extern void (*console_construction_hook)(void);

/* The interpreter's console printf and output hooks. */
void console_printf(const char *fmt, va_list args);
void console_write(const char *s, long len);
/* Installs the hooks above and the makers of the three standard ports. */
void install_console(void);
/* Only the hooks and the error port's maker: messages and the error port
   go to the console, standard input and output stay the process's. */
void install_console_messages(void);

Scheme_Object *make_console_input_port(void);
Scheme_Object *make_console_output_port(void);
Scheme_Object *make_console_error_port(void);

/* Exit mode while the console is shown: the File item becomes "E&xit",
   "\n[Exited]" is appended, the editor is locked, and closing the window
   ends the process with `status`. Only the first status counts. False when
   the console is not shown (the caller ends the process). */
bool console_enter_exit_mode(int status);

#endif
