/* The runtime's own Scheme primitives: eventspaces, their parameters,
   queue-callback, yield and the break key. */
#include "runtime/startup.h"

#include <windows.h>
#include <string.h>

#include <string>

#include "runtime/callback_queue.h"
#include "runtime/dispatch.h"
#include "runtime/eventspace.h"
#include "runtime/sleep_hook.h"
#include "toolkit/windows/application.h"

namespace {

Scheme_Object *eventspace_check(int, Scheme_Object **argv) { return scheme_bool(EVENTSPACEP(argv[0])); }

Scheme_Object *current_eventspace_prim(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("current-eventspace", scheme_make_integer(current_eventspace_slot), argc, argv,
                                  SCHEME_PARAM_USE_CHECK, eventspace_check, "eventspace", 0);
}

Scheme_Object *event_dispatch_handler_prim(int argc, Scheme_Object **argv) {
  return scheme_parameter_get_set("event-dispatch-handler", scheme_make_integer(event_dispatch_handler_slot), argc,
                                  argv, 1, nullptr, nullptr, 0);
}

Scheme_Object *make_eventspace_prim(int, Scheme_Object **) { return (Scheme_Object *)make_eventspace(nullptr); }

Scheme_Object *eventspace_p(int, Scheme_Object **argv) { return scheme_bool(EVENTSPACEP(argv[0])); }

Scheme_Object *eventspace_shutdown_p(int argc, Scheme_Object **argv) {
  if (!EVENTSPACEP(argv[0])) scheme_raise_wrong_type("eventspace-shutdown?", "eventspace", 0, argc, argv);
  return scheme_bool(is_eventspace_shutdown((Eventspace *)argv[0]));
}

/* The wait of yield on a semaphore: the predicate is asked again after it
   answered true, so the count it took is remembered. */
struct Semaphore_Wait {
  Scheme_Object *sema;
  int taken;
};

int semaphore_taken(void *data) {
  Semaphore_Wait *w = (Semaphore_Wait *)data;
  if (!w->taken) w->taken = scheme_wait_semaphore(w->sema, 1);
  return w->taken;
}

Scheme_Object *yield_prim(int argc, Scheme_Object **argv) {
  if (!argc) {
    yield_events();
  } else if (argv[0] == scheme_intern_symbol("wait")) {
    wait_until_idle();
  } else if (SCHEME_SEMAP(argv[0])) {
    Semaphore_Wait w = {argv[0], 0};
    yield_until(semaphore_taken, &w);
  } else {
    scheme_raise_wrong_type("yield", "semaphore or 'wait", 0, argc, argv);
  }
  return scheme_void;
}

Scheme_Object *check_for_break_prim(int, Scheme_Object **) { return scheme_bool(check_for_break()); }

/* The home directory (HOMEDRIVE and HOMEPATH, when both are set and name a
   directory), else the executable's directory, joined with the file. */
Scheme_Object *find_graphical_system_path(int argc, Scheme_Object **argv) {
  const char *file = nullptr;
  if (argv[0] == scheme_intern_symbol("init-file"))
    file = "\\tolvinrc.ss";
  else if (argv[0] == scheme_intern_symbol("setup-file"))
    file = "\\tolvin.ini";
  else
    scheme_raise_wrong_type("find-graphical-system-path", "graphical path symbol", 0, argc, argv);
  std::string dir;
  char drive[MAX_PATH], path[MAX_PATH];
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD nd = GetEnvironmentVariableA("HOMEDRIVE", drive, sizeof drive);
  DWORD np = GetEnvironmentVariableA("HOMEPATH", path, sizeof path);
  bool drive_set = nd < sizeof drive && (nd || GetLastError() != ERROR_ENVVAR_NOT_FOUND);
  bool path_set = np > 0 && np < sizeof path;
  if (drive_set && path_set) {
    dir = std::string(drive, nd) + path;
    attributes = GetFileAttributesA(dir.c_str());
  }
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const char *exe = nyTheApp && nyTheApp->argc > 0 ? nyTheApp->argv[0] : "";
    const char *cut = strrchr(exe, '\\');
    dir = cut && cut > exe ? std::string(exe, cut - exe) : "";
  }
  if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) file++;
  return scheme_make_string((dir + file).c_str());
}

void add(Scheme_Env *env, const char *name, Scheme_Prim f, int mina, int maxa) {
  scheme_add_global_constant(name, scheme_make_primitive_with_arity(f, name, mina, maxa), env);
}

}  // namespace

void install_runtime_primitives(Scheme_Env *env) {
  add(env, "make-eventspace", make_eventspace_prim, 0, 0);
  scheme_add_global_constant("current-eventspace",
                             scheme_register_parameter(current_eventspace_prim, "current-eventspace",
                                                       current_eventspace_slot),
                             env);
  scheme_add_global_constant("event-dispatch-handler",
                             scheme_register_parameter(event_dispatch_handler_prim, "event-dispatch-handler",
                                                       event_dispatch_handler_slot),
                             env);
  add(env, "eventspace?", eventspace_p, 1, 1);
  add(env, "eventspace-shutdown?", eventspace_shutdown_p, 1, 1);
  add(env, "queue-callback", queue_callback, 1, 2);
  scheme_add_global_constant("middle-queue-key", middle_queue_key, env);
  add(env, "yield", yield_prim, 0, 1);
  add(env, "check-for-break", check_for_break_prim, 0, 0);
  add(env, "find-graphical-system-path", find_graphical_system_path, 1, 1);
}
