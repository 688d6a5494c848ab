/* Error reporting: the message buffer, formatted printing of messages, the
   standard wordings of every raising function, value printing within the
   error print width, and the console hooks. */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "scheme_value.h"
#include "core/error.h"
#include "core/continuation.h"
#include "core/environment.h"
#include "core/error_primitives.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/procedure.h"
#include "core/thread.h"
#include "core/type.h"
#include "data/list.h"
#include "data/string.h"
#include "data/symbol.h"
#include "io/port.h"
#include "io/print.h"

/* error-print-width when the parameter holds a bignum or cannot be read. */
#define WIDTH_FOR_BIGNUM 10000
// Used when get_param has nothing to offer, or when the parameter holds something that is neither
// a fixnum nor a bignum.
#define WIDTH_DEFAULT 40
/* Upper bound of a message buffer, so that a huge print width cannot ask the
   allocator for gigabytes; messages longer than this are cut. */
#define MAX_MESSAGE_BUFFER (1L << 20)
/* %q and %Q replace longer texts by their first three characters and "...". */
#define QUOTE_LIMIT 256

extern "C" {
// Both hooks may still be NULL when something is printed before scheme_init_error runs, so
// scheme_console_print and console_write test them and fall back to stderr.
void (*scheme_console_printf)(const char *fmt, va_list args);
void (*scheme_console_output)(const char *s, long len);
}

static char *error_buf; /* current message buffer, pointer-free */
// Must change together with error_buf: take_error_buffer compares it with the size wanted now to
// decide whether the buffer is still fit for use.
static long error_buf_size;
// error_value_to_string recognises the default handler by comparing with this pointer and then
// calls the printer directly instead of applying a Scheme procedure.
static Scheme_Object *default_value_to_string_handler;

/* ---------------------------------------------------------- console hooks */

static void default_console_printf(const char *fmt, va_list args) {
  vfprintf(stderr, fmt, args);
  fflush(stderr);
}

static void default_console_output(const char *s, long len) {
  fwrite(s, 1, len, stderr);
  fflush(stderr);
}

// With the default hook the directives are those of C printf, so %V, %t and the other special
// letters of scheme_vsprintf must not be used here.
extern "C" void scheme_console_print(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  if (scheme_console_printf)
    scheme_console_printf(fmt, args);
  else
    default_console_printf(fmt, args);
  va_end(args);
}

static void console_write(const char *s, long len) {
  if (scheme_console_output)
    scheme_console_output(s, len);
  else
    default_console_output(s, len);
}

// The line goes out in three writes, so an installed hook receives it in pieces, with the newline
// last.
extern "C" void console_message(const char *s1, const char *s2) {
  console_write(s1, strlen(s1));
  console_write(s2, strlen(s2));
  console_write("\n", 1);
}

/* ------------------------------------------------------------- parameters */

static Scheme_Object *get_param(int slot) {
  Scheme_Thread *p = scheme_current_thread;
  // Early in start-up there may be no thread or no configuration yet. Callers take NULL to mean
  // that the default applies, which lets messages be composed even then.
  if (!p || !p->config) return NULL;
  return scheme_get_param(p->config, slot);
}

// A fixnum comes back unchanged, even zero or negative, so users of the width must cope with that:
// wanted_buffer_size clamps it and write_within turns it into an empty text.
extern "C" long scheme_get_error_print_width(void) {
  Scheme_Object *w = get_param(MZCONFIG_ERROR_PRINT_WIDTH);
  if (!w) return WIDTH_DEFAULT;
  if (SCHEME_INTP(w)) return SCHEME_INT_VAL(w);
  if (SCHEME_BIGNUMP(w)) return WIDTH_FOR_BIGNUM;
  return WIDTH_DEFAULT;
}

/* --------------------------------------------------------- message buffer */

static long wanted_buffer_size(void) {
  // Both inputs are clamped before they are added, so the sum stays near 5 * 1048576 and cannot
  // overflow a 32-bit long; the last line then cuts it to 1048576. With a width of 40 and a
  // longest symbol of 20 characters the size is 60 + 80 + 500 = 640.
  long w = scheme_get_error_print_width();
  if (w < 0) w = 0;
  if (w > MAX_MESSAGE_BUFFER) w = MAX_MESSAGE_BUFFER;
  long l = scheme_longest_symbol_length;
  if (l > MAX_MESSAGE_BUFFER) l = MAX_MESSAGE_BUFFER;
  long size = 3 * l + 2 * w + 500;
  return size > MAX_MESSAGE_BUFFER ? MAX_MESSAGE_BUFFER : size;
}

