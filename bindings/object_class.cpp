/* object%: the root of the binding classes over the toolkit's object root.
   A direct subclass of the class system's root class; no methods, no
   interface, no wrapper maker. Its wrap is the general one: a native comes
   out as its most specific registered class, or as a plain object%. */
#include "bindings/classes.h"
#include "bindings/family.h"

namespace {

using nyObjectPeer = binding::Peer<nyObject>;

nyObject *new_object() { return new nyObjectPeer(); }

// clang-format off
struct object_family : binding::Family<object_family, nyObject> {
  static constexpr const char *name = "object%";
  static constexpr const char *super = nullptr;
  static constexpr int method_count = 0;
  using constructor = binding::Constructor<binding::Case<"">::make<new_object>>;
  using methods = binding::Methods<>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(object, object_family)
