/* A program that starts in the toolkit's WinMain, with its own runtime
   entry points over the stand-in's services: it reports what start-up set up (window classes, class
   name, settings path, arguments) on standard output, runs the main loop
   until a timer stops it, and exits with status 7.

   With STARTUP_APP_TAKE_CLASS set, that window class is registered before
   WinMain runs, so that the toolkit's registration of it fails. With
   STARTUP_APP_ASK=n it first asks to continue about a message of n
   characters; with STARTUP_APP_FATAL=n it ends through a fatal error whose
   message has n characters; with STARTUP_APP_BAD_FIND set it searches a
   list by a string key that its nodes do not have; with
   STARTUP_APP_FATAL_FROM_SCRATCH=text the fatal error's message is that
   text in the scratch buffer. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gc.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/system.h"
#include "toolkit/runtime_services.h"
#include "toolkit/tests/runtime_stand_in.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/toolkit_init.h"

namespace {

LRESULT CALLBACK plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

/* Runs before WinMain. */
int take_class = [] {
  const char *name = getenv("STARTUP_APP_TAKE_CLASS");
  if (name && *name) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  return 0;
}();

void report_class(const char *name)
{
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), name, &wc)) {
    printf("class %s missing\n", name);
    return;
  }
  char background[32];
  if (wc.hbrBackground == (HBRUSH)GetStockObject(LTGRAY_BRUSH)) snprintf(background, sizeof background, "light-grey");
  else snprintf(background, sizeof background, "%ld", (long)(LONG_PTR)wc.hbrBackground);
  printf("class %s style=0x%x extra=%d class_extra=%d cursor=%d icon=%d background=%s proc=%d\n", name,
         (unsigned)wc.style, wc.cbWndExtra, wc.cbClsExtra, wc.hCursor != nullptr, wc.hIcon != nullptr,
         background, wc.lpfnWndProc != nullptr);
}

int ticks;

void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD)
{
  if (++ticks == 3) {
    KillTimer(nullptr, id);
    nyTheApp->StopMainLoop();
  }
}

}  // namespace

class StartupApp : public nyApplication {
public:
  StartupApp() { SetAppName("tolvin"); }
  int OnExit() override
  {
    printf("on exit\n");
    fflush(stdout);
    return 0;
  }
  int Initialize() override
  {
    if (const char *n = getenv("STARTUP_APP_ASK")) {
      std::string message(atoi(n), 'q');
      nyAskContinue(message.c_str(), "Question");
      printf("continued\n");
    }
    if (getenv("STARTUP_APP_BAD_FIND")) {
      nyList *list = new nyList;
      list->Append(this);
      list->Find("key");
      printf("searched\n");
    }
    if (const char *text = getenv("STARTUP_APP_FATAL_FROM_SCRATCH")) {
      snprintf(nyScratchBuffer(), kScratchSize, "%s", text);
      nyFatalError(nyScratchBuffer(), "Title");
    }
    if (const char *n = getenv("STARTUP_APP_FATAL")) {
      std::string message(atoi(n), 'm');
      nyFatalError(message.c_str(), "Title");
    }
    /* What start-up made must live through collections and reuse. */
    for (int i = 0; i < 3; i++) {
      GC_collect_now();
      for (int j = 0; j < 20000; j++) memset(GC_alloc_ptrfree(48), 'Z', 48);
    }
    printf("app %s class %s\n", GetAppName(), GetClassName());
    printf("settings %s\n", nyGetResourceFile());
    printf("argc %d\n", argc);
    for (int i = 1; i < argc; i++) printf("arg %d [%s]\n", i, argv[i]);
    printf("argv end %s\n", argv[argc] ? "set" : "null");
    const char *classes[] = {kFrameClass, kMDIFrameClass, kMDIChildFrameClass, kPanelClass,
                             kCanvasClass, "nyBUTTON",   "nyCOMBOBOX",        "nyLISTBOX",
                             "nyEDIT",    "nySTATIC"};
    for (const char *c : classes) report_class(c);
    printf("tables %d %d\n", nyWindowHandleTable != nullptr, nyScrollControlTable != nullptr);
    fflush(stdout);
    SetTimer(nullptr, 0, 10, tick);
    int result = RunMainLoop();
    printf("main loop ended %d after %d ticks\n", result, ticks);
    fflush(stdout);
    return 0;
  }
};

namespace {

StartupApp *app_made;

void create_startup_app()
{
  if (app_made) return;
  GC_add_root(app_made);
  app_made = new StartupApp;
}

int run_startup_app(int argc, char **argv)
{
  nyApplicationEntry(argc, argv);
  return 7;
}

}  // namespace

/* The stand-in's services with this program's entry points, installed
   before WinMain runs. */
namespace {

RuntimeServices startup_services;
int services_installed = [] {
  startup_services = stand_in::services();
  startup_services.create_app_object = create_startup_app;
  startup_services.gui_runtime_main = run_startup_app;
  install_runtime_services(&startup_services);
  return 0;
}();

}  // namespace
