/* Style lists: the basic style, find-or-create, join and named styles,
   conversion from other lists, ordering and change observers; the
   program's shared list. */
#include "editor/style_list.h"

#include <cstring>
#include <initializer_list>

#include "editor/editor_types.h"
#include "editor/pointer_array.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/toolkit_glue.h"
#include "gc.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/pen.h"
#include "toolkit/runtime_services.h"

// Hands out styles so that equal requests share one object: a request is brought to a common form
// and looked up, and on a miss the new style is linked under its parents, updated and then
// appended, which also files it in the lookup table. Conversion from another list goes through the
// same find-or-create calls, parents first. New styles are appended behind their parents, so the
// order by index holds by itself; redefining a named style can break it and then calls for a
// reorder. Clear starts new arrays and a new basic style, so earlier indices do not outlast it.
static nyStyleList *the_style_list = nullptr;

void nyInitTheStyleList()
{
  if (the_style_list) return;
  int size = 10;
  // The size must be set before the list is built, because MakeBasicStyle reads nyDefaultFontSize
  // for its font. A missing setting, or one of zero or less, leaves the default as it was.
  if (nyReadSettingInt("defaultFontSize", &size) && size > 0) nyDefaultFontSize = size;
  GC_add_root(the_style_list);
  the_style_list = new nyStyleList();
}

nyStyleList *nyTheStyleList()
{
  if (!the_style_list) nyInitTheStyleList();
  return the_style_list;
}

nyStyleList::nyStyleList() : nyObject(true)
{
  nySetType(this, nyTYPE_STYLE_LIST);
  Clear();
}

nyStyle *nyStyleList::MakeBasicStyle()
{
  nyStyle *s = new nyStyle();
  s->list = this;
  s->name = const_cast<char *>("Basic");
  s->delta = new nyStyleDelta(nyCHANGE_NORMAL);
  s->font = nyFindFont(nyDefaultFontSize, nyDEFAULT, nyNORMAL, nyNORMAL, false);
  s->pen = nyFindPen(s->foreground, 0, nySOLID);
  s->brush = nyFindBrush(s->background, nySOLID);
  s->alignment = 1;
  s->transparent_text_backing = 1;
  return s;
}

// Append must find a count of 0, so that the basic style lands at index 0, and a table size of 0,
// which makes IndexStyle build a new table.
void nyStyleList::Clear()
{
  styles = nullptr;
  count = capacity = 0;
  table = nullptr;
  table_size = table_used = 0;
  basic_style = MakeBasicStyle();
  Append(basic_style);
  // Only the owner's registration stays.
  nyStyleObserver **old = observers;
  // The kept registrations go into a new array, so a NotifyChange round still walking the old one
  // sees a different pointer and stops.
  int n = observer_count;
  observers = nullptr;
  observer_count = observer_capacity = 0;
  for (int i = 0; i < n; i++)
    if (old[i]->owner) nyArrayAppend(observers, observer_count, observer_capacity, old[i]);
}

// The style needs its name, or its base and delta or shift, before this call, because IndexStyle
// hashes them. It enters the array first, so a rebuild set off by the filing already includes it.
void nyStyleList::Append(nyStyle *s)
{
  s->index = count;
  nyArrayAppend(styles, count, capacity, s, 8);
  IndexStyle(s);
}

/* One conversion into this list: each style of the other list is
   converted once, its answer kept in the style until the conversion
   ends. */
struct nyStyleList::Conversion {
  // An answer stored in a style counts only while the style's conversion field equals this number.
  unsigned walk = nyStyle::NewConversion();
  nyStyle **done = nullptr;
  int count = 0, capacity = 0;
  Conversion() = default;
  Conversion(const Conversion &) = delete;
  ~Conversion()
  {
    for (int i = 0; i < count; i++) done[i]->converted = nullptr;
  }
};

