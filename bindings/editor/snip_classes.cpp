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
#include "editor/image_snip.h"
#include "editor/text_snip.h"
#include "toolkit/draw/bitmap.h"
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

/* ------------------------------------------- the overridable operations */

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

/* The operations that every snip class declares again: Site rows over
   native class N, the base operation of N called when nonvirtual. */
template <class N>
struct SnipOps {
  static double scroll_step_offset(N *s, bool nv, long step) {
    return nv ? s->N::GetScrollStepOffset(step) : s->GetScrollStepOffset(step);
  }
  static long find_scroll_step(N *s, bool nv, double y) { return nv ? s->N::FindScrollStep(y) : s->FindScrollStep(y); }
  static long num_scroll_steps(N *s, bool nv) { return nv ? s->N::GetNumScrollSteps() : s->GetNumScrollSteps(); }
  static int resize(N *s, bool nv, double w, double h) { return nv ? s->N::Resize(w, h) : s->Resize(w, h); }
  static void write(N *s, bool nv, nyEditorStreamOut *out) { nv ? s->N::Write(out) : s->Write(out); }
  static int match(N *s, bool nv, nySnip *o) { return nv ? s->N::Match(o) : s->Match(o); }
  static int can_do(N *s, bool nv, long op, int rec) {
    return nv ? s->N::CanDoEditOperation((int)op, rec) : s->CanDoEditOperation((int)op, rec);
  }
  static void do_edit(N *s, bool nv, long op, int rec, long time) {
    nv ? s->N::DoEditOperation((int)op, rec, time) : s->DoEditOperation((int)op, rec, time);
  }
  static void blink_caret(N *s, bool nv, nyDC *dc, double x, double y) {
    nv ? s->N::BlinkCaret(dc, x, y) : s->BlinkCaret(dc, x, y);
  }
  static void own_caret(N *s, bool nv, int own) { nv ? s->N::OwnCaret(own) : s->OwnCaret(own); }
  static nyCursor *adjust_cursor(N *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyMouseEvent *e) {
    snip_dc_check<"adjust-cursor">(dc);
    return nv ? s->N::AdjustCursor(dc, x, y, ex, ey, e) : s->AdjustCursor(dc, x, y, ex, ey, e);
  }
  static void on_char(N *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyKeyEvent *e) {
    snip_dc_check<"on-char">(dc);
    nv ? s->N::OnChar(dc, x, y, ex, ey, e) : s->OnChar(dc, x, y, ex, ey, e);
  }
  static void on_event(N *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyMouseEvent *e) {
    snip_dc_check<"on-event">(dc);
    nv ? s->N::OnEvent(dc, x, y, ex, ey, e) : s->OnEvent(dc, x, y, ex, ey, e);
  }
  static void size_cache_invalid(N *s, bool nv) { nv ? s->N::SizeCacheInvalid() : s->SizeCacheInvalid(); }
  static nySnip *copy(N *s, bool nv) { return nv ? s->N::Copy() : s->Copy(); }
  static Scheme_Object *get_text(N *s, bool nv, long offset, long num, int flat) {
    int n = 0;
    char *text = nv ? s->N::GetText((int)offset, (int)num, flat, &n) : s->GetText((int)offset, (int)num, flat, &n);
    return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
  }
  static nySnip *merge_with(N *s, bool nv, nySnip *prev) { return nv ? s->N::MergeWith(prev) : s->MergeWith(prev); }
  /* The boxes hold snips on entry (the initial parts) and receive the parts. */
  static void split(N *s, bool nv, long position, nySnip **first, nySnip **second) {
    nv ? s->N::Split((int)position, first, second) : s->Split((int)position, first, second);
  }
  static void draw(N *s, bool nv, nyDC *dc, double x, double y, double l, double t, double r, double b, double dx,
                   double dy, long caret) {
    snip_dc_check<"draw">(dc);
    nv ? s->N::Draw(dc, x, y, l, t, r, b, dx, dy, (int)caret) : s->Draw(dc, x, y, l, t, r, b, dx, dy, (int)caret);
  }
  static double partial_offset(N *s, bool nv, nyDC *dc, double x, double y, long offset) {
    snip_dc_check<"partial-offset">(dc);
    return nv ? s->N::PartialOffset(dc, x, y, (int)offset) : s->PartialOffset(dc, x, y, (int)offset);
  }
  static void get_extent(N *s, bool nv, nyDC *dc, double x, double y, double *w, double *h, double *descent,
                         double *space, double *lspace, double *rspace) {
    snip_dc_check<"get-extent">(dc);
    Extent e(w, h, descent, space, lspace, rspace);
    if (nv)
      s->N::GetExtent(dc, x, y, e.at(0), e.at(1), e.at(2), e.at(3), e.at(4), e.at(5));
    else
      s->GetExtent(dc, x, y, e.at(0), e.at(1), e.at(2), e.at(3), e.at(4), e.at(5));
    e.back();
  }
};

