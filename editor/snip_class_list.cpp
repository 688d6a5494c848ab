/* The two class tables of a stream's global header, the lookups through
   the per-stream maps, editor data and the "nyloc" location data. */
#include "editor/snip_class_list.h"

#include <cstdio>
#include <cstring>

#include "editor/editor_snip.h"
#include "editor/editor_stream.h"
#include "editor/editor_types.h"
#include "editor/image_snip.h"
#include "editor/snip.h"
#include "editor/text_snip.h"
#include "gc.h"
#include "toolkit/runtime_services.h"

// Keeps the snip and editor data classes by name and turns them into positions for a stream. Write
// puts a table into the stream and links each class to its position; Read rebuilds such links from
// a stored table, after which FindByPosition turns positions back into classes. ResetMaps drops
// the links of both tables. Snip positions start at 0 and data positions at 1. The current lists
// come from an installed source, or else are made here on first need.
nyLocationBufferDataClass *the_location_data_class = nullptr;

static char *copy_text(const char *s) {
  size_t n = strlen(s);
  char *c = static_cast<char *>(GC_alloc_ptrfree(n + 1));
  memcpy(c, s, n + 1);
  return c;
}

/* Reports once per stream, then forgets the name. */
static void report_pending(nyEditorStream *s, char *&name, const char *format) {
  if (!name) return;
  char text[200];
  snprintf(text, sizeof text, format, name);
  // name is a reference to the link's pending_name, so clearing it keeps later lookups of the same
  // position silent.
  name = nullptr;
  s->Report(text);
}

/* ---------------------------------------------------------- snip classes */

nySnipClassList::nySnipClassList() : nyList(nyKEY_STRING) { nySetType(this, nyTYPE_SNIP_CLASS_LIST); }

nySnipClass *nySnipClassList::Find(const char *name) {
  nyNode *n = nyList::Find(name);
  return n ? static_cast<nySnipClass *>(n->Data()) : nullptr;
}

// This is the position Write gives the class, counted from 0, so absence needs -1.
short nySnipClassList::FindPosition(nySnipClass *c) {
  short i = 0;
  for (nyNode *n = First(); n; n = n->Next(), i++)
    if (n->Data() == c) return i;
  return -1;
}

void nySnipClassList::Add(nySnipClass *c) {
  // A second class of the same name is ignored; the first keeps its position.
  if (!Find(c->classname)) Append(c->classname, c);
}

nySnipClass *nySnipClassList::Nth(int i) {
  nyNode *n = nyList::Nth(i);
  return n ? static_cast<nySnipClass *>(n->Data()) : nullptr;
}

void nySnipClassList::ResetMaps(nyEditorStream *s) {
  s->snip_class_map = nullptr;
  s->data_class_map = nullptr;
}

bool nySnipClassList::Write(nyEditorStreamOut *out) {
  out->Put(static_cast<long>(count));
  short i = 0;
  for (nyNode *n = First(); n; n = n->Next(), i++) {
    nySnipClass *c = static_cast<nySnipClass *>(n->Data());
    out->Put(c->classname)->Put(static_cast<long>(c->version))->Put(static_cast<long>(c->required));
    // The link's position must match the entry's place in the table, since Read numbers the
    // entries by place alone.
    out->AddSnipClassLink(c, i);
  }
  return out->IsOk();
}

bool nySnipClassList::Read(nyEditorStreamIn *in) {
  // The claimed count is checked before the loop: 30 bytes left allow at most 10 entries, and the
  // limit of 0x7FFF keeps positions within a short.
  long n = 0;
  in->Get(&n);
  if (!in->IsOk()) return false;
  // Each entry takes at least three bytes.
  if (n < 0 || n > in->Remaining() / 3 || n > 0x7FFF) {
    in->Fail("Overread caused by file corruption or unknown internal error.");
    return false;
  }
  for (long i = 0; i < n; i++) {
    char name[256];
    long version = 0, required = 0;
    in->GetName(name, sizeof name)->Get(&version)->Get(&required);
    if (!in->IsOk()) return false;
    nySnipClass *c = Find(name);
    // An unknown class gets a link too, so that a later lookup of its position can name it.
    nySnipClassLink *l = in->AddSnipClassLink(c, static_cast<short>(i));
    // A class that is missing or older than the stream's version does not fail the read: with
    // version 2 known and 3 recorded, the name is kept and reported when FindByPosition first
    // meets it.
    if (c && c->version >= version)
      l->version = static_cast<int>(version);
    else
      l->pending_name = copy_text(name);
  }
  return true;
}

nySnipClass *nySnipClassList::FindByPosition(nyEditorStream *s, short position) {
  if (position < 0) return nullptr;
  for (nySnipClassLink *l = s->snip_class_map; l; l = l->next)
    if (l->position == position) {
      report_pending(s, l->pending_name, "Unknown snip class or version: \"%.100s\".");
      return l->c;
    }
  return nullptr;
}

/* ------------------------------------------------------------ editor data */

nyBufferDataClass::nyBufferDataClass() : nyObject(true), required(0) {
  nySetType(this, nyTYPE_BUFFER_DATA_CLASS);
  classname = copy_text("nybad");
}

void nyBufferDataClass::SetClassname(const char *name) { classname = copy_text(name); }

nyBufferData::nyBufferData() : nyObject(true), dataclass(nullptr), next(nullptr) {
  nySetType(this, nyTYPE_BUFFER_DATA);
}

nyBufferDataClassList::nyBufferDataClassList() : nyList(nyKEY_STRING) {
  nySetType(this, nyTYPE_BUFFER_DATA_CLASS_LIST);
}

