/* choice%, list-box% and radio-box%: the controls that hold a list of
   entries and a selection. A method given an entry index acts only on an
   index within the entries; otherwise it does nothing and answers #f or
   void. A list box's entries each carry one Scheme value, kept alive by
   the list box's collected array of entry data. */
#include "bindings/bitmap_label.h"
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/windows/list_controls.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/radio_box.h"

/* No symbols: only the empty list. */
static const BindSymbol choice_style_symbols[1] = {{"", 0}};
static Scheme_Object *choice_style_cells[1];
// Both arrays hold one element only because C++ has no empty arrays; the 0 keeps the placeholder
// from counting as a symbol.
BindSymbolSet choice_style_set = {"choiceStyle symbol list", true, 0, choice_style_symbols, choice_style_cells};
// The false makes this a single symbol and not a list as in the two sets below, so a list box has
// exactly one kind. The constructor's default of 0 is single.
BIND_SYMBOL_SET(list_box_kind, "kind symbol", false, {"single", 0}, {"multiple", 1}, {"extended", 2})
BIND_SYMBOL_SET(list_box_style, "style symbol list", true, {"always-vscroll", 8}, {"hscroll", 2})
BIND_SYMBOL_SET(radiobox_style, "radioboxStyle symbol list", true, {"vertical", 2}, {"horizontal", 1})

