// The command-line front end on tables of command lines (entries queued,
// flags, argv, messages and results) and the baked argument area: its reader
// on good and damaged areas, and the merge of baked and user arguments.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "runtime/baked_area.h"
#include "runtime/command_line.h"
#include "runtime/tests/runtime_fixture.h"

namespace {

// Checks the command-line parser and the baked argument area against tables of inputs. Most parser
// tests go through run(), which swaps in capture_console, hands record_finish to the parser as its
// last step and copies what both left in the globals here into an Outcome. It clears those globals
// before parsing and puts the interpreter's flags back afterwards, so one case does not leak into
// the next. The baked-area tests build their input with make_area, then either read it directly or
// point baked_area at it for a whole run.
std::string console;

// One call adds at most 4095 characters; a longer message would be cut here.
void capture_console(const char *fmt, va_list args) {
  char buf[4096];
  vsnprintf(buf, sizeof buf, fmt, args);
  console += buf;
}

// Stays null when the parser returns without calling its finish function, which is how the error
// and help tests see that nothing was started.
StartupRecord *finished;
Scheme_Env *test_env() { return runtime_fixture::env(); }
// 42 differs from the parser's own answers, 0 for help and 1 for errors, so seeing it proves that
// the finish function ran and its result was passed on.
int record_finish(StartupRecord *r) {
  finished = r;
  return 42;
}

// The entries, argv and flags stay empty when the finish function was not called.
struct Outcome {
  int result;
  std::string console;
  std::vector<std::string> entries;  // "E text" or "L path"
  std::string argv;                  // written form of argv
  std::string flags;                 // q v r w: no_init_file, no_repl, script, final_wait
};

Outcome run(std::vector<const char *> args) {
  std::vector<char *> argv;
  argv.push_back((char *)"tolvin");
  for (const char *a : args) argv.push_back((char *)a);
  // Called before the clear and the hook swap, so nothing it prints can end up in the captured
  // text.
  runtime_fixture::env();
  console.clear();
  finished = nullptr;
  void (*saved)(const char *, va_list) = scheme_console_printf;
  scheme_console_printf = capture_console;
  Outcome o;
  o.result = parse_command_line((int)argv.size(), argv.data(), test_env, record_finish);
  scheme_console_printf = saved;
  o.console = console;
  if (finished) {
    // Kind 0 is an expression and is written with E; any other kind is a file to load, written
    // with L.
    for (int i = 0; i < finished->count; i++)
      o.entries.push_back(std::string(finished->kinds[i] ? "L " : "E ") + finished->texts[i]);
    // Read back through the Scheme global, as a program would see it. This happens only after a
    // finished parse, since the global may otherwise still hold the vector of an earlier run.
    o.argv = runtime_fixture::eval("(vector->list argv)");
    o.flags = std::string(finished->no_init_file ? "q" : "") + (finished->no_repl ? "v" : "") +
              (finished->script ? "r" : "") + (finished->final_wait ? "w" : "");
  }
  // The language switches write these process-wide variables, so each run must put them back.
  // Cond's automatic else is the one that is on by default.
  scheme_case_sensitive = scheme_callcc_is_callec = scheme_allow_set_undefined = 0;
  scheme_no_keywords = scheme_hash_percent_syntax_only = scheme_binary_mode_stdio = 0;
  scheme_allow_cond_auto_else = 1;
  return o;
}

// The flags are letters in the fixed order q, v, r, w, whatever the order of the switches: "-qx
// --version" gives "qvw".
struct Queue_Case {
  std::vector<const char *> args;
  std::vector<std::string> entries;
  const char *argv;
  const char *flags;
};

// Collapsed switches take their arguments in turn from what follows: in "-vfme file expr", f takes
// "file" and e takes "expr". The final wait is on unless -V or --yield drops it. Switch parsing
// ends at a script switch, "--", a lone "-", a number such as "-5", a cluster ending in "-" or the
// first plain argument, and what is left goes to argv untouched.
TEST(CommandLine, SwitchesQueueEntriesInOrderAndLeaveTheRestInArgv) {
  const Queue_Case cases[] = {
      {{"-e", "(+ 1 2)", "-f", "a.ss", "x", "y"}, {"E (+ 1 2)", "L a.ss"}, "(\"x\" \"y\")", "w"},
      {{"-vfme", "file", "expr"}, {"L file", "E expr"}, "()", "vw"},
      {{"-d", "dir/f.ss"}, {"E (load/cd \"dir/f.ss\")"}, "()", "w"},
      {{"-F", "a", "b"}, {"L a", "L b"}, "()", "w"},
      {{"-F"}, {}, "()", "w"},
      {{"-D", "a", "b"}, {"E (load/cd \"a\")", "E (load/cd \"b\")"}, "()", "w"},
      {{"-l", "f.ss", "-L", "g.ss", "c"},
       {"E (require-library \"f.ss\" \"kvlib\")", "E (require-library \"g.ss\" \"c\")"},
       "()",
       "w"},
      {{"-w", "--awk"},
       {"E (require-library \"awk.ss\" \"kvlib\")", "E (require-library \"awk.ss\" \"kvlib\")"},
       "()",
       "w"},
      {{"-r", "s.ss", "-e", "x"}, {"L s.ss"}, "(\"-e\" \"x\")", "rw"},
      {{"--script-cd", "s.ss", "a"}, {"E (load/cd \"s.ss\")"}, "(\"a\")", "rw"},
      {{"-qx", "--version"}, {}, "()", "qvw"},
      {{"-V"}, {}, "()", "v"},
      {{"--yield", "--no-init-file"}, {}, "()", "qv"},
      {{"--", "-e", "x"}, {}, "(\"-e\" \"x\")", "w"},
      {{"-e", "1", "-", "-e", "2"}, {"E 1"}, "(\"-\" \"-e\" \"2\")", "w"},
      {{"-5", "-e"}, {}, "(\"-5\" \"-e\")", "w"},
      {{"-.5"}, {}, "(\"-.5\")", "w"},
      {{"-v-", "-q"}, {}, "(\"-q\")", "vw"},
  };
  for (const Queue_Case &c : cases) {
    Outcome o = run(c.args);
    // Only a label for failure messages.
    std::string line = c.args.empty() ? "" : c.args[0];
    EXPECT_EQ(o.result, 42) << line << ": " << o.console;
    EXPECT_EQ(o.entries, c.entries) << line;
    EXPECT_EQ(o.argv, c.argv) << line;
    EXPECT_EQ(o.flags, c.flags) << line;
  }
}

// With offsets 10 and 20 the loader moves to 10 and reads 20 - 10 = 10 characters. The blanks
// around the numbers come from the format that joins the pieces, so the expected text has two
// after the minus sign.
TEST(CommandLine, EmbeddedCodeSwitchQueuesTheLoaderWithItsOffsets) {
  Outcome o = run({"-k", "10", "20"});
  ASSERT_EQ(o.entries.size(), 1u);
  const std::string &e = o.entries[0];
  // Searching backwards from position 0 can match only there, so this is a test for a prefix.
  EXPECT_EQ(e.rfind("E (#%let* ([sp (#%find-system-path 'exec-file)]", 0), 0u) << e;
  EXPECT_NE(e.find("(#%current-input-port) 10 ) (#%read-string (-  20 10 ))))][p (#%open-input-string s)])"),
            std::string::npos)
      << e;
  EXPECT_EQ(e.size(), 2 + 482 + 3 * 2u);  // "E ", the fixed text with its five blanks, three offsets
}

// Calls the parser directly because run() resets the flags before it returns, which would hide the
// value under test.
TEST(CommandLine, LanguageSwitchesSetTheInterpreterFlags) {
  struct {
    const char *sw;
    int *flag;
    int value;
  } cases[] = {
      {"-g", &scheme_case_sensitive, 1},
      {"--esc-cont", &scheme_callcc_is_callec, 1},
      {"-s", &scheme_allow_set_undefined, 1},
      {"--no-auto-else", &scheme_allow_cond_auto_else, 0},
      {"-n", &scheme_no_keywords, 1},
      {"--hash-percent-syntax", &scheme_hash_percent_syntax_only, 1},
      {"--binary", &scheme_binary_mode_stdio, 1},
  };
  for (auto &c : cases) {
    int seen = -1;
    finished = nullptr;
    std::vector<char *> argv = {(char *)"tolvin", (char *)c.sw};
    runtime_fixture::env();
    void (*saved)(const char *, va_list) = scheme_console_printf;
    scheme_console_printf = capture_console;
    parse_command_line(2, argv.data(), test_env, [](StartupRecord *) { return 0; });
    scheme_console_printf = saved;
    // Must be read before the run below, which sets the flag back to its default.
    seen = *c.flag;
    run({});  // resets the flags
    EXPECT_EQ(seen, c.value) << c.sw;
  }
}

// The message leaves out the usage hint, which the test appends to every row.
struct Error_Case {
  std::vector<const char *> args;
  const char *message;
};

// Messages quote the whole cluster as typed, not the single letter at fault: in "-vfe file" the f
// takes the only argument, and the error for e names -vfe. A switch that needs two arguments
// reports just the missing ones, so "-Lx f" lacks only its collection.
TEST(CommandLine, ErrorsWriteTheirMessageAndTheHintAndAnswerOne) {
  const std::string hint = "Use the --help or -h flag for help.\n";
  const Error_Case cases[] = {
      {{"-z"}, "tolvin.exe: Bad switch -z.\n"},
      {{"-ez", "x"}, "tolvin.exe: Bad switch -ez.\n"},
      {{"--x"}, "tolvin.exe: Bad switch --x.\n"},
      {{"--no-yield"}, "tolvin.exe: Bad switch --no-yield.\n"},
      {{"-1.2.3"}, "tolvin.exe: Bad switch -1.2.3.\n"},
      {{"-e"}, "tolvin.exe: Missing expression after -e switch.\n"},
      {{"-vfe", "file"}, "tolvin.exe: Missing expression after -vfe switch.\n"},
      {{"-Fe", "a"}, "tolvin.exe: Missing expression after -Fe switch.\n"},
      {{"-f"}, "tolvin.exe: Missing file name after -f switch.\n"},
      {{"--script"}, "tolvin.exe: Missing file name after --script switch.\n"},
      {{"-i"}, "tolvin.exe: Missing file name after -i switch.\n"},
      {{"-l"}, "tolvin.exe: Missing file after -l switch.\n"},
      {{"-L"}, "tolvin.exe: Missing file and collection after -L switch.\n"},
      {{"-Lx", "f"}, "tolvin.exe: Missing collection after -Lx switch.\n"},
      {{"-k"}, "tolvin.exe: Missing starting and ending offsets after -k switch.\n"},
      {{"-k", "5"}, "tolvin.exe: Missing ending offset after -k switch.\n"},
      {{"-e", "1", "--restore"}, "--restore or -R<file> must be the first (and only) switch.\n"},
      {{"-vR"}, "--restore or -R<file> must be the first (and only) switch.\n"},
  };
  for (const Error_Case &c : cases) {
    Outcome o = run(c.args);
    EXPECT_EQ(o.result, 1) << c.args[0];
    EXPECT_EQ(o.console, c.message + hint) << c.args[0];
    // Holds even where a good entry came before the error, as in "-e 1 --restore": nothing already
    // queued is run.
    EXPECT_EQ(finished, nullptr) << c.args[0];
  }
  // In first place the restore switches are recognised but refused, with a message of their own
  // and without the usage hint.
  for (const char *first : {"--restore", "-Rimage"}) {
    Outcome o = run({first, "-e", "1"});
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.console, "Image loading (with --restore or -R<file>) is not supported.\n");
  }
}

