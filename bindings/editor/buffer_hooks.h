/* The rows and override sites that the text editor and the pasteboard
   declare alike over their own native class: files, snips, views and
   events. Each editor class declares them again so that a Scheme
   subclass's super call reaches its own class's native operation. */
#ifndef BINDINGS_EDITOR_BUFFER_HOOKS_H
#define BINDINGS_EDITOR_BUFFER_HOOKS_H

#include <utility>

#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_stream.h"
#include "editor/media_buffer.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/windows/event.h"

namespace buffer_hooks {

using binding::Bool;
using binding::NonNegReal;
using binding::Opt;
using binding::Real;
using binding::Str;
using binding::Sym;
using FileType = Sym<file_type_set>;
using Caret = Sym<caret_set>;
using EndOr = binding::RealOrSymbol<"end">;
using Snip = binding::Obj<BIND_FAMILY_REF(snip, nySnip)>;
using SnipOrFalse = binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>;
using DataOrFalse = binding::Obj<BIND_FAMILY_REF(editor_data, nyBufferData), true>;
using Out = binding::Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using In = binding::Obj<BIND_FAMILY_REF(editor_stream_in, nyEditorStreamIn)>;
using Dc = binding::Obj<BIND_FAMILY_REF(dc, nyDC)>;
using Editor = binding::Obj<BIND_FAMILY_REF(editor, nyMediaBuffer)>;
using CursorOrFalse = binding::Obj<BIND_FAMILY_REF(cursor, nyCursor), true>;
using KeyEvent = binding::Obj<BIND_FAMILY_REF(key_event, nyKeyEvent)>;
using MouseEvent = binding::Obj<BIND_FAMILY_REF(mouse_event, nyMouseEvent)>;

// Rows for one native editor class N, each pairing a Scheme name and signature with the native
// operation behind it. In the rows written out as lambdas, nv picks the call: true names N's
// operation by qualification and bypasses virtual dispatch, false dispatches virtually. The
// difference matters because BufferHooks overrides the same operations. A super call that
// dispatched virtually would land in the hook again, find the same Scheme override and recurse.
// Opt defaults apply to calls from Scheme, since a hook passes the full argument list.
template <class N>
struct SitesOf {
  using type = binding::Rows<
      binding::Site<"put-file", binding::StrOrFalse(binding::StrOrFalse, binding::StrOrFalse),
                    [](N *e, bool nv, char *dir, char *name) {
                      // Both branches share one argument list, so a changed parameter must be
                      // changed in each. The cast fixes the lambda's result as const char *,
                      // although PutFile itself returns char *.
                      return (const char *)(nv ? e->N::PutFile(dir, name) : e->PutFile(dir, name));
                    }>,
      binding::Site<"get-file", binding::StrOrFalse(binding::StrOrFalse), [](N *e, bool nv, char *dir) {
        return (const char *)(nv ? e->N::GetFile(dir) : e->GetFile(dir));
      }>,
      binding::Site<"after-edit-sequence", void(), BIND_VIRTUAL(N, AfterEditSequence)>,
      binding::Site<"on-edit-sequence", void(), BIND_VIRTUAL(N, OnEditSequence)>,
      binding::Site<"after-load-file", void(Bool), BIND_VIRTUAL(N, AfterLoadFile)>,
      binding::Site<"on-load-file", void(Str, FileType), BIND_VIRTUAL(N, OnLoadFile)>,
      binding::Site<"can-load-file?", Bool(Str, FileType), BIND_VIRTUAL(N, CanLoadFile)>,
      binding::Site<"after-save-file", void(Bool), BIND_VIRTUAL(N, AfterSaveFile)>,
      binding::Site<"on-save-file", void(Str, FileType), BIND_VIRTUAL(N, OnSaveFile)>,
      binding::Site<"can-save-file?", Bool(Str, FileType), BIND_VIRTUAL(N, CanSaveFile)>,
      binding::Site<"on-new-box", Snip(Sym<buffer_type_set>), BIND_VIRTUAL(N, OnNewBox)>,
      binding::Site<"invalidate-bitmap-cache", void(Opt<Real, 0.0>, Opt<Real, 0.0>, Opt<EndOr, -1.0>, Opt<EndOr, -1.0>),
                    BIND_VIRTUAL(N, InvalidateBitmapCache)>,
      binding::Site<"on-paint", void(Bool, Dc, Real, Real, Real, Real, Real, Real, Caret),
                    [](N *e, bool nv, int before, nyDC *dc, double l, double t, double r, double b, double dx, double dy,
                       long caret) {
                      // The check stands ahead of the branch, so a super call and an ordinary call
                      // both pass through it before any painting starts.
                      binding::check_dc(dc, "on-paint in editor<%>");
                      // The caret symbol arrives as a long and is narrowed to the int that OnPaint
                      // takes; the hook below widens it again on the way out.
                      nv ? e->N::OnPaint(before, dc, l, t, r, b, dx, dy, (int)caret)
                         : e->OnPaint(before, dc, l, t, r, b, dx, dy, (int)caret);
                    }>,
      binding::Site<"write-footers-to-file", Bool(Out), BIND_VIRTUAL(N, WriteFootersToFile)>,
      binding::Site<"write-headers-to-file", Bool(Out), BIND_VIRTUAL(N, WriteHeadersToFile)>,
      binding::Site<"read-footer-from-file", Bool(In, Str), BIND_VIRTUAL(N, ReadFooterFromFile)>,
      binding::Site<"read-header-from-file", Bool(In, Str), BIND_VIRTUAL(N, ReadHeaderFromFile)>,
      binding::Site<"set-filename", void(binding::PathOrFalse, Opt<Bool, 0>), BIND_VIRTUAL(N, SetFilename)>,
      binding::Site<"release-snip", Bool(Snip), BIND_VIRTUAL(N, ReleaseSnip)>,
      binding::Site<"set-modified", void(Bool), BIND_VIRTUAL(N, SetModified)>,
      binding::Site<"set-snip-data", void(Snip, DataOrFalse), BIND_VIRTUAL(N, SetSnipData)>,
      binding::Site<"get-snip-data", DataOrFalse(Snip), [](N *e, bool nv, nySnip *s) {
        // The engine holds snip data as void *, so the type has to be restored here. The cast does
        // no run-time check and relies on whatever was stored with SetSnipData being a
        // nyBufferData.
        return (nyBufferData *)(nv ? e->N::GetSnipData(s) : e->GetSnipData(s));
      }>,
      binding::Site<"needs-update", void(Snip, Real, Real, NonNegReal, NonNegReal), BIND_VIRTUAL(N, NeedsUpdate)>,
      binding::Site<"resized", void(Snip, Bool), BIND_VIRTUAL(N, Resized)>,
      binding::Site<"set-caret-owner", void(SnipOrFalse, Opt<Sym<focus_set>, 0>), BIND_VIRTUAL(N, SetCaretOwner)>,
      binding::Site<"scroll-to", Bool(Snip, Real, Real, NonNegReal, NonNegReal, Bool, Opt<Sym<bias_set>, 0>),
                    BIND_VIRTUAL(N, ScrollTo)>,
      binding::Site<"on-display-size", void(), BIND_VIRTUAL(N, OnDisplaySize)>,
      binding::Site<"on-change", void(), BIND_VIRTUAL(N, OnChange)>,
      binding::Site<"on-focus", void(Bool), BIND_VIRTUAL(N, OnFocus)>,
      binding::Site<"on-default-char", void(KeyEvent), BIND_VIRTUAL(N, OnDefaultChar)>,
      binding::Site<"on-default-event", void(MouseEvent), BIND_VIRTUAL(N, OnDefaultEvent)>,
      binding::Site<"on-local-char", void(KeyEvent), BIND_VIRTUAL(N, OnLocalChar)>,
      binding::Site<"on-local-event", void(MouseEvent), BIND_VIRTUAL(N, OnLocalEvent)>,
      binding::Site<"size-cache-invalid", void(), BIND_VIRTUAL(N, SizeCacheInvalid)>,
      binding::Site<"blink-caret", void(), BIND_VIRTUAL(N, BlinkCaret)>,
      binding::Site<"own-caret", void(Bool), BIND_VIRTUAL(N, OwnCaret)>,
      binding::Site<"refresh", void(Real, Real, NonNegReal, NonNegReal, Caret), BIND_VIRTUAL(N, Refresh)>,
      binding::Site<"adjust-cursor", CursorOrFalse(MouseEvent), BIND_VIRTUAL(N, AdjustCursor)>,
      binding::Site<"on-char", void(KeyEvent), BIND_VIRTUAL(N, OnChar)>,
      binding::Site<"on-event", void(MouseEvent), BIND_VIRTUAL(N, OnEvent)>,
      binding::Method<"copy-self-to", void(Editor), [](N *e, nyMediaBuffer *dest) { e->CopySelfTo(dest); }>,
      binding::Site<"copy-self", Editor(), BIND_VIRTUAL(N, CopySelf)>>;
};

// Counts the rows of SitesOf: 41 Site rows, each with a matching override in BufferHooks, plus the
// plain Method row copy-self-to, which has no hook. Adding or removing a row means changing this
// number too.
constexpr int buffer_site_count = 42;

/* A peer of native editor class Base for family F: each hook finds the
   Scheme override (none guarded) or runs Base's own operation. */
template <class Base, class F>
class BufferHooks : public binding::Peer<Base> {
 public:
  using binding::Peer<Base>::Peer;
  // Sig describes the arguments as the engine hands them over, so it can differ from the row of
  // the same name: Opt wrappers are dropped and NonNegReal becomes Real. Name still has to match
  // the row's spelling exactly, because it is a string and a typing slip would not collide with
  // any C++ identifier.
  template <binding::Text Name, class Sig>
  using Over = binding::Override<F, Name, Sig>;

