/* The command-line front end and its switch table. */
#include "runtime/command_line.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "app/embedded_code.h"
#include "app/startup_exprs.h"
#include "runtime/baked_area.h"
#include "runtime/escape_guard.h"

// Turns the baked and user arguments into an ordered list of startup texts and a set of flags,
// then prepares the Scheme environment and passes both on in a record. parse_command_line merges
// the arguments, parse_switches walks them one switch group at a time, and apply_group consumes a
// group's letters and their arguments, all sharing one Parse. Expressions and files are only
// queued during parsing, while language switches set runtime globals at once, before the
// environment is made. The parsing steps answer -1 to go on; any other value ends startup and
// becomes the result.
const char tolvin_banner[] = "Tolvin version " LUMEX_VERSION ", a graphical Scheme runtime for Win32.\n";

namespace {

const char HELP_HINT[] = "Use the --help or -h flag for help.\n";

// This goes through the formatter, so literal percent signs are doubled: "#%%" prints as "#%". The
// single %s takes the banner.
const char HELP_FORMAT[] =
    "%s Startup file and expression switches:\n"
    "  -e <expr> : Evaluates <expr> after Tolvin starts.\n"
    "  -f <file> : Loads <file> after Tolvin starts.\n"
    "  -d <file> : Load/cds <file> after Tolvin starts.\n"
    "  -F : Loads all remaining arguments after Tolvin starts.\n"
    "  -D : Load/cds all remaining arguments after Tolvin starts.\n"
    "  -l <file> : Same as -e '(require-library \"<file>\")'.\n"
    "  -L <file> <coll> : Same as -e '(require-library \"<file>\" \"<coll>\")'.\n"
    "  -r, --script : Script mode: use as last switch for scripts. Same as -fmv-.\n"
    "  -i, --script-cd : Like -r, but also sets the directory. Same as -dmv-.\n"
    "  -w, --awk : Same as -l awk.ss.\n"
    "  -k <n> <m> : Load executable-embedded code from file offset <n> to <m>.\n"
    " Initialization switches:\n"
    "  -x, --no-lib-path : Does not try to set current-library-collection-paths.\n"
    "  -q, --no-init-file : Does not try to load %%HOMEDIRVE%%\\%%HOMEPATH%%\\tolvinrc.ss.\n"
    " Language setting switches:\n"
    "  -g, --case-sens : Identifiers and symbols are initially case-sensitive.\n"
    "  -c, --esc-cont : Call/cc is replaced with call/ec.\n"
    "  -s, --set-undef : Set! works on undefined identifiers.\n"
    "  -a, --no-auto-else : Fall-through cond or case is an error.\n"
    "  -n, --no-key : Keywords are not enforced.\n"
    "  -y, --hash-percent-syntax : Only #%% syntactic forms are present.\n"
    " Miscellaneous switches:\n"
    "  -- : No argument following this switch is used as a switch.\n"
    "  -m, --mute-banner : Suppresses -v/--version text.\n"
    "  -v, --version : Suppresses the read-eval-print loop, prints version.\n"
    "  -V, --no-yield : Like -v, also supresses (yield 'wait).\n"
    "  -b, --binary : Read stdin and write stdout/stderr in binary mode.\n"
    "  -h, --help : Shows this information and exits, ignoring other switches.\n"
    "Multiple single-letter switches can be collapsed, with arguments placed\n"
    " after the collapsed switches; the first collapsed switch cannot be --.\n"
    " E.g.: `-vfme file expr' is the same as `-v -f file -m -e expr'.\n"
    "Extra arguments following the last switch are put into the Scheme global\n"
    " variable `argv' as a vector of strings. The name used to start Tolvin\n"
    " is put into the global variable `program' as a string.\n"
    "Expressions/files are evaluated/loaded in order as provided.\n"
    "The current-library-collection-paths is automatically set before any\n"
    "  expressions/files are evaluated/loaded, unless the -x or --no-lib-path\n"
    "  switch is used.\n"
    "The file %%HOMEDIRVE%%\\%%HOMEPATH%%\\tolvinrc.ss is loaded before any provided expressions/files\n"
    " are evaluated/loaded, unless the -q or --no-init-file switch is used.\n"
    "For general information about Tolvin, see:\n"
    "  http://www.tolvin.org/\n";

// The handler clause accepts whatever is raised and discards it, so a failure to find the "afm"
// collection does not stop startup.
const char AFM_PATH_EXPR[] =
    "(#%with-handlers ([void void])  (#%send (current-ps-setup) set-afm-path (collection-path \"afm\")))";

// Maps a long switch to the letter that apply_group handles, so both spellings share one
// implementation.
struct Long_Switch {
  const char *name;
  char letter;
};

const Long_Switch LONG_SWITCHES[] = {
    {"--script", 'r'},
    {"--script-cd", 'i'},
    {"--awk", 'w'},
    {"--no-lib-path", 'x'},
    {"--no-init-file", 'q'},
    {"--case-sens", 'g'},
    {"--esc-cont", 'c'},
    {"--set-undef", 's'},
    {"--no-auto-else", 'a'},
    {"--no-key", 'n'},
    {"--hash-percent-syntax", 'y'},
    {"--mute-banner", 'm'},
    {"--version", 'v'},
    {"--yield", 'V'},
    {"--binary", 'b'},
    {"--help", 'h'},
};

/* The working state of one parse. */
struct Parse {
  const char *program;
  // Advanced past each finished group; whatever remains after parsing becomes the Scheme `argv`
  // vector.
  char **q; /* unconsumed arguments */
  int n;
  // texts and kinds are parallel arrays: kinds[i] says whether texts[i] is evaluated or loaded.
  const char **texts;
  int *kinds;
  int count;
  bool end_of_switches, no_init_file, no_repl, script, mute_banner, no_lib_path, final_wait;
};

void queue(Parse &s, const char *text, int kind) {
  s.texts[s.count] = text;
  s.kinds[s.count] = kind;
  s.count++;
}

// Answers 1, the front end's failure result, so callers can return it directly. Formats with fewer
// than three %s ignore the surplus arguments.
int bad(const char *fmt, const char *a, const char *b, const char *c = nullptr) {
  scheme_console_print(fmt, a, b, c);
  scheme_console_print("%s", HELP_HINT);
  return 1;
}

/* The merged argument array: the baked texts, then the user's after argv[0].
   Answers false when the area is bad. */
bool merge_arguments(int argc, char **argv, char ***q, int *n) {
  // The volatile pointer is read once, so the counting pass and the storing pass below work on the
  // same area.
  const unsigned char *area = baked_area;
  // With null texts this pass only validates and counts, which gives the size for the merged
  // array.
  int baked = read_baked_args(area, BAKED_AREA_SIZE, nullptr, 0);
  if (baked < 0) return false;
  if (baked == 0) {
    *q = argv + 1;
    *n = argc - 1;
    return true;
  }
  // argv[0] is dropped, hence the minus one. With 2 baked texts and argc 3, total is 4: the baked
  // texts fill all[0] and all[1], and the user's go to all[2] and all[3].
  int total = baked + argc - 1;
  char **all = (char **)GC_alloc(sizeof(char *) * (size_t)total);
  // The stored pointers lead into the baked area itself; the texts are not copied.
  read_baked_args(area, BAKED_AREA_SIZE, (const char **)all, baked);
  for (int i = 1; i < argc; i++) all[baked + i - 1] = argv[i];
  *q = all;
  *n = total;
  return true;
}

/* Applies one switch group q[0]; answers -1 to go on, else the front end's
   result. `typed` is the argument as the user gave it. */
int apply_group(Parse &s, const char *group, const char *typed) {
  // For "-ef x y", e takes q[1] and f takes q[2], leaving used at 2, so the group and its
  // arguments advance q by 3.
  int used = 0; /* arguments after the group taken by its letters */
  auto left = [&]() { return s.n - 1 - used; };
  // Does no bounds check: callers must test left() first.
  auto take = [&]() { return (const char *)s.q[1 + used++]; };
  for (const char *l = group + 1; *l; l++) {
    switch (*l) {
      case 'e':
        if (left() < 1) return bad("%s: Missing expression after %s switch.\n", s.program, typed);
        queue(s, take(), STARTUP_EVAL);
        break;
      case 'f':
      case 'r':
        if (left() < 1) return bad("%s: Missing file name after %s switch.\n", s.program, typed);
        queue(s, take(), STARTUP_LOAD);
        // end_of_switches only keeps parse_switches from starting another group. Letters still
        // left in this one are applied, so "-rm file" also mutes the banner.
        if (*l == 'r') s.script = s.end_of_switches = true;
        break;
      case 'd':
      case 'i':
        if (left() < 1) return bad("%s: Missing file name after %s switch.\n", s.program, typed);
        queue(s, make_load_cd_expr(take()), STARTUP_EVAL);
        if (*l == 'i') s.script = s.end_of_switches = true;
        break;
      // Takes everything left, so a later letter in the same group that needs an argument fails,
      // and `argv` ends up empty.
      case 'F':
        while (left() > 0) queue(s, take(), STARTUP_LOAD);
        break;
      case 'D':
        while (left() > 0) queue(s, make_load_cd_expr(take()), STARTUP_EVAL);
        break;
      case 'l':
        if (left() < 1) return bad("%s: Missing file after %s switch.\n", s.program, typed);
        queue(s, make_require_library_expr(take(), "kvlib"), STARTUP_EVAL);
        break;
      case 'L':
        if (left() < 2)
          return bad("%s: Missing %s after %s switch.\n", s.program, left() ? "collection" : "file and collection",
                     typed);
        {
          // Fetched in its own statement because C++ does not fix the order in which call
          // arguments are evaluated; two take() calls in one call could swap file and collection.
          const char *file = take();
          queue(s, make_require_library_expr(file, take()), STARTUP_EVAL);
        }
        break;
      case 'k':
        if (left() < 2)
          return bad("%s: Missing %s after %s switch.\n", s.program,
                     left() ? "ending offset" : "starting and ending offsets", typed);
        {
          // Declarators in one declaration are evaluated left to right, so start is the first
          // argument and end the second.
          const char *start = take(), *end = take();
          char why[96];
          const char *bad_offsets = check_embedded_code_offsets(start, end, executable_file_size(), why, sizeof why);
          if (bad_offsets) {
            // The message needs five values and bad() passes on three, so it is composed here
            // first; snprintf cuts it at the buffer's size.
            char message[512];
            snprintf(message, sizeof message, "%s: Bad offsets %s %s after %s switch: %s.\n", s.program, start, end,
                     typed, bad_offsets);
            // Passed through "%s" so that percent signs in the user's arguments are not read as
            // format directives.
            return bad("%s", message, nullptr);
          }
          queue(s, make_embedded_code_loader_expr(start, end), STARTUP_EVAL);
        }
        break;
      case 'w': queue(s, make_require_library_expr("awk.ss", "kvlib"), STARTUP_EVAL); break;
      case 'x': s.no_lib_path = true; break;
      case 'q': s.no_init_file = true; break;
      case 'g': scheme_case_sensitive = 1; break;
      case 'c': scheme_callcc_is_callec = 1; break;
      case 's': scheme_allow_set_undefined = 1; break;
      case 'a': scheme_allow_cond_auto_else = 0; break;
      case 'n': scheme_no_keywords = 1; break;
      case 'y': scheme_hash_percent_syntax_only = 1; break;
      case '-': s.end_of_switches = true; break;
      case 'm': s.mute_banner = true; break;
      case 'v': s.no_repl = true; break;
      case 'V':
        s.no_repl = true;
        s.final_wait = false;
        break;
      case 'b': scheme_binary_mode_stdio = 1; break;
      // Ends startup with result 0, so nothing queued earlier runs. Letters are handled left to
      // right, so an error in an earlier letter is reported instead of the help.
      case 'h': scheme_console_print(HELP_FORMAT, tolvin_banner); return 0;
      // Reached when R is not at the front of the first argument, as in "-vR"; the leading form is
      // answered in parse_command_line.
      case 'R':
        scheme_console_print("--restore or -R<file> must be the first (and only) switch.\n");
        scheme_console_print("%s", HELP_HINT);
        return 1;
      default: return bad("%s: Bad switch %s.\n", s.program, typed);
    }
  }
  // Done only after the whole group succeeded; the 1 is the group itself.
  s.q += 1 + used;
  s.n -= 1 + used;
  return -1;
}

/* The switch loop: -1 when the switches ended normally. */
int parse_switches(Parse &s) {
  // A dash followed by what is_number_argument accepts is not a switch: it ends the loop and stays
  // among the remaining arguments.
  while (s.n > 0 && s.q[0][0] == '-' && !is_number_argument(s.q[0] + 1)) {
    const char *typed = s.q[0];
    const char *group = typed;
    // Room for a dash, one letter and the NUL: "--version" is rewritten here to "-v". Messages
    // still use typed, the user's own spelling.
    char letter_form[3] = {'-', 0, 0};
    if (!strcmp(typed, "--restore")) {
      scheme_console_print("--restore or -R<file> must be the first (and only) switch.\n");
      scheme_console_print("%s", HELP_HINT);
      return 1;
    }
    for (const Long_Switch &ls : LONG_SWITCHES)
      if (!strcmp(typed, ls.name)) {
        letter_form[1] = ls.letter;
        group = letter_form;
      }
    // Rejects an unknown long name before its characters are read as collapsed letters. A bare
    // "--" has typed[2] equal to 0, so it passes and reaches the '-' case.
    if (group == typed && typed[1] == '-' && typed[2]) return bad("%s: Bad switch %s.\n", s.program, typed);
    int r = apply_group(s, group, typed);
    if (r >= 0) return r;
    // Tested after the group was consumed, so q already starts at the first argument that is no
    // longer read as a switch.
    if (s.end_of_switches) break;
  }
  return -1;
}

void flush_outputs_at_exit() { scheme_flush_orig_outputs(); }

}  // namespace

