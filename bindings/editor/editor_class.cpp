/* editor%: the abstract editor and the interface editor<%> that every
   editor satisfies. It has no constructor: its objects are text% and
   pasteboard% objects, or wraps of native editors, which come out as the
   class of their type. Its primitives call the virtual operations. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_stream.h"
#include "editor/keymap.h"
#include "editor/media_buffer.h"
#include "editor/style_list.h"

namespace {

using binding::Bool;
using binding::Int;
using binding::Opt;
using B = nyMediaBuffer;
using KeymapOrFalse = binding::Obj<BIND_FAMILY_REF(keymap, nyKeymap), true>;
using Out = binding::Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using In = binding::Obj<BIND_FAMILY_REF(editor_stream_in, nyEditorStreamIn)>;
using StyleList = binding::Obj<BIND_FAMILY_REF(style_list, nyStyleList)>;

/* The procedure must accept no arguments. */
void add_undo(B *b, Scheme_Object *proc) {
  scheme_check_procedure_arity("add-undo in editor<%>", 0, 0, 1, &proc);
  b->AddUndo(proc);
}

Scheme_Object *flattened_text(B *b) {
  int n = 0;
  char *text = b->GetFlattenedText(&n);
  return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
}

struct editor_family : binding::Family<editor_family, nyMediaBuffer> {
  static constexpr const char *name = "editor%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "editor<%>";
  static constexpr long maker_type = 345;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 26;
  using methods = binding::Methods<
      binding::Method<"is-modified?", Bool(), [](B *b) { return (int)b->IsModified(); }>,
      binding::Method<"is-locked?", Bool(), [](B *b) { return (int)b->IsLocked(); }>,
      binding::Method<"lock", void(Bool), [](B *b, int on) { b->Lock(on); }>,
      binding::Method<"set-style-list", void(StyleList), [](B *b, nyStyleList *l) { b->SetStyleList(l); }>,
      binding::Method<"get-style-list", StyleList(), [](B *b) { return b->GetStyleList(); }>,
      binding::Method<"get-keymap", KeymapOrFalse(), [](B *b) { return b->GetKeymap(); }>,
      binding::Method<"set-keymap", void(Opt<KeymapOrFalse, nullptr>), [](B *b, nyKeymap *k) { b->SetKeymap(k); }>,
      binding::Method<"get-max-undo-history", Int(), [](B *b) { return (long)b->GetMaxUndoHistory(); }>,
      binding::Method<"set-max-undo-history", void(binding::IntIn<0, 100000>),
                      [](B *b, long n) { b->SetMaxUndoHistory((int)n); }>,
      binding::Method<"add-undo", void(binding::Any), add_undo>,
      binding::Method<"clear-undos", void(), [](B *b) { b->ClearUndos(); }>,
      binding::Method<"redo", void(), [](B *b) { b->Redo(); }>,
      binding::Method<"undo", void(), [](B *b) { b->Undo(); }>,
      binding::Method<"select-all", void(), [](B *b) { b->SelectAll(); }>,
      binding::Method<"clear", void(), [](B *b) { b->Clear(); }>,
      binding::Method<"refresh-delayed?", Bool(), [](B *b) { return (int)b->IsRefreshDelayed(); }>,
      binding::Method<"end-edit-sequence", void(), [](B *b) { b->EndEditSequence(); }>,
      binding::Method<"begin-edit-sequence", void(Opt<Bool, 1>), [](B *b, int undoable) {
        b->BeginEditSequence(undoable);
      }>,
      binding::Method<"get-flattened-text", binding::Any(), flattened_text>,
      binding::Method<"after-edit-sequence", void(), [](B *b) { b->AfterEditSequence(); }>,
      binding::Method<"on-edit-sequence", void(), [](B *b) { b->OnEditSequence(); }>,
      binding::Method<"set-modified", void(Bool), [](B *b, int on) { b->SetModified(on); }>,
      binding::Method<"on-change", void(), [](B *b) { b->OnChange(); }>,
      binding::Method<"write-to-file", Bool(Out), [](B *b, nyEditorStreamOut *out) { return (int)b->WriteToFile(out); }>,
      binding::Method<"read-from-file", Bool(In, Opt<Bool, 0>), [](B *b, nyEditorStreamIn *in, int overwrite) {
        return (int)b->ReadFromFile(in, overwrite);
      }>,
      binding::Method<"on-focus", void(Bool), [](B *b, int on) { b->OnFocus(on); }>>;
};

}  // namespace

BIND_FAMILY_FUNCTIONS(editor, editor_family)
