/* Editor streams: byte sources and sinks over files and memory, and the
   reader and writer that put compact numbers, fixed integers, doubles,
   counted strings and nested record boundaries on them.

   Invariants: the bad flags are sticky; once set every read yields 0 (or
   an empty string) and IsOk answers false. A reader never reads, skips or
   jumps past its innermost boundary or past the end of its source, and
   never allocates a string longer than the bytes that are left. */
#ifndef EDITOR_EDITOR_STREAM_H
#define EDITOR_EDITOR_STREAM_H

#include <stdio.h>

#include "toolkit/draw/object.h"

class nySnipClass;
class nySnipClassList;
class nyBufferDataClass;
class nyBufferDataClassList;
class nyStyle;
class nyStyleList;

/* ------------------------------------------------------ sources and sinks */

class nyEditorStreamInBase : public nyObject {
 public:
  nyEditorStreamInBase() : nyObject(false) {}
  virtual long Tell() = 0;
  virtual void Seek(long position) = 0;
  virtual void Skip(long n) = 0;
  virtual bool Bad() = 0;
  virtual long Read(char *buffer, long n) = 0;
  /* Total bytes of the source, -1 when unknown. */
  virtual long Length() { return -1; }
};

class nyEditorStreamOutBase : public nyObject {
 public:
  nyEditorStreamOutBase() : nyObject(false) {}
  virtual long Tell() = 0;
  virtual void Seek(long position) = 0;
  virtual bool Bad() = 0;
  virtual void Write(const char *bytes, long n) = 0;
  /* Set by a sink whose write did not reach its end without Bad saying
     so; the writer goes bad at that write. */
  bool write_failed = false;
};

/* Over a file its maker opened ("rb") and closes. */
class nyEditorStreamInFileBase : public nyEditorStreamInBase {
 public:
  explicit nyEditorStreamInFileBase(FILE *f) : file(f) {}
  long Tell() override;
  void Seek(long position) override;
  void Skip(long n) override;
  bool Bad() override;
  long Read(char *buffer, long n) override;
  long Length() override;
  FILE *file;
  long length = -2;  // measured on first use; -2: not yet
};

class nyEditorStreamOutFileBase : public nyEditorStreamOutBase {
 public:
  explicit nyEditorStreamOutFileBase(FILE *f) : file(f) {}
  long Tell() override;
  void Seek(long position) override;
  bool Bad() override;
  void Write(const char *bytes, long n) override;
  FILE *file;
};

/* Over bytes that are not copied; position stays within [0, length]. */
class nyEditorStreamInStringBase : public nyEditorStreamInBase {
 public:
  nyEditorStreamInStringBase(const char *bytes, long length);
  long Tell() override { return position; }
  void Seek(long p) override;
  void Skip(long n) override;
  bool Bad() override { return bad; }
  long Read(char *buffer, long n) override;
  long Length() override { return length; }
  const char *bytes;
  long length, position;
  bool bad;
};

/* A growing buffer; length is the largest position reached. */
class nyEditorStreamOutStringBase : public nyEditorStreamOutBase {
 public:
  nyEditorStreamOutStringBase();
  long Tell() override { return position; }
  void Seek(long p) override;
  bool Bad() override { return false; }
  void Write(const char *bytes, long n) override;
  char *GetString(long *length_out);
  char *buffer;
  long capacity, length, position;
};

/* ------------------------------------------------------ per-stream maps */

struct nySnipClassLink {
  nySnipClass *c;
  char *pending_name;  // kept while the unknown-class warning is due
  int header_done;
  short position;
  int version;
  nySnipClassLink *next;
};

struct nyDataClassLink {
  nyBufferDataClass *c;
  char *pending_name;
  int position;  // from 1
  nyDataClassLink *next;
};

struct nyStyleListLink {
  nyStyleList *list;
  int number;
  nyStyle **styles;  // reader only: styles by index
  int count;
  nyStyle *basic;
  nyStyleListLink *next;
};

/* The part shared by reader and writer. */
class nyEditorStream : public nyObject {
 public:
  nyEditorStream();

