/* Raising a text as a Scheme exn:misc error from native editor code.
   Used where the engine's contract is to raise rather than report (the
   keymaps); the call does not return. */
#ifndef EDITOR_RAISE_ERROR_H
#define EDITOR_RAISE_ERROR_H

void raise_error_text(const char *text) __attribute__((noreturn));

#endif