// Compared character by character with the program's output, so spelling and spacing must change
// in both places together. It stops before the final line, of which the test checks only the
// beginning.
const char HELP_TEXT[] =
    " Startup file and expression switches:\n"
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
    "  -q, --no-init-file : Does not try to load %HOMEDIRVE%\\%HOMEPATH%\\tolvinrc.ss.\n"
    " Language setting switches:\n"
    "  -g, --case-sens : Identifiers and symbols are initially case-sensitive.\n"
    "  -c, --esc-cont : Call/cc is replaced with call/ec.\n"
    "  -s, --set-undef : Set! works on undefined identifiers.\n"
    "  -a, --no-auto-else : Fall-through cond or case is an error.\n"
    "  -n, --no-key : Keywords are not enforced.\n"
    "  -y, --hash-percent-syntax : Only #% syntactic forms are present.\n"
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
    "The file %HOMEDIRVE%\\%HOMEPATH%\\tolvinrc.ss is loaded before any provided expressions/files\n"
    " are evaluated/loaded, unless the -q or --no-init-file switch is used.\n"
    "For general information about Tolvin, see:\n";

// Help takes effect as soon as it is reached: in the second case the queued "-e 1" is dropped and
// the bad switch -z after it is never reported.
TEST(CommandLine, HelpPrintsTheTextAtOnceEvenAfterQueuedEntries) {
  for (std::vector<const char *> args : {std::vector<const char *>{"-h"}, {"-e", "1", "--help", "-z"}}) {
    Outcome o = run(args);
    EXPECT_EQ(o.result, 0);
    EXPECT_EQ(finished, nullptr);
    std::string expected = std::string(tolvin_banner) + HELP_TEXT;
    EXPECT_EQ(o.console.substr(0, expected.size()), expected);
    // Matches only if the next text starts exactly where the expected part ends.
    EXPECT_EQ(o.console.rfind("  http", expected.size()), expected.size()) << o.console.substr(expected.size());
  }
}

