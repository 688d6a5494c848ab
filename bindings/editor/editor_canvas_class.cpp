/* editor-canvas%: the canvas that shows one editor. Its peer lets a Scheme
   subclass take the canvas's events (guarded, as every event handler) and
   choose the popup menu for an editor (unguarded); its methods set the
   canvas's editor-specific behaviour. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/window_sites.h"
#include "editor/editor_types.h"
#include "editor/media_buffer.h"
#include "editor/media_canvas.h"
#include "toolkit/windows/menu.h"
#include "toolkit/windows/panel.h"

// The flags a Scheme caller may list for the constructor's style argument. That argument is
// optional and defaults to 0, which sets none of them.
BIND_SYMBOL_SET(editor_canvas_style, "style symbol list", true, {"no-hscroll", nyMCANVAS_NO_HSCROLL},
                {"no-vscroll", nyMCANVAS_NO_VSCROLL}, {"hide-hscroll", nyMCANVAS_HIDE_HSCROLL},
                {"hide-vscroll", nyMCANVAS_HIDE_VSCROLL})

namespace {

using binding::Any;
using binding::Bool;
using binding::Int;
using binding::KeyEventRef;
using binding::Method;
using binding::MouseEventRef;
using binding::Obj;
using binding::Opt;
using binding::Override;
using binding::Site;
using C = nyMediaCanvas;
using EditorRef = BIND_FAMILY_REF(editor, nyMediaBuffer);
using EditorOrFalse = Obj<EditorRef, true>;
using MenuOrFalse = Obj<BIND_FAMILY_REF(menu, nyMenu), true>;
using PanelRef = BIND_FAMILY_REF(panel, nyPanel);
using Position = Opt<Int, -1>;

// Declared ahead because the two sides need each other: the family's constructor row takes this
// function as a template argument, while its body creates nyMediaCanvasPeer, which is itself built
// on the family.
nyMediaCanvas *new_editor_canvas(nyPanel *parent, long x, long y, long w, long h, char *name, long style,
                                 long per_page, nyMediaBuffer *editor);

/* The menu value goes through the engine untouched: a Scheme value (null
   for none). */
void *menu_value(Scheme_Object *menu) { return SCHEME_FALSEP(menu) ? nullptr : menu; }
// Inverse of menu_value: false becomes null on the way into the engine and false again on the way
// out, and other values keep their identity.
Scheme_Object *menu_scheme(void *menu) { return menu ? (Scheme_Object *)menu : scheme_false; }

// Serves both directions of the popup-for-editor row. With nonvirtual set, the qualified call
// skips the peer's PopupForEditor, so a super call cannot re-enter the Scheme override.
nyMenu *popup_for_editor(C *c, bool nonvirtual, nyMediaBuffer *e, Scheme_Object *menu)
{
  return (nyMenu *)(nonvirtual ? c->C::PopupForEditor(e, menu_value(menu))
                               : c->PopupForEditor(e, menu_value(menu)));
}

/* f applied to no arguments as a native callback of the canvas: an escape
   goes to the method's own Scheme caller once the canvas has put its
   admin back. */
struct PrimaryOwnerCall {
  Scheme_Object *f;
  // Holds a valid Scheme value from the start, scheme_void, and is replaced once f returns
  // normally.
  Scheme_Object *result;
};

// Has the void (void *) shape that bind_run_override runs, so f and its result travel through the
// struct. scheme_apply_multi lets f return several values, where scheme_apply would insist on one.
void apply_owner_body(void *data)
{
  PrimaryOwnerCall *call = (PrimaryOwnerCall *)data;
  call->result = scheme_apply_multi(call->f, 0, nullptr);
}

void *owner_trampoline(void *data)
{
  PrimaryOwnerCall *call = (PrimaryOwnerCall *)data;
  // The order matters: with an escape already pending, the short circuit keeps f from running at
  // all. If f is run but does not complete, the result is reset to void. Both cases return
  // normally, which lets the canvas finish its own clean-up.
  if (bind_escape_pending() || !bind_run_override(apply_owner_body, call, false)) call->result = scheme_void;
  return call->result;
}

Scheme_Object *call_as_primary_owner(C *c, Scheme_Object *f)
{
  // Lives on this stack frame, so the canvas may use the pointer only during the call.
  PrimaryOwnerCall call = {f, scheme_void};
  return (Scheme_Object *)c->CallAsPrimaryOwner(owner_trampoline, &call);
}

