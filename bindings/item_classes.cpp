/* item%, the base of every control, button% and check-box% with string
   labels, message% with a string label and slider%. A control given a procedure keeps it in its peer and
   runs it with a control-event% when the native control calls back. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/windows/item.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/simple_controls.h"
#include "toolkit/windows/slider.h"

BIND_SYMBOL_SET(button_style, "buttonStyle symbol list", true, {"border", 1})
/* No symbols: only the empty list. */
static const BindSymbol checkbox_style_symbols[1] = {{"", 0}};
static Scheme_Object *checkbox_style_cells[1];
BindSymbolSet checkbox_style_set = {"checkboxStyle symbol list", true, 0, checkbox_style_symbols, checkbox_style_cells};
static Scheme_Object *message_style_cells[1];
BindSymbolSet message_style_set = {"messageStyle symbol list", true, 0, checkbox_style_symbols, message_style_cells};
BIND_SYMBOL_SET(slider_style, "sliderStyle symbol list", true, {"vertical", 2}, {"horizontal", 1}, {"plain", 4})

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

struct item_family : binding::Family<item_family, nyItem> {
  static constexpr const char *name = "item%";
  static constexpr const char *super = "window%";
  static constexpr long maker_type = nyTYPE_ITEM;
  static constexpr int method_count = 3;
  using methods = binding::Methods<
      Method<"set-label", void(Str), [](nyItem *i, char *l) { i->SetLabel(l); }>,
      Method<"get-label", binding::StrOrFalse(), [](nyItem *i) { return i->GetLabel(); }>,
      Method<"command", void(Obj<ControlEventRef>), [](nyItem *i, nyCommandEvent *e) { i->Command(e); }>>;
};

}  // namespace

BIND_FAMILY_FUNCTIONS(item, item_family)

namespace {

/* The string label constructor of a labelled control: (parent, callback,
   label, x, y, width, height, style, name). */
template <class Peer, class Style, const char *DefaultName>
struct Labelled {
  static typename Peer::native_type *make(nyPanel *parent, Scheme_Object *proc, char *label, long x, long y, long w,
                                          long h, long style, char *name) {
    return new Peer(parent, proc, label, (int)x, (int)y, given_size(w), given_size(h), style,
                    name ? name : DefaultName);
  }
  using Case = binding::Case<"string label", 0, Obj<PanelRef>, binding::Callback, Str, Position, Position, Position,
                             Position, Opt<Style, 0>, Opt<Str, nullptr>>;
};

struct button_family;
struct check_box_family;

template <class F, class Native>
struct LabelledPeer : binding::ControlPeer<F, Native> {
  using native_type = Native;
  using binding::ControlPeer<F, Native>::ControlPeer;
};

constexpr char button_name[] = "button";
constexpr char check_box_name[] = "checkBox";
using ButtonMaker = Labelled<LabelledPeer<button_family, nyButton>, binding::Sym<button_style_set>, button_name>;
using CheckBoxMaker =
    Labelled<LabelledPeer<check_box_family, nyCheckBox>, binding::Sym<checkbox_style_set>, check_box_name>;

nyButton *new_button(nyPanel *p, Scheme_Object *c, char *l, long x, long y, long w, long h, long s, char *n);
nyCheckBox *new_check_box(nyPanel *p, Scheme_Object *c, char *l, long x, long y, long w, long h, long s, char *n);

struct button_family : binding::Family<button_family, nyButton> {
  static constexpr const char *name = "button%";
  static constexpr const char *super = "item%";
  static constexpr long maker_type = nyTYPE_BUTTON;
  static constexpr int method_count = 7;
  using constructor = binding::Constructor<ButtonMaker::Case::make<new_button>>;
  using methods = binding::Methods<Method<"set-label", void(Str), [](nyButton *b, char *l) { b->SetLabel(l); }>,
                                   BIND_WINDOW_SITE_ROWS(nyButton)>;
};

struct check_box_family : binding::Family<check_box_family, nyCheckBox> {
  static constexpr const char *name = "check-box%";
  static constexpr const char *super = "item%";
  static constexpr int method_count = 9;
  using constructor = binding::Constructor<CheckBoxMaker::Case::make<new_check_box>>;
  using methods = binding::Methods<
      Method<"set-label", void(Str), [](nyCheckBox *c, char *l) { c->SetLabel(l); }>,
      Method<"set-value", void(Bool), [](nyCheckBox *c, int on) { c->SetValue(on); }>,
      Method<"get-value", Bool(), [](nyCheckBox *c) { return c->GetValue(); }>, BIND_WINDOW_SITE_ROWS(nyCheckBox)>;
};

nyButton *new_button(nyPanel *p, Scheme_Object *c, char *l, long x, long y, long w, long h, long s, char *n) {
  return ButtonMaker::make(p, c, l, x, y, w, h, s, n);
}
nyCheckBox *new_check_box(nyPanel *p, Scheme_Object *c, char *l, long x, long y, long w, long h, long s, char *n) {
  return CheckBoxMaker::make(p, c, l, x, y, w, h, s, n);
}

struct message_family;
using nyMessagePeer = binding::WindowPeer<message_family, nyMessage>;

nyMessage *new_message(nyPanel *parent, char *label, long x, long y, long style, char *name) {
  return new nyMessagePeer(parent, label, (int)x, (int)y, style, name ? name : "message");
}

struct message_family : binding::Family<message_family, nyMessage> {
  static constexpr const char *name = "message%";
  static constexpr const char *super = "item%";
  static constexpr int method_count = 7;
  using constructor = binding::Constructor<binding::Case<"string label", 0, Obj<PanelRef>, Str, Position, Position,
                                                         Opt<binding::Sym<message_style_set>, 0>,
                                                         Opt<Str, nullptr>>::make<new_message>>;
  using methods = binding::Methods<Method<"set-label", void(Str), [](nyMessage *m, char *l) { m->SetLabel(l); }>,
                                   BIND_WINDOW_SITE_ROWS(nyMessage)>;
};

struct slider_family;
using nySliderPeer = binding::ControlPeer<slider_family, nySlider>;

nySlider *new_slider(nyPanel *parent, Scheme_Object *proc, char *label, long value, long minimum, long maximum,
                     long width, long x, long y, long style, char *name) {
  if (value < minimum || maximum < value)
    scheme_raise_arg_mismatch("initialization in slider%", "minimum, value, and maximum must be increasing; given minimum: ",
                              scheme_make_integer(minimum));
  return new nySliderPeer(parent, proc, label, (int)value, (int)minimum, (int)maximum, width > 0 ? (int)width : 1,
                          (int)x, (int)y, style, name ? name : "slider");
}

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

}  // namespace

BIND_FAMILY_FUNCTIONS(button, button_family)
BIND_FAMILY_FUNCTIONS(check_box, check_box_family)
BIND_FAMILY_FUNCTIONS(message, message_family)
BIND_FAMILY_FUNCTIONS(slider, slider_family)
