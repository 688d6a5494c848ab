/* The process's identity and environment: version, banner, getenv, putenv,
   system-type and system-library-subpath. */
#ifndef IO_SYSTEM_H
#define IO_SYSTEM_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_system(Scheme_Env *env);

const char *scheme_version(void);

const char *scheme_banner(void);

void scheme_set_banner(const char *s);

const char *scheme_system_library_subpath(void);

#ifdef __cplusplus
}
#endif

#endif
