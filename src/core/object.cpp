/* The object system at run time: classes, interfaces, objects, ivars and
   generics; primitive classes for the class bindings; the `interface`
   form; the object primitives. */
#include <string.h>

#include "scheme_value.h"
#include "core/object.h"
#include "core/cell_body.h"
#include "core/code_check.h"
#include "core/compile.h"
#include "core/environment.h"
#include "core/error.h"
#include "core/eval.h"
#include "core/exception.h"
#include "core/memory.h"
#include "core/primitive_table.h"
#include "core/procedure.h"
#include "core/syntax.h"
#include "core/type.h"
#include "data/hash.h"
#include "data/list.h"
#include "data/symbol.h"
// Implements classes, interfaces, objects and generics at run time, and compiles the `interface`
// form. A class copies its superclass's ivar tables and keeps the slot numbers, so a slot found in
// a class also serves its subclasses. Names are found by binary search on symbol addresses, so
// name arrays must stay in address order. Objects hold one level of cells per ancestor, filled as
// each level's initialization runs. scheme_init_object must come first, since it makes the root
// class; a primitive class then needs its methods added and scheme_finish_prim_class called before
// anything derives from it.
#define BAD_SYNTAX(name, sub, whole, ...) scheme_raise_bad_syntax(name, sub, whole, __VA_ARGS__)

// Root of the hierarchy, made once by scheme_init_object. scheme_make_prim_class falls back on it
// when no superclass is given, and scheme_create_interface starts its required class from it.
Scheme_Object *scheme_object_class;
// Head of the form that interface_expand returns.
static Scheme_Object *interface_symbol;

// Shorthand for building lists from the back, which keeps their elements in source order.
static Scheme_Object *cons(Scheme_Object *a, Scheme_Object *b) { return scheme_make_pair(a, b); }

/* ------------------------------------------------------------ naming */

static const char *class_name_text(Scheme_Class *c) { return c->name ? SCHEME_SYM_VAL(c->name) : NULL; }

/* A value printed for a message (within the error print width). */
static char *value_text(Scheme_Object *v) {
  // The printer returns text with a separate length; the copy adds the terminating zero that the
  // callers' %s needs.
  long len = 0;
  char *t = scheme_value_to_error_string(v, 1, &len);
  char *s = (char *)GC_alloc_ptrfree(len + 1);
  memcpy(s, t, len);
  s[len] = 0;
  return s;
}

/* lead + the class's name, or lead + "derived from " + the name of its
   nearest named ancestor. */
static char *class_phrase(const char *lead, Scheme_Class *c) {
  const char *name = class_name_text(c);
  const char *mid = "";
  if (!name) {
    mid = "derived from ";
    // The walk starts at the class itself and goes towards the root. An unnamed class at depth 2
    // whose parent is named foo gives "derived from foo".
    for (int i = c->depth; i >= 0 && !name; i--) name = class_name_text(c->ancestors[i]);
    if (!name) name = "object%";
  }
  size_t n = strlen(lead) + strlen(mid) + strlen(name) + 1;
  char *s = (char *)GC_alloc_ptrfree(n);
  strcpy(s, lead);
  strcat(s, mid);
  strcat(s, name);
  return s;
}

/* lead + the interface's name, or nothing for an unnamed interface. */
static char *interface_phrase(const char *lead, Scheme_Interface *in) {
  // The empty result is a string literal behind a cast, so callers may print the phrase but must
  // not write into it.
  if (!in->defname) return (char *)"";
  const char *name = SCHEME_SYM_VAL(in->defname);
  char *s = (char *)GC_alloc_ptrfree(strlen(lead) + strlen(name) + 1);
  strcpy(s, lead);
  strcat(s, name);
  return s;
}

/* lead + name when the symbol is given, else nothing. */
static char *named_phrase(const char *lead, Scheme_Object *name) {
  if (!name) return (char *)"";
  const char *t = SCHEME_SYM_VAL(name);
  char *s = (char *)GC_alloc_ptrfree(strlen(lead) + strlen(t) + 1);
  strcpy(s, lead);
  strcat(s, t);
  return s;
}

// Gives null for a non-class or an unnamed class and leaves *len untouched then; len itself may be
// null. The text is that of the name symbol, so callers must not change it.
extern "C" const char *scheme_get_class_name(Scheme_Object *c, int *len) {
  if (!SCHEME_CLASSP(c) || !((Scheme_Class *)c)->name) return NULL;
  Scheme_Object *n = ((Scheme_Class *)c)->name;
  if (len) *len = SCHEME_SYM_LEN(n);
  return SCHEME_SYM_VAL(n);
}

// Interface counterpart of scheme_get_class_name, with the same null results and the same optional
// length.
extern "C" const char *scheme_get_interface_name(Scheme_Object *i, int *len) {
  if (!SCHEME_INTERFACEP(i) || !((Scheme_Interface *)i)->defname) return NULL;
  Scheme_Object *n = ((Scheme_Interface *)i)->defname;
  if (len) *len = SCHEME_SYM_LEN(n);
  return SCHEME_SYM_VAL(n);
}

/* ------------------------------------------------------------ tests */

extern "C" int scheme_is_subclass(Scheme_Object *sub, Scheme_Object *parent) {
  // Wrong argument types give 0 instead of an error, which lets predicates such as subclass? pass
  // on arbitrary values.
  if (!SCHEME_CLASSP(sub) || !SCHEME_CLASSP(parent)) return 0;
  Scheme_Class *c = (Scheme_Class *)sub, *d = (Scheme_Class *)parent;
  // ancestors is indexed by depth and ends with the class itself, so one probe decides. With d at
  // depth 1 and c at depth 3, c->ancestors[1] must be d; the depth test first keeps the index in
  // range. A class counts as its own subclass.
  return c->depth >= d->depth && c->ancestors[d->depth] == d;
}

// One flat scan is enough, because scheme_create_interface copies the superinterfaces of each
// superinterface into supers.
static int has_super(Scheme_Interface *i, Scheme_Interface *j) {
  for (int k = 0; k < i->num_supers; k++)
    if (i->supers[k] == j) return 1;
  return 0;
}

extern "C" int scheme_is_implementation(Scheme_Object *cl, Scheme_Object *in) {
  if (!SCHEME_CLASSP(cl) || !SCHEME_INTERFACEP(in)) return 0;
  Scheme_Class *c = (Scheme_Class *)cl;
  Scheme_Interface *i = (Scheme_Interface *)in;
  // An interface that stands for a class is implemented by that class and its subclasses, so the
  // class test replaces the search through the interface list.
  if (i->for_class) return scheme_is_subclass(cl, (Scheme_Object *)i->supclass);
  // The list also holds the interfaces taken over from the superclass by inherit_interfaces, so
  // the ancestors need no visit of their own.
  for (int k = c->num_interfaces; k-- > 0;)
    if (c->interfaces[k] == i || has_super(c->interfaces[k], i)) return 1;
  return 0;
}

// True for the interface itself, for one it extends, and for one that its required class already
// implements, as an implementer must descend from that class.
extern "C" int scheme_is_interface_extension(Scheme_Object *in, Scheme_Object *sup) {
  if (!SCHEME_INTERFACEP(in) || !SCHEME_INTERFACEP(sup)) return 0;
  Scheme_Interface *i = (Scheme_Interface *)in;
  if (i == (Scheme_Interface *)sup) return 1;
  if (has_super(i, (Scheme_Interface *)sup)) return 1;
  return scheme_is_implementation((Scheme_Object *)i->supclass, sup);
}

// A non-object is an instance of nothing. A clori that is neither class nor interface ends in
// scheme_is_implementation, which answers 0 for it.
extern "C" int scheme_is_a(Scheme_Object *obj, Scheme_Object *clori) {
  if (!SCHEME_OBJP(obj)) return 0;
  Scheme_Object *c = (Scheme_Object *)((Scheme_Class_Object *)obj)->sclass;
  if (SCHEME_CLASSP(clori)) return scheme_is_subclass(c, clori);
  return scheme_is_implementation(c, clori);
}

/* ---------------------------------------------------------- name tables */

