/* editor%: the abstract editor and the interface editor<%> that every
   editor satisfies. It has no constructor: its objects are text% and
   pasteboard% objects, or wraps of native editors, which come out as the
   class of their type. Its primitives call the virtual operations; the
   few operations that the two editors declare apart (sizes, files,
   styles) go to the one the object is. */
#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/editor/stored_procedure.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "bindings/overrides.h"
#include "editor/editor_stream.h"
#include "editor/editor_types.h"
#include "editor/keymap.h"
#include "editor/media_admin.h"
#include "editor/media_buffer.h"
#include "editor/media_edit.h"
#include "editor/media_pasteboard.h"
#include "editor/image_snip.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/undo_record.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/draw/dc.h"
#include "toolkit/windows/event.h"
#include "toolkit/windows/window.h"

// Turns calls on editor objects from Scheme into calls on the native buffer. The heart is a table
// whose entries pair a Scheme name and a typed signature with a small function: the signature
// converts the arguments and the result, and the function narrows them to the engine's widths and
// makes the call. Symbols travel as the integers of the sets declared first, so 'pasteboard
// reaches InsertBox as 2. Operations missing from the common base pass through on_kind, which
// picks the concrete editor class. Nothing is kept here between calls, except that adding an undo
// procedure also sets the engine's hook for running such procedures.
BIND_SYMBOL_SET(buffer_type, "bufferType symbol", false, {"text", 1}, {"pasteboard", 2})
BIND_SYMBOL_SET(caret, "caret symbol", false, {"no-caret", 0}, {"show-caret", 2}, {"show-inactive-caret", 1})
BIND_SYMBOL_SET(focus, "focus symbol", false, {"immediate", 0}, {"display", 1}, {"global", 2})
BIND_SYMBOL_SET(bias, "bias symbol", false, {"start", -1}, {"none", 0}, {"end", 1})
BIND_SYMBOL_SET(print_method, "printMethod symbol", false, {"standard", 0}, {"postscript", 1})