extern "C" void scheme_reset_error_buffer(void) {
  // The static is registered as a collector root once, before the first buffer is stored in it.
  // Otherwise the collector would not see this pointer and could free the buffer while it is in
  // use.
  if (!error_buf) REGISTER_SO(error_buf);
  error_buf_size = wanted_buffer_size();
  error_buf = (char *)scheme_malloc_atomic(error_buf_size);
}

/* The current buffer becomes the caller's and a fresh one becomes current,
   so a finished message is never overwritten (not even by an error raised
   while the message is being composed). */
static char *take_error_buffer(long *size) {
  // The wanted size moves when the print width parameter is changed or
  // scheme_longest_symbol_length grows, so an older buffer may no longer fit.
  if (!error_buf || error_buf_size != wanted_buffer_size()) scheme_reset_error_buffer();
  char *b = error_buf;
  *size = error_buf_size;
  scheme_reset_error_buffer();
  return b;
}

// The text is NUL-terminated and holds at most size - 1 characters; what exceeds that is dropped
// silently. The argument list is used up here, so the caller has just va_end left to do.
extern "C" char *scheme_prepare_message(long *len, const char *fmt, va_list args) {
  long size;
  char *b = take_error_buffer(&size);
  *len = scheme_vsprintf(b, size, fmt, args);
  return b;
}

/* ------------------------------------------------------- value printing */

typedef struct {
  Scheme_Object *v;
  Scheme_Object *handler;
  long limit;
  // Filled in by value_string_act and read once scheme_dynamic_wind has returned; the record is
  // the one pointer that the callbacks receive.
  Scheme_Object *result;
} Value_String_Call;

// While the flag is set, error_value_to_string bypasses the handler. An error raised inside the
// handler is therefore printed by the built-in writer and does not recurse into the same handler.
static void value_string_pre(void *d) { scheme_current_thread->in_error_value_string = 1; }

// Storing 0 instead of restoring an older value is enough, because the handler is entered only
// when the flag was clear.
static void value_string_post(void *d) { scheme_current_thread->in_error_value_string = 0; }

static Scheme_Object *value_string_act(void *d) {
  Value_String_Call *c = (Value_String_Call *)d;
  Scheme_Object *a[2];
  a[0] = c->v;
  a[1] = scheme_make_integer(c->limit);
  c->result = scheme_apply(c->handler, 2, a);
  return c->result;
}

static char *write_within(Scheme_Object *v, long limit, long *len) {
  // A limit of zero or less never reaches the printer.
  if (limit <= 0) {
    *len = 0;
    return (char *)"";
  }
  long l;
  char *s = scheme_write_to_string_w_max(v, &l, limit);
  // Only the reported length is reduced, the text itself is not cut. Callers must go by *len, as
  // %t and text_add do, and not by the terminating NUL.
  if (l > limit) l = limit;
  *len = l;
  return s;
}

static char *error_value_to_string(Scheme_Object *v, long limit, long *len) {
  Scheme_Object *handler = get_param(MZCONFIG_ERROR_PRINT_VALUE_HANDLER);
  Scheme_Thread *p = scheme_current_thread;
  // The handler is skipped when none is set, when it is the default one, which would print the
  // same way, and when this thread is already inside a handler call.
  if (!handler || handler == default_value_to_string_handler || (p && p->in_error_value_string))
    return write_within(v, limit, len);

  Value_String_Call *c = MALLOC_ONE(Value_String_Call);
  c->v = v;
  c->handler = handler;
  c->limit = limit;
  scheme_dynamic_wind(value_string_pre, value_string_act, value_string_post, NULL, c);
  Scheme_Object *r = c->result;
  // A handler that yields no string gets "..." in place of its value, so that the message being
  // composed is still completed rather than replaced by another error.
  if (!r || !SCHEME_STRINGP(r)) {
    *len = 3;
    return (char *)"...";
  }
  long l = SCHEME_STRLEN_VAL(r);
  // The handler is free to ignore the limit it was given, so its string is held to it here. The
  // pointer returned below leads into that Scheme string itself.
  if (l > limit) l = limit < 0 ? 0 : limit;
  *len = l;
  return SCHEME_STR_VAL(r);
}

// The divisor shares the width among several values: a width of 40 with divisor 4 leaves 10
// characters for this one. Divisor 0 asks for the full width and avoids the division.
extern "C" char *scheme_value_to_error_string(Scheme_Object *v, int divisor, long *len) {
  long w = scheme_get_error_print_width();
  return error_value_to_string(v, divisor ? w / divisor : w, len);
}