  bool OnFocus(bool on) override {
    // The Scheme signature returns void, so the native bool has to come back through this
    // variable. It changes only when the lambda runs Base::OnFocus. With a Scheme override in
    // place it stays true, even if that override makes a super call, because the super call goes
    // through the on-focus row and not through this lambda.
    bool answer = true;
    // The lambda captures by reference, here and in the other hooks, so it is valid only until the
    // hook returns and must not be stored.
    Over<"on-focus", void(Bool)>::call(this, false, 0, [&] { answer = Base::OnFocus(on); }, (int)on);
    return answer;
  }
  bool CanSaveFile(const char *name, int format) override {
    // Native values are cast to the carrier types of the signature: Str travels as char *, a
    // symbol set as long and Bool as int. That is why the lambda turns the base answer into an
    // int; on return any nonzero value becomes true. The lambda itself uses the original name and
    // format, so the native path does not go through the conversions.
    return Over<"can-save-file?", Bool(Str, FileType)>::call(
        this, false, 0, [&] { return (int)Base::CanSaveFile(name, format); }, (char *)name, (long)format);
  }
  void OnSaveFile(const char *name, int format) override {
    Over<"on-save-file", void(Str, FileType)>::call(
        this, false, 0, [&] { Base::OnSaveFile(name, format); }, (char *)name, (long)format);
  }
  void AfterSaveFile(bool ok) override {
    Over<"after-save-file", void(Bool)>::call(this, false, 0, [&] { Base::AfterSaveFile(ok); }, (int)ok);
  }
  bool CanLoadFile(const char *name, int format) override {
    return Over<"can-load-file?", Bool(Str, FileType)>::call(
        this, false, 0, [&] { return (int)Base::CanLoadFile(name, format); }, (char *)name, (long)format);
  }
  void OnLoadFile(const char *name, int format) override {
    Over<"on-load-file", void(Str, FileType)>::call(
        this, false, 0, [&] { Base::OnLoadFile(name, format); }, (char *)name, (long)format);
  }
  void *GetSnipData(nySnip *s) override {
    // The typed null and the cast inside the lambda keep both paths at nyBufferData *, which then
    // converts implicitly to the void * of the engine's interface. Null is allowed as an answer,
    // hence DataOrFalse.
    return Over<"get-snip-data", DataOrFalse(Snip)>::call(
        this, false, (nyBufferData *)nullptr, [&] { return (nyBufferData *)Base::GetSnipData(s); }, s);
  }
  void SetSnipData(nySnip *s, void *d) override {
    // d may be null, which DataOrFalse admits. A non-null d is taken to be a nyBufferData without
    // a check, the same assumption that the get-snip-data row makes.
    Over<"set-snip-data", void(Snip, DataOrFalse)>::call(
        this, false, 0, [&] { Base::SetSnipData(s, d); }, s, (nyBufferData *)d);
  }
  void AfterLoadFile(bool ok) override {
    Over<"after-load-file", void(Bool)>::call(this, false, 0, [&] { Base::AfterLoadFile(ok); }, (int)ok);
  }

