/* The drawing context classes: dc% (no constructor, the interface dc<%>)
   over every context, bitmap-dc% over memory contexts, post-script-dc%
   and printer-dc%, with the text mode,
   blit style and fill kind sets. Drawing methods marked only-when-ok
   convert their arguments, then do nothing on a context that is not ok. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/type_numbers.h"
#include "bindings/family_ref.h"
#include "bindings/point_lists.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/brush.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/memory_dc.h"
#include "toolkit/draw/pen.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/postscript_dc.h"
#include "toolkit/draw/printer_dc.h"
#include "toolkit/draw/type_tree.h"
#include "toolkit/windows/window.h"
#include "toolkit/draw/region.h"

// Presents four drawing context classes to Scheme as tables that the binding templates read. Each
// row pairs a method name and a signature with a function on the native context; the signature
// converts arguments and results, so the functions see plain numbers, pointers and symbol codes,
// such as 107 for transparent. The bitmap, PostScript and printer classes name dc% as their
// superclass and list only what they add. Clipping regions and bitmaps are checked against their
// present owner before a context takes them.
BIND_SYMBOL_SET(text_mode, "textMode symbol", false, {"transparent", 107}, {"solid", 97})
BIND_SYMBOL_SET(bitmap_draw_style, "bitmapDrawStyle symbol", false, {"solid", 97}, {"opaque", 110}, {"xor", 1})

namespace {

using binding::Any;
using binding::Bool;
using binding::Opt;
using binding::Real;
using binding::Str;
using binding::PointList;
using binding::Points;
using NonNeg = binding::NonNegReal;
using Offset = Opt<binding::NonNegInt, 0>;
using TextMode = binding::Sym<text_mode_set>;
using BlitStyle = Opt<binding::Sym<bitmap_draw_style_set>, 97>;
using FillKind = Opt<binding::Sym<fill_kind_set>, 1>;
using OptReal = Opt<Real, 0>;
using Colour = binding::Obj<BIND_FAMILY_REF(color, nyColour)>;
using MaskColour = Opt<binding::Obj<BIND_FAMILY_REF(color, nyColour), true>, nullptr>;
using Bitmap = binding::Obj<BIND_FAMILY_REF(bitmap, nyBitmap)>;
using BitmapOrFalse = binding::Obj<BIND_FAMILY_REF(bitmap, nyBitmap), true>;
using Pen = binding::Obj<BIND_FAMILY_REF(pen, nyPen), true>;
using Brush = binding::Obj<BIND_FAMILY_REF(brush, nyBrush), true>;
using Font = binding::Obj<BIND_FAMILY_REF(font, nyFont), true>;
using SetPen = binding::Obj<BIND_FAMILY_REF(pen, nyPen)>;
using SetBrush = binding::Obj<BIND_FAMILY_REF(brush, nyBrush)>;
using SetFont = binding::Obj<BIND_FAMILY_REF(font, nyFont)>;

/* Shapes of no width or height draw nothing. */
bool positive(double w, double h) { return w > 0 && h > 0; }

// Packs n doubles into one multiple-value result. The array holds four, so n must not pass 4;
// get_size uses two and text_extent all four.
Scheme_Object *values(int n, const double *d) {
  Scheme_Object *v[4];
  for (int i = 0; i < n; i++) v[i] = scheme_make_double(d[i]);
  return scheme_values(n, v);
}

Scheme_Object *get_size(nyDC *dc) {
  // GetSize reports through pointers, so these zeros are what Scheme gets for a place it leaves
  // unwritten.
  float w = 0, h = 0;
  dc->GetSize(&w, &h);
  double d[] = {w, h};
  return values(2, d);
}

// Refuses an offset past the end of the text. An offset equal to the length passes: for a text of
// three characters, 3 is accepted and 4 raises. The length comes from strlen, so a text with a
// null character inside counts only up to it. Negative offsets are left to the NonNegInt of the
// Offset signature.
void check_offset(const char *where, const char *text, long offset) {
  if (offset > (long)strlen(text)) scheme_raise_arg_mismatch(where, "string index too large: ", scheme_make_integer(offset));
}