  int ReadingVersion(nySnipClass *c);
  int SnipClassPosition(nySnipClass *c);
  int DataClassPosition(nyBufferDataClass *c);
  int IsClassHeaderDone(nySnipClass *c);
  void SetClassHeaderDone(nySnipClass *c);
  nySnipClassLink *AddSnipClassLink(nySnipClass *c, short position);
  nyDataClassLink *AddDataClassLink(nyBufferDataClass *c, int position);
  nyStyleListLink *AddStyleListLink(nyStyleList *list, int number);
  void ClearStyleListMap() { style_list_map = nullptr; }
  /* Reports a problem of the format through the error report, unless
     the stream is quiet. */
  void Report(const char *text) const;

  nySnipClassList *snip_classes;
  nyBufferDataClassList *data_classes;
  char read_format[3];
  char read_version[3];
  nySnipClassLink *snip_class_map;
  nyDataClassLink *data_class_map;
  nyStyleListLink *style_list_map;
  int style_list_counter;
  /* Set by a load or save that shows no errors: its format messages
     stay unreported. */
  bool quiet = false;
};

/* ------------------------------------------------------------ the reader */

class nyEditorStreamIn : public nyEditorStream {
 public:
  explicit nyEditorStreamIn(nyEditorStreamInBase *source);

  nyEditorStreamIn *Get(long *v);
  nyEditorStreamIn *Get(int *v);
  nyEditorStreamIn *Get(short *v);
  nyEditorStreamIn *Get(char *v);
  nyEditorStreamIn *Get(double *v);
  nyEditorStreamIn *Get(float *v);
  nyEditorStreamIn *GetFixed(long *v);
  nyEditorStreamIn *GetFixed(int *v);
  /* A new block of the stored count of bytes; null with length 0 on
     failure. */
  char *GetString(long *length = nullptr);
  /* Keeps at most capacity bytes of the stored string in buffer, skips the
     rest, and answers in *kept the bytes kept (0 on failure). */
  nyEditorStreamIn *GetIntoBuffer(long *kept, char *buffer, long capacity);
  /* GetIntoBuffer of at most capacity - 1 bytes, then a terminating NUL. */
  nyEditorStreamIn *GetName(char *buffer, long capacity);
  void SetBoundary(long n);
  void RemoveBoundary();
  void Skip(long n);
  long Tell();
  void JumpTo(long position);
  bool IsOk() const { return !bad; }
  /* Bytes that may still be read: to the innermost boundary or the end. */
  long Remaining();
  void Fail(const char *message);

  nyEditorStreamInBase *source;
  long *boundaries;
  int boundary_count, boundary_capacity;
  bool bad;

 private:
  bool Check();
  bool ReadBytes(char *buffer, long n);
  bool ReadFixedBytes(unsigned char *b, int n);
  bool LittleEndian() const;
};

/* ------------------------------------------------------------ the writer */

class nyEditorStreamOut : public nyEditorStream {
 public:
  explicit nyEditorStreamOut(nyEditorStreamOutBase *sink);

  nyEditorStreamOut *Put(long v);
  nyEditorStreamOut *Put(int v) { return Put(static_cast<long>(v)); }
  nyEditorStreamOut *Put(short v) { return Put(static_cast<long>(v)); }
  nyEditorStreamOut *Put(char v) { return Put(static_cast<long>(static_cast<signed char>(v))); }
  nyEditorStreamOut *Put(double v);
  nyEditorStreamOut *Put(float v) { return Put(static_cast<double>(v)); }
  /* count = length + 1, the NUL included. */
  nyEditorStreamOut *Put(const char *text);
  nyEditorStreamOut *Put(long count, const char *bytes);
  nyEditorStreamOut *PutFixed(long v);
  long Tell();
  void JumpTo(long position);
  bool IsOk() const { return !bad; }

  nyEditorStreamOutBase *sink;
  bool bad;

 private:
  void Check();
  void WriteBytes(const char *bytes, long n);
};

/* The process-wide byte order of fixed integers and doubles. */
void nySetEditorStreamBigEndian(bool on);
bool nyEditorStreamBigEndian();

#endif
