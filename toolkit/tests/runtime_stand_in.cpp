/* A test-only stand-in for the GUI runtime's services that the toolkit
   calls: one eventspace with its top-level list, modal stack, busy count
   and leave queue, a plain message pump through dispatch_native_message,
   callback timers on the platform's thread timers, a GDI registry and
   captured error reports. */
#include "toolkit/tests/runtime_stand_in.h"

#include <stdio.h>

#include <set>

#include "core/object.h"
#include "gc.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/list.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/timer.h"
#include "toolkit/windows/window_procs.h"

/* Collected; held by a registered root. */
struct Eventspace {
  nyChildList *top_levels;
  // The dialog in front. It is not in modal_stack itself, which holds just the ones it displaced.
  nyWindowBase *modal;
  nyList *modal_stack;
  int busy;
  bool shut_down;
  // Head of a list linked through next, oldest record first.
  LeaveEventRecord *leaves;
};

namespace {

Eventspace *the_eventspace;
nyPsSetup *current_ps_setup;
std::string errors;
std::set<HGDIOBJ> gdi_objects; /* handles, not collected pointers */
int keep_alive = -1;

Eventspace *current_eventspace; /* null: the_eventspace */
Eventspace *other_eventspaces[4];

Eventspace *new_eventspace()
{
  // Only the two lists are set below. The other fields rely on GC_alloc handing out zeroed memory.
  Eventspace *e = (Eventspace *)GC_alloc(sizeof(Eventspace));
  e->top_levels = new nyChildList;
  e->modal_stack = new nyList;
  return e;
}

Eventspace *eventspace()
{
  // The first call registers the roots before anything is allocated. Code that stores a collected
  // pointer in one of these globals needs this to have run first.
  if (!the_eventspace) {
    GC_add_root(the_eventspace);
    GC_add_root(current_ps_setup);
    GC_add_root(current_eventspace);
    GC_add_root(other_eventspaces);
    the_eventspace = new_eventspace();
  }
  return current_eventspace ? current_eventspace : the_eventspace;
}

void bind_native_destroyed(Scheme_Class_Object *wrapper)
{
  // Cuts the wrapper off from its native object, so that primdata no longer leads to it.
  wrapper->primflag = -1;
  wrapper->primdata = nullptr;
}

// Null until the application object exists. The functions below call eventspace() instead, which
// makes the first one on demand.
Eventspace *get_current_eventspace() { return nyTheApp ? eventspace() : nullptr; }
int in_main_eventspace() { return 1; }
// The window is ignored, here and in the functions below: the eventspace current at the time of
// the call counts. A test with several must set the right one first.
Eventspace *eventspace_of(nyWindowBase *) { return eventspace(); }
nyChildList *get_top_level_window_list(nyWindowBase *) { return eventspace()->top_levels; }
nyWindowBase *get_modal_window(nyWindowBase *) { return eventspace()->modal; }

void push_modal_window(nyWindowBase *, nyWindowBase *dialog)
{
  Eventspace *e = eventspace();
  // Pushing A and then B leaves B as modal and A on the stack; the first dialog leaves the stack
  // empty.
  if (e->modal) e->modal_stack->Insert(e->modal);
  e->modal = dialog;
}

// Copes with dialogs that end out of order. With B modal and A on the stack, popping B makes A
// modal and empties the stack, while popping A just removes it and B stays modal.
void pop_modal_window(nyWindowBase *, nyWindowBase *dialog)
{
  Eventspace *e = eventspace();
  if (e->modal == dialog) e->modal = nullptr;
  nyNode *node = e->modal_stack->First();
  while (node) {
    // Read before DeleteNode, after which the node may not be used.
    nyNode *next = node->Next();
    if (node->Data() == dialog) {
      e->modal_stack->DeleteNode(node);
    } else if (!e->modal) {
      e->modal = (nyWindowBase *)node->Data();
      e->modal_stack->DeleteNode(node);
    }
    node = next;
  }
}

int get_busy_count() { return eventspace()->busy; }
void set_busy_count(int count) { eventspace()->busy = count; }

void on_top_level_window_created(nyWindowBase *) {}
void on_top_level_window_destroyed(Eventspace *, nyWindowBase *) {}

LeaveEventRecord *queue_leave_event(Eventspace *e, nyWindowBase *window, int x, int y, int flags)
{
  LeaveEventRecord *record = (LeaveEventRecord *)GC_alloc(sizeof(LeaveEventRecord));
  record->window = window;
  record->x = x;
  record->y = y;
  record->flags = flags;
  // tail points at the link to fill, either the head or the last record's next, so an empty queue
  // needs no case of its own. The new record's next must be null from GC_alloc, or this walk would
  // run on.
  LeaveEventRecord **tail = &e->leaves;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
  return record;
}

void dispatch_native_message(MSG *message)
{
  // Such a message is built by take_leave and has no window handle; lParam carries the record. It
  // is therefore sent straight to the window and kept away from the filter and the platform's
  // dispatch.
  if (message->message == kLeaveMessage) {
    LeaveEventRecord *r = (LeaveEventRecord *)message->lParam;
    nySendLeaveEvent(r->window, r->x, r->y, r->flags);
    return;
  }
  // A message the filter takes is neither translated nor dispatched, and last_message_time keeps
  // its value.
  if (nyTheApp && nyTheApp->FilterMessage(message)) return;
  TranslateMessage(message);
  // Set before the dispatch, so that window procedures run by it find the time of their own
  // message.
  last_message_time = (DWORD)message->time;
  DispatchMessageA(message);
}

/* Takes the first queued leave record out as a message. */
bool take_leave(MSG *message)
{
  Eventspace *e = eventspace();
  LeaveEventRecord *r = e->leaves;
  if (!r) return false;
  // Unlinked before its handler runs, so a handler that pumps messages cannot get the same record
  // again.
  e->leaves = r->next;
  *message = MSG();
  message->message = kLeaveMessage;
  message->lParam = (LPARAM)r;
  return true;
}

int is_event_pending()
{
  MSG message;
  // PM_NOREMOVE leaves the message in place for dispatch_one_event.
  return eventspace()->leaves || PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
}

void dispatch_one_event()
{
  MSG message;
  // Queued leave records go ahead of the platform's messages. With neither present the call does
  // nothing.
  if (take_leave(&message) || PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    ::dispatch_native_message(&message);
}

void main_loop_step()
{
  // Waits at most 20 ms, so that yield_until neither spins nor stops testing its predicate when no
  // message arrives.
  if (!is_event_pending()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  dispatch_one_event();
}

// The predicate is tested before each step, so one that already holds runs no message. There is no
// time limit.
void yield_until(int (*predicate)(void *), void *data)
{
  while (!predicate(data)) main_loop_step();
}

// Never waits, but also runs the events that handlers queue meanwhile.
void yield_until_idle()
{
  while (is_event_pending()) dispatch_one_event();
}

int is_current_eventspace_shut_down() { return eventspace()->shut_down; }

/* A one-shot or periodic thread timer of the platform, fired by whatever
   pump dispatches the thread's messages. A running timer sits in a
   registered table, so the collector keeps it (and its data) while the
   platform may still call it. */
class StandInTimer : public nyTimer {
public:
  StandInTimer(void (*f)(void *), void *d) : notify(f), data(d) { interval = -1; }
  int Start(int milliseconds, int shot) override;
  void Stop() override;
  void Notify() override { notify(data); }
  /* Kills the platform's timer and frees its slot. */
  void Release();
  void (*notify)(void *);
  void *data;
  // Nonzero exactly while the platform's timer runs; Start and Release go by it.
  UINT_PTR id = 0; /* the platform's timer id while running */
};

const int kTimerSlots = 64; /* running timers at once */
StandInTimer *running_timers[kTimerSlots];

void CALLBACK fire_stand_in_timer(HWND, UINT, UINT_PTR id, DWORD)
{
  // The platform passes only the id, so the timer is looked up in the table.
  for (StandInTimer *t : running_timers)
    if (t && t->id == id) {
      // Released before Notify, so that the callback can start the timer again: Start refuses
      // while id is set. A pump nested in the callback cannot fire it a second time either.
      if (t->one_shot) t->Release();
      t->Notify();
      return;
    }
  // No slot has this id, as with a tick posted before its timer was stopped: KillTimer does not
  // take back WM_TIMER messages already in the queue.
  KillTimer(nullptr, id);
}

int StandInTimer::Start(int milliseconds, int shot)
{
  static bool registered = false;
  if (!registered) {
    GC_add_root(running_timers);
    registered = true;
  }
  // A running timer is not restarted; it keeps its interval and answers 0.
  if (id) return 0;
  for (StandInTimer *&slot : running_timers)
    if (!slot) {
      // Zero and negative times become 1 ms, so -1 stays the mark of a stopped timer.
      interval = milliseconds > 0 ? milliseconds : 1;
      one_shot = shot != 0;
      // Without a window the platform chooses the id itself and ignores the one passed.
      id = SetTimer(nullptr, 0, interval, fire_stand_in_timer);
      if (!id) return 0;
      // Taken only once SetTimer has succeeded, so a failure leaves the slot free.
      slot = this;
      return 1;
    }
  return 0;
}

void StandInTimer::Stop()
{
  // Only Stop resets the interval. A one-shot that fires goes through Release alone and keeps it.
  interval = -1;
  Release();
}

void StandInTimer::Release()
{
  // Makes a second Stop, or one on a timer never started, do nothing.
  if (!id) return;
  KillTimer(nullptr, id);
  for (StandInTimer *&slot : running_timers)
    if (slot == this) slot = nullptr;
  id = 0;
}

nyTimer *make_callback_timer(nyWindowBase *, void (*notify)(void *), void *data)
{
  // Handed out idle and not yet in the table, so the caller must keep it reachable until Start.
  return new StandInTimer(notify, data);
}

void set_keep_alive_timer(int on) { keep_alive = on; }
void sync_current_directory() {}

void register_gdi_object(HGDIOBJ handle)
{
  // A set, so a handle registered twice counts once.
  if (handle) gdi_objects.insert(handle);
}

void delete_gdi_object(HGDIOBJ handle)
{
  // A handle that was never registered is still deleted; erase then does nothing.
  gdi_objects.erase(handle);
  if (handle) DeleteObject(handle);
}

nyPsSetup *get_current_ps_setup() { return current_ps_setup; }

void set_current_ps_setup(nyPsSetup *setup)
{
  // Called for its side effect: current_ps_setup must be a root before the pointer is stored.
  eventspace();
  current_ps_setup = setup;
}

int ask_ps_setup_from_user(nyWindowBase *) { return 0; }

// Compares the file's first bytes with known openings. A null path, a file that cannot be opened
// and unknown contents all answer 128, as "#define" does. For example, a file starting with
// "GIF89a" matches "GIF8" and gives 4096.
int guess_image_type(const char *path)
{
  FILE *f = path ? fopen(path, "rb") : nullptr;
  if (!f) return 128;
  unsigned char b[9] = {};
  size_t n = fread(b, 1, sizeof(b), f);
  fclose(f);
  // The check of n keeps a file shorter than the text from matching.
  auto starts = [&](const char *text, size_t len) { return n >= len && memcmp(b, text, len) == 0; };
  if (starts("#define", 7)) return 128;
  if (starts("/* XPM */", 9)) return 512;
  if (starts("BM", 2)) return 2;
  if (starts("GIF8", 4)) return 4096;
  if (n >= 4 && b[0] == 255 && b[1] == 216 && b[2] == 255 && b[3] == 224) return 16384;
  return 128;
}

void report_error_message(const char *text)
{
  // A null text still adds a line end, so the report shows up.
  errors += text ? text : "";
  errors += "\n";
}

/* The application of the tests over the stand-in: its main loop is the
   stand-in's plain pump. */
class TestApplication : public nyApplication {
public:
  TestApplication() { SetAppName("tolvin"); }
};

int gui_runtime_main(int argc, char **argv)
{
  nyApplicationEntry(argc, argv);
  return 0;
}

// Filled by position, so the order must be that of the fields in RuntimeServices. Entries such as
// main_loop_step and dispatch_one_event have the same signature, and the compiler would accept
// them swapped.
const RuntimeServices stand_in_services = {
    bind_native_destroyed,
    stand_in::create_app_object,
    gui_runtime_main,
    main_loop_step,
    is_event_pending,
    dispatch_one_event,
    get_current_eventspace,
    in_main_eventspace,
    eventspace_of,
    get_top_level_window_list,
    get_modal_window,
    push_modal_window,
    pop_modal_window,
    yield_until,
    get_busy_count,
    set_busy_count,
    on_top_level_window_created,
    on_top_level_window_destroyed,
    queue_leave_event,
    dispatch_native_message,
    make_callback_timer,
    set_keep_alive_timer,
    sync_current_directory,
    register_gdi_object,
    delete_gdi_object,
    get_current_ps_setup,
    set_current_ps_setup,
    ask_ps_setup_from_user,
    guess_image_type,
    report_error_message,
    yield_until_idle,
    is_current_eventspace_shut_down,
};

}  // namespace

namespace stand_in {

void create_app_object()
{
  if (!nyTheApp) new TestApplication;
}

const RuntimeServices &services() { return stand_in_services; }
void install() { install_runtime_services(&stand_in_services); }

std::string &reported_errors() { return errors; }
int registered_gdi_count() { return (int)gdi_objects.size(); }
bool is_gdi_registered(HGDIOBJ handle) { return gdi_objects.count(handle) != 0; }
int keep_alive_state() { return keep_alive; }
int modal_stack_depth() { return eventspace()->modal_stack->Number(); }

Eventspace *make_eventspace()
{
  // Makes sure the table below is registered as a root. Its slots are never freed, so the fifth
  // call in one program run answers null.
  eventspace();
  for (Eventspace *&slot : other_eventspaces)
    if (!slot) return slot = new_eventspace();
  return nullptr;
}

void set_current_eventspace(Eventspace *e) { current_eventspace = e; }

int deliver_leave_events(Eventspace *e)
{
  // take_leave and the window lookups go by the current eventspace, so it is switched for the
  // delivery and put back. Records that handlers queue on it meanwhile are delivered and counted
  // too.
  Eventspace *saved = current_eventspace;
  current_eventspace = e;
  int n = 0;
  MSG message;
  while (take_leave(&message)) {
    ::dispatch_native_message(&message);
    n++;
  }
  current_eventspace = saved;
  return n;
}

// Resets the current eventspace alone. Its top-level list stays, and so does the choice of which
// one is current.
void reset_eventspace()
{
  Eventspace *e = eventspace();
  e->modal = nullptr;
  e->modal_stack->Clear();
  e->busy = 0;
  e->leaves = nullptr;
  e->shut_down = false;
}

void shut_down_eventspace() { eventspace()->shut_down = true; }

} // namespace stand_in

