/* color% and color-database%: colours (red, green and blue with an ok flag
   and a lock count) and the toolkit's database of named colours, whose
   own colours come out through wraps. */
#include <stdio.h>

#include "bindings/classes.h"
#include "bindings/family.h"
#include "toolkit/draw/colour.h"
#include "toolkit/draw/stock.h"

namespace {

using binding::Bool;
using binding::Int;
using binding::Str;
using Byte = binding::IntIn<0, 255>;
using nyColourPeer = binding::Peer<nyColour>;

// Exposes colours and the database of named colours to Scheme. The constructor cases make a peer
// from a name, from three components or from nothing. The two methods that change a colour, set
// and copy-from, first pass its lock count to bind_check_unlocked, so a locked colour raises an
// error and keeps its value.
nyColour *new_named(char *name) { return new nyColourPeer(name); }
nyColour *new_rgb(long r, long g, long b) { return new nyColourPeer(r, g, b); }
nyColour *new_not_ok() { return new nyColourPeer(); }

void set_rgb(const char *where, nyColour *c, long r, long g, long b) {
  bind_check_unlocked(c->lock_count, "color", where);
  c->Set(r, g, b);
}

struct color_family;
// Declared ahead because the method table below needs the function as a template argument.
nyColour *copy_from(const char *where, nyColour *c, nyColour *from);

struct color_family : binding::Family<color_family, nyColour> {
  static constexpr const char *name = "color%";
  static constexpr const char *super = "object%";
  static constexpr bool calls_back = false;
  static constexpr int method_count = 6;
  using constructor = binding::Constructor<
      binding::Case<"color name", 1, Str>::make<new_named>,
      binding::CaseWhen<"rgb values", binding::Leads<binding::Real>, Byte, Byte, Byte>::make<new_rgb>,
      binding::Case<"no argument">::make<new_not_ok>>;
  using methods = binding::Methods<
      binding::Method<"blue", Int(), [](nyColour *c) { return (long)c->blue; }>,
      binding::Method<"green", Int(), [](nyColour *c) { return (long)c->green; }>,
      binding::Method<"red", Int(), [](nyColour *c) { return (long)c->red; }>,
      binding::WithWhere<"set", void(Byte, Byte, Byte), set_rgb>,
      binding::Method<"ok?", Bool(), [](nyColour *c) { return (int)c->Ok(); }>,
      binding::WithWhere<"copy-from", binding::Obj<color_family>(binding::Obj<color_family>), copy_from>>;
};

// Only the receiver's lock matters: a locked colour can still be the source. The receiver itself
// is returned, so Scheme gets back the object it called.
nyColour *copy_from(const char *where, nyColour *c, nyColour *from) {
  bind_check_unlocked(c->lock_count, "color", where);
  c->CopyFrom(from);
  return c;
}

struct color_database_family : binding::Family<color_database_family, nyColorDatabase> {
  static constexpr const char *name = "color-database%";
  static constexpr const char *super = "object%";
  static constexpr const char *interface_name = "color-database<%>";
  static constexpr bool calls_back = false;
  static constexpr const char *singleton_name = "the-color-database";
  // Read when called, so the stock database has to exist before the singleton is asked for.
  static nyObject *singleton() { return nyStock.colour_database; }
  static constexpr int method_count = 1;
  using methods = binding::Methods<binding::Method<"find-color", binding::Obj<color_family>(Str),
                                                   [](nyColorDatabase *d, char *name) { return d->FindColor(name); }>>;
};

}  // namespace

void bind_check_unlocked(int lock_count, const char *kind, const char *where) {
  if (!lock_count) return;
  char text[200];
  // The kind goes in twice: "color" gives both "this color% object" and "list of color constants".
  // Text beyond the 200 bytes is cut off.
  snprintf(text, sizeof text, "%s: this %s%% object is locked (in use by a dc<%%> object or in a list of %s constants)",
           where, kind, kind);
  // The text is passed as an argument, not as the format, because it contains percent signs of its
  // own, as in "color%".
  scheme_raise_error("%s", text);
}

BIND_FAMILY_FUNCTIONS(color, color_family)
BIND_FAMILY_FUNCTIONS(color_database, color_database_family)
