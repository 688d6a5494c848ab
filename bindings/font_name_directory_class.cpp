/* font-name-directory<%>: the toolkit's one table of font identifiers,
   their families, faces and screen and PostScript names. No constructor;
   its object is "the-font-name-directory". */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/font_directory.h"
#include "toolkit/draw/stock.h"

/* font_color_point_classes.cpp */
extern BindSymbolSet family_set, weight_set, style_set;

namespace {

using binding::Int;
using binding::Str;
using binding::StrOrFalse;
using FamilySym = binding::Sym<family_set>;
using Weight = binding::Sym<weight_set>;
using Style = binding::Sym<style_set>;
using D = nyFontNameDirectory;

// clang-format off
struct font_name_directory_family : binding::Family<font_name_directory_family, D> {
  // The class name ends in a percent sign and the interface name in <%>. Both are given because no
  // constructor row exists, and Scheme code works with an object it is handed instead of creating
  // one.
  static constexpr const char *name = "font-name-directory%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "font-name-directory<%>";
  static constexpr const char *singleton_name = "the-font-name-directory";
  // Returns the directory held in nyStock, so names set from Scheme land in the table the toolkit
  // itself holds there.
  static nyObject *singleton() { return nyStock.font_directory; }
  static constexpr bool calls_back = false;
  // Matches the nine rows below. In them the ids and symbol values arrive as long and are narrowed
  // to the int parameters of the directory, and int results are widened again for the conversion
  // back.
  static constexpr int method_count = 9;
  using methods = binding::Methods<
      binding::Method<"find-family-default-font-id", Int(FamilySym),
                      [](D *d, long family) { return (long)d->FindFamilyDefaultFontId((int)family); }>,
      binding::Method<"find-or-create-font-id", Int(Str, FamilySym),
                      [](D *d, char *face, long family) { return (long)d->FindOrCreateFontId(face, (int)family); }>,
      binding::Method<"get-family", FamilySym(Int), [](D *d, long id) { return (long)d->GetFamily((int)id); }>,
      binding::Method<"get-face-name", StrOrFalse(Int), [](D *d, long id) { return d->GetFaceName((int)id); }>,
      binding::Method<"get-font-id", Int(Str, FamilySym),
                      [](D *d, char *face, long family) { return (long)d->GetFontId(face, (int)family); }>,
      binding::Method<"set-post-script-name", void(Int, Weight, Style, Str),
                      [](D *d, long id, long w, long s, char *n) {
                        // Weight comes before style here, the reverse of the font% constructor.
                        // Both have already passed through the shared symbol sets, so 'bold and
                        // 'italic arrive as 92 and 93, the same numbers a font holds.
                        d->SetPostScriptName((int)id, (int)w, (int)s, n);
                      }>,
      binding::Method<"set-screen-name", void(Int, Weight, Style, Str),
                      [](D *d, long id, long w, long s, char *n) { d->SetScreenName((int)id, (int)w, (int)s, n); }>,
      binding::Method<"get-post-script-name", StrOrFalse(Int, Weight, Style),
                      [](D *d, long id, long w, long s) { return d->GetPostScriptName((int)id, (int)w, (int)s); }>,
      binding::Method<"get-screen-name", StrOrFalse(Int, Weight, Style),
                      [](D *d, long id, long w, long s) { return d->GetScreenName((int)id, (int)w, (int)s); }>>;
};
// clang-format on

}  // namespace

// The stem font_name_directory forms the names of the generated functions, so other bindings that
// refer to this family depend on its spelling.
BIND_FAMILY_FUNCTIONS(font_name_directory, font_name_directory_family)