/* Position of sym in the address-sorted array, or -1. */
static int find_name(Scheme_Object **names, int n, Scheme_Object *sym) {
  // Works by identity, not spelling: sym must be the same symbol object as the one stored, and the
  // array must be in the order that sort_names and the insertion loops produce.
  int lo = 0, hi = n - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (names[mid] == sym) return mid;
    if ((uintptr_t)names[mid] < (uintptr_t)sym)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

// Translates a position among the sorted names into a slot number. The two differ, since a new
// name can land in the middle of the array while its slot is added at the end. Gives -1 for an
// unknown name.
static int find_slot(Scheme_Class *c, Scheme_Object *sym) {
  int i = find_name(c->public_names, c->num_public_names, sym);
  return i < 0 ? -1 : c->public_slots[i];
}

// Insertion sort by address. vals, when given, is moved in step so that vals[i] still belongs to
// names[i]; it may be null when there are just names to order.
static void sort_names(Scheme_Object **names, short *vals, int n) {
  for (int i = 1; i < n; i++) {
    Scheme_Object *k = names[i];
    short v = vals ? vals[i] : 0;
    int j = i - 1;
    // Equal names do not pass each other, and they end up side by side, which read_interface_data
    // uses to find duplicates.
    while (j >= 0 && (uintptr_t)names[j] > (uintptr_t)k) {
      names[j + 1] = names[j];
      if (vals) vals[j + 1] = vals[j];
      j--;
    }
    names[j + 1] = k;
    if (vals) vals[j + 1] = v;
  }
}

/* --------------------------------------------------------------- classes */

static Scheme_Interface *make_class_interface(Scheme_Class *c) {
  // The interface that stands for a class. It lists no names of its own: ivar lookups reach the
  // class's tables through supclass. The class's name must be set before this call, because it is
  // copied into defname here.
  Scheme_Interface *in = MALLOC_ONE(Scheme_Interface);
  in->so.type = scheme_interface_type;
  in->for_class = 1;
  in->supclass = c;
  in->defname = c->name;
  return in;
}

// Common start of all classes: builds the ancestor list and copies the superclass's ivar tables
// with room for extra_names more. The tables are not grown later, so callers must add no more new
// names than they announce. As this is a copy, names added to a superclass afterwards do not reach
// the subclass.
static Scheme_Class *alloc_class(Scheme_Class *sup, int extra_names) {
  Scheme_Class *c = MALLOC_ONE(Scheme_Class);
  c->so.type = scheme_class_type;
  c->superclass = sup;
  c->depth = sup ? sup->depth + 1 : 0;
  c->ancestors = MALLOC_N(Scheme_Class *, c->depth + 1);
  // Copies depth + 1 entries, the superclass's own included; the line after it puts the new class
  // last.
  if (sup) memcpy(c->ancestors, sup->ancestors, sup->depth * sizeof(Scheme_Class *) + sizeof(Scheme_Class *));
  c->ancestors[c->depth] = c;
  int ns = (sup ? sup->num_public_names : 0);
  int cap = ns + extra_names;
  c->public_names = MALLOC_N(Scheme_Object *, cap ? cap : 1);
  c->public_slots = MALLOC_N_ATOMIC(short, cap ? cap : 1);
  c->slot_depth = MALLOC_N_ATOMIC(short, cap ? cap : 1);
  c->slot_index = MALLOC_N_ATOMIC(short, cap ? cap : 1);
  c->slot_method = MALLOC_N(Scheme_Prim_Method *, cap ? cap : 1);
  // public_names and public_slots run in address order of the names, while slot_depth, slot_index
  // and slot_method are indexed by slot. Copying them unchanged is what keeps inherited slot
  // numbers valid in the subclass.
  if (sup && ns) {
    memcpy(c->public_names, sup->public_names, ns * sizeof(Scheme_Object *));
    memcpy(c->public_slots, sup->public_slots, ns * sizeof(short));
    memcpy(c->slot_depth, sup->slot_depth, ns * sizeof(short));
    memcpy(c->slot_index, sup->slot_index, ns * sizeof(short));
    memcpy(c->slot_method, sup->slot_method, ns * sizeof(Scheme_Prim_Method *));
  }
  c->num_public_names = (short)ns;
  // Starting values for the argument counts. scheme_create_class and scheme_init_object replace
  // them; a primitive class keeps them, as init_level does not check its counts.
  c->max_init = c->min_init = -1;
  return c;
}

/* Interface tables of a class: position in the interface's layout -> slot. */
static short *interface_map(Scheme_Class *c, Scheme_Interface *in) {
  short *m = MALLOC_N_ATOMIC(short, in->num_layout ? in->num_layout : 1);
  // A name that occurs twice in the layout gets its slot at both positions, so each
  // superinterface's block of the map can be read on its own.
  for (int k = 0; k < in->num_layout; k++) m[k] = (short)find_slot(c, in->layout[k]);
  return m;
}

// Completes the interface list of c: the `first` entries already in c->interfaces, then those of
// sup, each with a map made for c. It must run after the names of c are complete, because
// interface_map looks them up.
static void inherit_interfaces(Scheme_Class *c, Scheme_Class *sup, int first) {
  int n = first + (sup ? sup->num_interfaces : 0);
  Scheme_Interface **ins = MALLOC_N(Scheme_Interface *, n ? n : 1);
  short **maps = MALLOC_N(short *, n ? n : 1);
  if (c->interfaces) memcpy(ins, c->interfaces, first * sizeof(Scheme_Interface *));
  for (int k = first; k < n; k++) ins[k] = sup->interfaces[k - first];
  for (int k = 0; k < n; k++) maps[k] = interface_map(c, ins[k]);
  c->interfaces = ins;
  c->interface_maps = maps;
  c->num_interfaces = (short)n;
}

// Text such as "1st " for an error message, with its trailing space, or nothing when there is only
// one to choose from. The result sits in a static buffer and lasts until the next call.
static const char *ordinal(int n, int total) {
  if (total == 1) return "";
  static char buf[20];
  // Shifted by one, so that 1 gives m = 0 and "st". The range 10 to 19 takes 11 to 20 out of the
  // digit rule: 11 gives m = 10 and "th", while 21 gives m = 20, d = 0 and "st" again.
  int m = (n - 1) % 100;
  const char *suf = "th";
  if (!(m >= 10 && m <= 19)) {
    int d = m % 10;
    suf = d == 0 ? "st" : d == 1 ? "nd" : d == 2 ? "rd" : "th";
  }
  scheme_sprintf(buf, sizeof(buf), "%d%s ", n, suf);
  return buf;
}

extern "C" Scheme_Object *scheme_create_class(Scheme_Object *tmpl, Scheme_Object *body, Scheme_Object *supv,
                                              Scheme_Object **ins) {
  // Makes a class from a compiled template, the evaluated superclass and d->num_interfaces
  // evaluated interfaces. The values are all checked before the class is allocated; the clauses
  // are then applied to copied tables, so an error on the way leaves the superclass as it was.
  Scheme_Class_Data *d = (Scheme_Class_Data *)tmpl;
  Scheme_Object *defname = d->defname;
  if (!SCHEME_CLASSP(supv))
    scheme_raise_exn(MZEXN_OBJECT, "class*: superclass expression returned a non-class: %s%s", value_text(supv),
                     named_phrase(" for class: ", defname));
  for (int i = 0; i < d->num_interfaces; i++)
    if (!SCHEME_INTERFACEP(ins[i]))
      scheme_raise_exn(MZEXN_OBJECT, "class*: interface expression returned a non-interface: %s%s", value_text(ins[i]),
                       named_phrase(" for class: ", defname));
  Scheme_Class *sup = (Scheme_Class *)supv;
  // A primitive class without an init function cannot be derived from: init_level would have
  // nothing to call to set up its level.
  if (sup->kind == SCHEME_CLASS_PRIM && !sup->piu)
    scheme_raise_exn(MZEXN_OBJECT, "class*: can't derive from the class: %s%s", value_text(supv),
                     named_phrase(" to create class: ", defname));
  // Each interface carries a required class, which the superclass must be or descend from. For an
  // interface that came from class->interface this is the class itself.
  for (int i = 0; i < d->num_interfaces; i++) {
    Scheme_Interface *in = (Scheme_Interface *)ins[i];
    if (!scheme_is_subclass(supv, (Scheme_Object *)in->supclass))
      scheme_raise_exn(MZEXN_OBJECT, "class*: superclass doesn't satisfy implementation requirement of interface: %s%s",
                       value_text(supv), interface_phrase(" for interface: ", in));
  }

  Scheme_Class *c = alloc_class(sup, d->num_public);
  c->name = defname;
  c->clauses = tmpl;
  c->body = body;
  // Below a primitive class all further classes are marked too. scheme_make_prim_class refuses
  // such a class as a superclass, so primitive levels always lie beneath the class* levels.
  c->kind = (sup->kind == SCHEME_CLASS_BELOW_PRIM || sup->kind == SCHEME_CLASS_PRIM) ? SCHEME_CLASS_BELOW_PRIM
                                                                                     : SCHEME_CLASS_PLAIN;
  c->super_init_name = d->super_init_name;
  c->max_init = d->max_init;
  c->min_init = d->min_init;
  c->num_init_vars = d->num_init_vars;
  c->num_public = d->num_public;
  c->num_private = d->num_private;
  c->num_ref = d->num_ref;
  // For each inherit or rename clause, the slot it refers to and which of the two it is.
  // alloc_object turns these into cells for every new object.
  c->ref_slots = MALLOC_N_ATOMIC(short, d->num_ref ? d->num_ref : 1);
  c->ref_is_rename = (char *)GC_alloc_ptrfree(d->num_ref ? d->num_ref : 1);

  const char *cphrase = named_phrase(" for class: ", defname);
  const char *sphrase = class_phrase(" in superclass: ", sup);
  for (int k = 0; k < d->num_clauses; k++) {
    int kind = d->kinds[k];
    Scheme_Object *name = d->names[k];
    // The lookup goes to the superclass, so the names this class adds are not taken for inherited
    // ones. The slot found is equally valid in c, whose tables began as a copy. Private clauses
    // have no slot.
    int slot = (kind <= SCHEME_CLAUSE_RENAME && kind != SCHEME_CLAUSE_PRIVATE) ? find_slot(sup, name) : -1;
    switch (kind) {
      case SCHEME_CLAUSE_PUBLIC: {
        if (slot >= 0)
          scheme_raise_exn(MZEXN_OBJECT, "class*: superclass already includes public ivar: %S%s%s", name, sphrase,
                           cphrase);
        // The new slot is the old count, while the name goes where its address belongs. With names
        // A, C in slots 0, 1, a new B whose address lies between them gives names A, B, C and
        // slots 0, 2, 1.
        int s = c->num_public_names;
        /* insert keeping address order */
        int j = s;
        while (j > 0 && (uintptr_t)c->public_names[j - 1] > (uintptr_t)name) {
          c->public_names[j] = c->public_names[j - 1];
          c->public_slots[j] = c->public_slots[j - 1];
          j--;
        }
        c->public_names[j] = name;
        c->public_slots[j] = (short)s;
        // Where an object keeps the ivar: the level of this class and the cell within that level.
        c->slot_depth[s] = c->depth;
        c->slot_index[s] = d->index[k];
        c->slot_method[s] = NULL;
        c->num_public_names++;
        break;
      }
      case SCHEME_CLAUSE_OVERRIDE:
        if (slot < 0)
          scheme_raise_exn(MZEXN_OBJECT, "class*: %s ivar not found: %S%s%s", "overridden", name, sphrase, cphrase);
        // The slot number stays and now points to this class's level, so methods of ancestors that
        // inherit the ivar see the new definition. Clearing slot_method matters when a primitive
        // method is overridden, since slot_value prefers that method to the cell.
        c->slot_depth[slot] = c->depth;
        c->slot_index[slot] = d->index[k];
        c->slot_method[slot] = NULL;
        break;
      case SCHEME_CLAUSE_INHERIT:
      case SCHEME_CLAUSE_RENAME:
        if (slot < 0)
          scheme_raise_exn(MZEXN_OBJECT, "class*: %s ivar not found: %S%s%s",
                           kind == SCHEME_CLAUSE_INHERIT ? "inherited" : "renamed", name, sphrase, cphrase);
        // The index of an inherit or rename clause counts among the references, not among the
        // cells of the level.
        c->ref_slots[d->index[k]] = (short)slot;
        c->ref_is_rename[d->index[k]] = kind == SCHEME_CLAUSE_RENAME;
        break;
    }
  }
  c->equiv_intf = make_class_interface(c);

  /* interfaces: the new ones, then the superclass's */
  int ni = d->num_interfaces;
  c->interfaces = MALLOC_N(Scheme_Interface *, ni ? ni : 1);
  for (int i = 0; i < ni; i++) c->interfaces[i] = (Scheme_Interface *)ins[i];
  int total = ni + sup->num_interfaces;
  for (int i = 0; i < ni; i++) {
    Scheme_Interface *in = c->interfaces[i];
    // Names known from the required class need no test here, since the superclass check above has
    // already covered them. in->names holds each layout name once, so after this loop
    // interface_map finds a slot for every position.
    for (int k = 0; k < in->num_names; k++)
      if (find_slot(c, in->names[k]) < 0)
        scheme_raise_exn(MZEXN_OBJECT, "class*: ivar not implemented: %S%s as required by the %sinterface%s",
                         in->names[k], class_phrase(" by class: ", c), ordinal(i + 1, total),
                         interface_phrase(": ", in));
  }
  // Replaces the provisional c->interfaces with the full list and sets num_interfaces, with the
  // new interfaces still in front.
  inherit_interfaces(c, sup, ni);
  return (Scheme_Object *)c;
}

/* --------------------------------------------------------------- objects */

static Scheme_Object *new_cell(Scheme_Object *v) { return scheme_make_value_cell(v); }

// Binds the object as the closure's data, so the method gets it back as its first parameter while
// Scheme callers pass just the other arguments. The closure checks the count against mina and
// maxa.
static Scheme_Object *method_closure(Scheme_Prim_Method *m, Scheme_Object *obj) {
  return scheme_make_closed_primitive_with_arity(m->f, obj, m->name, m->mina, m->maxa);
}

/* The cell behind a slot of the object: the defining level's cell, or a
   new cell holding the method closed over the object. */
static Scheme_Object *slot_cell(Scheme_Class_Object *o, Scheme_Class *c, int slot) {
  // Whose table c is decides which definition is found: the object's own class gives the most
  // derived one, an ancestor gives the one in force at that ancestor.
  if (c->slot_method[slot]) return new_cell(method_closure(c->slot_method[slot], (Scheme_Object *)o));
  return o->levels[c->slot_depth[slot]].cells[c->slot_index[slot]];
}

// Reads an ivar through the object's own class. For a primitive method each read makes a new
// closure, so two reads of the same ivar are not the same object.
static Scheme_Object *slot_value(Scheme_Class_Object *o, int slot) {
  Scheme_Class *c = o->sclass;
  if (c->slot_method[slot]) return method_closure(c->slot_method[slot], (Scheme_Object *)o);
  // The value is the first word of the cell.
  return *(Scheme_Object **)o->levels[c->slot_depth[slot]].cells[c->slot_index[slot]];
}

// Allocates all levels of an object before any initialization runs. Cells start as
// scheme_undefined, so code that reads an ivar too early finds that value and not a missing cell.
static Scheme_Class_Object *alloc_object(Scheme_Class *c) {
  Scheme_Class_Object *o = MALLOC_ONE(Scheme_Class_Object);
  o->so.type = scheme_object_type;
  o->sclass = c;
  o->levels = (Scheme_Object_Level *)GC_alloc((c->depth + 1) * sizeof(Scheme_Object_Level));
  for (int d = 0; d <= c->depth; d++) {
    Scheme_Class *a = c->ancestors[d];
    // Primitive levels get no cells: their methods are found in slot_method and need no storage
    // per object.
    if (a->kind == SCHEME_CLASS_PLAIN || a->kind == SCHEME_CLASS_BELOW_PRIM) {
      int n = a->num_public + a->num_private;
      if (n) {
        o->levels[d].cells = MALLOC_N(Scheme_Object *, n);
        for (int k = 0; k < n; k++) o->levels[d].cells[k] = new_cell(scheme_undefined);
      }
    }
  }
  /* references, once every cell exists: a rename sees the superclass's
     definition, an inherit the most derived one */
  for (int d = 1; d <= c->depth; d++) {
    // If A defines m, and B below it both renames A's m and overrides it, the rename looks in A's
    // tables and gets the cell at A's level. An inherit of m in a class further down looks in c's
    // tables and gets the cell of B, or of a later override.
    Scheme_Class *a = c->ancestors[d];
    if ((a->kind == SCHEME_CLASS_PLAIN || a->kind == SCHEME_CLASS_BELOW_PRIM) && a->num_ref) {
      o->levels[d].refs = MALLOC_N(Scheme_Object *, a->num_ref);
      for (int k = 0; k < a->num_ref; k++)
        o->levels[d].refs[k] = slot_cell(o, a->ref_is_rename[k] ? a->superclass : c, a->ref_slots[k]);
    }
  }
  return o;
}

// Declared ahead because the two functions call each other: init_level gives the class body a
// super-init procedure, and that procedure runs init_level one level down.
static void init_level(Scheme_Class_Object *o, int d, int argc, Scheme_Object **argv);

typedef struct Super_Init_Data {
  // The object under construction. The closure keeps it, so super-init needs no object argument.
  Scheme_Class_Object *o;
  int depth; /* the level whose super-init this is */
} Super_Init_Data;

static Scheme_Object *super_init_proc(void *data, int argc, Scheme_Object **argv) {
  Super_Init_Data *sd = (Super_Init_Data *)data;
  Scheme_Class_Object *o = sd->o;
  // init_level sets the flag on entry, so a second call is caught even while the first is still
  // running.
  if (o->levels[sd->depth - 1].initialized)
    scheme_raise_exn(MZEXN_OBJECT, "multiple intializations of superclass%s",
                     class_phrase(" in class: ", o->sclass->ancestors[sd->depth]));
  init_level(o, sd->depth - 1, argc, argv);
  return scheme_void;
}

// Initializes level d with the arguments meant for that class. It does not go down by itself: the
// class body must call super-init, which brings in the level below with arguments of its own
// choice.
static void init_level(Scheme_Class_Object *o, int d, int argc, Scheme_Object **argv) {
  Scheme_Class *a = o->sclass->ancestors[d];
  // Set before the body runs; super_init_proc for this level and the check at the end of the level
  // above both read it.
  o->levels[d].initialized = 1;

  if (a->kind == SCHEME_CLASS_PRIM) {
    // One init function stands for the whole primitive part of the hierarchy, so the levels below
    // count as initialized and are not run separately.
    for (int k = 0; k < d; k++) o->levels[k].initialized = 1;
    if (a->piu) a->piu(o, argc, argv);
    o->inited = 1;
    return;
  }

  // A negative max_init means no upper bound. Primitive classes have returned before this point,
  // so their init function has to judge its arguments itself.
  if (argc < a->min_init || (a->max_init >= 0 && argc > a->max_init)) {
    const char *name = a->name ? class_phrase("initialization for class: ", a) : "class initialization";
    scheme_raise_wrong_count(name, a->min_init, a->max_init, argc, argv);
  }
  // object% has no body and no superclass, so the checked count, zero arguments, is all there is
  // to do.
  if (d == 0) return;

  /* cells: init variables, this, super-init, own ivars, references */
  int ninit = a->num_init_vars;
  int has_rest = a->max_init < 0;
  // A rest variable takes the last of the init variables, so the fixed ones are one fewer. With
  // three variables and a rest list, nfixed is 2.
  int nfixed = ninit - has_rest;
  int nown = a->num_public + a->num_private;
  // The order and number of these cells are what the class body is run with, so they have to agree
  // with the compiled body. Three init variables, one own ivar and one reference make 3 + 2 + 1 +
  // 1 = 7 cells, and 9 entries with the two that follow them.
  int ncells = ninit + 2 + nown + a->num_ref;
  Scheme_Object **cells = MALLOC_N(Scheme_Object *, ncells + 2);
  int i = 0;
  // Init variables without an argument start as undefined, and so does the rest variable; its
  // arguments travel in the list at the end.
  for (int k = 0; k < ninit; k++, i++) cells[i] = new_cell(k < nfixed && k < argc ? argv[k] : scheme_undefined);
  cells[i++] = new_cell((Scheme_Object *)o);
  Super_Init_Data *sd = MALLOC_ONE(Super_Init_Data);
  // Made anew for each level, because the super-init of a body must lead to the level directly
  // below that body.
  sd->o = o;
  sd->depth = d;
  const char *sname = a->super_init_name ? SCHEME_SYM_VAL(a->super_init_name) : "super-init";
  cells[i++] = new_cell(scheme_make_closed_primitive_with_arity(super_init_proc, sd, sname, 0, -1));
  // These are the object's cells themselves, not copies, so an assignment in the body is visible
  // to ivar lookups and to the other levels.
  for (int k = 0; k < nown; k++) cells[i++] = o->levels[d].cells[k];
  for (int k = 0; k < a->num_ref; k++) cells[i++] = o->levels[d].refs[k];
  // The argument count and the rest list are passed as plain values, not in cells.
  cells[i++] = scheme_make_integer(argc);
  Scheme_Object *rest = scheme_null;
  if (has_rest)
    for (int k = argc; k-- > nfixed;) rest = cons(argv[k], rest);
  cells[i++] = rest;

  (void)scheme_eval_loop(a->body, ncells + 2, cells, -1);

  // Looked at when the body has finished, so the body may call super-init at any point, but not
  // leave it out.
  if (!o->levels[d - 1].initialized)
    scheme_raise_exn(MZEXN_OBJECT, "make-object: initialization did not invoke %s%s", sname,
                     class_phrase(" in class: ", a));
}

extern "C" Scheme_Object *scheme_make_object(Scheme_Object *cv, int argc, Scheme_Object **argv) {
  // Creation for Scheme and C callers alike: allocate all levels, then initialize from the most
  // derived class downwards.
  if (!SCHEME_CLASSP(cv)) scheme_raise_error("make-object: not a class");
  Scheme_Class *c = (Scheme_Class *)cv;
  // Without an init function an instance can come only from C code, through
  // scheme_make_prim_object.
  if (c->kind == SCHEME_CLASS_PRIM && !c->piu)
    scheme_raise_exn(MZEXN_OBJECT, "class*: can't create objects from the class %S",
                     c->name ? c->name : scheme_intern_symbol("object%"));
  Scheme_Class_Object *o = alloc_object(c);
  init_level(o, c->depth, argc, argv);
  return (Scheme_Object *)o;
}

extern "C" Scheme_Object *scheme_make_prim_object(Scheme_Object *cv) {
  // For C code that sets up the instance itself. Neither a class body nor an init function runs;
  // all levels are just marked as initialized.
  if (!SCHEME_CLASSP(cv)) scheme_raise_error("bad primitive class");
  Scheme_Class *c = (Scheme_Class *)cv;
  Scheme_Class_Object *o = alloc_object(c);
  for (int d = 0; d <= c->depth; d++) o->levels[d].initialized = 1;
  o->inited = 1;
  return (Scheme_Object *)o;
}

/* ---------------------------------------------------------------- ivars */

extern "C" Scheme_Object *scheme_find_ivar(Scheme_Object *obj, Scheme_Object *sym, int force) {
  (void)force;
  // Returns null for an ivar the class does not have and leaves that error to the caller; a wrong
  // type of argument raises at once.
  if (!SCHEME_OBJP(obj)) scheme_raise_error("ivar: not an object");
  if (!SCHEME_SYMBOLP(sym)) scheme_raise_error("ivar: not an identifier");
  Scheme_Class_Object *o = (Scheme_Class_Object *)obj;
  int slot = find_slot(o->sclass, sym);
  if (slot < 0) return NULL;
  return slot_value(o, slot);
}

static Scheme_Object *ivar_proc(int argc, Scheme_Object **argv) {
  if (!SCHEME_OBJP(argv[0])) scheme_raise_wrong_type("ivar/proc", "object", 0, argc, argv);
  if (!SCHEME_SYMBOLP(argv[1])) scheme_raise_wrong_type("ivar/proc", "symbol", 1, argc, argv);
  // The types are checked before this call so that the errors name ivar/proc and the position of
  // the bad argument.
  Scheme_Object *v = scheme_find_ivar(argv[0], argv[1], 1);
  if (!v)
    scheme_raise_exn(MZEXN_OBJECT, "ivar: instance variable not found: %S%s", argv[1],
                     class_phrase(" in class: ", ((Scheme_Class_Object *)argv[0])->sclass));
  return v;
}

/* -------------------------------------------------------------- generics */

extern "C" Scheme_Object *scheme_make_generic_data(Scheme_Object *clori, Scheme_Object *sym) {
  // Resolves a name against a class or interface once, so that applying the generic needs no
  // search by name. kind 0: pos is a slot of the class. kind 1: pos is a position in the
  // interface's layout. kind 2: pos is a slot of the interface's required class. Null when the
  // name is unknown; clori must already be known to be a class or interface.
  Scheme_Generic_Data *g = MALLOC_ONE(Scheme_Generic_Data);
  g->so.type = scheme_generic_data_type;
  g->clori = clori;
  g->ivar_name = sym;
  if (SCHEME_CLASSP(clori)) {
    int slot = find_slot((Scheme_Class *)clori, sym);
    if (slot < 0) return NULL;
    g->kind = 0;
    g->pos = slot;
    return (Scheme_Object *)g;
  }
  Scheme_Interface *in = (Scheme_Interface *)clori;
  // A name of the interface can have a different slot in each implementing class, so the layout
  // position is kept and interface_slot translates it for every object.
  int k = find_name(in->names, in->num_names, sym);
  if (k >= 0) {
    g->kind = 1;
    g->pos = in->name_map[k];
    return (Scheme_Object *)g;
  }
  // Names that come from the required class have a fixed slot, as all implementers descend from
  // that class.
  int slot = find_slot(in->supclass, sym);
  if (slot < 0) return NULL;
  g->kind = 2;
  g->pos = slot;
  return (Scheme_Object *)g;
}

/* The slot of interface position pos in the class's table for in. */
static int interface_slot(Scheme_Class *c, Scheme_Interface *in, int pos) {
  for (int k = c->num_interfaces; k-- > 0;) {
    Scheme_Interface *j = c->interfaces[k];
    if (j == in) return c->interface_maps[k][pos];
    // A superinterface occupies a block of the layout that starts at its offset. If j extends A
    // with 2 layout entries and then B, B's offset is 2, and position 1 of B is entry 3 of the map
    // of j.
    for (int s = 0; s < j->num_supers; s++)
      if (j->supers[s] == in) return c->interface_maps[k][j->super_offsets[s] + pos];
  }
  return -1;
}

/* The slot's value; null without force when the slot still holds a
   primitive class's own method (nothing overrides it). */
static Scheme_Object *generic_slot_value(Scheme_Class_Object *o, int slot, int force) {
  // The null lets a C caller tell that the primitive method is still in force, so it can run its
  // own code without going through a closure.
  if (!force && o->sclass->slot_method[slot]) return NULL;
  return slot_value(o, slot);
}

/* The slot of the generic's ivar in the object's class; raises when the
   object is not an instance of the generic's class or interface. */
static int generic_slot(Scheme_Generic_Data *g, Scheme_Class_Object *o) {
  const char *iname = SCHEME_SYM_VAL(g->ivar_name);
  Scheme_Class *c = o->sclass;
  // The slot belongs to the generic's class and can be used directly once the object's class is
  // known to descend from it.
  if (g->kind == 0) {
    if (!scheme_is_subclass((Scheme_Object *)c, g->clori))
      scheme_raise_exn(MZEXN_OBJECT, "generic for %s: object not an instance of the generic's class%s", iname,
                       class_phrase(": ", (Scheme_Class *)g->clori));
    return g->pos;
  }
  Scheme_Interface *in = (Scheme_Interface *)g->clori;
  if (!scheme_is_implementation((Scheme_Object *)c, g->clori))
    scheme_raise_exn(MZEXN_OBJECT, "generic for %s: object not an instance of the generic's interface%s", iname,
                     interface_phrase(": ", in));
  // Such a slot belongs to the required class, and the implementation test has just shown that the
  // object's class descends from that.
  if (g->kind == 2) return g->pos;
  int slot = interface_slot(c, in, g->pos);
  // When no table of the class covers the interface, the name decides.
  return slot < 0 ? find_slot(c, g->ivar_name) : slot;
}

// obj must already be known to be an object: it is cast without a test, which generic_proc makes
// before calling.
extern "C" Scheme_Object *scheme_apply_generic_data(Scheme_Object *gdata, Scheme_Object *obj, int force) {
  Scheme_Class_Object *o = (Scheme_Class_Object *)obj;
  return generic_slot_value(o, generic_slot((Scheme_Generic_Data *)gdata, o), force);
}

// True when the slot is served by a class* definition. A method replaced by another primitive
// class still counts as not overridden, since the slot then holds a primitive method.
extern "C" int scheme_generic_data_overridden(Scheme_Object *gdata, Scheme_Object *obj) {
  Scheme_Class_Object *o = (Scheme_Class_Object *)obj;
  return !o->sclass->slot_method[generic_slot((Scheme_Generic_Data *)gdata, o)];
}

static Scheme_Object *generic_proc(void *data, int argc, Scheme_Object **argv) {
  Scheme_Generic_Data *g = (Scheme_Generic_Data *)data;
  if (!SCHEME_OBJP(argv[0])) {
    const char *iname = SCHEME_SYM_VAL(g->ivar_name);
    // "generic for " is 12 characters, and one more byte holds the terminating zero.
    char *who = (char *)GC_alloc_ptrfree(strlen(iname) + 13);
    strcpy(who, "generic for ");
    strcat(who, iname);
    scheme_raise_wrong_type(who, "object", -1, argc, argv);
  }
  // force is set, so a primitive method also comes back as a procedure value and not as null.
  return scheme_apply_generic_data((Scheme_Object *)g, argv[0], 1);
}

static Scheme_Object *make_generic_proc(int argc, Scheme_Object **argv) {
  Scheme_Object *clori = argv[0];
  if (!SCHEME_CLASSP(clori) && !SCHEME_INTERFACEP(clori))
    scheme_raise_wrong_type("make-generic", "class or interface", 0, argc, argv);
  if (!SCHEME_SYMBOLP(argv[1])) scheme_raise_wrong_type("make-generic", "symbol", 1, argc, argv);
  Scheme_Object *g = scheme_make_generic_data(clori, argv[1]);
  // Null here means just that the name is unknown, since clori was tested above.
  if (!g) {
    if (SCHEME_CLASSP(clori))
      scheme_raise_exn(MZEXN_OBJECT, "make-generic: can't find instance variable: %S%s", argv[1],
                       class_phrase(" in class: ", (Scheme_Class *)clori));
    scheme_raise_exn(MZEXN_OBJECT, "make-generic: can't find instance variable: %S%s", argv[1],
                     interface_phrase(" in interface: ", (Scheme_Interface *)clori));
  }
  const char *cname =
      SCHEME_CLASSP(clori) ? class_name_text((Scheme_Class *)clori) : scheme_get_interface_name(clori, NULL);
  // An unnamed class is described by its nearest named ancestor; an unnamed interface leaves the
  // name part empty.
  if (!cname) cname = SCHEME_CLASSP(clori) ? class_phrase("", (Scheme_Class *)clori) : "";
  char *name = (char *)GC_alloc_ptrfree(strlen(cname) + 24);
  strcpy(name, "generic-procedure for ");
  strcat(name, cname);
  return scheme_make_closed_primitive_with_arity(generic_proc, g, name, 1, 1);
}

/* ------------------------------------------------------------ interfaces */

extern "C" Scheme_Object *scheme_create_interface(Scheme_Object *code, Scheme_Object **supers) {
  // Makes an interface from its compiled data and the d->num_supers evaluated superinterfaces. It
  // settles the required class, then lays the names of the superinterfaces out in consecutive
  // blocks followed by the new names, and last builds the sorted table without duplicates.
  Scheme_Interface_Data *d = (Scheme_Interface_Data *)code;
  int ns = d->num_supers;
  for (int i = 0; i < ns; i++)
    if (!SCHEME_INTERFACEP(supers[i]))
      scheme_raise_exn(MZEXN_OBJECT, "interface: interface expression returned a non-interface: %V%s", supers[i],
                       named_phrase(" for interface: ", d->defname));

  /* the required class: the most derived of the superinterfaces' */
  Scheme_Class *req = (Scheme_Class *)scheme_object_class;
  // The superinterface that req came from, kept for the error message. The first superinterface
  // always sets it, because every class descends from object%.
  Scheme_Interface *req_from = NULL;
  for (int i = 0; i < ns; i++) {
    Scheme_Interface *s = (Scheme_Interface *)supers[i];
    // The required classes must lie on one line of descent. If B derives from A, the order A, B
    // moves req to B and the order B, A leaves it at B; two classes of which neither derives from
    // the other raise the error.
    if (scheme_is_subclass((Scheme_Object *)s->supclass, (Scheme_Object *)req)) {
      req = s->supclass;
      req_from = s;
    } else if (!scheme_is_subclass((Scheme_Object *)req, (Scheme_Object *)s->supclass)) {
      long l1, l2;
      char *t1 = scheme_value_to_error_string((Scheme_Object *)req_from, 2, &l1);
      char *t2 = scheme_value_to_error_string((Scheme_Object *)s, 2, &l2);
      scheme_raise_exn(MZEXN_OBJECT,
                       "interface: inconsistent implementation requirements between superinterfaces: %t and %t", t1, l1,
                       t2, l2);
    }
  }

  Scheme_Interface *in = MALLOC_ONE(Scheme_Interface);
  in->so.type = scheme_interface_type;
  in->supclass = req;
  in->defname = d->defname;

  /* superinterfaces: each direct one followed by its own */
  int nsup = 0, nlayout = 0;
  for (int i = 0; i < ns; i++) {
    Scheme_Interface *s = (Scheme_Interface *)supers[i];
    // One entry for the superinterface and one for each of its own, repeats included, so that
    // has_super and interface_slot can do with a flat scan.
    nsup += 1 + s->num_supers;
    nlayout += s->num_layout;
  }
  in->num_supers = (short)nsup;
  in->supers = MALLOC_N(Scheme_Interface *, nsup ? nsup : 1);
  in->super_offsets = MALLOC_N_ATOMIC(short, nsup ? nsup : 1);
  in->num_layout = (short)(nlayout + d->num_names);
  in->layout = MALLOC_N(Scheme_Object *, in->num_layout ? in->num_layout : 1);
  int k = 0, off = 0;
  // If A has names a, b, and B extends A with c, an interface that extends A and B and adds d gets
  // supers A, B, A at offsets 0, 2, 2 and the layout a, b, a, b, c, d. Repeats stay in the layout
  // because each block must match the superinterface's own layout position by position.
  for (int i = 0; i < ns; i++) {
    Scheme_Interface *s = (Scheme_Interface *)supers[i];
    in->supers[k] = s;
    in->super_offsets[k++] = (short)off;
    for (int j = 0; j < s->num_supers; j++) {
      in->supers[k] = s->supers[j];
      in->super_offsets[k++] = (short)(off + s->super_offsets[j]);
    }
    memcpy(in->layout + off, s->layout, s->num_layout * sizeof(Scheme_Object *));
    off += s->num_layout;
  }

  /* merged names of the superinterfaces, then the new ones */
  Scheme_Object **names = MALLOC_N(Scheme_Object *, in->num_layout ? in->num_layout : 1);
  short *map = MALLOC_N_ATOMIC(short, in->num_layout ? in->num_layout : 1);
  int nn = 0;
  // Keeps the first position of each name. In the example above a and b map to 0 and 1, c to 4,
  // and the new d to 5.
  for (int p = 0; p < off; p++) {
    int dup = 0;
    for (int q = 0; q < nn && !dup; q++)
      if (names[q] == in->layout[p]) dup = 1;
    if (!dup) {
      names[nn] = in->layout[p];
      map[nn++] = (short)p;
    }
  }
  for (int i = 0; i < d->num_names; i++) {
    Scheme_Object *name = d->names[i];
    // A new name must be new to the required class as well, not just to the superinterfaces.
    int dup = find_slot(req, name) >= 0;
    for (int q = 0; q < nn && !dup; q++)
      if (names[q] == name) dup = 1;
    if (dup) scheme_raise_exn(MZEXN_OBJECT, "interface: superinterface already contains name: %S", name);
    in->layout[off + i] = name;
    names[nn] = name;
    map[nn++] = (short)(off + i);
  }
  // The map is sorted along with the names, so name_map[k] stays the layout position of names[k]
  // after find_name has found k.
  sort_names(names, map, nn);
  in->num_names = (short)nn;
  in->names = names;
  in->name_map = map;
  return (Scheme_Object *)in;
}

// Runs the compiled form: the superinterface expressions are evaluated from left to right, and
// each execution makes a distinct interface, even from the same data.
static Scheme_Object *interface_execute(Scheme_Object *data) {
  Scheme_Interface_Data *d = (Scheme_Interface_Data *)data;
  Scheme_Object **supers = MALLOC_N(Scheme_Object *, d->num_supers ? d->num_supers : 1);
  for (int i = 0; i < d->num_supers; i++) supers[i] = scheme_eval_loop(d->super_exprs[i], -1, NULL, 1);
  return scheme_create_interface(data, supers);
}

// Checks compiled data before use: the type tag first, as the cast depends on it, then each
// superinterface expression. Gives 0 as soon as something does not fit.
static int check_interface(Scheme_Object *data, Scheme_Code_Check *ck) {
  if (!SCHEME_HAS_TYPE(data, scheme_interface_data_type)) return 0;
  Scheme_Interface_Data *d = (Scheme_Interface_Data *)data;
  for (int i = 0; i < d->num_supers; i++)
    if (!scheme_check_expr(ck, d->super_exprs[i])) return 0;
  return 1;
}

static Scheme_Object *interface_link(Scheme_Object *data, Scheme_Link_Info *info) {
  Scheme_Interface_Data *d = (Scheme_Interface_Data *)data;
  // Links into a copy with its own array of expressions, so the unlinked data stays unchanged. The
  // names are shared between the two, as linking does not touch them.
  Scheme_Interface_Data *nd = MALLOC_ONE(Scheme_Interface_Data);
  memcpy(nd, d, sizeof(Scheme_Interface_Data));
  nd->super_exprs = MALLOC_N(Scheme_Object *, d->num_supers ? d->num_supers : 1);
  for (int i = 0; i < d->num_supers; i++) nd->super_exprs[i] = scheme_link_expr(d->super_exprs[i], info);
  return scheme_make_syntax_compiled(interface_execute, (Scheme_Object *)nd);
}

// Shared by the compiler and the expander, so both accept the same forms: a proper list with a
// list of superinterfaces, then distinct identifiers. The accessors used after it, such as
// SCHEME_CADR, depend on this shape.
static void interface_check(Scheme_Object *form, Scheme_Comp_Env *env) {
  if (scheme_proper_list_length(form) < 0) BAD_SYNTAX("interface", NULL, form, "bad name sequence");
  Scheme_Object *l = SCHEME_CDR(form);
  if (!SCHEME_PAIRP(l)) BAD_SYNTAX("interface", NULL, form, "missing superinterface specification");
  if (scheme_proper_list_length(SCHEME_CAR(l)) < 0)
    BAD_SYNTAX("interface", SCHEME_CAR(l), form, "bad superinterface specification");
  Scheme_Dup_Check dc = {};
  scheme_begin_dup_symbol_check(&dc);
  for (l = SCHEME_CDR(l); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) {
    scheme_check_identifier("interface", SCHEME_CAR(l), NULL, env, form);
    scheme_dup_symbol_check(&dc, "interface", SCHEME_CAR(l), "identifier", form, 0);
  }
}

static Scheme_Object *interface_syntax(Scheme_Object *form, Scheme_Comp_Env *env, Scheme_Compile_Info *rec, int drec) {
  interface_check(form, env);
  Scheme_Interface_Data *d = MALLOC_ONE(Scheme_Interface_Data);
  d->so.type = scheme_interface_data_type;
  // The name has to be read before the next line removes it from the record; clearing it first
  // would leave the interface unnamed.
  d->defname = rec[drec].value_name;
  scheme_clear_value_name(rec, drec);
  Scheme_Object *supers = SCHEME_CADR(form);
  int ns = scheme_list_length(supers);
  d->num_supers = (short)ns;
  d->super_exprs = MALLOC_N(Scheme_Object *, ns ? ns : 1);
  Scheme_Compile_Info *recs = (Scheme_Compile_Info *)GC_alloc((ns ? ns : 1) * sizeof(Scheme_Compile_Info));
  // Each superinterface expression gets a compile record of its own, and the merge after the loop
  // brings the results back into the record of the whole form.
  scheme_init_compile_recs(rec, drec, recs, ns);
  int i = 0;
  for (Scheme_Object *l = supers; SCHEME_PAIRP(l); l = SCHEME_CDR(l), i++)
    d->super_exprs[i] = scheme_compile_expr(SCHEME_CAR(l), env, recs, i);
  scheme_merge_compile_recs(rec, drec, recs, ns);
  int nn = scheme_list_length(SCHEME_CDDR(form));
  d->num_names = (short)nn;
  d->names = MALLOC_N(Scheme_Object *, nn ? nn : 1);
  i = 0;
  for (Scheme_Object *l = SCHEME_CDDR(form); SCHEME_PAIRP(l); l = SCHEME_CDR(l)) d->names[i++] = SCHEME_CAR(l);
  // Address order is what read_interface_data also restores, so data from either source looks the
  // same to scheme_create_interface.
  sort_names(d->names, NULL, nn);
  return scheme_make_syntax_link(interface_link, (Scheme_Object *)d);
}

static Scheme_Object *interface_expand(Scheme_Object *form, Scheme_Comp_Env *env, int depth) {
  interface_check(form, env);
  // Only the superinterface list holds expressions; the names are carried over as they stand.
  return cons(interface_symbol, cons(scheme_expand_list(SCHEME_CADR(form), env, depth), SCHEME_CDDR(form)));
}

/* type 90: (name-count superinterface-count name (name ...) (code ...)) */
static Scheme_Object *write_interface_data(Scheme_Object *obj) {
  Scheme_Interface_Data *d = (Scheme_Interface_Data *)obj;
  Scheme_Object *names = scheme_null, *codes = scheme_null;
  // Both lists are built from the end so that they read in array order. An unnamed interface is
  // written with the empty list in the name's place, which the reader turns back into null.
  for (int i = d->num_names; i-- > 0;) names = cons(d->names[i], names);
  for (int i = d->num_supers; i-- > 0;) codes = cons(scheme_cell_quote(d->super_exprs[i]), codes);
  return cons(scheme_make_integer(d->num_names),
              cons(scheme_make_integer(d->num_supers),
                   cons(d->defname ? d->defname : scheme_null, cons(names, cons(codes, scheme_null)))));
}

// Rebuilds what write_interface_data wrote and returns null for anything malformed.
static Scheme_Object *read_interface_data(Scheme_Object *form) {
  if (scheme_proper_list_length(form) != 5) return NULL;
  // The limit keeps both counts within the short fields they are stored in. They are then compared
  // with the real list lengths, so the loops below cannot run past the end of a list.
  long nn = scheme_cell_fixnum(SCHEME_CAR(form), 0, 32000);
  long ns = scheme_cell_fixnum(SCHEME_CADR(form), 0, 32000);
  Scheme_Object *name = SCHEME_CADDR(form);
  Scheme_Object *names = SCHEME_CAR(SCHEME_CDR(SCHEME_CDDR(form)));
  Scheme_Object *codes = SCHEME_CAR(SCHEME_CDDR(SCHEME_CDDR(form)));
  if (nn < 0 || ns < 0 || !(SCHEME_NULLP(name) || SCHEME_SYMBOLP(name)) || scheme_proper_list_length(names) != nn ||
      scheme_proper_list_length(codes) != ns)
    return NULL;
  Scheme_Interface_Data *d = MALLOC_ONE(Scheme_Interface_Data);
  d->so.type = scheme_interface_data_type;
  d->num_names = (short)nn;
  d->num_supers = (short)ns;
  d->defname = SCHEME_NULLP(name) ? NULL : name;
  d->names = MALLOC_N(Scheme_Object *, nn ? nn : 1);
  d->super_exprs = MALLOC_N(Scheme_Object *, ns ? ns : 1);
  for (int i = 0; i < nn; i++, names = SCHEME_CDR(names)) {
    if (!SCHEME_SYMBOLP(SCHEME_CAR(names))) return NULL;
    d->names[i] = SCHEME_CAR(names);
  }
  for (int i = 0; i < ns; i++, codes = SCHEME_CDR(codes)) d->super_exprs[i] = SCHEME_CAR(codes);
  /* symbol order is an address order of this process */
  sort_names(d->names, NULL, (int)nn);
  // After sorting, equal symbols are neighbours, so one pass finds any name that is given twice.
  for (int i = 1; i < nn; i++)
    if (d->names[i] == d->names[i - 1]) return NULL;
  return (Scheme_Object *)d;
}

/* ------------------------------------------------------ primitive classes */

extern "C" Scheme_Object *scheme_make_prim_class(const char *name, Scheme_Object *supv, Scheme_Closed_Prim init,
                                                 int num_methods) {
  // Starts a primitive class with room for num_methods methods. Its superclass may be object% or
  // another primitive class; a class* class is refused, because init_level treats everything below
  // a primitive level as belonging to its init function.
  if (!supv) supv = scheme_object_class;
  if (!SCHEME_CLASSP(supv) || ((Scheme_Class *)supv)->kind == SCHEME_CLASS_BELOW_PRIM ||
      (((Scheme_Class *)supv)->kind == SCHEME_CLASS_PLAIN && supv != scheme_object_class))
    scheme_raise_error("make-prim-class: bad superclass");
  Scheme_Class *sup = (Scheme_Class *)supv;
  Scheme_Class *c = alloc_class(sup, num_methods);
  c->kind = SCHEME_CLASS_PRIM;
  // May be null. Such a class can be neither instantiated by make-object nor derived from by
  // class*.
  c->piu = init;
  c->name = name ? scheme_intern_symbol(name) : NULL;
  c->num_methods = (short)num_methods;
  // For a primitive class this counts the methods added so far; scheme_add_prim_method_body
  // compares it with num_methods.
  c->num_private = 0;
  c->equiv_intf = make_class_interface(c);
  c->interfaces = NULL;
  c->num_interfaces = 0;
  return (Scheme_Object *)c;
}

extern "C" void scheme_add_prim_method_body(Scheme_Object *cv, const char *name, Scheme_Closed_Prim f,
                                            Scheme_Method_Body body, int mina, int maxa) {
  if (!SCHEME_CLASSP(cv)) return;
  Scheme_Class *c = (Scheme_Class *)cv;
  // This check also protects the name tables, which have room for exactly num_methods names beyond
  // the inherited ones.
  if (c->num_private >= c->num_methods) scheme_raise_error("add-prim-method: added too many methods");
  c->num_private++;
  Scheme_Prim_Method *m = MALLOC_ONE(Scheme_Prim_Method);
  m->f = f;
  m->body = body;
  m->mina = (short)mina;
  m->maxa = (short)maxa;
  const char *cname = c->name ? SCHEME_SYM_VAL(c->name) : "";
  // Three extra bytes: two for "::" and one for the terminating zero.
  char *dn = (char *)GC_alloc_ptrfree(strlen(cname) + strlen(name) + 3);
  strcpy(dn, cname);
  strcat(dn, "::");
  strcat(dn, name);
  m->name = dn;
  Scheme_Object *sym = scheme_intern_symbol(name);
  int slot = find_slot(c, sym);
  // A name the superclass already has keeps its slot, and the new method replaces the inherited
  // one there. Only a new name takes the next slot and is inserted in address order, as in
  // scheme_create_class.
  if (slot < 0) {
    slot = c->num_public_names;
    int j = slot;
    while (j > 0 && (uintptr_t)c->public_names[j - 1] > (uintptr_t)sym) {
      c->public_names[j] = c->public_names[j - 1];
      c->public_slots[j] = c->public_slots[j - 1];
      j--;
    }
    c->public_names[j] = sym;
    c->public_slots[j] = (short)slot;
    c->num_public_names++;
  }
  // From now on slot_value makes closures from this method and does not look for a cell, so the
  // index needs no cell number.
  c->slot_method[slot] = m;
  c->slot_depth[slot] = c->depth;
  c->slot_index[slot] = -1;
}

extern "C" void scheme_add_prim_method(Scheme_Object *c, const char *name, Scheme_Closed_Prim f, int mina, int maxa) {
  scheme_add_prim_method_body(c, name, f, NULL, mina, maxa);
}

// Minimum 0 and no upper bound, so f has to check its argument count itself.
extern "C" void scheme_add_prim_method_any_arity(Scheme_Object *c, const char *name, Scheme_Closed_Prim f) {
  scheme_add_prim_method(c, name, f, 0, -1);
}

// To be called when all methods are in: the interface maps are made from the names that the class
// has at this moment.
extern "C" void scheme_finish_prim_class(Scheme_Object *cv) {
  if (!SCHEME_CLASSP(cv)) return;
  Scheme_Class *c = (Scheme_Class *)cv;
  for (int s = 0; s < c->num_public_names; s++)
    if (c->slot_method[s]) c->slot_index[s] = (short)s;
  inherit_interfaces(c, c->superclass, 0);
}

// Renames the existing interface of the class and returns that same object, so class->interface
// also shows the new name.
extern "C" Scheme_Object *scheme_set_class_interface_name(Scheme_Object *cv, const char *name) {
  if (!SCHEME_CLASSP(cv)) return NULL;
  Scheme_Class *c = (Scheme_Class *)cv;
  c->equiv_intf->defname = scheme_intern_symbol(name);
  return (Scheme_Object *)c->equiv_intf;
}

/* ----------------------------------------------------------- primitives */

static Scheme_Object *make_object_prim(int argc, Scheme_Object **argv) {
  if (!SCHEME_CLASSP(argv[0])) scheme_raise_wrong_type("make-object", "class", 0, argc, argv);
  // The class is taken off the front, and the remaining arguments go to its initialization.
  return scheme_make_object(argv[0], argc - 1, argv + 1);
}

static Scheme_Object *object_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_OBJP(argv[0])); }
static Scheme_Object *class_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_CLASSP(argv[0])); }
static Scheme_Object *interface_p(int argc, Scheme_Object **argv) { return scheme_bool(SCHEME_INTERFACEP(argv[0])); }

