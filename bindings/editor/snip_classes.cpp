/* snip%, snip-class% and snip-class-list<%>: snips and snip classes that
   Scheme subclasses define, reaching the editor engine through their
   peers' overrides, and the snip-class list of the current eventspace. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "editor/editor_types.h"
#include "bindings/family_ref.h"
#include "bindings/editor/editor_vocabulary.h"
#include "editor/editor_stream.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/windows/event.h"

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
using Dc = binding::Obj<BIND_FAMILY_REF(dc, nyDC)>;
using CursorOrFalse = binding::Obj<BIND_FAMILY_REF(cursor, nyCursor), true>;
using KeyEvent = binding::Obj<BIND_FAMILY_REF(key_event, nyKeyEvent)>;
using MouseEvent = binding::Obj<BIND_FAMILY_REF(mouse_event, nyMouseEvent)>;
using Caret = binding::Sym<caret_set>;
using SizeBox = binding::Opt<binding::BoxOf<NonNegReal, true>, nullptr>;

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

/* The drawing context test of a snip method, named "<method> in snip%"
   in every snip class. */
template <binding::Text Name>
void snip_dc_check(nyDC *dc) {
  static const char *where = binding::join_text(Name.s, " in snip%");
  binding::check_dc(dc, where);
}

/* The extent's six outputs: floats for the engine beside the doubles
   that the boxes hold (null where nothing is asked). */
struct Extent {
  float f[6];
  double *d[6];
  Extent(double *w, double *h, double *descent, double *space, double *lspace, double *rspace)
      : d{w, h, descent, space, lspace, rspace} {
    for (int i = 0; i < 6; i++) f[i] = d[i] ? (float)*d[i] : 0;
  }
  float *at(int i) { return d[i] ? &f[i] : nullptr; }
  void back() {
    for (int i = 0; i < 6; i++)
      if (d[i]) *d[i] = f[i];
  }
};

void snip_extent(S *s, bool nv, nyDC *dc, double x, double y, double *w, double *h, double *descent, double *space,
                 double *lspace, double *rspace) {
  snip_dc_check<"get-extent">(dc);
  Extent e(w, h, descent, space, lspace, rspace);
  if (nv)
    s->nySnip::GetExtent(dc, x, y, e.at(0), e.at(1), e.at(2), e.at(3), e.at(4), e.at(5));
  else
    s->GetExtent(dc, x, y, e.at(0), e.at(1), e.at(2), e.at(3), e.at(4), e.at(5));
  e.back();
}

