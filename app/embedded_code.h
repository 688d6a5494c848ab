/* Checks of the offsets given to "-k" before its loader is queued: both
   must be decimal byte offsets, the start no later than the end, and the
   end within the executable's file. */
#ifndef APP_EMBEDDED_CODE_H
#define APP_EMBEDDED_CODE_H

#include <stddef.h>

/* Answers nullptr when start and end are good offsets into a file of
   file_size bytes, else the reason in words ("the ending offset is before
   the starting offset"), written into buf when it names a number. */
const char *check_embedded_code_offsets(const char *start, const char *end, unsigned long long file_size, char *buf,
                                        size_t room);

/* The size of the running program's own file; 0 when it cannot be read. */
unsigned long long executable_file_size(void);

#endif
