/* Styles: attribute access, the base and shift setters, switching a
   drawing context to a style, cached text metrics and the recomputation
   of a style from its base. */
#include "editor/style.h"

#include <algorithm>
#include <cmath>

#include "editor/editor_types.h"
#include "editor/pointer_array.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/toolkit_glue.h"
#include "gc.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/dc.h"

nyStyle::nyStyle() : nyObject(false) {
  nySetType(this, nyTYPE_STYLE);
  foreground = nyNewColour(0, 0, 0);
  background = nyNewColour(255, 255, 255);
  alignment = 1;
}

nyStyle::~nyStyle() {
  children = nullptr;
  child_count = child_capacity = 0;
  list = nullptr;
  delta = nullptr;
  shift_style = nullptr;
}

void nyStyle::AddChild(nyStyle *s) { nyArrayAppend(children, child_count, child_capacity, s); }

void nyStyle::RemoveChild(nyStyle *s) {
  for (int i = 0; i < child_count; i++)
    if (children[i] == s) {
      for (int j = i + 1; j < child_count; j++) children[j - 1] = children[j];
      children[--child_count] = nullptr;
      return;
    }
}

int nyStyle::GetFamily() { return nyFontSpecOf(font).family; }
const char *nyStyle::GetFace() { return nyFontFace(font); }
int nyStyle::GetSize() { return nyFontSpecOf(font).size; }
int nyStyle::GetWeight() { return nyFontSpecOf(font).weight; }
int nyStyle::GetStyle() { return nyFontSpecOf(font).style; }
bool nyStyle::GetUnderlined() { return nyFontSpecOf(font).underlined; }

void nyStyle::GetDelta(nyStyleDelta *into) {
  if (!into) return;
  if (IsJoin() || !delta)
    into->SetDelta(nyCHANGE_NOTHING);
  else
    into->Copy(delta);
}

void nyStyle::SetDelta(nyStyleDelta *d) {
  if (!d || IsJoin() || !delta || !base_style || (list && this == list->BasicStyle())) return;
  if (!list) {
    delta->Copy(d);
    Update(nullptr, nullptr, true, true);
    return;
  }
  delta->Copy(d);
  list->Reindex(this);
  Update(nullptr, nullptr, true, true);
}

nyStyle *nyStyle::GetShiftStyle() {
  if (shift_style) return shift_style;
  return (list ? list : nyTheStyleList())->BasicStyle();
}

void nyStyle::SetShiftStyle(nyStyle *s) {
  if (!IsJoin() || !list || !s || s->list != list) return;
  if (list->IsAncestor(this, s)) return;
  shift_style->RemoveChild(this);
  s->AddChild(this);
  shift_style = s;
  if (s->index > index) list->RestoreOrder();
  list->Reindex(this);
  Update(nullptr, nullptr, true, true);
  Update(nullptr, nullptr, true, true);
}

void nyStyle::SetBaseStyle(nyStyle *s) {
  if (!list || this == list->BasicStyle()) return;
  if (!s) s = list->BasicStyle();
  if (s->list != list || list->IsAncestor(this, s)) return;
  if (base_style) base_style->RemoveChild(this);
  s->AddChild(this);
  base_style = s;
  if (s->index > index) list->RestoreOrder();
  list->Reindex(this);
  Update(nullptr, nullptr, true, true);
}

/* ------------------------------------------------------------ drawing */

static bool same_rgb(nyColour *a, nyColour *b) {
  unsigned char r1, g1, b1, r2, g2, b2;
  nyColourGet(a, &r1, &g1, &b1);
  nyColourGet(b, &r2, &g2, &b2);
  return r1 == r2 && g1 == g2 && b1 == b2;
}

void nyStyle::SwitchTo(nyDC *dc, nyStyle *prev) {
  if (!dc) return;
  if (!prev || prev->font != font) dc->SetFont(font);
  if (!prev || !same_rgb(prev->foreground, foreground)) dc->SetTextForeground(foreground);
  if (!prev || !same_rgb(prev->background, background)) dc->SetTextBackground(background);
  if (!prev || prev->pen != pen) dc->SetPen(pen);
  if (!prev || !prev->transparent_text_backing != !transparent_text_backing)
    dc->SetTextMode(transparent_text_backing ? nyTEXT_TRANSPARENT : nyTEXT_SOLID);
}

