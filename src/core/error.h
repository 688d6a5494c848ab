/* Error reporting: message composition shared with the exception layer. */
#ifndef CORE_ERROR_H
#define CORE_ERROR_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Formats into the current message buffer and hands that buffer to the
   caller (a fresh one becomes current), so the text is never overwritten. */
char *scheme_prepare_message(long *len, const char *fmt, va_list args);
/* The current thread's error handlers and value printer, at start-up and
   at a fresh start. */
void scheme_init_error_config(void);

void scheme_init_error(Scheme_Env *env);

void scheme_raise_error(const char *fmt, ...) __attribute__((noreturn));

void scheme_raise_wrong_count(const char *name, int minc, int maxc, int argc, Scheme_Object **argv)
    __attribute__((noreturn));

void scheme_raise_case_lambda_wrong_count(const char *name, int argc, Scheme_Object **argv, int count, ...)
    __attribute__((noreturn));

void scheme_raise_wrong_type(const char *name, const char *expected, int which, int argc, Scheme_Object **argv)
    __attribute__((noreturn));

void scheme_raise_arg_mismatch(const char *name, const char *msg, Scheme_Object *o) __attribute__((noreturn));

void scheme_raise_bad_syntax(const char *name, Scheme_Object *form, Scheme_Object *detail, const char *fmt, ...)
    __attribute__((noreturn));

void scheme_raise_wrong_rator(Scheme_Object *rator, int argc, Scheme_Object **argv) __attribute__((noreturn));

void scheme_raise_wrong_values(const char *context, int expected, int got, Scheme_Object **argv, const char *fmt, ...)
    __attribute__((noreturn));

void scheme_raise_out_of_memory(const char *where, const char *fmt, ...) __attribute__((noreturn));

void scheme_raise_undefined(Scheme_Object *symbol) __attribute__((noreturn));

void scheme_warning(const char *fmt, ...);

long scheme_vsprintf(char *s, long maxlen, const char *fmt, va_list args);

long scheme_sprintf(char *s, long maxlen, const char *fmt, ...);

char *scheme_value_to_error_string(Scheme_Object *v, int divisor, long *len);

char *scheme_make_arity_error_message(Scheme_Object *proc, int argc, Scheme_Object **argv, long *len);

char *scheme_make_args_string(const char *s, int which, int argc, Scheme_Object **argv, long *len);

long scheme_get_error_print_width(void);

void scheme_reset_error_buffer(void);

void console_message(const char *s1, const char *s2);

void scheme_console_print(const char *fmt, ...);

/* Console hooks (the GUI runtime fills them before start-up). */
extern void (*scheme_console_printf)(const char *fmt, va_list args);
extern void (*scheme_console_output)(const char *s, long len);

#ifdef __cplusplus
}
#endif

#endif
