// The object system: classes with single inheritance and named instance
// variables (ivars), interfaces, objects and generics; the native protocol
// of primitive classes used by the class bindings; the `class*/names` and
// `interface` forms.
/* Layout invariants:
   - A class of depth d has d + 1 ancestors; entry i is the ancestor at
     depth i, the last the class itself, so a subclass test is one
     comparison. `object%` has depth 0.
   - Public names are sorted by symbol address; a class keeps the slot of
     every name its superclass has and gives new names the next slots.
   - Every object starts with its class, then the two words of the class
     bindings (native object, state and initialised flag), then its level
     records. A level (one per ancestor) holds the cells of the ivars that
     level declares; an ivar of a `class*` level is the value of its cell,
     an ivar of a primitive level is a method closed over the object. */
#ifndef CORE_OBJECT_H
#define CORE_OBJECT_H

#include "scheme_value.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Scheme_Interface Scheme_Interface;

/* A native method's body as send calls it: the object and the count in
   registers, the arguments in send's own first argument word, so that
   send jumps to it (a register left for the address). The count is
   checked before. */
#define SCHEME_METHOD_BODY __attribute__((regparm(2)))
typedef Scheme_Object *(SCHEME_METHOD_BODY *Scheme_Method_Body)(void *obj, int argc, Scheme_Object **argv);

/* A native method: called with the object as data; body, when not null,
   is the same method in send's convention. */
typedef struct Scheme_Prim_Method {
  Scheme_Closed_Prim f;
  Scheme_Method_Body body;
  short mina, maxa; /* maxa -1: any */
  const char *name; /* "class::method" */
} Scheme_Prim_Method;

enum {
  SCHEME_CLASS_PLAIN = 0,      /* class* with no primitive ancestor */
  SCHEME_CLASS_BELOW_PRIM = 1, /* class* below a primitive class */
  SCHEME_CLASS_PRIM = 2        /* made by scheme_make_prim_class */
};

/* type 52 "<class>" */
typedef struct Scheme_Class {
  Scheme_Object so;
  Scheme_Object *clauses; /* class template of a class* class, else 0 */
  Scheme_Closed_Prim piu; /* primitive class: native initialisation, or 0 */
  void *template_data;
  unsigned short kind;
  short depth;
  struct Scheme_Class **ancestors; /* depth + 1 */
  struct Scheme_Class *superclass;
  Scheme_Object *super_init_name;
  Scheme_Interface *equiv_intf; /* the class's own interface */
  short max_init, min_init, num_init_vars;
  short num_public, num_private, num_ref; /* own level; num_private counts methods added to a primitive class */
  short num_public_names, object_size;
  Scheme_Object **public_names; /* sorted by address */
  short *public_slots;          /* per sorted position: slot */
  /* per slot: defining level and index of its cell there, or the method */
  short *slot_depth;
  short *slot_index;
  Scheme_Prim_Method **slot_method; /* null for class* levels */
  short num_methods;                /* methods announced / added (primitive) */
  Scheme_Object *body;              /* class*: closure run to initialise a level */
  Scheme_Object *name;
  short num_interfaces;
  Scheme_Interface **interfaces;
  short **interface_maps; /* per interface: name position -> slot */
  /* class*: inherit and rename references of the own level */
  short *ref_slots; /* slot of the name in the superclass */
  char *ref_is_rename;
} Scheme_Class;

/* type 69 "<interface>" */
struct Scheme_Interface {
  Scheme_Object so;
  short num_names, num_supers, for_class;
  Scheme_Object **names; /* sorted by address */
  short *name_map;       /* per sorted position: position in the layout */
  Scheme_Interface **supers;
  Scheme_Class *supclass; /* required class */
  short num_layout;       /* layout length (a name met through two superinterfaces counts twice) */
  Scheme_Object **layout; /* name of each layout position */
  short *super_offsets;
  Scheme_Object *defname;
};

/* One level of an object. */
typedef struct Scheme_Object_Level {
  Scheme_Object **cells; /* own ivars: public and override first, then private */
  Scheme_Object **refs;  /* inherit and rename references */
  int initialized;
} Scheme_Object_Level;

/* type 51 "<object>" */
typedef struct Scheme_Class_Object {
  Scheme_Object so;
  Scheme_Class *sclass;
  void *primdata; /* class bindings: the native object */
  short primflag; /* class bindings: state */
  short inited;   /* set once a primitive initialisation ran */
  Scheme_Object_Level *levels;
} Scheme_Class_Object;

/* type 58 "<generic-data>" */
typedef struct Scheme_Generic_Data {
  Scheme_Object so;
  short kind; /* 0 class, 1 interface name, 2 interface's required class */
  Scheme_Object *clori;
  Scheme_Object *ivar_name;
  int pos;
} Scheme_Generic_Data;

