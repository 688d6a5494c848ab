/* The style classes: the colour change records mult-color% and
   add-color%, style-delta%, style% and style-list% with the shared list
   "the-style-list". No wrapper here holds a weak native link: a wrapper
   keeps its record alive. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "editor/editor_types.h"
#include "bindings/family_ref.h"
#include "bindings/editor/editor_vocabulary.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"

// These declarations have to stay outside the unnamed namespace below: inside it they would
// declare three new sets with internal linkage instead of the shared ones. FamilySym, WeightSym
// and StyleSym are built on them.
extern BindSymbolSet family_set, weight_set, style_set;

// Each set maps Scheme symbols to the native integers that cross the binding. The change commands
// are split into several sets by the kind of parameter they take, because style-delta% picks its
// constructor case and its "set-delta" case by asking which set the command belongs to. So
// 'change-bigger sits with 'change-size, as both take a size, and 'change-bold sits in
// change_no_arg, as it takes nothing. A command put in another set would be given another
// parameter type.
BIND_SYMBOL_SET(align, "align symbol", false, {"top", 0}, {"bottom", 1}, {"center", 2})
BIND_SYMBOL_SET(change_no_arg, "changeNoArg symbol", false, {"change-nothing", nyCHANGE_NOTHING},
                {"change-normal", nyCHANGE_NORMAL}, {"change-toggle-underline", nyCHANGE_TOGGLE_UNDERLINE},
                {"change-bold", nyCHANGE_BOLD}, {"change-italic", nyCHANGE_ITALIC},
                {"change-normal-color", nyCHANGE_NORMAL_COLOR})
BIND_SYMBOL_SET(change_fam, "changeFam symbol", false, {"change-family", nyCHANGE_FAMILY})
BIND_SYMBOL_SET(change_style, "changeStyle symbol", false, {"change-style", nyCHANGE_STYLE},
                {"change-toggle-style", nyCHANGE_TOGGLE_STYLE})
BIND_SYMBOL_SET(change_weight, "changeWeight symbol", false, {"change-weight", nyCHANGE_WEIGHT},
                {"change-toggle-weight", nyCHANGE_TOGGLE_WEIGHT})
BIND_SYMBOL_SET(change_underline, "changeUnderline symbol", false, {"change-underline", nyCHANGE_UNDERLINE})
BIND_SYMBOL_SET(change_size, "changeSize symbol", false, {"change-size", nyCHANGE_SIZE},
                {"change-bigger", nyCHANGE_BIGGER}, {"change-smaller", nyCHANGE_SMALLER})
BIND_SYMBOL_SET(change_align, "changeAlign symbol", false, {"change-alignment", nyCHANGE_ALIGNMENT})

namespace {

using binding::Any;
using binding::Bool;
using binding::BoxOf;
using binding::Int;
using binding::Leads;
using binding::NonNegInt;
using binding::Real;
using binding::Str;
using binding::StrOrFalse;
using binding::Sym;
using FamilySym = Sym<family_set>;
using WeightSym = Sym<weight_set>;
using StyleSym = Sym<style_set>;
using Align = Sym<align_set>;
using Component = binding::IntIn<-1000, 1000>;
using Size = binding::IntIn<0, 255>;

using Colour = binding::Obj<BIND_FAMILY_REF(color, nyColour)>;
using Font = binding::Obj<BIND_FAMILY_REF(font, nyFont)>;

/* A face kept by the delta: a copy, so a later change of the string does
   not reach the delta. */
struct KeptStrOrFalse : StrOrFalse {
  // This hides the inbound conversion of StrOrFalse, while the outbound one is inherited. A #f
  // becomes null, so a script can clear the face; any other value goes through
  // bind_to_kept_string, which gets w to name the place in an error. Only "set-face" uses this
  // type, since there the field itself holds on to the pointer.
  static native in(Scheme_Object *v, const char *w) {
    return SCHEME_FALSEP(v) ? nullptr : bind_to_kept_string(v, w);
  }
};

/* ------------------------------------------------ colour change records */

