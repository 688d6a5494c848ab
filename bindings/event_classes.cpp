/* The event classes: event%, control-event%, popup-event%, scroll-event%,
   key-event% and mouse-event%. Field-accessor classes over the toolkit's
   event records: their methods read and write the record's fields, and
   their wrappers keep their native records alive (no weak link). Only
   popup events have a type number of their own, so a native popup event
   comes out as popup-event% through any event class's wrap. */
#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/type_numbers.h"
#include "toolkit/windows/event.h"

// Exposes the toolkit's event records to Scheme as a small class tree rooted at event%. The symbol
// sets here pair Scheme symbols with the integer codes the records store, and the type aliases and
// KeyCode below turn them into argument and result types for the rows. Each family struct then
// ties a class name to its superclass, a constructor and its rows, and the macros at the end give
// the families their set-up, wrap, unwrap and type-check functions. A getter passes the field
// through its type's out; a setter checks the argument count and the receiver, converts with in,
// and only then stores, so a rejected value leaves the record unchanged.
BIND_SYMBOL_SET(action_type, "actionType symbol", false, {"button", 10001}, {"check-box", 10002}, {"choice", 10004},
                {"list-box", 10005}, {"list-box-dclick", 10006}, {"text-field", 10007}, {"slider", 10010},
                {"radio-box", 10011}, {"text-field-enter", 10012}, {"menu", 10009}, {"menu-popdown", 10008},
                {"menu-popdown-none", 10016})
BIND_SYMBOL_SET(scroll_move_type, "scrollMoveType symbol", false, {"top", 10051}, {"bottom", 10052}, {"line-up", 10053},
                {"line-down", 10054}, {"page-up", 10055}, {"page-down", 10056}, {"thumb", 10057})
BIND_SYMBOL_SET(orientation, "orientation symbol", false, {"vertical", 2}, {"horizontal", 1})
BIND_SYMBOL_SET(button_id, "buttonId symbol", false, {"any", -1}, {"left", 1}, {"middle", 2}, {"right", 3})
BIND_SYMBOL_SET(mouse_event_type, "mouseEventType symbol", false, {"left-down", 10030}, {"left-up", 10031},
                {"middle-down", 10032}, {"middle-up", 10033}, {"right-down", 10034}, {"right-up", 10035},
                {"motion", 10036}, {"enter", 10037}, {"leave", 10038})
BIND_SYMBOL_SET(key_code, "keyCode symbol", false, {"escape", 27}, {"start", 300}, {"cancel", 303}, {"clear", 305},
                {"shift", 306}, {"control", 307}, {"menu", 308}, {"pause", 309}, {"capital", 310}, {"prior", 311},
                {"next", 312}, {"end", 313}, {"home", 314}, {"left", 315}, {"up", 316}, {"right", 317}, {"down", 318},
                {"select", 319}, {"print", 320}, {"execute", 321}, {"snapshot", 322}, {"insert", 323}, {"help", 324},
                {"numpad0", 325}, {"numpad1", 326}, {"numpad2", 327}, {"numpad3", 328}, {"numpad4", 329},
                {"numpad5", 330}, {"numpad6", 331}, {"numpad7", 332}, {"numpad8", 333}, {"numpad9", 334},
                {"numpad-enter", 3}, {"multiply", 335}, {"add", 336}, {"separator", 337}, {"subtract", 338},
                {"decimal", 339}, {"divide", 340}, {"f1", 341}, {"f2", 342}, {"f3", 343}, {"f4", 344}, {"f5", 345},
                {"f6", 346}, {"f7", 347}, {"f8", 348}, {"f9", 349}, {"f10", 350}, {"f11", 351}, {"f12", 352},
                {"f13", 353}, {"f14", 354}, {"f15", 355}, {"f16", 356}, {"f17", 357}, {"f18", 358}, {"f19", 359},
                {"f20", 360}, {"f21", 361}, {"f22", 362}, {"f23", 363}, {"f24", 364}, {"numlock", 365}, {"scroll", 366})