  char *PutFile(const char *dir, const char *name) override {
    // Both arguments and the answer use StrOrFalse, so a null directory, name or result is legal
    // here, while the load and save hooks take a plain Str.
    return Over<"put-file", binding::StrOrFalse(binding::StrOrFalse, binding::StrOrFalse)>::call(
        this, false, (char *)nullptr, [&] { return Base::PutFile(dir, name); }, (char *)dir, (char *)name);
  }
  char *GetFile(const char *dir) override {
    return Over<"get-file", binding::StrOrFalse(binding::StrOrFalse)>::call(
        this, false, (char *)nullptr, [&] { return Base::GetFile(dir); }, (char *)dir);
  }
  nySnip *OnNewBox(int type) override {
    // The result type is Snip, not SnipOrFalse, so an override is expected to answer with an
    // actual snip.
    return Over<"on-new-box", Snip(Sym<buffer_type_set>)>::call(this, false, (nySnip *)nullptr, [&] { return Base::OnNewBox(type); }, (long)type);
  }
  void InvalidateBitmapCache(float x, float y, float w, float h) override {
    // Width and height use EndOr where the position uses Real. The row's defaults show the special
    // value: a Scheme call without arguments reaches the engine as x 0.0, y 0.0, w -1.0, h -1.0,
    // so a negative size here is not an ordinary extent.
    Over<"invalidate-bitmap-cache", void(Real, Real, EndOr, EndOr)>::call(
        this, false, 0, [&] { Base::InvalidateBitmapCache(x, y, w, h); }, (double)x, (double)y, (double)w, (double)h);
  }
  void OnPaint(bool before, nyDC *dc, float l, float t, float r, float b, float dx, float dy, int caret) override {
    // The eight native parameters after before must keep this order in the signature, the lambda
    // and the trailing arguments. Six of them are plain reals, so the compiler would not notice
    // two being swapped. Widening float to double loses nothing.
    Over<"on-paint", void(Bool, Dc, Real, Real, Real, Real, Real, Real, Caret)>::call(
        this, false, 0, [&] { Base::OnPaint(before, dc, l, t, r, b, dx, dy, caret); }, (int)before, dc, (double)l,
        (double)t, (double)r, (double)b, (double)dx, (double)dy, (long)caret);
  }
  bool WriteFootersToFile(nyEditorStreamOut *out) override {
    return Over<"write-footers-to-file", Bool(Out)>::call(this, false, 0, [&] { return (int)Base::WriteFootersToFile(out); }, out);
  }
  bool WriteHeadersToFile(nyEditorStreamOut *out) override {
    return Over<"write-headers-to-file", Bool(Out)>::call(this, false, 0, [&] { return (int)Base::WriteHeadersToFile(out); }, out);
  }
  bool ReadFooterFromFile(nyEditorStreamIn *in, const char *name) override {
    return Over<"read-footer-from-file", Bool(In, Str)>::call(
        this, false, 0, [&] { return (int)Base::ReadFooterFromFile(in, name); }, in, (char *)name);
  }
  bool ReadHeaderFromFile(nyEditorStreamIn *in, const char *name) override {
    return Over<"read-header-from-file", Bool(In, Str)>::call(
        this, false, 0, [&] { return (int)Base::ReadHeaderFromFile(in, name); }, in, (char *)name);
  }
  void SetFilename(const char *name, bool temporary) override {
    // An override receives the name as a string or false, although the row accepts PathOrFalse
    // from Scheme. The temporary flag is passed explicitly here; only the row has a default for
    // it, 0.
    Over<"set-filename", void(binding::StrOrFalse, Bool)>::call(
        this, false, 0, [&] { Base::SetFilename(name, temporary); }, (char *)name, (int)temporary);
  }
  bool ReleaseSnip(nySnip *s) override {
    return Over<"release-snip", Bool(Snip)>::call(this, false, 0, [&] { return (int)Base::ReleaseSnip(s); }, s);
  }
  void SetModified(bool on) override {
    Over<"set-modified", void(Bool)>::call(this, false, 0, [&] { Base::SetModified(on); }, (int)on);
  }
  void NeedsUpdate(nySnip *s, float x, float y, float w, float h) override {
    // Sizes go out as Real, while the row demands NonNegReal: the range rule applies to numbers
    // coming from Scheme, not to those the engine supplies.
    Over<"needs-update", void(Snip, Real, Real, Real, Real)>::call(
        this, false, 0, [&] { Base::NeedsUpdate(s, x, y, w, h); }, s, (double)x, (double)y, (double)w, (double)h);
  }
  void Resized(nySnip *s, bool now) override {
    Over<"resized", void(Snip, Bool)>::call(this, false, 0, [&] { Base::Resized(s, now); }, s, (int)now);
  }
  /* A Scheme override's answer is not converted: it counts as true. */
  bool SetCaretOwner(nySnip *s, int domain) override {
    bool answer = true;
    // A null s is a legal argument, meaning no snip, so this hook uses SnipOrFalse where its
    // neighbours use Snip.
    Over<"set-caret-owner", void(SnipOrFalse, Sym<focus_set>)>::call(
        this, false, 0, [&] { answer = Base::SetCaretOwner(s, domain); }, s, (long)domain);
    return answer;
  }
  bool ScrollTo(nySnip *s, float x, float y, float w, float h, bool refresh, int bias) override {
    // Unlike SetCaretOwner, the signature here returns Bool, so an override's answer does reach
    // the engine.
    return Over<"scroll-to", Bool(Snip, Real, Real, Real, Real, Bool, Sym<bias_set>)>::call(
        this, false, 0, [&] { return (int)Base::ScrollTo(s, x, y, w, h, refresh, bias); }, s, (double)x, (double)y,
        (double)w, (double)h, (int)refresh, (long)bias);
  }
  // The six key and mouse hooks differ only in name and event type, so they share the event
  // helper; the lambda keeps the qualified Base call that the helper could not make by itself.
  void OnDefaultChar(nyKeyEvent *e) override { event<"on-default-char", KeyEvent>(e, [&] { Base::OnDefaultChar(e); }); }
  void OnDefaultEvent(nyMouseEvent *e) override { event<"on-default-event", MouseEvent>(e, [&] { Base::OnDefaultEvent(e); }); }
  void OnLocalChar(nyKeyEvent *e) override { event<"on-local-char", KeyEvent>(e, [&] { Base::OnLocalChar(e); }); }
  void OnLocalEvent(nyMouseEvent *e) override { event<"on-local-event", MouseEvent>(e, [&] { Base::OnLocalEvent(e); }); }
  void OnChar(nyKeyEvent *e) override { event<"on-char", KeyEvent>(e, [&] { Base::OnChar(e); }); }
  void OnEvent(nyMouseEvent *e) override { event<"on-event", MouseEvent>(e, [&] { Base::OnEvent(e); }); }
  void SizeCacheInvalid() override { plain<"size-cache-invalid">([&] { Base::SizeCacheInvalid(); }); }
  void BlinkCaret() override { plain<"blink-caret">([&] { Base::BlinkCaret(); }); }
  bool OwnCaret(bool own) override {
    // Works as in OnFocus: true unless the native operation runs and answers otherwise.
    bool answer = true;
    Over<"own-caret", void(Bool)>::call(this, false, 0, [&] { answer = Base::OwnCaret(own); }, (int)own);
    return answer;
  }
  void Refresh(float x, float y, float w, float h, int caret) override {
    Over<"refresh", void(Real, Real, Real, Real, Caret)>::call(
        this, false, 0, [&] { Base::Refresh(x, y, w, h, caret); }, (double)x, (double)y, (double)w, (double)h, (long)caret);
  }
  nyCursor *AdjustCursor(nyMouseEvent *e) override {
    // A null cursor is a valid answer on both paths, hence CursorOrFalse and the typed null.
    return Over<"adjust-cursor", CursorOrFalse(MouseEvent)>::call(
        this, false, (nyCursor *)nullptr, [&] { return Base::AdjustCursor(e); }, e);
  }
  /* A copy of another kind of editor counts as none. */
  decltype(std::declval<Base &>().CopySelf()) CopySelf() override {
    // The return type follows Base's own CopySelf, which may be narrower than nyMediaBuffer *. The
    // lambda widens the native copy so that it and an override's answer, which may be any editor,
    // have one common type.
    nyMediaBuffer *copy = Over<"copy-self", Editor()>::call(
        this, false, (nyMediaBuffer *)nullptr, [&] { return (nyMediaBuffer *)Base::CopySelf(); });
    // Narrows back to Base's type with a run-time check. If Base returns its own class and a
    // Scheme override answers with an unrelated editor class, the result is null, so a caller has
    // to be ready for that.
    return dynamic_cast<decltype(std::declval<Base &>().CopySelf())>(copy);
  }
  void OnChange() override { plain<"on-change">([&] { Base::OnChange(); }); }
  void OnDisplaySize() override { plain<"on-display-size">([&] { Base::OnDisplaySize(); }); }
  void OnEditSequence() override { plain<"on-edit-sequence">([&] { Base::OnEditSequence(); }); }
  void AfterEditSequence() override { plain<"after-edit-sequence">([&] { Base::AfterEditSequence(); }); }

 private:
  // Event::native is a non-deduced context, so callers must spell out Event, while Call is deduced
  // from the lambda.
  template <binding::Text Name, class Event, class Call>
  void event(typename Event::native e, Call base) {
    Over<Name, void(Event)>::call(this, false, 0, base, e);
  }
  // For hooks with no arguments and no result; one that needs an answer has to call Over directly,
  // as OwnCaret does.
  template <binding::Text Name, class Call>
  void plain(Call base) {
    Over<Name, void()>::call(this, false, 0, base);
  }
};

}  // namespace buffer_hooks

// These aliases lift the three names an editor class needs out of buffer_hooks, leaving short
// names such as Real and Str inside it.
template <class N>
using BufferSites = typename buffer_hooks::SitesOf<N>::type;
using buffer_hooks::BufferHooks;
using buffer_hooks::buffer_site_count;

#endif
