/* Toolkit initialisation and clean-up, window-class registration, the
   settings path and the sequence WinMain runs. */
#include "toolkit/windows/toolkit_init.h"

#include <stdlib.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/int_map.h"
#include "toolkit/draw/print_setup.h"
#include "toolkit/draw/settings.h"
#include "toolkit/draw/stock.h"
#include "toolkit/draw/string_utils.h"
#include "toolkit/draw/system.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/dialog_prompts.h"
#include "toolkit/windows/gauge_window.h"
#include "toolkit/windows/owner_drawn.h"
#include "toolkit/windows/window_procs.h"

// Brings the toolkit's process-wide state up and takes it down again: the shared handles and
// tables below, the window classes, and the drawing library's own setup. nyInitializeToolkit runs
// first, because windows can be created only from registered classes and controls look themselves
// up in the tables it makes last. nyCleanUpToolkit releases the shared handles, and nyFatalExit
// runs it on the way out of a fatal error. nySettingsFilePath stands apart and only builds a
// string from its arguments.
HINSTANCE nyInstance;
HICON nyFrameIcon;
HFONT nyDefaultControlFont;
nyIntMap *nyWindowHandleTable;
nyIntMap *nyScrollControlTable;
nyTrackingCells nyTracking;

const char kFrameClass[] = "nyFrameClass";
const char kMDIFrameClass[] = "nyMDIFrameClass";
const char kMDIChildFrameClass[] = "nyMDIChildFrameClass";
const char kPanelClass[] = "nyPanelClass";
const char kCanvasClass[] = "nyCanvasClass";

namespace {

const char kFatalTitle[] = "Nyvel Fatal Error";

}  // namespace

void nyCommonInit()
{
  nyInitScratchBuffer();
  nyInitFontNameDirectory();
  nyInitColourDatabase();
  nyInitStockObjects();
  nyInitStandardTypes();
  nyInitPrintSetup();
}

void nyCommonCleanUp()
{
  nyCleanupStockObjects();
  nyReleaseScratchBuffer();
}

// One row of the class table in nyInitializeToolkit; failure is the message shown if registering
// that row fails.
struct ClassSpec {
  const char *name;
  UINT style;
  // Either a real brush or a system colour index plus one, the form Windows expects here; the
  // added one keeps colour index 0 distinct from a null brush.
  HBRUSH background;
  bool frame_icon;
  const char *failure;
};

namespace {

void register_class(HINSTANCE instance, const ClassSpec &spec)
{
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = spec.style;
  wc.lpfnWndProc = nyWindowProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = sizeof(LONG); /* the window's wrapper */
  wc.hInstance = instance;
  wc.hIcon = spec.frame_icon ? nyFrameIcon : nullptr;
  // With no class cursor, Windows does not restore one on each mouse move, so a cursor set by the
  // window code stays.
  wc.hCursor = nullptr;
  wc.hbrBackground = spec.background;
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = spec.name;
  if (!RegisterClassExA(&wc)) nyFatalError(spec.failure, kFatalTitle);
}

}  // namespace

// Copies a system class under a new name. The window procedure and extra bytes come along
// unchanged, so the control behaves like the standard one, but its cursor is left to the program.
void nyRegisterCursorlessClass(HINSTANCE instance, const char *system_name, const char *new_name)
{
  WNDCLASSA wc;
  if (!GetClassInfoA(nullptr, system_name, &wc))
    nyFatalError("Can't get info for cursorless class", kFatalTitle);
  // Name and instance must both be replaced, since the copied record still describes the system's
  // class.
  wc.lpszClassName = new_name;
  wc.hCursor = nullptr;
  wc.hInstance = instance;
  if (!RegisterClassA(&wc)) nyFatalError("Can't register cursorless class", kFatalTitle);
}


