/* Start-up expression texts built from switch arguments, and the setting of
   the library collection paths. */
#include "app/startup_exprs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char LOADER_PIECE_1[] =
    "(#%let* ([sp (#%find-system-path 'exec-file)] [exe (#%find-executable-path sp #f)][s "
    "(#%with-input-from-file exe (#%lambda () (#%file-position (#%current-input-port)";
const char LOADER_PIECE_2[] = ") (#%read-string (- ";
const char LOADER_PIECE_3[] =
    "))))][p (#%open-input-string s)])(#%when (#%and (#%> (#%string-length s) 2)(#%char=? (#%string-ref s 0) "
    "#\\#)(#%char=? (#%string-ref s 1) #\\!))(#%read-line p))(#%let loop () (#%let ([e (#%parameterize "
    "([#%read-accept-compiled #t]) (#%read p))])(#%unless (#%eof-object? e) (#%eval e) (loop)))))";

const char COLLECTION_PATHS_EXPR[] =
    "(#%current-library-collection-paths (#%path-list-string->path-list (#%or (#%getenv \"VKLCOLLECTS\") "
    "\"\")(#%or(#%ormap(#%lambda (f) (#%let ([p (f)]) (#%and p (#%directory-exists? p) (#%list p))))(#%list("
    "#%lambda () (#%let ((v (#%getenv \"VKLHOME\")))(#%and v (#%build-path v \"collects\"))))(#%lambda () "
    "(#%find-executable-path program \"collects\"))(#%lambda () \"c:\\\\vkl\\\\collects\"))) #%null)))";

/* Texts live as long as the process: the heap, never freed. */
char *heap_text(size_t room) {
  char *s = (char *)malloc(room);
  if (!s) {
    fputs("out of memory\n", stderr);
    exit(1);
  }
  return s;
}

/* Output being assembled into a heap text of exactly the room it needs:
   the first pass (text null) only counts. */
struct Text {
  char *text = nullptr;
  size_t used = 0;
  void add(const char *s, size_t n) {
    if (text) memcpy(text + used, s, n);
    used += n;
  }
  void add(const char *s) { add(s, strlen(s)); }
  /* s as a string literal the reader gives back unchanged: a double quote
     and a backslash get a backslash before them. */
  void add_literal(const char *s) {
    add("\"", 1);
    for (; *s; s++) {
      if (*s == '"' || *s == '\\') add("\\", 1);
      add(s, 1);
    }
    add("\"", 1);
  }
  /* An offset: decimal digits stand as a number; anything else becomes a
     string literal, which the loader refuses as a position at run time. */
  void add_offset(const char *s) {
    if (*s && strspn(s, "0123456789") == strlen(s))
      add(s);
    else
      add_literal(s);
  }
};

template <typename Fill>
char *build(Fill fill) {
  Text count;
  fill(count);
  Text out;
  out.text = heap_text(count.used + 1);
  fill(out);
  out.text[out.used] = 0;
  return out.text;
}

}  // namespace

bool is_number_argument(const char *text) {
  while (*text >= '0' && *text <= '9') text++;
  if (!*text) return true;
  if (*text++ != '.') return false;
  while (*text >= '0' && *text <= '9') text++;
  return !*text;
}

char *make_load_cd_expr(const char *file) {
  return build([&](Text &t) {
    t.add("(load/cd ");
    t.add_literal(file);
    t.add(")");
  });
}

char *make_require_library_expr(const char *file, const char *collection) {
  return build([&](Text &t) {
    t.add("(require-library ");
    t.add_literal(file);
    t.add(" ");
    t.add_literal(collection);
    t.add(")");
  });
}

char *make_embedded_code_loader_expr(const char *start, const char *end) {
  return build([&](Text &t) {
    t.add(LOADER_PIECE_1);
    t.add(" ");
    t.add_offset(start);
    t.add(" ");
    t.add(LOADER_PIECE_2);
    t.add(" ");
    t.add_offset(end);
    t.add(" ");
    t.add_offset(start);
    t.add(" ");
    t.add(LOADER_PIECE_3);
  });
}

namespace {

/* The exception handler while the paths are set: leave at once, without
   showing the error. */
Scheme_Object *escape_quietly(int, Scheme_Object **) { scheme_longjmp(&scheme_current_thread->error_buf, 1); }

}  // namespace

void set_collection_paths(Scheme_Env *env) {
  static Scheme_Object *quiet_handler = nullptr;
  if (!quiet_handler) {
    REGISTER_SO(quiet_handler);
    quiet_handler = scheme_make_primitive_with_arity(escape_quietly, "escape-quietly", 1, 1);
  }
  Scheme_Thread *p = scheme_current_thread;
  Scheme_Object *old_handler = scheme_get_param(p->config, MZCONFIG_EXN_HANDLER);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, quiet_handler);
  Scheme_Jmp_Buf saved;
  scheme_jmpbuf_copy(&saved, &p->error_buf);
  if (!scheme_setjmp(&p->error_buf)) scheme_eval_string_all(COLLECTION_PATHS_EXPR, env, 1);
  p = scheme_current_thread;
  scheme_jmpbuf_copy(&p->error_buf, &saved);
  scheme_set_param(p->config, MZCONFIG_EXN_HANDLER, old_handler);
}
