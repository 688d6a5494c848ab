/* panel% and canvas%: the window that lays out controls and the scrollable
   drawing surface. Both have the shared window sites; a canvas's peer
   also reaches Scheme for on-scroll, on-char, on-event and on-paint, all
   guarded, so an error in on-paint is reported and painting goes on. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "toolkit/draw/canvas_dc.h"
#include "toolkit/draw/font.h"
#include "toolkit/windows/canvas.h"
#include "toolkit/windows/dialog_box.h"
#include "toolkit/windows/frame.h"
#include "toolkit/windows/menu.h"
#include "toolkit/windows/panel.h"

// Describes two native window classes to Scheme as compile-time tables and supplies the peer
// objects that stand behind them. A table row pairs a Scheme name and argument types with a native
// call; the types do the conversion and range checks, so the lambdas and helpers mostly just
// narrow long to int or double to float. Control runs both ways: Scheme calls go through a row to
// the native object, while native virtual calls on a canvas enter the peer's overrides, which
// reach Scheme or fall back to nyCanvas. Each constructor function is declared before its table
// and defined after the peer.
BIND_SYMBOL_SET(panel_style, "panelStyle symbol list", true, {"border", 64})
BIND_SYMBOL_SET(canvas_style, "canvasStyle symbol list", true, {"border", 64}, {"vscroll", 1}, {"hscroll", 2})
extern BindSymbolSet orientation_set; /* the event classes' */

namespace {

using binding::Bool;
using binding::given_size;
using binding::BoxOf;
using binding::Int;
using binding::KeyEventRef;
using binding::Method;
using binding::MouseEventRef;
using binding::Obj;
using binding::Opt;
using binding::Override;
using binding::Site;
using Position = Opt<Int, -1>;
using Orientation = binding::Sym<orientation_set>;
using FontRef = BIND_FAMILY_REF(font, nyFont);
using FrameRef = BIND_FAMILY_REF(frame, nyFrame);
using MenuRef = BIND_FAMILY_REF(menu, nyMenu);
using DcRef = BIND_FAMILY_REF(dc, nyDC);
using ScrollEventRef = BIND_FAMILY_REF(scroll_event, nyScrollEvent);
using Unit = binding::IntIn<0, 10000>;
using Page = binding::IntIn<1, 10000>;

// Lets a native method with two int out-parameters serve a row whose boxes hold longs. The method
// is a template argument, so each use is an ordinary function that the table can name, as in
// int_pair<&nyCanvas::ViewStart>.
template <void (nyCanvas::*Op)(int *, int *)>
void int_pair(nyCanvas *c, long *a, long *b) {
  // The native method needs real ints to write to: where long is wider than int, a cast pointer
  // would have it fill only part of each long. The boxes' old values are copied in first, so a
  // value that the method leaves alone goes back as it came, narrowed to int.
  int x = (int)*a, y = (int)*b;
  (c->*Op)(&x, &y);
  *a = x;
  *b = y;
}

using DialogRef = BIND_FAMILY_REF(dialog, nyDialogBox);

struct panel_family;
// Declared here but defined after nyPanelPeer, because the two depend on each other: the table
// takes new_panel as a template argument, and the body needs the peer, which is built from the
// finished table.
template <class Parent>
nyPanel *new_panel(Parent *parent, long x, long y, long w, long h, long style, char *name);

// clang-format off
struct panel_family : binding::Family<panel_family, nyPanel> {
  static constexpr const char *name = "panel%";
  static constexpr const char *super = "window%";
  static constexpr long maker_type = nyTYPE_PANEL;
  // Must agree with the rows below. Eleven are written out and BIND_WINDOW_SITE_ROWS accounts for
  // the other six; the canvas table shows the same six, 24 less its own 18. Here on-char, on-event
  // and on-paint are plain Method rows that call the native panel, where the canvas has Site rows.
  static constexpr int method_count = 17;
  // The constructor cases differ only in the type of the parent, so the rest of the argument list
  // is written once. With just a frame given, x, y, w and h arrive as -1, style as 0 and name as
  // null.
  template <binding::Text CaseName, class Parent, auto Make>
  using PanelCase = typename binding::Case<CaseName, 1, Obj<Parent>, Position, Position, Position, Position,
                                           Opt<binding::Sym<panel_style_set>, 0>,
                                           Opt<binding::Str, nullptr>>::template make<Make>;
  using constructor = binding::Constructor<PanelCase<"panel parent", panel_family, new_panel<nyPanel>>,
                                           PanelCase<"dialog", DialogRef, new_panel<nyDialogBox>>,
                                           PanelCase<"frame", FrameRef, new_panel<nyFrame>>>;
  using methods = binding::Methods<
      Method<"get-label-font", Obj<FontRef, true>(), [](nyPanel *p) { return p->GetLabelFont(); }>,
      Method<"set-label-font", void(Obj<FontRef>), [](nyPanel *p, nyFont *f) { p->SetLabelFont(f); }>,
      Method<"get-control-font", Obj<FontRef, true>(), [](nyPanel *p) { return p->GetControlFont(); }>,
      Method<"set-control-font", void(Obj<FontRef>), [](nyPanel *p, nyFont *f) { p->SetControlFont(f); }>,
      Method<"get-label-position", Orientation(), [](nyPanel *p) { return p->label_position; }>,
      Method<"set-label-position", void(Orientation), [](nyPanel *p, long o) { p->SetLabelPosition((int)o); }>,
      Method<"on-char", void(Obj<KeyEventRef>), [](nyPanel *p, nyKeyEvent *e) { p->OnChar(e); }>,
      Method<"on-event", void(Obj<MouseEventRef>), [](nyPanel *p, nyMouseEvent *e) { p->OnEvent(e); }>,
      Method<"on-paint", void(), [](nyPanel *p) { p->OnPaint(); }>, BIND_WINDOW_SITE_ROWS(nyPanel),
      Method<"set-item-cursor", void(Int, Int), [](nyPanel *p, long x, long y) { p->SetItemCursor((int)x, (int)y); }>,
      Method<"get-item-cursor", void(BoxOf<Int>, BoxOf<Int>), [](nyPanel *p, long *x, long *y) {
        // Unlike int_pair, this does not read the boxes: both start at 0, so that is what the
        // caller gets for a value GetCursor does not set.
        int a = 0, b = 0;
        p->GetCursor(&a, &b);
        *x = a;
        *y = b;
      }>>;
};
// clang-format on

using nyPanelPeer = binding::WindowPeer<panel_family, nyPanel>;

// Parent selects the peer's constructor at compile time, one instantiation for each case of the
// table. A null name, the default, becomes "panel"; the sizes pass through given_size, the
// positions do not.
template <class Parent>
nyPanel *new_panel(Parent *parent, long x, long y, long w, long h, long style, char *name) {
  return new nyPanelPeer(parent, (int)x, (int)y, given_size(w), given_size(h), style, name ? name : "panel");
}

}  // namespace