static Scheme_Object *is_a_p(int argc, Scheme_Object **argv) {
  // Only the second argument has to be of the right type; any value at all may be asked about and
  // simply gives false when it is not an object.
  if (!SCHEME_CLASSP(argv[1]) && !SCHEME_INTERFACEP(argv[1]))
    scheme_raise_wrong_type("is-a?", "class or interface", 1, argc, argv);
  return scheme_bool(scheme_is_a(argv[0], argv[1]));
}

static Scheme_Object *subclass_p(int argc, Scheme_Object **argv) {
  if (!SCHEME_CLASSP(argv[1])) scheme_raise_wrong_type("subclass?", "class", 1, argc, argv);
  return scheme_bool(scheme_is_subclass(argv[0], argv[1]));
}

static Scheme_Object *implementation_p(int argc, Scheme_Object **argv) {
  if (!SCHEME_INTERFACEP(argv[1])) scheme_raise_wrong_type("implementation?", "interface", 1, argc, argv);
  return scheme_bool(scheme_is_implementation(argv[0], argv[1]));
}

static Scheme_Object *interface_extension_p(int argc, Scheme_Object **argv) {
  if (!SCHEME_INTERFACEP(argv[1])) scheme_raise_wrong_type("interface-extension?", "interface", 1, argc, argv);
  return scheme_bool(scheme_is_interface_extension(argv[0], argv[1]));
}

