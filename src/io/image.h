/* Memory images: the main-function hook, the reason that forbids an image, and
   the image primitives, which check their arguments and then report that
   images are not supported. */
#ifndef IO_IMAGE_H
#define IO_IMAGE_H

#include "scheme_value.h"
#include "io/extension.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_image(Scheme_Env *env);

extern Scheme_Main_Function scheme_main_function_hook;

int scheme_image_main(int argc, char **argv);

/* Keeps the first reason given for forbidding a memory image; null is
   ignored. The recorded reason, "" while there is none. */
void scheme_disallow_image_save(const char *reason);

const char *scheme_image_save_disallowed_reason(void);

#ifdef __cplusplus
}
#endif

#endif