void nyStyle::Measure(nyDC *dc) {
  if (!dc) {
    text_width = text_height = text_descent = text_space = 0;
    return;
  }
  if (dc == metrics_dc) return;
  metrics_dc = dc;
  float w = 0, h = 0, d = 0, s = 0;
  dc->GetTextExtent(" ", &w, &h, &d, &s, font, false, 0);
  text_width = w, text_height = h, text_descent = d, text_space = s;
}

float nyStyle::GetTextWidth(nyDC *dc) { return Measure(dc), text_width; }
float nyStyle::GetTextHeight(nyDC *dc) { return Measure(dc), text_height; }
float nyStyle::GetTextDescent(nyDC *dc) { return Measure(dc), text_descent; }
float nyStyle::GetTextSpace(nyDC *dc) { return Measure(dc), text_space; }

/* ------------------------------------------------------------- update */

/* (on, off) pair with -1 unset: off met in the base turns the value back
   to the neutral one; on sets it. */
static int apply_pair(int base, int on, int off, int neutral) {
  if (base == off) {
    if (on != off && on != -1) return on;
    return neutral;
  }
  return on != -1 ? on : base;
}

static int apply_flag_pair(int base, int on, int off) {
  if (on && off) return !base;
  if (off) return 0;
  if (on) return 1;
  return base;
}

static int clamp_component(double v) {
  if (!(v >= 0)) return 0;
  if (v > 255) return 255;
  return (int)v;
}

/* What a style's recomputation produces, as plain values: a delta chain
   is applied step by step to these, and only the result becomes a font,
   colours, a pen and a brush. */
struct StyleValues {
  int size, id, family, style, weight;
  bool underlined;
  int alignment, transparent;
  unsigned char fg[3], bg[3];
};

static StyleValues values_of(nyStyle *s) {
  nyFontSpec f = nyFontSpecOf(s->font);
  StyleValues v{f.size, f.id, f.family, f.style, f.weight, f.underlined, s->alignment, s->transparent_text_backing,
                {},     {}};
  nyColourGet(s->foreground, &v.fg[0], &v.fg[1], &v.fg[2]);
  nyColourGet(s->background, &v.bg[0], &v.bg[1], &v.bg[2]);
  return v;
}

static void apply_colour(unsigned char c[3], const nyMultColor *m, const nyAddColor *a) {
  c[0] = static_cast<unsigned char>(clamp_component(c[0] * (double)m->r + a->r));
  c[1] = static_cast<unsigned char>(clamp_component(c[1] * (double)m->g + a->g));
  c[2] = static_cast<unsigned char>(clamp_component(c[2] * (double)m->b + a->b));
}

static void apply_delta(StyleValues &v, nyStyleDelta *D) {
  int size = (int)(v.size * D->size_mult) + D->size_add;
  v.size = size <= 0 ? 1 : size;
  if (D->face || D->family != -1) {
    int family = D->family == -1 ? v.family : D->family;
    v.id = D->face ? nyFontIdForFace(D->face, family) : family;
    v.family = nyFontIdFamily(v.id);
  }
  v.style = apply_pair(v.style, D->style_on, D->style_off, nyNORMAL);
  v.weight = apply_pair(v.weight, D->weight_on, D->weight_off, nyNORMAL);
  v.alignment = apply_pair(v.alignment, D->alignment_on, D->alignment_off, 1);
  v.underlined = apply_flag_pair(v.underlined, D->underlined_on, D->underlined_off);
  v.transparent = apply_flag_pair(v.transparent, D->transparent_text_backing_on, D->transparent_text_backing_off);
  apply_colour(v.fg, D->foreground_mult, D->foreground_add);
  apply_colour(v.bg, D->background_mult, D->background_add);
}

/* Applies the deltas that lead from the basic style to s, in order, to v:
   a delta style's after its base's chain, a join style's base chain and
   then its shift chain. Walked with a stack of its own, so that no chain
   is too deep for the native stack. */
