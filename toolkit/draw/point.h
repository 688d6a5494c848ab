// Points with float and with integer coordinates.
#ifndef TOOLKIT_DRAW_POINT_H
#define TOOLKIT_DRAW_POINT_H

#include "toolkit/draw/object.h"

// Made without a collector cleanup: a point holds nothing to release, and
// arrays of points are built in one collected block (nyNewPointArray).
class nyPoint : public nyObject {
 public:
  float x, y;
  nyPoint() : nyObject(false) {}
  nyPoint(float x_, float y_) : nyObject(false), x(x_), y(y_) {}
};

class nyIntPoint : public nyObject {
 public:
  int x, y;
  nyIntPoint() : nyObject(false) {}
  nyIntPoint(int x_, int y_) : nyObject(false), x(x_), y(y_) {}
};

// n points at (0, 0) in one collected block.
nyPoint *nyNewPointArray(int n);

#endif
