/* System services over the Win32 API and the runtime library. */
#include "toolkit/draw/system.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "gc.h"
#include "toolkit/draw/string_utils.h"

static char *scratch;

void nyInitScratchBuffer()
{
  if (scratch) return;
  GC_add_root(scratch);
  scratch = (char *)GC_alloc_ptrfree(kScratchSize);
  scratch[0] = 0;
}

void nyReleaseScratchBuffer() { scratch = nullptr; }

char *nyScratchBuffer() { return scratch; }

/* The texts below are made in a buffer of their own, as long as the
   scratch buffer: a message that itself lies in the scratch buffer stays
   intact, and nothing is left in shared storage. */
static const char kQuestion[] = "\nContinue?";

void nyFatalError(const char *message, const char *title)
{
  char text[kScratchSize];
  snprintf(text, sizeof text, "%s: %s", title ? title : "", message ? message : "");
  FatalAppExitA(0, text);
  ExitProcess(1);
}

/* The question keeps its last line whatever the message's length. */
void nyAskContinue(const char *message, const char *caption)
{
  char text[kScratchSize];
  snprintf(text, sizeof text, "%.*s%s", (int)(sizeof text - sizeof kQuestion), message ? message : "",
           kQuestion);
  if (MessageBoxA(nullptr, text, caption, MB_ICONERROR | MB_YESNO) == IDNO) nyFatalExit();
}

void nyDebugMsg(const char *, ...) {}

void nyBell() { MessageBeep(MB_OK); }

int nyGetOsVersion(int *major, int *minor)
{
  DWORD version = GetVersion();
  int hi = (int)(version & 0xFF), lo = (int)((version >> 8) & 0xFF);
  if (major) *major = hi;
  if (minor) *minor = lo;
  return ((version & 0x80000000) && hi < 4) ? 11 : 10;
}

int nyRemoveFile(const char *path) { return path && remove(path) == 0; }

int nyMakeDirectory(const char *path) { return path && mkdir(path) == 0; }

int nyRemoveDirectory(const char *path) { return path && RemoveDirectoryA(path) != 0; }

int nyFileExists(const char *path)
{
  struct stat st;
  return path && stat(path, &st) == 0;
}

int nyDirectoryExists(const char *path)
{
  if (!path) return 0;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(path, &found);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

char *nyGetTempFileName(const char *prefix, char *buffer)
{
  char dir[MAX_PATH + 1], name[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof(dir), dir);
  if (n == 0 || n > MAX_PATH) return nullptr;
  if (!GetTempFileNameA(dir, prefix ? prefix : "", 0, name)) return nullptr;
  if (!buffer) return nyCopyString(name);
  strcpy(buffer, name);
  return buffer;
}
