/* Writing and reading style list records, and resolving the style index
   of a snip record. */
#include "editor/style_list_stream.h"

#include <initializer_list>

#include "editor/editor_stream.h"
#include "editor/style.h"
#include "editor/style_delta.h"
#include "editor/style_list.h"
#include "gc.h"
#include "toolkit/runtime_services.h"

// Turns a style list into records and back, naming parents by position, so that a record refers
// only to styles before it. The link kept in the stream ties a list to its number and, on reading,
// positions to styles; with it a list met again is written as just its number, and
// nyStyleFromStreamIndex can resolve the styles of snips later. Family, weight, style and
// alignment pass through the same converters both ways, so an unlisted value turns into the
// default in either direction.
int nyFamilyToStream(int f) { return f == -1 || (f >= 71 && f <= 78) ? f : 70; }
int nyWeightToStream(int w) { return w == -1 || w == 91 || w == 92 ? w : 90; }
int nyStyleToStream(int s) { return s == -1 || s == 93 || s == 94 ? s : 90; }
int nyAlignToStream(int a) { return a == -1 || a == 0 || a == 2 ? a : 1; }

// Versions starting with 01 or 02 have no transparent_text_backing fields in their delta records.
static bool old_version(nyEditorStreamIn *in) {
  return in->read_version[0] == '0' && (in->read_version[1] == '1' || in->read_version[1] == '2');
}

// get_delta reads the fields in exactly this order, so the two have to change together.
static void put_delta(nyStyleDelta *d, nyEditorStreamOut *out) {
  out->Put(static_cast<long>(nyFamilyToStream(d->family)));
  out->Put(d->face ? d->face : "");
  out->Put(static_cast<double>(d->size_mult))->Put(static_cast<long>(d->size_add));
  out->Put(static_cast<long>(nyWeightToStream(d->weight_on)));
  out->Put(static_cast<long>(nyWeightToStream(d->weight_off)));
  out->Put(static_cast<long>(nyStyleToStream(d->style_on)));
  out->Put(static_cast<long>(nyStyleToStream(d->style_off)));
  out->Put(static_cast<long>(d->underlined_on))->Put(static_cast<long>(d->underlined_off));
  out->Put(static_cast<long>(d->transparent_text_backing_on));
  out->Put(static_cast<long>(d->transparent_text_backing_off));
  for (nyMultColor *m : {d->foreground_mult, d->background_mult})
    out->Put(static_cast<double>(m->r))->Put(static_cast<double>(m->g))->Put(static_cast<double>(m->b));
  for (nyAddColor *a : {d->foreground_add, d->background_add}) out->Put(a->r)->Put(a->g)->Put(a->b);
  out->Put(static_cast<long>(nyAlignToStream(d->alignment_on)));
  out->Put(static_cast<long>(nyAlignToStream(d->alignment_off)));
}

bool nyWriteStyleListToStream(nyStyleList *list, nyEditorStreamOut *out) {
  for (nyStyleListLink *l = out->style_list_map; l; l = l->next)
    if (l->list == list) {
      out->Put(static_cast<long>(l->number));
      return out->IsOk();
    }
  int number = ++out->style_list_counter;
  out->AddStyleListLink(list, number);
  out->Put(static_cast<long>(number));
  int n = list->Number();
  out->Put(static_cast<long>(n));
  // Index 0 is skipped, though n counts it, because the reader puts its own list's basic style
  // there.
  for (int i = 1; i < n; i++) {
    nyStyle *s = list->IndexToStyle(i);
    // The order invariant of the list makes this index smaller than i, which the reader insists
    // on.
    out->Put(static_cast<long>(list->StyleToIndex(s->base_style)));
    out->Put(s->name ? s->name : "");
    if (s->IsJoin()) {
      out->Put(1L)->Put(static_cast<long>(list->StyleToIndex(s->shift_style)));
    } else {
      out->Put(0L);
      nyStyleDelta *d = new nyStyleDelta();
      s->GetDelta(d);
      put_delta(d, out);
    }
  }
  return out->IsOk();
}

static int get_int(nyEditorStreamIn *in) {
  long v = 0;
  in->Get(&v);
  return static_cast<int>(v);
}

static nyStyleDelta *get_delta(nyEditorStreamIn *in) {
  nyStyleDelta *d = new nyStyleDelta();
  d->family = nyFamilyToStream(get_int(in));
  char face[256];
  in->GetName(face, sizeof face);
  // An empty name is what put_delta writes for a null face, so the face then stays null. The
  // family is passed along because the parameter would otherwise default to 70 instead of the
  // value just read.
  if (face[0]) d->SetDeltaFace(face, d->family);
  in->Get(&d->size_mult);
  d->size_add = get_int(in);
  d->weight_on = nyWeightToStream(get_int(in));
  d->weight_off = nyWeightToStream(get_int(in));
  d->style_on = nyStyleToStream(get_int(in));
  d->style_off = nyStyleToStream(get_int(in));
  d->underlined_on = get_int(in);
  d->underlined_off = get_int(in);
  bool old = old_version(in);
  if (!old) {
    d->transparent_text_backing_on = get_int(in);
    d->transparent_text_backing_off = get_int(in);
  }
  for (nyMultColor *m : {d->foreground_mult, d->background_mult}) in->Get(&m->r)->Get(&m->g)->Get(&m->b);
  for (nyAddColor *a : {d->foreground_add, d->background_add}) in->Get(&a->r)->Get(&a->g)->Get(&a->b);
  d->alignment_on = nyAlignToStream(get_int(in));
  d->alignment_off = nyAlignToStream(get_int(in));
  // Old records lack this pair, so it is derived from the background shift: adding (0, 0, 5) gives
  // an off value of 1, adding (0, 0, 0) gives 0.
  if (old) {
    nyAddColor *b = d->background_add;
    d->transparent_text_backing_on = 0;
    d->transparent_text_backing_off = b->r || b->g || b->b ? 1 : 0;
  }
  return d;
}

