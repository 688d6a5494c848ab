/* pasteboard%: the editor of snips placed at locations, inserted, moved,
   resized and restacked from Scheme. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "editor/editor_types.h"
#include "bindings/family_ref.h"
#include "editor/image_snip.h"
#include "editor/media_pasteboard.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/snip.h"
#include "bindings/editor/buffer_hooks.h"
#include "bindings/editor/editor_vocabulary.h"
#include "toolkit/windows/event.h"

namespace {

using binding::Bool;
using binding::Int;
using binding::Leads;
using binding::NonNegReal;
using binding::Real;
using P = nyMediaPasteboard;
using Snip = binding::Obj<BIND_FAMILY_REF(snip, nySnip)>;
using SnipOrFalse = binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>;

using MouseEvent = binding::Obj<BIND_FAMILY_REF(mouse_event, nyMouseEvent)>;
using StyleOrFalse = binding::Obj<BIND_FAMILY_REF(style, nyStyle), true>;
using DeltaOrFalse = binding::Obj<BIND_FAMILY_REF(style_delta, nyStyleDelta), true>;
using ImageSnip = binding::Obj<BIND_FAMILY_REF(image_snip, nyImageSnip)>;
using Time = binding::Opt<binding::PlatformInt, 0>;
using binding::Opt;
using RealBox = binding::BoxOf<Real>;
using SizeBox = binding::BoxOf<NonNegReal>;
using binding::through_floats;

// Declared ahead of the family because the constructor row takes this function as a template
// argument, while the peer class that its body allocates is built on pasteboard_family and so has
// to come after it. The three depend on each other in a ring: the family's rows carry calls from
// Scheme into native code, the peer's overrides carry virtual calls from native code out to
// Scheme, and this function makes sure that an object created from Scheme is a peer.
nyMediaPasteboard *new_pasteboard();

// clang-format off
struct pasteboard_family : binding::Family<pasteboard_family, nyMediaPasteboard> {
  static constexpr const char *name = "pasteboard%";
  static constexpr const char *super = "editor%";
  static constexpr long maker_type = nyTYPE_MEDIA_PASTEBOARD;
  static constexpr bool weak_link = false;
  // Must equal the number of rows listed below plus those that BufferSites adds. An Overloaded
  // entry counts as one however many cases it holds, so "insert" with its four cases adds 1, as
  // "erase" does. The rows from "set-scroll-step" to "cut" come to 62; adding or dropping one
  // means changing this number too.
  static constexpr int method_count = 62 + buffer_site_count;
  using constructor = binding::Constructor<binding::Case<"">::make<new_pasteboard>>;
  using methods = binding::Join<binding::Rows<
      binding::Method<"set-scroll-step", void(NonNegReal), [](P *p, double step) { p->SetScrollStep((float)step); }>,
      binding::Method<"get-scroll-step", Real(), [](P *p) { return (double)p->GetScrollStep(); }>,
      binding::Method<"set-selection-visible", void(Bool), [](P *p, int on) { p->SetSelectionVisible(on); }>,
      binding::Method<"get-selection-visible", Bool(), [](P *p) { return (int)p->GetSelectionVisible(); }>,
      binding::Method<"set-dragable", void(Bool), [](P *p, int on) { p->SetDragable(on); }>,
      binding::Method<"get-dragable", Bool(), [](P *p) { return (int)p->GetDragable(); }>,
      binding::Site<"after-interactive-resize", void(Snip), BIND_VIRTUAL(nyMediaPasteboard, AfterInteractiveResize)>,
      binding::Site<"on-interactive-resize", void(Snip), BIND_VIRTUAL(nyMediaPasteboard, OnInteractiveResize)>,
      binding::Site<"can-interactive-resize?", Bool(Snip), BIND_VIRTUAL(nyMediaPasteboard, CanInteractiveResize)>,
      binding::Site<"after-interactive-move", void(MouseEvent), BIND_VIRTUAL(nyMediaPasteboard, AfterInteractiveMove)>,
      binding::Site<"on-interactive-move", void(MouseEvent), BIND_VIRTUAL(nyMediaPasteboard, OnInteractiveMove)>,
      binding::Site<"can-interactive-move?", Bool(MouseEvent), BIND_VIRTUAL(nyMediaPasteboard, CanInteractiveMove)>,
      binding::Site<"interactive-adjust-resize", void(Snip, SizeBox, SizeBox),
                    [](P *p, bool nv, nySnip *s, double *w, double *h) {
                      // The boxes hold doubles but the native hook takes float places, so the call
                      // runs inside through_floats, which hands it float pointers standing in for
                      // w and h.
                      through_floats(w, h, [&](float *fw, float *fh) {
                        // With nv set, the qualified name calls nyMediaPasteboard's own version
                        // and skips virtual dispatch. A plain call on a peer would land in its
                        // override and go back to Scheme, so a Scheme override that calls its
                        // super method would re-enter itself without end. With nv clear, the plain
                        // call lets an override take part.
                        nv ? p->P::InteractiveAdjustResize(s, fw, fh) : p->InteractiveAdjustResize(s, fw, fh);
                      });
                    }>,
      binding::Site<"interactive-adjust-move", void(Snip, RealBox, RealBox), [](P *p, bool nv, nySnip *s, double *x, double *y) {
        through_floats(x, y, [&](float *fx, float *fy) {
          nv ? p->P::InteractiveAdjustMove(s, fx, fy) : p->InteractiveAdjustMove(s, fx, fy);
        });
      }>,
      binding::Site<"interactive-adjust-mouse", void(RealBox, RealBox), [](P *p, bool nv, double *x, double *y) {
        through_floats(x, y, [&](float *fx, float *fy) {
          nv ? p->P::InteractiveAdjustMouse(fx, fy) : p->InteractiveAdjustMouse(fx, fy);
        });
      }>,
      binding::Site<"on-double-click", void(Snip, MouseEvent), BIND_VIRTUAL(nyMediaPasteboard, OnDoubleClick)>,
      binding::Site<"after-select", void(Snip, Bool), BIND_VIRTUAL(nyMediaPasteboard, AfterSelect)>,
      binding::Site<"on-select", void(Snip, Bool), BIND_VIRTUAL(nyMediaPasteboard, OnSelect)>,
      binding::Site<"can-select?", Bool(Snip, Bool), BIND_VIRTUAL(nyMediaPasteboard, CanSelect)>,
      binding::Site<"after-resize", void(Snip, NonNegReal, NonNegReal, Bool), BIND_VIRTUAL(nyMediaPasteboard, AfterResize)>,
      binding::Site<"on-resize", void(Snip, NonNegReal, NonNegReal), BIND_VIRTUAL(nyMediaPasteboard, OnResize)>,
      binding::Site<"can-resize?", Bool(Snip, NonNegReal, NonNegReal), BIND_VIRTUAL(nyMediaPasteboard, CanResize)>,
      binding::Site<"after-move-to", void(Snip, Real, Real, Bool), BIND_VIRTUAL(nyMediaPasteboard, AfterMoveTo)>,
      binding::Site<"on-move-to", void(Snip, Real, Real, Bool), BIND_VIRTUAL(nyMediaPasteboard, OnMoveTo)>,
      binding::Site<"can-move-to?", Bool(Snip, Real, Real, Bool), BIND_VIRTUAL(nyMediaPasteboard, CanMoveTo)>,
      binding::Site<"after-delete", void(Snip), BIND_VIRTUAL(nyMediaPasteboard, AfterDelete)>,
      binding::Site<"on-delete", void(Snip), BIND_VIRTUAL(nyMediaPasteboard, OnDelete)>,
      binding::Site<"can-delete?", Bool(Snip), BIND_VIRTUAL(nyMediaPasteboard, CanDelete)>,
      binding::Site<"after-insert", void(Snip, SnipOrFalse, Real, Real), BIND_VIRTUAL(nyMediaPasteboard, AfterInsert)>,
      binding::Site<"on-insert", void(Snip, SnipOrFalse, Real, Real), BIND_VIRTUAL(nyMediaPasteboard, OnInsert)>,
      binding::Site<"can-insert?", Bool(Snip, SnipOrFalse, Real, Real), BIND_VIRTUAL(nyMediaPasteboard, CanInsert)>,
      binding::Method<"find-next-selected-snip", SnipOrFalse(SnipOrFalse), [](P *p, nySnip *s) {
        return p->FindNextSelectedSnip(s);
      }>,
      binding::Method<"is-selected?", Bool(SnipOrFalse), [](P *p, nySnip *s) { return (int)p->IsSelected(s); }>,
      binding::Method<"get-center", void(RealBox, RealBox), [](P *p, double *x, double *y) {
        // GetCenter only reports through its two places, so the Scheme caller gets the result in
        // the boxes it passed and the method itself returns nothing.
        through_floats(x, y, [&](float *fx, float *fy) { p->GetCenter(fx, fy); });
      }>,
      binding::Method<"remove-selected", void(Snip), [](P *p, nySnip *s) { p->RemoveSelected(s); }>,
      binding::Method<"no-selected", void(), [](P *p) { p->NoSelected(); }>,
      binding::Overloaded<"add-selected",
          binding::MethodCaseWhen<"snip%", Leads<Snip>, void(Snip), [](P *p, nySnip *s) { p->AddSelected(s); }>,
          binding::MethodCaseWhen<"rectangle", Leads<>, void(Real, Real, NonNegReal, NonNegReal),
                                  [](P *p, double x, double y, double w, double h) {
                                    // This case is taken when the first argument is not a snip:
                                    // Leads<> demands nothing of the arguments, so it has to stand
                                    // after the case that looks for a snip%. The four reals are x,
                                    // y, width and height, and only the last two are held to be
                                    // non-negative.
                                    p->AddSelected((float)x, (float)y, (float)w, (float)h);
                                  }>>,
      binding::Method<"set-selected", void(Snip), [](P *p, nySnip *s) { p->SetSelected(s); }>,
      binding::Method<"find-snip", SnipOrFalse(Real, Real), [](P *p, double x, double y) {
        // The location narrows to float before the search, and the SnipOrFalse result lets a null
        // pointer from FindSnip reach Scheme as #f.
        return p->FindSnip((float)x, (float)y);
      }>,
      binding::Method<"set-after", void(Snip, SnipOrFalse), [](P *p, nySnip *s, nySnip *a) { p->SetAfter(s, a); }>,
      binding::Method<"set-before", void(Snip, SnipOrFalse), [](P *p, nySnip *s, nySnip *b) { p->SetBefore(s, b); }>,
      binding::Method<"lower", void(Snip), [](P *p, nySnip *s) { p->Lower(s); }>,
      binding::Method<"raise", void(Snip), [](P *p, nySnip *s) { p->Raise(s); }>,
      binding::Method<"resize", Bool(Snip, NonNegReal, NonNegReal), [](P *p, nySnip *s, double w, double h) {
        // Hands back the verdict of Resize, so the Scheme caller can tell whether the new size was
        // taken. The cast is there because Bool travels as int in these tables, while the native
        // call gives a bool.
        return (int)p->Resize(s, (float)w, (float)h);
      }>,
      binding::Overloaded<"move",
          binding::MethodCaseWhen<"snip%", Leads<Snip>, void(Snip, Real, Real), [](P *p, nySnip *s, double dx, double dy) {
            p->Move(s, (float)dx, (float)dy);
          }>,
          binding::MethodCaseWhen<"without snip%", Leads<>, void(Real, Real), [](P *p, double dx, double dy) {
            // Both cases take offsets, not a destination; "move-to" is the row for absolute
            // places. A call such as (move 5 0) has no leading snip and so falls through to this
            // form.
            p->Move((float)dx, (float)dy);
          }>>,
      binding::Method<"move-to", void(Snip, Real, Real), [](P *p, nySnip *s, double x, double y) {
        // Coordinates lose precision here, since the editor keeps to float. A Scheme 0.1 reaches
        // MoveTo as the nearest float, which reads 0.10000000149011612 once widened to a double
        // again, so Scheme code that compares places for exact equality has to allow for the
        // difference.
        p->MoveTo(s, (float)x, (float)y);
      }>,
      binding::Method<"remove", void(Snip), [](P *p, nySnip *s) { p->Remove(s); }>,
      binding::Method<"erase", void(), [](P *p) { p->Erase(); }>,
      binding::Site<"do-paste", void(binding::PlatformInt), BIND_VIRTUAL(nyMediaPasteboard, DoPaste)>,
      binding::Site<"do-copy", void(binding::PlatformInt, Bool), BIND_VIRTUAL(nyMediaPasteboard, DoCopy)>,
      binding::Overloaded<"delete",
          binding::MethodCaseWhen<"snip%", Leads<Snip>, void(Snip), [](P *p, nySnip *s) { p->Delete(s); }>,
          binding::MethodCaseWhen<"no-argument", Leads<>, void(), [](P *p) { p->Delete(); }>>,
      binding::Overloaded<"insert",
          binding::MethodCaseWhen<"snip% with location", Leads<Snip, Real>, void(Snip, Real, Real),
                                  [](P *p, nySnip *s, double x, double y) { p->Insert(s, (float)x, (float)y); }>,
          binding::MethodCaseWhen<"snip% with before-snip% and location", Leads<Snip, SnipOrFalse, Real>,
                                  void(Snip, SnipOrFalse, Real, Real), [](P *p, nySnip *s, nySnip *b, double x, double y) {
                                    // The second and third arguments decide between the cases.
                                    // (insert s 10 20) has a real in second place and fits the
                                    // first case; (insert s #f 10 20) has a snip or #f there and
                                    // then a real, and fits this one. The case with only two snips
                                    // stands after it, because its shorter lead of Snip and
                                    // SnipOrFalse also matches the start of a four-argument call.
                                    p->Insert(s, b, (float)x, (float)y);
                                  }>,
          binding::MethodCaseWhen<"snip% with before-snip%", Leads<Snip, SnipOrFalse>, void(Snip, SnipOrFalse),
                                  [](P *p, nySnip *s, nySnip *b) { p->Insert(s, b); }>,
          binding::MethodCaseWhen<"snip% without position", Leads<>, void(Snip), [](P *p, nySnip *s) { p->Insert(s); }>>,
      binding::Overloaded<"change-style",
          binding::MethodCaseWhen<"style-delta% and snip%", Leads<DeltaOrFalse, SnipOrFalse>, void(DeltaOrFalse, SnipOrFalse),
                                  [](P *p, nyStyleDelta *d, nySnip *s) { p->ChangeStyle(d, s); }>,
          binding::MethodCaseWhen<"style-delta% without position or snip%", Leads<DeltaOrFalse>, void(DeltaOrFalse),
                                  [](P *p, nyStyleDelta *d) { p->ChangeStyle(d); }>,
          binding::MethodCaseWhen<"style%", Leads<>, void(StyleOrFalse, Opt<SnipOrFalse, nullptr>),
                                  [](P *p, nyStyle *st, nySnip *s) { p->ChangeStyle(st, s); }>>,
      binding::Method<"get-flattened-text", binding::Any(), [](P *p) { return binding::flattened_text(p); }>,
      binding::Method<"on-new-image-snip", ImageSnip(binding::StrOrFalse, binding::Sym<bitmap_type_set>, Bool, Bool),
                      [](P *p, char *name, long type, int relative, int inline_image) {
                        // The cast has no run-time test behind it: the row promises an image-snip%
                        // to Scheme, so whatever answers OnNewImageSnip has to produce an
                        // nyImageSnip.
                        return (nyImageSnip *)p->OnNewImageSnip(name, type, relative, inline_image);
                      }>,
      binding::Method<"write-to-file", Bool(buffer_hooks::Out), [](P *p, nyEditorStreamOut *out) {
        return (int)p->WriteToFile(out);
      }>,
      binding::Method<"read-from-file", Bool(buffer_hooks::In, Opt<Bool, 0>), [](P *p, nyEditorStreamIn *in, int overwrite) {
        // The overwrite flag may be left out and then counts as 0. The result of ReadFromFile goes
        // back to Scheme, so a failed read shows up as a false value and not as an exception
        // raised here.
        return (int)p->ReadFromFile(in, overwrite);
      }>,
      binding::Method<"find-first-snip", SnipOrFalse(), [](P *p) { return p->FindFirstSnip(); }>,
      binding::Method<"kill", void(Time), [](P *p, long time) { p->Kill(time); }>,
      binding::Method<"paste", void(Time), [](P *p, long time) { p->Paste(time); }>,
      binding::Method<"copy", void(Opt<Bool, 0>, Time), [](P *p, int extend, long time) { p->Copy(extend, time); }>,
      binding::Method<"cut", void(Opt<Bool, 0>, Time), [](P *p, int extend, long time) { p->Cut(extend, time); }>>,
      BufferSites<nyMediaPasteboard>>::type;
};
// clang-format on

template <binding::Text Name, class Sig>
using Over = binding::Override<pasteboard_family, Name, Sig>;
using Snip3 = void(Snip, SnipOrFalse, Real, Real);

/* The pasteboard's hooks that a Scheme subclass overrides (none guarded:
   an escape passes to the Scheme caller of the editing method). */
