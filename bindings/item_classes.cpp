/* item%, the base of every control, button%, check-box% and message%
   with string or bitmap labels, gauge% and slider%. A control given a
   procedure keeps it in its peer and runs it with a control-event% when
   the native control calls back. */
#include "bindings/classes.h"
#include "bindings/bitmap_label.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/windows/item.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/simple_controls.h"
#include "toolkit/windows/slider.h"

// Describes each control to the binding templates as a family struct: a class name, a superclass
// name, constructor cases and a table of method rows. A constructor case lists the Scheme
// arguments in order with their defaults and passes the converted values to a maker function,
// which allocates the peer around the native control. Method rows then act on that native object
// through small lambdas. A peer type is parameterised by its family and the family names the maker
// of that peer, so declaration order matters throughout. The gauge alone adds state of its own,
// kept in a native subclass.
BIND_SYMBOL_SET(button_style, "buttonStyle symbol list", true, {"border", 1})
/* No symbols: only the empty list. */
static const BindSymbol checkbox_style_symbols[1] = {{"", 0}};
// One element although there are no symbols, because a standard C++ array cannot have length zero.
static Scheme_Object *checkbox_style_cells[1];
BindSymbolSet checkbox_style_set = {"checkboxStyle symbol list", true, 0, checkbox_style_symbols, checkbox_style_cells};
static Scheme_Object *message_style_cells[1];
// Shares the check box's empty symbol table but has cells of its own.
BindSymbolSet message_style_set = {"messageStyle symbol list", true, 0, checkbox_style_symbols, message_style_cells};
// The constructor defaults further down are these numbers: a gauge or slider made without a style
// gets 1, which is horizontal.
BIND_SYMBOL_SET(gauge_style, "gaugeStyle symbol list", true, {"vertical", 2}, {"horizontal", 1})
BIND_SYMBOL_SET(slider_style, "sliderStyle symbol list", true, {"vertical", 2}, {"horizontal", 1}, {"plain", 4})

/* The gauge made by gauge% keeps its range and value, which the native
   gauge cannot report: a range is accepted when positive, a value when
   within [0, range]. */
class nyRangeGauge : public nyGauge {
 public:
  nyRangeGauge(nyWindow *parent, const char *label, int a_range, int x, int y, int width, int height, long style,
               const char *name)
      : nyGauge(parent, label, a_range, x, y, width, height, style, name), range(a_range), value(0) {}
  // Stores the new range before the native call, then pulls the value down if it no longer fits.
  // With range 100 and value 80, SetRange(50) leaves range 50 and value 50, while SetRange(0)
  // changes nothing.
  virtual void SetRange(int r) {
    if (r <= 0) return;
    range = r;
    nyGauge::SetRange(r);
    if (value > r) {
      value = r;
      nyGauge::SetValue(r);
    }
  }
  // Ignores a value outside the range instead of clamping it: with range 50, both 0 and 50 are
  // taken, while -1 and 51 leave the old value in place.
  virtual void SetValue(int v) {
    if (v < 0 || v > range) return;
    value = v;
    nyGauge::SetValue(v);
  }
  // The get-range and get-value rows read these two fields directly, so a change has to go through
  // SetRange or SetValue to keep them in step with the native gauge.
  long range;
  long value;
};