// clang-format off
struct mult_color_family : binding::Family<mult_color_family, nyMultColor> {
  static constexpr const char *name = "mult-color%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "mult-color<%>";
  static constexpr bool calls_back = false;
  static constexpr bool weak_link = false;
  static constexpr bool fields_name_class = true;
  // Two methods, three getters and three setters make 8; the number is kept by hand and has to
  // follow the table. "set" narrows its doubles to the record's floats, so a value read back may
  // differ slightly from the one given: 0.1 returns as the nearest float. "get" answers through
  // its three boxes, none of which may be left out or be #f, as BoxOf is used here without its
  // optional form.
  static constexpr int method_count = 8;
  using methods = binding::Methods<
      binding::Method<"set", void(Real, Real, Real),
                      [](nyMultColor *c, double r, double g, double b) { c->Set((float)r, (float)g, (float)b); }>,
      binding::Method<"get", void(BoxOf<Real>, BoxOf<Real>, BoxOf<Real>),
                      [](nyMultColor *c, double *r, double *g, double *b) {
                        *r = c->r, *g = c->g, *b = c->b;
                      }>,
      binding::Getter<"get-r", Real, &nyMultColor::r>, binding::Getter<"get-g", Real, &nyMultColor::g>,
      binding::Getter<"get-b", Real, &nyMultColor::b>, binding::Setter<"set-r", Real, &nyMultColor::r>,
      binding::Setter<"set-g", Real, &nyMultColor::g>, binding::Setter<"set-b", Real, &nyMultColor::b>>;
};
// clang-format on

// clang-format off
struct add_color_family : binding::Family<add_color_family, nyAddColor> {
  static constexpr const char *name = "add-color%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "add-color<%>";
  static constexpr bool calls_back = false;
  static constexpr bool weak_link = false;
  static constexpr bool fields_name_class = true;
  // Counted as in mult-color%: two methods, three getters, three setters. The fields are shorts,
  // and Component admits only -1000 to 1000, so the casts in "set" cannot lose anything; 40000,
  // which would not fit a usual 16-bit short, is refused before the lambda runs. The single
  // setters apply the same range, while "get" and the getters give plain integers without a range
  // test.
  static constexpr int method_count = 8;
  using methods = binding::Methods<
      binding::Method<"set", void(Component, Component, Component),
                      [](nyAddColor *c, long r, long g, long b) { c->Set((short)r, (short)g, (short)b); }>,
      binding::Method<"get", void(BoxOf<Int>, BoxOf<Int>, BoxOf<Int>),
                      [](nyAddColor *c, long *r, long *g, long *b) { *r = c->r, *g = c->g, *b = c->b; }>,
      binding::Getter<"get-r", Int, &nyAddColor::r>, binding::Getter<"get-g", Int, &nyAddColor::g>,
      binding::Getter<"get-b", Int, &nyAddColor::b>, binding::Setter<"set-r", Component, &nyAddColor::r>,
      binding::Setter<"set-g", Component, &nyAddColor::g>, binding::Setter<"set-b", Component, &nyAddColor::b>>;
};
// clang-format on

using Mult = binding::Obj<mult_color_family>;
using Add = binding::Obj<add_color_family>;

/* --------------------------------------------------------- style deltas */

template <class P>
nyStyleDelta *new_delta(long command, P parameter) {
  // P is the native type of the parameter: long for symbols and sizes, int for Bool. The table
  // names the instance that fits each case, and both end as an int. The object made is a Peer, the
  // form of the native class that the binding ties to a Scheme object, not a bare nyStyleDelta.
  // For example, 'change-size with 12 arrives as nyCHANGE_SIZE and 12.
  return new binding::Peer<nyStyleDelta>((int)command, (int)parameter);
}
// For the commands without a parameter, where 0 fills the place. With no arguments at all,
// ChangeNoArg supplies nyCHANGE_NOTHING, so an empty construction gives a delta made from
// (nyCHANGE_NOTHING, 0).
nyStyleDelta *new_plain_delta(long command) { return new binding::Peer<nyStyleDelta>((int)command, 0); }

