/* thing%: a test-only binding class over a native class with virtual
   operations, to show override sites, non-virtual base calls and the
   escape rules. Never linked into a shipped program. */
#ifndef BINDINGS_TESTS_THING_CLASS_H
#define BINDINGS_TESTS_THING_CLASS_H

#include "bindings/install_table.h"
#include "scheme.h"
#include "toolkit/draw/object.h"

class nyThing : public nyObject {
 public:
  int busy = 0; /* set while PokeVia runs */
  long pings = 0;
  Scheme_Object *callback = nullptr; /* a procedure of 2, or null */
  virtual long Poke(long n) { return n * 10; }
  /* A guarded event handler. */
  virtual void OnPing(long n) { pings += n; }
  /* Out-parameters: either place may be null. */
  virtual void Measure(long *w, long *h) {
    if (w) *w = 1;
    if (h) *h = 2;
  }
  /* Its argument's conversion for Scheme raises for a negative n. */
  virtual long Probe(long n) { return n; }
  long PokeVia(long n);
  long ProbeVia(long n);
  /* Poke reached through a window procedure (SendMessage). */
  long PokeByMessage(long n);
};

/* Made by native code: its own Poke. */
class nyLoudThing : public nyThing {
 public:
  long Poke(long n) override { return n * 100; }
};

/* The native type number whose natives come out as thing%. */
const long THING_TYPE = 77;

void bind_thing_setup(InstallTable *table);
Scheme_Object *bind_thing_wrap(nyObject *native);
/* Test primitives: (make-loud-thing), (native-poke-by-message thing n)
   from a plain primitive, (unwrapped-peer-poke n), (shut-down-thing
   thing), (thing-state thing). */
void install_thing_helpers(Scheme_Env *env);

#endif