class nyMediaPasteboardPeer : public BufferHooks<nyMediaPasteboard, pasteboard_family> {
 public:
  using BufferHooks::BufferHooks;
  // This override sets the pattern for those that follow. Override::call gets the peer, the lambda
  // with the native behaviour and the arguments to pass to Scheme. The lambda names P::
  // explicitly, since an unqualified call would dispatch back to this override and recurse. The
  // string and signature have to agree with the matching Site row, which is the way a Scheme super
  // call comes back in.
  bool CanInteractiveMove(nyMouseEvent *e) override {
    return Over<"can-interactive-move?", Bool(MouseEvent)>::call(this, false, 0, [&] { return (int)P::CanInteractiveMove(e); }, e);
  }
  // The on- and after- hooks return nothing, so their lambdas yield no value; only the can- hooks
  // hand a verdict back to the editor.
  void OnInteractiveMove(nyMouseEvent *e) override {
    Over<"on-interactive-move", void(MouseEvent)>::call(this, false, 0, [&] { P::OnInteractiveMove(e); }, e);
  }
  void AfterInteractiveMove(nyMouseEvent *e) override {
    Over<"after-interactive-move", void(MouseEvent)>::call(this, false, 0, [&] { P::AfterInteractiveMove(e); }, e);
  }
  bool CanInteractiveResize(nySnip *s) override {
    return Over<"can-interactive-resize?", Bool(Snip)>::call(this, false, 0, [&] { return (int)P::CanInteractiveResize(s); }, s);
  }
  void OnInteractiveResize(nySnip *s) override {
    Over<"on-interactive-resize", void(Snip)>::call(this, false, 0, [&] { P::OnInteractiveResize(s); }, s);
  }
  void AfterInteractiveResize(nySnip *s) override {
    Over<"after-interactive-resize", void(Snip)>::call(this, false, 0, [&] { P::AfterInteractiveResize(s); }, s);
  }
  /* The places go to Scheme as boxes and come back from them. */
  void InteractiveAdjustMouse(float *x, float *y) override {
    // The lambda works on the caller's float places directly, not on the doubles that Scheme sees;
    // adjust copies the outcome across afterwards. No snip is passed, so the Scheme method
    // receives just the two boxes.
    adjust<"interactive-adjust-mouse">(x, y, [&] { P::InteractiveAdjustMouse(x, y); });
  }
  void InteractiveAdjustMove(nySnip *s, float *x, float *y) override {
    // The trailing s becomes the one element of adjust's parameter pack, which puts the snip ahead
    // of the boxes in the Scheme call, as the Site row lists them.
    adjust<"interactive-adjust-move">(x, y, [&] { P::InteractiveAdjustMove(s, x, y); }, s);
  }
  void InteractiveAdjustResize(nySnip *s, float *w, float *h) override {
    // Width and height take the roles of x and y in adjust, which treats its two places alike. The
    // Site row asks Scheme callers for boxes of non-negative reals, while adjust passes plain
    // boxes of reals outward.
    adjust<"interactive-adjust-resize">(w, h, [&] { P::InteractiveAdjustResize(s, w, h); }, s);
  }
  void OnDoubleClick(nySnip *s, nyMouseEvent *e) override {
    Over<"on-double-click", void(Snip, MouseEvent)>::call(this, false, 0, [&] { P::OnDoubleClick(s, e); }, s, e);
  }
  // The flag goes to Scheme as an int, the form in which Bool carries its values, while the native
  // version still receives the original bool.
  bool CanSelect(nySnip *s, bool on) override {
    return Over<"can-select?", Bool(Snip, Bool)>::call(this, false, 0, [&] { return (int)P::CanSelect(s, on); }, s, (int)on);
  }
  void OnSelect(nySnip *s, bool on) override {
    Over<"on-select", void(Snip, Bool)>::call(this, false, 0, [&] { P::OnSelect(s, on); }, s, (int)on);
  }
  void AfterSelect(nySnip *s, bool on) override {
    Over<"after-select", void(Snip, Bool)>::call(this, false, 0, [&] { P::AfterSelect(s, on); }, s, (int)on);
  }
  // The second snip is declared SnipOrFalse because it may be null, which Scheme sees as #f. The
  // location widens from float to double without loss, so Scheme gets exactly the value that the
  // editor holds.
  bool CanInsert(nySnip *s, nySnip *b, float x, float y) override {
    return Over<"can-insert?", Bool(Snip, SnipOrFalse, Real, Real)>::call(
        this, false, 0, [&] { return (int)P::CanInsert(s, b, x, y); }, s, b, (double)x, (double)y);
  }
  // Snip3 is the shared signature of this hook and AfterInsert: the four arguments of can-insert?,
  // with no result.
  void OnInsert(nySnip *s, nySnip *b, float x, float y) override {
    Over<"on-insert", Snip3>::call(this, false, 0, [&] { P::OnInsert(s, b, x, y); }, s, b, (double)x, (double)y);
  }
  void AfterInsert(nySnip *s, nySnip *b, float x, float y) override {
    Over<"after-insert", Snip3>::call(this, false, 0, [&] { P::AfterInsert(s, b, x, y); }, s, b, (double)x, (double)y);
  }
  bool CanDelete(nySnip *s) override {
    return Over<"can-delete?", Bool(Snip)>::call(this, false, 0, [&] { return (int)P::CanDelete(s); }, s);
  }
  void OnDelete(nySnip *s) override { Over<"on-delete", void(Snip)>::call(this, false, 0, [&] { P::OnDelete(s); }, s); }
  void AfterDelete(nySnip *s) override {
    Over<"after-delete", void(Snip)>::call(this, false, 0, [&] { P::AfterDelete(s); }, s);
  }
  // The lambda passes the untouched float coordinates to the native version, and only the Scheme
  // side gets doubles. The last flag has to be carried along in all three move-to hooks, as their
  // Site rows expect four arguments.
  bool CanMoveTo(nySnip *s, float x, float y, bool dragging) override {
    return Over<"can-move-to?", Bool(Snip, Real, Real, Bool)>::call(
        this, false, 0, [&] { return (int)P::CanMoveTo(s, x, y, dragging); }, s, (double)x, (double)y, (int)dragging);
  }
  void OnMoveTo(nySnip *s, float x, float y, bool dragging) override {
    Over<"on-move-to", void(Snip, Real, Real, Bool)>::call(
        this, false, 0, [&] { P::OnMoveTo(s, x, y, dragging); }, s, (double)x, (double)y, (int)dragging);
  }
  void AfterMoveTo(nySnip *s, float x, float y, bool dragging) override {
    Over<"after-move-to", void(Snip, Real, Real, Bool)>::call(
        this, false, 0, [&] { P::AfterMoveTo(s, x, y, dragging); }, s, (double)x, (double)y, (int)dragging);
  }
  // The sizes are declared Real here but NonNegReal in the Site row. The row describes numbers
  // arriving from Scheme, where a sign restriction makes sense; here the numbers are the editor's
  // own and are only being sent out.
  bool CanResize(nySnip *s, float w, float h) override {
    return Over<"can-resize?", Bool(Snip, Real, Real)>::call(
        this, false, 0, [&] { return (int)P::CanResize(s, w, h); }, s, (double)w, (double)h);
  }
  void OnResize(nySnip *s, float w, float h) override {
    Over<"on-resize", void(Snip, Real, Real)>::call(this, false, 0, [&] { P::OnResize(s, w, h); }, s, (double)w, (double)h);
  }
  // Takes one argument more than CanResize and OnResize: the flag that reports the outcome, which
  // the Scheme method receives last.
  void AfterResize(nySnip *s, float w, float h, bool accepted) override {
    Over<"after-resize", void(Snip, Real, Real, Bool)>::call(
        this, false, 0, [&] { P::AfterResize(s, w, h, accepted); }, s, (double)w, (double)h, (int)accepted);
  }
  // The order here is time, then extend, the reverse of the "copy" row, which takes extend first.
  // Swapping them would still compile, since integers and bools convert silently. The time goes
  // out as a plain Int, while the Site row reads it from Scheme as a PlatformInt.
  void DoCopy(long time, bool extend) override {
    Over<"do-copy", void(Int, Bool)>::call(this, false, 0, [&] { P::DoCopy(time, extend); }, time, (int)extend);
  }
  void DoPaste(long time) override {
    Over<"do-paste", void(Int)>::call(this, false, 0, [&] { P::DoPaste(time); }, time);
  }

