/* snip%, snip-class% and snip-class-list<%>: snips and snip classes that
   Scheme subclasses define, reaching the editor engine through their
   peers' overrides, and the snip-class list of the current eventspace. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_stream.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style.h"

BIND_SYMBOL_SET(edit_op, "editOp symbol", false, {"undo", 1}, {"redo", 2}, {"clear", 3}, {"cut", 4}, {"copy", 5},
                {"paste", 6}, {"kill", 7}, {"insert-text-box", 8}, {"insert-pasteboard-box", 9}, {"insert-image", 10},
                {"select-all", 11})
/* In the order get-flags lists them. */
BIND_SYMBOL_SET(snip_flags, "flags symbol list", true, {"uses-buffer-path", SNIP_USES_BUFFER_PATH},
                {"height-depends-on-y", SNIP_HEIGHT_DEPENDS_ON_Y}, {"width-depends-on-y", SNIP_WIDTH_DEPENDS_ON_Y},
                {"height-depends-on-x", SNIP_HEIGHT_DEPENDS_ON_X}, {"width-depends-on-x", SNIP_WIDTH_DEPENDS_ON_X},
                {"handles-events", SNIP_HANDLES_EVENTS}, {"invisible", SNIP_INVISIBLE}, {"is-text", SNIP_IS_TEXT},
                {"hard-newline", SNIP_HARD_NEWLINE}, {"newline", SNIP_NEWLINE}, {"can-append", SNIP_CAN_APPEND})

