/* The printer: write and display forms of every value, with graph labels
   for shared and cyclic data and an optional length limit. */
#ifndef IO_PRINT_H
#define IO_PRINT_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_write_limited(Scheme_Object *obj, Scheme_Object *port, long maxl);
void scheme_display_limited(Scheme_Object *obj, Scheme_Object *port, long maxl);
char *scheme_write_to_string_limited(Scheme_Object *obj, long *len, long maxl);
char *scheme_display_to_string_limited(Scheme_Object *obj, long *len, long maxl);
/* Straight to the port, without its handlers. */
void scheme_internal_write(Scheme_Object *obj, Scheme_Object *port, Scheme_Config *config);
void scheme_internal_display(Scheme_Object *obj, Scheme_Object *port, Scheme_Config *config);
void scheme_debug_print(Scheme_Object *obj);
char *scheme_print_to_buffer(Scheme_Object *obj, long *len, int write, Scheme_Object *port, long maxl, Scheme_Thread *p,
                             Scheme_Config *config);

void scheme_init_print(Scheme_Env *env);

void scheme_write(Scheme_Object *obj, Scheme_Object *port);

void scheme_display(Scheme_Object *obj, Scheme_Object *port);

char *scheme_write_to_string(Scheme_Object *obj, long *len);

char *scheme_display_to_string(Scheme_Object *obj, long *len);

/* maxl 0: no limit; otherwise the text is cut to maxl characters. */
char *scheme_write_to_string_w_max(Scheme_Object *obj, long *len, long maxl);

#ifdef __cplusplus
}
#endif

#endif