using binding::Join;
using binding::Rows;

struct snip_family;
struct snip_class_family;
using SnipObj = binding::Obj<snip_family>;
using SnipOrFalse = binding::Obj<snip_family, true>;
using ClassOrFalse = binding::Obj<snip_class_family, true>;
using SplitBox = binding::BoxOf<SnipObj>;

template <class N>
using SnipSites = Rows<
    binding::Site<"get-scroll-step-offset", Real(NonNegInt), &SnipOps<N>::scroll_step_offset>,
    binding::Site<"find-scroll-step", Int(Real), &SnipOps<N>::find_scroll_step>,
    binding::Site<"get-num-scroll-steps", Int(), &SnipOps<N>::num_scroll_steps>,
    binding::Site<"resize", Bool(NonNegReal, NonNegReal), &SnipOps<N>::resize>,
    binding::Site<"write", void(Out), &SnipOps<N>::write>,
    binding::Site<"match?", Bool(SnipObj), &SnipOps<N>::match>,
    binding::Site<"can-do-edit-operation?", Bool(EditOp, Opt<Bool, 1>), &SnipOps<N>::can_do>,
    binding::Site<"do-edit-operation", void(EditOp, Opt<Bool, 1>, Opt<Int, 0>), &SnipOps<N>::do_edit>,
    binding::Site<"blink-caret", void(Dc, Real, Real), &SnipOps<N>::blink_caret>,
    binding::Site<"own-caret", void(Bool), &SnipOps<N>::own_caret>,
    binding::Site<"adjust-cursor", CursorOrFalse(Dc, Real, Real, Real, Real, MouseEvent), &SnipOps<N>::adjust_cursor>,
    binding::Site<"on-char", void(Dc, Real, Real, Real, Real, KeyEvent), &SnipOps<N>::on_char>,
    binding::Site<"on-event", void(Dc, Real, Real, Real, Real, MouseEvent), &SnipOps<N>::on_event>,
    binding::Site<"size-cache-invalid", void(), &SnipOps<N>::size_cache_invalid>,
    binding::Site<"copy", SnipObj(), &SnipOps<N>::copy>,
    binding::Site<"get-text", Any(NonNegInt, NonNegInt, Opt<Bool, 0>), &SnipOps<N>::get_text>,
    binding::Site<"merge-with", SnipOrFalse(SnipObj), &SnipOps<N>::merge_with>,
    binding::Site<"split", void(NonNegInt, SplitBox, SplitBox), &SnipOps<N>::split>,
    binding::Site<"draw", void(Dc, Real, Real, Real, Real, Real, Real, Real, Real, Caret), &SnipOps<N>::draw>,
    binding::Site<"partial-offset", Real(Dc, Real, Real, NonNegInt), &SnipOps<N>::partial_offset>,
    binding::Site<"get-extent", void(Dc, Real, Real, SizeBox, SizeBox, SizeBox, SizeBox, SizeBox, SizeBox),
                  &SnipOps<N>::get_extent>>;
constexpr int snip_site_count = 21;

/* A snip of native class N whose operations a Scheme subclass of family
   F may override (none guarded). */
template <class N, class F>
class SnipPeer : public binding::Peer<N> {
 public:
  using binding::Peer<N>::Peer;
  template <binding::Text Name, class Sig>
  using Over = binding::Override<F, Name, Sig>;
  using Box = binding::BoxOf<NonNegReal, true>;

