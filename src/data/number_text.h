/* Number text: the number parser shared by the reader and string->number, and
   the printer's number-to-string. */
#ifndef DATA_NUMBER_TEXT_H
#define DATA_NUMBER_TEXT_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

void scheme_init_numstr(Scheme_Env *env);

/* Number text (reader, printer, string->number, number->string). complain: the
   port for read errors, or NULL for silence (#f on bad text). */
Scheme_Object *scheme_read_number(const char *str, long len, int is_float, int is_not_float, int decimal_means_float,
                                  int radix, int radix_set, Scheme_Object *complain, int *div_by_zero, int test_only);

char *scheme_number_to_string(int radix, Scheme_Object *obj);

char *scheme_double_to_string(double d);

Scheme_Object *scheme_read_special_double(const char *str, int delta);

#ifdef __cplusplus
}
#endif

#endif