#define SCHEME_OBJP(o) SCHEME_HAS_TYPE(o, scheme_object_type)
#define SCHEME_CLASSP(o) SCHEME_HAS_TYPE(o, scheme_class_type)
#define SCHEME_INTERFACEP(o) SCHEME_HAS_TYPE(o, scheme_interface_type)

extern Scheme_Object *scheme_object_class; /* object% */

/* Native protocol of primitive classes. */
Scheme_Object *scheme_make_prim_class(const char *name, Scheme_Object *sup, Scheme_Closed_Prim init, int num_methods);
void scheme_add_prim_method(Scheme_Object *c, const char *name, Scheme_Closed_Prim f, int mina, int maxa);
void scheme_add_prim_method_any_arity(Scheme_Object *c, const char *name, Scheme_Closed_Prim f);
void scheme_add_prim_method_body(Scheme_Object *c, const char *name, Scheme_Closed_Prim f, Scheme_Method_Body body,
                                 int mina, int maxa);
void scheme_finish_prim_class(Scheme_Object *c);
Scheme_Object *scheme_set_class_interface_name(Scheme_Object *c, const char *name);
Scheme_Object *scheme_make_prim_object(Scheme_Object *c);
const char *scheme_get_class_name(Scheme_Object *c, int *len);
const char *scheme_get_interface_name(Scheme_Object *i, int *len);
Scheme_Object *scheme_make_object(Scheme_Object *c, int argc, Scheme_Object **argv);
Scheme_Object *scheme_find_ivar(Scheme_Object *obj, Scheme_Object *sym, int force);
Scheme_Object *scheme_make_generic_data(Scheme_Object *clori, Scheme_Object *sym);
/* force 0: null when the slot still holds a primitive class's own method. */
Scheme_Object *scheme_apply_generic_data(Scheme_Object *gdata, Scheme_Object *obj, int force);
/* True when the slot holds no primitive class's method: a class* level of
   the object's class gives it (its value may not be set yet). */
int scheme_generic_data_overridden(Scheme_Object *gdata, Scheme_Object *obj);
int scheme_is_subclass(Scheme_Object *sub, Scheme_Object *parent);
int scheme_is_implementation(Scheme_Object *cl, Scheme_Object *in);
int scheme_is_interface_extension(Scheme_Object *in, Scheme_Object *sup);
int scheme_is_a(Scheme_Object *obj, Scheme_Object *clori);

/* Clause kinds of a class template. */
enum {
  SCHEME_CLAUSE_PUBLIC = 0,
  SCHEME_CLAUSE_OVERRIDE = 1,
  SCHEME_CLAUSE_PRIVATE = 2,
  SCHEME_CLAUSE_INHERIT = 3,
  SCHEME_CLAUSE_RENAME = 4,
  SCHEME_CLAUSE_SEQUENCE = 5,
  SCHEME_CLAUSE_INIT = 6
};

// type 78 "<class-code>": a compiled class*/names form.
typedef struct Scheme_Class_Data {
  Scheme_Object so;
  int num_clauses;
  Scheme_Object **names;    /* external name (public, override, inherit, rename) or name */
  Scheme_Object **internal; /* name inside the body */
  short *kinds;
  short *index;           /* within the group; init variables count from 0 */
  Scheme_Object **values; /* code, or 0 for a declaration without expression */
  short max_init, min_init, num_init_vars;
  short num_public, num_private, num_ref;
  Scheme_Object *super_init_name;
  Scheme_Object *super_expr;
  short num_interfaces;
  Scheme_Object **interface_exprs;
  Scheme_Object *defname;
  Scheme_Object *body_code; /* procedure code over the level's cells (linked) */
  /* compile time */
  Scheme_Object *ct_body; /* body steps */
  short *ct_map;
  int ct_count, body_depth, num_cells;
} Scheme_Class_Data;

/* type 90 "<interface-code>" */
typedef struct Scheme_Interface_Data {
  Scheme_Object so;
  short num_names, num_supers;
  Scheme_Object **names; /* sorted by address */
  Scheme_Object **super_exprs;
  Scheme_Object *defname;
} Scheme_Interface_Data;

/* Class creation from a class* template (the "dc" node). */
Scheme_Object *scheme_create_class(Scheme_Object *tmpl, Scheme_Object *body, Scheme_Object *sup,
                                   Scheme_Object **interfaces);
/* Interface creation (the "if" node). */
Scheme_Object *scheme_create_interface(Scheme_Object *code, Scheme_Object **supers);

void scheme_init_object(Scheme_Env *env);

#ifdef __cplusplus
}
#endif

#endif