static Scheme_Object *default_value_to_string(int argc, Scheme_Object **argv) {
  // Only a fixnum is accepted as the width; a bignum is reported as a wrong type as well.
  if (!SCHEME_INTP(argv[1])) scheme_raise_wrong_type("default-error-value->string-handler", "number", 1, argc, argv);
  long n = SCHEME_INT_VAL(argv[1]);
  long len;
  // The printer is never asked for fewer than 3 characters. For n = 2 it gets 3 and the next line
  // keeps the first 2; for a negative n the result is empty.
  char *s = write_within(argv[0], n < 3 ? 3 : n, &len);
  if (len > n) len = n < 0 ? 0 : n;
  return scheme_make_sized_string(s, len, 1);
}

/* ----------------------------------------------------- formatted printing */

typedef struct {
  char *s;
  long pos, last; /* last: index of the NUL */
} Out;

// Text that does not fit is cut without notice, and pos never passes last. With maxlen 10, last is
// 9, so at most 9 characters are stored and the final NUL still has its place.
static void out_put(Out *o, const char *t, long n) {
  long room = o->last - o->pos;
  if (n > room) n = room;
  if (n > 0) {
    memcpy(o->s + o->pos, t, n);
    o->pos += n;
  }
}

/* Text cut to three characters and "..." past the quoting limit. */
static void out_quoted(Out *o, const char *t, long n) {
  if (n <= QUOTE_LIMIT) {
    out_put(o, t, n);
    return;
  }
  out_put(o, t, 3);
  // The dots are written as a whole or not at all, so a nearly full buffer does not end in one or
  // two stray dots.
  if (o->last - o->pos >= 3) out_put(o, "...", 3);
}

// A nonzero system flag looks the code up as a Windows error, otherwise it is a C errno value.
// Code 0 means that no error number is known.
static void out_errno(Out *o, int e, int system) {
  char buf[300];
  if (!e) {
    out_put(o, "errno=?", 7);
    return;
  }
  const char *text = NULL;
  char sysbuf[256];
  if (system) {
    // No insert arguments are supplied, so placeholders such as %1 in a system text must be left
    // alone, which is what FORMAT_MESSAGE_IGNORE_INSERTS does.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, (DWORD)e,
                             MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), sysbuf, 255, NULL);
    if (n) {
      sysbuf[n < 255 ? n : 255] = 0;
      long l = strlen(sysbuf);
      // System texts usually end in a line break, which would split the message before "; errno=".
      // At least one character is kept.
      while (l > 1 && (sysbuf[l - 1] == ' ' || sysbuf[l - 1] == '\t' || sysbuf[l - 1] == '\r' || sysbuf[l - 1] == '\n'))
        sysbuf[--l] = 0;
      text = sysbuf;
    }
  }
  // Also reached when Windows has no text for the code.
  if (!text) text = strerror(e);
  snprintf(buf, sizeof(buf), "%s; errno=%d", text, e);
  out_put(o, buf, strlen(buf));
}

