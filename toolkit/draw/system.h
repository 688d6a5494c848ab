/* System services: the fatal-error exit and the "continue?" question, the
   bell, the platform version, small file-system tests and the toolkit's
   shared scratch buffer. */
#ifndef TOOLKIT_DRAW_SYSTEM_H
#define TOOLKIT_DRAW_SYSTEM_H

#include <stddef.h>

/* Size of the shared scratch buffer. Window-text reads and dropped-file
   names ask for at most kScratchRead bytes of it. */
const size_t kScratchSize = 1500;
const size_t kScratchRead = 1000;

/* Makes the scratch buffer (once; registers its root). */
void nyInitScratchBuffer();
void nyReleaseScratchBuffer();
/* The buffer, kScratchSize bytes; shared and not reentrant: copy what you
   keep out of it. Null before nyInitScratchBuffer. */
char *nyScratchBuffer();

/* Ends the process with the platform's fatal-application exit and the
   text "TITLE: MESSAGE" (cut to the scratch buffer's size). */
[[noreturn]] void nyFatalError(const char *message, const char *title);
/* Asks "MESSAGE\nContinue?" under the caption with Yes and No; Yes
   returns, No ends the application through nyFatalExit. */
void nyAskContinue(const char *message, const char *caption);
/* Ends the application: its OnExit, the toolkit's clean-up, then the
   fatal-application exit with "Exiting". */
[[noreturn]] void nyFatalExit();

/* The toolkit's debug-trace hook; does nothing. */
void nyDebugMsg(const char *format, ...);
void nyBell();
/* Major and minor version into the non-null out-parameters; 11 when the
   platform calls itself Win32s, else 10. */
int nyGetOsVersion(int *major, int *minor);

/* Each answers 1 for success or yes, else 0. */
int nyRemoveFile(const char *path);
int nyMakeDirectory(const char *path);
int nyRemoveDirectory(const char *path);
int nyFileExists(const char *path);
int nyDirectoryExists(const char *path);
/* Creates a unique empty file in the temporary directory; its name goes
   into buffer (MAX_PATH bytes) and is returned, or, with no buffer, a
   fresh copy. Null when no file could be made. */
char *nyGetTempFileName(const char *prefix, char *buffer);

#endif
