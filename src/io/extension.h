/* Dynamic extensions and the memory image.

   An extension is a DLL that exports "scheme_initialize_internal",
   "scheme_initialize" and "scheme_reload" and reaches the runtime only
   through the entry table (io/extension_api.h is its side of the table). */
#ifndef IO_EXTENSION_H
#define IO_EXTENSION_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SCHEME_EXTENSION_TABLE_SIZE 314

/* The entry table (SCHEME_EXTENSION_TABLE_SIZE slots), made by
   scheme_init_dynamic_extension; null before. */
void **scheme_get_extension_table(void);

/* Applies `load-extension` to a string of the path; its result. */
Scheme_Object *scheme_load_extension(const char *filename);

/* The main-function hook: the program's main function, which
   scheme_image_main runs (the GUI runtime stores its start-up here). */
typedef int (*Scheme_Main_Function)(int argc, char **argv);

void scheme_init_dynamic_extension(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
