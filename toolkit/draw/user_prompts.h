// The questions drawing puts to the user: a message, the printer to print
// on, the file to write PostScript to. The windows layer installs its
// dialogs when the toolkit starts; until then a message goes to a plain
// message box and the other questions answer null, as a refusal does.
#ifndef TOOLKIT_DRAW_USER_PROMPTS_H
#define TOOLKIT_DRAW_USER_PROMPTS_H

#include <windows.h>

struct nyUserPrompts {
  void (*show_message)(const char *text, const char *title);
  // A printer context of the user's choice, or null when cancelled.
  HDC (*choose_printer)(HWND parent);
  // A new path of a file to save as the named type, or null when cancelled.
  char *(*choose_save_file)(const char *type_name, const char *extension);
};

// The table must outlive its use; null restores the plain answers.
void nyInstallUserPrompts(const nyUserPrompts *prompts);
const nyUserPrompts &nyPrompts();

#endif
