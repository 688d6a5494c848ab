/* The format directive engine behind format, printf and fprintf (and the
   native scheme_format and scheme_printf), with those primitives. */
#include <ctype.h>
#include <string.h>

#include "scheme_value.h"
#include "io/format.h"
#include "core/error.h"
#include "core/exception.h"
#include "core/parameter.h"
#include "core/primitive_table.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/complex.h"
#include "data/number_text.h"
#include "data/string.h"
#include "io/port.h"
#include "io/port_primitives.h"

namespace {

// Turns a format string with ~ directives and a run of arguments into port output.
// scheme_do_format scans the string twice: the first scan counts the arguments the directives take
// and notes the first one of a wrong type, the second writes literal text and converted arguments
// to the port. The entry points differ in which port they supply and in fpos and offset, which
// tell the engine where the format string and the first argument stand in argv. The two native
// entry points receive the format as plain characters, so they build an argv of that shape first.
const char *err_text(Scheme_Object *v, long *len) { return scheme_value_to_error_string(v, 1, len); }

bool format_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Decides what ~b, ~o and ~x accept. A complex number is judged by its real part alone, and a
// plain double falls through to false.
bool exact_number(Scheme_Object *v) {
  if (SCHEME_INTP(v) || SCHEME_BIGNUMP(v) || SCHEME_RATIONALP(v)) return true;
  if (SCHEME_HAS_TYPE(v, scheme_complex_type)) return !SCHEME_DBLP(scheme_complex_real_part(v));
  return false;
}

}  // namespace

// Both scans must step through the string alike: the second takes arguments with used++ and no
// bounds check, relying on the first to have matched the count. Errors have a fixed order: a bad
// tag raises at once, then come a trailing ~, a wrong count and last a wrong argument type.
extern "C" void scheme_do_format(const char *procname, Scheme_Object *port, const char *format, long flen, int fpos,
                                 int offset, int argc, Scheme_Object **argv) {
  if (flen < 0) flen = (long)strlen(format);

  /* Validation: no output unless everything fits. */
  int needed = 0, bad = -1;
  const char *bad_type = nullptr;
  long i;
  // Stopping one short of the end keeps the tag read after i++ inside the text.
  for (i = 0; i < flen - 1; i++) {
    if (format[i] != '~') continue;
    i++;
    int c = format[i];
    if (format_space(c)) continue;
    switch (tolower(c)) {
      case '~':
      case '%':
      case 'n': break;
      case 'c':
        // offset + needed is the index of the argument this directive would take. The argc test
        // avoids reading past argv when there are too many directives; the count check below
        // reports that case. Testing bad < 0 keeps the first mismatch.
        if (bad < 0 && offset + needed < argc && !SCHEME_CHARP(argv[offset + needed])) {
          bad = offset + needed;
          bad_type = "character";
        }
        needed++;
        break;
      case 'b':
      case 'o':
      case 'x':
        if (bad < 0 && offset + needed < argc && !exact_number(argv[offset + needed])) {
          bad = offset + needed;
          bad_type = "exact-number";
        }
        needed++;
        break;
      case 'a':
      case 's':
      case 'v':
      case 'e': needed++; break;
      default: {
        char buf[64];
        scheme_sprintf(buf, sizeof(buf), "pattern-string (tag ~%c not allowed)", c);
        scheme_raise_wrong_type(procname, buf, fpos, argc, argv);
      }
    }
  }
  // i tells a lone final ~ from one used up as a tag. For "a~" the loop ends with i = 1 = flen - 1
  // and this raises; for "~~" the tag step carries i to 2, so it does not. With an empty string i
  // is 0 and flen - 1 is -1, so format is not read.
  if (i == flen - 1 && format[flen - 1] == '~')
    scheme_raise_wrong_type(procname, "pattern-string (cannot end in ~)", fpos, argc, argv);

  // For fprintf with a port, "~a ~a" and one value, argc is 3 and offset 2, so given is 1 against
  // needed 2.
  int given = argc - offset;
  if (needed != given) {
    long alen = 0;
    const char *args = scheme_make_args_string("", -1, argc, argv, &alen);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, argv[fpos], "%s: format string requires %d arguments, given %d%t",
                     procname, needed, given, args, alen);
  }
  if (bad >= 0) {
    long vlen, alen = 0;
    const char *vt = err_text(argv[bad], &vlen);
    const char *args = scheme_make_args_string("other ", bad, argc, argv, &alen);
    scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, argv[bad],
                     "%s: format string requires argument of type <%s>, given %t%t", procname, bad_type, vt, vlen, args,
                     alen);
  }

  /* Output. */
  int used = offset;
  // First literal character not yet written; text between directives goes out as one piece rather
  // than character by character.
  long start = 0;
  for (i = 0; i < flen; i++) {
    if (format[i] != '~' || i == flen - 1) continue;
    if (i > start) scheme_write_port_string(format, start, i - start, port);
    i++;
    int c = format[i];
    if (format_space(c)) {
      /* Skip to and over the first line break, then spaces up to the next. */
      long j = i;
      while (j < flen && format_space(format[j]) && format[j] != '\n' && format[j] != '\r') j++;
      // A CR LF pair counts as one line break. A second line break is not skipped, so a blank line
      // after the directive still shows in the output.
      if (j < flen && (format[j] == '\n' || format[j] == '\r')) {
        if (format[j] == '\r' && j + 1 < flen && format[j + 1] == '\n')
          j += 2;
        else
          j++;
        while (j < flen && format_space(format[j]) && format[j] != '\n' && format[j] != '\r') j++;
      }
      // The loop's own i++ then lands on j. In "a~", newline, two spaces, "b", the tag is at 2 and
      // j ends at 5, so "b" follows "a" directly.
      start = j;
      i = j - 1;
      SCHEME_USE_FUEL(1);
      continue;
    }
    Scheme_Object *a[2];
    switch (tolower(c)) {
      case '~': scheme_write_port_string("~", 0, 1, port); break;
      case '%':
      case 'n': scheme_write_port_string("\n", 0, 1, port); break;
      // ~c can share the display branch because validation has already insisted on a character.
      case 'a':
      case 'c':
        a[0] = argv[used++];
        a[1] = port;
        scheme_port_display(2, a);
        break;
      case 's':
        a[0] = argv[used++];
        a[1] = port;
        scheme_port_write(2, a);
        break;
      case 'v':
        a[0] = argv[used++];
        a[1] = port;
        scheme_port_print(2, a);
        break;
      case 'e': {
        long len;
        const char *t = scheme_value_to_error_string(argv[used++], 1, &len);
        scheme_write_port_string(t, 0, len, port);
        break;
      }
      case 'b':
      case 'o':
      case 'x': {
        // The 16 is reached only for x, as the case labels admit no other letter. With ~b, the
        // argument 5 comes out as 101.
        int radix = tolower(c) == 'b' ? 2 : tolower(c) == 'o' ? 8 : 16;
        const char *t = scheme_number_to_string(radix, argv[used++]);
        scheme_write_port_string(t, 0, (long)strlen(t), port);
        break;
      }
    }
    // i stands on the tag letter here, so literal text resumes one past it.
    start = i + 1;
    SCHEME_USE_FUEL(1);
  }
  if (start < flen) scheme_write_port_string(format, start, flen - start, port);
  SCHEME_USE_FUEL(flen);
}