// Argument types must match the letters exactly: %t takes a char pointer and then a long, where a
// negative length means up to the NUL; %T and %Q take a Scheme string, %S a symbol, %V any value.
// Every letter not listed, %s included, takes a C string. Flags, widths and precisions are not
// understood.
extern "C" long scheme_vsprintf(char *s, long maxlen, const char *fmt, va_list args) {
  if (maxlen <= 0) return 0;
  Out o = {s, 0, maxlen - 1};
  char num[64];
  for (const char *f = fmt; *f; f++) {
    // A lone % at the end of the format is copied as it is; treating it as a directive would move
    // f past the terminating NUL.
    if (*f != '%' || !f[1]) {
      out_put(&o, f, 1);
      continue;
    }
    char c = *++f;
    switch (c) {
      case '%': out_put(&o, "%", 1); break;
      case 'c': {
        char ch = (char)va_arg(args, int);
        out_put(&o, &ch, 1);
        break;
      }
      case 'd':
        snprintf(num, sizeof(num), "%d", va_arg(args, int));
        out_put(&o, num, strlen(num));
        break;
      case 'l':
        snprintf(num, sizeof(num), "%ld", va_arg(args, long));
        out_put(&o, num, strlen(num));
        // Steps over the letter after the l, so that %ld is consumed whole; otherwise the d would
        // appear in the message.
        if (f[1]) f++;
        break;
      case 'f':
        snprintf(num, sizeof(num), "%f", va_arg(args, double));
        out_put(&o, num, strlen(num));
        break;
      case 'e': out_errno(&o, va_arg(args, int), 0); break;
      case 'E': out_errno(&o, va_arg(args, int), 1); break;
      case 'L': {
        int line = va_arg(args, int);
        // A negative line number means that the line is unknown, and nothing is printed for it.
        if (line >= 0) {
          snprintf(num, sizeof(num), ", line %ld", (long)line);
          out_put(&o, num, strlen(num));
        }
        break;
      }
      case 'q': {
        const char *t = va_arg(args, const char *);
        out_quoted(&o, t, strlen(t));
        break;
      }
      case 't': {
        const char *t = va_arg(args, const char *);
        long n = va_arg(args, long);
        if (n < 0) n = strlen(t);
        out_put(&o, t, n);
        break;
      }
      case 'T': {
        Scheme_Object *str = va_arg(args, Scheme_Object *);
        out_put(&o, SCHEME_STR_VAL(str), SCHEME_STRLEN_VAL(str));
        break;
      }
      case 'Q': {
        Scheme_Object *str = va_arg(args, Scheme_Object *);
        out_quoted(&o, SCHEME_STR_VAL(str), SCHEME_STRLEN_VAL(str));
        break;
      }
      case 'S': {
        Scheme_Object *sym = va_arg(args, Scheme_Object *);
        long n;
        const char *t = scheme_symbol_text_for_output(sym, &n, 0);
        out_put(&o, t, n);
        break;
      }
      case 'V': {
        Scheme_Object *v = va_arg(args, Scheme_Object *);
        long n;
        // Printing the value may run a Scheme handler, which may raise errors and compose messages
        // of its own. The buffer being filled must therefore already belong to the caller, as
        // take_error_buffer arranges.
        char *t = error_value_to_string(v, scheme_get_error_print_width(), &n);
        out_put(&o, t, n);
        break;
      }
      default: {
        const char *t = va_arg(args, const char *);
        out_put(&o, t, strlen(t));
        break;
      }
    }
  }
  s[o.pos] = 0;
  return o.pos;
}

extern "C" long scheme_sprintf(char *s, long maxlen, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  long n = scheme_vsprintf(s, maxlen, fmt, args);
  va_end(args);
  return n;
}

/* Composes a message into the taken buffer. */
static char *compose(long *len, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  char *b = scheme_prepare_message(len, fmt, args);
  va_end(args);
  return b;
}

/* ------------------------------------------------------ message pieces */

static const char *ordinal_suffix(int n) {
  if (!n) return "th";
  // Taking 1 off first makes the last digit of m select the suffix: 1, 21 and 101 give 0 and "st".
  // For 11, 12, 13 and 111, m lies in 10 to 19, so they get "th".
  int m = (n - 1) % 100;
  if (m < 0) m = -m;
  if (m >= 10 && m <= 19) return "th";
  switch (m % 10) {
    case 0: return "st";
    case 1: return "nd";
    case 2: return "rd";
    default: return "th";
  }
}

/* A growing pointer-free text, for message pieces built before the buffer
   is taken (value printing may run Scheme code). */
typedef struct {
  char *s;
  long len, cap;
} Text;

static void text_add(Text *t, const char *s, long n) {
  if (n < 0) n = strlen(s);
  if (t->len + n + 1 > t->cap) {
    // Doubling keeps the number of copies low when many small pieces are added. Two characters
    // added to an empty text allocate 2 * 3 + 32 = 38 bytes; an outgrown block is left to the
    // collector.
    long cap = 2 * (t->len + n + 1) + 32;
    char *ns = (char *)scheme_malloc_atomic(cap);
    if (t->len) memcpy(ns, t->s, t->len);
    t->s = ns;
    t->cap = cap;
  }
  memcpy(t->s + t->len, s, n);
  t->len += n;
  t->s[t->len] = 0;
}

static void text_add_value(Text *t, Scheme_Object *v, long limit) {
  long n;
  char *s = error_value_to_string(v, limit, &n);
  text_add(t, s, n);
}

static char *text_done(Text *t, long *len) {
  // A text without pieces becomes an empty string, so the caller can always hand the result to %t.
  if (!t->s) text_add(t, "", 0);
  *len = t->len;
  return t->s;
}

