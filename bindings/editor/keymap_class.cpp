/* keymap%: keymaps whose functions, grab functions and break-sequence
   callback are Scheme procedures, reached through four trampolines. The
   receiver a keymap hands its functions is a Scheme value it never looks
   at (for an editor, the editor's object). Errors in the procedures pass
   to whatever drove the keymap. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "editor/editor_types.h"
#include "bindings/family_ref.h"
#include "bindings/editor/stored_procedure.h"
#include "editor/keymap.h"
#include "toolkit/windows/event.h"

namespace {

using binding::Any;
using binding::Bool;
using binding::Int;
using binding::Str;
using K = nyKeymap;

struct keymap_family;

using Event = binding::Obj<BIND_FAMILY_REF(event, nyEvent)>;
using KeyEvent = binding::Obj<BIND_FAMILY_REF(key_event, nyKeyEvent)>;
using MouseEvent = binding::Obj<BIND_FAMILY_REF(mouse_event, nyMouseEvent)>;

using Call = binding::StoredCall;
Scheme_Object *apply(Call &call) { return binding::apply_stored(call); }

// The data pointer is the Scheme procedure that "add-function" registered with this trampoline. It
// is called with two arguments, the receiver and the wrapped event, and its answer becomes the
// bool given back to the keymap.
bool key_trampoline(void *object, nyEvent *event, void *data) {
  Call call = {(Scheme_Object *)data, 2, {(Scheme_Object *)object, bind_event_wrap(event)}, false, nullptr};
  return bind_to_bool(apply(call), "Scheme key callback");
}

// Declared early because wrap needs the complete family, while the family's rows name the
// trampolines that call this.
Scheme_Object *keymap_value(nyKeymap *k);

// Common part of the two grab trampolines. They wrap the event themselves, so the procedure sees a
// key event or a mouse event object, and they pass the label used when its answer is converted.
bool grab_trampoline(const char *name, nyKeymap *k, void *object, Scheme_Object *event, void *data,
                     const char *where) {
  // The count must match the arguments listed after it. The procedure receives the function name,
  // the keymap, the receiver and the event; a null name arrives as #f, so it has to accept either
  // a string or #f first.
  Call call = {(Scheme_Object *)data,
               4,
               {name ? scheme_make_string(name) : scheme_false, keymap_value(k), (Scheme_Object *)object, event},
               false,
               nullptr};
  return bind_to_bool(apply(call), where);
}

bool grab_key_trampoline(const char *name, nyKeymap *k, void *object, nyEvent *event, void *data) {
  return grab_trampoline(name, k, object, bind_key_event_wrap(event), data, "Scheme grab-key callback");
}
bool grab_mouse_trampoline(const char *name, nyKeymap *k, void *object, nyEvent *event, void *data) {
  return grab_trampoline(name, k, object, bind_mouse_event_wrap(event), data, "Scheme grab-mouse callback");
}

void break_trampoline(void *data) {
  // Takes no arguments, and the procedure's answer is dropped, since a break callback has nothing
  // to report.
  Call call = {(Scheme_Object *)data, 0, {}, true, nullptr};
  apply(call);
}

nyKeymap *new_keymap();

using Keymap = binding::Obj<keymap_family>;

// clang-format off
struct keymap_family : binding::Family<keymap_family, nyKeymap> {
  static constexpr const char *name = "keymap%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = nyTYPE_KEYMAP;
  static constexpr bool weak_link = false;
  // Counts the 13 plain rows and the 2 event handler sites; it changes with the table.
  static constexpr int method_count = 15;
  using constructor = binding::Constructor<binding::Case<"">::make<new_keymap>>;
  using methods = binding::Methods<
      binding::Method<"remove-chained-keymap", void(Keymap), [](K *k, K *other) { k->RemoveChainedKeymap(other); }>,
      binding::Method<"chain-to-keymap", void(Keymap, Bool), [](K *k, K *other, int prefix) {
        k->ChainToKeymap(other, prefix);
      }>,
      binding::Method<"set-break-sequence-callback", void(Any), [](K *k, Scheme_Object *f) {
        k->SetBreakSequenceCallback(break_trampoline, f);
      }>,
      binding::Method<"call-function", Bool(Str, Any, Event, binding::Opt<Bool, 0>),
                      [](K *k, char *name, Scheme_Object *receiver, nyEvent *e, int try_chained) {
                        return (int)k->CallFunction(name, receiver, e, try_chained);
                      }>,
      binding::Method<"remove-grab-mouse-function", void(), [](K *k) { k->RemoveGrabMouseFunction(); }>,
      binding::Method<"set-grab-mouse-function", void(Any), [](K *k, Scheme_Object *f) {
        k->SetGrabMouseFunction(grab_mouse_trampoline, f);
      }>,
      binding::Method<"remove-grab-key-function", void(), [](K *k) { k->RemoveGrabKeyFunction(); }>,
      binding::Method<"set-grab-key-function", void(Any), [](K *k, Scheme_Object *f) {
        k->SetGrabKeyFunction(grab_key_trampoline, f);
      }>,
      binding::Method<"add-function", void(Str, Any), [](K *k, char *name, Scheme_Object *f) {
        k->AddFunction(name, key_trampoline, f);
      }>,
      binding::Method<"map-function", void(Str, Str), [](K *k, char *keys, char *name) { k->MapFunction(keys, name); }>,
      binding::Method<"break-sequence", void(), [](K *k) { k->BreakSequence(); }>,
      binding::Site<"handle-mouse-event", Bool(Any, MouseEvent), [](K *k, bool nv, Scheme_Object *r, nyMouseEvent *e) {
        // When nv is set the qualified call runs the keymap's own handler and bypasses the virtual
        // one. A super call from a Scheme override needs this, because the virtual call would
        // enter the peer and find the same override again. The key handler below follows the same
        // rule.
        return (int)(nv ? k->nyKeymap::HandleMouseEvent(r, e) : k->HandleMouseEvent(r, e));
      }>,
      binding::Site<"handle-key-event", Bool(Any, KeyEvent), [](K *k, bool nv, Scheme_Object *r, nyKeyEvent *e) {
        return (int)(nv ? k->nyKeymap::HandleKeyEvent(r, e) : k->HandleKeyEvent(r, e));
      }>,
      binding::Method<"set-double-click-interval", void(binding::IntIn<0, 1000000>),
                      [](K *k, long ms) { k->SetDoubleClickInterval((int)ms); }>,
      binding::Method<"get-double-click-interval", Int(), [](K *k) { return (long)k->GetDoubleClickInterval(); }>>;
};
// clang-format on

Scheme_Object *keymap_value(nyKeymap *k) { return keymap_family::wrap(k); }

/* The two event handlers are unguarded: an error passes to whoever handed
   the event to the keymap. */
