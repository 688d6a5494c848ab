/* The operations that every snip class declares again (snip%, string-snip%,
   tab-snip%, image-snip%, editor-snip%): SnipSites<N>, their method rows
   over native class N, which call N's own operation when nonvirtual, and
   SnipPeer<N, F>, a peer of N whose overrides reach the Scheme methods of
   family F's subclasses (none guarded). Rows and Join splice such rows
   into one method table. */
#ifndef BINDINGS_EDITOR_SNIP_SITES_H
#define BINDINGS_EDITOR_SNIP_SITES_H

#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_stream.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/windows/event.h"

namespace binding::snip_sites {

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
using Dc = binding::Obj<BIND_FAMILY_REF(dc, nyDC)>;
using CursorOrFalse = binding::Obj<BIND_FAMILY_REF(cursor, nyCursor), true>;
using KeyEvent = binding::Obj<BIND_FAMILY_REF(key_event, nyKeyEvent)>;
using MouseEvent = binding::Obj<BIND_FAMILY_REF(mouse_event, nyMouseEvent)>;
using Caret = binding::Sym<caret_set>;
using SizeBox = binding::Opt<binding::BoxOf<NonNegReal, true>, nullptr>;
using SnipAdminOrFalse = binding::Obj<BIND_FAMILY_REF(snip_admin, nySnipAdmin), true>;
using SnipObj = binding::Obj<BIND_FAMILY_REF(snip, nySnip)>;
using SnipOrFalse = binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>;
using SplitBox = binding::BoxOf<SnipObj>;

/* The drawing context test of a snip method, named "<method> in snip%"
   in every snip class. */
template <binding::Text Name>
void snip_dc_check(nyDC *dc) {
  // The static is built once for each Name, on the first call, and kept from then on, so later
  // calls pay nothing for the joining and the text outlives the call that reports it. For on-char
  // it reads "on-char in snip%", whichever native class N the row belongs to.
  static const char *where = binding::join_text(Name.s, " in snip%");
  binding::check_dc(dc, where);
}

/* The operations that every snip class declares again: Site rows over
   native class N, the base operation of N called when nonvirtual. */
template <class N>
struct SnipOps {
  // The pattern of each row here: with nv set, the qualified call s->N:: skips virtual dispatch
  // and runs N's own code. This is what a Scheme override needs when it calls its inherited
  // method: s may be a SnipPeer, and a virtual call would land in the peer's override, which would
  // call the same Scheme method again without end. With nv clear, the plain call lets a native
  // class below N answer.
  static double scroll_step_offset(N *s, bool nv, long step) {
    return nv ? s->N::GetScrollStepOffset(step) : s->GetScrollStepOffset(step);
  }
  static long find_scroll_step(N *s, bool nv, double y) { return nv ? s->N::FindScrollStep(y) : s->FindScrollStep(y); }
  static long num_scroll_steps(N *s, bool nv) { return nv ? s->N::GetNumScrollSteps() : s->GetNumScrollSteps(); }
  static void set_admin(N *s, bool nv, nySnipAdmin *a) { nv ? s->N::SetAdmin(a) : s->SetAdmin(a); }
  static int resize(N *s, bool nv, double w, double h) { return nv ? s->N::Resize(w, h) : s->Resize(w, h); }
  static void write(N *s, bool nv, nyEditorStreamOut *out) { nv ? s->N::Write(out) : s->Write(out); }
  static int match(N *s, bool nv, nySnip *o) { return nv ? s->N::Match(o) : s->Match(o); }
  // EditOp delivers the symbol's value as a long and Bool an int, so op is narrowed to int for the
  // native operation. A Scheme caller may leave rec out; the row in SnipSites then supplies 1.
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
    // The context is tested before either branch, so the nonvirtual call gets the same test as the
    // virtual one. The other drawing and event rows that call snip_dc_check keep this order too.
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
    // The native code reports the length through n, and the Scheme string is made from that count,
    // not from a terminating NUL, so text with NULs inside survives whole. A null answer becomes
    // an empty string of length 0, whatever n holds. The last argument, 1, makes Scheme copy the
    // characters, so the string does not depend on the native buffer afterwards.
    char *text = nv ? s->N::GetText((int)offset, (int)num, flat, &n) : s->GetText((int)offset, (int)num, flat, &n);
    return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
  }
  static nySnip *merge_with(N *s, bool nv, nySnip *prev) { return nv ? s->N::MergeWith(prev) : s->MergeWith(prev); }
  /* The boxes hold snips on entry (the initial parts) and receive the parts. */
  static void split(N *s, bool nv, long position, nySnip **first, nySnip **second) {
    // Both pointers go on to the native Split unchanged, so what it stores through them is what
    // the two Scheme boxes receive. SplitBox has no #f form: a caller has to bring two boxes.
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
    // The boxes arrive as doubles while the native GetExtent writes floats, so e offers float
    // places that stand for the six double ones. No statement here copies results back; they reach
    // the boxes through e alone, which therefore has to live across the call. A SizeBox that was
    // left out arrives as nullptr, meaning that this output is not wanted.
    Places<double, float, 6> e(w, h, descent, space, lspace, rspace);
    if (nv)
      s->N::GetExtent(dc, x, y, e[0], e[1], e[2], e[3], e[4], e[5]);
    else
      s->GetExtent(dc, x, y, e[0], e[1], e[2], e[3], e[4], e[5]);
  }
};