void nyStyleList::CopyFrom(nyStyleList *other)
{
  // Clear would empty the source before it could be read.
  if (other == this) return;
  Clear();
  Conversion c;
  for (int i = 0; i < other->count; i++) Convert(other->styles[i], c);
}

nyStyle *nyStyleList::IndexToStyle(int i) { return i >= 0 && i < count ? styles[i] : nullptr; }

// The slot comparison matters after Clear: an old style still names this list and may hold an
// index in range, but it no longer stands there, so the answer is -1.
int nyStyleList::StyleToIndex(nyStyle *s)
{
  return s && s->list == this && s->index >= 0 && s->index < count && styles[s->index] == s ? s->index : -1;
}

/* A style of another list (or none) stands for the basic style. */
nyStyle *nyStyleList::Fix(nyStyle *s) { return s && s->list == this ? s : basic_style; }

nyStyle *nyStyleList::FindOrCreateStyle(nyStyle *base, nyStyleDelta *delta)
{
  base = Fix(base);
  nyStyleDelta *working = new nyStyleDelta();
  if (delta) working->Copy(delta);
  // Folds unnamed delta styles into the request, so that different routes meet in one style. With
  // U made from the basic style by bold, asking for size +2 on U becomes bold and size +2 on the
  // basic style. A named style, a join or a delta that cannot be folded ends the walk, and the
  // base reached so far is used.
  while (!base->name && !base->IsJoin() && base->base_style) {
    if (!working->Collapse(base->delta)) break;
    base = base->base_style;
  }
  if (nyStyle *same = FindUnnamed(base, working, nullptr)) return same;
  nyStyle *s = new nyStyle();
  s->list = this;
  s->delta = working;
  s->base_style = base;
  base->AddChild(s);
  s->Update(nullptr, nullptr, true, true);
  Append(s);
  return s;
}

nyStyle *nyStyleList::FindOrCreateJoinStyle(nyStyle *base, nyStyle *shift)
{
  base = Fix(base);
  if (!shift || shift->list != this) return base;
  // A shift exactly at the limit is still accepted; a longer one is reported and the base comes
  // back unjoined.
  if (shift->chain_length > nyStyle::kLongestShiftChain) {
    report_error_message("Style chain too long.");
    return base;
  }
  if (nyStyle *same = FindUnnamed(base, nullptr, shift)) return same;
  nyStyle *s = new nyStyle();
  s->list = this;
  s->shift_style = shift;
  s->base_style = base;
  base->AddChild(s);
  shift->AddChild(s);
  s->Update(nullptr, nullptr, true, true);
  Append(s);
  return s;
}

static char *copy_name(const char *n)
{
  if (!n) n = "";
  size_t len = strlen(n);
  char *c = static_cast<char *>(GC_alloc_ptrfree(len + 1));
  memcpy(c, n, len + 1);
  return c;
}

// The result takes over the content of like instead of being based on it: it gets like's base,
// with a copy of like's delta or the same shift style. When like is the basic style, it gets that
// as its base and a delta that changes nothing.
nyStyle *nyStyleList::NamedStyle(const char *name, nyStyle *like, bool replace)
{
  like = Fix(like);
  if (!name) name = "";
  nyStyle *s = FindNamedStyle(name);
  bool fresh = false;
  if (s) {
    // Redefining s from a style that depends on it would close a loop of base and shift links, so
    // the old definition stays.
    if (!replace || s == basic_style || IsAncestor(s, like)) return s;
    if (s->base_style) s->base_style->RemoveChild(s);
    if (s->shift_style) s->shift_style->RemoveChild(s);
    s->shift_style = nullptr;
  } else {
    s = new nyStyle();
    s->name = copy_name(name);
    s->list = this;
    fresh = true;
  }
  if (like->IsJoin()) {
    s->shift_style = like->shift_style;
    like->shift_style->AddChild(s);
  } else {
    s->delta = new nyStyleDelta();
    if (like != basic_style) s->delta->Copy(like->delta);
  }
  s->base_style = like == basic_style ? basic_style : like->base_style;
  s->base_style->AddChild(s);
  s->Update(nullptr, nullptr, true, true);
  // A redefined style needs no new filing, as the table holds it under its name, which has not
  // changed.
  if (fresh) {
    Append(s);
  } else if (s->base_style->index > s->index || (s->shift_style && s->shift_style->index > s->index)) {
    // Redefined from styles that stand after it: so that the list still
    // reads back, they move in front of it.
    RestoreOrder();
  }
  return s;
}

