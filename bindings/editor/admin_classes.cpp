/* editor-admin%, editor-snip-editor-admin% and snip-admin%: the views an
   editor reaches through its admin, and the editor a snip reaches through
   its snip admin. A Scheme subclass of editor-admin% or snip-admin% is an
   admin of its own: its peer routes every operation of the interface to
   the Scheme methods (none guarded), out-parameters going as boxes. The
   admins that the engine makes come out through the wraps.

   A primitive of a Scheme-made admin (a super call) answers what the
   interface answers without an override (false, null or nothing): the
   virtual call would come back to the same Scheme method. */
#include "bindings/classes.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_snip.h"
#include "editor/editor_snip_admin.h"
#include "editor/editor_types.h"
#include "editor/media_admin.h"
#include "editor/media_buffer.h"
#include "editor/snip.h"
#include "editor/snip_admin.h"
#include "toolkit/draw/dc.h"

namespace {

// Carries calls both ways between Scheme and the admins of editors and snips. From Scheme, a table
// row converts the arguments and makes the native virtual call, unless its nonvirtual flag marks a
// super call. From the engine, a peer's override converts the other way and calls the Scheme
// method, with a lambda supplying the answer when there is none. Native floats and Scheme's
// doubles meet in the Places views. The menu tester is shared by both admin classes and is null
// until bind_set_menu_tester is called; until then any value passes as a menu.
int (*menu_tester)(Scheme_Object *);

using binding::Any;
using binding::Bool;
using binding::BoxOf;
using binding::Method;
using binding::NonNegReal;
using binding::Obj;
using binding::Opt;
using binding::Override;
using binding::Places;
using binding::Real;
using binding::WithWhere;
using Focus = binding::Sym<focus_set>;
using Bias = Opt<binding::Sym<bias_set>, 0>;
using DCOrFalse = Obj<BIND_FAMILY_REF(dc, nyDC), true>;
using EditorOrFalse = Obj<BIND_FAMILY_REF(editor, nyMediaBuffer), true>;
using SnipRef = BIND_FAMILY_REF(snip, nySnip);
using Snip = Obj<SnipRef>;
using XBox = BoxOf<Real, true>;
using WBox = BoxOf<NonNegReal, true>;
using OptXBox = Opt<XBox, nullptr>;

/* The menu must pass the class library's menu tester; it goes on as the
   Scheme value itself. */
void *tested_menu(const char *where, Scheme_Object *menu)
{
  // The raise does not return, so a refused menu never gets as far as the admin.
  if (menu_tester && !menu_tester(menu)) bind_raise_type(where, "popup-menu% object", menu);
  return menu;
}

/* True for an object made by a Scheme constructor (its peer's own). */
bool scheme_made(nyObject *n)
{
  // A native object without a wrapper has no Scheme side yet, so it cannot be Scheme-made; testing
  // that first also keeps bind_state_of from being asked about null.
  return n->wrapper && bind_state_of((Scheme_Object *)n->wrapper) != WRAPPER_NATIVE_MADE;
}

using FloatView = Places<double, float, 4>;  /* a method's boxes for a native operation */
using DoubleView = Places<float, double, 4>; /* a native operation's places for Scheme */

/* ------------------------------------------------------------ editor-admin% */

using A = nyMediaAdmin;

// Serves both get-max-view and get-view; max picks which native function is asked. On a super call
// it returns before the view is set up, so the caller's boxes keep what they held.
void admin_view(A *a, bool nonvirtual, bool max, double *x, double *y, double *w, double *h, int full)
{
  if (nonvirtual) return;
  // The boxes hold doubles and GetView writes floats, so v lends float places in their stead. It
  // has to stay alive until the native call has returned.
  FloatView v(x, y, w, h);
  max ? a->GetMaxView(v[0], v[1], v[2], v[3], full) : a->GetView(v[0], v[1], v[2], v[3], full);
}

// A null answer comes out in Scheme as #f, which DCOrFalse allows. On a super call the two boxes
// are not touched either.
nyDC *admin_dc(A *a, bool nonvirtual, double *x, double *y)
{
  if (nonvirtual) return nullptr;
  Places<double, float, 2> v(x, y);
  return a->GetDC(v[0], v[1]);
}

// clang-format off
struct editor_admin_family : binding::Family<editor_admin_family, nyMediaAdmin> {
  static constexpr const char *name = "editor-admin%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_MEDIA_ADMIN;
  static constexpr bool weak_link = false;
  // Counts the rows of the table below, ten at present; it has to change together with them.
  static constexpr int method_count = 10;
  // Only declared here: the body creates a nyMediaAdminPeer, and that class needs this family
  // complete for its overrides.
  static nyMediaAdmin *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = binding::Methods<
      binding::Site<"refresh-delayed?", Bool(),
                    [](A *a, bool nv) { return (int)(!nv && a->IsRefreshDelayed()); }>,
      WithWhere<"popup-menu", Bool(Any, Real, Real),
                [](const char *where, A *a, Scheme_Object *menu, double x, double y) {
                  // The menu is tested before the admin is looked at, so a bad one raises even
                  // where the next line would answer false anyway.
                  void *m = tested_menu(where, menu);
                  // WithWhere supplies the where text but no nonvirtual flag, so the test for a
                  // Scheme-made admin takes its place. Without it the peer's PopupMenu would call
                  // the Scheme method again, without end.
                  return (int)(!scheme_made(a) && a->PopupMenu(m, (float)x, (float)y));
                }>,
      binding::Site<"update-cursor", void(),
                    [](A *a, bool nv) {
                      // The pattern of the rows that answer nothing: with nv set the call is
                      // simply left out.
                      if (!nv) a->UpdateCursor();
                    }>,
      binding::Site<"needs-update", void(Real, Real, NonNegReal, NonNegReal),
                    [](A *a, bool nv, double x, double y, double w, double h) {
                      if (!nv) a->NeedsUpdate((float)x, (float)y, (float)w, (float)h);
                    }>,
      binding::Site<"resized", void(Bool),
                    [](A *a, bool nv, int now) {
                      if (!nv) a->Resized(now);
                    }>,
      binding::Site<"grab-caret", void(Opt<Focus, 2>),
                    [](A *a, bool nv, long focus) {
                      // A Scheme caller that gives no focus gets code 2 from the signature.
                      if (!nv) a->GrabCaret((int)focus);
                    }>,
      binding::Site<"scroll-to", Bool(Real, Real, NonNegReal, NonNegReal, Opt<Bool, 1>, Bias),
                    [](A *a, bool nv, double x, double y, double w, double h, int refresh, long bias) {
                      // The && keeps the virtual call from being made when nv is set, and the
                      // answer is then false. Left out, refresh is true and the bias is 0.
                      return (int)(!nv &&
                                   a->ScrollTo((float)x, (float)y, (float)w, (float)h, refresh, (int)bias));
                    }>,
      binding::Site<"get-max-view", void(XBox, XBox, WBox, WBox, Opt<Bool, 0>),
                    [](A *a, bool nv, double *x, double *y, double *w, double *h, int full) {
                      // The third argument, true, selects GetMaxView; the get-view row passes
                      // false.
                      admin_view(a, nv, true, x, y, w, h, full);
                    }>,
      binding::Site<"get-view", void(XBox, XBox, WBox, WBox, Opt<Bool, 0>),
                    [](A *a, bool nv, double *x, double *y, double *w, double *h, int full) {
                      admin_view(a, nv, false, x, y, w, h, full);
                    }>,
      binding::Site<"get-dc", DCOrFalse(OptXBox, OptXBox), admin_dc>>;
};
// clang-format on

template <binding::Text Name, class Sig>
using AdminOver = Override<editor_admin_family, Name, Sig>;

// The native side of an admin made in Scheme. Each override names its method and signature, then
// gives this, false for an unguarded call, a spare answer and the lambda that runs when Scheme has
// no such method. The arguments are cast to the types that the signatures work with: double for
// Real, int for Bool and long for symbols. A signature here must describe the same method as its
// row in the table.
class nyMediaAdminPeer : public binding::Peer<nyMediaAdmin> {
 public:
  bool IsRefreshDelayed() override
  {
    return AdminOver<"refresh-delayed?", Bool()>::call(this, false, 0, [] { return 0; });
  }
  bool PopupMenu(void *menu, float x, float y) override
  {
    // The void pointer is cast back to the Scheme value that it was in tested_menu, so the method
    // receives the very menu that was passed in.
    return AdminOver<"popup-menu", Bool(Any, Real, Real)>::call(
        this, false, 0, [] { return 0; }, (Scheme_Object *)menu, (double)x, (double)y);
  }
  void UpdateCursor() override
  {
    // There is no answer to supply, so the fallback is empty and an admin without this method
    // ignores the call.
    AdminOver<"update-cursor", void()>::call(this, false, 0, [] {});
  }
  void NeedsUpdate(float x, float y, float w, float h) override
  {
    AdminOver<"needs-update", void(Real, Real, NonNegReal, NonNegReal)>::call(
        this, false, 0, [] {}, (double)x, (double)y, (double)w, (double)h);
  }
  void Resized(bool redraw_now) override
  {
    AdminOver<"resized", void(Bool)>::call(
        this, false, 0, [] {}, (int)redraw_now);
  }
  void GrabCaret(int distance) override
  {
    // The table has an optional focus with a default, but the engine always passes a distance, so
    // the signature here is a plain Focus. The distance must be one of the set's codes to come out
    // as a symbol.
    AdminOver<"grab-caret", void(Focus)>::call(
        this, false, 0, [] {}, (long)distance);
  }
  bool ScrollTo(float x, float y, float w, float h, bool refresh, int bias) override
  {
    // Refresh and bias are spelled without Opt for the same reason as in GrabCaret: the engine
    // gives both. An admin that does not override the method reports that it did not scroll.
    return AdminOver<"scroll-to", Bool(Real, Real, NonNegReal, NonNegReal, Bool, binding::Sym<bias_set>)>::
        call(
            this, false, 0, [] { return 0; }, (double)x, (double)y, (double)w, (double)h, (int)refresh,
            (long)bias);
  }
  void GetMaxView(float *x, float *y, float *w, float *h, bool full) override
  {
    // The reverse of admin_view: the engine's float places are shown to Scheme as doubles, which
    // the call offers as boxes.
    DoubleView v(x, y, w, h);
    // The fallback writes nothing, so without a Scheme method no view is reported and the engine
    // gets no sign of it, as the function returns void.
    AdminOver<"get-max-view", void(XBox, XBox, WBox, WBox, Bool)>::call(
        this, false, 0, [] {}, v[0], v[1], v[2], v[3], (int)full);
  }
  void GetView(float *x, float *y, float *w, float *h, bool full) override
  {
    DoubleView v(x, y, w, h);
    AdminOver<"get-view", void(XBox, XBox, WBox, WBox, Bool)>::call(
        this, false, 0, [] {}, v[0], v[1], v[2], v[3], (int)full);
  }
  nyDC *GetDC(float *x, float *y) override
  {
    // GetDC has only two places, hence a view of two instead of DoubleView.
    Places<float, double, 2> v(x, y);
    // The casts give the spare answer and the lambda's result the type nyDC pointer; a bare
    // nullptr would have a type of its own.
    return AdminOver<"get-dc", DCOrFalse(XBox, XBox)>::call(
        this, false, (nyDC *)nullptr, [] { return (nyDC *)nullptr; }, v[0], v[1]);
  }
};

// Placed after the peer, because new needs the complete class.
nyMediaAdmin *editor_admin_family::make() { return new nyMediaAdminPeer(); }

/* ------------------------------------------------ editor-snip-editor-admin% */

struct editor_snip_editor_admin_family
    : binding::Family<editor_snip_editor_admin_family, nyMediaSnipMediaAdmin> {
  static constexpr const char *name = "editor-snip-editor-admin%";
  static constexpr const char *super = "editor-admin%";
  static constexpr const char *interface_name = "editor-snip-editor-admin<%>";
  static constexpr long maker_type = nyTYPE_MEDIA_SNIP_MEDIA_ADMIN;
  static constexpr bool weak_link = false;
  // One row, and no constructor: Scheme code gets these admins from the engine and cannot make
  // them. The view and caret methods are those of editor-admin%, the superclass.
  static constexpr int method_count = 1;
  using methods = binding::Methods<Method<"get-snip", Obj<BIND_FAMILY_REF(editor_snip, nyMediaSnip), true>(),
                                          [](nyMediaSnipMediaAdmin *a) { return a->snip; }>>;
};

/* -------------------------------------------------------------- snip-admin% */

using SA = nySnipAdmin;

// Unlike admin_view this has no nonvirtual argument, because its row tests nv before calling. The
// snip is null when the Scheme caller leaves it out or gives #f, and is passed on like that.
void snip_admin_view(SA *a, double *x, double *y, double *w, double *h, nySnip *snip)
{
  FloatView v(x, y, w, h);
  a->GetView(v[0], v[1], v[2], v[3], snip);
}

void snip_admin_view_size(SA *a, double *w, double *h)
{
  // Two places are enough here, since only a width and a height are reported.
  Places<double, float, 2> v(w, h);
  a->GetViewSize(v[0], v[1]);
}

// clang-format off
struct snip_admin_family : binding::Family<snip_admin_family, nySnipAdmin> {
  static constexpr const char *name = "snip-admin%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_MEDIA_SNIP_ADMIN;
  static constexpr bool weak_link = false;
  // Twelve rows stand in the table below, and this number has to follow them.
  static constexpr int method_count = 12;
  // Defined after nySnipAdminPeer, for the same reason as the make of editor-admin%.
  static nySnipAdmin *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = binding::Methods<
      WithWhere<"popup-menu", Bool(Any, Snip, Real, Real),
                [](const char *where, SA *a, Scheme_Object *menu, nySnip *s, double x, double y) {
                  void *m = tested_menu(where, menu);
                  // Again the Scheme-made test stands in for the nonvirtual flag that a WithWhere
                  // row does not get. The snip cannot be null here, as its signature does not
                  // admit #f.
                  return (int)(!scheme_made(a) && a->PopupMenu(m, s, (float)x, (float)y));
                }>,
      binding::Site<"update-cursor", void(),
                    [](SA *a, bool nv) {
                      if (!nv) a->UpdateCursor();
                    }>,
      binding::Site<"release-snip", Bool(Snip),
                    [](SA *a, bool nv, nySnip *s) { return (int)(!nv && a->ReleaseSnip(s)); }>,
      binding::Site<"needs-update", void(Snip, Real, Real, NonNegReal, NonNegReal),
                    [](SA *a, bool nv, nySnip *s, double x, double y, double w, double h) {
                      if (!nv) a->NeedsUpdate(s, (float)x, (float)y, (float)w, (float)h);
                    }>,
      binding::Site<"recounted", Bool(Snip, Bool),
                    [](SA *a, bool nv, nySnip *s, int now) { return (int)(!nv && a->Recounted(s, now)); }>,
      binding::Site<"resized", void(Snip, Bool),
                    [](SA *a, bool nv, nySnip *s, int now) {
                      if (!nv) a->Resized(s, now);
                    }>,
      binding::Site<"set-caret-owner", void(Snip, Focus),
                    [](SA *a, bool nv, nySnip *s, long focus) {
                      // The focus has no default in this row, so a Scheme caller must name one,
                      // unlike in grab-caret.
                      if (!nv) a->SetCaretOwner(s, (int)focus);
                    }>,
      binding::Site<"scroll-to", Bool(Snip, Real, Real, NonNegReal, NonNegReal, Bool, Bias),
                    [](SA *a, bool nv, nySnip *s, double x, double y, double w, double h, int refresh,
                       long bias) {
                      // Here refresh is required and only the bias may be left out, while the row
                      // of editor-admin% makes both optional.
                      return (int)(!nv && a->ScrollTo(s, (float)x, (float)y, (float)w, (float)h, refresh,
                                                      (int)bias));
                    }>,
      binding::Site<"get-view", void(XBox, XBox, WBox, WBox, Opt<Obj<SnipRef, true>, nullptr>),
                    [](SA *a, bool nv, double *x, double *y, double *w, double *h, nySnip *s) {
                      if (!nv) snip_admin_view(a, x, y, w, h, s);
                    }>,
      binding::Site<"get-view-size", void(WBox, WBox),
                    [](SA *a, bool nv, double *w, double *h) {
                      if (!nv) snip_admin_view_size(a, w, h);
                    }>,
      binding::Site<"get-dc", DCOrFalse(), [](SA *a, bool nv) { return nv ? nullptr : a->GetDC(); }>,
      binding::Site<"get-editor", EditorOrFalse(),
                    [](SA *a, bool nv) { return nv ? nullptr : a->GetEditor(); }>>;
};
// clang-format on

template <binding::Text Name, class Sig>
using SnipAdminOver = Override<snip_admin_family, Name, Sig>;

// Does for snip admins what nyMediaAdminPeer does for editor admins, with the same order of
// arguments to call. Most of the operations also carry the snip they concern, which reaches Scheme
// as a snip object.
class nySnipAdminPeer : public binding::Peer<nySnipAdmin> {
 public:
  nyMediaBuffer *GetEditor() override
  {
    // Without a Scheme method the answer is null, so an admin that does not override get-editor
    // reports no editor.
    return SnipAdminOver<"get-editor", EditorOrFalse()>::call(this, false, (nyMediaBuffer *)nullptr,
                                                              [] { return (nyMediaBuffer *)nullptr; });
  }
  nyDC *GetDC() override
  {
    return SnipAdminOver<"get-dc", DCOrFalse()>::call(this, false, (nyDC *)nullptr,
                                                      [] { return (nyDC *)nullptr; });
  }
  void GetViewSize(float *w, float *h) override
  {
    Places<float, double, 2> v(w, h);
    SnipAdminOver<"get-view-size", void(WBox, WBox)>::call(
        this, false, 0, [] {}, v[0], v[1]);
  }
  void GetView(float *x, float *y, float *w, float *h, nySnip *snip) override
  {
    DoubleView v(x, y, w, h);
    // The snip may be null, so its signature carries the flag that lets it arrive in Scheme as #f.
    // The other overrides use Snip, which has no such flag.
    SnipAdminOver<"get-view", void(XBox, XBox, WBox, WBox, Obj<SnipRef, true>)>::call(
        this, false, 0, [] {}, v[0], v[1], v[2], v[3], snip);
  }
  bool ScrollTo(nySnip *s, float x, float y, float w, float h, bool refresh, int bias) override
  {
    return SnipAdminOver<"scroll-to",
                         Bool(Snip, Real, Real, NonNegReal, NonNegReal, Bool, binding::Sym<bias_set>)>::
        call(
            this, false, 0, [] { return 0; }, s, (double)x, (double)y, (double)w, (double)h, (int)refresh,
            (long)bias);
  }
  void SetCaretOwner(nySnip *s, int distance) override
  {
    SnipAdminOver<"set-caret-owner", void(Snip, Focus)>::call(
        this, false, 0, [] {}, s, (long)distance);
  }
  void Resized(nySnip *s, bool redraw_now) override
  {
    SnipAdminOver<"resized", void(Snip, Bool)>::call(
        this, false, 0, [] {}, s, (int)redraw_now);
  }
  bool Recounted(nySnip *s, bool redraw_now) override
  {
    // An admin that does not override the method answers false to a recount.
    return SnipAdminOver<"recounted", Bool(Snip, Bool)>::call(
        this, false, 0, [] { return 0; }, s, (int)redraw_now);
  }
  void NeedsUpdate(nySnip *s, float x, float y, float w, float h) override
  {
    SnipAdminOver<"needs-update", void(Snip, Real, Real, NonNegReal, NonNegReal)>::call(
        this, false, 0, [] {}, s, (double)x, (double)y, (double)w, (double)h);
  }
  bool ReleaseSnip(nySnip *s) override
  {
    // False is also the answer without a Scheme method: the release counts as refused unless the
    // admin's own method says otherwise.
    return SnipAdminOver<"release-snip", Bool(Snip)>::call(
        this, false, 0, [] { return 0; }, s);
  }
  void UpdateCursor() override
  {
    SnipAdminOver<"update-cursor", void()>::call(this, false, 0, [] {});
  }
  bool PopupMenu(void *menu, nySnip *s, float x, float y) override
  {
    // As in the editor admin, the pointer is really a Scheme value and is cast back unchanged.
    return SnipAdminOver<"popup-menu", Bool(Any, Snip, Real, Real)>::call(
        this, false, 0, [] { return 0; }, (Scheme_Object *)menu, s, (double)x, (double)y);
  }
};

nySnipAdmin *snip_admin_family::make() { return new nySnipAdminPeer(); }

}  // namespace

// These stand outside the unnamed namespace so that other files can link to the functions. The
// first names are those that BIND_FAMILY_REF takes.
BIND_FAMILY_FUNCTIONS(editor_admin, editor_admin_family)
BIND_FAMILY_FUNCTIONS(editor_snip_editor_admin, editor_snip_editor_admin_family)
BIND_FAMILY_FUNCTIONS(snip_admin, snip_admin_family)

void bind_set_menu_tester(int (*tester)(Scheme_Object *menu)) { menu_tester = tester; }
