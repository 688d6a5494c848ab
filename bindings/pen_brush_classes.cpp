/* The pen and brush classes: pen%, pen-list%, brush%, brush-list% with the
   pen and brush style, join and cap sets. Pens and brushes own a locked
   colour; the lists hand out locked, shared objects, so the locked setters
   refuse them. All direct subclasses of object%. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/stock.h"

// Exposes the native drawing tools and the two lists that look them up. A call is matched to a
// row, its arguments are converted, and a small helper runs the native method; where a colour can
// be given as an object or a name, the first argument decides between the cases. The style,
// stipple and colour setters share one order: check the arguments, check lock_count, then change
// the object, so a refused call leaves it as it was. The lists' singletons come from nyStock, and
// their lookups return objects described by the same pen and brush tables.
BIND_SYMBOL_SET(brush_style, "brushStyle symbol", false, {"transparent", 107}, {"solid", 97}, {"opaque", 110},
                {"xor", 1}, {"bdiagonal-hatch", 111}, {"crossdiag-hatch", 112}, {"fdiagonal-hatch", 113},
                {"cross-hatch", 114}, {"horizontal-hatch", 115}, {"vertical-hatch", 116})
BIND_SYMBOL_SET(pen_style, "penStyle symbol", false, {"transparent", 107}, {"solid", 97}, {"xor", 1},
                {"dot", 98}, {"long-dash", 99}, {"short-dash", 100}, {"dot-dash", 101}, {"xor-dot", 103},
                {"xor-long-dash", 104}, {"xor-short-dash", 105}, {"xor-dot-dash", 106})
BIND_SYMBOL_SET(join, "join symbol", false, {"bevel", 120}, {"miter", 121}, {"round", 122})
BIND_SYMBOL_SET(cap, "cap symbol", false, {"round", 130}, {"projecting", 131}, {"butt", 132})

namespace {

using binding::Leads;
using binding::Real;
using binding::Str;
using binding::Sym;
using Byte = binding::IntIn<0, 255>;
using Width = binding::RealIn<0.0, 255.0>;
using BrushStyle = Sym<brush_style_set>;
using PenStyle = Sym<pen_style_set>;
using Join = Sym<join_set>;
using Cap = Sym<cap_set>;
using Colour = binding::Obj<BIND_FAMILY_REF(color, nyColour)>;
using Stipple = binding::Obj<BIND_FAMILY_REF(bitmap, nyBitmap), true>;

// Ends the call by raising a Scheme error that shows the bitmap's wrapper. It does not return, and
// the callers count on that: their tests simply follow one another with no else or return.
void refuse_bitmap(const char *where, const char *text, nyBitmap *b) {
  scheme_raise_arg_mismatch(where, text, (Scheme_Object *)b->wrapper);
}

/* The tests every stipple passes; pens add monochrome and 8x8 before. */
void check_stipple(const char *where, nyBitmap *b) {
  // Comes first so that an unusable bitmap is reported as such before its use by a drawing context
  // is looked at.
  if (!b->Ok()) refuse_bitmap(where, "bad bitmap: ", b);
  // Either sign is enough to refuse: a context that holds the bitmap, or a negative use_mark. A
  // mark of 0 or more passes.
  if (b->GetSelectedIn() || b->use_mark < 0) refuse_bitmap(where, "bitmap is currently installed into a bitmap-dc%: ", b);
}

/* The three ways of setting the colour of a pen or a brush; the lock
   message names "set-colour". */
template <class N, const char *Kind, const char *LockWhere>
struct ColourSetters {
  // The lock test has to precede SetColour, since it raises its error by escaping; after the
  // change it would come too late to protect a shared object. The same holds for the two setters
  // below.
  static void copy(N *n, nyColour *c) {
    bind_check_unlocked(n->lock_count, Kind, LockWhere);
    n->SetColour(c);
  }
  static void named(N *n, char *name) {
    bind_check_unlocked(n->lock_count, Kind, LockWhere);
    n->SetColour(name);
  }
  // Byte admits 0 to 255, so the casts to unsigned char keep the value; 256 would otherwise wrap
  // to 0. This case has no lead condition and stands last: in a call with 255 0 0 the first
  // argument is neither a colour nor a string, so the call lands here.
  static void rgb(N *n, long r, long g, long b) {
    bind_check_unlocked(n->lock_count, Kind, LockWhere);
    n->SetColour((unsigned char)r, (unsigned char)g, (unsigned char)b);
  }
  using row = binding::Overloaded<
      "set-color", binding::MethodCaseWhen<"color%", Leads<Colour>, void(Colour), copy>,
      binding::MethodCaseWhen<"color name", Leads<Str>, void(Str), named>,
      binding::MethodCaseWhen<"rgb values", Leads<>, void(Byte, Byte, Byte), rgb>>;
};

