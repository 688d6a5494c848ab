/* item%, the base of every control, and button% and check-box% with
   string labels. A control given a procedure keeps it in its peer and
   runs it with a control-event% when the native control calls back. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/windows/item.h"
#include "toolkit/windows/panel.h"
#include "toolkit/windows/simple_controls.h"

BIND_SYMBOL_SET(button_style, "buttonStyle symbol list", true, {"border", 1})
/* No symbols: only the empty list. */
static const BindSymbol checkbox_style_symbols[1] = {{"", 0}};
static Scheme_Object *checkbox_style_cells[1];
BindSymbolSet checkbox_style_set = {"checkboxStyle symbol list", true, 0, checkbox_style_symbols, checkbox_style_cells};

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

}  // namespace

BIND_FAMILY_FUNCTIONS(button, button_family)
BIND_FAMILY_FUNCTIONS(check_box, check_box_family)
