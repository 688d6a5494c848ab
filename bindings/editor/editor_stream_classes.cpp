/* The editor stream classes: the byte source and sink bases, whose Scheme
   subclasses bring their own transport through overrides of their
   methods; the string source and sink; the reader and writer over them.
   All their natives carry type 0, and every constructor and wrap holds a
   weak native link. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/family.h"
#include "editor/editor_stream.h"

namespace {

using binding::Any;
using binding::Bool;
using binding::BoxOf;
using binding::Int;
using binding::Leads;
using binding::NonNegInt;
using binding::Real;
using binding::Str;
using binding::WholeStr;

/* A flonum, for the case of "<<" chosen by it. */
struct Flonum : Real {
  // True for inexact numbers only, so "<<" sends 3.0 to the inexact case and 3 to the exact one.
  // The test has to come before the exact case there, because that case is the last and takes what
  // the string and flonum tests leave over.
  static bool is(Scheme_Object *v) { return SCHEME_DBLP(v); }
};

/* A box whose content is an exact integer: chooses the exact cases. */
struct ExactBox {
  // The box's content on entry decides which kind of number is read: a box holding 0 selects the
  // long overload of Get, a box holding 0.0 the double one. The caller must therefore fill the box
  // to match what was written. The box test comes first so that the content of a non-box is never
  // looked at.
  static bool is(Scheme_Object *v) { return SCHEME_BOXP(v) && bind_is_integer(SCHEME_BOX_VAL(v)); }
};

/* ---------------------------------------------------- the byte source */

struct in_base_family;
struct out_base_family;

const char *read_where = "read in editor-stream-in-base%";

/* The vector's characters into n bytes of the buffer. */
void vector_to_bytes(Scheme_Object *vec, char *buffer, long n) {
  // Only the elements are checked here, so the caller must already know that vec is a vector of at
  // least n elements. A non-character raises part way through, with the bytes before it already
  // stored, and the error shows the whole vector.
  for (long i = 0; i < n; i++) {
    Scheme_Object *c = SCHEME_VEC_ELS(vec)[i];
    if (!SCHEME_CHARP(c)) bind_raise_type(read_where, "character vector", vec);
    buffer[i] = (char)SCHEME_CHAR_VAL(c);
  }
}

// The vector starts out filled with #f, so each slot holds a proper Scheme value before the
// characters go in.
Scheme_Object *bytes_to_vector(const char *buffer, long n) {
  Scheme_Object *vec = scheme_make_vector((int)n, scheme_false);
  for (long i = 0; i < n; i++) SCHEME_VEC_ELS(vec)[i] = scheme_make_char(buffer[i]);
  return vec;
}

Scheme_Object *bytes_to_list(const char *bytes, long n) {
  Scheme_Object *list = scheme_null;
  // Walks from the last byte to the first so that the list comes out in order without a reversal:
  // for "abc" it conses c, then b, then a. The index is tested before it is decremented, so n of 0
  // gives the empty list.
  for (long i = n; i-- > 0;) list = scheme_make_pair(scheme_make_char(bytes[i]), list);
  return list;
}

/* A source whose bytes come from its Scheme methods. */
class nyEditorStreamInBasePeer : public binding::Peer<nyEditorStreamInBase> {
 public:
  long Tell() override;
  void Seek(long position) override;
  void Skip(long n) override;
  bool Bad() override;
  long Read(char *buffer, long n) override;
};

/* A sink whose bytes go to its Scheme methods. */
class nyEditorStreamOutBasePeer : public binding::Peer<nyEditorStreamOutBase> {
 public:
  long Tell() override;
  void Seek(long position) override;
  bool Bad() override;
  void Write(const char *bytes, long n) override;
};

// Both makers return the dedicated peer classes, which is what is_base_peer tests for. A string
// source or sink is a Peer of another class, so it fails that test and its own native operations
// are called.
nyEditorStreamInBase *new_in_base() { return new nyEditorStreamInBasePeer(); }
nyEditorStreamOutBase *new_out_base() { return new nyEditorStreamOutBasePeer(); }

