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
  bool owner;  // an editor that uses the list: kept when the list is cleared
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

  /* With late_weak the registration does not keep data alive. The
     owners' registrations (the editors that use the list) outlive Clear
     and CopyFrom; every other one is forgotten there. */
  void *NotifyOnChange(nyStyleNotifyProc f, void *data, bool late_weak, bool owner = false);
  void ForgetNotification(void *key);
  void NotifyChange(nyStyle *s);
  /* The registrations in order, for finding one by its data. */
  int ObserverCount() const { return observer_count; }
  nyStyleObserver *Observer(int i) const { return observers[i]; }

  /* Whether following candidate's base (and shift) links reaches s. */
  bool IsAncestor(nyStyle *s, nyStyle *candidate);
  /* Puts m directly in front of s when it stands behind it. */
  void MoveBefore(nyStyle *m, nyStyle *s);
  /* Restores the order invariant (every style after its base and shift
     style), keeping the current order where it holds; true when anything
     moved. */
  bool RestoreOrder();
  /* Files a style again under its name, or its base and delta or shift,
     after those changed (stale entries are passed over by their check). */
  void Reindex(nyStyle *s) { IndexStyle(s); }

 private:
  nyStyle *MakeBasicStyle();
  nyStyle *NamedStyle(const char *name, nyStyle *like, bool replace);
  nyStyle *Fix(nyStyle *s);
  nyStyle *ConvertDirectly(nyStyle *s);
  struct Conversion;
  nyStyle *Convert(nyStyle *s, Conversion &c);
  void Append(nyStyle *s);
  // The lookup table of named styles by name and of unnamed ones by
  // their base and delta or shift (style_list_index.cpp).
  void IndexStyle(nyStyle *s);
  void RebuildIndex(int size);
  nyStyle *LookUp(unsigned hash, bool (*match)(nyStyle *, const void *), const void *key);
  /* The first style in list order without name made from base by an
     equal delta, or, with a shift, the join of base and shift. */
  nyStyle *FindUnnamed(nyStyle *base, nyStyleDelta *delta, nyStyle *shift);

  nyStyle **styles;
  int count, capacity;
  nyStyle *basic_style;
  nyStyleObserver **observers;
  int observer_count, observer_capacity;
  nyStyle **table;  // open addressing; entries may be stale, so each is checked
  int table_size, table_used;
};

/* The program's one shared list (made by nyInitTheStyleList on first use). */
nyStyleList *nyTheStyleList();
/* Reads the default font size from the settings and makes the shared list. */
void nyInitTheStyleList();

#endif