extern "C" char *scheme_make_args_string(const char *label, int which, int argc, Scheme_Object **argv, long *len) {
  Text t = {NULL, 0, 0};
  // The argument at index which is already shown elsewhere in the message, so it takes no share of
  // the width. With a width of 40, five arguments and which = 1, four are shown with 10 characters
  // each.
  int shown = (which >= 0 && argc >= 2) ? argc - 1 : argc;
  long w = scheme_get_error_print_width();
  long per = shown > 0 ? w / shown : 0;
  char buf[80];
  // From 50 arguments on, or below three characters per value, a list would be unreadable and just
  // the count is given. That count includes the argument at index which.
  if (argc > 49 || per < 3) {
    snprintf(buf, sizeof(buf), "; given %d arguments total", argc);
    text_add(&t, buf, -1);
  } else {
    text_add(&t, "; ", 2);
    text_add(&t, label, -1);
    text_add(&t, "arguments were:", -1);
    for (int i = 0; i < argc; i++) {
      if (i == which) continue;
      text_add(&t, " ", 1);
      text_add_value(&t, argv[i], per);
    }
  }
  return text_done(&t, len);
}

/* The arity wording. For minc -1 `name` is a case-lambda procedure; for
   minc -2 the case-lambda wording with the name text as given. */
static char *build_arity_message(const char *name, int minc, int maxc, int argc, Scheme_Object **argv, long *len) {
  Text t = {NULL, 0, 0};
  char buf[160];
  const char *pname;
  long pname_len = -1;

  // Here name is really a pointer to the procedure object, cast by the caller, and must not be
  // read as text. When the procedure has no name, pname_len stays -1 and text_add measures the
  // substitute.
  if (minc == -1) {
    int l;
    pname = scheme_get_procedure_name((Scheme_Object *)name, &l, 0);
    if (pname)
      pname_len = l;
    else
      pname = "#<case-lambda-procedure>";
  } else
    pname = name ? name : "#<procedure>";
  text_add(&t, pname, pname_len);

  // The negative minc must be tested first: such callers pass a maxc of 0, or one without meaning,
  // which would otherwise read as "expects no arguments". For a range of 2 to 2 and three
  // arguments the text is ": expects 2 arguments, given 3".
  if (minc < 0)
    snprintf(buf, sizeof(buf), ": no clause matching %d argument%s", argc, argc == 1 ? "" : "s");
  else if (maxc == 0)
    snprintf(buf, sizeof(buf), ": expects no arguments, given %d", argc);
  else if (maxc < 0)
    snprintf(buf, sizeof(buf), ": expects at least %d argument%s, given %d", minc, minc == 1 ? "" : "s", argc);
  else if (maxc == minc)
    snprintf(buf, sizeof(buf), ": expects %d argument%s, given %d", minc, minc == 1 ? "" : "s", argc);
  else
    snprintf(buf, sizeof(buf), ": expects %d to %d arguments, given %d", minc, maxc, argc);
  text_add(&t, buf, -1);

  if (argc > 0 && argv) {
    long per = scheme_get_error_print_width() / argc;
    // With a width of 40, thirteen arguments get 3 characters each and are listed; fourteen would
    // get 2, and the list is left out.
    if (argc < 50 && per > 2) {
      text_add(&t, ":", 1);
      for (int i = 0; i < argc; i++) {
        text_add(&t, " ", 1);
        text_add_value(&t, argv[i], per);
      }
    }
  }
  return text_done(&t, len);
}

/* (min, max) of a procedure as the arity message shows it. */
static void procedure_min_max(Scheme_Object *p, int *mina, int *maxa) {
  short t = SCHEME_TYPE(p);
  if (t == scheme_prim_type) {
    *mina = ((Scheme_Primitive_Proc *)p)->mina;
    *maxa = ((Scheme_Primitive_Proc *)p)->maxa;
  } else if (t == scheme_closed_prim_type) {
    *mina = ((Scheme_Closed_Primitive_Proc *)p)->mina;
    *maxa = ((Scheme_Closed_Primitive_Proc *)p)->maxa;
  } else if (t == scheme_closure_type || t == scheme_closure_form_type) {
    Scheme_Closure_Compilation_Data *code =
        t == scheme_closure_type ? ((Scheme_Closure *)p)->code : ((Scheme_Closure_Form *)p)->code;
    // num_params counts the rest parameter too. A procedure with two required parameters and a
    // rest list has 3, which gives a minimum of 2 and no maximum.
    if (code->so.keyex & CLOS_HAS_REST) {
      *mina = code->num_params - 1;
      *maxa = -1;
    } else
      *mina = *maxa = code->num_params;
  } else {
    *mina = 0;
    *maxa = -1;
  }
}

