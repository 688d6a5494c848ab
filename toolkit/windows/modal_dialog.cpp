// The modal common-dialog runner and its helper thread.
#include "toolkit/windows/modal_dialog.h"

#include <commdlg.h>

#include "core/os_thread.h"
#include "core/thread.h"
#include "gc.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/list.h"
#include "toolkit/runtime_services.h"
#include "toolkit/windows/application.h"
#include "toolkit/windows/window.h"

namespace {

// The foreground window when a frame or dialog box of the current
// eventspace owns it, else null.
HWND dialog_owner() {
  // Handles of windows the toolkit does not know give null, as do windows of other eventspaces, so
  // a dialog never takes a foreign window as its owner.
  HWND foreground = GetForegroundWindow();
  nyWindowBase *window = foreground ? nyFindWindowOfHandle(foreground) : nullptr;
  if (!window || (window->type_number != nyTYPE_FRAME && window->type_number != nyTYPE_DIALOG_BOX)) return nullptr;
  if (eventspace_of(window) != get_current_eventspace()) return nullptr;
  return foreground;
}

}  // namespace

DWORD WINAPI nyModalDialogThread(void *p) {
  nyModalDialogCall *call = static_cast<nyModalDialogCall *>(p);
  MSG message;
  // Peeking makes Windows create this thread's message queue, which AttachThreadInput needs. Only
  // then is ready released, and the dialog waits for go so that it opens with the input already
  // attached.
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
  ReleaseSemaphore(call->ready, 1, nullptr);
  WaitForSingleObject(call->go, INFINITE);
  LONG result = call->dialog_function(call->data, call->owner);
  // The result is stored before done, so whoever sees done as 1 can read a finished result.
  InterlockedExchange(&call->result, result);
  InterlockedExchange(&call->done, 1);
  return 0;
}

int nyModalDialogDone(void *p) {
  // Comparing and exchanging 0 with 0 changes nothing and serves as an atomic read.
  return InterlockedCompareExchange(&static_cast<nyModalDialogCall *>(p)->done, 0, 0) != 0;
}

int nyRunModalDialog(nyDialogFunction function, void *data) {
  nyModalDialogCall *call = static_cast<nyModalDialogCall *>(GC_alloc(sizeof(nyModalDialogCall)));
  call->dialog_function = function;
  call->data = data;
  call->done = 0;
  // Both semaphores start at 0, so each wait blocks until the other thread releases it.
  call->ready = CreateSemaphoreA(nullptr, 0, 1, nullptr);
  call->go = CreateSemaphoreA(nullptr, 0, 1, nullptr);
  call->owner = dialog_owner();

  // The windows of this eventspace are disabled for the length of the call.
  nyList *disabled = new nyList();
  if (nyChildList *top_levels = get_top_level_window_list(nullptr)) {
    int position = 0;
    for (nyChildNode *node; (node = top_levels->Next(&position));) {
      nyWindow *window = static_cast<nyWindow *>(node->Data());
      // The owner is skipped because the platform dialog disables its own owner. Hidden windows
      // are left alone too, and only windows put in the list are enabled again afterwards.
      if (!node->IsShown() || window->GetHWND() == call->owner) continue;
      disabled->Append(window);
      window->InternalEnable(0, 0);
    }
  }

  int answer;
  DWORD thread_id;
  HANDLE thread =
      call->ready && call->go ? CreateThread(nullptr, 0, nyModalDialogThread, call, 0, &thread_id) : nullptr;
  if (thread) {
    Scheme_Os_Thread_Node *registration = scheme_register_os_thread(thread);
    WaitForSingleObject(call->ready, INFINITE);
    AttachThreadInput(thread_id, GetCurrentThreadId(), TRUE);
    ReleaseSemaphore(call->go, 1, nullptr);
    // Events are handled here until the helper sets done. A plain wait would freeze the other
    // eventspaces.
    yield_until(nyModalDialogDone, call);
    // done is set just before the helper returns, so this waits for its real end before the thread
    // is unregistered and its handle closed.
    WaitForSingleObject(thread, INFINITE);
    scheme_unregister_os_thread(registration);
    CloseHandle(thread);
    answer = (int)InterlockedCompareExchange(&call->result, 0, 0);
  } else {
    // Without the semaphores or the thread the dialog still appears, but it runs on this thread
    // and blocks it until closed.
    answer = function(data, call->owner);
  }

  for (nyNode *node = disabled->First(); node; node = node->Next())
    static_cast<nyWindow *>(node->Data())->InternalEnable(1, 0);
  disabled->Clear();
  delete disabled;
  if (call->ready) CloseHandle(call->ready);
  if (call->go) CloseHandle(call->go);
  return answer;
}

int nyOpenFileDialogProc(void *record, HWND owner) {
  OPENFILENAMEA *dialog = static_cast<OPENFILENAMEA *>(record);
  // An owner already set in the record wins over the one found by the runner. The save dialog
  // follows the same rule.
  if (!dialog->hwndOwner) dialog->hwndOwner = owner;
  return GetOpenFileNameA(dialog);
}

int nySaveFileDialogProc(void *record, HWND owner) {
  OPENFILENAMEA *dialog = static_cast<OPENFILENAMEA *>(record);
  if (!dialog->hwndOwner) dialog->hwndOwner = owner;
  return GetSaveFileNameA(dialog);
}
