/* The format directive engine behind format, printf and fprintf (and the
   native scheme_format and scheme_printf), with those primitives. */
#ifndef IO_FORMAT_H
#define IO_FORMAT_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_format(Scheme_Env *env);

/* The directive engine: format text (flen -1: up to the NUL) written to
   port; argv[fpos] is the format string, arguments start at argv[offset];
   errors are named procname. */
void scheme_do_format(const char *procname, Scheme_Object *port, const char *format, long flen, int fpos, int offset,
                      int argc, Scheme_Object **argv);

char *scheme_format(const char *format, long flen, int argc, Scheme_Object **argv, long *rlen);

void scheme_printf(const char *format, long flen, int argc, Scheme_Object **argv);

#ifdef __cplusplus
}
#endif

#endif
