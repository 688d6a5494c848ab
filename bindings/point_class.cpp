/* point%: a plain pair of float coordinates. Its constructor and wrap
   register no weak link: the wrapper keeps its native point alive. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/point.h"

namespace {

using binding::Real;
using nyPointPeer = binding::Peer<nyPoint>;

nyPoint *new_point_xy(double x, double y) { return new nyPointPeer((float)x, (float)y); }
nyPoint *new_point() { return new nyPointPeer(0.0f, 0.0f); }

struct point_family : binding::Family<point_family, nyPoint> {
  static constexpr const char *name = "point%";
  static constexpr const char *super = "object%";
  static constexpr bool weak_link = false;
  using constructor = binding::Constructor<
      binding::Case<"xy values", 1, Real, Real>::make<new_point_xy>,
      binding::Case<"no argument">::make<new_point>>;
  using methods = binding::Methods<
      binding::Getter<"get-x", Real, &nyPoint::x>,
      binding::Setter<"set-x", Real, &nyPoint::x>,
      binding::Getter<"get-y", Real, &nyPoint::y>,
      binding::Setter<"set-y", Real, &nyPoint::y>>;
  static_assert(methods::count == 4);
};

}  // namespace

BIND_FAMILY_FUNCTIONS(point, point_family)
