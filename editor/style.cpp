/* Styles: attribute access, the base and shift setters, switching a
   drawing context to a style, cached text metrics and the recomputation
   of a style from its base. */
#include "editor/style.h"

#include <cmath>

#include "editor/editor_types.h"
#include "editor/pointer_array.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "editor/toolkit_glue.h"
#include "gc.h"
#include "toolkit/draw/dc.h"

nyStyle::nyStyle() : nyObject(false)
{
  ny_set_type(this, nyTYPE_STYLE);
  foreground = ny_new_colour(0, 0, 0);
  background = ny_new_colour(255, 255, 255);
  alignment = 1;
}

nyStyle::~nyStyle()
{
  children = nullptr;
  child_count = child_capacity = 0;
  list = nullptr;
  delta = nullptr;
  shift_style = nullptr;
}

void nyStyle::AddChild(nyStyle *s) { ny_array_append(children, child_count, child_capacity, s); }

void nyStyle::RemoveChild(nyStyle *s)
{
  for (int i = 0; i < child_count; i++)
    if (children[i] == s) {
      for (int j = i + 1; j < child_count; j++) children[j - 1] = children[j];
      children[--child_count] = nullptr;
      return;
    }
}

int nyStyle::GetFamily() { return ny_font_spec(font).family; }
const char *nyStyle::GetFace() { return ny_font_face(font); }
int nyStyle::GetSize() { return ny_font_spec(font).size; }
int nyStyle::GetWeight() { return ny_font_spec(font).weight; }
int nyStyle::GetStyle() { return ny_font_spec(font).style; }
bool nyStyle::GetUnderlined() { return ny_font_spec(font).underlined; }

void nyStyle::GetDelta(nyStyleDelta *into)
{
  if (!into) return;
  if (IsJoin() || !delta)
    into->SetDelta(nyCHANGE_NOTHING);
  else
    into->Copy(delta);
}

void nyStyle::SetDelta(nyStyleDelta *d)
{
  if (!d || IsJoin() || !delta || !base_style || (list && this == list->BasicStyle())) return;
  delta->Copy(d);
  Update(nullptr, nullptr, true, true);
}

nyStyle *nyStyle::GetShiftStyle()
{
  if (shift_style) return shift_style;
  return (list ? list : nyTheStyleList())->BasicStyle();
}

void nyStyle::SetShiftStyle(nyStyle *s)
{
  if (!IsJoin() || !list || !s || s->list != list) return;
  if (list->IsAncestor(this, s)) return;
  shift_style->RemoveChild(this);
  s->AddChild(this);
  shift_style = s;
  list->MoveBefore(s, this);
  Update(nullptr, nullptr, true, true);
  Update(nullptr, nullptr, true, true);
}

void nyStyle::SetBaseStyle(nyStyle *s)
{
  if (!list || this == list->BasicStyle()) return;
  if (!s) s = list->BasicStyle();
  if (s->list != list || list->IsAncestor(this, s)) return;
  if (base_style) base_style->RemoveChild(this);
  s->AddChild(this);
  base_style = s;
  list->MoveBefore(s, this);
  Update(nullptr, nullptr, true, true);
}

/* ------------------------------------------------------------ drawing */

static bool same_rgb(nyColour *a, nyColour *b)
{
  unsigned char r1, g1, b1, r2, g2, b2;
  ny_colour_get(a, &r1, &g1, &b1);
  ny_colour_get(b, &r2, &g2, &b2);
  return r1 == r2 && g1 == g2 && b1 == b2;
}

void nyStyle::SwitchTo(nyDC *dc, nyStyle *prev)
{
  if (!dc) return;
  if (!prev || prev->font != font) dc->SetFont(font);
  if (!prev || !same_rgb(prev->foreground, foreground)) dc->SetTextForeground(foreground);
  if (!prev || !same_rgb(prev->background, background)) dc->SetTextBackground(background);
  if (!prev || prev->pen != pen) dc->SetPen(pen);
  if (!prev || !prev->transparent_text_backing != !transparent_text_backing)
    dc->SetTextMode(transparent_text_backing ? 107 : 97);
}

