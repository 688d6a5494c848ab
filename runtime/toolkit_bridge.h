/* The few places where the runtime asks the toolkit about its windows: the
   eventspace a frame or dialog box stores, the eventspace of a native
   window, shown top-level windows and pending mouse leaves. */
#ifndef RUNTIME_TOOLKIT_BRIDGE_H
#define RUNTIME_TOOLKIT_BRIDGE_H

#include <windows.h>

struct Eventspace;
class nyWindowBase;

/* Asks the toolkit to queue leave events; 1 when it queued some. */
int check_pending_leave(void);
/* The eventspace stored in a frame or dialog box, or null. */
Eventspace *stored_eventspace(nyWindowBase *window);
/* The eventspace of a native window's top-level frame or dialog, or null. */
Eventspace *eventspace_of_native_window(HWND window);
/* Whether a window of its top-level list is shown. */
int has_shown_top_level_window(Eventspace *es);

#endif
