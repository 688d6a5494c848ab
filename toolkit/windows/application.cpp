/* The application classes, the main loop, yield and pre-translation. */
#include "toolkit/windows/application.h"

#include "gc.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/native_window.h"
#include "toolkit/windows/window_procs.h"

// Holds the one application object and routes events through it. The main loop and nyYield rely on
// the runtime's step, pending and dispatch calls, while FilterMessage and ForwardKeyHook find
// toolkit windows by handle and offer them messages and keys. An application must be constructed
// before nyApplicationEntry, which otherwise returns without doing anything.
nyApplication *nyTheApp;

nyApplicationBase::nyApplicationBase() { type_number = nyTYPE_APPLICATION; }

nyApplicationBase::~nyApplicationBase()
{
  app_name = nullptr;
  class_name = nullptr;
}

const char *nyApplicationBase::GetClassName() { return class_name ? class_name : app_name; }

void nyApplicationBase::SetClassName(const char *name)
{
  if (name == class_name || !name) return;
  class_name = nyCopyString(name);
}

void nyApplicationBase::SetAppName(const char *name)
{
  if (name == app_name || !name) return;
  app_name = nyCopyString(name);
}

namespace {

const char *application_section() { return nyTheApp ? nyTheApp->GetAppName() : "tolvin"; }

}  // namespace

nyApplication::nyApplication()
{
  static bool rooted;
  // The root is the global's address, not the object, so registering it once is enough even if the
  // constructor runs again.
  if (!rooted) {
    GC_add_root(nyTheApp);
    rooted = true;
  }
  nyTheApp = this;
  nySetSettingsSectionSource(application_section);
}

int nyApplication::RunMainLoop()
{
  keep_going = 1;
  while (keep_going) main_loop_step();
  return 1;
}

int nyApplication::HasPendingEvents() { return is_event_pending(); }

void nyApplication::DispatchEvent() { dispatch_one_event(); }

// Walks from the target up through its parents, skipping handles without a wrapper, until one
// consumes the message. The top window gets a single offer: meeting it on the way ends the walk,
// otherwise it is asked last.
int nyApplication::FilterMessage(MSG *message)
{
  nyNativeWindow *top = top_window ? nyNativeWindowOf(top_window) : nullptr;
  for (HWND h = message->hwnd; h; h = GetParent(h)) {
    nyNativeWindow *wrapper = nyFindNativeWindow(h);
    if (!wrapper) continue;
    if (nyNativeProcessMessage(wrapper, message)) return 1;
    if (wrapper == top) return 0;
  }
  return top && nyNativeProcessMessage(top, message) ? 1 : 0;
}

int nyApplication::ForwardKeyHook(nyKeyEvent *event)
{
  nyWindowBase *active = nyGetActiveWindow();
  return active ? nyWindowKeyHook(active, event) : 0;
}

nyWindowBase *nyFindWindowOfHandle(HWND hwnd)
{
  nyNativeWindow *wrapper = nyFindNativeWindow(hwnd);
  return wrapper ? nyWindowOfNative(wrapper) : nullptr;
}

nyWindowBase *nyGetActiveWindow()
{
  HWND active = GetActiveWindow();
  return active ? nyFindWindowOfHandle(active) : nullptr;
}

int nyYield()
{
  if (!nyTheApp) return 1;
  while (nyTheApp->HasPendingEvents()) nyTheApp->DispatchEvent();
  return 1;
}

int nyApplicationEntry(int argc, char **argv)
{
  if (!nyTheApp) return 0;
  nyTheApp->argc = argc;
  nyTheApp->argv = argv;
  nyTheApp->Initialize();
  return 0;
}
