/* The Win32 entry point's work, kept out of the toolkit library (object
   library toolkit_entry): only programs that start in WinMain link it. */
#ifndef TOOLKIT_WINDOWS_WIN_MAIN_H
#define TOOLKIT_WINDOWS_WIN_MAIN_H

#include <windows.h>

/* The whole of WinMain: collector mode, toolkit, application object,
   arguments, class name and settings path, then the runtime's main
   function, whose result it answers. */
int nyToolkitMain(HINSTANCE instance, const char *command_line, int show_command);

#endif
