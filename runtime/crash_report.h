/* The crash report: a fault that nothing handles writes what it was, where
   it happened, the registers and the return addresses found on the stack
   (each with its module and offset) to the error handle, then ends the
   process with the fault's code. No allocation and no buffered output: the
   report is made from fixed buffers with plain writes, since the process
   may be in any state. */
#ifndef RUNTIME_CRASH_REPORT_H
#define RUNTIME_CRASH_REPORT_H

#include <windows.h>

/* Installs the report as the process's unhandled-exception filter. */
void install_crash_report(void);

/* Writes the report of the exception to the error handle. */
void write_crash_report(EXCEPTION_POINTERS *info);

#endif
