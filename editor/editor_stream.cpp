/* Editor stream sources and sinks, the reader's checks and encodings, the
   writer's encodings, and the per-stream class and style-list maps. */
#include "editor/editor_stream.h"

#include <cstring>

#include "editor/snip_class_list.h"
#include "gc.h"
#include "toolkit/runtime_services.h"

// Carries numbers, strings and record limits between the editor and a file or memory block. The
// reader's Get calls come down to ReadBytes, which checks the bad flag, the innermost boundary and
// the source before it takes bytes; the writer's Put calls come down to WriteBytes and the sink.
// Compact numbers have one byte layout, while fixed integers and doubles follow the process-wide
// flag declared here, so that flag must not change in the middle of a stream. Each stream also
// keeps linked lists that map classes and style lists to their numbers in that stream.
static bool big_endian = false;

void nySetEditorStreamBigEndian(bool on) { big_endian = on; }
bool nyEditorStreamBigEndian() { return big_endian; }

/* ------------------------------------------------------- file sources */

long nyEditorStreamInFileBase::Tell() { return ftell(file); }
void nyEditorStreamInFileBase::Seek(long p) { fseek(file, p, SEEK_SET); }
void nyEditorStreamInFileBase::Skip(long n) { fseek(file, n, SEEK_CUR); }
// The end of the file does not count as bad here, since ferror reports only errors. ReadBytes
// notices a file that ends early by the short count from Read.
bool nyEditorStreamInFileBase::Bad() { return ferror(file) != 0; }

long nyEditorStreamInFileBase::Read(char *buffer, long n) {
  return n > 0 ? static_cast<long>(fread(buffer, 1, n, file)) : 0;
}

// Measures once by seeking to the end and back, then answers from the cached value. A file that
// cannot tell or seek gives -1, which is cached too, and Remaining then relies on the boundaries
// alone.
long nyEditorStreamInFileBase::Length() {
  if (length != -2) return length;
  long here = ftell(file);
  if (here < 0 || fseek(file, 0, SEEK_END) != 0) return length = -1;
  length = ftell(file);
  fseek(file, here, SEEK_SET);
  return length;
}

long nyEditorStreamOutFileBase::Tell() { return ftell(file); }
void nyEditorStreamOutFileBase::Seek(long p) { fseek(file, p, SEEK_SET); }
bool nyEditorStreamOutFileBase::Bad() { return ferror(file) != 0; }

void nyEditorStreamOutFileBase::Write(const char *bytes, long n) {
  if (n > 0) fwrite(bytes, 1, n, file);
}

/* ----------------------------------------------------- string sources */

nyEditorStreamInStringBase::nyEditorStreamInStringBase(const char *b, long n)
    : bytes(b), length(n < 0 ? 0 : n), position(0), bad(false) {}

// A negative position is ignored, and one past the end stops at the end.
void nyEditorStreamInStringBase::Seek(long p) {
  if (p >= 0) position = p < length ? p : length;
}

void nyEditorStreamInStringBase::Skip(long n) {
  position += n;
  if (position > length) position = length;
  if (position < 0) position = 0;
}

long nyEditorStreamInStringBase::Read(char *buffer, long n) {
  if (n <= 0) return 0;
  // A read past the end still delivers the bytes that are left, but marks the source bad.
  if (position + n > length) {
    bad = true;
    n = length - position;
  }
  memcpy(buffer, bytes + position, n);
  position += n;
  return n;
}

nyEditorStreamOutStringBase::nyEditorStreamOutStringBase() : capacity(50), length(0), position(0) {
  buffer = static_cast<char *>(GC_alloc_ptrfree(capacity));
}

// Clamping to length keeps gaps of unwritten bytes out of the buffer.
void nyEditorStreamOutStringBase::Seek(long p) { position = p < 0 ? 0 : p > length ? length : p; }