static void apply_chain(nyStyle *s, StyleValues &v) {
  struct Step {
    nyStyle *style;
    bool apply;  // the style's own delta, its base's chain being done
  };
  int capacity = 16, n = 0;
  Step *stack = static_cast<Step *>(GC_native_new(capacity * sizeof(Step)));
  auto push = [&](nyStyle *style, bool apply) {
    if (n == capacity) {
      Step *grown = static_cast<Step *>(GC_native_new(2 * capacity * sizeof(Step)));
      for (int i = 0; i < n; i++) grown[i] = stack[i];
      stack = grown;
      capacity *= 2;
    }
    stack[n++] = Step{style, apply};
  };
  push(s, false);
  while (n > 0) {
    Step top = stack[--n];
    nyStyle *x = top.style;
    if (top.apply) {
      apply_delta(v, x->delta);
    } else if (x->base_style && (!x->list || x != x->list->BasicStyle())) {
      if (x->shift_style) {
        if (!x->list) continue;
        push(x->shift_style, false);
      } else {
        push(x, true);
      }
      push(x->base_style, false);
    }
  }
}

static void store_values(nyStyle *T, const StyleValues &v) {
  T->font = nyFindFont(v.size, v.id, v.style, v.weight, v.underlined);
  T->metrics_dc = nullptr;
  T->alignment = v.alignment;
  T->transparent_text_backing = v.transparent;
  nyColourSet(T->foreground, v.fg[0], v.fg[1], v.fg[2]);
  nyColourSet(T->background, v.bg[0], v.bg[1], v.bg[2]);
  T->pen = nyFindPen(T->foreground, 0, nySOLID);
  T->brush = nyFindBrush(T->background, nySOLID);
}

void nyStyle::Notify(nyStyle *changed, bool notify) {
  if (!list) return;
  list->NotifyChange(changed);
  if (notify) list->NotifyChange(nullptr);
}

static const int kLongestChain = 1 << 30;  // chain lengths saturate here

static int chain_sum(int a, int b) { return a > kLongestChain - b ? kLongestChain : a + b; }

/* Recomputes the style from its base's values: a delta style applies its
   delta to them, a join style its shift style's whole chain. */
bool nyStyle::Compute(nyStyle *base_override, nyStyle *T) {
  StyleValues v;
  if (base_override) {
    v = values_of(base_override);
    apply_chain(this, v);
  } else {
    if (!base_style || (shift_style && !list)) return false;
    v = values_of(base_style);
    if (shift_style && shift_style->chain_length > kLongestShiftChain) {
      chain_length = kLongestChain;  // and so every join made from it is refused too
    } else if (shift_style) {
      apply_chain(shift_style, v);
      chain_length = chain_sum(base_style->chain_length, shift_style->chain_length);
    } else {
      apply_delta(v, delta);
      chain_length = chain_sum(base_style->chain_length, 1);
    }
  }
  store_values(T, v);
  return true;
}

static unsigned walk_epoch = 0;

unsigned nyStyle::NewWalk() { return ++walk_epoch; }

static unsigned conversion_epoch = 0;

unsigned nyStyle::NewConversion() { return ++conversion_epoch; }

/* The styles that follow this one through base and shift links, each once,
   in list order (bases before the styles made from them). A join style's
   own dependents do not follow it. */
static nyStyle **dependents_of(nyStyle *s, int *count) {
  unsigned walk = nyStyle::NewWalk();
  int n = 0, cap = 0, top = 0, stack_cap = 0;
  nyStyle **found = nullptr, **stack = nullptr;
  nyArrayAppend(stack, top, stack_cap, s);
  while (top > 0) {
    nyStyle *x = stack[--top];
    if (x != s && x->IsJoin()) continue;
    for (int i = 0; i < x->child_count; i++) {
      nyStyle *c = x->children[i];
      if (c->visit == walk) continue;
      c->visit = walk;
      nyArrayAppend(found, n, cap, c);
      nyArrayAppend(stack, top, stack_cap, c);
    }
  }
  std::sort(found, found + n, [](nyStyle *a, nyStyle *b) { return a->index < b->index; });
  *count = n;
  return found;
}

void nyStyle::Update(nyStyle *base_override, nyStyle *target, bool dependents, bool notify) {
  nyStyle *T = target ? target : this;
  if (!Compute(base_override, T)) return;
  if (dependents && !IsJoin() && !base_override && !target) {
    int n = 0;
    nyStyle **after = dependents_of(this, &n);
    for (int i = 0; i < n; i++)
      if (after[i]->Compute(nullptr, after[i]) && list) list->NotifyChange(after[i]);
  }
  Notify(T, notify);
}
