/* region%: a clipping region tied for life to one drawing context, with
   the fill kind set. A direct subclass of object%. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "bindings/point_lists.h"
#include "toolkit/draw/dc.h"
#include "toolkit/draw/region.h"

// Binds region% to the native region class through one family description: a constructor taking a
// drawing context, and a table of methods whose argument types are tested before the lambdas run.
// The shape setters narrow Scheme reals to the floats the toolkit takes. The three combining
// methods share one template that compares the contexts of both regions before it calls the
// toolkit. The fill kind symbols defined here serve the polygon setter.
BIND_SYMBOL_SET(fill_kind, "fillKind symbol", false, {"odd-even", 1}, {"winding", 2})

namespace {

using binding::Any;
using binding::Bool;
using binding::Opt;
using binding::Real;
using NonNeg = binding::NonNegReal;
using DC = binding::Obj<BIND_FAMILY_REF(dc, nyDC)>;
using nyRegionPeer = binding::Peer<nyRegion>;

struct region_family;

/* The other region must belong to this region's context. */
template <const char *Where, void (nyRegion::*Op)(nyRegion *)>
void combine(nyRegion *r, nyRegion *other) {
  // Contexts are compared by identity, not by kind. The raise escapes, so Op never runs on regions
  // of two different contexts.
  if (other->dc != r->dc)
    scheme_raise_arg_mismatch(Where, "provided region's dc does not match this region's dc: ",
                              (Scheme_Object *)other->wrapper);
  (r->*Op)(other);
}

// Named arrays are needed because a string literal can't be a template argument.
constexpr char subtract_where[] = "subtract in region<%>", intersect_where[] = "intersect in region<%>",
               union_where[] = "union in region<%>";

// Gives Scheme four values rather than a list, in the order in which GetBoundingBox fills its four
// pointers.
Scheme_Object *bounding_box(nyRegion *r) {
  float b[4] = {0, 0, 0, 0};
  // An empty region skips the toolkit call and answers four times 0.0 from the initial array.
  if (!r->IsEmpty()) r->GetBoundingBox(&b[0], &b[1], &b[2], &b[3]);
  Scheme_Object *v[4];
  for (int i = 0; i < 4; i++) v[i] = scheme_make_double(b[i]);
  return scheme_values(4, v);
}

// clang-format off
struct region_family : binding::Family<region_family, nyRegion> {
  static constexpr const char *name = "region%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  // Matches the entries of methods below, from is-empty? to get-dc, so adding or removing one
  // changes both.
  static constexpr int method_count = 11;
  using Region = binding::Obj<region_family>;
  using constructor = binding::Constructor<binding::Case<"", 0, DC>::make<[](nyDC *dc) {
    // The object made is a peer, handed on as the plain nyRegion pointer that the method lambdas
    // take.
    return (nyRegion *)new nyRegionPeer(dc);
  }>>;
  using methods = binding::Methods<
      binding::Method<"is-empty?", Bool(), [](nyRegion *r) { return r->IsEmpty(); }>,
      binding::Method<"get-bounding-box", Any(), bounding_box>,
      binding::Method<"subtract", void(Region), combine<subtract_where, &nyRegion::Subtract>>,
      binding::Method<"intersect", void(Region), combine<intersect_where, &nyRegion::Intersect>>,
      binding::Method<"union", void(Region), combine<union_where, &nyRegion::Union>>,
      binding::Method<"set-arc", void(Real, Real, NonNeg, NonNeg, Real, Real),
                      [](nyRegion *r, double x, double y, double w, double h, double s, double e) {
                        r->SetArc((float)x, (float)y, (float)w, (float)h, (float)s, (float)e);
                      }>,
      binding::Method<"set-polygon",
                      void(binding::PointList, Opt<Real, 0>, Opt<Real, 0>, Opt<binding::Sym<fill_kind_set>, 1>),
                      [](nyRegion *r, binding::Points p, double dx, double dy, long fill) {
                        // Without optional arguments the offsets are 0 and fill is 1, the value of
                        // odd-even in the set above.
                        r->SetPolygon(p.count, p.points, (float)dx, (float)dy, (int)fill);
                      }>,
      binding::Method<"set-ellipse", void(Real, Real, NonNeg, NonNeg),
                      [](nyRegion *r, double x, double y, double w, double h) {
                        r->SetEllipse((float)x, (float)y, (float)w, (float)h);
                      }>,
      binding::Method<"set-rounded-rectangle", void(Real, Real, NonNeg, NonNeg, Opt<Real, 20>),
                      [](nyRegion *r, double x, double y, double w, double h, double radius) {
                        r->SetRoundedRectangle((float)x, (float)y, (float)w, (float)h, (float)radius);
                      }>,
      binding::Method<"set-rectangle", void(Real, Real, NonNeg, NonNeg),
                      [](nyRegion *r, double x, double y, double w, double h) {
                        r->SetRectangle((float)x, (float)y, (float)w, (float)h);
                      }>,
      binding::Method<"get-dc", Any(), [](nyRegion *r) { return bind_dc_wrap(r->GetDC()); }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(region, region_family)
