/* text%: the text editor, its constructor, its editing rows and the hooks
   that a Scheme subclass overrides. No hook is guarded: an escape in one
   passes to the Scheme caller of the editing method, after the editor has
   finished the operation with the hook's native answer (so no edit
   sequence stays open, no lock held and no hook flag set). */
#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/family.h"
#include "editor/editor_types.h"
#include "bindings/family_ref.h"
#include "bindings/editor/buffer_hooks.h"
#include "bindings/editor/stored_procedure.h"
#include "editor/editor_stream.h"
#include "editor/media_edit.h"
#include "editor/style.h"
#include "editor/wordbreak_map.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/windows/event.h"
#include "editor/image_snip.h"
#include "editor/text_snip.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style_delta.h"

// Binds the native text editor to the Scheme class text%. The rows of text_family check and
// convert the Scheme arguments, then call the engine straight or through the small adaptors above
// them, which widen numbers, fill boxes and build lists. The constructor row makes an
// nyMediaEditPeer, whose virtual overrides carry the engine's callbacks the other way, to a Scheme
// override or to the native operation. Once a peer is linked, after_link settles whether its
// insert hooks are plain, and insert_text relies on that answer for its short path. Procedures
// given to the engine as raw data come back through the two trampolines, and are held by the peer
// or by a global list.
BIND_SYMBOL_SET(file_type, "fileType symbol", false, {"guess", 0}, {"standard", 1}, {"text", 2}, {"text-force-cr", 3},
                {"same", 4}, {"copy", 5})
BIND_SYMBOL_SET(find_kind, "findKind symbol", false, {"before-or-none", -2}, {"before", -1}, {"after", 1},
                {"after-or-none", 2})
BIND_SYMBOL_SET(sel_type, "selType symbol", false, {"default", 0}, {"x", 1}, {"local", 2})
BIND_SYMBOL_SET(break_type, "breakType symbol", false, {"caret", 1}, {"line", 2}, {"selection", 4}, {"user1", 32},
                {"user2", 64})
BIND_SYMBOL_SET(search_direction, "direction symbol", false, {"forward", 1}, {"backward", -1})
BIND_SYMBOL_SET(horizontal_alignment, "horizontalAlignment symbol", false, {"left", -1}, {"right", 1}, {"center", 0})
BIND_SYMBOL_SET(full_bias, "Bias symbol", false, {"start-only", -2}, {"start", -1}, {"none", 0}, {"end", 1},
                {"end-only", 2})
BIND_SYMBOL_SET(move_code, "moveCode symbol", false, {"home", 314}, {"end", 313}, {"right", 317}, {"left", 315},
                {"up", 316}, {"down", 318})
BIND_SYMBOL_SET(move_kind, "move symbol", false, {"simple", 1}, {"line", 2}, {"page", 3}, {"word", 4})