// The offset is checked first, so a bad one raises even on a context that is not ok. Such a
// context then skips the measuring and answers four zeros, so the Scheme caller gets four values
// either way.
Scheme_Object *text_extent(const char *where, nyDC *dc, char *text, nyFont *font, int combine, long offset) {
  check_offset(where, text, offset);
  float e[4] = {0, 0, 0, 0};
  if (dc->IsOk()) dc->GetTextExtent(text, &e[0], &e[1], &e[2], &e[3], font, combine, (int)offset);
  double d[] = {e[0], e[1], e[2], e[3]};
  return values(4, d);
}

// As in text_extent, a bad offset raises before the context is asked whether it is ok. Both
// combine and offset default to 0 in the table, so a call without them starts at the first
// character.
void draw_text(const char *where, nyDC *dc, char *text, double x, double y, int combine, long offset) {
  check_offset(where, text, offset);
  if (dc->IsOk()) dc->DrawText(text, (float)x, (float)y, combine, (int)offset);
}

// Copies the whole bitmap, from its corner at 0, 0 and at its own size. A bitmap that is not ok
// answers false without drawing; otherwise the answer is that of Blit. A call that leaves them out
// gets style 97 (solid) and a null mask.
int draw_bitmap(nyDC *dc, nyBitmap *b, double x, double y, long style, nyColour *mask) {
  if (!b->Ok()) return 0;
  return dc->Blit((float)x, (float)y, (float)b->GetWidth(), (float)b->GetHeight(), b, 0, 0, (int)style, mask);
}

// Copies the part of the bitmap that starts at sx, sy. Blit gets a single width and height for
// source and target, so this method cannot scale. False means that the context or the bitmap is
// not ok, or that Blit itself answered so.
int draw_bitmap_section(nyDC *dc, nyBitmap *b, double x, double y, double sx, double sy, double w, double h,
                        long style, nyColour *mask) {
  if (!dc->IsOk() || !b->Ok()) return 0;
  return dc->Blit((float)x, (float)y, (float)w, (float)h, b, (float)sx, (float)sy, (int)style, mask);
}

// A region records the context it belongs to, and only that context may clip with it; the error
// shows the region's Scheme value. A null region skips the test and goes on as null. The error has
// its own fixed wording and does not use the where text passed in.
void set_clipping_region(const char *, nyDC *dc, nyRegion *r) {
  if (r && r->dc != dc)
    scheme_raise_arg_mismatch("set-clipping-region in dc<%>", "provided a different dc's region: ",
                              (Scheme_Object *)r->wrapper);
  dc->SetClippingRegion(r);
}

