/* The process's identity and environment: version, banner, the
   executable's name, getenv, putenv, system-type and
   system-library-subpath. */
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

/* The executable's full path, whatever its length, in pointer-free
   collected memory; null when the system does not tell it. */
char *scheme_module_file_name(void);
wchar_t *scheme_module_file_name_w(void);

#ifdef __cplusplus
}
#endif

#endif