void nyEditorStreamOutStringBase::Write(const char *bytes, long n) {
  if (n <= 0) return;
  if (position + n > capacity) {
    // The new size always suffices because position never exceeds capacity: with capacity 50,
    // position 45 and n 10, the buffer grows to 110 for the 55 bytes needed.
    long cap = n + 2 * capacity;
    char *fresh = static_cast<char *>(GC_alloc_ptrfree(cap));
    memcpy(fresh, buffer, length);
    buffer = fresh;
    capacity = cap;
  }
  memcpy(buffer + position, bytes, n);
  position += n;
  // Writing over earlier bytes after a Seek back leaves length alone, so a count can be patched
  // without cutting off what follows it.
  if (position > length) length = position;
}

// Hands out the live buffer, not a copy, and adds no terminating NUL, so callers need the length.
// A later Write that grows the buffer moves on to a new block.
char *nyEditorStreamOutStringBase::GetString(long *length_out) {
  if (length_out) *length_out = length;
  return buffer;
}

/* ------------------------------------------------- the maps of a stream */

nyEditorStream::nyEditorStream()
    : nyObject(false), snip_classes(get_the_snip_class_list()), data_classes(get_the_editor_data_class_list()),
      snip_class_map(nullptr), data_class_map(nullptr), style_list_map(nullptr), style_list_counter(0) {
  read_format[0] = read_version[0] = 0;
}

template <typename Link>
static Link *new_link() {
  return static_cast<Link *>(GC_native_new(sizeof(Link)));
}

nySnipClassLink *nyEditorStream::AddSnipClassLink(nySnipClass *c, short position) {
  nySnipClassLink *l = new_link<nySnipClassLink>();
  l->c = c;
  l->position = position;
  // New links go in front, so the list runs from newest to oldest; link_of depends on this order.
  l->next = snip_class_map;
  snip_class_map = l;
  return l;
}

nyDataClassLink *nyEditorStream::AddDataClassLink(nyBufferDataClass *c, int position) {
  nyDataClassLink *l = new_link<nyDataClassLink>();
  l->c = c;
  l->position = position;
  l->next = data_class_map;
  data_class_map = l;
  return l;
}

nyStyleListLink *nyEditorStream::AddStyleListLink(nyStyleList *list, int number) {
  nyStyleListLink *l = new_link<nyStyleListLink>();
  l->list = list;
  l->number = number;
  l->next = style_list_map;
  style_list_map = l;
  return l;
}

/* The oldest link of a class is the table's own entry. */
static nySnipClassLink *link_of(nySnipClassLink *l, nySnipClass *c) {
  nySnipClassLink *found = nullptr;
  // There is no early exit: the last match in the list is the oldest link.
  for (; l; l = l->next)
    if (l->c == c) found = l;
  return found;
}

int nyEditorStream::ReadingVersion(nySnipClass *c) {
  nySnipClassLink *l = link_of(snip_class_map, c);
  return l ? l->version : 0;
}

int nyEditorStream::SnipClassPosition(nySnipClass *c) {
  nySnipClassLink *l = link_of(snip_class_map, c);
  return l ? l->position : -1;
}

int nyEditorStream::DataClassPosition(nyBufferDataClass *c) {
  int found = -1;
  // Runs to the end of the list for the same reason as link_of, so the oldest link's position
  // wins.
  for (nyDataClassLink *l = data_class_map; l; l = l->next)
    if (l->c == c) found = l->position;
  return found;
}

int nyEditorStream::IsClassHeaderDone(nySnipClass *c) {
  nySnipClassLink *l = link_of(snip_class_map, c);
  return l ? l->header_done : 0;
}

void nyEditorStream::SetClassHeaderDone(nySnipClass *c) {
  if (nySnipClassLink *l = link_of(snip_class_map, c)) l->header_done = 1;
}

// Quiet suppresses only the message; callers set their bad flag regardless.
void nyEditorStream::Report(const char *text) const {
  if (!quiet) report_error_message(text);
}

/* ------------------------------------------------------------ the reader */

static const char *const overread_message = "Overread caused by file corruption or unknown internal error.";

nyEditorStreamIn::nyEditorStreamIn(nyEditorStreamInBase *s)
    : source(s), boundaries(nullptr), boundary_count(0), boundary_capacity(0), bad(false) {}