void nyStyle::Measure(nyDC *dc)
{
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
static int apply_pair(int base, int on, int off, int neutral)
{
  if (base == off) {
    if (on != off && on != -1) return on;
    return neutral;
  }
  return on != -1 ? on : base;
}

static int apply_flag_pair(int base, int on, int off)
{
  if (on && off) return !base;
  if (off) return 0;
  if (on) return 1;
  return base;
}

static int clamp_component(double v)
{
  if (!(v >= 0)) return 0;
  if (v > 255) return 255;
  return (int)v;
}

static void apply_colour(nyColour *target, nyColour *base, const nyMultColor *m, const nyAddColor *a)
{
  unsigned char r, g, b;
  ny_colour_get(base, &r, &g, &b);
  ny_colour_set(target, clamp_component(r * (double)m->r + a->r),
                clamp_component(g * (double)m->g + a->g), clamp_component(b * (double)m->b + a->b));
}

static void copy_colour(nyColour *target, nyColour *from)
{
  unsigned char r, g, b;
  ny_colour_get(from, &r, &g, &b);
  ny_colour_set(target, r, g, b);
}

void nyStyle::Notify(nyStyle *changed, bool notify)
{
  if (!list) return;
  list->NotifyChange(changed);
  if (notify) list->NotifyChange(nullptr);
}

void nyStyle::Update(nyStyle *base_override, nyStyle *target, bool dependents, bool notify)
{
  nyStyle *T = target ? target : this;
  nyStyle *E = base_style;
  if (base_override) {
    if (!list || !base_style || base_style == list->BasicStyle()) {
      E = base_override;
    } else {
      base_style->Update(base_override, T, false, false);
      E = T;
    }
  }
  if (!E) return;

  if (shift_style) {
    if (!list) return;
    if (shift_style != list->BasicStyle()) {
      shift_style->Update(E, T, false, notify);
      return;
    }
    T->alignment = E->alignment;
    T->font = E->font;
    T->pen = E->pen;
    T->brush = E->brush;
    T->transparent_text_backing = E->transparent_text_backing;
    T->metrics_dc = nullptr;
    copy_colour(T->foreground, E->foreground);
    copy_colour(T->background, E->background);
    Notify(T, notify);
    return;
  }

  nyStyleDelta *D = delta;
  nyFontSpec ef = ny_font_spec(E->font);
  int size = (int)(ef.size * D->size_mult) + D->size_add;
  if (size <= 0) size = 1;
  int id;
  if (!D->face && D->family == -1) {
    id = ef.id;
  } else {
    int family = D->family == -1 ? ef.family : D->family;
    id = D->face ? ny_font_id_for_face(D->face, family) : family;
  }
  int fstyle = apply_pair(ef.style, D->style_on, D->style_off, 90);
  int weight = apply_pair(ef.weight, D->weight_on, D->weight_off, 90);
  int align = apply_pair(E->alignment, D->alignment_on, D->alignment_off, 1);
  bool under = apply_flag_pair(ef.underlined, D->underlined_on, D->underlined_off);
  int transparent = apply_flag_pair(E->transparent_text_backing, D->transparent_text_backing_on,
                                    D->transparent_text_backing_off);

  T->font = ny_find_font(size, id, fstyle, weight, under);
  T->metrics_dc = nullptr;
  T->alignment = align;
  T->transparent_text_backing = transparent;
  apply_colour(T->foreground, E->foreground, D->foreground_mult, D->foreground_add);
  apply_colour(T->background, E->background, D->background_mult, D->background_add);
  T->pen = ny_find_pen(T->foreground, 0, 97);
  T->brush = ny_find_brush(T->background, 97);

  if (dependents)
    for (int i = 0; i < child_count; i++) children[i]->Update(nullptr, nullptr, true, false);
  Notify(T, notify);
}