struct snip_family : binding::Family<snip_family, nySnip> {
  static constexpr const char *name = "snip%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 33;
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
      binding::Site<"blink-caret", void(Dc, Real, Real), [](S *s, bool nv, nyDC *dc, double x, double y) {
        nv ? s->nySnip::BlinkCaret(dc, x, y) : s->BlinkCaret(dc, x, y);
      }>,
      binding::Site<"own-caret", void(Bool), [](S *s, bool nv, int own) { nv ? s->nySnip::OwnCaret(own) : s->OwnCaret(own); }>,
      binding::Site<"adjust-cursor", CursorOrFalse(Dc, Real, Real, Real, Real, MouseEvent),
                    [](S *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyMouseEvent *e) {
                      snip_dc_check<"adjust-cursor">(dc);
                      return nv ? s->nySnip::AdjustCursor(dc, x, y, ex, ey, e) : s->AdjustCursor(dc, x, y, ex, ey, e);
                    }>,
      binding::Site<"on-char", void(Dc, Real, Real, Real, Real, KeyEvent),
                    [](S *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyKeyEvent *e) {
                      snip_dc_check<"on-char">(dc);
                      nv ? s->nySnip::OnChar(dc, x, y, ex, ey, e) : s->OnChar(dc, x, y, ex, ey, e);
                    }>,
      binding::Site<"on-event", void(Dc, Real, Real, Real, Real, MouseEvent),
                    [](S *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyMouseEvent *e) {
                      snip_dc_check<"on-event">(dc);
                      nv ? s->nySnip::OnEvent(dc, x, y, ex, ey, e) : s->OnEvent(dc, x, y, ex, ey, e);
                    }>,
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
      binding::Site<"draw", void(Dc, Real, Real, Real, Real, Real, Real, Real, Real, Caret),
                    [](S *s, bool nv, nyDC *dc, double x, double y, double l, double t, double r, double b, double dx,
                       double dy, long caret) {
                      snip_dc_check<"draw">(dc);
                      nv ? s->nySnip::Draw(dc, x, y, l, t, r, b, dx, dy, (int)caret)
                         : s->Draw(dc, x, y, l, t, r, b, dx, dy, (int)caret);
                    }>,
      binding::Site<"partial-offset", Real(Dc, Real, Real, NonNegInt),
                    [](S *s, bool nv, nyDC *dc, double x, double y, long offset) {
                      snip_dc_check<"partial-offset">(dc);
                      return (double)(nv ? s->nySnip::PartialOffset(dc, x, y, (int)offset)
                                         : s->PartialOffset(dc, x, y, (int)offset));
                    }>,
      binding::Site<"get-extent", void(Dc, Real, Real, SizeBox, SizeBox, SizeBox, SizeBox, SizeBox, SizeBox), snip_extent>,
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
  using Box = binding::BoxOf<NonNegReal, true>;
  float GetScrollStepOffset(long step) override {
    return SnipOver<"get-scroll-step-offset", NonNegReal(Int)>::call(
        this, false, 0.0, [&] { return (double)S::GetScrollStepOffset(step); }, step);
  }
  long FindScrollStep(float y) override {
    return SnipOver<"find-scroll-step", NonNegInt(Real)>::call(
        this, false, 0L, [&] { return S::FindScrollStep(y); }, (double)y);
  }
  bool CanDoEditOperation(int op, bool recursive) override {
    return SnipOver<"can-do-edit-operation?", Bool(EditOp, Bool)>::call(
        this, false, 0, [&] { return (int)S::CanDoEditOperation(op, recursive); }, (long)op, (int)recursive);
  }
  void DoEditOperation(int op, bool recursive, long time) override {
    SnipOver<"do-edit-operation", void(EditOp, Bool, Int)>::call(
        this, false, 0, [&] { S::DoEditOperation(op, recursive, time); }, (long)op, (int)recursive, time);
  }
  void BlinkCaret(nyDC *dc, float x, float y) override {
    SnipOver<"blink-caret", void(Dc, Real, Real)>::call(
        this, false, 0, [&] { S::BlinkCaret(dc, x, y); }, dc, (double)x, (double)y);
  }
  void OwnCaret(bool own) override {
    SnipOver<"own-caret", void(Bool)>::call(this, false, 0, [&] { S::OwnCaret(own); }, (int)own);
  }
  nyCursor *AdjustCursor(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override {
    return SnipOver<"adjust-cursor", CursorOrFalse(Dc, Real, Real, Real, Real, MouseEvent)>::call(
        this, false, (nyCursor *)nullptr, [&] { return S::AdjustCursor(dc, x, y, ex, ey, e); }, dc, (double)x,
        (double)y, (double)ex, (double)ey, e);
  }
  void OnChar(nyDC *dc, float x, float y, float ex, float ey, nyKeyEvent *e) override {
    SnipOver<"on-char", void(Dc, Real, Real, Real, Real, KeyEvent)>::call(
        this, false, 0, [&] { S::OnChar(dc, x, y, ex, ey, e); }, dc, (double)x, (double)y, (double)ex, (double)ey, e);
  }
  void OnEvent(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override {
    SnipOver<"on-event", void(Dc, Real, Real, Real, Real, MouseEvent)>::call(
        this, false, 0, [&] { S::OnEvent(dc, x, y, ex, ey, e); }, dc, (double)x, (double)y, (double)ex, (double)ey, e);
  }
  void Draw(nyDC *dc, float x, float y, float l, float t, float r, float b, float dx, float dy, int caret) override {
    SnipOver<"draw", void(Dc, Real, Real, Real, Real, Real, Real, Real, Real, Caret)>::call(
        this, false, 0, [&] { S::Draw(dc, x, y, l, t, r, b, dx, dy, caret); }, dc, (double)x, (double)y, (double)l,
        (double)t, (double)r, (double)b, (double)dx, (double)dy, (long)caret);
  }
  float PartialOffset(nyDC *dc, float x, float y, int offset) override {
    return SnipOver<"partial-offset", Real(Dc, Real, Real, Int)>::call(
        this, false, 0.0, [&] { return (double)S::PartialOffset(dc, x, y, offset); }, dc, (double)x, (double)y,
        (long)offset);
  }
  /* The asked outputs go to Scheme as boxes of their current values and
     come back from them. */
  void GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                 float *rspace) override {
    float *out[6] = {w, h, descent, space, lspace, rspace};
    double v[6];
    for (int i = 0; i < 6; i++) v[i] = out[i] ? *out[i] : 0;
    auto place = [&](int i) { return out[i] ? &v[i] : nullptr; };
    SnipOver<"get-extent", void(Dc, Real, Real, Box, Box, Box, Box, Box, Box)>::call(
        this, false, 0,
        [&] {
          S::GetExtent(dc, x, y, w, h, descent, space, lspace, rspace);
          for (int i = 0; i < 6; i++) v[i] = out[i] ? *out[i] : 0;
        },
        dc, (double)x, (double)y, place(0), place(1), place(2), place(3), place(4), place(5));
    for (int i = 0; i < 6; i++)
      if (out[i]) *out[i] = (float)v[i];
  }
  void Split(int position, nySnip **first, nySnip **second) override {
    SnipOver<"split", void(Int, binding::BoxOf<SnipObj>, binding::BoxOf<SnipObj>)>::call(
        this, false, 0, [&] { S::Split(position, first, second); }, (long)position, first, second);
  }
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
  static constexpr long maker_type = nyTYPE_SNIP_CLASS;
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
  static constexpr long maker_type = nyTYPE_SNIP_CLASS_LIST;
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
