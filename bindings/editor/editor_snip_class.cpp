/* editor-snip%: a box that embeds an editor inside another editor, with
   margins, a border at given insets and size limits. The snip operations
   are declared again for this class: a Scheme subclass overrides them
   through the peer (none guarded), which otherwise runs the editor snip's
   own behaviour. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_snip.h"
#include "editor/editor_stream.h"
#include "editor/editor_types.h"
#include "editor/media_buffer.h"
#include "editor/snip_admin.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/dc.h"
#include "toolkit/windows/event.h"


namespace {

using binding::Any;
using binding::Bool;
using binding::BoxOf;
using binding::Int;
using binding::Method;
using binding::NonNegInt;
using binding::NonNegReal;
using binding::Obj;
using binding::Opt;
using binding::Override;
using binding::Places;
using binding::Real;
using binding::Site;
using binding::Str;
using M = nyMediaSnip;
using DCRef = BIND_FAMILY_REF(dc, nyDC);
using DC = Obj<DCRef>;
using EditorOrFalse = Obj<BIND_FAMILY_REF(editor, nyMediaBuffer), true>;
using SnipRef = BIND_FAMILY_REF(snip, nySnip);
using Snip = Obj<SnipRef>;
using SnipOrFalse = Obj<SnipRef, true>;
using SnipAdminOrFalse = Obj<BIND_FAMILY_REF(snip_admin, nySnipAdmin), true>;
using Out = Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using Key = Obj<BIND_FAMILY_REF(key_event, nyKeyEvent)>;
using Mouse = Obj<BIND_FAMILY_REF(mouse_event, nyMouseEvent)>;
using CursorOrFalse = Obj<BIND_FAMILY_REF(cursor, nyCursor), true>;
using EditOp = binding::Sym<edit_op_set>;
using Caret = binding::Sym<caret_set>;
using Limit = binding::RealOrSymbol<"none">;
using Extent = Opt<BoxOf<NonNegReal, true>, nullptr>;

/* The drawing rows refuse a context whose ok test fails, after all
   conversions, with snip%'s where text. */
template <binding::Text Name>
void usable(nyDC *dc) {
  static const char *where = binding::join_text(Name.s, " in snip%");
  binding::check_dc(dc, where);
}

/* The box rows of the insets and margins: each box must hold a
   non-negative exact integer on entry. */
template <void (M::*Op)(int *, int *, int *, int *) const>
void four_ints(M *s, long *l, long *t, long *r, long *b) {
  int v[4];
  (s->*Op)(&v[0], &v[1], &v[2], &v[3]);
  *l = v[0];
  *t = v[1];
  *r = v[2];
  *b = v[3];
}


void get_extent(M *s, bool nv, nyDC *dc, double x, double y, double *w, double *h, double *descent, double *space,
                double *lspace, double *rspace) {
  usable<"get-extent">(dc);
  Places<double, float, 6> p(w, h, descent, space, lspace, rspace);
  nv ? s->M::GetExtent(dc, (float)x, (float)y, p[0], p[1], p[2], p[3], p[4], p[5])
     : s->GetExtent(dc, (float)x, (float)y, p[0], p[1], p[2], p[3], p[4], p[5]);
}

void draw(M *s, bool nv, nyDC *dc, double x, double y, double l, double t, double r, double b, double dx, double dy,
          long caret) {
  usable<"draw">(dc);
  nv ? s->M::Draw(dc, (float)x, (float)y, (float)l, (float)t, (float)r, (float)b, (float)dx, (float)dy, (int)caret)
     : s->Draw(dc, (float)x, (float)y, (float)l, (float)t, (float)r, (float)b, (float)dx, (float)dy, (int)caret);
}

Scheme_Object *text_of(M *s, bool nv, long offset, long num, int flat) {
  int n = 0;
  char *text = nv ? s->M::GetText((int)offset, (int)num, flat, &n) : s->GetText((int)offset, (int)num, flat, &n);
  return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
}