static Scheme_Object *ivar_in_interface_p(int argc, Scheme_Object **argv) {
  if (!SCHEME_SYMBOLP(argv[0])) scheme_raise_wrong_type("ivar-in-interface?", "symbol", 0, argc, argv);
  if (!SCHEME_INTERFACEP(argv[1])) scheme_raise_wrong_type("ivar-in-interface?", "interface", 1, argc, argv);
  Scheme_Interface *in = (Scheme_Interface *)argv[1];
  // Both places count: the names of the interface and its superinterfaces, and the ivars of the
  // class it requires. For the interface of a class the second test does the work.
  return scheme_bool(find_name(in->names, in->num_names, argv[0]) >= 0 || find_slot(in->supclass, argv[0]) >= 0);
}

static Scheme_Object *class_to_interface(int argc, Scheme_Object **argv) {
  if (!SCHEME_CLASSP(argv[0])) scheme_raise_wrong_type("class->interface", "class", 0, argc, argv);
  return (Scheme_Object *)((Scheme_Class *)argv[0])->equiv_intf;
}

static Scheme_Object *object_interface(int argc, Scheme_Object **argv) {
  if (!SCHEME_OBJP(argv[0])) scheme_raise_wrong_type("object-interface", "object", 0, argc, argv);
  return (Scheme_Object *)((Scheme_Class_Object *)argv[0])->sclass->equiv_intf;
}

