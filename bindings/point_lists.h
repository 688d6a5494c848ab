/* The point lists of drawing contexts and regions, and their fill kinds. */
#ifndef BINDINGS_POINT_LISTS_H
#define BINDINGS_POINT_LISTS_H

#include "bindings/classes.h"
#include "bindings/conversions.h"
#include "bindings/symbol_sets.h"
#include "toolkit/draw/point.h"

/* 'odd-even 1, 'winding 2 */
extern BindSymbolSet fill_kind_set;

namespace binding {

struct Points {
  int count;
  nyPoint *points;
};

/* A proper list of point% objects, copied into the toolkit's array of
   points (none for the empty list): the points are toolkit objects, so
   their block is scanned like any other object's. */
struct PointList {
  using native = Points;
  static native in(Scheme_Object *v, const char *where) {
    int n = scheme_proper_list_length(v);
    if (n < 0) bind_raise_type(where, "proper-list", v);
    Points p = {n, nyNewPointArray(n)};
    for (int i = 0; i < n; i++, v = SCHEME_CDR(v)) {
      if (!SCHEME_PAIRP(v)) scheme_raise_arg_mismatch(where, "expected a proper list: ", v);
      nyPoint *q = bind_point_unwrap(SCHEME_CAR(v), where, false);
      p.points[i].x = q->x;
      p.points[i].y = q->y;
    }
    return p;
  }
  static bool is(Scheme_Object *v) { return scheme_proper_list_length(v) >= 0; }
};

}  // namespace binding

#endif