/* The boxes hold snips on entry (the initial parts) and receive the parts. */
void split_into(M *s, bool nv, long position, nySnip **first, nySnip **second) {
  nv ? s->M::Split((int)position, first, second) : s->Split((int)position, first, second);
}

using EventArgs = void(DC, Real, Real, Real, Real, Mouse);
using KeyArgs = void(DC, Real, Real, Real, Real, Key);

nyMediaSnip *new_editor_snip(nyMediaBuffer *editor, int border, long lm, long tm, long rm, long bm, long li, long ti,
                             long ri, long bi, double min_w, double max_w, double min_h, double max_h);

using Margin = Opt<NonNegInt, 5>;
using Inset = Opt<NonNegInt, 1>;
using OptLimit = Opt<Limit, -1>;

struct editor_snip_family : binding::Family<editor_snip_family, nyMediaSnip> {
  static constexpr const char *name = "editor-snip%";
  static constexpr const char *super = "snip%";
  static constexpr long maker_type = nyTYPE_MEDIA_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 42;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Opt<EditorOrFalse, nullptr>, Opt<Bool, 1>, Margin, Margin, Margin, Margin, Inset, Inset,
                    Inset, Inset, OptLimit, OptLimit, OptLimit, OptLimit>::make<new_editor_snip>>;
  using methods = binding::Methods<
      Method<"get-inset", void(BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>),
             four_ints<&M::GetInset>>,
      Method<"set-inset", void(NonNegInt, NonNegInt, NonNegInt, NonNegInt),
             [](M *s, long l, long t, long r, long b) { s->SetInset((int)l, (int)t, (int)r, (int)b); }>,
      Method<"get-margin", void(BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>),
             four_ints<&M::GetMargin>>,
      Method<"set-margin", void(NonNegInt, NonNegInt, NonNegInt, NonNegInt),
             [](M *s, long l, long t, long r, long b) { s->SetMargin((int)l, (int)t, (int)r, (int)b); }>,
      Method<"border-visible?", Bool(), [](M *s) { return (int)s->IsBorderVisible(); }>,
      Method<"show-border", void(Bool), [](M *s, int on) { s->ShowBorder(on); }>,
      Method<"set-align-top-line", void(Bool), [](M *s, int on) { s->SetAlignTopLine(on); }>,
      Method<"get-align-top-line", Bool(), [](M *s) { return (int)s->GetAlignTopLine(); }>,
      Method<"set-tight-text-fit", void(Bool), [](M *s, int on) { s->SetTightTextFit(on); }>,
      Method<"get-tight-text-fit", Bool(), [](M *s) { return (int)s->GetTightTextFit(); }>,
      Method<"get-min-height", Limit(), [](M *s) { return (double)s->GetMinHeight(); }>,
      Method<"get-min-width", Limit(), [](M *s) { return (double)s->GetMinWidth(); }>,
      Method<"set-min-height", void(Limit), [](M *s, double v) { s->SetMinHeight((float)v); }>,
      Method<"set-min-width", void(Limit), [](M *s, double v) { s->SetMinWidth((float)v); }>,
      Method<"get-max-height", Limit(), [](M *s) { return (double)s->GetMaxHeight(); }>,
      Method<"get-max-width", Limit(), [](M *s) { return (double)s->GetMaxWidth(); }>,
      Method<"set-max-height", void(Limit), [](M *s, double v) { s->SetMaxHeight((float)v); }>,
      Method<"set-max-width", void(Limit), [](M *s, double v) { s->SetMaxWidth((float)v); }>,
      Site<"get-scroll-step-offset", Real(NonNegInt), [](M *s, bool nv, long step) {
        return (double)(nv ? s->M::GetScrollStepOffset(step) : s->GetScrollStepOffset(step));
      }>,
      Site<"find-scroll-step", Int(Real), [](M *s, bool nv, double y) {
        return nv ? s->M::FindScrollStep((float)y) : s->FindScrollStep((float)y);
      }>,
      Site<"get-num-scroll-steps", Int(), BIND_VIRTUAL(M, GetNumScrollSteps)>,
      Site<"set-admin", void(SnipAdminOrFalse), BIND_VIRTUAL(M, SetAdmin)>,
      Site<"resize", Bool(NonNegReal, NonNegReal), [](M *s, bool nv, double w, double h) {
        return (int)(nv ? s->M::Resize((float)w, (float)h) : s->Resize((float)w, (float)h));
      }>,
      Site<"write", void(Out), BIND_VIRTUAL(M, Write)>,
      Site<"match?", Bool(Snip), [](M *s, bool nv, nySnip *o) { return (int)(nv ? s->M::Match(o) : s->Match(o)); }>,
      Site<"can-do-edit-operation?", Bool(EditOp, Opt<Bool, 1>), [](M *s, bool nv, long op, int rec) {
        return (int)(nv ? s->M::CanDoEditOperation((int)op, rec) : s->CanDoEditOperation((int)op, rec));
      }>,
      Site<"do-edit-operation", void(EditOp, Opt<Bool, 1>, Opt<Int, 0>), [](M *s, bool nv, long op, int rec, long t) {
        nv ? s->M::DoEditOperation((int)op, rec, t) : s->DoEditOperation((int)op, rec, t);
      }>,
      Site<"blink-caret", void(DC, Real, Real), [](M *s, bool nv, nyDC *dc, double x, double y) {
        nv ? s->M::BlinkCaret(dc, (float)x, (float)y) : s->BlinkCaret(dc, (float)x, (float)y);
      }>,
      Site<"own-caret", void(Bool), [](M *s, bool nv, int own) { nv ? s->M::OwnCaret(own) : s->OwnCaret(own); }>,
      Site<"adjust-cursor", CursorOrFalse(DC, Real, Real, Real, Real, Mouse),
           [](M *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyMouseEvent *e) {
             usable<"adjust-cursor">(dc);
             return nv ? s->M::AdjustCursor(dc, (float)x, (float)y, (float)ex, (float)ey, e)
                       : s->AdjustCursor(dc, (float)x, (float)y, (float)ex, (float)ey, e);
           }>,
      Site<"on-char", KeyArgs, [](M *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyKeyEvent *e) {
        usable<"on-char">(dc);
        nv ? s->M::OnChar(dc, (float)x, (float)y, (float)ex, (float)ey, e)
           : s->OnChar(dc, (float)x, (float)y, (float)ex, (float)ey, e);
      }>,
      Site<"on-event", EventArgs,
           [](M *s, bool nv, nyDC *dc, double x, double y, double ex, double ey, nyMouseEvent *e) {
             usable<"on-event">(dc);
             nv ? s->M::OnEvent(dc, (float)x, (float)y, (float)ex, (float)ey, e)
                : s->OnEvent(dc, (float)x, (float)y, (float)ex, (float)ey, e);
           }>,
      Site<"size-cache-invalid", void(), BIND_VIRTUAL(M, SizeCacheInvalid)>,
      Site<"copy", Snip(), BIND_VIRTUAL(M, Copy)>,
      Site<"get-text", Any(NonNegInt, NonNegInt, Opt<Bool, 0>), text_of>,
      Site<"merge-with", SnipOrFalse(Snip), BIND_VIRTUAL(M, MergeWith)>,
      Site<"split", void(NonNegInt, BoxOf<Snip>, BoxOf<Snip>), split_into>,
      Site<"draw", void(DC, Real, Real, Real, Real, Real, Real, Real, Real, Caret), draw>,
      Site<"partial-offset", Real(DC, Real, Real, NonNegInt), [](M *s, bool nv, nyDC *dc, double x, double y, long o) {
        usable<"partial-offset">(dc);
        return (double)(nv ? s->M::PartialOffset(dc, (float)x, (float)y, (int)o)
                           : s->PartialOffset(dc, (float)x, (float)y, (int)o));
      }>,
      Site<"get-extent", void(DC, Real, Real, Extent, Extent, Extent, Extent, Extent, Extent), get_extent>,
      Method<"set-editor", void(EditorOrFalse), [](M *s, nyMediaBuffer *e) { s->SetEditor(e); }>,
      Method<"get-editor", EditorOrFalse(), [](M *s) { return s->GetEditor(); }>>;
};

