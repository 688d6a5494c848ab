// The PostScript path tree of regions and its normal form.
#include "toolkit/draw/region_path.h"

#include "toolkit/draw/string_utils.h"

namespace {

// The terms of an intersection chain: through left children and on along
// right children; any other node is its own single term.
template <class F>
void ForEachTerm(nyPSPath *node, F &&each) {
  if (node->is_intersection) {
    auto *i = static_cast<nyPSPathIntersection *>(node);
    ForEachTerm(i->left, each);
    ForEachTerm(i->right, each);
  } else {
    each(node);
  }
}

nyPSPath *AppendIntersection(nyPSPath *chain, nyPSPath *term) {
  return chain ? new nyPSPathIntersection(chain, term) : term;
}

}  // namespace

nyPSPathLeaf::nyPSPathLeaf(const char *kind_, const std::string &text_)
    : kind(kind_), text(nyCopyString(text_.c_str())) {}

std::string nyPSPathLeaf::GetPath() { return text; }
nyPSPath *nyPSPathLeaf::Lift() { return this; }

std::string nyPSPathUnion::GetPath() { return left->GetPath() + right->GetPath(); }

std::string nyPSPathIntersection::GetPath() { return left->GetPath() + "clip\nnewpath\n" + right->GetPath(); }

std::string nyPSPathDifference::GetPath() {
  return left->GetPath() + "reversepath\n" + right->GetPath() + "reversepath\n";
}

nyPSPath *nyPSPathIntersection::Lift() {
  nyPSPath *l = left->Lift();
  nyPSPath *r = right->Lift();
  if (l == left && r == right) return this;
  return new nyPSPathIntersection(l, r);
}

// (a1 & .. & an) | (b1 & .. & bm) = the intersection of every ai | bj.
nyPSPath *nyPSPathUnion::Lift() {
  nyPSPath *l = left->Lift();
  nyPSPath *r = right->Lift();
  if (!l->is_intersection && !r->is_intersection && l == left && r == right) return this;
  nyPSPath *chain = nullptr;
  ForEachTerm(l, [&](nyPSPath *a) {
    ForEachTerm(r, [&](nyPSPath *b) { chain = AppendIntersection(chain, new nyPSPathUnion(a, b)); });
  });
  return chain;
}

// l - (b1 & .. & bm) = the union of every l - bj;
// (a1 & .. & an) - r = the intersection of every ai - r.
nyPSPath *nyPSPathDifference::Lift() {
  nyPSPath *l = left->Lift();
  nyPSPath *r = right->Lift();
  if (r->is_intersection) {
    nyPSPath *chain = nullptr;
    ForEachTerm(r, [&](nyPSPath *b) {
      nyPSPath *d = new nyPSPathDifference(l, b);
      chain = chain ? new nyPSPathUnion(chain, d) : d;
    });
    return chain->Lift();
  }
  if (l->is_intersection || l != left) {
    nyPSPath *chain = nullptr;
    ForEachTerm(l, [&](nyPSPath *a) { chain = AppendIntersection(chain, new nyPSPathDifference(a, r)); });
    return chain;
  }
  if (r != right) return new nyPSPathDifference(l, r);
  return this;
}

void nyForEachClause(nyPSPath *lifted, void (*each)(nyPSPath *clause, void *data), void *data) {
  ForEachTerm(lifted, [&](nyPSPath *clause) { each(clause, data); });
}
