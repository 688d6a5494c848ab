// The installed questions to the user, and the plain answers before any.
#include "toolkit/draw/user_prompts.h"

namespace {

void plain_message(const char *text, const char *title) { MessageBoxA(nullptr, text, title, MB_OK); }
HDC no_printer(HWND) { return nullptr; }
char *no_file(const char *, const char *) { return nullptr; }

const nyUserPrompts plain_prompts = {plain_message, no_printer, no_file};
const nyUserPrompts *installed = &plain_prompts;  // constant tables, never collected

}  // namespace

void nyInstallUserPrompts(const nyUserPrompts *prompts) { installed = prompts ? prompts : &plain_prompts; }

const nyUserPrompts &nyPrompts() { return *installed; }
