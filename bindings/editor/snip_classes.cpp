/* snip%, snip-class% and snip-class-list<%>: snips and snip classes that
   Scheme subclasses define, reaching the editor engine through their
   peers' overrides, and the snip-class list of the current eventspace. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "editor/editor_types.h"
#include "bindings/family_ref.h"
#include "bindings/editor/editor_vocabulary.h"
#include "bindings/editor/snip_sites.h"
#include "editor/editor_stream.h"
#include "editor/snip.h"
#include "editor/snip_class_list.h"
#include "editor/style.h"
#include "editor/image_snip.h"
#include "editor/text_snip.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/cursor.h"
#include "toolkit/windows/event.h"

// Names a single operation per value, where the snip_flags set below stands for a list of symbols;
// the third argument and the wording of the expected type differ accordingly. The numbers are
// plain codes counted from 1 and are not bits, so they cannot be combined.
BIND_SYMBOL_SET(edit_op, "editOp symbol", false, {"undo", 1}, {"redo", 2}, {"clear", 3}, {"cut", 4}, {"copy", 5},
                {"paste", 6}, {"kill", 7}, {"insert-text-box", 8}, {"insert-pasteboard-box", 9}, {"insert-image", 10},
                {"select-all", 11})
/* In the order get-flags lists them. */
BIND_SYMBOL_SET(snip_flags, "flags symbol list", true, {"uses-buffer-path", SNIP_USES_BUFFER_PATH},
                {"height-depends-on-y", SNIP_HEIGHT_DEPENDS_ON_Y}, {"width-depends-on-y", SNIP_WIDTH_DEPENDS_ON_Y},
                {"height-depends-on-x", SNIP_HEIGHT_DEPENDS_ON_X}, {"width-depends-on-x", SNIP_WIDTH_DEPENDS_ON_X},
                {"handles-events", SNIP_HANDLES_EVENTS}, {"invisible", SNIP_INVISIBLE}, {"is-text", SNIP_IS_TEXT},
                {"hard-newline", SNIP_HARD_NEWLINE}, {"newline", SNIP_NEWLINE}, {"can-append", SNIP_CAN_APPEND})