// clang-format off
struct dc_family : binding::Family<dc_family, nyDC> {
  static constexpr const char *name = "dc%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "dc<%>";
  static constexpr long maker_type = nyTYPE_DC;
  // The table has no Site rows and the contexts get no peer with overrides, so there is no Scheme
  // method for the toolkit to call back.
  static constexpr bool calls_back = false;
  // Has to agree with the table: 42 rows stand below, so adding or removing a row means changing
  // this number too.
  static constexpr int method_count = 42;
  using methods = binding::Methods<
      binding::Method<"end-page", void(), [](nyDC *dc) { dc->EndPage(); }>,
      binding::Method<"end-doc", void(), [](nyDC *dc) { dc->EndDoc(); }>,
      binding::Method<"start-page", void(), [](nyDC *dc) { dc->StartPage(); }>,
      binding::Method<"start-doc", Bool(Str), [](nyDC *dc, char *m) { return dc->StartDoc(m); }>,
      binding::Method<"ok?", Bool(), [](nyDC *dc) { return dc->IsOk(); }>,
      binding::Method<"get-size", Any(), get_size>,
      binding::Method<"get-text-foreground", Colour(), [](nyDC *dc) { return new nyColour(*dc->GetTextForeground()); }>,
      binding::Method<"get-text-background", Colour(), [](nyDC *dc) { return new nyColour(*dc->GetTextBackground()); }>,
      binding::Method<"get-pen", Pen(), [](nyDC *dc) { return dc->GetPen(); }>,
      binding::Method<"get-font", Font(), [](nyDC *dc) { return dc->GetFont(); }>,
      binding::Method<"get-brush", Brush(), [](nyDC *dc) { return dc->GetBrush(); }>,
      binding::Method<"get-text-mode", TextMode(), [](nyDC *dc) { return (long)dc->text_mode; }>,
      binding::Method<"get-background", Colour(), [](nyDC *dc) { return dc->GetBackground(); }>,
      binding::Method<"set-origin", void(Real, Real), [](nyDC *dc, double x, double y) {
        // Scheme reals arrive as doubles but the toolkit takes floats, here and in the rows below.
        // Very large coordinates lose their last digits: 16777217 becomes 16777216.
        if (dc->IsOk()) dc->SetOrigin((float)x, (float)y);
      }>,
      binding::Method<"set-scale", void(NonNeg, NonNeg), [](nyDC *dc, double x, double y) {
        // The NonNeg signature keeps negative factors out, but a scale of 0 passes and reaches the
        // toolkit.
        if (dc->IsOk()) dc->SetScale((float)x, (float)y);
      }>,
      binding::Method<"set-text-mode", void(TextMode), [](nyDC *dc, long m) {
        // The value is already one of the set's codes, 107 or 97, because the TextMode signature
        // turns any other symbol away.
        if (dc->IsOk()) dc->SetTextMode((int)m);
      }>,
      binding::Method<"try-color", void(Colour, Colour), [](nyDC *dc, nyColour *c, nyColour *out) { dc->TryColor(c, out); }>,
      binding::Method<"draw-bitmap", Bool(Bitmap, Real, Real, BlitStyle, MaskColour), draw_bitmap>,
      binding::Method<"draw-bitmap-section",
                      Bool(Bitmap, Real, Real, Real, Real, NonNeg, NonNeg, BlitStyle, MaskColour), draw_bitmap_section>,
      binding::Method<"get-char-width", Real(), [](nyDC *dc) { return (double)dc->GetCharWidth(); }>,
      binding::Method<"get-char-height", Real(), [](nyDC *dc) { return (double)dc->GetCharHeight(); }>,
      binding::WithWhere<"get-text-extent", Any(Str, Opt<Font, nullptr>, Opt<Bool, 0>, Offset), text_extent>,
      binding::Method<"set-text-foreground", void(Colour), [](nyDC *dc, nyColour *c) {
        // The matching getter answers a new copy of the colour, so changing that copy does not
        // recolour the context's text. A new foreground has to be set through this method.
        if (dc->IsOk()) dc->SetTextForeground(c);
      }>,
      binding::Method<"set-text-background", void(Colour), [](nyDC *dc, nyColour *c) {
        if (dc->IsOk()) dc->SetTextBackground(c);
      }>,
      binding::Method<"set-pen", void(SetPen), [](nyDC *dc, nyPen *p) {
        // SetPen, SetBrush and SetFont leave out the flag that admits #f, so these three setters
        // get a real object. The types of the getters carry the flag, since a context may answer
        // null.
        if (dc->IsOk()) dc->SetPen(p);
      }>,
      binding::Method<"set-font", void(SetFont), [](nyDC *dc, nyFont *f) {
        if (dc->IsOk()) dc->SetFont(f);
      }>,
      binding::Method<"set-brush", void(SetBrush), [](nyDC *dc, nyBrush *b) {
        if (dc->IsOk()) dc->SetBrush(b);
      }>,
      binding::Method<"set-background", void(Colour), [](nyDC *dc, nyColour *c) {
        if (dc->IsOk()) dc->SetBackground(c);
      }>,
      binding::Method<"get-clipping-region", Any(), [](nyDC *dc) { return bind_region_wrap(dc->GetClippingRegion()); }>,
      binding::WithWhere<"set-clipping-region", void(Any), [](const char *where, nyDC *dc, Scheme_Object *r) {
        // The unwrapping comes first and raises for a value of the wrong type; only then can the
        // region's own context be compared with this one.
        set_clipping_region(where, dc, bind_region_unwrap(r, where, true));
      }>,
      binding::Method<"set-clipping-rect", void(Real, Real, NonNeg, NonNeg), [](nyDC *dc, double x, double y, double w,
                                                                              double h) {
        // No test for an empty size here, unlike the rectangle and ellipse rows: a width or height
        // of 0 goes on to the toolkit as a clipping rectangle.
        if (dc->IsOk()) dc->SetClippingRect((float)x, (float)y, (float)w, (float)h);
      }>,
      binding::Method<"draw-polygon", void(PointList, OptReal, OptReal, FillKind), [](nyDC *dc, Points p, double dx,
                                                                                    double dy, long fill) {
        // The count and the point array travel together in Points, so they cannot disagree. Both
        // shifts default to 0 and the fill kind to 1.
        if (dc->IsOk()) dc->DrawPolygon(p.count, p.points, (float)dx, (float)dy, (int)fill);
      }>,
      binding::Method<"draw-lines", void(PointList, OptReal, OptReal), [](nyDC *dc, Points p, double dx, double dy) {
        if (dc->IsOk()) dc->DrawLines(p.count, p.points, (float)dx, (float)dy);
      }>,
      binding::Method<"draw-ellipse", void(Real, Real, NonNeg, NonNeg), [](nyDC *dc, double x, double y, double w,
                                                                         double h) {
        if (positive(w, h) && dc->IsOk()) dc->DrawEllipse((float)x, (float)y, (float)w, (float)h);
      }>,
      binding::Method<"draw-arc", void(Real, Real, NonNeg, NonNeg, Real, Real), [](nyDC *dc, double x, double y,
                                                                                 double w, double h, double s,
                                                                                 double e) {
        // An arc of no width or height is passed on; only the ellipse and the two rectangle rows
        // test with positive.
        if (dc->IsOk()) dc->DrawArc((float)x, (float)y, (float)w, (float)h, (float)s, (float)e);
      }>,
      binding::WithWhere<"draw-text", void(Str, Real, Real, Opt<Bool, 0>, Offset), draw_text>,
      binding::Method<"draw-spline", void(Real, Real, Real, Real, Real, Real), [](nyDC *dc, double x1, double y1,
                                                                                double x2, double y2, double x3,
                                                                                double y3) {
        if (dc->IsOk()) dc->DrawSpline((float)x1, (float)y1, (float)x2, (float)y2, (float)x3, (float)y3);
      }>,
      binding::Method<"draw-rounded-rectangle", void(Real, Real, NonNeg, NonNeg, Opt<Real, 20>),
                      [](nyDC *dc, double x, double y, double w, double h, double r) {
                        // The radius is 20 when left out. Its signature is a plain Real, so a
                        // negative radius is not refused here but handed to the toolkit.
                        if (positive(w, h) && dc->IsOk())
                          dc->DrawRoundedRectangle((float)x, (float)y, (float)w, (float)h, (float)r);
                      }>,
      binding::Method<"draw-rectangle", void(Real, Real, NonNeg, NonNeg), [](nyDC *dc, double x, double y, double w,
                                                                           double h) {
        if (positive(w, h) && dc->IsOk()) dc->DrawRectangle((float)x, (float)y, (float)w, (float)h);
      }>,
      binding::Method<"draw-point", void(Real, Real), [](nyDC *dc, double x, double y) {
        if (dc->IsOk()) dc->DrawPoint((float)x, (float)y);
      }>,
      binding::Method<"draw-line", void(Real, Real, Real, Real), [](nyDC *dc, double x1, double y1, double x2,
                                                                  double y2) {
        if (dc->IsOk()) dc->DrawLine((float)x1, (float)y1, (float)x2, (float)y2);
      }>,
      binding::Method<"clear", void(), [](nyDC *dc) {
        if (dc->IsOk()) dc->Clear();
      }>>;
};
// clang-format on

}  // namespace

