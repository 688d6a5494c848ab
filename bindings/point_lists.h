/* The point lists of drawing contexts and regions, and their fill kinds. */
#ifndef BINDINGS_POINT_LISTS_H
#define BINDINGS_POINT_LISTS_H

#include <new>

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

/* A proper list of point% objects, copied into an array of points in
   pointer-free collected memory (none for the empty list). */
struct PointList {
  using native = Points;
  static native in(Scheme_Object *v, const char *where) {
    int n = scheme_proper_list_length(v);
    if (n < 0) bind_raise_type(where, "proper-list", v);
    Points p = {n, n ? (nyPoint *)scheme_malloc_atomic(sizeof(nyPoint) * n) : nullptr};
    for (int i = 0; i < n; i++, v = SCHEME_CDR(v)) {
      if (!SCHEME_PAIRP(v)) scheme_raise_arg_mismatch(where, "expected a proper list: ", v);
      nyPoint *q = bind_point_unwrap(SCHEME_CAR(v), where, false);
      ::new (&p.points[i]) nyPoint(q->x, q->y);
    }
    return p;
  }
  static bool is(Scheme_Object *v) { return scheme_proper_list_length(v) >= 0; }
};

}  // namespace binding

#endif
