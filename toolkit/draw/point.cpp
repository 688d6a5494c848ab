// Arrays of points.
#include "toolkit/draw/point.h"

#include <new>

#include "gc.h"

// Builds the points in place in one block; a count below 1 gives null.
nyPoint *nyNewPointArray(int n) {
  if (n <= 0) return nullptr;
  nyPoint *points = static_cast<nyPoint *>(GC_native_new(n * sizeof(nyPoint)));
  for (int i = 0; i < n; i++) ::new (&points[i]) nyPoint(0, 0);
  return points;
}
