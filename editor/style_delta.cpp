/* Style deltas: the commands that set them, copying, comparing and
   collapsing two deltas into one. */
#include "editor/style_delta.h"

#include <cstring>

#include "editor/editor_types.h"
#include "editor/toolkit_glue.h"
#include "gc.h"
#include "toolkit/draw/font.h"

// Builds, merges, compares and copies the changes that turn a base style's font, colours,
// alignment and text backing into a derived style's. Numbers change as base * mult + add, so a
// mult of 0 replaces the base value and a mult of 1 shifts it. Weight, style and alignment use
// on/off pairs with -1 for unset, while underline and backing use 0/1 flags, and an equal set pair
// acts as a toggle. Commands accumulate in one delta, each touching just its own fields. Collapse
// folds an earlier delta into a later one, and refuses before changing anything.
int nyDefaultFontSize = 10;

nyStyleDelta::nyStyleDelta(int command, int param) : nyObject(false) {
  nySetType(this, nyTYPE_STYLE_DELTA);
  // Must come first: it allocates the four colour objects that the colour commands write through,
  // and unsets the fields that command leaves alone.
  SetDelta(nyCHANGE_NOTHING);
  SetDelta(command, param);
}

// Applies one command on top of what the delta already holds, so bold after italic gives both. An
// unknown command changes nothing. Returns this so that calls can be chained.
nyStyleDelta *nyStyleDelta::SetDelta(int command, int param) {
  switch (command) {
    case nyCHANGE_NOTHING:
      family = -1;
      face = nullptr;
      size_mult = 1.0f;
      size_add = 0;
      weight_on = weight_off = -1;
      style_on = style_off = -1;
      underlined_on = underlined_off = 0;
      transparent_text_backing_on = transparent_text_backing_off = 0;
      foreground_mult = new nyMultColor();
      background_mult = new nyMultColor();
      foreground_add = new nyAddColor();
      background_add = new nyAddColor();
      alignment_on = alignment_off = -1;
      break;
    case nyCHANGE_STYLE: style_on = param, style_off = -1; break;
    case nyCHANGE_WEIGHT: weight_on = param, weight_off = -1; break;
    // A zero param sets the off flag, which forces underlining off; leaving both flags 0 would
    // inherit it from the base instead.
    case nyCHANGE_UNDERLINE: underlined_on = param, underlined_off = !param; break;
    // With mult 0 the base size drops out: param 18 over a base of 12 gives 0 + 18 = 18.
    case nyCHANGE_SIZE: size_mult = 0, size_add = param; break;
    case nyCHANGE_FAMILY: family = param, face = nullptr; break;
    case nyCHANGE_ALIGNMENT: alignment_on = param, alignment_off = -1; break;
    case nyCHANGE_BOLD: weight_on = nyBOLD, weight_off = -1; break;
    case nyCHANGE_ITALIC: style_on = nyITALIC, style_off = -1; break;
    // An equal pair toggles: a base already at param goes back to nyNORMAL, and a base with
    // another value becomes param.
    case nyCHANGE_TOGGLE_STYLE: style_on = style_off = param; break;
    case nyCHANGE_TOGGLE_WEIGHT: weight_on = weight_off = param; break;
    case nyCHANGE_TOGGLE_UNDERLINE: underlined_on = underlined_off = 1; break;
    case nyCHANGE_BIGGER: size_mult = 1.0f, size_add = param; break;
    // The sum may fall below 1, as with a base of 12 and param 20; apply_delta in style.cpp then
    // uses size 1.
    case nyCHANGE_SMALLER: size_mult = 1.0f, size_add = -param; break;
    case nyCHANGE_NORMAL:
      family = nyDEFAULT, face = nullptr;
      // The default is read when the command runs, so a later change of it leaves existing deltas
      // as they are.
      size_mult = 0, size_add = nyDefaultFontSize;
      weight_on = nyNORMAL, weight_off = -1;
      style_on = nyNORMAL, style_off = -1;
      underlined_on = 0, underlined_off = 1;
      alignment_on = 1, alignment_off = -1;
      SetDelta(nyCHANGE_NORMAL_COLOR);
      break;
    case nyCHANGE_NORMAL_COLOR:
      foreground_mult->Set(0, 0, 0);
      background_mult->Set(0, 0, 0);
      foreground_add->Set(0, 0, 0);
      background_add->Set(255, 255, 255);
      break;
    default: break;
  }
  return this;
}

// The delta keeps its own copy, so the caller may reuse or free its buffer. Null stays null, which
// means no face is set.
static char *copy_text(const char *s) {
  if (!s) return nullptr;
  size_t n = strlen(s);
  char *c = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  memcpy(c, s, n + 1);
  return c;
}