BIND_FAMILY_FUNCTIONS(panel, panel_family)

namespace {

using PanelRef = BIND_FAMILY_REF(panel, nyPanel);

struct canvas_family;
nyCanvas *new_canvas(nyPanel *parent, long x, long y, long w, long h, long style, char *name);

// The arguments come in x and y pairs. The last three are optional in the row, so a call with six
// numbers gets positions 0, 0 and automatic 1. The row's ranges end at 10000, so no cast to int
// can lose anything, and the two page values are at least 1.
void set_scrollbars(nyCanvas *c, long ppu_x, long ppu_y, long units_x, long units_y, long page_x, long page_y,
                    long pos_x, long pos_y, int automatic) {
  c->SetScrollbars((int)ppu_x, (int)ppu_y, (int)units_x, (int)units_y, (int)page_x, (int)page_y, (int)pos_x,
                   (int)pos_y, automatic);
}

// clang-format off
struct canvas_family : binding::Family<canvas_family, nyCanvas> {
  static constexpr const char *name = "canvas%";
  static constexpr const char *super = "window%";
  static constexpr int method_count = 24;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Obj<PanelRef>, Position, Position, Position, Position,
                    Opt<binding::Sym<canvas_style_set>, 0>, Opt<binding::Str, nullptr>>::make<new_canvas>>;
  using methods = binding::Methods<
      BIND_WINDOW_SITE_ROWS(nyCanvas),
      Site<"on-scroll", void(Obj<ScrollEventRef>), BIND_VIRTUAL(nyCanvas, OnScroll)>,
      Method<"set-scroll-page", void(Orientation, Page),
             [](nyCanvas *c, long o, long n) { c->SetScrollPage((int)o, (int)n); }>,
      Method<"set-scroll-range", void(Orientation, Unit),
             [](nyCanvas *c, long o, long n) { c->SetScrollRange((int)o, (int)n); }>,
      Method<"set-scroll-pos", void(Orientation, Unit),
             [](nyCanvas *c, long o, long n) { c->SetScrollPos((int)o, (int)n); }>,
      Method<"get-scroll-page", Int(Orientation), [](nyCanvas *c, long o) { return (long)c->GetScrollPage((int)o); }>,
      Method<"get-scroll-range", Int(Orientation),
             [](nyCanvas *c, long o) { return (long)c->GetScrollRange((int)o); }>,
      Method<"get-scroll-pos", Int(Orientation), [](nyCanvas *c, long o) { return (long)c->GetScrollPos((int)o); }>,
      Method<"scroll", void(binding::Real, binding::Real),
             [](nyCanvas *c, double x, double y) { c->ScrollToFraction((float)x, (float)y); }>,
      Method<"warp-pointer", void(Unit, Unit), [](nyCanvas *c, long x, long y) { c->WarpPointer((int)x, (int)y); }>,
      Method<"view-start", void(BoxOf<Int>, BoxOf<Int>), int_pair<&nyCanvas::ViewStart>>,
      Method<"set-scrollbars", void(Unit, Unit, Unit, Unit, Page, Page, Opt<Unit, 0>, Opt<Unit, 0>, Opt<Bool, 1>),
             set_scrollbars>,
      Method<"get-virtual-size", void(BoxOf<Int>, BoxOf<Int>), int_pair<&nyCanvas::GetVirtualSize>>,
      Method<"get-dc", Obj<DcRef, true>(), [](nyCanvas *c) { return static_cast<nyDC *>(c->GetDC()); }>,
      Method<"popup-menu", void(Obj<MenuRef>, Unit, Unit),
             [](nyCanvas *c, nyMenu *m, long x, long y) { c->PopupMenu(m, (float)x, (float)y); }>,
      Site<"on-char", void(Obj<KeyEventRef>), BIND_VIRTUAL(nyCanvas, OnChar)>,
      Site<"on-event", void(Obj<MouseEventRef>), BIND_VIRTUAL(nyCanvas, OnEvent)>,
      Site<"on-paint", void(), BIND_VIRTUAL(nyCanvas, OnPaint)>,
      Method<"allow-double-click", void(Bool), [](nyCanvas *c, int on) { c->AllowDoubleClick(on); }>>;
};
// clang-format on

class nyCanvasPeer : public binding::WindowPeer<canvas_family, nyCanvas> {
 public:
  using binding::WindowPeer<canvas_family, nyCanvas>::WindowPeer;
  // The call passes guarded as true, 0 as the escape default and a lambda for the native
  // behaviour. The lambda must name nyCanvas::OnScroll in full: an unqualified call would dispatch
  // back to this override and recurse without end.
  void OnScroll(nyScrollEvent *event) override {
    Override<canvas_family, "on-scroll", void(Obj<ScrollEventRef>)>::call(
        this, true, 0, [&] { nyCanvas::OnScroll(event); }, event);
  }
  // Follows the same path as OnScroll. Being guarded, an error in the Scheme handler ends here
  // after it is reported, and the native code that delivered the key sees a normal return.
  void OnChar(nyKeyEvent *event) override {
    Override<canvas_family, "on-char", void(Obj<KeyEventRef>)>::call(
        this, true, 0, [&] { nyCanvas::OnChar(event); }, event);
  }
  void OnEvent(nyMouseEvent *event) override {
    Override<canvas_family, "on-event", void(Obj<MouseEventRef>)>::call(
        this, true, 0, [&] { nyCanvas::OnEvent(event); }, event);
  }
  // There is no event to convert. If a native call of this thread already holds an escape, a
  // repaint that it causes runs nyCanvas::OnPaint and leaves Scheme alone.
  void OnPaint() override {
    Override<canvas_family, "on-paint", void()>::call(this, true, 0, [&] { nyCanvas::OnPaint(); });
  }
};

// Has to build the peer: a bare nyCanvas would lack the overrides above, and no event would reach
// Scheme through them. The canvas style codes 64, 1 and 2 are separate bits, so one long can carry
// a mix of them; 66 is border with hscroll.
nyCanvas *new_canvas(nyPanel *parent, long x, long y, long w, long h, long style, char *name) {
  return new nyCanvasPeer(parent, (int)x, (int)y, given_size(w), given_size(h), style, name ? name : "canvas");
}

}  // namespace

BIND_FAMILY_FUNCTIONS(canvas, canvas_family)