// The counterpart of new_delta for a delta that exists already. DeltaCase instantiates it with
// Parameter::native, so the function's argument type follows the converter and a new case needs no
// function of its own.
template <class P>
nyStyleDelta *set_delta(nyStyleDelta *d, long command, P parameter) {
  // The answer of SetDelta is passed on, because the "set-delta" cases return a Delta to Scheme.
  return d->SetDelta((int)command, (int)parameter);
}
// Serves the last case of "set-delta", with 0 as the unused parameter. As ChangeNoArg is optional,
// "set-delta" without arguments applies nyCHANGE_NOTHING.
nyStyleDelta *set_plain_delta(nyStyleDelta *d, long command) { return d->SetDelta((int)command, 0); }

using ChangeNoArg = binding::Opt<Sym<change_no_arg_set>, nyCHANGE_NOTHING>;
using ChangeFam = Sym<change_fam_set>;
using ChangeStyle = Sym<change_style_set>;
using ChangeWeight = Sym<change_weight_set>;
using ChangeUnderline = Sym<change_underline_set>;
using ChangeSize = Sym<change_size_set>;
using ChangeAlign = Sym<change_align_set>;

// Declared ahead because the family's own table uses Delta, for example in "copy" and "equal?",
// before the struct is complete.
struct style_delta_family;
using Delta = binding::Obj<style_delta_family>;

/* A case of "set-delta" chosen by the set of its command. */
template <binding::Text Case, class Command, class Parameter>
using DeltaCase = binding::MethodCaseWhen<Case, Leads<Command>, Delta(Command, Parameter),
                                          set_delta<typename Parameter::native>>;

// SetDeltaForeground is overloaded on a name and a colour object. Two functions with different
// names settle which overload is meant, so that each can be a template argument, and the struct
// lets SetColour take the pair as one parameter.
struct foreground {
  static nyStyleDelta *by_name(nyStyleDelta *d, char *name) { return d->SetDeltaForeground(name); }
  static nyStyleDelta *by_colour(nyStyleDelta *d, nyColour *c) { return d->SetDeltaForeground(c); }
};
// The member names have to match those in foreground, as SetColour reaches both structs through
// P::by_name and P::by_colour.
struct background {
  static nyStyleDelta *by_name(nyStyleDelta *d, char *name) { return d->SetDeltaBackground(name); }
  static nyStyleDelta *by_colour(nyStyleDelta *d, nyColour *c) { return d->SetDeltaBackground(c); }
};

// The cases are tried in order. A string as first argument selects by_name; Leads<> asks for
// nothing, so the second case takes whatever is left and has to stay last. Thus "red" goes to
// by_name, a color% object to by_colour, and a number also falls to the second case, where the
// Colour converter turns it down.
template <binding::Text Name, class P>
using SetColour = binding::Overloaded<Name, binding::MethodCaseWhen<"color name", Leads<Str>, Delta(Str), P::by_name>,
                                      binding::MethodCaseWhen<"colour%", Leads<>, Delta(Colour), P::by_colour>>;

using D = nyStyleDelta;