static Scheme_Object *interface_to_names(int argc, Scheme_Object **argv) {
  if (!SCHEME_INTERFACEP(argv[0])) scheme_raise_wrong_type("interface->ivar-names", "interface", 0, argc, argv);
  Scheme_Interface *in = (Scheme_Interface *)argv[0];
  Scheme_Class *c = in->supclass;
  Scheme_Object *l = scheme_null;
  // The required class's ivars go in first, so they stand behind the interface's own names in the
  // result.
  for (int k = c->num_public_names; k-- > 0;) l = cons(c->public_names[k], l);
  for (int k = in->num_names; k-- > 0;) l = cons(in->names[k], l);
  return l;
}

static Scheme_Object *class_init_arity(int argc, Scheme_Object **argv) {
  if (!SCHEME_CLASSP(argv[0])) scheme_raise_wrong_type("class-initialization-arity", "class", 0, argc, argv);
  Scheme_Class *c = (Scheme_Class *)argv[0];
  // The init function of a primitive class checks its own arguments, so there are no counts to
  // report and -1 stands for that.
  if (c->kind == SCHEME_CLASS_PRIM) return scheme_make_integer(-1);
  if (c->depth == 0) return scheme_make_integer(0);
  return scheme_make_arity(c->min_init, c->max_init);
}