namespace {

using binding::Bool;
using binding::given_size;
using binding::Int;
using binding::Method;
using binding::Obj;
using binding::Opt;
using binding::Str;
using Position = Opt<Int, -1>;
using PanelRef = BIND_FAMILY_REF(panel, nyPanel);
using ControlEventRef = BIND_FAMILY_REF(control_event, nyCommandEvent);

// clang-format off
struct item_family : binding::Family<item_family, nyItem> {
  static constexpr const char *name = "item%";
  static constexpr const char *super = "window%";
  static constexpr long maker_type = nyTYPE_ITEM;
  // Equals the number of rows in the table below, so adding or removing a row means changing it
  // too.
  static constexpr int method_count = 3;
  using methods = binding::Methods<
      Method<"set-label", void(Str), [](nyItem *i, char *l) { i->SetLabel(l); }>,
      Method<"get-label", binding::StrOrFalse(), [](nyItem *i) { return i->GetLabel(); }>,
      Method<"command", void(Obj<ControlEventRef>), [](nyItem *i, nyCommandEvent *e) { i->Command(e); }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(item, item_family)

namespace {

/* The constructor of a labelled control: (parent, callback, label, x, y,
   width, height, style, name), the label a bitmap (chosen when the first
   three arguments are a panel, a callback and a bitmap) or a string. */
template <class Peer, class Style, const char *DefaultName>
struct Labelled {
  // Label is nyBitmap * or char *, and its type selects the matching constructor of the peer. The
  // Scheme procedure goes along for the peer to keep.
  template <class Label>
  static typename Peer::native_type *make(nyPanel *parent, Scheme_Object *proc, Label label, long x, long y, long w,
                                          long h, long style, char *name) {
    // An absent position arrives as -1. x and y are passed on as they are, while w and h go
    // through given_size first. An absent name arrives as null and is replaced by the control's
    // default.
    return new Peer(parent, proc, label, (int)x, (int)y, given_size(w), given_size(h), style,
                    name ? name : DefaultName);
  }
  // The argument list common to the bitmap and string cases, so that the two differ only in the
  // label type and in how many leading arguments decide the choice.
  template <binding::Text CaseName, int Lead, class Label>
  using Case = binding::Case<CaseName, Lead, Obj<PanelRef>, binding::Callback, Label, Position, Position, Position,
                             Position, Opt<Style, 0>, Opt<Str, nullptr>>;
};

/* The two label cases of a constructor, over the general text's class. */
template <class Maker, binding::Text General, auto MakeBitmap, auto MakeString>
using LabelCases = binding::Constructor<
    typename Maker::template Case<"bitmap label", 3, binding::BitmapLabel<General>>::template make<MakeBitmap>,
    typename Maker::template Case<"string label", 0, Str>::template make<MakeString>>;

/* set-label of a control with a bitmap or a string label. */
template <class Native, binding::Text General>
using SetLabel = binding::Overloaded<
    "set-label",
    binding::MethodCase<"bitmap label", 1, void(binding::BitmapLabel<General>),
                        [](Native *n, nyBitmap *b) { n->SetLabel(b); }>,
    binding::MethodCase<"string label", 0, void(Str), [](Native *n, char *l) { n->SetLabel((const char *)l); }>>;

// Declared ahead because the peer types take the family as a template argument before the family
// can be defined; the family in turn names the makers that build those peers.
struct button_family;
struct check_box_family;

// Inherits the constructors of ControlPeer, so both label forms remain available, and publishes
// the native class as native_type, which Labelled::make uses as its return type.
template <class F, class Native>
struct LabelledPeer : binding::ControlPeer<F, Native> {
  using native_type = Native;
  using binding::ControlPeer<F, Native>::ControlPeer;
};

// Named arrays and not literals in place, since C++ does not accept a string literal as a template
// argument for a const char * parameter.
constexpr char button_name[] = "button";
constexpr char check_box_name[] = "checkBox";
using ButtonMaker = Labelled<LabelledPeer<button_family, nyButton>, binding::Sym<button_style_set>, button_name>;
using CheckBoxMaker =
    Labelled<LabelledPeer<check_box_family, nyCheckBox>, binding::Sym<checkbox_style_set>, check_box_name>;

// Declared before the family, whose constructor cases name the nyBitmap * and char * instances;
// the body follows once the family is complete.
template <class Label>
nyButton *new_button(nyPanel *p, Scheme_Object *c, Label l, long x, long y, long w, long h, long s, char *n);
template <class Label>
nyCheckBox *new_check_box(nyPanel *p, Scheme_Object *c, Label l, long x, long y, long w, long h, long s, char *n);

// clang-format off
struct button_family : binding::Family<button_family, nyButton> {
  static constexpr const char *name = "button%";
  static constexpr const char *super = "item%";
  static constexpr long maker_type = nyTYPE_BUTTON;
  // One set-label row, counted once although it has two cases, plus the six rows of
  // BIND_WINDOW_SITE_ROWS. The other tables add the same six: check-box% has 3 + 6 = 9 and gauge%
  // 4 + 6 = 10.
  static constexpr int method_count = 7;
  using constructor =
      LabelCases<ButtonMaker, "initialization in button%", new_button<nyBitmap *>, new_button<char *>>;
  using methods = binding::Methods<SetLabel<nyButton, "set-label in button%">, BIND_WINDOW_SITE_ROWS(nyButton)>;
};
// clang-format on

// clang-format off
struct check_box_family : binding::Family<check_box_family, nyCheckBox> {
  static constexpr const char *name = "check-box%";
  static constexpr const char *super = "item%";
  static constexpr int method_count = 9;
  using constructor =
      LabelCases<CheckBoxMaker, "initialization in check-box%", new_check_box<nyBitmap *>, new_check_box<char *>>;
  using methods = binding::Methods<
      SetLabel<nyCheckBox, "set-label in check-box%">,
      Method<"set-value", void(Bool), [](nyCheckBox *c, int on) { c->SetValue(on); }>,
      Method<"get-value", Bool(), [](nyCheckBox *c) { return c->GetValue(); }>, BIND_WINDOW_SITE_ROWS(nyCheckBox)>;
};
// clang-format on

template <class Label>
nyButton *new_button(nyPanel *p, Scheme_Object *c, Label l, long x, long y, long w, long h, long s, char *n) {
  return ButtonMaker::make(p, c, l, x, y, w, h, s, n);
}
template <class Label>
nyCheckBox *new_check_box(nyPanel *p, Scheme_Object *c, Label l, long x, long y, long w, long h, long s, char *n) {
  return CheckBoxMaker::make(p, c, l, x, y, w, h, s, n);
}

struct message_family;
using nyMessagePeer = binding::WindowPeer<message_family, nyMessage>;

// A message takes no procedure and no size, hence the WindowPeer in place of a ControlPeer and the
// shorter argument list.
template <class Label>
nyMessage *new_message(nyPanel *parent, Label label, long x, long y, long style, char *name) {
  return new nyMessagePeer(parent, label, (int)x, (int)y, style, name ? name : "message");
}

// With no callback between panel and label, two leading arguments are enough to recognise a
// bitmap, where the button and check box need three.
template <binding::Text CaseName, int Lead, class Label>
using MessageCase = binding::Case<CaseName, Lead, Obj<PanelRef>, Label, Position, Position,
                                  Opt<binding::Sym<message_style_set>, 0>, Opt<Str, nullptr>>;

// clang-format off
struct message_family : binding::Family<message_family, nyMessage> {
  static constexpr const char *name = "message%";
  static constexpr const char *super = "item%";
  static constexpr int method_count = 7;
  using constructor = binding::Constructor<
      MessageCase<"bitmap label", 2, binding::BitmapLabel<"initialization in message%">>::make<new_message<nyBitmap *>>,
      MessageCase<"string label", 0, Str>::make<new_message<char *>>>;
  using methods = binding::Methods<SetLabel<nyMessage, "set-label in message%">, BIND_WINDOW_SITE_ROWS(nyMessage)>;
};
// clang-format on

struct gauge_family;
using nyGaugePeer = binding::WindowPeer<gauge_family, nyRangeGauge>;

// Like a message, a gauge has no procedure, so its peer is a WindowPeer. The peer is built over
// nyRangeGauge, not nyGauge, so that the range and value rows find the fields they read.
nyRangeGauge *new_gauge(nyPanel *parent, char *label, long range, long x, long y, long w, long h, long style,
                        char *name) {
  return new nyGaugePeer(parent, label, (int)range, (int)x, (int)y, given_size(w), given_size(h), style,
                         name ? name : "gauge");
}

// clang-format off
struct gauge_family : binding::Family<gauge_family, nyRangeGauge> {
  static constexpr const char *name = "gauge%";
  static constexpr const char *super = "item%";
  static constexpr int method_count = 10;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Obj<PanelRef>, binding::StrOrFalse, Int, Position, Position, Position, Position,
                    Opt<binding::Sym<gauge_style_set>, 1>, Opt<Str, nullptr>>::make<new_gauge>>;
  using methods = binding::Methods<
      Method<"get-value", Int(), [](nyRangeGauge *g) { return g->value; }>,
      Method<"set-value", void(Int), [](nyRangeGauge *g, long v) { g->SetValue((int)v); }>,
      Method<"get-range", Int(), [](nyRangeGauge *g) { return g->range; }>,
      Method<"set-range", void(Int), [](nyRangeGauge *g, long r) { g->SetRange((int)r); }>,
      BIND_WINDOW_SITE_ROWS(nyRangeGauge)>;
};
// clang-format on

struct slider_family;
using nySliderPeer = binding::ControlPeer<slider_family, nySlider>;

// Takes the width before the position, unlike the other makers, in the order of the constructor
// case below, where the width is a required integer and the position may be left out.
nySlider *new_slider(nyPanel *parent, Scheme_Object *proc, char *label, long value, long minimum, long maximum,
                     long width, long x, long y, long style, char *name) {
  // Tested before the peer is allocated, because the raise escapes and does not return here. The
  // ends are included: for 0 to 10 the value 10 passes and 11 raises. A minimum above the maximum
  // fails for any value; with 5 and 3, the value 4 is already below the minimum.
  if (value < minimum || maximum < value)
    scheme_raise_arg_mismatch("initialization in slider%", "minimum, value, and maximum must be increasing; given minimum: ",
                              scheme_make_integer(minimum));
  // A width of zero or less becomes 1, so the native slider gets a positive width.
  return new nySliderPeer(parent, proc, label, (int)value, (int)minimum, (int)maximum, width > 0 ? (int)width : 1,
                          (int)x, (int)y, style, name ? name : "slider");
}

// clang-format off
struct slider_family : binding::Family<slider_family, nySlider> {
  static constexpr const char *name = "slider%";
  static constexpr const char *super = "item%";
  static constexpr int method_count = 8;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Obj<PanelRef>, binding::Callback, binding::StrOrFalse, Int, Int, Int, Int, Position, Position,
                    Opt<binding::Sym<slider_style_set>, 1>, Opt<Str, nullptr>>::make<new_slider>>;
  using methods = binding::Methods<Method<"set-value", void(Int), [](nySlider *s, long v) { s->SetValue((int)v); }>,
                                   Method<"get-value", Int(), [](nySlider *s) { return (long)s->GetValue(); }>,
                                   BIND_WINDOW_SITE_ROWS(nySlider)>;
};
// clang-format on

}  // namespace

// Expanded after the unnamed namespace closes, when the families named here are complete types.
BIND_FAMILY_FUNCTIONS(button, button_family)
BIND_FAMILY_FUNCTIONS(check_box, check_box_family)
BIND_FAMILY_FUNCTIONS(message, message_family)
BIND_FAMILY_FUNCTIONS(gauge, gauge_family)
BIND_FAMILY_FUNCTIONS(slider, slider_family)
