/* The application object: the portable base with the names, the main
   window and the arguments, and the Win32 application with the main loop,
   yield and message pre-translation.

   Invariants:
   - Exactly one nyApplication exists once the runtime made it; its
     constructor stores it in nyTheApp, a registered root.
   - The two names are collected copies owned by the object. */
#ifndef TOOLKIT_WINDOWS_APPLICATION_H
#define TOOLKIT_WINDOWS_APPLICATION_H

#include <windows.h>

#include "toolkit/draw/object.h"

class nyWindowBase;
class nyKeyEvent;

class nyApplicationBase : public nyObject {
 public:
  nyApplicationBase();
  ~nyApplicationBase() override;

  virtual int Initialize() { return 0; }
  virtual int OnExit() { return 0; }
  virtual int RunMainLoop() = 0;
  virtual bool IsInitialized() { return false; }
  virtual int HasPendingEvents() = 0;
  virtual void DispatchEvent() = 0;
  virtual const char *GetClassName();
  virtual void SetClassName(const char *name);
  virtual const char *GetAppName() { return app_name; }
  virtual void SetAppName(const char *name);
  virtual nyWindowBase *GetTopWindow() { return top_window; }

  void SetTopWindow(nyWindowBase *window) { top_window = window; }

  char *app_name = nullptr;
  char *class_name = nullptr;
  /* The main frame, or null; cleared by that frame's destructor. */
  nyWindowBase *top_window = nullptr;
  int argc = 0;
  char **argv = nullptr;
};

class nyApplication : public nyApplicationBase {
 public:
  nyApplication();

  int RunMainLoop() override;
  bool IsInitialized() override { return top_window != nullptr; }
  int HasPendingEvents() override;
  void DispatchEvent() override;

  virtual int ReservedHook1() { return 0; }
  /* Offers the message to the native windows from its target up; 1 when
     one of them consumed it. */
  virtual int FilterMessage(MSG *message);
  virtual int ReservedHook2() { return 0; }
  /* Passes the event to OnKeyHook of the active toolkit window. */
  virtual int ForwardKeyHook(nyKeyEvent *event);

  void StopMainLoop() { keep_going = 0; }

  HINSTANCE instance = nullptr;
  /* The main loop runs while set; RunMainLoop sets it. */
  int keep_going = 0;
  int show_command = 0;
};

/* The application, or null before the runtime made it. */
extern nyApplication *nyTheApp;

/* The toolkit window of the wrapper registered for the handle, or null. */
nyWindowBase *nyFindWindowOfHandle(HWND hwnd);
/* The same lookup under the name the editor and the bindings use. */
inline nyWindowBase *nyWindowFromHandle(HWND hwnd) { return nyFindWindowOfHandle(hwnd); }
/* nyFindWindowOfHandle of the platform's active window. */
nyWindowBase *nyGetActiveWindow();

/* Dispatches events while the application reports pending ones; 1. */
int nyYield();
/* Stores argc and argv in the application and calls its Initialize; 0. */
int nyApplicationEntry(int argc, char **argv);

#endif