template <binding::Text Name, class Sig>
using SnipOver = Override<editor_snip_family, Name, Sig>;
using FloatBox = BoxOf<NonNegReal, true>;

/* An editor snip whose snip operations a Scheme subclass may override. */
class nyMediaSnipPeer : public binding::Peer<nyMediaSnip> {
 public:
  using binding::Peer<nyMediaSnip>::Peer;

  float GetScrollStepOffset(long step) override {
    return (float)SnipOver<"get-scroll-step-offset", NonNegReal(Int)>::call(
        this, false, 0.0, [&] { return (double)M::GetScrollStepOffset(step); }, step);
  }
  long FindScrollStep(float y) override {
    return SnipOver<"find-scroll-step", NonNegInt(Real)>::call(
        this, false, 0L, [&] { return M::FindScrollStep(y); }, (double)y);
  }
  long GetNumScrollSteps() override {
    return SnipOver<"get-num-scroll-steps", NonNegInt()>::call(this, false, 1L, [&] { return M::GetNumScrollSteps(); });
  }
  void SetAdmin(nySnipAdmin *a) override {
    SnipOver<"set-admin", void(SnipAdminOrFalse)>::call(this, false, 0, [&] { M::SetAdmin(a); }, a);
  }
  bool Resize(float w, float h) override {
    return SnipOver<"resize", Bool(Real, Real)>::call(
        this, false, 0, [&] { return (int)M::Resize(w, h); }, (double)w, (double)h);
  }
  void Write(nyEditorStreamOut *out) override {
    SnipOver<"write", void(Out)>::call(this, false, 0, [&] { M::Write(out); }, out);
  }
  bool Match(nySnip *other) override {
    return SnipOver<"match?", Bool(Snip)>::call(this, false, 0, [&] { return (int)M::Match(other); }, other);
  }
  bool CanDoEditOperation(int op, bool recursive) override {
    return SnipOver<"can-do-edit-operation?", Bool(EditOp, Bool)>::call(
        this, false, 0, [&] { return (int)M::CanDoEditOperation(op, recursive); }, (long)op, (int)recursive);
  }
  void DoEditOperation(int op, bool recursive, long time) override {
    SnipOver<"do-edit-operation", void(EditOp, Bool, Int)>::call(
        this, false, 0, [&] { M::DoEditOperation(op, recursive, time); }, (long)op, (int)recursive, time);
  }
  void BlinkCaret(nyDC *dc, float x, float y) override {
    SnipOver<"blink-caret", void(DC, Real, Real)>::call(
        this, false, 0, [&] { M::BlinkCaret(dc, x, y); }, dc, (double)x, (double)y);
  }
  void OwnCaret(bool own) override {
    SnipOver<"own-caret", void(Bool)>::call(this, false, 0, [&] { M::OwnCaret(own); }, (int)own);
  }
  nyCursor *AdjustCursor(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override {
    return SnipOver<"adjust-cursor", CursorOrFalse(DC, Real, Real, Real, Real, Mouse)>::call(
        this, false, (nyCursor *)nullptr, [&] { return M::AdjustCursor(dc, x, y, ex, ey, e); }, dc, (double)x,
        (double)y, (double)ex, (double)ey, e);
  }
  void OnChar(nyDC *dc, float x, float y, float ex, float ey, nyKeyEvent *e) override {
    SnipOver<"on-char", KeyArgs>::call(
        this, false, 0, [&] { M::OnChar(dc, x, y, ex, ey, e); }, dc, (double)x, (double)y, (double)ex, (double)ey, e);
  }
  void OnEvent(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override {
    SnipOver<"on-event", EventArgs>::call(
        this, false, 0, [&] { M::OnEvent(dc, x, y, ex, ey, e); }, dc, (double)x, (double)y, (double)ex, (double)ey, e);
  }
  void SizeCacheInvalid() override {
    SnipOver<"size-cache-invalid", void()>::call(this, false, 0, [&] { M::SizeCacheInvalid(); });
  }
  nySnip *Copy() override {
    return SnipOver<"copy", Snip()>::call(this, false, (nySnip *)nullptr, [&] { return M::Copy(); });
  }
  /* The length the caller asks for is the answered string's. */
  char *GetText(int offset, int num, bool flat, int *length) override {
    bool native = false;
    char *text = SnipOver<"get-text", Str(Int, Int, Bool)>::call(
        this, false, (char *)nullptr,
        [&] {
          native = true;
          return M::GetText(offset, num, flat, length);
        },
        (long)offset, (long)num, (int)flat);
    if (!native && length) *length = text ? (int)strlen(text) : 0;
    return text;
  }
  nySnip *MergeWith(nySnip *prev) override {
    return SnipOver<"merge-with", SnipOrFalse(Snip)>::call(
        this, false, (nySnip *)nullptr, [&] { return M::MergeWith(prev); }, prev);
  }
  void Split(int position, nySnip **first, nySnip **second) override {
    SnipOver<"split", void(Int, BoxOf<Snip>, BoxOf<Snip>)>::call(
        this, false, 0, [&] { M::Split(position, first, second); }, (long)position, first, second);
  }
  void Draw(nyDC *dc, float x, float y, float l, float t, float r, float b, float dx, float dy, int caret) override {
    SnipOver<"draw", void(DC, Real, Real, Real, Real, Real, Real, Real, Real, Caret)>::call(
        this, false, 0, [&] { M::Draw(dc, x, y, l, t, r, b, dx, dy, caret); }, dc, (double)x, (double)y, (double)l,
        (double)t, (double)r, (double)b, (double)dx, (double)dy, (long)caret);
  }
  float PartialOffset(nyDC *dc, float x, float y, int offset) override {
    return (float)SnipOver<"partial-offset", Real(DC, Real, Real, Int)>::call(
        this, false, 0.0, [&] { return (double)M::PartialOffset(dc, x, y, offset); }, dc, (double)x, (double)y,
        (long)offset);
  }
  void GetExtent(nyDC *dc, float x, float y, float *w, float *h, float *descent, float *space, float *lspace,
                 float *rspace) override {
    Places<float, double, 6> p(w, h, descent, space, lspace, rspace);
    SnipOver<"get-extent", void(DC, Real, Real, FloatBox, FloatBox, FloatBox, FloatBox, FloatBox, FloatBox)>::call(
        this, false, 0, [&] {
          M::GetExtent(dc, x, y, w, h, descent, space, lspace, rspace);
          p.reload();
        }, dc, (double)x,
        (double)y, p[0], p[1], p[2], p[3], p[4], p[5]);
  }
};

nyMediaSnip *new_editor_snip(nyMediaBuffer *editor, int border, long lm, long tm, long rm, long bm, long li, long ti,
                             long ri, long bi, double min_w, double max_w, double min_h, double max_h) {
  return new nyMediaSnipPeer(editor, border, (int)lm, (int)tm, (int)rm, (int)bm, (int)li, (int)ti, (int)ri, (int)bi,
                             (float)min_w, (float)max_w, (float)min_h, (float)max_h);
}

}  // namespace

BIND_FAMILY_FUNCTIONS(editor_snip, editor_snip_family)
