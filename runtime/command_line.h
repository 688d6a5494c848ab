/* The command-line front end: merges the baked arguments before the user's,
   parses the switches into a queue of start-up entries and flags, prints the
   help text or an error, builds the environment, defines `argv` and
   `program`, sets the collection paths and hands a StartupRecord to the
   finisher. Every message goes through the interpreter's console printf
   hook. */
#ifndef RUNTIME_COMMAND_LINE_H
#define RUNTIME_COMMAND_LINE_H

#include "scheme.h"

/* Kinds of start-up entries. */
enum { STARTUP_EVAL = 0, STARTUP_LOAD = 1 };

/* What the front end hands to the start-up thread (collected memory; the
   texts are heap texts or argument strings that live for the process). */
struct StartupRecord {
  const char **texts; /* expression texts or file paths, in command-line order */
  int *kinds;         /* per entry: STARTUP_EVAL or STARTUP_LOAD */
  int count;
  int no_init_file; /* -q */
  int no_repl;      /* -v, -V */
  int script;       /* -r, -i */
  int final_wait;   /* 1 unless -V */
  Scheme_Env *namespace_;
};

typedef Scheme_Env *(*Environment_Maker)(void);
typedef int (*Startup_Finisher)(StartupRecord *record);

/* The version banner: "Tolvin version 103, " and a notice. */
extern const char tolvin_banner[];

/* Answers the finisher's result; 0 after the help text, 1 after an error
   (the message has been written, nothing of the environment exists). */
int parse_command_line(int argc, char **argv, Environment_Maker make_env, Startup_Finisher finish);

/* The program name: argv[0], with ".exe" appended unless it ends so. */
const char *program_name_of(const char *argv0);

#endif