extern "C" char *scheme_make_arity_error_message(Scheme_Object *proc, int argc, Scheme_Object **argv, long *len) {
  if (SCHEME_HAS_TYPE(proc, scheme_case_closure_type))
    return build_arity_message((const char *)proc, -1, 0, argc, argv, len);
  int mina, maxa;
  procedure_min_max(proc, &mina, &maxa);
  // A minimum of -2 marks a primitive whose accepted counts are no single range, so the message
  // gets the "no clause matching" wording.
  if (mina == -2) {
    int l;
    const char *n = scheme_get_procedure_name(proc, &l, 0);
    return build_arity_message(n, -2, 0, argc, argv, len);
  }
  int l;
  const char *n = scheme_get_procedure_name(proc, &l, 0);
  return build_arity_message(n, mina, maxa, argc, argv, len);
}

/* ----------------------------------------------------- raising functions */

/* Formats the optional detail of a variadic raising function (whose last
   named parameter is fmt) into d and dlen; without fmt they stay as set. */
#define FORMAT_DETAIL(fmt, d, dlen)                    \
  do {                                                 \
    if (fmt) {                                         \
      va_list args_;                                   \
      va_start(args_, fmt);                            \
      d = scheme_prepare_message(&(dlen), fmt, args_); \
      va_end(args_);                                   \
    }                                                  \
  } while (0)

// The buffer is taken directly instead of through scheme_prepare_message because its size is
// needed below to append to the finished text.
extern "C" void scheme_raise_error(const char *fmt, ...) {
  long size;
  char *b = take_error_buffer(&size);
  va_list args;
  va_start(args, fmt);
  long len = scheme_vsprintf(b, size, fmt, args);
  va_end(args);
  Scheme_Thread *p = scheme_current_thread;
  if (p && p->during_expansion) {
    static const char exp[] = " [during expansion]";
    long n = sizeof(exp) - 1;
    // The suffix is shortened to the room left before the NUL, and dropped when the message
    // already fills the buffer.
    if (len + n > size - 1) n = size - 1 - len;
    if (n > 0) {
      memcpy(b + len, exp, n);
      len += n;
      b[len] = 0;
    }
  }
  // During start-up no exception is raised: the text goes straight to the console and the process
  // ends.
  if (scheme_starting_up) {
    console_write(b, len);
    console_write("\n", 1);
    /* a failed start is not a success */
    exit(1);
  }
  // The finished message is passed as data for %t and not as the format, so a % that came from a
  // printed value is not taken for a directive.
  scheme_raise_exn(MZEXN_MISC, "%t", b, len);
}

extern "C" void scheme_raise_wrong_count(const char *name, int minc, int maxc, int argc, Scheme_Object **argv) {
  Scheme_Object *expected;
  // The expected arity goes into the exception beside the text: -1 asks the procedure object in
  // name for it, while -2 has none to offer and stores #f.
  if (minc == -1)
    expected = scheme_get_arity((Scheme_Object *)name);
  else if (minc == -2)
    expected = scheme_false;
  else
    expected = scheme_make_arity(minc, maxc);
  long len;
  char *s = build_arity_message(name, minc, maxc, argc, argv, &len);
  scheme_raise_exn(MZEXN_APPLICATION_ARITY, scheme_make_integer(argc), expected, "%t", s, len);
}

// After count come that many pairs of ints, a minimum and a maximum for each clause. A count of 2
// followed by 1, 1, 3, -1 describes a procedure that takes one argument or at least three.
extern "C" void scheme_raise_case_lambda_wrong_count(const char *name, int argc, Scheme_Object **argv, int count, ...) {
  Scheme_Object *arities = scheme_null, *last = NULL;
  va_list args;
  va_start(args, count);
  for (int i = 0; i < count; i++) {
    int mina = va_arg(args, int);
    int maxa = va_arg(args, int);
    Scheme_Object *pr = scheme_make_pair(scheme_make_arity(mina, maxa), scheme_null);
    // Appending at the tail keeps the arities in the order of the clauses.
    if (last)
      SCHEME_CDR(last) = pr;
    else
      arities = pr;
    last = pr;
  }
  va_end(args);
  long len;
  char *s = build_arity_message(name, -2, 0, argc, argv, &len);
  scheme_raise_exn(MZEXN_APPLICATION_ARITY, scheme_make_integer(argc), arities, "%t", s, len);
}

