/* font% and font-list%: fonts by size, family or face, style, weight and
   underlining, and the toolkit's shared list that finds or makes them. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/drawing_lists.h"
#include "toolkit/draw/font.h"
#include "toolkit/draw/stock.h"

// Describes the native font and the list that shares fonts as classes that Scheme code can
// construct and call. The symbol sets translate between symbols and the toolkit's numbers, and
// each constructor or method row lists the argument types that are converted before a small plain
// function here is called with the results. Making a font and asking the list for one are both
// overloaded, and the leading arguments decide between a family alone and a face name followed by
// a family.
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

// Arguments arrive by position from the "font name" row, so this parameter order and the order of
// types in that row must change together. That row is listed before "family" because its leading
// pair, a number and a string, is the narrower test.
nyFont *new_named(long size, char *face, long family, long style, long weight, int underlined) {
  return new nyFontPeer(size, face, family, style, weight, underlined);
}
nyFont *new_family(long size, long family, long style, long weight, int underlined) {
  return new nyFontPeer(size, family, style, weight, underlined);
}
nyFont *new_default() { return new nyFontPeer(); }
nyFontList *new_list() { return new nyFontListPeer(); }

struct font_family : binding::Family<font_family, nyFont> {
  static constexpr const char *name = "font%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  // Equals the number of rows in methods, so adding or removing a row changes this number too.
  static constexpr int method_count = 7;
  using constructor = binding::Constructor<
      binding::CaseWhen<"font name", Leads<Real, Str>, Size, Str, FamilySym, Style, Weight, Underlined>::make<new_named>,
      binding::CaseWhen<"family", Leads<Real>, Size, FamilySym, Style, Weight, Underlined>::make<new_family>,
      binding::Case<"no argument">::make<new_default>>;
  using methods = binding::Methods<
      binding::Method<"get-font-id", Int(), [](nyFont *f) { return (long)f->font_id; }>,
      binding::Method<"get-underlined", Bool(), [](nyFont *f) { return f->underlined; }>,
      binding::Method<"get-weight", Weight(), [](nyFont *f) { return (long)f->weight; }>,
      binding::Method<"get-point-size", Int(), [](nyFont *f) { return (long)f->point_size; }>,
      binding::Method<"get-style", Style(), [](nyFont *f) { return (long)f->style; }>,
      binding::Method<"get-face", Str(), [](nyFont *f) { return f->GetFace(); }>,
      binding::Method<"get-family", FamilySym(), [](nyFont *f) { return (long)f->family; }>>;
};

using Font = binding::Obj<font_family>;

// Asking for 12, 'swiss, 'normal, 'bold arrives as 12, 74, 90, 92, with underlined 0 because the
// last argument was left out. Style comes before weight, and 'normal is 90 in both sets.
nyFont *find_by_family(nyFontList *l, long size, long family, long style, long weight, int underlined) {
  return l->FindOrCreateFont(size, family, style, weight, underlined);
}
// Its row has an empty Leads<>, so it takes the calls that the family row did not claim and has to
// stay last.
nyFont *find_by_face(nyFontList *l, long size, char *face, long family, long style, long weight, int underlined) {
  return l->FindOrCreateFont(size, face, family, style, weight, underlined);
}

struct font_list_family : binding::Family<font_list_family, nyFontList> {
  static constexpr const char *name = "font-list%";
  static constexpr const char *super = "object%";
  static constexpr const char *singleton_name = "the-font-list";
  // Hands out the list held in nyStock instead of making another, so fonts found through
  // the-font-list are shared with toolkit code using that same list.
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

}  // namespace

BIND_FAMILY_FUNCTIONS(font, font_family)
BIND_FAMILY_FUNCTIONS(font_list, font_list_family)