namespace {

using binding::Any;
using binding::Bool;
using binding::Int;
using binding::NonNegInt;
using binding::NonNegReal;
using binding::Opt;
using binding::Real;
using binding::Str;
using EditOp = binding::Sym<edit_op_set>;
using Out = binding::Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using In = binding::Obj<BIND_FAMILY_REF(editor_stream_in, nyEditorStreamIn)>;
using StyleObj = binding::Obj<BIND_FAMILY_REF(style, nyStyle)>;

/* The flags that Scheme sees: the internal ones never appear. */
struct Flags {
  using native = long;
  static native in(Scheme_Object *v, const char *w) { return bind_to_symbol_set(&snip_flags_set, v, w); }
  static bool is(Scheme_Object *v) { return bind_symbol_set_has(&snip_flags_set, v); }
  static Scheme_Object *out(native bits) {
    Scheme_Object *list = scheme_null;
    for (int i = snip_flags_set.count; i-- > 0;)
      if (bits & snip_flags_set.symbols[i].value)
        list = scheme_make_pair(bind_from_symbol_set(&snip_flags_set, snip_flags_set.symbols[i].value), list);
    return list;
  }
};

struct snip_family;
struct snip_class_family;
using SnipObj = binding::Obj<snip_family>;
using SnipOrFalse = binding::Obj<snip_family, true>;
using ClassOrFalse = binding::Obj<snip_class_family, true>;

Scheme_Object *snip_text(nySnip *s, long offset, long num, int flat) {
  int n = 0;
  char *text = s->GetText((int)offset, (int)num, flat, &n);
  return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
}

/* The boxes hold snips on entry (the initial parts) and receive the parts. */
void split_into(nySnip *s, bool nonvirtual, long position, nySnip **first, nySnip **second) {
  nonvirtual ? s->nySnip::Split((int)position, first, second) : s->Split((int)position, first, second);
}

using S = nySnip;

struct snip_family : binding::Family<snip_family, nySnip> {
  static constexpr const char *name = "snip%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = 348;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 26;
  static nySnip *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = binding::Methods<
      binding::Method<"previous", SnipOrFalse(), [](S *s) { return s->Previous(); }>,
      binding::Method<"next", SnipOrFalse(), [](S *s) { return s->Next(); }>,
      binding::Site<"get-scroll-step-offset", Real(NonNegInt), [](S *s, bool nv, long step) {
        return (double)(nv ? s->nySnip::GetScrollStepOffset(step) : s->GetScrollStepOffset(step));
      }>,
      binding::Site<"find-scroll-step", Int(Real), [](S *s, bool nv, double y) {
        return nv ? s->nySnip::FindScrollStep((float)y) : s->FindScrollStep((float)y);
      }>,
      binding::Site<"get-num-scroll-steps", Int(), BIND_VIRTUAL(nySnip, GetNumScrollSteps)>,
      binding::Site<"resize", Bool(NonNegReal, NonNegReal), [](S *s, bool nv, double w, double h) {
        return (int)(nv ? s->nySnip::Resize((float)w, (float)h) : s->Resize((float)w, (float)h));
      }>,
      binding::Site<"write", void(Out), BIND_VIRTUAL(nySnip, Write)>,
      binding::Site<"match?", Bool(SnipObj), [](S *s, bool nv, S *o) { return (int)(nv ? s->nySnip::Match(o) : s->Match(o)); }>,
      binding::Site<"can-do-edit-operation?", Bool(EditOp, Opt<Bool, 1>), [](S *s, bool nv, long op, int rec) {
        return (int)(nv ? s->nySnip::CanDoEditOperation((int)op, rec) : s->CanDoEditOperation((int)op, rec));
      }>,
      binding::Site<"do-edit-operation", void(EditOp, Opt<Bool, 1>, Opt<Int, 0>), [](S *s, bool nv, long op, int rec, long t) {
        nv ? s->nySnip::DoEditOperation((int)op, rec, t) : s->DoEditOperation((int)op, rec, t);
      }>,
      binding::Site<"own-caret", void(Bool), [](S *s, bool nv, int own) { nv ? s->nySnip::OwnCaret(own) : s->OwnCaret(own); }>,
      binding::Site<"size-cache-invalid", void(), BIND_VIRTUAL(nySnip, SizeCacheInvalid)>,
      binding::Site<"copy", SnipObj(), BIND_VIRTUAL(nySnip, Copy)>,
      binding::Site<"get-text", Any(NonNegInt, NonNegInt, Opt<Bool, 0>), [](S *s, bool nv, long offset, long num, int flat) {
        return nv ? [&] {
          int n = 0;
          char *text = s->nySnip::GetText((int)offset, (int)num, flat, &n);
          return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
        }() : snip_text(s, offset, num, flat);
      }>,
      binding::Site<"merge-with", SnipOrFalse(SnipObj), BIND_VIRTUAL(nySnip, MergeWith)>,
      binding::Site<"split", void(NonNegInt, binding::BoxOf<SnipObj>, binding::BoxOf<SnipObj>), split_into>,
      binding::Method<"release-from-owner", Bool(), [](S *s) { return (int)s->ReleaseFromOwner(); }>,
      binding::Method<"is-owned?", Bool(), [](S *s) { return (int)s->IsOwned(); }>,
      binding::Method<"set-style", void(StyleObj), [](S *s, nyStyle *st) { s->SetStyle(st); }>,
      binding::Method<"set-flags", void(Flags), [](S *s, long f) { s->SetFlags((int)f); }>,
      binding::Method<"set-count", void(binding::IntIn<1, 100000>), [](S *s, long n) { s->SetCount((int)n); }>,
      binding::Getter<"get-count", Int, &nySnip::count>,
      binding::Getter<"get-flags", Flags, &nySnip::flags>,
      binding::Getter<"get-style", StyleObj, &nySnip::style>,
      binding::Getter<"get-snipclass", ClassOrFalse, &nySnip::snipclass>,
      binding::Setter<"set-snipclass", ClassOrFalse, &nySnip::snipclass>>;
};

template <binding::Text Name, class Sig>
using SnipOver = binding::Override<snip_family, Name, Sig>;

/* A snip whose operations a Scheme subclass may override (none guarded). */
class nySnipPeer : public binding::Peer<nySnip> {
 public:
  long GetNumScrollSteps() override {
    return SnipOver<"get-num-scroll-steps", NonNegInt()>::call(this, false, 1L, [&] { return S::GetNumScrollSteps(); });
  }
  bool Resize(float w, float h) override {
    return SnipOver<"resize", Bool(Real, Real)>::call(
        this, false, 0, [&] { return (int)S::Resize(w, h); }, (double)w, (double)h);
  }
  void Write(nyEditorStreamOut *out) override {
    SnipOver<"write", void(Out)>::call(this, false, 0, [&] { S::Write(out); }, out);
  }
  bool Match(nySnip *other) override {
    return SnipOver<"match?", Bool(SnipObj)>::call(this, false, 0, [&] { return (int)S::Match(other); }, other);
  }
  void SizeCacheInvalid() override {
    SnipOver<"size-cache-invalid", void()>::call(this, false, 0, [&] { S::SizeCacheInvalid(); });
  }
  nySnip *Copy() override {
    return SnipOver<"copy", SnipObj()>::call(this, false, (nySnip *)nullptr, [&] { return S::Copy(); });
  }
  /* The length the caller asks for is the answered string's. */
  char *GetText(int offset, int num, bool flat, int *length) override {
    char *text = SnipOver<"get-text", Str(Int, Int, Bool)>::call(
        this, false, (char *)nullptr, [&] { return S::GetText(offset, num, flat, length); }, (long)offset, (long)num,
        (int)flat);
    if (length) *length = text ? (int)strlen(text) : 0;
    return text;
  }
  nySnip *MergeWith(nySnip *prev) override {
    return SnipOver<"merge-with", SnipOrFalse(SnipObj)>::call(
        this, false, (nySnip *)nullptr, [&] { return S::MergeWith(prev); }, prev);
  }
};

nySnip *snip_family::make() { return new nySnipPeer(); }

/* ---------------------------------------------------------- snip classes */

using C = nySnipClass;

/* read on a class made in Scheme reaches the native side only from a
   super call: it reads nothing. */
nySnip *read_snip(C *c, bool nonvirtual, nyEditorStreamIn *in) { return nonvirtual ? nullptr : c->Read(in); }

struct snip_class_family : binding::Family<snip_class_family, nySnipClass> {
  static constexpr const char *name = "snip-class%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = 352;
  static constexpr int method_count = 8;
  static nySnipClass *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = binding::Methods<
      binding::Method<"reading-version", Int(In), [](C *c, nyEditorStreamIn *in) { return (long)c->ReadingVersion(in); }>,
      binding::Site<"write-header", Bool(Out), [](C *c, bool nv, nyEditorStreamOut *out) {
        return (int)(nv ? c->nySnipClass::WriteHeader(out) : c->WriteHeader(out));
      }>,
      binding::Site<"read-header", Bool(In), [](C *c, bool nv, nyEditorStreamIn *in) {
        return (int)(nv ? c->nySnipClass::ReadHeader(in) : c->ReadHeader(in));
      }>,
      binding::Site<"read", SnipOrFalse(In), read_snip>,
      binding::Getter<"get-classname", binding::StrOrFalse, &nySnipClass::classname>,
      binding::Setter<"set-classname", binding::KeptStr, &nySnipClass::classname>,
      binding::Getter<"get-version", Int, &nySnipClass::version>,
      binding::Setter<"set-version", Int, &nySnipClass::version>>;
};

template <binding::Text Name, class Sig>
using ClassOver = binding::Override<snip_class_family, Name, Sig>;

class nySnipClassPeer : public binding::Peer<nySnipClass> {
 public:
  nySnip *Read(nyEditorStreamIn *in) override {
    return ClassOver<"read", SnipOrFalse(In)>::call(this, false, (nySnip *)nullptr, [] { return (nySnip *)nullptr; }, in);
  }
  bool ReadHeader(nyEditorStreamIn *in) override {
    return ClassOver<"read-header", Bool(In)>::call(this, false, 0, [&] { return (int)C::ReadHeader(in); }, in);
  }
  bool WriteHeader(nyEditorStreamOut *out) override {
    return ClassOver<"write-header", Bool(Out)>::call(this, false, 0, [&] { return (int)C::WriteHeader(out); }, out);
  }
};

nySnipClass *snip_class_family::make() {
  nySnipClassPeer *c = new nySnipClassPeer();
  c->SetClassname("nybad");
  c->SetVersion(0);
  c->required = 0;
  return c;
}

using L = nySnipClassList;
using ClassObj = binding::Obj<snip_class_family>;

struct snip_class_list_family : binding::Family<snip_class_list_family, nySnipClassList> {
  static constexpr const char *name = "snip-class-list%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "snip-class-list<%>";
  static constexpr long maker_type = 376;
  static constexpr int method_count = 5;
  using methods = binding::Methods<
      binding::Method<"nth", ClassOrFalse(NonNegInt), [](L *l, long n) { return l->Nth((int)n); }>,
      binding::Method<"number", Int(), [](L *l) { return (long)l->Number(); }>,
      binding::Method<"add", void(ClassObj), [](L *l, C *c) { l->Add(c); }>,
      binding::Method<"find-position", Int(ClassObj), [](L *l, C *c) { return (long)l->FindPosition(c); }>,
      binding::Method<"find", ClassOrFalse(Str), [](L *l, char *name) { return l->Find(name); }>>;
};

}  // namespace

BIND_FAMILY_FUNCTIONS(snip, snip_family)
BIND_FAMILY_FUNCTIONS(snip_class, snip_class_family)
BIND_FAMILY_FUNCTIONS(snip_class_list, snip_class_list_family)
