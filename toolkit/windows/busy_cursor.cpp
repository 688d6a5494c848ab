/* The busy-cursor count and the cursor shown for it. */
#include "toolkit/windows/busy_cursor.h"

#include "toolkit/draw/cursor.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/input.h"
#include "toolkit/windows/window_procs.h"

// Nested begin and end calls move one shared count, and the window's own cursor returns only when
// the outermost pair closes.
void nyBeginBusyCursor(nyCursor *cursor) {
  set_busy_count(get_busy_count() + 1);
  if (cursor && cursor->GetHCURSOR()) SetCursor(cursor->GetHCURSOR());
}

void nyEndBusyCursor() {
  int count = get_busy_count();
  if (count <= 0) return;
  set_busy_count(count - 1);
  // count is the value before the decrement.
  if (count == 1) nyUpdateCursor();
}

int nyIsBusy() { return get_busy_count() > 0 ? 1 : 0; }
