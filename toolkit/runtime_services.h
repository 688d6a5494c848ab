/* The services the toolkit and the editor call in the GUI runtime core and
   in the class bindings: one table of entry points that the runtime installs
   at start-up (the tests install a stand-in of their own), and the free
   functions below, each of which calls its entry of the installed table.

   The toolkit reaches the runtime through nothing but these, so that it
   links without the runtime. */
#ifndef TOOLKIT_RUNTIME_SERVICES_H
#define TOOLKIT_RUNTIME_SERVICES_H

#include <windows.h>

#include <stdarg.h>

struct Scheme_Class_Object;
struct Eventspace; /* the runtime's unit of event handling */
class nyChildList;
class nyPsSetup;
class nyTimer;
class nyWindowBase;

/* ---------------------------------------------------- class bindings */

/* Marks the wrapper invalidated (state -1) and clears its native pointer.
   Called by the object root's destructor when a wrapper is linked. */
void bind_native_destroyed(Scheme_Class_Object *wrapper);

/* ------------------------------------ start-up and the application */

/* Makes the runtime's application object once; its nyApplication
   constructor makes it the global application. */
void create_app_object();
/* Enters the interpreter with the runtime's start-up, which stores argc
   and argv in the application and calls its Initialize. Does not return
   on the normal path. */
int gui_runtime_main(int argc, char **argv);

/* ------------------------------------- eventspaces and the main loop */

/* One pass of the main loop: dispatches one ready event or waits for one. */
void main_loop_step();
/* True when an event is ready for the current eventspace and the caller
   is its handler thread, not already dispatching. */
int is_event_pending();
/* Handles one ready event of the current eventspace (same conditions). */
void dispatch_one_event();

/* Null while no application object exists. */
Eventspace *get_current_eventspace();
/* 1 when the current eventspace is the runtime's main eventspace. */
int in_main_eventspace();
/* The eventspace a window belongs to (null: the current one). */
Eventspace *eventspace_of(nyWindowBase *window);
/* The frames and dialog boxes of eventspace_of(window). */
nyChildList *get_top_level_window_list(nyWindowBase *window);
/* The modal dialog box of eventspace_of(window), or null. */
nyWindowBase *get_modal_window(nyWindowBase *window);
void push_modal_window(nyWindowBase *window, nyWindowBase *dialog);
void pop_modal_window(nyWindowBase *window, nyWindowBase *dialog);

/* Returns once predicate(data) is true, handling the current eventspace's
   events meanwhile when the caller is its idle handler thread. */
void yield_until(int (*predicate)(void *data), void *data);

/* Handles the current eventspace's events until it is idle, when the
   caller is its handler thread; else returns at once. */
void yield_until_idle();
/* 1 when there is no current eventspace or it has been shut down. */
int is_current_eventspace_shut_down();

/* The busy-cursor nesting count of the current eventspace. */
int get_busy_count();
void set_busy_count(int count);

/* Called after a frame or dialog box was made, and while one is destroyed. */
void on_top_level_window_created(nyWindowBase *window);
void on_top_level_window_destroyed(Eventspace *eventspace, nyWindowBase *window);

/* Queues a mouse-leave record for the window; it comes back through
   dispatch_native_message as message kLeaveMessage, in the eventspace's
   handler thread, and reaches nySendLeaveEvent. */
const UINT kLeaveMessage = 0x511;
struct LeaveEventRecord {
  nyWindowBase *window;
  int x, y;
  int flags;
  LeaveEventRecord *next;
};
LeaveEventRecord *queue_leave_event(Eventspace *eventspace, nyWindowBase *window, int x, int y, int flags);

/* Leave records go to nySendLeaveEvent; any other message is offered to
   the application's FilterMessage and, when not consumed, translated,
   stamped into last_message_time and dispatched. */
void dispatch_native_message(MSG *message);
/* The time of the last message dispatch_native_message dispatched; the
   toolkit's state, stamped by whoever dispatches. */
extern DWORD last_message_time;

