/* Start-up expression texts built from switch arguments. */
#include "runtime/startup_exprs.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "runtime/escape_guard.h"

namespace {

// Builds the Scheme expressions that the file-loading, library and embedded-code switches queue,
// and evaluates the one that sets the collection paths. Each make_ function sizes its buffer from
// its arguments, takes it from heap_text, which ends the process rather than answer null, and
// prints the expression into it.
const char LOADER_PIECE_1[] =
    "(#%let* ([sp (#%find-system-path 'exec-file)] [exe (#%find-executable-path sp #f)][s "
    "(#%with-input-from-file exe (#%lambda () (#%file-position (#%current-input-port)";
const char LOADER_PIECE_2[] = ") (#%read-string (- ";
// Skips a first line that starts with #!, then reads and evaluates one form at a time until end of
// file, accepting compiled code.
const char LOADER_PIECE_3[] =
    "))))][p (#%open-input-string s)])(#%when (#%and (#%> (#%string-length s) 2)(#%char=? (#%string-ref s 0) "
    "#\\#)(#%char=? (#%string-ref s 1) #\\!))(#%read-line p))(#%let loop () (#%let ([e (#%parameterize "
    "([#%read-accept-compiled #t]) (#%read p))])(#%unless (#%eof-object? e) (#%eval e) (loop)))))";

// The default is a list of the first candidate directory that exists, or the empty list when none
// does.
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

}  // namespace

// ".5" passes; "1.2.3" stops at its second point and fails. An empty text passes too.
bool is_number_argument(const char *text) {
  while (*text >= '0' && *text <= '9') text++;
  if (!*text) return true;
  if (*text++ != '.') return false;
  while (*text >= '0' && *text <= '9') text++;
  return !*text;
}

char *make_load_cd_expr(const char *file) {
  // 12 fixed characters and the NUL.
  size_t room = strlen(file) + 13;
  char *s = heap_text(room);
  snprintf(s, room, "(load/cd \"%s\")", file);
  return s;
}

char *make_require_library_expr(const char *file, const char *collection) {
  size_t room = strlen(file) + strlen(collection) + 31;
  char *s = heap_text(room);
  snprintf(s, room, "(require-library \"%s\" \"%s\")", file, collection);
  return s;
}

char *make_embedded_code_loader_expr(const char *start, const char *end) {
  // The start offset is printed twice: as the file position and in the subtraction that gives the
  // length to read.
  size_t room = strlen(end) + 2 * strlen(start) + 512;
  char *s = heap_text(room);
  snprintf(s, room, "%s %s %s %s %s %s", LOADER_PIECE_1, start, LOADER_PIECE_2, end, start, LOADER_PIECE_3);
  return s;
}

void set_collection_paths(Scheme_Env *env) { eval_guarded(COLLECTION_PATHS_EXPR, env); }
