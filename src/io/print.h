/* The printer: write and display forms of every value, with graph labels
   for shared and cyclic data and an optional length limit. */
#ifndef IO_PRINT_H
#define IO_PRINT_H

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
char *scheme_print_to_buffer(Scheme_Object *obj, long *len, int write, Scheme_Object *port, long maxl,
                             Scheme_Thread *p, Scheme_Config *config);

/* Compact mode (compiled-code format) is entered for type 74 values; the
   compiled-code unit provides it. Returns its bytes. */
char *scheme_write_compiled(Scheme_Object *code, long *len);

#ifdef __cplusplus
}
#endif

#endif