/* The send cache: the slot of a (class, name) pair that send found, with
   the primitive method there (its body, or its function when it has no
   body, and its counts; none for a class* method), direct-mapped by
   their addresses. A class never changes the slot of a name it has nor
   the method of a slot, so an entry holds for as long as it stays; the
   table is a registered root, so neither its classes nor its symbols can
   be reused at another address while they are in it. Only names that a
   class has are kept (symbols all), so a hit also tells that the name is
   a symbol. Misses are not kept. */
/* a power of 2; room for the methods of a program's classes with few
   collisions */
enum { SEND_CACHE_SIZE = 1024 };
enum { SEND_BODY = 0 /* tested as zero */, SEND_FUNCTION, SEND_CELL };
/* an entry's widest span; of a method without an upper bound, the counts
   taken at once */
enum { SEND_SPAN_MAX = 255 };
typedef struct Send_Cache_Entry {
  Scheme_Class *c;
  Scheme_Object *name;
  union {
    Scheme_Method_Body body;
    Scheme_Closed_Prim f;
  } fn;
  /* n arguments are taken at once when (unsigned)(n - mina_or_slot) <=
     span; any other count takes the general way. For SEND_CELL, the
     slot. */
  unsigned short mina_or_slot;
  unsigned char span, kind;
} Send_Cache_Entry; /* 16 bytes: an entry never straddles a cache line */
// Starts zeroed, and an empty entry cannot match, because its null class differs from the class of
// any object.
static Send_Cache_Entry send_cache[SEND_CACHE_SIZE];