// Returns the collected text, with its length stored through rlen. A negative flen is resolved
// first because the string object needs the real length too.
extern "C" char *scheme_format(const char *format, long flen, int argc, Scheme_Object **argv, long *rlen) {
  if (flen < 0) flen = (long)strlen(format);
  // Shifts the arguments up by one to put the format string in slot 0, the layout that fpos 0 and
  // offset 1 describe and that error reports draw on.
  Scheme_Object **a = MALLOC_N(Scheme_Object *, argc + 1);
  a[0] = scheme_make_sized_string(format, flen, 1);
  for (int i = 0; i < argc; i++) a[i + 1] = argv[i];
  Scheme_Object *port = scheme_make_string_output_port();
  scheme_do_format("format", port, format, flen, 0, 1, argc + 1, a);
  return scheme_get_sized_string_output(port, rlen);
}

extern "C" void scheme_printf(const char *format, long flen, int argc, Scheme_Object **argv) {
  if (flen < 0) flen = (long)strlen(format);
  Scheme_Object **a = MALLOC_N(Scheme_Object *, argc + 1);
  a[0] = scheme_make_sized_string(format, flen, 1);
  for (int i = 0; i < argc; i++) a[i + 1] = argv[i];
  scheme_do_format("printf", scheme_current_param(MZCONFIG_OUTPUT_PORT), format, flen, 0, 1, argc + 1, a);
}

namespace {

Scheme_Object *format_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("format", "format-string", 0, argc, argv);
  Scheme_Object *port = scheme_make_string_output_port();
  scheme_do_format("format", port, SCHEME_STR_VAL(argv[0]), SCHEME_STRLEN_VAL(argv[0]), 0, 1, argc, argv);
  long len;
  char *t = scheme_get_sized_string_output(port, &len);
  return scheme_make_sized_string(t, len, 0);
}

Scheme_Object *printf_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_STRINGP(argv[0])) scheme_raise_wrong_type("printf", "format-string", 0, argc, argv);
  scheme_do_format("printf", scheme_current_param(MZCONFIG_OUTPUT_PORT), SCHEME_STR_VAL(argv[0]),
                   SCHEME_STRLEN_VAL(argv[0]), 0, 1, argc, argv);
  return scheme_void;
}

// The port takes slot 0, which moves the format string to fpos 1 and the first argument to offset
// 2.
Scheme_Object *fprintf_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_HAS_TYPE(argv[0], scheme_output_port_type))
    scheme_raise_wrong_type("fprintf", "output-port", 0, argc, argv);
  if (!SCHEME_STRINGP(argv[1])) scheme_raise_wrong_type("fprintf", "format-string", 1, argc, argv);
  scheme_do_format("fprintf", argv[0], SCHEME_STR_VAL(argv[1]), SCHEME_STRLEN_VAL(argv[1]), 1, 2, argc, argv);
  return scheme_void;
}

// The minimum counts matter: the primitives read argv[0], and fprintf also argv[1], without
// testing argc.
const Scheme_Primitive_Def format_prims[] = {
    {"format", format_prim, 1, -1},
    {"printf", printf_prim, 1, -1},
    {"fprintf", fprintf_prim, 2, -1},
};

}  // namespace

extern "C" void scheme_init_format(Scheme_Env *env) { scheme_add_primitives(format_prims, env); }