/* The base primitives on a base peer reach a Scheme subclass only through
   its super calls: they answer the defaults of a source without Scheme
   methods. Elsewhere they call the source's own operations. */
bool is_base_peer(nyEditorStreamInBase *s) { return dynamic_cast<nyEditorStreamInBasePeer *>(s) != nullptr; }
bool is_base_peer(nyEditorStreamOutBase *s) { return dynamic_cast<nyEditorStreamOutBasePeer *>(s) != nullptr; }

long read_into_vector(nyEditorStreamInBase *s, Scheme_Object *vec) {
  if (!SCHEME_VECTORP(vec)) bind_raise_type(read_where, "character vector", vec);
  long n = SCHEME_VEC_SIZE(vec);
  // The extra byte keeps the request above zero for an empty vector.
  char *buffer = (char *)GC_alloc_ptrfree(n + 1);
  // Loading the vector first does two jobs. A non-character raises before the source is touched,
  // so no bytes are consumed, and elements the source does not fill keep their characters: if 3
  // bytes arrive for a vector of 5, the last two go back as they were.
  vector_to_bytes(vec, buffer, n);
  // On a base peer, s->Read would look up the Scheme "read" again. A super call made from that
  // very method would then come back to itself without end, so the answer here is a plain 0 bytes.
  long got = is_base_peer(s) ? 0 : s->Read(buffer, n);
  for (long i = 0; i < n; i++) SCHEME_VEC_ELS(vec)[i] = scheme_make_char(buffer[i]);
  return got;
}

template <class S>
bool source_bad(S *s) {
  // Which is_base_peer runs follows from the static type S, so the one template serves sources and
  // sinks. The virtual Bad is skipped on a base peer for the same reason as in read_into_vector:
  // it would lead back to the Scheme method.
  return is_base_peer(s) ? false : s->Bad();
}
template <class S>
long source_tell(S *s) {
  return is_base_peer(s) ? 0 : s->Tell();
}
template <class S>
void source_seek(S *s, long p) {
  // On a base peer the seek does nothing and reports nothing.
  if (!is_base_peer(s)) s->Seek(p);
}

// clang-format off
struct in_base_family : binding::Family<in_base_family, nyEditorStreamInBase> {
  static constexpr const char *name = "editor-stream-in-base%";
  static constexpr const char *super = "object%";
  static constexpr int method_count = 5;
  using constructor = binding::Constructor<binding::Case<"">::make<new_in_base>>;
  using methods = binding::Methods<
      binding::Method<"read", Int(Any), read_into_vector>,
      binding::Method<"bad?", Bool(), source_bad<nyEditorStreamInBase>>,
      binding::Method<"skip", void(NonNegInt), [](nyEditorStreamInBase *s, long n) {
        if (!is_base_peer(s)) s->Skip(n);
      }>,
      binding::Method<"seek", void(NonNegInt), source_seek<nyEditorStreamInBase>>,
      binding::Method<"tell", Int(), source_tell<nyEditorStreamInBase>>>;
};
// clang-format on

/* "write": the proper list's characters, measured first. */
void write_list(nyEditorStreamOutBase *s, Scheme_Object *list) {
  static const char *where = "write in editor-stream-out-base%";
  // A negative length means that the value is not a proper list; 0 is the empty list, which passes
  // and leaves the buffer null.
  int n = scheme_proper_list_length(list);
  if (n < 0) bind_raise_type(where, "proper-list", list);
  char *buffer = n ? (char *)GC_alloc_ptrfree(n) : nullptr;
  Scheme_Object *p = list;
  for (int i = 0; i < n; i++, p = SCHEME_CDR(p)) {
    // The length was measured before the loop, so each pair is tested again before its car is
    // taken. A list that has become shorter in the meantime raises instead of having a non-pair
    // read as a pair.
    if (!SCHEME_PAIRP(p)) scheme_raise_arg_mismatch(where, "expected a proper list: ", list);
    buffer[i] = bind_to_char(SCHEME_CAR(p), where);
  }
  // The characters are checked even when the target is a base peer, so a super call with a bad
  // list still raises; with a good list its bytes are simply dropped.
  if (!is_base_peer(s)) s->Write(buffer, n);
}

