// The dialogs that answer drawing's questions to the user.
#include "toolkit/windows/dialog_prompts.h"

#include <commdlg.h>
#include <string.h>

#include "gc.h"
#include "toolkit/draw/user_prompts.h"
#include "toolkit/windows/file_selector.h"
#include "toolkit/windows/message_hook.h"
#include "toolkit/windows/modal_dialog.h"

namespace {

// The record lives in collector memory for the length of the runner's call.
HDC chosen_printer_dc(HWND parent) {
  PRINTDLGA &dialog = *static_cast<PRINTDLGA *>(GC_alloc(sizeof(PRINTDLGA)));
  memset(&dialog, 0, sizeof dialog);
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = parent;
  dialog.Flags = PD_HIDEPRINTTOFILE | PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION;
  dialog.nCopies = 1;
  // Zero covers both a cancelled dialog and a failed one; no device context results.
  if (!nyRunModalDialog(nyPrintDialogProc, &dialog)) return nullptr;
  // PrintDlgA hands these two global memory blocks to its caller, which must free them. The device
  // context does not depend on them and passes to the caller of this function.
  if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
  return dialog.hDC;
}

char *chosen_save_file(const char *type_name, const char *extension) {
  return nySaveFileSelector(type_name, extension, nullptr);
}

// Filled by position: the order must match the members of nyUserPrompts.
const nyUserPrompts dialog_prompts = {nyShowMessage, chosen_printer_dc, chosen_save_file};

}  // namespace

void nyInstallDialogPrompts() { nyInstallUserPrompts(&dialog_prompts); }

int nyPrintDialogProc(void *record, HWND owner) {
  PRINTDLGA *dialog = static_cast<PRINTDLGA *>(record);
  // An owner already set, such as the parent from chosen_printer_dc, is kept.
  if (!dialog->hwndOwner) dialog->hwndOwner = owner;
  return PrintDlgA(dialog);
}
