/* What the families share outside their templates. */
#include "bindings/family.h"

#include <stdlib.h>
#include <string.h>

namespace binding {

/* Where texts live as long as the process: the C heap, never freed. */
const char *join_text(const char *a, const char *b, const char *c, const char *d, const char *e) {
  size_t n = strlen(a) + strlen(b) + strlen(c) + strlen(d) + strlen(e) + 1;
  char *s = (char *)malloc(n);
  strcpy(s, a);
  strcat(s, b);
  strcat(s, c);
  strcat(s, d);
  strcat(s, e);
  return s;
}

}  // namespace binding