// clang-format off
struct out_base_family : binding::Family<out_base_family, nyEditorStreamOutBase> {
  static constexpr const char *name = "editor-stream-out-base%";
  static constexpr const char *super = "object%";
  static constexpr int method_count = 4;
  using constructor = binding::Constructor<binding::Case<"">::make<new_out_base>>;
  using methods = binding::Methods<
      binding::Method<"write", void(Any), write_list>,
      binding::Method<"bad?", Bool(), source_bad<nyEditorStreamOutBase>>,
      binding::Method<"seek", void(NonNegInt), source_seek<nyEditorStreamOutBase>>,
      binding::Method<"tell", Int(), source_tell<nyEditorStreamOutBase>>>;
};
// clang-format on

/* The overrides of the bases: unguarded, their escapes pass to the reader
   or writer's caller. */
template <class F, binding::Text Name, class Sig>
using Over = binding::Override<F, Name, Sig>;

long nyEditorStreamInBasePeer::Tell() {
  // The false selects the unguarded mode, and the lambda supplies the answer when no Scheme method
  // overrides "tell". It is the same 0 that source_tell gives for a base peer, so both ways to the
  // default agree; the other overrides follow this pattern.
  return Over<in_base_family, "tell", Int()>::call(this, false, 0L, [] { return 0L; });
}
void nyEditorStreamInBasePeer::Seek(long p) {
  Over<in_base_family, "seek", void(Int)>::call(
      this, false, 0, [] {}, p);
}
void nyEditorStreamInBasePeer::Skip(long n) {
  Over<in_base_family, "skip", void(Int)>::call(
      this, false, 0, [] {}, n);
}
bool nyEditorStreamInBasePeer::Bad() {
  return Over<in_base_family, "bad?", Bool()>::call(this, false, 0, [] { return 0; });
}
long nyEditorStreamOutBasePeer::Tell() {
  return Over<out_base_family, "tell", Int()>::call(this, false, 0L, [] { return 0L; });
}
void nyEditorStreamOutBasePeer::Seek(long p) {
  Over<out_base_family, "seek", void(Int)>::call(
      this, false, 0, [] {}, p);
}
bool nyEditorStreamOutBasePeer::Bad() {
  return Over<out_base_family, "bad?", Bool()>::call(this, false, 0, [] { return 0; });
}

/* "read" hands the Scheme method a vector of the buffer's bytes and takes
   its characters back into the buffer before the count it answers. */
struct ReadWork {
  // The body handed to bind_run_override is a lambda without captures that receives a single void
  // pointer, so all it needs and its result travel in this struct.
  Scheme_Object *proc;
  Scheme_Object *vec;
  char *buffer;
  long n, result;
};

long nyEditorStreamInBasePeer::Read(char *buffer, long n) {
  // This cache belongs to the lookup of "read" alone; Write keeps a separate one for "write".
  static Scheme_Object *cache;
  // A negative count becomes 0 before the vector is made. The Scheme method is then still called,
  // with an empty vector.
  if (n < 0) n = 0;
  Scheme_Object *proc =
      bind_escape_pending() ? nullptr : bind_find_override(wrapper, in_base_family::klass, "read", &cache);
  if (!proc) return 0;
  // The vector starts as a copy of the buffer, so positions the Scheme method leaves alone go back
  // with the bytes they had.
  ReadWork work = {proc, bytes_to_vector(buffer, n), buffer, n, 0};
  auto body = [](void *data) {
    ReadWork *w = (ReadWork *)data;
    // The method receives the vector through the address of this very slot, so the slot is checked
    // again after the call, before n elements are read out of it.
    Scheme_Object *v = scheme_apply(w->proc, 1, &w->vec);
    if (!SCHEME_VECTORP(w->vec) || SCHEME_VEC_SIZE(w->vec) < w->n)
      bind_raise_type(read_where, "character vector", w->vec);
    // All n characters are copied back, whatever count the method answers, and before that count
    // is converted. A method that answers something other than an integer has therefore already
    // changed the buffer.
    vector_to_bytes(w->vec, w->buffer, w->n);
    w->result = bind_to_long(v, "read in editor-stream-in-base%, extracting return value");
  };
  if (!bind_run_override(body, &work, false)) return 0;
  // The count is held within 0 and n, so the caller is never told of more bytes than its buffer
  // has room for: with n of 10, an answer of -1 becomes 0, 12 becomes 10 and 7 stays 7.
  return work.result < 0 ? 0 : work.result > n ? n : work.result;
}