// clang-format off
struct editor_canvas_family : binding::Family<editor_canvas_family, nyMediaCanvas> {
  static constexpr const char *name = "editor-canvas%";
  static constexpr const char *super = "canvas%";
  static constexpr long maker_type = nyTYPE_MEDIA_CANVAS;
  // Must agree with the rows below. Thirteen are written out, which leaves six for
  // BIND_WINDOW_SITE_ROWS.
  static constexpr int method_count = 19;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Obj<PanelRef>, Position, Position, Position, Position, Opt<binding::Str, nullptr>,
                    Opt<binding::Sym<editor_canvas_style_set>, 0>, Opt<Int, 100>,
                    Opt<EditorOrFalse, nullptr>>::make<new_editor_canvas>>;
  using methods = binding::Methods<
      Site<"on-char", void(Obj<KeyEventRef>), BIND_VIRTUAL(C, OnChar)>,
      Site<"on-event", void(Obj<MouseEventRef>), BIND_VIRTUAL(C, OnEvent)>,
      Site<"on-paint", void(), BIND_VIRTUAL(C, OnPaint)>, BIND_WINDOW_SITE_ROWS(C),
      Site<"popup-for-editor", MenuOrFalse(EditorOrFalse, Any), popup_for_editor>,
      Method<"call-as-primary-owner", Any(Any), call_as_primary_owner>,
      Method<"set-lazy-refresh", void(Bool), [](C *c, int on) { c->SetLazyRefresh(on); }>,
      Method<"get-lazy-refresh", Bool(), [](C *c) { return (int)c->GetLazyRefresh(); }>,
      Method<"scroll-with-bottom-base", void(Bool), [](C *c, int on) { c->ScrollWithBottomBase(on); }>,
      Method<"allow-scroll-to-last", void(Bool), [](C *c, int on) { c->AllowScrollToLast(on); }>,
      Method<"force-display-focus", void(Bool), [](C *c, int on) { c->ForceDisplayFocus(on); }>,
      Method<"is-focus-on?", Bool(), [](C *c) { return (int)c->IsFocusOn(); }>,
      Method<"get-editor", EditorOrFalse(), [](C *c) { return c->GetEditor(); }>,
      Method<"set-editor", void(EditorOrFalse, Opt<Bool, 1>),
             [](C *c, nyMediaBuffer *e, int redraw) { c->SetEditor(e, redraw); }>>;
};
// clang-format on

template <binding::Text Name, class Sig>
using CanvasOver = Override<editor_canvas_family, Name, Sig>;

// Overrides only the canvas's own four hooks; those for the shared window rows are not repeated
// here and are left to WindowPeer.
class nyMediaCanvasPeer : public binding::WindowPeer<editor_canvas_family, nyMediaCanvas> {
 public:
  using binding::WindowPeer<editor_canvas_family, nyMediaCanvas>::WindowPeer;
  void OnChar(nyKeyEvent *event) override
  {
    // The second argument, true, makes this call guarded; PopupForEditor passes false.
    CanvasOver<"on-char", void(Obj<KeyEventRef>)>::call(
        this, true, 0, [&] { C::OnChar(event); }, event);
  }
  void OnEvent(nyMouseEvent *event) override
  {
    CanvasOver<"on-event", void(Obj<MouseEventRef>)>::call(
        this, true, 0, [&] { C::OnEvent(event); }, event);
  }
  void OnPaint() override
  {
    CanvasOver<"on-paint", void()>::call(this, true, 0, [&] { C::OnPaint(); });
  }
  void *PopupForEditor(nyMediaBuffer *editor, void *menu) override
  {
    // The menu is turned back into a Scheme value for the override, so null shows up as false,
    // while the native path gets the original pointer. The editor may be null as well.
    return CanvasOver<"popup-for-editor", MenuOrFalse(EditorOrFalse, Any)>::call(
        this, false, (nyMenu *)nullptr, [&] { return (nyMenu *)C::PopupForEditor(editor, menu); }, editor,
        menu_scheme(menu));
  }
};

nyMediaCanvas *new_editor_canvas(nyPanel *parent, long x, long y, long w, long h, char *name, long style,
                                 long per_page, nyMediaBuffer *editor)
{
  // Given only a parent, the row's defaults arrive as x and y -1, name null, style 0, per_page 100
  // and editor null. Width and height, also -1, go through given_size, whereas the position is
  // just narrowed to int. Creating the peer instead of a plain nyMediaCanvas is what makes Scheme
  // overrides reachable.
  return new nyMediaCanvasPeer(parent, (int)x, (int)y, binding::given_size(w), binding::given_size(h),
                               name ? name : "", style, (int)per_page, editor);
}

}  // namespace

// Sits outside the unnamed namespace but in the same source file, where editor_canvas_family is
// still visible.
BIND_FAMILY_FUNCTIONS(editor_canvas, editor_canvas_family)
