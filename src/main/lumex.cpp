/* lumex.exe: the interpreter as a console program.

     lumex                      read-eval-print loop on standard input
     lumex -e EXPR ...          evaluate EXPR, print its non-void results
     lumex [-e EXPR]... FILE ARG...   load FILE; ARGs go to `argv`

   Exit status: the value given to `exit`, 1 after an uncaught error,
   else 0. The standard ports are the interpreter's own ports over the
   process's handles. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "scheme.h"

namespace {

Scheme_Env *global_env;

Scheme_Object *eval_multi(Scheme_Object *expr) {
  Scheme_Object *ev = scheme_current_param(MZCONFIG_EVAL_HANDLER);
  if (ev) return scheme_apply_multi(ev, 1, &expr);
  return scheme_eval_multi(expr, global_env);
}

void print_results(Scheme_Object *v) {
  int n = 1;
  Scheme_Object **vals = &v;
  if (v == SCHEME_MULTIPLE_VALUES) {
    n = (int)scheme_current_thread->ku_i1;
    Scheme_Object **src = (Scheme_Object **)scheme_current_thread->ku_p1;
    vals = MALLOC_N(Scheme_Object *, n > 0 ? n : 1);
    for (int i = 0; i < n; i++) vals[i] = src[i];
  }
  for (int i = 0; i < n; i++) {
    if (SCHEME_VOIDP(vals[i])) continue;
    Scheme_Object *pr = scheme_current_param(MZCONFIG_PRINT_HANDLER);
    if (pr) {
      scheme_apply_multi(pr, 1, &vals[i]);
    } else {
      Scheme_Object *a[2] = {vals[i], scheme_current_param(MZCONFIG_OUTPUT_PORT)};
      scheme_port_print(2, a);
      scheme_write_string("\n", 1, a[1]);
    }
  }
}

/* -e: every datum of the text, results printed. */
void eval_text(void *data) {
  const char *text = (const char *)data;
  Scheme_Object *port = scheme_make_string_input_port(text);
  for (;;) {
    Scheme_Object *expr = scheme_read(port);
    if (SCHEME_EOFP(expr)) break;
    print_results(eval_multi(expr));
  }
}

/* What is still buffered for the standard outputs at the end: a write
   that fails there (an output closed or gone) is reported like any error. */
void flush_outputs(void *) { scheme_flush_orig_outputs(); }

/* A load through the reader and the evaluator: compiled code accepted, a
   first "#!" line (and the lines it continues with a backslash) skipped. */
void load_file(void *data) {
  const char *path = (const char *)data;
  Scheme_Object *load = scheme_lookup_global(scheme_intern_symbol("load"), global_env);
  if (load) {
    Scheme_Object *s = scheme_make_string(path);
    scheme_apply_multi(load, 1, &s);
    return;
  }
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) scheme_raise_error("lumex: cannot open input file: \"%q\"", path);
  DWORD size = GetFileSize(h, nullptr);
  char *text = (char *)scheme_malloc_atomic(size + 1);
  DWORD got = 0, total = 0;
  while (total < size && ReadFile(h, text + total, size - total, &got, nullptr) && got) total += got;
  CloseHandle(h);
  text[total] = 0;
  Scheme_Object *port = scheme_make_sized_string_input_port(text, -(long)total);
  ((Scheme_Input_Port *)port)->name = scheme_strdup(path);
  scheme_count_port_lines(port);
  if (scheme_peek_port_char(port) == '#') {
    scheme_get_port_char(port);
    if (scheme_peek_port_char(port) == '!') {
      int last = 0, c;
      for (;;) {
        c = scheme_get_port_char(port);
        if (c < 0) break;
        if (c == '\n' || c == '\r') {
          if (last != '\\') break;
        }
        last = c;
      }
    } else {
      scheme_unget_port_char('#', port);
    }
  }
  for (;;) {
    Scheme_Object *expr = scheme_internal_read(port, 1, scheme_current_config());
    if (SCHEME_EOFP(expr)) break;
    eval_multi(expr);
  }
}

bool interactive_stdin() { return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR; }

struct Repl {
  bool prompt;
  bool at_eof;
};

/* Ctrl+D typed first on a console line ends the input, as in a terminal
   on Unix (Ctrl+Z ends it as ever). Skips the white space before it. */
bool end_typed(Scheme_Object *in) {
  for (;;) {
    int c = scheme_peek_port_char(in);
    if (c == 4) return true;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    scheme_get_port_char(in);
  }
}

/* One read-eval-print step; sets at_eof at the end of the input. */
void repl_step(void *data) {
  Repl *r = (Repl *)data;
  Scheme_Object *expr;
  Scheme_Object *in = scheme_current_param(MZCONFIG_INPUT_PORT);
  Scheme_Object *prompt_read = scheme_current_param(MZCONFIG_PROMPT_READ_HANDLER);
  if (r->prompt && prompt_read && prompt_read != scheme_default_prompt_read_handler()) {
    expr = scheme_apply(prompt_read, 0, nullptr);
  } else {
    if (r->prompt) {
      Scheme_Object *out = scheme_current_param(MZCONFIG_OUTPUT_PORT);
      scheme_write_string("> ", 2, out);
      scheme_flush_output_port(out);
      if (end_typed(in)) {
        r->at_eof = true;
        return;
      }
    }
    expr = scheme_read(in);
  }
  if (SCHEME_EOFP(expr)) {
    r->at_eof = true;
    return;
  }
  print_results(eval_multi(expr));
}