// The banner needs -v and no mute; script mode prints none either, and a plain start leaves the
// parser's output empty.
TEST(CommandLine, BannerOnlyWithoutTheRepl) {
  EXPECT_EQ(run({"-v"}).console, tolvin_banner);
  EXPECT_EQ(run({"-mv"}).console, "");
  EXPECT_EQ(run({"-r", "f.ss"}).console, "");
  EXPECT_EQ(run({}).console, "");
  std::string banner = tolvin_banner;
  EXPECT_EQ(banner.rfind("Tolvin version 103, ", 0), 0u);
  EXPECT_EQ(banner.back(), '\n');
  EXPECT_STREQ(scheme_banner(), tolvin_banner);  // the interpreter's banner too
}

// The suffix is recognised in either case and needs a name before it, so a bare ".exe" gets a
// second one.
TEST(CommandLine, ProgramNameEndsInExe) {
  const char *cases[][2] = {{"tolvin", "tolvin.exe"},
                            {"C:\\x\\TOLVIN.EXE", "C:\\x\\TOLVIN.EXE"},
                            {".exe", ".exe.exe"},
                            {"a.ex", "a.ex.exe"}};
  for (auto &c : cases) EXPECT_STREQ(program_name_of(c[0]), c[1]);
  // Parsing also defines the Scheme global program, from the "tolvin" that run() passes as
  // argv[0].
  run({});
  EXPECT_EQ(runtime_fixture::eval("program"), "\"tolvin.exe\"");
}

