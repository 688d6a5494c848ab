/* text%: the text editor, its constructor, its editing rows and the hooks
   that a Scheme subclass overrides. No hook is guarded: an escape in one
   passes to the Scheme caller of the editing method, after the editor has
   finished the operation with the hook's native answer (so no edit
   sequence stays open, no lock held and no hook flag set). */
#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/media_edit.h"
#include "editor/snip.h"
#include "editor/style_delta.h"

BIND_SYMBOL_SET(file_type, "fileType symbol", false, {"guess", 0}, {"standard", 1}, {"text", 2}, {"text-force-cr", 3},
                {"same", 4}, {"copy", 5})
BIND_SYMBOL_SET(find_kind, "findKind symbol", false, {"before-or-none", -2}, {"before", -1}, {"after", 1},
                {"after-or-none", 2})
BIND_SYMBOL_SET(sel_type, "selType symbol", false, {"default", 0}, {"x", 1}, {"local", 2})

namespace {

using binding::Bool;
using binding::Char;
using binding::Int;
using binding::IntOrSymbol;
using binding::Leads;
using binding::NonNegInt;
using binding::Opt;
using binding::Real;
using binding::Str;
using binding::WholeStr;
using E = nyMediaEdit;
using Same = Opt<IntOrSymbol<"same">, -1>;
using Scroll = Opt<Bool, 1>;
using FileType = binding::Sym<file_type_set>;
using Snip = binding::Obj<BIND_FAMILY_REF(snip, nySnip)>;

const char *const constructor_where = "initialization in text%";

/* The tab stops: a proper list of reals, as floats. */
E *new_text(double spacing, Scheme_Object *tabs);

struct TabList {
  using native = Scheme_Object *;
  static native in(Scheme_Object *v, const char *w) {
    if (scheme_proper_list_length(v) < 0) bind_raise_type(w, "proper-list", v);
    return v;
  }
  static bool is(Scheme_Object *v) { return scheme_proper_list_length(v) >= 0; }
};

/* The first len bytes of the string; a length beyond it is refused. */
void check_length(long len, Scheme_Object *str) {
  if (len > SCHEME_STRLEN_VAL(str)) scheme_raise_arg_mismatch("insert in text%", "bad string length: ", scheme_make_integer(len));
}

void insert_at(E *e, Scheme_Object *s, long start, long end, int scroll) {
  e->Insert((int)SCHEME_STRLEN_VAL(s), SCHEME_STR_VAL(s), (int)start, (int)end, scroll);
}
void insert_here(E *e, Scheme_Object *s) { e->Insert((int)SCHEME_STRLEN_VAL(s), SCHEME_STR_VAL(s)); }
void insert_length_at(E *e, long len, Scheme_Object *s, long start, long end, int scroll) {
  check_length(len, s);
  e->Insert((int)len, SCHEME_STR_VAL(s), (int)start, (int)end, scroll);
}
void insert_length_here(E *e, long len, Scheme_Object *s) {
  check_length(len, s);
  e->Insert((int)len, SCHEME_STR_VAL(s));
}

/* 'start is the selection start; 'back (-1) the position before it. */
void delete_range(E *e, long start, long end, int scroll) {
  e->Delete(start < 0 ? e->GetStartPosition() : (int)start, (int)end, scroll);
}

Scheme_Object *get_text(E *e, long start, long end, int flat, int force_cr) {
  int n = 0;
  char *text = e->GetText((int)start, (int)end, flat, force_cr, &n);
  return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
}

struct text_family : binding::Family<text_family, nyMediaEdit> {
  static constexpr const char *name = "text%";
  static constexpr const char *super = "editor%";
  static constexpr long maker_type = 346;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 29;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Opt<binding::NonNegReal, 1.0>, Opt<TabList, nullptr>>::make<new_text>>;
  using methods = binding::Methods<
      binding::Site<"can-insert?", Bool(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, CanInsert)>,
      binding::Site<"on-insert", void(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, OnInsert)>,
      binding::Site<"after-insert", void(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, AfterInsert)>,
      binding::Site<"can-delete?", Bool(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, CanDelete)>,
      binding::Site<"on-delete", void(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, OnDelete)>,
      binding::Site<"after-delete", void(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, AfterDelete)>,
      binding::Site<"on-edit-sequence", void(), BIND_VIRTUAL(nyMediaEdit, OnEditSequence)>,
      binding::Site<"after-edit-sequence", void(), BIND_VIRTUAL(nyMediaEdit, AfterEditSequence)>,
      binding::Site<"after-set-position", void(), BIND_VIRTUAL(nyMediaEdit, AfterSetPosition)>,
      binding::Site<"on-change", void(), BIND_VIRTUAL(nyMediaEdit, OnChange)>,
      binding::Method<"insert-file", Bool(binding::Path, Opt<FileType, 0>, Opt<Bool, 1>),
                      [](E *e, char *name, long format, int show) { return (int)e->InsertFile(name, (int)format, show); }>,
      binding::Method<"save-file", Bool(Opt<binding::PathOrFalse, nullptr>, Opt<FileType, 4>, Opt<Bool, 1>),
                      [](E *e, char *name, long format, int show) { return (int)e->SaveFile(name, (int)format, show); }>,
      binding::Method<"load-file", Bool(Opt<binding::PathOrFalse, nullptr>, Opt<FileType, 0>, Opt<Bool, 1>),
                      [](E *e, char *name, long format, int show) { return (int)e->LoadFile(name, (int)format, show); }>,
      binding::Method<"get-filename", binding::StrOrFalse(Opt<binding::BoxOf<Bool, true>, nullptr>), [](E *e, int *temp) {
        bool t = false;
        const char *name = e->GetFilename(&t);
        if (temp) *temp = t;
        return name;
      }>,
      binding::Method<"find-snip", binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>(
                                       NonNegInt, binding::Sym<find_kind_set>, Opt<binding::BoxOf<Int, true>, nullptr>),
                      [](E *e, long pos, long kind, long *start) {
                        int at = 0;
                        nySnip *s = e->FindSnip((int)pos, (int)kind, &at);
                        if (start) *start = at;
                        return s;
                      }>,
      binding::Method<"get-character", Char(NonNegInt), [](E *e, long p) { return (char)e->GetCharacter((int)p); }>,
      binding::Method<"get-text", binding::Any(Opt<NonNegInt, 0>, Opt<IntOrSymbol<"eof">, -1>, Opt<Bool, 0>, Opt<Bool, 0>),
                      get_text>,
      binding::Method<"last-position", Int(), [](E *e) { return (long)e->LastPosition(); }>,
      binding::Method<"erase", void(), [](E *e) { e->Erase(); }>,
      binding::Overloaded<"delete",
          binding::MethodCaseWhen<"position", Leads<IntOrSymbol<"start">>,
                                  void(IntOrSymbol<"start">, Opt<IntOrSymbol<"back">, -1>, Scroll), delete_range>,
          binding::MethodCaseWhen<"no position", Leads<>, void(), [](E *e) { e->Delete(); }>>,
      binding::Overloaded<"insert",
          binding::MethodCaseWhen<"string and position", Leads<Str, Real>, void(WholeStr, NonNegInt, Same, Scroll),
                                  insert_at>,
          binding::MethodCaseWhen<"string without position", Leads<Str>, void(WholeStr), insert_here>,
          binding::MethodCaseWhen<"length, string, and position", Leads<Real, Str, Real>,
                                  void(NonNegInt, WholeStr, NonNegInt, Same, Scroll), insert_length_at>,
          binding::MethodCaseWhen<"length and string without position", Leads<Real>, void(NonNegInt, WholeStr),
                                  insert_length_here>,
          binding::MethodCaseWhen<"snip% and position", Leads<Snip, Real>, void(Snip, NonNegInt, Same, Scroll),
                                  [](E *e, nySnip *s, long start, long end, int scroll) {
                                    e->Insert(s, (int)start, (int)end, scroll);
                                  }>,
          binding::MethodCaseWhen<"snip% without position", Leads<Snip>, void(Snip), [](E *e, nySnip *s) { e->Insert(s); }>,
          binding::MethodCaseWhen<"character and position", Leads<Char, Real>, void(Char, NonNegInt, Same),
                                  [](E *e, char c, long start, long end) { e->Insert(c, (int)start, (int)end); }>,
          binding::MethodCaseWhen<"character without position", Leads<>, void(Char), [](E *e, char c) { e->Insert(c); }>>,
      binding::Method<"set-position", void(NonNegInt, Same, Opt<Bool, 0>, Scroll, Opt<binding::Sym<sel_type_set>, 0>),
                      [](E *e, long start, long end, int eol, int scroll, long kind) {
                        e->SetPosition((int)start, (int)end, eol, scroll, (int)kind);
                      }>,
      binding::Method<"get-end-position", Int(), [](E *e) { return (long)e->GetEndPosition(); }>,
      binding::Method<"get-start-position", Int(), [](E *e) { return (long)e->GetStartPosition(); }>,
      binding::Method<"get-position", void(binding::BoxOf<Int, true>, Opt<binding::BoxOf<Int, true>, nullptr>),
                      [](E *e, long *start, long *end) {
                        if (start) *start = e->GetStartPosition();
                        if (end) *end = e->GetEndPosition();
                      }>,
      binding::Method<"position-line", Int(NonNegInt, Opt<Bool, 0>),
                      [](E *e, long pos, int eol) { return (long)e->PositionLine((int)pos, eol); }>,
      binding::Method<"line-start-position", Int(NonNegInt, Opt<Bool, 1>),
                      [](E *e, long line, int visible) { return (long)e->LineStartPosition((int)line, visible); }>,
      binding::Method<"last-line", Int(), [](E *e) { return (long)e->LastLine(); }>,
      binding::Method<"change-style", void(binding::Obj<BIND_FAMILY_REF(style_delta, nyStyleDelta), true>,
                                           Opt<IntOrSymbol<"start">, -1>, Opt<IntOrSymbol<"end">, -1>),
                      [](E *e, nyStyleDelta *d, long start, long end) { e->ChangeStyle(d, (int)start, (int)end); }>>;
};

template <binding::Text Name, class Sig>
using Over = binding::Override<text_family, Name, Sig>;
using Span = bool(NonNegInt, NonNegInt);

class nyMediaEditPeer : public binding::Peer<nyMediaEdit> {
 public:
  using Peer::Peer;
  /* An escape out of a can- hook refuses the change. */
  bool CanInsert(int start, int len) override {
    return Over<"can-insert?", Bool(Int, Int)>::call(
        this, false, 0, [&] { return (int)E::CanInsert(start, len); }, (long)start, (long)len);
  }
  void OnInsert(int start, int len) override {
    Over<"on-insert", void(Int, Int)>::call(this, false, 0, [&] { E::OnInsert(start, len); }, (long)start, (long)len);
  }
  void AfterInsert(int start, int len) override {
    Over<"after-insert", void(Int, Int)>::call(
        this, false, 0, [&] { E::AfterInsert(start, len); }, (long)start, (long)len);
  }
  bool CanDelete(int start, int len) override {
    return Over<"can-delete?", Bool(Int, Int)>::call(
        this, false, 0, [&] { return (int)E::CanDelete(start, len); }, (long)start, (long)len);
  }
  void OnDelete(int start, int len) override {
    Over<"on-delete", void(Int, Int)>::call(this, false, 0, [&] { E::OnDelete(start, len); }, (long)start, (long)len);
  }
  void AfterDelete(int start, int len) override {
    Over<"after-delete", void(Int, Int)>::call(
        this, false, 0, [&] { E::AfterDelete(start, len); }, (long)start, (long)len);
  }
  void OnEditSequence() override {
    Over<"on-edit-sequence", void()>::call(this, false, 0, [&] { E::OnEditSequence(); });
  }
  void AfterEditSequence() override {
    Over<"after-edit-sequence", void()>::call(this, false, 0, [&] { E::AfterEditSequence(); });
  }
  void AfterSetPosition() override {
    Over<"after-set-position", void()>::call(this, false, 0, [&] { E::AfterSetPosition(); });
  }
  void OnChange() override { Over<"on-change", void()>::call(this, false, 0, [&] { E::OnChange(); }); }
};

E *new_text(double spacing, Scheme_Object *tabs) {
  int n = tabs ? scheme_proper_list_length(tabs) : 0;
  float *stops = n ? (float *)GC_alloc_ptrfree(n * sizeof(float)) : nullptr;
  for (int i = 0; i < n; i++, tabs = SCHEME_CDR(tabs)) stops[i] = (float)bind_to_double(SCHEME_CAR(tabs), constructor_where);
  return new nyMediaEditPeer((float)spacing, stops, n);
}

}  // namespace

BIND_FAMILY_FUNCTIONS(text, text_family)