void nyInitializeToolkit(HINSTANCE instance)
{
  nyInstance = instance;
  nyInstallDialogPrompts();
  nyCommonInit();
  GC_add_root(nyTracking);

  // Loaded before the classes are registered, because register_class copies this handle into the
  // frame classes.
  nyFrameIcon = LoadIconA(instance, "nySTD_FRAME");
  nyDefaultControlFont =
      CreateFontA(16, 0, 0, 0, 400, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
  register_gdi_object((HGDIOBJ)nyDefaultControlFont);

  const UINT redraw = CS_HREDRAW | CS_VREDRAW;
  // The redraw styles repaint a whole window when its size changes. The canvas also asks for
  // double-click messages and for a private device context, whose settings last between uses.
  const ClassSpec classes[] = {
      {kFrameClass, redraw, (HBRUSH)(COLOR_BTNFACE + 1), true, "Can't register Frame Window class"},
      {kMDIFrameClass, redraw, (HBRUSH)(COLOR_APPWORKSPACE + 1), true,
       "Can't register MDI Frame window class"},
      {kMDIChildFrameClass, redraw, (HBRUSH)(COLOR_BTNFACE + 1), true,
       "Can't register MDI child frame window class"},
      {kPanelClass, redraw, (HBRUSH)GetStockObject(LTGRAY_BRUSH), false,
       "Can't register Panel Window class"},
      {kCanvasClass, redraw | CS_DBLCLKS | CS_OWNDC, (HBRUSH)(COLOR_WINDOW + 1), false,
       "Can't register Canvas class"},
  };
  for (const ClassSpec &spec : classes) register_class(instance, spec);

  static const char *const cursorless[][2] = {
      {"BUTTON", "nyBUTTON"}, {"COMBOBOX", "nyCOMBOBOX"}, {"LISTBOX", "nyLISTBOX"},
      {"EDIT", "nyEDIT"},     {"STATIC", "nySTATIC"},
  };
  for (const auto &pair : cursorless) nyRegisterCursorlessClass(instance, pair[0], pair[1]);
  // Without them bitmap labels and gauges have no window; the rest works.
  quibInit(instance);
  kTkGaugeInit(instance);

  // The variables become collector roots before they are filled, so a collection during the second
  // allocation cannot reclaim the first table.
  GC_add_root(nyWindowHandleTable);
  GC_add_root(nyScrollControlTable);
  nyWindowHandleTable = new nyIntMap;
  nyScrollControlTable = new nyIntMap;
}

// The icon and font handles are nulled once released, so their tests skip them if this runs again.
void nyCleanUpToolkit()
{
  nyCommonCleanUp();
  quibExit();
  if (nyFrameIcon) DestroyIcon(nyFrameIcon);
  nyFrameIcon = nullptr;
  if (nyDefaultControlFont) delete_gdi_object((HGDIOBJ)nyDefaultControlFont);
  nyDefaultControlFont = nullptr;
  nyWindowHandleTable = nullptr;
}

void nyFatalExit()
{
  // The application's exit hook runs while the toolkit's fonts, icon and tables still exist.
  if (nyTheApp) nyTheApp->OnExit();
  nyCleanUpToolkit();
  FatalAppExitA(0, "Exiting");
  // Reached only if FatalAppExitA returns; the process then ends with code 1.
  ExitProcess(1);
}

// The home directory wins when both its parts are given; otherwise the file goes beside the
// program. "C:" and "\Users\me" give "C:\Users\me\tolvin.ini".
char *nySettingsFilePath(const char *home_drive, const char *home_path, const char *exe_path)
{
  static const char kFile[] = "tolvin.ini";
  if (home_drive && home_path) {
    size_t n = strlen(home_drive) + strlen(home_path);
    // sizeof(kFile) already counts the terminator, so the extra byte is for the backslash that may
    // be inserted. The block holds no pointers, so the collector need not scan it.
    char *path = (char *)GC_alloc_ptrfree(n + sizeof(kFile) + 1);
    strcpy(path, home_drive);
    strcat(path, home_path);
    // Testing n first keeps path[n - 1] from reading before the buffer.
    if (n && path[n - 1] != '\\') strcat(path, "\\");
    strcat(path, kFile);
    return path;
  }
  // dir ends up as the length of the directory part including its last backslash: "C:\app\x.exe"
  // gives 7, and a name without a backslash gives 0, leaving the bare file name.
  size_t dir = 0;
  if (exe_path)
    for (size_t i = 1; exe_path[i]; i++)
      if (exe_path[i] == '\\') dir = i + 1;
  char *path = (char *)GC_alloc_ptrfree(dir + sizeof(kFile));
  memcpy(path, exe_path, dir);
  strcpy(path + dir, kFile);
  return path;
}
