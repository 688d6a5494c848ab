/* Splitting a command line into words, in place. */
#ifndef TOOLKIT_WINDOWS_SPLIT_COMMAND_LINE_H
#define TOOLKIT_WINDOWS_SPLIT_COMMAND_LINE_H

/* Splits text in place into words from argv[first] on and returns the new
   count; argv[count] is null. The array grows (a fresh collected copy
   into *argv, *capacity updated) so that every word arrives. Quotes group
   words and are removed; n backslashes before a quote give n/2
   backslashes and, for odd n, a literal quote; other backslashes are
   kept; empty words give no entry. */
int nySplitCommandLine(int first, char ***argv, int *capacity, char *text);

/* Room for this many entries in a new argument array. */
const int kInitialArguments = 50;

#endif