/* After an error the rest of the line that held the bad datum is dropped,
   as a console user expects. */
void drop_line(void *) {
  Scheme_Object *in = scheme_current_param(MZCONFIG_INPUT_PORT);
  while (scheme_char_ready(in)) {
    int c = scheme_get_port_char(in);
    if (c < 0 || c == '\n') break;
  }
}

int repl() {
  Repl r = {interactive_stdin(), false};
  bool failed = false;
  /* Ctrl+C (a break) ends the evaluation at hand and returns to the
     prompt. */
  scheme_set_param(scheme_current_config(), MZCONFIG_ENABLE_BREAK, scheme_true);
  if (r.prompt) {
    const char *b = scheme_banner();
    scheme_write_string(b, (long)strlen(b), scheme_current_param(MZCONFIG_OUTPUT_PORT));
  }
  while (!r.at_eof) {
    if (!scheme_run_guarded(repl_step, &r)) {
      failed = true;
      /* nobody reads the results any more: the loop ends */
      if (scheme_threaded_output_reader_gone(scheme_current_param(MZCONFIG_OUTPUT_PORT))) return 1;
      if (r.prompt) scheme_run_guarded(drop_line, nullptr);
    }
  }
  if (r.prompt) scheme_write_string("\n", 1, scheme_current_param(MZCONFIG_OUTPUT_PORT));
  return failed ? 1 : 0;
}

const char *program_name(const char *argv0) {
  long n = (long)strlen(argv0);
  if (n > 4 && !_stricmp(argv0 + n - 4, ".exe")) return argv0;
  char *s = (char *)scheme_malloc_atomic(n + 5);
  memcpy(s, argv0, n);
  memcpy(s + n, ".exe", 5);
  return s;
}

void usage() {
  const char *t =
      "Usage: lumex [-e <expr>] ... [<file> [<arg> ...]]\n"
      "  -e <expr> : Evaluates <expr> and prints its results.\n"
      "  -b : Reads standard input and writes standard output in binary mode.\n"
      "  -h : Shows this information.\n"
      "With no <expr> and no <file>, runs a read-eval-print loop on standard input.\n"
      "Arguments after <file> are put into `argv' as a vector of strings.\n";
  scheme_console_print("%s", t);
}

}  // namespace

static int lumex_main(int argc, char **argv) {
  /* Switches that matter before the environment exists. */
  int i = 1;
  for (; i < argc; i++) {
    if (!strcmp(argv[i], "-b"))
      scheme_binary_mode_stdio = 1;
    else if (!strcmp(argv[i], "-e"))
      i++;
    else
      break;
  }

  global_env = scheme_basic_env();
  REGISTER_SO(global_env);

  int status = 0;
  bool ran = false;
  const char *file = nullptr;
  int rest = argc;
  for (i = 1; i < argc; i++) {
    if (!strcmp(argv[i], "-b")) continue;
    if (!strcmp(argv[i], "-h") || !strcmp(argv[i], "--help")) {
      usage();
      scheme_flush_orig_outputs();
      return 0;
    }
    if (!strcmp(argv[i], "-e")) {
      if (i + 1 >= argc) {
        scheme_console_print("lumex: missing expression after -e\n");
        return 1;
      }
      i++;
      continue;
    }
    if (!strcmp(argv[i], "--")) {
      rest = i + 1;
      break;
    }
    file = argv[i];
    rest = i + 1;
    break;
  }
  if (rest > argc) rest = argc;

  Scheme_Object *args = scheme_make_vector(argc - rest, scheme_false);
  for (int k = rest; k < argc; k++) SCHEME_VEC_ELS(args)[k - rest] = scheme_make_string(argv[k]);
  scheme_add_global("argv", args, global_env);
  const char *pn = program_name(argv[0]);
  scheme_add_global("program", scheme_make_immutable_sized_string(pn, (long)strlen(pn), 1), global_env);

  for (i = 1; i < argc && status == 0; i++) {
    if (!strcmp(argv[i], "-b")) continue;
    if (!strcmp(argv[i], "-e")) {
      ran = true;
      if (!scheme_run_guarded(eval_text, (void *)argv[++i])) status = 1;
      continue;
    }
    break;
  }
  if (status == 0 && file) {
    ran = true;
    if (!scheme_run_guarded(load_file, (void *)file)) status = 1;
  }
  if (!ran) status = repl();

  if (!scheme_run_guarded(flush_outputs, nullptr) && status == 0) status = 1;
  return status;
}

/* The heap can grow no more and no guarded allocation is in progress: the
   memory reserve lets the allocation succeed and the program's thread gets
   the out-of-memory error; without a reserve the process cannot go on. */
static void lumex_out_of_memory(void) {
  if (scheme_memory_shortage()) return;
  static const char msg[] = "out of memory\n";
  fwrite(msg, 1, sizeof(msg) - 1, stderr);
  fflush(stderr);
  _exit(1);
}

/* The program's main function runs through the interpreter's main-function
   hook. */
int main(int argc, char **argv) {
  /* Only registered roots count; set before the first allocation. */
  GC_registered_statics_only = 1;
  GC_out_of_memory_hook = lumex_out_of_memory;
  scheme_main_function_hook = lumex_main;
  return scheme_image_main(argc, argv);
}
