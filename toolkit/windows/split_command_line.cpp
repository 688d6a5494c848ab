/* Splitting a command line into words, in place. */
#include "toolkit/windows/split_command_line.h"

#include "gc.h"

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

/* Makes room for entry `count` and the null after it. */
static void reserve(char ***argv, int *capacity, int count) {
  if (count + 1 < *capacity) return;
  int grown = 2 * *capacity + kInitialArguments;
  char **array = (char **)GC_alloc(sizeof(char *) * grown);
  for (int i = 0; i < count && *argv; i++) array[i] = (*argv)[i];
  *argv = array;
  *capacity = grown;
}

/* The output never overtakes the input: a word is written at or before
   the place it was read from, and its terminator lands on or before the
   blank that ended it. */
int nySplitCommandLine(int first, char ***argv, int *capacity, char *text) {
  int count = first;
  char *in = text, *out = text;
  reserve(argv, capacity, count);
  while (in && *in) {
    while (*in && is_blank(*in)) in++;
    if (!*in) break;
    char *word = out;
    bool quoted = false;
    while (*in && (quoted || !is_blank(*in))) {
      if (*in == '\\') {
        int n = 0;
        while (in[n] == '\\') n++;
        if (in[n] == '"') {
          for (int i = 0; i < n / 2; i++) *out++ = '\\';
          in += n + 1;
          if (n % 2)
            *out++ = '"';
          else
            quoted = !quoted;
        } else {
          for (int i = 0; i < n; i++) *out++ = '\\';
          in += n;
        }
      } else if (*in == '"') {
        quoted = !quoted;
        in++;
      } else {
        *out++ = *in++;
      }
    }
    bool ended = !*in;
    if (out > word) {
      *out++ = 0;
      reserve(argv, capacity, count);
      (*argv)[count++] = word;
    }
    if (!ended) in++;
  }
  (*argv)[count] = nullptr;
  return count;
}
