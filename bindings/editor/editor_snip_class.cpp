/* editor-snip%: a box that embeds an editor inside another editor, with
   margins, a border at given insets and size limits. The snip operations
   are declared again for this class (the shared snip sites): a Scheme
   subclass overrides them through the peer (none guarded), which
   otherwise runs the editor snip's own behaviour. */
#include "bindings/classes.h"
#include "bindings/editor/snip_sites.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_snip.h"
#include "editor/editor_types.h"
#include "editor/media_buffer.h"
#include "editor/snip_admin.h"

namespace {

using binding::Bool;
using binding::BoxOf;
using binding::Method;
using binding::NonNegInt;
using binding::Obj;
using binding::Opt;
using binding::snip_sites::Join;
using binding::snip_sites::Rows;
using binding::snip_sites::SnipPeer;
using binding::snip_sites::SnipSites;
using M = nyMediaSnip;
using EditorOrFalse = Obj<BIND_FAMILY_REF(editor, nyMediaBuffer), true>;
using Limit = binding::RealOrSymbol<"none">;

/* The box rows of the insets and margins: each box must hold a
   non-negative exact integer on entry. */
template <void (M::*Op)(int *, int *, int *, int *) const>
void four_ints(M *s, long *l, long *t, long *r, long *b)
{
  // The getters write ints but the boxes hold longs, so the values land in int temporaries first
  // and are widened one by one. Handing the long pointers over as int pointers would fill only
  // part of each value wherever long is wider than int. The getter is a template argument, so this
  // one body serves both get-inset and get-margin, in the order left, top, right, bottom.
  int v[4];
  (s->*Op)(&v[0], &v[1], &v[2], &v[3]);
  *l = v[0];
  *t = v[1];
  *r = v[2];
  *b = v[3];
}

// Declared ahead of its body because of a circle: the family's constructor row names this
// function, the body makes a nyMediaSnipPeer, and that peer type is built from the family. The
// parameters must stay in the order of the constructor's row: editor, border, four margins, four
// insets, then least and greatest width, least and greatest height.
nyMediaSnip *new_editor_snip(nyMediaBuffer *editor, int border, long lm, long tm, long rm, long bm, long li,
                             long ti, long ri, long bi, double min_w, double max_w, double min_h,
                             double max_h);

using Margin = Opt<NonNegInt, 5>;
using Inset = Opt<NonNegInt, 1>;
using OptLimit = Opt<Limit, -1>;

// clang-format off
struct editor_snip_family : binding::Family<editor_snip_family, nyMediaSnip> {
  static constexpr const char *name = "editor-snip%";
  static constexpr const char *super = "snip%";
  static constexpr long maker_type = nyTYPE_MEDIA_SNIP;
  static constexpr bool weak_link = false;
  // The 20 counts the rows written out here, 18 before the shared snip sites and 2 after them
  // (set-editor and get-editor). The shared sites bring their own count, so only a row added to or
  // removed from this table changes the 20.
  static constexpr int method_count = 20 + binding::snip_sites::snip_site_count;
  using constructor = binding::Constructor<
      binding::Case<"", 0, Opt<EditorOrFalse, nullptr>, Opt<Bool, 1>, Margin, Margin, Margin, Margin, Inset,
                    Inset, Inset, Inset, OptLimit, OptLimit, OptLimit, OptLimit>::make<new_editor_snip>>;
  using methods = Join<
      Rows<Method<"get-inset", void(BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>),
                  four_ints<&M::GetInset>>,
           Method<"set-inset", void(NonNegInt, NonNegInt, NonNegInt, NonNegInt),
                  [](M *s, long l, long t, long r, long b) { s->SetInset((int)l, (int)t, (int)r, (int)b); }>,
           Method<"get-margin", void(BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>, BoxOf<NonNegInt>),
                  four_ints<&M::GetMargin>>,
           Method<"set-margin", void(NonNegInt, NonNegInt, NonNegInt, NonNegInt),
                  [](M *s, long l, long t, long r, long b) { s->SetMargin((int)l, (int)t, (int)r, (int)b); }>,
           Method<"border-visible?", Bool(), [](M *s) { return (int)s->IsBorderVisible(); }>,
           Method<"show-border", void(Bool), [](M *s, int on) { s->ShowBorder(on); }>,
           Method<"set-align-top-line", void(Bool), [](M *s, int on) { s->SetAlignTopLine(on); }>,
           Method<"get-align-top-line", Bool(), [](M *s) { return (int)s->GetAlignTopLine(); }>,
           Method<"set-tight-text-fit", void(Bool), [](M *s, int on) { s->SetTightTextFit(on); }>,
           Method<"get-tight-text-fit", Bool(), [](M *s) { return (int)s->GetTightTextFit(); }>,
           Method<"get-min-height", Limit(), [](M *s) { return (double)s->GetMinHeight(); }>,
           Method<"get-min-width", Limit(), [](M *s) { return (double)s->GetMinWidth(); }>,
           Method<"set-min-height", void(Limit), [](M *s, double v) { s->SetMinHeight((float)v); }>,
           Method<"set-min-width", void(Limit), [](M *s, double v) { s->SetMinWidth((float)v); }>,
           Method<"get-max-height", Limit(), [](M *s) { return (double)s->GetMaxHeight(); }>,
           Method<"get-max-width", Limit(), [](M *s) { return (double)s->GetMaxWidth(); }>,
           Method<"set-max-height", void(Limit), [](M *s, double v) { s->SetMaxHeight((float)v); }>,
           Method<"set-max-width", void(Limit), [](M *s, double v) { s->SetMaxWidth((float)v); }>>,
      SnipSites<nyMediaSnip>,
      Rows<Method<"set-editor", void(EditorOrFalse), [](M *s, nyMediaBuffer *e) { s->SetEditor(e); }>,
           Method<"get-editor", EditorOrFalse(), [](M *s) { return s->GetEditor(); }>>>::type;
};
// clang-format on

/* An editor snip whose snip operations a Scheme subclass may override
   (none guarded). */
using nyMediaSnipPeer = SnipPeer<nyMediaSnip, editor_snip_family>;

// With no arguments from Scheme the defaults of the constructor row arrive here: a null editor,
// border 1, four margins of 5, four insets of 1 and four limits of -1.
nyMediaSnip *new_editor_snip(nyMediaBuffer *editor, int border, long lm, long tm, long rm, long bm, long li,
                             long ti, long ri, long bi, double min_w, double max_w, double min_h,
                             double max_h)
{
  // The object made is the peer, not a plain nyMediaSnip; otherwise a virtual call from the native
  // side would never reach a Scheme override. The limits are narrowed to float here, as in the
  // limit setters, so a value with no exact float form, such as 0.1, can read back as a slightly
  // different double.
  return new nyMediaSnipPeer(editor, border, (int)lm, (int)tm, (int)rm, (int)bm, (int)li, (int)ti, (int)ri,
                             (int)bi, (float)min_w, (float)max_w, (float)min_h, (float)max_h);
}

}  // namespace

// Stands after the namespace closes, since names defined inside an unnamed namespace can be used
// in this file alone.
BIND_FAMILY_FUNCTIONS(editor_snip, editor_snip_family)
