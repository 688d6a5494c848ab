/* The font, colour and point classes: font% and font-list% with the
   family, weight and style sets; color% and color-database% with the lock
   check of colours; point%, a plain pair of float coordinates whose
   constructor and wrap register no weak link (the wrapper keeps its native
   point alive). All direct subclasses of object%. */
#include <stdio.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/point.h"
#include "toolkit/draw/stock.h"

// Binds fonts, the font list, colours, the colour database and points to Scheme classes. A call is
// matched to a row, its arguments are converted to the native types listed there, and a small
// function or lambda works on the native object. Changes to a colour first pass through
// bind_check_unlocked, which raises an error while the colour's lock count is not zero. The font
// list and the colour database are also offered as named single objects taken from nyStock, which
// must hold them by the time they are asked for.
BIND_SYMBOL_SET(family, "family symbol", false, {"default", 70}, {"decorative", 71}, {"roman", 72},
                {"script", 73}, {"swiss", 74}, {"modern", 75}, {"system", 77}, {"symbol", 78})
BIND_SYMBOL_SET(weight, "weight symbol", false, {"normal", 90}, {"light", 91}, {"bold", 92})
BIND_SYMBOL_SET(style, "style symbol", false, {"normal", 90}, {"italic", 93}, {"slant", 94})

namespace {

using binding::Bool;
using binding::Int;
using binding::Leads;
using binding::Real;
using binding::Str;
using Size = binding::IntIn<1, 255>;
using FamilySym = binding::Sym<family_set>;
using Weight = binding::Sym<weight_set>;
using Style = binding::Sym<style_set>;
using Underlined = binding::Opt<Bool, 0>;
using nyFontPeer = binding::Peer<nyFont>;
using nyFontListPeer = binding::Peer<nyFontList>;

// The parameters follow the types of the "font name" row one for one: size, face, family, style,
// weight, underlined. Size has been limited to 1 through 255 by its type in the row.
nyFont *new_font_named(long size, char *face, long family, long style, long weight, int underlined) {
  return new nyFontPeer(size, face, family, style, weight, underlined);
}
// Differs from the named form only in having no face. Its row tests just for a leading number,
// which the named form also starts with, so it must stay after that row.
nyFont *new_font_family(long size, long family, long style, long weight, int underlined) {
  return new nyFontPeer(size, family, style, weight, underlined);
}
nyFont *new_font() { return new nyFontPeer(); }
nyFontList *new_list() { return new nyFontListPeer(); }

// clang-format off
struct font_family : binding::Family<font_family, nyFont> {
  static constexpr const char *name = "font%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  // Must agree with the rows in methods; the same holds for the count in each family below.
  static constexpr int method_count = 7;
  using constructor = binding::Constructor<
      binding::CaseWhen<"font name", Leads<Real, Str>, Size, Str, FamilySym, Style, Weight, Underlined>::make<new_font_named>,
      binding::CaseWhen<"family", Leads<Real>, Size, FamilySym, Style, Weight, Underlined>::make<new_font_family>,
      binding::Case<"no argument">::make<new_font>>;
  using methods = binding::Methods<
      binding::Method<"get-font-id", Int(), [](nyFont *f) { return (long)f->font_id; }>,
      binding::Method<"get-underlined", Bool(), [](nyFont *f) { return f->underlined; }>,
      binding::Method<"get-weight", Weight(), [](nyFont *f) { return (long)f->weight; }>,
      binding::Method<"get-point-size", Int(), [](nyFont *f) { return (long)f->point_size; }>,
      binding::Method<"get-style", Style(), [](nyFont *f) { return (long)f->style; }>,
      binding::Method<"get-face", Str(), [](nyFont *f) { return f->GetFace(); }>,
      binding::Method<"get-family", FamilySym(), [](nyFont *f) { return (long)f->family; }>>;
};
// clang-format on

using Font = binding::Obj<font_family>;

// Reached when a number is followed by a family symbol: 10, 'modern, 'italic, 'light becomes 10,
// 75, 93, 91, and an omitted underlining becomes 0.
nyFont *find_by_family(nyFontList *l, long size, long family, long style, long weight, int underlined) {
  return l->FindOrCreateFont(size, family, style, weight, underlined);
}
// Takes the calls left over by the family row, since its own Leads<> sets no condition. The face
// is passed ahead of the family, which selects the other overload of FindOrCreateFont.
nyFont *find_by_face(nyFontList *l, long size, char *face, long family, long style, long weight, int underlined) {
  return l->FindOrCreateFont(size, face, family, style, weight, underlined);
}

// clang-format off
struct font_list_family : binding::Family<font_list_family, nyFontList> {
  static constexpr const char *name = "font-list%";
  static constexpr const char *super = "object%";
  static constexpr const char *singleton_name = "the-font-list";
  // Reads nyStock when called, so the object offered as the-font-list is the toolkit's own list,
  // not a second one with separate fonts.
  static nyObject *singleton() { return nyStock.font_list; }
  static constexpr bool calls_back = false;
  static constexpr int method_count = 1;
  using constructor = binding::Constructor<binding::Case<"">::make<new_list>>;
  using methods = binding::Methods<binding::Overloaded<
      "find-or-create-font",
      binding::MethodCaseWhen<"family id", Leads<Real, FamilySym>, Font(Size, FamilySym, Style, Weight, Underlined),
                              find_by_family>,
      binding::MethodCaseWhen<"font name", Leads<>, Font(Size, Str, FamilySym, Style, Weight, Underlined),
                              find_by_face>>>;
};
// clang-format on

}  // namespace