// Answers argv0 itself when it already ends in ".exe" in either case, otherwise a collected copy
// with the suffix added. "tolvin" has length 6, so 11 bytes are allocated: 6, the 4 of the suffix
// and the NUL, which the 5-byte memcpy brings along. A bare ".exe" is not longer than 4 and gets
// the suffix too.
const char *program_name_of(const char *argv0) {
  size_t len = strlen(argv0);
  if (len > 4 && !_stricmp(argv0 + len - 4, ".exe")) return argv0;
  char *s = (char *)GC_alloc_ptrfree(len + 5);
  memcpy(s, argv0, len);
  memcpy(s + len, ".exe", 5);
  return s;
}

int parse_command_line(int argc, char **argv, Environment_Maker make_env, Startup_Finisher finish) {
  Parse s = {};
  s.program = program_name_of(argc > 0 ? argv[0] : "tolvin");
  // The other flags start false from the zero initialisation; only -V clears this one.
  s.final_wait = true;
  if (!merge_arguments(argc, argv, &s.q, &s.n)) {
    scheme_console_print("%s: The baked argument area is damaged.\n", s.program);
    return 1;
  }
  // Looks at the merged list, so a baked first argument is tested before the user's. The
  // two-character compare also catches "-R" with a file name attached.
  if (s.n > 0 && (!strcmp(s.q[0], "--restore") || !strncmp(s.q[0], "-R", 2))) {
    scheme_console_print("Image loading (with --restore or -R<file>) is not supported.\n");
    return 1;
  }
  int slots = s.n > 0 ? s.n : 1;
  s.texts = (const char **)GC_alloc(sizeof(char *) * (size_t)slots);
  s.kinds = (int *)GC_alloc_ptrfree(sizeof(int) * (size_t)slots);

  int r = parse_switches(s);
  if (r >= 0) return r;

  if (!s.script && !s.mute_banner) {
    // The banner is printed only when -v or -V turned the read-eval-print loop off.
    if (s.no_repl) scheme_console_print("%s", tolvin_banner);
    fflush(stdout);
  }
  atexit(flush_outputs_at_exit);

  // Called after the switches are parsed, so the language globals already hold their final values.
  Scheme_Env *env = make_env();
  scheme_set_exec_file(s.program); /* what (find-system-path 'exec-file) answers */
  // Only the arguments the switches did not consume; the vector has no elements when none remain.
  Scheme_Object *args = scheme_make_vector(s.n, scheme_false);
  for (int i = 0; i < s.n; i++) SCHEME_VEC_ELS(args)[i] = scheme_make_string(s.q[i]);
  scheme_add_global("argv", args, env);
  scheme_add_global("program", scheme_make_immutable_sized_string(s.program, (long)strlen(s.program), 1), env);
  if (!s.no_lib_path) set_collection_paths(env);
  // Runs after the collection paths are set, since the expression looks up a collection.
  eval_guarded(AFM_PATH_EXPR, env);

  StartupRecord *record = (StartupRecord *)GC_alloc(sizeof(StartupRecord));
  // The record shares the parse's arrays, which is why they are collected memory and not locals of
  // this function.
  record->texts = s.texts;
  record->kinds = s.kinds;
  record->count = s.count;
  record->no_init_file = s.no_init_file;
  record->no_repl = s.no_repl;
  record->script = s.script;
  record->final_wait = s.final_wait;
  record->namespace_ = env;
  scheme_set_param(scheme_current_config(), MZCONFIG_ENABLE_BREAK, scheme_true);
  // The finisher receives the queued texts still unrun, and its answer becomes the front end's
  // result.
  return finish(record);
}