// clang-format off
struct style_delta_family : binding::Family<style_delta_family, nyStyleDelta> {
  // The constructor cases below are chosen by the set that the first argument belongs to, so
  // 'change-weight leads to a WeightSym parameter and 'change-underline to a Bool. The case
  // without a change argument comes last, as it has no leading test and also covers a call with no
  // arguments. "set-delta" repeats the same commands and types, so a new command set has to be
  // added to both.
  static constexpr const char *name = "style-delta%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_STYLE_DELTA;
  static constexpr bool calls_back = false;
  static constexpr bool weak_link = false;
  // Seven operations, fourteen on and off fields or plain fields with a getter and a setter, and
  // four getters for the colour records make 7 + 28 + 4 = 39. An Overloaded entry counts once,
  // however many cases it holds. The colour records have no setters, so a script cannot put
  // another record in their place. "set-size-add" takes 0 to 255, while its getter reads a plain
  // Int. "set-delta-face" passes 70 as the family when none is given.
  static constexpr int method_count = 39;
  using constructor = binding::Constructor<
      binding::CaseWhen<"size", Leads<ChangeAlign>, ChangeAlign, Align>::make<new_delta<long>>,
      binding::CaseWhen<"size", Leads<ChangeSize>, ChangeSize, Size>::make<new_delta<long>>,
      binding::CaseWhen<"underline", Leads<ChangeUnderline>, ChangeUnderline, Bool>::make<new_delta<int>>,
      binding::CaseWhen<"weight", Leads<ChangeWeight>, ChangeWeight, WeightSym>::make<new_delta<long>>,
      binding::CaseWhen<"style", Leads<ChangeStyle>, ChangeStyle, StyleSym>::make<new_delta<long>>,
      binding::CaseWhen<"family", Leads<ChangeFam>, ChangeFam, FamilySym>::make<new_delta<long>>,
      binding::Case<"no change argument", 0, ChangeNoArg>::make<new_plain_delta>>;
  using methods = binding::Methods<
      binding::Method<"copy", void(Delta), [](D *d, D *other) { d->Copy(other); }>,
      binding::Method<"collapse", Bool(Delta), [](D *d, D *other) { return (int)d->Collapse(other); }>,
      binding::Method<"equal?", Bool(Delta), [](D *d, D *other) { return (int)d->Equal(other); }>,
      SetColour<"set-delta-foreground", foreground>,
      SetColour<"set-delta-background", background>,
      binding::Method<"set-delta-face", Delta(Str, binding::Opt<FamilySym, 70>),
                      [](D *d, char *face, long family) { return d->SetDeltaFace(face, (int)family); }>,
      binding::Overloaded<"set-delta", DeltaCase<"family", ChangeFam, FamilySym>,
                          DeltaCase<"style", ChangeStyle, StyleSym>, DeltaCase<"weight", ChangeWeight, WeightSym>,
                          DeltaCase<"underline", ChangeUnderline, Bool>, DeltaCase<"size", ChangeSize, Size>,
                          DeltaCase<"size", ChangeAlign, Align>,
                          binding::MethodCaseWhen<"no change argument", Leads<>, Delta(ChangeNoArg), set_plain_delta>>,
      binding::Getter<"get-family", FamilySym, &D::family>, binding::Setter<"set-family", FamilySym, &D::family>,
      binding::Getter<"get-face", StrOrFalse, &D::face>, binding::Setter<"set-face", KeptStrOrFalse, &D::face>,
      binding::Getter<"get-size-mult", Real, &D::size_mult>, binding::Setter<"set-size-mult", Real, &D::size_mult>,
      binding::Getter<"get-size-add", Int, &D::size_add>, binding::Setter<"set-size-add", Size, &D::size_add>,
      binding::Getter<"get-weight-on", WeightSym, &D::weight_on>, binding::Setter<"set-weight-on", WeightSym, &D::weight_on>,
      binding::Getter<"get-weight-off", WeightSym, &D::weight_off>,
      binding::Setter<"set-weight-off", WeightSym, &D::weight_off>,
      binding::Getter<"get-style-on", StyleSym, &D::style_on>, binding::Setter<"set-style-on", StyleSym, &D::style_on>,
      binding::Getter<"get-style-off", StyleSym, &D::style_off>, binding::Setter<"set-style-off", StyleSym, &D::style_off>,
      binding::Getter<"get-underlined-on", Bool, &D::underlined_on>,
      binding::Setter<"set-underlined-on", Bool, &D::underlined_on>,
      binding::Getter<"get-underlined-off", Bool, &D::underlined_off>,
      binding::Setter<"set-underlined-off", Bool, &D::underlined_off>,
      binding::Getter<"get-transparent-text-backing-on", Bool, &D::transparent_text_backing_on>,
      binding::Setter<"set-transparent-text-backing-on", Bool, &D::transparent_text_backing_on>,
      binding::Getter<"get-transparent-text-backing-off", Bool, &D::transparent_text_backing_off>,
      binding::Setter<"set-transparent-text-backing-off", Bool, &D::transparent_text_backing_off>,
      binding::Getter<"get-foreground-mult", Mult, &D::foreground_mult>,
      binding::Getter<"get-background-mult", Mult, &D::background_mult>,
      binding::Getter<"get-foreground-add", Add, &D::foreground_add>,
      binding::Getter<"get-background-add", Add, &D::background_add>,
      binding::Getter<"get-alignment-on", Align, &D::alignment_on>,
      binding::Setter<"set-alignment-on", Align, &D::alignment_on>,
      binding::Getter<"get-alignment-off", Align, &D::alignment_off>,
      binding::Setter<"set-alignment-off", Align, &D::alignment_off>>;
};
// clang-format on