namespace {

using binding::BoxOf;
using binding::Bool;
using binding::Char;
using binding::Int;
using binding::IntOrSymbol;
using binding::Leads;
using binding::NonNegInt;
using binding::NonNegReal;
using binding::Opt;
using binding::PlatformInt;
using binding::Real;
using binding::Str;
using binding::Sym;
using binding::through_floats;
using binding::WholeStr;
using E = nyMediaEdit;
using Same = Opt<IntOrSymbol<"same">, -1>;
using Scroll = Opt<Bool, 1>;
using FileType = Sym<file_type_set>;
using Snip = binding::Obj<BIND_FAMILY_REF(snip, nySnip)>;
using DeltaOrFalse = binding::Obj<BIND_FAMILY_REF(style_delta, nyStyleDelta), true>;
using StyleOrFalse = binding::Obj<BIND_FAMILY_REF(style, nyStyle), true>;
using BitmapOrFalse = binding::Obj<BIND_FAMILY_REF(bitmap, nyBitmap), true>;
using MapOrFalse = binding::Obj<BIND_FAMILY_REF(editor_wordbreak_map, nyWordbreakMap), true>;
using DataOrFalse = binding::Obj<BIND_FAMILY_REF(editor_data, nyBufferData), true>;
using Out = binding::Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using In = binding::Obj<BIND_FAMILY_REF(editor_stream_in, nyEditorStreamIn)>;
using PosBox = BoxOf<NonNegInt, true>;
using StringSnip = binding::Obj<BIND_FAMILY_REF(string_snip, nyTextSnip)>;
using TabSnip = binding::Obj<BIND_FAMILY_REF(tab_snip, nyTabSnip)>;
using OptPosBox = Opt<PosBox, nullptr>;
using OptRealBox = Opt<BoxOf<Real, true>, nullptr>;
using OptBoolBox = Opt<BoxOf<Bool, true>, nullptr>;
using Time = PlatformInt;
using Start = IntOrSymbol<"start">;
using Span = void(NonNegInt, NonNegInt);

// Named in the error for a bad tab stop given to the constructor, because new_text, unlike the
// set-tabs row, is not handed a where string.
const char *const constructor_where = "initialization in text%";

/* The tab stops: a proper list of reals, as floats. */
E *new_text(double spacing, Scheme_Object *tabs);

// Argument type for a list of tab stops. It tests only that the value is a proper list; the
// elements are looked at later, in tab_array. So the list (10 x) is accepted here and fails when
// its second element is converted.
struct TabList {
  using native = Scheme_Object *;
  // The list itself is the native value and nothing is copied. A negative length marks an improper
  // or circular list, while the empty list has length 0 and passes.
  static native in(Scheme_Object *v, const char *w) {
    if (scheme_proper_list_length(v) < 0) bind_raise_type(w, "proper-list", v);
    return v;
  }
  // The same test as in(), but answering instead of raising.
  static bool is(Scheme_Object *v) { return scheme_proper_list_length(v) >= 0; }
};

/* A new array of the list's reals, its length in *n. */
float *tab_array(Scheme_Object *tabs, int *n, const char *where) {
  *n = tabs ? scheme_proper_list_length(tabs) : 0;
  // An empty or absent list gives a null array with a length of 0, so callers must go by *n and
  // not by the pointer. The block is allocated as pointer-free, which is right only because it
  // holds plain floats: the collector will not look inside it for references.
  float *stops = *n ? (float *)GC_alloc_ptrfree(*n * sizeof(float)) : nullptr;
  // An element that is not a number raises an error naming where. Both callers convert before they
  // touch an editor, so such an error changes nothing. Each value is narrowed from double to
  // float.
  for (int i = 0; i < *n; i++, tabs = SCHEME_CDR(tabs)) stops[i] = (float)bind_to_double(SCHEME_CAR(tabs), where);
  return stops;
}

// Each of the three places may be null when the caller did not ask for it. The engine writes an
// int, a float and a bool, while the boxes want a long, a double and an int, so the values pass
// through locals first.
Scheme_Object *get_tabs(E *e, long *count, double *width, int *in_units) {
  int n = 0;
  float w = 0;
  bool units = false;
  float *stops = e->GetTabs(&n, &w, &units);
  if (count) *count = n;
  if (width) *width = w;
  if (in_units) *in_units = units;
  Scheme_Object *list = scheme_null;
  // Built from the last stop to the first, because each pair goes on the front: stops 10 and 20
  // give (20.0), then (10.0 20.0), the engine's order.
  for (int i = n; i-- > 0;) list = scheme_make_pair(scheme_make_double(stops[i]), list);
  return list;
}

/* The first len bytes of the string; a length beyond it is refused. */
void check_length(long len, Scheme_Object *str) {
  // A length equal to the string's is allowed: for "abc", 3 passes and 4 raises. Only the upper
  // bound is tested, since the rows take the length as NonNegInt. The raise does not return, so
  // the insertion that follows in the callers is never reached with a bad length.
  if (len > SCHEME_STRLEN_VAL(str))
    scheme_raise_arg_mismatch("insert in text%", "bad string length: ", scheme_make_integer(len));
}

/* len bytes of the text inserted at start, replacing up to end. The
   native call reaches no Scheme code, and needs no native-call record,
   when the hooks that inserting calls are the engine's own, no view is
   there to redraw, and the text goes at the end replacing nothing (so
   that no snip is split, released or adopted but the editor's own).
   Inline: one call less on every insert. */
__attribute__((always_inline)) inline void insert_text(E *e, long len, const char *text, long start, long end,
                                                       int scroll) {
  // Read before the insertion, so this is the old end of the text, against which both start and
  // end are compared.
  long last = e->LastPosition();
  // With 10 positions in the editor, start 10 with end -1 ('same) or 10 passes the position tests,
  // while start 4, or an end of 12, goes through bind_call_native. If a change to the engine lets
  // this path run Scheme code in a new way, the condition must be narrowed to match.
  if (e->HasPlainInsertHooks() && !e->GetAdmin() && start >= last && end <= last)
    e->Insert((int)len, text, (int)start, (int)end, scroll);
  else
    bind_call_native([&] { e->Insert((int)len, text, (int)start, (int)end, scroll); });
}

// The length comes from the Scheme string and not from a search for a terminating nul, so text
// with a nul byte inside is handed over at its full length. An end left out arrives as -1.
void insert_at(E *e, Scheme_Object *s, long start, long end, int scroll) {
  insert_text(e, SCHEME_STRLEN_VAL(s), SCHEME_STR_VAL(s), start, end, scroll);
}
// Both ends of the selection are read before the engine changes anything, and the selected range
// is what gets replaced. With only a caret the two are equal and nothing is removed.
void insert_here(E *e, Scheme_Object *s) {
  insert_text(e, SCHEME_STRLEN_VAL(s), SCHEME_STR_VAL(s), e->GetStartPosition(), e->GetEndPosition(), true);
}
// The length is checked before the string's bytes are handed on, since the engine is told len and
// would otherwise read past the end of the string.
void insert_length_at(E *e, long len, Scheme_Object *s, long start, long end, int scroll) {
  check_length(len, s);
  insert_text(e, len, SCHEME_STR_VAL(s), start, end, scroll);
}
// Combines the length check with replacing the selection: length 2 of "hello" with 3 to 7 selected
// puts "he" in place of those four positions.
void insert_length_here(E *e, long len, Scheme_Object *s) {
  check_length(len, s);
  insert_text(e, len, SCHEME_STR_VAL(s), e->GetStartPosition(), e->GetEndPosition(), true);
}

/* 'start is the selection start; 'back (-1) the position before it. */
void delete_range(E *e, long start, long end, int scroll) {
  // Only start is resolved here; an end of -1 goes to the engine as it is. With a selection from 5
  // to 9, a start of 'start and no end become Delete(5, -1, scroll).
  e->Delete(start < 0 ? e->GetStartPosition() : (int)start, (int)end, scroll);
}

// A null result from the engine becomes the empty string. The length is taken from n, so nul bytes
// in the text survive, and the last argument asks for a copy, so the Scheme string does not share
// the engine's buffer.
Scheme_Object *get_text(E *e, long start, long end, int flat, int force_cr) {
  int n = 0;
  char *text = e->GetText((int)start, (int)end, flat, force_cr, &n);
  return scheme_make_sized_string(text ? text : "", text ? n : 0, 1);
}

// The engine answers an array and puts its length in n. When n stays 0 the loop does not run, so
// the array is not read and the answer is the empty list.
Scheme_Object *find_string_all(E *e, char *str, long direction, long start, long end, int get_start, int exact) {
  int n = 0;
  int *found = e->FindStringAll(str, &n, (int)direction, (int)start, (int)end, get_start, exact);
  Scheme_Object *list = scheme_null;
  // Walking backwards keeps the engine's order: matches at 2 and 7 give (2 7). With the direction
  // backward, the list is in whatever order that search reported.
  for (int i = n; i-- > 0;) list = scheme_make_pair(scheme_make_integer(found[i]), list);
  return list;
}

/* -1 (none) answers #f. */
Scheme_Object *position_or_false(int pos) { return pos < 0 ? scheme_false : scheme_make_integer(pos); }

/* An int place for a long out-argument (null stays null). */
template <class Fn>
void through_ints(long *a, long *b, Fn fn) {
  // The current values go in as well as out, because a call such as FindWordbreak starts from the
  // positions it is given. The caller's longs are written only after fn returns: a box holding 12
  // gives the engine an int of 12, and if that becomes 8, the box ends up with 8.
  int ia = a ? (int)*a : 0, ib = b ? (int)*b : 0;
  fn(a ? &ia : nullptr, b ? &ib : nullptr);
  if (a) *a = ia;
  if (b) *b = ib;
}

/* The positions found by x and y, with the engine's bool and float
   out-parameters seen through the boxes' values. */
struct FoundPlaces {
  // These starting values are what the caller's boxes receive when the engine leaves a place
  // unset.
  bool at_eol = false, on_it = false;
  float close = 0;
  // The caller's boxes, null for the ones not asked for. They have no default, so each use names
  // all three in its initializer.
  int *eol_box, *on_box;
  double *close_box;
  // Answers null for a box that was not asked for, so the engine sees the same omission that the
  // Scheme caller made. The same goes for on() and how_close().
  bool *eol() { return eol_box ? &at_eol : nullptr; }
  bool *on() { return on_box ? &on_it : nullptr; }
  float *how_close() { return close_box ? &close : nullptr; }
  // Copies the results to the boxes and passes the position through, widened. It must run after
  // the engine call; the rows ensure this by making that call the argument of done, and an
  // argument is evaluated before the body runs.
  long done(int pos) {
    if (eol_box) *eol_box = at_eol;
    if (on_box) *on_box = on_it;
    if (close_box) *close_box = close;
    return pos;
  }
};

/* The Scheme procedures of clickbacks and the word-break function: the
   engine holds its data weakly, so the editor's peer keeps them while the
   engine can call them (a list that a registered root holds for editors
   that are not peers). */
void keep_clickback(E *e, nyClickback *c, Scheme_Object *proc);
void keep_wordbreak(E *e, Scheme_Object *proc);

// Called by the engine when a clickback fires. The data pointer is the Scheme procedure that
// set_clickback registered, and it is applied to the editor's Scheme object and the two positions.
void clickback_trampoline(nyMediaEdit *e, int start, int end, void *data) {
  binding::StoredCall call = {(Scheme_Object *)data,
                              3,
                              {bind_text_wrap(e), scheme_make_integer(start), scheme_make_integer(end)},
                              true,
                              nullptr};
  binding::apply_stored(call);
}

/* The procedure gets the editor, boxes of the start and end (#f for
   one not asked) and the reason; the boxes' contents are the answers. */
struct WordbreakCall {
  // Everything the body needs, gathered in one record because it gets just a single untyped
  // pointer. Keeping argv here lets the body open the boxes again after the procedure has
  // returned.
  Scheme_Object *proc;
  Scheme_Object *argv[4];
  // The engine's own places, null for one it did not ask about. They are written last.
  int *start, *end;
};

// The boxes start with the engine's current positions, so a procedure that sets neither leaves
// both as they were. If the engine asks only for a start of 12, the procedure gets a box of 12 and
// #f for the end.
void wordbreak_trampoline(nyMediaEdit *e, int *start, int *end, int reason, void *data) {
  WordbreakCall call = {(Scheme_Object *)data,
                        {bind_text_wrap(e), start ? bind_make_box(scheme_make_integer(*start)) : scheme_false,
                         end ? bind_make_box(scheme_make_integer(*end)) : scheme_false, bind_from_break_type(reason)},
                        start,
                        end};
  // The lambda captures nothing, so that it can convert to a plain function pointer; its state
  // comes in through p.
  auto body = [](void *p) {
    WordbreakCall *c = (WordbreakCall *)p;
    const char *where = "Scheme wordbreak callback";
    // The multiple-value form of apply accepts however many results the procedure returns, and
    // they are ignored: the answers are in the boxes.
    scheme_apply_multi(c->proc, 4, c->argv);
    // Both boxes are read and converted before either place is written. A value in the end box
    // that is not an integer therefore raises while the engine's start is still untouched.
    int s = c->start ? (int)bind_to_long(bind_unbox(c->argv[1], where), where) : 0;
    int n = c->end ? (int)bind_to_long(bind_unbox(c->argv[2], where), where) : 0;
    if (c->start) *c->start = s;
    if (c->end) *c->end = n;
  };
  // The record lives on this stack frame, and the body writes through start and end, so the
  // results are in place when this function returns to the engine.
  bind_run_override(body, &call, false);
}

// The procedure is given to the engine as the trampoline's data, then tied to the clickback that
// SetClickback returns. The keeping has to come second, since the entry is made around that
// clickback.
void set_clickback(E *e, long start, long end, Scheme_Object *f, nyStyleDelta *hilite, int on_down) {
  keep_clickback(e, e->SetClickback((int)start, (int)end, clickback_trampoline, f, hilite, on_down), f);
}

// The engine is switched to the new procedure before the peer's reference is replaced, so the old
// one is held for as long as the engine still has it.
void set_wordbreak_func(E *e, Scheme_Object *f) {
  e->SetWordbreakFunc(wordbreak_trampoline, f);
  keep_wordbreak(e, f);
}

// The boxes supply the positions to search from and receive the break positions. Either one may be
// null, and then the engine is not asked for that side.
void find_wordbreak(E *e, long *start, long *end, long reason) {
  through_ints(start, end, [&](int *s, int *n) { e->FindWordbreak(s, n, (int)reason); });
}

// clang-format off
struct text_family : binding::Family<text_family, nyMediaEdit> {
  static constexpr const char *name = "text%";
  static constexpr const char *super = "editor%";
  static constexpr long maker_type = nyTYPE_MEDIA_EDIT;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 139;
  // Only declared here: the body casts to nyMediaEditPeer, which in turn takes this struct as a
  // template argument and so cannot be defined until after it.
  static void after_link(nyObject *peer);
  using constructor = binding::Constructor<
      binding::Case<"", 0, Opt<NonNegReal, 1.0>, Opt<TabList, nullptr>>::make<new_text>>;
  using methods = binding::Join<binding::Rows<
      binding::Method<"call-clickback", void(NonNegInt, NonNegInt), [](E *e, long s, long n) {
        // Rows receive integers as long and the engine takes int, hence the narrowing casts
        // throughout this table.
        e->CallClickback((int)s, (int)n);
      }>,
      binding::Method<"remove-clickback", void(NonNegInt, NonNegInt), [](E *e, long s, long n) {
        e->RemoveClickback((int)s, (int)n);
      }>,
      binding::Method<"set-clickback", void(NonNegInt, NonNegInt, binding::Any, Opt<DeltaOrFalse, nullptr>, Opt<Bool, 0>),
                      set_clickback>,
      binding::Method<"set-wordbreak-func", void(binding::Any), set_wordbreak_func>,
      binding::Method<"set-autowrap-bitmap", BitmapOrFalse(BitmapOrFalse), [](E *e, nyBitmap *b) {
        return e->SetAutowrapBitmap(b);
      }>,
      binding::Site<"on-new-tab-snip", TabSnip(), BIND_VIRTUAL(nyMediaEdit, OnNewTabSnip)>,
      binding::Site<"on-new-string-snip", StringSnip(), BIND_VIRTUAL(nyMediaEdit, OnNewStringSnip)>,
      binding::FieldRead<"caret-hidden?", Bool(), [](E *e) { return (int)e->IsCaretHidden(); }>,
      binding::Method<"hide-caret", void(Bool), [](E *e, int hide) { e->HideCaret(hide); }>,
      binding::Method<"get-wordbreak-map", MapOrFalse(), [](E *e) { return e->GetWordbreakMap(); }>,
      binding::Method<"set-wordbreak-map", void(MapOrFalse), [](E *e, nyWordbreakMap *m) { e->SetWordbreakMap(m); }>,
      binding::Method<"find-wordbreak", void(PosBox, PosBox, Sym<break_type_set>), find_wordbreak>,
      binding::Site<"set-region-data", void(NonNegInt, NonNegInt, DataOrFalse), BIND_VIRTUAL(nyMediaEdit, SetRegionData)>,
      binding::Site<"get-region-data", DataOrFalse(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, GetRegionData)>,
      binding::Site<"after-set-size-constraint", void(), BIND_VIRTUAL(nyMediaEdit, AfterSetSizeConstraint)>,
      binding::Site<"on-set-size-constraint", void(), BIND_VIRTUAL(nyMediaEdit, OnSetSizeConstraint)>,
      binding::Site<"can-set-size-constraint?", Bool(), BIND_VIRTUAL(nyMediaEdit, CanSetSizeConstraint)>,
      binding::Site<"after-set-position", void(), BIND_VIRTUAL(nyMediaEdit, AfterSetPosition)>,
      binding::Site<"after-change-style", Span, BIND_VIRTUAL(nyMediaEdit, AfterChangeStyle)>,
      binding::Site<"on-change-style", Span, BIND_VIRTUAL(nyMediaEdit, OnChangeStyle)>,
      binding::Site<"can-change-style?", Bool(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, CanChangeStyle)>,
      binding::Site<"after-delete", Span, BIND_VIRTUAL(nyMediaEdit, AfterDelete)>,
      binding::Site<"on-delete", Span, BIND_VIRTUAL(nyMediaEdit, OnDelete)>,
      binding::Site<"can-delete?", Bool(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, CanDelete)>,
      binding::Site<"after-insert", Span, BIND_VIRTUAL(nyMediaEdit, AfterInsert)>,
      binding::Site<"on-insert", Span, BIND_VIRTUAL(nyMediaEdit, OnInsert)>,
      binding::Site<"can-insert?", Bool(NonNegInt, NonNegInt), BIND_VIRTUAL(nyMediaEdit, CanInsert)>,
      binding::WithWhere<"set-tabs", void(TabList, Opt<Real, 20.0>, Opt<Bool, 1>),
                         [](const char *where, E *e, Scheme_Object *tabs, double width, int in_units) {
                           // The stops are converted before SetTabs is called, so a bad element
                           // leaves the editor's present tabs alone. The where string makes that
                           // error name this method. An empty list reaches the engine as a null
                           // array with a length of 0.
                           int n = 0;
                           float *stops = tab_array(tabs, &n, where);
                           e->SetTabs(stops, n, (float)width, in_units);
                         }>,
      binding::Method<"get-tabs", binding::Any(OptPosBox, OptRealBox, OptBoolBox), get_tabs>,
      binding::Method<"set-overwrite-mode", void(Bool), [](E *e, int on) { e->SetOverwriteMode(on); }>,
      binding::FieldRead<"get-overwrite-mode", Bool(), [](E *e) { return (int)e->GetOverwriteMode(); }>,
      binding::Method<"set-file-format", void(FileType), [](E *e, long f) { e->SetFileFormat((int)f); }>,
      binding::FieldRead<"get-file-format", FileType(), [](E *e) { return (long)e->GetFileFormat(); }>,
      binding::Overloaded<"write-to-file",
          binding::MethodCaseWhen<"with position", Leads<Out, Real>, Bool(Out, NonNegInt, Opt<IntOrSymbol<"eof">, -1>),
                                  [](E *e, nyEditorStreamOut *o, long s, long n) {
                                    // An end that is left out, like 'eof, arrives as -1 and is
                                    // passed on for the engine to interpret.
                                    return (int)e->WriteToFile(o, (int)s, (int)n);
                                  }>,
          binding::MethodCaseWhen<"without position", Leads<>, Bool(Out), [](E *e, nyEditorStreamOut *o) {
            // The case with an empty Leads asks nothing of the leading arguments, so it has to
            // stand last, to take the calls that the more specific case did not.
            return (int)e->WriteToFile(o);
          }>>,
      binding::Overloaded<"read-from-file",
          binding::MethodCaseWhen<"with position", Leads<In, Start>, Bool(In, Start, Opt<Bool, 0>),
                                  [](E *e, nyEditorStreamIn *i, long s, int overwrite) {
                                    return (int)e->ReadFromFile(i, (int)s, overwrite);
                                  }>,
          binding::MethodCaseWhen<"without position", Leads<>, Bool(In, Opt<Bool, 0>),
                                  [](E *e, nyEditorStreamIn *i, int overwrite) {
                                    // The cast gives the flag the type bool, which sets it apart
                                    // from the int start position that the case above passes in
                                    // the same place. Without it, a true flag would be offered to
                                    // overload resolution as the int 1.
                                    return (int)e->ReadFromFile(i, (bool)overwrite);
                                  }>>,
      binding::Method<"get-character", Char(NonNegInt), [](E *e, long p) { return (char)e->GetCharacter((int)p); }>,
      binding::Method<"get-text", binding::Any(Opt<NonNegInt, 0>, Opt<IntOrSymbol<"eof">, -1>, Opt<Bool, 0>, Opt<Bool, 0>),
                      get_text>,
      binding::Method<"get-snip-position", binding::Any(Snip), [](E *e, nySnip *s) {
        // A snip at the very beginning answers 0, which Scheme tells apart from the #f given for a
        // negative answer.
        return position_or_false(e->GetSnipPosition(s));
      }>,
      binding::Method<"get-snip-position-and-location", Bool(Snip, PosBox, OptRealBox, OptRealBox),
                      [](E *e, nySnip *s, long *pos, double *x, double *y) {
                        // The box's own value is the starting value, so if the engine does not set
                        // the position, the write below puts back what was there.
                        int p = pos ? (int)*pos : 0;
                        int found = through_floats(x, y, [&](float *fx, float *fy) {
                          return (int)e->GetSnipPositionAndLocation(s, pos ? &p : nullptr, fx, fy);
                        });
                        // Written whatever the value of found; it is the returned flag, and not a
                        // change in the box, that tells the caller whether the snip was located.
                        if (pos) *pos = p;
                        return found;
                      }>,
      binding::Method<"find-snip", binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>(
                                       NonNegInt, Sym<find_kind_set>, Opt<BoxOf<Int, true>, nullptr>),
                      [](E *e, long pos, long kind, long *start) {
                        // The engine always gets a real place, even when no box was passed. The
                        // box is written even when no snip is found, and then holds 0 unless the
                        // engine stored something else.
                        int at = 0;
                        nySnip *s = e->FindSnip((int)pos, (int)kind, &at);
                        if (start) *start = at;
                        return s;
                      }>,
      binding::Method<"find-string-all", binding::Any(Str, Opt<Sym<search_direction_set>, 1>, Opt<Start, -1>,
                                                      Opt<IntOrSymbol<"eof">, -1>, Opt<Bool, 1>, Opt<Bool, 1>),
                      find_string_all>,
      binding::Method<"find-string", binding::Any(Str, Opt<Sym<search_direction_set>, 1>, Opt<Start, -1>,
                                                  Opt<IntOrSymbol<"eof">, -1>, Opt<Bool, 1>, Opt<Bool, 1>),
                      [](E *e, char *str, long direction, long start, long end, int get_start, int exact) {
                        // The search direction arrives as 1 or -1, and an omitted start and end
                        // both as -1. A match at position 0 answers 0 and not #f, because only
                        // negative results are turned into #f.
                        return position_or_false(
                            e->FindString(str, (int)direction, (int)start, (int)end, get_start, exact));
                      }>,
      binding::Method<"set-styles-sticky", void(Bool), [](E *e, int on) { e->SetStylesSticky(on); }>,
      binding::FieldRead<"get-styles-sticky", Bool(), [](E *e) { return (int)e->GetStylesSticky(); }>,
      binding::Method<"set-line-spacing", void(NonNegReal), [](E *e, double s) { e->SetLineSpacing((float)s); }>,
      binding::FieldRead<"get-line-spacing", Real(), [](E *e) { return (double)e->GetLineSpacing(); }>,
      binding::Method<"set-paragraph-alignment", void(NonNegInt, Sym<horizontal_alignment_set>), [](E *e, long p, long a) {
        e->SetParagraphAlignment((int)p, (int)a);
      }>,
      binding::Method<"set-paragraph-margins", void(NonNegInt, NonNegReal, NonNegReal, NonNegReal),
                      [](E *e, long p, double first, double left, double right) {
                        e->SetParagraphMargins((int)p, (float)first, (float)left, (float)right);
                      }>,
      binding::Method<"last-paragraph", Int(), [](E *e) { return (long)e->LastParagraph(); }>,
      binding::Method<"paragraph-end-line", Int(NonNegInt), [](E *e, long p) { return (long)e->ParagraphEndLine((int)p); }>,
      binding::Method<"paragraph-start-line", Int(NonNegInt), [](E *e, long p) {
        return (long)e->ParagraphStartLine((int)p);
      }>,
      binding::Method<"line-paragraph", Int(NonNegInt), [](E *e, long l) { return (long)e->LineParagraph((int)l); }>,
      binding::Method<"paragraph-end-position", Int(NonNegInt, Opt<Bool, 1>), [](E *e, long p, int visible) {
        return (long)e->ParagraphEndPosition((int)p, visible);
      }>,
      binding::Method<"paragraph-start-position", Int(NonNegInt, Opt<Bool, 1>), [](E *e, long p, int visible) {
        return (long)e->ParagraphStartPosition((int)p, visible);
      }>,
      binding::Method<"position-paragraph", Int(NonNegInt, Opt<Bool, 0>), [](E *e, long pos, int) {
        return (long)e->PositionParagraph((int)pos);
      }>,
      binding::Method<"last-line", Int(), [](E *e) { return (long)e->LastLine(); }>,
      binding::FieldRead<"last-position", Int(), [](E *e) { return (long)e->LastPosition(); }>,
      binding::Method<"line-length", Int(NonNegInt), [](E *e, long l) { return (long)e->LineLength((int)l); }>,
      binding::Method<"line-end-position", Int(NonNegInt, Opt<Bool, 1>), [](E *e, long line, int visible) {
        return (long)e->LineEndPosition((int)line, visible);
      }>,
      binding::Method<"line-start-position", Int(NonNegInt, Opt<Bool, 1>),
                      [](E *e, long line, int visible) { return (long)e->LineStartPosition((int)line, visible); }>,
      binding::Method<"line-location", Real(NonNegInt, Opt<Bool, 1>), [](E *e, long line, int top) {
        return (double)e->LineLocation((int)line, top);
      }>,
      binding::Method<"position-location", void(NonNegInt, OptRealBox, OptRealBox, Opt<Bool, 1>, Opt<Bool, 0>, Opt<Bool, 0>),
                      [](E *e, long pos, double *x, double *y, int top, int eol, int whole) {
                        // The engine writes floats while the boxes hold doubles, so through_floats
                        // supplies the float places. The capture is by reference because the call
                        // finishes before the lambda goes out of scope.
                        through_floats(x, y, [&](float *fx, float *fy) {
                          e->PositionLocation((int)pos, fx, fy, top, eol, whole);
                        });
                      }>,
      binding::Method<"position-line", Int(NonNegInt, Opt<Bool, 0>),
                      [](E *e, long pos, int eol) { return (long)e->PositionLine((int)pos, eol); }>,
      binding::Method<"set-between-threshold", void(NonNegReal), [](E *e, double t) {
        // Larger thresholds are capped and not refused: 150 is stored as 99, and 42.5 stays 42.5.
        // Negative ones do not get this far, as the row takes a NonNegReal.
        e->SetBetweenThreshold((float)(t > 99 ? 99 : t));
      }>,
      binding::FieldRead<"get-between-threshold", Real(), [](E *e) { return (double)e->GetBetweenThreshold(); }>,
      binding::Method<"find-position-in-line", Int(NonNegInt, Real, OptBoolBox, OptBoolBox, OptRealBox),
                      [](E *e, long line, double x, int *eol, int *on, double *close) {
                        // Only the box pointers are named here; the values the engine will fill
                        // keep the defaults from FoundPlaces.
                        FoundPlaces f{.eol_box = eol, .on_box = on, .close_box = close};
                        return f.done(e->FindPositionInLine((int)line, (float)x, f.eol(), f.on(), f.how_close()));
                      }>,
      binding::Method<"find-line", Int(Real, OptBoolBox), [](E *e, double y, int *on) {
        // This search reports just whether y is on a line, so the other two boxes are null and
        // done writes at most one value.
        FoundPlaces f{.eol_box = nullptr, .on_box = on, .close_box = nullptr};
        return f.done(e->FindLine((float)y, f.on()));
      }>,
      binding::Method<"find-position", Int(Real, Real, OptBoolBox, OptBoolBox, OptRealBox),
                      [](E *e, double x, double y, int *eol, int *on, double *close) {
                        FoundPlaces f{.eol_box = eol, .on_box = on, .close_box = close};
                        return f.done(e->FindPosition((float)x, (float)y, f.eol(), f.on(), f.how_close()));
                      }>,
      binding::Method<"split-snip", void(NonNegInt), [](E *e, long pos) { e->SplitSnip((int)pos); }>,
      binding::Overloaded<"change-style",
          binding::MethodCaseWhen<"style-delta% and position", Leads<DeltaOrFalse, Start>,
                                  void(DeltaOrFalse, Start, Opt<IntOrSymbol<"end">, -1>),
                                  [](E *e, nyStyleDelta *d, long start, long end) { e->ChangeStyle(d, (int)start, (int)end); }>,
          binding::MethodCaseWhen<"style-delta% without position or snip%", Leads<DeltaOrFalse>, void(DeltaOrFalse),
                                  [](E *e, nyStyleDelta *d) { e->ChangeStyle(d); }>,
          binding::MethodCaseWhen<"style%", Leads<>, void(StyleOrFalse, Opt<Start, -1>, Opt<IntOrSymbol<"end">, -1>),
                                  [](E *e, nyStyle *s, long start, long end) { e->ChangeStyle(s, (int)start, (int)end); }>>,
      binding::Site<"do-paste", void(NonNegInt, Time), BIND_VIRTUAL(nyMediaEdit, DoPaste)>,
      binding::Site<"do-copy", void(NonNegInt, NonNegInt, Time, Bool), BIND_VIRTUAL(nyMediaEdit, DoCopy)>,
      binding::Overloaded<"kill",
          binding::MethodCaseWhen<"position", Leads<Int, Real>, void(Time, NonNegInt, NonNegInt),
                                  [](E *e, long time, long s, long n) { e->Kill(time, (int)s, (int)n); }>,
          binding::MethodCaseWhen<"without position", Leads<>, void(Opt<Time, 0>), [](E *e, long time) {
            // Omitting the time passes 0. The case above asks for a time and a number after it, so
            // a call with a time alone ends up here.
            e->Kill(time);
          }>>,
      binding::Method<"paste-next", void(), [](E *e) { e->PasteNext(); }>,
      binding::Overloaded<"paste",
          binding::MethodCaseWhen<"position", Leads<Int, IntOrSymbol<"end">>,
                                  void(Time, IntOrSymbol<"end">, Same),
                                  [](E *e, long time, long s, long n) { e->Paste(time, (int)s, (int)n); }>,
          binding::MethodCaseWhen<"without position", Leads<>, void(Opt<Time, 0>), [](E *e, long time) {
            e->Paste(time);
          }>>,
      binding::Overloaded<"copy",
          binding::MethodCaseWhen<"position", Leads<Bool, Int, Start>,
                                  void(Bool, Time, Start, Opt<IntOrSymbol<"end">, -1>),
                                  [](E *e, int extend, long time, long s, long n) { e->Copy(extend, time, (int)s, (int)n); }>,
          binding::MethodCaseWhen<"without position", Leads<>, void(Opt<Bool, 0>, Opt<Time, 0>),
                                  [](E *e, int extend, long time) { e->Copy(extend, time); }>>,
      binding::Overloaded<"cut",
          binding::MethodCaseWhen<"position", Leads<Bool, Int, Start>,
                                  void(Bool, Time, Start, Opt<IntOrSymbol<"end">, -1>),
                                  [](E *e, int extend, long time, long s, long n) { e->Cut(extend, time, (int)s, (int)n); }>,
          binding::MethodCaseWhen<"without position", Leads<>, void(Opt<Bool, 0>, Opt<Time, 0>),
                                  [](E *e, int extend, long time) { e->Cut(extend, time); }>>,
      binding::Method<"erase", void(), [](E *e) { e->Erase(); }>,
      binding::Overloaded<"delete",
          binding::MethodCaseWhen<"position", Leads<Start>,
                                  void(Start, Opt<IntOrSymbol<"back">, -1>, Scroll), delete_range>,
          binding::MethodCaseWhen<"no position", Leads<>, void(), [](E *e) { e->Delete(); }>>,
      binding::Overloaded<"insert",
          binding::MethodCaseWhen<"string and position", Leads<Str, Real>, void(WholeStr, NonNegInt, Same, Scroll),
                                  insert_at, binding::OWN_CALL_ROW>,
          binding::MethodCaseWhen<"string without position", Leads<Str>, void(WholeStr), insert_here,
                                  binding::OWN_CALL_ROW>,
          binding::MethodCaseWhen<"length, string, and position", Leads<Real, Str, Real>,
                                  void(NonNegInt, WholeStr, NonNegInt, Same, Scroll), insert_length_at,
                                  binding::OWN_CALL_ROW>,
          binding::MethodCaseWhen<"length and string without position", Leads<Real>, void(NonNegInt, WholeStr),
                                  insert_length_here, binding::OWN_CALL_ROW>,
          binding::MethodCaseWhen<"snip% and position", Leads<Snip, Real>, void(Snip, NonNegInt, Same, Scroll),
                                  [](E *e, nySnip *s, long start, long end, int scroll) {
                                    // A snip goes straight to the engine, without the choice that
                                    // insert_text makes for strings. An omitted end, like 'same,
                                    // is -1.
                                    e->Insert(s, (int)start, (int)end, scroll);
                                  }>,
          binding::MethodCaseWhen<"snip% without position", Leads<Snip>, void(Snip), [](E *e, nySnip *s) { e->Insert(s); }>,
          binding::MethodCaseWhen<"character and position", Leads<Char, Real>, void(Char, NonNegInt, Same),
                                  [](E *e, char c, long start, long end) { e->Insert(c, (int)start, (int)end); }>,
          binding::MethodCaseWhen<"character without position", Leads<>, void(Char), [](E *e, char c) { e->Insert(c); }>>,
      binding::Method<"get-top-line-base", Real(), [](E *e) { return (double)e->GetTopLineBase(); }>,
      binding::Method<"flash-off", void(), [](E *e) { e->FlashOff(); }>,
      binding::Method<"flash-on", void(NonNegInt, NonNegInt, Opt<Bool, 0>, Opt<Bool, 1>, Opt<NonNegInt, 500>),
                      [](E *e, long s, long n, int eol, int scroll, long timeout) {
                        e->FlashOn((int)s, (int)n, eol, scroll, (int)timeout);
                      }>,
      binding::FieldRead<"get-anchor", Bool(), [](E *e) { return (int)e->GetAnchor(); }>,
      binding::Site<"set-anchor", void(Bool), BIND_VIRTUAL(nyMediaEdit, SetAnchor)>,
      binding::Method<"get-visible-line-range", void(PosBox, PosBox), [](E *e, long *first, long *last) {
        // An #f for either box becomes a null place, so a caller can ask for only the first or
        // only the last line.
        through_ints(first, last, [&](int *f, int *l) { e->GetVisibleLineRange(f, l); });
      }>,
      binding::Method<"get-visible-position-range", void(PosBox, PosBox), [](E *e, long *start, long *end) {
        through_ints(start, end, [&](int *s, int *n) { e->GetVisiblePositionRange(s, n); });
      }>,
      binding::Method<"scroll-to-position", Bool(NonNegInt, Opt<Bool, 0>, Same, Opt<Sym<bias_set>, 0>),
                      [](E *e, long start, int eol, long end, long bias) {
                        e->ScrollToPosition((int)start, eol, (int)end, (int)bias);
                        // The answer is true for each call that returns, so it does not tell the
                        // Scheme caller whether the view moved.
                        return 1;
                      }>,
      binding::Method<"move-position", void(Sym<move_code_set>, Opt<Bool, 0>, Opt<Sym<move_kind_set>, 1>),
                      [](E *e, long code, int extend, long kind) { e->MovePosition((int)code, extend, (int)kind); }>,
      binding::Method<"set-position-bias-scroll", void(Sym<full_bias_set>, NonNegInt, Same, Opt<Bool, 0>, Scroll,
                                                       Opt<Sym<sel_type_set>, 0>),
                      [](E *e, long bias, long start, long end, int eol, int scroll, long kind) {
                        e->SetPositionBiasScroll((int)bias, (int)start, (int)end, eol, scroll, (int)kind);
                      }>,
      binding::Method<"set-position", void(NonNegInt, Same, Opt<Bool, 0>, Scroll, Opt<Sym<sel_type_set>, 0>),
                      [](E *e, long start, long end, int eol, int scroll, long kind) {
                        e->SetPosition((int)start, (int)end, eol, scroll, (int)kind);
                      }>,
      binding::FieldRead<"get-end-position", Int(), [](E *e) { return (long)e->GetEndPosition(); }>,
      binding::FieldRead<"get-start-position", Int(), [](E *e) { return (long)e->GetStartPosition(); }>,
      binding::FieldRead<"get-position", void(BoxOf<Int, true>, Opt<BoxOf<Int, true>, nullptr>),
                         [](E *e, long *start, long *end) {
                           // Written straight from the getters: an int widens to long by plain
                           // assignment, and no starting value has to go in, so through_ints is
                           // not needed.
                           if (start) *start = e->GetStartPosition();
                           if (end) *end = e->GetEndPosition();
                         }>,
      binding::Method<"get-flattened-text", binding::Any(), [](E *e) { return binding::flattened_text(e); }>,
      binding::Method<"on-new-image-snip", binding::Obj<BIND_FAMILY_REF(image_snip, nyImageSnip)>(
                                                binding::StrOrFalse, Sym<bitmap_type_set>, Bool, Bool),
                      [](E *e, char *name, long type, int relative, int inline_image) {
                        // The C cast does no run-time check, so this row depends on OnNewImageSnip
                        // answering an object that really is an nyImageSnip.
                        return (nyImageSnip *)e->OnNewImageSnip(name, type, relative, inline_image);
                      }>,
      binding::Method<"find-first-snip", binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>(),
                      [](E *e) { return e->FindFirstSnip(); }>>,
      BufferSites<nyMediaEdit>>::type;
};
// clang-format on

template <binding::Text Name, class Sig>
using Over = binding::Override<text_family, Name, Sig>;

// The editor object behind a text% made from Scheme. Each override hands the dispatcher a lambda
// with the native operation. That lambda names E:: explicitly, since an unqualified call would
// dispatch to the override again and recurse without end. A new hook needs a Site row in
// text_family as well as an override here.
class nyMediaEditPeer : public BufferHooks<nyMediaEdit, text_family> {
 public:
  using BufferHooks::BufferHooks;
  /* The word-break procedure, and the clickbacks' procedures: a list of
     pairs of a weak box of the engine's clickback and its procedure, kept
     until the engine lets go of the clickback (removed, or deleted with
     its text and no longer undoable). */
  Scheme_Object *wordbreak = nullptr;
  // The weak box is what ties an entry's life to its clickback, and keep_clickback and
  // bind_text_kept_procedures drop the dead entries. The list starts as the Scheme empty list,
  // whereas wordbreak starts as a C null, meaning that no procedure has been set.
  Scheme_Object *clickbacks = scheme_null;