void nyEditorStreamIn::Fail(const char *message) {
  // Only the first failure is reported; later ones caused by it stay silent.
  if (bad) return;
  bad = true;
  Report(message);
}

long nyEditorStreamIn::Remaining() {
  long here = source->Tell();
  long limit = source->Length();
  // Boundaries are absolute positions, and only the innermost is compared with the source's
  // length. When neither limit is known, the largest 32-bit value stands for no limit.
  if (boundary_count && (limit < 0 || boundaries[boundary_count - 1] < limit)) limit = boundaries[boundary_count - 1];
  if (limit < 0) return 0x7FFFFFFF;
  return limit > here ? limit - here : 0;
}

bool nyEditorStreamIn::Check() {
  if (bad) return false;
  if (boundary_count && source->Tell() >= boundaries[boundary_count - 1]) {
    Fail(overread_message);
    return false;
  }
  if (source->Bad()) {
    Fail("Unknown stream error.");
    return false;
  }
  return true;
}

/* n bytes or nothing: a read that would leave its record turns the stream
   bad before any byte is taken. */
bool nyEditorStreamIn::ReadBytes(char *buffer, long n) {
  // Reading nothing succeeds even exactly at a boundary, where Check would fail. An empty string
  // may therefore be the last item of a record.
  if (n <= 0) return !bad;
  if (!Check()) return false;
  if (boundary_count && source->Tell() + n > boundaries[boundary_count - 1]) {
    Fail(overread_message);
    return false;
  }
  if (source->Read(buffer, n) != n) {
    bad = true;
    return false;
  }
  return true;
}

// Big-endian reading needs both the process flag and a read_version whose second character is not
// '1'.
bool nyEditorStreamIn::LittleEndian() const { return !big_endian || read_version[1] == '1'; }

bool nyEditorStreamIn::ReadFixedBytes(unsigned char *b, int n) {
  unsigned char raw[8];
  if (!ReadBytes(reinterpret_cast<char *>(raw), n)) {
    // Zeroed bytes make a failed fixed read yield 0. n must be at most 8, the size of raw.
    memset(b, 0, n);
    return false;
  }
  // b receives the bytes most significant first.
  for (int i = 0; i < n; i++) b[i] = LittleEndian() ? raw[n - 1 - i] : raw[i];
  return true;
}

static long from_msb_first(const unsigned char *b) {
  return static_cast<long>((static_cast<unsigned long>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3]);
}

// The top bits of the first byte select the form. Below 0x80 it is the value itself; 10xxxxxx
// holds the high bits of a two-byte number, so 81 2C gives 300. Otherwise bit 0 announces one
// signed byte (C1 FB is -5), bit 1 a signed 16-bit number, and neither bit four bytes. A failed
// read leaves the 0 set at the start.
nyEditorStreamIn *nyEditorStreamIn::Get(long *v) {
  *v = 0;
  unsigned char b[4];
  if (!ReadBytes(reinterpret_cast<char *>(b), 1)) return this;
  if (!(b[0] & 0x80)) {
    *v = b[0];
  } else if (!(b[0] & 0x40)) {
    if (ReadBytes(reinterpret_cast<char *>(b + 1), 1)) *v = ((b[0] & 0x3F) << 8) | b[1];
  } else if (b[0] & 1) {
    if (ReadBytes(reinterpret_cast<char *>(b + 1), 1)) *v = static_cast<signed char>(b[1]);
  } else if (b[0] & 2) {
    if (ReadBytes(reinterpret_cast<char *>(b), 2)) *v = static_cast<short>((b[0] << 8) | b[1]);
  } else if (ReadBytes(reinterpret_cast<char *>(b), 4)) {
    *v = from_msb_first(b);
  }
  return this;
}

/* A compact number narrowed to the width of *v (its low bits). */
template <typename T>
static nyEditorStreamIn *get_narrow(nyEditorStreamIn *in, T *v) {
  long l;
  in->Get(&l);
  *v = static_cast<T>(l);
  return in;
}

