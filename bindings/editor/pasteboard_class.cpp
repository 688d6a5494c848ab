/* pasteboard%: the editor of snips placed at locations, inserted, moved,
   resized and restacked from Scheme. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/media_pasteboard.h"
#include "editor/snip.h"

namespace {

using binding::Bool;
using binding::Leads;
using binding::NonNegReal;
using binding::Real;
using P = nyMediaPasteboard;
using Snip = binding::Obj<BIND_FAMILY_REF(snip, nySnip)>;
using SnipOrFalse = binding::Obj<BIND_FAMILY_REF(snip, nySnip), true>;

nyMediaPasteboard *new_pasteboard() { return new binding::Peer<nyMediaPasteboard>(); }

struct pasteboard_family : binding::Family<pasteboard_family, nyMediaPasteboard> {
  static constexpr const char *name = "pasteboard%";
  static constexpr const char *super = "editor%";
  static constexpr long maker_type = 347;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 13;
  using constructor = binding::Constructor<binding::Case<"">::make<new_pasteboard>>;
  using methods = binding::Methods<
      binding::Method<"find-snip", SnipOrFalse(Real, Real), [](P *p, double x, double y) {
        return p->FindSnip((float)x, (float)y);
      }>,
      binding::Method<"set-after", void(Snip, SnipOrFalse), [](P *p, nySnip *s, nySnip *a) { p->SetAfter(s, a); }>,
      binding::Method<"set-before", void(Snip, SnipOrFalse), [](P *p, nySnip *s, nySnip *b) { p->SetBefore(s, b); }>,
      binding::Method<"lower", void(Snip), [](P *p, nySnip *s) { p->Lower(s); }>,
      binding::Method<"raise", void(Snip), [](P *p, nySnip *s) { p->Raise(s); }>,
      binding::Method<"resize", Bool(Snip, NonNegReal, NonNegReal), [](P *p, nySnip *s, double w, double h) {
        return (int)p->Resize(s, (float)w, (float)h);
      }>,
      binding::Overloaded<"move",
          binding::MethodCaseWhen<"snip%", Leads<Snip>, void(Snip, Real, Real), [](P *p, nySnip *s, double dx, double dy) {
            p->Move(s, (float)dx, (float)dy);
          }>,
          binding::MethodCaseWhen<"without snip%", Leads<>, void(Real, Real), [](P *p, double dx, double dy) {
            p->Move((float)dx, (float)dy);
          }>>,
      binding::Method<"move-to", void(Snip, Real, Real), [](P *p, nySnip *s, double x, double y) {
        p->MoveTo(s, (float)x, (float)y);
      }>,
      binding::Method<"remove", void(Snip), [](P *p, nySnip *s) { p->Remove(s); }>,
      binding::Overloaded<"delete",
          binding::MethodCaseWhen<"snip%", Leads<Snip>, void(Snip), [](P *p, nySnip *s) { p->Delete(s); }>,
          binding::MethodCaseWhen<"no-argument", Leads<>, void(), [](P *p) { p->Delete(); }>>,
      binding::Overloaded<"insert",
          binding::MethodCaseWhen<"snip% with location", Leads<Snip, Real>, void(Snip, Real, Real),
                                  [](P *p, nySnip *s, double x, double y) { p->Insert(s, (float)x, (float)y); }>,
          binding::MethodCaseWhen<"snip% with before-snip% and location", Leads<Snip, SnipOrFalse, Real>,
                                  void(Snip, SnipOrFalse, Real, Real), [](P *p, nySnip *s, nySnip *b, double x, double y) {
                                    p->Insert(s, b, (float)x, (float)y);
                                  }>,
          binding::MethodCaseWhen<"snip% with before-snip%", Leads<Snip, SnipOrFalse>, void(Snip, SnipOrFalse),
                                  [](P *p, nySnip *s, nySnip *b) { p->Insert(s, b); }>,
          binding::MethodCaseWhen<"snip% without position", Leads<>, void(Snip), [](P *p, nySnip *s) { p->Insert(s); }>>,
      binding::Method<"find-first-snip", SnipOrFalse(), [](P *p) { return p->FindFirstSnip(); }>,
      binding::Method<"get-snip-location", Bool(Snip, binding::Opt<binding::BoxOf<Real, true>, nullptr>,
                                                binding::Opt<binding::BoxOf<Real, true>, nullptr>, binding::Opt<Bool, 0>),
                      [](P *p, nySnip *s, double *x, double *y, int bottom_right) {
                        float fx = x ? (float)*x : 0, fy = y ? (float)*y : 0;
                        bool found = p->GetSnipLocation(s, x ? &fx : nullptr, y ? &fy : nullptr, bottom_right);
                        if (x) *x = fx;
                        if (y) *y = fy;
                        return (int)found;
                      }>>;
};

}  // namespace

BIND_FAMILY_FUNCTIONS(pasteboard, pasteboard_family)
