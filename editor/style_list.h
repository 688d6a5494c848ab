/* Style lists: the styles that the editors sharing a list use, handed out
   by content so that equal requests share one style, with named styles
   and change observers.

   Order invariant: the basic style ("Basic") is at index 0, and every
   style's base and shift style stand before it, so that a list can be
   written and read back by index. Styles are never removed one by one. */
#ifndef EDITOR_STYLE_LIST_H
#define EDITOR_STYLE_LIST_H

#include "toolkit/draw/object.h"

class nyStyle;
class nyStyleDelta;

typedef void (*nyStyleNotifyProc)(nyStyle *changed, void *data);

/* One registration; the key handed out is the record itself. */
struct nyStyleObserver {
  nyStyleNotifyProc callback;
  void *data;  // cleared when a weakly held datum is collected
  bool weak;
};

class nyStyleList : public nyObject {
 public:
  nyStyleList();

  void Clear();
  void CopyFrom(nyStyleList *other);
  nyStyle *BasicStyle() { return basic_style; }
  int Number() const { return count; }
  nyStyle *IndexToStyle(int i);
  int StyleToIndex(nyStyle *s);
  nyStyle *FindNamedStyle(const char *name);
  nyStyle *FindOrCreateStyle(nyStyle *base, nyStyleDelta *delta);
  nyStyle *FindOrCreateJoinStyle(nyStyle *base, nyStyle *shift);
  nyStyle *NewNamedStyle(const char *name, nyStyle *like);
  nyStyle *ReplaceNamedStyle(const char *name, nyStyle *like);
  nyStyle *Convert(nyStyle *s);

  /* With late_weak the registration does not keep data alive. */
  void *NotifyOnChange(nyStyleNotifyProc f, void *data, bool late_weak);
  void ForgetNotification(void *key);
  void NotifyChange(nyStyle *s);

  /* Whether following candidate's base (and shift) links reaches s. */
  bool IsAncestor(nyStyle *s, nyStyle *candidate);
  /* Puts m directly in front of s when it stands behind it. */
  void MoveBefore(nyStyle *m, nyStyle *s);

 private:
  nyStyle *MakeBasicStyle();
  nyStyle *NamedStyle(const char *name, nyStyle *like, bool replace);
  nyStyle *Fix(nyStyle *s);
  void Append(nyStyle *s);

  nyStyle **styles;
  int count, capacity;
  nyStyle *basic_style;
  nyStyleObserver **observers;
  int observer_count, observer_capacity;
};

/* The program's one shared list (made by nyInitTheStyleList on first use). */
nyStyleList *nyTheStyleList();
/* Reads the default font size from the settings and makes the shared list. */
void nyInitTheStyleList();

#endif
