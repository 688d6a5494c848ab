// The window base: default event operations, the child tree and names.
#include "toolkit/windows/window_base.h"

#include "gc/gc.h"
#include "toolkit/draw/child_list.h"
#include "toolkit/draw/string_utils.h"

// Supplies the inert defaults for events and optional window operations, and keeps the tree of
// windows. A subclass overrides what it needs; the shorter size and move calls pass through the
// full SetSize, with -1 for what stays unchanged. The tree has two sides, the child list and the
// parent field, which are set by separate calls and must be kept in step by the caller. Tearing it
// down relies on each child's destructor, with a removal afterwards as a backstop.
nyEventHandler::nyEventHandler() {}
nyEventHandler::~nyEventHandler() {}
void nyEventHandler::OnMenuCommand(long) {}
void nyEventHandler::OnMenuSelect(long) {}
void nyEventHandler::OnCommand(nyWindowBase *, nyCommandEvent *) {}
void nyEventHandler::OnScroll(nyScrollEvent *) {}
void nyEventHandler::OnPaint() {}
void nyEventHandler::OnSize(int, int) {}
void nyEventHandler::OnHook7(long, long) {}
void nyEventHandler::OnEvent(nyMouseEvent *) {}
void nyEventHandler::OnChar(nyKeyEvent *) {}
int nyEventHandler::OnKeyHook(nyKeyEvent *) { return 0; }
int nyEventHandler::OnClose() { return 1; }
void nyEventHandler::OnActivate(int) {}
void nyEventHandler::OnSetFocus() {}
void nyEventHandler::OnKillFocus() {}
void nyEventHandler::OnDropFile(char *) {}
void nyEventHandler::OnHook16(long, long, long) {}
void nyEventHandler::OnHook17(long, long, long) {}
void nyEventHandler::OnHook18(long, long) {}
void nyEventHandler::OnHook19(long) {}
void nyEventHandler::OnHook20(long) {}
void nyEventHandler::OnHook21(long) {}
int nyEventHandler::OnHook22(long) { return 0; }

nyWindowBase::nyWindowBase() {
  type_number = nyTYPE_WINDOW;
  disable_depth = 0;
  style = 0;
  font = nullptr;
  parent = nullptr;
  shown = 1;
  allow_double_click = 0;
  cursor = nullptr;
  paint_flag = 1;
  captured = 0;
  native_window = nullptr;
  name = nullptr;
  callback = nullptr;
  children = new nyChildList();
  // The registration is for the address of the field, which is what lets the collector clear it.
  // SetParent stores into the same field and registers nothing itself.
  GC_general_register_disappearing_link((void **)&parent, nullptr);
}

nyWindowBase::~nyWindowBase() {
  name = nullptr;  // the collector owns the copy
}

// Null is ignored, so a procedure once set can be replaced here but not removed.
void nyWindowBase::SetCallback(nyCommandProc proc) {
  if (proc) callback = proc;
}

void nyWindowBase::SetSize(int width, int height) { SetSize(-1, -1, width, height, 0); }
void nyWindowBase::Move(int x, int y) { SetSize(x, y, -1, -1, 0); }

nyWindowBase *nyWindowBase::GetParent() { return parent; }
// Changes the field alone: neither the old nor the new parent's child list is touched, and
// AddChild in turn does not set this field.
void nyWindowBase::SetParent(nyWindowBase *window) { parent = window; }

nyWindowBase *nyWindowBase::GetGrandParent() { return parent ? parent->GetParent() : nullptr; }

// Writes none of its outputs, so a caller that may reach this default has to initialise them.
void nyWindowBase::GetTextExtent(const char *, float *, float *, float *, float *, nyFont *, int) {}

void nyWindowBase::SetTitle(const char *) {}
char *nyWindowBase::GetTitle() { return nullptr; }

void nyWindowBase::SetName(const char *text) { name = text ? nyCopyString(text) : nullptr; }

void nyWindowBase::Fit() {}
void nyWindowBase::Centre(int) {}
int nyWindowBase::SetScrollPos(int, int) { return 0; }
int nyWindowBase::SetScrollRange(int, int) { return 0; }
int nyWindowBase::GetScrollPos(int) { return 0; }
int nyWindowBase::GetScrollRange(int) { return 0; }
void nyWindowBase::OnHook65(long) {}
void nyWindowBase::OnHook66(long, long) {}
void nyWindowBase::OnHook67(long, long) {}
void nyWindowBase::OnHook68(long, long) {}
void nyWindowBase::OnHook69(long, long) {}
void nyWindowBase::OnHook70(long, long) {}

// Needs a live child list, so it must not be called once the nyWindow destructor has cleared it.
void nyWindowBase::AddChild(nyWindowBase *child) { children->Append(child); }

void nyWindowBase::RemoveChild(nyWindowBase *child) {
  // The list is null after the nyWindow destructor has run its course, and a removal arriving then
  // is ignored.
  if (children) children->Remove(child);
}

void nyWindowBase::DestroyChildren() {
  nyChildNode *node;
  // The first entry is fetched afresh each time, because deleting a child changes the list and may
  // remove other entries too; a saved next node could be stale.
  while ((node = children->NextNode(nullptr)) != nullptr) {
    nyWindowBase *child = (nyWindowBase *)node->Data();
    // The nyWindow destructor normally removes the entry through the child's parent field.
    // Afterwards the pointer serves only as the key for the removal below.
    delete child;
    // A child whose destructor left its entry must not stop the loop.
    children->Remove(child);
  }
}

void nyWindowBase::ForEachChild(void (*fn)(nyWindowBase *, void *), void *data) {
  nyChildNode *node = children->NextNode(nullptr);
  while (node) {
    nyWindowBase *child = (nyWindowBase *)node->Data();
    // The next node is taken before the visit, since fn may delete the child and its entry with
    // it. It must not remove the following sibling, whose node is already held here.
    node = node->Next();
    child->ForEachChild(fn, data);
  }
  // Nothing of this window is used after the call, so fn may delete it. For a window W with
  // children A and C, where A holds B, the order is B, A, C, W.
  fn(this, data);
}