class nyKeymapPeer : public binding::Peer<nyKeymap> {
 public:
  bool HandleKeyEvent(void *object, nyKeyEvent *e) override {
    // Runs the Scheme override if there is one, otherwise the lambda with the native handler. The
    // K:: in the lambda is essential: an unqualified call would be virtual and re-enter this
    // method. The receiver is cast straight back to a Scheme object, so whoever drives the keymap
    // from native code must pass a Scheme value.
    return binding::Override<keymap_family, "handle-key-event", Bool(Any, KeyEvent)>::call(
        this, false, 0, [&] { return (int)K::HandleKeyEvent(object, e); }, (Scheme_Object *)object, e);
  }
  bool HandleMouseEvent(void *object, nyMouseEvent *e) override {
    return binding::Override<keymap_family, "handle-mouse-event", Bool(Any, MouseEvent)>::call(
        this, false, 0, [&] { return (int)K::HandleMouseEvent(object, e); }, (Scheme_Object *)object, e);
  }
};

// Makes the peer, so that events delivered through the virtual handlers can reach Scheme
// overrides. The body has to follow the peer class, which itself needs the family, and the family
// needs only the declaration above it.
nyKeymap *new_keymap() { return new nyKeymapPeer(); }

}  // namespace

BIND_FAMILY_FUNCTIONS(keymap, keymap_family)