// A face with fam -1 is valid: the face is then looked up with the base's family.
nyStyleDelta *nyStyleDelta::SetDeltaFace(const char *name, int fam) {
  face = copy_text(name);
  family = fam;
  return this;
}

/* The colour replaces the base's: no scaling, the components added. */
static void set_colour(nyMultColor *mult, nyAddColor *add, nyColour *c) {
  unsigned char r, g, b;
  nyColourGet(c, &r, &g, &b);
  mult->Set(0, 0, 0);
  add->Set(r, g, b);
}

nyStyleDelta *nyStyleDelta::SetDeltaBackground(nyColour *c) {
  // The backing is forced solid, since SwitchTo draws text in transparent mode otherwise and the
  // background colour would not show behind it.
  transparent_text_backing_on = 0;
  transparent_text_backing_off = 1;
  set_colour(background_mult, background_add, c);
  return this;
}

nyStyleDelta *nyStyleDelta::SetDeltaBackground(const char *name) {
  transparent_text_backing_on = 0;
  transparent_text_backing_off = 1;
  // When the lookup finds no colour, the old background fields stay, but the backing has already
  // been made solid.
  if (nyColour *c = nyFindColour(name)) set_colour(background_mult, background_add, c);
  return this;
}

nyStyleDelta *nyStyleDelta::SetDeltaForeground(nyColour *c) {
  set_colour(foreground_mult, foreground_add, c);
  return this;
}

nyStyleDelta *nyStyleDelta::SetDeltaForeground(const char *name) {
  if (nyColour *c = nyFindColour(name)) SetDeltaForeground(c);
  return this;
}

/* ------------------------------------------------------------ collapse */

static bool scales(float m) { return m != 0.0f && m != 1.0f; }

/* A set (on, off) pair with -1 for unset refuses a differing other pair. */
static bool pair_refuses(int on, int off, int oon, int ooff, bool exempt_unset_other) {
  // An equal pair is accepted even when it is a toggle, because merge_pair can cancel the two. A
  // pair with just one side set is accepted too, since it overrides whatever came before.
  if (on == oon && off == ooff) return false;
  if (exempt_unset_other && oon == -1 && ooff == -1) return false;
  return on != -1 && off != -1;
}

// Only a toggle (both flags set) can refuse, and only over an earlier delta that forces the flag
// one way.
static bool flag_pair_refuses(int on, int off, int oon, int ooff) {
  if (on == oon && off == ooff) return false;
  if (!on && !off) return false;
  if (!oon && !ooff) return false;
  return on && off;
}

static void merge_pair(int &on, int &off, int oon, int ooff) {
  if (on == -1 && off == -1) {
    on = oon, off = ooff;
  } else if (on != -1 && off != -1) {
    // Two equal toggles cancel to unset. Over an unset other pair the toggle stays as it is.
    if (oon != -1 || (ooff != -1 && on == off)) on = off = -1;
  }
}

static void merge_flag_pair(int &on, int &off, int oon, int ooff) {
  if (!on && !off) {
    on = oon, off = ooff;
  } else if (on && off) {
    if (oon && ooff) on = off = 0;
  }
}

// The add must be computed first, as it needs the old mult. With mult 1 and add 10 over an earlier
// add of 30 it becomes 40; with mult 0 and add 200 it stays 200.
static void merge_channel(float &mult, short &add, float omult, short oadd) {
  add = (short)(add + (int)(oadd * mult));
  mult = mult * omult;
}

