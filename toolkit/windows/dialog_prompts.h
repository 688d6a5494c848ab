// The windows layer's answers to the questions drawing puts to the user:
// the message hook's message box, the print dialog and the save-file
// selector, installed when the toolkit starts.
#ifndef TOOLKIT_WINDOWS_DIALOG_PROMPTS_H
#define TOOLKIT_WINDOWS_DIALOG_PROMPTS_H

#include <windows.h>

void nyInstallDialogPrompts();

// The modal dialog runner's function for the print dialog (data: a
// PRINTDLG record, its owner filled in when it has none).
int nyPrintDialogProc(void *record, HWND owner);

#endif