nyStyle *nyStyleList::NewNamedStyle(const char *name, nyStyle *like) { return NamedStyle(name, like, false); }

nyStyle *nyStyleList::ReplaceNamedStyle(const char *name, nyStyle *like) { return NamedStyle(name, like, true); }

nyStyle *nyStyleList::Convert(nyStyle *s)
{
  Conversion c;
  return Convert(s, c);
}

/* The answer for s when it needs no other conversion first, else null. */
nyStyle *nyStyleList::ConvertDirectly(nyStyle *s)
{
  if (!s) return basic_style;
  if (s->list == this) return s;
  if (s->name)
    if (nyStyle *same = FindNamedStyle(s->name)) return same;
  return nullptr;
}

/* Converts s after its base and shift chain, with a stack of its own. */
nyStyle *nyStyleList::Convert(nyStyle *s, Conversion &c)
{
  unsigned walk = c.walk;
  auto answer = [&](nyStyle *x) -> nyStyle * {
    if (x && x->conversion == walk) return x->converted;
    return ConvertDirectly(x);
  };
  if (nyStyle *r = answer(s)) return r;
  nyStyle **stack = nullptr;
  int top = 0, capacity = 0;
  // A style stays on the stack until its parents are answered. For a join J of B and S, both made
  // from the basic style, the stack grows to J, B, S; S and B are converted and popped, and J is
  // built last.
  nyArrayAppend(stack, top, capacity, s);
  while (top > 0) {
    nyStyle *x = stack[top - 1];
    // A style can be pushed twice, for instance as both base and shift of one join; the second
    // copy finds the answer and is dropped.
    if (answer(x)) {
      top--;
      continue;
    }
    nyStyle *base = x->base_style ? answer(x->base_style) : basic_style;
    nyStyle *shift = x->IsJoin() ? answer(x->shift_style) : nullptr;
    if (!base || (x->IsJoin() && !shift)) {
      if (!base) nyArrayAppend(stack, top, capacity, x->base_style);
      if (x->IsJoin() && !shift) nyArrayAppend(stack, top, capacity, x->shift_style);
      continue;
    }
    nyStyle *r = x->IsJoin() ? FindOrCreateJoinStyle(base, shift) : FindOrCreateStyle(base, x->delta);
    if (x->name) r = NewNamedStyle(x->name, r);
    x->converted = r;
    x->conversion = walk;
    nyArrayAppend(c.done, c.count, c.capacity, x);
    top--;
  }
  return answer(s);
}

bool nyStyleList::IsAncestor(nyStyle *s, nyStyle *k)
{
  if (k == s) return true;
  // This shortcut relies on every base and shift link being matched by an AddChild.
  if (!k || !s || s->child_count == 0) return false;  // nothing is made from s
  // Every style reached from k by base and shift links, each once.
  unsigned walk = nyStyle::NewWalk();
  nyStyle **stack = nullptr;
  int top = 0, capacity = 0;
  nyArrayAppend(stack, top, capacity, k);
  while (top > 0) {
    nyStyle *x = stack[--top];
    if (x == s) return true;
    if (x->visit == walk) continue;
    x->visit = walk;
    if (!x->base_style) continue;
    nyArrayAppend(stack, top, capacity, x->base_style);
    if (x->shift_style) nyArrayAppend(stack, top, capacity, x->shift_style);
  }
  return false;
}

