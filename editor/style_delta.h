/* Style deltas: a description of changes to a base style (set, toggle or
   keep each attribute; scale and shift the size and the colours), with
   their colour change records. A delta owns its colour records. */
#ifndef EDITOR_STYLE_DELTA_H
#define EDITOR_STYLE_DELTA_H

#include "toolkit/draw/object.h"

class nyColour;

class nyMultColor : public nyObject {
 public:
  nyMultColor() : nyObject(false), r(1), g(1), b(1) {}
  void Get(float *rr, float *gg, float *bb) const { *rr = r, *gg = g, *bb = b; }
  void Set(float rr, float gg, float bb) { r = rr, g = gg, b = bb; }
  float r, g, b;
};

class nyAddColor : public nyObject {
 public:
  nyAddColor() : nyObject(false), r(0), g(0), b(0) {}
  void Get(short *rr, short *gg, short *bb) const { *rr = r, *gg = g, *bb = b; }
  void Set(short rr, short gg, short bb) { r = rr, g = gg, b = bb; }
  short r, g, b;
};

enum nyStyleDeltaCommand {
  nyCHANGE_NOTHING = 0,
  nyCHANGE_STYLE,
  nyCHANGE_WEIGHT,
  nyCHANGE_UNDERLINE,
  nyCHANGE_SIZE,
  nyCHANGE_FAMILY,
  nyCHANGE_ALIGNMENT,
  nyCHANGE_BOLD,
  nyCHANGE_ITALIC,
  nyCHANGE_TOGGLE_STYLE,
  nyCHANGE_TOGGLE_WEIGHT,
  nyCHANGE_TOGGLE_UNDERLINE,
  nyCHANGE_BIGGER,
  nyCHANGE_SMALLER,
  nyCHANGE_NORMAL,
  nyCHANGE_NORMAL_COLOR,
};

class nyStyleDelta : public nyObject {
 public:
  explicit nyStyleDelta(int command = nyCHANGE_NOTHING, int param = 0);

  nyStyleDelta *SetDelta(int command, int param = 0);
  nyStyleDelta *SetDeltaFace(const char *name, int family = 70);
  nyStyleDelta *SetDeltaBackground(const char *name);
  nyStyleDelta *SetDeltaBackground(nyColour *c);
  nyStyleDelta *SetDeltaForeground(const char *name);
  nyStyleDelta *SetDeltaForeground(nyColour *c);
  /* Folds other (applied first) into this delta (applied last); false,
     with nothing changed, when the result could not be exact. */
  bool Collapse(nyStyleDelta *other);
  bool Equal(nyStyleDelta *other);
  void Copy(nyStyleDelta *other);

  int family;
  char *face;  // null: keep the base's
  float size_mult;
  int size_add;
  int weight_on, weight_off;
  int style_on, style_off;
  int underlined_on, underlined_off;
  int transparent_text_backing_on, transparent_text_backing_off;
  nyMultColor *foreground_mult;
  nyMultColor *background_mult;
  nyAddColor *foreground_add;
  nyAddColor *background_add;
  int alignment_on, alignment_off;
};

/* The point size that change-normal and every basic style use. */
extern int nyDefaultFontSize;

#endif
