/* The clipboard classes: clipboard% (no constructor, the interface
   clipboard<%>, the one object "the-clipboard") and clipboard-client%,
   whose get-data and on-replaced are override sites. Both direct
   subclasses of object%. */
#include <string.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "bindings/family_ref.h"
#include "toolkit/draw/bitmap.h"
#include "toolkit/draw/list.h"
#include "toolkit/draw/string_list.h"
#include "toolkit/windows/clipboard.h"

namespace {

using binding::Any;
using binding::Str;
using Time = binding::PlatformInt;
using Bitmap = BIND_FAMILY_REF(bitmap, nyBitmap);

/* A client's answer: its characters and their count, or no data. */
struct Offered {
  char *data;
  long length;
};

/* Marks an answer that an escape ended. */
char aborted_marker;

struct OfferedData {
  using native = Offered;
  static native in(Scheme_Object *v, const char *where) {
    char *s = bind_to_string_or_null(v, where);
    return {s, s ? SCHEME_STRLEN_VAL(v) : 0};
  }
};

struct clipboard_client_family;

class nyClipboardClientPeer : public binding::Peer<nyClipboardClient> {
 public:
  char *GetData(char *format, long *length) override;
  void OnReplaced() override;
  bool TransferAborted() override { return aborted_; }

 private:
  bool aborted_ = false;
};

Scheme_Object *types(nyClipboardClient *c) {
  Scheme_Object *list = scheme_null;
  /* built from the end, so the list keeps the order of adding */
  int n = 0;
  for (nyNode *node = c->formats->First(); node; node = node->Next()) n++;
  char **names = c->formats->ListToArray(false);
  for (int i = n; i-- > 0;) list = scheme_make_pair(bind_from_string(names[i]), list);
  return list;
}

/* The native operation is abstract: its own implementation, reached by a
   Scheme override's super call, has no data (the virtual call would find
   that override again). */
Scheme_Object *data_of(nyClipboardClient *c, bool nonvirtual, char *format) {
  if (nonvirtual) return scheme_false;
  long length = 0;
  char *data = c->GetData(format, &length);
  return data ? scheme_make_sized_string(data, length, 1) : scheme_false;
}

// clang-format off
struct clipboard_client_family : binding::Family<clipboard_client_family, nyClipboardClient> {
  static constexpr const char *name = "clipboard-client%";
  static constexpr const char *super = "object%";
  static constexpr int method_count = 4;
  using constructor = binding::Constructor<binding::Case<"">::make<[] {
    return (nyClipboardClient *)new nyClipboardClientPeer();
  }>>;
  using methods = binding::Methods<
      binding::Method<"get-types", Any(), types>,
      binding::Method<"add-type", void(Str), [](nyClipboardClient *c, char *f) { c->formats->Add(f); }>,
      binding::Site<"get-data", Any(Str), data_of>,
      binding::Method<"on-replaced", void(), [](nyClipboardClient *c) { c->OnReplaced(); }>>;
};
// clang-format on

char *nyClipboardClientPeer::GetData(char *format, long *length) {
  Offered o = binding::Override<clipboard_client_family, "get-data", OfferedData(Str)>::call(
      this, false, Offered{&aborted_marker, 0}, [] { return Offered{nullptr, 0}; }, format);
  aborted_ = o.data == &aborted_marker;
  if (aborted_ || !o.data) return nullptr;
  /* the toolkit keeps the answer: a copy, not the string's own characters */
  char *copy = (char *)GC_alloc_ptrfree(o.length + 1);
  memcpy(copy, o.data, o.length);
  copy[o.length] = 0;
  *length = o.length;
  return copy;
}

void nyClipboardClientPeer::OnReplaced() {
  binding::Override<clipboard_client_family, "on-replaced", void()>::call(this, false, 0, [] {});
}

using Client = binding::Obj<clipboard_client_family>;

Scheme_Object *clipboard_data(nyClipboard *c, char *format, long) {
  long length = 0;
  char *data = c->GetClipboardData(format, &length);
  return data ? scheme_make_sized_string(data, length, 1) : scheme_false;
}

// clang-format off
struct clipboard_family : binding::Family<clipboard_family, nyClipboard> {
  static constexpr const char *name = "clipboard%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "clipboard<%>";
  static constexpr const char *singleton_name = "the-clipboard";
  static nyObject *singleton() {
    nyInitClipboard();
    return nyTheClipboard;
  }
  static constexpr int method_count = 7;
  using methods = binding::Methods<
      binding::Method<"get-clipboard-bitmap", binding::Obj<Bitmap, true>(Time),
                      [](nyClipboard *c, long) { return c->GetClipboardBitmap(); }>,
      binding::Method<"set-clipboard-bitmap", void(binding::Obj<Bitmap>, Time),
                      [](nyClipboard *c, nyBitmap *b, long) { c->SetClipboardBitmap(b); }>,
      binding::Method<"get-clipboard-data", Any(Str, Time), clipboard_data>,
      binding::Method<"get-clipboard-string", Str(Time), [](nyClipboard *c, long) { return c->GetClipboardString(); }>,
      binding::Method<"get-clipboard-client", binding::Obj<clipboard_client_family, true>(),
                      [](nyClipboard *c) { return c->GetClipboardClient(); }>,
      binding::Method<"set-clipboard-string", void(Str, Time),
                      [](nyClipboard *c, char *s, long) { c->SetClipboardString(s); }>,
      binding::Method<"set-clipboard-client", void(Client, Time),
                      [](nyClipboard *c, nyClipboardClient *client, long) { c->SetClipboardClient(client); }>>;
};
// clang-format on

}  // namespace

BIND_FAMILY_FUNCTIONS(clipboard_client, clipboard_client_family)
BIND_FAMILY_FUNCTIONS(clipboard, clipboard_family)