namespace {

using binding::Any;
using binding::Bool;
using binding::given_size;
using binding::Int;
using binding::Method;
using binding::MethodCase;
using binding::MethodCaseWhen;
using binding::Obj;
using binding::Opt;
using binding::Str;
using binding::StrOrFalse;
using binding::Text;
using Position = Opt<Int, -1>;
using PanelRef = BIND_FAMILY_REF(panel, nyPanel);

// A counted array in the form the native constructors take, with E choosing the element: strings
// for E = Str, bitmaps for a bitmap label type.
template <class E>
struct Entries {
  int count;
  // Null when count is 0, so it may be read only below count.
  typename E::native *items;
};

/* A proper list converted element by element into a collected array that
   lives for the call (none for the empty list); the elements' errors name
   Where when given, else the argument's where text. */
template <class E, Text Where = "">
struct EntryList {
  using native = Entries<E>;
  // Checks the list's shape first, then allocates, then converts each element. The list ("a" "b")
  // gives count 2 with "a" in items[0] and "b" in items[1]. If an element has the wrong type its
  // conversion raises, and the partly filled array is left to the collector.
  static native in(Scheme_Object *v, const char *where) {
    // A fixed Where replaces the caller's text for the list's own error as well as for those of
    // its elements.
    if (!Where.empty()) where = Where.s;
    int n = scheme_proper_list_length(v);
    // A negative length means the value is not a proper list: an improper or circular list, or no
    // list at all. Raising here keeps the size below from being computed from a negative number.
    if (n < 0) bind_raise_type(where, "proper-list", v);
    // scheme_malloc returns memory that the collector scans, so converted elements stay alive
    // while the array is reachable.
    native e = {n, n ? (typename E::native *)scheme_malloc(sizeof(typename E::native) * n) : nullptr};
    for (int i = 0; i < n; i++, v = SCHEME_CDR(v)) e.items[i] = E::in(SCHEME_CAR(v), where);
    return e;
  }
  // Tests the shape only. A proper list with a wrong element passes here and is rejected later by
  // in.
  static bool is(Scheme_Object *v) { return scheme_proper_list_length(v) >= 0; }
};

/* Absent: no entries. */
template <class E, Text Where = "">
struct OptEntryList : EntryList<E, Where> {
  static constexpr bool optional = true;
  // The same result as passing an empty list, so makers need no separate case for a missing
  // argument.
  static Entries<E> absent() { return {0, nullptr}; }
};

using Strings = Entries<Str>;

// Takes a long so that the test comes before any cast to int. With count 3, indices 0 to 2 pass
// and -1 and 3 fail. Where long has 64 bits, 4294967296 fails too, although a cast first would
// commonly have turned it into 0.
bool in_range(long index, int count) { return index >= 0 && index < count; }

/* ---------------------------------------------------------------- choice% */

struct choice_family;
using nyChoicePeer = binding::ControlPeer<choice_family, nyChoice>;

// The initial strings reach the native constructor as a count and an array; when the Scheme call
// leaves them out, these are 0 and null.
nyChoice *new_choice(nyPanel *parent, Scheme_Object *proc, char *label, long x, long y, long w, long h,
                     Strings choices, long style, char *name) {
  return new nyChoicePeer(parent, proc, label, (int)x, (int)y, given_size(w), given_size(h), choices.count,
                          choices.items, style, name ? name : "checkBox");
}

// clang-format off
struct choice_family : binding::Family<choice_family, nyChoice> {
  static constexpr const char *name = "choice%";
  static constexpr const char *super = "item%";
  // Nine rows written out here plus the six of BIND_WINDOW_SITE_ROWS.
  static constexpr int method_count = 15;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Obj<PanelRef>, binding::Callback, StrOrFalse, Position, Position, Position, Position,
                    OptEntryList<Str>, Opt<binding::Sym<choice_style_set>, 0>, Opt<Str, nullptr>>::make<new_choice>>;
  using methods = binding::Methods<
      Method<"get-string", StrOrFalse(Int),
             [](nyChoice *c, long i) { return in_range(i, c->Number()) ? c->GetString((int)i) : nullptr; }>,
      Method<"set-string-selection", Bool(Str), [](nyChoice *c, char *s) { return c->SetStringSelection(s); }>,
      Method<"set-selection", void(Int),
             [](nyChoice *c, long i) {
               if (in_range(i, c->Number())) c->SetSelection((int)i);
             }>,
      Method<"get-string-selection", StrOrFalse(), [](nyChoice *c) { return c->GetStringSelection(); }>,
      Method<"get-selection", Int(), [](nyChoice *c) { return (long)c->GetSelection(); }>,
      Method<"find-string", Int(Str), [](nyChoice *c, char *s) { return (long)c->FindString(s); }>,
      Method<"number", Int(), [](nyChoice *c) { return c->string_count; }>,
      Method<"clear", void(), [](nyChoice *c) { c->Clear(); }>,
      Method<"append", void(Str), [](nyChoice *c, char *s) { c->Append(s); }>, BIND_WINDOW_SITE_ROWS(nyChoice)>;
};
// clang-format on

/* -------------------------------------------------------------- list-box% */

struct list_box_family;
using nyListBoxPeer = binding::ControlPeer<list_box_family, nyListBox>;

// The kind is an argument of its own, ahead of the position, and is not part of the style, which
// comes after the strings.
nyListBox *new_list_box(nyPanel *parent, Scheme_Object *proc, char *label, long kind, long x, long y, long w, long h,
                        Strings choices, long style, char *name) {
  return new nyListBoxPeer(parent, proc, label, (int)kind, (int)x, (int)y, given_size(w), given_size(h),
                           choices.count, choices.items, style, name ? name : "button");
}

// Turns the native array of selected indices into a Scheme list in the same order.
Scheme_Object *selections(nyListBox *l) {
  int *indices = nullptr;
  int n = l->GetSelections(&indices);
  Scheme_Object *list = scheme_null;
  while (n-- > 0) list = scheme_make_pair(scheme_make_integer(indices[n]), list);
  return list;
}

/* The body of a row over one entry, run only for an index in range. */
template <auto Fn>
constexpr auto at_entry = [](nyListBox *l, long i, auto... a) {
  using R = decltype(Fn(l, (int)i, a...));
  // The two branches are split at compile time because a void row has no value to return, and R{}
  // below would not fit it.
  if constexpr (std::is_void_v<R>) {
    if (in_range(i, l->Number())) Fn(l, (int)i, a...);
  } else {
    // Out of range, the answer is the empty value of the row's return type: null for get-string,
    // which becomes #f, and zero, thus false, for selected?. The index is still a long when tested
    // and is cast only afterwards.
    return in_range(i, l->Number()) ? Fn(l, (int)i, a...) : R{};
  }
};

// clang-format off
struct list_box_family : binding::Family<list_box_family, nyListBox> {
  static constexpr const char *name = "list-box%";
  static constexpr const char *super = "item%";
  static constexpr long maker_type = nyTYPE_LIST_BOX;
  // Twenty rows here, append counting once for its two cases, plus the six window site rows. The
  // case of append with data is listed first and needs both a string and a value; the other takes
  // the string alone.
  static constexpr int method_count = 26;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Obj<PanelRef>, binding::Callback, StrOrFalse, Opt<binding::Sym<list_box_kind_set>, 0>,
                    Position, Position, Position, Position, OptEntryList<Str>,
                    Opt<binding::Sym<list_box_style_set>, 0>, Opt<Str, nullptr>>::make<new_list_box>>;
  using methods = binding::Methods<
      Method<"set-string", void(Int, Str),
             at_entry<[](nyListBox *l, int i, char *s) { l->SetString(i, s); }>>,
      Method<"get-string", StrOrFalse(Int), at_entry<[](nyListBox *l, int i) { return l->GetString(i); }>>,
      Method<"set-string-selection", Bool(Str), [](nyListBox *l, char *s) { return l->SetStringSelection(s); }>,
      Method<"set-first-visible-item", void(Int), at_entry<[](nyListBox *l, int i) { l->SetFirstItem(i); }>>,
      Method<"set", void(EntryList<Str, "set in list%">),
             [](nyListBox *l, Strings s) { l->Set(s.count, s.items); }>,
      Method<"get-selections", Any(), selections>,
      Method<"get-first-item", Int(), [](nyListBox *l) { return (long)l->GetFirstItem(); }>,
      Method<"number-of-visible-items", Int(), [](nyListBox *l) { return (long)l->NumberOfVisibleItems(); }>,
      Method<"number", Int(), [](nyListBox *l) { return (long)l->Number(); }>,
      Method<"get-selection", Int(), [](nyListBox *l) { return (long)l->GetSelection(); }>,
      Method<"find-string", Int(Str), [](nyListBox *l, char *s) { return (long)l->FindString(s); }>,
      Method<"set-data", void(Int, Any),
             at_entry<[](nyListBox *l, int i, Scheme_Object *v) { l->SetClientData(i, v); }>>,
      Method<"get-data", Any(Int), [](nyListBox *l, long i) {
        // Written out without at_entry because a null has to be caught in a second case as well:
        // an index in range whose native data is null.
        Scheme_Object *v = in_range(i, l->Number()) ? (Scheme_Object *)l->GetClientData((int)i) : nullptr;
        // Both nulls become #f, so a caller cannot tell them from an entry whose stored value is
        // #f itself.
        return v ? v : scheme_false;
      }>,
      Method<"get-string-selection", StrOrFalse(), [](nyListBox *l) { return l->GetStringSelection(); }>,
      Method<"selected?", Bool(Int), at_entry<[](nyListBox *l, int i) { return l->Selected(i); }>>,
      Method<"set-selection", void(Int), at_entry<[](nyListBox *l, int i) { l->SetSelection(i, 1, 1); }>>,
      Method<"select", void(Int, Opt<Bool, 1>),
             at_entry<[](nyListBox *l, int i, int on) { l->SetSelection(i, on, 0); }>>,
      Method<"delete", void(Int), at_entry<[](nyListBox *l, int i) { l->Delete(i); }>>,
      Method<"clear", void(), [](nyListBox *l) { l->Clear(); }>,
      binding::Overloaded<
          "append",
          MethodCaseWhen<"with data", binding::Leads<Str, Any>, void(Str, Any),
                         [](nyListBox *l, char *s, Scheme_Object *v) { l->Append(s, v); }>,
          MethodCase<"without data", 0, void(Str), [](nyListBox *l, char *s) { l->Append(s); }>>,
      BIND_WINDOW_SITE_ROWS(nyListBox)>;
};
// clang-format on

/* ------------------------------------------------------------- radio-box% */

struct radio_box_family;
using nyRadioBoxPeer = binding::ControlPeer<radio_box_family, nyRadioBox>;
using RadioBitmap = binding::BitmapLabel<"initialization in radio-box%">;

// One body serves both constructor cases: the element type of choices.items, bitmap or string,
// selects the native constructor. Without the optional arguments, major is 0 and the style is 2,
// which is vertical.
template <class E>
nyRadioBox *new_radio_box(nyPanel *parent, Scheme_Object *proc, char *label, long x, long y, long w, long h,
                          Entries<E> choices, long major, long style, char *name) {
  return new nyRadioBoxPeer(parent, proc, label, (int)x, (int)y, given_size(w), given_size(h), choices.count,
                            choices.items, (int)major, style, name ? name : "radioBox");
}

/* The bitmap list case: at least eight arguments, a panel, a callback, a
   label, four reals and a list that is empty or starts with a bitmap. */
struct BitmapListLeads {
  // Leads covers only the first seven arguments, so the count is tested separately before the
  // eighth is read. When this fails, the string list case takes the call, and there the position,
  // size and list are optional.
  static bool pass(int argc, Scheme_Object **argv) {
    if (!binding::Leads<Obj<PanelRef>, binding::Callback, StrOrFalse, binding::Real, binding::Real, binding::Real,
                        binding::Real>::pass(argc, argv) ||
        argc < 8)
      return false;
    // Panel, callback and label are arguments 0 to 2 and the four reals 3 to 6, which puts the
    // list at 7.
    Scheme_Object *list = argv[7];
    // Only the first element decides. A bitmap followed by a string still selects the bitmap case,
    // and EntryList then raises on the second element. An empty list comes here too, giving a
    // radio box with no entries.
    return SCHEME_NULLP(list) || (SCHEME_PAIRP(list) && RadioBitmap::is(SCHEME_CAR(list)));
  }
};

// clang-format off
struct radio_box_family : binding::Family<radio_box_family, nyRadioBox> {
  static constexpr const char *name = "radio-box%";
  static constexpr const char *super = "item%";
  // Nine rows here, with the two forms of enable counted as one, plus the six window site rows.
  static constexpr int method_count = 15;
  using constructor = binding::Constructor<
      binding::CaseWhen<"bitmap list", BitmapListLeads, Obj<PanelRef>, binding::Callback, StrOrFalse, Int, Int, Int,
                        Int, EntryList<RadioBitmap, "initialization in radio-box%">, Opt<Int, 0>,
                        Opt<binding::Sym<radiobox_style_set>, 2>,
                        Opt<Str, nullptr>>::make<new_radio_box<RadioBitmap>>,
      binding::Case<"string list", 0, Obj<PanelRef>, binding::Callback, StrOrFalse, Position, Position, Position,
                    Position, OptEntryList<Str, "initialization in radio-box%">, Opt<Int, 0>,
                    Opt<binding::Sym<radiobox_style_set>, 2>, Opt<Str, nullptr>>::make<new_radio_box<Str>>>;
  using methods = binding::Methods<
      Method<"button-focus", Int(Int), [](nyRadioBox *r, long i) { return (long)r->SetButtonFocus((int)i); }>,
      binding::Overloaded<
          "enable",
          MethodCaseWhen<"single-button", binding::Leads<binding::Real>, void(Int, Bool),
                         [](nyRadioBox *r, long i, int on) {
                           // A real as first argument selects this form: (enable 2 #f) disables
                           // only button 2, while (enable #f) falls to the form below and disables
                           // the whole box.
                           if (in_range(i, r->Number())) r->EnableButton((int)i, on);
                         }>,
          MethodCase<"all-buttons", 0, void(Bool), [](nyRadioBox *r, int on) { r->Enable(on); }>>,
      Method<"get-string", StrOrFalse(Int),
             [](nyRadioBox *r, long i) { return in_range(i, r->Number()) ? r->GetString((int)i) : nullptr; }>,
      Method<"set-selection", void(Int),
             [](nyRadioBox *r, long i) {
               if (in_range(i, r->Number())) r->SetSelection((int)i);
             }>,
      Method<"set-string-selection", void(Str), [](nyRadioBox *r, char *s) { r->SetStringSelection(s); }>,
      Method<"number", Int(), [](nyRadioBox *r) { return (long)r->Number(); }>,
      Method<"get-string-selection", StrOrFalse(), [](nyRadioBox *r) { return r->GetStringSelection(); }>,
      Method<"get-selection", Int(), [](nyRadioBox *r) { return (long)r->GetSelection(); }>,
      Method<"find-string", Int(Str), [](nyRadioBox *r, char *s) { return (long)r->FindString(s); }>,
      BIND_WINDOW_SITE_ROWS(nyRadioBox)>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(choice, choice_family)
BIND_FAMILY_FUNCTIONS(list_box, list_box_family)
BIND_FAMILY_FUNCTIONS(radio_box, radio_box_family)