/* Fills the pair's entry; null when the class has no such name. */
static Send_Cache_Entry *__attribute__((noinline))
fill_send_entry(Send_Cache_Entry *e, Scheme_Class *c, Scheme_Object *name) {
  int slot = find_slot(c, name);
  // On a null return the entry keeps the pair it held before; just a successful fill replaces it.
  if (slot < 0) return NULL;
  Scheme_Prim_Method *m = c->slot_method[slot];
  /* counts and slots past what an entry holds take the general way */
  if (m ? (m->maxa >= 0 && m->maxa - m->mina > SEND_SPAN_MAX) || m->mina > 0xffff : slot > 0xffff) return NULL;
  e->c = c;
  e->name = name;
  if (!m) {
    e->kind = SEND_CELL;
    // The function pointer is cleared, so the entry does not keep the one from the pair it
    // replaces.
    e->fn.f = NULL;
    e->mina_or_slot = (unsigned short)slot;
    e->span = 0;
    return e;
  }
  e->kind = m->body ? SEND_BODY : SEND_FUNCTION;
  if (m->body)
    e->fn.body = m->body;
  else
    e->fn.f = m->f;
  e->mina_or_slot = (unsigned short)m->mina;
  // A method of 1 to 3 arguments gets span 2. One without an upper bound gets the widest span, so
  // mina up to mina + 255 arguments are served here and larger counts go through send_by_ivar,
  // where they are still accepted.
  e->span = (unsigned char)(m->maxa < 0 ? SEND_SPAN_MAX : m->maxa - m->mina);
  return e;
}