struct WriteWork {
  Scheme_Object *proc;
  Scheme_Object *list;
};

void nyEditorStreamOutBasePeer::Write(const char *bytes, long n) {
  static Scheme_Object *cache;
  // Bytes that never reach the Scheme write leave a gap: the sink is spent.
  if (bind_escape_pending()) {
    write_failed = true;
    return;
  }
  Scheme_Object *proc = bind_find_override(wrapper, out_base_family::klass, "write", &cache);
  // Without a Scheme "write" the bytes are dropped and the sink is not marked as failed, which
  // matches what write_list does on a base peer.
  if (!proc) return;
  WriteWork work = {proc, bytes_to_list(bytes, n)};
  auto body = [](void *data) {
    WriteWork *w = (WriteWork *)data;
    scheme_apply(w->proc, 1, &w->list);
  };
  // A Scheme write that does not run to its end may have lost some of its bytes, so it counts like
  // one that never started. Write returns nothing, so the flag is the only sign of it, whereas a
  // failed read shows as a count of 0.
  if (!bind_run_override(body, &work, false)) write_failed = true;
}

/* ------------------------------------------- the string source and sink */

using nyInStringPeer = binding::Peer<nyEditorStreamInStringBase>;
using nyOutStringPeer = binding::Peer<nyEditorStreamOutStringBase>;

/* The source reads a copy: a later change of the string changes nothing. */
nyEditorStreamInStringBase *new_in_string(Scheme_Object *s) {
  // The length comes from the string object and not from a search for a NUL, so NULs inside the
  // text are kept. The source is given n as well and so does not depend on a terminator, which the
  // copy does not set.
  long n = SCHEME_STRLEN_VAL(s);
  char *copy = (char *)GC_alloc_ptrfree(n + 1);
  memcpy(copy, SCHEME_STR_VAL(s), n);
  return new nyInStringPeer(copy, n);
}

nyEditorStreamOutStringBase *new_out_string() { return new nyOutStringPeer(); }

/* A fresh string of exactly the bytes written. */
Scheme_Object *written_string(nyEditorStreamOutStringBase *s) {
  long n = 0;
  char *bytes = s->GetString(&n);
  // The last argument asks for a copy, so the Scheme string does not share storage with the sink
  // and later writes cannot change it.
  return scheme_make_sized_string(bytes, n, 1);
}

// clang-format off
struct in_string_family : binding::Family<in_string_family, nyEditorStreamInStringBase> {
  static constexpr const char *name = "editor-stream-in-string-base%";
  static constexpr const char *super = "editor-stream-in-base%";
  // No rows of its own: "read", "seek" and the rest come from the super class. Their primitives
  // see that this is not a base peer and call the native string operations.
  static constexpr int method_count = 0;
  using constructor = binding::Constructor<binding::Case<"", 0, WholeStr>::make<new_in_string>>;
  using methods = binding::Methods<>;
};
// clang-format on

// clang-format off
struct out_string_family : binding::Family<out_string_family, nyEditorStreamOutStringBase> {
  static constexpr const char *name = "editor-stream-out-string-base%";
  static constexpr const char *super = "editor-stream-out-base%";
  static constexpr int method_count = 1;
  using constructor = binding::Constructor<binding::Case<"">::make<new_out_string>>;
  using methods = binding::Methods<binding::Method<"get-string", Any(), written_string>>;
};
// clang-format on