/* A timer of the runtime's one list that calls notify(data) each time it
   fires, in the handler of the eventspace of the window's frame or dialog
   box (the current eventspace when the window is null or has none).
   Started and stopped through nyTimer's Start and Stop; its Interval is
   -1 once stopped. The timer holds data, so data lives while it runs. */
nyTimer *make_callback_timer(nyWindowBase *window, void (*notify)(void *data), void *data);

/* Starts (1) or kills (0) the 100 ms timer that lets Scheme threads run
   inside native modal loops. */
void set_keep_alive_timer(int on);
/* The process's working directory becomes the current-directory value. */
void sync_current_directory();

/* ------------------------------------------------- drawing and printing */

/* Every GDI handle the toolkit makes is registered, and released with
   delete_gdi_object; whatever is left is deleted when the process exits.
   A null handle only creates the registry. */
void register_gdi_object(HGDIOBJ handle);
void delete_gdi_object(HGDIOBJ handle);

/* The current print setup; never null after start-up. */
nyPsSetup *get_current_ps_setup();
void set_current_ps_setup(nyPsSetup *setup);
/* Runs the print-setup dialog of the Scheme layer; 1 when the user
   accepted and the current setup was updated. */
int ask_ps_setup_from_user(nyWindowBase *parent);

/* Image type from a file's first bytes: 128 XBM, 512 XPM, 2 BMP, 4096 GIF,
   16384 JPEG; 128 for anything else and for a file that cannot be read. */
int guess_image_type(const char *path);

/* Shows a message to the user (the console when there is one, else a
   message box titled "Error"); the caller goes on. */
void report_error_message(const char *text);

/* ------------------------------------------------ the table of entries */

/* One entry per service above, of the same name and type. */
struct RuntimeServices {
  void (*bind_native_destroyed)(Scheme_Class_Object *wrapper);
  void (*create_app_object)();
  int (*gui_runtime_main)(int argc, char **argv);
  void (*main_loop_step)();
  int (*is_event_pending)();
  void (*dispatch_one_event)();
  Eventspace *(*get_current_eventspace)();
  int (*in_main_eventspace)();
  Eventspace *(*eventspace_of)(nyWindowBase *window);
  nyChildList *(*get_top_level_window_list)(nyWindowBase *window);
  nyWindowBase *(*get_modal_window)(nyWindowBase *window);
  void (*push_modal_window)(nyWindowBase *window, nyWindowBase *dialog);
  void (*pop_modal_window)(nyWindowBase *window, nyWindowBase *dialog);
  void (*yield_until)(int (*predicate)(void *data), void *data);
  int (*get_busy_count)();
  void (*set_busy_count)(int count);
  void (*on_top_level_window_created)(nyWindowBase *window);
  void (*on_top_level_window_destroyed)(Eventspace *eventspace, nyWindowBase *window);
  LeaveEventRecord *(*queue_leave_event)(Eventspace *eventspace, nyWindowBase *window, int x, int y, int flags);
  void (*dispatch_native_message)(MSG *message);
  nyTimer *(*make_callback_timer)(nyWindowBase *window, void (*notify)(void *data), void *data);
  void (*set_keep_alive_timer)(int on);
  void (*sync_current_directory)();
  void (*register_gdi_object)(HGDIOBJ handle);
  void (*delete_gdi_object)(HGDIOBJ handle);
  nyPsSetup *(*get_current_ps_setup)();
  void (*set_current_ps_setup)(nyPsSetup *setup);
  int (*ask_ps_setup_from_user)(nyWindowBase *parent);
  int (*guess_image_type)(const char *path);
  void (*report_error_message)(const char *text);
  void (*yield_until_idle)();
  int (*is_current_eventspace_shut_down)();
};

/* Makes the table the one the services above call; it must outlive every
   call, and be installed before the toolkit is initialised. Answers the
   table it replaces (null at first). */
const RuntimeServices *install_runtime_services(const RuntimeServices *services);

#endif