void nyStyleList::MoveBefore(nyStyle *m, nyStyle *s)
{
  int mi = StyleToIndex(m), si = StyleToIndex(s);
  if (mi < 0 || si < 0 || mi <= si) return;
  // With s at 2 and m at 5, the styles at 2, 3 and 4 move to 3, 4 and 5, and m takes 2.
  for (int i = mi; i > si; i--) {
    styles[i] = styles[i - 1];
    styles[i]->index = i;
  }
  styles[si] = m;
  m->index = si;
}

bool nyStyleList::RestoreOrder()
{
  // Each style in list order, after whatever of its base and shift chain
  // has not been placed yet.
  unsigned walk = nyStyle::NewWalk();
  nyStyle **order = static_cast<nyStyle **>(GC_native_new(count * sizeof(nyStyle *)));
  int placed = 0;
  nyStyle **stack = nullptr;
  int top = 0, capacity = 0;
  for (int i = 0; i < count; i++) {
    nyArrayAppend(stack, top, capacity, styles[i]);
    while (top > 0) {
      nyStyle *x = stack[top - 1];
      if (x->visit == walk) {
        top--;
        continue;
      }
      nyStyle *need = nullptr;
      // One missing parent is pushed per turn and x is looked at again, so both get placed.
      // StyleToIndex reads the array, which is why the array is rewritten only after the whole
      // walk.
      for (nyStyle *b : {x->base_style, x->shift_style})
        if (b && b->list == this && b->visit != walk && StyleToIndex(b) >= 0) need = b;
      if (need) {
        nyArrayAppend(stack, top, capacity, need);
        continue;
      }
      x->visit = walk;
      // With Basic, A, B in the list and A now based on B, the order becomes Basic, B, A.
      order[placed++] = x;
      top--;
    }
  }
  bool moved = false;
  for (int i = 0; i < count; i++) {
    moved |= styles[i] != order[i];
    styles[i] = order[i];
    styles[i]->index = i;
  }
  return moved;
}

/* ----------------------------------------------------------- observers */

void *nyStyleList::NotifyOnChange(nyStyleNotifyProc f, void *data, bool late_weak, bool owner)
{
  nyStyleObserver *r;
  if (late_weak) {
    // The collector does not scan a pointer-free record, so its data field does not count as a
    // reference to the datum.
    r = static_cast<nyStyleObserver *>(GC_alloc_ptrfree(sizeof(nyStyleObserver)));
    r->callback = f;
    r->data = data;
    r->weak = true;
    r->owner = owner;
    GC_register_late_disappearing_link(&r->data, data);
  } else {
    r = static_cast<nyStyleObserver *>(GC_alloc(sizeof(nyStyleObserver)));
    r->callback = f;
    r->data = data;
    r->weak = false;
    r->owner = owner;
  }
  for (int i = 0; i < observer_count; i++)
    if (observers[i]->weak && !observers[i]->data) {
      // Reusing the slot of a collected datum keeps short-lived observers from growing the array;
      // the newcomer takes over that slot's place in the calling order.
      observers[i] = r;
      return r;
    }
  nyArrayAppend(observers, observer_count, observer_capacity, r);
  return r;
}

void nyStyleList::ForgetNotification(void *key)
{
  for (int i = 0; i < observer_count; i++)
    if (observers[i] == key) {
      if (observers[i]->weak) GC_unregister_disappearing_link(&observers[i]->data);
      for (int j = i + 1; j < observer_count; j++) observers[j - 1] = observers[j];
      observers[--observer_count] = nullptr;
      return;
    }
}

// The count is taken at the start, so observers appended during the round are not called in it.
// The other two tests cover callbacks that forget registrations or replace the array, as Clear
// does.
void nyStyleList::NotifyChange(nyStyle *s)
{
  nyStyleObserver **list = observers;
  int n = observer_count;
  for (int i = 0; i < n && i < observer_count && list == observers; i++)
    list[i]->callback(s, list[i]->data);
}