namespace {

using binding::Bool;
using binding::Int;
using binding::NonNegInt;
using binding::Opt;
using binding::Real;
using binding::Str;
using Out = binding::Obj<BIND_FAMILY_REF(editor_stream_out, nyEditorStreamOut)>;
using In = binding::Obj<BIND_FAMILY_REF(editor_stream_in, nyEditorStreamIn)>;
using StyleObj = binding::Obj<BIND_FAMILY_REF(style, nyStyle)>;

/* The flags that Scheme sees: the internal ones never appear. */
struct Flags {
  using native = long;
  // Turns a list of symbols into the combined bits; w is the name of the calling method, for the
  // error message when v is not such a list.
  static native in(Scheme_Object *v, const char *w) { return bind_to_symbol_set(&snip_flags_set, v, w); }
  // Only tests whether v would be accepted and converts nothing.
  static bool is(Scheme_Object *v) { return bind_symbol_set_has(&snip_flags_set, v); }
  // Builds the list of symbols for the bits that are set. Bits without an entry in the table are
  // dropped silently, which is what keeps internal flags out of sight, so the list may describe
  // less than the snip's real flags.
  static Scheme_Object *out(native bits) {
    Scheme_Object *list = scheme_null;
    // Walks the table backwards because each pair is put on the front of the list, so the result
    // comes out in table order. With is-text (index 7) and can-append (index 10) set, can-append
    // is added first and is-text lands before it: (is-text can-append).
    for (int i = snip_flags_set.count; i-- > 0;)
      if (bits & snip_flags_set.symbols[i].value)
        list = scheme_make_pair(bind_from_symbol_set(&snip_flags_set, snip_flags_set.symbols[i].value), list);
    return list;
  }
};

// Declared early because the two families refer to each other: a snip gives out its snip class,
// and a snip class's "read" gives back a snip.
struct snip_family;
struct snip_class_family;
using SnipObj = binding::Obj<snip_family>;
using SnipOrFalse = binding::Obj<snip_family, true>;
using ClassOrFalse = binding::Obj<snip_class_family, true>;

using binding::snip_sites::Join;
using binding::snip_sites::SnipAdminOrFalse;
using binding::snip_sites::Rows;
using binding::snip_sites::snip_site_count;
using binding::snip_sites::SnipPeer;
using binding::snip_sites::SnipSites;

using S = nySnip;

// clang-format off
struct snip_family : binding::Family<snip_family, nySnip> {
  static constexpr const char *name = "snip%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_SNIP;
  static constexpr bool weak_link = false;
  // Has to match the rows below: 2 before the shared snip sites and 11 after them make 13, and
  // snip_site_count covers the rest. The same rule holds for the count in each family here.
  static constexpr int method_count = 13 + snip_site_count;
  // Returns a SnipPeer and not a bare nySnip, so that virtual calls from the editor can reach
  // methods of a Scheme subclass.
  static nySnip *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = Join<
      Rows<binding::Method<"previous", SnipOrFalse(), [](S *s) { return s->Previous(); }>,
           binding::Method<"next", SnipOrFalse(), [](S *s) { return s->Next(); }>>,
      SnipSites<nySnip>,
      Rows<binding::Method<"release-from-owner", Bool(), [](S *s) { return (int)s->ReleaseFromOwner(); }>,
           binding::Method<"is-owned?", Bool(), [](S *s) { return (int)s->IsOwned(); }>,
           binding::Method<"set-style", void(StyleObj), [](S *s, nyStyle *st) { s->SetStyle(st); }>,
           binding::Method<"set-flags", void(Flags), [](S *s, long f) { s->SetFlags((int)f); }>,
           binding::Method<"set-count", void(binding::IntIn<1, 100000>), [](S *s, long n) { s->SetCount((int)n); }>,
           binding::Method<"get-admin", SnipAdminOrFalse(), [](S *s) { return s->GetAdmin(); }>,
           binding::Getter<"get-count", Int, &nySnip::count>, binding::Getter<"get-flags", Flags, &nySnip::flags>,
           binding::Getter<"get-style", StyleObj, &nySnip::style>,
           binding::Getter<"get-snipclass", ClassOrFalse, &nySnip::snipclass>,
           binding::Setter<"set-snipclass", ClassOrFalse, &nySnip::snipclass>>>::type;
};
// clang-format on

nySnip *snip_family::make() { return new SnipPeer<nySnip, snip_family>(); }

/* ------------------------------------------------- text, tab and image snips */

/* A position beyond the snip's count or a length beyond the string is
   refused. */
void insert_text(const char *where, nyTextSnip *s, Scheme_Object *text, long length, long position) {
  // A length equal to the string's is allowed and inserts all of it; a shorter one takes a prefix.
  // Negative values are kept out by the NonNegInt types in the "insert" row. Raising leaves the
  // function, so the snip is still unchanged when either check fails.
  if (length > SCHEME_STRLEN_VAL(text))
    scheme_raise_arg_mismatch(where, "bad string length: ", scheme_make_integer(length));
  // A position equal to the count is accepted and means the end of the text: with a count of 5,
  // position 5 appends and position 6 is refused.
  if (position > s->count) scheme_raise_arg_mismatch(where, "bad position: ", scheme_make_integer(position));
  // The narrowing to int comes after the checks, when length is bounded by the string and position
  // by the snip's count.
  s->Insert(SCHEME_STR_VAL(text), (int)length, (int)position);
}

// clang-format off
struct string_snip_family : binding::Family<string_snip_family, nyTextSnip> {
  static constexpr const char *name = "string-snip%";
  static constexpr const char *super = "snip%";
  static constexpr long maker_type = nyTYPE_TEXT_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 2 + snip_site_count;
  // Chosen when an initial string is given. Any other call goes to with_size, whose argument may
  // be missing and then counts as 0, so a string-snip% made without arguments starts from size 0.
  static nyTextSnip *with_text(Scheme_Object *text);
  static nyTextSnip *with_size(long size);
  using constructor =
      binding::Constructor<binding::Case<"initial string", 1, binding::WholeStr>::make<with_text>,
                           binding::Case<"initial size", 0, Opt<NonNegInt, 0>>::make<with_size>>;
  using methods = Join<Rows<binding::Method<"read", void(NonNegInt, In), [](nyTextSnip *s, long n, nyEditorStreamIn *in) {
                                              // The count comes first and the stream second, in
                                              // Scheme as in the native call. The count cannot be
                                              // negative, but the number of characters actually in
                                              // the stream is not checked here.
                                              s->Read((int)n, in);
                                            }>,
                            binding::WithWhere<"insert", void(binding::WholeStr, NonNegInt, Opt<NonNegInt, 0>), insert_text>>,
                       SnipSites<nyTextSnip>>::type;
};
// clang-format on

nyTextSnip *string_snip_family::with_text(Scheme_Object *text) {
  // The length is taken from the Scheme string itself and not from a search for a terminator, so a
  // string with a null character inside is passed at its full length.
  return new SnipPeer<nyTextSnip, string_snip_family>(SCHEME_STR_VAL(text), (int)SCHEME_STRLEN_VAL(text));
}
nyTextSnip *string_snip_family::with_size(long size) { return new SnipPeer<nyTextSnip, string_snip_family>((int)size); }

// clang-format off
struct tab_snip_family : binding::Family<tab_snip_family, nyTabSnip> {
  static constexpr const char *name = "tab-snip%";
  static constexpr const char *super = "string-snip%";
  static constexpr long maker_type = nyTYPE_TAB_SNIP;
  static constexpr bool weak_link = false;
  // Adds no rows of its own: "read" and "insert" come from string-snip%. The shared sites are
  // still instantiated again for nyTabSnip, so that they are bound to this class's versions of the
  // hooks.
  static constexpr int method_count = snip_site_count;
  static nyTabSnip *make() { return new SnipPeer<nyTabSnip, tab_snip_family>(); }
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = Join<SnipSites<nyTabSnip>>::type;
};
// clang-format on

/* The bitmap must be ok and not selected into a memory context. */
void check_image_bitmap(nyBitmap *b, const char *where) {
  // The test for a usable bitmap comes first, and a failure here ends the call before the second
  // check. The bitmap is wrapped again as a Scheme object so that the error message can show it.
  if (!b->Ok()) scheme_raise_arg_mismatch(where, "bad bitmap: ", bind_bitmap_wrap(b));
  // A non-null result means that the bitmap is still the drawing target of some memory context.
  if (b->GetSelectedIn())
    scheme_raise_arg_mismatch(where, "bitmap is currently installed into a bitmap-dc%: ", bind_bitmap_wrap(b));
}

/* Other Scheme threads run once after a file was read. */
void after_load(const char *name) {
  // A null name means that no file was asked for, so there is nothing to give way for. Callers
  // make this their last step, with the snip already complete, because other threads may use it
  // while this one waits. It runs whether or not the load succeeded.
  if (name) scheme_thread_block(0);
}

using Bitmap = binding::Obj<BIND_FAMILY_REF(bitmap, nyBitmap)>;
using BitmapType = binding::Sym<bitmap_type_set>;

// clang-format off
struct image_snip_family : binding::Family<image_snip_family, nyImageSnip> {
  static constexpr const char *name = "image-snip%";
  static constexpr const char *super = "snip%";
  static constexpr long maker_type = nyTYPE_IMAGE_SNIP;
  static constexpr bool weak_link = false;
  static constexpr int method_count = 5 + snip_site_count;
  static nyImageSnip *with_bitmap(nyBitmap *b) {
    // The check comes before the allocation, so a refused bitmap leaves no half-made snip behind.
    // The name is spelled out because a constructor function receives no method name to report.
    check_image_bitmap(b, "initialization in image-snip%");
    return new SnipPeer<nyImageSnip, image_snip_family>(b);
  }
  // Also serves the call without arguments: the defaults are then a null name, type 0, relative 0
  // and inline_image 1, and no file is read.
  static nyImageSnip *with_file(char *name, long type, int relative, int inline_image) {
    auto *s = new SnipPeer<nyImageSnip, image_snip_family>(name, type, relative, inline_image);
    after_load(name);
    return s;
  }
  using constructor = binding::Constructor<
      binding::Case<"bitmap", 1, Bitmap>::make<with_bitmap>,
      binding::Case<"filename", 0, Opt<binding::StrOrFalse, nullptr>, Opt<BitmapType, 0>, Opt<Bool, 0>,
                    Opt<Bool, 1>>::make<with_file>>;
  using I = nyImageSnip;
  using methods = Join<
      Rows<binding::Method<"set-offset", void(Real, Real), [](I *s, double x, double y) { s->SetOffset(x, y); }>,
           binding::WithWhere<"set-bitmap", void(Bitmap), [](const char *where, I *s, nyBitmap *b) {
             // Checked before the snip is touched, so after an error it still has its former
             // bitmap. Here the method name arrives as an argument, through WithWhere.
             check_image_bitmap(b, where);
             s->SetBitmap(b);
           }>,
           binding::Method<"get-filetype", BitmapType(), [](I *s) { return s->GetFiletype(); }>,
           binding::Method<"get-filename", binding::StrOrFalse(Opt<binding::BoxOf<Bool, true>, nullptr>),
                           [](I *s, int *relative) {
                             // GetFilename gets a local place to write to, so the caller's box
                             // stays optional; it is filled only if one was passed.
                             int r = 0;
                             const char *name = s->GetFilename(&r);
                             // Reduces whatever nonzero value came back to 1, so the box receives
                             // a proper boolean.
                             if (relative) *relative = r != 0;
                             return name;
                           }>,
           binding::Method<"load-file", void(binding::StrOrFalse, Opt<BitmapType, 0>, Opt<Bool, 0>, Opt<Bool, 1>),
                           [](I *s, char *name, long type, int relative, int inline_image) {
                             s->LoadFile(name, type, relative, inline_image);
                             // Yields only after LoadFile has returned, so other threads do not
                             // run from here with the snip between two images. Loading with #f
                             // passes a null name and does not yield.
                             after_load(name);
                           }>>,
      SnipSites<nyImageSnip>>::type;
};
// clang-format on

/* ---------------------------------------------------------- snip classes */

using C = nySnipClass;

/* read on a class made in Scheme reaches the native side only from a
   super call: it reads nothing. */
nySnip *read_snip(C *c, bool nonvirtual, nyEditorStreamIn *in) { return nonvirtual ? nullptr : c->Read(in); }

// clang-format off
struct snip_class_family : binding::Family<snip_class_family, nySnipClass> {
  static constexpr const char *name = "snip-class%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_SNIP_CLASS;
  static constexpr int method_count = 8;
  static nySnipClass *make();
  using constructor = binding::Constructor<binding::Case<"">::make<make>>;
  using methods = binding::Methods<
      binding::Method<"reading-version", Int(In), [](C *c, nyEditorStreamIn *in) { return (long)c->ReadingVersion(in); }>,
      binding::Site<"write-header", Bool(Out), [](C *c, bool nv, nyEditorStreamOut *out) {
        // With nv set, the qualified call runs the built-in version directly; a virtual call from
        // a Scheme override's super call would come straight back to that override. "read-header"
        // below follows the same rule.
        return (int)(nv ? c->nySnipClass::WriteHeader(out) : c->WriteHeader(out));
      }>,
      binding::Site<"read-header", Bool(In), [](C *c, bool nv, nyEditorStreamIn *in) {
        return (int)(nv ? c->nySnipClass::ReadHeader(in) : c->ReadHeader(in));
      }>,
      binding::Site<"read", SnipOrFalse(In), read_snip>,
      binding::Getter<"get-classname", binding::StrOrFalse, &nySnipClass::classname>,
      binding::Setter<"set-classname", binding::KeptStr, &nySnipClass::classname>,
      binding::Getter<"get-version", Int, &nySnipClass::version>,
      binding::Setter<"set-version", Int, &nySnipClass::version>>;
};
// clang-format on

template <binding::Text Name, class Sig>
using ClassOver = binding::Override<snip_class_family, Name, Sig>;

class nySnipClassPeer : public binding::Peer<nySnipClass> {
 public:
  // Both the default result and the native fallback are null, and C::Read is not called. A Scheme
  // class that defines no "read" therefore produces no snip, in agreement with read_snip, which
  // also gives null for a super call.
  nySnip *Read(nyEditorStreamIn *in) override {
    return ClassOver<"read", SnipOrFalse(In)>::call(this, false, (nySnip *)nullptr, [] { return (nySnip *)nullptr; }, in);
  }
  // Unlike Read, this has a native version to fall back on, named with C:: so that the call does
  // not return to this override.
  bool ReadHeader(nyEditorStreamIn *in) override {
    return ClassOver<"read-header", Bool(In)>::call(this, false, 0, [&] { return (int)C::ReadHeader(in); }, in);
  }
  bool WriteHeader(nyEditorStreamOut *out) override {
    return ClassOver<"write-header", Bool(Out)>::call(this, false, 0, [&] { return (int)C::WriteHeader(out); }, out);
  }
};

// Gives each new class defined values before Scheme code sees it. The name is a placeholder until
// "set-classname" replaces it, and it matters because "find" on the class list looks classes up by
// name, so classes left unnamed all share this one.
nySnipClass *snip_class_family::make() {
  nySnipClassPeer *c = new nySnipClassPeer();
  c->SetClassname("nybad");
  c->SetVersion(0);
  // Set here because the method table offers no row for it, unlike the name and the version.
  c->required = 0;
  return c;
}

using L = nySnipClassList;
using ClassObj = binding::Obj<snip_class_family>;

// clang-format off
struct snip_class_list_family : binding::Family<snip_class_list_family, nySnipClassList> {
  static constexpr const char *name = "snip-class-list%";
  static constexpr const char *super = "object%";
  // This family lists no constructor, unlike the others here, so Scheme does not create such a
  // list with new; it is handed an existing one and knows it by this interface name.
  static constexpr const char *interface_name = "snip-class-list<%>";
  static constexpr long maker_type = nyTYPE_SNIP_CLASS_LIST;
  static constexpr int method_count = 5;
  using methods = binding::Methods<
      binding::Method<"nth", ClassOrFalse(NonNegInt), [](L *l, long n) { return l->Nth((int)n); }>,
      binding::Method<"number", Int(), [](L *l) { return (long)l->Number(); }>,
      binding::Method<"add", void(ClassObj), [](L *l, C *c) { l->Add(c); }>,
      binding::Method<"find-position", Int(ClassObj), [](L *l, C *c) { return (long)l->FindPosition(c); }>,
      binding::Method<"find", ClassOrFalse(Str), [](L *l, char *name) { return l->Find(name); }>>;
};
// clang-format on

}  // namespace

// These lines stay outside the unnamed namespace so that other source files can refer to the
// families by their short names, as this file does for bitmaps and styles.
BIND_FAMILY_FUNCTIONS(snip, snip_family)
BIND_FAMILY_FUNCTIONS(string_snip, string_snip_family)
BIND_FAMILY_FUNCTIONS(tab_snip, tab_snip_family)
BIND_FAMILY_FUNCTIONS(image_snip, image_snip_family)
BIND_FAMILY_FUNCTIONS(snip_class, snip_class_family)
BIND_FAMILY_FUNCTIONS(snip_class_list, snip_class_list_family)