/* ------------------------------------------------- the reader and writer */

using InBase = binding::Obj<in_base_family>;
using OutBase = binding::Obj<out_base_family>;

nyEditorStreamIn *new_reader(nyEditorStreamInBase *source) { return new binding::Peer<nyEditorStreamIn>(source); }
nyEditorStreamOut *new_writer(nyEditorStreamOutBase *sink) { return new binding::Peer<nyEditorStreamOut>(sink); }

/* A counted string: one character fewer than the stored count (the NUL),
   never past the bytes read; #f when the stream was or went bad. */
Scheme_Object *get_counted_string(nyEditorStreamIn *s, long *count) {
  // The box receives the stored count, NUL included, while the string leaves the NUL out: a stored
  // "abc" gives 4 in the box and a string of 3 characters. A count of 0 gives an empty string and
  // not a length of -1. The box is optional, hence the null test, and it is set even when the
  // answer is #f.
  long n = 0;
  char *block = s->GetString(&n);
  if (count) *count = n;
  if (!block) return scheme_false;
  return scheme_make_sized_string(block, n > 0 ? n - 1 : 0, 1);
}

struct in_family;
using Reader = binding::Obj<in_family>;

// clang-format off
struct in_family : binding::Family<in_family, nyEditorStreamIn> {
  static constexpr const char *name = "editor-stream-in%";
  static constexpr const char *super = "object%";
  // An overloaded name counts once however many cases it has, so ">>" and "get" add one each to
  // the 12.
  static constexpr int method_count = 12;
  using constructor = binding::Constructor<binding::Case<"", 0, InBase>::make<new_reader>>;
  using exact_case = binding::MethodCaseWhen<"exact", Leads<ExactBox>, Reader(BoxOf<Int>),
                                             [](nyEditorStreamIn *s, long *v) { return s->Get(v); }>;
  using inexact_case = binding::MethodCaseWhen<"inexact", Leads<>, Reader(BoxOf<Real>),
                                               [](nyEditorStreamIn *s, double *v) { return s->Get(v); }>;
  using methods = binding::Methods<
      binding::Method<"ok?", Bool(), [](nyEditorStreamIn *s) { return (int)s->IsOk(); }>,
      binding::Method<"jump-to", void(NonNegInt), [](nyEditorStreamIn *s, long p) { s->JumpTo(p); }>,
      binding::Method<"tell", Int(), [](nyEditorStreamIn *s) { return s->Tell(); }>,
      binding::Method<"skip", void(NonNegInt), [](nyEditorStreamIn *s, long n) { s->Skip(n); }>,
      binding::Method<"remove-boundary", void(), [](nyEditorStreamIn *s) { s->RemoveBoundary(); }>,
      binding::Method<"set-boundary", void(NonNegInt), [](nyEditorStreamIn *s, long n) { s->SetBoundary(n); }>,
      binding::Overloaded<">>", exact_case, inexact_case>,
      binding::Method<"get-inexact", Real(), [](nyEditorStreamIn *s) {
        double d = 0;
        s->Get(&d);
        return d;
      }>,
      binding::Method<"get-exact", Int(), [](nyEditorStreamIn *s) {
        // The stream is asked whether it is still good after the read, so a failed read answers 0
        // whatever Get left in n. The inexact form above has no such test and answers what d
        // holds, which is 0 if Get stored nothing.
        long n = 0;
        s->Get(&n);
        return s->IsOk() ? n : 0L;
      }>,
      binding::Method<"get-fixed", Reader(BoxOf<Int>), [](nyEditorStreamIn *s, long *v) { return s->GetFixed(v); }>,
      binding::Method<"get-string", Any(binding::Opt<BoxOf<NonNegInt, true>, nullptr>), get_counted_string>,
      binding::Overloaded<"get",
          binding::MethodCaseWhen<"exact number", Leads<ExactBox>, Reader(BoxOf<Int>),
                                  [](nyEditorStreamIn *s, long *v) { return s->Get(v); }>,
          binding::MethodCaseWhen<"inexact number", Leads<>, Reader(BoxOf<Real>),
                                  [](nyEditorStreamIn *s, double *v) { return s->Get(v); }>>>;
};
// clang-format on

