/* editor-wordbreak-map%: the character classes of the text editor's
   default word breaks, and "the-editor-wordbreak-map", the library's map
   that every new text editor starts with. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "editor/editor_types.h"
#include "editor/wordbreak_map.h"

/* In the order get-map adds them to the front of its list. */
BIND_SYMBOL_SET(break_types, "breakType symbol list", true, {"caret", nyWORDBREAK_CARET}, {"line", nyWORDBREAK_LINE},
                {"selection", nyWORDBREAK_SELECTION}, {"user1", nyWORDBREAK_USER1}, {"user2", nyWORDBREAK_USER2})

namespace {

using M = nyWordbreakMap;

nyWordbreakMap *new_map() { return new binding::Peer<nyWordbreakMap>(); }

/* The classes of the character, user2 first and caret last. */
Scheme_Object *get_map(M *m, char c) {
  int bits = m->GetMap((unsigned char)c);
  Scheme_Object *list = scheme_null;
  for (int i = 0; i < break_types_set.count; i++)
    if (bits & break_types_symbols[i].value)
      list = scheme_make_pair(scheme_intern_symbol(break_types_symbols[i].name), list);
  return list;
}

// clang-format off
struct wordbreak_map_family : binding::Family<wordbreak_map_family, nyWordbreakMap> {
  static constexpr const char *name = "editor-wordbreak-map%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_WORDBREAK_MAP;
  static constexpr bool calls_back = false;
  static constexpr int method_count = 2;
  static constexpr const char *singleton_name = "the-editor-wordbreak-map";
  static nyObject *singleton() { return the_editor_wordbreak_map(); }
  using constructor = binding::Constructor<binding::Case<"">::make<new_map>>;
  using methods = binding::Methods<
      binding::Method<"get-map", binding::Any(binding::Char), get_map>,
      binding::Method<"set-map", void(binding::Char, binding::Sym<break_types_set>),
                      [](M *m, char c, long bits) { m->SetMap((unsigned char)c, (int)bits); }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(editor_wordbreak_map, wordbreak_map_family)
