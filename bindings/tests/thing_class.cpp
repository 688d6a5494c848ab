/* The test-only thing% family and its native class. */
#include "bindings/tests/thing_class.h"

#include <stdio.h>
#include <windows.h>

#include "bindings/family.h"

namespace {

using binding::Bool;
using binding::Int;
using binding::Str;

const UINT POKE_MESSAGE = WM_APP + 1;

// Runs inside the SendMessageA call of PokeByMessage: wparam carries n and lparam the nyThing
// pointer. Poke is virtual, so a Scheme override is reached from within a window procedure, and
// its result travels back as the LRESULT.
LRESULT CALLBACK poke_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == POKE_MESSAGE) return ((nyThing *)lparam)->Poke((long)wparam);
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

HWND poke_window() {
  // Kept between calls, so the window is created once, on first use. If creation fails the handle
  // stays null and the next call tries again.
  static HWND hwnd;
  if (!hwnd) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = poke_window_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "BindTestPokeWindow";
    RegisterClassA(&wc);
    // The HWND_MESSAGE parent makes this a message-only window: it is never shown and gets no
    // broadcasts, but SendMessageA still reaches it.
    hwnd = CreateWindowA("BindTestPokeWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  return hwnd;
}

class nyThingPeer;
// Declared ahead because the two types need each other: the constructor entry of thing_family
// names new_thing, while nyThingPeer, which new_thing creates, names thing_family in its
// overrides.
nyObject *new_thing();

// Packs both out-parameters into one integer: the native Measure gives 1 and 2, so the result is
// 1002.
long measure_via(nyThing *t) {
  long w = 0, h = 0;
  t->Measure(&w, &h);
  return w * 1000 + h;
}

// Shared by both cases of describe: each returns a pointer to this one buffer, so the next call
// overwrites the text. snprintf cuts longer text to 63 characters.
char described[64];
const char *describe_numbers(nyThing *, long a, long b) {
  snprintf(described, sizeof described, "numbers %ld %ld", a, b);
  return described;
}
const char *describe_text(nyThing *, const char *text, long times) {
  snprintf(described, sizeof described, "text %s x%ld", text, times);
  return described;
}

/* An integer whose conversion for Scheme refuses negative numbers. */
struct Probed : Int {
  static Scheme_Object *out(native n) {
    if (n < 0) scheme_raise_error("probe: cannot hand over %d", (int)n);
    return scheme_make_integer(n);
  }
};

/* The event of fire: n itself; a negative n cannot be wrapped. */
Scheme_Object *fired_event(void *data) {
  // The pointer is never dereferenced: fire casts the integer itself to void*, and this cast takes
  // it back.
  long n = (long)data;
  if (n < 0) scheme_raise_error("fire: no event for %d", (int)n);
  return scheme_make_integer(n);
}

// clang-format off
struct thing_family : binding::Family<thing_family, nyThing> {
  static constexpr const char *name = "thing%";
  static constexpr const char *super = "object%";
  static constexpr long maker_type = THING_TYPE;
  // Counts names, not cases: describe counts once although it has two. Adding or removing an entry
  // in methods changes this number too.
  static constexpr int method_count = 15;
  using constructor = binding::Constructor<binding::Case<"">::make<new_thing>>;
  using methods = binding::Methods<
      binding::Site<"poke", Int(Int), BIND_VIRTUAL(nyThing, Poke)>,
      binding::Site<"on-ping", void(Int), BIND_VIRTUAL(nyThing, OnPing)>,
      binding::Method<"poke-via", Int(Int), [](nyThing *t, long n) { return t->PokeVia(n); }>,
      binding::Site<"probe", Int(Probed), BIND_VIRTUAL(nyThing, Probe)>,
      binding::Method<"probe-via", Int(Int), [](nyThing *t, long n) { return t->ProbeVia(n); }>,
      binding::Method<"poke-by-message", Int(Int), [](nyThing *t, long n) { return t->PokeByMessage(n); }>,
      binding::Method<"ping-via", void(Int), [](nyThing *t, long n) { t->OnPing(n); }>,
      binding::Method<"busy?", Bool(), [](nyThing *t) { return t->busy; }>,
      binding::Method<"pings", Int(), [](nyThing *t) { return t->pings; }>,
      binding::Method<"destroy", void(), [](nyThing *t) { delete t; }>,
      binding::Site<"measure", void(binding::BoxOf<Int>, binding::BoxOf<Int, true>), BIND_VIRTUAL(nyThing, Measure)>,
      binding::Method<"measure-via", Int(), measure_via>,
      binding::Method<"set-callback", void(binding::Callback), [](nyThing *t, Scheme_Object *p) { t->callback = p; }>,
      binding::Method<"fire", void(Int), [](nyThing *t, long n) {
        bind_run_callback(t->callback, t->wrapper, fired_event, (void *)n);
      }>,
      binding::Overloaded<"describe",
          binding::MethodCase<"number", 1, Str(Int, Int), describe_numbers>,
          binding::MethodCase<"text", 0, Str(Str, binding::Opt<Int, 1>), describe_text>>>;
};
// clang-format on

class nyThingPeer : public binding::Peer<nyThing> {
 public:
  long Poke(long n) override {
    // The name and signature repeat those of the poke Site. The qualified nyThing::Poke is a
    // non-virtual call; a plain Poke(n) in the lambda would dispatch back to this override and
    // recurse.
    return binding::Override<thing_family, "poke", Int(Int)>::call(
        this, false, -1L, [&] { return nyThing::Poke(n); }, n);
  }
  long Probe(long n) override {
    return binding::Override<thing_family, "probe", Int(Probed)>::call(
        this, false, -1L, [&] { return nyThing::Probe(n); }, n);
  }
  void Measure(long *w, long *h) override {
    binding::Override<thing_family, "measure", void(binding::BoxOf<Int>, binding::BoxOf<Int, true>)>::call(
        this, false, 0, [&] { nyThing::Measure(w, h); }, w, h);
  }
  void OnPing(long n) override {
    binding::Override<thing_family, "on-ping", void(Int)>::call(
        this, true, 0, [&] { nyThing::OnPing(n); }, n);
  }
};

nyObject *new_thing() { return new nyThingPeer(); }

// The native is a plain nyLoudThing, not a nyThingPeer, so its own C++ Poke answers even when
// called through PokeVia: 3 gives 300.
Scheme_Object *make_loud_thing(int, Scheme_Object **) { return thing_family::wrap(new nyLoudThing()); }

Scheme_Object *native_poke_by_message(int, Scheme_Object **argv) {
  nyThing *t = thing_family::unwrap(argv[0], "native-poke-by-message", false);
  return scheme_make_integer(t->PokeByMessage(SCHEME_INT_VAL(argv[1])));
}

Scheme_Object *shut_down_thing(int, Scheme_Object **argv) {
  bind_shut_down_wrapper(thing_family::unwrap(argv[0], "shut-down-thing", false));
  return scheme_void;
}

/* A peer that native code made and nothing wrapped pokes natively. */
Scheme_Object *unwrapped_peer_poke(int, Scheme_Object **argv) {
  nyThing *t = (nyThing *)new_thing();
  return scheme_make_integer(t->PokeVia(SCHEME_INT_VAL(argv[0])));
}

// Passes the wrapper itself instead of unwrapping it first, so a destroyed or shut-down thing can
// still be asked; the wrapper tests expect -1 and -2 for those.
Scheme_Object *thing_state(int, Scheme_Object **argv) { return scheme_make_integer(bind_state_of(argv[0])); }

}  // namespace

