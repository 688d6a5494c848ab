/* Saving over a file without putting it at risk: the new contents go to a
   file of their own beside the target, made exclusively under an
   unpredictable name, which takes the target's place only once everything
   was written and the file closed. A save that fails anywhere leaves the
   target exactly as it was and removes the new file. */
#ifndef EDITOR_REPLACING_FILE_H
#define EDITOR_REPLACING_FILE_H

#include <windows.h>

#include <cstdio>

class nyReplacingFile {
 public:
  enum Outcome { REPLACED, NOT_WRITTEN, CLOSE_FAILED, REPLACE_FAILED };

  /* Opens the new file beside target (a path as the system takes it) for
     writing raw bytes; file is null when none could be made. */
  explicit nyReplacingFile(const char *target);
  /* Closes the file; when the contents were written (written true) and it
     closed, it replaces the target, else it is deleted. */
  Outcome Finish(bool written);

  FILE *file;

 private:
  const char *target;
  char temporary[MAX_PATH];
};

/* Reports a save's outcome in the editors' words when show_errors is set
   ("There was an error closing the file.", "There was an error writing
   the file."); true when the target was replaced. */
bool nyReportReplacing(nyReplacingFile::Outcome outcome, bool show_errors);

#endif