using binding::Join;
using binding::Rows;

// Each row ties a Scheme name and signature to the SnipOps function of the same shape, less its
// leading s and nv. Thus "resize", Bool(NonNegReal, NonNegReal), feeds resize(s, nv, w, h), and
// its int answer becomes a boolean. Opt gives the value for an omitted argument:
// (do-edit-operation 'copy) style calls run with rec 1 and time 0, and "get-text" with flat 0. A
// changed signature has to be changed in SnipOps as well, and usually in SnipPeer's override of
// the same name.
template <class N>
using SnipSites = Rows<
    binding::Site<"get-scroll-step-offset", Real(NonNegInt), &SnipOps<N>::scroll_step_offset>,
    binding::Site<"find-scroll-step", Int(Real), &SnipOps<N>::find_scroll_step>,
    binding::Site<"get-num-scroll-steps", Int(), &SnipOps<N>::num_scroll_steps>,
    binding::Site<"set-admin", void(SnipAdminOrFalse), &SnipOps<N>::set_admin>,
    binding::Site<"resize", Bool(NonNegReal, NonNegReal), &SnipOps<N>::resize>,
    binding::Site<"write", void(Out), &SnipOps<N>::write>, binding::Site<"match?", Bool(SnipObj), &SnipOps<N>::match>,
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
// The number of rows in SnipSites, written by hand: a row added or taken away there changes it
// here, along with the method counts built from it.
constexpr int snip_site_count = 22;

/* A snip of native class N whose operations a Scheme subclass of family
   F may override (none guarded). */
template <class N, class F>
class SnipPeer : public binding::Peer<N> {
 public:
  using binding::Peer<N>::Peer;
  // The overrides below share one form. Over names the Scheme method and the types that cross;
  // call gets the peer, false for unguarded, a fallback value for a call that yields no answer,
  // the native operation to run when no Scheme subclass overrides the method, and then the
  // arguments. The lambda calls N:: explicitly, since an unqualified call would re-enter this same
  // override.
  template <binding::Text Name, class Sig>
  using Over = binding::Override<F, Name, Sig>;
  using Box = binding::BoxOf<NonNegReal, true>;