namespace {

using binding::Bool;
using binding::BoxOf;
using binding::Int;
using binding::NonNegReal;
using binding::Opt;
using binding::PlatformInt;
using binding::Real;
using binding::Str;
using binding::StrOrFalse;
using binding::Sym;
using binding::through_floats;
using B = nyMediaBuffer;
using AdminOrFalse = binding::Obj<BIND_FAMILY_REF(editor_admin, nyMediaAdmin), true>;
using KeymapOrFalse = binding::Obj<BIND_FAMILY_REF(keymap, nyKeymap), true>;
using Out = binding::Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using In = binding::Obj<BIND_FAMILY_REF(editor_stream_in, nyEditorStreamIn)>;
using StyleList = binding::Obj<BIND_FAMILY_REF(style_list, nyStyleList)>;
using Snip = binding::Obj<BIND_FAMILY_REF(snip, nySnip)>;
using SnipOrFalse = binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>;
using Editor = binding::Obj<BIND_FAMILY_REF(editor, nyMediaBuffer)>;
using Dc = binding::Obj<BIND_FAMILY_REF(dc, nyDC)>;
using DcOrFalse = binding::Obj<BIND_FAMILY_REF(dc, nyDC), true>;
using CursorOrFalse = binding::Obj<BIND_FAMILY_REF(cursor, nyCursor), true>;
using WindowOrFalse = binding::Obj<BIND_FAMILY_REF(window, nyWindow), true>;
using KeyEvent = binding::Obj<BIND_FAMILY_REF(key_event, nyKeyEvent)>;
using MouseEvent = binding::Obj<BIND_FAMILY_REF(mouse_event, nyMouseEvent)>;
using StyleOrFalse = binding::Obj<BIND_FAMILY_REF(style, nyStyle), true>;
using DeltaOrFalse = binding::Obj<BIND_FAMILY_REF(style_delta, nyStyleDelta), true>;
using DataOrFalse = binding::Obj<BIND_FAMILY_REF(editor_data, nyBufferData), true>;
using FileType = Sym<file_type_set>;
using BufferType = Sym<buffer_type_set>;
using Caret = Sym<caret_set>;
using RealBox = BoxOf<Real, true>;
using SizeBox = BoxOf<NonNegReal, true>;
using OptRealBox = Opt<RealBox, nullptr>;
using Limit = binding::RealOrSymbol<"none">;
using Time = Opt<PlatformInt, 0>;

/* The operation that the text editor and the pasteboard declare apart. */
template <class Fn>
auto on_kind(B *b, Fn fn) {
  // Only this exact type number counts as a pasteboard; any other object is treated as a text
  // editor. The casts are unchecked, so b must be one of the two. fn is compiled once for each
  // class, and since the return type is deduced, both calls must give the same type.
  if (b->type_number == nyTYPE_MEDIA_PASTEBOARD) return fn((nyMediaPasteboard *)b);
  return fn((nyMediaEdit *)b);
}
// Builds a table function whose call text is pasted in as written, so it must use the names e for
// the editor and a for the arguments. The member is looked up separately in each class. The text
// SetMinHeight((float)a...) casts each argument in turn, and a trailing "? 1 : 0" makes the result
// an int in both branches, the form in which the table's other Bool results are returned.
#define BIND_ON_KIND(call) [](B *b, auto... a) { return on_kind(b, [&](auto *e) { return e->call; }); }

/* Undo procedures run as an unguarded override: an escape goes to the
   Scheme call that drove the undo once the history is whole again. */
Scheme_Object *apply_undo_procedure(Scheme_Object *proc) {
  // The call carries the procedure and zero arguments, which is the count that add_undo checked
  // for before it handed the procedure to the engine.
  binding::StoredCall call = {proc, 0, {}, false, nullptr};
  return binding::apply_stored(call);
}

/* The procedure must accept no arguments. */
void add_undo(B *b, Scheme_Object *proc) {
  // Checked before the editor is touched: a value that is not a procedure of no arguments raises
  // here, at the add-undo call, and not later in the middle of an undo. The numbers after the name
  // are the arity 0, the index 0 of the argument and the argument count 1.
  scheme_check_procedure_arity("add-undo in editor<%>", 0, 0, 1, &proc);
  // The hook is one global pointer shared by all editors. It is set before AddUndo so that the
  // engine can run the procedure as soon as it holds it; setting it again on later calls changes
  // nothing.
  nyApplyUndoProcedure = apply_undo_procedure;
  b->AddUndo(proc);
}

/* The point converted one way, answered as two values. */
template <void (nyMediaBuffer::*Convert)(float *, float *)>
Scheme_Object *converted_point(B *b, double x, double y) {
  // Convert reads and overwrites its two floats in place, so it works on copies and the caller's
  // numbers stay as they were. Passing through float costs precision: where the conversion adds no
  // offset, 0.1 comes back as about 0.10000000149, while 0.5 comes back exactly.
  float fx = (float)x, fy = (float)y;
  (b->*Convert)(&fx, &fy);
  // The order is x, then y, matching the two arguments. Scheme code has to receive both values,
  // for example with call-with-values or let-values.
  Scheme_Object *both[2] = {scheme_make_double(fx), scheme_make_double(fy)};
  return scheme_values(2, both);
}

// Bound through WithWhere, which supplies the primitive's name as the first argument, so that the
// check of the drawing context can name the operation that was called.
void print_to_dc(const char *where, B *b, nyDC *dc) {
  // The check has to come before PrintToDC, which starts to draw on the context at once.
  binding::check_dc(dc, where);
  b->PrintToDC(dc, -1);
}

// Also bound through WithWhere for the sake of the name. The fourth edge is spelled bottom because
// b is already the editor. The caret arrives as the integer of its symbol, so 'show-inactive-caret
// is 1 and 'show-caret is 2.
void on_paint(const char *where, B *b, int before, nyDC *dc, double l, double t, double r, double bottom, double dx,
              double dy, long caret) {
  // As in print_to_dc, the context is checked before any painting code can use it.
  binding::check_dc(dc, where);
  // OnPaint is reached through the concrete class, so its parameter list must accept these
  // arguments in both editors. The coordinates go in as doubles and convert to whatever types that
  // class declares.
  on_kind(b, [&](auto *e) { e->OnPaint(before, dc, l, t, r, bottom, dx, dy, (int)caret); });
}

// clang-format off
struct editor_family : binding::Family<editor_family, nyMediaBuffer> {
  // The functions in the table receive converted values: booleans as int, symbols and exact
  // integers as long, reals as double, and objects as native pointers. A change to a signature
  // therefore has to be matched in the parameters of its function. An argument wrapped in Opt may
  // be left out, and the function then gets the default written there.
  static constexpr const char *name = "editor%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "editor<%>";
  static constexpr long maker_type = nyTYPE_MEDIA_BUFFER;
  static constexpr bool weak_link = false;
  // Equal to the number of entries in methods below, so it has to change together with the table
  // when an entry is added or removed.
  static constexpr int method_count = 115;
  using methods = binding::Methods<
      binding::Method<"dc-location-to-editor-location", binding::Any(Real, Real), converted_point<&B::GlobalToLocal>>,
      binding::Method<"editor-location-to-dc-location", binding::Any(Real, Real), converted_point<&B::LocalToGlobal>>,
      binding::Method<"set-inactive-caret-threshold", void(Caret), [](B *b, long s) { b->SetInactiveCaretThreshold((int)s); }>,
      binding::Method<"get-inactive-caret-threshold", Caret(), [](B *b) { return (long)b->GetInactiveCaretThreshold(); }>,
      binding::Method<"get-focus-snip", SnipOrFalse(), [](B *b) { return b->GetFocusSnip(); }>,
      binding::Method<"end-write-header-footer-to-file", Bool(Out, Int), [](B *b, nyEditorStreamOut *o, long pos) {
        // pos is the plain integer that begin-write-header-footer-to-file left in its box. The two
        // calls form a pair around the data: begin, write the contents, then end with that same
        // position on the same stream.
        return (int)b->EndWriteHeaderFooterToFile(o, pos);
      }>,
      binding::Method<"begin-write-header-footer-to-file", Bool(Out, Str, BoxOf<Int>),
                      [](B *b, nyEditorStreamOut *o, char *n, long *pos) {
                        // pos points to the unboxed integer, not to the Scheme box itself. The
                        // engine writes the position through it, and the caller must keep that
                        // position for end-write-header-footer-to-file.
                        return (int)b->BeginWriteHeaderFooterToFile(o, n, pos);
                      }>,
      binding::Method<"print", void(Opt<Bool, 1>, Opt<Bool, 1>, Opt<Sym<print_method_set>, 0>, Opt<WindowOrFalse, nullptr>),
                      [](B *b, int interactive, int fit, long method, nyWindow *parent) {
                        // With no arguments this becomes Print(1, 1, 0, nullptr): interactive,
                        // fitted, the 'standard method and no parent window.
                        b->Print(interactive, fit, (int)method, parent);
                      }>,
      binding::Method<"insert-image", void(Opt<binding::PathOrFalse, nullptr>, Opt<Sym<bitmap_type_set>, 0>,
                                           Opt<Bool, 0>, Opt<Bool, 1>),
                      [](B *b, char *name, long type, int relative, int inline_image) {
                        // With no arguments this becomes InsertImage(nullptr, 0, 0, 1): no file
                        // name, not relative, and inline.
                        b->InsertImage(name, type, relative, inline_image);
                      }>,
      binding::Method<"insert-box", void(Opt<BufferType, 1>), [](B *b, long type) { b->InsertBox((int)type); }>,
      binding::Method<"get-filename", StrOrFalse(Opt<BoxOf<Bool, true>, nullptr>), [](B *b, int *temp) {
        // GetFilename writes through a bool pointer while the box value is held as an int, so a
        // local stands between them. It starts as false to give the box a defined answer even if
        // the call does not set it.
        bool t = false;
        const char *name = b->GetFilename(&t);
        // temp is null when the caller gave no box; the file name is returned either way.
        if (temp) *temp = t;
        return name;
      }>,
      binding::Method<"is-modified?", Bool(), [](B *b) { return (int)b->IsModified(); }>,
      binding::Method<"is-locked?", Bool(), [](B *b) { return (int)b->IsLocked(); }>,
      binding::Method<"lock", void(Bool), [](B *b, int on) { b->Lock(on); }>,
      binding::Method<"set-cursor", void(CursorOrFalse, Opt<Bool, 1>), [](B *b, nyCursor *c, int override) {
        // A cursor object that failed to load or build is ignored and the current cursor stays. A
        // null cursor, from #f, is passed on, and it has to be tested first because Ok cannot be
        // called on it.
        if (!c || c->Ok()) b->SetCursor(c, override);
      }>,
      binding::Method<"get-paste-text-only", Bool(), [](B *b) { return (int)b->GetPasteTextOnly(); }>,
      binding::Method<"set-paste-text-only", void(Bool), [](B *b, int on) { b->SetPasteTextOnly(on); }>,
      binding::Method<"get-load-overwrites-styles", Bool(), [](B *b) { return (int)b->GetLoadOverwritesStyles(); }>,
      binding::Method<"set-load-overwrites-styles", void(Bool), [](B *b, int on) { b->SetLoadOverwritesStyles(on); }>,
      binding::Method<"set-style-list", void(StyleList), [](B *b, nyStyleList *l) { b->SetStyleList(l); }>,
      binding::Method<"get-style-list", StyleList(), [](B *b) { return b->GetStyleList(); }>,
      binding::Method<"get-keymap", KeymapOrFalse(), [](B *b) { return b->GetKeymap(); }>,
      binding::Method<"set-keymap", void(Opt<KeymapOrFalse, nullptr>), [](B *b, nyKeymap *k) { b->SetKeymap(k); }>,
      binding::Method<"can-do-edit-operation?", Bool(Sym<edit_op_set>, Opt<Bool, 1>), [](B *b, long op, int recursive) {
        // The same symbol set and the same default for recursive serve do-edit-operation, so a
        // query and the operation that follows it mean the same thing when they are given the same
        // arguments.
        return (int)b->CanDoEditOperation((int)op, recursive);
      }>,
      binding::Method<"do-edit-operation", void(Sym<edit_op_set>, Opt<Bool, 1>, Time),
                      [](B *b, long op, int recursive, long time) { b->DoEditOperation((int)op, recursive, time); }>,
      binding::Method<"get-max-undo-history", Int(), [](B *b) { return (long)b->GetMaxUndoHistory(); }>,
      binding::Method<"set-max-undo-history", void(binding::IntIn<0, 100000>),
                      [](B *b, long n) { b->SetMaxUndoHistory((int)n); }>,
      binding::Method<"add-undo", void(binding::Any), add_undo>,
      binding::Method<"clear-undos", void(), [](B *b) { b->ClearUndos(); }>,
      binding::Method<"redo", void(), [](B *b) { b->Redo(); }>,
      binding::Method<"undo", void(), [](B *b) { b->Undo(); }>,
      binding::Method<"select-all", void(), [](B *b) { b->SelectAll(); }>,
      binding::Method<"clear", void(), [](B *b) { b->Clear(); }>,
      binding::Method<"get-view-size", void(SizeBox, SizeBox), [](B *b, double *w, double *h) {
        // The boxes are held as doubles but the engine writes floats, so through_floats lends the
        // lambda float pointers to pass on. The SizeBox type also demands that the numbers already
        // in the boxes are not negative.
        through_floats(w, h, [&](float *fw, float *fh) { b->GetViewSize(fw, fh); });
      }>,
      binding::Method<"get-dc", DcOrFalse(), [](B *b) { return b->GetDC(); }>,
      binding::Method<"local-to-global", void(RealBox, RealBox), [](B *b, double *x, double *y) {
        // The boxes carry the point in as well as out: the conversion starts from their present
        // contents and replaces them. editor-location-to-dc-location makes the same conversion but
        // leaves its arguments alone and returns two values. RealBox is used here because a
        // coordinate, unlike a size, may be negative.
        through_floats(x, y, [&](float *fx, float *fy) { b->LocalToGlobal(fx, fy); });
      }>,
      binding::Method<"global-to-local", void(RealBox, RealBox), [](B *b, double *x, double *y) {
        // The reverse direction, with the same use of the boxes; dc-location-to-editor-location is
        // the form that returns values.
        through_floats(x, y, [&](float *fx, float *fy) { b->GlobalToLocal(fx, fy); });
      }>,
      binding::Method<"set-admin", void(AdminOrFalse), [](B *b, nyMediaAdmin *a) { b->SetAdmin(a); }>,
      binding::Method<"get-admin", AdminOrFalse(), [](B *b) { return b->GetAdmin(); }>,
      binding::WithWhere<"print-to-dc", void(Dc), print_to_dc>,
      binding::Method<"find-scroll-line", Int(Real), [](B *b, double y) { return (long)b->FindScrollLine((float)y); }>,
      binding::Method<"num-scroll-lines", Int(), [](B *b) { return (long)b->NumScrollLines(); }>,
      binding::Method<"scroll-line-location", Real(Int), [](B *b, long line) {
        return (double)b->ScrollLineLocation((int)line);
      }>,
      binding::Method<"get-snip-location", Bool(Snip, OptRealBox, OptRealBox, Opt<Bool, 0>),
                      [](B *b, nySnip *s, double *x, double *y, int bottom_right) {
                        // Either pointer may be null, since both boxes are optional. The lambda's
                        // own result is handed back through through_floats, so the caller still
                        // learns whether the snip was located when it asked for no coordinates.
                        return through_floats(x, y, [&](float *fx, float *fy) {
                          return (int)b->GetSnipLocation(s, fx, fy, bottom_right);
                        });
                      }>,
      binding::Method<"refresh-delayed?", Bool(), [](B *b) { return (int)b->IsRefreshDelayed(); }>,
      binding::Method<"end-edit-sequence", void(), [](B *b) { b->EndEditSequence(); }>,
      binding::Method<"begin-edit-sequence", void(Opt<Bool, 1>), [](B *b, int undoable) {
        // The escape can be tested only after this call returns: it is left pending while the
        // native code finishes, and by then the sequence is already open.
        b->BeginEditSequence(undoable);
        // An escape out of on-edit-sequence reaches the caller, who then
        // holds no sequence to end.
        if (bind_escape_pending()) b->EndEditSequence();
      }>,
      binding::Method<"style-has-changed", void(StyleOrFalse), [](B *b, nyStyle *s) { b->StyleHasChanged(s); }>,
      binding::Method<"write-to-file", Bool(Out), [](B *b, nyEditorStreamOut *out) { return (int)b->WriteToFile(out); }>,
      binding::Method<"read-from-file", Bool(In, Opt<Bool, 0>), [](B *b, nyEditorStreamIn *in, int overwrite) {
        // overwrite defaults to 0, so a caller who wants the styles in the stream to replace
        // existing ones has to ask for it.
        return (int)b->ReadFromFile(in, overwrite);
      }>,
      binding::Method<"set-min-height", void(Limit), BIND_ON_KIND(SetMinHeight((float)a...))>,
      binding::Method<"set-max-height", void(Limit), BIND_ON_KIND(SetMaxHeight((float)a...))>,
      binding::Method<"get-min-height", Limit(), BIND_ON_KIND(GetMinHeight())>,
      binding::Method<"get-max-height", Limit(), BIND_ON_KIND(GetMaxHeight())>,
      binding::Method<"set-min-width", void(Limit), [](B *b, double w) { b->SetMinWidth((float)w); }>,
      binding::Method<"set-max-width", void(Limit), [](B *b, double w) { b->SetMaxWidth((float)w); }>,
      binding::Method<"get-min-width", Limit(), BIND_ON_KIND(GetMinWidth())>,
      binding::Method<"get-max-width", Limit(), BIND_ON_KIND(GetMaxWidth())>,
      binding::Method<"get-space", Real(), [](B *b) { return (double)b->GetSpace(); }>,
      binding::Method<"get-descent", Real(), [](B *b) { return (double)b->GetDescent(); }>,
      binding::Method<"get-extent", void(SizeBox, SizeBox), [](B *b, double *w, double *h) {
        // Sizes take the same road through floats as in get-view-size.
        through_floats(w, h, [&](float *fw, float *fh) { b->GetExtent(fw, fh); });
      }>,
      binding::Method<"insert-file", Bool(binding::Path, Opt<FileType, 0>, Opt<Bool, 1>),
                      BIND_ON_KIND(InsertFile(a...) ? 1 : 0)>,
      binding::Method<"save-file", Bool(Opt<binding::PathOrFalse, nullptr>, Opt<FileType, 4>, Opt<Bool, 1>),
                      BIND_ON_KIND(SaveFile(a...) ? 1 : 0)>,
      binding::Method<"load-file", Bool(Opt<binding::PathOrFalse, nullptr>, Opt<FileType, 0>, Opt<Bool, 1>),
                      BIND_ON_KIND(LoadFile(a...) ? 1 : 0)>,
      binding::Method<"get-flattened-text", binding::Any(), [](B *b) { return binding::flattened_text(b); }>,
      binding::Method<"put-file", StrOrFalse(StrOrFalse, StrOrFalse), [](B *b, char *dir, char *name) {
        return (const char *)b->PutFile(dir, name);
      }>,
      binding::Method<"get-file", StrOrFalse(StrOrFalse), [](B *b, char *dir) { return (const char *)b->GetFile(dir); }>,
      binding::Method<"after-edit-sequence", void(), [](B *b) { b->AfterEditSequence(); }>,
      binding::Method<"on-edit-sequence", void(), [](B *b) { b->OnEditSequence(); }>,
      binding::Method<"after-load-file", void(Bool), [](B *b, int ok) { b->AfterLoadFile(ok); }>,
      binding::Method<"on-load-file", void(Str, FileType), [](B *b, char *n, long f) { b->OnLoadFile(n, (int)f); }>,
      binding::Method<"can-load-file?", Bool(Str, FileType), [](B *b, char *n, long f) {
        // Only the question is put here. Calling this primitive loads nothing; load-file is the
        // entry that does.
        return (int)b->CanLoadFile(n, (int)f);
      }>,
      binding::Method<"after-save-file", void(Bool), [](B *b, int ok) { b->AfterSaveFile(ok); }>,
      binding::Method<"on-save-file", void(Str, FileType), [](B *b, char *n, long f) { b->OnSaveFile(n, (int)f); }>,
      binding::Method<"can-save-file?", Bool(Str, FileType), [](B *b, char *n, long f) {
        // As with can-load-file?, this runs the query alone and writes no file.
        return (int)b->CanSaveFile(n, (int)f);
      }>,
      binding::Method<"on-new-box", Snip(BufferType), [](B *b, long type) { return b->OnNewBox((int)type); }>,
      binding::Method<"on-new-image-snip", binding::Obj<BIND_FAMILY_REF(image_snip, nyImageSnip)>(
                                                binding::PathOrFalse, Sym<bitmap_type_set>, Bool, Bool),
                      [](B *b, char *name, long type, int relative, int inline_image) {
                        // The signature promises an image-snip% object, so the result is cast down
                        // to that class. The cast is not checked: whatever OnNewImageSnip returns
                        // must really be an nyImageSnip.
                        return (nyImageSnip *)b->OnNewImageSnip(name, type, relative, inline_image);
                      }>,
      binding::Method<"invalidate-bitmap-cache", void(Opt<Real, 0.0>, Opt<Real, 0.0>, Opt<binding::RealOrSymbol<"end">, -1.0>,
                                                      Opt<binding::RealOrSymbol<"end">, -1.0>),
                      [](B *b, double x, double y, double w, double h) {
                        // With no arguments the call is (0, 0, -1, -1). The -1 is the default for
                        // a width or height, the two places where Scheme may also write 'end, so
                        // it must not be mistaken for a real size.
                        b->InvalidateBitmapCache((float)x, (float)y, (float)w, (float)h);
                      }>,
      binding::WithWhere<"on-paint", void(Bool, Dc, Real, Real, Real, Real, Real, Real, Caret), on_paint>,
      binding::Method<"write-footers-to-file", Bool(Out), [](B *b, nyEditorStreamOut *o) { return (int)b->WriteFootersToFile(o); }>,
      binding::Method<"write-headers-to-file", Bool(Out), [](B *b, nyEditorStreamOut *o) { return (int)b->WriteHeadersToFile(o); }>,
      binding::Method<"read-footer-from-file", Bool(In, Str), [](B *b, nyEditorStreamIn *i, char *n) {
        return (int)b->ReadFooterFromFile(i, n);
      }>,
      binding::Method<"read-header-from-file", Bool(In, Str), [](B *b, nyEditorStreamIn *i, char *n) {
        return (int)b->ReadHeaderFromFile(i, n);
      }>,
      binding::Method<"set-filename", void(binding::PathOrFalse, Opt<Bool, 0>), [](B *b, char *n, int temporary) {
        // n is null when Scheme passes #f. A name set without the second argument is not
        // temporary, and get-filename can report that flag through its box.
        b->SetFilename(n, temporary);
      }>,
      binding::Method<"release-snip", Bool(Snip), [](B *b, nySnip *s) { return (int)b->ReleaseSnip(s); }>,
      binding::Method<"set-modified", void(Bool), [](B *b, int on) { b->SetModified(on); }>,
      binding::Method<"set-snip-data", void(Snip, DataOrFalse), [](B *b, nySnip *s, nyBufferData *d) {
        // d is null when Scheme passes #f, and the null is handed on unchanged. get-snip-data may
        // likewise answer #f.
        b->SetSnipData(s, d);
      }>,
      binding::Method<"get-snip-data", DataOrFalse(Snip), [](B *b, nySnip *s) { return (nyBufferData *)b->GetSnipData(s); }>,
      binding::Method<"needs-update", void(Snip, Real, Real, NonNegReal, NonNegReal),
                      [](B *b, nySnip *s, double x, double y, double w, double h) {
                        // The signature refuses a negative width or height but lets x and y be
                        // negative, a rule that refresh and scroll-to share.
                        b->NeedsUpdate(s, (float)x, (float)y, (float)w, (float)h);
                      }>,
      binding::Method<"resized", void(Snip, Bool), [](B *b, nySnip *s, int now) { b->Resized(s, now); }>,
      binding::Method<"set-caret-owner", void(SnipOrFalse, Opt<Sym<focus_set>, 0>), [](B *b, nySnip *s, long domain) {
        // Without a second argument the domain is 0, 'immediate; a call with 'global passes 2. A
        // null snip, from #f, goes through to the engine.
        b->SetCaretOwner(s, (int)domain);
      }>,
      binding::Method<"scroll-to", Bool(Snip, Real, Real, NonNegReal, NonNegReal, Bool, Opt<Sym<bias_set>, 0>),
                      [](B *b, nySnip *s, double x, double y, double w, double h, int refresh, long bias) {
                        // bias is signed: 'start is -1, 'end is 1, and the default 'none is 0. The
                        // refresh flag has no default and must be given.
                        return (int)b->ScrollTo(s, (float)x, (float)y, (float)w, (float)h, refresh, (int)bias);
                      }>,
      binding::Method<"on-display-size", void(), [](B *b) { b->OnDisplaySize(); }>,
      binding::Method<"on-change", void(), [](B *b) { b->OnChange(); }>,
      binding::Method<"on-focus", void(Bool), [](B *b, int on) { b->OnFocus(on); }>,
      binding::Method<"on-default-char", void(KeyEvent), [](B *b, nyKeyEvent *e) { b->OnDefaultChar(e); }>,
      binding::Method<"on-default-event", void(MouseEvent), [](B *b, nyMouseEvent *e) { b->OnDefaultEvent(e); }>,
      binding::Method<"on-local-char", void(KeyEvent), [](B *b, nyKeyEvent *e) { b->OnLocalChar(e); }>,
      binding::Method<"on-local-event", void(MouseEvent), [](B *b, nyMouseEvent *e) { b->OnLocalEvent(e); }>,
      binding::Method<"find-first-snip", SnipOrFalse(), [](B *b) { return b->FindFirstSnip(); }>,
      binding::Method<"size-cache-invalid", void(), [](B *b) { b->SizeCacheInvalid(); }>,
      binding::Method<"blink-caret", void(), [](B *b) { b->BlinkCaret(); }>,
      binding::Method<"own-caret", void(Bool), [](B *b, int own) { b->OwnCaret(own); }>,
      binding::Method<"refresh", void(Real, Real, NonNegReal, NonNegReal, Caret),
                      [](B *b, double x, double y, double w, double h, long caret) {
                        // The caret symbol is required here, and its integer goes last: a call
                        // with 'no-caret ends in 0 and one with 'show-caret ends in 2.
                        b->Refresh((float)x, (float)y, (float)w, (float)h, (int)caret);
                      }>,
      binding::Method<"adjust-cursor", CursorOrFalse(MouseEvent), [](B *b, nyMouseEvent *e) { return b->AdjustCursor(e); }>,
      binding::Method<"on-char", void(KeyEvent), [](B *b, nyKeyEvent *e) { b->OnChar(e); }>,
      binding::Method<"on-event", void(MouseEvent), [](B *b, nyMouseEvent *e) { b->OnEvent(e); }>,
      binding::Method<"copy-self-to", void(Editor), BIND_ON_KIND(CopySelfTo(a...))>,
      binding::Method<"copy-self", Editor(), [](B *b) { return b->CopySelf(); }>,
      binding::Method<"kill", void(Time), [](B *b, long time) { b->Kill(time); }>,
      binding::Method<"paste", void(Time), [](B *b, long time) { b->Paste(time); }>,
      binding::Method<"copy", void(Opt<Bool, 0>, Time), [](B *b, int extend, long time) { b->Copy(extend, time); }>,
      binding::Method<"cut", void(Opt<Bool, 0>, Time), [](B *b, int extend, long time) { b->Cut(extend, time); }>,
      binding::Method<"insert", void(Snip), [](B *b, nySnip *s) { b->Insert(s); }>,
      binding::Method<"change-style", void(DeltaOrFalse), BIND_ON_KIND(ChangeStyle(a...))>>;
};
// clang-format on

}  // namespace

// Stands outside the unnamed namespace because other source files call the functions it defines,
// such as bind_editor_wrap and bind_editor_type_check, which the keymap hooks of the global
// functions use.
BIND_FAMILY_FUNCTIONS(editor, editor_family)