nyEditorStreamIn *nyEditorStreamIn::Get(int *v) { return get_narrow(this, v); }
nyEditorStreamIn *nyEditorStreamIn::Get(short *v) { return get_narrow(this, v); }
nyEditorStreamIn *nyEditorStreamIn::Get(char *v) { return get_narrow(this, v); }

nyEditorStreamIn *nyEditorStreamIn::GetFixed(long *v) {
  unsigned char b[4];
  ReadFixedBytes(b, 4);
  *v = from_msb_first(b);
  return this;
}

nyEditorStreamIn *nyEditorStreamIn::GetFixed(int *v) {
  long l;
  GetFixed(&l);
  *v = static_cast<int>(l);
  return this;
}

nyEditorStreamIn *nyEditorStreamIn::Get(double *v) {
  unsigned char b[8];
  unsigned long long bits = 0;
  if (ReadFixedBytes(b, 8))
    for (int i = 0; i < 8; i++) bits = (bits << 8) | b[i];
  memcpy(v, &bits, 8);
  return this;
}

// Floats are stored as doubles, so this consumes eight bytes.
nyEditorStreamIn *nyEditorStreamIn::Get(float *v) {
  double d;
  Get(&d);
  *v = static_cast<float>(d);
  return this;
}

char *nyEditorStreamIn::GetString(long *length) {
  long n = 0;
  if (length) *length = 0;
  Get(&n);
  if (bad) return nullptr;
  // The count is checked against the bytes left before allocating, so a corrupt count cannot
  // demand a huge block.
  if (n < 0 || n > Remaining()) {
    Fail(overread_message);
    return nullptr;
  }
  char *block = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  if (!block) {
    Fail("String too large (out of memory) reading stream.");
    return nullptr;
  }
  // This extra NUL lies beyond the reported length. A string written by Put(const char *) already
  // counts its own: "abc" comes back with length 4 in a block of 5 bytes.
  block[n] = 0;
  if (!ReadBytes(block, n)) return nullptr;
  if (length) *length = n;
  return block;
}

nyEditorStreamIn *nyEditorStreamIn::GetIntoBuffer(long *kept, char *buffer, long capacity) {
  long n = 0;
  *kept = 0;
  Get(&n);
  if (bad) return this;
  if (n < 0 || n > Remaining()) {
    Fail(overread_message);
    return this;
  }
  long keep = n < capacity ? n : capacity;
  if (keep < 0) keep = 0;
  if (!ReadBytes(buffer, keep)) return this;
  // Skipping the rest leaves the stream just after the string: with 600 bytes stored and a
  // capacity of 501, 99 are skipped.
  if (n > keep) Skip(n - keep);
  if (!bad) *kept = keep;
  return this;
}

nyEditorStreamIn *nyEditorStreamIn::GetName(char *buffer, long capacity) {
  long kept = 0;
  // One byte is held back for the NUL, so capacity must be at least 1. On failure kept is 0 and
  // the name is empty.
  GetIntoBuffer(&kept, buffer, capacity - 1);
  buffer[kept] = 0;
  return this;
}

void nyEditorStreamIn::SetBoundary(long n) {
  if (boundary_count == boundary_capacity) {
    int cap = boundary_capacity ? 2 * boundary_capacity : 10;
    long *b = static_cast<long *>(GC_alloc_ptrfree(cap * sizeof(long)));
    if (boundary_count) memcpy(b, boundaries, boundary_count * sizeof(long));
    boundaries = b;
    boundary_capacity = cap;
  }
  // n counts from the current position. Each boundary needs a matching RemoveBoundary, or later
  // reads stay confined to the finished record.
  boundaries[boundary_count++] = source->Tell() + n;
}

void nyEditorStreamIn::RemoveBoundary() {
  if (boundary_count) boundary_count--;
}

void nyEditorStreamIn::Skip(long n) {
  if (bad) return;
  // Negative n moves back, but not before the start. At position 100 with a limit of 120, Skip(20)
  // is accepted and Skip(21) turns the stream bad.
  if (n < -source->Tell() || n > Remaining()) {
    Fail(overread_message);
    return;
  }
  source->Skip(n);
}

