/* Error reporting: message composition shared with the exception layer. */
#ifndef CORE_ERROR_H
#define CORE_ERROR_H

#ifdef __cplusplus
extern "C" {
#endif

/* Formats into the current message buffer and hands that buffer to the
   caller (a fresh one becomes current), so the text is never overwritten. */
char *scheme_prepare_message(long *len, const char *fmt, va_list args);
/* The shared default-error-value->string-handler primitive (made by
   scheme_init_error at start-up), for the initial parameterization. */
Scheme_Object *scheme_get_default_error_value_to_string_handler(void);
/* The current thread's error handlers and value printer, at start-up and
   at a fresh start. */
void scheme_init_error_config(void);

#ifdef __cplusplus
}
#endif

#endif