// Named arrays rather than literals, because a string literal cannot be the argument of a const
// char * template parameter, while an array with static storage can.
constexpr char pen_kind[] = "pen", pen_lock_where[] = "set-colour in pen%";
constexpr char brush_kind[] = "brush", brush_lock_where[] = "set-colour in brush%";

/* ------------------------------------------------------------------ brush% */

using nyBrushPeer = binding::Peer<nyBrush>;

// Each way of making a brush has a function of its own, as a case takes exactly one function. The
// overload between name and colour object is settled by the peer's constructor, from the type of
// the first parameter.
nyBrush *new_brush_named(char *name, long style) { return new nyBrushPeer(name, (int)style); }
nyBrush *new_brush_colour(nyColour *c, long style) { return new nyBrushPeer(c, (int)style); }
nyBrush *new_brush() { return new nyBrushPeer(); }

// The row is a WithWhere, which hands in the name to report, so a lock error names the method
// called instead of a fixed text as in ColourSetters.
void set_brush_style(const char *where, nyBrush *b, long style) {
  bind_check_unlocked(b->lock_count, "brush", where);
  b->SetStyle((int)style);
}

// The bitmap may be null; it then skips the bitmap tests but not the lock test, and goes to
// SetStipple as null. With a bad bitmap and a locked brush, the error is about the bitmap.
void set_brush_stipple(const char *where, nyBrush *b, nyBitmap *bitmap) {
  if (bitmap) check_stipple(where, bitmap);
  bind_check_unlocked(b->lock_count, "brush", where);
  b->SetStipple(bitmap);
}

// clang-format off
struct brush_family : binding::Family<brush_family, nyBrush> {
  static constexpr const char *name = "brush%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  // Counts rows, not cases: set-color has three cases but is one of the six.
  static constexpr int method_count = 6;
  using constructor = binding::Constructor<
      binding::CaseWhen<"color name", Leads<Str>, Str, BrushStyle>::make<new_brush_named>,
      binding::CaseWhen<"color%", Leads<Colour>, Colour, BrushStyle>::make<new_brush_colour>,
      binding::Case<"no argument">::make<new_brush>>;
  using methods = binding::Methods<
      binding::WithWhere<"set-style", void(BrushStyle), set_brush_style>,
      binding::Method<"get-style", BrushStyle(), [](nyBrush *b) { return (long)b->GetStyle(); }>,
      binding::WithWhere<"set-stipple", void(Stipple), set_brush_stipple>,
      binding::Method<"get-stipple", Stipple(), [](nyBrush *b) { return b->GetStipple(); }>,
      ColourSetters<nyBrush, brush_kind, brush_lock_where>::row,
      binding::Method<"get-color", Colour(), [](nyBrush *b) { return b->GetColour(); }>>;
};
// clang-format on

using Brush = binding::Obj<brush_family>;

// Two lookups may answer the same brush, so a caller must not treat the result as its own; the
// lock tests in the brush setters exist for such shared objects.
nyBrush *find_brush_colour(nyBrushList *l, nyColour *c, long style) { return l->FindOrCreateBrush(c, (int)style); }
nyBrush *find_brush_named(nyBrushList *l, char *name, long style) { return l->FindOrCreateBrush(name, (int)style); }

