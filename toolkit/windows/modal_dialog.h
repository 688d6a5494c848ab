// The modal common-dialog runner: a blocking platform dialog (open, save,
// print, colour, font) runs on a helper OS thread while the interpreter's
// thread keeps handling events, so other eventspaces and Scheme threads go
// on.
#ifndef TOOLKIT_WINDOWS_MODAL_DIALOG_H
#define TOOLKIT_WINDOWS_MODAL_DIALOG_H

#include <windows.h>

// The platform call: (dialog data record, owner) -> non-zero when confirmed.
typedef int (*nyDialogFunction)(void *data, HWND owner);

// Shared by the runner and its helper thread; collector memory, alive for
// the runner's call. `done` is 0 until the helper has stored `result`; it
// is written and read with interlocked operations only.
struct nyModalDialogCall {
  nyDialogFunction dialog_function;
  void *data;
  volatile LONG result;
  volatile LONG done;
  HWND owner;
  HANDLE ready;  // released once the helper has its message queue
  HANDLE go;     // released once the input queues are attached
};

int nyRunModalDialog(nyDialogFunction function, void *data);
DWORD WINAPI nyModalDialogThread(void *call);
int nyModalDialogDone(void *call);

// The two dialog functions of the file selector (data: an OPENFILENAME).
int nyOpenFileDialogProc(void *record, HWND owner);
int nySaveFileDialogProc(void *record, HWND owner);

#endif