long nyEditorStreamIn::Tell() { return source->Tell(); }

void nyEditorStreamIn::JumpTo(long p) {
  if (bad) return;
  long here = source->Tell();
  if (p < 0 || p > here + Remaining()) {
    Fail(overread_message);
    return;
  }
  source->Seek(p);
}

/* ------------------------------------------------------------ the writer */

nyEditorStreamOut::nyEditorStreamOut(nyEditorStreamOutBase *s) : sink(s), bad(false) {}

void nyEditorStreamOut::Check() {
  if (bad) return;
  if (sink->write_failed || sink->Bad()) {
    bad = true;
    Report("Unknown stream error.");
  }
}

void nyEditorStreamOut::WriteBytes(const char *bytes, long n) {
  Check();
  sink->Write(bytes, n);
  // Bad is polled at the start of each write, while write_failed is also looked at right after it,
  // so the writer goes bad at that very write.
  if (sink->write_failed) Check();
}

// Picks the form by range, matching the reader's Get: 5 gives 05, 300 gives 81 2C, -5 gives C1 FB,
// and 10000 gives C0 00 00 27 10. The 16-bit form that Get accepts is not produced here.
nyEditorStreamOut *nyEditorStreamOut::Put(long v) {
  unsigned char b[5];
  int n;
  if (v >= 0 && v <= 127) {
    b[0] = static_cast<unsigned char>(v);
    n = 1;
  } else if (v >= 128 && v <= 8191) {
    b[0] = static_cast<unsigned char>(0x80 | (v >> 8));
    b[1] = static_cast<unsigned char>(v & 0xFF);
    n = 2;
  } else if (v >= -127 && v < 0) {
    b[0] = 0xC1;
    b[1] = static_cast<unsigned char>(v & 0xFF);
    n = 2;
  } else {
    unsigned long u = static_cast<unsigned long>(v);
    b[0] = 0xC0;
    b[1] = u >> 24, b[2] = (u >> 16) & 0xFF, b[3] = (u >> 8) & 0xFF, b[4] = u & 0xFF;
    n = 5;
  }
  WriteBytes(reinterpret_cast<char *>(b), n);
  return this;
}

/* bytes holds n bytes most significant first. */
static void order_bytes(unsigned char *out, const unsigned char *msb_first, int n) {
  for (int i = 0; i < n; i++) out[i] = big_endian ? msb_first[i] : msb_first[n - 1 - i];
}

// Always takes four bytes whatever the value, so a placeholder can be overwritten in place.
// nyImageSnip::Write puts 0, writes its chunks, then jumps back to store their count.
nyEditorStreamOut *nyEditorStreamOut::PutFixed(long v) {
  unsigned long u = static_cast<unsigned long>(v);
  unsigned char m[4] = {static_cast<unsigned char>(u >> 24), static_cast<unsigned char>(u >> 16),
                        static_cast<unsigned char>(u >> 8), static_cast<unsigned char>(u)};
  unsigned char b[4];
  order_bytes(b, m, 4);
  WriteBytes(reinterpret_cast<char *>(b), 4);
  return this;
}

nyEditorStreamOut *nyEditorStreamOut::Put(double v) {
  unsigned long long bits;
  memcpy(&bits, &v, 8);
  unsigned char m[8], b[8];
  for (int i = 0; i < 8; i++) m[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
  order_bytes(b, m, 8);
  WriteBytes(reinterpret_cast<char *>(b), 8);
  return this;
}

nyEditorStreamOut *nyEditorStreamOut::Put(const char *text) {
  long n = static_cast<long>(strlen(text)) + 1;
  return Put(n, text);
}

// GetString and GetIntoBuffer read this layout: a compact count, then the raw bytes, which may
// include NULs.
nyEditorStreamOut *nyEditorStreamOut::Put(long count, const char *bytes) {
  Put(count);
  WriteBytes(bytes, count);
  return this;
}

long nyEditorStreamOut::Tell() { return sink->Tell(); }
void nyEditorStreamOut::JumpTo(long p) { sink->Seek(p); }