  // Arguments are widened to what the converters take (float to double, bool to int, int to long),
  // and the answer is narrowed on return. The types here are not those of the row: step goes out
  // as a plain Int, while the Scheme answer is held to NonNegReal.
  float GetScrollStepOffset(long step) override {
    return Over<"get-scroll-step-offset", NonNegReal(Int)>::call(
        this, false, 0.0, [&] { return (double)N::GetScrollStepOffset(step); }, step);
  }
  long FindScrollStep(float y) override {
    return Over<"find-scroll-step", NonNegInt(Real)>::call(
        this, false, 0L, [&] { return N::FindScrollStep(y); }, (double)y);
  }
  // The fallback is 1, not 0, so a method that escapes still leaves the caller with one scroll
  // step.
  long GetNumScrollSteps() override {
    return Over<"get-num-scroll-steps", NonNegInt()>::call(this, false, 1L, [&] { return N::GetNumScrollSteps(); });
  }
  void SetAdmin(nySnipAdmin *a) override {
    Over<"set-admin", void(SnipAdminOrFalse)>::call(
        this, false, 0, [&] { N::SetAdmin(a); }, a);
  }
  bool Resize(float w, float h) override {
    return Over<"resize", Bool(Real, Real)>::call(
        this, false, 0, [&] { return (int)N::Resize(w, h); }, (double)w, (double)h);
  }
  /* A Scheme write that escapes leaves its record unfinished: the stream
     goes bad, so that nothing it was writing is taken as whole. */
  void Write(nyEditorStreamOut *out) override {
    // Of the void overrides here, this is the only one that looks at what call returns: false
    // means that the Scheme method did not run to its end. The native path counts as finished.
    if (!Over<"write", void(Out)>::call(
            this, false, 0, [&] { N::Write(out); }, out))
      out->bad = true;
  }
  bool Match(nySnip *other) override {
    return Over<"match?", Bool(SnipObj)>::call(
        this, false, 0, [&] { return (int)N::Match(other); }, other);
  }
  bool CanDoEditOperation(int op, bool recursive) override {
    // Bool stands here without the Opt of the row, so both arguments are passed each time. A
    // Scheme override has to accept two, even though Scheme callers of the method may give just
    // the operation.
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
    Over<"own-caret", void(Bool)>::call(
        this, false, 0, [&] { N::OwnCaret(own); }, (int)own);
  }
  nyCursor *AdjustCursor(nyDC *dc, float x, float y, float ex, float ey, nyMouseEvent *e) override {
    // The cast gives the fallback the same type as the lambda's answer. A null cursor is also a
    // regular answer: CursorOrFalse lets the Scheme method return #f for it.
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
    // SnipObj does not admit #f, so a Scheme copy has to answer a snip. The fallback is still
    // null, and that is what the native caller receives after an escape.
    return Over<"copy", SnipObj()>::call(this, false, (nySnip *)nullptr, [&] { return N::Copy(); });
  }
  /* The length the caller asks for is the answered string's own (it may
     hold NULs); without an override, the native answer's. */
  char *GetText(int offset, int num, bool flat, int *length) override {
    char *native = nullptr;
    // Needed because a null text has two meanings: the native code answered, or the Scheme method
    // escaped. Only the flag tells them apart.
    bool answered_natively = false;
    Scheme_Object *text = Over<"get-text", binding::WholeStr(Int, Int, Bool)>::call(
        this, false, (Scheme_Object *)nullptr,
        [&] {
          answered_natively = true;
          // The native code fills length itself, and its pointer is kept outside the call because
          // the lambda has to return a Scheme_Object. The null returned on the next line is only a
          // placeholder.
          native = N::GetText(offset, num, flat, length);
          return (Scheme_Object *)nullptr;
        },
        (long)offset, (long)num, (int)flat);
    if (answered_natively) return native;
    // The caller may pass no length. After an escape it is set to 0 to go with the null text;
    // otherwise the string's own count is used, so "a", NUL, "b" gives 3, where strlen would give
    // 1.
    if (length) *length = text ? (int)SCHEME_STRLEN_VAL(text) : 0;
    // This points into the Scheme string itself and not into a copy, so later changes to that
    // string would show through it.
    return text ? SCHEME_STR_VAL(text) : nullptr;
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
    // Takes the current floats into doubles before the call, since the Scheme boxes work on
    // doubles.
    Places<float, double, 6> v(w, h, descent, space, lspace, rspace);
    Over<"get-extent", void(Dc, Real, Real, Box, Box, Box, Box, Box, Box)>::call(
        this, false, 0,
        [&] {
          N::GetExtent(dc, x, y, w, h, descent, space, lspace, rspace);
          // N::GetExtent writes straight to the caller's floats, so v still holds the values from
          // before the call. Without the reload, those would be put back over the fresh results:
          // with *w at 0 on entry and 12 from the native code, the caller would end with 0.
          v.reload();
        },
        dc, (double)x, (double)y, v[0], v[1], v[2], v[3], v[4], v[5]);
  }
};

}  // namespace binding::snip_sites

#endif