/* --------------------------------------------------------------- styles */

struct style_family;
using Dc = binding::Obj<BIND_FAMILY_REF(dc, nyDC)>;
using StyleObj = binding::Obj<style_family>;
using StyleOrFalse = binding::Obj<style_family, true>;

// clang-format off
struct style_family : binding::Family<style_family, nyStyle> {
  // Unlike style-delta% and style-list%, this family lists no constructor. Scripts get their
  // styles from a style list, through operations such as "find-or-create-style", "new-named-style"
  // and "basic-style".
  static constexpr const char *name = "style%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "style<%>";
  static constexpr long maker_type = nyTYPE_STYLE;
  static constexpr bool weak_link = false;
  // One for each entry in the table, to be changed along with it. "get-delta" returns nothing: its
  // result goes into the delta that the caller hands in. "get-base-style" may answer #f, for a
  // style without a base, but "set-base-style" and "set-shift-style" both insist on a style.
  static constexpr int method_count = 24;
  using methods = binding::Methods<
      binding::WithWhere<"switch-to", void(Dc, StyleOrFalse), [](const char *where, nyStyle *s, nyDC *dc, nyStyle *prev) {
        // WithWhere hands the lambda the method's name for error messages, which check_dc needs.
        // The test comes before SwitchTo so that a context it rejects is left untouched. prev is
        // null when the script passes #f.
        binding::check_dc(dc, where);
        s->SwitchTo(dc, prev);
      }>,
      binding::Method<"set-shift-style", void(StyleObj), [](nyStyle *s, nyStyle *shift) { s->SetShiftStyle(shift); }>,
      binding::Method<"get-shift-style", StyleObj(), [](nyStyle *s) { return s->GetShiftStyle(); }>,
      binding::Method<"is-join?", Bool(), [](nyStyle *s) { return (int)s->IsJoin(); }>,
      binding::Method<"set-delta", void(Delta), [](nyStyle *s, D *d) { s->SetDelta(d); }>,
      binding::Method<"get-delta", void(Delta), [](nyStyle *s, D *d) { s->GetDelta(d); }>,
      binding::Method<"set-base-style", void(StyleObj), [](nyStyle *s, nyStyle *base) { s->SetBaseStyle(base); }>,
      binding::Method<"get-base-style", StyleOrFalse(), [](nyStyle *s) { return s->GetBaseStyle(); }>,
      binding::Method<"get-text-width", binding::Real(Dc), [](nyStyle *s, nyDC *dc) { return (double)s->GetTextWidth(dc); }>,
      binding::Method<"get-text-space", binding::Real(Dc), [](nyStyle *s, nyDC *dc) { return (double)s->GetTextSpace(dc); }>,
      binding::Method<"get-text-descent", binding::Real(Dc), [](nyStyle *s, nyDC *dc) {
        return (double)s->GetTextDescent(dc);
      }>,
      binding::Method<"get-text-height", binding::Real(Dc), [](nyStyle *s, nyDC *dc) {
        return (double)s->GetTextHeight(dc);
      }>,
      binding::Method<"get-transparent-text-backing", Bool(),
                      [](nyStyle *s) { return (int)s->GetTransparentTextBacking(); }>,
      binding::Method<"get-alignment", Align(), [](nyStyle *s) { return (long)s->GetAlignment(); }>,
      binding::Method<"get-background", Colour(), [](nyStyle *s) { return s->GetBackground(); }>,
      binding::Method<"get-foreground", Colour(), [](nyStyle *s) { return s->GetForeground(); }>,
      binding::Method<"get-font", Font(), [](nyStyle *s) { return s->GetFont(); }>,
      binding::Method<"get-underlined", Bool(), [](nyStyle *s) { return (int)s->GetUnderlined(); }>,
      binding::Method<"get-style", StyleSym(), [](nyStyle *s) { return (long)s->GetStyle(); }>,
      binding::Method<"get-weight", WeightSym(), [](nyStyle *s) { return (long)s->GetWeight(); }>,
      binding::Method<"get-size", Int(), [](nyStyle *s) { return (long)s->GetSize(); }>,
      binding::Method<"get-face", StrOrFalse(), [](nyStyle *s) { return s->GetFace(); }>,
      binding::Method<"get-family", FamilySym(), [](nyStyle *s) { return (long)s->GetFamily(); }>,
      binding::Method<"get-name", StrOrFalse(), [](nyStyle *s) { return s->GetName(); }>>;
};
// clang-format on

