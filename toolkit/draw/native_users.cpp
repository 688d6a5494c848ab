// Contexts that have a native pen or brush selected.
#include "toolkit/draw/native_users.h"

#include "toolkit/draw/child_list.h"
#include "toolkit/draw/dc.h"

// Tracks the contexts using a native pen or brush, in a list made on first use, so that they can
// let it go before it is deleted.
void nyNativeUsers::Add(nyDC *dc) {
  if (!list_) list_ = new nyChildList();
  list_->Append(dc);
  list_->Show(dc, -1);
}

void nyNativeUsers::Remove(nyDC *dc) {
  if (list_) list_->Remove(dc);
}

void nyNativeUsers::Release(void (nyDC::*drop)()) {
  if (!list_) return;
  while (nyChildNode *node = list_->NextNode(nullptr)) {
    nyDC *dc = static_cast<nyDC *>(node->Data());
    // Removing the context before the call lets the loop advance without relying on drop to do it.
    list_->Remove(dc);
    (dc->*drop)();
  }
}

void nyNativeUsers::ReleasePen() { Release(&nyDC::DropNativePen); }
void nyNativeUsers::ReleaseBrush() { Release(&nyDC::DropNativeBrush); }
