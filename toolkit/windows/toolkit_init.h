/* Start-up of the toolkit: the toolkit-wide globals, initialisation and
   clean-up, window-class registration and the settings-file path.

   Every global below that holds a collected object is a registered root
   before its first store. */
#ifndef TOOLKIT_WINDOWS_TOOLKIT_INIT_H
#define TOOLKIT_WINDOWS_TOOLKIT_INIT_H

#include <windows.h>

class nyIntMap;
class nyNativeWindow;
class nyWindowBase;
struct Eventspace;

/* The module instance handle: window creation and dialog templates. */
extern HINSTANCE nyInstance;
/* The frame icon (resource "nySTD_FRAME"); null when it is missing. */
extern HICON nyFrameIcon;
/* The default control font: Arial, height 16, weight 400. */
extern HFONT nyDefaultControlFont;
/* Native window handle -> nyNativeWindow. */
extern nyIntMap *nyWindowHandleTable;
/* Native control handle -> the slider that receives its scroll messages. */
extern nyIntMap *nyScrollControlTable;

/* The window layer's tracking cells, one root. */
struct nyTrackingCells {
  void *pending_command_target;        /* a popup menu being tracked */
  nyWindowBase *last_entered;          /* window last entered by the mouse */
  Eventspace *last_entered_eventspace; /* that window's eventspace */
  nyNativeWindow *being_created;       /* wrapper whose window is being made */
};
extern nyTrackingCells nyTracking;

/* The window classes of the toolkit. */
extern const char kFrameClass[];
extern const char kMDIFrameClass[];
extern const char kMDIChildFrameClass[];
extern const char kPanelClass[];
extern const char kCanvasClass[];

/* Drawing globals, the type tree and the scratch buffer. */
void nyCommonInit();
void nyCommonCleanUp();
/* The whole toolkit: nyCommonInit, the tracking cells, the frame icon,
   the control font, the window classes and the handle tables. A class
   that cannot be registered ends the process through nyFatalError. */
void nyInitializeToolkit(HINSTANCE instance);
void nyCleanUpToolkit();
/* Registers a copy of a system class under a new name, with no cursor. */
void nyRegisterCursorlessClass(HINSTANCE instance, const char *system_name, const char *new_name);

/* The settings-file path: HOMEDRIVE and HOMEPATH joined (a backslash added
   unless empty or present) when both are set, else the executable's
   directory; then "tolvin.ini". A fresh copy. */
char *nySettingsFilePath(const char *home_drive, const char *home_path, const char *exe_path);

#endif