  /* Whether the hooks that inserting text calls act as the engine's own:
     none has a Scheme override in the wrapper's class, which never
     changes. */
  void decide_insert_hooks() {
    // A single override among these seven makes the answer false. The list must cover each hook
    // that a plain insertion can reach: one missing here would let insert_text run Scheme code
    // outside bind_call_native. It runs from after_link and not from the constructor, because it
    // looks at the class of the wrapper, which has to be attached first.
    plain_insert_hooks = !Over<"can-insert?", Bool(Int, Int)>::overridden(this) &&
                         !Over<"on-insert", void(Int, Int)>::overridden(this) &&
                         !Over<"after-insert", void(Int, Int)>::overridden(this) &&
                         !Over<"on-change", void()>::overridden(this) &&
                         !Over<"set-modified", void(Bool)>::overridden(this) &&
                         !Over<"on-new-string-snip", StringSnip()>::overridden(this) &&
                         !Over<"on-new-tab-snip", TabSnip()>::overridden(this);
  }

  /* An escape out of a can- hook refuses the change. */
  bool CanInsert(int start, int len) override {
    // The hook gets a start and a length, not a start and an end: three characters going in at 5
    // are announced as 5 and 3. The casts to long match the native form of Int.
    return Over<"can-insert?", Bool(Int, Int)>::call(
        this, false, 0, [&] { return (int)E::CanInsert(start, len); }, (long)start, (long)len);
  }
  void OnInsert(int start, int len) override {
    // The lambda captures by reference, which is sound because span finishes with it before this
    // function returns.
    span<"on-insert">(start, len, [&] { E::OnInsert(start, len); });
  }
  void AfterInsert(int start, int len) override {
    span<"after-insert">(start, len, [&] { E::AfterInsert(start, len); });
  }
  bool CanDelete(int start, int len) override {
    // As with inserting, the second number is a length, so removing positions 4 to 9 asks about 4
    // and 5. The bool answer travels as an int, the native form of Bool, and is converted back on
    // return.
    return Over<"can-delete?", Bool(Int, Int)>::call(
        this, false, 0, [&] { return (int)E::CanDelete(start, len); }, (long)start, (long)len);
  }
  void OnDelete(int start, int len) override {
    span<"on-delete">(start, len, [&] { E::OnDelete(start, len); });
  }
  void AfterDelete(int start, int len) override {
    span<"after-delete">(start, len, [&] { E::AfterDelete(start, len); });
  }
  bool CanChangeStyle(int start, int len) override {
    // Goes through the dispatcher directly and not through span, because span returns nothing and
    // this hook's answer decides whether the change goes ahead.
    return Over<"can-change-style?", Bool(Int, Int)>::call(
        this, false, 0, [&] { return (int)E::CanChangeStyle(start, len); }, (long)start, (long)len);
  }
  void OnChangeStyle(int start, int len) override {
    span<"on-change-style">(start, len, [&] { E::OnChangeStyle(start, len); });
  }
  void AfterChangeStyle(int start, int len) override {
    span<"after-change-style">(start, len, [&] { E::AfterChangeStyle(start, len); });
  }
  void AfterSetPosition() override {
    plain<"after-set-position">([&] { E::AfterSetPosition(); });
  }
  bool CanSetSizeConstraint() override {
    // Takes no arguments, but has an answer to return, so plain would not do here.
    return Over<"can-set-size-constraint?", Bool()>::call(this, false, 0,
                                                          [&] { return (int)E::CanSetSizeConstraint(); });
  }
  void OnSetSizeConstraint() override {
    plain<"on-set-size-constraint">([&] { E::OnSetSizeConstraint(); });
  }
  void AfterSetSizeConstraint() override {
    plain<"after-set-size-constraint">([&] { E::AfterSetSizeConstraint(); });
  }
  void SetAnchor(bool on) override {
    // The flag is cast to int because that is the native form of Bool in the signature.
    Over<"set-anchor", void(Bool)>::call(
        this, false, 0, [&] { E::SetAnchor(on); }, (int)on);
  }
  void DoCopy(int start, int end, long time, bool extend) override {
    // The time is already a long and is passed as it is; the positions are widened and the flag
    // becomes an int to fit the signature.
    Over<"do-copy", void(Int, Int, Int, Bool)>::call(
        this, false, 0, [&] { E::DoCopy(start, end, time, extend); }, (long)start, (long)end, time, (int)extend);
  }
  void DoPaste(int start, long time) override {
    Over<"do-paste", void(Int, Int)>::call(
        this, false, 0, [&] { E::DoPaste(start, time); }, (long)start, time);
  }
  nyBufferData *GetRegionData(int start, int end) override {
    // DataOrFalse lets an override answer #f, which reaches the engine as null. The null given
    // here carries its pointer type, so that it agrees with what the native lambda returns.
    return Over<"get-region-data", DataOrFalse(Int, Int)>::call(
        this, false, (nyBufferData *)nullptr, [&] { return E::GetRegionData(start, end); }, (long)start, (long)end);
  }
  void SetRegionData(int start, int end, nyBufferData *d) override {
    // The data may be null, which an override sees as #f. The native lambda captures d itself, so
    // the base operation works on the very object the engine passed in.
    Over<"set-region-data", void(Int, Int, DataOrFalse)>::call(
        this, false, 0, [&] { E::SetRegionData(start, end, d); }, (long)start, (long)end, d);
  }
  nyTextSnip *OnNewStringSnip() override {
    // The result type is StringSnip and not a form that admits #f, so an override has to answer an
    // actual string snip. Overriding this hook also turns off the short path in insert_text, as
    // the engine may call it while inserting.
    return Over<"on-new-string-snip", StringSnip()>::call(this, false, (nyTextSnip *)nullptr,
                                                          [&] { return E::OnNewStringSnip(); });
  }
  nyTabSnip *OnNewTabSnip() override {
    // Follows the same rules as OnNewStringSnip, with a tab snip required as the answer.
    return Over<"on-new-tab-snip", TabSnip()>::call(this, false, (nyTabSnip *)nullptr,
                                                    [&] { return E::OnNewTabSnip(); });
  }
 private:
  /* base() runs the native operation, named with its class. */
  template <binding::Text Name, class Base>
  void span(int start, int len, Base base) {
    // Shared by the hooks that are told of a range and answer nothing. The hook's name is a
    // template argument, so each name gets its own instance of the override lookup.
    Over<Name, void(Int, Int)>::call(this, false, 0, base, (long)start, (long)len);
  }
  template <binding::Text Name, class Base>
  void plain(Base base) {
    // The counterpart of span for hooks with neither arguments nor an answer.
    Over<Name, void()>::call(this, false, 0, base);
  }
};

// The static_cast does no check, so this must be called only with peers that new_text created. It
// has to run before the editor's first insertion for the short path to be decided correctly.
void text_family::after_link(nyObject *peer) { static_cast<nyMediaEditPeer *>(peer)->decide_insert_hooks(); }

// The tabs are converted first, so a bad element raises before an editor exists. With the list
// omitted, tabs is null, and the peer is built with no stops and a count of 0.
E *new_text(double spacing, Scheme_Object *tabs) {
  int n = 0;
  float *stops = tab_array(tabs, &n, constructor_where);
  return new nyMediaEditPeer((float)spacing, stops, n);
}

/* For editors that are not peers (made by the engine): never released. */
Scheme_Object *kept_elsewhere;

// Serves the editors that have no peer to hold their procedures. Nothing takes entries out again,
// so a procedure set twice is in the list twice.
void keep_elsewhere(Scheme_Object *proc) {
  // A C null means that the variable has not been registered yet; scheme_null is a real object and
  // so tells "registered but empty" apart. The root is added before the first procedure is stored,
  // because the collector would not otherwise be sure to see the list.
  if (!kept_elsewhere) {
    GC_add_root(kept_elsewhere);
    kept_elsewhere = scheme_null;
  }
  kept_elsewhere = scheme_make_pair(proc, kept_elsewhere);
}

/* Drops the entries whose clickback the collector has reclaimed. */
Scheme_Object *live_clickbacks(Scheme_Object *list) {
  // Builds a fresh list that shares the surviving entries, and leaves the old list as it was. The
  // order is reversed, which does no harm since nothing here depends on it: A, B, C with B
  // reclaimed gives C, A.
  Scheme_Object *live = scheme_null;
  for (; SCHEME_PAIRP(list); list = SCHEME_CDR(list)) {
    Scheme_Object *entry = SCHEME_CAR(list);
    // The collector clears the val of a weak box once its target is reclaimed, so a null there
    // means that the engine no longer has the clickback and the procedure can go too.
    if (((Scheme_Weak_Box *)SCHEME_CAR(entry))->val) live = scheme_make_pair(entry, live);
  }
  return live;
}

void keep_clickback(E *e, nyClickback *c, Scheme_Object *proc) {
  // The cast yields null for an editor that is not a peer, for instance one made by the engine
  // itself. Its procedure then goes to the global list.
  auto *peer = dynamic_cast<nyMediaEditPeer *>(e);
  if (!peer) return keep_elsewhere(proc);
  // The clickback is held weakly and the procedure strongly. A strong reference to the clickback
  // would keep it alive from this very list, and the entry could then never be dropped.
  Scheme_Object *entry = scheme_make_pair(scheme_make_weak_box((Scheme_Object *)c), proc);
  // Dead entries are swept out on each addition, so an editor whose clickbacks are set and removed
  // over and over does not pile up old procedures.
  peer->clickbacks = scheme_make_pair(entry, live_clickbacks(peer->clickbacks));
}

void keep_wordbreak(E *e, Scheme_Object *proc) {
  // A peer has one slot, so a new word-break procedure replaces the former one, which may then be
  // collected. In the global list the former one stays.
  if (auto *peer = dynamic_cast<nyMediaEditPeer *>(e))
    peer->wordbreak = proc;
  else
    keep_elsewhere(proc);
}

}  // namespace

// Counts the procedures that a peer keeps, or answers -1 for an editor that is not a peer, which
// is different from a peer that keeps none (0). It sweeps the dead clickbacks first and stores the
// shorter list, so asking also releases their procedures.
int bind_text_kept_procedures(nyMediaEdit *e) {
  auto *peer = dynamic_cast<nyMediaEditPeer *>(e);
  if (!peer) return -1;
  peer->clickbacks = live_clickbacks(peer->clickbacks);
  // One for the word-break procedure, if set, plus one for each live clickback: a word-break
  // procedure and two clickbacks make 3. A procedure shared by two clickbacks counts twice, as
  // there is one entry for each clickback.
  int n = peer->wordbreak ? 1 : 0;
  for (Scheme_Object *l = peer->clickbacks; SCHEME_PAIRP(l); l = SCHEME_CDR(l)) n++;
  return n;
}

// Stands outside the unnamed namespace, like the function above it, so that what it defines can be
// reached from other files; text_family itself stays local to this one.
BIND_FAMILY_FUNCTIONS(text, text_family)
