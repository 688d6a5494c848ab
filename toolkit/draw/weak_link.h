// A pointer that does not keep its target alive: the collector clears it
// when the target becomes unreachable. The pointer lives in a one-word
// cell of pointer-free memory, so the owner's own scanned fields never
// hold it.
#ifndef TOOLKIT_DRAW_WEAK_LINK_H
#define TOOLKIT_DRAW_WEAK_LINK_H

#include "gc.h"

class nyWeakLink {
 public:
  void *Get() const { return cell_ ? *cell_ : nullptr; }
  void Set(void *target) {
    if (!cell_) {
      if (!target) return;
      cell_ = static_cast<void **>(GC_alloc_ptrfree(sizeof(void *)));
      *cell_ = nullptr;
    }
    if (*cell_) GC_unregister_disappearing_link(cell_);
    *cell_ = target;
    if (target) GC_general_register_disappearing_link(cell_, target);
  }

 private:
  void **cell_ = nullptr;
};

#endif