/* ---------------------------------------------------------- style lists */

/* An observer's data: (procedure . key), the key the uninterned symbol
   handed to Scheme. */
struct NotifyWork {
  // The body run by bind_run_override is a lambda without captures that gets a single void
  // pointer, so what it needs travels in this record.
  Scheme_Object *proc;
  // The one argument of the call. Its address serves as the argument array, which works because
  // the count passed with it is 1.
  Scheme_Object *arg;
};

/* Applies the observer's procedure to the style (#f for the end of a
   batch). Unguarded: an escape passes to whatever changed the style. */
void notify_style_change(nyStyle *s, void *data) {
  // The procedure is the car of the pair that notify_on_change registered; the key in the cdr
  // plays no part here. A null style marks the end of a batch and must not reach wrap, so it is
  // turned into #f first.
  NotifyWork work = {SCHEME_CAR((Scheme_Object *)data), s ? style_family::wrap(s) : scheme_false};
  auto body = [](void *d) {
    NotifyWork *w = (NotifyWork *)d;
    // The multi form lets the procedure return any number of values, since the result is dropped.
    scheme_apply_multi(w->proc, 1, &w->arg);
  };
  // work lives on this stack frame, which is enough because the body runs and ends within this
  // call.
  bind_run_override(body, &work, false);
}

// Returns the key that "forget-notification" later takes. A script that drops the key has no other
// way, through these methods, to remove its observer.
Scheme_Object *notify_on_change(nyStyleList *l, Scheme_Object *proc) {
  Scheme_Object *a[1] = {proc};
  // The procedure has to accept one argument, the style or #f. This raises an error before
  // anything is registered, so a bad procedure leaves the list as it was. The 0 is its position in
  // a, the argument array the check expects.
  scheme_check_procedure_arity("notify-on-change in style-list%", 1, 0, 1, a);
  // An uninterned symbol equals no other symbol, even one with the same name. Registering the same
  // procedure twice thus gives two keys, and each removes its own registration only.
  Scheme_Object *key = scheme_make_uninterned_symbol("notify-change-key");
  l->NotifyOnChange(notify_style_change, scheme_make_pair(proc, key), false);
  return key;
}

// The parameter is Any in the table, so whatever the script passes gets this far; a value that
// matches no observer, such as a key already used, ends the loop with no effect and no error.
void forget_notification(nyStyleList *l, Scheme_Object *key) {
  for (int i = 0; i < l->ObserverCount(); i++) {
    nyStyleObserver *o = l->Observer(i);
    // The order of the tests matters. Observers can be registered with other callbacks, and their
    // data need not be a Scheme pair; only a match on notify_style_change shows that SCHEME_CDR
    // may be applied. The keys are compared by identity.
    if (o->callback == notify_style_change && o->data && SCHEME_CDR((Scheme_Object *)o->data) == key) {
      l->ForgetNotification(o);
      // Leaves at once: the key belongs to one observer, and removing it changes the list that i
      // and ObserverCount walk through.
      return;
    }
  }
}