// ------------------------------------------------------------ baked area

struct Area {
  unsigned char bytes[BAKED_AREA_SIZE];
};

// An area of entries (each with its NUL), the 0 length, blanks and "]".
Area make_area(std::vector<std::string> entries, char marker = '!') {
  // For "-k" the bytes after the marker are 3, '-', 'k', NUL; the next entry's length follows at
  // index 5. Nothing here checks the room, so the caller must pass entries that fit.
  Area a;
  memset(a.bytes, ' ', sizeof a.bytes);
  a.bytes[0] = (unsigned char)marker;
  size_t pos = 1;
  for (const std::string &e : entries) {
    a.bytes[pos++] = (unsigned char)(e.size() + 1);
    memcpy(a.bytes + pos, e.c_str(), e.size() + 1);
    pos += e.size() + 1;
  }
  a.bytes[pos] = 0;
  // Written last: when the entries fill the area, as in the full case below, the bracket replaces
  // the 0 length.
  a.bytes[BAKED_AREA_SIZE - 1] = ']';
  return a;
}

// Stored with the lengths 3, 8, 8 and 6. The last entry mutes the banner, skips the loop and the
// init file, and its closing "-" ends the switches.
const std::vector<std::string> SHIPPED = {"-k", "1523752", "2275353", "-mvq-"};

