// Message boxes of printing and PostScript output: the toolkit's modal
// message box with an OK button, or whatever a hook installed in its place
// does with the text.
#ifndef TOOLKIT_WINDOWS_MESSAGE_HOOK_H
#define TOOLKIT_WINDOWS_MESSAGE_HOOK_H

typedef void (*nyMessageHook)(const char *text, const char *title);

// Null restores the message box; answers the hook it replaces.
nyMessageHook nySetMessageHook(nyMessageHook hook);
void nyShowMessage(const char *text, const char *title);

#endif