nyBufferDataClass *nyBufferDataClassList::Find(const char *name) {
  nyNode *n = nyList::Find(name);
  return n ? static_cast<nyBufferDataClass *>(n->Data()) : nullptr;
}

// Counted from 1, so that 0 can stand for no class; FindByPosition answers null for 0 without a
// report.
short nyBufferDataClassList::FindPosition(nyBufferDataClass *c) {
  short i = 1;
  for (nyNode *n = First(); n; n = n->Next(), i++)
    if (n->Data() == c) return i;
  return 0;
}

void nyBufferDataClassList::Add(nyBufferDataClass *c) {
  if (!Find(c->classname)) Append(c->classname, c);
}

nyBufferDataClass *nyBufferDataClassList::Nth(int i) {
  nyNode *n = nyList::Nth(i);
  return n ? static_cast<nyBufferDataClass *>(n->Data()) : nullptr;
}

bool nyBufferDataClassList::Write(nyEditorStreamOut *out) {
  out->Put(static_cast<long>(count));
  int i = 1;
  for (nyNode *n = First(); n; n = n->Next(), i++) {
    nyBufferDataClass *c = static_cast<nyBufferDataClass *>(n->Data());
    // Only the name is stored; unlike snip classes, data classes have no version or required value
    // in their table.
    out->Put(c->classname);
    out->AddDataClassLink(c, i);
  }
  return out->IsOk();
}

bool nyBufferDataClassList::Read(nyEditorStreamIn *in) {
  long n = 0;
  in->Get(&n);
  if (!in->IsOk()) return false;
  // An entry takes at least one byte here, so the count cannot exceed what remains.
  if (n < 0 || n > in->Remaining() || n > 0x7FFF) {
    in->Fail("Overread caused by file corruption or unknown internal error.");
    return false;
  }
  for (long i = 0; i < n; i++) {
    char name[256];
    in->GetName(name, sizeof name);
    if (!in->IsOk()) return false;
    nyBufferDataClass *c = Find(name);
    // i + 1 matches the numbering Write uses: the first entry is position 1.
    nyDataClassLink *l = in->AddDataClassLink(c, static_cast<int>(i + 1));
    if (!c) l->pending_name = copy_text(name);
  }
  return true;
}

nyBufferDataClass *nyBufferDataClassList::FindByPosition(nyEditorStream *s, short position) {
  if (position <= 0) return nullptr;
  for (nyDataClassLink *l = s->data_class_map; l; l = l->next)
    if (l->position == position) {
      report_pending(s, l->pending_name, "Unknown snip data class or version: \"%.100s\".");
      return l->c;
    }
  return nullptr;
}

nyLocationBufferDataClass::nyLocationBufferDataClass() {
  SetClassname("nyloc");
  required = 1;
}

nyBufferData *nyLocationBufferDataClass::Read(nyEditorStreamIn *in) {
  nyLocationBufferData *d = new nyLocationBufferData();
  in->Get(&d->x)->Get(&d->y);
  // A failed read of either number gives null rather than half a location.
  return in->IsOk() ? d : nullptr;
}

// The global class must be set before a location is made, or its dataclass stays null.
nyLocationBufferData::nyLocationBufferData() : x(0), y(0) { dataclass = the_location_data_class; }

bool nyLocationBufferData::Write(nyEditorStreamOut *out) {
  out->Put(static_cast<double>(x))->Put(static_cast<double>(y));
  return out->IsOk();
}

/* ----------------------------------------------------- the current lists */

nySnipClassList *nyMakeTheSnipClassList() {
  // Has to run first, as the class globals added below must be set by then. The order of the Add
  // calls fixes the positions Write gives.
  nyInitStandardSnipClasses();
  nySnipClassList *l = new nySnipClassList();
  l->Add(the_text_snip_class);
  l->Add(the_tab_snip_class);
  l->Add(nyTheMediaSnipClass());
  l->Add(nyTheImageSnipClass());
  return l;
}

nyBufferDataClassList *nyMakeTheBufferDataClassList() {
  nyInitStandardSnipClasses();
  nyBufferDataClassList *l = new nyBufferDataClassList();
  l->Add(the_location_data_class);
  return l;
}

static nySnipClassList *(*snip_list_source)() = nullptr;
static nyBufferDataClassList *(*data_list_source)() = nullptr;
static nySnipClassList *own_snip_list = nullptr;
static nyBufferDataClassList *own_data_list = nullptr;

// Where a source is null or answers null, the getters fall back to the lists made here.
void nySetClassListSource(nySnipClassList *(*snips)(), nyBufferDataClassList *(*data)()) {
  snip_list_source = snips;
  data_list_source = data;
}

static void make_own_lists() {
  if (own_snip_list) return;
  // The static pointers are registered as roots before the lists are allocated, so that a
  // collection while the second list is made cannot free the first.
  GC_add_root(own_snip_list);
  GC_add_root(own_data_list);
  own_snip_list = nyMakeTheSnipClassList();
  own_data_list = nyMakeTheBufferDataClassList();
}

nySnipClassList *get_the_snip_class_list() {
  if (nySnipClassList *l = snip_list_source ? snip_list_source() : nullptr) return l;
  make_own_lists();
  return own_snip_list;
}

nyBufferDataClassList *get_the_editor_data_class_list() {
  if (nyBufferDataClassList *l = data_list_source ? data_list_source() : nullptr) return l;
  make_own_lists();
  return own_data_list;
}
