/* raise_error_text: the text becomes the message of an exn:misc error,
   raised through the interpreter's escape points. */
#include "editor/raise_error.h"

#include "scheme.h"

void raise_error_text(const char *text) { scheme_raise_error("%s", text); }
