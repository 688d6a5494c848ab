/* Reading a module's name whatever its length (io/system.cpp). */
#ifndef IO_MODULE_NAME_H
#define IO_MODULE_NAME_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The name `get` answers for the executable, as GetModuleFileNameA does
   (a name that does not fit comes cut, with the buffer's size as its
   length), in pointer-free collected memory; null when it answers 0. */
char *scheme_read_module_name(DWORD(WINAPI *get)(HMODULE, LPSTR, DWORD));

#ifdef __cplusplus
}
#endif

#endif
