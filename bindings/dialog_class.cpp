/* dialog%: the toolkit's top-level dialog box. Shown modally, its show
   returns once the dialog is hidden again; the toolkit handles the
   eventspace's events meanwhile. on-close and on-activate are guarded
   overrides: an escape from on-close keeps the dialog open. */
#include "bindings/class_making.h"
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/dialog_box.h"

// Construction runs from Scheme through the eventspace test, ParentChecked and the argument
// conversions to new_dialog, which makes a nyDialogBoxPeer. From then on the toolkit's virtual
// calls arrive at the peer, whose overrides pass them to the Scheme methods on-close and
// on-activate, or to a fallback when there are none. The table covers the other direction, from
// Scheme to the native dialog.
BIND_SYMBOL_SET(dialog_style, "dialogStyle symbol list", true, {"no-caption", 4}, {"resize-border", 32})

namespace {

using binding::Bool;
using binding::given_size;
using binding::Int;
using binding::Method;
using binding::Obj;
using binding::Opt;
using binding::Override;
using binding::Site;
using binding::Str;

struct dialog_family;

// Declared ahead because the table names it as the constructor, while its body needs the peer
// class, which in turn needs the complete family.
nyDialogBox *new_dialog(nyWindow *parent, char *title, int modal, long x, long y, long width, long height, long style,
                        char *name);

/* The one case, after the parent's own test: a window given as the parent
   must be a frame or a dialog box. */
template <class Inner>
struct ParentChecked : Inner {
  // Tests the parent before the case converts anything. A null parent, given as #f, passes.
  template <class F>
  static nyObject *construct(int argc, Scheme_Object **argv) {
    const char *where = binding::constructor_where<F, "">();
    // Guards the read of argv[0]. A wrong number of arguments skips the test and is left to the
    // inner case.
    if (argc >= Inner::min && argc <= Inner::max)
      if (nyWindow *parent = bind_window_unwrap(argv[0], where, true))
        if (!nyIsKindOf(parent->type_number, nyTYPE_FRAME) && !nyIsKindOf(parent->type_number, nyTYPE_DIALOG_BOX))
          scheme_raise_wrong_type(where, "frame or dialog box", 0, argc, argv);
    return Inner::template construct<F>(argc, argv);
  }
};

void system_menu(nyDialogBox *d) { d->SystemMenu(); }

// clang-format off
struct dialog_family : binding::Family<dialog_family, nyDialogBox> {
  static constexpr const char *name = "dialog%";
  static constexpr const char *super = "window%";
  static constexpr long maker_type = nyTYPE_DIALOG_BOX;
  static constexpr int method_count = 10;
  static void before_construct(const char *where) { bind_require_current_eventspace(where); }
  using constructor = binding::Constructor<ParentChecked<
      binding::Case<"", 0, Obj<binding::WindowRef, true>, binding::StrOrFalse, Opt<Bool, 0>, Opt<Int, 300>,
                    Opt<Int, 300>, Opt<Int, 500>, Opt<Int, 500>, Opt<binding::Sym<dialog_style_set>, 0>,
                    Opt<Str, nullptr>>::make<new_dialog>>>;
  using methods = binding::Methods<
      Method<"system-menu", void(), system_menu>,
      Method<"set-title", void(Str), [](nyDialogBox *d, char *title) { d->SetTitle(title); }>,
      BIND_WINDOW_SITE_ROWS(nyDialogBox),
      Site<"on-close", Bool(), [](nyDialogBox *d, bool nonvirtual) { return nonvirtual ? 1 : d->OnClose(); }>,
      Site<"on-activate", void(Bool), BIND_VIRTUAL(nyDialogBox, OnActivate)>>;
};
// clang-format on

class nyDialogBoxPeer : public binding::WindowPeer<dialog_family, nyDialogBox> {
 public:
  using binding::WindowPeer<dialog_family, nyDialogBox>::WindowPeer;
  // Here true asks for a guarded call and 0 is the answer after an escape. Without a Scheme
  // override the lambda answers 1, which lets the dialog close, the same answer that a super call
  // gets from the table.
  int OnClose() override {
    return Override<dialog_family, "on-close", Bool()>::call(this, true, 0, [&] { return 1; });
  }
  void OnActivate(int active) override {
    Override<dialog_family, "on-activate", void(Bool)>::call(
        this, true, 0, [&] { nyDialogBox::OnActivate(active); }, active);
  }
};

nyDialogBox *new_dialog(nyWindow *parent, char *title, int modal, long x, long y, long width, long height, long style,
                        char *name) {
  // The name is null when the call leaves it out.
  return new nyDialogBoxPeer(parent, title, modal, (int)x, (int)y, given_size(width), given_size(height), style,
                             name ? name : "dialogBox");
}

}  // namespace

BIND_FAMILY_FUNCTIONS(dialog, dialog_family)