// Changes only the outbound conversion of Int. A negative index means that the style was not found
// and becomes #f, while 0 is a real index: -1 gives #f, 0 gives 0.
struct IndexOrFalse : Int {
  static Scheme_Object *out(native n) { return n < 0 ? scheme_false : scheme_make_integer(n); }
};

// Makes a separate list of its own for each new style-list%; the shared list comes from
// singleton() below instead.
nyStyleList *new_style_list() { return new binding::Peer<nyStyleList>(); }

// clang-format off
struct style_list_family : binding::Family<style_list_family, nyStyleList> {
  static constexpr const char *name = "style-list%";
  static constexpr const char *super = "object%";
  static constexpr const char *singleton_name = "the-style-list";
  // The object behind "the-style-list". It is whatever nyTheStyleList answers, so native code that
  // calls the same function and scripts that use the name work on one list.
  static nyObject *singleton() { return nyTheStyleList(); }
  static constexpr long maker_type = nyTYPE_STYLE_LIST;
  static constexpr bool weak_link = false;
  // The table has twelve entries, and the count follows it by hand. Lookups that can fail,
  // "index-to-style" and "find-named-style", answer #f for a null style, while the creating
  // operations answer a style. The two "find-or-create" operations accept #f as the base and pass
  // it on as null. "index-to-style" refuses negative numbers, so the #f of "style-to-index" has to
  // be handled by the script and cannot be fed back.
  static constexpr int method_count = 12;
  using constructor = binding::Constructor<binding::Case<"">::make<new_style_list>>;
  using methods = binding::Methods<
      binding::Method<"forget-notification", void(Any), forget_notification>,
      binding::Method<"notify-on-change", Any(Any), notify_on_change>,
      binding::Method<"style-to-index", IndexOrFalse(StyleObj),
                      [](nyStyleList *l, nyStyle *s) { return (long)l->StyleToIndex(s); }>,
      binding::Method<"index-to-style", StyleOrFalse(NonNegInt),
                      [](nyStyleList *l, long i) { return l->IndexToStyle((int)i); }>,
      binding::Method<"convert", StyleObj(StyleObj), [](nyStyleList *l, nyStyle *s) { return l->Convert(s); }>,
      binding::Method<"replace-named-style", StyleObj(Str, StyleObj),
                      [](nyStyleList *l, char *n, nyStyle *s) { return l->ReplaceNamedStyle(n, s); }>,
      binding::Method<"new-named-style", StyleObj(Str, StyleObj),
                      [](nyStyleList *l, char *n, nyStyle *s) { return l->NewNamedStyle(n, s); }>,
      binding::Method<"find-named-style", StyleOrFalse(Str),
                      [](nyStyleList *l, char *n) { return l->FindNamedStyle(n); }>,
      binding::Method<"find-or-create-join-style", StyleObj(StyleOrFalse, StyleObj),
                      [](nyStyleList *l, nyStyle *b, nyStyle *s) { return l->FindOrCreateJoinStyle(b, s); }>,
      binding::Method<"find-or-create-style", StyleObj(StyleOrFalse, Delta),
                      [](nyStyleList *l, nyStyle *b, D *d) { return l->FindOrCreateStyle(b, d); }>,
      binding::Method<"number", Int(), [](nyStyleList *l) { return (long)l->Number(); }>,
      binding::Method<"basic-style", StyleObj(), [](nyStyleList *l) { return l->BasicStyle(); }>>;
};
// clang-format on

}  // namespace

// These come after the unnamed namespace closes, when each family is complete. The first argument
// is the short name by which BIND_FAMILY_REF refers to a family, as with color or font above, and
// the second is the struct that describes it.
BIND_FAMILY_FUNCTIONS(mult_color, mult_color_family)
BIND_FAMILY_FUNCTIONS(add_color, add_color_family)
BIND_FAMILY_FUNCTIONS(style_delta, style_delta_family)
BIND_FAMILY_FUNCTIONS(style, style_family)
BIND_FAMILY_FUNCTIONS(style_list, style_list_family)