long nyThing::PokeVia(long n) {
  // The reset to 0 below runs only if Poke returns. An override that escapes skips it, and busy?
  // then still reports the flag as set.
  busy = 1;
  long r = Poke(n);
  busy = 0;
  return r;
}

long nyThing::ProbeVia(long n) {
  busy = 1;
  long r = Probe(n);
  busy = 0;
  return r;
}

long nyThing::PokeByMessage(long n) {
  busy = 1;
  // SendMessageA does not return before poke_window_proc has handled the message, so r already
  // holds Poke's result.
  long r = (long)SendMessageA(poke_window(), POKE_MESSAGE, (WPARAM)n, (LPARAM)this);
  busy = 0;
  return r;
}

void bind_thing_setup(InstallTable *table) { thing_family::setup(table); }
Scheme_Object *bind_thing_wrap(nyObject *native) { return thing_family::wrap(native); }

void install_thing_helpers(Scheme_Env *env) {
  scheme_add_global("make-loud-thing", scheme_make_primitive_with_arity(make_loud_thing, "make-loud-thing", 0, 0), env);
  scheme_add_global("native-poke-by-message",
                    scheme_make_primitive_with_arity(native_poke_by_message, "native-poke-by-message", 2, 2), env);
  scheme_add_global("shut-down-thing", scheme_make_primitive_with_arity(shut_down_thing, "shut-down-thing", 1, 1), env);
  scheme_add_global("unwrapped-peer-poke",
                    scheme_make_primitive_with_arity(unwrapped_peer_poke, "unwrapped-peer-poke", 1, 1), env);
  scheme_add_global("thing-state", scheme_make_primitive_with_arity(thing_state, "thing-state", 1, 1), env);
}