TEST(BakedArea, ReaderTakesGoodAreasAndRefusesEveryLengthThatLeavesTheArea) {
  const char *texts[8];
  Area shipped = make_area(SHIPPED);
  ASSERT_EQ(read_baked_args(shipped.bytes, BAKED_AREA_SIZE, texts, 8), 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(texts[i], SHIPPED[i]);
  // The marker decides: with '[' in place of '!' the area counts as unpatched and gives no
  // arguments, which is not an error.
  EXPECT_EQ(read_baked_args(make_area({}, '[').bytes, BAKED_AREA_SIZE, texts, 8), 0);
  EXPECT_EQ(read_baked_args(baked_area, BAKED_AREA_SIZE, texts, 8), 0);  // this image: unpatched

  struct {
    // Each function spoils one byte or range of a good area; index 1 is the length of the first
    // entry.
    const char *what;
    void (*damage)(Area &);
  } bad[] = {
      {"negative length", [](Area &a) { a.bytes[1] = 0xF0; }},
      {"length past the end", [](Area &a) { a.bytes[1] = 70; }},
      {"no terminating length", [](Area &a) { memset(a.bytes + 1, 'x', BAKED_AREA_SIZE - 2); }},
      {"text without its NUL", [](Area &a) { a.bytes[1] = 2; }},  // "-k" counted without the NUL
      {"NUL inside the text", [](Area &a) { a.bytes[1] = 4; }},   // "-k\0" plus the next length
      {"no closing bracket", [](Area &a) { a.bytes[BAKED_AREA_SIZE - 1] = ' '; }},
  };
  for (auto &b : bad) {
    // A fresh area for every case, so that damage does not add up.
    Area a = make_area(SHIPPED);
    b.damage(a);
    EXPECT_EQ(read_baked_args(a.bytes, BAKED_AREA_SIZE, texts, 8), -1) << b.what;
  }
  // an entry that ends exactly before the closing bracket, with no room for the 0 length
  Area full = make_area({std::string(BAKED_AREA_SIZE - 4, 'a')});
  full.bytes[BAKED_AREA_SIZE - 1] = ']';
  EXPECT_EQ(read_baked_args(full.bytes, BAKED_AREA_SIZE, texts, 8), -1);
}

// The baked switches are parsed as if typed first. Since they end switch parsing, the user's "-b"
// reaches argv as plain text instead of switching to binary mode.
TEST(BakedArea, BakedArgumentsGoBeforeTheUsersAndEndTheSwitches) {
  Area shipped = make_area(SHIPPED);
  const unsigned char *own = baked_area;
  baked_area = shipped.bytes;
  Outcome o = run({"a", "-b", "c"});
  Area damaged = make_area(SHIPPED);
  // As a signed byte this length is -128, which the reader refuses.
  damaged.bytes[1] = 0x80;
  baked_area = damaged.bytes;
  Outcome d = run({"-e", "1"});
  // Restored before the first check, because a failing ASSERT returns at once and would leave the
  // global pointing at a local array.
  baked_area = own;

  EXPECT_EQ(o.result, 42);
  ASSERT_EQ(o.entries.size(), 1u);
  // The loader starts at 1523752 and reads 2275353 - 1523752 = 751601 characters.
  EXPECT_NE(o.entries[0].find(" 1523752 ) (#%read-string (-  2275353 1523752 )"), std::string::npos);
  EXPECT_EQ(o.argv, "(\"a\" \"-b\" \"c\")");
  EXPECT_EQ(o.flags, "qvw");
  EXPECT_EQ(o.console, "");  // -m: no banner

  // A damaged area stops the start with an error, without the usage hint, instead of falling back
  // to the user's arguments alone.
  EXPECT_EQ(d.result, 1);
  EXPECT_EQ(d.console, "tolvin.exe: The baked argument area is damaged.\n");
}

}  // namespace