// Placed after the unnamed namespace because the generated functions are used from other files.
// The stem becomes part of their names: BIND_FAMILY_REF(font, nyFont) refers to bind_font_unwrap,
// bind_font_wrap and bind_font_type_check.
BIND_FAMILY_FUNCTIONS(font, font_family)
BIND_FAMILY_FUNCTIONS(font_list, font_list_family)

namespace {

using Byte = binding::IntIn<0, 255>;
using nyColourPeer = binding::Peer<nyColour>;

nyColour *new_colour_named(char *name) { return new nyColourPeer(name); }
// The row's Byte type keeps each component within 0 to 255 before the colour is made.
nyColour *new_rgb(long r, long g, long b) { return new nyColourPeer(r, g, b); }
nyColour *new_not_ok() { return new nyColourPeer(); }

// Tests the lock before calling Set, so a locked colour keeps all three components when the error
// is raised. It needs the where text for that error, which is why its row is a WithWhere and not a
// plain Method.
void set_rgb(const char *where, nyColour *c, long r, long g, long b) {
  bind_check_unlocked(c->lock_count, "color", where);
  c->Set(r, g, b);
}

struct color_family;
// Declared ahead of the family because the copy-from row uses the function as a template argument.
nyColour *copy_from(const char *where, nyColour *c, nyColour *from);

// clang-format off
struct color_family : binding::Family<color_family, nyColour> {
  static constexpr const char *name = "color%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  static constexpr int method_count = 6;
  using constructor = binding::Constructor<
      binding::Case<"color name", 1, Str>::make<new_colour_named>,
      binding::CaseWhen<"rgb values", binding::Leads<binding::Real>, Byte, Byte, Byte>::make<new_rgb>,
      binding::Case<"no argument">::make<new_not_ok>>;
  using methods = binding::Methods<
      binding::Method<"blue", Int(), [](nyColour *c) { return (long)c->blue; }>,
      binding::Method<"green", Int(), [](nyColour *c) { return (long)c->green; }>,
      binding::Method<"red", Int(), [](nyColour *c) { return (long)c->red; }>,
      binding::WithWhere<"set", void(Byte, Byte, Byte), set_rgb>,
      binding::Method<"ok?", Bool(), [](nyColour *c) { return (int)c->Ok(); }>,
      binding::WithWhere<"copy-from", binding::Obj<color_family>(binding::Obj<color_family>), copy_from>>;
};
// clang-format on

nyColour *copy_from(const char *where, nyColour *c, nyColour *from) {
  // Only the receiver is tested. A locked colour can still serve as the source, since copying
  // changes the receiver and not the source.
  bind_check_unlocked(c->lock_count, "color", where);
  c->CopyFrom(from);
  // The row declares a colour as its result, so the receiver itself is handed back to be wrapped.
  return c;
}

// clang-format off
struct color_database_family : binding::Family<color_database_family, nyColorDatabase> {
  static constexpr const char *name = "color-database%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "color-database<%>";
  static constexpr bool calls_back = false;
  static constexpr const char *singleton_name = "the-color-database";
  // The family has no constructor row, so Scheme code gets at the database through this one stock
  // object.
  static nyObject *singleton() { return nyStock.colour_database; }
  static constexpr int method_count = 1;
  using methods = binding::Methods<binding::Method<"find-color", binding::Obj<color_family>(Str),
                                                   [](nyColorDatabase *d, char *name) { return d->FindColor(name); }>>;
};
// clang-format on

}  // namespace

// Returns quietly for a count of zero; any other count raises. With kind "color" the message reads
// "this color% object is locked" and ends in "a list of color constants", because kind is used
// twice and each doubled percent sign prints one.
void bind_check_unlocked(int lock_count, const char *kind, const char *where) {
  if (!lock_count) return;
  char text[200];
  // The size limit cuts an overlong message at 199 characters plus the terminator, so a long where
  // text cannot run past the buffer.
  snprintf(text, sizeof text, "%s: this %s%% object is locked (in use by a dc<%%> object or in a list of %s constants)",
           where, kind, kind);
  // The finished text goes in as an argument and not as the format, because it contains percent
  // signs, as in color%, that would otherwise be read as conversions.
  scheme_raise_error("%s", text);
}

BIND_FAMILY_FUNCTIONS(color, color_family)
BIND_FAMILY_FUNCTIONS(color_database, color_database_family)

namespace {

using nyPointPeer = binding::Peer<nyPoint>;

// Coordinates are stored as floats, so a double loses precision here: 0.1 reads back as roughly
// 0.1000000015, while 0.5 comes back exactly.
nyPoint *new_point_xy(double x, double y) { return new nyPointPeer((float)x, (float)y); }
nyPoint *new_point() { return new nyPointPeer(0.0f, 0.0f); }

// clang-format off
struct point_family : binding::Family<point_family, nyPoint> {
  static constexpr const char *name = "point%";
  static constexpr const char *super = "object%";
  static constexpr bool weak_link = false;
  // Two rows for each coordinate. They work through member pointers, so reading and writing need
  // no functions of their own, and a set value is not checked against any range.
  static constexpr int method_count = 4;
  using constructor = binding::Constructor<
      binding::Case<"xy values", 1, Real, Real>::make<new_point_xy>,
      binding::Case<"no argument">::make<new_point>>;
  using methods = binding::Methods<
      binding::Getter<"get-x", Real, &nyPoint::x>,
      binding::Setter<"set-x", Real, &nyPoint::x>,
      binding::Getter<"get-y", Real, &nyPoint::y>,
      binding::Setter<"set-y", Real, &nyPoint::y>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(point, point_family)
