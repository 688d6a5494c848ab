/* editor-data%, editor-data-class% and editor-data-class-list<%>: items
   of data that Scheme attaches to snips and ranges, the classes that read
   them back from streams, and the list that numbers the classes in a
   stream's header. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "editor/editor_stream.h"
#include "editor/editor_types.h"
#include "editor/snip_class_list.h"

namespace {

using binding::Bool;
using binding::Int;
using binding::NonNegInt;
using binding::Str;
using Out = binding::Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using In = binding::Obj<BIND_FAMILY_REF(editor_stream_in, nyEditorStreamIn)>;

struct data_family;
struct data_class_family;
using Data = binding::Obj<data_family>;
using DataOrFalse = binding::Obj<data_family, true>;
using DataClass = binding::Obj<data_class_family>;
using DataClassOrFalse = binding::Obj<data_class_family, true>;

/* The base operations are abstract: a super call reads no item and
   writes nothing. */
nyBufferData *read_data(nyBufferDataClass *c, bool nonvirtual, nyEditorStreamIn *in) {
  return nonvirtual ? nullptr : c->Read(in);
}
int write_data(nyBufferData *d, bool nonvirtual, nyEditorStreamOut *out) { return nonvirtual ? 0 : d->Write(out); }

/* A chain that already holds this item is not linked: no cycle. */
void set_next(nyBufferData *d, nyBufferData *next) {
  for (nyBufferData *n = next; n; n = n->next)
    if (n == d) return;
  d->next = next;
}

// clang-format off
struct data_class_family : binding::Family<data_class_family, nyBufferDataClass> {
  static constexpr const char *name = "editor-data-class%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_BUFFER_DATA_CLASS;
  static constexpr int method_count = 3;
  static nyBufferDataClass *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = binding::Methods<
      binding::Site<"read", DataOrFalse(In), read_data>,
      binding::Getter<"get-classname", binding::StrOrFalse, &nyBufferDataClass::classname>,
      binding::Setter<"set-classname", binding::KeptStr, &nyBufferDataClass::classname>>;
};
// clang-format on

// clang-format off
struct data_class_list_family : binding::Family<data_class_list_family, nyBufferDataClassList> {
  static constexpr const char *name = "editor-data-class-list%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "editor-data-class-list<%>";
  static constexpr long maker_type = nyTYPE_BUFFER_DATA_CLASS_LIST;
  static constexpr bool calls_back = false;
  static constexpr int method_count = 5;
  using L = nyBufferDataClassList;
  using methods = binding::Methods<
      binding::Method<"nth", DataClassOrFalse(NonNegInt), [](L *l, long n) { return l->Nth((int)n); }>,
      binding::Method<"number", Int(), [](L *l) { return (long)l->Number(); }>,
      binding::Method<"add", void(DataClass), [](L *l, nyBufferDataClass *c) { l->Add(c); }>,
      binding::Method<"find-position", Int(DataClass), [](L *l, nyBufferDataClass *c) {
        return (long)l->FindPosition(c);
      }>,
      binding::Method<"find", DataClassOrFalse(Str), [](L *l, char *name) { return l->Find(name); }>>;
};
// clang-format on

// clang-format off
struct data_family : binding::Family<data_family, nyBufferData> {
  static constexpr const char *name = "editor-data%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_BUFFER_DATA;
  static constexpr int method_count = 5;
  static nyBufferData *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = binding::Methods<
      binding::Method<"set-next", void(DataOrFalse), set_next>,
      binding::Site<"write", Bool(Out), write_data>,
      binding::Getter<"get-dataclass", DataClassOrFalse, &nyBufferData::dataclass>,
      binding::Setter<"set-dataclass", DataClassOrFalse, &nyBufferData::dataclass>,
      binding::Getter<"get-next", DataOrFalse, &nyBufferData::next>>;
};
// clang-format on

/* A class made in Scheme: its items come from its read method (none
   without one, so they are skipped). */
class nyBufferDataClassPeer : public binding::Peer<nyBufferDataClass> {
 public:
  nyBufferData *Read(nyEditorStreamIn *in) override {
    return binding::Override<data_class_family, "read", DataOrFalse(In)>::call(
        this, false, (nyBufferData *)nullptr, [] { return (nyBufferData *)nullptr; }, in);
  }
};

/* An item made in Scheme: written by its write method (which fails the
   stream's write without one). */
class nyBufferDataPeer : public binding::Peer<nyBufferData> {
 public:
  bool Write(nyEditorStreamOut *out) override {
    return binding::Override<data_family, "write", Bool(Out)>::call(this, false, 0, [] { return 0; }, out);
  }
};

nyBufferDataClass *data_class_family::make() {
  nyBufferDataClassPeer *c = new nyBufferDataClassPeer();
  c->required = 0;
  return c;
}

nyBufferData *data_family::make() { return new nyBufferDataPeer(); }

}  // namespace

BIND_FAMILY_FUNCTIONS(editor_data_class, data_class_family)
BIND_FAMILY_FUNCTIONS(editor_data_class_list, data_class_list_family)
BIND_FAMILY_FUNCTIONS(editor_data, data_family)