static inline Send_Cache_Entry *send_slot_of(Scheme_Class *c, Scheme_Object *name) {
  // Class 0x1000 and name 0x2008 give 0x100 ^ 0x401 ^ 0x1 = 0x500, and the mask leaves 0x100,
  // entry 256. The mask works as a remainder only while the table size is a power of 2.
  uintptr_t h = ((uintptr_t)c >> 4) ^ ((uintptr_t)name >> 3) ^ ((uintptr_t)name >> 13);
  return &send_cache[h & (SEND_CACHE_SIZE - 1)];
}

/* send's way for everything the cache does not serve: ivar/proc's, with
   its errors, and an application. */
static Scheme_Object *__attribute__((noinline)) send_by_ivar(int argc, Scheme_Object **argv) {
  // ivar_proc gets a count of 2, so its error messages show the object and the name without the
  // method's arguments.
  return scheme_tail_apply(ivar_proc(2, argv), argc - 2, argv + 2);
}

/* The call of a method without a body, out of line: the compiler would
   otherwise make one call of it and of the body's, whose conventions
   differ. */
static Scheme_Object *__attribute__((noinline))
send_to_function(Send_Cache_Entry *e, Scheme_Class_Object *o, int n, Scheme_Object **args) {
  return e->fn.f(o, n, args);
}

/* send by anything but a hit on a body that takes the count: the entry
   filled on a miss; a class* method, the value of its cell, applied in
   tail position; a method without a body; any other count, a missing
   ivar or a non-object the general way. */
static Scheme_Object *__attribute__((noinline)) send_by_entry(int argc, Scheme_Object **argv) {
  if (!SCHEME_OBJP(argv[0])) return send_by_ivar(argc, argv);
  Scheme_Class_Object *o = (Scheme_Class_Object *)argv[0];
  Send_Cache_Entry *e = send_slot_of(o->sclass, argv[1]);
  // Two pairs can share an entry, so both words are compared. A mismatch overwrites the entry with
  // the pair at hand.
  if (e->c != o->sclass || e->name != argv[1]) e = fill_send_entry(e, o->sclass, argv[1]);
  if (!e) return send_by_ivar(argc, argv);
  unsigned n = (unsigned)argc - 2;
  // Must come before the count test, because mina_or_slot holds a slot here. The cell is read on
  // every send, so an ivar that has been assigned a new value is applied with that value.
  if (e->kind == SEND_CELL) return scheme_tail_apply(slot_value(o, e->mina_or_slot), (int)n, argv + 2);
  // The unsigned subtraction tests both bounds at once. With a minimum of 1 and span 2, 0
  // arguments wrap around to a huge number and fail, 3 give 2 and pass, 4 give 3 and fail. The
  // closure made on the general way then reports the wrong count.
  if (n - e->mina_or_slot > e->span) return send_by_ivar(argc, argv);
  if (e->kind == SEND_BODY) return e->fn.body(o, (int)n, argv + 2);
  return send_to_function(e, o, (int)n, argv + 2);
}

/* (send obj name arg ...) as (#%send/proc obj 'name arg ...): a primitive
   class's method is called at once, without the closure that ivar/proc
   makes; on a hit of the cache, by a jump to its body. */
static Scheme_Object *send_proc(int argc, Scheme_Object **argv) {
  Scheme_Object *obj = argv[0];
  if (SCHEME_OBJP(obj)) {
    Scheme_Class *c = ((Scheme_Class_Object *)obj)->sclass;
    Send_Cache_Entry *e = send_slot_of(c, argv[1]);
    /* one test of the three words */
    if (!(((uintptr_t)e->c ^ (uintptr_t)c) | ((uintptr_t)e->name ^ (uintptr_t)argv[1]) | e->kind)) {
      unsigned n = (unsigned)argc - 2;
      if (n - e->mina_or_slot <= e->span) return e->fn.body(obj, (int)n, argv + 2);
    }
  }
  return send_by_entry(argc, argv);
}

// The counts in this table are the guarantee that the functions above rely on when they read argv
// without testing argc. For send/proc the minimum of 2 keeps argc - 2 from going below zero.
static const Scheme_Primitive_Def object_prims[] = {
    {"make-object", make_object_prim, 1, -1},
    {"ivar/proc", ivar_proc, 2, 2},
    {"make-generic/proc", make_generic_proc, 2, 2},
    {"object?", object_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"class?", class_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"interface?", interface_p, 1, 1, SCHEME_PRIM_FOLDING},
    {"is-a?", is_a_p, 2, 2, SCHEME_PRIM_FOLDING},
    {"subclass?", subclass_p, 2, 2, SCHEME_PRIM_FOLDING},
    {"implementation?", implementation_p, 2, 2, SCHEME_PRIM_FOLDING},
    {"interface-extension?", interface_extension_p, 2, 2, SCHEME_PRIM_FOLDING},
    {"ivar-in-interface?", ivar_in_interface_p, 2, 2, SCHEME_PRIM_FOLDING},
    {"class->interface", class_to_interface, 1, 1, SCHEME_PRIM_FOLDING},
    {"object-interface", object_interface, 1, 1, SCHEME_PRIM_FOLDING},
    {"interface->ivar-names", interface_to_names, 1, 1},
    {"class-initialization-arity", class_init_arity, 1, 1, SCHEME_PRIM_FOLDING},
    {"send/proc", send_proc, 2, -1, SCHEME_PRIM_DIRECT},
};

extern "C" void scheme_init_object(Scheme_Env *env) {
  // The shared part is set up on the first call only; later calls just add the bindings to another
  // environment, so all environments have the same object%.
  if (!scheme_object_class) {
    // The variables are registered as roots before anything is stored in them, so the collector
    // sees the values from the start.
    REGISTER_SO(scheme_object_class);
    REGISTER_SO(interface_symbol);
    REGISTER_SO(send_cache);
    interface_symbol = scheme_intern_symbol("#%interface");
    // The one class made without a superclass, which makes it depth 0 and the first entry in the
    // ancestors of every other class.
    Scheme_Class *c = alloc_class(NULL, 0);
    c->kind = SCHEME_CLASS_PLAIN;
    c->name = scheme_intern_symbol("object%");
    // object% takes no arguments, and init_level enforces this for a super-init call that reaches
    // it.
    c->max_init = c->min_init = 0;
    c->equiv_intf = make_class_interface(c);
    scheme_object_class = (Scheme_Object *)c;
    // The tag under which the handler is registered, needed because compiled interface forms refer
    // to interface_execute. The checker is attached to the same function.
    scheme_register_syntax("if", interface_execute, 1);
    scheme_register_syntax_checker(interface_execute, check_interface);
    // Writer and reader have to agree on the five-element list, so a change to one needs the same
    // change to the other.
    scheme_install_type_writer(scheme_interface_data_type, write_interface_data);
    scheme_install_type_reader(scheme_interface_data_type, read_interface_data);
  }
  scheme_add_primitives(object_prims, env);
  scheme_add_global_constant("object%", scheme_object_class, env);
  scheme_add_global_keyword("interface", scheme_make_syntax(interface_syntax, interface_expand), env);
}
