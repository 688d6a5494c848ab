/* Styles: the font, colours, pen, brush, alignment and text backing with
   which a snip is drawn, derived from a base style by a delta or, for a
   join style, by the delta chain of a shift style.

   Invariants: a style's base and shift styles belong to its list and never
   lead back to the style itself; every derived attribute is a function of
   the base's attributes and the delta (or shift chain), kept current by
   Update. The list's basic style has no base and never changes. */
#ifndef EDITOR_STYLE_H
#define EDITOR_STYLE_H

#include "toolkit/draw/object.h"

class nyColour;
class nyFont;
class nyPen;
class nyBrush;
class nyDC;
class nyStyleDelta;
class nyStyleList;

class nyStyle : public nyObject {
 public:
  nyStyle();
  ~nyStyle() override;

  const char *GetName() const { return name; }
  int GetFamily();
  const char *GetFace();
  int GetSize();
  int GetWeight();
  int GetStyle();
  bool GetUnderlined();
  nyFont *GetFont() { return font; }
  nyColour *GetForeground() { return foreground; }
  nyColour *GetBackground() { return background; }
  int GetAlignment() { return alignment; }
  bool GetTransparentTextBacking() { return transparent_text_backing != 0; }
  nyPen *GetPen() { return pen; }
  nyBrush *GetBrush() { return brush; }

  bool IsJoin() const { return shift_style != nullptr; }
  void GetDelta(nyStyleDelta *into);
  void SetDelta(nyStyleDelta *d);
  nyStyle *GetShiftStyle();
  void SetShiftStyle(nyStyle *s);
  nyStyle *GetBaseStyle() { return base_style; }
  void SetBaseStyle(nyStyle *s);

  void SwitchTo(nyDC *dc, nyStyle *prev);
  float GetTextWidth(nyDC *dc);
  float GetTextHeight(nyDC *dc);
  float GetTextDescent(nyDC *dc);
  float GetTextSpace(nyDC *dc);

  /* Recomputes the style (into target when given) from its base, or from
     base_override; with dependents the styles derived from it follow; the
     list's observers hear of it, with an end-of-batch notice when notify. */
  void Update(nyStyle *base_override, nyStyle *target, bool dependents, bool notify);
  /* The recomputation alone, into T; false when there is nothing to
     compute from. */
  bool Compute(nyStyle *base_override, nyStyle *T);
  /* The most deltas a join style applies: each join applies its shift
     style's whole chain, and chains that joins of joins double grow past
     any use within a few dozen styles. A join whose shift chain is longer
     keeps its base's values. */
  static const int kLongestShiftChain = 1024;
  /* A fresh mark for the walks over styles that visit each style once. */
  static unsigned NewWalk();
  /* A fresh number for one conversion into another list. */
  static unsigned NewConversion();

  nyStyleList *list;
  char *name;
  nyStyle *base_style;
  nyStyle *shift_style;
  nyStyleDelta *delta;
  int transparent_text_backing;
  nyColour *foreground, *background;
  nyFont *font;
  nyPen *pen;
  nyBrush *brush;
  int alignment;
  nyDC *metrics_dc;
  float text_width, text_height, text_descent, text_space;
  int index;         // position in the list (kept by the list)
  int chain_length;  // deltas from the basic style to this one, saturated
  unsigned visit;    // the last walk that reached this style
  // Its counterpart in another list, made in conversion number conversion.
  nyStyle *converted;
  unsigned conversion;
  // The styles whose base or shift style this one is.
  nyStyle **children;
  int child_count, child_capacity;
  void AddChild(nyStyle *s);
  void RemoveChild(nyStyle *s);

 private:
  void Measure(nyDC *dc);
  void Notify(nyStyle *changed, bool notify);
};

#endif