namespace {

using binding::Bool;
using binding::Getter;
using binding::Int;
using binding::Method;
using binding::Real;
using binding::Setter;
using ActionType = binding::Sym<action_type_set>;
using MoveType = binding::Sym<scroll_move_type_set>;
using Orientation = binding::Sym<orientation_set>;
using MouseType = binding::Sym<mouse_event_type_set>;
using ButtonId = binding::Opt<binding::Sym<button_id_set>, -1>;

/* A key code: a character (its code) or a keyCode symbol; out, the symbol
   of the code, else the character of a code below 256, else the
   character of code 0. */
struct KeyCode {
  using native = long;
  // The cast keeps codes above 127 positive where plain char is signed: character 233 gives 233,
  // not -23. A value that is not a character goes to the symbol set together with the where text.
  static native in(Scheme_Object *v, const char *w) {
    if (SCHEME_CHARP(v)) return (unsigned char)SCHEME_CHAR_VAL(v);
    return bind_to_symbol_set(&key_code_set, v, w);
  }
  // Accepts the same two kinds of value as in, but takes no where text, since a silent test only
  // answers yes or no.
  static bool is(Scheme_Object *v) { return SCHEME_CHARP(v) || bind_symbol_set_has(&key_code_set, v); }
  // The symbol lookup comes first, so codes that are both a symbol and a character do not
  // round-trip: setting character 27 reads back as escape, and character 3 as numpad-enter. Code
  // 65 has no symbol and comes out as the character A; 400 has none either and lies above 255, so
  // it comes out as character 0. The range test also catches negative codes before a character is
  // made.
  static Scheme_Object *out(native code) {
    Scheme_Object *s = bind_from_symbol_set(&key_code_set, code);
    if (SCHEME_TRUEP(s)) return s;
    return scheme_make_char(0 <= code && code <= 255 ? code : 0);
  }
};

// Records made from Scheme are peers, not plain native events, because a peer's destructor
// invalidates its wrapper; otherwise the wrapper would go on naming a deleted record.
template <class E>
using EventPeer = binding::Peer<E>;

// The makers are template arguments of the constructor cases. They run after the arguments have
// been converted and only build the record; the constructor primitive links it to the Scheme
// object afterwards.
nyEvent *new_event() { return new EventPeer<nyEvent>(); }
// The type arrives as a long because that is the native type of a symbol set, already translated:
// button arrives as 10001. The set's codes all fit an int, so the cast loses nothing.
nyCommandEvent *new_command_event(long type) { return new EventPeer<nyCommandEvent>((int)type); }
nyPopupEvent *new_popup_event() { return new EventPeer<nyPopupEvent>(); }
nyScrollEvent *new_scroll_event() { return new EventPeer<nyScrollEvent>(); }
// The native type is fixed here, as key-event% takes no constructor argument and has no row that
// changes it.
nyKeyEvent *new_key_event() { return new EventPeer<nyKeyEvent>(nyEVENT_CHAR); }
nyMouseEvent *new_mouse_event(long type) { return new EventPeer<nyMouseEvent>((int)type); }

/* What the event families share: no Scheme callbacks, no weak link. */
template <class Self, class Native>
struct EventFamily : binding::Family<Self, Native> {
  // Matters only to Method rows, which in these families are the mouse predicates: they call the
  // record directly, without a native-call record. It must become true if an operation behind such
  // a row can ever reach a Scheme override.
  static constexpr bool calls_back = false;
  // Replaces the base's default of true, and is read both when a constructor links a new record
  // and when wrap links a native one, so both origins get the same kind of link.
  static constexpr bool weak_link = false;
};

// Its rows are inherited by the other event classes and cast the receiver's native object to
// nyEvent, so the subclasses' records must derive from it. The setter's PlatformInt changes only
// how the argument is converted; the getter returns a plain integer.
struct event_family : EventFamily<event_family, nyEvent> {
  static constexpr const char *name = "event%";
  static constexpr const char *super = "object%";
  // Counts this class's own rows, not inherited ones. Set-up compares it with the row list at
  // compile time, so adding or removing a row means changing this number too.
  static constexpr int method_count = 2;
  using constructor = binding::Constructor<binding::Case<"">::make<new_event>>;
  using methods = binding::Methods<Getter<"get-time-stamp", Int, &nyEvent::time_stamp>,
                                   Setter<"set-time-stamp", binding::PlatformInt, &nyEvent::time_stamp>>;
};

// The constructor takes exactly one actionType symbol, since ActionType is not optional and there
// is no other case to fall back on.
struct control_event_family : EventFamily<control_event_family, nyCommandEvent> {
  static constexpr const char *name = "control-event%";
  static constexpr const char *super = "event%";
  static constexpr int method_count = 2;
  using constructor = binding::Constructor<binding::Case<"", 0, ActionType>::make<new_command_event>>;
  using methods = binding::Methods<Getter<"get-event-type", ActionType, &nyCommandEvent::event_type>,
                                   Setter<"set-event-type", ActionType, &nyCommandEvent::event_type>>;
};

// Takes no constructor argument, unlike its superclass, but inherits the event-type rows from
// control-event%.
struct popup_event_family : EventFamily<popup_event_family, nyPopupEvent> {
  static constexpr const char *name = "popup-event%";
  static constexpr const char *super = "control-event%";
  // Set-up registers this family's wrap for that type number. When wrap meets a record of this
  // type it skips the lookup by type and makes the object itself; without that match the lookup
  // would lead back to the same wrap. The other families keep the default of -1, so they try the
  // lookup first and use their own class when it finds nothing.
  static constexpr long maker_type = nyTYPE_POPUP_EVENT;
  static constexpr int method_count = 2;
  using constructor = binding::Constructor<binding::Case<"">::make<new_popup_event>>;
  using methods = binding::Methods<Getter<"get-menu-id", Int, &nyPopupEvent::menu_id>,
                                   Setter<"set-menu-id", binding::PlatformInt, &nyPopupEvent::menu_id>>;
};

// The event-type rows here work on scroll_type and use the scrollMoveType symbols, not the
// actionType ones. Only set-position limits the value to 0 through 10000; get-position returns
// whatever the record holds.
struct scroll_event_family : EventFamily<scroll_event_family, nyScrollEvent> {
  static constexpr const char *name = "scroll-event%";
  static constexpr const char *super = "event%";
  static constexpr int method_count = 6;
  using constructor = binding::Constructor<binding::Case<"">::make<new_scroll_event>>;
  using methods = binding::Methods<Getter<"get-event-type", MoveType, &nyScrollEvent::scroll_type>,
                                   Setter<"set-event-type", MoveType, &nyScrollEvent::scroll_type>,
                                   Getter<"get-direction", Orientation, &nyScrollEvent::direction>,
                                   Setter<"set-direction", Orientation, &nyScrollEvent::direction>,
                                   Getter<"get-position", Int, &nyScrollEvent::position>,
                                   Setter<"set-position", binding::IntIn<0, 10000>, &nyScrollEvent::position>>;
};

// Setting the key code to f1 stores 341, and setting it to the character a stores 97. Coordinates
// are converted as doubles and then cast to the field's own type.
struct key_event_family : EventFamily<key_event_family, nyKeyEvent> {
  static constexpr const char *name = "key-event%";
  static constexpr const char *super = "event%";
  static constexpr int method_count = 14;
  using constructor = binding::Constructor<binding::Case<"">::make<new_key_event>>;
  using methods = binding::Methods<
      Getter<"get-key-code", KeyCode, &nyKeyEvent::key_code>, Setter<"set-key-code", KeyCode, &nyKeyEvent::key_code>,
      Getter<"get-shift-down", Bool, &nyKeyEvent::shift_down>, Setter<"set-shift-down", Bool, &nyKeyEvent::shift_down>,
      Getter<"get-control-down", Bool, &nyKeyEvent::control_down>,
      Setter<"set-control-down", Bool, &nyKeyEvent::control_down>,
      Getter<"get-meta-down", Bool, &nyKeyEvent::meta_down>, Setter<"set-meta-down", Bool, &nyKeyEvent::meta_down>,
      Getter<"get-alt-down", Bool, &nyKeyEvent::alt_down>, Setter<"set-alt-down", Bool, &nyKeyEvent::alt_down>,
      Getter<"get-x", Real, &nyKeyEvent::x>, Setter<"set-x", Real, &nyKeyEvent::x>,
      Getter<"get-y", Real, &nyKeyEvent::y>, Setter<"set-y", Real, &nyKeyEvent::y>>;
};

// The button predicates take an optional buttonId: when absent it becomes -1, the code of any, so
// button-down? with no argument asks the same as with any. The constructor needs one
// mouseEventType symbol; motion arrives as 10036.
struct mouse_event_family : EventFamily<mouse_event_family, nyMouseEvent> {
  static constexpr const char *name = "mouse-event%";
  static constexpr const char *super = "event%";
  // Seven predicates and ten getter and setter pairs: 7 + 20 = 27.
  static constexpr int method_count = 27;
  using constructor = binding::Constructor<binding::Case<"", 0, MouseType>::make<new_mouse_event>>;
  using methods = binding::Methods<
      Method<"moving?", Bool(), [](nyMouseEvent *e) { return e->Moving(); }>,
      Method<"leaving?", Bool(), [](nyMouseEvent *e) { return e->Leaving(); }>,
      Method<"entering?", Bool(), [](nyMouseEvent *e) { return e->Entering(); }>,
      Method<"dragging?", Bool(), [](nyMouseEvent *e) { return e->Dragging(); }>,
      Method<"button-up?", Bool(ButtonId), [](nyMouseEvent *e, long b) { return e->ButtonUp((int)b); }>,
      Method<"button-down?", Bool(ButtonId), [](nyMouseEvent *e, long b) { return e->ButtonDown((int)b); }>,
      Method<"button-changed?", Bool(ButtonId), [](nyMouseEvent *e, long b) { return e->Button((int)b); }>,
      Getter<"get-event-type", MouseType, &nyMouseEvent::event_type>,
      Setter<"set-event-type", MouseType, &nyMouseEvent::event_type>,
      Getter<"get-left-down", Bool, &nyMouseEvent::left_down>, Setter<"set-left-down", Bool, &nyMouseEvent::left_down>,
      Getter<"get-middle-down", Bool, &nyMouseEvent::middle_down>,
      Setter<"set-middle-down", Bool, &nyMouseEvent::middle_down>,
      Getter<"get-right-down", Bool, &nyMouseEvent::right_down>,
      Setter<"set-right-down", Bool, &nyMouseEvent::right_down>,
      Getter<"get-shift-down", Bool, &nyMouseEvent::shift_down>,
      Setter<"set-shift-down", Bool, &nyMouseEvent::shift_down>,
      Getter<"get-control-down", Bool, &nyMouseEvent::control_down>,
      Setter<"set-control-down", Bool, &nyMouseEvent::control_down>,
      Getter<"get-meta-down", Bool, &nyMouseEvent::meta_down>, Setter<"set-meta-down", Bool, &nyMouseEvent::meta_down>,
      Getter<"get-alt-down", Bool, &nyMouseEvent::alt_down>, Setter<"set-alt-down", Bool, &nyMouseEvent::alt_down>,
      Getter<"get-x", Real, &nyMouseEvent::x>, Setter<"set-x", Real, &nyMouseEvent::x>,
      Getter<"get-y", Real, &nyMouseEvent::y>, Setter<"set-y", Real, &nyMouseEvent::y>>;
};

}  // namespace

// Stands outside the unnamed namespace so that other files can link to the functions. The stem
// becomes part of their names, as in bind_event_setup and bind_event_wrap, so changing it changes
// what callers must use.
BIND_FAMILY_FUNCTIONS(event, event_family)
BIND_FAMILY_FUNCTIONS(control_event, control_event_family)
BIND_FAMILY_FUNCTIONS(popup_event, popup_event_family)
BIND_FAMILY_FUNCTIONS(scroll_event, scroll_event_family)
BIND_FAMILY_FUNCTIONS(key_event, key_event_family)
BIND_FAMILY_FUNCTIONS(mouse_event, mouse_event_family)
