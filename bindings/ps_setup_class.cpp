/* ps-setup%: the settings of PostScript output, with the orientation and
   mode sets. Only file mode can be set on this platform. A direct subclass
   of object%. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/print_setup.h"

// Gives Scheme access to one native settings object through setters and matching getters. Most
// rows pass a converted value straight to a native method; the getters of paired values instead
// read the object's fields and write them into two boxes through put2. Only the mode setter needs
// a check beyond its argument type, and so gets the method name for its error. The symbol sets
// work in both directions, from symbol to code for setters and back for getters.
BIND_SYMBOL_SET(ps_orientation, "psOrientation symbol", false, {"portrait", 0}, {"landscape", 1})
BIND_SYMBOL_SET(ps_mode, "psMode symbol", false, {"preview", 2}, {"file", 1}, {"printer", 0})

namespace {

using binding::Bool;
using binding::BoxOf;
using binding::Real;
using binding::Str;
using binding::StrOrFalse;
using NonNeg = binding::NonNegReal;
using NonNegInt = binding::NonNegInt;
using Orientation = binding::Sym<ps_orientation_set>;
using Mode = binding::Sym<ps_mode_set>;

struct ps_setup_family;

// The Mode type lets all three symbols through, so that preview and printer are refused here with
// a message about the platform and not as unknown symbols. For example, preview arrives as 2,
// differs from nyPS_FILE, and is turned back into its symbol for the error text.
void set_mode(const char *where, nyPsSetup *s, long mode) {
  if (mode != nyPS_FILE)
    scheme_raise_arg_mismatch(where, "only file mode is allowed for this platform, given: ",
                              bind_from_symbol_set(&ps_mode_set, mode));
  // Reached only with file mode, since the raise above does not return.
  s->SetMode(nyPS_FILE);
}

/* A pair of native values into two out-arguments. */
template <class T, class Out>
void put2(Out *x, Out *y, T a, T b) {
  *x = (Out)a;
  *y = (Out)b;
}

// clang-format off
struct ps_setup_family : binding::Family<ps_setup_family, nyPsSetup> {
  static constexpr const char *name = "ps-setup%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  // The 27 rows are copy-from, 13 setters and 13 getters. Options, command and preview command
  // must be strings when set, but their getters use StrOrFalse, so a null native string can still
  // be answered.
  static constexpr int method_count = 27;
  using constructor =
      binding::Constructor<binding::Case<"">::make<[] { return (nyPsSetup *)new binding::Peer<nyPsSetup>(); }>>;
  using Setup = binding::Obj<ps_setup_family>;
  using methods = binding::Methods<
      binding::Method<"copy-from", void(Setup), [](nyPsSetup *s, nyPsSetup *from) { s->CopyFrom(from); }>,
      binding::Method<"set-margin", void(NonNeg, NonNeg),
                      [](nyPsSetup *s, double x, double y) { s->SetMargin((float)x, (float)y); }>,
      binding::Method<"set-editor-margin", void(NonNegInt, NonNegInt),
                      [](nyPsSetup *s, long x, long y) { s->SetEditorMargin((int)x, (int)y); }>,
      binding::Method<"set-level-2", void(Bool), [](nyPsSetup *s, int on) { s->SetLevel2(on); }>,
      binding::Method<"set-afm-path", void(StrOrFalse), [](nyPsSetup *s, char *p) { s->SetAFMPath(p); }>,
      binding::Method<"set-paper-name", void(StrOrFalse), [](nyPsSetup *s, char *p) { s->SetPaperName(p); }>,
      binding::Method<"set-translation", void(Real, Real),
                      [](nyPsSetup *s, double x, double y) { s->SetTranslation((float)x, (float)y); }>,
      binding::Method<"set-scaling", void(NonNeg, NonNeg),
                      [](nyPsSetup *s, double x, double y) { s->SetScaling((float)x, (float)y); }>,
      binding::Method<"set-options", void(Str), [](nyPsSetup *s, char *o) { s->SetOptions(o); }>,
      binding::Method<"set-orientation", void(Orientation), [](nyPsSetup *s, long o) { s->SetOrientation((int)o); }>,
      binding::WithWhere<"set-mode", void(Mode), set_mode>,
      binding::Method<"set-preview-command", void(Str), [](nyPsSetup *s, char *c) { s->SetPreviewCommand(c); }>,
      binding::Method<"set-file", void(binding::PathOrFalse), [](nyPsSetup *s, char *f) { s->SetFile(f); }>,
      binding::Method<"set-command", void(Str), [](nyPsSetup *s, char *c) { s->SetCommand(c); }>,
      binding::Method<"get-margin", void(BoxOf<NonNeg>, BoxOf<NonNeg>), [](nyPsSetup *s, double *x, double *y) {
        // put2 deduces a single type from both fields, so the two must have the same native type;
        // the cast then widens them to the double that the boxes hold. What the boxes held before
        // plays no part.
        put2(x, y, s->margin_x, s->margin_y);
      }>,
      binding::Method<"get-editor-margin", void(BoxOf<NonNegInt>, BoxOf<NonNegInt>),
                      [](nyPsSetup *s, long *x, long *y) { put2(x, y, s->editor_margin_x, s->editor_margin_y); }>,
      binding::Method<"get-level-2", Bool(), [](nyPsSetup *s) { return s->GetLevel2(); }>,
      binding::Method<"get-afm-path", StrOrFalse(), [](nyPsSetup *s) { return s->GetAFMPath(); }>,
      binding::Method<"get-paper-name", StrOrFalse(), [](nyPsSetup *s) { return s->GetPaperName(); }>,
      binding::Method<"get-translation", void(BoxOf<Real>, BoxOf<Real>), [](nyPsSetup *s, double *x, double *y) {
        // The boxes are plain Real, in line with set-translation, because an offset may be
        // negative; margins and scaling are limited to non-negative numbers in both directions.
        put2(x, y, s->translation_x, s->translation_y);
      }>,
      binding::Method<"get-scaling", void(BoxOf<NonNeg>, BoxOf<NonNeg>), [](nyPsSetup *s, double *x, double *y) {
        // The setter narrowed the scaling to float, so a factor such as 0.8 comes back as the
        // nearest float, about 0.8000000119.
        put2(x, y, s->scaling_x, s->scaling_y);
      }>,
      binding::Method<"get-options", StrOrFalse(), [](nyPsSetup *s) { return s->GetOptions(); }>,
      binding::Method<"get-orientation", Orientation(), [](nyPsSetup *s) { return (long)s->GetOrientation(); }>,
      binding::Method<"get-mode", Mode(), [](nyPsSetup *s) { return (long)s->GetMode(); }>,
      binding::Method<"get-preview-command", StrOrFalse(), [](nyPsSetup *s) { return s->GetPreviewCommand(); }>,
      binding::Method<"get-file", binding::PathOrFalse(), [](nyPsSetup *s) { return s->GetFile(); }>,
      binding::Method<"get-command", StrOrFalse(), [](nyPsSetup *s) { return s->GetCommand(); }>>;
};
// clang-format on

}  // namespace

// Placed after the unnamed namespace closes, because a name defined inside it would be local to
// this file.
BIND_FAMILY_FUNCTIONS(ps_setup, ps_setup_family)
