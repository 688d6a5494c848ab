// The PostScript path tree of a region: leaves hold path texts, inner
// nodes unite, intersect or subtract. PostScript can only intersect clip
// paths, so Lift rewrites a tree into an intersection of clauses, each of
// which is one path.
#ifndef TOOLKIT_DRAW_REGION_PATH_H
#define TOOLKIT_DRAW_REGION_PATH_H

#include <string>

#include "toolkit/draw/object.h"

// Nodes never change once made, so trees share subtrees freely.
class nyPSPath : public nyObject {
 public:
  int is_intersection = 0;
  // The PostScript text of the path.
  virtual std::string GetPath() = 0;
  // The normal form: an intersection chain whose terms hold no intersection.
  virtual nyPSPath *Lift() = 0;
};

class nyPSPathLeaf : public nyPSPath {
 public:
  const char *kind;  // "rect", "ellipse" or "poly"
  char *text;        // collected copy
  nyPSPathLeaf(const char *kind, const std::string &text);
  std::string GetPath() override;
  nyPSPath *Lift() override;
};

class nyPSPathUnion : public nyPSPath {
 public:
  nyPSPath *left, *right;
  nyPSPathUnion(nyPSPath *l, nyPSPath *r) : left(l), right(r) {}
  std::string GetPath() override;
  nyPSPath *Lift() override;
};

class nyPSPathIntersection : public nyPSPath {
 public:
  nyPSPath *left, *right;
  nyPSPathIntersection(nyPSPath *l, nyPSPath *r) : left(l), right(r) { is_intersection = 1; }
  std::string GetPath() override;
  nyPSPath *Lift() override;
};

class nyPSPathDifference : public nyPSPath {
 public:
  nyPSPath *left, *right;
  nyPSPathDifference(nyPSPath *l, nyPSPath *r) : left(l), right(r) {}
  std::string GetPath() override;
  nyPSPath *Lift() override;
};

// The clauses of a lifted path, in order, through a callback (the
// clauses are collected; the callback must not keep them in C memory).
void nyForEachClause(nyPSPath *lifted, void (*each)(nyPSPath *clause, void *data), void *data);

#endif