  float GetScrollStepOffset(long step) override {
    return Over<"get-scroll-step-offset", NonNegReal(Int)>::call(
        this, false, 0.0, [&] { return (double)N::GetScrollStepOffset(step); }, step);
  }
  long FindScrollStep(float y) override {
    return Over<"find-scroll-step", NonNegInt(Real)>::call(this, false, 0L, [&] { return N::FindScrollStep(y); },
                                                           (double)y);
  }
  long GetNumScrollSteps() override {
    return Over<"get-num-scroll-steps", NonNegInt()>::call(this, false, 1L, [&] { return N::GetNumScrollSteps(); });
  }
  bool Resize(float w, float h) override {
    return Over<"resize", Bool(Real, Real)>::call(
        this, false, 0, [&] { return (int)N::Resize(w, h); }, (double)w, (double)h);
  }
  void Write(nyEditorStreamOut *out) override {
    Over<"write", void(Out)>::call(this, false, 0, [&] { N::Write(out); }, out);
  }
  bool Match(nySnip *other) override {
    return Over<"match?", Bool(SnipObj)>::call(this, false, 0, [&] { return (int)N::Match(other); }, other);
  }
  bool CanDoEditOperation(int op, bool recursive) override {
    return Over<"can-do-edit-operation?", Bool(EditOp, Bool)>::call(
        this, false, 0, [&] { return (int)N::CanDoEditOperation(op, recursive); }, (long)op, (int)recursive);
  }
  void DoEditOperation(int op, bool recursive, long time) override {
    Over<"do-edit-operation", void(EditOp, Bool, Int)>::call(
        this, false, 0, [&] { N::DoEditOperation(op, recursive, time); }, (long)op, (int)recursive, time);
  }
  void BlinkCaret(nyDC *dc, float x, float y) override {
    Over<"blink-caret", void(Dc, Real, Real)>::call(
        this, false, 0, [&] { N::BlinkCaret(dc, x, y); }, dc, (double)x, (double)y);
  }
  void OwnCaret(bool own) override {
    Over<"own-caret", void(Bool)>::call(this, false, 0, [&] { N::OwnCaret(own); }, (int)own);
  }
  nyCursor *AdjustCursor(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override {
    return Over<"adjust-cursor", CursorOrFalse(Dc, Real, Real, Real, Real, MouseEvent)>::call(
        this, false, (nyCursor *)nullptr, [&] { return N::AdjustCursor(dc, x, y, ex, ey, e); }, dc, (double)x,
        (double)y, (double)ex, (double)ey, e);
  }
  void OnChar(nyDC *dc, float x, float y, float ex, float ey, nyKeyEvent *e) override {
    Over<"on-char", void(Dc, Real, Real, Real, Real, KeyEvent)>::call(
        this, false, 0, [&] { N::OnChar(dc, x, y, ex, ey, e); }, dc, (double)x, (double)y, (double)ex, (double)ey, e);
  }
  void OnEvent(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override {
    Over<"on-event", void(Dc, Real, Real, Real, Real, MouseEvent)>::call(
        this, false, 0, [&] { N::OnEvent(dc, x, y, ex, ey, e); }, dc, (double)x, (double)y, (double)ex, (double)ey, e);
  }
  void SizeCacheInvalid() override {
    Over<"size-cache-invalid", void()>::call(this, false, 0, [&] { N::SizeCacheInvalid(); });
  }
  nySnip *Copy() override {
    return Over<"copy", SnipObj()>::call(this, false, (nySnip *)nullptr, [&] { return N::Copy(); });
  }
  /* The length the caller asks for is the answered string's. */
  char *GetText(int offset, int num, bool flat, int *length) override {
    char *text = Over<"get-text", Str(Int, Int, Bool)>::call(
        this, false, (char *)nullptr, [&] { return N::GetText(offset, num, flat, length); }, (long)offset, (long)num,
        (int)flat);
    if (length) *length = text ? (int)strlen(text) : 0;
    return text;
  }
  nySnip *MergeWith(nySnip *prev) override {
    return Over<"merge-with", SnipOrFalse(SnipObj)>::call(
        this, false, (nySnip *)nullptr, [&] { return N::MergeWith(prev); }, prev);
  }
  void Split(int position, nySnip **first, nySnip **second) override {
    Over<"split", void(Int, SplitBox, SplitBox)>::call(
        this, false, 0, [&] { N::Split(position, first, second); }, (long)position, first, second);
  }
  void Draw(nyDC *dc, float x, float y, float l, float t, float r, float b, float dx, float dy, int caret) override {
    Over<"draw", void(Dc, Real, Real, Real, Real, Real, Real, Real, Real, Caret)>::call(
        this, false, 0, [&] { N::Draw(dc, x, y, l, t, r, b, dx, dy, caret); }, dc, (double)x, (double)y, (double)l,
        (double)t, (double)r, (double)b, (double)dx, (double)dy, (long)caret);
  }
  float PartialOffset(nyDC *dc, float x, float y, int offset) override {
    return Over<"partial-offset", Real(Dc, Real, Real, Int)>::call(
        this, false, 0.0, [&] { return (double)N::PartialOffset(dc, x, y, offset); }, dc, (double)x, (double)y,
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
    Over<"get-extent", void(Dc, Real, Real, Box, Box, Box, Box, Box, Box)>::call(
        this, false, 0,
        [&] {
          N::GetExtent(dc, x, y, w, h, descent, space, lspace, rspace);
          for (int i = 0; i < 6; i++) v[i] = out[i] ? *out[i] : 0;
        },
        dc, (double)x, (double)y, place(0), place(1), place(2), place(3), place(4), place(5));
    for (int i = 0; i < 6; i++)
      if (out[i]) *out[i] = (float)v[i];
  }
};

using S = nySnip;

struct snip_family : binding::Family<snip_family, nySnip> {
  static constexpr const char *name = "snip%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 12 + snip_site_count;
  static nySnip *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = Join<
      Rows<binding::Method<"previous", SnipOrFalse(), [](S *s) { return s->Previous(); }>,
           binding::Method<"next", SnipOrFalse(), [](S *s) { return s->Next(); }>>,
      SnipSites<nySnip>,
      Rows<binding::Method<"release-from-owner", Bool(), [](S *s) { return (int)s->ReleaseFromOwner(); }>,
           binding::Method<"is-owned?", Bool(), [](S *s) { return (int)s->IsOwned(); }>,
           binding::Method<"set-style", void(StyleObj), [](S *s, nyStyle *st) { s->SetStyle(st); }>,
           binding::Method<"set-flags", void(Flags), [](S *s, long f) { s->SetFlags((int)f); }>,
           binding::Method<"set-count", void(binding::IntIn<1, 100000>), [](S *s, long n) { s->SetCount((int)n); }>,
           binding::Getter<"get-count", Int, &nySnip::count>, binding::Getter<"get-flags", Flags, &nySnip::flags>,
           binding::Getter<"get-style", StyleObj, &nySnip::style>,
           binding::Getter<"get-snipclass", ClassOrFalse, &nySnip::snipclass>,
           binding::Setter<"set-snipclass", ClassOrFalse, &nySnip::snipclass>>>::type;
};

nySnip *snip_family::make() { return new SnipPeer<nySnip, snip_family>(); }

/* ------------------------------------------------- text, tab and image snips */

/* A position beyond the snip's count or a length beyond the string is
   refused. */
void insert_text(const char *where, nyTextSnip *s, char *text, long length, long position) {
  if (length > (long)strlen(text)) scheme_raise_arg_mismatch(where, "bad string length: ", scheme_make_integer(length));
  if (position > s->count) scheme_raise_arg_mismatch(where, "bad position: ", scheme_make_integer(position));
  s->Insert(text, (int)length, (int)position);
}

struct string_snip_family : binding::Family<string_snip_family, nyTextSnip> {
  static constexpr const char *name = "string-snip%";
  static constexpr const char *super = "snip%";
  static constexpr long maker_type = nyTYPE_TEXT_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 2 + snip_site_count;
  static nyTextSnip *with_text(char *text);
  static nyTextSnip *with_size(long size);
  using constructor =
      binding::Constructor<binding::Case<"initial string", 1, Str>::make<with_text>,
                           binding::Case<"initial size", 0, Opt<NonNegInt, 0>>::make<with_size>>;
  using methods = Join<Rows<binding::Method<"read", void(NonNegInt, In), [](nyTextSnip *s, long n, nyEditorStreamIn *in) {
                                              s->Read((int)n, in);
                                            }>,
                            binding::WithWhere<"insert", void(Str, NonNegInt, Opt<NonNegInt, 0>), insert_text>>,
                       SnipSites<nyTextSnip>>::type;
};

nyTextSnip *string_snip_family::with_text(char *text) {
  return new SnipPeer<nyTextSnip, string_snip_family>(text, (int)strlen(text));
}
nyTextSnip *string_snip_family::with_size(long size) { return new SnipPeer<nyTextSnip, string_snip_family>((int)size); }

struct tab_snip_family : binding::Family<tab_snip_family, nyTabSnip> {
  static constexpr const char *name = "tab-snip%";
  static constexpr const char *super = "string-snip%";
  static constexpr long maker_type = nyTYPE_TAB_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = snip_site_count;
  static nyTabSnip *make() { return new SnipPeer<nyTabSnip, tab_snip_family>(); }
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = Join<SnipSites<nyTabSnip>>::type;
};

/* The bitmap must be ok and not selected into a memory context. */
void check_image_bitmap(nyBitmap *b, const char *where) {
  if (!b->Ok()) scheme_raise_arg_mismatch(where, "bad bitmap: ", bind_bitmap_wrap(b));
  if (b->GetSelectedIn())
    scheme_raise_arg_mismatch(where, "bitmap is currently installed into a bitmap-dc%: ", bind_bitmap_wrap(b));
}

/* Other Scheme threads run once after a file was read. */
void after_load(const char *name) {
  if (name) scheme_thread_block(0);
}

using Bitmap = binding::Obj<BIND_FAMILY_REF(bitmap, nyBitmap)>;
using BitmapType = binding::Sym<bitmap_type_set>;

struct image_snip_family : binding::Family<image_snip_family, nyImageSnip> {
  static constexpr const char *name = "image-snip%";
  static constexpr const char *super = "snip%";
  static constexpr long maker_type = nyTYPE_IMAGE_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 5 + snip_site_count;
  static nyImageSnip *with_bitmap(nyBitmap *b) {
    check_image_bitmap(b, "initialization in image-snip%");
    return new SnipPeer<nyImageSnip, image_snip_family>(b);
  }
  static nyImageSnip *with_file(char *name, long type, int relative, int inline_image) {
    auto *s = new SnipPeer<nyImageSnip, image_snip_family>(name, type, relative, inline_image);
    after_load(name);
    return s;
  }
  using constructor = binding::Constructor<
      binding::Case<"bitmap", 1, Bitmap>::make<with_bitmap>,
      binding::Case<"filename", 0, Opt<binding::StrOrFalse, nullptr>, Opt<BitmapType, 0>, Opt<Bool, 0>,
                    Opt<Bool, 1>>::make<with_file>>;
  using I = nyImageSnip;
  using methods = Join<
      Rows<binding::Method<"set-offset", void(Real, Real), [](I *s, double x, double y) { s->SetOffset(x, y); }>,
           binding::WithWhere<"set-bitmap", void(Bitmap), [](const char *where, I *s, nyBitmap *b) {
             check_image_bitmap(b, where);
             s->SetBitmap(b);
           }>,
           binding::Method<"get-filetype", BitmapType(), [](I *s) { return s->GetFiletype(); }>,
           binding::Method<"get-filename", binding::StrOrFalse(Opt<binding::BoxOf<Bool, true>, nullptr>),
                           [](I *s, int *relative) {
                             int r = 0;
                             const char *name = s->GetFilename(&r);
                             if (relative) *relative = r != 0;
                             return name;
                           }>,
           binding::Method<"load-file", void(binding::StrOrFalse, Opt<BitmapType, 0>, Opt<Bool, 0>, Opt<Bool, 1>),
                           [](I *s, char *name, long type, int relative, int inline_image) {
                             s->LoadFile(name, type, relative, inline_image);
                             after_load(name);
                           }>>,
      SnipSites<nyImageSnip>>::type;
};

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
BIND_FAMILY_FUNCTIONS(string_snip, string_snip_family)
BIND_FAMILY_FUNCTIONS(tab_snip, tab_snip_family)
BIND_FAMILY_FUNCTIONS(image_snip, image_snip_family)
BIND_FAMILY_FUNCTIONS(snip_class, snip_class_family)
BIND_FAMILY_FUNCTIONS(snip_class_list, snip_class_list_family)
