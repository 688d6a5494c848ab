/* The free functions of the runtime services, each through its entry of the
   installed table, and the toolkit's stamp of the last dispatched message. */
#include "toolkit/runtime_services.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// Forwards each free service function to the entry of the same name in one table, reached through
// this pointer. A call passes through services(), which ends the program when no table is set, and
// then goes to the entry with its arguments unchanged. The pointer starts null and only
// install_runtime_services changes it, so that has to run before any service is used. The table is
// not copied, so a replacement redirects every later call.
const RuntimeServices *installed;

/* A toolkit call before any table is installed is a fault of the program. */
const RuntimeServices &services() {
  // Only the table pointer is tested: a null entry inside an installed table gets past this and
  // fails at the call itself.
  if (!installed) {
    fputs("tolvin: a runtime service was called before the runtime's services were installed\n", stderr);
    abort();
  }
  return *installed;
}

}  // namespace

// Has external linkage, unlike the table pointer, so that whoever dispatches messages can stamp
// it; zero until the first stamp.
DWORD last_message_time;

const RuntimeServices *install_runtime_services(const RuntimeServices *table) {
  // Read before it is overwritten so that the caller can put it back: with A installed, installing
  // B answers A, and installing A again undoes it. Installing null makes the next service call
  // abort.
  const RuntimeServices *old = installed;
  installed = table;
  return old;
}

void bind_native_destroyed(Scheme_Class_Object *wrapper) { services().bind_native_destroyed(wrapper); }
void create_app_object() { services().create_app_object(); }
int gui_runtime_main(int argc, char **argv) { return services().gui_runtime_main(argc, argv); }
void main_loop_step() { services().main_loop_step(); }
int is_event_pending() { return services().is_event_pending(); }
void dispatch_one_event() { services().dispatch_one_event(); }
Eventspace *get_current_eventspace() { return services().get_current_eventspace(); }
int in_main_eventspace() { return services().in_main_eventspace(); }
Eventspace *eventspace_of(nyWindowBase *window) { return services().eventspace_of(window); }

nyChildList *get_top_level_window_list(nyWindowBase *window) { return services().get_top_level_window_list(window); }

nyWindowBase *get_modal_window(nyWindowBase *window) { return services().get_modal_window(window); }

void push_modal_window(nyWindowBase *window, nyWindowBase *dialog) { services().push_modal_window(window, dialog); }

void pop_modal_window(nyWindowBase *window, nyWindowBase *dialog) { services().pop_modal_window(window, dialog); }

void yield_until(int (*predicate)(void *data), void *data) { services().yield_until(predicate, data); }
void yield_until_idle() { services().yield_until_idle(); }
int is_current_eventspace_shut_down() { return services().is_current_eventspace_shut_down(); }
int get_busy_count() { return services().get_busy_count(); }
void set_busy_count(int count) { services().set_busy_count(count); }
void on_top_level_window_created(nyWindowBase *window) { services().on_top_level_window_created(window); }

void on_top_level_window_destroyed(Eventspace *eventspace, nyWindowBase *window) {
  services().on_top_level_window_destroyed(eventspace, window);
}

LeaveEventRecord *queue_leave_event(Eventspace *eventspace, nyWindowBase *window, int x, int y, int flags) {
  return services().queue_leave_event(eventspace, window, x, y, flags);
}

void dispatch_native_message(MSG *message) { services().dispatch_native_message(message); }

// Unlike yield_until, this returns while notify is still to be called, so data must not point into
// the caller's stack frame.
nyTimer *make_callback_timer(nyWindowBase *window, void (*notify)(void *data), void *data) {
  return services().make_callback_timer(window, notify, data);
}

void set_keep_alive_timer(int on) { services().set_keep_alive_timer(on); }
void sync_current_directory() { services().sync_current_directory(); }
// A null handle is passed on, not filtered out, because that is how a caller has the registry
// created without registering anything.
void register_gdi_object(HGDIOBJ handle) { services().register_gdi_object(handle); }
void delete_gdi_object(HGDIOBJ handle) { services().delete_gdi_object(handle); }
nyPsSetup *get_current_ps_setup() { return services().get_current_ps_setup(); }
void set_current_ps_setup(nyPsSetup *setup) { services().set_current_ps_setup(setup); }
int ask_ps_setup_from_user(nyWindowBase *parent) { return services().ask_ps_setup_from_user(parent); }
int guess_image_type(const char *path) { return services().guess_image_type(path); }
void report_error_message(const char *text) { services().report_error_message(text); }
