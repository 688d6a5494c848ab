/* A style list's lookup table: named styles by their name, unnamed ones
   by their base and delta or by their base and shift style, so that
   find-or-create and the named-style operations take constant time however
   long the list. Entries are never removed: a style whose base, delta or
   shift changed is filed again, and every lookup checks an entry against
   the style as it now is. */
#include <cstdint>
#include <cstring>

#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "gc.h"

namespace {

// Finds styles by content through a hash that filing and lookup must compute the same way:
// style_hash picks the name, join or delta form for a style, and FindNamedStyle and FindUnnamed
// build the matching form from a key. LookUp probes from that slot to the first empty one and lets
// a match function confirm the candidates. The table is built on the first filing and grows with
// the list.
unsigned mix(unsigned h, unsigned v) { return (h ^ v) * 16777619u; }

// The address stands for identity, so a style must stay at one address while it is filed; the
// shift drops low bits that alignment tends to make equal.
unsigned pointer_bits(const void *p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) >> 3); }

/* Equal floats give equal bits (0.0 and -0.0 alike). */
unsigned float_bits(float f) {
  if (f == 0) return 0;
  unsigned u;
  memcpy(&u, &f, sizeof u);
  return u;
}

unsigned name_hash(const char *name) {
  unsigned h = 2166136261u;
  for (const char *c = name; *c; c++) h = mix(h, static_cast<unsigned char>(*c));
  return h;
}

// Deltas that Equal accepts must hash alike, or FindUnnamed would miss an existing style. Leaving
// a compared field out of the hash costs only collisions; hashing one that Equal ignores would
// lose matches.
unsigned delta_hash(nyStyle *base, nyStyleDelta *d) {
  unsigned h = mix(2166136261u, pointer_bits(base));
  const int ints[] = {d->family,
                      d->size_add,
                      d->weight_on,
                      d->weight_off,
                      d->style_on,
                      d->style_off,
                      d->underlined_on,
                      d->underlined_off,
                      d->transparent_text_backing_on,
                      d->transparent_text_backing_off,
                      d->alignment_on,
                      d->alignment_off,
                      d->foreground_add->r,
                      d->foreground_add->g,
                      d->foreground_add->b,
                      d->background_add->r,
                      d->background_add->g,
                      d->background_add->b};
  for (int v : ints) h = mix(h, static_cast<unsigned>(v));
  const float floats[] = {d->size_mult,          d->foreground_mult->r, d->foreground_mult->g, d->foreground_mult->b,
                          d->background_mult->r, d->background_mult->g, d->background_mult->b};
  for (float f : floats) h = mix(h, float_bits(f));
  if (d->face) h = mix(h, name_hash(d->face));
  return h;
}

unsigned join_hash(nyStyle *base, nyStyle *shift) {
  return mix(mix(0x9e3779b9u, pointer_bits(base)), pointer_bits(shift));
}

unsigned style_hash(nyStyle *s) {
  // The order of these tests agrees with same_unnamed: a name outranks the rest, and a shift
  // outranks a delta.
  if (s->name) return name_hash(s->name);
  if (s->shift_style) return join_hash(s->base_style, s->shift_style);
  return delta_hash(s->base_style, s->delta);
}

struct UnnamedKey {
  nyStyle *base;
  nyStyleDelta *delta;
  nyStyle *shift;
};

bool same_name(nyStyle *s, const void *name) { return s->name && !strcmp(s->name, static_cast<const char *>(name)); }

bool same_unnamed(nyStyle *s, const void *key) {
  const UnnamedKey *k = static_cast<const UnnamedKey *>(key);
  if (s->name || s->base_style != k->base) return false;
  if (k->shift) return s->shift_style == k->shift;
  return !s->shift_style && s->delta && s->delta->Equal(k->delta);
}

}  // namespace

void nyStyleList::RebuildIndex(int size) {
  table = static_cast<nyStyle **>(GC_native_new(size * sizeof(nyStyle *)));
  table_size = size;
  table_used = 0;
  for (int i = 0; i < count; i++) IndexStyle(styles[i]);
}

void nyStyleList::IndexStyle(nyStyle *s) {
  // Keeps at least half the slots empty, so that every probe ends at an empty one. With 64 slots
  // the 33rd entry sets off a rebuild, since 2 * 33 exceeds 64; for 33 styles the new size is 256,
  // the first doubling to reach 4 * 34. Sizes stay powers of two, as the mask needs.
  if (2 * (table_used + 1) > table_size) {
    int size = 64;
    while (size < 4 * (count + 1)) size *= 2;
    RebuildIndex(size);
  }
  unsigned mask = static_cast<unsigned>(table_size - 1);
  unsigned i = style_hash(s) & mask;
  while (table[i]) {
    // After a rebuild, s may already have been filed from the array.
    if (table[i] == s) return;
    i = (i + 1) & mask;
  }
  table[i] = s;
  table_used++;
}

nyStyle *nyStyleList::LookUp(unsigned hash, bool (*match)(nyStyle *, const void *), const void *key) {
  if (!table) return nullptr;
  unsigned mask = static_cast<unsigned>(table_size - 1);
  nyStyle *best = nullptr;
  // The first match in the probe need not be the first in the list, so the walk goes on to the
  // empty slot and keeps the match with the lowest index.
  for (unsigned i = hash & mask; table[i]; i = (i + 1) & mask) {
    nyStyle *s = table[i];
    if (s->list == this && (!best || s->index < best->index) && match(s, key)) best = s;
  }
  return best;
}

nyStyle *nyStyleList::FindNamedStyle(const char *name) {
  if (!name) return nullptr;
  return LookUp(name_hash(name), same_name, name);
}

nyStyle *nyStyleList::FindUnnamed(nyStyle *base, nyStyleDelta *delta, nyStyle *shift) {
  UnnamedKey key{base, delta, shift};
  return LookUp(shift ? join_hash(base, shift) : delta_hash(base, delta), same_unnamed, &key);
}