struct out_family;
using Writer = binding::Obj<out_family>;

/* The count and that many of the string's bytes, never past its
   terminating NUL. */
nyEditorStreamOut *put_counted(nyEditorStreamOut *s, long n, Scheme_Object *str) {
  // The limit includes the terminating NUL, so "abc" allows 4 bytes: a count of 2 writes 2 and a
  // count of 10 writes 4. Since get-string drops the last stored byte, a caller who wants the
  // whole text back passes its length plus one.
  long length = SCHEME_STRLEN_VAL(str) + 1;
  return s->Put(n < length ? n : length, SCHEME_STR_VAL(str));
}

nyEditorStreamOut *put_text(nyEditorStreamOut *s, Scheme_Object *str) {
  long length = SCHEME_STRLEN_VAL(str);
  // The NUL is written as part of the text, so "abc" goes out as 4 bytes; get_counted_string
  // relies on this when it takes one off.
  return s->Put(length + 1, SCHEME_STR_VAL(str));
}

// clang-format off
struct out_family : binding::Family<out_family, nyEditorStreamOut> {
  static constexpr const char *name = "editor-stream-out%";
  static constexpr const char *super = "object%";
  // Order matters among the cases of "put": a lone string first, then a number followed by a
  // string, then an exact number, with the inexact case last for what remains. The length is
  // matched as any real but converted as a non-negative integer, so a length of -1 still selects
  // the case with the string.
  static constexpr int method_count = 6;
  using constructor = binding::Constructor<binding::Case<"", 0, OutBase>::make<new_writer>>;
  using methods = binding::Methods<
      binding::Method<"ok?", Bool(), [](nyEditorStreamOut *s) { return (int)s->IsOk(); }>,
      binding::Method<"jump-to", void(NonNegInt), [](nyEditorStreamOut *s, long p) { s->JumpTo(p); }>,
      binding::Method<"tell", Int(), [](nyEditorStreamOut *s) { return s->Tell(); }>,
      binding::Overloaded<"<<",
          binding::MethodCase<"string", 1, Writer(WholeStr), put_text>,
          binding::MethodCase<"inexact number", 1, Writer(Flonum),
                              [](nyEditorStreamOut *s, double d) { return s->Put(d); }>,
          binding::MethodCase<"exact number", 0, Writer(Int),
                              [](nyEditorStreamOut *s, long n) { return s->Put(n); }>>,
      binding::Method<"put-fixed", Writer(Int), [](nyEditorStreamOut *s, long n) { return s->PutFixed(n); }>,
      binding::Overloaded<"put",
          binding::MethodCase<"string without length", 1, Writer(WholeStr), put_text>,
          binding::MethodCaseWhen<"length and string", Leads<Real, Str>, Writer(NonNegInt, WholeStr), put_counted>,
          binding::MethodCase<"exact number", 1, Writer(Int),
                              [](nyEditorStreamOut *s, long n) { return s->Put(n); }>,
          binding::MethodCase<"inexact number", 0, Writer(Real),
                              [](nyEditorStreamOut *s, double d) { return s->Put(d); }>>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(editor_stream_in_base, in_base_family)
BIND_FAMILY_FUNCTIONS(editor_stream_out_base, out_base_family)
BIND_FAMILY_FUNCTIONS(editor_stream_in_string_base, in_string_family)
BIND_FAMILY_FUNCTIONS(editor_stream_out_string_base, out_string_family)
BIND_FAMILY_FUNCTIONS(editor_stream_in, in_family)
BIND_FAMILY_FUNCTIONS(editor_stream_out, out_family)
