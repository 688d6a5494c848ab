/* The few places where the runtime asks the toolkit about its windows: the
   eventspace of a native window, shown top-level windows, pending mouse
   leaves and the pre-translation of messages. */
#ifndef RUNTIME_TOOLKIT_BRIDGE_H
#define RUNTIME_TOOLKIT_BRIDGE_H

#include <windows.h>

struct Eventspace;
class nyWindowBase;

/* Asks the toolkit to queue leave events; 1 when it queued some. */
int check_pending_leave(void);
/* The eventspace stored in a frame or dialog box, or null. */
Eventspace *stored_eventspace(nyWindowBase *window);

#endif