/* A named style of base and delta, made directly rather than through an
   unnamed style of the same content, which would stay in the list. */
static nyStyle *named_delta_style(nyStyleList *list, const char *name, nyStyle *base, nyStyleDelta *d, bool replace) {
  nyStyle *old = list->FindNamedStyle(name);
  if (old && (!replace || old == list->BasicStyle())) return old;
  // The same folding of unnamed delta bases as find-or-create does.
  while (!base->name && !base->IsJoin() && base->base_style) {
    nyStyleDelta *folded = new nyStyleDelta();
    folded->Copy(d);
    if (!folded->Collapse(base->delta)) break;
    d = folded;
    base = base->base_style;
  }
  // The test uses the base left after folding, the one that will be linked; basing old on a style
  // that depends on it would make a loop.
  if (old && list->IsAncestor(old, base)) return old;
  // Starting from the basic style gets past the ancestor test in NamedStyle; the real base and
  // delta are put in afterwards.
  nyStyle *s = list->ReplaceNamedStyle(name, list->BasicStyle());
  s->SetBaseStyle(base);
  s->SetDelta(d);
  return s;
}

static void bad_style_index(nyEditorStreamIn *in) { in->Fail("Bad style index."); }

nyStyleList *nyReadStyleListFromStream(nyStyleList *list, nyEditorStreamIn *in, bool replace, int *number_out) {
  int number = get_int(in);
  if (number_out) *number_out = number;
  if (!in->IsOk()) return nullptr;
  // A list already met in this stream is given back even when the caller passed a different one,
  // and no definition is read after its number.
  for (nyStyleListLink *l = in->style_list_map; l; l = l->next)
    if (l->number == number) return l->list;
  int n = get_int(in);
  if (!in->IsOk()) return nullptr;
  // Every style but the basic one takes at least four bytes.
  if (n < 1 || n - 1 > in->Remaining() / 4) {
    in->Fail("Overread caused by file corruption or unknown internal error.");
    return nullptr;
  }
  nyStyleListLink *link = in->AddStyleListLink(list, number);
  link->basic = list->BasicStyle();
  link->styles = static_cast<nyStyle **>(GC_native_new(n * sizeof(nyStyle *)));
  link->styles[0] = list->BasicStyle();
  link->count = 1;
  for (int i = 1; i < n; i++) {
    int base = get_int(in);
    if (!in->IsOk()) return nullptr;
    // Positions count the records of this stream, not places in the list, so link->styles
    // translates them: record 3 may turn out to be a style that already stood at index 7. Only
    // records before i are filled in, hence the bound.
    if (base < 0 || base >= i) {
      bad_style_index(in);
      return nullptr;
    }
    char name[256];
    in->GetName(name, sizeof name);
    int join = get_int(in);
    nyStyle *s;
    if (name[0] && !join) {
      nyStyleDelta *d = get_delta(in);
      if (!in->IsOk()) return nullptr;
      s = named_delta_style(list, name, link->styles[base], d, replace);
    } else if (join) {
      int shift = get_int(in);
      if (!in->IsOk()) return nullptr;
      if (shift < 0 || shift >= i) {
        bad_style_index(in);
        return nullptr;
      }
      // FindOrCreateJoinStyle would return the plain base for such a shift, so the limit is tested
      // here to end the reading instead.
      if (link->styles[shift]->chain_length > nyStyle::kLongestShiftChain) {
        in->Fail("Style chain too long.");
        return nullptr;
      }
      s = list->FindOrCreateJoinStyle(link->styles[base], link->styles[shift]);
    } else {
      nyStyleDelta *d = get_delta(in);
      if (!in->IsOk()) return nullptr;
      s = list->FindOrCreateStyle(link->styles[base], d);
    }
    if (name[0] && join) s = replace ? list->ReplaceNamedStyle(name, s) : list->NewNamedStyle(name, s);
    link->styles[i] = s;
    // Raised record by record, so that after a failure lookups reach only filled slots.
    link->count = i + 1;
  }
  return in->IsOk() ? list : nullptr;
}

nyStyleList *nyReadNewStyleListFromStream(nyEditorStreamIn *in) {
  // If the stream already knows the number, the earlier list is returned and the new one is
  // dropped.
  return nyReadStyleListFromStream(new nyStyleList(), in, false, nullptr);
}

nyStyle *nyStyleFromStreamIndex(nyStyleList *list, nyEditorStreamIn *in, int index, int number) {
  nyStyleListLink *link = nullptr;
  for (nyStyleListLink *l = in->style_list_map; l && !link; l = l->next)
    if (l->number == number) link = l;
  // Every problem ends in the basic style, so the caller gets a style of its list even for a bad
  // index. Clear makes a new basic style, which then differs from the one noted in the link; that
  // is how a cleared list is noticed.
  const char *problem = nullptr;
  if (!link)
    problem = "Bad style list index for snip.";
  else if (list->BasicStyle() != link->basic)
    problem = "Can't resolve style index; style list has been cleared.";
  else if (index < 0 || index >= link->count)
    problem = "Bad style index for snip.";
  if (!problem) return link->styles[index];
  in->Report(problem);
  return list->BasicStyle();
}