// clang-format off
struct brush_list_family : binding::Family<brush_list_family, nyBrushList> {
  static constexpr const char *name = "brush-list%";
  static constexpr const char *super = "object%";
  static constexpr const char *singleton_name = "the-brush-list";
  // A function and not a constant, so nyStock is read when the list is asked for and not while
  // static objects are still being initialised.
  static nyObject *singleton() { return nyStock.brush_list; }
  static constexpr bool calls_back = false;
  // One row with two cases. The name case has no lead condition, so a first argument that is not a
  // colour, say 5, goes there and is refused by the string conversion.
  static constexpr int method_count = 1;
  using constructor = binding::Constructor<binding::Case<"">::make<[] { return (nyBrushList *)new binding::Peer<nyBrushList>(); }>>;
  using methods = binding::Methods<binding::Overloaded<
      "find-or-create-brush",
      binding::MethodCaseWhen<"color%", Leads<Colour>, Brush(Colour, BrushStyle), find_brush_colour>,
      binding::MethodCaseWhen<"color name", Leads<>, Brush(Str, BrushStyle), find_brush_named>>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(brush, brush_family)
BIND_FAMILY_FUNCTIONS(brush_list, brush_list_family)

namespace {

/* -------------------------------------------------------------------- pen% */

using nyPenPeer = binding::Peer<nyPen>;

// Width limits the number to 0 through 255 before it gets here. The cast to float can still round
// it: 2.5 stays exact, but 0.1 becomes about 0.1000000015.
nyPen *new_pen_named(char *name, double width, long style) { return new nyPenPeer(name, (float)width, (int)style); }
nyPen *new_pen_colour(nyColour *c, double width, long style) { return new nyPenPeer(c, (float)width, (int)style); }
nyPen *new_pen() { return new nyPenPeer(); }

void set_pen_style(const char *where, nyPen *p, long style) {
  bind_check_unlocked(p->lock_count, "pen", where);
  p->SetStyle((int)style);
}

// The tests run from depth to size to the general ones, and the first failure is the one reported:
// a 16x16 colour bitmap is called not monochrome, and its size is never looked at.
void set_pen_stipple(const char *where, nyPen *p, nyBitmap *bitmap) {
  if (bitmap) {
    if (bitmap->GetDepth() != 1) refuse_bitmap(where, "bitmap is not monochrome: ", bitmap);
    // Both sides must be exactly 8; an 8x16 bitmap fails on its height.
    if (bitmap->GetWidth() != 8 || bitmap->GetHeight() != 8) refuse_bitmap(where, "bitmap is not 8x8: ", bitmap);
    check_stipple(where, bitmap);
  }
  // Outside the block above, so that removing the stipple of a locked pen with a null bitmap is
  // refused too.
  bind_check_unlocked(p->lock_count, "pen", where);
  p->SetStipple(bitmap);
}

// clang-format off
struct pen_family : binding::Family<pen_family, nyPen> {
  static constexpr const char *name = "pen%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  // Twelve rows, made of six setters and six getters, with the three colour cases again counted as
  // one. Adding or dropping a row means changing this number.
  static constexpr int method_count = 12;
  using constructor = binding::Constructor<
      binding::CaseWhen<"color name", Leads<Str>, Str, Width, PenStyle>::make<new_pen_named>,
      binding::CaseWhen<"color%", Leads<Colour>, Colour, Width, PenStyle>::make<new_pen_colour>,
      binding::Case<"no argument">::make<new_pen>>;
  using methods = binding::Methods<
      binding::WithWhere<"set-style", void(PenStyle), set_pen_style>,
      binding::Method<"get-style", PenStyle(), [](nyPen *p) { return (long)p->GetStyle(); }>,
      binding::WithWhere<"set-stipple", void(Stipple), set_pen_stipple>,
      binding::Method<"get-stipple", Stipple(), [](nyPen *p) { return p->GetStipple(); }>,
      ColourSetters<nyPen, pen_kind, pen_lock_where>::row,
      binding::Method<"get-color", Colour(), [](nyPen *p) { return p->GetColour(); }>,
      binding::Method<"set-join", void(Join), [](nyPen *p, long j) { p->SetJoin((int)j); }>,
      binding::Method<"get-join", Join(), [](nyPen *p) { return (long)p->GetJoin(); }>,
      binding::Method<"set-cap", void(Cap), [](nyPen *p, long c) { p->SetCap((int)c); }>,
      binding::Method<"get-cap", Cap(), [](nyPen *p) { return (long)p->GetCap(); }>,
      binding::Method<"set-width", void(Width), [](nyPen *p, double w) { p->SetWidth((float)w); }>,
      binding::Method<"get-width", Real(), [](nyPen *p) { return (double)p->GetWidthFloat(); }>>;
};
// clang-format on

using Pen = binding::Obj<pen_family>;

// The style and the width both take part in the lookup, and the width is narrowed to float first,
// so two doubles that round to the same float ask for the same pen.
nyPen *find_pen_colour(nyPenList *l, nyColour *c, double w, long style) { return l->FindOrCreatePen(c, (float)w, (int)style); }
nyPen *find_pen_named(nyPenList *l, char *name, double w, long style) {
  return l->FindOrCreatePen(name, (float)w, (int)style);
}

// clang-format off
struct pen_list_family : binding::Family<pen_list_family, nyPenList> {
  static constexpr const char *name = "pen-list%";
  static constexpr const char *super = "object%";
  static constexpr const char *singleton_name = "the-pen-list";
  // Read on demand from nyStock, as for the brush list.
  static nyObject *singleton() { return nyStock.pen_list; }
  static constexpr bool calls_back = false;
  static constexpr int method_count = 1;
  using constructor = binding::Constructor<binding::Case<"">::make<[] { return (nyPenList *)new binding::Peer<nyPenList>(); }>>;
  using methods = binding::Methods<binding::Overloaded<
      "find-or-create-pen",
      binding::MethodCaseWhen<"color%", Leads<Colour>, Pen(Colour, Width, PenStyle), find_pen_colour>,
      binding::MethodCaseWhen<"color name", Leads<>, Pen(Str, Width, PenStyle), find_pen_named>>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(pen, pen_family)
BIND_FAMILY_FUNCTIONS(pen_list, pen_list_family)