// Folds o, the delta applied first, into this one, applied second. Every refusal comes before the
// first write, so a false result leaves this delta unchanged; o is never modified.
bool nyStyleDelta::Collapse(nyStyleDelta *o) {
  if (!o) return false;
  // Truncation makes this merge inexact. For a base of 11, +1 and then times 0.5 gives 6 in two
  // steps, but the merged form gives (int)5.5 + (int)0.5 = 5.
  if (scales(size_mult) && o->size_add != 0) return false;
  nyMultColor *mults[2] = {foreground_mult, background_mult};
  nyAddColor *oadds[2] = {o->foreground_add, o->background_add};
  for (int i = 0; i < 2; i++)
    if ((scales(mults[i]->r) && oadds[i]->r) || (scales(mults[i]->g) && oadds[i]->g) ||
        (scales(mults[i]->b) && oadds[i]->b))
      return false;
  // Only the style pair passes true, so a style toggle merges over an unset pair, while a weight
  // or alignment toggle refuses one.
  if (pair_refuses(style_on, style_off, o->style_on, o->style_off, true)) return false;
  if (pair_refuses(weight_on, weight_off, o->weight_on, o->weight_off, false)) return false;
  if (pair_refuses(alignment_on, alignment_off, o->alignment_on, o->alignment_off, false)) return false;
  if (flag_pair_refuses(underlined_on, underlined_off, o->underlined_on, o->underlined_off)) return false;
  if (flag_pair_refuses(transparent_text_backing_on, transparent_text_backing_off, o->transparent_text_backing_on,
                        o->transparent_text_backing_off))
    return false;

  // The old size_mult is needed here, so this precedes the next line. Bigger by 2 over a fixed
  // size of 18 gives add 2 + 18 = 20 and mult 0, a fixed size of 20.
  size_add = size_add + (int)(o->size_add * size_mult);
  size_mult = size_mult * o->size_mult;

  nyMultColor *omults[2] = {o->foreground_mult, o->background_mult};
  nyAddColor *adds[2] = {foreground_add, background_add};
  for (int i = 0; i < 2; i++) {
    merge_channel(mults[i]->r, adds[i]->r, omults[i]->r, oadds[i]->r);
    merge_channel(mults[i]->g, adds[i]->g, omults[i]->g, oadds[i]->g);
    merge_channel(mults[i]->b, adds[i]->b, omults[i]->b, oadds[i]->b);
  }

  // A family set here hides the earlier family and face together. With none set, the earlier
  // family comes through, and the earlier face only if this delta has no face of its own.
  if (family == -1) {
    family = o->family;
    if (!face) face = o->face;
  }
  merge_pair(style_on, style_off, o->style_on, o->style_off);
  merge_pair(weight_on, weight_off, o->weight_on, o->weight_off);
  merge_pair(alignment_on, alignment_off, o->alignment_on, o->alignment_off);
  merge_flag_pair(underlined_on, underlined_off, o->underlined_on, o->underlined_off);
  merge_flag_pair(transparent_text_backing_on, transparent_text_backing_off, o->transparent_text_backing_on,
                  o->transparent_text_backing_off);
  return true;
}

/* ------------------------------------------------------- equal, copy */

static bool same_mult(const nyMultColor *a, const nyMultColor *b) {
  return a->r == b->r && a->g == b->g && a->b == b->b;
}

static bool same_add(const nyAddColor *a, const nyAddColor *b) { return a->r == b->r && a->g == b->g && a->b == b->b; }

// Compares fields, not effects: underline set with param 1 and with param 2 both switch it on, yet
// differ here. Faces match by text, and a null face matches only null.
bool nyStyleDelta::Equal(nyStyleDelta *o) {
  if (!o) return false;
  bool faces = (!face && !o->face) || (face && o->face && !strcmp(face, o->face));
  return family == o->family && faces && size_mult == o->size_mult && size_add == o->size_add &&
         weight_on == o->weight_on && weight_off == o->weight_off && style_on == o->style_on &&
         style_off == o->style_off && underlined_on == o->underlined_on && underlined_off == o->underlined_off &&
         transparent_text_backing_on == o->transparent_text_backing_on &&
         transparent_text_backing_off == o->transparent_text_backing_off &&
         same_mult(foreground_mult, o->foreground_mult) && same_mult(background_mult, o->background_mult) &&
         same_add(foreground_add, o->foreground_add) && same_add(background_add, o->background_add) &&
         alignment_on == o->alignment_on && alignment_off == o->alignment_off;
}

void nyStyleDelta::Copy(nyStyleDelta *o) {
  if (!o) return;
  family = o->family;
  face = copy_text(o->face);
  size_mult = o->size_mult;
  size_add = o->size_add;
  weight_on = o->weight_on, weight_off = o->weight_off;
  style_on = o->style_on, style_off = o->style_off;
  underlined_on = o->underlined_on, underlined_off = o->underlined_off;
  transparent_text_backing_on = o->transparent_text_backing_on;
  transparent_text_backing_off = o->transparent_text_backing_off;
  // Colour values are written into this delta's own objects; sharing the pointers would let a
  // later command on one delta alter the other.
  foreground_mult->Set(o->foreground_mult->r, o->foreground_mult->g, o->foreground_mult->b);
  background_mult->Set(o->background_mult->r, o->background_mult->g, o->background_mult->b);
  foreground_add->Set(o->foreground_add->r, o->foreground_add->g, o->foreground_add->b);
  background_add->Set(o->background_add->r, o->background_add->g, o->background_add->b);
  alignment_on = o->alignment_on, alignment_off = o->alignment_off;
}
