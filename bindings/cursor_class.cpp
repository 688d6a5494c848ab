/* cursor%: a stock cursor by name, or a cursor resource of the program
   (type 'pict). A direct subclass of object%. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/cursor.h"

// Describes the class to the binding templates as a table: a symbol set, two constructor cases and
// one method. The symbol case turns a name into its number, cross into 4 for instance, before
// new_stock runs. The resource case takes a string, then an optional bitmap type and two optional
// hot spot numbers.
BIND_SYMBOL_SET(cursor, "cursor symbol", false, {"arrow", 1}, {"bullseye", 2}, {"cross", 4}, {"hand", 5},
                {"ibeam", 6}, {"watch", 24})

/* bitmap_class.cpp */
extern BindSymbolSet bitmap_type_set;

namespace {

using CursorSym = binding::Sym<cursor_set>;
using HotSpot = binding::Opt<binding::IntIn<0, 10000>, 0>;
using nyCursorPeer = binding::Peer<nyCursor>;

nyCursor *new_stock(long id) { return new nyCursorPeer((int)id); }
// The two unnamed arguments are the hot spot, which the signature accepts from 0 to 10000; the
// peer is built from name and type.
nyCursor *new_from_resource(char *name, long type, long, long) { return new nyCursorPeer(name, type); }

// clang-format off
struct cursor_family : binding::Family<cursor_family, nyCursor> {
  static constexpr const char *name = "cursor%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  static constexpr int method_count = 1;
  using constructor = binding::Constructor<
      binding::Case<"symbolic name", 1, CursorSym>::make<new_stock>,
      binding::Case<"pathname", 0, binding::Str, binding::Opt<binding::Sym<bitmap_type_set>, 0>, HotSpot,
                    HotSpot>::make<new_from_resource>>;
  using methods = binding::Methods<binding::Method<"ok?", binding::Bool(), [](nyCursor *c) { return c->Ok(); }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(cursor, cursor_family)
