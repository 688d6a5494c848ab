/* The helper thread that presses a dialog box's button. */
#include "runtime/tests/dialog_presser.h"

#include <string.h>

namespace {

// Called for each top-level window; stores the first visible one of this process with the system's
// dialog class in the HWND behind data, and FALSE then ends the enumeration.
BOOL CALLBACK find_dialog(HWND w, LPARAM data) {
  DWORD pid;
  GetWindowThreadProcessId(w, &pid);
  char cls[16];
  if (pid != GetCurrentProcessId() || !IsWindowVisible(w) || !GetClassNameA(w, cls, sizeof cls) ||
      strcmp(cls, "#32770"))
    return TRUE;
  *(HWND *)data = w;
  return FALSE;
}

}  // namespace

DialogPresser::DialogPresser(int button) : button_(button) {
  helper_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
}

DWORD WINAPI DialogPresser::Run(void *data) {
  DialogPresser *self = (DialogPresser *)data;
  // The unsigned difference stays right even when the tick count wraps.
  for (DWORD start = GetTickCount(); GetTickCount() - start < 20000; Sleep(20)) {
    EnumWindows(find_dialog, (LPARAM)&self->found_);
    if (self->found_) {
      // Posted rather than sent, so the helper does not wait for the dialog's handling.
      PostMessageA(self->found_, WM_COMMAND, MAKEWPARAM(self->button_, BN_CLICKED),
                   (LPARAM)GetDlgItem(self->found_, self->button_));
      return 0;
    }
  }
  return 1;
}

// Call once, since it closes the handle; the wait outlasts the 20-second search.
bool DialogPresser::Pressed() {
  WaitForSingleObject(helper_, 30000);
  CloseHandle(helper_);
  return found_ != nullptr;
}