// Stands outside the unnamed namespace, since functions defined inside it could not be linked from
// other files. The first name, dc, is the one that BIND_FAMILY_REF uses elsewhere to refer to this
// class.
BIND_FAMILY_FUNCTIONS(dc, dc_family)

namespace {

// Tests a new bitmap, then hands it to the context. Every test raises before SetBitmap runs, so a
// refused bitmap leaves the context with the one it had. For #f the tests are skipped and null is
// passed on.
void set_bitmap(const char *, nyMemoryDC *dc, nyBitmap *b) {
  const char *where = "set-bitmap in memory-dc%";
  // The bitmap already in this context skips the tests: it counts as selected, so the
  // GetSelectedIn test below would refuse to set it again.
  if (b && b != dc->GetBitmap()) {
    // The errors must show the Scheme object that the caller passed, not the native pointer, so it
    // is fetched from the bitmap.
    Scheme_Object *w = (Scheme_Object *)b->wrapper;
    if (!b->Ok()) scheme_raise_arg_mismatch(where, "bad bitmap: ", w);
    // Windows lets a bitmap be selected into only one device context at a time.
    if (b->GetSelectedIn() || b->use_mark < 0)
      scheme_raise_arg_mismatch(where, "bitmap is already installed into a bitmap-dc%: ", w);
    // The sign of use_mark picks the wording: below 0 for a bitmap context, above 0 for a control
    // label or a stipple. At 0 the bitmap is free to be installed.
    if (b->use_mark > 0)
      scheme_raise_arg_mismatch(where, "bitmap is currently installed as a control label or pen/brush stipple: ", w);
  }
  dc->SetBitmap(b);
}

/* No native operation sets one pixel: a one-pixel rectangle of the colour,
   drawn straight into the context's native bitmap. #f sets nothing. */
void set_pixel(nyMemoryDC *dc, double x, double y, nyColour *c) {
  // SetPixelV writes to the native context directly, past the toolkit's own origin and scale. That
  // is why the logical coordinates are mapped to device ones by hand in the call.
  HDC native = dc->GetHDC();
  // Without a colour, a native context or a selected bitmap there is nothing to set, and the
  // method returns without an error.
  if (!c || !native || !dc->GetBitmap()) return;
  ::SetPixelV(native, dc->LogicalToDeviceX((float)x), dc->LogicalToDeviceY((float)y),
              RGB(c->red, c->green, c->blue));
}

// clang-format off
struct bitmap_dc_family : binding::Family<bitmap_dc_family, nyMemoryDC> {
  static constexpr const char *name = "bitmap-dc%";
  // The drawing methods come from dc%, whose functions take the nyDC that a memory context also
  // is. Only the bitmap and pixel methods are listed here.
  static constexpr const char *super = "dc%";
  static constexpr long maker_type = nyTYPE_MEMORY_DC;
  static constexpr bool calls_back = false;
  static constexpr int method_count = 4;
  using constructor =
      binding::Constructor<binding::Case<"">::make<[] { return (nyMemoryDC *)new binding::Peer<nyMemoryDC>(); }>>;
  using methods = binding::Methods<
      binding::Method<"get-bitmap", BitmapOrFalse(), [](nyMemoryDC *dc) { return dc->GetBitmap(); }>,
      binding::WithWhere<"set-bitmap", void(BitmapOrFalse), set_bitmap>,
      binding::Method<"set-pixel", void(Real, Real, binding::Obj<BIND_FAMILY_REF(color, nyColour), true>), set_pixel>,
      binding::Method<"get-pixel", Bool(Real, Real, binding::Obj<BIND_FAMILY_REF(color, nyColour), true>),
                      [](nyMemoryDC *dc, double x, double y, nyColour *c) {
                        return dc->GetPixel((float)x, (float)y, c);
                      }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(bitmap_dc, bitmap_dc_family)

namespace {

/* The owner of a print dialog: #f, or a frame or dialog box. */
nyWindowBase *dialog_owner(Scheme_Object *v, const char *where, int which, int argc, Scheme_Object **argv) {
  // A null value means that the optional argument was left out; it counts the same as #f, and the
  // dialog has no owner.
  if (!v || SCHEME_FALSEP(v)) return nullptr;
  // The object test has to come first, because bind_wrapper may only look into a Scheme object. An
  // object with no native part behind it falls through to the error.
  if (SCHEME_OBJP(v) && bind_wrapper(v)->primdata) {
    // The native type is not known yet, so the pointer is read as the common base nyObject, whose
    // type number decides. The cast to a window type is valid only after one of the two kind tests
    // has passed.
    nyObject *n = (nyObject *)bind_native_of(v);
    if (nyIsKindOf(n->type_number, nyTYPE_FRAME) || nyIsKindOf(n->type_number, nyTYPE_DIALOG_BOX))
      return static_cast<nyWindowBase *>(n);
  }
  // Reached only by unsuitable values. The raise escapes to Scheme and does not come back, which
  // is why no return follows it.
  scheme_raise_wrong_type(where, "frame or dialog box", which, argc, argv);
}

nyPostScriptDC *new_post_script_dc(int interactive, Scheme_Object *parent) {
  // The signature has already converted the arguments, so the list that the error prints is
  // rebuilt here. Index 1 in the next call points at the parent, the second of the two.
  Scheme_Object *given[] = {interactive ? scheme_true : scheme_false, parent ? parent : scheme_false};
  nyWindowBase *owner = dialog_owner(parent, "initialization in post-script-dc%", 1, 2, given);
  return new binding::Peer<nyPostScriptDC>(interactive, owner);
}

nyPrinterDC *new_printer_dc(Scheme_Object *parent) {
  // Here the parent is the sole argument, so its index in the error is 0 and the count is 1.
  Scheme_Object *given[] = {parent ? parent : scheme_false};
  nyWindowBase *owner = dialog_owner(parent, "initialization in printer-dc%", 0, 1, given);
  // The printer context takes a native window handle where the PostScript one takes the window
  // object. The cast down to nyWindow relies on dialog_owner letting only frames and dialog boxes
  // through; without an owner the handle is null.
  return new binding::Peer<nyPrinterDC>(owner ? static_cast<nyWindow *>(owner)->GetHWND() : nullptr, nullptr, nullptr, nullptr, 1);
}

// clang-format off
struct post_script_dc_family : binding::Family<post_script_dc_family, nyPostScriptDC> {
  static constexpr const char *name = "post-script-dc%";
  static constexpr const char *super = "dc%";
  static constexpr long maker_type = nyTYPE_POSTSCRIPT_DC;
  static constexpr bool calls_back = false;
  // The table is empty because this class adds nothing but its constructor; pages, text and shapes
  // all come from dc%.
  static constexpr int method_count = 0;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Opt<Bool, 1>, Opt<Any, nullptr>>::make<new_post_script_dc>>;
  using methods = binding::Methods<>;
};
// clang-format on

// clang-format off
struct printer_dc_family : binding::Family<printer_dc_family, nyPrinterDC> {
  static constexpr const char *name = "printer-dc%";
  static constexpr const char *super = "dc%";
  static constexpr long maker_type = nyTYPE_PRINTER_DC;
  static constexpr bool calls_back = false;
  static constexpr int method_count = 0;
  using constructor = binding::Constructor<binding::Case<"", 0, Opt<Any, nullptr>>::make<new_printer_dc>>;
  using methods = binding::Methods<>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(post_script_dc, post_script_dc_family)
BIND_FAMILY_FUNCTIONS(printer_dc, printer_dc_family)
