// Writing a file whole or not at all. The content goes to a fresh
// temporary file beside the target, with an unpredictable name and
// created only when no file of that name exists, so that no other file is
// ever overwritten; the target is replaced by it only when everything was
// written. Otherwise the temporary file is removed and the target stays
// as it was.
#ifndef TOOLKIT_DRAW_FILE_REPLACEMENT_H
#define TOOLKIT_DRAW_FILE_REPLACEMENT_H

#include <stdio.h>

class nyFileReplacement {
 public:
  // Makes the temporary file beside `target`; Stream() is null when it
  // cannot be made. A text stream writes each "\n" as CR LF.
  nyFileReplacement(const char *target, bool text);
  // Removes the temporary file unless Commit moved it over the target.
  ~nyFileReplacement();
  nyFileReplacement(const nyFileReplacement &) = delete;
  nyFileReplacement &operator=(const nyFileReplacement &) = delete;

  FILE *Stream() const { return stream_; }
  // Closes the stream and, when no write failed, puts the temporary file
  // in the target's place: 1 when the target now holds what was written.
  int Commit();

 private:
  void Abandon();

  char *target_ = nullptr;  // malloc copies
  char *temporary_ = nullptr;
  FILE *stream_ = nullptr;
};

#endif