 private:
  // Shared by the three interactive-adjust hooks. S holds the snip argument or is empty, and base
  // runs the native version. Whichever side does the adjusting, the result ends up in dx and dy
  // and is written back to the caller's floats once, at the end.
  template <binding::Text Name, class Base, class... S>
  void adjust(float *x, float *y, Base base, S... snip) {
    // The doubles start from the caller's current values, because the Scheme method reads its
    // boxes before it changes them. A null place gets 0, which is not shown to anyone.
    double dx = x ? *x : 0, dy = y ? *y : 0;
    using Box = binding::BoxOf<Real, true>;
    // The conditional_t always yields Snip; mentioning S only makes the pack expand once per extra
    // argument. For the mouse hook S is empty and the signature is void(Box, Box); for the move
    // and resize hooks it is void(Snip, Box, Box).
    Over<Name, void(std::conditional_t<true, Snip, S>..., Box, Box)>::call(
        this, false, 0,
        [&] {
          // The native version writes through the float pointers that the caller's lambda captured
          // and knows nothing of dx and dy.
          base();
          // Reloads the doubles from what base just wrote. Without this step the write-back below
          // would undo the native adjustment: if x came in as 10 and base moved it to 8, dx would
          // still be 10 and would be stored over the 8.
          dx = x ? *x : 0, dy = y ? *y : 0;
        },
        snip..., x ? &dx : nullptr, y ? &dy : nullptr);
    // Reached after a normal return from either side; when an escape leaves the Scheme method, the
    // copy back does not take place. Null places are skipped, as they were passed to Scheme as
    // null boxes.
    if (x) *x = (float)dx;
    if (y) *y = (float)dy;
  }
};

// Allocates the peer and not a plain nyMediaPasteboard, as only the peer's overrides lead virtual
// calls to the methods of a Scheme subclass.
nyMediaPasteboard *new_pasteboard() { return new nyMediaPasteboardPeer(); }

}  // namespace

// Stands outside the unnamed namespace, since names declared inside it could not be reached from
// other source files.
BIND_FAMILY_FUNCTIONS(pasteboard, pasteboard_family)