extern "C" void scheme_raise_wrong_type(const char *name, const char *expected, int which, int argc,
                                        Scheme_Object **argv) {
  // which is a zero-based index into argv. A negative value says that argv[0] is the offending
  // value and that its position is not to be mentioned.
  Scheme_Object *v = argv[which < 0 ? 0 : which];
  long vlen;
  char *vs = error_value_to_string(v, scheme_get_error_print_width(), &vlen);
  long len;
  char *s;
  // For which = 0 and two arguments the other branch gives, for instance, "car: expects type
  // <pair> as 1st argument, given: 5; other arguments were: 7".
  if (which < 0 || argc == 1)
    s = compose(&len, "%s: expects argument of type <%s>; given %t", name, expected, vs, vlen);
  else {
    long alen = 0;
    char *as = argc ? scheme_make_args_string("other ", which, argc, argv, &alen) : (char *)"";
    s = compose(&len, "%s: expects type <%s> as %d%s argument, given: %t%t", name, expected, which + 1,
                ordinal_suffix(which + 1), vs, vlen, as, alen);
  }
  Scheme_Object *sym = scheme_intern_exact_symbol(expected, strlen(expected));
  scheme_raise_exn(MZEXN_APPLICATION_TYPE, v, sym, "%t", s, len);
}

// The value follows msg without any separator, so msg has to end with its own space or
// punctuation.
extern "C" void scheme_raise_arg_mismatch(const char *name, const char *msg, Scheme_Object *o) {
  long vlen;
  char *vs = error_value_to_string(o, scheme_get_error_print_width(), &vlen);
  long len;
  char *s = compose(&len, "%s: %s%t", name, msg, vs, vlen);
  scheme_raise_exn(MZEXN_APPLICATION_MISMATCH, o, "%t", s, len);
}

// In the message, form is what follows "at:" and detail_form what follows "in:". A form without a
// detail_form is not shown, and the exception carries detail_form, or #f without one.
extern "C" void scheme_raise_bad_syntax(const char *name, Scheme_Object *form, Scheme_Object *detail_form,
                                        const char *fmt, ...) {
  // Length of the preset text "bad syntax"; both stay in force when fmt is NULL and have to be
  // changed together.
  long dlen = 10;
  char *d = (char *)"bad syntax";
  FORMAT_DETAIL(fmt, d, dlen);
  long w = scheme_get_error_print_width();
  long len;
  char *s;
  if (!name) name = "?";
  if (detail_form) {
    long wl;
    char *ws = error_value_to_string(detail_form, w, &wl);
    if (form) {
      long fl;
      char *fs = error_value_to_string(form, w, &fl);
      s = compose(&len, "%s: %t at: %t in: %t", name, d, dlen, fs, fl, ws, wl);
    } else
      s = compose(&len, "%s: %t in: %t", name, d, dlen, ws, wl);
  } else
    s = compose(&len, "%s: %t", name, d, dlen);
  scheme_raise_exn(MZEXN_SYNTAX, detail_form ? detail_form : scheme_false, "%t", s, len);
}

// Applying 5 to 1 and 2 gives "procedure application: expected procedure, given: 5; arguments
// were: 1 2".
extern "C" void scheme_raise_wrong_rator(Scheme_Object *rator, int argc, Scheme_Object **argv) {
  long w = scheme_get_error_print_width();
  Text t = {NULL, 0, 0};
  text_add(&t, "procedure application: expected procedure, given: ", -1);
  text_add_value(&t, rator, w);
  if (!argc)
    text_add(&t, " (no arguments)", -1);
  else {
    long per = w / argc;
    if (argc < 50 && per > 2) {
      text_add(&t, "; arguments were:", -1);
      for (int i = 0; i < argc; i++) {
        text_add(&t, " ", 1);
        text_add_value(&t, argv[i], per);
      }
    } else {
      char buf[40];
      snprintf(buf, sizeof(buf), " (%d args)", argc);
      text_add(&t, buf, -1);
    }
  }
  long tl;
  char *ts = text_done(&t, &tl);
  long len;
  char *s = compose(&len, "%t", ts, tl);
  scheme_raise_exn(MZEXN_APPLICATION_TYPE, rator, scheme_intern_symbol("procedure"), "%t", s, len);
}

extern "C" void scheme_raise_wrong_values(const char *context, int expected, int got, Scheme_Object **argv,
                                          const char *fmt, ...) {
  long dlen = 0;
  char *d = (char *)"";
  FORMAT_DETAIL(fmt, d, dlen);
  Text t = {NULL, 0, 0};
  if (got > 0) {
    // For exactly one value argv is not an array but the value itself, so the address of the
    // parameter serves as an array of one.
    Scheme_Object **vals = got == 1 ? (Scheme_Object **)&argv : argv;
    long w = scheme_get_error_print_width();
    long per = w / got;
    text_add(&t, ":", 1);
    if (per > 2) {
      for (int i = 0; i < got; i++) {
        text_add(&t, " ", 1);
        text_add_value(&t, vals[i], per);
      }
    } else {
      // The width is too small to give each value 3 characters, so only the first ones are shown.
      // With a width of 40 and 20 values, 10 appear, followed by " ...".
      long shown = w / 4;
      for (int i = 0; i < got && i < shown; i++) {
        text_add(&t, " ", 1);
        text_add_value(&t, vals[i], 3);
      }
      text_add(&t, " ...", 4);
    }
  }
  long vl;
  char *vs = text_done(&t, &vl);
  long len;
  // With context "define", no detail, one value expected and the values 1 and 2 received, this
  // reads "define: context expected 1 value, received 2 values: 1 2".
  char *s = compose(&len, "%s%scontext%s%t%s expected %d value%s, received %d value%s%t", context ? context : "",
                    context ? ": " : "", fmt ? " (" : "", d, dlen, fmt ? ")" : "", expected, expected == 1 ? "" : "s",
                    got, got == 1 ? "" : "s", vs, vl);
  scheme_raise_exn(MZEXN_APPLICATION_ARITY, scheme_make_integer(got), scheme_make_integer(expected), "%t", s, len);
}

extern "C" void scheme_raise_out_of_memory(const char *where, const char *fmt, ...) {
  long dlen = 0;
  char *d = (char *)"";
  FORMAT_DETAIL(fmt, d, dlen);
  long len;
  char *s = compose(&len, "%s%sout of memory %t", where ? where : "", where ? ": " : "", d, dlen);
  scheme_raise_exn(MZEXN_MISC_OUT_OF_MEMORY, "%t", s, len);
}

extern "C" void scheme_raise_undefined(Scheme_Object *symbol) {
  // The symbol is passed twice, first as the exception's field and then as the argument of %S.
  scheme_raise_exn(MZEXN_VARIABLE, symbol, "reference to undefined identifier: %S", symbol);
}

extern "C" void scheme_warning(const char *fmt, ...) {
  long size;
  char *b = take_error_buffer(&size);
  va_list args;
  va_start(args, fmt);
  // One character less than the buffer holds is offered, which leaves room for the newline as well
  // as the NUL added below.
  long len = scheme_vsprintf(b, size - 1, fmt, args);
  va_end(args);
  b[len++] = '\n';
  b[len] = 0;
  Scheme_Object *port = get_param(MZCONFIG_ERROR_PORT);
  // Without a usable error port, as early in start-up, the warning goes to the console.
  if (port && SCHEME_HAS_TYPE(port, scheme_output_port_type))
    scheme_write_string(b, len, port);
  else
    console_write(b, len);
}

/* ---------------------------------------------------------- initialisation */

/* The first thread's error handlers: exit (slot 7), display (slot 5) and
   value->string (slot 6). */
void scheme_init_error_config(void) {
  Scheme_Thread *p = scheme_current_thread;
  if (!p || !p->config) return;
  // This sets the exit and display handlers only; the escape handler is installed separately by
  // scheme_init_error_escape_proc.
  scheme_init_error_handlers(p->config);
  scheme_set_param(p->config, MZCONFIG_ERROR_PRINT_VALUE_HANDLER, default_value_to_string_handler);
}

extern "C" void scheme_init_error(Scheme_Env *env) {
  // Hooks that a host program has already filled in are kept.
  if (!scheme_console_printf) scheme_console_printf = default_console_printf;
  if (!scheme_console_output) scheme_console_output = default_console_output;

  if (scheme_starting_up) {
    if (!default_value_to_string_handler) REGISTER_SO(default_value_to_string_handler);
    // Must exist before scheme_init_error_config runs at the end, because that call stores it in
    // the thread's configuration.
    default_value_to_string_handler =
        scheme_make_primitive_with_arity(default_value_to_string, "default-error-value->string-handler", 2, 2);
    scheme_reset_error_buffer();
  }
  scheme_init_error_fun(env);
  if (scheme_starting_up) scheme_init_error_config();
}
